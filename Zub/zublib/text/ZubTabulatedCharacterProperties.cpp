// Character properties read from the generated character rows, and the shared instances.
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"

#include "Zub/zublib/core/ZubError.h"

#include <iterator>

namespace
{
#include "Zub/zublib/text/ZubCharacterTable.inc"

// The Unicode index function reports misses as this row (0x81, a control).
constexpr std::uint32_t kMissRow = 129;
// Rows above 0xFF stop below this code point; larger code points miss at once.
constexpr std::uint32_t kRowLimit = 0x10450;

static_assert(std::size(kWindows1252Rows) == 256);
static_assert(kUnicodeRows[kMissRow].code_point == kMissRow);
static_assert(kUnicodeRows[255].code_point == 255); // rows are sorted: 0..255 are direct

// Context of the Unicode index function: whether a miss throws.
struct UnicodeIndexContext
{
    bool throw_on_miss;
};
constexpr UnicodeIndexContext kNoThrowOnMiss{false};

// Binary search by code point; a miss, or a hit on the miss row, reports the miss row.
// Throws ZubError 1002 on a miss unless the context says not to (a null context throws).
// Rows 0..255 hold the values 0..255, so those are indexed directly.
std::uint32_t unicode_index(std::uint32_t code_point, bool* not_found, const void* context)
{
    if (code_point < 256 && code_point != kMissRow)
    {
        *not_found = false;
        return code_point;
    }
    if (code_point >= 256 && code_point < kRowLimit)
    {
        std::uint32_t low = 256;
        std::uint32_t high = static_cast<std::uint32_t>(std::size(kUnicodeRows));
        while (low < high)
        {
            const std::uint32_t middle = (low + high) / 2;
            const std::uint32_t found = kUnicodeRows[middle].code_point;
            if (found == code_point)
            {
                *not_found = false;
                return middle;
            }
            if (found < code_point)
                low = middle + 1;
            else
                high = middle;
        }
    }
    *not_found = true;
    const auto* settings = static_cast<const UnicodeIndexContext*>(context);
    if (settings == nullptr || settings->throw_on_miss)
        throw ZubError(1002, "Character not recognized in ZubUnicode");
    return kMissRow;
}

// Single-byte sets: the code point is the row index.
std::uint32_t identity_index(std::uint32_t code_point, bool* not_found, const void*)
{
    *not_found = false;
    return code_point;
}

// The property-less set: every character shares row 0.
std::uint32_t first_row_index(std::uint32_t, bool* not_found, const void*)
{
    *not_found = false;
    return 0;
}

constexpr SCharDesc kPropertylessRows[] = {
    {0, std::uint16_t(29u << SCharDesc::kCategoryShift), 0, 0, 0}, // So, kind 0
};

constexpr std::uint32_t apply_delta(std::uint32_t code_point, std::int32_t delta)
{
    return code_point + static_cast<std::uint32_t>(delta);
}

constinit const ZubTabulatedCharacterProperties s_unicode_properties{
    kUnicodeRows, static_cast<std::uint32_t>(std::size(kUnicodeRows)), &unicode_index,
    &kNoThrowOnMiss};
// Only the 256 byte values have rows: rows above 0xFF are unrelated Unicode letters.
constinit const ZubTabulatedCharacterProperties s_windows_1252_properties{kWindows1252Rows, 256,
                                                                          &identity_index, nullptr};
// Rows 0..127 are the same in both tables.
constinit const ZubTabulatedCharacterProperties s_us_ascii_properties{kUnicodeRows, 128,
                                                                      &identity_index, nullptr};
constinit const ZubTabulatedCharacterProperties s_propertyless_properties{
    kPropertylessRows, 1, &first_row_index, nullptr};
} // namespace

const ZubTabulatedCharacterProperties* zub_unicode_properties()
{
    return &s_unicode_properties;
}

const ZubTabulatedCharacterProperties* zub_windows_1252_properties()
{
    return &s_windows_1252_properties;
}

const ZubTabulatedCharacterProperties* zub_us_ascii_properties()
{
    return &s_us_ascii_properties;
}

const ZubTabulatedCharacterProperties* zub_propertyless_properties()
{
    return &s_propertyless_properties;
}

const SCharDesc* ZubTabulatedCharacterProperties::find_row(std::uint32_t code_point) const
{
    bool not_found = true;
    const std::uint32_t index = m_index_function(code_point, &not_found, m_context);
    if (not_found || index >= m_row_count)
        return nullptr;
    return &m_rows[index];
}

bool ZubTabulatedCharacterProperties::is_upper(std::uint32_t code_point) const
{
    const SCharDesc* row = find_row(code_point);
    return row != nullptr && row->upper_delta == 0;
}

bool ZubTabulatedCharacterProperties::is_lower(std::uint32_t code_point) const
{
    const SCharDesc* row = find_row(code_point);
    return row != nullptr && row->lower_delta == 0;
}

std::uint32_t ZubTabulatedCharacterProperties::to_lower(std::uint32_t code_point) const
{
    const SCharDesc* row = find_row(code_point);
    return row != nullptr ? apply_delta(code_point, row->lower_delta) : code_point;
}

std::uint32_t ZubTabulatedCharacterProperties::to_upper(std::uint32_t code_point) const
{
    const SCharDesc* row = find_row(code_point);
    return row != nullptr ? apply_delta(code_point, row->upper_delta) : code_point;
}

std::uint32_t ZubTabulatedCharacterProperties::title_case(std::uint32_t) const
{
    throw ZubError(1002, "in ZubTabulatedCharacterProperties::title_case");
}

std::uint32_t ZubTabulatedCharacterProperties::approximate(std::uint32_t code_point) const
{
    const SCharDesc* row = find_row(code_point);
    return row != nullptr ? apply_delta(code_point, row->approximation_delta) : code_point;
}

std::uint32_t ZubTabulatedCharacterProperties::to_lower_approximated(std::uint32_t code_point) const
{
    return to_lower(approximate(code_point));
}
