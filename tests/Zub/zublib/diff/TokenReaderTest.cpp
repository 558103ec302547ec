// The chunked token reader: tokens across block edges, the end of the text, the scan
// point, line ends in a token (python3's splitlines as the peer), over a small lexer table.
#include "Zub/zublib/diff/ZubTokenReader.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/Zub/zublib/diff/BlockEnumerator.h"
#include "tests/Zub/zublib/diff/PythonPeer.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using vindle_test::utf8;
using vindle_test::utf8_of;

// A lexer of two modes. Mode 0: identifiers (1: a letter, any character above 0x7F
// counting as one, then letters and digits), runs of blanks (2), line ends (3: LF, CR LF or
// CR) and quoted strings (4, "..."; an unterminated one accepts nothing). Mode 1: the whole
// text is one token (5).
// Classes: 0 letter, 1 digit, 2 blank, 3 LF, 4 CR, 5 quote, 6 other; then the accept column.
const std::int8_t k_tokens[] = {
    1,  -1, 2,  -5, 3,  4,  -1, -1, // 0 start
    1,  1,  -1, -1, -1, -1, -1, 1,  // 1 identifier
    -1, -1, 2,  -1, -1, -1, -1, 2,  // 2 blanks
    -1, -1, -1, -5, -1, -1, -1, 3,  // 3 after CR
    4,  4,  4,  4,  4,  -6, 4,  -1, // 4 string
};
const std::int8_t k_everything[] = {0, 0, 0, 0, 0, 0, 0, 5};

std::array<std::uint8_t, 256> make_classes()
{
    std::array<std::uint8_t, 256> map;
    map.fill(6);
    for (int c = 'a'; c <= 'z'; ++c)
        map[c] = map[c - 'a' + 'A'] = 0;
    for (int c = '0'; c <= '9'; ++c)
        map[c] = 1;
    map[' '] = 2;
    map['\n'] = 3;
    map['\r'] = 4;
    map['"'] = 5;
    map[128] = 0;
    return map;
}
const std::array<std::uint8_t, 256> k_classes = make_classes();
const std::int8_t* const k_matrices[] = {k_tokens, k_everything};
const std::uint8_t* const k_class_maps[] = {k_classes.data(), k_classes.data()};
const int k_columns[] = {8, 8};
const SLexerTableSet k_lexer = {k_matrices, k_class_maps, k_columns, 0, 2, 0, nullptr};

// A reader whose scanner runs the test lexer in `mode`; characters above 0x7F are
// classified as class input 128 (no classifier).
struct Reader : ZubTokenReader
{
    explicit Reader(int mode = 0)
    {
        scanner.init(k_lexer, nullptr, nullptr, 0x7F);
        scanner.set_mode(mode);
    }
};

ZubSmartPtr<ZubTextEnumerator> blocks_of(const std::string& text, std::uint32_t factor,
                                         bool aligning = true, EEncoding encoding = ZubEnc::utf8)
{
    return ZubSmartPtr<ZubTextEnumerator>(
        new vindle_test::BlockEnumerator(vindle_test::in(encoding, text), factor, aligning));
}

std::vector<std::string> pieces_of(const Reader& reader)
{
    std::vector<std::string> pieces;
    for (std::uint32_t i = 0; i < reader.get_pieces().nb_elem(); ++i)
        pieces.push_back(utf8_of(reader.get_pieces()[i]));
    return pieces;
}

TEST(TokenReaderTest, TokensAcrossBlocksOfFourUnits)
{
    // a b _ _ | a b c d | e f _ x | CR LF y: blocks of 4 units.
    Reader reader;
    reader.set_source(blocks_of("ab  abcdef x\r\ny", 4));
    reader.set_position(0);
    struct Expected
    {
        int result;
        int token;
        std::vector<std::string> pieces;
        std::uint64_t position_after;
    };
    const Expected expected[] = {
        {0, 1, {"ab"}, 2},
        {0, 2, {"  "}, 4},          // known to end only at the next block's first character
        {0, 1, {"abcd", "ef"}, 10}, // spans two blocks
        {0, 2, {" "}, 11},
        {0, 1, {"x"}, 12},
        {0, 3, {"\r\n"}, 14},
        {0, 1, {"y"}, 15}, // cut by the end of the text: still accepted
        {2, -7, {}, 15},
        {2, -7, {}, 15},
    };
    for (const Expected& e : expected)
    {
        int token = -7;
        EXPECT_EQ(reader.scan_token(token), e.result);
        EXPECT_EQ(token, e.token);
        EXPECT_EQ(pieces_of(reader), e.pieces);
        EXPECT_EQ(reader.get_position(), e.position_after);
        std::uint64_t length = 0;
        for (const std::string& piece : e.pieces)
            length += piece.size();
        EXPECT_EQ(reader.total_length(), length);
        EXPECT_EQ(reader.pieces_encoding(), e.pieces.empty() ? ZubEnc::unknown : ZubEnc::utf8);
    }
}

TEST(TokenReaderTest, TokenEndingAtABlockEndLeavesNoChunk)
{
    // The LF ends its token by itself at the end of block [0, 4): the chunk is dropped, and
    // the next scan reads block [4, 8) first.
    Reader reader;
    reader.set_source(blocks_of("abc\ndefg", 4));
    reader.set_position(0);
    int token = 0;
    ASSERT_EQ(reader.scan_token(token), 0);
    ASSERT_EQ(reader.scan_token(token), 0);
    EXPECT_EQ(token, 3);
    EXPECT_EQ(reader.get_position(), 4u);
    EXPECT_FALSE(reader.has_chunk());
    ASSERT_EQ(reader.scan_token(token), 0);
    EXPECT_EQ(pieces_of(reader), (std::vector<std::string>{"defg"}));
    EXPECT_EQ(reader.get_position(), 8u);
}

TEST(TokenReaderTest, NoTokenPartialTokenAndScanPoint)
{
    Reader reader;
    reader.set_source(blocks_of("ab#\"cd e", 4));
    reader.set_position(2);
    EXPECT_EQ(reader.get_position(), 2u);
    int token = -7;
    // No transition from the start: 1, nothing consumed.
    EXPECT_EQ(reader.scan_token(token), 1);
    EXPECT_EQ(token, -7);
    EXPECT_TRUE(pieces_of(reader).empty());
    EXPECT_EQ(reader.get_position(), 2u);
    // An unterminated string at the end of the text: 1 with everything read.
    reader.set_position(3);
    EXPECT_EQ(reader.scan_token(token), 1);
    EXPECT_EQ(pieces_of(reader), (std::vector<std::string>{"\"", "cd e"}));
    EXPECT_EQ(reader.get_position(), 8u);
    EXPECT_EQ(reader.scan_token(token), 2);
    // set_position drops the chunk and moves the scan point.
    reader.set_position(0);
    EXPECT_EQ(reader.scan_token(token), 0);
    EXPECT_EQ(reader.get_position(), 2u);
    reader.set_position(5);
    EXPECT_EQ(reader.get_position(), 5u);
    EXPECT_EQ(reader.scan_token(token), 0);
    EXPECT_EQ(pieces_of(reader), (std::vector<std::string>{"d"}));
    // A limit ends the token early.
    reader.set_position(0);
    EXPECT_EQ(reader.scan_token(token, 1), 0);
    EXPECT_EQ(pieces_of(reader), (std::vector<std::string>{"a"}));
    // No source: the text has ended.
    Reader empty;
    EXPECT_EQ(empty.scan_token(token), 2);
}

TEST(TokenReaderTest, UnalignedSourceIsAligned)
{
    // Blocks of 4 bytes that would cut the two-byte letters: the reader wraps the source, so
    // every character reaches the scanner whole; also in UTF-16.
    for (EEncoding encoding : {ZubEnc::utf8, ZubEnc::utf16_le})
    {
        Reader reader;
        reader.set_source(blocks_of("\xC3\xA9t\xC3\xA9 \xC3\xA0 b", 3, false, encoding));
        reader.set_position(0);
        int token = 0;
        std::string joined;
        std::vector<int> tokens;
        while (reader.scan_token(token) == 0)
        {
            tokens.push_back(token);
            for (const std::string& piece : pieces_of(reader))
                joined += piece;
            EXPECT_EQ(reader.pieces_encoding(), encoding);
        }
        EXPECT_EQ(tokens, (std::vector<int>{1, 2, 1, 2, 1}));
        EXPECT_EQ(joined, "\xC3\xA9t\xC3\xA9 \xC3\xA0 b");
    }
}

TEST(TokenReaderTest, CountLineEndsAndDropPieces)
{
    struct Case
    {
        std::string text;
        int line_ends;
        std::uint64_t last_line;
    };
    const Case cases[] = {
        {"ab\ncde", 1, 3}, {"ab\n", 1, 0}, {"a\r\nb\r", 2, 0}, {"abc", 0, 3}, {"", 0, 0},
    };
    for (std::uint32_t factor : {1u, 2u, 3u, 100u})
        for (const Case& c : cases)
        {
            Reader reader(1);
            reader.set_source(blocks_of(c.text, factor));
            reader.set_position(0);
            int token = 0;
            reader.scan_token(token);
            std::uint64_t last_line = 99;
            EXPECT_EQ(reader.count_line_ends(last_line), c.line_ends) << c.text << " in " << factor;
            EXPECT_EQ(last_line, c.last_line) << c.text << " in " << factor;
        }

    Reader reader(1);
    reader.set_source(blocks_of("abcdefg", 2));
    reader.set_position(0);
    int token = 0;
    ASSERT_EQ(reader.scan_token(token), 0);
    EXPECT_EQ(pieces_of(reader), (std::vector<std::string>{"ab", "cd", "ef", "g"}));
    reader.drop_last_pieces(2);
    EXPECT_EQ(pieces_of(reader), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(reader.total_length(), 4u);
    reader.drop_last_pieces(5);
    EXPECT_TRUE(pieces_of(reader).empty());
}

// Prints random texts over {a, CR, LF} and, for each, the number of line ends and the
// length of the last line from splitlines(keepends=True) with an empty last line after a
// final line end.
constexpr const char* k_lines_script = R"(import random, sys
random.seed(int(sys.argv[1]))
for _ in range(300):
    s = ''.join(random.choice('a\r\n') for _ in range(random.randint(0, 12)))
    items = s.splitlines(keepends=True)
    if s == '' or s[-1] in '\r\n':
        items.append('')
    print(s.encode().hex() or '-', len(items) - 1, len(items[-1]))
)";

TEST(TokenReaderTest, CountLineEndsAgreesWithPython)
{
    std::istringstream output(vindle_test::python_output(k_lines_script, "5133"));
    std::mt19937 random(5133);
    int cases = 0;
    std::string hex;
    int line_ends = 0;
    std::uint64_t last_line = 0;
    while (output >> hex >> line_ends >> last_line)
    {
        const std::string text = vindle_test::from_hex(hex);
        Reader reader(1);
        reader.set_source(
            blocks_of(text, std::uniform_int_distribution<std::uint32_t>(1, 5)(random)));
        reader.set_position(0);
        int token = 0;
        reader.scan_token(token);
        std::uint64_t got_last = 99;
        EXPECT_EQ(reader.count_line_ends(got_last), line_ends) << hex;
        EXPECT_EQ(got_last, last_line) << hex;
        ++cases;
    }
    EXPECT_EQ(cases, 300);
}

} // namespace
