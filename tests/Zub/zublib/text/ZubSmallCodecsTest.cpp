// Small codecs: colour codes, enumeration name tables, hexadecimal byte blocks, byte-block
// comparison, bit lengths, prime table sizes and flag-layout mapping; python3 as the peer
// for hexadecimal text, bit lengths and primes.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubBitLength.h"
#include "Zub/zublib/text/ZubByteCompare.h"
#include "Zub/zublib/text/ZubColour.h"
#include "Zub/zublib/text/ZubEnumNames.h"
#include "Zub/zublib/text/ZubFlagMap.h"
#include "Zub/zublib/text/ZubHexBytes.h"
#include "Zub/zublib/text/ZubPrimeSizes.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

ZubDescStr utf16le(const char16_t* text)
{
    std::uint64_t n = 0;
    while (text[n])
        ++n;
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(text), 2 * n, ZubEnc::utf16_le);
}

ZubColour rgba(int red, int green, int blue, int alpha)
{
    ZubColour c;
    c.red = static_cast<std::uint8_t>(red);
    c.green = static_cast<std::uint8_t>(green);
    c.blue = static_cast<std::uint8_t>(blue);
    c.alpha = static_cast<std::uint8_t>(alpha);
    return c;
}

std::string describe(const ZubColour& c)
{
    std::ostringstream out;
    out << "rgba(" << int(c.red) << ',' << int(c.green) << ',' << int(c.blue) << ',' << int(c.alpha)
        << ')';
    return out.str();
}

bool have_python()
{
    int status = -1;
    vindle_test::run_command("python3 -c pass 2>/dev/null", &status);
    return status == 0;
}

// ---- Colours ---------------------------------------------------------------------------

TEST(ZubColourTest, ParsesEveryFormInEitherCase)
{
    const struct
    {
        const char* text;
        ZubColour expected;
    } cases[] = {
        {"#f0a", rgba(0xFF, 0x00, 0xAA, 255)},
        {"#F0A8", rgba(0xFF, 0x00, 0xAA, 0x88)},
        {"#aBcDeF", rgba(0xAB, 0xCD, 0xEF, 255)},
        {"#11223344", rgba(0x11, 0x22, 0x33, 0x44)},
        {"#000", rgba(0, 0, 0, 255)},
        {"#FFFFFF00", rgba(255, 255, 255, 0)},
    };
    for (const auto& c : cases)
    {
        ZubColour colour = rgba(1, 2, 3, 4);
        EXPECT_EQ(ZubColour::from_string(colour, utf8(c.text)).code(), 0) << c.text;
        EXPECT_EQ(describe(colour), describe(c.expected)) << c.text;
    }
    // Any encoding: the length counts characters, not units or bytes.
    ZubColour colour;
    ASSERT_EQ(ZubColour::from_string(colour, utf16le(u"#f0a")).code(), 0);
    EXPECT_EQ(describe(colour), describe(rgba(0xFF, 0x00, 0xAA, 255)));
}

TEST(ZubColourTest, RejectsMalformedCodesLeavingAlphaZero)
{
    // Channels read before the fault keep their new values; alpha is always 0 afterwards.
    const struct
    {
        ZubDescStr text;
        ZubColour after;
    } cases[] = {
        {utf8("#12345"), rgba(9, 9, 9, 0)},
        {utf8("112233"), rgba(9, 9, 9, 0)},
        {utf8("x112233"), rgba(9, 9, 9, 0)},
        {utf8("#12345g"), rgba(0x12, 0x34, 9, 0)},
        {utf8("#12g"), rgba(0x11, 0x22, 9, 0)},
        {utf8("# 12345"), rgba(9, 9, 9, 0)},
        {utf8(""), rgba(9, 9, 9, 0)},
        {utf8("#"), rgba(9, 9, 9, 0)},
        {utf8("#1122334455"), rgba(9, 9, 9, 0)},
        {ZubDescStr(), rgba(9, 9, 9, 0)},
        // Three characters in four bytes: a length fault, nothing read.
        {utf8("#1\xC3\xA9"), rgba(9, 9, 9, 0)},
        // Four characters: red and green read, then the non-digit.
        {utf8("#12\xC3\xA9"), rgba(0x11, 0x22, 9, 0)},
        // Invalid UTF-8 cannot be read as characters at all.
        {utf8("#12\xFF"), rgba(9, 9, 9, 0)},
    };
    for (const auto& c : cases)
    {
        const std::string shown = utf8_text(c.text);
        ZubColour colour = rgba(9, 9, 9, 9);
        ZubError::clear_thread_description();
        const ZubError error = ZubColour::from_string(colour, c.text);
        EXPECT_EQ(error.code(), 1090) << shown;
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().message), "invalid colour code")
            << shown;
        EXPECT_EQ(describe(colour), describe(c.after)) << shown;
    }
}

TEST(ZubColourTest, FormatsUpperCaseWithAlphaOnlyWhenNotOpaque)
{
    const struct
    {
        ZubColour colour;
        const char* expected;
    } cases[] = {
        {rgba(1, 2, 3, 255), "#010203"},
        {rgba(1, 2, 3, 0), "#01020300"},
        {rgba(0xAB, 0xCD, 0xEF, 0x7F), "#ABCDEF7F"},
        {rgba(255, 255, 255, 254), "#FFFFFFFE"},
    };
    for (const auto& c : cases)
    {
        const ZubDescStr text = ZubColour::to_string(c.colour);
        EXPECT_EQ(text.get_encoding(), ZubEnc::utf8);
        EXPECT_EQ(utf8_text(text), c.expected);
    }
    // Formatting then parsing gives the colour back.
    std::mt19937 random(7);
    for (int i = 0; i < 500; ++i)
    {
        const std::uint32_t v = random();
        const ZubColour original = rgba(v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF, v >> 24);
        ZubColour parsed;
        ASSERT_EQ(ZubColour::from_string(parsed, ZubColour::to_string(original)).code(), 0);
        ASSERT_EQ(describe(parsed), describe(original));
    }
}

TEST(ZubColourTest, BlendsPerChannelWithAlphaTowardsOpaque)
{
    const ZubColour first = rgba(10, 200, 0, 100);
    const ZubColour second = rgba(250, 0, 255, 0);
    const struct
    {
        int weight;
        ZubColour expected;
    } cases[] = {
        {0, first},
        {255, rgba(250, 0, 255, 255)},
        // (10 x 127 + 250 x 128) / 255 = 130; (200 x 127) / 255 = 99; 255 x 128 / 255 = 128;
        // (100 x 127 + 255 x 128) / 255 = 177.
        {128, rgba(130, 99, 128, 177)},
        // Weights outside 0..255 extrapolate and clamp.
        {400, rgba(255, 0, 255, 255)},
        {-100, rgba(0, 255, 0, 39)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(ZubColour::blend(first, second, c.weight)), describe(c.expected))
            << c.weight;
}

TEST(ZubColourTest, LittleEndianValueReadsAARRGGBB)
{
    const ZubColour colour = rgba(0x11, 0x22, 0x33, 0x44);
    std::uint8_t bytes[4];
    std::memcpy(bytes, &colour, 4);
    const std::uint32_t value =
        bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
    EXPECT_EQ(value, 0x44112233u);
}

// ---- Enumeration names -----------------------------------------------------------------

const ZubStaticStrS k_sides[] = {zub_static_str("none"), zub_static_str("left"),
                                 zub_static_str("right")};
const SZubEnumNameTable k_side_table{k_sides, 3};

TEST(ZubEnumNamesTest, FindsTheFirstExactRow)
{
    const struct
    {
        ZubDescStr name;
        bool found;
        std::uint32_t index;
    } cases[] = {
        {utf8("none"), true, 0},
        {utf8("right"), true, 2},
        {utf16le(u"left"), true, 1},
        {utf8("Left"), false, 77},
        {utf8("lef"), false, 77},
        {utf8("lefts"), false, 77},
        {utf8(""), false, 77},
        // A lone surrogate cannot be compared with UTF-8 rows: no row, no exception.
        {utf16le(u"\xD800"), false, 77},
    };
    for (const auto& c : cases)
    {
        std::uint32_t index = 77;
        EXPECT_EQ(fnEnumValue_from_name(c.name, index, k_side_table), c.found) << utf8_text(c.name);
        EXPECT_EQ(index, c.index) << utf8_text(c.name);
    }
    // Duplicate words: the first row wins.
    const ZubStaticStrS twice[] = {zub_static_str("a"), zub_static_str("b"), zub_static_str("b")};
    std::uint32_t index = 0;
    EXPECT_TRUE(fnEnumValue_from_name(utf8("b"), index, SZubEnumNameTable{twice, 3}));
    EXPECT_EQ(index, 1u);
}

TEST(ZubEnumNamesTest, ValuesPastTheTableGiveTheFirstName)
{
    const struct
    {
        std::uint32_t value;
        const char* name;
    } cases[] = {{0, "none"}, {1, "left"}, {2, "right"}, {3, "none"}, {0xFFFFFFFFu, "none"}};
    for (const auto& c : cases)
        EXPECT_EQ(utf8_text(fnEnumValue_to_name(c.value, k_side_table)), c.name) << c.value;
    // The string borrows the row's literal.
    EXPECT_EQ(static_cast<const void*>(fnEnumValue_to_name(1, k_side_table).get_data()),
              k_sides[1].text);
    EXPECT_TRUE(fnEnumValue_to_name(0, SZubEnumNameTable{nullptr, 0}).is_empty());
}

// ---- Hexadecimal byte blocks -------------------------------------------------------------

TEST(ZubHexBytesTest, EncodesUpperCaseLikePython)
{
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    std::string text(512, '?');
    fnHexEncodeBytes(all.data(), text.data(), all.size());
    if (have_python())
    {
        EXPECT_EQ(text + "\n",
                  vindle_test::run_command("python3 -c 'print(bytes(range(256)).hex().upper())'"));
    }
    for (unsigned v = 0; v < 16; ++v)
        EXPECT_EQ(fnHexDigit(v), "0123456789ABCDEF"[v]);
    EXPECT_EQ(fnHexDigit(0x1A), 'A');

    Bytes back(256);
    fnHexDecodeBytes(text.data(), back.data(), back.size());
    EXPECT_EQ(back, all);
}

TEST(ZubHexBytesTest, DecodesWithoutCheckingDigits)
{
    const struct
    {
        const char* digits;
        std::uint8_t expected;
    } cases[] = {
        {"4A", 0x4A},
        {"ff", 0xFF},
        {"0a", 0x0A},
        {"90", 0x90},
        // Not digits: read as letters in four bits, never a fault.
        {"GG", 0x00},
        {"Z!", 0x31},
    };
    for (const auto& c : cases)
    {
        std::uint8_t out[2] = {0x55, 0x55};
        fnHexDecodeBytes(c.digits, out, 1);
        EXPECT_EQ(out[0], c.expected) << c.digits;
        EXPECT_EQ(out[1], 0x55) << c.digits << ": wrote past the count";
    }
}

// ---- Byte-block comparison -------------------------------------------------------------

TEST(ZubByteCompareTest, ForwardAndBackwardExamples)
{
    const struct
    {
        Bytes first, second;
        int forward;
        std::size_t prefix;
        int backward;
        std::size_t suffix;
    } cases[] = {
        {{1, 2, 3}, {1, 5, 3}, -1, 1, -1, 1},     {{9, 2, 3}, {1, 2, 3}, 1, 0, 1, 2},
        {{1, 2, 3}, {1, 2, 3}, 0, 3, 0, 3},       {{0xFF}, {0x01}, 1, 0, 1, 0},
        {{0x01, 0x80}, {0x01, 0x7F}, 1, 1, 1, 0}, {{}, {}, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const std::size_t n = c.first.size();
        std::size_t prefix = 99, suffix = 99;
        EXPECT_EQ(fnCompareBytes(c.first.data(), c.second.data(), n, &prefix), c.forward);
        EXPECT_EQ(prefix, c.prefix);
        EXPECT_EQ(fnCompareBytesBackward(c.first.data() + n, c.second.data() + n, n, &suffix),
                  c.backward);
        EXPECT_EQ(suffix, c.suffix);
        EXPECT_EQ(fnCompareBytes(c.first.data(), c.second.data(), n), c.forward);
        EXPECT_EQ(fnCompareBytesBackward(c.first.data() + n, c.second.data() + n, n), c.backward);
    }
}

TEST(ZubByteCompareTest, FindsTheDifferenceAtEveryPositionOfLongBlocks)
{
    // Lengths and positions around the eight-byte steps, at unaligned starts.
    for (std::size_t length = 1; length <= 40; ++length)
    {
        for (std::size_t at = 0; at < length; ++at)
        {
            Bytes a(length + 1, 0x33), b(length + 2, 0x33);
            std::uint8_t* x = a.data() + 1;
            std::uint8_t* y = b.data() + 2;
            x[at] = 0x80;
            y[at] = 0x7F;
            std::size_t prefix = 0, suffix = 0;
            ASSERT_EQ(fnCompareBytes(x, y, length, &prefix), 1);
            ASSERT_EQ(prefix, at);
            ASSERT_EQ(fnCompareBytes(y, x, length), -1);
            ASSERT_EQ(fnCompareBytesBackward(x + length, y + length, length, &suffix), 1);
            ASSERT_EQ(suffix, length - 1 - at);
            ASSERT_EQ(fnCompareBytesBackward(y + length, x + length, length), -1);
        }
    }
}

// ---- Bit lengths and primes ------------------------------------------------------------

TEST(ZubBitLengthTest, CountsSignificantBitsLikePython)
{
    const struct
    {
        std::uint32_t value, bits;
    } cases[] = {{0, 0}, {1, 1},           {2, 2},           {3, 2},
                 {4, 3}, {0x7FFFFFFF, 31}, {0x80000000, 32}, {0xFFFFFFFF, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(fnHighestBitIndex32(c.value), c.bits) << c.value;
    EXPECT_EQ(fnHighestBitIndex64(0, 1), 33u);
    EXPECT_EQ(fnHighestBitIndex64(0xFFFFFFFF, 0), 32u);
    EXPECT_EQ(fnHighestBitIndex64(5, 0x80000000), 64u);
    EXPECT_EQ(fnHighestBitIndex64(0, 0), 0u);

    if (!have_python())
        GTEST_SKIP() << "python3 not available";
    std::mt19937_64 random(11);
    std::vector<std::uint64_t> values = {0, 1, ~std::uint64_t(0), 1ull << 32, (1ull << 32) - 1};
    for (int i = 0; i < 300; ++i)
        values.push_back(random() >> (random() % 64));
    std::string command = "python3 -c 'import sys; print(\" \".join(str(int(v).bit_length()) "
                          "for v in sys.argv[1:]))'";
    for (std::uint64_t v : values)
        command += " " + std::to_string(v);
    std::istringstream peer(vindle_test::run_command(command));
    for (std::uint64_t v : values)
    {
        std::uint32_t expected = 999;
        peer >> expected;
        ASSERT_EQ(
            fnHighestBitIndex64(static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)),
            expected)
            << v;
    }
}

TEST(ZubPrimeSizesTest, LargestPrimeBelowEachPowerOfTwo)
{
    const struct
    {
        std::uint32_t n, prime;
    } cases[] = {{0, 1},           {1, 2},           {2, 3},
                 {3, 7},           {8, 251},         {16, 65521},
                 {31, 2147483647}, {32, 2147483647}, {1000, 2147483647}};
    for (const auto& c : cases)
        EXPECT_EQ(fnPrimeBelowPowerOfTwo(c.n), c.prime) << c.n;

    if (!have_python())
        GTEST_SKIP() << "python3 not available";
    // A sieve up to the square root of 2^31, then trial division downwards from 2^n - 1.
    const std::string script =
        "import math\n"
        "limit = math.isqrt(1 << 31) + 1\n"
        "sieve = bytearray([1]) * limit\n"
        "sieve[0] = sieve[1] = 0\n"
        "for i in range(2, math.isqrt(limit) + 1):\n"
        "    if sieve[i]: sieve[i*i::i] = bytearray(len(sieve[i*i::i]))\n"
        "small = [i for i in range(limit) if sieve[i]]\n"
        "def prime(v): return v > 1 and all(v % p for p in small if p * p <= v)\n"
        "for n in range(2, 32):\n"
        "    v = (1 << n) - 1\n"
        "    while not prime(v): v -= 1\n"
        "    print(v)\n";
    std::istringstream peer(vindle_test::run_command("python3 -c '" + script + "'"));
    for (std::uint32_t n = 2; n < 32; ++n)
    {
        std::uint32_t expected = 0;
        peer >> expected;
        EXPECT_EQ(fnPrimeBelowPowerOfTwo(n), expected) << n;
    }
}

// ---- Flag-layout mapping -----------------------------------------------------------------

TEST(ZubFlagMapTest, MapsBothWaysWithOptionalInversion)
{
    const SZubFlagMapRow one[] = {{0x1, 0x10, false}};
    EXPECT_EQ(fnMapFlags(0x1, one, 1, false, true), 0x10u);
    EXPECT_EQ(fnMapFlags(0x2, one, 1, false, true), 0u);
    EXPECT_EQ(fnMapFlags(0x10, one, 1, true, true), 0x1u);
    EXPECT_EQ(fnMapFlags(0x1, one, 1, true, true), 0u);

    // Several rows; a multi-bit source counts when any of its bits is set; the last row is
    // set when its source is absent (inversion honoured) or present (ignored).
    const SZubFlagMapRow rows[] = {
        {0x1, 0x100, false},
        {0x6, 0x200, false},
        {0x8, 0x400, true},
        {0x1ull << 40, 0x1, false},
    };
    const struct
    {
        std::uint64_t flags;
        bool to_first, honour;
        std::uint64_t expected;
    } cases[] = {
        {0x0, false, true, 0x400},
        {0x0, false, false, 0},
        {0x8, false, true, 0},
        {0x8, false, false, 0x400},
        {0x5, false, true, 0x700},
        {0x1ull << 40, false, false, 0x1},
        {0x300, true, true, 0x1 | 0x6 | 0x8},
        {0x701, true, true, 0x1 | 0x6 | (0x1ull << 40)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnMapFlags(c.flags, rows, 4, c.to_first, c.honour), c.expected)
            << std::hex << c.flags << ' ' << c.to_first << c.honour;
    EXPECT_EQ(fnMapFlags(0xFF, rows, 0, false, true), 0u);
}

} // namespace
