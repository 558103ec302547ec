// Tests of ZubDescStr integer parsing and formatting, with python3's int() and format() as
// the peer on seeded random texts and values.
#include "Zub/zublib/core/ZubDescStr.h"
#include "tests/Zub/zublib/core/ZubDescStrPeer.h"
#include "tests/support/ZubTestText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using str_peer::in;
using str_peer::raw;

// Checks that numbers read from and written to ZubDescStr come out right in several encodings,
// with tables of cases first and seeded random cases after them. Table texts are UTF-8 literals
// that are turned into a string of the wanted encoding; the parsing tests then compare both the
// returned flag and the output variable. The formatting tests append to empty and non-empty
// strings, because what the string already holds decides the encoding of the result. The two
// random tests collect all their inputs, run one Python script over them and compare its output
// line by line, so the order of inputs and output lines must stay the same.
constexpr EEncoding kUtf8 = ZubEnc::utf8;
constexpr EEncoding kUtf16 = ZubEnc::utf16_le;
constexpr EEncoding kUtf16Be = ZubEnc::utf16_be;
constexpr EEncoding kUtf32 = ZubEnc::utf32_le;
constexpr EEncoding kUtf32Be = ZubEnc::utf32_be;

// Encodings every parsing case runs in: one-byte units read as bytes, the others read by
// code point in both byte orders.
constexpr EEncoding kParseEncodings[] = {kUtf8, kUtf16, kUtf16Be, kUtf32, kUtf32Be};

using vindle_test::bytes_of;
using vindle_test::utf8_of;

// The shell returns 0 only if python3 is found and can run an empty program. Output is discarded
// so that a machine without it shows just the skip message of the two peer tests.
bool have_python()
{
    return std::system("python3 -c 'pass' >/dev/null 2>&1") == 0;
}

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
} // namespace

// ---- Parsing --------------------------------------------------------------------------

TEST(ZubDescStrNumbers, ToUint64AndToUint32)
{
    // A failing case holds 0 in value, but that 0 is not compared: the checks expect the preset
    // output instead.
    struct Case
    {
        const char* text;
        int radix;
        bool ok;
        std::uint64_t value;
    };
    // A digit must be below the radix: Z counts 35, so it is read in radix 36 and refused in radix
    // 35. Each limit is tested from both sides, for example ffffffffffffffff passes in radix 16
    // and the next number, 10000000000000000, fails. The long run of leading zeros must still read
    // as 1. Signs are refused here, even a plus, because the unsigned readers take digits only.
    const Case cases[] = {
        {"ff", 16, true, 255},
        {"FF", 16, true, 255},
        {"fF", 16, true, 255},
        {"0x1F", 16, false, 0}, // x is the digit 33
        {"", 16, false, 0},
        {"0", 2, true, 0},
        {"z", 36, true, 35},
        {"Z", 35, false, 0},
        {"19", 8, false, 0},
        {"18446744073709551615", 10, true, kMax64},
        {"18446744073709551616", 10, false, 0}, // 2^64 does not wrap to 0
        {"18446744073709551617", 10, false, 0},
        {"99999999999999999999999", 10, false, 0},
        {"ffffffffffffffff", 16, true, kMax64},
        {"10000000000000000", 16, false, 0},
        {"3w5e11264sgsf", 36, true, kMax64},
        {"3w5e11264sgsg", 36, false, 0},
        {"0000000000000000000000000000000000000000000000000000000000000000000001", 2, true, 1},
        {"4294967295", 10, true, 4294967295u},
        {"4294967296", 10, true, 4294967296u},
        {" 12", 10, false, 0},
        {"12 ", 10, false, 0},
        {"1_2", 10, false, 0},
        {"-1", 10, false, 0},
        {"+1", 10, false, 0},
        {"\xCF\xA8", 36, false, 0},     // U+03E8 is never a digit
        {"1\xCF\xA8", 36, false, 0},    // not even after digits
        {"\xEF\xBC\x91", 10, false, 0}, // nor a full-width one
        {"12\xC3\xA9", 36, false, 0},
    };
    for (const Case& c : cases)
    {
        for (EEncoding encoding : kParseEncodings)
        {
            SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix) + " in " +
                         std::to_string(encoding));
            const ZubDescStr text = in(c.text, encoding);
            // No case expects 777, so this preset tells an output that was left alone from one
            // that was written, even where the parsed number is 0.
            std::uint64_t value = 777;
            EXPECT_EQ(text.to_uint64(c.radix, value), c.ok);
            EXPECT_EQ(value, c.ok ? c.value : 777u); // written only on success

            std::uint32_t value32 = 777;
            // The 32-bit reader accepts the same texts with a lower limit. 4294967295 passes both
            // readers; 4294967296 passes the 64-bit one, while the 32-bit one must return false
            // and leave 777 in place.
            const bool fits = c.ok && c.value <= 0xFFFFFFFFu;
            EXPECT_EQ(text.to_uint32(c.radix, value32), fits);
            EXPECT_EQ(value32, fits ? c.value : 777u);
        }
    }
}

// The signed readers take one optional sign, then optional blanks, then digits up to the end of
// the text. Blanks are accepted only between a sign and the digits, so "- 12" is -12 while " 12"
// and "-12 " fail.
TEST(ZubDescStrNumbers, ToInt64AndToInt32)
{
    struct Case
    {
        const char* text;
        int radix;
        bool ok;
        std::int64_t value;
    };
    // Held in 64 bits so that the range check below compares c.value without narrowing it first.
    constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
    // The 64-bit range is symmetric, from -(2^63 - 1) to 2^63 - 1, but the 32-bit range includes
    // its lowest value: "-2147483648" is read by both readers. "-2147483649" is one too low for 32
    // bits and is read only by the 64-bit reader.
    const Case cases[] = {
        {"-12", 10, true, -12},
        {"- 12", 10, true, -12},
        {"-\t\r\n 12", 10, true, -12},
        {"+ 7", 10, true, 7},
        {"+0", 10, true, 0},
        {"-0", 10, true, 0},
        {"-ff", 16, true, -255},
        {" 12", 10, false, 0}, // no blank before the sign
        {" -12", 10, false, 0},
        {"-12 ", 10, false, 0},
        {"-", 10, false, 0},
        {"- ", 10, false, 0},
        {"--1", 10, false, 0},
        {"-+1", 10, false, 0},
        {"1-2", 10, false, 0},
        {"-0x10", 16, false, 0},
        {"", 10, false, 0},
        {"9223372036854775807", 10, true, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", 10, false, 0},
        {"-9223372036854775807", 10, true, -std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", 10, false, 0},  // -2^63 cannot be read
        {"-18446744073709551617", 10, false, 0}, // would wrap to -1
        {"-7fffffffffffffff", 16, true, -0x7fffffffffffffff},
        {"2147483647", 10, true, 2147483647},
        {"2147483648", 10, true, 2147483648},
        {"-2147483648", 10, true, kMin32},
        {"-2147483649", 10, true, -2147483649},
    };
    for (const Case& c : cases)
    {
        for (EEncoding encoding : kParseEncodings)
        {
            SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix) + " in " +
                         std::to_string(encoding));
            const ZubDescStr text = in(c.text, encoding);
            std::int64_t value = 777;
            EXPECT_EQ(text.to_int64(c.radix, value), c.ok);
            EXPECT_EQ(value, c.ok ? c.value : 777);

            std::int32_t value32 = 777;
            const bool fits =
                c.ok && c.value >= kMin32 && c.value <= std::numeric_limits<std::int32_t>::max();
            EXPECT_EQ(text.to_int32(c.radix, value32), fits);
            EXPECT_EQ(value32, fits ? c.value : 777);
        }
    }
}

TEST(ZubDescStrNumbers, BlanksAfterTheSignDependOnTheUnitSize)
{
    // One-byte units take space, tab, CR and LF only; wider units the encoding's space set.
    struct Case
    {
        const char* text;
        bool ok_in_bytes;
        bool ok_in_units;
    };
    const Case cases[] = {
        {"-\v12", false, true},
        {"-\f12", false, true},
        {"-\u300012", false, true},  // U+3000 ideographic space
        {"-\u00A012", false, false}, // U+00A0 is no space
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::int64_t value = 0;
        EXPECT_EQ(in(c.text, kUtf8).to_int64(10, value), c.ok_in_bytes);
        for (EEncoding encoding : {kUtf16, kUtf32})
        {
            // Reset for each encoding, so that the -12 of an earlier pass cannot stand in for a
            // result that was not written.
            value = 0;
            EXPECT_EQ(in(c.text, encoding).to_int64(10, value), c.ok_in_units);
            EXPECT_EQ(value, c.ok_in_units ? -12 : 0);
        }
    }
}

// The position argument changes what counts as success. With it, reading "12a" succeeds with value
// 12 and position 2; without it, the same call returns false because text is left over, yet value
// still receives 12. A text with no leading digit, such as "a12" or "-5", gives 0 at position 0,
// as this reader takes no sign.
TEST(ZubDescStrNumbers, ToDoubleIntegerStopsAtTheFirstNonDigit)
{
    struct Case
    {
        const char* text;
        int radix;
        double value;
        std::uint64_t position; // units
        bool whole;
    };
    // The value 2^64 has 20 decimal digits and is exactly representable as a double, so it can be
    // compared with EXPECT_EQ. Positions count units, not bytes: "12" before the accented letter
    // is two units in each encoding tested, though it takes eight bytes in UTF-32.
    const Case cases[] = {
        {"12a", 10, 12, 2, false},
        {"ff", 16, 255, 2, true},
        {"a12", 10, 0, 0, false},
        {"-5", 10, 0, 0, false},
        {"18446744073709551616", 10, 18446744073709551616.0, 20, true}, // no 64-bit limit
        {"12\u00E93", 10, 12, 2, false},
    };
    for (const Case& c : cases)
    {
        for (EEncoding encoding : {kUtf8, kUtf16, kUtf32Be})
        {
            SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(encoding));
            const ZubDescStr text = in(c.text, encoding);
            double value = -1;
            std::uint64_t position = 99;
            EXPECT_TRUE(text.to_double_integer(c.radix, value, &position));
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(position, c.position);
            value = -1;
            EXPECT_EQ(text.to_double_integer(c.radix, value), c.whole);
            EXPECT_EQ(value, c.value);
        }
    }
    double value = -1;
    std::uint64_t position = 99;
    // An empty string fails in both forms, unlike "a12", which succeeds with 0 when a position is
    // passed.
    EXPECT_FALSE(ZubDescStr(kUtf8).to_double_integer(10, value, &position));
    EXPECT_FALSE(ZubDescStr().to_double_integer(10, value));
}

// ---- Formatting -----------------------------------------------------------------------

TEST(ZubDescStrNumbers, FormatsDigitsInEveryRadix)
{
    struct Case
    {
        std::uint64_t value;
        int radix;
        const char* digits;
    };
    // Letters come out in upper case, and zero gives one digit rather than an empty text. The
    // largest value in radix 2 takes 64 digits, the longest result a 64-bit number can have.
    const Case cases[] = {
        {255, 16, "FF"},
        {0, 10, "0"},
        {0, 2, "0"},
        {35, 36, "Z"},
        {10, 11, "A"},
        {100, 10, "100"},
        {kMax64, 36, "3W5E11264SGSF"},
        {kMax64, 10, "18446744073709551615"},
        {kMax64, 2, "1111111111111111111111111111111111111111111111111111111111111111"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.digits);
        ZubDescStr s;
        ASSERT_TRUE(s.concat_unsigned(c.value, c.radix));
        EXPECT_EQ(s.get_encoding(), kUtf8);
        EXPECT_EQ(bytes_of(s), c.digits);

        // The static function must agree with appending to a default-constructed string, in
        // encoding as well as in digits.
        const ZubDescStr made = ZubDescStr::from_integer(c.value, c.radix);
        EXPECT_EQ(made.get_encoding(), kUtf8);
        EXPECT_EQ(bytes_of(made), c.digits);
    }
}

// The radix has to be refused before anything is appended. Otherwise a negative value could leave
// its sign behind, turning "n=" into "n=-", or give an untagged empty string an encoding.
TEST(ZubDescStrNumbers, FormattingRejectsRadixOutside2To36AndChangesNothing)
{
    for (int radix : {0, 1, 37, -1, -16})
    {
        SCOPED_TRACE(radix);
        ZubDescStr untagged;
        EXPECT_FALSE(untagged.concat_unsigned(5, radix));
        EXPECT_FALSE(untagged.concat_signed(-5, radix));
        EXPECT_TRUE(untagged.is_empty());
        EXPECT_EQ(untagged.get_encoding(), ZubEnc::unknown);

        ZubDescStr text = in("n=", kUtf8);
        EXPECT_FALSE(text.concat_signed(-5, radix));
        EXPECT_EQ(bytes_of(text), "n=");

        const ZubDescStr made = ZubDescStr::from_integer(5, radix);
        EXPECT_TRUE(made.is_empty());
        EXPECT_EQ(made.get_encoding(), ZubEnc::unknown);
    }
}

TEST(ZubDescStrNumbers, FormattingWritesInTheStringsEncoding)
{
    struct Case
    {
        EEncoding encoding;
        std::int64_t value;
        const char* before; // UTF-8
        const char* after;  // UTF-8
    };
    const Case cases[] = {
        {kUtf8, 255, "n=", "n=FF"},
        {kUtf8, -255, "n=", "n=-FF"},
        {ZubEnc::windows_1252, -7, "\xC3\xA9", "\xC3\xA9-7"},
        {kUtf16, 255, "n=", "n=FF"},
        {kUtf16, -255, "n=", "n=-FF"},
        {kUtf16Be, 42, "\xC3\xA9", "\u00E92A"},
        {kUtf32, -255, "n=", "n=-FF"},
        {kUtf32Be, 255, "n=", "n=FF"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.after) + " in " + std::to_string(c.encoding));
        ZubDescStr s = in(c.before, c.encoding);
        ASSERT_TRUE(s.concat_signed(c.value, 16));
        EXPECT_EQ(s.get_encoding(), c.encoding);
        // Both sides are in the same encoding, so this also checks byte order: 42 in radix 16 must
        // add 00 32 00 41 to the UTF-16 BE string.
        EXPECT_EQ(bytes_of(s), bytes_of(in(c.after, c.encoding))); // byte for byte
    }
}

TEST(ZubDescStrNumbers, FormattingIntoEbcdicWritesEbcdicCharacters)
{
    struct Case
    {
        std::int64_t value;
        int radix;
        std::string after; // the bytes python3's cp037 codec gives
    };
    const Case cases[] = {
        {4711, 10, "\xC1\xF4\xF7\xF1\xF1"},                       // A4711
        {-0x1ABCDEF, 16, "\xC1\x60\xF1\xC1\xC2\xC3\xC4\xC5\xC6"}, // A-1ABCDEF
        {1295, 36, "\xC1\xE9\xE9"},                               // AZZ
        {27 * 36 + 28, 36, "\xC1\xD9\xE2"},                       // ARS
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // The string starts with one character because an empty one would not keep code page 37
        // but take an encoding chosen by the formatter.
        ZubDescStr s = str_peer::raw("\xC1", 37);
        ASSERT_TRUE(s.concat_signed(c.value, c.radix));
        EXPECT_EQ(s.get_encoding(), 37u);
        EXPECT_EQ(bytes_of(s), c.after);
    }
}

TEST(ZubDescStrNumbers, EmptyStringsTakeTheFormattingEncoding)
{
    struct Case
    {
        EEncoding start;
        std::int64_t value;
        EEncoding result;
    };
    // The sign is appended before the digits, which explains the negative rows. For -5 into an
    // empty UTF-32 string, the minus makes the string UTF-16 LE, and the 5 then follows the
    // encoding of a string that is no longer empty. Without a sign the digits choose: UTF-8 and
    // UTF-32 strings keep their encoding, and an untagged one becomes UTF-8.
    const Case cases[] = {
        {ZubEnc::unknown, 5, kUtf8},   {kUtf8, 5, kUtf8},    {kUtf32, 5, kUtf32},
        {kUtf16, 5, kUtf32},           // two-byte units: the digits come as wide text
        {ZubEnc::unknown, -5, kUtf16}, // any empty string takes "-" as UTF-16 LE
        {kUtf8, -5, kUtf16},           {kUtf32, -5, kUtf16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " into " + std::to_string(c.start));
        ZubDescStr s(c.start);
        ASSERT_TRUE(s.concat_signed(c.value, 10));
        EXPECT_EQ(s.get_encoding(), c.result);
        EXPECT_EQ(bytes_of(s), bytes_of(in(std::to_string(c.value).c_str(), c.result)));
    }
}

TEST(ZubDescStrNumbers, FormattingIntoACopyLeavesTheOriginal)
{
    const ZubDescStr original = in("id ", kUtf8);
    ZubDescStr copy = original;
    // The copy must share the block at first, or the rest of the test would prove nothing about
    // separating the two strings.
    ASSERT_EQ(copy.get_block(), original.get_block());
    // The lowest value is used because its magnitude, 2^63, does not fit a signed 64-bit integer,
    // so negating it as one would overflow. It can be written although to_int64 refuses to read it
    // back.
    ASSERT_TRUE(copy.concat_signed(std::numeric_limits<std::int64_t>::min(), 10));
    EXPECT_EQ(bytes_of(copy), "id -9223372036854775808");
    EXPECT_EQ(bytes_of(original), "id ");
    // A count of 1 shows that the copy moved to its own block and gave up its share of this one.
    EXPECT_EQ(original.get_ref_count(), 1);
}

// ---- python3 as the peer --------------------------------------------------------------

namespace
{
// Random texts in a radix: mostly digits valid in it, near the 64-bit digit count, with
// signs, blanks, prefixes and stray characters mixed in.
std::string random_number_text(std::mt19937& rng, int radix)
{
    // Returns a number from 0 to n - 1, so n must not be 0. The generator is held by reference:
    // each call advances it, and adding or reordering calls changes all texts that follow for the
    // same seed.
    const auto pick = [&rng](std::size_t n) { return std::size_t(rng() % n); };
    // Some of these are strays only in lower radixes: g is the digit 16 and becomes valid from
    // radix 17 on. The two non-ASCII entries are two bytes in UTF-8 but one unit in UTF-16 and
    // UTF-32.
    static const char* const strays[] = {"x", "X", "_",        " ",        "\t", "g",
                                         "Z", ".", "\xC3\xA9", "\xCF\xA8", "-",  "+"};
    static const char* const blanks[] = {" ", "\t", "\r", "\n"};
    // Takes 0 to 35 and picks the case of each letter at random, so 10 becomes a or A and mixed
    // case occurs within one text.
    const auto digit = [&](int d)
    { return char(d < 10 ? '0' + d : (pick(2) ? 'a' : 'A') + d - 10); };

    std::string text;
    if (pick(20) == 0)
        text += blanks[pick(4)];
    if (pick(3) == 0)
    {
        text += pick(2) ? '-' : '+';
        for (std::size_t n = pick(4) == 0 ? 1 + pick(2) : 0; n; --n)
            text += blanks[pick(4)];
    }
    // A prefix does not make each text invalid. In radix 12 and above, 0 and b are both digits, so
    // "0b5" in radix 12 is 11 * 12 + 5 = 137, and the script agrees because it refuses prefixes
    // only in radix 2, 8 and 16.
    if (pick(20) == 0)
        text += radix == 16 ? "0x" : radix == 8 ? "0o" : "0b";
    // The number of digits that 64 bits can need: 64 in radix 2, 20 in radix 10, 13 in radix 36.
    // The loop below draws from 0 to two more than that, so texts range from empty to clearly too
    // large.
    const int max_digits = int(std::ceil(64 / std::log2(double(radix))));
    for (int n = int(pick(max_digits + 3)); n; --n)
    {
        if (pick(25) == 0)
            text += strays[pick(std::size(strays))];
        else
            text += digit(int(pick(radix)));
    }
    if (pick(20) == 0)
        text += blanks[pick(4)];
    return text;
}

// Hex keeps blanks and tabs in a text from being taken for separators when the script splits its
// input line. An empty text leaves only the radix on the line, which the script allows for. The
// loop reads unsigned char because a negative value would index outside the digit table.
std::string hex_of(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes)
    {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
} // namespace

// The script strips blanks after a sign, then lets only ASCII letters and digits through to int().
// It prints four fields per text: unsigned 64 and 32 bits, then signed 64 and 32 bits, with F for
// a refusal. "- 12" in radix 10 gives "F F -12 -12", as any sign rules out the unsigned readers,
// and "4294967296" gives "4294967296 F 4294967296 F".
TEST(ZubDescStrNumbers, ParsingMatchesPythonInt)
{
    if (!have_python())
        GTEST_SKIP() << "python3 is not available";
    // Python's int() differs on purpose: no blank before the sign or after the digits, no
    // "_" separators and no "0x"/"0o"/"0b" prefixes here; blanks may follow the sign; -2^63
    // is out of range.
    const std::string script = R"(
import sys
PREFIX = {2: '0b', 8: '0o', 16: '0x'}
def parse(s, base):
    sign, body = '', s
    if body[:1] in ('+', '-'):
        sign, body = body[0], body[1:].lstrip(' \t\r\n')
    if not body or not body.isascii() or not body.isalnum():
        return None, sign
    if PREFIX.get(base) and body[:2].lower() == PREFIX[base]:
        return None, sign
    try:
        return int(sign + body, base), sign
    except ValueError:
        return None, sign
def show(v, low, high):
    return str(v) if v is not None and low <= v <= high else 'F'
for line in open(sys.argv[1]):
    fields = line.split()
    base, text = int(fields[0]), bytes.fromhex(fields[1] if len(fields) > 1 else '').decode()
    v, sign = parse(text, base)
    u = None if sign else v
    print(show(u, 0, 2**64 - 1), show(u, 0, 2**32 - 1),
          show(v, -2**63 + 1, 2**63 - 1), show(v, -2**31, 2**31 - 1))
)";
    std::mt19937 rng(1106);
    std::vector<std::pair<int, std::string>> inputs;
    std::string input;
    for (int i = 0; i < 4000; ++i)
    {
        static const int common[] = {2, 8, 10, 16, 36};
        // Half of the draws use a common radix and the others spread evenly over 2 to 36.
        const int radix = rng() % 2 ? common[rng() % 5] : 2 + int(rng() % 35);
        inputs.emplace_back(radix, random_number_text(rng, radix));
        input += std::to_string(radix) + " " + hex_of(inputs.back().second) + "\n";
    }
    const std::vector<std::string> expected = str_peer::run_python(script, input);
    // Results are matched by position, so a missing or extra line must stop the test before
    // expected is indexed.
    ASSERT_EQ(expected.size(), inputs.size());

    // Must print exactly as the script's show does, since the four joined fields are compared as
    // one string.
    const auto show = [](bool ok, auto value) { return ok ? std::to_string(value) : "F"; };
    int accepted = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const auto& [radix, utf8] = inputs[i];
        for (EEncoding encoding : {kUtf8, kUtf16, kUtf32})
        {
            // Passing c_str() loses nothing, because the generator never puts a zero byte in a
            // text.
            const ZubDescStr text = in(utf8.c_str(), encoding);
            std::uint64_t u64 = 0;
            std::uint32_t u32 = 0;
            std::int64_t i64 = 0;
            std::int32_t i32 = 0;
            const bool ok64 = text.to_uint64(radix, u64);
            const bool ok32 = text.to_uint32(radix, u32);
            const bool ok_signed64 = text.to_int64(radix, i64);
            const bool ok_signed32 = text.to_int32(radix, i32);
            const std::string got = show(ok64, u64) + " " + show(ok32, u32) + " " +
                                    show(ok_signed64, i64) + " " + show(ok_signed32, i32);
            ASSERT_EQ(got, expected[i])
                << "radix " << radix << " text '" << utf8 << "' in " << encoding;
            accepted += ok64;
        }
    }
    // Guards against a run in which both sides agree only because nearly all texts are refused.
    // Each text counts once per encoding, so the most it could reach is 12000.
    EXPECT_GT(accepted, 1000); // the generator reaches both sides of the limits
}

// Python has no built-in format for the other radixes, so the script divides repeatedly and puts
// each remainder in front: 1295 in radix 36 leaves 35 twice and gives ZZ. It tests for zero after
// adding a digit, so 0 still prints "0".
TEST(ZubDescStrNumbers, FormattingMatchesPythonFormat)
{
    if (!have_python())
        GTEST_SKIP() << "python3 is not available";
    const std::string script = R"(
import sys
def digits(v, base):
    if base == 16: return format(v, 'X')
    if base == 10: return str(v)
    if base == 8: return format(v, 'o')
    if base == 2: return format(v, 'b')
    sign, v, out = '-' if v < 0 else '', abs(v), ''
    while True:
        out = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'[v % base] + out
        v //= base
        if v == 0: return sign + out
for line in open(sys.argv[1]):
    base, u, s = (int(x) for x in line.split())
    print(digits(u, base), digits(s, base))
)";
    std::mt19937_64 rng(1106);
    std::vector<std::tuple<int, std::uint64_t, std::int64_t>> inputs;
    std::string input;
    for (int i = 0; i < 3000; ++i)
    {
        static const int common[] = {2, 8, 10, 16};
        const int radix = rng() % 2 ? common[rng() % 4] : 2 + int(rng() % 35);
        // The random shift spreads the values over all bit lengths; unshifted draws would nearly
        // all have 19 or 20 decimal digits. A shift of 60 leaves 0 to 15.
        const std::uint64_t u = rng() >> (rng() % 64);
        // The cast comes before the shift so that negative values keep their sign while they
        // shrink towards -1.
        const std::int64_t s = static_cast<std::int64_t>(rng()) >> (rng() % 64);
        inputs.emplace_back(radix, u, s);
        input += std::to_string(radix) + " " + std::to_string(u) + " " + std::to_string(s) + "\n";
    }
    const std::vector<std::string> expected = str_peer::run_python(script, input);
    ASSERT_EQ(expected.size(), inputs.size());

    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const auto& [radix, u, s] = inputs[i];
        ZubDescStr unsigned_text; // UTF-8 from 0xFFFF
        ASSERT_TRUE(unsigned_text.concat_unsigned(u, radix));
        // The leading "=" keeps the string in the chosen encoding, since an empty one would switch
        // to UTF-16 on a minus sign. It is one byte in UTF-8, which is why substr(1) removes
        // exactly that before the comparison.
        ZubDescStr signed_text = in("=", i % 2 ? kUtf16 : kUtf32);
        ASSERT_TRUE(signed_text.concat_signed(s, radix));
        ASSERT_EQ(bytes_of(unsigned_text) + " " + utf8_of(signed_text).substr(1), expected[i])
            << "radix " << radix << " values " << u << " " << s;
    }
}
