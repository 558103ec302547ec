// The filter feeder: forwarding to the inner feeder, filtering its children, and following
// the inner request so that the accepted subset stays current.
#include "pallwick/common/src/trees/ZPFilterTreeFeeder.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/trees/ZPRequestEvent.h"

#include <unordered_set>
#include <vector>

namespace
{
using Mark = ZPIntermediateFilterRequest::SMark;

// The owner of a sub-request's or result entry's event, kept alive during the handler.
ZPRequestPtr owner_of_sub_request(ZubWatcherBase* watcher)
{
    // The link's tag holds the owning filter request's address; a null watcher or a zero tag gives
    // an empty pointer, on which the handlers return without doing anything.
    return ZPRequestPtr(watcher ? reinterpret_cast<ZPIntermediateFilterRequest*>(watcher->get_tag())
                                : nullptr);
}

ZPTreeObjectPtr parent_of(const ZPIntermediateFilterRequest& request)
{
    // Empty when the link has no watched object or when that object is not a tree object.
    return ZPTreeObjectPtr(dynamic_cast<ZPTreeObject*>(request.object_link.get_watched_object()));
}

bool accepts(const ZPIntermediateFilterRequest& request, const ZPObjectPtr& child,
             const ZPObjectPtr& filter_context)
{
    // A child that is not a tree object reaches the filter as an empty pointer, so a filter has to
    // cope with one.
    const ZPTreeObjectPtr tree_child(dynamic_cast<ZPTreeObject*>(child.pointer()));
    return request.filter_rule.filter(tree_child, filter_context);
}

ZPObjectPtr filter_context_of(const ZPIntermediateFilterRequest& request)
{
    // Asked anew for each event rather than kept, so a verdict uses the context the parent has
    // now.
    return get_rule_context(request.filter_rule.outer_rule, parent_of(request));
}

// Repoints `entry` to the mark of `visible` and tells the owner's watchers.
void show_or_hide(ZPIntermediateFilterRequest& owner, ZPObjectPtr& entry, bool visible)
{
    // The mark changes before the event goes out, so a receiver that asks is_visible sees the new
    // state. The entry itself stays in results either way.
    entry.set_user_data(owner.mark_of(visible));
    // A separate pointer, because a receiver may remove the entry during the event; entry must not
    // be used after the notification.
    const ZPObjectPtr object(entry.pointer());
    owner.notify_watchers(
        ZPRequestEvent(visible ? zpre_object_added : zpre_object_removed, object));
}
} // namespace

// ---- ZPIntermediateFilterRequest ------------------------------------------------------

ZPIntermediateFilterRequest::ZPIntermediateFilterRequest(ZPFilterTreeFeeder* feeder,
                                                         ZPTreeObject* parent,
                                                         const SFilterTreeFeedingRule& rule,
                                                         const ZubDate* freshness_date)
    : ZPIntermediateRequest(feeder, parent, freshness_date), filter_rule(rule),
      visible_mark{this, true}, hidden_mark{this, false}
{
    // The base's pointer is aimed at this request's own copy, so replacing the rule stored in the
    // feeder does not affect a request already made.
    this->rule = &filter_rule.outer_rule;
}

ZPIntermediateFilterRequest::~ZPIntermediateFilterRequest()
{
    // The two indexes hold bare pointers to the nodes of results, so they are cleared before the
    // nodes are freed.
    m_by_link.clear();
    m_by_object.clear();
    results.Empty();
    sub_requests.Empty();
}

void ZPIntermediateFilterRequest::add_entry(ZPObject* child, bool visible)
{
    Entry* node = results.NewEmptyTail();
    ZPObjectPtr& entry = node->value;
    entry.set_receiver(get_feeder_events());
    entry.set_user_data(mark_of(visible));
    entry.set(child);
    // The key is the address of the link inside the list node. It stays valid just as long as the
    // entry lives in that node, so an entry must not be moved to another one.
    m_by_link.emplace(&entry.link(), node);
    m_by_object.emplace(child, node);
}

void ZPIntermediateFilterRequest::remove_entry(Entry* entry)
{
    m_by_link.erase(&entry->value.link());
    // One object may have several entries, so the range is searched for this very node. With two
    // entries for the same child, removing the second leaves the first findable.
    auto range = m_by_object.equal_range(entry->value.pointer());
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == entry)
        {
            m_by_object.erase(it);
            break;
        }
    // Freed last, since both index removals above read the link and the object from the entry.
    results.remove_node(entry);
}

ZPIntermediateFilterRequest::Entry* ZPIntermediateFilterRequest::find_entry(
    const ZPObject* object) const
{
    auto it = m_by_object.find(object);
    return it == m_by_object.end() ? nullptr : it->second;
}

ZPIntermediateFilterRequest::Entry* ZPIntermediateFilterRequest::find_entry_of_link(
    const ZubWatcherBase* link) const
{
    auto it = m_by_link.find(link);
    return it == m_by_link.end() ? nullptr : it->second;
}

// ---- ZPFilterTreeFeeder -----------------------------------------------------------------

ZPFilterTreeFeeder::ZPFilterTreeFeeder() : m_rules(SFilterTreeFeedingRule(), 80, 4) {}

ZPFilterTreeFeeder::~ZPFilterTreeFeeder()
{
    m_rules.Empty();
    // Called here so that the watchers are told while the object is still a ZPFilterTreeFeeder and
    // not just its base part.
    kill_watchable();
}

const SFilterTreeFeedingRule& ZPFilterTreeFeeder::find_rule(const STreeFeedingRule& rule) const
{
    // The id is cast to unsigned here and in set_rule alike, so a negative id would still lead to
    // the same key.
    auto it = m_rules.Find(static_cast<unsigned>(rule.rule_id));
    if (!it.GetCell())
        throw ZubError(1003, "invalid rule_id in ZPFilterTreeFeeder::find_rule");
    return it.GetCell()->value;
}

void ZPFilterTreeFeeder::set_rule(const SFilterTreeFeedingRule& rule)
{
    // The filter and the inner feeder are called directly later on, so both must be set in a rule
    // that is stored.
    m_rules[static_cast<unsigned>(rule.outer_rule.rule_id)] = rule;
}

ZPTreeFeeder::SFContext ZPFilterTreeFeeder::inner_context(const SFContext& context,
                                                          const SFilterTreeFeedingRule& rule,
                                                          const ZubDate* freshness_date) const
{
    SFContext inner;
    // The filter feeder names itself as receiver, which is how the events of the inner request
    // reach its rq_ handlers. The cast is needed because the receiver is not const.
    inner.receiver = const_cast<ZPFilterTreeFeeder*>(this);
    // The context points into the rule and at the date instead of copying them, so both must
    // outlive the call it is made for.
    inner.rule = &rule.inner_rule;
    inner.freshness_date = freshness_date;
    inner.user_interface = context.user_interface;
    return inner;
}

bool ZPFilterTreeFeeder::tf_may_have_children(const SFContext& context,
                                              const ZPTreeObjectPtr& parent)
{
    const SFilterTreeFeedingRule& rule = find_rule(*context.rule);
    const ZubDate unset;
    return rule.inner_rule.feeder->tf_may_have_children(inner_context(context, rule, &unset),
                                                        parent);
}

bool ZPFilterTreeFeeder::tf_is_parent_for_rule(const SFContext& context,
                                               const ZPTreeObjectPtr& object)
{
    const SFilterTreeFeedingRule& rule = find_rule(*context.rule);
    return rule.inner_rule.feeder->tf_is_parent_for_rule(
        inner_context(context, rule, context.freshness_date), object);
}

ZubError ZPFilterTreeFeeder::tf_get_children(const SFContext& context,
                                             const ZPTreeObjectPtr& parent,
                                             CZUBList<ZPTreeObjectPtr>& children,
                                             ZPRequestPtr& request)
{
    // A copy: the inner feeder may replace the stored rule while it runs.
    const SFilterTreeFeedingRule rule = find_rule(*context.rule);
    // The inner feeder is asked with a default date; the caller's freshness date goes to the
    // filter request made below.
    const ZubDate unset;
    ZPRequestPtr inner_request;
    // Remembers where the caller's list ended, because the inner feeder appends to that same list.
    auto* previous_last = children.Last().node();
    const ZubError inner_result = rule.inner_rule.feeder->tf_get_children(
        inner_context(context, rule, &unset), parent, children, inner_request);
    if (!inner_request)
        return inner_result;

    const ZPObjectPtr filter_context = get_rule_context(rule.outer_rule, parent);
    auto* filter_request =
        new ZPIntermediateFilterRequest(this, parent.pointer(), rule, context.freshness_date);
    // Handed to the caller's pointer at once, so the request is held while its entries are filled
    // in.
    request.set(filter_request);
    ZPObjectPtr& context_entry = filter_request->objects.NewEmptyTail()->value;
    // Changes of the filter context are received by the request itself, not by the feeder as those
    // of the result entries are.
    context_entry.set_receiver(static_cast<IZPObjectEvents*>(filter_request));
    context_entry.set_user_data(1);
    context_entry.set(filter_context.pointer());

    // Only the children the inner feeder appended are filtered.
    auto* node = previous_last ? previous_last->next : children.Begin().node();
    while (node)
    {
        // Read before the node may be removed, since removal frees it.
        auto* next = node->next;
        const bool visible = rule.filter(node->value, filter_context);
        // Rejected children get an entry too. If C is refused and D accepted, children keeps D
        // alone while results holds both, and C can be shown later without asking the inner feeder
        // again.
        filter_request->add_entry(node->value.pointer(), visible);
        if (!visible)
            children.remove_node(node);
        node = next;
    }
    // Linked after the entries exist, so an event of the inner request meets a complete set.
    filter_request->add_sub_request(inner_request.pointer());
    return 0;
}

void ZPFilterTreeFeeder::rq_object_increment(ZubWatcherBase* watcher, const ZPObjectPtr& object,
                                             bool added)
{
    const ZPRequestPtr held = owner_of_sub_request(watcher);
    auto* owner = static_cast<ZPIntermediateFilterRequest*>(held.pointer());
    if (!owner)
        return;
    if (added)
    {
        // The entry is made whatever the verdict, and the watchers hear of the child just when it
        // is accepted.
        const bool visible = accepts(*owner, object, filter_context_of(*owner));
        owner->add_entry(object.pointer(), visible);
        if (visible)
            owner->notify_watchers(ZPRequestEvent(zpre_object_added, object));
        return;
    }
    // The entry of the object goes whatever its mark (a hidden one left behind would come
    // back on a later filter change); only a shown one is reported.
    if (auto* entry = owner->find_entry(object.pointer()))
    {
        // Read before remove_entry, which frees the entry and its mark reference with it.
        const bool visible = owner->is_visible(entry);
        owner->remove_entry(entry);
        if (visible)
            owner->notify_watchers(ZPRequestEvent(zpre_object_removed, object));
    }
}

void ZPFilterTreeFeeder::rq_dependency_changed(ZubWatcherBase* watcher, const ZPObjectPtr&)
{
    // Here the owner is the watched object itself and not the address in the tag, unlike in the
    // handlers for sub-request events. The dynamic_cast turns any other kind of request into an
    // empty pointer.
    ZPRequestPtr held(watcher ? dynamic_cast<ZPIntermediateFilterRequest*>(
                                    static_cast<ZPRequest*>(watcher->get_watchable()))
                              : nullptr);
    auto* owner = static_cast<ZPIntermediateFilterRequest*>(held.pointer());
    if (!owner)
        return;
    // Fetched once, so the whole pass judges its entries against the same context.
    const ZPObjectPtr filter_context = filter_context_of(*owner);
    // A snapshot of the links: receivers of the events may remove entries meanwhile.
    std::vector<const ZubWatcherBase*> links;
    links.reserve(static_cast<std::size_t>(owner->results.Count()));
    for (auto it = owner->results.Begin(); it != owner->results.End(); ++it)
        links.push_back(&it->link());
    for (const ZubWatcherBase* link : links)
    {
        // A link whose entry has gone is no longer in the index. It serves as a lookup key and is
        // not dereferenced, so a stale address does no harm here.
        auto* entry = owner->find_entry_of_link(link);
        if (!entry)
            continue;
        const bool was_visible = owner->is_visible(entry);
        // Only a changed verdict is reported. With A shown and B hidden, a context that now
        // accepts both sends one added event, for B.
        if (accepts(*owner, entry->value, filter_context) != was_visible)
            show_or_hide(*owner, entry->value, !was_visible);
    }
}

void ZPFilterTreeFeeder::rq_renewed(ZubWatcherBase* watcher, const CZUBList<ZPObjectPtr>& objects)
{
    const ZPRequestPtr held = owner_of_sub_request(watcher);
    auto* owner = static_cast<ZPIntermediateFilterRequest*>(held.pointer());
    if (!owner)
        return;
    // Reconciles in two passes. With entries A and B and a renewed list of B and C, the first pass
    // removes A and the second judges and adds C; B keeps its entry and its mark without being
    // filtered again.
    std::unordered_set<const ZPObject*> listed;
    for (auto it = objects.Begin(); it != objects.End(); ++it)
        listed.insert(it->pointer());
    std::unordered_set<const ZPObject*> entered;
    for (auto* node = owner->results.Begin().node(); node;)
    {
        auto* next = node->next;
        const ZPObject* object = node->value.pointer();
        if (listed.count(object) == 0)
        {
            // Holds the object past the removal of its entry, since the event still has to carry
            // it.
            const ZPObjectPtr removed(node->value.pointer());
            const bool visible = owner->is_visible(node);
            owner->remove_entry(node);
            if (visible)
                owner->notify_watchers(ZPRequestEvent(zpre_object_removed, removed));
        }
        else
            entered.insert(object);
        node = next;
    }
    const ZPObjectPtr filter_context = filter_context_of(*owner);
    for (auto it = objects.Begin(); it != objects.End(); ++it)
    {
        // The insertion fails for objects that kept their entry and for repeats within the list,
        // so a new object listed twice gets one entry.
        if (!entered.insert(it->pointer()).second)
            continue;
        const bool visible = accepts(*owner, *it, filter_context);
        owner->add_entry(it->pointer(), visible);
        if (visible)
            owner->notify_watchers(ZPRequestEvent(zpre_object_added, *it));
    }
}

void ZPFilterTreeFeeder::rq_completion_reached(ZubWatcherBase* watcher)
{
    const ZPRequestPtr held = owner_of_sub_request(watcher);
    // A fresh event is sent from the filter request, so its watchers need not know the inner
    // request.
    if (held)
        held->notify_watchers(ZPRequestEvent(zpre_completion_reached));
}

void ZPFilterTreeFeeder::object_property_changed(ZubWatcherBase* watcher, EFOPropertyClass)
{
    // Only result entries carry marks; a sub-request's link carries its owner.
    if (!watcher || dynamic_cast<ZPRequest*>(watcher->get_watchable()))
        return;
    const auto* mark = reinterpret_cast<const Mark*>(watcher->get_tag());
    if (!mark)
        return;
    ZPRequestPtr held(mark->owner);
    ZPIntermediateFilterRequest& owner = *mark->owner;
    // Looked up by link and not by object, because the same object may have several entries with
    // marks of their own.
    auto* entry = owner.find_entry_of_link(watcher);
    if (!entry)
        return;
    // Copied now, because show_or_hide moves the entry to the other mark.
    const bool was_visible = mark->visible;
    if (accepts(owner, entry->value, filter_context_of(owner)) != was_visible)
        show_or_hide(owner, entry->value, !was_visible);
}
