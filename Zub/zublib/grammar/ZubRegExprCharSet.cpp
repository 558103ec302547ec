// Alphabets, category sets, complements and case variants over CharSet ranges.
#include "Zub/zublib/grammar/ZubRegExprCharSet.h"

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/grammar/ZubRegExprInternal.h"
#include "Zub/zublib/text/ZubUnicode.h"

#include <algorithm>
#include <mutex>

namespace Zub::Compiler::RegExpr
{
namespace
{
using Values = ZubNumericSet<unsigned>;

// Adds the universe of the alphabet to `values`.
void add_universe(Values& values, std::int32_t alphabet)
{
    // Bounds are inclusive. The Unicode universe has two ranges because the surrogates 0xD800 to
    // 0xDFFF are left out. An alphabet not listed adds nothing.
    switch (alphabet)
    {
    case k_alphabet_full:
        values.add(0, 0xFFFFFFFFu);
        break;
    case k_alphabet_unicode:
        values.add(0, 0xD7FF);
        values.add(0xE000, 0x10FFFF);
        break;
    case k_alphabet_7bits:
        values.add(0, 127);
        break;
    case k_alphabet_8bits:
        values.add(0, 255);
        break;
    default:
        break;
    }
}

// a becomes a ∩ b, on ranges: a − (a − b).
void intersect(Values& a, const Values& b)
{
    // With a = 1 to 5 and b = 4 to 9, outside is 1 to 3, and removing it leaves 4 to 5.
    Values outside(a);
    outside -= b;
    a -= outside;
}

// Adds to `out` every value of `part` lying in a row of the case table, moved by the row's
// delta. Rows and intervals are both sorted, so one merge walk serves.
void map_through_case_table(const Values& part, const ZubUnicode::CaseRange* rows,
                            std::uint32_t row_count, Values& out)
{
    auto interval = part.Begin();
    std::uint32_t r = 0;
    while (!interval.IsEnd() && r < row_count)
    {
        const std::uint32_t row_first = static_cast<std::uint32_t>(rows[r].first);
        // The row's end is exclusive while intervals are inclusive, hence the -1.
        const std::uint32_t row_last = static_cast<std::uint32_t>(rows[r].end) - 1;
        const unsigned first = std::max(interval.First(), row_first);
        const unsigned last = std::min(interval.Last(), row_last);
        if (first <= last)
        {
            // Deltas can be negative, so the addition is done modulo 2^32: a delta of -32 moves 97
            // to 65. Both ends get the same shift, so a clipped interval stays one interval.
            const std::uint32_t delta = static_cast<std::uint32_t>(rows[r].delta);
            out.add(first + delta, last + delta);
        }
        // Advances whichever ends first, because the other may still overlap what comes next. An
        // interval spanning several rows is thus mapped piece by piece with each row's delta.
        if (interval.Last() < row_last)
            ++interval;
        else
            ++r;
    }
}
} // namespace

// The result is 64 bits wide because the full alphabet has 2^32 values, one more than 32 bits can
// hold. An alphabet not listed has size 0.
std::uint64_t alphabet_size(std::int32_t alphabet)
{
    switch (alphabet)
    {
    case k_alphabet_full:
        return 0x100000000ull;
    case k_alphabet_unicode:
        // The surrogates are taken off the 0x110000 code points, in agreement with add_universe.
        return 0x110000 - 0x800;
    case k_alphabet_7bits:
        return 128;
    case k_alphabet_8bits:
        return 256;
    default:
        return 0;
    }
}

// Gives the last value of the universe, not its size. The 0 for an alphabet not listed is no real
// member, so alphabet_size is what tells an empty universe.
std::uint32_t alphabet_largest(std::int32_t alphabet)
{
    switch (alphabet)
    {
    case k_alphabet_full:
        return 0xFFFFFFFFu;
    case k_alphabet_unicode:
        return 0x10FFFF;
    case k_alphabet_7bits:
        return 127;
    case k_alphabet_8bits:
        return 255;
    default:
        return 0;
    }
}

void alphabet_universe(CharSet& set, std::int32_t alphabet)
{
    detail::out_of_memory_as_error("in RegExpr::alphabet_universe",
                                   [&]
                                   {
                                       Values universe;
                                       add_universe(universe, alphabet);
                                       universe.MoveTo(set.values);
                                   });
}

// Without an alphabet the set is left as it is, which lets the constructors below call this
// unconditionally. Otherwise values outside the universe drop out: in the 7-bit alphabet, 0 to 9
// plus 200 becomes 10 to 127.
void complement_in_alphabet(CharSet& set, std::int32_t alphabet)
{
    if (alphabet == k_alphabet_none)
        return;
    detail::out_of_memory_as_error("in RegExpr::complement_in_alphabet",
                                   [&]
                                   {
                                       Values complement;
                                       add_universe(complement, alphabet);
                                       complement -= set.values;
                                       complement.MoveTo(set.values);
                                   });
}

// Builds a category's set on first request and hands the same object to later callers, so it must
// not be modified. A category out of range gives null.
const CharSet* category_charset(int category)
{
    if (category < 0 || category >= k_category_count)
        return nullptr;
    static CharSet* sets[k_category_count];
    static std::once_flag built[k_category_count];
    // One flag per category, so concurrent first calls build a set once and the others wait until
    // its pointer is stored.
    std::call_once(built[category],
                   [category]
                   {
                       // Kept for the life of the process, never released.
                       CharSet* set = new CharSet;
                       set->add_ref();
                       std::uint32_t pairs = 0;
                       const std::uint32_t* bounds = ZubUnicode::get_category_ranges(category, &pairs);
                       for (std::uint32_t i = 0; bounds && i < pairs; ++i)
                       {
                           // Pairs are half-open and add takes inclusive bounds: 65, 91 adds 65 to
                           // 90. An empty pair is skipped because subtracting 1 would put its last
                           // value before its first.
                           if (bounds[2 * i] < bounds[2 * i + 1])
                               set->values.add(bounds[2 * i], bounds[2 * i + 1] - 1);
                       }
                       sets[category] = set;
                   });
    return sets[category];
}

// Folds the flagged categories into the explicit values, creating the set if there is none, and
// changes terminals in place.
void charset_from_terminals(STerminalSet& terminals, std::int32_t alphabet)
{
    detail::out_of_memory_as_error("in RegExpr::charset_from_terminals",
                                   [&]
                                   {
                                       if (!terminals.set)
                                           terminals.set = new CharSet;
                                       for (int k = 0; k < k_category_count; ++k)
                                       {
                                           if (terminals.categories[k])
                                               terminals.set->values |= category_charset(k)->values;
                                       }
                                   });
    // Applied after the union, so with an alphabet the result excludes both the listed values and
    // the flagged categories. It stands outside the block above because it converts memory
    // failures itself, under its own name.
    complement_in_alphabet(*terminals.set, alphabet);
}

CharSetPtr charset_from_text(const ZubDescStr& text, std::int32_t alphabet)
{
    CharSetPtr result = detail::out_of_memory_as_error(
        "in RegExpr::charset_from_text",
        [&]
        {
            CharSetPtr set(new CharSet);
            // The loop compares byte positions, while the iterator yields characters. Empty text
            // gives an empty set, whose complement is the whole universe.
            const std::uint32_t end = static_cast<std::uint32_t>(text.get_byte_length());
            for (ZubDescStr::Iterator it(text); it.get_byte_position() < end; ++it)
                set->values.add(*it, *it);
            return set;
        });
    complement_in_alphabet(*result, alphabet);
    return result;
}

CharSetPtr charset_from_range(std::uint32_t start, std::uint64_t length, std::int32_t alphabet)
{
    CharSetPtr result = detail::out_of_memory_as_error(
        "in RegExpr::charset_from_range",
        [&]
        {
            CharSetPtr set(new CharSet);
            if (length != 0)
            {
                // The sum is made in 64 bits and cut at the largest 32-bit value: start 0xFFFFFFF0
                // with length 0x20 ends at 0xFFFFFFFF instead of wrapping to a small number.
                // Length 0 is handled apart, having no last value.
                const std::uint64_t last =
                    std::min<std::uint64_t>(std::uint64_t(start) + length - 1, 0xFFFFFFFFu);
                set->values.add(start, static_cast<unsigned>(last));
            }
            return set;
        });
    complement_in_alphabet(*result, alphabet);
    return result;
}

// Makes a terminal set ignore case. The upper, lower and title categories are switched on together
// if one of them is, and explicit values gain their counterparts from the case tables.
void add_case_variants(STerminalSet& terminals)
{
    bool* flags = terminals.categories;
    if (flags[kZubCatLu] || flags[kZubCatLl] || flags[kZubCatLt])
        flags[kZubCatLu] = flags[kZubCatLl] = flags[kZubCatLt] = true;
    if (!terminals.set)
        return;
    static constexpr int k_order[3] = {kZubCatLu, kZubCatLt, kZubCatLl};
    detail::out_of_memory_as_error(
        "in RegExpr::add_case_variants",
        [&]
        {
            // Variants are collected apart, so the set stays unchanged while it is being read and
            // a variant just found is not mapped again in a later round.
            Values added;
            for (int source : k_order)
            {
                // Narrows the values to one source category, since the tables are chosen by source
                // and target category. intersect changes its first argument, hence the copy.
                Values part(terminals.set->values);
                intersect(part, category_charset(source)->values);
                if (part.IsEmpty())
                    continue;
                for (int target : k_order)
                {
                    std::uint32_t rows = 0;
                    const ZubUnicode::CaseRange* table = ZubUnicode::get_case_ranges(source, target, &rows);
                    if (table)
                        map_through_case_table(part, table, rows, added);
                }
            }
            // A union, so the original characters stay beside their variants.
            terminals.set->values |= added;
        });
}
} // namespace Zub::Compiler::RegExpr
