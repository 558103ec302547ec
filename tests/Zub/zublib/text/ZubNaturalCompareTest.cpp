// Natural comparison: digit runs, modes, prefixes, match lengths, mixed encodings, the
// 64-bit number ordering, and GNU sort -V as a rough peer.
#include "Zub/zublib/text/ZubNaturalCompare.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <algorithm>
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

using Zub::StringTools::Int64StrComparator;
using Zub::StringTools::MixedNumbersComparator;

ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

ZubDescStr in(EEncoding encoding, const std::string& utf8)
{
    return u8(utf8).converted(encoding, true);
}

TEST(NaturalCompareTest, ComparesCharactersAndDigitRuns)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool numbers;
        int mode;
        bool prefix;
        int expected;
    };
    const Case cases[] = {
        {"a9", "a10", true, 0, false, -1},
        {"a10", "a9", true, 0, false, 1},
        {"a1x", "a12", true, 0, false, -1}, // the run starts at the shared '1'
        {"a12", "a1x", true, 0, false, 1},
        {"abc", "abd", true, 0, false, -1},
        {"a9", "a10", false, 0, false, 1},
        {"file2.txt", "file10.txt", true, 0, false, -1},
        {"x19y", "x120y", true, 0, false, -1},
        {"x159", "x16", true, 0, false, 1},
        // Numbers are whole digit runs, however many digits the texts share first.
        {"a400", "a41", true, 0, false, 1},
        {"a41", "a400", true, 0, false, -1},
        {"a4000", "a401", true, 0, false, 1},
        {"v1.10", "v1.9", true, 0, false, 1},
        {"a01", "a1", true, 0, false, -1}, // equal values: the characters decide
        {"a1", "a01", true, 0, false, 1},
        {"a2b", "a2c", true, 0, false, -1},
        {"2", "10", true, 0, false, -1},
        {"", "", true, 0, false, 0},
        {"", "a", true, 0, false, -1},
        {"a", "", true, 0, false, 1},
        {"a", "", true, 0, true, 0},
        {"ABC", "abc", true, 1, false, 0},
        {"ABC", "abc", true, 0, false, -1},
        {"ABD", "abc", true, 1, false, 1},
        {"\xC3\xA9", "E", true, 2, false, 0},
        {"\xC3\xA9", "E", true, 1, false, 1},
        {"ABC", "abc", true, 3, false, -1}, // the platform's file-name mode is exact
        {"abc", "ab", true, 0, false, 1},
        {"abc", "ab", true, 0, true, 0},
        {"ab", "abc", true, 0, false, -1},
        {"ab", "abc", true, 0, true, -1},
        // Other decimal digits (general category Nd) count as digits.
        {"a\xD9\xA9", "a\xD9\xA1\xD9\xA0", true, 0, false, -1}, // Arabic-Indic 9 < 10
        {"a\xD9\xA9", "a10", true, 0, false, -1},
        // An invalid sequence sorts after every character.
        {"a\xFF", "a\xF4\x8F\xBF\xBF", true, 0, false, 1},
        {"a\xFE", "a\xFF", true, 0, false, -1},
    };
    for (const Case& c : cases)
    {
        const MixedNumbersComparator options(c.numbers, c.mode, c.prefix);
        EXPECT_EQ(natural_compare(options, u8(c.a), u8(c.b), c.mode, c.prefix), c.expected)
            << c.a << " / " << c.b << " numbers " << c.numbers << " mode " << c.mode;
        EXPECT_EQ(options(u8(c.a), u8(c.b)), c.expected) << c.a << " / " << c.b;
    }
}

TEST(NaturalCompareTest, ReportsWhereTheWalkStopped)
{
    struct Case
    {
        ZubDescStr a;
        ZubDescStr b;
        bool prefix;
        std::uint64_t length;
    };
    const Case cases[] = {
        {u8("abcd"), u8("abxd"), false, 2},
        {u8("abc"), u8("ab"), true, 2},
        {u8("ab"), u8("ab"), false, 2},
        {u8("\xC3\xA9z"), u8("\xC3\xA9y"), false, 2}, // UTF-8 code units
        {in(ZubEnc::utf16_le, "\xF0\x9F\x98\x80z"), u8("\xF0\x9F\x98\x80y"), false, 2},
        {in(ZubEnc::windows_1252, "\xC3\xA9z"), in(ZubEnc::us_ascii, "a"), false, 0},
    };
    const MixedNumbersComparator options;
    for (const Case& c : cases)
    {
        std::uint64_t length = 99;
        natural_compare(options, c.a, c.b, 0, c.prefix, &length);
        EXPECT_EQ(length, c.length) << utf8_text(c.a);
    }
}

TEST(NaturalCompareTest, ConvertsTextsOfIncompatibleEncodings)
{
    const MixedNumbersComparator options;
    const ZubDescStr latin = in(ZubEnc::windows_1252, "\xC3\xA9t\xC3\xA9 9");
    const ZubDescStr utf8 = u8("\xC3\xA9t\xC3\xA9 10");
    EXPECT_EQ(natural_compare(options, latin, utf8, 0, false), -1);
    EXPECT_EQ(natural_compare(options, utf8, latin, 0, false), 1);
    // The second string may be converted while a match length is asked.
    std::uint64_t length = 0;
    EXPECT_EQ(natural_compare(options, utf8, latin, 0, false, &length), 1);
    EXPECT_EQ(length, 6u);

    ZubError::clear_thread_description();
    try
    {
        natural_compare(options, latin, utf8, 0, false, &length);
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1003);
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
                  "use of match_length is not compatible with use of on-the-fly encoding "
                  "conversion of first string");
    }
    // An empty string needs no conversion.
    EXPECT_EQ(natural_compare(options, ZubDescStr(ZubEnc::windows_1252), utf8, 0, false, &length),
              -1);
}

TEST(NaturalCompareTest, Int64StringsSortBeforeOtherTexts)
{
    std::vector<ZubDescStr> items = {u8("b"), u8("10"), u8("a"), u8("3"), u8("-5"), u8("x1")};
    quick_sort(items.data(), static_cast<int>(items.size()), Int64StrComparator(),
               ZubExchanger<ZubDescStr>());
    std::vector<std::string> sorted;
    for (const ZubDescStr& item : items)
        sorted.push_back(utf8_text(item));
    EXPECT_EQ(sorted, (std::vector<std::string>{"-5", "3", "10", "a", "b", "x1"}));
    const Int64StrComparator order;
    EXPECT_EQ(order(u8("+7"), u8("7")), 0);
    EXPECT_EQ(order(u8("9223372036854775807"), u8("-9223372036854775807")), 1);
    EXPECT_EQ(order(u8("99999999999999999999"), u8("1")), 1); // too large: not a number
}

// GNU sort -V agrees on names of letters and digit runs without leading zeros. Known
// differences, not asserted: sort -V reads "a01" and "a1" as equal numbers and breaks the
// tie differently, treats dots and a trailing ".ext" as version and suffix parts, and puts
// "~" before everything.
TEST(NaturalCompareTest, AgreesWithVersionSortOnPlainNames)
{
    std::mt19937 rng(21042);
    const std::string letters = "abcXYZ";
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i)
    {
        std::string name;
        const int parts = 1 + static_cast<int>(rng() % 4);
        for (int p = 0; p < parts; ++p)
        {
            if ((p + i) % 2 == 0)
            {
                name += letters[rng() % letters.size()];
                if (rng() % 2)
                    name += letters[rng() % letters.size()];
            }
            else
            {
                name += static_cast<char>('1' + rng() % 9);
                for (std::uint32_t k = rng() % 4; k > 0; --k)
                    name += static_cast<char>('0' + rng() % 10);
            }
        }
        names.push_back(name);
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vindle-natural-" + std::to_string(getpid()));
    {
        std::ofstream file(path);
        for (const std::string& name : names)
            file << name << '\n';
    }
    int status = -1;
    const std::string peer =
        vindle_test::run_command("LC_ALL=C sort -V '" + path.string() + "'", &status);
    std::filesystem::remove(path);
    ASSERT_EQ(status, 0);

    std::vector<ZubDescStr> items;
    for (const std::string& name : names)
        items.push_back(u8(name));
    ASSERT_TRUE(quick_sort(items.data(), static_cast<int>(items.size()),
                           MixedNumbersComparator(true, 0), ZubExchanger<ZubDescStr>()));
    std::string ours;
    for (const ZubDescStr& item : items)
        ours += utf8_text(item) + '\n';
    EXPECT_EQ(ours, peer);
}

// Random names compared as UTF-8 (the byte walk while both hold ASCII) and as UTF-16 LE
// copies (the code-point walk): the same answers in every mode, with and without numbers
// and the prefix flag, and the same stopping place for ASCII names. Non-ASCII letters and
// digits of another script (U+0663) make the byte walk hand over mid-way.
TEST(NaturalCompareTest, ByteWalkAgreesWithCodePointWalk)
{
    const std::vector<std::string> pieces = {"a", "b", "Z", "z", "_", ".", " ", "0", "1", "2", "9",
                                             "10", "007", "\xC3\xA9", "\xC3\x89", "\xD9\xA3",
                                             "~", "A"};
    std::mt19937 rng(4711);
    auto name = [&]
    {
        std::string out;
        for (std::uint32_t n = rng() % 7; n > 0; --n)
            out += pieces[rng() % pieces.size()];
        return out;
    };
    for (int round = 0; round < 4000; ++round)
    {
        std::string a = name();
        std::string b = rng() % 3 == 0 ? a + name() : name();
        if (rng() % 2)
            std::swap(a, b);
        const bool ascii = std::all_of(a.begin(), a.end(), [](char c) { return c > 0; }) &&
                           std::all_of(b.begin(), b.end(), [](char c) { return c > 0; });
        const ZubDescStr a8 = u8(a);
        const ZubDescStr b8 = u8(b);
        const ZubDescStr a16 = in(ZubEnc::utf16_le, a);
        const ZubDescStr b16 = in(ZubEnc::utf16_le, b);
        for (int mode = 0; mode <= 2; ++mode)
        {
            for (const bool numbers : {false, true})
            {
                for (const bool prefix : {false, true})
                {
                    SCOPED_TRACE("'" + a + "' vs '" + b + "' mode " + std::to_string(mode) +
                                 (numbers ? " numbers" : "") + (prefix ? " prefix" : ""));
                    const MixedNumbersComparator options(numbers, mode, prefix);
                    std::uint64_t length8 = 0;
                    std::uint64_t length16 = 0;
                    const int bytes = natural_compare(options, a8, b8, mode, prefix, &length8);
                    const int units = natural_compare(options, a16, b16, mode, prefix, &length16);
                    ASSERT_EQ(bytes, units);
                    if (ascii)
                    {
                        ASSERT_EQ(length8, length16);
                    }
                    // Windows-1252 takes the byte walk too.
                    if (ascii)
                    {
                        ASSERT_EQ(natural_compare(options, in(1252, a), in(1252, b), mode, prefix),
                                  bytes);
                    }
                }
            }
        }
    }
}

} // namespace
