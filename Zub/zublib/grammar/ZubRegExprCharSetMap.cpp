// Character-class partition: owners split the universe's pieces on ranges, never value by
// value; classes are numbered by first occurrence in code-point order.
#include "Zub/zublib/grammar/ZubRegExprCharSetMap.h"

#include "Zub/zublib/grammar/ZubRegExprInternal.h"
#include "Zub/zublib/text/ZubUnicode.h"

#include <algorithm>

namespace Zub::Compiler::RegExpr
{
// Cuts an alphabet's code points into pieces so that two owned code points share a class exactly
// when the same owners hold them. Each piece carries a behaviour index; an entry of m_behaviours
// names one owner and the older behaviour it refined, so following the parents lists a piece's
// owners. The register methods turn their argument into a key and ranges for add_owner, which
// refines m_ranges. finalize_classes must then run once, before the class queries, which look up
// m_owner_classes by key.
CharSetMap::CharSetMap(std::int32_t alphabet)
{
    // alphabet_largest gives 0 for an empty alphabet too, and adding 1 would make a universe of
    // one code point, so the size is tested first. For the unicode alphabet the end is 0x110000,
    // so the surrogates lie inside the universe although alphabet_size does not count them.
    m_universe_end = alphabet == k_alphabet_full ? 0x7FFFFFFFull
                     : alphabet_size(alphabet) == 0 ? 0
                                                     : std::uint64_t(alphabet_largest(alphabet)) + 1;
    if (m_universe_end > 0)
        m_ranges.emplace(0, 0);
    // Behaviour 0 stands for "no owner" and is the root where the parent walks stop.
    m_behaviours.push_back({static_cast<std::uintptr_t>(-1), -1});
}

void CharSetMap::split_at(std::uint64_t x)
{
    if (x == 0 || x >= m_universe_end)
        return;
    // Start 0 is a key in a non-empty universe and x is above 0 here, so stepping back is valid.
    // With starts 0 and 97, x = 99 lands on 97 and adds start 99 with the same behaviour.
    auto it = m_ranges.upper_bound(x);
    --it;
    if (it->first != x)
        m_ranges.emplace_hint(std::next(it), x, it->second);
}

void CharSetMap::add_owner(std::uintptr_t key, const std::vector<SRange>& ranges)
{
    if (m_owner_classes.count(key))
        return;
    // Creates an empty list, which marks the key as registered even if no range falls inside the
    // universe.
    m_owner_classes[key];
    // Slots exist for the behaviours older than this owner, so an index at or past the size was
    // made during this call. -1 means not refined yet.
    m_remap.assign(m_behaviours.size(), -1);
    for (SRange range : ranges)
    {
        range.hi = std::min(range.hi, m_universe_end);
        if (range.lo >= range.hi)
            continue;
        split_at(range.lo);
        split_at(range.hi);
        // lo is below the universe end, so it is a start by now and find succeeds.
        for (auto it = m_ranges.find(range.lo); it != m_ranges.end() && it->first < range.hi; ++it)
        {
            // With a..z registered first as behaviour 1, adding c cuts [97, 123) at 99 and 100.
            // The piece [99, 100) becomes behaviour 2 with parent 1, and its neighbours keep 1.
            const std::int32_t b = it->second;
            if (b < static_cast<std::int32_t>(m_remap.size()) && m_remap[b] == -1)
            {
                m_remap[b] = static_cast<std::int32_t>(m_behaviours.size());
                m_behaviours.push_back({key, b});
            }
            // A behaviour made for this owner already includes it.
            if (b < static_cast<std::int32_t>(m_remap.size()))
                it->second = m_remap[b];
        }
    }
}

void CharSetMap::add_charset_ranges(const CharSet& set, std::vector<SRange>& ranges) const
{
    // Closed intervals become half-open; the 64-bit sum keeps a last value of 0xFFFFFFFF from
    // wrapping to 0.
    for (auto it = set.values.Begin(); !it.IsEnd(); ++it)
        ranges.push_back({it.First(), std::uint64_t(it.Last()) + 1});
}

void CharSetMap::add_category_ranges(int category, std::vector<SRange>& ranges) const
{
    const CharSet* set = category_charset(category);
    if (set)
        add_charset_ranges(*set, ranges);
}

void CharSetMap::register_character(std::uint32_t code_point)
{
    add_owner(4 * std::uintptr_t(code_point) + 2, {{code_point, std::uint64_t(code_point) + 1}});
}

// The address is the identity: an equal set at another address is a different owner, and this one
// must stay alive until the last query about it.
void CharSetMap::register_charset(const CharSet& set)
{
    std::vector<SRange> ranges;
    add_charset_ranges(set, ranges);
    add_owner(reinterpret_cast<std::uintptr_t>(&set), ranges);
}

void CharSetMap::register_category(int category)
{
    std::vector<SRange> ranges;
    add_category_ranges(category, ranges);
    add_owner(4 * static_cast<std::uintptr_t>(category) + 1, ranges);
}

void CharSetMap::register_terminal_set(const STerminalSet& terminals)
{
    std::vector<SRange> ranges;
    for (int k = 0; k < k_category_count; ++k)
    {
        if (terminals.categories[k])
            add_category_ranges(k, ranges);
    }
    // These ranges may overlap those of the flagged categories; add_owner refines a piece once per
    // owner.
    if (terminals.set)
        add_charset_ranges(*terminals.set, ranges);
    add_owner(reinterpret_cast<std::uintptr_t>(&terminals) + 3, ranges);
}

void CharSetMap::register_tree(const Node* root)
{
    detail::for_each_node(root,
                          [this](const Node& node)
                          {
                              if (node.kind == nk_char)
                                  register_character(static_cast<std::uint32_t>(node.character));
                              else if (node.kind == nk_set && node.set)
                                  register_charset(*node.set);
                              else if (node.kind == nk_category)
                                  register_category(node.category);
                          });
}

void CharSetMap::finalize_classes()
{
    detail::out_of_memory_as_error(
        "in RegExpr::CharSetMap::finalize_classes",
        [&]
        {
            std::vector<std::int32_t> class_of_behaviour(m_behaviours.size(), -1);
            m_pieces.clear();
            for (auto it = m_ranges.begin(); it != m_ranges.end(); ++it)
            {
                auto next = std::next(it);
                const std::uint64_t end = next == m_ranges.end() ? m_universe_end : next->first;
                std::int32_t number = -1;
                const std::int32_t b = it->second;
                if (b != 0)
                {
                    if (class_of_behaviour[b] == -1)
                    {
                        class_of_behaviour[b] = m_class_count++;
                        // For a..z and c as above, [97, 99) gets class 0 and [99, 100) class 1.
                        // The walk from behaviour 2 gives class 1 to c and then to the set, whose
                        // list becomes 0, 1.
                        for (std::int32_t o = b; o > 0; o = m_behaviours[o].parent)
                            m_owner_classes[m_behaviours[o].key].push_back(class_of_behaviour[b]);
                    }
                    number = class_of_behaviour[b];
                }
                // Cuts made at range ends can leave neighbours with the same class; they are
                // merged here.
                if (!m_pieces.empty() && m_pieces.back().class_number == number)
                    m_pieces.back().end = end;
                else
                    m_pieces.push_back({it->first, end, number});
            }
            std::vector<std::int32_t>().swap(m_remap);
        });
}

std::vector<std::int32_t> CharSetMap::classes_of_owner(std::uintptr_t key) const
{
    auto it = m_owner_classes.find(key);
    if (it == m_owner_classes.end())
        return {};
    std::vector<std::int32_t> list = it->second;
    std::sort(list.begin(), list.end());
    return list;
}

std::vector<std::int32_t> CharSetMap::classes_of_terminal_set(const STerminalSet& terminals) const
{
    return classes_of_owner(reinterpret_cast<std::uintptr_t>(&terminals) + 3);
}

// Looks up the registered owner, not the pieces: a character that merely lies in a registered set
// also gives -1.
std::int32_t CharSetMap::class_of_character(std::uint32_t code_point) const
{
    const std::vector<std::int32_t> list = classes_of_owner(4 * std::uintptr_t(code_point) + 2);
    return list.empty() ? -1 : list.front();
}

std::vector<std::int32_t> CharSetMap::classes_of_set(const CharSet& set) const
{
    return classes_of_owner(reinterpret_cast<std::uintptr_t>(&set));
}

std::vector<std::int32_t> CharSetMap::classes_of_category(int category) const
{
    return classes_of_owner(4 * static_cast<std::uintptr_t>(category) + 1);
}
} // namespace Zub::Compiler::RegExpr
