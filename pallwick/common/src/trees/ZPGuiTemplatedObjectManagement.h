// ZPGuiTemplatedObjectManagement: the object management that grows a sorted tree of items
// lazily from feeders chosen by feeding rules, presents each node through the presenter of
// its presentation rule and keeps the tree current from request and object events.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubTree.h"
#include "pallwick/common/src/trees/STreeFeedingRule.h"
#include "pallwick/common/src/trees/STreePresentationRule.h"
#include "pallwick/common/src/trees/SZPObjectTreeItem.h"
#include "pallwick/common/src/trees/ZPGuiObjectManagement.h"
#include "pallwick/common/src/trees/ZPTreeFeeder.h"
#include "pallwick/common/src/trees/ZPTreePresenter.h"

// Node identifiers are the nodes' positions in their parents' sorted containers: valid
// while the node exists. Removals wait while any update hold is open, so walks and
// iterators stay valid. Main thread only.
class ZPGuiTemplatedObjectManagement : public ZPGuiObjectManagement
{
public:
    using ItemTree = ZubSortedTree<SZPObjectTreeItem, SZPObjectTreeItem::Comparator>;
    using ItemIterator = ZPTreePresenter::ItemIterator;
    using FeedingRules = ZubTree<STreeFeedingRule>;
    using PresentationRules = ZubTree<STreePresentationRule>;
    // Forwards a view's events to a tree controller; defined in the GUI library
    // (gui/trees/ZPGuiViewEventsProxy.h).
    class ViewEventsProxy;
    // Walks the tree a bounded number of nodes per call
    // (ZPGuiTemplatedObjectManagementVisitor.h).
    class Visitor;

    // The stop position of a walk.
    struct SVisitLimiter : ItemIterator
    {
        SVisitLimiter() = default;
        SVisitLimiter(const ItemIterator& position) : ItemIterator(position) {}
    };

    // The state of a walk over the tree; `step` advances it by one node.
    struct SVisitState
    {
        using Filter = bool (*)(const ItemIterator& node, void* data);

        ZPGuiTemplatedObjectManagement* manager = nullptr;
        // Its raw pointer is the feeders' caller data; may be empty.
        ZPObjectPtr context;
        bool parents_first = true;
        // Parents first with the children last-to-first: the mirror of the pre-order.
        bool last_child_first = false;
        // The first step stops on the start node itself.
        bool include_start = false;
        // The mode each explored node is fed in (feed_node).
        int feed_mode = 1;
        // Whether a node is explored (fed and descended into); all without a filter.
        Filter filter = nullptr;
        void* filter_data = nullptr;
        // Where the walk stands; null: not started, or ended.
        ItemIterator current;
        // Null: the root.
        ItemIterator start;
        // The subtree the walk stays in; null: the whole tree.
        ItemIterator limit;
        SVisitLimiter stop;

        // Advances by one node and writes it into `position` (null once the walk ended);
        // pass `current`. A feeding failure (1000 or more) is returned and the position
        // stays; a listing error is logged under "Listing error" and the walk goes on.
        ZubError step(ItemIterator& position, NQUserInterface* user_interface);

    private:
        bool explore(const ItemIterator& node, NQUserInterface* user_interface, ZubError& code,
                     bool* fed);
        // A node the walk produces: it has an object and, in mode 3, is shown after an
        // evaluation.
        bool is_result(const ItemIterator& node);
        ZubError end(ItemIterator& position);
        ZubError step_parents_first(ItemIterator& position, NQUserInterface* user_interface);
        ZubError step_children_first(ItemIterator& position, NQUserInterface* user_interface);
    };

    ZPGuiTemplatedObjectManagement();
    ~ZPGuiTemplatedObjectManagement() override;

    // Moves the nodes of `rules` in (unless it is this instance's own tree), leaving it an
    // empty root; the root object becomes `root`. Call before population or after `empty`:
    // items keep positions in the rules.
    void set_feeding_rules(FeedingRules& rules, const ZPTreeObjectPtr& root);
    // The same move; then `init_icons`, always.
    void set_presentation_rules(PresentationRules& rules);
    FeedingRules& get_feeding_rules() { return feeding_rules; }
    PresentationRules& get_presentation_rules() { return presentation_rules; }

    ItemIterator make_iterator(_CZUBTreeID_tag* node);
    static _CZUBTreeID_tag* id_of(const ItemIterator& node);
    // The iterator of the node that holds `item` (an item of this tree), by a search of its
    // siblings under their own order.
    ItemIterator iterator_of(SZPObjectTreeItem* item);
    // Empty for the null node.
    ZPTreeObjectPtr get_object(_CZUBTreeID_tag* node);
    ItemIterator root() { return objects.Root(); }

    // ZPGuiObjectManagement
    void empty() override;
    void re_sort_all() override;
    const Columns& get_columns(const SUsageContext& usage) override;
    ZubColour get_background_colour(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                    unsigned colour_class) override;
    ZubColour get_foreground_colour(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                    unsigned colour_class) override;
    // 1002 "Function not implemented".
    ZubError reserved_operation() override;
    // Rebuilds the root when it was never fed and feeds in mode 1 the root and every node
    // whose rule asks to be fed on refresh, under a locked display; errors are ignored.
    ZubError refresh(NQUserInterface* user_interface) override;
    // Holds updates; each start (the root with its subtree when `starts` is null) and, with
    // `with_subtree`, its descendants get the freshness date through their request, else
    // their object. A refused `vrb_yield` ends it.
    void broadcast_to_objects(NQUserInterface* user_interface, const ZubDate& freshness,
                              ZPObject* context,
                              const CZUBList<SObjectListSelectionItem>* starts) override;
    void set_user_value(const SUsageContext& usage, int value) override;
    int get_user_value() override { return user_value; }
    void set_mode(const SUsageContext& usage, int mode) override;
    int get_mode() override { return m_mode; }
    int has_children(const SUsageContext& usage, _CZUBTreeID_tag* node) override;
    bool may_have_children(const SUsageContext& usage, _CZUBTreeID_tag* node) override;
    _CZUBTreeID_tag* get_root() override;
    ZubDescStr get_item_text(const SUsageContext& usage, _CZUBTreeID_tag* node, int column) override;
    int get_item_icon(const SUsageContext& usage, _CZUBTreeID_tag* node, int column) override;
    ZubError get_first_child(const SUsageContext& usage, _CZUBTreeID_tag* parent, int feed_mode,
                             NQUserInterface* user_interface, _CZUBTreeID_tag*& out) override;
    ZubError get_next_sibling(const SUsageContext& usage, _CZUBTreeID_tag* node, int feed_mode,
                              NQUserInterface* user_interface, _CZUBTreeID_tag*& out) override;
    _CZUBTreeID_tag* get_parent(const SUsageContext& usage, _CZUBTreeID_tag* node) override;
    std::uint8_t get_display_options(const SUsageContext& usage, _CZUBTreeID_tag* node,
                                     int column) override;
    int reserved_query() override { return 0; }
    int compare_items(const SUsageContext& usage, _CZUBTreeID_tag* a, _CZUBTreeID_tag* b) override;
    void init_icons() override;

    // Feeding. Modes: 0 may-have-children only; 1 the children (the request keeps running);
    // 2 as 1, then waits for the request's completion; 3 as 2, and walks re-evaluate
    // visibility. The listing error receives the request's completion error; `fed` tells
    // whether this call obtained children or pushed an incomplete request.
    ZubError feed_node(const ItemIterator& node, int mode, NQUserInterface* user_interface,
                       ZubDescriptiveError& listing_error, void* user, bool* fed = nullptr);
    // Feeds the ancestors (mode 0 for 0, else 2) before a node.
    ZubError feed_parent(const ItemIterator& node, int mode, NQUserInterface* user_interface,
                         void* user);
    // The new child node; the end when a child equal under the order exists.
    ItemIterator add_child(const ItemIterator& parent, const ZPTreeObjectPtr& object);
    // From `node` on along its following siblings, the first shown after a forced
    // evaluation (views not told); the end when none.
    ItemIterator find_shown_from(ItemIterator node);
    // Feeds `node`, then its first child whose name (information kind 1 for `role`) equals
    // `name` exactly; the end when none.
    ZubError find_child_by_name(const ItemIterator& node, const ZubDescStr& name,
                                NQUserInterface* user_interface, ItemIterator& out, int mode,
                                void* user, int role);
    // From the root along the components of `path` ("/" separated, a leading one ignored);
    // 1068 "Incomplete path" at the first component without a match.
    ZubError find_by_path(const ZubDescStr& path, NQUserInterface* user_interface, int mode,
                          void* user, _CZUBTreeID_tag*& out, int role);
    bool is_settled(const ItemIterator& node, int mode, ZPObject* context);
    // Feeds every descendant of `node` (not itself), parents first; the first failure ends it.
    ZubError apply_to_subtree(const ItemIterator& node, int mode, NQUserInterface* user_interface,
                              ZubDescriptiveError& listing_error, void* user);
    // false opens a hold; true closes one, and the last applies the pending removals.
    void hold_updates(bool release);
    // Re-evaluates every node, views told, under a hold.
    void refresh_visibility(bool children_first);
    // The node whose request is `request`; the end when none.
    ItemIterator find_node_of_request(ZPRequest* request);
    // Evaluates the node's visibility (unless it is settled and not `forced`).
    void update_visibility(const ItemIterator& node, bool forced, bool notify,
                           const SUsageContext* usage = nullptr);
    void set_shown(const ItemIterator& node, int shown, bool notify);

    int get_hold_count() const { return hold_count; }
    const CZUBList<ItemIterator>& get_pending_removals() const { return pending_removals; }

    // Request and object events.
    void vw_destroyed(ZubWatcherBase* watcher) override;
    using ZPGuiObjectManagement::object_property_changed;
    void object_property_changed(ZubWatcherBase* watcher, EFOPropertyClass property_class) override;
    void rq_object_increment(ZubWatcherBase* watcher, const ZPObjectPtr& object,
                             bool added) override;
    void rq_completion_reached(ZubWatcherBase* watcher) override;
    // The children become the renewed list: objects not yet children are added as by an
    // added event, children not listed are removed as by a removal event. (A folder request
    // reports an asynchronous listing only by its renewal.)
    void rq_renewed(ZubWatcherBase* watcher, const CZUBList<ZPObjectPtr>& objects) override;

private:
    void add_by_event(const ItemIterator& node, ZPTreeObject* object);
    ZPTreePresenter::SPContext presenter_context(const ZubTreeIterator<STreePresentationRule>& rule,
                                                 const SUsageContext* usage);
    ZPTreeFeeder::SFContext feeder_context(const ZubTreeIterator<STreeFeedingRule>& rule,
                                           NQUserInterface* user_interface, void* user);
    ZPTreePresenter* presenter_of(const ItemIterator& node) const;
    const SColumn* column_at(const SUsageContext& usage, int column);
    using PresenterColour = ZubColour (ZPTreePresenter::*)(const ZPTreePresenter::SPContext&,
                                                           const ItemIterator&, unsigned);
    ZubColour colour_of(PresenterColour colour, const SUsageContext& usage, _CZUBTreeID_tag* node,
                        unsigned colour_class);
    void assign_rules(const ItemIterator& parent, const ItemIterator& child);
    void setup_children_order(const ItemIterator& node);
    void rebuild_root();
    void remove_child(const ItemIterator& parent, ZPTreeObject* object);
    void remove_node(ItemIterator node);
    bool has_pending_ancestor(const ItemIterator& node);
    ItemIterator item_of_watcher(ZubWatcherBase* watcher);

    int user_value = 0;
    FeedingRules feeding_rules;
    PresentationRules presentation_rules;
    // Destroyed before the rules its items point into.
    ItemTree objects;
    ZPTreeObjectPtr root_object;
    int hold_count = 0;
    CZUBList<ItemIterator> pending_removals;
    ZubDate unset_date;
};
