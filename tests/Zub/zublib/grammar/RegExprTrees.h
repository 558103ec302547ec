// Test helpers of the RegExpr tests: short builders of trees, a brute-force matcher of
// trees over short strings, every string over a small alphabet, and a seeded random tree.
#pragma once

#include "Zub/zublib/grammar/ZubRegExprNode.h"
#include "Zub/zublib/text/ZubUnicode.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace regexpr_test
{
namespace R = Zub::Compiler::RegExpr;
using R::NodePtr;

inline NodePtr leaf(std::int32_t kind)
{
    return R::new_node(kind);
}
inline NodePtr ch(std::uint32_t c)
{
    NodePtr n = R::new_node(R::nk_char);
    n->character = static_cast<std::int32_t>(c);
    return n;
}
inline NodePtr empty()
{
    return R::new_node(R::nk_empty);
}
// A set of the code points of the UTF-8 text.
inline NodePtr set_of(const std::string& chars)
{
    NodePtr n = R::new_node(R::nk_set);
    n->set = R::charset_from_text(vindle_test::utf8(chars), R::k_alphabet_none);
    return n;
}
inline NodePtr category(int k)
{
    NodePtr n = R::new_node(R::nk_category);
    n->category = k;
    return n;
}
inline NodePtr unary(std::int32_t kind, const NodePtr& child)
{
    NodePtr n = R::new_node(kind);
    n->set_child(0, child.pointer());
    return n;
}
inline NodePtr group(const NodePtr& child)
{
    return unary(R::nk_group, child);
}
inline NodePtr star(const NodePtr& child, bool lazy = false)
{
    NodePtr n = unary(R::nk_star, child);
    n->flag = lazy;
    return n;
}
inline NodePtr rep(const NodePtr& child, int minimum, int maximum, std::uint32_t flag = 0)
{
    NodePtr n = unary(R::nk_repeat, child);
    n->minimum = minimum;
    n->maximum = maximum;
    n->flag = flag;
    return n;
}
inline NodePtr marked(const NodePtr& child, int value)
{
    NodePtr n = unary(R::nk_marked, child);
    n->code = value;
    return n;
}
inline NodePtr accept(std::int32_t kind, int code)
{
    NodePtr n = R::new_node(kind);
    n->code = code;
    return n;
}
inline NodePtr cat(const NodePtr& a, const NodePtr& b)
{
    NodePtr n = R::new_node(R::nk_concat);
    n->set_child(0, a.pointer());
    n->set_child(1, b.pointer());
    return n;
}
inline NodePtr alt(const NodePtr& a, const NodePtr& b)
{
    NodePtr n = R::new_node(R::nk_alternative);
    n->set_child(0, a.pointer());
    n->set_child(1, b.pointer());
    return n;
}
// The concatenation of the characters of an ASCII text, left-deep.
inline NodePtr word(const std::string& text)
{
    NodePtr n;
    for (unsigned char c : text)
        n = n ? cat(n, ch(c)) : ch(c);
    return n;
}

// The end positions (bit j: s[i, j) is matched) of the tree's matches starting at i; the
// string is at most 30 characters. Recursive: for small trees only.
inline std::uint32_t ends(const R::Node* n, const std::u32string& s, unsigned i)
{
    const unsigned len = static_cast<unsigned>(s.size());
    auto repeat = [&](const R::Node* child, int minimum, int maximum)
    {
        // Paths longer than max(minimum, len) steps reach nothing new.
        const int limit = maximum == -1 ? std::max<int>(minimum, len) + 1 : maximum;
        std::uint32_t current = 1u << i, result = 0;
        for (int k = 0; k <= limit; ++k)
        {
            if (k >= minimum)
                result |= current;
            if (k == limit || current == 0)
                break;
            std::uint32_t next = 0;
            for (unsigned j = 0; j <= len; ++j)
            {
                if (current >> j & 1)
                    next |= ends(child, s, j);
            }
            current = next;
        }
        return result;
    };
    switch (n->kind)
    {
    case R::nk_group:
    case R::nk_marked:
        return ends(n->child(0), s, i);
    case R::nk_repeat:
        return repeat(n->child(0), n->minimum, n->maximum);
    case R::nk_star:
        return repeat(n->child(0), 0, -1);
    case R::nk_concat:
    {
        std::uint32_t first = ends(n->child(0), s, i), result = 0;
        for (unsigned j = i; j <= len; ++j)
        {
            if (first >> j & 1)
                result |= ends(n->child(1), s, j);
        }
        return result;
    }
    case R::nk_alternative:
        return ends(n->child(0), s, i) | ends(n->child(1), s, i);
    case R::nk_empty:
    case R::nk_accept:
    case R::nk_accept_recorded:
    case R::nk_accept_immediate:
        return 1u << i;
    case R::nk_char:
        return i < len && s[i] == static_cast<char32_t>(n->character) ? 1u << (i + 1) : 0;
    case R::nk_set:
        return i < len && n->set->values.Contain(s[i]) ? 1u << (i + 1) : 0;
    case R::nk_category:
        return i < len && ZubUnicode::is_in_category(n->category, s[i]) ? 1u << (i + 1) : 0;
    default:
        return 0;
    }
}

inline bool matches(const NodePtr& n, const std::u32string& s)
{
    return ends(n.pointer(), s, 0) >> s.size() & 1;
}

// Every string over `alphabet` of length 0 to `max_length`, by length, then in order.
inline std::vector<std::u32string> all_strings(const std::u32string& alphabet, unsigned max_length)
{
    std::vector<std::u32string> out{U""};
    std::size_t level_start = 0;
    for (unsigned length = 1; length <= max_length; ++length)
    {
        const std::size_t level_end = out.size();
        for (std::size_t k = level_start; k < level_end; ++k)
        {
            for (char32_t c : alphabet)
                out.push_back(out[k] + c);
        }
        level_start = level_end;
    }
    return out;
}

// The strings of `strings` the tree matches.
inline std::vector<bool> language(const NodePtr& n, const std::vector<std::u32string>& strings)
{
    std::vector<bool> out;
    out.reserve(strings.size());
    for (const std::u32string& s : strings)
        out.push_back(matches(n, s));
    return out;
}

// Every node of the tree once (for pointer-sharing checks).
inline void collect_nodes(const R::Node* n, std::vector<const R::Node*>& out)
{
    if (!n)
        return;
    out.push_back(n);
    collect_nodes(n->child(0), out);
    collect_nodes(n->child(1), out);
}
inline bool has_shared_node(const NodePtr& n)
{
    std::vector<const R::Node*> nodes;
    collect_nodes(n.pointer(), nodes);
    return std::set<const R::Node*>(nodes.begin(), nodes.end()).size() != nodes.size();
}

// A random tree over {a, b, c} of characters, sets, stars, repetitions, alternations,
// concatenations, empty nodes and groups, with at most `leaves` leaves.
inline NodePtr random_tree(std::mt19937& random, int leaves)
{
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    if (leaves <= 1 || pick(4) == 0)
    {
        switch (pick(6))
        {
        case 0:
            return empty();
        case 1:
        case 2:
        {
            std::string chars;
            for (char c : std::string("abc"))
            {
                if (pick(2))
                    chars += c;
            }
            return chars.empty() ? ch('a' + pick(3)) : set_of(chars);
        }
        default:
            return ch('a' + pick(3));
        }
    }
    switch (pick(6))
    {
    case 0:
        return star(random_tree(random, leaves - 1), pick(2));
    case 1:
    {
        const int minimum = pick(3);
        const int maximum = pick(3) == 0 ? -1 : minimum + pick(3);
        return rep(random_tree(random, leaves - 1), minimum, maximum, pick(2));
    }
    case 2:
        return group(random_tree(random, leaves - 1));
    case 3:
    case 4:
    {
        const int left = 1 + pick(leaves - 1);
        return cat(random_tree(random, left), random_tree(random, leaves - left));
    }
    default:
    {
        const int left = 1 + pick(leaves - 1);
        return alt(random_tree(random, left), random_tree(random, leaves - left));
    }
    }
}

// The structure of a tree: characters as themselves (ASCII), E empty, C(a,b) concatenation,
// A(a,b) alternation, S(a) star (S?(a) lazy), R{m,n}(a) repetition, G(a) group.
inline std::string shape(const R::Node* n)
{
    if (!n)
        return "null";
    const std::string c0 = n->child(0) ? shape(n->child(0)) : "";
    switch (n->kind)
    {
    case R::nk_char:
        return std::string(1, static_cast<char>(n->character));
    case R::nk_empty:
        return "E";
    case R::nk_concat:
        return "C(" + c0 + "," + shape(n->child(1)) + ")";
    case R::nk_alternative:
        return "A(" + c0 + "," + shape(n->child(1)) + ")";
    case R::nk_star:
        return std::string(n->flag ? "S?(" : "S(") + c0 + ")";
    case R::nk_repeat:
        return "R{" + std::to_string(n->minimum) + "," + std::to_string(n->maximum) + "}(" + c0 + ")";
    case R::nk_group:
        return "G(" + c0 + ")";
    case R::nk_marked:
        return "M" + std::to_string(n->code) + "(" + c0 + ")";
    default:
        return "#" + std::to_string(n->kind);
    }
}
inline std::string shape(const NodePtr& n)
{
    return shape(n.pointer());
}

// The printed pattern of a tree as UTF-8.
inline std::string pattern(const NodePtr& n, std::int32_t alphabet = R::k_alphabet_8bits)
{
    return vindle_test::utf8_of(R::to_pattern_text(n, alphabet));
}
// python3's re.fullmatch of each pattern over every string up to length 6 over {a, b, c}
// (the order of all_strings), one line of 0/1 per pattern; "slow" for a pattern that
// re needed more than a quarter second for (nested quantifiers backtrack), "error ..."
// for one it refused. Empty when python3 fails.
inline std::vector<std::string> python_languages(const std::vector<std::string>& patterns)
{
    std::string input;
    for (const std::string& p : patterns)
        input += p + "\n";
    vindle_test::TempFile file(input);
    const std::string script = R"PY(
import itertools, re, signal, sys
strings = ['']
for n in range(1, 7):
    strings += [''.join(p) for p in itertools.product('abc', repeat=n)]
class Slow(Exception):
    pass
def give_up(*_):
    raise Slow()
signal.signal(signal.SIGALRM, give_up)
for line in open(sys.argv[1], encoding='utf-8'):
    try:
        r = re.compile(line.rstrip('\n'))
        signal.setitimer(signal.ITIMER_REAL, 0.25)
        result = ''.join('1' if r.fullmatch(s) else '0' for s in strings)
        signal.setitimer(signal.ITIMER_REAL, 0)
        print(result)
    except re.error as e:
        print('error', e)
    except Slow:
        print('slow')
)PY";
    vindle_test::TempFile program(script);
    int status = -1;
    const std::string out = vindle_test::run_command(
        "python3 " + vindle_test::shell_quoted(program.path) + " " + vindle_test::shell_quoted(file.path), &status);
    std::vector<std::string> lines;
    if (status != 0)
        return lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::string bits(const std::vector<bool>& language)
{
    std::string out;
    for (bool b : language)
        out += b ? '1' : '0';
    return out;
}
} // namespace regexpr_test
