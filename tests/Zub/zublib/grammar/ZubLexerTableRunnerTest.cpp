// ZubLexerTableRunner: tokens of a small hand-made table set over contiguous and chunked
// texts in UTF-8, UTF-16 and UTF-32, budgets, the classifier threshold, cut characters and
// modes; random texts checked against python3's regular expressions of the same language.
#include "Zub/zublib/grammar/ZubLexerTableRunner.h"

#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Mode T: classes 0 letter, 1 digit, 2 blank, 3 plus, 4 other, then the accept column.
// Letters and digits make identifiers (1), digits numbers (2), blanks runs (3), "+" an
// immediate token (5).
constexpr int kColumnsT = 6;
const std::int8_t kMatrixT[] = {
    1,  2,  3,  -7, -1, -1, //
    1,  1,  -1, -1, -1, 1,  //
    -1, 2,  -1, -1, -1, 2,  //
    -1, -1, 3,  -1, -1, 3,  //
};

std::array<std::uint8_t, 256> make_class_map_t()
{
    std::array<std::uint8_t, 256> map;
    map.fill(4);
    for (int c = 'a'; c <= 'z'; ++c)
        map[c] = 0;
    map[0xD8] = map[0xE9] = map[0xFE] = 0;
    for (int c = '0'; c <= '9'; ++c)
        map[c] = 1;
    map[' '] = map[10] = 2;
    map['+'] = 3;
    return map;
}
const std::array<std::uint8_t, 256> kClassMapT = make_class_map_t();

// Mode 1 of the two-mode set: digits only, accept code 7.
constexpr int kColumnsDigits = 3;
const std::int8_t kMatrixDigits[] = {
    -1, 1, -1, //
    -1, 1, 7,  //
};
std::array<std::uint8_t, 256> make_class_map_digits()
{
    std::array<std::uint8_t, 256> map{};
    for (int c = '0'; c <= '9'; ++c)
        map[c] = 1;
    return map;
}
const std::array<std::uint8_t, 256> kClassMapDigits = make_class_map_digits();

const std::uint32_t kTokenTable[2][2] = {{0x10000, 0}, {0x20001, 0}};

const std::int8_t* const kMatricesT[] = {kMatrixT};
const std::uint8_t* const kClassMapsT[] = {kClassMapT.data()};
const int kColumnCountsT[] = {kColumnsT};
const SLexerTableSet kSetT = {kMatricesT, kClassMapsT, kColumnCountsT, 0, 1, 2, kTokenTable};

const std::int8_t* const kMatricesTwo[] = {kMatrixT, kMatrixDigits};
const std::uint8_t* const kClassMapsTwo[] = {kClassMapT.data(), kClassMapDigits.data()};
const int kColumnCountsTwo[] = {kColumnsT, kColumnsDigits};
const SLexerTableSet kSetTwo = {kMatricesTwo, kClassMapsTwo, kColumnCountsTwo, 1, 2, 2,
                                kTokenTable};

std::uint8_t test_classifier(std::uint32_t code_point, void*)
{
    if (code_point == 0x2028 || code_point == 0xFF)
        return 10;
    return code_point > 0xFFFF ? 0x61 : 128;
}

ZubLexerTableRunner make_runner(EEncoding encoding, bool with_classifier = true,
                                const SLexerTableSet& set = kSetT)
{
    ZubLexerTableRunner runner;
    runner.init(set, with_classifier ? test_classifier : nullptr, nullptr, 254);
    runner.set_encoding_tool(ZubMbcsTool(encoding));
    return runner;
}

std::vector<std::uint8_t> bytes_of_hex(const std::string& hex)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

struct Token
{
    std::uint32_t end;
    int result;
    bool operator==(const Token& other) const
    {
        return end == other.end && result == other.result;
    }
};
std::ostream& operator<<(std::ostream& out, const Token& token)
{
    return out << "(" << token.end << ", " << token.result << ")";
}

// Tokens of a whole text held in one buffer of exactly its length, as owners scan: a
// character that starts no token is reported with -1 and skipped (its length from
// `bounds`, the character starts in code units, ending with the text's length).
std::vector<Token> scan(ZubLexerTableRunner& runner, const std::vector<std::uint8_t>& text,
                        const std::vector<std::uint32_t>& bounds,
                        const std::vector<std::uint32_t>& chunk_ends)
{
    const std::uint32_t unit = runner.encoding_tool().table()->code_unit_size;
    // Each chunk in a heap block of exactly its size, so a read past it is caught.
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks;
    std::vector<std::uint32_t> starts;
    std::uint32_t start = 0;
    for (std::uint32_t end : chunk_ends)
    {
        auto block = std::make_unique<std::uint8_t[]>((end - start) * unit);
        if (end > start) // an empty text has no data to copy from
            std::memcpy(block.get(), text.data() + start * unit, (end - start) * unit);
        chunks.push_back(std::move(block));
        starts.push_back(start);
        start = end;
    }
    const std::uint32_t total = bounds.back();
    std::vector<Token> tokens;
    std::uint32_t position = 0;
    std::size_t chunk = 0;
    while (position < total)
    {
        runner.begin_token();
        int budget = -1;
        const std::uint32_t token_start = position;
        for (;;)
        {
            while (position >= chunk_ends[chunk])
                ++chunk;
            std::uint32_t local = position - starts[chunk];
            const bool done = runner.step(chunks[chunk].get(), local,
                                          chunk_ends[chunk] - starts[chunk] - local, budget);
            position = starts[chunk] + local;
            if (done || position == total)
                break;
        }
        if (runner.result() < 0 && position == token_start)
        {
            tokens.push_back({position, -1});
            std::size_t i = 0;
            while (bounds[i] <= position)
                ++i;
            position = bounds[i];
        }
        else
        {
            tokens.push_back({position, runner.result()});
        }
    }
    return tokens;
}

TEST(ZubLexerTableRunnerTest, ContiguousAsciiTokenByToken)
{
    ZubLexerTableRunner runner = make_runner(ZubEnc::utf8);
    const std::string text = "ab1 +x#";
    const auto* base = reinterpret_cast<const std::uint8_t*>(text.data());
    const struct
    {
        std::uint32_t end;
        int result;
        bool answer;
    } expected[] = {{3, 1, true}, {4, 3, true}, {5, 5, true}, {6, 1, true}, {6, -1, true}};
    std::uint32_t position = 0;
    for (const auto& row : expected)
    {
        runner.begin_token();
        int budget = -1;
        const bool answer = runner.step(base, position, 7 - position, budget);
        EXPECT_EQ(row.end, position);
        EXPECT_EQ(row.result, runner.result());
        EXPECT_EQ(row.answer, answer);
    }
}

TEST(ZubLexerTableRunnerTest, ChunkEndsContinueTheSameToken)
{
    ZubLexerTableRunner runner = make_runner(ZubEnc::utf8);
    const std::uint8_t ab[] = {'a', 'b'};
    std::uint32_t position = 0;
    int budget = -1;
    runner.begin_token();
    EXPECT_FALSE(runner.step(ab, position, 2, budget));
    EXPECT_EQ(2u, position);
    EXPECT_EQ(1, runner.result());

    const std::uint8_t a[] = {'a'}, b[] = {'b'};
    runner.begin_token();
    position = 0;
    EXPECT_FALSE(runner.step(a, position, 1, budget));
    EXPECT_EQ(1u, position);
    position = 0;
    EXPECT_FALSE(runner.step(b, position, 1, budget));
    EXPECT_EQ(1u, position);
    EXPECT_EQ(1, runner.result());
}

// Every split at character boundaries gives the tokens of the contiguous scan.
TEST(ZubLexerTableRunnerTest, EverySplitGivesTheContiguousTokens)
{
    const struct
    {
        EEncoding encoding;
        const char* hex;
        std::vector<std::uint32_t> bounds;
    } cases[] = {
        {ZubEnc::utf8, "616231202b78", {0, 1, 2, 3, 4, 5, 6}},
        {ZubEnc::utf8, "61c3a92062", {0, 1, 3, 4, 5}},
        {ZubEnc::utf8, "61e280a862", {0, 1, 4, 5}},
        {ZubEnc::utf16_le, "61003dd800de20006200", {0, 1, 3, 4, 5}},
        {ZubEnc::utf16_be, "0061d83dde0000200062", {0, 1, 3, 4, 5}},
        {ZubEnc::utf32_le, "6100000000f601002000000062000000", {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        const auto text = bytes_of_hex(c.hex);
        ZubLexerTableRunner runner = make_runner(c.encoding);
        const std::uint32_t total = c.bounds.back();
        const auto whole = scan(runner, text, c.bounds, {total});
        // Every subset of the inner boundaries as chunk ends.
        const std::size_t inner = c.bounds.size() - 2;
        for (std::uint32_t mask = 0; mask < (1u << inner); ++mask)
        {
            std::vector<std::uint32_t> ends;
            for (std::size_t i = 0; i < inner; ++i)
            {
                if (mask & (1u << i))
                    ends.push_back(c.bounds[i + 1]);
            }
            ends.push_back(total);
            EXPECT_EQ(whole, scan(runner, text, c.bounds, ends)) << c.hex << " split " << mask;
        }
    }
}

TEST(ZubLexerTableRunnerTest, BudgetCountsCharactersNotUnits)
{
    const struct
    {
        const char* text;
        int budget;
        std::uint32_t end;
        int budget_left;
        bool answer;
        int result;
    } cases[] = {
        {"abc", 1, 1, 0, true, 1},
        {"abc", 2, 2, 0, true, 1},
        {"+", 1, 1, 1, true, 5}, // an immediate accept spends no budget
        {"a\xC3\xA9 b", 2, 3, 0, true, 1}, // "aé": two characters, three units
        {"a\xC3\xA9 b", 1, 1, 0, true, 1},
    };
    for (const auto& c : cases)
    {
        ZubLexerTableRunner runner = make_runner(ZubEnc::utf8);
        runner.begin_token();
        std::uint32_t position = 0;
        int budget = c.budget;
        const bool answer = runner.step(reinterpret_cast<const std::uint8_t*>(c.text), position,
                                        static_cast<std::uint32_t>(std::strlen(c.text)), budget);
        EXPECT_EQ(c.answer, answer) << c.text << " " << c.budget;
        EXPECT_EQ(c.end, position) << c.text << " " << c.budget;
        EXPECT_EQ(c.budget_left, budget) << c.text << " " << c.budget;
        EXPECT_EQ(c.result, runner.result()) << c.text;
    }
}

TEST(ZubLexerTableRunnerTest, TokensInEachUnicodeForm)
{
    const struct
    {
        EEncoding encoding;
        const char* hex;
        std::vector<std::uint32_t> bounds;
        std::vector<Token> tokens;
    } cases[] = {
        // "aé b"
        {ZubEnc::utf8, "61c3a92062", {0, 1, 3, 4, 5}, {{3, 1}, {4, 3}, {5, 1}}},
        // "a", U+2028 (a blank through the classifier), "b"
        {ZubEnc::utf8, "61e280a862", {0, 1, 4, 5}, {{1, 1}, {4, 3}, {5, 1}}},
        // "a€": the token ends before the three-unit character, never inside it
        {ZubEnc::utf8, "61e282ac", {0, 1, 4}, {{1, 1}, {1, -1}}},
        // U+00FE indexes the class map directly (a letter); U+00FF goes through the classifier
        {ZubEnc::utf8, "c3bec3bf", {0, 2, 4}, {{2, 1}, {4, 3}}},
        // "a", U+1F600, " ", "b": the surrogate pair is one character
        {ZubEnc::utf16_le, "61003dd800de20006200", {0, 1, 3, 4, 5}, {{3, 1}, {4, 3}, {5, 1}}},
        {ZubEnc::utf16_be, "0061d83dde0000200062", {0, 1, 3, 4, 5}, {{3, 1}, {4, 3}, {5, 1}}},
        {ZubEnc::utf32_le, "6100000000f601002000000062000000", {0, 1, 2, 3, 4},
         {{2, 1}, {3, 3}, {4, 1}}},
        // "aØb" in UTF-16LE: the unit's second byte decides the length, so Ø (D8 00) is
        // one unit and a letter
        {ZubEnc::utf16_le, "6100d8006200", {0, 1, 2, 3}, {{3, 1}}},
    };
    for (const auto& c : cases)
    {
        ZubLexerTableRunner runner = make_runner(c.encoding);
        EXPECT_EQ(c.tokens, scan(runner, bytes_of_hex(c.hex), c.bounds, {c.bounds.back()}))
            << c.hex;
    }
}

TEST(ZubLexerTableRunnerTest, WithoutClassifierWideCharactersTakeEntry128)
{
    ZubLexerTableRunner runner = make_runner(ZubEnc::utf8, false);
    const std::uint8_t text[] = {0xC3, 0xBF}; // U+00FF
    runner.begin_token();
    std::uint32_t position = 0;
    int budget = -1;
    EXPECT_TRUE(runner.step(text, position, 2, budget));
    EXPECT_EQ(0u, position);
    EXPECT_EQ(-1, runner.result());
}

TEST(ZubLexerTableRunnerTest, UtfSixteenBudgetEndsAfterThreeTransitions)
{
    ZubLexerTableRunner runner = make_runner(ZubEnc::utf16_le);
    const auto text = bytes_of_hex("6100d8006200"); // "aØb"
    runner.begin_token();
    std::uint32_t position = 0;
    int budget = 3;
    EXPECT_TRUE(runner.step(text.data(), position, 3, budget));
    EXPECT_EQ(3u, position);
    EXPECT_EQ(1, runner.result());
}

// A chunk ending inside a character: no transition for it, no byte read past the chunk
// (each case sits in a heap block of exactly its length), the position on its first unit.
TEST(ZubLexerTableRunnerTest, CharacterCutByTheChunkEndWaitsForTheNextChunk)
{
    const struct
    {
        EEncoding encoding;
        const char* hex;
        std::uint32_t units;
        std::uint32_t end;
    } cases[] = {
        {ZubEnc::utf8, "61c3", 2, 1},         // "a" + lead of é
        {ZubEnc::utf8, "61e282", 3, 1},       // "a" + two bytes of €
        {ZubEnc::utf8, "c3", 1, 0},
        {ZubEnc::utf16_le, "61003dd8", 2, 1}, // "a" + high surrogate
        {ZubEnc::utf16_be, "0061d83d", 2, 1},
    };
    for (const auto& c : cases)
    {
        ZubLexerTableRunner runner = make_runner(c.encoding);
        const auto bytes = bytes_of_hex(c.hex);
        auto block = std::make_unique<std::uint8_t[]>(bytes.size());
        std::memcpy(block.get(), bytes.data(), bytes.size());
        runner.begin_token();
        std::uint32_t position = 0;
        int budget = -1;
        EXPECT_FALSE(runner.step(block.get(), position, c.units, budget)) << c.hex;
        EXPECT_EQ(c.end, position) << c.hex;
        EXPECT_EQ(c.end ? 1 : -1, runner.result()) << c.hex;
        EXPECT_EQ(c.end ? 1 : 0, runner.state()) << c.hex;
    }
}

// Invalid sequences are invalid characters of one unit: what follows is still read.
TEST(ZubLexerTableRunnerTest, InvalidSequencesAreOneUnitEach)
{
    const struct
    {
        EEncoding encoding;
        const char* hex;
        std::vector<std::uint32_t> bounds;
        std::vector<Token> tokens;
    } cases[] = {
        // E0 with a blank and a letter after it: the lead swallows neither
        {ZubEnc::utf8, "e02061", {0, 1, 2, 3}, {{0, -1}, {2, 3}, {3, 1}}},
        // a stray continuation byte between letters
        {ZubEnc::utf8, "618062", {0, 1, 2, 3}, {{1, 1}, {1, -1}, {3, 1}}},
        // a high surrogate followed by "a" in UTF-16LE
        {ZubEnc::utf16_le, "3dd86100", {0, 1, 2}, {{0, -1}, {2, 1}}},
    };
    for (const auto& c : cases)
    {
        ZubLexerTableRunner runner = make_runner(c.encoding);
        EXPECT_EQ(c.tokens, scan(runner, bytes_of_hex(c.hex), c.bounds, {c.bounds.back()}))
            << c.hex;
    }
}

TEST(ZubLexerTableRunnerTest, ModesSwitchTheMatrixButKeepTheState)
{
    int user_data = 0;
    ZubLexerTableRunner runner;
    runner.init(kSetTwo, test_classifier, &user_data, 254);
    runner.set_encoding_tool(ZubMbcsTool(ZubEnc::utf8));
    EXPECT_EQ(1, runner.mode());
    EXPECT_EQ(1, runner.initial_mode());
    EXPECT_EQ(kTokenTable, runner.token_table());
    EXPECT_EQ(&user_data, runner.classifier_user_data());
    EXPECT_EQ(254u, runner.threshold());

    const auto* text = reinterpret_cast<const std::uint8_t*>("12a");
    std::uint32_t position = 0;
    int budget = -1;
    runner.begin_token();
    EXPECT_TRUE(runner.step(text, position, 3, budget));
    EXPECT_EQ(2u, position);
    EXPECT_EQ(7, runner.result());
    runner.begin_token();
    EXPECT_TRUE(runner.step(text, position, 1, budget));
    EXPECT_EQ(2u, position);
    EXPECT_EQ(-1, runner.result());

    runner.set_mode(1); // the current mode: nothing changes
    runner.begin_token();
    position = 0;
    EXPECT_FALSE(runner.step(text, position, 1, budget)); // "1", state 1
    EXPECT_EQ(1, runner.state());
    runner.set_mode(0);
    EXPECT_EQ(1, runner.state());
    const auto* a = reinterpret_cast<const std::uint8_t*>("a");
    position = 0;
    EXPECT_FALSE(runner.step(a, position, 1, budget));
    EXPECT_EQ(1, runner.result()); // mode 0's matrix took "a" from state 1
    EXPECT_EQ(1u, position);
}

std::vector<std::uint32_t> numbers_of(const std::string& list)
{
    std::vector<std::uint32_t> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(static_cast<std::uint32_t>(std::stoul(item)));
    return out;
}

// 10^4 random texts (a quarter in each Unicode form), each fed in random character-aligned
// chunks, give the (end, result) sequence of python3's regular expression.
TEST(ZubLexerTableRunnerTest, RandomTextsAgreeWithPythonRegularExpressions)
{
    const std::string script = vindle_test::data_path("lexer/oracle.py");
    const std::string out = vindle_test::run("python3 " + script + " 10000 17");
    std::stringstream lines(out);
    std::string line;
    std::mt19937 rng(5);
    int cases = 0;
    while (std::getline(lines, line))
    {
        std::stringstream fields(line);
        std::string encoding, hex, bounds_text, tokens_text;
        fields >> encoding >> hex >> bounds_text >> tokens_text;
        const auto text = bytes_of_hex(hex == "-" ? "" : hex);
        const auto bounds = numbers_of(bounds_text);
        std::vector<Token> expected;
        if (tokens_text != "-")
        {
            std::stringstream in(tokens_text);
            std::string item;
            while (std::getline(in, item, ','))
            {
                const auto colon = item.find(':');
                expected.push_back({static_cast<std::uint32_t>(std::stoul(item.substr(0, colon))),
                                    std::stoi(item.substr(colon + 1))});
            }
        }
        std::vector<std::uint32_t> ends;
        for (std::size_t i = 1; i + 1 < bounds.size(); ++i)
        {
            if (rng() % 3 == 0)
                ends.push_back(bounds[i]);
        }
        ends.push_back(bounds.back());
        ZubLexerTableRunner runner = make_runner(static_cast<EEncoding>(std::stoul(encoding)));
        ASSERT_EQ(expected, scan(runner, text, bounds, ends)) << line;
        ++cases;
    }
    EXPECT_EQ(10000, cases);
}

// The fixtures' bytes in the other forms are what glibc's iconv makes of the UTF-8 ones.
TEST(ZubLexerTableRunnerTest, FixturesAgreeWithIconv)
{
    const struct
    {
        const char* utf8;
        const char* codec;
        const char* hex;
    } cases[] = {
        {"61f09f98802062", "UTF-16LE", "61003dd800de20006200"},
        {"61f09f98802062", "UTF-16BE", "0061d83dde0000200062"},
        {"61f09f98802062", "UTF-32LE", "6100000000f601002000000062000000"},
        {"61c398" "62", "UTF-16LE", "6100d8006200"},
    };
    for (const auto& c : cases)
    {
        std::string printf_bytes;
        for (std::size_t i = 0; c.utf8[i]; i += 2)
        {
            const int byte = std::stoi(std::string(c.utf8 + i, 2), nullptr, 16);
            printf_bytes += "\\" + std::to_string(byte >> 6) + std::to_string((byte >> 3) & 7) +
                            std::to_string(byte & 7);
        }
        const std::string converted = vindle_test::run(
            "printf '" + printf_bytes + "' | iconv -f UTF-8 -t " + c.codec +
            " | od -An -tx1 -v | tr -d ' \\n'");
        EXPECT_EQ(c.hex, converted) << c.codec;
    }
}
} // namespace
