// Zub::Compiler::RegExpr syntax trees: reference-counted Node objects with two counts, the
// builders that assemble trees, the transformations that make new trees from them
// (mirror, class rewriting, canonical forms), terminal-set collection and the printer.
//
// Trees are built and transformed by one thread; once complete they may be shared between
// threads (both counts are atomic). Transformations build new nodes and share only the
// CharSets of set leaves. Every walk uses an explicit stack, and releasing a tree is
// iterative, so trees of any depth are safe on small thread stacks. Failures are ZubError
// codes: 1003 for a node kind a transformation cannot take, 1007 for an empty set of
// terminals, 1023 for an invalid parameter, 1024 when memory runs out; partial results
// are released.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/grammar/ZubRegExprCharSet.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace Zub::Compiler::RegExpr
{
// Node kinds (stored as signed 32-bit values).
enum ENodeKind : std::int32_t
{
    nk_group = 0,              // first child
    nk_repeat = 1,             // first child, minimum, maximum (-1 unbounded), flag
    nk_star = 2,               // first child, flag
    nk_concat = 3,             // both children, first then second
    nk_alternative = 4,        // both children
    nk_empty = 5,              // matches the empty string
    nk_char = 6,               // character
    nk_set = 7,                // set
    nk_category = 8,           // category
    nk_accept = 9,             // code: the state's action carries it
    nk_accept_recorded = 10,   // code: a longest-match rollback point
    nk_accept_immediate = 11,  // code: the accept happens on the transition
    nk_marked = 12,            // first child, code (a value; the NFA programs' capture)
    nk_unset = 13
};

class Node;
class CharSetMap;
// Outside holders count on index 0, child links on index 1.
using NodePtr = ZubSmartPtr<Node, 0>;

// One node of a tree. Count index 0 counts users, index 1 holders that keep the memory:
// the first index-0 reference takes one index-1 reference and the last index-0 release
// drops it; when index 1 reaches 0 the node releases its set and children and is deleted.
// Nodes are created with new and never deleted directly.
class Node
{
public:
    // The character-class partition of the automaton compiler (ZubRegExprCharSetMap.h).
    using CharSetMap = RegExpr::CharSetMap;

    Node() = default;
    explicit Node(std::int32_t node_kind) : kind(node_kind) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // n = 0 or 1: the count index.
    virtual void add_ref(int n) const;
    // True when the node was deleted. A chain of nodes whose last holder goes is freed
    // iteratively.
    virtual bool release(int n) const;
    std::int32_t get_ref_count(int n) const
    {
        return m_counts[n != 0].load(std::memory_order_acquire);
    }

    // Child 0 or 1, borrowed (null when absent).
    Node* child(int index) const { return m_children[index != 0]; }
    // Holds `node` (may be null) as child 0 or 1 through an index-1 reference.
    void set_child(int index, Node* node);

    std::int32_t id = -1;           // set by numbering
    std::int32_t kind = nk_unset;   // ENodeKind
    CharSetPtr set;                 // nk_set
    std::int32_t character = -1;    // a code point, or a class number after class rewriting
    std::int32_t minimum = 0;       // nk_repeat
    std::int32_t maximum = 0;       // nk_repeat; -1 unbounded
    std::int32_t category = 30;     // nk_category: general category 0..29; 30 none
    std::int32_t code = -1;         // accept code, or the value of a marked node
    std::uint32_t flag = 0;         // nk_repeat, nk_star: non-zero = lazy

protected:
    virtual ~Node() = default;

private:
    mutable std::atomic<std::int32_t> m_counts[2]{{0}, {0}};
    Node* m_children[2] = {nullptr, nullptr};
    // Links nodes waiting to be freed, so that freeing never recurses.
    mutable Node* m_next_dead = nullptr;

    static void free_chain(Node* first);
};

// The class map of class rewriting: the class of a character and the class lists of a set
// and of a Unicode category, as the automaton compiler's partition gives them.
class IClassMap
{
public:
    virtual ~IClassMap() = default;
    virtual std::int32_t class_of_character(std::uint32_t code_point) const = 0;
    virtual std::vector<std::int32_t> classes_of_set(const CharSet& set) const = 0;
    virtual std::vector<std::int32_t> classes_of_category(int category) const = 0;
};

// Makes a fresh copy of a tree (expand_repeat calls it for every occurrence).
using Copier = NodePtr (*)(const NodePtr& node);

// Combining modes of literal_node and the balanced builders: 3 concatenates, any other
// value alternates.
inline constexpr int k_mode_concat = 3;
inline constexpr int k_mode_alternative = 0;

// ---- Builders --------------------------------------------------------------------------

// A new node of `kind` with its other fields at their defaults.
NodePtr new_node(std::int32_t kind);
// b when a is null, a when b is null, else a new nk_concat (a, b); nk_empty is kept.
NodePtr make_concat(const NodePtr& a, const NodePtr& b);
// The same with nk_alternative.
NodePtr make_alternative(const NodePtr& a, const NodePtr& b);
// x or nothing: (x | empty) when greedy, (empty | x) otherwise.
NodePtr make_optional(const NodePtr& x, bool greedy);
// X{minimum, maximum} (maximum -1: unbounded) as concatenations, optionals and stars of
// fresh copies of `child` made by `copier`; no node occurs twice in the result. Lazy
// (greedy false) stars have flag 1 and lazy optionals put the empty node first. minimum
// above maximum (bounded) or below 0, or maximum below -1, raise 1023.
NodePtr expand_repeat(const NodePtr& child, std::int32_t minimum, std::int32_t maximum, bool greedy,
                      Copier copier);
// The text's code points: nk_empty for an empty text, a character for one, else both
// halves (split before character n / 2) joined by concatenation (mode 3) or alternation.
// With ignore_case each character becomes the alternation of itself with its lower- and
// upper-case mappings where they differ.
NodePtr literal_node(const ZubDescStr& text, int mode, bool ignore_case);
// make_concat (node, literal_node (text, 3, false)).
NodePtr append_literal(const NodePtr& node, const ZubDescStr& text);
// The nodes [from, to) (to = -1: the list's length) as a balanced tree (mode as above):
// nk_empty for an empty range, the node itself for one.
NodePtr balanced_from_nodes(std::span<const NodePtr> nodes, int mode, std::int32_t from = 0,
                            std::int32_t to = -1);
// The same over values made into leaves of `leaf_kind`: nk_char (value = character) or
// nk_category (value = category); another leaf kind raises 1023.
NodePtr balanced_from_values(std::span<const std::int32_t> values, int mode, std::int32_t from,
                             std::int32_t to, std::int32_t leaf_kind);
// The alternation of a nk_set for the terminal set's CharSet (when not empty) and the
// balanced alternation of its flagged categories; 1007 "totally empty character set" when
// neither exists.
NodePtr terminal_set_node(const STerminalSet& terminals);

// ---- Transformations -------------------------------------------------------------------

// The tree matching the reversed strings. Refuses nk_marked (1003).
NodePtr mirror(const NodePtr& node);
// Characters, sets and categories replaced by their classes (a character by a nk_char
// holding its class, a set or category by the alternation of its classes, nk_empty for
// none). Refuses nk_marked (1003).
NodePtr rewrite_classes(const NodePtr& node, const IClassMap& classes);
// Groups removed, repetitions expanded (expand_repeat), everything else copied. Sets and
// categories raise 1003: class rewriting comes first.
NodePtr canonicalize(const NodePtr& node);
// The same, copying sets (sharing their CharSet) and categories.
NodePtr canonicalize_keep_sets(const NodePtr& node);
// Adds the terminals of an alternation of characters, sets and categories (groups and
// repetitions {1, 1} looked through) to `terminals`; any other node raises 1023.
void collect_terminals(const NodePtr& node, STerminalSet& terminals);

// The tree as pattern text in UTF-32 (diagnostics; python's re reads it): characters in
// pattern escaping, sets over `alphabet`, categories as "[[:Lu]]".
ZubDescStr to_pattern_text(const NodePtr& node, std::int32_t alphabet);
} // namespace Zub::Compiler::RegExpr
