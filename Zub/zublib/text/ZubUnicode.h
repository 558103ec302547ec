// ZubUnicode: general categories, letter kinds, mirroring, width and the fixed category
// and case-conversion range tables of Unicode characters.
#pragma once

#include <cstdint>

// General category indices, the order used by every table here: 0 Lu, 1 Ll, 2 Lt, 3 Mn,
// 4 Mc, 5 Me, 6 Nd, 7 Nl, 8 No, 9 Zs, 10 Zl, 11 Zp, 12 Cc, 13 Cf, 14 Cs, 15 Co, 16 Cn,
// 17 Lm, 18 Lo, 19 Pc, 20 Pd, 21 Ps, 22 Pe, 23 Pi, 24 Pf, 25 Po, 26 Sm, 27 Sc, 28 Sk,
// 29 So; 30 means "not in the table".
enum EZubUnicodeCategory : int
{
    kZubCatLu = 0,
    kZubCatLl = 1,
    kZubCatLt = 2,
    kZubCatMn = 3,
    kZubCatMc = 4,
    kZubCatMe = 5,
    kZubCatNd = 6,
    kZubCatNl = 7,
    kZubCatNo = 8,
    kZubCatZs = 9,
    kZubCatZl = 10,
    kZubCatZp = 11,
    kZubCatCc = 12,
    kZubCatCf = 13,
    kZubCatCs = 14,
    kZubCatCo = 15,
    kZubCatCn = 16,
    kZubCatLm = 17,
    kZubCatLo = 18,
    kZubCatPc = 19,
    kZubCatPd = 20,
    kZubCatPs = 21,
    kZubCatPe = 22,
    kZubCatPi = 23,
    kZubCatPf = 24,
    kZubCatPo = 25,
    kZubCatSm = 26,
    kZubCatSc = 27,
    kZubCatSk = 28,
    kZubCatSo = 29,
    kZubCatUnknown = 30
};

// The 31 category names by index: "Lu", "Ll", ... "So", then "unknown" for 30. Static
// UTF-8 (ASCII) literals.
extern const char* const unicode_category_names[31];

// Static operations over the Unicode character properties and the fixed tables generated
// from the Unicode Character Database (characters of Unicode 5.1). Everything is constant
// and may be used from any thread.
class ZubUnicode
{
public:
    // One row of a case-conversion table: a character of the source category in
    // [first, end) maps to character + delta in the target category.
    struct CaseRange
    {
        std::int32_t first;
        std::int32_t end;
        std::int32_t delta;
    };

    // The category index of the character's row (only characters with a row, see
    // ZubTabulatedCharacterProperties.h, are known). Without a row: *default_value when
    // given, else throws ZubError 1002 "Character not recognized in ZubUnicode".
    static int get_general_category(std::uint32_t code_point, const int* default_value = nullptr);
    // The letter kind of the character's row (SCharDesc::LetterKind), with the same
    // handling of a character without a row.
    static int get_letter_kind(std::uint32_t code_point, const int* default_value = nullptr);
    // True only for characters whose row says Nd: the digits 0..9.
    static bool is_numeric(std::uint32_t code_point);
    // The other member of the character's mirroring pair ('(' for ')'); the character
    // itself when it has none or is 0x10000 or above.
    static std::uint32_t get_mirrored(std::uint32_t code_point);
    // True inside 0x2E00..0xA4FF, 0xAC00..0xD7AF, 0xF900..0xFAFF, 0xFE30..0xFE4F and
    // 0xFF60..0xFFDF (bounds included).
    static bool is_wide(std::uint32_t code_point);

    // The sorted code points of `category` forming [start, end) pairs; *pair_count (may
    // be null) receives the number of pairs. Null and 0 for 16 (Cn) and indices outside
    // 0..29. The array is static.
    static const std::uint32_t* get_category_ranges(int category, std::uint32_t* pair_count);
    // True when the character lies in one of the category's ranges; false for 16 (Cn)
    // and indices outside 0..29.
    static bool is_in_category(int category, std::uint32_t code_point);
    // The case-conversion table from `source` to `target` (each 0 Lu, 1 Ll or 2 Lt) and
    // its row count in *row_count (may be null); null and 0 for any other pair. Lu->Ll
    // and Lt->Ll use the lower-case mapping, Ll->Lu and Lt->Lu the upper-case mapping,
    // Lu->Lt and Ll->Lt the title-case mapping. Rows are sorted and do not overlap.
    static const CaseRange* get_case_ranges(int source, int target, std::uint32_t* row_count);

    // The operations of the Unicode character properties as plain functions.
    static std::uint32_t to_lower(std::uint32_t code_point);
    static std::uint32_t to_upper(std::uint32_t code_point);
    static std::uint32_t approximate(std::uint32_t code_point);
    static std::uint32_t to_lower_approximated(std::uint32_t code_point);
};
