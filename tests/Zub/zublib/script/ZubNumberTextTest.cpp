// Number texts: the integer and decimal readers, integer powers, the digit generator and
// the writers, as tables of cases.
#include "Zub/zublib/script/ZubNumberText.h"

#include "tests/support/Utf8Text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
using namespace ZubJavaScript;

// Passes the length explicitly, so the text is taken by its byte count and not up to a terminating
// zero.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Uses EXPECT and not ASSERT because a function that returns a value cannot hold a fatal
// assertion; after a failed append the caller still compares whatever the text holds.
std::string format(double x, int radix = 10)
{
    ZubDescStr text;
    EXPECT_TRUE(append_number(x, text, radix));
    return utf8_text(text);
}

// Pins two rules at once: values are rounded to 15 significant digits with trailing zeros dropped,
// and the layout turns to an exponent at 1e21 and below 0.000001.
TEST(NumberTextTest, GeneralFormatterRadix10)
{
    struct Case
    {
        double x;
        const char* text;
    };
    // For example, 0.1 + 0.2 is 0.30000000000000004, which at 15 digits is 0.300000000000000 and
    // prints as "0.3". The literal 9007199254740993.0 is already stored as ...992; its first 15
    // digits are kept and the sixteenth place is filled with 0, giving 9007199254740990. The pairs
    // 1e20 and 1e21, and 0.000001 and 0.0000001, sit on either side of the layout limits.
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012346000000"},
        {0.000001, "0.000001"},
        {0.0000001, "1e-7"},
        {0.00000123, "0.00000123"},
        {1000, "1000"},
        {1, "1"},
        {123.456, "123.456"},
        {1.5, "1.5"},
        {100, "100"},
        {1e-300, "1e-300"},
        {1e300, "1e+300"},
        {1.7976931348623157e308, "1.79769313486232e+308"},
        {5e-324, "4.94065645841247e-324"},
        {2.2250738585072014e-308, "2.2250738585072e-308"},
        {9007199254740993.0, "9007199254740990"},
        {4294967295.0, "4294967295"},
        {0.5, "0.5"},
        {1.25e-5, "0.0000125"},
        {12345678.9, "12345678.9"},
        {9.99999999999999e20, "999999999999999000000"}, // log10 rounds up to 21
        {999999999999999.0, "999999999999999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.x), c.text) << c.x;

    // Appends after what the text holds, in its encoding.
    ZubDescStr text = u8("-");
    EXPECT_TRUE(append_number(2.5, text, 10));
    EXPECT_EQ(utf8_text(text), "-2.5");
    // Starts empty but already UTF-16LE, so the appended characters have to take the target's
    // encoding and not replace it.
    ZubDescStr wide(ZubEnc::utf16_le);
    EXPECT_TRUE(append_number(1e-7, wide, 10));
    EXPECT_EQ(wide.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(utf8_text(wide), "1e-7");
}

// Digits above 9 are capitals, and the exponent is itself written in the radix of the number:
// 2^-30 in radix 2 ends in 11110, which is 30.
TEST(NumberTextTest, GeneralFormatterOtherRadixes)
{
    EXPECT_EQ(format(255, 16), "FF");
    EXPECT_EQ(format(std::ldexp(1.0, 88), 16), "1e+16"); // exponent 22 in hexadecimal
    EXPECT_EQ(format(0.5, 2), "0.1");
    EXPECT_EQ(format(35, 36), "Z");
    EXPECT_EQ(format(36, 36), "10");
    EXPECT_EQ(format(std::ldexp(1.0, -30), 2), "1e-11110");
    EXPECT_EQ(format(8, 8), "10");
    EXPECT_EQ(format(1.0 / 16, 16), "0.1");

    // Extreme values give digits and an exponent in every radix.
    for (int radix = 2; radix <= 36; ++radix)
    {
        // The largest finite value, the smallest subnormal and the smallest normal value: scaling
        // by a power of the radix is most likely to overflow or reach zero at these ends.
        for (double x : {1.7976931348623157e308, 5e-324, 2.2250738585072014e-308})
        {
            const std::string text = format(x, radix);
            EXPECT_EQ(text.find("Infinity"), std::string::npos) << radix;
            EXPECT_EQ(text.find("NaN"), std::string::npos) << radix;
            // A lower-case e can only be the exponent mark here, because the digit fourteen is
            // written as a capital E in radixes 15 and up.
            EXPECT_NE(text.find('e'), std::string::npos) << radix << " " << text;
        }
    }
}

// The digit count is the number of whole radix digits that fit in 53 bits: 53 * ln 2 / ln radix,
// cut to an integer. Radix 10 gives 15.95, so 15; radix 16 gives 13.25, so 13.
TEST(NumberTextTest, SignificantDigitsAndScales)
{
    EXPECT_EQ(significant_digits(2), 53);
    EXPECT_EQ(significant_digits(8), 17);
    EXPECT_EQ(significant_digits(10), 15);
    EXPECT_EQ(significant_digits(16), 13);
    EXPECT_EQ(significant_digits(36), 10);
    // Indexed directly by radix, so entries 0 and 1 are fillers. These exponents are pinned values
    // and not the largest finite powers: radix 10 has 307 although 1e308 is still finite.
    const int scale[37] = {0,   0,   1023, 645, 511, 440, 395, 363, 340, 322, 307, 295, 284,
                           275, 267, 261,  255, 249, 244, 240, 235, 232, 228, 225, 222, 219,
                           216, 214, 212,  209, 207, 205, 203, 201, 200, 198, 197};
    for (int radix = 2; radix <= 36; ++radix)
    {
        // The constant is 53 * ln 2 rounded slightly up, so that radix 2 divides to just above 53
        // and does not truncate to 52.
        EXPECT_EQ(significant_digits(radix), int(36.7368005697 / std::log(radix))) << radix;
        EXPECT_EQ(s_radix_scale[radix].exponent, scale[radix]) << radix;
        EXPECT_TRUE(std::isfinite(s_radix_scale[radix].value)) << radix;
        // Compares logarithms because the values lie near the top of the double range, where an
        // absolute tolerance would say nothing. The tolerance grows with the exponent: for radix
        // 10 it is 3.07e-7 on a logarithm of about 706.9.
        EXPECT_NEAR(std::log(s_radix_scale[radix].value), scale[radix] * std::log(radix),
                    1e-9 * scale[radix])
            << radix;
    }
    // A power of two is exact in a double, so this entry can be compared without a tolerance.
    EXPECT_EQ(s_radix_scale[2].value, std::ldexp(1.0, 1023));
    EXPECT_EQ(s_radix_scale[0].exponent, 0);
    EXPECT_EQ(s_radix_scale[1].exponent, 0);
}

// The mantissa holds the requested number of digits as an integer, and the exponent is the place
// of its first digit, so the value is mantissa * radix^(exponent - count + 1). For 1000 with 15
// digits that is 1e14 * 10^(3 - 14).
TEST(NumberTextTest, DigitGeneratorAndExponentialWriter)
{
    std::uint64_t mantissa = 0;
    int exponent = 0;
    int count = 0;
    generate_digits(1000, 15, mantissa, exponent, 10);
    EXPECT_EQ(mantissa, 100000000000000u);
    EXPECT_EQ(exponent, 3);
    // Sixteen nines round up to a sixteen-digit 1000..., so the generator must drop back to 15
    // digits and raise the exponent from 2 to 3.
    generate_digits(999.9999999999999, 15, mantissa, exponent, 10); // rounds into 1000
    EXPECT_EQ(mantissa, 100000000000000u);
    EXPECT_EQ(exponent, 3);
    generate_digits(0.125, 3, mantissa, exponent, 10);
    EXPECT_EQ(mantissa, 125u);
    EXPECT_EQ(exponent, -1);
    // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 12.
    generate_digits(0.125, 2, mantissa, exponent, 10); // half up
    EXPECT_EQ(mantissa, 13u);
    // The mantissa needs the full unsigned 64-bit range: 9.5e18 is above 2^63 (about 9.22e18) but
    // below 2^64.
    generate_digits(9.5e18, 19, mantissa, exponent, 10); // above 2^63
    EXPECT_EQ(mantissa, 9500000000000000000u);
    EXPECT_EQ(exponent, 18);
    // Zero has no leading digit to find, so it is defined as one digit with exponent 0.
    generate_shortest_digits(0, mantissa, exponent, count, 10);
    EXPECT_EQ(mantissa, 0u);
    EXPECT_EQ(exponent, 0);
    EXPECT_EQ(count, 1);
    generate_shortest_digits(1.5, mantissa, exponent, count, 10);
    EXPECT_EQ(mantissa, 15u);
    EXPECT_EQ(count, 2);

    struct Case
    {
        std::uint64_t mantissa;
        int count;
        int exponent;
        int radix;
        const char* text;
    };
    // The count decides how many digits appear, so a zero mantissa with count 3 gives "0.00". The
    // exponent part is left out when the exponent is 0, as in "1" and "1.23".
    const Case cases[] = {{15, 2, 3, 10, "1.5e+3"},   {1, 1, -7, 10, "1e-7"},
                          {1, 1, 0, 10, "1"},         {0, 3, 2, 10, "0.00e+2"},
                          {255, 2, 22, 16, "F.Fe+16"}, {1, 1, -30, 2, "1e-11110"},
                          {123, 3, 0, 10, "1.23"}};
    for (const Case& c : cases)
    {
        ZubDescStr text;
        EXPECT_TRUE(append_exponential(c.mantissa, c.count, c.exponent, text, c.radix));
        EXPECT_EQ(utf8_text(text), c.text);
    }
}

TEST(NumberTextTest, IntegerReader)
{
    struct Case
    {
        const char* text;
        int radix;
        // When true, trailing characters that are not digits are tolerated, and a text without any
        // leading digit succeeds with NaN instead of failing.
        bool prefix;
        bool ok;
        double value; // NaN: expect NaN
        // What the text holds after the call: a radix prefix is removed from it, but trailing
        // characters stay.
        const char* rest;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Radix -1 picks the radix from the text: "0x" means 16, a leading 0 means 8, anything else
    // 10. So "08" loses its 0 and then fails on 8, while a lone "0" is kept as a digit. With radix
    // 16 given, "012" is 0x012 = 18 and nothing is removed. Radixes outside 2 to 36 and a minus
    // sign are refused.
    const Case cases[] = {
        {"0x1f", -1, false, true, 31, "1f"},  {"0X1F", -1, false, true, 31, "1F"},
        {"017", -1, false, true, 15, "17"},   {"0", -1, false, true, 0, "0"},
        {"123", -1, false, true, 123, "123"}, {"z1", 10, true, true, nan, "z1"},
        {"08", -1, false, false, 0, "8"},     {"08", -1, true, true, nan, "8"},
        {"012", 16, false, true, 18, "012"},  {"0x12", 16, false, true, 18, "12"},
        {"12abc", 10, true, true, 12, "12abc"}, {"12abc", 10, false, false, 0, "12abc"},
        {"", -1, false, false, 0, ""},        {"", -1, true, true, nan, ""},
        {"0x", -1, false, false, 0, ""},      {"zz", 36, false, true, 1295, "zz"},
        {"101", 2, false, true, 5, "101"},    {"12", 1, false, false, 0, "12"},
        {"12", 37, false, false, 0, "12"},    {"-1", 10, false, false, 0, "-1"},
    };
    for (const Case& c : cases)
    {
        ZubDescStr text = u8(c.text);
        // No row expects -1, so a reader that reports success without storing a value is noticed.
        double value = -1;
        EXPECT_EQ(read_integer_text(text, value, c.radix, c.prefix), c.ok) << c.text;
        // The value is checked on success alone, but the remaining text is checked after failures
        // too: "0x" fails and still leaves an empty text.
        if (c.ok)
        {
            // NaN is unequal to itself, so it cannot go through EXPECT_EQ.
            if (std::isnan(c.value))
                EXPECT_TRUE(std::isnan(value)) << c.text;
            else
                EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(utf8_text(text), c.rest) << c.text;
    }
    // Wide texts read the same.
    ZubDescStr wide = u8("0x1f").converted(ZubEnc::utf16_le, true);
    double value = 0;
    EXPECT_TRUE(read_integer_text(wide, value, -1, false));
    EXPECT_EQ(value, 31);
}

TEST(NumberTextTest, DecimalReader)
{
    struct Case
    {
        const char* text;
        // When true, the longest readable beginning is enough, and the text is cut down to it.
        bool prefix;
        bool ok;
        double value;
        const char* rest;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // "1e" is refused as a whole text, but as a prefix it falls back to "1" and the unfinished
    // exponent is cut off. A lone sign or point reads as 0, while an empty text fails in both
    // modes. Blanks are not skipped, and "Infinity" must match in case. Too large a value becomes
    // infinity with its sign, too small a one 0.
    const Case cases[] = {
        {"Infinity", false, true, inf, "Infinity"},
        {"Infinityx", false, false, 0, "Infinityx"},
        {"Infinityx", true, true, inf, "Infinity"},
        {"infinity", false, false, 0, "infinity"},
        {"1e", false, false, 0, "1e"},
        {"1e", true, true, 1, "1"},
        {"1e+", true, true, 1, "1"},
        {"-2.5e-3", false, true, -0.0025, "-2.5e-3"},
        {".", false, true, 0, "."},
        {"+", false, true, 0, "+"},
        {"-", false, true, 0, "-"},
        {"", false, false, 0, ""},
        {"", true, false, 0, ""},
        {"x", true, false, 0, "x"},
        {".5", false, true, 0.5, ".5"},
        {"5.", false, true, 5, "5."},
        {"+1.5E2", false, true, 150, "+1.5E2"},
        {"1.5", false, true, 1.5, "1.5"},
        {"1.5.5", true, true, 1.5, "1.5"},
        {"1.5 ", false, false, 0, "1.5 "},
        {" 1.5", false, false, 0, " 1.5"},
        {"12abc", true, true, 12, "12"},
        {"1e400", false, true, inf, "1e400"},
        {"-1e400", false, true, -inf, "-1e400"},
        {"1e-400", false, true, 0, "1e-400"},
        {"4.9e-324", false, true, 5e-324, "4.9e-324"},
        {"0.1", false, true, 0.1, "0.1"},
        {"123456789012345678901234567890", false, true, 1.2345678901234568e29,
         "123456789012345678901234567890"},
    };
    for (const Case& c : cases)
    {
        ZubDescStr text = u8(c.text);
        // No row expects -7, so a value that was not stored shows up.
        double value = -7;
        EXPECT_EQ(read_decimal_text(text, value, c.prefix), c.ok) << c.text;
        if (c.ok)
        {
            // Exact equality on purpose: the reader has to give the same double as the compiler
            // does for the literal.
            EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(utf8_text(text), c.rest) << c.text;
    }
    // Cutting the text after "2.5e1" has to work in 16-bit units here and must leave the encoding
    // as it was.
    ZubDescStr wide = u8("2.5e1xyz").converted(ZubEnc::utf16_le, true);
    double value = 0;
    EXPECT_TRUE(read_decimal_text(wide, value, true));
    EXPECT_EQ(value, 25);
    EXPECT_EQ(utf8_text(wide), "2.5e1");
    EXPECT_EQ(wide.get_encoding(), ZubEnc::utf16_le);
}

TEST(NumberTextTest, IntegerPower)
{
    EXPECT_EQ(integer_power(2, -2), 0.25);
    EXPECT_EQ(integer_power(7.5, 0), 1);
    EXPECT_EQ(integer_power(0, 0), 1);
    EXPECT_EQ(integer_power(10, 22), 1e22);
    EXPECT_EQ(integer_power(2, 1023), std::ldexp(1.0, 1023));
    // The smallest subnormal. Computing 2^1074 first and taking its reciprocal would give 1 /
    // infinity, which is 0.
    EXPECT_EQ(integer_power(2, -1074), 5e-324);
    EXPECT_EQ(integer_power(-3, 3), -27);
    EXPECT_TRUE(std::isinf(integer_power(10, 400)));
    // The lowest int has no positive counterpart, so the power must not negate its exponent as an
    // int; the true result is far below the smallest double and becomes 0.
    EXPECT_EQ(integer_power(2, std::numeric_limits<int>::min()), 0);
}

} // namespace
