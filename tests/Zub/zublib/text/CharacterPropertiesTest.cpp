// Case mapping and approximation through the shared character-property instances.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTabulatedCharacterProperties.h"
#include "tests/support/Utf8Text.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
enum class Op
{
    to_lower,
    to_upper,
    approximate,
    to_lower_approximated
};

std::uint32_t apply(const IZubCharacterProperties& p, Op op, std::uint32_t c)
{
    switch (op)
    {
    case Op::to_lower:
        return p.to_lower(c);
    case Op::to_upper:
        return p.to_upper(c);
    case Op::approximate:
        return p.approximate(c);
    case Op::to_lower_approximated:
        return p.to_lower_approximated(c);
    }
    return 0;
}

struct MappingCase
{
    const char* instance;
    Op op;
    std::uint32_t in;
    std::uint32_t out;
};

const IZubCharacterProperties& instance(const std::string& name)
{
    if (name == "unicode")
        return *zub_unicode_properties();
    if (name == "1252")
        return *zub_windows_1252_properties();
    if (name == "ascii")
        return *zub_us_ascii_properties();
    return *zub_propertyless_properties();
}
} // namespace

TEST(CharacterProperties, Mappings)
{
    const MappingCase cases[] = {
        // Latin-1 rows are shared by Unicode and 1252; US-ASCII stops at 0x7F.
        {"unicode", Op::to_upper, 0xE9, 0xC9},
        {"1252", Op::to_upper, 0xE9, 0xC9},
        {"ascii", Op::to_upper, 0xE9, 0xE9},
        {"ascii", Op::to_upper, 0x61, 0x41},
        {"ascii", Op::to_lower, 0x5A, 0x7A},
        {"unicode", Op::approximate, 0xC9, 0x45},
        {"1252", Op::approximate, 0xC9, 0x45},
        {"unicode", Op::approximate, 0x130, 0x49},
        {"unicode", Op::approximate, 0x178, 0x59},
        {"unicode", Op::approximate, 0x1D5, 0x55}, // U with diaeresis and macron
        {"unicode", Op::approximate, 0x41, 0x41},
        {"unicode", Op::approximate, 0xD8, 0xD8}, // no canonical decomposition
        {"unicode", Op::to_lower_approximated, 0xC9, 0x65},
        {"unicode", Op::to_lower_approximated, 0x1EA0, 0x61},
        {"1252", Op::to_lower_approximated, 0x8A, 0x73},
        // Greek and title-case letters.
        {"unicode", Op::to_lower, 0x3A3, 0x3C3},
        {"unicode", Op::to_upper, 0x3C2, 0x3A3},
        {"unicode", Op::to_lower, 0x1C5, 0x1C5}, // title case: no row
        {"unicode", Op::to_lower, 0x1C4, 0x1C6},
        {"unicode", Op::to_upper, 0x1C6, 0x1C4},
        // Unicode text: 0x80..0x9F are C1 controls, and y with diaeresis pairs with U+0178.
        {"unicode", Op::to_upper, 0xFF, 0x178},
        {"unicode", Op::to_lower, 0x178, 0xFF},
        {"unicode", Op::to_upper, 0x9F, 0x9F},
        {"unicode", Op::to_lower, 0x8A, 0x8A},
        {"unicode", Op::approximate, 0x8A, 0x8A},
        // Windows-1252 text keeps its own letters at 0x80..0x9F.
        {"1252", Op::to_upper, 0xFF, 0x9F},
        {"1252", Op::to_lower, 0x9F, 0xFF},
        {"1252", Op::to_lower, 0x8A, 0x9A},
        {"1252", Op::to_upper, 0x9C, 0x8C},
        {"1252", Op::approximate, 0x9F, 0x59},
        {"1252", Op::to_upper, 0xB5, 0xB5}, // Greek capital mu is not a 1252 byte
        {"unicode", Op::to_upper, 0xB5, 0x39C},
        {"1252", Op::to_upper, 0x83, 0x83},
        // Beyond the rows of a single-byte set nothing maps.
        {"1252", Op::to_lower, 0x100, 0x100},
        {"1252", Op::to_lower, 0x178, 0x178},
        // The widest case pair and the last block with rows.
        {"unicode", Op::to_upper, 0x1D79, 0xA77D},
        {"unicode", Op::to_lower, 0xA77D, 0x1D79},
        {"unicode", Op::to_lower, 0x10400, 0x10428},
        {"unicode", Op::to_upper, 0x1044F, 0x10427},
        // Misses: ideographs, characters past the table, row 129 found by search.
        {"unicode", Op::to_upper, 0x4E00, 0x4E00},
        {"unicode", Op::to_lower, 0x10450, 0x10450},
        {"unicode", Op::to_lower, 0x10FFFF, 0x10FFFF},
        {"unicode", Op::to_lower, 0xFFFFFFFF, 0xFFFFFFFF},
        {"unicode", Op::to_lower, 0x81, 0x81},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(instance(c.instance), c.op, c.in), c.out)
            << c.instance << " op " << int(c.op) << " of 0x" << std::hex << c.in;
}

TEST(CharacterProperties, UpperAndLowerPredicates)
{
    const IZubCharacterProperties& u = *zub_unicode_properties();
    EXPECT_TRUE(u.is_upper(0x31)); // a digit equals its mappings
    EXPECT_TRUE(u.is_lower(0x31));
    EXPECT_FALSE(u.is_upper(0x61));
    EXPECT_TRUE(u.is_lower(0x61));
    EXPECT_TRUE(u.is_upper(0x41));
    EXPECT_FALSE(u.is_lower(0x41));
    EXPECT_FALSE(u.is_upper(0x4E00)); // no row
    EXPECT_FALSE(u.is_lower(0x4E00));
    EXPECT_FALSE(u.is_upper(0x81)); // the miss row never counts as a hit
    EXPECT_TRUE(u.is_upper(0x3A3));
    EXPECT_FALSE(u.is_lower(0x3A3));

    const IZubCharacterProperties& w = *zub_windows_1252_properties();
    EXPECT_TRUE(w.is_upper(0x9F));
    EXPECT_FALSE(w.is_lower(0x9F));
    EXPECT_FALSE(w.is_upper(0x100));

    const IZubCharacterProperties& a = *zub_us_ascii_properties();
    EXPECT_TRUE(a.is_upper(0x7F));
    EXPECT_FALSE(a.is_upper(0x80));
}

TEST(CharacterProperties, PropertylessSetReturnsEveryArgument)
{
    const IZubCharacterProperties& p = *zub_propertyless_properties();
    for (std::uint32_t c : {0x0u, 0x41u, 0x61u, 0xC9u, 0xFFu, 0x3A3u, 0x10FFFFu})
    {
        EXPECT_EQ(p.to_lower(c), c);
        EXPECT_EQ(p.to_upper(c), c);
        EXPECT_EQ(p.approximate(c), c);
        EXPECT_EQ(p.to_lower_approximated(c), c);
        EXPECT_TRUE(p.is_upper(c));
        EXPECT_TRUE(p.is_lower(c));
    }
}

TEST(CharacterProperties, TitleCaseAlwaysRaises1002)
{
    for (const IZubCharacterProperties* p : std::vector<const IZubCharacterProperties*>{
             zub_unicode_properties(), zub_windows_1252_properties(), zub_us_ascii_properties(),
             zub_propertyless_properties()})
    {
        ZubError::clear_thread_description();
        try
        {
            p->title_case(0x61);
            ADD_FAILURE() << "title_case returned";
        }
        catch (const ZubError& e)
        {
            EXPECT_EQ(e.code(), 1002);
            EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
                      "in ZubTabulatedCharacterProperties::title_case");
        }
    }
}

// The 1252 rows differ from the Unicode rows only at 0x80..0x9F and in mappings that leave
// the byte range; below 0x80 the US-ASCII instance agrees with both.
TEST(CharacterProperties, SingleByteRowsAgreeOutsideTheC1Block)
{
    const auto* u = zub_unicode_properties();
    const auto* w = zub_windows_1252_properties();
    const auto* a = zub_us_ascii_properties();
    for (std::uint32_t c = 0; c < 0x100; ++c)
    {
        if (c >= 0x80 && c <= 0x9F)
            continue;
        if (c != 0xFF && c != 0xB5) // their capitals are not 1252 bytes
        {
            EXPECT_EQ(u->to_upper(c), w->to_upper(c)) << std::hex << c;
        }
        EXPECT_EQ(u->to_lower(c), w->to_lower(c)) << std::hex << c;
        EXPECT_EQ(u->approximate(c), w->approximate(c)) << std::hex << c;
        if (c < 0x80)
        {
            EXPECT_EQ(a->to_upper(c), u->to_upper(c)) << std::hex << c;
            EXPECT_EQ(a->to_lower(c), u->to_lower(c)) << std::hex << c;
        }
    }
}
