// ZubTabulatedCharacterProperties: character properties read from a sorted table of
// character rows, and the shared instances for Unicode, Windows-1252, US-ASCII and the
// property-less character sets.
#pragma once

#include "Zub/zublib/text/IZubCharacterProperties.h"

#include <cstdint>

class ZubTabulatedCharacterProperties;

// The shared instances. Each is a static constant object, valid from static
// initialisation (constant-initialised, so usable from other static initialisers) to
// process end, usable from any thread, never null and not owned by the caller.
//   Unicode properties: encodings 65001 and 65563..65566.
//   Windows-1252 properties: encoding 1252 (0x80..0x9F with their 1252 meaning).
//   US-ASCII properties: 20127, 0xFFFF and every dynamically created encoding.
//   Property-less set: 42, 65567, 65568 (every mapping returns its argument).
const ZubTabulatedCharacterProperties* zub_unicode_properties();
const ZubTabulatedCharacterProperties* zub_windows_1252_properties();
const ZubTabulatedCharacterProperties* zub_us_ascii_properties();
const ZubTabulatedCharacterProperties* zub_propertyless_properties();

// One row of a character table.
struct SCharDesc
{
    // Masks of `flags`.
    static constexpr std::uint16_t kLetterKindMask = 0x0007; // bits 0..2
    static constexpr std::uint16_t kCategoryShift = 3;       // bits 3..7
    static constexpr std::uint16_t kCategoryMask = 0x00F8;

    // Letter kinds (bits 0..2 of `flags`).
    enum LetterKind : std::uint16_t
    {
        kOther = 0,
        kConsonant = 1,
        kVowel = 2,
        kPunctuation = 3,
        kWhiteSpace = 4
    };

    std::uint32_t code_point;
    // Bits 0..2 letter kind, bits 3..7 general category index (ZubUnicode.h); others 0.
    std::uint16_t flags;
    // Mappings as code point + delta; 0 when the character has no such mapping. 32-bit
    // because one old case pair (U+1D79, U+A77D) lies 35332 apart.
    std::int32_t lower_delta;
    std::int32_t upper_delta;
    std::int32_t approximation_delta;

    constexpr unsigned letter_kind() const { return flags & kLetterKindMask; }
    constexpr unsigned category() const { return (flags & kCategoryMask) >> kCategoryShift; }
};

// Character properties looked up in a table of SCharDesc rows. The index function turns
// a code point into a row index; a character "has a row" when the function reports no
// miss and the index is below the row count. Constant after construction; every
// operation may run on any thread.
class ZubTabulatedCharacterProperties final : public IZubCharacterProperties
{
public:
    // Returns the row index of `code_point`. Sets *not_found (never null) to true on a
    // miss, false otherwise; may throw ZubError when `context` asks it to.
    using IndexFunction = std::uint32_t (*)(std::uint32_t code_point, bool* not_found,
                                            const void* context);

    // `rows` (not owned, must outlive the object) holds `row_count` rows.
    constexpr ZubTabulatedCharacterProperties(const SCharDesc* rows, std::uint32_t row_count,
                                              IndexFunction index_function, const void* context)
        : m_rows(rows), m_row_count(row_count), m_index_function(index_function), m_context(context)
    {
    }

    bool is_upper(std::uint32_t code_point) const override;
    bool is_lower(std::uint32_t code_point) const override;
    std::uint32_t to_lower(std::uint32_t code_point) const override;
    std::uint32_t to_upper(std::uint32_t code_point) const override;
    // Throws ZubError 1002 "in ZubTabulatedCharacterProperties::title_case".
    std::uint32_t title_case(std::uint32_t code_point) const override;
    std::uint32_t approximate(std::uint32_t code_point) const override;
    std::uint32_t to_lower_approximated(std::uint32_t code_point) const override;

    // The row of `code_point`, or null when it has none. Throws only when the index
    // function does.
    const SCharDesc* find_row(std::uint32_t code_point) const;

    const SCharDesc* rows() const { return m_rows; }
    std::uint32_t row_count() const { return m_row_count; }

private:
    const SCharDesc* m_rows;
    std::uint32_t m_row_count;
    IndexFunction m_index_function;
    const void* m_context;
};
