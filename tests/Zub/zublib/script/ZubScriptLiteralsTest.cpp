// Keywords and string-literal escapes: the reserved-word lookup and its bounds, decoding
// and encoding of literal bodies, hexadecimal escape bodies and URI reserved characters.
#include "Zub/zublib/script/ZubScriptKeywords.h"
#include "Zub/zublib/script/ZubStringLiteral.h"

#include "tests/support/Utf8Text.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace ZubJavaScript;

// Runs the keyword lookup and the string-literal helpers over tables of inputs and expected
// results. Source bytes are wrapped as UTF-8 texts, the function under test fills an output text,
// and that output is turned back into UTF-8 bytes for comparison. Small wrappers also assert that
// the call succeeded, so inputs that must be refused are passed to the library directly. Further
// checks look at what the bytes alone cannot show: the encoding of the result, and whether it
// shares its data with the input.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Starting from 0, which is neither a keyword id nor -1, shows whether the lookup writes the id on
// a miss too: an untouched 0 would count as found in the comparison below and fail against a false
// result.
int keyword(const std::string& text)
{
    int id = 0;
    const bool found = find_keyword(text.data(), text.size(), id);
    EXPECT_EQ(found, id != -1) << text;
    return id;
}

TEST(KeywordTest, Lookup)
{
    struct Case
    {
        const char* text;
        int id;
    };
    // The misses sit close to real words: a changed case, a prefix ("els"), a word with one
    // character more ("if1"), a blank inside. "__litteralstr" has 13 characters, the longest
    // length allowed, so "__litteralstrx" is one too long, while "a" and "_" are one too short.
    const Case cases[] = {{"break", 1},     {"instanceof", 27}, {"__litteralstr", 29},
                          {"public", 60},   {"if", 12},         {"synchronized", 45},
                          {"in", 26},       {"null", 28},       {"this", 14},
                          {"Break", -1},    {"breaks", -1},     {"a", -1},
                          {"if1", -1},      {"", -1},           {"_", -1},
                          {"__litteralstrx", -1}, {"el se", -1}, {"els", -1},
                          {"undefined", -1}, {"let", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(keyword(c.text), c.id) << c.text;

    // Every keyword round-trips, in any encoding.
    for (int id = 1; id <= keyword_count; ++id)
    {
        ZubDescStr text;
        ASSERT_TRUE(get_keyword_text(id, text)) << id;
        EXPECT_EQ(text.get_encoding(), ZubEnc::us_ascii);
        int back = 0;
        EXPECT_TRUE(get_keyword_id(text, back));
        EXPECT_EQ(back, id);
        EXPECT_TRUE(get_keyword_id(text.converted(ZubEnc::utf16_le, true), back));
        EXPECT_EQ(back, id);
        EXPECT_TRUE(get_keyword_id(text.converted(ZubEnc::utf32_le, true), back));
        EXPECT_EQ(back, id);
    }
    // Ids run from 1, and 60 ("public") is the highest in the table above, so 61, 0 and -1 lie
    // outside the range. A refused id must leave the caller's text as it was.
    ZubDescStr unchanged = u8("keep");
    EXPECT_FALSE(get_keyword_text(61, unchanged));
    EXPECT_FALSE(get_keyword_text(0, unchanged));
    EXPECT_FALSE(get_keyword_text(-1, unchanged));
    EXPECT_EQ(utf8_text(unchanged), "keep");

    int id = 0;
    // The text reads as "if" followed by a non-ASCII letter. A lookup that dropped characters it
    // cannot narrow to ASCII would wrongly find "if" here.
    EXPECT_FALSE(get_keyword_id(u8("if").converted(ZubEnc::utf16_le, true) + u8("\xC3\xA9"), id));
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(get_keyword_id(u8(""), id));
}

TEST(KeywordTest, BoundsAreCheckedBeforeTheTable)
{
    // Bytes outside "_" to "z" and lengths outside 2 to 13 never match, whatever follows;
    // the candidate is not read past its length.
    const char with_nul[] = {'i', 'f', '\0'};
    int id = 0;
    // With length 3 the NUL belongs to the candidate and spoils the match; with length 2 the same
    // buffer is the keyword "if".
    EXPECT_FALSE(find_keyword(with_nul, 3, id));
    EXPECT_TRUE(find_keyword(with_nul, 2, id));
    EXPECT_EQ(id, 12);
    // '^' comes just before '_' in ASCII and '{' just after 'z', so these are the nearest
    // characters outside the range. Byte 0xE9 is negative where char is signed, which a careless
    // range test or table index would get wrong.
    for (const char* text : {"IF", "i^", "i{", "\xE9\x66", "do "})
        EXPECT_EQ(keyword(text), -1) << text;
    const std::string long_word(14, 'a');
    EXPECT_EQ(keyword(long_word), -1);
}

std::string unescaped(const std::string& text)
{
    ZubDescStr out;
    EXPECT_TRUE(unescape_string(u8(text), out)) << text;
    return utf8_text(out);
}

TEST(StringLiteralTest, Unescape)
{
    struct Case
    {
        std::string text;
        std::string result;
    };
    // An escape with too few or wrong digits drops the backslash and keeps the rest, a lone
    // backslash at the end stays, and "\012" is NUL followed by "12", not an octal escape. Some
    // literals are split before a letter such as "b" because a C++ \x escape takes in as many hex
    // digits as follow it.
    const Case cases[] = {
        {"abc\\", "abc\\"},
        {"\\", "\\"},
        {"\\q", "q"},
        {"\\u20AC", "\xE2\x82\xAC"},
        {"a\\u20acb", "a\xE2\x82\xAC" "b"},
        {"\\u20A", "u20A"},
        {"\\u20G0", "u20G0"},
        {"\\xzz", "xzz"},
        {"\\x4", "x4"},
        {"\\x41", "A"},
        {"\\x41\\x42C", "ABC"},
        {"\\0", std::string(1, '\0')},
        {"\\012", std::string(1, '\0') + "12"},
        {"\\b\\f\\n\\r\\t\\v", "\x08\x0C\x0A\x0D\x09\x0B"},
        {"\\'", "'"},
        {"\\\"", "\""},
        {"\\\\", "\\"},
        {"\\\\n", "\\n"},
        {"a\\\nb", "a\nb"},
        {"a\\\r\nb", "a\r\nb"},
        {"plain text", "plain text"},
        {"\\\xC3\xA9", "\xC3\xA9"},
        {"d\xC3\xA9j\\x41", "d\xC3\xA9jA"},
        {"\\xE9", "\xC3\xA9"},
        {"\\u20AC\\xE9", "\xE2\x82\xAC\xC3\xA9"},
        // A surrogate pair of escapes is one character.
        {"\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},
        {"a\\udbff\\udfffb", "a\xF4\x8F\xBF\xBF" "b"},
        {"\\uD7FF\\uE000", "\xED\x9F\xBF\xEE\x80\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unescaped(c.text), c.result) << c.text;

    // A text without backslash is shared, not copied.
    const ZubDescStr plain = u8("no escapes here");
    ZubDescStr out;
    EXPECT_TRUE(unescape_string(plain, out));
    EXPECT_EQ(out.get_data(), plain.get_data());

    // The first \u makes the output UTF-32; before it the text keeps its encoding.
    EXPECT_TRUE(unescape_string(u8("\\x41"), out));
    EXPECT_EQ(out.get_encoding(), ZubEnc::utf8);
    EXPECT_TRUE(unescape_string(u8("a\\u0042c"), out));
    EXPECT_EQ(out.get_encoding(), ZubEnc::utf32_le);
    EXPECT_EQ(utf8_text(out), "aBc");

    // In a single-byte encoding \x is a byte of that encoding: 0x80 is the euro sign of
    // windows-1252; after a \u it is the code point U+0080.
    ZubDescStr latin("\\x80", 4, ZubEnc::windows_1252);
    EXPECT_TRUE(unescape_string(latin, out));
    EXPECT_EQ(out.get_encoding(), ZubEnc::windows_1252);
    EXPECT_EQ(utf8_text(out), "\xE2\x82\xAC");
    ZubDescStr mixed("\\u0041\\x80", 10, ZubEnc::windows_1252);
    EXPECT_TRUE(unescape_string(mixed, out));
    EXPECT_EQ(utf8_text(out), "A\xC2\x80");

    // No text holds a lone surrogate: its escape is refused.
    for (const char* lone :
         {"\\uD800", "\\uDFFF", "a\\uDC00b", "\\uDE00\\uD83D", "\\uD83D\\u0041", "\\uD83D\\uD83D",
          "\\uD83D\\uDE0", "\\uD83D\\\\uDE00", "\\uD83Du\\uDE00"})
        EXPECT_FALSE(unescape_string(u8(lone), out)) << lone;

    // A multi-byte sequence cut by the end is copied, never read past.
    EXPECT_TRUE(unescape_string(u8("\\n\xE2\x82"), out));
    // The three bytes are the decoded line feed and the two bytes of the unfinished sequence.
    EXPECT_EQ(out.get_byte_length(), 3u);
    EXPECT_TRUE(unescape_string(u8("\\\xE2\x82"), out));
}

TEST(StringLiteralTest, TrimWhiteSpace)
{
    struct Case
    {
        const char* text;
        bool leading;
        bool trailing;
        const char* result;
    };
    // U+00A0, U+2028, U+3000 and U+180E are white space; U+200B and U+0085 are not.
    const Case cases[] = {
        {"\xC2\xA0\xE2\x80\xA8 7 \xE3\x80\x80", true, true, "7"},
        {"\xC2\xA0" "7\xC2\xA0", true, false, "7\xC2\xA0"},
        {"\xC2\xA0" "7\xC2\xA0", false, true, "\xC2\xA0" "7"},
        {"\xE1\xA0\x8E" "1 2\t", true, true, "1 2"},
        {"\xE2\x80\x8B" "1", true, true, "\xE2\x80\x8B" "1"},
        {"\xC2\x85" "1", true, true, "\xC2\x85" "1"},
        {" \xC2\xA0\n", true, false, ""},
        {" \xC2\xA0\n", false, true, ""},
        {"", true, true, ""},
    };
    for (const Case& c : cases)
    {
        ZubDescStr text = u8(c.text);
        trim_white_space(text, c.leading, c.trailing);
        EXPECT_EQ(utf8_text(text), c.result) << c.text;
        // The same cases run again in 16-bit units, where U+00A0 is one unit instead of two bytes,
        // so trimming has to work by character and not by byte.
        ZubDescStr wide = u8(c.text).converted(ZubEnc::utf16_le, true);
        trim_white_space(wide, c.leading, c.trailing);
        EXPECT_EQ(utf8_text(wide), c.result) << c.text << " in UTF-16";
    }
}

std::string escaped(const std::string& text)
{
    ZubDescStr out;
    EXPECT_TRUE(escape_string(u8(text), out)) << text;
    return utf8_text(out);
}

TEST(StringLiteralTest, Escape)
{
    struct Case
    {
        std::string text;
        std::string result;
    };
    // Control characters with a short form use it, and the rest get \x with two upper-case digits.
    // 0x7F and non-ASCII characters pass through unchanged, and both kinds of quote are escaped
    // whichever one encloses the literal.
    const Case cases[] = {
        {"a\tb\"c\x01", "a\\tb\\\"c\\x01"},
        {std::string(1, '\0'), "\\0"},
        {"'", "\\'"},
        {"\\", "\\\\"},
        {"\x08\x09\x0A\x0B\x0C\x0D", "\\b\\t\\n\\v\\f\\r"},
        {"\x1F\x0E\x07", "\\x1F\\x0E\\x07"},
        {"\x7F", "\x7F"},
        {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escaped(c.text), c.result) << c.text;

    // The accented letter shows that a non-ASCII character alone does not force a copy.
    const ZubDescStr plain = u8("nothing to escape \xC3\xA9");
    ZubDescStr out;
    EXPECT_TRUE(escape_string(plain, out));
    EXPECT_EQ(out.get_data(), plain.get_data());

    // Wide texts stay wide; escaping then unescaping gives the text back.
    const std::string mixed = std::string("x\0y\"z'\\\n\x01\x7F\xE2\x82\xAC", 14);
    // The source string is built with an explicit length because it contains a NUL, at which a
    // plain C string would end.
    EXPECT_TRUE(escape_string(u8(mixed).converted(ZubEnc::utf16_le, true), out));
    EXPECT_EQ(out.get_encoding(), ZubEnc::utf16_le);
    ZubDescStr back;
    EXPECT_TRUE(unescape_string(out, back));
    EXPECT_EQ(utf8_text(back), mixed);

    // The results tell three treatments apart: 1 for characters with a short escape such as \0 and
    // \r, 3 for control characters that need \x, and 0 for characters left as they are.
    EXPECT_EQ(escape_kind(0), 1);
    EXPECT_EQ(escape_kind(0x0D), 1);
    EXPECT_EQ(escape_kind(0x07), 3);
    EXPECT_EQ(escape_kind(0x1F), 3);
    EXPECT_EQ(escape_kind(' '), 0);
    EXPECT_EQ(escape_kind(0x7F), 0);
}

TEST(StringLiteralTest, HexEscapesAndUriReserved)
{
    struct Case
    {
        std::uint32_t code_point;
        bool no_x;
        const char* text;
    };
    // Up to 255 the body is "x" and two digits; from 256 it is "u" and at least four, so 0x1F600
    // gives five. The flag drops the "x" but leaves the "u" in place: 256 gives "u0100" either
    // way.
    const Case cases[] = {{10, false, "x0A"},     {10, true, "0A"},       {255, false, "xFF"},
                          {256, false, "u0100"},  {256, true, "u0100"},   {0x20AC, false, "u20AC"},
                          {0, false, "x00"},      {0x1F600, false, "u1F600"}};
    for (const Case& c : cases)
    {
        // Starting with "%" shows that the function appends, and that the caller supplies the
        // leading character.
        ZubDescStr out = u8("%");
        EXPECT_TRUE(append_hex_escape(c.code_point, out, c.no_x));
        EXPECT_EQ(utf8_text(out), std::string("%") + c.text);
    }
    // The range goes past 0xFF to catch a test that looks at the low byte alone: 0x13B ends in
    // 0x3B, which is ';'. The c < 0x80 check in the expectation guards its own narrowing cast in
    // the same way.
    for (std::uint32_t c = 0; c < 0x300; ++c)
        EXPECT_EQ(is_uri_reserved(c),
                  c < 0x80 && std::string(";/?:@&=+$,").find(char(c)) != std::string::npos)
            << c;
}

} // namespace
