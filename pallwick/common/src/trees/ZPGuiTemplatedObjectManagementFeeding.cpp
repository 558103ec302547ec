// Growing the managed tree from feeders and keeping it current: rule choice, feeding,
// request and object events, visibility, update holds, refresh, broadcasts, walks, paths.
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"

#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/services/NQUserInterface.h"

#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <unordered_set>
#include <vector>

namespace
{
using ItemIterator = ZPGuiTemplatedObjectManagement::ItemIterator;

// Clears the item's feeding-in-progress flag on every way out.
struct SFeedingScope
{
    // While the flag is set, the request handlers drop events for this item and
    // object_property_changed drops those of its children, so a listing in progress is not applied
    // a second time by events. The destructor also runs when feed_node throws, so the flag cannot
    // stay set.
    explicit SFeedingScope(SZPObjectTreeItem& item) : item(item) { item.feeding_in_progress = true; }
    ~SFeedingScope() { item.feeding_in_progress = false; }
    SZPObjectTreeItem& item;
};

// Travels through the void pointer of vrb_wait_until. It sits on the stack of feed_node for the
// length of the wait and owns none of its pointers.
struct SWaitData
{
    ZPRequest* request;
    ZPTreeFeeder* feeder;
    ZPObject* context;
};

// Predicate for waiting on a request. feed_node calls it once directly and then hands it to the
// user interface as the wait condition.
bool request_completed(void* data)
{
    auto* wait = static_cast<SWaitData*>(data);
    if (wait->request->is_completion_reached(nullptr, wait->context))
        return true;
    // Polling comes after the failed check, so a completion that the poll brings in is seen at the
    // next call, not this one.
    if (wait->feeder)
        wait->feeder->tf_poll_for_request_completions();
    return false;
}

// A null result of c_str becomes an empty string, because building a std::string from a null
// pointer is undefined.
std::string utf8_of(const ZubDescStr& text)
{
    ZubDescStr copy = text;
    const char* bytes = copy.c_str();
    return bytes ? std::string(bytes) : std::string();
}
} // namespace

// Searches the presentation rules and the feeding rules independently, each starting from the rule
// the parent holds. The first matching candidate wins, so the order of sibling rules decides
// between overlapping ones.
void ZPGuiTemplatedObjectManagement::assign_rules(const ItemIterator& parent,
                                                  const ItemIterator& child)
{
    const auto& parent_presentation = parent->presentation_rule;
    if (!parent_presentation.IsEnd())
    {
        // A recursive rule is tested again for the children of its own nodes, followed by its
        // later siblings; its sons are not tried. With recursive A followed by B, a child of an A
        // node is tested against A, then B. Otherwise the sons of the parent's rule are the
        // candidates.
        auto candidate = parent_presentation->recursive
                             ? parent_presentation
                             : presentation_rules.FirstSonIterator(parent_presentation);
        for (; !candidate.IsEnd(); ++candidate)
        {
            if (candidate->presenter &&
                candidate->presenter->tp_is_object_for_rule(presenter_context(candidate, nullptr),
                                                            child->object))
            {
                child->presentation_rule = candidate;
                break;
            }
        }
    }
    // Without a presentation rule the node stays hidden and is never evaluated.
    child->shown = !child->presentation_rule.IsEnd() && !child->presentation_rule->visibility_function;
    // With no feeding rule at the parent, none is assigned here, and feed_node does nothing for a
    // node that lacks one, so the tree does not grow below it.
    const auto& parent_feeding = parent->feeding_rule;
    if (parent_feeding.IsEnd())
        return;
    auto candidate =
        parent_feeding->recursive ? parent_feeding : feeding_rules.FirstSonIterator(parent_feeding);
    for (; !candidate.IsEnd(); ++candidate)
    {
        if (candidate->feeder &&
            candidate->feeder->tf_is_parent_for_rule(feeder_context(candidate, nullptr, nullptr),
                                                     child->object))
        {
            child->feeding_rule = candidate;
            return;
        }
    }
}

// Inserts the object and prepares the node, but leaves the parent's shown_children alone.
// feed_node sets that count after its loop, and add_by_event reaches it through update_visibility.
// An end iterator comes back when the parent is end or the insertion yields no node.
ItemIterator ZPGuiTemplatedObjectManagement::add_child(const ItemIterator& parent,
                                                       const ZPTreeObjectPtr& object)
{
    if (parent.IsEnd())
        return ItemIterator();
    SZPObjectTreeItem item;
    // The tag starts as 0 because the address of the stored item is known only after AddNode.
    // item_of_watcher maps a zero tag to no item, so an event arriving before then is ignored.
    item.object = ZPTreeObjectPtr(object.pointer(), this, 0);
    ItemIterator child = objects.AddNode(parent, item);
    if (child.IsEnd())
        return child;
    child->own_position.node = id_of(child);
    setup_children_order(child);
    assign_rules(parent, child);
    // The tag is the address of the item inside the tree, which item_of_watcher turns back into an
    // iterator. The item must therefore keep its address as long as the object is watched.
    child->object.set_user_data(reinterpret_cast<std::intptr_t>(&*child));
    return child;
}

void ZPGuiTemplatedObjectManagement::rebuild_root()
{
    note_reset();
    // These iterators point into the tree that is emptied next, so the list has to go first or a
    // later hold_updates release would follow dead nodes.
    pending_removals.Empty();
    objects.empty();
    ItemIterator top = objects.Root();
    setup_children_order(top);
    // The root item already has its final address, so the tag can be given at once, unlike in
    // add_child. Its rules are the roots of both rule trees, since there is no parent to derive
    // them from.
    top->object = ZPTreeObjectPtr(root_object.pointer(), this, reinterpret_cast<std::intptr_t>(&*top));
    top->presentation_rule = presentation_rules.Root();
    top->feeding_rule = feeding_rules.Root();
}

// Recurses with feed_node: each feeds the next ancestor up, so listings run from the root down. A
// listing error of the parent is returned as a failure, because the node below depends on that
// listing.
ZubError ZPGuiTemplatedObjectManagement::feed_parent(const ItemIterator& node, int mode,
                                                     NQUserInterface* user_interface, void* user)
{
    if (node.IsEnd())
        return 0;
    const ItemIterator parent = objects.FatherIterator(node);
    if (parent.IsEnd())
        return 0;
    ZubDescriptiveError listing_error;
    // Any mode but 0 becomes 2 for the ancestors. Mode 1 on a grandchild of the root thus waits
    // for the listings of the root and the child, and only the grandchild itself is listed without
    // waiting.
    const ZubError code = feed_node(parent, mode == 0 ? 0 : 2, user_interface, listing_error, user);
    // Codes of 1000 and above count as failures throughout; anything lower lets the work go on.
    if (code.code() >= 1000)
        return code;
    if (listing_error.code() >= 1000)
        return listing_error.as_error();
    // Without force this acts only on a shown value of 2; a state already decided is kept.
    if (mode == 3)
        update_visibility(node, false, true);
    return 0;
}

// Mode 0 only finds out whether children are possible, mode 1 lists them without waiting, and
// modes 2 and 3 wait for the request to complete. The return code tells of failures of the call,
// while listing_error carries what the request reports. fed becomes true when this call listed
// children or resumed an unfinished request.
ZubError ZPGuiTemplatedObjectManagement::feed_node(const ItemIterator& node, int mode,
                                                   NQUserInterface* user_interface,
                                                   ZubDescriptiveError& listing_error, void* user,
                                                   bool* fed)
{
    listing_error = ZubDescriptiveError();
    if (fed)
        *fed = false;
    if (node.IsEnd() || node->feeding_rule.IsEnd() || !node->feeding_rule->feeder)
        return 0;
    const ZubError parent_code = feed_parent(node, mode, user_interface, user);
    if (parent_code.code() >= 1000)
        return parent_code;
    SZPObjectTreeItem& item = *node;
    ZPTreeFeeder* feeder = item.feeding_rule->feeder;
    const ZPTreeFeeder::SFContext context = feeder_context(item.feeding_rule, user_interface, user);
    // The value 2 means not asked yet. The answer is cached as 1 or 0, so the feeder is not asked
    // again on later calls.
    if (item.may_have_children == 2)
        item.may_have_children = feeder->tf_may_have_children(context, item.object) ? 1 : 0;
    if (mode == 0 || item.may_have_children != 1)
        return 0;
    if (!item.children_fed)
    {
        SFeedingScope scope(item);
        CZUBList<ZPTreeObjectPtr> children;
        const ZubError code = feeder->tf_get_children(context, item.object, children, item.request);
        // This failure is thrown, while the others here are returned, so a caller has to expect
        // both. children_fed is still false at this point, which lets a later call try the listing
        // again.
        if (code.code() >= 1000)
            throw code;
        // Receiver and tag let the rq_ handlers find this item from the request's watcher.
        item.request.set_receiver(this);
        item.request.set_user_data(reinterpret_cast<std::intptr_t>(&item));
        int shown = 0;
        for (auto it = children.Begin(); it != children.End(); ++it)
        {
            const ItemIterator child = add_child(node, *it);
            if (!child.IsEnd() && child->shown != 0)
                ++shown;
        }
        // Set for an empty list too, so a node without children is not listed again. From here on
        // set_shown keeps shown_children current by steps of one.
        item.children_fed = true;
        item.shown_children = shown;
        // A false result from vrb_yield ends the call with 1004, but the children stay. The next
        // call takes the other branch and goes on with the same request.
        if (user_interface && !user_interface->vrb_yield())
        {
            ZubError::clear_thread_description();
            return 1004;
        }
    }
    else
    {
        // The children are already in the tree, so work remains only while the request is
        // unfinished. A completed request still fills listing_error here, so each later call
        // reports its error again.
        if (!item.request ||
            item.request->is_completion_reached(&listing_error, static_cast<ZPObject*>(user)))
            return 0;
        const ZubError code = item.request->reach_completion_state(user_interface,
                                                                   static_cast<ZPObject*>(user));
        if (code.code() >= 1000)
            return code;
    }
    if (fed)
        *fed = true;
    if (mode >= 2 && item.request)
    {
        SWaitData wait{item.request.pointer(), feeder, static_cast<ZPObject*>(user)};
        // Testing first means that a request which is already complete needs no user interface;
        // 1003 comes back only when there is something to wait for.
        if (!request_completed(&wait))
        {
            if (!user_interface)
                return ZubError(1003, "in feed_node, waiting needs a user interface");
            if (!user_interface->vrb_wait_until(&request_completed, &wait, -1))
            {
                ZubError::clear_thread_description();
                return 1004;
            }
        }
        // request_completed passes null for the error, so the request is asked once more to obtain
        // its listing error.
        item.request->is_completion_reached(&listing_error, static_cast<ZPObject*>(user));
    }
    // In mode 1 this can run while the request is still going, and rq_completion_reached calls the
    // same function when it ends. The callback must cope with several calls for one node.
    const auto& rule = item.presentation_rule;
    if (!rule.IsEnd() && rule->children_complete_function)
        rule->children_complete_function(presenter_context(rule, nullptr), node,
                                         rule->callback_data);
    return 0;
}

// Tells whether feeding in the given mode has nothing left to wait for. It neither lists children
// nor blocks, but it may poll the feeder and fill may_have_children.
bool ZPGuiTemplatedObjectManagement::is_settled(const ItemIterator& node, int mode,
                                                ZPObject* context)
{
    if (mode == 0 || node.IsEnd() || !node->object || node->feeding_rule.IsEnd() ||
        !node->feeding_rule->feeder)
        return true;
    SZPObjectTreeItem& item = *node;
    ZPTreeFeeder* feeder = item.feeding_rule->feeder;
    if (item.request)
    {
        // Mode 1 asks only that the listing has been started, and an existing request proves that.
        if (mode == 1)
            return true;
        if (item.request->is_completion_reached(nullptr, context))
            return true;
        feeder->tf_poll_for_request_completions();
        return false;
    }
    const ItemIterator parent = objects.FatherIterator(node);
    // While the parent's listing is incomplete, this node cannot count as settled.
    if (!parent.IsEnd() && parent->request &&
        !parent->request->is_completion_reached(nullptr, context))
        return false;
    // The answer for a given context is returned without being written to may_have_children.
    if (context)
        return !feeder->tf_may_have_children(feeder_context(item.feeding_rule, nullptr, context),
                                             item.object);
    if (item.may_have_children == 2)
        item.may_have_children =
            feeder->tf_may_have_children(feeder_context(item.feeding_rule, nullptr, nullptr),
                                         item.object)
                ? 1
                : 0;
    return item.may_have_children != 1;
}

// Feeds the node and then offers its first shown son. A listing error is not passed on, so
// children that did arrive are still returned; a failure code leaves out null.
ZubError ZPGuiTemplatedObjectManagement::get_first_child(const SUsageContext&,
                                                         _CZUBTreeID_tag* parent, int feed_mode,
                                                         NQUserInterface* user_interface,
                                                         _CZUBTreeID_tag*& out)
{
    out = nullptr;
    const ItemIterator node = make_iterator(parent);
    ZubDescriptiveError listing_error;
    const ZubError code = feed_node(node, feed_mode, user_interface, listing_error, nullptr);
    if (code.code() >= 1000)
        return code;
    out = id_of(find_shown_from(objects.FirstSonIterator(node)));
    return 0;
}

ZubError ZPGuiTemplatedObjectManagement::get_next_sibling(const SUsageContext&,
                                                          _CZUBTreeID_tag* node, int,
                                                          NQUserInterface*, _CZUBTreeID_tag*& out)
{
    ItemIterator next = make_iterator(node);
    if (!next.IsEnd())
        ++next;
    out = id_of(find_shown_from(next));
    return 0;
}

// Asks the visibility function afresh for every sibling it passes, even when a state is already
// known. These siblings send no increment of their own, because notify is false.
ItemIterator ZPGuiTemplatedObjectManagement::find_shown_from(ItemIterator node)
{
    for (; !node.IsEnd(); ++node)
    {
        update_visibility(node, true, false);
        if (node->shown != 0)
            return node;
    }
    return node;
}

// Hidden children are searched too, and the first equal name wins. A missing name is no error: the
// result is 0 with out at end, so callers must test out. In mode 1, children that have not arrived
// yet are not found.
ZubError ZPGuiTemplatedObjectManagement::find_child_by_name(const ItemIterator& node,
                                                            const ZubDescStr& name,
                                                            NQUserInterface* user_interface,
                                                            ItemIterator& out, int mode,
                                                            void* user, int role)
{
    out = ItemIterator();
    ZubDescriptiveError listing_error;
    const ZubError code = feed_node(node, mode, user_interface, listing_error, user);
    if (code.code() >= 1000)
        return code;
    if (listing_error.code() >= 1000)
        return listing_error.as_error();
    const SUsageContext usage{role, nullptr};
    for (ItemIterator child = objects.FirstSonIterator(node); !child.IsEnd(); ++child)
    {
        ZubDescStr child_name;
        if (child->object &&
            child->object->get_information(usage, ZPTreeObject::ei_name, child_name) &&
            child_name.compare(name) == 0)
        {
            out = child;
            return 0;
        }
    }
    return 0;
}

// Walks down from the root one component at a time, feeding each level on the way. For "/a/b", at
// goes 1, 3, 5 and the components are "a" and "b". An empty path or "/" yields the root, a
// trailing slash is ignored, and "a//b" looks for a child with an empty name.
ZubError ZPGuiTemplatedObjectManagement::find_by_path(const ZubDescStr& path,
                                                      NQUserInterface* user_interface, int mode,
                                                      void* user, _CZUBTreeID_tag*& out, int role)
{
    out = nullptr;
    const std::string text = utf8_of(path);
    std::size_t at = text.empty() || text[0] != '/' ? 0 : 1;
    ItemIterator node = objects.Root();
    while (at < text.size())
    {
        std::size_t end = text.find('/', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string component = text.substr(at, end - at);
        ItemIterator child;
        const ZubError code =
            find_child_by_name(node, ZubDescStr(component.data(), component.size(), ZubEnc::utf8),
                               user_interface, child, mode, user, role);
        if (code.code() >= 1000)
            return code;
        if (child.IsEnd())
            return ZubError(1068, "Incomplete path");
        node = child;
        at = end + 1;
    }
    out = id_of(node);
    return 0;
}

// The walk moves before it feeds, so it starts at the first child already present under node.
// Children gained by feeding are visited in the same walk. feed_node resets listing_error each
// time, so the value left at the end belongs to the last node fed.
ZubError ZPGuiTemplatedObjectManagement::apply_to_subtree(const ItemIterator& node, int mode,
                                                          NQUserInterface* user_interface,
                                                          ZubDescriptiveError& listing_error,
                                                          void* user)
{
    ItemIterator walk = node;
    while (walk.DepthMove(true, &node))
    {
        const ZubError code = feed_node(walk, mode, user_interface, listing_error, user);
        if (code.code() >= 1000)
            return code;
    }
    return 0;
}

// The root, nodes awaiting removal and nodes without a presentation rule are left as they are. A
// rule without a visibility function means shown.
void ZPGuiTemplatedObjectManagement::update_visibility(const ItemIterator& node, bool forced,
                                                       bool notify, const SUsageContext* usage)
{
    if (node.IsEnd() || objects.FatherIterator(node).IsEnd())
        return;
    SZPObjectTreeItem& item = *node;
    if ((!forced && item.shown != 2) || item.pending_removal || item.presentation_rule.IsEnd())
        return;
    const auto& rule = item.presentation_rule;
    const bool shown = !rule->visibility_function ||
                       rule->visibility_function(presenter_context(rule, usage), node,
                                                 rule->callback_data);
    set_shown(node, shown ? 1 : 0, notify);
}

void ZPGuiTemplatedObjectManagement::set_shown(const ItemIterator& node, int shown, bool notify)
{
    SZPObjectTreeItem& item = *node;
    // A value of 2 counts as shown. Going from 2 to 1 stores the value and stops, while going from
    // 2 to 0 is a real change with count, notification and callback.
    const bool was_shown = item.shown != 0;
    item.shown = shown;
    if (was_shown == (shown != 0))
        return;
    const ItemIterator parent = objects.FatherIterator(node);
    if (!parent.IsEnd())
    {
        // A negative count means nothing was counted yet and is taken as 0, so the first shown
        // child brings it to 1.
        const int before = parent->shown_children < 0 ? 0 : parent->shown_children;
        parent->shown_children = before + (shown ? 1 : -1);
        // Only crossing zero can matter to the parent: 0 to 1 and 1 to 0 re-evaluate it, 1 to 2
        // does not. The call can climb further up, and it runs before the child's own
        // notification, so an ancestor's increment goes out first.
        if ((before == 0 || parent->shown_children == 0) && !parent->presentation_rule.IsEnd() &&
            parent->presentation_rule->visibility_follows_children)
            update_visibility(parent, true, true);
    }
    if (notify)
    {
        if (shown)
        {
            ItemIterator previous = node;
            // Views know only shown nodes, so hidden siblings are skipped to find the one to
            // insert after. With A shown and B hidden before C, C is reported as following A.
            for (--previous; !previous.IsEnd() && previous->shown == 0; --previous)
            {
            }
            notify_object_increment(id_of(node), id_of(parent), true, id_of(previous));
        }
        else
            notify_object_increment(id_of(node), id_of(parent), false, nullptr);
    }
    // Runs even when notify is false, and after the new state and the parent's count are in place.
    const auto& rule = item.presentation_rule;
    if (!rule.IsEnd() && rule->shown_change_function)
        rule->shown_change_function(presenter_context(rule, nullptr), node, rule->callback_data);
}

bool ZPGuiTemplatedObjectManagement::has_pending_ancestor(const ItemIterator& node)
{
    for (ItemIterator up = objects.FatherIterator(node); !up.IsEnd(); up = objects.FatherIterator(up))
    {
        if (up->pending_removal)
            return true;
    }
    return false;
}

void ZPGuiTemplatedObjectManagement::remove_node(ItemIterator node)
{
    objects.Substract(node);
}

// Holds nest: each call with false needs one with true, and only the last release removes nodes.
// Walks that call out to other code use this so that an event cannot delete the node they stand
// on.
void ZPGuiTemplatedObjectManagement::hold_updates(bool release)
{
    if (!release)
    {
        ++hold_count;
        return;
    }
    if (--hold_count != 0)
        return;
    // A node below another pending one goes with that one's subtree.
    CZUBList<ItemIterator> doomed;
    // The choice is made in full before anything is removed, since the ancestor test needs live
    // nodes. If P and its child C are both pending, only P is taken; removing C afterwards would
    // touch a node that went with P.
    for (auto it = pending_removals.Begin(); it != pending_removals.End(); ++it)
    {
        if (!has_pending_ancestor(*it))
            doomed.AddTail(*it);
    }
    pending_removals.Empty();
    for (auto it = doomed.Begin(); it != doomed.End(); ++it)
        remove_node(*it);
}

// Removes the child holding exactly this object, at once or, under a hold, when the hold is
// released. An object that is not found is logged with the current siblings, and the tree stays
// unchanged.
void ZPGuiTemplatedObjectManagement::remove_child(const ItemIterator& parent, ZPTreeObject* object)
{
    // children.find compares whole items, so a temporary item carrying just the object serves as
    // the key.
    SZPObjectTreeItem probe;
    probe.object = ZPTreeObjectPtr(object);
    ItemIterator child(&objects, parent.node()->children.find(probe));
    if (child.IsEnd() || child->object.pointer() != object)
    {
        ZubDescStr name;
        if (object)
            object->get_information(SUsageContext(), ZPTreeObject::ei_name, name);
        wxLogDebug("a diff object was removed (%s), but it was not there anymore already!\n",
                   wxString::FromUTF8(utf8_of(name)));
        wxLogDebug("current state of the tree:\n");
        for (ItemIterator it = objects.FirstSonIterator(parent); !it.IsEnd(); ++it)
        {
            ZubDescStr child_name;
            if (it->object)
            {
                it->object->get_information(SUsageContext(), ZPTreeObject::ei_name, child_name);
                wxLogDebug("%s\n", wxString::FromUTF8(utf8_of(child_name)));
            }
        }
        return;
    }
    // Hiding comes first, while the node and its ids still exist, so views are told and the
    // parent's count drops before the node goes.
    set_shown(child, 0, true);
    if (hold_count != 0)
    {
        // A repeated removal during one hold must not queue the node twice, or the release would
        // remove it twice.
        if (!child->pending_removal)
        {
            child->pending_removal = true;
            pending_removals.AddTail(child);
        }
        return;
    }
    remove_node(child);
}

// Null watchers and zero tags give an end iterator, which the event handlers treat as an event to
// ignore.
ItemIterator ZPGuiTemplatedObjectManagement::item_of_watcher(ZubWatcherBase* watcher)
{
    if (!watcher || !watcher->get_tag())
        return ItemIterator();
    return iterator_of(reinterpret_cast<SZPObjectTreeItem*>(watcher->get_tag()));
}

void ZPGuiTemplatedObjectManagement::vw_destroyed(ZubWatcherBase*) {}

void ZPGuiTemplatedObjectManagement::rq_object_increment(ZubWatcherBase* watcher,
                                                         const ZPObjectPtr& object, bool added)
{
    const ItemIterator node = item_of_watcher(watcher);
    // The watcher belongs to the parent's request, so node is the parent whose listing changed.
    // During feeding the event is dropped because feed_node adds the listed children itself.
    if (node.IsEnd() || node->feeding_in_progress)
        return;
    auto* tree_object = dynamic_cast<ZPTreeObject*>(object.pointer());
    if (!tree_object)
        return;
    if (!added)
    {
        remove_child(node, tree_object);
        return;
    }
    add_by_event(node, tree_object);
}

void ZPGuiTemplatedObjectManagement::add_by_event(const ItemIterator& node, ZPTreeObject* object)
{
    const ItemIterator child = add_child(node, ZPTreeObjectPtr(object));
    if (child.IsEnd())
        return;
    // assign_rules has already marked such a child as shown. Resetting it to 0 makes
    // update_visibility see a change from 0 to 1; otherwise set_shown would return early, and the
    // child would be neither counted nor announced to the views.
    if (!child->presentation_rule.IsEnd() && !child->presentation_rule->visibility_function)
        child->shown = 0;
    update_visibility(child, true, true);
}

// Reconciles the children with a complete new list. With children A and B and a list of B and C, A
// is removed, C is added, and B keeps its node and subtree.
void ZPGuiTemplatedObjectManagement::rq_renewed(ZubWatcherBase* watcher,
                                                const CZUBList<ZPObjectPtr>& renewed)
{
    const ItemIterator node = item_of_watcher(watcher);
    if (node.IsEnd() || node->feeding_in_progress)
        return;
    std::unordered_set<const ZPObject*> listed;
    for (auto it = renewed.Begin(); it != renewed.End(); ++it)
        listed.insert(it->pointer());
    // Gathered first and removed after the loop, because remove_child can take out the very node
    // the iterator stands on.
    std::vector<ZPTreeObjectPtr> gone;
    std::unordered_set<const ZPObject*> present;
    for (ItemIterator child = objects.FirstSonIterator(node); !child.IsEnd(); ++child)
    {
        present.insert(child->object.pointer());
        if (!child->pending_removal && !listed.count(child->object.pointer()))
            gone.push_back(ZPTreeObjectPtr(child->object.pointer()));
    }
    for (const ZPTreeObjectPtr& object : gone)
        remove_child(node, object.pointer());
    for (auto it = renewed.Begin(); it != renewed.End(); ++it)
    {
        auto* object = dynamic_cast<ZPTreeObject*>(it->pointer());
        if (object && !present.count(object))
            add_by_event(node, object);
    }
}

// Reports the end of a listing that feed_node did not wait for. While feeding is in progress the
// event is dropped, since feed_node runs the callback itself.
void ZPGuiTemplatedObjectManagement::rq_completion_reached(ZubWatcherBase* watcher)
{
    const ItemIterator node = item_of_watcher(watcher);
    if (node.IsEnd() || node->feeding_in_progress)
        return;
    const auto& rule = node->presentation_rule;
    if (!rule.IsEnd() && rule->children_complete_function)
        rule->children_complete_function(presenter_context(rule, nullptr), node,
                                         rule->callback_data);
}

void ZPGuiTemplatedObjectManagement::object_property_changed(ZubWatcherBase* watcher,
                                                             EFOPropertyClass property_class)
{
    const ItemIterator node = item_of_watcher(watcher);
    // Requests carry item tags as well, so the watched thing is compared with the node's own
    // object before its state is touched.
    if (node.IsEnd() || node->object.pointer() != watcher->get_watchable())
        return;
    const ItemIterator parent = objects.FatherIterator(node);
    if (!parent.IsEnd() && parent->feeding_in_progress)
        return;
    update_visibility(node, true, true);
    // Hidden nodes need no refresh, and other property classes affect visibility alone.
    if (node->shown != 0 && property_class == fopc_object_changed)
        notify_refresh_item(id_of(node));
}

// Builds the tree only when the root's children have not been fed; otherwise it just locks and
// unlocks the views. Feeding errors are swallowed and the result is 0.
ZubError ZPGuiTemplatedObjectManagement::refresh(NQUserInterface* user_interface)
{
    lock_views();
    if (!objects.Root()->children_fed)
    {
        rebuild_root();
        ItemIterator node = objects.Root();
        do
        {
            // Besides the root, only nodes whose presentation rule sets refeed_on_refresh are
            // listed ahead of demand. The walk moves after feeding, so children just added are
            // examined too.
            const bool eager = node == objects.Root() ||
                               (!node->presentation_rule.IsEnd() &&
                                node->presentation_rule->refeed_on_refresh);
            if (eager)
            {
                ZubDescriptiveError ignored;
                try
                {
                    // feed_node can throw when a feeder fails. Catching it here lets the walk
                    // continue with the other nodes and reach unlock_views.
                    feed_node(node, 1, user_interface, ignored, nullptr);
                }
                catch (const ZubError&)
                {
                }
            }
        } while (node.DepthMove(true));
    }
    unlock_views();
    return 0;
}

void ZPGuiTemplatedObjectManagement::broadcast_to_objects(
    NQUserInterface* user_interface, const ZubDate& freshness, ZPObject* context,
    const CZUBList<SObjectListSelectionItem>* starts)
{
    // Setting a freshness date may cause removal events; the hold keeps the nodes in the tree
    // until the walk is over.
    hold_updates(false);
    CZUBList<SObjectListSelectionItem> whole;
    if (!starts)
    {
        whole.AddTail(SObjectListSelectionItem{get_root(), true});
        starts = &whole;
    }
    bool go_on = true;
    for (auto start = starts->Begin(); go_on && start != starts->End(); ++start)
    {
        const ItemIterator first = make_iterator(start->node);
        ItemIterator node = first;
        while (go_on && !node.IsEnd())
        {
            // A node with a request passes the date to the request alone; its object gets the date
            // only when there is no request.
            if (node->request)
                node->request->set_freshness_date(freshness, user_interface, context);
            else if (node->object)
                node->object->set_freshness_date(freshness, user_interface, context);
            // A false yield ends the whole broadcast, including the remaining starts, and the hold
            // is still released below.
            if (user_interface && !user_interface->vrb_yield())
                go_on = false;
            if (!start->with_subtree || !node.DepthMove(true, &first))
                break;
        }
    }
    hold_updates(true);
}

// Re-evaluates every node below the root in the chosen order, under a hold so that removals wait.
// Children first lets a parent's visibility function see the fresh state of its children.
void ZPGuiTemplatedObjectManagement::refresh_visibility(bool children_first)
{
    hold_updates(false);
    ItemIterator top = objects.Root();
    if (!top->presentation_rule.IsEnd())
    {
        if (!children_first)
        {
            ItemIterator node = top;
            while (node.DepthMove(true))
                update_visibility(node, true, true);
        }
        else
        {
            ItemIterator node = top;
            for (ItemIterator child; !(child = objects.FirstSonIterator(node)).IsEnd();)
                node = child;
            // Post-order walk: after a node comes the deepest first descendant of its next
            // sibling, or the father when no sibling is left. For a root with A(a1, a2) and B the
            // order is a1, a2, A, B, and reaching the root ends it.
            while (node.node() != top.node())
            {
                update_visibility(node, true, true);
                ItemIterator next = node;
                ++next;
                if (next.IsEnd())
                    node = objects.FatherIterator(node);
                else
                {
                    node = next;
                    for (ItemIterator child; !(child = objects.FirstSonIterator(node)).IsEnd();)
                        node = child;
                }
            }
        }
    }
    hold_updates(true);
}

// A request can have several watchers. The newest one that reports to this tree and carries an
// item tag decides the node.
ItemIterator ZPGuiTemplatedObjectManagement::find_node_of_request(ZPRequest* request)
{
    if (!request)
        return ItemIterator();
    for (ZubWatcherBase* watcher = request->watched().get_newest_watcher(); watcher;
         watcher = watcher->get_older())
    {
        if (watcher->get_receiver() == this && watcher->get_tag())
            return item_of_watcher(watcher);
    }
    return ItemIterator();
}

// ---- Walks -----------------------------------------------------------------------------

bool ZPGuiTemplatedObjectManagement::SVisitState::explore(const ItemIterator& node,
                                                          NQUserInterface* user_interface,
                                                          ZubError& code, bool* fed)
{
    // The result says whether to descend. A node refused by the filter is not fed and its subtree
    // stays closed, but the node itself can still be a result.
    if (filter && !filter(node, filter_data))
        return false;
    ZubDescriptiveError listing_error;
    code = manager->feed_node(node, feed_mode, user_interface, listing_error, context.pointer(), fed);
    if (code.code() >= 1000)
        return false;
    if (listing_error.code() < 1000)
        return true;
    // A listing error is logged and the walk goes on past this node; only a failure code stops the
    // step. Clearing fed keeps step_children_first from turning back for this node's children.
    if (user_interface)
        user_interface->log_with_date(1, wxString::FromUTF8(utf8_of(listing_error.get_full_text())),
                                      _("Listing error"), wxDateTime::Now());
    if (fed)
        *fed = false;
    return false;
}

bool ZPGuiTemplatedObjectManagement::SVisitState::is_result(const ItemIterator& node)
{
    if (!node->object)
        return false;
    // Hidden nodes are left out in mode 3 only, after a value of 2 has been settled.
    if (feed_mode != 3)
        return true;
    manager->update_visibility(node, false, true);
    return node->shown != 0;
}

ZubError ZPGuiTemplatedObjectManagement::SVisitState::end(ItemIterator& position)
{
    // Clearing both means that a further step with the returned position begins a new walk.
    current = ItemIterator();
    position = current;
    return 0;
}

// position is both input and output: end starts a walk, and afterwards the caller passes back the
// last result.
ZubError ZPGuiTemplatedObjectManagement::SVisitState::step(ItemIterator& position,
                                                           NQUserInterface* user_interface)
{
    return parents_first ? step_parents_first(position, user_interface)
                         : step_children_first(position, user_interface);
}

ZubError ZPGuiTemplatedObjectManagement::SVisitState::step_parents_first(
    ItemIterator& position, NQUserInterface* user_interface)
{
    if (position.IsEnd())
    {
        current = start.IsEnd() ? manager->objects.Root() : start;
        // The start is handed out unfed and without the result test; the next step explores it.
        // Without include_start it is explored now but not returned.
        if (include_start)
        {
            position = current;
            return 0;
        }
    }
    else
        current = position;
    for (;;)
    {
        // stop is tested before exploring, so it can itself have been produced by the step before,
        // but nothing beyond it follows.
        if (!stop.IsEnd() && current == stop)
            break;
        ZubError code;
        // Feeding has to precede the move, because DepthMove can only enter children that already
        // exist.
        const bool descend = explore(current, user_interface, code, nullptr);
        if (code.code() >= 1000)
        {
            // The position stays on the failing node, so another step tries that node again.
            position = current;
            return code;
        }
        const ItemIterator* boundary = limit.IsEnd() ? nullptr : &limit;
        const bool moved = last_child_first
                               ? current.DepthMove(descend, &ItemIterator::operator--,
                                                   &ItemTree::LastSonIterator, boundary)
                               : current.DepthMove(descend, boundary);
        if (!moved)
            break;
        // A rejected node is still explored in the next round, so its descendants are not lost.
        if (!is_result(current))
            continue;
        position = current;
        return 0;
    }
    return end(position);
}

ZubError ZPGuiTemplatedObjectManagement::SVisitState::step_children_first(
    ItemIterator& position, NQUserInterface* user_interface)
{
    ItemTree& tree = manager->objects;
    const ItemIterator top = limit.IsEnd() ? tree.Root() : limit;
    // Follows first sons as deep as the filter and the existing children allow. It feeds nothing;
    // new children turn up through explore in the loop below.
    auto descend_first = [&](ItemIterator node) {
        while (!filter || filter(node, filter_data))
        {
            const ItemIterator child = tree.FirstSonIterator(node);
            if (child.IsEnd())
                break;
            node = child;
        }
        return node;
    };
    // current is still at end only before the walk begins, so the start is handed out once.
    if (position.IsEnd() && include_start && !start.IsEnd() && current.IsEnd())
    {
        current = start;
        position = current;
        return 0;
    }
    current = position.IsEnd() ? start : position;
    for (;;)
    {
        if (!current.IsEnd() && ((!stop.IsEnd() && current == stop) || current.node() == top.node()))
            break;
        const ItemIterator previous = current;
        if (current.IsEnd())
            current = descend_first(top);
        else
        {
            ItemIterator next = current;
            ++next;
            current = next.IsEnd() ? tree.FatherIterator(current) : descend_first(next);
        }
        if (current.IsEnd())
            break;
        // Read before explore, which may set it; the comparison below needs the earlier value.
        const bool had_children = current->children_fed;
        bool fed = false;
        ZubError code;
        explore(current, user_interface, code, &fed);
        if (code.code() >= 1000)
        {
            // Going back to the previous node makes the next step arrive at the failing node
            // again.
            position = previous;
            current = previous;
            return code;
        }
        // If N was unfed and explore lists x and y, the step goes back and now reaches x before N.
        // When N comes up again after y, had_children is true, so it is produced and the loop does
        // not repeat.
        if (!had_children && current->children_fed && fed &&
            !tree.FirstSonIterator(current).IsEnd())
        {
            // Produce the new children before their parent.
            current = previous;
            continue;
        }
        if (!is_result(current))
            continue;
        position = current;
        return 0;
    }
    return end(position);
}
