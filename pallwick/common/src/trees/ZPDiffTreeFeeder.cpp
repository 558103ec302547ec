// The comparison tree feeder: listing the sides, associating their children by key,
// following the side requests, and the bookkeeping of invalidations and deferred refreshes.
#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/trees/ZPRequestEvent.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace
{
// A side takes part in listing only with both a feeder and a rule id; a default-made side rule has
// neither and counts as switched off.
bool is_listed(const STreeFeedingRule& side_rule)
{
    return side_rule.feeder && side_rule.rule_id != -1;
}

// The tree objects of a list of object pointers, in order.
template <class Pointer>
std::vector<ZPTreeObject*> tree_objects_of(const CZUBList<Pointer>& objects)
{
    // The result holds plain pointers, so the list passed in, or another owner, must keep the
    // objects alive while it is used. Empty pointers and objects of other types are left out by
    // the cast.
    std::vector<ZPTreeObject*> result;
    result.reserve(static_cast<std::size_t>(objects.Count()));
    for (auto it = objects.Begin(); it != objects.End(); ++it)
    {
        if (auto* object = dynamic_cast<ZPTreeObject*>(it->pointer()))
            result.push_back(object);
    }
    return result;
}

ZPDiffTreeObject* diff_object_of(const ZPTreeObjectPtr& object)
{
    return object ? object->as_diff_tree_object() : nullptr;
}

// Contexts are compared by identity: another context object counts as a change even if its content
// is equal.
bool same_side_rule(const STreeFeedingRule& a, const STreeFeedingRule& b)
{
    return a.rule_id == b.rule_id && a.feeder == b.feeder &&
           a.context.pointer() == b.context.pointer() &&
           a.context_function == b.context_function && a.recursive == b.recursive;
}
} // namespace

ZPDiffTreeFeeder::ZPDiffTreeFeeder()
    : rules(SDiffTreeFeedingRule(), 80, 4), object_requests(CZUBList<ZubWatcher<ZPRequest>>(), 10000, 4),
      pending_refreshes(0u, 10000, 4)
{
}

ZPDiffTreeFeeder::~ZPDiffTreeFeeder()
{
    // Emptied while the feeder is still whole, because the keys of object_requests are watchers
    // that name this feeder as their receiver.
    pending_refreshes.Empty();
    object_requests.Empty();
    rules.Empty();
}

void ZPDiffTreeFeeder::set_rule(const SDiffTreeFeedingRule& rule)
{
    // Assigned in place: requests keep pointing at the stored rule.
    rules[static_cast<unsigned int>(rule.rule_id)] = rule;
}

SDiffTreeFeedingRule& ZPDiffTreeFeeder::find_rule(int rule_id)
{
    // The id is cast as in set_rule, so a negative id finds the entry it was stored under. Find is
    // used, not the subscript, so that an unknown id throws instead of creating an empty rule.
    auto it = rules.Find(static_cast<unsigned int>(rule_id));
    if (it == rules.End())
        throw ZubError(1003, "invalid rule_id in ZPDiffTreeFeeder::find_rule");
    return *it;
}

SDiffTreeFeedingRule& ZPDiffTreeFeeder::find_rule(const STreeFeedingRule& rule)
{
    return find_rule(rule.rule_id);
}

ZPRequestPtr ZPDiffTreeFeeder::create_root_request()
{
    // The root request has no parent object, no dates to take over and no rule. The functions that
    // associate children dereference the rule, so they are meant for requests made by
    // tf_get_children.
    return ZPRequestPtr(new ZPIntermediateDiffRequest(this, nullptr, nullptr, nullptr));
}

ZPTreeObjectPtr ZPDiffTreeFeeder::create_root_object(
    const ZPRequestPtr& root_request, const ZPTreeObjectPtr* side_objects,
    SDiffTreeFeedingRule::NewObjectFunction new_object, void* user_data)
{
    auto* request = dynamic_cast<ZPIntermediateDiffRequest*>(root_request.pointer());
    // Side -1 tells make_object to attach nothing; the loop below then attaches whichever side
    // objects are given. The array may be null, and so may its entries.
    ZPTreeObjectPtr root = make_object(request, new_object, user_data, -1, nullptr);
    auto* node = diff_object_of(root);
    for (int side = 0; side < kDiffSideCount && side_objects; ++side)
    {
        if (side_objects[side])
            node->set_side_object(side, side_objects[side]);
    }
    return root;
}

ZPTreeObjectPtr ZPDiffTreeFeeder::make_object(ZPIntermediateDiffRequest* request,
                                              SDiffTreeFeedingRule::NewObjectFunction new_object,
                                              void* user_data, int side, ZPTreeObject* side_object)
{
    ZPDiffTreeObject* node = new_object ? new_object(this, request, user_data)
                                        : new ZPDiffTreeObject(this, request);
    // The node is put under a counted pointer before anything is attached, so it is released if
    // attaching throws.
    ZPTreeObjectPtr result(node);
    if (side >= 0 && side_object)
        node->set_side_object(side, ZPTreeObjectPtr(side_object));
    return result;
}

// The key decides which objects of different sides share a node. A missing function or one that
// answers false throws, so no object is filed under a key that was not really obtained.
ZubDescStr ZPDiffTreeFeeder::get_assoc_id(const SDiffTreeFeedingRule& rule,
                                          const ZPTreeObjectPtr& object)
{
    SDiffTreeFeedingRule::IdFunction id = rule.get_assoc_id ? rule.get_assoc_id
                                                             : rule.get_local_id;
    ZubDescStr key;
    if (!id || !id(object, key, rule.id_user_data))
        throw ZubError(1003, "in get_assoc_id");
    return key;
}

ZPTreeFeeder::SFContext ZPDiffTreeFeeder::side_context(const STreeFeedingRule& side_rule,
                                                       const ZubDate* date,
                                                       NQUserInterface* user_interface)
{
    // The context stores the addresses of the rule and the date, so both must outlive it. The
    // caller data of the outer context is not handed on; the choice of a single side stays within
    // this feeder.
    SFContext context;
    context.receiver = this;
    context.rule = &side_rule;
    context.freshness_date = date;
    context.user_interface = user_interface;
    return context;
}

bool ZPDiffTreeFeeder::tf_may_have_children(const SFContext& context,
                                            const ZPTreeObjectPtr& parent)
{
    ZPDiffTreeObject* node = diff_object_of(parent);
    if (!node)
        throw ZubError(1003,
                       "calling ZPDiffTreeFeeder::tf_may_have_children on non-difference object");
    SDiffTreeFeedingRule& rule = find_rule(*context.rule);
    // One side that may have children is enough. A side without an object or feeder is skipped, so
    // a node with no usable side answers false.
    for (int side = 0; side < kDiffSideCount; ++side)
    {
        if (!node->sides[side] || !rule.side_rules[side].feeder)
            continue;
        const SFContext side_ctx = side_context(rule.side_rules[side], context.freshness_date,
                                                context.user_interface);
        if (rule.side_rules[side].feeder->tf_may_have_children(side_ctx, node->sides[side]))
            return true;
    }
    return false;
}

bool ZPDiffTreeFeeder::tf_is_parent_for_rule(const SFContext& context,
                                             const ZPTreeObjectPtr& object)
{
    // Here the sides must agree: one refusal makes the answer false, and if no side can be asked
    // the answer is true. An object that is not a comparison node is itself put to each side
    // feeder.
    SDiffTreeFeedingRule& rule = find_rule(*context.rule);
    ZPDiffTreeObject* node = diff_object_of(object);
    for (int side = 0; side < kDiffSideCount; ++side)
    {
        ZPTreeFeeder* side_feeder = rule.side_rules[side].feeder;
        if (!side_feeder)
            continue;
        if (node && !node->sides[side])
            continue;
        const SFContext side_ctx = side_context(rule.side_rules[side], context.freshness_date,
                                                context.user_interface);
        if (!side_feeder->tf_is_parent_for_rule(side_ctx, node ? node->sides[side] : object))
            return false;
    }
    return true;
}

bool ZPDiffTreeFeeder::tf_poll_for_request_completions()
{
    bool any = false;
    for (auto it = rules.Begin(); it != rules.End(); ++it)
    {
        // There is no early return, so the remaining feeders get their poll even after one has
        // reported a completion. A feeder used by several rules is polled once for each use.
        for (const STreeFeedingRule& side_rule : it->side_rules)
        {
            if (side_rule.feeder && side_rule.feeder->tf_poll_for_request_completions())
                any = true;
        }
    }
    return any;
}

bool ZPDiffTreeFeeder::side_may_have_children(ZPDiffTreeObject* object, int side,
                                              const SDiffTreeFeedingRule& rule)
{
    const STreeFeedingRule& side_rule = rule.side_rules[side];
    if (!is_listed(side_rule))
        return false;
    // An unset date and no user interface are passed, as this is only a preliminary question for
    // refresh_side. The date is a named local because the context keeps its address.
    const ZubDate not_set;
    const SFContext side_ctx = side_context(side_rule, &not_set, nullptr);
    const ZPTreeObjectPtr side_object(object ? object->sides[side].pointer() : nullptr);
    return side_rule.feeder->tf_may_have_children(side_ctx, side_object);
}

ZubError ZPDiffTreeFeeder::tf_get_children(const SFContext& context, const ZPTreeObjectPtr& parent,
                                           CZUBList<ZPTreeObjectPtr>& children,
                                           ZPRequestPtr& request)
{
    // The caller data is a void pointer, so it must have been converted from ZPObject* exactly; a
    // pointer of a derived type stored directly could be misread. The value -1 means that no
    // single side was asked for.
    const std::int32_t only_side =
        ZPDiffRequestContext::side_of(static_cast<ZPObject*>(context.caller_data));
    ZPDiffTreeObject* node = diff_object_of(parent);
    if (!node)
        throw ZubError(1003, "calling ZPDiffTreeFeeder::tf_get_children on non-difference object");
    SDiffTreeFeedingRule& rule = find_rule(*context.rule);

    // May be null, since object_increment clears parent_request on nodes it removes. Without it no
    // side dates are passed on.
    ZPIntermediateDiffRequest* above = node->parent_request;
    auto* diff_request = new ZPIntermediateDiffRequest(this, node,
                                                       above ? above->side_dates : nullptr, &rule);
    // The caller holds the request however the call ends, but hears no event of the first
    // association: its children come back in `children`.
    struct SHandOver
    {
        ZPRequestPtr& out;
        ZPRequestPtr held;
        ~SHandOver() { out.set(held.pointer()); }
    } hand_over{request, ZPRequestPtr(diff_request)};

    // Listing and associating are separate passes, so results are kept per side in between.
    // side_lists holds the references that keep the plain pointers in side_children valid until
    // the nodes have taken them.
    ZPRequestPtr side_requests[kDiffSideCount];
    std::vector<ZPTreeObject*> side_children[kDiffSideCount];
    CZUBList<ZPTreeObjectPtr> side_lists[kDiffSideCount];
    // A side that fails leaves the request complete with that failure, so that nobody waits
    // for it in vain; the failure is still the result.
    auto fail = [&](int failed_side, const ZubDescriptiveError& failure) {
        for (int side = 0; side < kDiffSideCount; ++side)
        {
            // An empty entry is added for each side because get_source_request_role finds a side
            // by its position in the list. The caller of this lambda leaves the function right
            // after, so the entries are not added twice.
            diff_request->add_sub_request(nullptr);
            diff_request->side_states[side].error =
                side == failed_side ? failure : ZubDescriptiveError();
            diff_request->side_states[side].state = 1;
        }
    };
    if (tf_may_have_children(context, parent))
    {
        for (int side = 0; side < kDiffSideCount; ++side)
        {
            const STreeFeedingRule& side_rule = rule.side_rules[side];
            // A skipped side keeps an empty request and no children, but still gets its entry in
            // the list further down.
            if (!node->sides[side] || !is_listed(side_rule) ||
                (only_side != -1 && only_side != side))
                continue;
            const ZubDate* date = context.freshness_date;
            // A date given by the caller wins. Otherwise the side's own date in the request above
            // is used, so the sides can be held to different dates.
            if ((!date || date->is_null()) && above)
                date = &above->side_dates[side];
            const SFContext side_ctx = side_context(side_rule, date, context.user_interface);
            ZubError code = 0;
            try
            {
                // A failure may come as a thrown error or as a returned code. Both mark the
                // request before leaving; a throw is passed on, and an exception of an unknown
                // type is recorded as 1003.
                code = side_rule.feeder->tf_get_children(side_ctx, node->sides[side],
                                                         side_lists[side], side_requests[side]);
            }
            catch (const ZubError& failure)
            {
                fail(side, ZubDescriptiveError(failure));
                throw;
            }
            catch (...)
            {
                fail(side, ZubDescriptiveError(1003, nullptr));
                throw;
            }
            if (code.is_failure())
            {
                fail(side, ZubDescriptiveError(code));
                return code;
            }
            side_children[side] = tree_objects_of(side_lists[side]);
        }
        // Begins only when the listing of all sides has succeeded, so a failure leaves no
        // half-filled nodes. With keys a, b on the first side and b, c on the second, the first
        // pass makes nodes a and b, and the next fills b and adds c.
        for (int side = 0; side < kDiffSideCount; ++side)
        {
            if (!side_children[side].empty())
                reassociate_side(diff_request, side, context.user_interface, side_children[side]);
        }
    }
    // Added in side order, with an empty pointer where nothing was listed, so that position and
    // side number agree.
    for (int side = 0; side < kDiffSideCount; ++side)
        diff_request->add_sub_request(side_requests[side].pointer());

    // The children come out in key order, and under one key in the order in which their nodes were
    // made.
    for (auto it = diff_request->associations.Begin(); !it.is_end(); ++it)
    {
        for (auto object = it->objects.Begin(); object != it->objects.End(); ++object)
            children.AddTail(ZPTreeObjectPtr(object->pointer()));
    }
    // Reached only on success: requests that failed are not recorded, so later invalidations do
    // not reach them.
    record_request(node, diff_request);
    return 0;
}

void ZPDiffTreeFeeder::record_request(ZPDiffTreeObject* parent, ZPIntermediateDiffRequest* request)
{
    // The key watches the parent with this feeder as receiver and its address as tag, by which
    // vw_destroyed recognises the entry to drop. The requests are only watched, not held, so
    // recording them does not prolong their life.
    const SWatchedKey<ZPObject> key(parent, this, reinterpret_cast<std::intptr_t>(this));
    bool found = false;
    auto it = object_requests.FindAlways(key, &found);
    it->AddTail(ZubWatcher<ZPRequest>(nullptr, request));
}

std::vector<ZPRequestPtr> ZPDiffTreeFeeder::recorded_requests(ZPObject* object) const
{
    // Returns counted pointers, so the requests stay alive while the caller refreshes them, even
    // if that releases other references. Requests that are already gone are skipped.
    std::vector<ZPRequestPtr> result;
    auto it = object_requests.Find(SWatchedKey<ZPObject>(object));
    if (it == object_requests.End())
        return result;
    for (auto request = it->Begin(); request != it->End(); ++request)
    {
        if (ZPRequest* live = request->get_watched_object())
            result.emplace_back(live);
    }
    return result;
}

// Replaces everything one side contributes to the request and leaves the other sides' objects
// alone. An empty list takes the side away from each node. Both the old associations and the new
// objects are walked in key order, as in a merge.
void ZPDiffTreeFeeder::reassociate_side(ZPIntermediateDiffRequest* request, int side,
                                        NQUserInterface*, const std::vector<ZPTreeObject*>& objects)
{
    // The former value is put back on every way out, exceptions included, so a nested call does
    // not end the outer one's associating state.
    const bool was_associating = request->associating;
    request->associating = true;
    struct SRestore
    {
        ZPIntermediateDiffRequest* request;
        bool value;
        ~SRestore() { request->associating = value; }
    } restore{request, was_associating};

    const SDiffTreeFeedingRule& rule = *request->diff_rule();
    // The new side objects grouped by key, the groups in key order, each in list order.
    std::vector<std::pair<ZubDescStr, ZPTreeObject*>> keyed;
    keyed.reserve(objects.size());
    // All keys are computed before an association is touched; if one cannot be obtained, the throw
    // leaves the present nodes as they were.
    for (ZPTreeObject* object : objects)
        keyed.emplace_back(get_assoc_id(rule, ZPTreeObjectPtr(object)), object);
    // A stable sort keeps objects with equal keys in list order, which decides the order in which
    // they are given nodes.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });

    auto old = request->associations.Begin();
    std::size_t next = 0;
    std::vector<ZPTreeObject*> group;
    // With old keys a, c and new keys b, c, the loop empties this side of a, inserts b, then
    // reconciles c. Running out of one sequence is treated as the other having the smaller key.
    while (next < keyed.size() || !old.is_end())
    {
        int order;
        if (next >= keyed.size())
            order = -1;
        else if (old.is_end())
            order = 1;
        else
            order = old->key.compare(keyed[next].first);
        if (order < 0)
        {
            // The iterator moves on before the call, because the call may remove the association
            // it stands on.
            auto current = old;
            ++old;
            apply_association(request, current, side, current->key, {});
            continue;
        }
        const ZubDescStr key = keyed[next].first;
        group.clear();
        while (next < keyed.size() && keyed[next].first.compare(key) == 0)
            group.push_back(keyed[next++].second);
        if (order == 0)
        {
            auto current = old;
            ++old;
            apply_association(request, current, side, key, group);
        }
        else
        {
            apply_association(request, ZubBinaryTreeIterator<SDiffAssociation>(), side, key, group);
        }
    }
}

// Brings one key's nodes in line with the new objects of a side, changing as little as possible:
// nodes holding an object that is still listed are untouched, and just the difference is removed
// and added.
void ZPDiffTreeFeeder::apply_association(ZPIntermediateDiffRequest* request,
                                         ZubBinaryTreeIterator<SDiffAssociation> association,
                                         int side, const ZubDescStr& key,
                                         const std::vector<ZPTreeObject*>& objects)
{
    if (association.is_end())
    {
        if (objects.empty())
            return;
        association = request->associations.insert(SDiffAssociation(key));
    }
    // How many times each new side object is still to be placed.
    std::unordered_map<ZPTreeObject*, std::size_t> unplaced;
    // Counted rather than merely noted, so an object listed twice under one key ends up in two
    // nodes.
    for (ZPTreeObject* object : objects)
        ++unplaced[object];
    // A counted copy of the node list is walked, because object_increment may take nodes out of
    // the original list.
    std::vector<ZPTreeObjectPtr> nodes;
    for (auto it = association->objects.Begin(); it != association->objects.End(); ++it)
        nodes.emplace_back(it->pointer());
    for (const ZPTreeObjectPtr& held : nodes)
    {
        auto* node = diff_object_of(held);
        if (!node || !node->sides[side])
            continue;
        // If the nodes hold x and y and the new objects are y and z, y is matched here and uses up
        // its count, x is taken out below, and z is left for the last loop.
        auto found = unplaced.find(node->sides[side].pointer());
        if (found != unplaced.end() && found->second > 0)
        {
            --found->second;
            continue;
        }
        object_increment(request, *association, node, false, side, node->sides[side].pointer());
    }
    for (ZPTreeObject* object : objects)
    {
        // The lookup cannot miss, as each of these objects was counted above.
        auto found = unplaced.find(object);
        if (found->second == 0)
            continue;
        --found->second;
        association_increment(request, true, side, key, object);
    }
    // An association left without nodes lists nothing.
    auto again = request->associations.find(key);
    if (!again.is_end() && again->objects.is_empty())
        request->associations.remove(again);
}

void ZPDiffTreeFeeder::association_increment(ZPIntermediateDiffRequest* request, bool add,
                                             int side, const ZubDescStr& key,
                                             ZPTreeObject* object)
{
    auto association = request->associations.find(key);
    if (add)
    {
        if (association.is_end())
            association = request->associations.insert(SDiffAssociation(key));
        // The first node without an object on this side is reused, which is how objects of
        // different sides come together. If there is none, the null pointer makes object_increment
        // build a new node.
        ZPDiffTreeObject* free_node = nullptr;
        for (auto it = association->objects.Begin(); it != association->objects.End(); ++it)
        {
            auto* node = diff_object_of(*it);
            if (node && !node->sides[side])
            {
                free_node = node;
                break;
            }
        }
        object_increment(request, *association, free_node, true, side, object);
        return;
    }
    ZPDiffTreeObject* holder = nullptr;
    if (!association.is_end())
    {
        for (auto it = association->objects.Begin(); it != association->objects.End(); ++it)
        {
            auto* node = diff_object_of(*it);
            // The exact object is sought, since several nodes can share a key. The key comes from
            // the caller, so an object whose id has changed since it was added is looked for under
            // the new key.
            if (node && node->sides[side].pointer() == object)
            {
                holder = node;
                break;
            }
        }
    }
    if (!holder)
        throw ZubError(1003, "object not found in ZPDiffTreeFeeder::object_increment(false)");
    object_increment(request, *association, holder, false, side, object);
    if (association->objects.is_empty())
        request->associations.remove(association);
}

// The one place where nodes gain or lose side objects. Watchers of the request hear only of nodes
// that appear or disappear; a change of side within a surviving node is left to set_side_object.
void ZPDiffTreeFeeder::object_increment(ZPIntermediateDiffRequest* request,
                                        SDiffAssociation& association, ZPDiffTreeObject* node,
                                        bool add, int side, ZPTreeObject* object)
{
    const SDiffTreeFeedingRule& rule = *request->diff_rule();
    if (!add)
    {
        if (!node)
            throw ZubError(1003, "object not found in ZPDiffTreeFeeder::object_increment(false)");
        // The node goes only when no other side needs it and the rule does not keep empty ones. A
        // kept node with no side left can be filled again by a later addition under its key.
        if (node->is_only_on_side(side) && !rule.keep_empty_objects)
        {
            // Holds the node beyond its removal from the list, so that the event can still carry
            // it.
            ZPObjectPtr gone(node);
            for (auto it = association.objects.Begin(); it != association.objects.End(); ++it)
            {
                if (it->pointer() == node)
                {
                    association.objects.remove_node(it.node());
                    break;
                }
            }
            // Cleared before watchers are told, so none of them finds the removed node still
            // pointing at this request.
            node->parent_request = nullptr;
            request->notify_watchers(ZPRequestEvent(zpre_object_removed, gone));
        }
        else
        {
            node->set_side_object(side, ZPTreeObjectPtr());
        }
        return;
    }
    if (node)
    {
        node->set_side_object(side, ZPTreeObjectPtr(object));
        return;
    }
    ZPTreeObjectPtr made = make_object(request, rule.new_diff_tree_object, rule.object_user_data,
                                       side, object);
    // The node is in the association before the event goes out, so a watcher that reads the
    // request finds it there.
    association.objects.AddTail(made);
    request->notify_watchers(ZPRequestEvent(zpre_object_added, ZPObjectPtr(made.pointer())));
}

// Works by position: the entries of sub_requests are in side order, and refresh_side replaces an
// entry's content without moving it. The watcher must be the link of one of these entries; a copy
// of the pointer has another link and throws.
int ZPDiffTreeFeeder::get_source_request_role(ZPIntermediateDiffRequest* request,
                                              ZubWatcherBase* watcher)
{
    int side = 0;
    for (auto it = request->sub_requests.Begin();
         it != request->sub_requests.End() && side < kDiffSideCount; ++it, ++side)
    {
        if (&it->link() == watcher)
            return side;
    }
    throw ZubError(1003, "in get_source_request_role: sub request not found");
}

namespace
{
ZPIntermediateDiffRequest* request_of(ZubWatcherBase* watcher)
{
    // Links to side requests carry the address of the owning comparison request as their tag, as
    // refresh_side sets it.
    return reinterpret_cast<ZPIntermediateDiffRequest*>(watcher->get_tag());
}
} // namespace

void ZPDiffTreeFeeder::rq_object_increment(ZubWatcherBase* watcher, const ZPObjectPtr& object,
                                           bool added)
{
    ZPIntermediateDiffRequest* request = request_of(watcher);
    const int side = get_source_request_role(request, watcher);
    auto* side_object = dynamic_cast<ZPTreeObject*>(object.pointer());
    // The key is taken from the object as it is now, for removals as well as additions.
    const ZubDescStr key = get_assoc_id(*request->diff_rule(), ZPTreeObjectPtr(side_object));
    association_increment(request, added, side, key, side_object);
}

void ZPDiffTreeFeeder::rq_renewed(ZubWatcherBase* watcher, const CZUBList<ZPObjectPtr>& objects)
{
    ZPIntermediateDiffRequest* request = request_of(watcher);
    const int side = get_source_request_role(request, watcher);
    // A renewed side request delivers its full list, so what is no longer in it disappears from
    // this side.
    reassociate_side(request, side, nullptr, tree_objects_of(objects));
}

void ZPDiffTreeFeeder::rq_completion_reached(ZubWatcherBase* watcher)
{
    ZPIntermediateDiffRequest* request = request_of(watcher);
    const int side = get_source_request_role(request, watcher);
    // Clears any earlier state or error of this side before the request as a whole is asked. Its
    // watchers are told only if that answer is yes, so a side finishing ahead of another stays
    // silent.
    request->side_states[side] = ZPIntermediateDiffRequest::SSideState();
    if (request->is_completion_reached(nullptr, nullptr))
        request->notify_watchers(ZPRequestEvent(zpre_completion_reached));
}

void ZPDiffTreeFeeder::vw_destroyed(ZubWatcherBase* watcher)
{
    // Only watchers tagged with this feeder belong to keys of object_requests; links to side
    // requests carry a request's address instead.
    if (!watcher || watcher->get_tag() != reinterpret_cast<std::intptr_t>(this))
        return;
    object_requests.Remove(
        SWatchedKey<ZPObject>(static_cast<ZPObject*>(watcher->get_watchable())));
}

bool ZPDiffTreeFeeder::is_side_refresh_pending(ZPIntermediateDiffRequest* request, int side) const
{
    auto it = pending_refreshes.Find(SWatchedKey<ZPRequest>(static_cast<ZPRequest*>(request)));
    // The live object behind the key is compared as well, since a dead entry may sit at the
    // address of a newer request. Each side has one bit: 1 for side 0, 2 for side 1.
    return it != pending_refreshes.End() && it.GetKey().get() == request &&
           (*it & (1u << side)) != 0;
}

void ZPDiffTreeFeeder::refresh_side(ZPIntermediateDiffRequest* request, int side,
                                    NQUserInterface* user_interface)
{
    // A refusal to go on returns before the pending bit is cleared, so a deferred refresh stays
    // due.
    if (user_interface && !user_interface->vrb_yield())
        return;
    if (defer_refreshes)
    {
        // The bit is cleared before listing, so an invalidation that arrives during the listing
        // sets it again and is not lost. Bits of other sides remain: mask 3 becomes 2 after side
        // 0, and the entry goes only at 0.
        auto it =
            pending_refreshes.Find(SWatchedKey<ZPRequest>(static_cast<ZPRequest*>(request)));
        if (it != pending_refreshes.End())
        {
            *it &= ~(1u << side);
            if (*it == 0)
                pending_refreshes.Remove(it);
        }
    }
    ZPRequestPtr* entry = request->side_entry(side);
    if (!entry)
        throw ZubError(1003, "in get_source_request_by_role: sub request not found");
    ZPDiffTreeObject* node = request->parent_object();
    const SDiffTreeFeedingRule& rule = *request->diff_rule();
    // When the side can no longer have children, its request is let go and its objects are
    // withdrawn, without asking the feeder for a list.
    if (!node || !side_may_have_children(node, side, rule))
    {
        if (*entry)
        {
            entry->empty();
            reassociate_side(request, side, user_interface, {});
        }
        return;
    }
    const STreeFeedingRule& side_rule = rule.side_rules[side];
    const SFContext side_ctx = side_context(side_rule, &request->side_dates[side], user_interface);
    CZUBList<ZPTreeObjectPtr> listed;
    // Receiver and tag are set before the feeder is called, so events from the new request can
    // already be traced to this comparison request.
    ZPRequestPtr made(nullptr, this, reinterpret_cast<std::intptr_t>(request));
    const ZubError code = side_rule.feeder->tf_get_children(side_ctx, node->sides[side], listed, made);
    entry->set_receiver(this);
    entry->set_user_data(reinterpret_cast<std::intptr_t>(request));
    // A failed listing leaves the side with neither request nor objects, rather than with the
    // results of an earlier listing.
    if (code.is_failure())
    {
        entry->empty();
        reassociate_side(request, side, user_interface, {});
        return;
    }
    // The request moves into the existing entry, and the temporary pointer is emptied before
    // association starts. From then on only the entry's link reports events, the one
    // get_source_request_role can find.
    entry->set(made.pointer());
    made.empty();
    reassociate_side(request, side, user_interface, tree_objects_of(listed));
}

void ZPDiffTreeFeeder::invalidate_request_side(ZPIntermediateDiffRequest* request, int side,
                                               NQUserInterface* user_interface)
{
    // The old completion state is dropped at once, even if the refresh itself is put off.
    request->side_states[side] = ZPIntermediateDiffRequest::SSideState();
    if (!defer_refreshes)
    {
        refresh_side(request, side, user_interface);
        return;
    }
    const SWatchedKey<ZPRequest> key(request, nullptr, 0);
    bool found = false;
    // Repeated invalidations of a request share one entry, and a side already marked just has its
    // bit set again, so it is refreshed once.
    auto it = pending_refreshes.FindAlways(key, &found);
    // A dead entry at the same address belonged to an earlier request.
    if (it.GetKey().get() != request)
    {
        // The key is made to watch the new request in place, and the mask starts from 0 so that
        // sides marked for the earlier request are not refreshed for this one.
        it.GetKey().watcher.set_watched_object(request);
        *it = 0;
    }
    *it |= 1u << side;
}

void ZPDiffTreeFeeder::invalidate_object_side(ZPDiffTreeObject* object, int side)
{
    // The returned list holds the requests for the whole loop. No user interface is passed, so an
    // immediate refresh is not cut short by its yield check.
    for (ZPRequestPtr& request : recorded_requests(object))
    {
        if (auto* diff_request = dynamic_cast<ZPIntermediateDiffRequest*>(request.pointer()))
            invalidate_request_side(diff_request, side, nullptr);
    }
}

void ZPDiffTreeFeeder::update_side_rule(int rule_id, int side, const STreeFeedingRule& rule,
                                        NQUserInterface* user_interface)
{
    STreeFeedingRule& stored = find_rule(rule_id).side_rules[side];
    // A rule that is switched off before and after changes nothing that is listed, so it is
    // neither stored nor followed by a refresh.
    if (!is_listed(stored) && !is_listed(rule))
        return;
    if (same_side_rule(stored, rule))
        return;
    // Assigned in place, since requests keep a pointer to the surrounding rule and must see the
    // new side rule when they refresh.
    stored = rule;
    // The live requests are gathered and held first, because refreshing calls feeders and
    // watchers, which may change object_requests during the walk. Requests of every rule are
    // gathered, not just those of rule_id.
    std::vector<ZPRequestPtr> requests;
    for (auto it = object_requests.Begin(); it != object_requests.End(); ++it)
    {
        for (auto request = it->Begin(); request != it->End(); ++request)
        {
            if (ZPRequest* live = request->get_watched_object())
                requests.emplace_back(live);
        }
    }
    for (ZPRequestPtr& request : requests)
    {
        if (auto* diff_request = dynamic_cast<ZPIntermediateDiffRequest*>(request.pointer()))
            invalidate_request_side(diff_request, side, user_interface);
    }
}

// Works off the deferred refreshes by asking each waiting request to reach completion. With
// one_step it handles at most one live request, and more tells the caller whether to come back.
ZubError ZPDiffTreeFeeder::process_pending_refreshes(bool one_step, bool& more,
                                                     NQUserInterface* user_interface)
{
    more = false;
    // Without one step, each entry present now gets at most one evaluation.
    std::vector<ZPRequestPtr> queued;
    for (auto it = pending_refreshes.Begin(); it != pending_refreshes.End();)
    {
        // The iterator is advanced first, so that a dead entry can be removed without losing the
        // place. Live requests are held in queued because the dictionary may change once they are
        // worked on.
        auto current = it;
        ++it;
        if (ZPRequest* live = current.GetKey().get())
        {
            queued.emplace_back(live);
            if (one_step)
                break;
        }
        else
        {
            pending_refreshes.Remove(current);
        }
    }
    for (ZPRequestPtr& request : queued)
    {
        // Looked up again, since work on an earlier request may have settled or replaced this
        // entry.
        auto it = pending_refreshes.Find(SWatchedKey<ZPRequest>(request.pointer()));
        if (it == pending_refreshes.End() || it.GetKey().get() != request.pointer())
            continue;
        const unsigned int mask = *it;
        // A mask with one bit names its side, so mask 2 gives role 1. With several bits, as in
        // mask 3, the role stays -1 and no single side is singled out.
        std::int32_t role = -1;
        for (int side = 0; side < kDiffSideCount; ++side)
        {
            if (mask == (1u << side))
                role = side;
        }
        ZPObjectPtr context(new ZPDiffRequestContext(role));
        const ZubError code = request->reach_completion_state(user_interface, context.pointer());
        // Stops at the first failure. The entries not yet reached stay in the dictionary, and more
        // is set so that the caller knows work remains.
        if (code.is_failure())
        {
            more = true;
            return code;
        }
    }
    // Asks the dictionary itself, so entries left over by one_step and those added during the work
    // count as well.
    more = !pending_refreshes.IsEmpty();
    return 0;
}
