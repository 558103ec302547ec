// String tools: hexadecimal text, unique names, invalid sequences, quoting, URL and
// backslash escaping, lengths of zero-terminated texts; python3, sh and the wxWidgets
// command-line splitter as peers.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubStringTools.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/cmdline.h>

namespace
{

using vindle_test::bytes_of;
using vindle_test::hex_of;
using vindle_test::in;
using vindle_test::utf8;

// Each name goes in at the tail, so the list keeps the order and the duplicates of the braces. An
// empty pair of braces gives an empty list, which one row of the unique-name table needs.
CZUBList<ZubDescStr> list_of(std::initializer_list<const char*> names)
{
    CZUBList<ZubDescStr> list;
    for (const char* name : names)
        list.AddTail(utf8(name));
    return list;
}

// A file in the temporary folder, removed at scope exit.
struct TempFile
{
    // The process id in the name keeps two runs of the tests apart. The constructor creates
    // nothing on disk: the test that uses the object makes a file or a folder at this path itself.
    std::filesystem::path path;
    explicit TempFile(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
    }
    // remove_all takes a file as well as a folder with its contents, and a path that does not
    // exist is no error for it. The overload with an error code is used because an exception
    // leaving a destructor would end the program.
    ~TempFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// ---- Hexadecimal ----------------------------------------------------------------------

TEST(StringToolsTest, HexDigitValues)
{
    // The characters just outside the three digit ranges ('/', ':', '@', 'G', '`', 'g') catch a
    // bound that is off by one. 0xFF10 is a full-width zero, which must not count as a digit
    // although Unicode calls it one.
    const std::pair<std::uint32_t, int> cases[] = {
        {'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},    {'g', -1},
        {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {0xFF10, -1}, {0, -1}};
    for (const auto& [c, value] : cases)
        EXPECT_EQ(hex_value(c), value) << c;
    // Round trip over the sixteen values. The cast keeps the char from being widened as a negative
    // number before it becomes a code point.
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(hex_value(static_cast<unsigned char>(hex_digit(v))), v);
    EXPECT_EQ(hex_digit(10), 'A');
}

TEST(StringToolsTest, EncodesBytesAsUpperCaseHex)
{
    const ZubDescStr raw(reinterpret_cast<const std::uint8_t*>("\x4A\x6B"), 2, ZubEnc::raw_bytes);
    const ZubDescStr hex = encode_hexadecimal(raw);
    EXPECT_EQ(bytes_of(hex), "4A6B");
    EXPECT_EQ(hex.get_encoding(), ZubEnc::us_ascii);

    // Bytes, not characters: a UTF-16 'A' is two bytes.
    EXPECT_EQ(bytes_of(encode_hexadecimal(in(ZubEnc::utf16_le, "A"))), "4100");
    // A default-made text has no bytes, yet the result must still be labelled us_ascii like any
    // other hexadecimal text.
    const ZubDescStr empty = encode_hexadecimal(ZubDescStr());
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(empty.get_encoding(), ZubEnc::us_ascii);

    // The buffer form takes exactly twice the byte length and writes nothing else.
    char buffer[8] = "xxxxxxx";
    // Two bytes need four characters, so 3 is too small and 5 too large, and both are refused
    // before anything is written.
    EXPECT_FALSE(encode_hexadecimal_into(raw, buffer, 3));
    EXPECT_FALSE(encode_hexadecimal_into(raw, buffer, 5));
    EXPECT_EQ(std::string(buffer), "xxxxxxx");
    EXPECT_TRUE(encode_hexadecimal_into(raw, buffer, 4));
    // The three x after the digits show that no terminating zero is added. The zero that ends this
    // string is the one the buffer was initialised with.
    EXPECT_EQ(std::string(buffer), "4A6Bxxx");
}

TEST(StringToolsTest, DecodesHexDigitPairs)
{
    // `bytes` is compared just for rows with `ok` set; in the failing rows it is a filler.
    struct Case
    {
        ZubDescStr text;
        bool ok;
        std::string bytes;
    };
    // Digits of both cases are accepted, and the UTF-16 row shows that characters are read, not
    // bytes. The row with a zero byte gives its length, since a plain literal would end at the
    // zero. Failing rows put the fault in different places: the second digit of a pair, a missing
    // partner, a space inside.
    const Case cases[] = {
        {utf8("4a6B"), true, "\x4A\x6B"},
        {in(ZubEnc::utf16_le, "4a6B"), true, "\x4A\x6B"},
        {utf8("00fF"), true, std::string("\x00\xFF", 2)},
        {utf8(""), true, ""},
        {utf8("4G"), false, ""},
        {utf8("4a6"), false, ""},
        {utf8("4 6b"), false, ""},
        {utf8("\xC3\xA9"), false, ""},         // one character, not hexadecimal
        {utf8("4\xFF"), false, ""},            // an invalid sequence
        {utf8("\xEF\xBC\x91\x31"), false, ""}, // a full-width digit
        {vindle_test::raw("4142", 932), false, ""}, // Shift_JIS: no decoder to walk it
    };
    for (const Case& c : cases)
    {
        // The old content makes a partial write visible: a refused text must leave the output
        // exactly as it was, even when its first digits were good, as in "4a6".
        ZubDescStr out = utf8("untouched");
        EXPECT_EQ(decode_hexadecimal(c.text, out), c.ok) << utf8_text(c.text);
        if (c.ok)
        {
            EXPECT_EQ(bytes_of(out), c.bytes);
            EXPECT_EQ(out.get_encoding(), ZubEnc::raw_bytes);
        }
        else
        {
            EXPECT_EQ(bytes_of(out), "untouched");
        }
    }
}

TEST(StringToolsTest, DecodeIntoChecksTheSize)
{
    // 0xEE is not among the decoded bytes 0x4A and 0x6B, so a byte that still holds it was not
    // written.
    std::uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(decode_hexadecimal_into(utf8("4a6B"), buffer, 1));
    EXPECT_EQ(buffer[1], 0xEE); // never past the size given
    EXPECT_FALSE(decode_hexadecimal_into(utf8("4a6B"), buffer, 3));
    // Three digits halve to one byte in whole-number division, so a size check alone would let
    // this through; the odd digit count has to be refused by itself.
    EXPECT_FALSE(decode_hexadecimal_into(utf8("4a6"), buffer, 1));
    EXPECT_TRUE(decode_hexadecimal_into(utf8("4a6B"), buffer, 2));
    EXPECT_EQ(buffer[0], 0x4A);
    EXPECT_EQ(buffer[1], 0x6B);
    EXPECT_EQ(buffer[2], 0xEE);
    // Nothing is to be written for an empty text, so a null buffer with size 0 counts as success.
    EXPECT_TRUE(decode_hexadecimal_into(utf8(""), nullptr, 0));
}

// ---- Unique names ---------------------------------------------------------------------

TEST(StringToolsTest, MakesUniqueAndNumberedNames)
{
    // One row drives one of two functions. `above_maximum` is passed on just for
    // make_numbered_name, and `number` is -1 where the candidate was free and comes back without a
    // number.
    struct Case
    {
        std::initializer_list<const char*> names;
        const char* candidate; // null: make_numbered_name
        const char* prefix;
        const char* suffix;
        bool above_maximum;
        int mode;
        const char* expected;
        std::int32_t number;
    };
    // With 1 and 3 taken, the smallest free number from 1 up is 2, while above_maximum takes the
    // largest plus one, 4. Mode 1 ignores case, so "FILE (1)" uses up number 1 and the answer is
    // 2; under mode 0 "File" does not even clash with "file". Negative numbers count for the
    // maximum, so "f-3" leads to "f-2", but the search for a free number starts at 1.
    const Case cases[] = {
        {{"file", "file (1)", "file (3)"}, "file", "file (", ")", false, 0, "file (2)", 2},
        {{"file", "file (1)", "file (3)"}, nullptr, "file (", ")", true, 0, "file (4)", 4},
        {{"file", "file (1)", "file (3)"}, "other", "other (", ")", false, 0, "other", -1},
        {{}, "file", "file (", ")", false, 0, "file", -1},
        // The candidate is compared under the mode; so is the prefix, the suffix exactly.
        {{"File", "FILE (1)"}, "file", "file (", ")", false, 1, "file (2)", 2},
        {{"File", "FILE (1)"}, "file", "file (", ")", false, 0, "file", -1},
        {{"file (1)", "file (2)X"}, nullptr, "file (", ")", false, 0, "file (2)", 2},
        {{"file (1)", "file (2)X"}, nullptr, "file (", ")x", false, 0, "file (1)x", 1},
        // Middles that are not 32-bit numbers are ignored.
        {{"f", "fx", "f", "f99999999999"}, "f", "f", "", false, 0, "f1", 1},
        {{"f1", "f2", "f3"}, nullptr, "f", "", false, 0, "f4", 4},
        {{"f2", "f3"}, nullptr, "f", "", false, 0, "f1", 1},
        {{"f-3", "f+2", "f 5"}, nullptr, "f", "", false, 0, "f1", 1},
        {{"f-3"}, nullptr, "f", "", true, 0, "f-2", -2},
        {{"f+2"}, nullptr, "f", "", false, 0, "f1", 1},
        {{"f+2"}, nullptr, "f", "", true, 0, "f3", 3},
        // Prefix and suffix may not share characters of the name.
        {{"aa", "a1a"}, nullptr, "a", "a", false, 0, "a2a", 2},
        // The largest 32-bit number cannot be exceeded: the smallest free one is used.
        {{"f2147483647", "f1"}, nullptr, "f", "", true, 0, "f2", 2},
        {{"f", "f (1)"}, "f", "f (", ")", false, 0, "f (2)", 2},
    };
    for (const Case& c : cases)
    {
        const CZUBList<ZubDescStr> names = list_of(c.names);
        // No row expects 12345, so a call that forgets to set the number is caught.
        std::int32_t number = 12345;
        const ZubDescStr result = c.candidate
                                      ? make_unique_name(names, utf8(c.candidate), utf8(c.prefix),
                                                         utf8(c.suffix), c.mode, &number)
                                      : make_numbered_name(names, utf8(c.prefix), utf8(c.suffix),
                                                           c.above_maximum, c.mode, &number);
        EXPECT_EQ(utf8_text(result), c.expected) << c.expected;
        EXPECT_EQ(number, c.number) << c.expected;
    }
}

TEST(StringToolsTest, NumberedNamesAcrossEncodings)
{
    CZUBList<ZubDescStr> names;
    // The two stored names have different encodings from each other and from the UTF-8 prefix, so
    // a comparison of raw bytes would match neither and give 1. The prefix ends with the space,
    // which leaves the middles "1" and "2" and makes 3 the first free number.
    names.AddTail(in(ZubEnc::utf16_le, "d\xC3\xA9j\xC3\xA0 1"));
    names.AddTail(in(ZubEnc::windows_1252, "d\xC3\xA9j\xC3\xA0 2"));
    std::int32_t number = 0;
    const ZubDescStr result =
        make_numbered_name(names, utf8("d\xC3\xA9j\xC3\xA0 "), utf8(""), false, 0, &number);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(utf8_text(result), "d\xC3\xA9j\xC3\xA0 3");
}

// ---- Invalid sequences and quoting -------------------------------------------------------

TEST(StringToolsTest, ReplacesInvalidSequences)
{
    // `expected` holds bytes in the encoding of `text`, not UTF-8, so that the UTF-16 row can be
    // compared unit by unit.
    struct Case
    {
        ZubDescStr text;
        ZubDescStr replacement;
        std::string expected; // bytes
        std::uint64_t count;
    };
    // The units are 0x0041, 0xD800 and 0x0042, a high surrogate with no low one after it. The
    // length 6 is given because the bytes contain zeros; in the expected text the middle unit
    // becomes 0x003F.
    const std::string utf16_lone_high("\x41\x00\x00\xD8\x42\x00", 6);
    const std::string utf16_marked("\x41\x00\x3F\x00\x42\x00", 6);
    // Literals such as "A\xFF" "B" are split because a hexadecimal escape takes every hexadecimal
    // digit that follows, and the B would become part of it.
    const Case cases[] = {
        {utf8("A\xFF"
              "B"),
         utf8("?"), "A?B", 1},
        {utf8("\xFF\xFE"), utf8("?"), "??", 2},
        {utf8("A\xC3"), utf8("<?>"), "A<?>", 1}, // cut at the end
        {utf8("\xE2\x82"
              "A"),
         utf8("?"), "??A", 2}, // one replacement per skipped unit
        {utf8("\xC3\xA9"), utf8("?"), "\xC3\xA9", 0},
        {utf8("A\xFF"), in(ZubEnc::utf16_le, "\xC3\xA9"), "A\xC3\xA9", 1}, // converted first
        {ZubDescStr(reinterpret_cast<const std::uint8_t*>(utf16_lone_high.data()), 6,
                    ZubEnc::utf16_le),
         utf8("?"), utf16_marked, 1},
        {utf8(""), utf8("?"), "", 0},
    };
    for (const Case& c : cases)
    {
        // The count starts at 99 so that the rows without invalid sequences prove it is set to 0
        // and not just left alone.
        std::uint64_t count = 99;
        const ZubDescStr out = replace_invalid_sequences(c.text, c.replacement, &count);
        EXPECT_EQ(bytes_of(out), c.expected) << hex_of(bytes_of(c.text));
        EXPECT_EQ(count, c.count) << hex_of(bytes_of(c.text));
        EXPECT_EQ(out.get_encoding(), c.text.get_encoding());
    }

    // A valid text comes back sharing its buffer.
    const ZubDescStr valid = utf8("d\xC3\xA9j\xC3\xA0 vu");
    const ZubDescStr same = replace_invalid_sequences(valid, utf8("?"));
    EXPECT_EQ(same.get_data(), valid.get_data());
}

TEST(StringToolsTest, QuotesWithoutEscaping)
{
    EXPECT_EQ(bytes_of(quote(utf8("x"))), "\"x\"");
    // The inner quotation mark and the final backslash stay as they are, so the result cannot be
    // parsed back reliably: here the closing mark follows a backslash.
    EXPECT_EQ(bytes_of(quote(utf8("a\"b\\"))), "\"a\"b\\\"");
    EXPECT_EQ(bytes_of(quote(ZubDescStr())), "\"\"");
    // The marks must be added in the encoding of the text. One-byte marks around UTF-16 units
    // would shift every unit after the first mark.
    const ZubDescStr wide = quote(in(ZubEnc::utf16_le, "\xC3\xA9"));
    EXPECT_EQ(wide.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(utf8_text(wide), "\"\xC3\xA9\"");
}

// ---- URL escaping ---------------------------------------------------------------------

TEST(StringToolsTest, UrlEscapesPathSegments)
{
    // The three flags stand in the order in which url_escape takes them.
    struct Case
    {
        std::string text;
        bool spaces, non_ascii, slashes;
        std::string expected;
    };
    const std::string kept =
        "-._$&,:@~abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The first four rows change one flag at a time on the same text, so each flag is seen to
    // touch its own group. The slash flag covers the backslash too, and escapes use lower-case
    // digits. The last row gives its length because it starts with a zero byte.
    const Case cases[] = {
        {"a b/\xC3\xA9", true, true, true, "a%20b%2f%c3%a9"},
        {"a b/\xC3\xA9", false, false, false, "a b/\xC3\xA9"},
        {"a b/\xC3\xA9", true, false, false, "a%20b/\xC3\xA9"},
        {"a b/\xC3\xA9", false, true, false, "a b/%c3%a9"},
        {"a\\b/c", false, false, true, "a%5cb%2fc"},
        {kept, true, true, true, kept},
        // Characters that would change what the URL means are always escaped.
        {"%?#;=+!*'()[]\"<>^`{|}", false, false, false,
         "%25%3f%23%3b%3d%2b%21%2a%27%28%29%5b%5d%22%3c%3e%5e%60%7b%7c%7d"},
        {std::string("\x00\x01\n\x7F", 4), false, false, false, "%00%01%0a%7f"},
    };
    for (const Case& c : cases)
    {
        const ZubDescStr out = url_escape(utf8(c.text), c.spaces, c.non_ascii, c.slashes);
        EXPECT_EQ(bytes_of(out), c.expected) << c.text;
        EXPECT_EQ(out.get_encoding(), ZubEnc::utf8);
    }

    // Texts in other encodings are escaped as UTF-8.
    EXPECT_EQ(bytes_of(url_escape(in(ZubEnc::windows_1252, "\xC3\xA9"), true, true, true)),
              "%c3%a9");
    EXPECT_EQ(bytes_of(url_escape(in(ZubEnc::utf16_le, "\xE2\x82\xAC"), true, true, true)),
              "%e2%82%ac");
    // An empty string comes back as it is.
    const ZubDescStr empty(ZubEnc::utf16_le);
    // An empty text is returned before any conversion, so it keeps utf16_le, whereas the rows
    // above come back labelled UTF-8.
    EXPECT_EQ(url_escape(empty, true, true, true).get_encoding(), ZubEnc::utf16_le);
}

TEST(StringToolsTest, UrlEscapeMatchesPythonQuote)
{
    // The fixed seed makes a failing sample come up again on the next run.
    std::mt19937 rng(2104);
    const std::string alphabet = " /\\%?#&=+:@$,;~-._!*'()[]\"<>aZ09\t\n\x7F";
    std::vector<std::string> samples;
    for (int i = 0; i < 300; ++i)
    {
        std::string s;
        // At least one character, so no line of the exchange with python3 is blank.
        const int length = 1 + static_cast<int>(rng() % 12);
        for (int k = 0; k < length; ++k)
        {
            // Half of the characters come from the list of delicate ones, a quarter from printable
            // ASCII (0x20 to 0x7E) and a quarter from beyond ASCII.
            const std::uint32_t pick = rng() % 4;
            std::uint32_t cp = 0;
            if (pick < 2)
                cp = static_cast<unsigned char>(alphabet[rng() % alphabet.size()]);
            else if (pick == 2)
                cp = 0x20 + rng() % 0x5F;
            else
            {
                // The sum reaches 0x80 to 0x10FFFF. Surrogates are drawn again because they have
                // no valid UTF-8 form.
                do
                    cp = 0x80 + rng() % 0x10FF80;
                while (cp >= 0xD800 && cp <= 0xDFFF);
            }
            // UTF-8 encoding of cp.
            if (cp < 0x80)
                s += static_cast<char>(cp);
            else if (cp < 0x800)
            {
                // The shift binds tighter than the bar. For U+00E9 the bytes are 0xC0 | 0x03 =
                // 0xC3 and 0x80 | 0x29 = 0xA9.
                s += static_cast<char>(0xC0 | cp >> 6);
                s += static_cast<char>(0x80 | (cp & 0x3F));
            }
            else if (cp < 0x10000)
            {
                s += static_cast<char>(0xE0 | cp >> 12);
                s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
                s += static_cast<char>(0x80 | (cp & 0x3F));
            }
            else
            {
                s += static_cast<char>(0xF0 | cp >> 18);
                s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
                s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
                s += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        samples.push_back(s);
    }
    TempFile input("vindle-url-escape");
    {
        // The samples are written as hexadecimal lines because they may contain line feeds
        // themselves. The inner block closes the file, and so flushes it, before python3 opens it.
        std::ofstream file(input.path);
        for (const std::string& s : samples)
            file << hex_of(s) << '\n';
    }
    int status = -1;
    // `safe` lists the punctuation that url_escape keeps; '/' is absent because the test sets the
    // slash flag. Python writes upper-case escapes, so the substitution lowers them and leaves the
    // letters of the text alone.
    const std::string output = vindle_test::run_command(
        "python3 -c 'import sys, re, urllib.parse\n"
        "for line in open(sys.argv[1]):\n"
        "    q = urllib.parse.quote(bytes.fromhex(line.strip()), safe=\"-._$&,:@~\")\n"
        "    print(re.sub(\"%[0-9A-F]{2}\", lambda m: m.group(0).lower(), q))' " +
            input.path.string(),
        &status);
    ASSERT_EQ(status, 0) << "python3 is needed as the peer";
    std::istringstream lines(output);
    std::string expected;
    for (const std::string& s : samples)
    {
        ASSERT_TRUE(std::getline(lines, expected));
        EXPECT_EQ(bytes_of(url_escape(utf8(s), true, true, true)), expected) << hex_of(s);
    }
}

// ---- Backslash escaping -----------------------------------------------------------------

TEST(StringToolsTest, EscapesCharactersOfASet)
{
    // The set holds code points, so the two bytes of the UTF-8 é get one prefix in front of them,
    // not one each.
    const std::uint32_t set[] = {'a', 0xE9};
    EXPECT_EQ(utf8_text(escape_characters(utf8("banana \xC3\xA9t\xC3\xA9"), set, 2, utf8("^"))),
              "b^an^an^a ^\xC3\xA9t^\xC3\xA9");
    // The prefix is converted into the text's encoding.
    const ZubDescStr wide = escape_characters(in(ZubEnc::utf16_le, "xa"), set, 2, utf8("\\"));
    EXPECT_EQ(wide.get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(utf8_text(wide), "x\\a");
    // Nothing to escape: the text itself.
    const ZubDescStr plain = utf8("xyz");
    // Equal data pointers show that no copy was made.
    EXPECT_EQ(escape_characters(plain, set, 2, utf8("\\")).get_data(), plain.get_data());
}

TEST(StringToolsTest, ShellEscapes)
{
    struct Case
    {
        const char* text;
        const char* full;
        const char* minimal;
    };
    // Both forms escape white space, quotation marks and the backslash. The characters that just a
    // shell interprets, and the leading tilde, are escaped by the full form alone.
    const Case cases[] = {
        {"a b", "a\\ b", "a\\ b"},
        {"it's", "it\\'s", "it\\'s"},
        {"x\"y", "x\\\"y", "x\\\"y"},
        {"c:\\d", "c:\\\\d", "c:\\\\d"},
        {"a\tb\nc", "a\\\tb\\\nc", "a\\\tb\\\nc"},
        {"#;$`*?(){}[]<>|&", "\\#\\;\\$\\`\\*\\?\\(\\)\\{\\}\\[\\]\\<\\>\\|\\&",
         "#;$`*?(){}[]<>|&"},
        {"~root", "\\~root", "~root"},
        {"plain-name_1.txt", "plain-name_1.txt", "plain-name_1.txt"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(bytes_of(shell_escape(utf8(c.text))), c.full) << c.text;
        EXPECT_EQ(bytes_of(shell_escape_minimal(utf8(c.text))), c.minimal) << c.text;
    }
}

// Names that must each reach a program as exactly one word.
const char* const kHostileNames[] = {"a b",        "'",
                                     "\"",         "\\",
                                     ";",          "$",
                                     "`",          "\t",
                                     "\n",         "it's \"quoted\"",
                                     "end\\",      "$(touch x)",
                                     "`id`",       "a\tb\nc",
                                     "'\"\\ \t\n", "~",
                                     "*",          "\xC3\xA9 t\xC3\xA9"};

TEST(StringToolsTest, EscapedNamesAreOneWordForTheSplitter)
{
    for (const char* name : kHostileNames)
    {
        for (const ZubDescStr& escaped :
             {shell_escape_minimal(utf8(name)), shell_escape(utf8(name))})
        {
            const wxArrayString words =
                wxCmdLineParser::ConvertStringToArgs(escaped.to_wx(), wxCMD_LINE_SPLIT_UNIX);
            // Stops the test if the name was split or lost, since the next line reads words[0].
            ASSERT_EQ(words.size(), 1u) << name;
            EXPECT_EQ(std::string(words[0].utf8_str()), name);
        }
    }
}

TEST(StringToolsTest, ShellEscapedNamesAreOneWordForSh)
{
    // printf repeats its format for each argument, so every word the shell sees becomes one line
    // of output. A name that fell apart would add a line.
    std::string command = "printf '%s\\n'";
    std::string expected;
    std::vector<std::string> names(std::begin(kHostileNames), std::end(kHostileNames));
    // These mean something to a shell, such as comments, pipes, redirections and globs. "-n"
    // stands after the format, so printf takes it as an argument and not as an option.
    for (const char* extra : {"#c", "a|b", "a&b", "<in", ">out", "(p)", "{a,b}", "[ab]", "?",
                              "~root", "-n", "semi;colon"})
        names.push_back(extra);
    for (const std::string& name : names)
    {
        // The shell drops a backslash-newline pair: names with LF cannot come through.
        if (name.find('\n') != std::string::npos)
            continue;
        command += ' ' + bytes_of(shell_escape(utf8(name)));
        expected += name + '\n';
    }
    // Run in an empty folder so that nothing a glob might match exists.
    TempFile folder("vindle-shell-escape");
    // TempFile has just chosen the name; without this call the `cd` would fail and the command
    // after && would not run.
    std::filesystem::create_directory(folder.path);
    int status = -1;
    const std::string output =
        vindle_test::run_command("cd '" + folder.path.string() + "' && " + command, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, expected);
    // An unescaped "$(touch x)" or ">out" would leave a file here.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path)); // nothing ran
}

// ---- Zero-terminated texts ---------------------------------------------------------------

TEST(StringToolsTest, MeasuresZeroTerminatedTexts)
{
    EXPECT_EQ(zub_strlen(nullptr), 0u);
    EXPECT_EQ(zub_strlen(""), 0u);
    EXPECT_EQ(zub_strlen("abc"), 3u);
    EXPECT_EQ(zub_u16_strlen(nullptr), 0u);
    EXPECT_EQ(zub_u16_strlen(u""), 0u);
    // The count stops at the first zero unit, so the c after it is not reached.
    EXPECT_EQ(zub_u16_strlen(u"ab\0c"), 2u);
    EXPECT_EQ(zub_u32_strlen(nullptr), 0u);
    // In UTF-32 the character beyond 0xFFFF is a single unit, hence 2 with the x.
    EXPECT_EQ(zub_u32_strlen(U"\U0001F600x"), 2u);
    EXPECT_EQ(zub_wcslen(nullptr), 0u);
    EXPECT_EQ(zub_wcslen(L""), 0u);
    EXPECT_EQ(zub_wcslen(L"abcd"), 4u);
}

} // namespace
