// General categories, mirroring, width and the fixed Unicode range tables.
#include "Zub/zublib/text/ZubUnicode.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"

#include <algorithm>
#include <iterator>

// clang-format off
const char* const unicode_category_names[31] = {
    "Lu", "Ll", "Lt", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co",
    "Cn", "Lm", "Lo", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "unknown"};
// clang-format on

namespace
{
struct MirrorPair
{
    std::uint16_t member;
    std::uint16_t partner;
};

#include "Zub/zublib/text/ZubUnicodeTables.inc"

struct RangeTable
{
    const std::uint32_t* bounds;
    std::uint32_t pair_count;
};

template <std::size_t N>
constexpr RangeTable range_table(const std::uint32_t (&bounds)[N])
{
    static_assert(N % 2 == 0, "ranges come in [start, end) pairs");
    return {bounds, static_cast<std::uint32_t>(N / 2)};
}

// By category index; Cn (16) has no table.
constexpr RangeTable kCategoryRanges[30] = {
    range_table(kRangesLu), range_table(kRangesLl), range_table(kRangesLt), range_table(kRangesMn),
    range_table(kRangesMc), range_table(kRangesMe), range_table(kRangesNd), range_table(kRangesNl),
    range_table(kRangesNo), range_table(kRangesZs), range_table(kRangesZl), range_table(kRangesZp),
    range_table(kRangesCc), range_table(kRangesCf), range_table(kRangesCs), range_table(kRangesCo),
    RangeTable{nullptr, 0}, range_table(kRangesLm), range_table(kRangesLo), range_table(kRangesPc),
    range_table(kRangesPd), range_table(kRangesPs), range_table(kRangesPe), range_table(kRangesPi),
    range_table(kRangesPf), range_table(kRangesPo), range_table(kRangesSm), range_table(kRangesSc),
    range_table(kRangesSk), range_table(kRangesSo)};

struct CaseTable
{
    const ZubUnicode::CaseRange* rows;
    std::uint32_t row_count;
};

template <std::size_t N>
constexpr CaseTable case_table(const ZubUnicode::CaseRange (&rows)[N])
{
    return {rows, static_cast<std::uint32_t>(N)};
}

// By [source][target] among Lu (0), Ll (1), Lt (2).
constexpr CaseTable kCaseTables[3][3] = {
    {{nullptr, 0}, case_table(kCaseLuToLl), case_table(kCaseLuToLt)},
    {case_table(kCaseLlToLu), {nullptr, 0}, case_table(kCaseLlToLt)},
    {case_table(kCaseLtToLu), case_table(kCaseLtToLl), {nullptr, 0}}};

[[noreturn]] void throw_not_recognized()
{
    throw ZubError(1002, "Character not recognized in ZubUnicode");
}
} // namespace

int ZubUnicode::get_general_category(std::uint32_t code_point, const int* default_value)
{
    if (const SCharDesc* row = zub_unicode_properties()->find_row(code_point))
        return static_cast<int>(row->category());
    if (default_value == nullptr)
        throw_not_recognized();
    return *default_value;
}

int ZubUnicode::get_letter_kind(std::uint32_t code_point, const int* default_value)
{
    if (const SCharDesc* row = zub_unicode_properties()->find_row(code_point))
        return static_cast<int>(row->letter_kind());
    if (default_value == nullptr)
        throw_not_recognized();
    return *default_value;
}

bool ZubUnicode::is_numeric(std::uint32_t code_point)
{
    const int unknown = kZubCatUnknown;
    return get_general_category(code_point, &unknown) == kZubCatNd;
}

std::uint32_t ZubUnicode::get_mirrored(std::uint32_t code_point)
{
    if (code_point >= 0x10000)
        return code_point;
    const auto found = std::lower_bound(
        std::begin(kMirrorPartners), std::end(kMirrorPartners), code_point,
        [](const MirrorPair& pair, std::uint32_t value) { return pair.member < value; });
    if (found != std::end(kMirrorPartners) && found->member == code_point)
        return found->partner;
    return code_point;
}

bool ZubUnicode::is_wide(std::uint32_t code_point)
{
    return (code_point >= 0x2E00 && code_point <= 0xA4FF) ||
           (code_point >= 0xAC00 && code_point <= 0xD7AF) ||
           (code_point >= 0xF900 && code_point <= 0xFAFF) ||
           (code_point >= 0xFE30 && code_point <= 0xFE4F) ||
           (code_point >= 0xFF60 && code_point <= 0xFFDF);
}

const std::uint32_t* ZubUnicode::get_category_ranges(int category, std::uint32_t* pair_count)
{
    const RangeTable table =
        category >= 0 && category < 30 ? kCategoryRanges[category] : RangeTable{nullptr, 0};
    if (pair_count != nullptr)
        *pair_count = table.pair_count;
    return table.bounds;
}

bool ZubUnicode::is_in_category(int category, std::uint32_t code_point)
{
    std::uint32_t pair_count = 0;
    const std::uint32_t* bounds = get_category_ranges(category, &pair_count);
    if (bounds == nullptr)
        return false;
    // The number of bounds at or below the code point is odd exactly inside a pair.
    const std::uint32_t* end = bounds + 2 * pair_count;
    return (std::upper_bound(bounds, end, code_point) - bounds) % 2 == 1;
}

const ZubUnicode::CaseRange* ZubUnicode::get_case_ranges(int source, int target,
                                                         std::uint32_t* row_count)
{
    CaseTable table{nullptr, 0};
    if (source >= 0 && source < 3 && target >= 0 && target < 3)
        table = kCaseTables[source][target];
    if (row_count != nullptr)
        *row_count = table.row_count;
    return table.rows;
}

std::uint32_t ZubUnicode::to_lower(std::uint32_t code_point)
{
    return zub_unicode_properties()->to_lower(code_point);
}

std::uint32_t ZubUnicode::to_upper(std::uint32_t code_point)
{
    return zub_unicode_properties()->to_upper(code_point);
}

std::uint32_t ZubUnicode::approximate(std::uint32_t code_point)
{
    return zub_unicode_properties()->approximate(code_point);
}

std::uint32_t ZubUnicode::to_lower_approximated(std::uint32_t code_point)
{
    return zub_unicode_properties()->to_lower_approximated(code_point);
}
