// RegExpr nodes: the two counts, iterative freeing, and the builders.
#include "Zub/zublib/grammar/ZubRegExprNode.h"

#include "Zub/zublib/grammar/ZubRegExprInternal.h"
#include "Zub/zublib/text/ZubUnicode.h"

#include <algorithm>
#include <vector>

namespace Zub::Compiler::RegExpr
{
// Keeps expression trees alive through two counts per node and builds them from a few joining
// functions. Outside users together own one index-1 reference, the same kind a parent's link
// holds, so a child outlives its parent while someone still uses it. make_concat and
// make_alternative treat a null operand as absent, which lets other builders pass parts that may
// not exist. Literals, lists and repetitions are split in halves, so the recursion that builds
// them stays shallow even for long input.
void Node::add_ref(int n) const
{
    if (n == 0)
    {
        if (m_counts[0].fetch_add(1, std::memory_order_relaxed) == 0)
            add_ref(1);
    }
    else
    {
        m_counts[1].fetch_add(1, std::memory_order_relaxed);
    }
}

// When the last user leaves but a parent still links the node, index 1 stays above 0 and the
// result is false.
bool Node::release(int n) const
{
    if (n == 0)
    {
        if (m_counts[0].fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
            return release(1);
        return false;
    }
    if (m_counts[1].fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    free_chain(const_cast<Node*>(this));
    return true;
}

// Works through a list threaded through m_next_dead, so it needs neither stack depth nor an
// allocation, whatever the depth of the tree.
void Node::free_chain(Node* first)
{
    // A node reaches count 0 once, so it is linked at most once.
    Node* dead = first;
    first->m_next_dead = nullptr;
    while (dead)
    {
        Node* node = dead;
        // The link must be read before the node is deleted.
        dead = node->m_next_dead;
        for (Node*& child : node->m_children)
        {
            Node* c = child;
            child = nullptr;
            // Lowers the count directly because release(1) would start a nested free_chain. If
            // both slots hold the same child, the first pass leaves its count above 0 and the
            // second one links it.
            if (c && c->m_counts[1].fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
            {
                c->m_next_dead = dead;
                dead = c;
            }
        }
        delete node;
    }
}

void Node::set_child(int index, Node* node)
{
    Node*& slot = m_children[index != 0];
    if (slot == node)
        return;
    // The new child is counted before the old one is released, since it may be a descendant that
    // only the old child keeps alive.
    if (node)
        node->add_ref(1);
    Node* old = slot;
    slot = node;
    if (old)
        old->release(1);
}

namespace
{
// Only a null pointer counts as absent; an nk_empty operand is kept and still gets a joining node.
NodePtr join(std::int32_t kind, const NodePtr& a, const NodePtr& b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    NodePtr node = new_node(kind);
    node->set_child(0, a.pointer());
    node->set_child(1, b.pointer());
    return node;
}

NodePtr join_in_mode(int mode, const NodePtr& a, const NodePtr& b)
{
    return mode == k_mode_concat ? make_concat(a, b) : make_alternative(a, b);
}

NodePtr char_node(std::uint32_t code_point)
{
    NodePtr node = new_node(nk_char);
    node->character = static_cast<std::int32_t>(code_point);
    return node;
}

// The character's lower- (target Ll) or upper-case (target Lu) mapping. Title-case letters
// have no row in the character properties, so theirs come from the case tables.
std::uint32_t case_mapping(std::uint32_t c, int target)
{
    const std::uint32_t mapped = target == kZubCatLl ? ZubUnicode::to_lower(c) : ZubUnicode::to_upper(c);
    // A changed mapping is final, and so is an unchanged one outside Lt; only unmapped title-case
    // letters go on to the table search.
    if (mapped != c || !ZubUnicode::is_in_category(kZubCatLt, c))
        return mapped;
    std::uint32_t count = 0;
    const ZubUnicode::CaseRange* rows = ZubUnicode::get_case_ranges(kZubCatLt, target, &count);
    const ZubUnicode::CaseRange* end = rows + count;
    // Finds the first row whose exclusive end lies above c; the test of its first value then rules
    // out a gap between rows.
    const ZubUnicode::CaseRange* row = std::upper_bound(
        rows, end, c, [](std::uint32_t v, const ZubUnicode::CaseRange& r) { return v < static_cast<std::uint32_t>(r.end); });
    if (row != end && static_cast<std::uint32_t>(row->first) <= c)
        return c + static_cast<std::uint32_t>(row->delta);
    return c;
}

NodePtr literal_of(const std::vector<std::uint32_t>& text, std::size_t from, std::size_t to,
                   int mode, bool ignore_case)
{
    // Reached only for an empty text, because halving two or more characters leaves neither half
    // empty.
    if (from == to)
        return new_node(nk_empty);
    if (to - from == 1)
    {
        const std::uint32_t c = text[from];
        NodePtr node = char_node(c);
        if (ignore_case)
        {
            // Variants go in front of the original: "a" becomes (A | a) and "A" becomes (a | A).
            // The test of second against first avoids a repeated branch when both mappings agree.
            const std::uint32_t first = case_mapping(c, kZubCatLl);
            const std::uint32_t second = case_mapping(c, kZubCatLu);
            if (first != c)
                node = make_alternative(char_node(first), node);
            if (second != c && second != first)
                node = make_alternative(char_node(second), node);
        }
        return node;
    }
    // Five characters split into two and three.
    const std::size_t middle = from + (to - from) / 2;
    return join_in_mode(mode, literal_of(text, from, middle, mode, ignore_case),
                        literal_of(text, middle, to, mode, ignore_case));
}

// Splits [from, to) at (from + to) / 2 until single leaves; depth is logarithmic.
template <class Leaf>
NodePtr balanced(std::int32_t from, std::int32_t to, int mode, const Leaf& leaf)
{
    if (from >= to)
        return new_node(nk_empty);
    if (to - from == 1)
        return leaf(from);
    // The sum is taken in 64 bits because two large 32-bit indexes could overflow.
    const std::int32_t middle = static_cast<std::int32_t>((std::int64_t(from) + to) / 2);
    return join_in_mode(mode, balanced(from, middle, mode, leaf), balanced(middle, to, mode, leaf));
}

// The range [from, to) of a list of `size` elements (to = -1: size); 1023 outside it.
void check_range(std::int32_t from, std::int32_t& to, std::size_t size)
{
    if (to == -1)
        to = static_cast<std::int32_t>(size);
    if (from < 0 || to < from || static_cast<std::size_t>(to) > size)
        throw ZubError(1023, "in RegExpr balanced tree, range outside the list");
}

// X exactly `count` times (count >= 1), split in halves.
NodePtr exactly(const NodePtr& child, std::int32_t count, Copier copier)
{
    if (count == 1)
        return copier(child);
    return make_concat(exactly(child, count / 2, copier), exactly(child, count - count / 2, copier));
}

// X{0, maximum}, maximum >= 1.
NodePtr up_to(const NodePtr& child, std::int32_t maximum, bool greedy, Copier copier)
{
    if (maximum == 1)
        return make_optional(copier(child), greedy);
    return make_concat(up_to(child, maximum / 2, greedy, copier),
                       up_to(child, maximum - maximum / 2, greedy, copier));
}
} // namespace

NodePtr new_node(std::int32_t kind)
{
    return detail::out_of_memory_as_error("in RegExpr::new_node", [&] { return NodePtr(new Node(kind)); });
}

NodePtr make_concat(const NodePtr& a, const NodePtr& b)
{
    return join(nk_concat, a, b);
}

NodePtr make_alternative(const NodePtr& a, const NodePtr& b)
{
    return join(nk_alternative, a, b);
}

NodePtr make_optional(const NodePtr& x, bool greedy)
{
    // The order of the branches carries the preference, so they must not be swapped.
    return greedy ? make_alternative(x, new_node(nk_empty)) : make_alternative(new_node(nk_empty), x);
}

NodePtr expand_repeat(const NodePtr& child, std::int32_t minimum, std::int32_t maximum, bool greedy,
                      Copier copier)
{
    if (minimum < 0 || maximum < -1 || (maximum != -1 && minimum > maximum))
        throw ZubError(1023, "in RegExpr::expand_repeat, invalid repetition bounds");
    if (maximum == -1)
    {
        NodePtr star = new_node(nk_star);
        star->flag = greedy ? 0 : 1;
        // The temporary pointer lives until the end of the statement, so the copy is linked to the
        // star before its outside reference goes.
        star->set_child(0, copier(child).pointer());
        // With a minimum of 0 the result is still a concatenation, of an empty node and the star.
        // X{2,} gives (X X) followed by the star, three copies in total.
        return make_concat(minimum == 0 ? new_node(nk_empty) : exactly(child, minimum, copier), star);
    }
    // Must come before the test for equal bounds, which would otherwise call exactly with 0 for
    // X{0,0}.
    if (maximum == 0)
        return new_node(nk_empty);
    if (minimum == maximum)
        return exactly(child, minimum, copier);
    // The bounds differ here, so up_to gets at least 1. X{2,4} becomes (X X) followed by (X? X?).
    if (minimum > 0)
        return make_concat(exactly(child, minimum, copier), up_to(child, maximum - minimum, greedy, copier));
    return up_to(child, maximum, greedy, copier);
}

NodePtr literal_node(const ZubDescStr& text, int mode, bool ignore_case)
{
    return detail::out_of_memory_as_error(
        "in RegExpr::literal_node",
        [&]
        {
            std::vector<std::uint32_t> code_points;
            const std::uint32_t end = static_cast<std::uint32_t>(text.get_byte_length());
            // The iterator moves by code point while the end is a byte offset, so characters of
            // several bytes are collected once each.
            for (ZubDescStr::Iterator it(text); it.get_byte_position() < end; ++it)
                code_points.push_back(*it);
            return literal_of(code_points, 0, code_points.size(), mode, ignore_case);
        });
}

NodePtr append_literal(const NodePtr& node, const ZubDescStr& text)
{
    return make_concat(node, literal_node(text, k_mode_concat, false));
}

NodePtr balanced_from_nodes(std::span<const NodePtr> nodes, int mode, std::int32_t from, std::int32_t to)
{
    check_range(from, to, nodes.size());
    // The given nodes themselves become the leaves, without copying. A null entry drops out of the
    // tree, and a list of nulls gives null.
    return balanced(from, to, mode, [&](std::int32_t i) { return nodes[i]; });
}

NodePtr balanced_from_values(std::span<const std::int32_t> values, int mode, std::int32_t from,
                             std::int32_t to, std::int32_t leaf_kind)
{
    if (leaf_kind != nk_char && leaf_kind != nk_category)
        throw ZubError(1023, "in RegExpr::balanced_from_values, leaf kind is not a character or category");
    check_range(from, to, values.size());
    return balanced(from, to, mode,
                    [&](std::int32_t i)
                    {
                        NodePtr leaf = new_node(leaf_kind);
                        (leaf_kind == nk_char ? leaf->character : leaf->category) = values[i];
                        return leaf;
                    });
}

NodePtr terminal_set_node(const STerminalSet& terminals)
{
    NodePtr sets;
    if (terminals.set && !terminals.set->values.IsEmpty())
    {
        sets = new_node(nk_set);
        // The node shares the CharSet, so later changes to its values would show in the tree as
        // well.
        sets->set = terminals.set;
    }
    std::vector<std::int32_t> flagged;
    for (int k = 0; k < k_category_count; ++k)
    {
        if (terminals.categories[k])
            flagged.push_back(k);
    }
    NodePtr categories;
    // The test matters because an empty list would yield nk_empty, which matches the empty string,
    // and the error below would not be raised.
    if (!flagged.empty())
        categories = balanced_from_values(flagged, k_mode_alternative, 0, -1, nk_category);
    if (!sets && !categories)
        throw ZubError(1007, "totally empty character set");
    // If one side is null the other is returned as it is, without an alternative node.
    return make_alternative(sets, categories);
}
} // namespace Zub::Compiler::RegExpr
