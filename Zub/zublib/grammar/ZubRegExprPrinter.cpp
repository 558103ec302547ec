// RegExpr printer: a tree as pattern text, each node printed knowing its parent's kind.
#include "Zub/zublib/grammar/ZubRegExprNode.h"

#include "Zub/zublib/grammar/ZubRegExprInternal.h"
#include "Zub/zublib/text/ZubRegularExpression.h"
#include "Zub/zublib/text/ZubUnicode.h"

#include <deque>
#include <string>
#include <vector>

namespace Zub::Compiler::RegExpr
{
namespace
{
// The top of a tree has no parent; its kind is "unset".
constexpr std::int32_t k_no_parent = nk_unset;

// For a concatenation or alternation with one nk_empty child, the other child; else null.
const Node* lone_non_empty(const Node& node)
{
    const Node* a = node.child(0);
    const Node* b = node.child(1);
    if (a && a->kind == nk_empty)
        return b ? b : a;
    if (b && b->kind == nk_empty)
        return a ? a : b;
    return nullptr;
}

// The node whose text a node prints: groups and concatenations with an empty child print
// only what they hold.
const Node* shown(const Node* node)
{
    while (node)
    {
        if (node->kind == nk_group)
            node = node->child(0);
        else if (node->kind == nk_concat && lone_non_empty(*node))
            node = lone_non_empty(*node);
        else
            break;
    }
    return node;
}

// True when a tree printed before a quantifier needs "(?:" ")": a sequence, an alternation
// (optionals included) and a quantified atom ("a**" is no pattern, "a*?" a lazy one).
bool enclosed_before_quantifier(const Node* node)
{
    node = shown(node);
    return node && (node->kind == nk_concat || node->kind == nk_alternative || node->kind == nk_star ||
                    node->kind == nk_repeat);
}

class Printer
{
public:
    explicit Printer(std::int32_t alphabet) : m_alphabet(alphabet) {}

    ZubDescStr print(const Node* root)
    {
        if (root)
            m_stack.push_back({root, k_no_parent, nullptr});
        while (!m_stack.empty())
        {
            const Item item = m_stack.back();
            m_stack.pop_back();
            if (item.text)
                text(item.text);
            else
                visit(*item.node, item.parent_kind);
        }
        static_assert(sizeof(wchar_t) == 4, "the pattern text is UTF-32");
        return m_out.empty() ? ZubDescStr(ZubEnc::wide)
                             : ZubDescStr(reinterpret_cast<const wchar_t*>(m_out.data()), m_out.size());
    }

private:
    // Either a node to print under a parent kind, or a literal piece.
    struct Item
    {
        const Node* node;
        std::int32_t parent_kind;
        const char* text;
    };

    // Items are popped last first: push in reverse printing order.
    void later_text(const char* piece) { m_stack.push_back({nullptr, 0, piece}); }
    void later_node(const Node* node, std::int32_t parent_kind)
    {
        if (node)
            m_stack.push_back({node, parent_kind, nullptr});
    }
    void later_enclosed(const Node* node, std::int32_t parent_kind, bool enclose)
    {
        if (enclose)
            later_text(")");
        later_node(node, parent_kind);
        if (enclose)
            later_text("(?:");
    }

    void visit(const Node& node, std::int32_t parent_kind)
    {
        switch (node.kind)
        {
        case nk_group:
            later_node(node.child(0), parent_kind);
            break;
        case nk_concat:
        {
            const Node* empty_free = lone_non_empty(node);
            if (empty_free)
            {
                later_node(empty_free, parent_kind);
                break;
            }
            const bool enclose = parent_kind != nk_concat && parent_kind != nk_alternative;
            if (enclose)
                later_text(")");
            later_node(node.child(1), nk_concat);
            later_node(node.child(0), nk_concat);
            if (enclose)
                later_text("(?:");
            break;
        }
        case nk_alternative:
        {
            const Node* other = lone_non_empty(node);
            if (other)
            {
                later_text("?");
                later_quantified(other, nk_alternative);
                break;
            }
            const bool enclose = parent_kind != nk_alternative;
            if (enclose)
                later_text(")");
            later_node(node.child(1), nk_alternative);
            later_text("|");
            later_node(node.child(0), nk_alternative);
            if (enclose)
                later_text("(?:");
            break;
        }
        case nk_empty:
            text("(?:)");
            break;
        case nk_char:
            escaped(static_cast<std::uint32_t>(node.character));
            break;
        case nk_set:
            print_set(node);
            break;
        case nk_category:
            text("[[:");
            text(node.category >= 0 && node.category <= kZubCatUnknown ? unicode_category_names[node.category]
                                                                          : unicode_category_names[kZubCatUnknown]);
            text("]]");
            break;
        case nk_star:
            later_text("*");
            later_quantified(node.child(0), nk_star);
            break;
        case nk_repeat:
            later_repeat_suffix(node);
            later_quantified(node.child(0), nk_repeat);
            break;
        default:
            // Accept markers, marked nodes and unset nodes print nothing.
            break;
        }
    }

    // The atom before a quantifier; `kind` is the quantifying node's kind.
    void later_quantified(const Node* child, std::int32_t kind)
    {
        if (enclosed_before_quantifier(child))
            later_enclosed(child, nk_alternative, true);
        else
            later_node(child, kind);
    }

    void later_repeat_suffix(const Node& node)
    {
        if (node.minimum == 0 && node.maximum == -1)
            later_text("*");
        else if (node.minimum == 0 && node.maximum == 1)
            later_text("?");
        else
        {
            std::string suffix = "{" + std::to_string(node.minimum) + ",";
            if (node.maximum != -1)
                suffix += std::to_string(node.maximum);
            suffix += "}";
            m_pieces.push_back(std::move(suffix));
            later_text(m_pieces.back().c_str());
        }
    }

    void print_set(const Node& node)
    {
        text("[");
        if (node.set)
        {
            CharSet universe;
            alphabet_universe(universe, m_alphabet);
            const ZubNumericSet<unsigned>& values = node.set->values;
            std::uint64_t count = 0;
            for (auto it = values.Begin(); !it.IsEnd(); ++it)
                count += std::uint64_t(it.Last()) - it.First() + 1;
            const std::uint64_t size = alphabet_size(m_alphabet);
            ZubNumericSet<unsigned> outside(universe.values);
            outside -= values;
            if (size != 0 && outside.IsEmpty())
                text("\\s\\S");
            else if (size != 0 && count > size / 2)
            {
                text("^");
                print_ranges(outside);
            }
            else
                print_ranges(values);
        }
        text("]");
    }

    void print_ranges(const ZubNumericSet<unsigned>& values)
    {
        for (auto it = values.Begin(); !it.IsEnd(); ++it)
        {
            if (it.First() == '-')
                text("\\-");
            else
                escaped(it.First());
            if (it.Last() != it.First())
            {
                text("-");
                escaped(it.Last());
            }
        }
    }

    void text(const char* ascii)
    {
        for (const char* p = ascii; *p; ++p)
            m_out.push_back(static_cast<unsigned char>(*p));
    }

    // The code point in pattern escaping.
    void escaped(std::uint32_t code_point)
    {
        ZubDescStr piece(ZubEnc::wide);
        RegularExpression::escape_pattern_code_point(code_point, piece);
        const std::uint32_t* units = reinterpret_cast<const std::uint32_t*>(piece.get_data());
        m_out.append(units, units + piece.get_length());
    }

    std::int32_t m_alphabet;
    // The text so far, joined into one string at the end (appending to a ZubDescStr piece
    // by piece would copy it again and again).
    std::u32string m_out;
    std::vector<Item> m_stack;
    // Owns the texts of repetition bounds until they are printed (a deque keeps addresses).
    std::deque<std::string> m_pieces;
};
} // namespace

ZubDescStr to_pattern_text(const NodePtr& node, std::int32_t alphabet)
{
    return detail::out_of_memory_as_error("in RegExpr::to_pattern_text",
                                          [&] { return Printer(alphabet).print(node.pointer()); });
}
} // namespace Zub::Compiler::RegExpr
