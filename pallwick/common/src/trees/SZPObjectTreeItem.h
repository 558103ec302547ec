// SZPObjectTreeItem: what each node of a managed tree stores, and its comparator, which
// orders the children of one node.
#pragma once

#include "Zub/zublib/core/ZubTree.h"
#include "Zub/zublib/core/ZubTriState.h"
#include "pallwick/common/src/trees/ZPRequest.h"
#include "pallwick/common/src/trees/ZPTreeObject.h"

class ZPGuiObjectManagement;
struct STreeFeedingRule;
struct STreePresentationRule;

// A value kept by the object management (which sets every field). The pointers' links have
// the management as receiver and the item as user data. Destruction unchains and releases
// both pointers. Main thread.
struct SZPObjectTreeItem
{
    // Orders the children of one node: `parent` is that node's item (null at the top level)
    // and `management` the management presenting the tree.
    class Comparator
    {
    public:
        Comparator() = default;
        Comparator(const SZPObjectTreeItem* parent, ZPGuiObjectManagement* management)
            : parent(parent), management(management)
        {
        }

        // 0 for an item and itself; -1 for any other pair at the top level; otherwise the
        // compare function of the parent's presentation rule, given the presenter context
        // (management, that rule, a usage context of role 0 and no listener), the two items'
        // objects and the rule's compare data. Without a rule or compare function, siblings
        // are in the order of their objects' addresses (0 only for one object), so no two
        // different objects fall together.
        int operator()(const SZPObjectTreeItem& a, const SZPObjectTreeItem& b) const;

        const SZPObjectTreeItem* parent = nullptr;
        ZPGuiObjectManagement* management = nullptr;
    };

    // The presented object.
    ZPTreeObjectPtr object;
    // The request that feeds this item's children, while there is one.
    ZPRequestPtr request;
    // The rule that governs the item; at the end when no rule matched.
    ZubTreeIterator<STreeFeedingRule> feeding_rule;
    // The rule that presents the item; at the end when none.
    ZubTreeIterator<STreePresentationRule> presentation_rule;
    // To be removed when updates are no longer held.
    bool pending_removal = false;
    // The item's children have been asked from its feeder.
    bool children_fed = false;
    // The children are being added right now.
    bool feeding_in_progress = false;
    // The visibility function's answer (1 when the rule has none); 2 undetermined.
    ZubTriState shown = 2;
    // The feeder's cached `tf_may_have_children`; 2 undetermined.
    ZubTriState may_have_children = 2;
    // The number of shown children, -1 until counted.
    int shown_children = -1;

    // The position of the item's node among its siblings, set by the management that added
    // it (node ids are stable for a node's life: re-sorting and removals relink nodes, values
    // stay in theirs), so that finding an item's node asks no comparison. A copy starts
    // without it, and assigning keeps the target's own.
    struct SOwnPosition
    {
        void* node = nullptr;
        SOwnPosition() = default;
        SOwnPosition(const SOwnPosition&) {}
        SOwnPosition& operator=(const SOwnPosition&) { return *this; }
    } own_position;
};
