// Rules of a dynamic selection and their evaluation over the live tree.
#include "pallwick/common/src/trees/ObjectListDynamicSelection.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"

#include <vector>

void ObjectListDynamicSelection::clear()
{
    index.clear();
    // ZubTree::empty() is a command that drops the content, unlike the empty() query of the index
    // beside it. Both are emptied together because the index holds iterators into the rule tree.
    rules.empty();
}

bool ObjectListDynamicSelection::is_empty()
{
    check_owner_resets();
    return index.empty();
}

// With no rules there is nothing stale to drop, so the count is compared only while the index has
// entries; set_item_state records it afresh with the next first rule.
void ObjectListDynamicSelection::check_owner_resets()
{
    if (!index.empty() && owner->get_reset_count() != resets_seen)
        clear();
}

ObjectListDynamicSelection::Rules::Iterator
ObjectListDynamicSelection::add_rule(const Rules::Iterator& parent, const SInOrExclusion& value)
{
    const Rules::Iterator rule = rules.AddNode(parent, value);
    index[value.node] = rule;
    return rule;
}

void ObjectListDynamicSelection::forget_below(const Rules::Iterator& rule)
{
    // An explicit stack takes the place of recursion. The index entries go first, while the
    // iterators still reach their rules; removing the children before that would leave the index
    // pointing at dead nodes.
    std::vector<Rules::Iterator> pending;
    for (Rules::Iterator child = rules.FirstSonIterator(rule); !child.IsEnd(); ++child)
        pending.push_back(child);
    while (!pending.empty())
    {
        const Rules::Iterator next = pending.back();
        pending.pop_back();
        index.erase(next->node);
        for (Rules::Iterator child = rules.FirstSonIterator(next); !child.IsEnd(); ++child)
            pending.push_back(child);
    }
    rules.RemoveChildren(rule);
}

void ObjectListDynamicSelection::set_item_state(bool select, _CZUBTreeID_tag* node, bool recursive)
{
    if (!node)
        return;
    check_owner_resets();
    const bool subtree = select && recursive;
    const auto found = index.find(node);
    if (found != index.end())
    {
        // Changing an existing rule touches the node alone unless the call is recursive and the
        // subtree's state flips; then the exceptions below it are void and are forgotten.
        const Rules::Iterator rule = found->second;
        rule->included = select;
        if (recursive && select != rule->subtree_included)
        {
            rule->subtree_included = select;
            forget_below(rule);
        }
        return;
    }
    const ZPGuiObjectManagement::SUsageContext usage;
    // The ancestors without a rule, nearest first, up to the nearest ruled one.
    std::vector<_CZUBTreeID_tag*> unruled;
    Rules::Iterator met;
    // Since each node between two rules has a rule too, a node without one has no rules beneath
    // it, and climbing until the first ruled ancestor finds all that can affect it.
    for (_CZUBTreeID_tag* up = owner->get_parent(usage, node); up; up = owner->get_parent(usage, up))
    {
        const auto ruled = index.find(up);
        if (ruled != index.end())
        {
            met = ruled->second;
            break;
        }
        unruled.push_back(up);
    }
    // If the node already has the wanted state by inheritance, no rule is made, which keeps the
    // tree down to real exceptions.
    const bool inherited = met.IsEnd() ? false : met->subtree_included;
    if (select == inherited)
        return;
    if (index.empty())
        resets_seen = owner->get_reset_count();
    Rules::Iterator parent = met;
    if (met.IsEnd())
    {
        // The top-most node becomes the root rule's.
        parent = rules.Root();
        if (unruled.empty())
        {
            *parent = SInOrExclusion{node, select, subtree};
            index[node] = parent;
            return;
        }
        parent->node = unruled.back();
        index[unruled.back()] = parent;
        unruled.pop_back();
    }
    // Walks from the top down, so each parent exists before its child. For R > A > B with no
    // rules, selecting B alone gives R the root rule, A a rule with false and false, and B one
    // with included true.
    for (auto it = unruled.rbegin(); it != unruled.rend(); ++it)
        parent = add_rule(parent, SInOrExclusion{*it, inherited, inherited});
    add_rule(parent, SInOrExclusion{node, select, subtree});
}

void ObjectListDynamicSelection::set_from_list(const Selection& items)
{
    for (auto it = items.Begin(); it != items.End(); ++it)
        set_item_state(true, it->node, it->with_subtree);
}

void ObjectListDynamicSelection::get_selected(Selection& out, bool clear_first)
{
    if (clear_first)
        out.Empty();
    check_owner_resets();
    if (index.empty())
        return;
    evaluate(rules.Root(), out);
}

void ObjectListDynamicSelection::evaluate(const Rules::Iterator& rule, Selection& out)
{
    const bool has_rules_below = !rules.FirstSonIterator(rule).IsEnd();
    // A subtree can be reported as one item only when no rule below could make an exception;
    // otherwise the node is listed alone and its children are walked.
    const bool whole = rule->included && rule->subtree_included && !has_rules_below;
    if (rule->included)
        out.AddTail(SObjectListSelectionItem{rule->node, whole});
    if (whole || (!rule->subtree_included && !has_rules_below))
        return;
    const ZPGuiObjectManagement::SUsageContext usage;
    NQNoUserInterface silent;
    _CZUBTreeID_tag* child = nullptr;
    if (owner->get_first_child(usage, rule->node, 0, &silent, child).code() >= 1000)
        return;
    while (child)
    {
        // The lookup is skipped when no rule lies below, since no child can then be in the index.
        // An unruled child of an included subtree goes out whole, without descending into it.
        const auto ruled = has_rules_below ? index.find(child) : index.end();
        if (ruled != index.end())
            evaluate(ruled->second, out);
        else if (rule->subtree_included)
            out.AddTail(SObjectListSelectionItem{child, true});
        _CZUBTreeID_tag* next = nullptr;
        if (owner->get_next_sibling(usage, child, 0, &silent, next).code() >= 1000)
            return;
        child = next;
    }
}
