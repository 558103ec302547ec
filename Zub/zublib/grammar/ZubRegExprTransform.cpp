// RegExpr tree transformations (mirror, class rewriting, canonical forms) and terminal-set
// collection, all over explicit stacks.
#include "Zub/zublib/grammar/ZubRegExprNode.h"

#include "Zub/zublib/grammar/ZubRegExprInternal.h"

#include <vector>

namespace Zub::Compiler::RegExpr
{
namespace
{
const char k_unexpected_kind[] = "unexpected RegExpr node type";

// Number of children a kind uses: child 0 alone, or both.
int children_used(std::int32_t kind)
{
    switch (kind)
    {
    case nk_group:
    case nk_repeat:
    case nk_star:
    case nk_marked:
        return 1;
    case nk_concat:
    case nk_alternative:
        return 2;
    default:
        return 0;
    }
}

// Rebuilds a tree bottom-up: `check` sees each node before its children, `build` makes the
// new node from the source node and the rebuilt children (kids[0], kids[1]).
template <class Check, class Build>
NodePtr rebuild(const NodePtr& root, const Check& check, const Build& build)
{
    // A frame is met twice: first to check the node and push its children, then, with
    // `children_done` set, to build the copy once the children's copies are in `results`.
    struct Frame
    {
        Node* node;
        bool children_done;
    };
    std::vector<Frame> stack;
    // Holds finished subtrees whose parents are not built yet, so a parent finds its children's
    // copies at the end of the list.
    std::vector<NodePtr> results;
    if (root)
        stack.push_back({root.pointer(), false});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        Node* node = top.node;
        const int used = children_used(node->kind);
        if (!top.children_done)
        {
            check(*node);
            // The flag is set before the pushes below because a push may move the stack's storage
            // and leave `top` dangling. `node` is a copy of the pointer and stays usable.
            top.children_done = true;
            // Child 1 is pushed first so that child 0 lies on top and is finished first.
            for (int i = used - 1; i >= 0; --i)
            {
                if (!node->child(i))
                    throw ZubError(1023, "in RegExpr transformation, missing child node");
                stack.push_back({node->child(i), false});
            }
            continue;
        }
        stack.pop_back();
        NodePtr kids[2];
        // Taken off in the opposite order to how they were finished. For a concatenation of a and
        // b, `results` ends in a', b', so kids[1] receives b' and then kids[0] receives a'.
        for (int i = used - 1; i >= 0; --i)
        {
            kids[i] = std::move(results.back());
            results.pop_back();
        }
        results.push_back(build(*node, kids));
    }
    // An empty root gives an empty pointer. Otherwise one entry is left, the copy of the root,
    // since each build replaces its children's entries with one.
    return results.empty() ? NodePtr() : std::move(results.back());
}

NodePtr with_child(std::int32_t kind, const NodePtr& child)
{
    NodePtr node = new_node(kind);
    node->set_child(0, child.pointer());
    return node;
}

// The leaf and marker copies every transformation shares: kind and the one field it uses.
NodePtr copy_leaf(const Node& source)
{
    // A kind that falls to the default carries nothing but its kind into the copy.
    NodePtr node = new_node(source.kind);
    switch (source.kind)
    {
    case nk_char:
        node->character = source.character;
        break;
    case nk_set:
        node->set = source.set;
        break;
    case nk_category:
        node->category = source.category;
        break;
    case nk_accept:
    case nk_accept_recorded:
    case nk_accept_immediate:
        node->code = source.code;
        break;
    default:
        break;
    }
    return node;
}

// Group, repetition and star over a new child, the repetition's and star's flag as 0 or 1.
NodePtr copy_unary(const Node& source, const NodePtr& child)
{
    // Copies the fields of the three kinds alike, so callers need not tell them apart. The child
    // must already be a rebuilt one, or the new tree would share nodes with the source.
    NodePtr node = with_child(source.kind, child);
    node->minimum = source.minimum;
    node->maximum = source.maximum;
    node->flag = source.flag ? 1 : 0;
    return node;
}

// mirror (reverse = true) and rewrite_classes (reverse = false, with the class map).
NodePtr copy_by_kind(const NodePtr& root, bool reverse, const IClassMap* classes)
{
    auto check = [](const Node& node)
    {
        // The test relies on the order of the kind numbers: whatever lies above
        // nk_accept_immediate is refused before its children are looked at.
        if (node.kind < 0 || node.kind > nk_accept_immediate)
            throw ZubError(1003, k_unexpected_kind);
    };
    auto build = [&](const Node& node, NodePtr* kids) -> NodePtr
    {
        switch (node.kind)
        {
        case nk_group:
        case nk_repeat:
        case nk_star:
            return copy_unary(node, kids[0]);
        case nk_concat:
            // The children arrive already mirrored, so swapping them at each level reverses the
            // whole text: (ab)c first gives ba for the inner pair and then c(ba), which reads cba.
            return reverse ? make_concat(kids[1], kids[0]) : make_concat(kids[0], kids[1]);
        case nk_alternative:
            return make_alternative(kids[0], kids[1]);
        case nk_char:
            // With a class map the leaf stays an nk_char, but its `character` now holds a class
            // number and no longer a character code.
            if (classes)
            {
                NodePtr leaf = new_node(nk_char);
                leaf->character = classes->class_of_character(static_cast<std::uint32_t>(node.character));
                return leaf;
            }
            return copy_leaf(node);
        case nk_set:
        case nk_category:
            if (classes)
            {
                // A set or category becomes an alternative of nk_char leaves, one for each class
                // number in the list. A set node without a set object passes on an empty list.
                std::vector<std::int32_t> list;
                if (node.kind == nk_category)
                    list = classes->classes_of_category(node.category);
                else if (node.set)
                    list = classes->classes_of_set(*node.set);
                return balanced_from_values(list, k_mode_alternative, 0, -1, nk_char);
            }
            return copy_leaf(node);
        default:
            return copy_leaf(node);
        }
    };
    return detail::out_of_memory_as_error("in RegExpr tree copy", [&] { return rebuild(root, check, build); });
}

NodePtr canonical_form(const NodePtr& root, bool keep_sets)
{
    // Repetition expansion copies its child through this function, so it must be the variant with
    // the same rule for sets; with plain `canonicalize` a kept set inside a repetition would raise
    // 1003.
    const Copier copier = keep_sets ? &canonicalize_keep_sets : &canonicalize;
    auto check = [&](const Node& node)
    {
        if (node.kind < 0 || node.kind > nk_marked)
            throw ZubError(1003, k_unexpected_kind);
        // Without `keep_sets`, `rewrite_classes` has to run first, because it turns set and
        // category leaves into characters that hold class numbers.
        if (!keep_sets && (node.kind == nk_set || node.kind == nk_category))
            throw ZubError(1003, "use CharSetMaps before canonicalize on regular expression with set of "
                                 "terminals or Unicode classes");
    };
    auto build = [&](const Node& node, NodePtr* kids) -> NodePtr
    {
        switch (node.kind)
        {
        case nk_group:
            // A group has no effect beyond the shape of the tree, so its rebuilt child takes its
            // place.
            return kids[0];
        // The repetition node gives way to what `expand_repeat` makes of the child and the two
        // bounds. A zero flag is passed on as true.
        case nk_repeat:
            // The child is already canonical, so the copier only copies it.
            return expand_repeat(kids[0], node.minimum, node.maximum, node.flag == 0, copier);
        case nk_star:
        {
            NodePtr star = with_child(nk_star, kids[0]);
            // The flag is kept as it stands, not reduced to 0 or 1 as in `copy_unary`.
            star->flag = node.flag;
            return star;
        }
        case nk_concat:
            return make_concat(kids[0], kids[1]);
        case nk_alternative:
            return make_alternative(kids[0], kids[1]);
        case nk_marked:
        {
            NodePtr marked = with_child(nk_marked, kids[0]);
            // The code tells marked parts apart, so it has to survive; the scanner builder relies
            // on this for its group 0 around an end expression.
            marked->code = node.code;
            return marked;
        }
        default:
            return copy_leaf(node);
        }
    };
    return detail::out_of_memory_as_error("in RegExpr::canonicalize", [&] { return rebuild(root, check, build); });
}
} // namespace

// Builds a new tree and leaves the source as it was. Without a class map, characters, sets and
// categories are copied unchanged.
NodePtr mirror(const NodePtr& node)
{
    return copy_by_kind(node, true, nullptr);
}

NodePtr rewrite_classes(const NodePtr& node, const IClassMap& classes)
{
    return copy_by_kind(node, false, &classes);
}

NodePtr canonicalize(const NodePtr& node)
{
    return canonical_form(node, false);
}

NodePtr canonicalize_keep_sets(const NodePtr& node)
{
    return canonical_form(node, true);
}

// Accepts just those trees that match one character, and adds to what `terminals` already holds,
// so several calls accumulate. Concatenations, stars, marked parts and accept nodes raise 1023;
// what was added before the error stays.
void collect_terminals(const NodePtr& root, STerminalSet& terminals)
{
    detail::out_of_memory_as_error(
        "in RegExpr::collect_terminals",
        [&]
        {
            std::vector<Node*> stack;
            if (root)
                stack.push_back(root.pointer());
            while (!stack.empty())
            {
                Node* node = stack.back();
                stack.pop_back();
                switch (node->kind)
                {
                case nk_repeat:
                    // A repetition of exactly one is no more than a group and falls through to
                    // that case. Bounds such as 1 to 2 raise 1023, because the text could then be
                    // longer than one character.
                    if (node->minimum != 1 || node->maximum != 1)
                        throw ZubError(1023, "in RegExpr terminal collection, repetition of another "
                                             "length than one character");
                    [[fallthrough]];
                case nk_group:
                    // An absent child is passed over here, while `rebuild` raises an error for it.
                    if (node->child(0))
                        stack.push_back(node->child(0));
                    break;
                case nk_alternative:
                    for (int i = 1; i >= 0; --i)
                    {
                        if (node->child(i))
                            stack.push_back(node->child(i));
                    }
                    break;
                case nk_char:
                    // The set is created on first need, so a tree of categories alone does not
                    // create one.
                    if (!terminals.set)
                        terminals.set = new CharSet;
                    // A single character is added as a range whose two ends are equal.
                    terminals.set->values.add(static_cast<unsigned>(node->character),
                                              static_cast<unsigned>(node->character));
                    break;
                case nk_set:
                    // Created even when the node has no set object, so such a node can leave an
                    // empty set behind instead of none.
                    if (!terminals.set)
                        terminals.set = new CharSet;
                    if (node->set)
                        terminals.set->values |= node->set->values;
                    break;
                case nk_category:
                    // A category number outside the table is ignored, which keeps the index below
                    // within bounds.
                    if (node->category >= 0 && node->category < k_category_count)
                        terminals.categories[node->category] = true;
                    break;
                default:
                    throw ZubError(1023, "in RegExpr terminal collection, node is not a terminal set");
                }
            }
        });
}
} // namespace Zub::Compiler::RegExpr
