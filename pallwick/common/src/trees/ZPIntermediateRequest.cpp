// Composition of sub-requests: freshness, completion and the chaining of sub-requests.
#include "pallwick/common/src/trees/ZPIntermediateRequest.h"

#include "pallwick/common/src/trees/IZPRequestEvents.h"

// Makes several requests behave as one by walking an ordered list of them. `add_sub_request` fills
// the list and wires each entry to the feeder; freshness dates go out over a snapshot, while
// completion is read from the live list up to the first incomplete entry. Starting work is left to
// derived classes.
ZPIntermediateRequest::ZPIntermediateRequest(ZPFeeder* feeder, ZPObject* object,
                                             const ZubDate* freshness_date,
                                             const STreeFeedingRule* rule)
    : ZPAtomicCounted<ZPRequest>(feeder, object), rule(rule),
      freshness_date(freshness_date ? *freshness_date : ZubDate::get_infinite_past())
{
}

void ZPIntermediateRequest::set_freshness_date(const ZubDate& date,
                                               NQUserInterface* user_interface,
                                               ZPObject* context)
{
    freshness_date = date;
    // Links without receiver or user data: the snapshot only keeps the requests alive.
    CZUBList<ZPRequestPtr> snapshot;
    for (auto it = sub_requests.Begin(); it != sub_requests.End(); ++it)
    {
        if (it->pointer())
            snapshot.AddTail(ZPRequestPtr(it->pointer()));
    }
    for (auto it = snapshot.Begin(); it != snapshot.End(); ++it)
        (*it)->set_freshness_date(date, user_interface, context);
}

bool ZPIntermediateRequest::is_completion_reached(ZubDescriptiveError* error, ZPObject*)
{
    ZubDescriptiveError first;
    bool complete = true;
    for (auto it = sub_requests.Begin(); it != sub_requests.End(); ++it)
    {
        if (!it->pointer())
            continue;
        ZubDescriptiveError part;
        const bool part_complete = (*it)->is_completion_reached(&part, nullptr);
        // A failure replaces a warning, but nothing replaces a failure: codes 0, 5, 1003, 1004
        // leave 1003. This comes before the completeness test so that an incomplete part's error
        // counts too.
        if (part.code() != 0 && first.code() < 1000 && (first.code() == 0 || part.code() >= 1000))
            first = part;
        if (!part_complete)
        {
            complete = false;
            break;
        }
    }
    if (error)
        *error = first;
    return complete;
}

ZubError ZPIntermediateRequest::reach_completion_state(NQUserInterface*, ZPObject*)
{
    return 0;
}

ZPRequestPtr& ZPIntermediateRequest::add_sub_request(ZPRequest* sub_request,
                                                     std::optional<std::intptr_t> user_data)
{
    ZPRequestPtr& entry = sub_requests.NewEmptyTail()->value;
    // An explicit 0 is kept as user data; only an absent value selects this request. The pointer
    // is stored as `ZPIntermediateRequest*` and must be cast back to exactly that type.
    entry.set_user_data(user_data ? *user_data : reinterpret_cast<std::intptr_t>(this));
    entry.set_receiver(get_feeder_events());
    // Set last, so that the link already has its receiver and user data when it takes the request.
    entry.set(sub_request);
    return entry;
}
