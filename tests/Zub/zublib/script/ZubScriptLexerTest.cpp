// The script lexer: token forms with the no-backing-up rule, line counting and line
// markers, unterminated strings, token names, the table set, the identifier data against
// UnicodeData.txt, whole versus chunked text, the semicolon hook, and node-acorn as an
// oracle for ASCII scripts.
#include "Zub/zublib/script/ZubScriptLexer.h"

#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/Zub/zublib/script/PeerTestSupport.h"
#include "tests/support/ChunkedTextEnumerator.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ZubJavaScript;

// Takes the byte count from the string, so control characters in a source reach the lexer
// unchanged.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// An empty text returns early, so its data pointer is never handed to the std::string constructor.
std::string str(const ZubDescStr& text)
{
    if (text.is_empty())
        return std::string();
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

// One delivered token with its place in the source. Start and end are offsets from the beginning
// of the text, end being the position just after the token; column is counted from the start of
// the line.
struct Token
{
    int code;
    std::string text;
    std::uint64_t start;
    std::uint64_t end;
    int line;
    std::uint64_t column;
    // Compares positions as well as content, so a chunked reading that delivers the right tokens
    // at shifted offsets still fails.
    bool operator==(const Token& o) const
    {
        return code == o.code && text == o.text && start == o.start && end == o.end &&
               line == o.line && column == o.column;
    }
};

// The outcome of one full run. Tokens delivered before an error are kept, so a test can check both
// what was read and where reading stopped.
struct Lexed
{
    int result = 0; // the last result of next_token (0 when the end was reached)
    std::vector<Token> tokens;

    // "name text" per token, "ERROR" for a lexical error.
    std::vector<std::string> described() const
    {
        std::vector<std::string> out;
        // Keywords and punctuators come with an empty text and appear by name alone; identifiers,
        // numbers and strings add their source spelling.
        for (const Token& t : tokens)
            out.push_back(str(get_token_name(t.code)) + (t.text.empty() ? "" : " " + t.text));
        // Any other result than a lexical error leaves no trace in this list, so tests that need a
        // full reading check the result themselves.
        if (result == Lexer::lexical_error)
            out.push_back("ERROR");
        return out;
    }
};

// Drives a lexer to the end of a source and records each token. A block size of 0 hands over the
// text whole; any other size goes through the chunked enumerator. When a script is given, the
// lexer writes its line markers into it.
Lexed lex(Lexer& lexer, const ZubDescStr& source, std::uint64_t block_units = 0,
          ZubInterpretText* script = nullptr)
{
    ZubSmartPtr<ZubTextEnumerator> enumerator;
    if (block_units == 0)
        enumerator = new ZubDescStrTextEnumerator(source);
    else
        enumerator = new vindle_test::ChunkedTextEnumerator(source, block_units);
    lexer.set_source(enumerator, script);
    Lexed lexed;
    // The bound ends the run if a lexer stops advancing, where an open loop would hang the test.
    // The largest source here, made from 3000 pieces, stays well below it.
    for (int guard = 0; guard < 100000; ++guard)
    {
        int code = 0;
        ZubDescStr text;
        lexed.result = lexer.next_token(code, text);
        // On an error the code and text of that call are not recorded; the result alone carries
        // it.
        if (lexed.result != Lexer::token_delivered)
            break;
        // The end arrives as an ordinary delivered token, so it has to be recognised by its code;
        // the result stays 0 in that case.
        if (code == tok_end)
            break;
        // Positions are read from the lexer right after delivery, since the next call to
        // next_token moves them on.
        lexed.tokens.push_back({code, str(text), lexer.get_token_start(), lexer.get_position(),
                                lexer.get_line(),
                                lexer.get_token_start() - lexer.get_line_start()});
        if (code == tok_regexp_body)
            lexer.set_mode(lexer_mode_normal);
    }
    return lexed;
}

// Uses a fresh lexer for each source, so no mode or held-back token can carry over from an earlier
// one.
Lexed lex(const std::string& source, std::uint64_t block_units = 0,
          ZubInterpretText* script = nullptr)
{
    Lexer lexer;
    return lex(lexer, u8(source), block_units, script);
}

using Names = std::vector<std::string>;

// The lexer takes the longest form and does not back up to a shorter one. In "a+++b" it takes "++"
// first and then "+". In "1e;" it has passed the e and finds no digit, so the result is an error
// and not the number 1. "08" fails as an octal number, but "08.5" and "09e1" go on to become real
// numbers.
TEST(ZubScriptLexerTest, TokenForms)
{
    const std::vector<std::pair<std::string, Names>> cases = {
        {"x>>>=1", {"identifier x", ">>>=", "decimal number 1"}},
        {"a+++b", {"identifier a", "++ (prefix)", "+ (add)", "identifier b"}},
        {"a---b", {"identifier a", "-- (prefix)", "- (subtract)", "identifier b"}},
        {"1.x", {"real number 1.", "identifier x"}},
        {"1e;", {"ERROR"}},
        {"1e+5 2E3 3.5e-1", {"real number 1e+5", "real number 2E3", "real number 3.5e-1"}},
        {"0", {"octal number 0"}},
        {"017", {"octal number 017"}},
        {"08", {"ERROR"}},
        {"08.5", {"real number 08.5"}},
        {"09e1", {"real number 09e1"}},
        {".5", {"real number .5"}},
        {".", {"."}},
        {"a.b", {"identifier a", ".", "identifier b"}},
        {"0x", {"ERROR"}},
        {"0x1fA", {"hexadecimal number 0x1fA"}},
        {"\\u0069f", {"identifier \\u0069f"}},
        {"\\u006", {"ERROR"}},
        {"\\x", {"ERROR"}},
        {"if", {"if"}},
        {"iff instanceof __litteralstr", {"identifier iff", "instanceof", "__litteralstr"}},
        {"\xC3\xA9", {"ERROR"}},
        {"\xC3\xBF", {"identifier \xC3\xBF"}},
        {"\xE4\xB8\x80x", {"identifier \xE4\xB8\x80x"}},
        {"a\xD9\xA0", {"identifier a\xD9\xA0"}},
        {"\xD9\xA0", {"ERROR"}},
        {"#", {"ERROR"}},
        {"a /* open", {"identifier a", "ERROR"}},
        {"a/*x*/b//c\nd", {"identifier a", "identifier b", "identifier d"}},
        {"!== === != == <<= >>= &= |= ^= %= *= /= -= +=",
         {"!==", "===", "!=", "==", "<<=", ">>=", "&=", "|=", "^=", "%=", "*=", "/=", "-=", "+="}},
        {"a&&b||c?d:e",
         {"identifier a", "&&", "identifier b", "||", "identifier c", "?", "identifier d", ":",
          "identifier e"}},
        {"{[(~!)]};,", {"{", "[", "(", "~", "!", ")", "]", "}", ";", ","}},
        {"'it\\'s' \"q\\\"\"", {"string 'it\\'s'", "string \"q\\\"\""}},
        {"\xE2\x80\x80x\xE3\x80\x80y", {"identifier x", "identifier y"}},
        {"\xF0\x9F\x98\x80", {"ERROR"}},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_EQ(lex(source).described(), expected) << source;
}

// The body token includes its closing slash and any flags that follow directly. Neither the slash
// that opens the expression nor the mode switch comes from the lexer, so this test plays the
// parser's part.
TEST(ZubScriptLexerTest, RegularExpressionMode)
{
    // The parser switches after "/" in operand position; the body comes without it.
    Lexer lexer;
    lexer.set_source(new ZubDescStrTextEnumerator(u8("x=/a\\/b[/]/gi;")), nullptr);
    int code = 0;
    ZubDescStr text;
    std::vector<std::string> seen;
    // The index is tested along with the token code: the slash at index 2 opens the expression,
    // while the one at index 5 must stay a division.
    for (int i = 0; i < 10 && lexer.next_token(code, text) == 0 && code != tok_end; ++i)
    {
        seen.push_back(str(get_token_name(code)) + (text.is_empty() ? "" : " " + str(text)));
        if (code == tok_divide && i == 2)
            lexer.set_mode(lexer_mode_regexp);
        else if (code == tok_regexp_body)
            lexer.set_mode(lexer_mode_normal);
    }
    // The first slash without a backslash ends the body, even inside square brackets. So the body
    // is a\/b[/ and the remaining ]/gi; is read in normal mode as four more tokens.
    EXPECT_EQ(seen, (Names{"identifier x", "=", "/", "(no token) a\\/b[/", "]", "/",
                           "identifier gi", ";"}));

    // Flags follow the rules for identifiers: letters and escapes are taken in with their spelling
    // unchanged, but the digit in "a/1" cannot start them and is left for the next token. A
    // leading blank belongs to the body.
    const std::vector<std::pair<std::string, std::string>> bodies = {
        {"a/", "a/"},  {"a/gi", "a/gi"}, {" a*/", " a*/"}, {"\\//\\u0067x", "\\//\\u0067x"},
        {"a/1", "a/"},
    };
    for (const auto& [source, body] : bodies)
    {
        // The mode is set anew after each source and before the first token is asked for, because
        // it decides which tables read the first character.
        lexer.set_source(new ZubDescStrTextEnumerator(u8(source)), nullptr);
        lexer.set_mode(lexer_mode_regexp);
        // Fatal on failure, because the checks below read the code and text that this call fills
        // in.
        ASSERT_EQ(lexer.next_token(code, text), 0) << source;
        EXPECT_EQ(code, tok_regexp_body) << source;
        EXPECT_EQ(str(text), body) << source;
    }
    // Four ways to have no body: it starts with a slash, it meets a line break, the line break
    // follows a backslash, or the text ends before a closing slash.
    for (const std::string source : {"/a/", "a\n/", "\\\n/", "a"})
    {
        lexer.set_source(new ZubDescStrTextEnumerator(u8(source)), nullptr);
        lexer.set_mode(lexer_mode_regexp);
        EXPECT_EQ(lexer.next_token(code, text), Lexer::lexical_error) << source;
    }
}

// Counts the line markers in a script and, on request, collects their line numbers. It expects a
// script that holds nothing but markers, as the lexer alone leaves it.
int line_markers(const ZubInterpretText& script, std::vector<std::uint32_t>* lines = nullptr)
{
    int count = 0;
    // Each marker takes two entries, the opcode and then the line number, hence the step of 2 and
    // the read at p + 1.
    for (std::uint32_t p = 0; p < script.get_code_count(); p += 2)
    {
        EXPECT_EQ(ZubInterpretText::opcode_of(script.get_code(p)), ZubInterpretText::op_line);
        if (lines)
            lines->push_back(script.get_code(p + 1));
        ++count;
    }
    return count;
}

// Checks the line bookkeeping from three sides: how many markers were written, and the line and
// column at which the second token starts.
TEST(ZubScriptLexerTest, LinesAndColumns)
{
    struct Case
    {
        std::string source;
        int markers;
        int last_line;
        std::uint64_t last_column;
    };
    const std::vector<Case> cases = {
        {"a\n\rb", 1, 2, 0},       {"a\r\nb", 1, 2, 0},          {"a\n\nb", 2, 3, 0},
        {"a\r\rb", 2, 3, 0},       {"a\xE2\x80\xA8 b", 1, 2, 1}, {"a /*x\ny\nz*/  b", 1, 3, 5},
        {"a /* x */ b", 0, 1, 10}, {"a //c\n\n\n  b", 3, 4, 2},
    };
    for (const Case& c : cases)
    {
        ZubInterpretText script;
        const Lexed lexed = lex(c.source, 0, &script);
        // Fatal on failure, because the checks below index the second token.
        ASSERT_EQ(lexed.tokens.size(), 2u) << c.source;
        EXPECT_EQ(line_markers(script), c.markers) << c.source;
        EXPECT_EQ(lexed.tokens[1].line, c.last_line) << c.source;
        EXPECT_EQ(lexed.tokens[1].column, c.last_column) << c.source;
    }
    ZubInterpretText script;
    lex("a\n\n/*\n\n*/\nb", 0, &script);
    std::vector<std::uint32_t> lines;
    line_markers(script, &lines);
    EXPECT_EQ(lines, (std::vector<std::uint32_t>{2, 3, 5, 6}));
}

// A string that meets a line break or the end of the text is delivered as a string token without
// its closing quote, and no lexical error is raised. Whoever uses the token has to look at its
// last character.
TEST(ZubScriptLexerTest, UnterminatedStrings)
{
    EXPECT_EQ(lex("\"abc\nx").described(), (Names{"string \"abc", "identifier x"}));
    EXPECT_EQ(lex("'abc").described(), (Names{"string 'abc"}));
    // A backslash before the line break does not continue the string. The first part ends at the
    // backslash, cd becomes an identifier, and the last quote opens a new string that ends with
    // the text.
    EXPECT_EQ(lex("\"ab\\\ncd\"").described(),
              (Names{"string \"ab\\", "identifier cd", "string \""}));
    // The control character ends the string without joining it, and is then refused as a token of
    // its own.
    EXPECT_EQ(lex(std::string("\"a\x01", 3)).described(), (Names{"string \"a", "ERROR"}));
}

// Codes come in separate ranges with gaps, so the cases probe both sides of an edge: 1000 and 1061
// have no name, while 1001 and 1060 do. Negative codes must be answered too and not used as an
// index.
TEST(ZubScriptLexerTest, TokenNames)
{
    const std::vector<std::pair<int, std::string>> cases = {
        {19, "}"},          {45, "- (subtract)"}, {73, "in"},         {1027, "instanceof"},
        {87, "(no token)"}, {1061, "(no token)"}, {-1, "(no token)"}, {83, "hexadecimal number"},
        {1001, "break"},    {1060, "public"},     {18, "(no token)"}, {1000, "(no token)"},
    };
    for (const auto& [code, name] : cases)
    {
        const ZubDescStr text = get_token_name(code);
        EXPECT_EQ(str(text), name) << code;
        EXPECT_EQ(text.get_encoding(), ZubEnc::us_ascii) << code;
    }
}

// Pins the layout that the lexer relies on when it indexes the tables. A change to the tables has
// to keep the three parts in step: class maps choose a column, transition tables lead to the next
// state, and the last column of a state gives an index into the token table.
TEST(ZubScriptLexerTest, TableSet)
{
    const SLexerTableSet& set = script_lexer_tables();
    EXPECT_EQ(set.initial_mode, 1);
    EXPECT_EQ(set.mode_count, 2);
    EXPECT_EQ(set.token_table_length, 59);
    EXPECT_EQ(set.column_counts[1], 43);
    EXPECT_EQ(set.column_counts[0], 10);
    // The first word of a token row packs two values: the kind in the low 16 bits and the token
    // code in the high 16 bits.
    auto kind = [&](int t) { return int(set.token_table[t][0] & 0xFFFF); };
    // The cast through int16_t restores the sign: high bits of 0xFFFF read as -1, as in rows 56
    // and 57, and not as 65535.
    auto code = [&](int t) { return int(std::int16_t(set.token_table[t][0] >> 16)); };
    for (int t : {56, 57})
    {
        EXPECT_EQ(kind(t), 6);
        EXPECT_EQ(code(t), -1);
    }
    EXPECT_EQ(code(54), 88);
    EXPECT_EQ(kind(54), 0);
    EXPECT_EQ(code(55), 90);
    EXPECT_EQ(kind(55), 0);
    for (int t : {0, 49, 50, 51, 52, 53, 58})
        EXPECT_EQ(kind(t), 1) << t;
    for (int t = 1; t <= 48; ++t)
        EXPECT_EQ(kind(t), 0) << t;
    EXPECT_EQ(code(0), 87);
    EXPECT_EQ(code(58), 81);
    // Class maps: the unused column of mode 1 and the accept columns; every entry is a state
    // of its own matrix or a terminal.
    for (int mode = 0; mode < 2; ++mode)
    {
        const int width = set.column_counts[mode];
        int classes = 0;
        // The number of classes is the highest class in the map plus one. Mode 1 has 41 classes in
        // 43 columns, which leaves column 41 unused and column 42 for the accept entry; mode 0 has
        // 9 classes and the accept column.
        for (int c = 0; c < 256; ++c)
            classes = std::max(classes, int(set.class_maps[mode][c]) + 1);
        EXPECT_EQ(classes, mode == 1 ? 41 : 9);
        // The row count is unknown to the set; walk the states reachable from 0.
        std::vector<int> todo = {0};
        // The table entries are 8-bit signed values, so a state number is at most 127 and 128
        // flags are enough.
        std::vector<bool> seen(128, false);
        seen[0] = true;
        while (!todo.empty())
        {
            const int state = todo.back();
            todo.pop_back();
            // The matrix is stored flat, row after row, so a state's row starts at state * width.
            const std::int8_t* row = set.transition_tables[mode] + state * width;
            // The accept entry is -1 or an index into the token table, whose 59 rows end at 58.
            EXPECT_GE(row[width - 1], -1);
            EXPECT_LE(row[width - 1], 58);
            if (mode == 1)
            {
                EXPECT_EQ(row[41], -1);
            }
            for (int c = 0; c < width - 1; ++c)
            {
                EXPECT_GE(row[c], -60);
                // Entries from 0 up are states to visit; negative ones end a token and are not
                // followed. The seen flags make the walk finish although states loop back, as they
                // must for tokens of any length.
                if (row[c] >= 0 && !seen[row[c]])
                {
                    seen[row[c]] = true;
                    todo.push_back(row[c]);
                }
            }
        }
    }
}

// Checks samples from both ends of the data: characters that may start an identifier, characters
// that may only continue one, and the class numbers behind those answers.
TEST(ZubScriptLexerTest, IdentifierData)
{
    // Both ends are included, so range(0xFEFF, 0xFEFF) gives one element.
    auto range = [](std::uint32_t a, std::uint32_t b)
    {
        std::vector<std::uint32_t> v;
        for (std::uint32_t c = a; c <= b; ++c)
            v.push_back(c);
        return v;
    };
    std::vector<std::uint32_t> start = {0x24, 0x5F, 0x3007, 0x4E00, 0xAC00};
    for (auto r : {range(0x41, 0x5A), range(0x61, 0x7A), range(0xC0, 0xD6)})
        start.insert(start.end(), r.begin(), r.end());
    for (std::uint32_t c : start)
        EXPECT_TRUE(is_identifier_start(c)) << std::hex << c;
    // Digits, combining marks and the connector U+203F: allowed inside an identifier but not as
    // its first character, so both functions are asked.
    std::vector<std::uint32_t> part_only = {0x203F};
    for (auto r : {range(0x30, 0x39), range(0x300, 0x345), range(0x660, 0x669)})
        part_only.insert(part_only.end(), r.begin(), r.end());
    for (std::uint32_t c : part_only)
    {
        EXPECT_FALSE(is_identifier_start(c)) << std::hex << c;
        EXPECT_TRUE(is_identifier_part(c)) << std::hex << c;
    }
    EXPECT_FALSE(is_identifier_part(0xB7));
    // The class numbers are 10 for line separators, 32 for blanks, 122 for characters that can
    // start an identifier, 255 for those that can only continue one, and 128 for the rest, which
    // includes what lies above U+FFFF.
    EXPECT_EQ(classify_char(0x2028), 10);
    EXPECT_EQ(classify_char(0x2029), 10);
    EXPECT_EQ(classify_char(0x3000), 32);
    EXPECT_EQ(classify_char(0x180E), 32);
    EXPECT_EQ(classify_char(0x10000), 128);
    EXPECT_EQ(classify_char(0x4E00), 122);
    EXPECT_EQ(classify_char(0x660), 255);
    EXPECT_EQ(classify_char(0x2603), 128);
    std::vector<std::uint32_t> format;
    // Scans the whole code space and not just samples, so that a character wrongly counted as a
    // format control is found as well as a missing one.
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c)
        if (is_format_control_char(c, nullptr))
            format.push_back(c);
    // The ranges have to be listed in ascending order, since the scan collects its hits in that
    // order and the vectors are compared element by element.
    std::vector<std::uint32_t> expected = range(0x200C, 0x200F);
    for (auto r : {range(0x202A, 0x202E), range(0x206A, 0x206F), range(0xFEFF, 0xFEFF)})
        expected.insert(expected.end(), r.begin(), r.end());
    EXPECT_EQ(format, expected);
}

// Every BMP code point above 254 classified as UnicodeData.txt's category says.
TEST(ZubScriptLexerTest, IdentifierDataFollowsUnicodeData)
{
    std::ifstream in("/usr/share/unicode/UnicodeData.txt");
    if (!in)
        GTEST_SKIP() << "unicode-data missing";
    // Code points that the data file does not list are unassigned, so Cn is the starting value for
    // all of them.
    std::vector<std::string> category(0x10000, "Cn");
    std::uint32_t first = 0;
    for (std::string line; std::getline(in, line);)
    {
        // Fields are separated by semicolons; the first three are the code in hexadecimal, the
        // name and the general category.
        std::istringstream fields(line);
        std::string code, name, cat;
        std::getline(fields, code, ';');
        std::getline(fields, name, ';');
        std::getline(fields, cat, ';');
        const std::uint32_t c = std::uint32_t(std::stoul(code, nullptr, 16));
        // Large blocks such as the CJK ideographs are given by two lines, one for the first and
        // one for the last code point. The first is only remembered; the line for the last fills
        // everything between.
        if (name.find(", First>") != std::string::npos)
        {
            first = c;
            continue;
        }
        const std::uint32_t from = name.find(", Last>") != std::string::npos ? first : c;
        // The second bound keeps writes inside the array when an entry lies above U+FFFF.
        for (std::uint32_t x = from; x <= c && x < 0x10000; ++x)
            category[x] = cat;
    }
    // The blanks around each category let find match whole names only; the category looked up is
    // wrapped in blanks in the same way.
    const std::string start_cats = " Lu Ll Lt Lm Lo Nl ";
    const std::string part_cats = " Mn Mc Nd Pc ";
    int wrong = 0;
    // Stops after ten mismatches, so that a shifted table does not flood the report with thousands
    // of failures.
    for (std::uint32_t c = 255; c < 0x10000 && wrong < 10; ++c)
    {
        // Line separators and blanks have classes of their own that do not follow from the three
        // groups compared here.
        if (classify_char(c) == 10 || classify_char(c) == 32)
            continue;
        const std::string cat = " " + category[c] + " ";
        // For example, U+4E00 is Lo and gives 122, U+0660 is Nd and gives 255, and U+2603 is So
        // and gives 128.
        const int expected = start_cats.find(cat) != std::string::npos  ? 122
                             : part_cats.find(cat) != std::string::npos ? 255
                                                                        : 128;
        if (classify_char(c) != expected)
        {
            ++wrong;
            ADD_FAILURE() << std::hex << c << " " << category[c];
        }
    }
}

// Whole, in blocks of 1 to 5 units, and in UTF-16LE: the same tokens.
TEST(ZubScriptLexerTest, ChunkedTextGivesTheSameTokens)
{
    // Chosen for places where a block boundary can hurt: "\r\n", the four-character operator
    // ">>>=", escapes in a string and in an identifier, a comment over two lines, characters of
    // several bytes, and the line separator U+2028.
    const std::string source =
        "function f(a, b) {\r\n  var s = 'it\\'s' + \"x\\u0041\";\n/* two\nlines */ "
        "return a >>>= 0x1F + .5e-3 / 08.5 - \xE4\xB8\x80\xD9\xA0 + \\u0069f;\n}\n"
        "// end\xE2\x80\xA8x !== y";
    const Lexed whole = lex(source);
    // Without these two checks, a lexer that stopped early in the same way for each block size
    // would pass the comparison.
    ASSERT_EQ(whole.result, 0);
    ASSERT_GT(whole.tokens.size(), 30u);
    // With blocks of one unit, a boundary falls between the two halves of "\r\n" and inside each
    // operator, so the lexer has to keep its state from one block to the next.
    for (std::uint64_t block = 1; block <= 5; ++block)
    {
        const Lexed chunked = lex(source, block);
        EXPECT_EQ(chunked.result, 0);
        EXPECT_TRUE(chunked.tokens == whole.tokens) << block;
    }
    ZubDescStr utf16 = u8(source);
    ASSERT_EQ(utf16.convert_to(ZubEnc::utf16_le, true), 0);
    Lexer lexer;
    const Lexed wide = lex(lexer, utf16, 3);
    // Fatal on failure, so that the loop does not index past the shorter list.
    ASSERT_EQ(wide.tokens.size(), whole.tokens.size());
    for (std::size_t i = 0; i < wide.tokens.size(); ++i)
    {
        // Code, text and line are compared one by one, and not with the token's own equality,
        // which would also compare start, end and column across two encodings.
        EXPECT_EQ(wide.tokens[i].code, whole.tokens[i].code) << i;
        EXPECT_EQ(wide.tokens[i].text, whole.tokens[i].text) << i;
        EXPECT_EQ(wide.tokens[i].line, whole.tokens[i].line) << i;
    }
}

// Inserts ";" before every "}" (the parser's restricted-production rule, faked).
class SemicolonLexer : public Lexer
{
protected:
    // Returning true makes the lexer deliver a semicolon first and keep the token it had read for
    // the next call.
    bool insert_semicolon_before(int code, int) override { return code == tok_close_brace; }
};

// For "{x}y" the hook answers true at "}", so ";" comes out and "}" follows it once. A hook
// consulted again for the held token would give semicolons without end.
TEST(ZubScriptLexerTest, SemicolonHookHoldsTheTokenBack)
{
    SemicolonLexer lexer;
    EXPECT_EQ(lex(lexer, u8("{x}y")).described(),
              (Names{"{", "identifier x", ";", "}", "identifier y"}));
    Lexer plain;
    int code = 0;
    ZubDescStr text;
    plain.set_source(new ZubDescStrTextEnumerator(u8("")), nullptr);
    // An empty source still delivers one end token with result 0; asking again after that returns
    // end_delivered. A caller therefore stops at the code tok_end and need not wait for a non-zero
    // result.
    EXPECT_EQ(plain.next_token(code, text), 0);
    EXPECT_EQ(code, tok_end);
    EXPECT_EQ(plain.next_token(code, text), Lexer::end_delivered);
}

// node-acorn (ecmaVersion 3) on ASCII scripts without regular expressions and without
// numbers that start with 0: the same token boundaries and kinds. The languages differ
// there: acorn reads "/" as a regular expression where an operand is expected, reads
// reserved words such as "abstract" as names, and refuses a number followed directly by an
// identifier; none of that is in the corpus.
TEST(ZubScriptLexerTest, AgreesWithNodeAcorn)
{
    // The echo runs only if node has loaded the module without an error, so finding "ok" shows
    // that both are present.
    if (!script_test::have("node") ||
        vindle_test::run_command(
            "NODE_PATH=/usr/share/nodejs node -e \"require('acorn')\" && echo ok")
                .find("ok") == std::string::npos)
        GTEST_SKIP() << "node or node-acorn missing";
    // Keywords are mixed with near misses such as "iff" and "u", which must come out as names.
    const std::vector<std::string> words = {
        "a",        "foo",    "_x",         "$y",   "abc123", "if",   "else", "var",
        "function", "return", "typeof",     "in",   "true",   "null", "this", "new",
        "while",    "delete", "instanceof", "void", "iff",    "u"};
    const std::vector<std::string> numbers = {"1",  "42", "3.5",  "1e3",      "2.5E-2",
                                              ".5", "7.", "9e+1", "123456789"};
    const std::vector<std::string> strings = {"\"ab\"", "'c\\'d'", "\"\\\\\"", "'\"'", "\"\""};
    const std::vector<std::string> punctuators = {
        "{",   "}",  "(",   ")",   "[",   "]",    ";",  ",",  "<",  ">",  "<=", ">=",
        "==",  "!=", "===", "!==", "+",   "-",    "*",  "%",  "++", "--", "<<", ">>",
        ">>>", "&",  "|",   "^",   "!",   "~",    "&&", "||", "?",  ":",  "=",  "+=",
        "-=",  "*=", "%=",  "<<=", ">>=", ">>>=", "&=", "|=", "^=", "."};
    // The empty gap lets neighbours run together: "a" and "foo" become one name, "+" and "+"
    // become "++". The expected boundaries are therefore not those of the pieces, and both lexers
    // have to find them anew.
    const std::vector<std::string> gaps = {"", " ", "\n", "\t", " /* c */ ", " // c\n", "\r\n"};
    // With a fixed seed and plain remainders in place of a library distribution, the same corpus
    // comes out on each platform and a failure can be repeated.
    std::mt19937 random(56);
    std::string corpus;
    for (int i = 0; i < 3000; ++i)
    {
        const int pick = int(random() % 4);
        const auto& pool = pick == 0   ? words
                           : pick == 1 ? numbers
                           : pick == 2 ? strings
                                       : punctuators;
        corpus += pool[random() % pool.size()];
        // A number is always followed by a blank, so that acorn does not refuse it.
        corpus += pick == 1 ? " " : gaps[random() % gaps.size()];
    }
    const std::string path = ::testing::TempDir() + "acorn-corpus.js";
    // Binary mode keeps "\n" and "\r\n" as they are, so offsets agree on both sides. The temporary
    // stream closes at the end of the statement, so the file is complete before node reads it.
    std::ofstream(path, std::ios::binary) << corpus;
    // Prints one line per token with its kind, start and end. The keyword test comes first because
    // acorn labels a keyword with the word itself. With -e there is no script file, so the path is
    // the argument at index 1.
    const std::string program = R"(
const acorn = require('acorn');
const src = require('fs').readFileSync(process.argv[1], 'utf8');
const out = [];
for (const t of acorn.tokenizer(src, {ecmaVersion: 3})) {
  const k = t.type.keyword ? 'keyword' : t.type.label === 'name' ? 'name' :
            t.type.label === 'num' ? 'num' : t.type.label === 'string' ? 'string' : 'punct';
  out.push(k + ' ' + t.start + ' ' + t.end);
}
console.log(out.join('\n'));
)";
    const std::vector<std::string> theirs = script_test::lines_of(vindle_test::run_command(
        "NODE_PATH=/usr/share/nodejs node -e " + vindle_test::shell_quoted(program) + " " +
        vindle_test::shell_quoted(path)));
    std::remove(path.c_str());

    const Lexed ours_lexed = lex(corpus);
    // An error would cut the list short, and the size comparison below would then hide the real
    // cause.
    ASSERT_EQ(ours_lexed.result, 0);
    std::vector<std::string> ours;
    for (const Token& t : ours_lexed.tokens)
    {
        // Maps token codes to the five kinds that the node program prints. The order matters
        // little, but the number test relies on the number codes lying together from tok_real to
        // tok_hexadecimal.
        const char* kind = t.code == tok_identifier                            ? "name"
                           : t.code > 1000                                     ? "keyword"
                           : t.code == tok_string                              ? "string"
                           : (t.code >= tok_real && t.code <= tok_hexadecimal) ? "num"
                                                                               : "punct";
        // Acorn counts UTF-16 units and this source is UTF-8; the offsets can be compared directly
        // because the corpus is pure ASCII.
        ours.push_back(std::string(kind) + " " + std::to_string(t.start) + " " +
                       std::to_string(t.end));
    }
    ASSERT_EQ(ours.size(), theirs.size());
    // Stops at the first difference, because one wrong boundary usually shifts the tokens after it
    // and further reports would add nothing.
    for (std::size_t i = 0; i < ours.size(); ++i)
        ASSERT_EQ(ours[i], theirs[i]) << i;
}
} // namespace
