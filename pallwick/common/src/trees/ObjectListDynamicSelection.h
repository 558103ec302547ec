// ObjectListDynamicSelection: a selection of nodes of a managed tree kept as include and
// exclude rules, a rule possibly covering a whole subtree; evaluated against the live tree
// when the selected nodes are asked for.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubTree.h"
#include "pallwick/common/src/trees/ZPGuiObjectManagement.h"

#include <unordered_map>

// The rule tree mirrors the managed tree: a rule's parent is the rule of the nearest ruled
// ancestor, and every node between them has a (pass-through) rule. A node without a rule
// takes the `subtree_included` of its nearest ancestor rule, else it is not selected.
// Rules name nodes by identifier: when the management has been emptied or its root rebuilt
// since the first rule was made, the selection forgets all its rules before any use.
// Main thread only.
class ObjectListDynamicSelection
{
public:
    struct SInOrExclusion
    {
        _CZUBTreeID_tag* node = nullptr;
        // The node itself is selected.
        bool included = false;
        // Descendants without a rule of their own are selected.
        bool subtree_included = false;
    };
    using Rules = ZubTree<SInOrExclusion>;
    using Selection = CZUBList<SObjectListSelectionItem>;

    // Not owned; outlives the selection.
    explicit ObjectListDynamicSelection(ZPGuiObjectManagement* owner) : owner(owner) {}
    ObjectListDynamicSelection(const ObjectListDynamicSelection&) = delete;
    ObjectListDynamicSelection& operator=(const ObjectListDynamicSelection&) = delete;

    void clear();
    bool is_empty();
    // Selects (`select`) or deselects the node, and with `recursive` its subtree too.
    void set_item_state(bool select, _CZUBTreeID_tag* node, bool recursive);
    // Selects each item, its subtree with `with_subtree`, in list order.
    void set_from_list(const Selection& items);
    // Appends the selected nodes in tree order, a node with its whole subtree as one item;
    // only nodes the tree holds and shows are listed (nothing is fed), errors end a level.
    void get_selected(Selection& out, bool clear_first);

private:
    // Drops the rules when the management was reset since they were made.
    void check_owner_resets();
    void evaluate(const Rules::Iterator& rule, Selection& out);
    void forget_below(const Rules::Iterator& rule);
    Rules::Iterator add_rule(const Rules::Iterator& parent, const SInOrExclusion& value);

    ZPGuiObjectManagement* owner;
    Rules rules;
    std::unordered_map<_CZUBTreeID_tag*, Rules::Iterator> index;
    // The management's reset count when the first rule was made.
    unsigned resets_seen = 0;
};
