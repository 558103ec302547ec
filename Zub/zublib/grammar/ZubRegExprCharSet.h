// Zub::Compiler::RegExpr character sets: shared code-point sets (CharSet), sets of terminals
// (a CharSet plus Unicode general-category flags), the alphabets that bound them, and the
// set operations the regular-expression builders use.
#pragma once

#include "Zub/zublib/core/ZubNumericSet.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>

class ZubDescStr;

namespace Zub::Compiler::RegExpr
{
// A shared set of code points (closed intervals of unsigned 32-bit values). Reference
// counted (atomically); the values are written only while one thread builds the set.
class CharSet : public ZubRefCounted
{
public:
    ZubNumericSet<unsigned> values;
};

using CharSetPtr = ZubSmartPtr<CharSet>;

// Number of Unicode general categories a set of terminals can flag (indexes 0 Lu .. 29 So,
// the order of EZubUnicodeCategory).
inline constexpr int k_category_count = 30;

// A set of terminals: code points in `set` (may be null: no code point) and the Unicode
// general categories whose flag is set.
struct STerminalSet
{
    CharSetPtr set;
    bool categories[k_category_count] = {};
};

// Alphabets, stored and passed as signed 32-bit values: 0 "none" (no code point), 1 "full"
// (every 32-bit value), 2 "unicode" (0..0xD7FF and 0xE000..0x10FFFF), 3 "7bits" (0..127),
// 4 "8bits" (0..255). Any other value behaves as an alphabet with an empty universe.
enum EAlphabet : std::int32_t
{
    k_alphabet_none = 0,
    k_alphabet_full = 1,
    k_alphabet_unicode = 2,
    k_alphabet_7bits = 3,
    k_alphabet_8bits = 4
};

// Number of code points of the alphabet (0, 2^32, 1112064, 128, 256; 0 for other values).
std::uint64_t alphabet_size(std::int32_t alphabet);
// Largest code point of the alphabet (0, 0xFFFFFFFF, 0x10FFFF, 127, 255; 0 for others).
std::uint32_t alphabet_largest(std::int32_t alphabet);
// Replaces the set's values by the alphabet's universe (empty for 0 and unknown values).
void alphabet_universe(CharSet& set, std::int32_t alphabet);
// Unless the alphabet is 0, the set becomes the alphabet's universe minus its former values.
void complement_in_alphabet(CharSet& set, std::int32_t alphabet);

// The terminal set's own CharSet (created empty when absent) gains the ranges of every
// flagged category, then complement_in_alphabet is applied to it. Category sets come from
// the landed Unicode tables (16 Cn has none) and are built once per process on first use.
void charset_from_terminals(STerminalSet& terminals, std::int32_t alphabet);
// A new set of the text's code points, then complement_in_alphabet. Throws what walking the
// text throws (1038 for an encoding without a decoder).
CharSetPtr charset_from_text(const ZubDescStr& text, std::int32_t alphabet);
// A new set of the code points start .. start + length - 1 (none for length 0; the range
// stops at 0xFFFFFFFF), then complement_in_alphabet.
CharSetPtr charset_from_range(std::uint32_t start, std::uint64_t length, std::int32_t alphabet);

// Adds case variants: a flag of Lu, Ll or Lt sets all three; then each part of the CharSet
// lying in Lu, Lt or Ll is mapped through the case tables to the other two of them, and the
// results (taken from the original set: one round) are united into the CharSet.
void add_case_variants(STerminalSet& terminals);

// The cached set of a category's code points (0..29), shared; null for other indexes. Safe
// from any thread.
const CharSet* category_charset(int category);

// Every operation works on ranges, never value by value; memory exhaustion in the numeric
// set leaves them as ZubError 1024.
} // namespace Zub::Compiler::RegExpr
