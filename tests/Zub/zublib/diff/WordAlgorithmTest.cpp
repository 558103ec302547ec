// The word breaker: worked cases, its answers, and python3's unicodedata as the peer of
// the word classes.
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"
#include "Zub/zublib/text/ZubUnicode.h"
#include "tests/Zub/zublib/diff/BreakerTestSupport.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using vindle_test::TypedItem;
using vindle_test::utf8;
using ZubTextBreaking::DefaultWordAlgorithm;

// The items as "text(type)" in UTF-8, cut from the text by their positions.
std::string described(const std::string& text, const std::vector<TypedItem>& items)
{
    std::string out;
    std::uint64_t expected_start = 0;
    for (const TypedItem& item : items)
    {
        EXPECT_EQ(item.start, expected_start) << "items are not contiguous";
        expected_start = item.end;
        out +=
            text.substr(item.start, item.end - item.start) + "(" + std::to_string(item.type) + ")";
    }
    EXPECT_EQ(expected_start, text.size()) << "items do not cover the text";
    return out;
}

TEST(WordAlgorithmTest, WorkedCases)
{
    struct Case
    {
        std::string text;
        std::string items;
    };
    const Case cases[] = {
        {"foo bar2, x", "foo(1) (2)bar(1)2(4),(3) (2)x(1)"},
        {"12.5", "12(4).(3)5(4)"},
        {"  ", " (2) (2)"},
        {"++", "+(7)+(7)"},
        {"a\tb\nc", "a(1)\t(2)b(1)\n(5)c(1)"},
        {"caf\xC3\xA9", "caf\xC3\xA9(1)"},
        {"ab\x01"
         "cd",
         "ab(1)\x01(0)cd(1)"},
        {"ab\x01", "ab(1)\x01(0)"},
        {"\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2(0)\xE5\xAD\x97(0)"}, // U+6F22 U+5B57
        {"", ""},
        {"\r\n", "\r(5)\n(5)"},
        {"x\xC2\xA0y", "x(1)\xC2\xA0(2)y(1)"},         // no-break space
        {"x\xE2\x80\xA9y", "x(1)\xE2\x80\xA9(0)y(1)"}, // U+2029 has no row: class 0
        {"\x01\x02", "\x01(0)\x02(0)"},
        {"a1", "a(1)1(4)"},
    };
    DefaultWordAlgorithm breaker;
    for (const Case& c : cases)
        EXPECT_EQ(described(c.text, vindle_test::items_of(breaker, utf8(c.text))), c.items)
            << c.text;
}

TEST(WordAlgorithmTest, PositionsCountUnitsFromTheResetPosition)
{
    DefaultWordAlgorithm breaker;
    // In UTF-16 the Deseret letters U+10400 U+10428 take two units each and join a run.
    const ZubDescStr text =
        vindle_test::in(ZubEnc::utf16_le, "\xC3\xA9t \xF0\x90\x90\x80\xF0\x90\x90\xA8!");
    EXPECT_EQ(vindle_test::items_of(breaker, text, 100),
              (std::vector<TypedItem>{{100, 102, 1}, {102, 103, 2}, {103, 107, 1}, {107, 108, 3}}));
}

TEST(WordAlgorithmTest, AnswersOfTheWordBreaker)
{
    DefaultWordAlgorithm breaker;
    EXPECT_TRUE(breaker.is_item_type_significant());
    EXPECT_TRUE(breaker.are_items_contigute());
    EXPECT_EQ(breaker.get_state_transition_text_max_length(), 1);
    breaker.set_text(utf8("foo bar"), 0);
    EXPECT_EQ(breaker.count_items(), 3u);
}

// ---- Peer: python3's unicodedata ----------------------------------------------------------

// Prints "code class" for every code point below 0x30000 that is not a surrogate, the
// class mapped from unicodedata.category as the word breaker's table says.
constexpr const char* k_classes_script = R"(import unicodedata
classes = {'L': 1, 'Zs': 2, 'M': 3, 'P': 3, 'N': 4, 'Zl': 5, 'Zp': 6, 'S': 7}
for c in range(0x30000):
    if 0xD800 <= c < 0xE000:
        continue
    cat = unicodedata.category(chr(c))
    print(c, classes.get(cat, classes.get(cat[0], 0)))
)";

TEST(WordAlgorithmTest, ClassesAgreeWithPythonWhereThePropertyTableHasARow)
{
    char folder_pattern[] = "/tmp/vindle-words-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder_pattern));
    const std::string folder = folder_pattern;
    std::ofstream(folder + "/classes.py") << k_classes_script;
    int status = -1;
    std::istringstream output(
        vindle_test::run_command("python3 " + folder + "/classes.py", &status));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(status, 0);

    DefaultWordAlgorithm breaker;
    const int no_row = -1;
    int with_row = 0;
    int checked = 0;
    std::vector<std::string> mismatches;
    for (std::uint32_t code = 0, expected = 0; output >> code >> expected; ++checked)
    {
        const bool has_row = ZubUnicode::get_general_category(code, &no_row) != no_row;
        // TAB, LF and CR have rows of their own in the table (Zs, Zl, Zl); every character
        // without a row is class 0.
        if (code == 9)
            expected = 2;
        else if (code == 10 || code == 13)
            expected = 5;
        if (!has_row)
            expected = 0;
        else
            ++with_row;
        const unsigned got = DefaultWordAlgorithm::word_class(code);
        if (got != expected)
            mismatches.push_back(std::to_string(code) + ": " + std::to_string(got) + " not " +
                                 std::to_string(expected));
    }
    EXPECT_EQ(checked, 0x30000 - 0x800);
    EXPECT_GT(with_row, 1000);
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " mismatches, first "
                                    << (mismatches.empty() ? "" : mismatches.front());

    // The breaker itself types single characters by the same classes.
    for (std::uint32_t code :
         {0x41u, 0x3B1u, 0x6F22u, 0x2028u, 0x20ACu, 0x10400u, 0x1F600u, 0x1u, 0xA0u, 0xB6u})
    {
        const std::vector<TypedItem> items =
            vindle_test::items_of(breaker, utf8(vindle_test::utf8_of(code)));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].type, unsigned(DefaultWordAlgorithm::word_class(code))) << code;
    }
}

} // namespace
