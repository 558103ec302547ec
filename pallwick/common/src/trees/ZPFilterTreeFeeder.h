// ZPFilterTreeFeeder: the feeder that shows the children of an inner feeder accepted by a
// filter for the parent's filter context; ZPIntermediateFilterRequest, which keeps that
// accepted subset current.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "pallwick/common/src/trees/STreeFeedingRule.h"
#include "pallwick/common/src/trees/ZPIntermediateRequest.h"
#include "pallwick/common/src/trees/ZPTreeFeeder.h"

#include <unordered_map>

// One rule: the outer rule (its id the key, its context the filter context), the filter
// and the inner rule under which the inner feeder is asked. A value.
struct SFilterTreeFeedingRule
{
    using Filter = bool (*)(const ZPTreeObjectPtr& child, const ZPObjectPtr& filter_context);

    STreeFeedingRule outer_rule;
    Filter filter = nullptr;
    STreeFeedingRule inner_rule;
};

class ZPFilterTreeFeeder;

// Follows the inner request: one entry in `results` per child the inner feeder gave, its
// link's user data the address of `visible_mark` or `hidden_mark`; `objects` holds the
// filter context. Main thread.
class ZPIntermediateFilterRequest : public ZPIntermediateRequest
{
public:
    struct SMark
    {
        ZPIntermediateFilterRequest* owner;
        bool visible;
    };

    ZPIntermediateFilterRequest(ZPFilterTreeFeeder* feeder, ZPTreeObject* parent,
                                const SFilterTreeFeedingRule& rule, const ZubDate* freshness_date);
    ~ZPIntermediateFilterRequest() override;

    using Entry = CZUBListNode<ZPObjectPtr>;

    // Appends an entry for `child` marked `visible`, its link to the filter feeder.
    void add_entry(ZPObject* child, bool visible);
    // Unlinks and frees `entry`.
    void remove_entry(Entry* entry);
    // An entry of `object` (the first when there is one per object), or null.
    Entry* find_entry(const ZPObject* object) const;
    // The entry whose link is `link`, or null.
    Entry* find_entry_of_link(const ZubWatcherBase* link) const;
    bool is_visible(const Entry* entry) const { return entry->value.get_user_data() == mark_of(true); }
    std::intptr_t mark_of(bool visible) const
    {
        return reinterpret_cast<std::intptr_t>(visible ? &visible_mark : &hidden_mark);
    }

    SFilterTreeFeedingRule filter_rule;
    SMark visible_mark;
    SMark hidden_mark;

private:
    // The entries by link and by object, so that events find theirs in constant time.
    std::unordered_map<const ZubWatcherBase*, Entry*> m_by_link;
    std::unordered_multimap<const ZPObject*, Entry*> m_by_object;
};

// Has no data of its own: every question goes to the inner feeder of the rule. Main thread.
class ZPFilterTreeFeeder : public ZPTreeFeeder
{
public:
    ZPFilterTreeFeeder();
    ~ZPFilterTreeFeeder() override;

    // The rule stored under `rule`'s id; 1003 "invalid rule_id in
    // ZPFilterTreeFeeder::find_rule" when there is none.
    const SFilterTreeFeedingRule& find_rule(const STreeFeedingRule& rule) const;
    // Stores a copy under the outer rule's id, replacing the one stored there.
    void set_rule(const SFilterTreeFeedingRule& rule);

    bool tf_may_have_children(const SFContext& context, const ZPTreeObjectPtr& parent) override;
    // The inner feeder's children; with an inner request, only the accepted ones, and a
    // ZPIntermediateFilterRequest in `request`. No event is sent during the call.
    ZubError tf_get_children(const SFContext& context, const ZPTreeObjectPtr& parent,
                             CZUBList<ZPTreeObjectPtr>& children, ZPRequestPtr& request) override;
    // The inner feeder's answer, given the caller's freshness date.
    bool tf_is_parent_for_rule(const SFContext& context, const ZPTreeObjectPtr& object) override;

    void rq_object_increment(ZubWatcherBase* watcher, const ZPObjectPtr& object,
                             bool added) override;
    void rq_dependency_changed(ZubWatcherBase* watcher, const ZPObjectPtr& object) override;
    // Reconciles the entries with the renewed list; the renewal itself is not passed on.
    void rq_renewed(ZubWatcherBase* watcher, const CZUBList<ZPObjectPtr>& objects) override;
    void rq_completion_reached(ZubWatcherBase* watcher) override;
    using IZPRequestEvents::object_property_changed;
    void object_property_changed(ZubWatcherBase* watcher, EFOPropertyClass property_class) override;

private:
    SFContext inner_context(const SFContext& context, const SFilterTreeFeedingRule& rule,
                            const ZubDate* freshness_date) const;

    CZUBDictionary<unsigned, SFilterTreeFeedingRule> m_rules;
};
