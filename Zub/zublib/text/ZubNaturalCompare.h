// Natural comparison of strings ("a9" before "a10") and the string orderings built on it.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

namespace Zub::StringTools
{
// The settings of `natural_compare` and the ordering of lists of strings by it:
// operator() gives natural_compare (*this, a, b, mode, prefix != 0): negative when a sorts
// before b. Not a strict weak ordering (digit runs are read as doubles, so long runs lose
// precision, and equal numbers fall back to their characters): sort with the library's sorts
// (ZubSort.h, CZUBList::Sort), which stay inside the array whatever the comparator answers, not
// with std::sort.
struct MixedNumbersComparator
{
    // Bit 0: runs of decimal digits compare by their numeric value.
    std::uint8_t numbers = 1;
    // Comparison mode passed to natural_compare.
    std::int32_t mode = 0;
    // Non-zero: a first string that goes on after the second compares equal.
    std::uint8_t prefix = 0;

    constexpr MixedNumbersComparator() = default;
    constexpr MixedNumbersComparator(bool numeric, std::int32_t comparison_mode,
                                     bool prefix_match = false)
        : numbers(numeric ? 1 : 0), mode(comparison_mode), prefix(prefix_match ? 1 : 0)
    {
    }

    int operator()(const ZubDescStr& a, const ZubDescStr& b) const;
};

// -1, 0 or 1. A string that reads as a signed 64-bit decimal number (ZubDescStr::to_int64)
// sorts before one that does not; two numbers compare by value; two other strings by
// ZubDescStr::compare with mode 0.
struct Int64StrComparator
{
    int operator()(const ZubDescStr& a, const ZubDescStr& b) const;
};
} // namespace Zub::StringTools

// -1, 0 or 1 as `first` sorts before, with or after `second`, character by character.
// `mode`: 0 exact, 1 case-insensitive, 2 case- and accent-insensitive, 3 the platform's
// file-name mode (others exact); characters are mapped only where they differ. With bit 0
// of `options.numbers`, where the texts differ at a decimal digit (general category Nd) in
// both, or at a digit in one just after digits they share, the whole digit runs (from the
// first shared digit) are read as numbers and a smaller number sorts first; equal numbers
// fall back to the characters. A first string that is longer gives 1, or 0 with `prefix`; a shorter
// one gives -1. Texts whose encodings do not share code points are compared as UTF-16 LE copies
// (each non-Unicode text converted). `match_length` (optional) receives the code units of `first`
// walked before the decision. Throws ZubError 1003 when a match length is asked and `first` would
// need conversion, and conversion errors (1000 or more). Invalid sequences compare as one character
// above every valid code point. Threads: works on its arguments only.
int natural_compare(const Zub::StringTools::MixedNumbersComparator& options,
                    const ZubDescStr& first, const ZubDescStr& second, int mode = 0,
                    bool prefix = false, std::uint64_t* match_length = nullptr);
