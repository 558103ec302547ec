// C-style escape sequences: decoding in one-byte and wide texts, the \u switch to UTF-32,
// malformed escapes, encoding under each option, and python3 codecs.escape_decode as peer.
// The encoder writes escapes for C readers (octal runs of three, hexadecimal runs of any
// length), the decoder reads its own forms: they are not inverses.
#include "Zub/zublib/text/ZubEscapeSequences.h"

#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vindle_test::bytes_of;
using vindle_test::hex_of;
using vindle_test::in;
using vindle_test::raw;
using vindle_test::utf8;

SZubEscapeOptions options(bool letters, bool quotes, bool octal, bool hexadecimal)
{
    SZubEscapeOptions o;
    o.control_letters = letters;
    o.quotes = quotes;
    o.octal = octal;
    o.hexadecimal = hexadecimal;
    return o;
}

TEST(EscapeSequencesTest, DecodesEscapesOfOneByteTexts)
{
    struct Case
    {
        std::string text;
        bool ok;
        std::string bytes; // the result's bytes, in the text's encoding
    };
    const Case cases[] = {
        {"\\q", true, "q"},
        {"\\101", true, "A"},
        {"a\\101b", true, "aAb"},
        {"\\1018", true, "A8"},
        {"\\0", true, std::string(1, '\0')},
        {"\\351", true, "\xE9"},  // one raw byte, even in UTF-8
        {"\\1234", true, "\x9C"}, // 668 as one byte: its low 8 bits
        {"\\x4", true, "x4"},
        {"\\x41", true, "A"},
        {"\\x4g", true, "x4g"},
        {"\\xE9", true, "\xC3\xA9"}, // a character of the text's encoding
        {"\\b\\f\\n\\r\\t\\v", true, "\b\f\n\r\t\v"},
        {"\\\\", true, "\\"},
        {"\\\"\\'", true, "\"'"},
        {"\\u12", true, "u12"},
        {"no escapes", true, "no escapes"},
        {"\\", false, ""},
        {"abc\\", false, ""},
        {"\\\\\\", false, ""},
        {"\\" + std::string(8, '7'), false, ""}, // 0xFFFFFF: above every code point
        {"\\4177777", true, "\xFF"},             // 0x10FFFF still decodes
        {"\\\xC3\xA9", true, "\xC3\xA9"},        // the escaped character whole
    };
    for (const Case& c : cases)
    {
        ZubDescStr out = utf8("untouched");
        EXPECT_EQ(decode_escape_sequences(utf8(c.text), out), c.ok) << c.text;
        EXPECT_EQ(bytes_of(out), c.ok ? c.bytes : "untouched") << c.text;
        if (c.ok)
        {
            EXPECT_EQ(out.get_encoding(), ZubEnc::utf8);
        }
    }

    // 1252 texts: \x gives the 1252 character, octal the byte.
    ZubDescStr out;
    ASSERT_TRUE(decode_escape_sequences(in(ZubEnc::windows_1252, "\\x80\\200"), out));
    EXPECT_EQ(bytes_of(out), "\x80\x80");
    EXPECT_EQ(out.get_encoding(), ZubEnc::windows_1252);
}

TEST(EscapeSequencesTest, UnicodeEscapesMakeTheResultUtf32)
{
    ZubDescStr out;
    ASSERT_TRUE(decode_escape_sequences(utf8("\\u00e9"), out));
    EXPECT_EQ(out.get_encoding(), ZubEnc::utf32_le);
    EXPECT_EQ(bytes_of(out), std::string("\xE9\0\0\0", 4));

    // Text before and after, and later \x and octal values, are UTF-32 characters.
    ASSERT_TRUE(decode_escape_sequences(utf8("\xC3\xA0\\u20AC\\xE9\\101\xC3\xA9"), out));
    EXPECT_EQ(out.get_encoding(), ZubEnc::utf32_le);
    EXPECT_EQ(utf8_text(out), "\xC3\xA0\xE2\x82\xAC\xC3\xA9"
                              "A\xC3\xA9");

    // A surrogate pair given as two escapes is one character.
    ASSERT_TRUE(decode_escape_sequences(utf8("\\uD83D\\uDE00!"), out));
    EXPECT_EQ(utf8_text(out), "\xF0\x9F\x98\x80!");
    EXPECT_TRUE(out.check_encoding());

    // Raw bytes before a \u cannot become UTF-32.
    out = utf8("untouched");
    EXPECT_FALSE(decode_escape_sequences(utf8("\\377\\u0041"), out));
    EXPECT_EQ(bytes_of(out), "untouched");
}

TEST(EscapeSequencesTest, DecodesWideTexts)
{
    ZubDescStr out;
    ASSERT_TRUE(decode_escape_sequences(in(ZubEnc::utf16_le, "\\101\\x41\\t\xC3\xA9\\u20ac"), out));
    EXPECT_EQ(out.get_encoding(), ZubEnc::utf32_le);
    EXPECT_EQ(utf8_text(out), "AA\t\xC3\xA9\xE2\x82\xAC");
    // Without \u the result keeps the text's encoding; octal values are code points.
    ASSERT_TRUE(decode_escape_sequences(in(ZubEnc::utf16_le, "\\351"), out));
    EXPECT_EQ(out.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(utf8_text(out), "\xC3\xA9");
    // Decoding in place.
    ZubDescStr text = utf8("a\\tb");
    ASSERT_TRUE(decode_escape_sequences(text, text));
    EXPECT_EQ(bytes_of(text), "a\tb");
}

TEST(EscapeSequencesTest, EncodesUnderTheOptions)
{
    struct Case
    {
        ZubDescStr text;
        SZubEscapeOptions options;
        bool ok;
        std::string expected;
    };
    const Case cases[] = {
        {utf8("a\tb"), options(true, false, false, false), true, "a\\tb"},
        {utf8("\b\t\n\v\f\r"), options(true, false, false, false), true, "\\b\\t\\n\\v\\f\\r"},
        {utf8("a\tb"), options(false, false, true, false), true, "a\\11b"},
        {utf8("\x01"), options(false, false, false, false), false, ""},
        {utf8("\x01"
              "7"),
         options(false, false, true, false), true, "\\0017"},
        {utf8("\x01x"), options(false, false, true, false), true, "\\1x"},
        {utf8("\x08"
              "1"),
         options(false, false, true, false), true, "\\0101"},
        {utf8("\xC3\xA9"), options(false, false, false, true), true, "\\xE9"},
        {utf8("\xC3\xA9"), options(false, false, true, false), true, "\\351"},
        {utf8("\xE2\x82\xAC"), options(false, false, true, false), false, ""},
        {utf8("\xE2\x82\xAC"), options(false, false, true, true), true, "\\x20AC"},
        {utf8("\x01"
              "Az"),
         options(false, false, false, true), true, "\\x1\\x41z"},
        // A digit after a hexadecimal escape gets an escape of its own: after a bare
        // backslash "0" would read as an octal escape and "b" as a backspace.
        {utf8("\xC3\xA9"
              "0b7"),
         options(false, true, false, true), true, "\\xE9\\x30\\x62\\x37"},
        {utf8("\x01g"), options(false, false, false, true), true, "\\x1g"},
        {utf8("'\"\\"), options(false, true, false, false), true, "\\'\\\"\\\\"},
        {utf8("'\"\\"), options(false, false, false, false), true, "'\"\\"},
        {utf8(" ~\x7F"), options(false, false, false, false), true, " ~\x7F"},
        {utf8("a\xFF"), options(true, true, true, true), false, ""},
        {utf8(""), options(false, false, false, false), true, ""},
    };
    for (const Case& c : cases)
    {
        ZubDescStr out = utf8("untouched");
        EXPECT_EQ(encode_escape_sequences(c.text, out, c.options), c.ok) << c.expected;
        EXPECT_EQ(bytes_of(out), c.ok ? c.expected : "untouched") << c.expected;
    }

    // A text of a multi-byte set without a decoder of its own cannot be walked.
    ZubDescStr refused = utf8("untouched");
    EXPECT_FALSE(encode_escape_sequences(raw("a\x82\xA0", 932), refused, options(1, 1, 1, 1)));
    EXPECT_FALSE(decode_escape_sequences(raw("a\\t\x82\xA0", 932), refused));
    EXPECT_EQ(bytes_of(refused), "untouched");

    // A UTF-16 text keeps its encoding.
    ZubDescStr out;
    ASSERT_TRUE(
        encode_escape_sequences(in(ZubEnc::utf16_le, "\xC3\xA9\t"), out, options(true, 0, 0, 1)));
    EXPECT_EQ(out.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(utf8_text(out), "\\xE9\\t");
}

// python3's codecs.escape_decode agrees where both define the escape: the letters, octal
// runs of up to three digits and \x with two digits of an ASCII value.
TEST(EscapeSequencesTest, DecodingMatchesPythonEscapeDecode)
{
    std::mt19937 rng(2104);
    const char* const pieces[] = {
        "\\b", "\\f", "\\n", "\\r",   "\\t",   "\\v",   "\\\\", "\\'",  "\\\"",  "a",     "Z",
        " ",   "9",   "x",   "\\x41", "\\x7f", "\\x0a", "\\0",  "\\12", "\\101", "\\377", "\\200"};
    std::vector<std::string> samples;
    for (int i = 0; i < 300; ++i)
    {
        std::string s;
        for (int k = 1 + static_cast<int>(rng() % 10); k > 0; --k)
        {
            // No piece starts with an octal digit, so octal runs end where python's do.
            const std::string piece = pieces[rng() % std::size(pieces)];
            s += piece;
        }
        samples.push_back(s);
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vindle-escape-" + std::to_string(getpid()));
    {
        std::ofstream file(path);
        for (const std::string& s : samples)
            file << hex_of(s) << '\n';
    }
    int status = -1;
    const std::string output = vindle_test::run_command(
        "python3 -c 'import sys, codecs\n"
        "for line in open(sys.argv[1]):\n"
        "    print(codecs.escape_decode(bytes.fromhex(line.strip()))[0].hex())' " +
            path.string(),
        &status);
    std::filesystem::remove(path);
    ASSERT_EQ(status, 0) << "python3 is needed as the peer";
    std::istringstream lines(output);
    std::string expected;
    for (const std::string& s : samples)
    {
        ASSERT_TRUE(std::getline(lines, expected));
        ZubDescStr out;
        ASSERT_TRUE(decode_escape_sequences(utf8(s), out)) << s;
        EXPECT_EQ(hex_of(bytes_of(out)), expected) << s;
    }
}

} // namespace
