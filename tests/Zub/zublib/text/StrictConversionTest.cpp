// Whole-text conversion (`ZubDescStr::convert_to`): strict conversions refuse what the
// source encoding cannot hold, with python3's strict UTF-8 decoder as the oracle; lenient
// ones convert it as it stands; a result that outgrows the one-pass bound is still exact.
// The strict conversion contexts from UCS-4 and UCS-2 agree with python3's strict codecs.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/text/ZubConversionContextFactory.h"
#include "Zub/zublib/text/ZubMbcsConversionCtxt.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using vindle_test::bytes_of;
using vindle_test::hex_of;
using vindle_test::raw;
using namespace std::string_literals;

TEST(StrictConversionTest, RefusesWhatTheSourceCannotHold)
{
    struct Case
    {
        const char* name;
        EEncoding from;
        EEncoding to;
        bool strict;
        std::string input;
        int code;
        std::string output; // when converted
    };
    const Case cases[] = {
        {"over-long slash", ZubEnc::utf8, ZubEnc::utf16_le, true, "\xC0\xAF", 1098, ""},
        {"over-long slash, lenient", ZubEnc::utf8, ZubEnc::utf16_le, false, "\xC0\xAF", 0, "/\0"s},
        {"over-long NUL", ZubEnc::utf8, ZubEnc::windows_1252, true, "a\xC0\x80", 1098, ""},
        {"UTF-8 surrogate", ZubEnc::utf8, ZubEnc::utf32_le, true, "\xED\xB0\x80", 1098, ""},
        {"beyond U+10FFFF", ZubEnc::utf8, ZubEnc::utf16_be, true, "\xF4\x90\x80\x80", 1098, ""},
        {"UTF-32 beyond U+10FFFF", ZubEnc::utf32_le, ZubEnc::utf8, true, "\0\0\x11\0"s, 1098, ""},
        {"UTF-32 lone surrogate", ZubEnc::utf32_be, ZubEnc::utf8, true, "\0\0\xDC\0"s, 1098, ""},
        {"UCS-4 beyond U+10FFFF", 12000, ZubEnc::utf8, true, "\0\0\0\x04"s, 1098, ""},
        {"UCS-4 in range", 12000, ZubEnc::utf8, true, "\xE9\0\0\0"s, 0, "\xC3\xA9"},
        {"US-ASCII above 7F", ZubEnc::us_ascii, ZubEnc::utf8, true, "a\xE3", 1098, ""},
        {"US-ASCII above 7F, lenient", ZubEnc::us_ascii, ZubEnc::utf8, false, "a\xE3", 0, "a\xE3"},
        {"US-ASCII", ZubEnc::us_ascii, ZubEnc::utf8, true, "abc", 0, "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZubDescStr text = raw(c.input, c.from);
        EXPECT_EQ(text.convert_to(c.to, c.strict), c.code);
        if (c.code == 0)
        {
            EXPECT_EQ(hex_of(bytes_of(text)), hex_of(c.output));
            EXPECT_EQ(text.get_encoding(), c.to);
        }
        else
        {
            // A refusal leaves text and tag as they were.
            EXPECT_EQ(hex_of(bytes_of(text)), hex_of(c.input));
            EXPECT_EQ(text.get_encoding(), c.from);
        }
    }
}

// Found by fuzzing: US-ASCII text was only retagged for UCS-2, UCS-4, UTF-7 and Symbol,
// whose bytes for the same characters differ; it is converted (iconv gives the same bytes).
TEST(StrictConversionTest, UsAsciiIsConvertedWhereTheBytesDiffer)
{
    struct Case
    {
        EEncoding to;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {1200, "41", "4\0" "1\0"s},
        {1201, "A", "\0A"s},
        {12000, "A", "A\0\0\0"s},
        {12001, "A", "\0\0\0A"s},
        {ZubEnc::utf7, "a+b", "a+-b"},
        {ZubEnc::symbol, "1=", "1="},
        {ZubEnc::utf8, "a+b", "a+b"},
        {ZubEnc::windows_1252, "a+b", "a+b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.to);
        for (const bool strict : {false, true})
        {
            ZubDescStr text = raw(c.input, ZubEnc::us_ascii);
            EXPECT_EQ(0, text.convert_to(c.to, strict));
            EXPECT_EQ(hex_of(bytes_of(text)), hex_of(c.output));
            EXPECT_EQ(text.get_encoding(), c.to);
        }
    }
    // Symbol has no Latin capital A: a strict conversion refuses it, a lenient one does
    // not keep the byte 41 (the Greek capital Alpha in Symbol).
    ZubDescStr alpha = raw("A", ZubEnc::us_ascii);
    EXPECT_GE(alpha.convert_to(ZubEnc::symbol, true), 1000);
    EXPECT_EQ(ZubEnc::us_ascii, alpha.get_encoding());
    EXPECT_EQ(0, alpha.convert_to(ZubEnc::symbol, false) / 1000);
    EXPECT_NE("41", hex_of(bytes_of(alpha)));
}

TEST(StrictConversionTest, StrictUtf8AcceptsExactlyWhatPythonDecodes)
{
    // Random byte strings close to UTF-8 (lead bytes, continuation bytes, ASCII, the
    // edges of the valid ranges); each is converted strictly to UTF-16LE and decoded by
    // python3 with its strict decoder into UTF-16LE hex or "x".
    std::mt19937 random(2026);
    const std::uint8_t pieces[] = {0x41, 0x0D, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                   0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::vector<std::string> inputs;
    for (int i = 0; i < 3000; ++i)
    {
        std::string s(random() % 7, '\0');
        for (char& b : s)
            b = static_cast<char>(pieces[random() % sizeof pieces]);
        inputs.push_back(s);
    }
    inputs.push_back("\xF0\x9F\x98\x80");
    inputs.push_back("\xEF\xBF\xBF");
    inputs.push_back("\xF4\x8F\xBF\xBF");
    vindle_test::TempFile list("");
    {
        std::ofstream out(list.path);
        for (const std::string& s : inputs)
            out << hex_of(s) << "\n";
    }
    const std::string script = R"(import sys
for line in open(sys.argv[1]):
    data = bytes.fromhex(line.strip())
    try:
        print(data.decode("utf-8").encode("utf-16-le").hex())
    except UnicodeDecodeError:
        print("x")
)";
    vindle_test::TempFile program(script);
    int status = -1;
    std::istringstream answers(
        vindle_test::run_command("python3 " + program.path + " " + list.path, &status));
    ASSERT_EQ(status, 0);
    for (const std::string& input : inputs)
    {
        std::string expected;
        ASSERT_TRUE(std::getline(answers, expected));
        ZubDescStr text = raw(input, ZubEnc::utf8);
        const int code = text.convert_to(ZubEnc::utf16_le, true);
        std::string got = "x";
        if (code == 0)
        {
            got.clear();
            static const char digits[] = "0123456789abcdef";
            for (unsigned char b : bytes_of(text))
                got += {digits[b >> 4], digits[b & 15]};
        }
        EXPECT_EQ(got, expected) << hex_of(input) << " code " << code;
    }
}

// The strict context itself (not only `convert_to` after it) refuses surrogates and values
// above U+10FFFF from UCS-4 and UCS-2 in both byte orders: random units near the edges
// of the ranges, converted by `convert_all` into UTF-8 and UTF-16LE, give what python3's
// strict codecs give (UTF-32 decoding for UCS-4; code points encoded strictly for UCS-2,
// which has no surrogate pairs) or status 1 where python3 refuses.
TEST(StrictConversionTest, StrictUcsContextsAgreeWithPython)
{
    struct Source
    {
        EEncoding encoding;
        unsigned unit;
        bool big_endian;
        const char* python; // the decoding of the units in python3
    };
    const Source sources[] = {
        {ZubEnc::ucs4_le, 4, false, "data.decode('utf-32-le')"},
        {ZubEnc::ucs4_be, 4, true, "data.decode('utf-32-be')"},
        {ZubEnc::ucs2_le, 2, false, "''.join(map(chr, struct.unpack('<%dH' % (len(data) // 2), data)))"},
        {ZubEnc::ucs2_be, 2, true, "''.join(map(chr, struct.unpack('>%dH' % (len(data) // 2), data)))"},
    };
    const struct
    {
        EEncoding encoding;
        const char* python;
    } targets[] = {{ZubEnc::utf8, "utf-8"}, {ZubEnc::utf16_le, "utf-16-le"}};
    const std::uint32_t edges[] = {0x41,     0x7F,     0x80,     0xE9,     0x7FF,      0x800,
                                   0xD7FF,   0xD800,   0xDBFF,   0xDC00,   0xDFFF,     0xE000,
                                   0xFEFF,   0xFFFE,   0xFFFF,   0x10000,  0x10FFFF,   0x110000,
                                   0x1FFFFF, 0x200000, 0x4000000, 0x7FFFFFFF, 0x80000000,
                                   0xFFFFFFFF};
    std::mt19937 random(112);
    for (const Source& source : sources)
    {
        std::vector<std::string> inputs;
        for (int i = 0; i < 1500; ++i)
        {
            std::string bytes;
            const int count = int(random() % 5);
            for (int k = 0; k < count; ++k)
            {
                const std::uint32_t pick = random() % 4;
                std::uint32_t value = pick == 0   ? std::uint32_t(random())
                                      : pick == 1 ? std::uint32_t(random() % 0x110000)
                                                  : edges[random() % std::size(edges)];
                if (source.unit == 2)
                    value &= 0xFFFF;
                for (unsigned b = 0; b < source.unit; ++b)
                {
                    const unsigned shift = 8 * (source.big_endian ? source.unit - 1 - b : b);
                    bytes += char((value >> shift) & 0xFF);
                }
            }
            inputs.push_back(bytes);
        }
        for (const auto& target : targets)
        {
            SCOPED_TRACE(std::to_string(source.encoding) + " to " + std::to_string(target.encoding));
            vindle_test::TempFile list("");
            {
                std::ofstream out(list.path);
                for (const std::string& s : inputs)
                    out << hex_of(s) << "\n";
            }
            const std::string script = std::string("import struct, sys\n"
                                                   "for line in open(sys.argv[1]):\n"
                                                   "    data = bytes.fromhex(line.strip())\n"
                                                   "    try:\n"
                                                   "        print(") +
                                       source.python + ".encode('" + target.python +
                                       "').hex())\n"
                                       "    except UnicodeError:\n"
                                       "        print('x')\n";
            vindle_test::TempFile program(script);
            int status = -1;
            std::istringstream answers(
                vindle_test::run_command("python3 " + program.path + " " + list.path, &status));
            ASSERT_EQ(status, 0);
            ZubSmartPtr<ZubMbcsConversionCtxt> context =
                get_conversion_context(source.encoding, target.encoding, true, 0);
            ASSERT_TRUE(context);
            for (const std::string& input : inputs)
            {
                std::string expected;
                ASSERT_TRUE(std::getline(answers, expected));
                std::string output(4 * input.size() + 16, '\xA5');
                std::size_t size = output.size(), approximations = 0;
                context->reset();
                const int code = context->convert_all(
                    reinterpret_cast<const std::uint8_t*>(input.data()), input.size(),
                    reinterpret_cast<std::uint8_t*>(output.data()), size, approximations);
                std::string got = "x";
                if (code == ZUB_CONV_DONE)
                {
                    got.clear();
                    static const char digits[] = "0123456789abcdef";
                    for (std::size_t i = 0; i < size; ++i)
                    {
                        const unsigned char b = static_cast<unsigned char>(output[i]);
                        got += {digits[b >> 4], digits[b & 15]};
                    }
                }
                else
                    EXPECT_EQ(code, ZUB_CONV_INVALID_INPUT) << hex_of(input);
                EXPECT_EQ(got, expected) << hex_of(input) << " code " << code;
            }
        }
    }

    // The values of the fault report: status 1, nothing of them written.
    const struct
    {
        EEncoding from;
        std::string input;
    } refused[] = {{ZubEnc::ucs4_le, "\0\0\x11\0"s},
                   {ZubEnc::ucs4_le, "\0\0\0\x04"s},
                   {ZubEnc::ucs4_be, "\x7F\xFF\xFF\xFF"s},
                   {ZubEnc::ucs4_le, "A\0\0\0\0\xDC\0\0"s},
                   {ZubEnc::ucs2_le, "A\0\0\xDC"s}};
    for (const auto& r : refused)
    {
        ZubSmartPtr<ZubMbcsConversionCtxt> context =
            get_conversion_context(r.from, ZubEnc::utf8, true, 0);
        ASSERT_TRUE(context);
        const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(r.input.data());
        std::size_t in_left = r.input.size(), approximations = 0;
        std::uint8_t buffer[32] = {};
        std::uint8_t* out = buffer;
        std::size_t room = sizeof buffer;
        EXPECT_EQ(context->convert(in, in_left, out, room, approximations), ZUB_CONV_INVALID_INPUT)
            << hex_of(r.input);
        // What precedes the refused unit is converted; the unit itself is left in the input.
        const std::size_t unit = r.from == ZubEnc::ucs2_le ? 2 : 4;
        EXPECT_EQ(in_left, unit) << hex_of(r.input);
        EXPECT_EQ(std::size_t(out - buffer), r.input.size() == unit ? 0u : 1u) << hex_of(r.input);
    }
}

TEST(StrictConversionTest, ResultLongerThanTheBoundIsExact)
{
    // ISO-2022-JP switches character sets with escape sequences around every kana, so
    // the output outgrows the one-pass bound (two bytes a unit): it is measured and run
    // again, and equals iconv's.
    std::string input;
    for (int i = 0; i < 100; ++i)
        input += "a\xE3\x81\x82"; // "a" and hiragana a
    ZubDescStr text = raw(input, ZubEnc::utf8);
    ASSERT_EQ(text.convert_to(50220, true), 0);
    EXPECT_GT(text.get_byte_length(), 2 * input.size() + 16);
    vindle_test::TempFile source(input);
    const std::string expected = vindle_test::run("iconv -f UTF-8 -t ISO-2022-JP " + source.path);
    EXPECT_EQ(hex_of(bytes_of(text)), hex_of(expected));
}
} // namespace
