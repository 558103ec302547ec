// Integer decoding of a data presentation (checked against python3's struct), equality of
// presentations and the sorted-table lookup.
#include "Zub/zublib/core/ZubByteDecoding.h"

#include "Zub/zublib/core/NQBinaryDataPresentation.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
NQBinary::SDataPresentation presentation(std::uint32_t unit, bool little_endian, bool with_sign)
{
    NQBinary::SDataPresentation p;
    p.unit = unit;
    p.little_endian = little_endian;
    p.with_sign = with_sign;
    return p;
}
} // namespace

TEST(SDataPresentation, MemberOrder)
{
    const NQBinary::SDataPresentation p{10, true, false, true, 4, 16, ZubEnc::us_ascii, true};
    EXPECT_EQ(p.base, 10u);
    EXPECT_TRUE(p.with_sign);
    EXPECT_FALSE(p.floating);
    EXPECT_TRUE(p.little_endian);
    EXPECT_EQ(p.unit, 4u);
    EXPECT_EQ(p.characters, 16);
    EXPECT_EQ(p.text_encoding, ZubEnc::us_ascii);
    EXPECT_TRUE(p.final);
}

TEST(SDataPresentation, DecodeIntegerCases)
{
    const std::uint8_t ff_fe[] = {0xFF, 0xFE};
    const std::uint8_t all_ff[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t seq[8] = {0x01, 0x02, 0x03, 0x84, 0x05, 0x06, 0x07, 0x88};
    struct Case
    {
        const std::uint8_t* bytes;
        std::uint32_t unit;
        bool little_endian;
        bool with_sign;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {ff_fe, 2, false, true, std::uint64_t(-2)},
        {ff_fe, 2, true, true, std::uint64_t(-257)},
        {ff_fe, 2, false, false, 0xFFFE},
        {ff_fe, 2, true, false, 0xFEFF},
        {all_ff, 8, false, true, std::uint64_t(-1)},
        {all_ff, 8, true, false, ~std::uint64_t(0)},
        {seq, 1, true, true, 1},
        {seq, 4, true, true, 0xFFFFFFFF84030201ull},
        {seq, 4, false, true, 0x01020384},
        {seq, 3, true, false, 0x030201},
        {seq, 8, true, true, 0x8807060584030201ull},
        {seq, 8, false, false, 0x0102038405060788ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(presentation(c.unit, c.little_endian, c.with_sign).decode_integer(c.bytes),
                  c.expected)
            << c.unit << c.little_endian << c.with_sign;
}

TEST(SDataPresentation, DecodeIntegerAgreesWithStruct)
{
    const std::uint8_t bytes[8] = {0x9A, 0x7B, 0x01, 0xF0, 0x80, 0x00, 0xC3, 0xFE};
    struct Case
    {
        const char* format;
        std::uint32_t unit;
        bool little_endian;
        bool with_sign;
    };
    std::vector<Case> cases;
    const char* formats[] = {"b", "B", "h", "H", "i", "I", "q", "Q"};
    for (int i = 0; i < 8; ++i)
        for (bool little : {true, false})
            cases.push_back({formats[i], 1u << (i / 2), little, formats[i][0] >= 'a'});
    std::string arguments;
    for (const Case& c : cases)
        arguments += std::string(" ") + (c.little_endian ? "'<" : "'>") + c.format + "'";
    const std::string script = "import struct, sys\n"
                               "d = bytes.fromhex('9a7b01f08000c3fe')\n"
                               "for f in sys.argv[1:]:\n"
                               "    print(struct.unpack_from(f, d)[0] % (1 << 64))\n";
    std::istringstream expected(
        vindle_test::run("python3 -c " + vindle_test::shell_quoted(script) + arguments));
    for (const Case& c : cases)
    {
        std::string line;
        std::getline(expected, line);
        EXPECT_EQ(std::to_string(
                      presentation(c.unit, c.little_endian, c.with_sign).decode_integer(bytes)),
                  line)
            << c.format << c.little_endian;
    }
}

TEST(SDataPresentation, EqualityComparesEveryMember)
{
    const NQBinary::SDataPresentation base{16, false, false, true, 2, 8, ZubEnc::utf8, false};
    EXPECT_TRUE(base == base);
    std::vector<NQBinary::SDataPresentation> changed(8, base);
    changed[0].base = 10;
    changed[1].with_sign = true;
    changed[2].floating = true;
    changed[3].little_endian = false;
    changed[4].unit = 4;
    changed[5].characters = 9;
    changed[6].text_encoding = ZubEnc::us_ascii;
    changed[7].final = true;
    for (const auto& other : changed)
    {
        EXPECT_FALSE(base == other);
        EXPECT_TRUE(base != other);
    }
}

TEST(FindInSortedTable, Cases)
{
    const SZubKeyByte one[] = {{42, 7}};
    EXPECT_EQ(fnFindInSortedTable(42, one, 1, 0xEE), 7);
    for (std::int32_t key : {41, 43, 0, -42, INT32_MIN, INT32_MAX})
        EXPECT_EQ(fnFindInSortedTable(key, one, 1, 0xEE), 0xEE) << key;

    const SZubKeyByte table[] = {{INT32_MIN, 1}, {-5, 2}, {-1, 3},  {0, 4},
                                 {3, 5},         {8, 6},  {100, 7}, {INT32_MAX, 8}};
    const std::uint32_t count = sizeof table / sizeof table[0];
    for (const SZubKeyByte& entry : table)
        EXPECT_EQ(fnFindInSortedTable(entry.key, table, count, 0), entry.value) << entry.key;
    for (std::int32_t key : {-6, -2, 1, 2, 4, 99, 101, INT32_MAX - 1, INT32_MIN + 1})
        EXPECT_EQ(fnFindInSortedTable(key, table, count, 0xEE), 0xEE) << key;
    // Every prefix length, so that both ends and the bisection meet each size.
    for (std::uint32_t n = 1; n <= count; ++n)
        for (std::uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(fnFindInSortedTable(table[i].key, table, n, 0), table[i].value);
    EXPECT_EQ(fnFindInSortedTable(3, table, 0, 0xEE), 0xEE);
}
