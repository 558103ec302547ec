// The comparison request: side dates, completion records and the completion evaluation.
#include "pallwick/common/src/trees/ZPIntermediateDiffRequest.h"

#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"
#include "pallwick/common/src/trees/ZPRequestEvent.h"

// Decides whether the children of a comparison node are complete, keeping one record per side.
// Polling and working share `evaluate`: it answers from the records where they suffice, settles
// the request above the parent node first, has the feeder renew stale sides when work is allowed,
// and then asks the side requests. A record at 2 is open for evaluation, while 0 and 1 are
// remembered answers. Nested calls during an evaluation or an association come back as not done.
SDiffAssociation::~SDiffAssociation()
{
    for (auto it = objects.Begin(); it != objects.End(); ++it)
    {
        // Entries without an object, or whose object is no comparison node, are passed over.
        if (auto* node = it->pointer() ? it->pointer()->as_diff_tree_object() : nullptr)
            node->parent_request = nullptr;
    }
}

ZPIntermediateDiffRequest::ZPIntermediateDiffRequest(ZPDiffTreeFeeder* feeder,
                                                     ZPDiffTreeObject* object,
                                                     const ZubDate* dates,
                                                     const SDiffTreeFeedingRule* rule)
    : ZPIntermediateRequest(feeder, object, nullptr, rule)
{
    if (dates)
    {
        for (int side = 0; side < kDiffSideCount; ++side)
            side_dates[side] = dates[side];
    }
}

ZPIntermediateDiffRequest::~ZPIntermediateDiffRequest()
{
    associations.empty();
}

ZPDiffTreeFeeder* ZPIntermediateDiffRequest::diff_feeder() const
{
    return static_cast<ZPDiffTreeFeeder*>(feeder_link.get_watched_object());
}

ZPDiffTreeObject* ZPIntermediateDiffRequest::parent_object() const
{
    ZPObject* object = object_link.get_watched_object();
    return object ? object->as_diff_tree_object() : nullptr;
}

const SDiffTreeFeedingRule* ZPIntermediateDiffRequest::diff_rule() const
{
    // Valid because the constructor accepts only this rule type; assigning another kind of rule to
    // the public `rule` would break the cast.
    return static_cast<const SDiffTreeFeedingRule*>(rule);
}

ZPRequestPtr* ZPIntermediateDiffRequest::side_entry(int side)
{
    // Until all four entries exist, a position in the list does not stand for a side. `side`
    // itself is not checked and must be 0 to 3.
    if (sub_requests.Count() != kDiffSideCount)
        return nullptr;
    auto it = sub_requests.Begin();
    for (int i = 0; i < side; ++i)
        ++it;
    return &*it;
}

void ZPIntermediateDiffRequest::set_freshness_date(const ZubDate& date,
                                                   NQUserInterface* user_interface,
                                                   ZPObject* context)
{
    freshness_date = date;
    const std::int32_t asked = ZPDiffRequestContext::side_of(context);
    // Links without receiver: the snapshot only keeps the side requests alive.
    std::vector<ZPRequestPtr> targets;
    int side = 0;
    for (auto it = sub_requests.Begin(); it != sub_requests.End() && side < kDiffSideCount;
         ++it, ++side)
    {
        // With a context for side 2 only `side_dates[2]` and the third entry are touched; -1 lets
        // all four through.
        if (asked != -1 && asked != side)
            continue;
        side_dates[side] = date;
        if (it->pointer())
            targets.emplace_back(it->pointer());
    }
    for (ZPRequestPtr& target : targets)
        target->set_freshness_date(date, user_interface, nullptr);
}

bool ZPIntermediateDiffRequest::is_completion_reached(ZubDescriptiveError* error,
                                                      ZPObject* context)
{
    bool done = false;
    // Without `reach` each path of `evaluate` returns 0, so dropping the code loses nothing.
    evaluate(context, false, nullptr, error, done);
    return done;
}

ZubError ZPIntermediateDiffRequest::reach_completion_state(NQUserInterface* user_interface,
                                                           ZPObject* context)
{
    bool done = false;
    // `done` is discarded: 0 means only that nothing failed, and the caller must still ask
    // `is_completion_reached`.
    return evaluate(context, true, user_interface, nullptr, done);
}

ZPIntermediateDiffRequest::SSideState ZPIntermediateDiffRequest::current_state(int side) const
{
    if (side >= 0)
        return side_states[side];
    SSideState result;
    for (const SSideState& record : side_states)
    {
        // For all sides the first one not complete decides: states 1, 0, 2, 1 give 0, and 1, 2, 0,
        // 1 give 2. No error is reported until all are complete; then the first failure in side
        // order is.
        if (record.state != 1)
        {
            result.state = record.state;
            return result;
        }
    }
    result.state = 1;
    for (const SSideState& record : side_states)
    {
        if (record.error.code() >= 1000)
        {
            result.error = record.error;
            break;
        }
    }
    return result;
}

namespace
{
// Sets a flag for the length of a scope.
struct SFlagScope
{
    explicit SFlagScope(bool& flag) : flag(flag) { flag = true; }
    ~SFlagScope() { flag = false; }
    bool& flag;
};
} // namespace

ZubError ZPIntermediateDiffRequest::evaluate(ZPObject* context, bool reach,
                                             NQUserInterface* user_interface,
                                             ZubDescriptiveError* error, bool& done)
{
    done = false;
    // Waiting and refreshing below can lead back here; the nested call gets 0 with `done` false.
    if (evaluating || associating)
        return 0;
    SFlagScope scope(evaluating);
    const std::int32_t asked = ZPDiffRequestContext::side_of(context);
    if (error)
        *error = ZubDescriptiveError();
    if (!rule)
    {
        done = true;
        return 0;
    }
    if (sub_requests.Count() != kDiffSideCount)
        return 0;
    ZPDiffTreeFeeder* feeder = diff_feeder();
    ZPDiffTreeObject* parent = parent_object();
    // A request whose node or feeder is gone has nothing left to list.
    if (!feeder || !parent)
    {
        done = true;
        return 0;
    }

    SSideState state = current_state(asked);
    // A poll trusts a recorded 0 without looking again, so the side stays incomplete until its
    // record is changed elsewhere or a call with `reach` refreshes it.
    if (state.state == 1 || (state.state == 0 && !reach))
    {
        if (error)
            *error = state.error;
        done = state.state == 1;
        return 0;
    }

    // This node's sides depend on the listing that produced the node, so the request above must be
    // complete first, for the same side context.
    if (ZPIntermediateDiffRequest* above = parent->parent_request)
    {
        if (!above->is_completion_reached(nullptr, context))
        {
            if (!reach)
            {
                // Later polls of this side now stop at the record. When all sides are asked the
                // records keep their values.
                if (asked >= 0)
                    side_states[asked].state = 0;
                return 0;
            }
            // Waits here; without a user interface, a request above that is still incomplete ends
            // the call with 1003.
            const ZubError waited =
                wait_for_request_completion(above, nullptr, user_interface, context, true);
            if (waited.is_failure())
                return waited;
        }
    }

    bool reached_something = false;
    const SDiffTreeFeedingRule& diff_rule_ref = *diff_rule();
    for (int side = 0; side < kDiffSideCount; ++side)
    {
        if (asked >= 0 && asked != side)
            continue;
        SSideState& record = side_states[side];
        // With `reach`, sides at 0 or 1 are checked for staleness too, but unless refreshed they
        // are skipped again further down.
        if (record.state != 2 && !reach)
            continue;
        ZPRequestPtr& entry = *side_entry(side);
        const bool pending = feeder->is_side_refresh_pending(this, side);
        const bool wanted = feeder->side_may_have_children(parent, side, diff_rule_ref);
        // Stale also when entry and need disagree: children expected but no request, or a request
        // where none are expected. An empty entry with no children expected is in order.
        const bool stale = pending || (wanted != static_cast<bool>(entry));
        if (stale)
        {
            if (reach)
            {
                // Only a side about to be listed offers the user the chance to cancel; clearing
                // one needs no yield.
                if (wanted && user_interface && !user_interface->vrb_yield())
                {
                    ZubError::clear_thread_description();
                    return 1004;
                }
                feeder->refresh_side(this, side, user_interface);
                // Back to 2, so that the refreshed side is evaluated in this same pass.
                record.state = 2;
            }
            else
            {
                record.state = 0;
            }
        }
        if (record.state != 2)
            continue;
        if (entry)
        {
            // A plain link: the entry's own tells the feeder already.
            ZPRequestPtr sub(entry.pointer());
            if (reach)
            {
                const ZubError reached = sub->reach_completion_state(user_interface, nullptr);
                // The record is still 2 here, so a later call tries this side again.
                if (reached.is_failure())
                    return reached;
            }
            record.error = ZubDescriptiveError();
            // A side that finished with a failure counts as complete; the failure travels in
            // `record.error`.
            record.state = sub->is_completion_reached(&record.error, nullptr) ? 1 : 0;
        }
        else
        {
            // No children are expected on this side, so there is nothing to wait for.
            record.state = 1;
        }
        reached_something = reached_something || record.state == 1;
    }

    state = current_state(asked);
    if (error)
        *error = state.error;
    done = state.state == 1;
    // Sent only when this pass completed a side itself: polls stay silent, and repeated calls on a
    // complete request return earlier.
    if (done && reached_something && reach)
        notify_watchers(ZPRequestEvent(zpre_completion_reached));
    return 0;
}
