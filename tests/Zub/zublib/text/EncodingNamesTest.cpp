// Encoding names and descriptions: lookup by name in any case and text encoding, canonical
// names, aliases and descriptions.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubEncodingNames.h"
#include "Zub/zublib/text/ZubMbcsTool.h"
#include "tests/support/Utf8Text.h"

#include <cctype>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{

// `text` (ASCII) re-encoded as UTF-16 or UTF-32 code units in either byte order.
std::string widen(const std::string& text, int unit, bool big_endian)
{
    std::string out;
    for (unsigned char c : text)
    {
        std::string u(static_cast<std::size_t>(unit), '\0');
        // The byte goes in the last slot of a big-endian unit and the first slot of a
        // little-endian one, and the other slots stay zero. So 'U' in 2-byte units gives 00 55 or
        // 55 00. Zero padding is a correct re-encoding only for ASCII.
        u[big_endian ? u.size() - 1 : 0] = static_cast<char>(c);
        out += u;
    }
    return out;
}

// The encoding named by the bytes `name` read as text in `name_encoding`.
EEncoding from_name(const std::string& name, EEncoding name_encoding = ZubEnc::utf8)
{
    // The size is passed explicitly because widened names contain zero bytes, and a length found
    // by looking for a terminator would cut them short.
    return ZubMbcsTool::get_encoding_from_name(
        ZubDescStr(reinterpret_cast<const std::uint8_t*>(name.data()), name.size(), name_encoding));
}

// `name` holds raw bytes, possibly with zeros inside, that mean text only together with
// `name_encoding`.
struct FromNameCase
{
    std::string name;
    EEncoding name_encoding;
    EEncoding expected;
};

TEST(EncodingNames, FromNameMatchesWholeNamesInAnyCaseAndUnitSize)
{
    // One unit more than the longest name accepted below, which has 45.
    const std::string long_name(46, 'A');
    // Five characters make 10 bytes, so the 9-byte prefix used below ends with half a unit.
    const std::string utf16_le_name = widen("utf-8", 2, false);
    // Literals with an embedded zero are built with an explicit length. Without it "UTF-8\0" would
    // shrink to "UTF-8", which resolves. The 45-unit name takes 90 bytes in UTF-16 and must still
    // be found, so the limit cannot be counted in bytes.
    const FromNameCase cases[] = {
        {"UTF-8", ZubEnc::utf8, 65001},
        {"utf-8", ZubEnc::utf8, 65001},
        {"Utf-8", ZubEnc::utf8, 65001},
        {"utf-8", ZubEnc::us_ascii, 65001},
        {"utf-8", ZubEnc::windows_1252, 65001},
        {utf16_le_name, ZubEnc::utf16_le, 65001},
        {widen("Utf-8", 2, true), ZubEnc::utf16_be, 65001},
        {widen("uTF-8", 4, false), ZubEnc::utf32_le, 65001},
        {widen("UTF-8", 4, true), ZubEnc::utf32_be, 65001},
        {" UTF-8", ZubEnc::utf8, ZubEnc::unknown},
        {"UTF-8 ", ZubEnc::utf8, ZubEnc::unknown},
        {"UTF8", ZubEnc::utf8, ZubEnc::unknown},
        {std::string("UTF-8\0", 6), ZubEnc::utf8, ZubEnc::unknown},
        {long_name, ZubEnc::utf8, ZubEnc::unknown},
        {"", ZubEnc::utf8, ZubEnc::unknown},
        {"U", ZubEnc::utf8, ZubEnc::unknown},
        {"UTF-8\xC3\xA9", ZubEnc::utf8, ZubEnc::unknown},
        {"WINDOWS-1252", ZubEnc::utf8, 1252},
        {"CP1252", ZubEnc::utf8, 1252},
        {"MS-ANSI", ZubEnc::utf8, 1252},
        {"LATIN1", ZubEnc::utf8, 28591},
        {"latin1", ZubEnc::utf8, 28591},
        {"UTF-16", ZubEnc::utf8, 65563},
        {"UTF-32", ZubEnc::utf8, 65565},
        {"UCS-2", ZubEnc::utf8, 1200},
        {"ANSI_X3.4-1968", ZubEnc::utf8, 20127},
        {"iso_646.irv:1991", ZubEnc::utf8, 20127},
        {"US", ZubEnc::utf8, 20127},
        {"extended_unix_code_packed_format_for_japanese", ZubEnc::utf8, 51932},
        // Names in an EBCDIC encoding, a UTF-16 name cut inside a unit, and a UTF-16 name
        // holding a non-ASCII character are refused.
        {"UTF-8", 1047, ZubEnc::unknown},
        {utf16_le_name.substr(0, 9), ZubEnc::utf16_le, ZubEnc::unknown},
        {widen("UTF-8", 2, false) + std::string("\xE9\x00", 2), ZubEnc::utf16_le, ZubEnc::unknown},
        // 45 units is the limit whatever the unit size.
        {widen("extended_unix_code_packed_format_for_japanese", 2, false), ZubEnc::utf16_le, 51932},
        {widen(long_name, 2, false), ZubEnc::utf16_le, ZubEnc::unknown},
    };
    for (const FromNameCase& c : cases)
        EXPECT_EQ(from_name(c.name, c.name_encoding), c.expected)
            << "name \"" << c.name << "\" in " << c.name_encoding;
}

TEST(EncodingNames, EveryRowResolvesToItsEncodingAndGroupsAreConsecutive)
{
    const auto rows = ZubEncodingNames::get_name_rows();
    // Fatal on mismatch, since the loop's row and group checks assume the expected table.
    ASSERT_EQ(rows.size(), 322u);
    // Encodings whose run of rows has already begun; meeting one again at the start of a later run
    // means its rows are split.
    std::set<EEncoding> finished;
    std::set<std::string> names;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const std::string name(rows[i].name);
        EXPECT_TRUE(names.insert(name).second) << name << " appears twice";
        std::string lower = name;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(from_name(name), rows[i].encoding) << name;
        EXPECT_EQ(from_name(lower), rows[i].encoding) << lower;

        // Testing `i == 0` first keeps `rows[i - 1]` from being read before the table's start.
        const bool first_of_group = i == 0 || rows[i - 1].encoding != rows[i].encoding;
        // The lookups above run for each row, the alias checks below once per group, at its first
        // row.
        if (!first_of_group)
            continue;
        EXPECT_TRUE(finished.insert(rows[i].encoding).second)
            << "rows of " << rows[i].encoding << " are not consecutive";
        int count = 0;
        // Neither a row index nor the -1 reported for an encoding without names, so a result that
        // was not written cannot pass.
        int first_row = -2;
        EXPECT_EQ(
            utf8_text(ZubMbcsTool::get_encoding_aliases(rows[i].encoding, &count, &first_row)),
            name);
        EXPECT_EQ(first_row, static_cast<int>(i));
        std::size_t group_end = i;
        // The bound is tested before the row is read, so the last group stops at the table's end.
        // For US-ASCII, starting at row 0 with 11 names, `group_end` stops at 11.
        while (group_end < rows.size() && rows[group_end].encoding == rows[i].encoding)
            ++group_end;
        EXPECT_EQ(count, static_cast<int>(group_end - i)) << name;
    }
    EXPECT_EQ(finished.size(), 94u);
}

TEST(EncodingNames, CanonicalNamesAndAliases)
{
    // An encoding without a name gives an empty string, even 437, which does have a description.
    const std::pair<EEncoding, const char*> names[] = {
        {28591, "ISO-8859-1"}, {65563, "UTF-16LE"},    {1200, "UCS-2LE"}, {20127, "US-ASCII"},
        {65001, "UTF-8"},      {50225, "ISO-2022-KR"}, {42, ""},          {437, ""},
        {65567, ""},           {ZubEnc::unknown, ""},
    };
    for (const auto& [encoding, name] : names)
    {
        const ZubDescStr canonical = ZubMbcsTool::get_encoding_name(encoding);
        EXPECT_EQ(utf8_text(canonical), name) << encoding;
        // Holds for the empty results too.
        EXPECT_EQ(canonical.get_encoding(), ZubEnc::us_ascii) << encoding;
    }

    int count = -1;
    int first_row = -1;
    EXPECT_EQ(utf8_text(ZubMbcsTool::get_encoding_aliases(20127, &count, &first_row)), "US-ASCII");
    EXPECT_EQ(count, 11);
    EXPECT_EQ(first_row, 0);
    // The previous call left 11 and 0 behind, so both outputs must be overwritten even when
    // nothing is found.
    EXPECT_EQ(utf8_text(ZubMbcsTool::get_encoding_aliases(437, &count, &first_row)), "");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(first_row, -1);
    // The two output pointers are optional.
    EXPECT_EQ(utf8_text(ZubMbcsTool::get_encoding_aliases(50225)), "ISO-2022-KR"); // the last row
}

TEST(EncodingNames, Descriptions)
{
    // Unlike names, a missing description reads "unknown" instead of being empty. The literal with
    // the degree sign is split because a hex escape takes in all hex digits after it, so the 5
    // would otherwise become part of \xB0.
    const std::pair<EEncoding, const char*> descriptions[] = {
        {65566, "Unicode 32 bits, big endian"},
        {42, "unknown"},
        {65567, "unknown"},
        {28603, "Latin 7 "}, // the trailing space belongs to the text
        {437, "IBM- US"},    // the first row
        {65566, "Unicode 32 bits, big endian"},
        {20105, "IA5 International Alphabet n\xC2\xB0"
                "5: IRV"},
        {65001, "Unicode 8 bits"},
        {0, "unknown"},
    };
    for (const auto& [encoding, text] : descriptions)
    {
        const ZubDescStr description = ZubMbcsTool::get_encoding_description(encoding);
        EXPECT_EQ(utf8_text(description), text) << encoding;
        // UTF-8 rather than the US-ASCII used for names, as the degree sign above is outside
        // ASCII.
        EXPECT_EQ(description.get_encoding(), ZubEnc::utf8) << encoding;
    }
    EXPECT_EQ(ZubEncodingNames::get_description_rows().size(), 150u);
}

} // namespace
