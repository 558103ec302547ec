// RegExpr trees assembled from a language description's pieces: whatever the tree, every
// operation ends with a result or with ZubError 1003, 1007 or 1023; mirroring twice and
// canonicalising twice print as once; the complement of a complement is the set clipped to
// its alphabet.
//
// Input: a program of one-byte operations over a stack of nodes (characters, sets from
// bytes, categories, empty nodes, accept markers, literals, group, star, repetition,
// marked, concatenation, alternation; unknown or unset kinds included). Repetition bounds
// stay at most 3 and at most 4 repetitions are built, so expansions stay small.
#include "Zub/zublib/grammar/ZubRegExprNode.h"

#include "Zub/zublib/core/ZubError.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

namespace
{
namespace R = Zub::Compiler::RegExpr;
using R::NodePtr;

// Any code outside these three makes the check in guarded() fail, so widening the list weakens
// every operation tested below.
bool expected_failure(int code)
{
    return code == 1003 || code == 1007 || code == 1023;
}

// Trees are compared through this text rather than node by node, so two trees of different shape
// count as equal when they print alike.
std::string printed(const NodePtr& node, std::int32_t alphabet)
{
    return vindle_fuzz::bytes_of(R::to_pattern_text(node, alphabet));
}

// Runs the input as a stack program: leaf operations push a node, operators pop their operands and
// push the result. The result is null when nothing was left on the stack.
NodePtr build(vindle_fuzz::Input& in)
{
    std::vector<NodePtr> stack;
    int repeats = 0;
    // An empty stack yields a null pointer instead of an error, so operators are also built with
    // missing operands.
    auto pop = [&]
    {
        NodePtr top;
        if (!stack.empty())
        {
            top = stack.back();
            stack.pop_back();
        }
        return top;
    };
    auto unary = [&](std::int32_t kind)
    {
        NodePtr node = R::new_node(kind);
        node->set_child(0, pop().pointer());
        return node;
    };
    // A pass pushes at most one node, so the stack never exceeds 64.
    while (!in.at_end() && stack.size() < 64)
    {
        const std::size_t op = in.pick(16);
        NodePtr node;
        switch (op)
        {
        case 0:
        case 1:
            node = R::new_node(R::nk_char);
            // A four-byte value above 0x7FFFFFFF becomes a negative character here.
            node->character = static_cast<std::int32_t>(in.pick(2) ? in.byte() : in.u32());
            break;
        case 2:
            node = R::new_node(R::nk_set);
            node->set = R::charset_from_text(vindle_fuzz::text_of(in.take(in.pick(5)), ZubEnc::raw_bytes),
                                             static_cast<std::int32_t>(in.pick(6)));
            break;
        case 3:
            node = R::new_node(R::nk_category);
            node->category = static_cast<std::int32_t>(in.pick(31));
            break;
        case 4:
            // A zero pick takes the kind from a raw byte, which may be unknown or may name a kind
            // whose other fields then stay as new_node left them.
            node = R::new_node(in.pick(8) ? R::nk_empty : static_cast<std::int32_t>(in.byte()));
            break;
        case 5:
            node = R::new_node(static_cast<std::int32_t>(R::nk_accept + in.pick(3)));
            node->code = static_cast<std::int32_t>(in.u16());
            break;
        case 6:
            node = R::literal_node(vindle_fuzz::text_of(in.take(in.pick(6)), ZubEnc::raw_bytes),
                                   static_cast<int>(in.pick(4)), in.flag());
            break;
        case 7:
            node = unary(R::nk_group);
            break;
        case 8:
            node = unary(R::nk_star);
            node->flag = in.byte();
            break;
        case 9:
            node = unary(R::nk_repeat);
            node->minimum = static_cast<std::int32_t>(in.pick(4));
            // The maximum runs from -1 to 3 independently of the minimum, so reversed bounds such
            // as 3 and 2 occur.
            node->maximum = static_cast<std::int32_t>(in.pick(5)) - 1;
            node->flag = in.flag();
            // From the fifth repetition on, only the operand is kept. Four nested repetitions with
            // bounds of 3 already multiply to 81 copies.
            if (++repeats > 4)
                node = node->child(0);
            break;
        case 10:
            node = unary(R::nk_marked);
            node->code = static_cast<std::int32_t>(in.u16());
            break;
        case 11:
        case 12:
        case 13:
        {
            // The right operand was pushed last, so it must be popped first; separate statements
            // fix that order.
            NodePtr b = pop();
            NodePtr a = pop();
            node = op == 13 ? R::make_alternative(a, b) : R::make_concat(a, b);
            break;
        }
        default:
        {
            R::STerminalSet terminals;
            terminals.set = R::charset_from_text(vindle_fuzz::text_of(in.take(in.pick(4)), ZubEnc::raw_bytes), 0);
            // The three picks may hit the same category, in which case the last flag stands.
            for (int k = 0; k < 3; ++k)
                terminals.categories[in.pick(R::k_category_count)] = in.flag();
            if (in.flag())
                R::add_case_variants(terminals);
            node = R::terminal_set_node(terminals);
            break;
        }
        }
        // Nulls are not pushed, for instance the child of a dropped repetition that had no
        // operand, so a null from pop means an empty stack.
        if (node)
            stack.push_back(node);
    }
    NodePtr tree;
    // Popping from the top and joining on the left keeps the order of pushing: a, b, c become
    // a(b(c)), with a null right side for the first join.
    while (!stack.empty())
        tree = R::make_concat(pop(), tree);
    return tree;
}

// Runs `body`; a ZubError must be one of the expected failures.
template <class Body>
void guarded(const char* what, Body&& body)
{
    // An expected failure ends the body early, so checks after the throwing call are skipped for
    // that input.
    try
    {
        body();
    }
    catch (const ZubError& error)
    {
        vindle_fuzz::check(expected_failure(error.code()), what, error.code());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::Input in(data, size);
    const std::int32_t alphabet = static_cast<std::int32_t>(in.pick(6));
    NodePtr tree;
    // The assignment happens only when build returns, so a refused tree stays null and the run
    // ends below.
    guarded("building a tree", [&] { tree = build(in); });
    if (!tree)
        return 0;
    guarded("printing", [&] { printed(tree, alphabet); });
    guarded("mirror",
            [&]
            {
                NodePtr twice = R::mirror(R::mirror(tree));
                vindle_fuzz::check(printed(twice, alphabet) == printed(tree, alphabet), "mirror twice is the tree");
            });
    for (bool keep_sets : {false, true})
    {
        // Each variant has its own guard, so a failure in one does not keep the other from
        // running.
        guarded("canonical form",
                [&]
                {
                    NodePtr once = keep_sets ? R::canonicalize_keep_sets(tree) : R::canonicalize(tree);
                    NodePtr twice = keep_sets ? R::canonicalize_keep_sets(once) : R::canonicalize(once);
                    vindle_fuzz::check(printed(once, alphabet) == printed(twice, alphabet),
                                       "a canonical form is its own canonical form");
                });
    }
    guarded("terminal collection",
            [&]
            {
                R::STerminalSet terminals;
                R::collect_terminals(tree, terminals);
                if (!terminals.set)
                    return;
                R::CharSet twice;
                // The values are copied because complementing works in place and the collected set
                // is needed unchanged for the expected result.
                twice.values = terminals.set->values;
                R::complement_in_alphabet(twice, alphabet);
                R::complement_in_alphabet(twice, alphabet);
                R::CharSet clipped;
                R::alphabet_universe(clipped, alphabet);
                ZubNumericSet<unsigned> outside(clipped.values);
                outside -= terminals.set->values;
                // Removing from the alphabet what the set lacks leaves their intersection. With
                // alphabet {1,2,3} and set {2,3,9}, outside is {1} and clipped ends as {2,3}.
                clipped.values -= outside;
                // Without an alphabet the complements still run, but their result is not compared.
                if (alphabet != R::k_alphabet_none)
                    vindle_fuzz::check(twice.values == clipped.values, "complement twice clips to the alphabet");
            });
    return 0;
}
