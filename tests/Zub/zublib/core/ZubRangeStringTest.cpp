// Integer range strings: the accepted forms, open bounds, merging, and the two failures.
#include "Zub/zublib/core/ZubRangeString.h"

#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Intervals = std::vector<std::pair<int, int>>;

Intervals intervals(const ZubNumericSet<int>& set)
{
    Intervals out;
    for (auto it = set.Begin(); !(it == set.End()); ++it)
        out.emplace_back(it.First(), it.Last());
    return out;
}

ZubDescStr text(const char* s)
{
    return ZubDescStr(s, ZUB_STR_END, ZubEnc::utf8);
}
} // namespace

TEST(ZubRangeString, AcceptedForms)
{
    const struct
    {
        const char* text;
        Intervals expected;
    } cases[] = {
        {"", {}},
        {"7", {{7, 7}}},
        {"  3-5 ", {{3, 5}}},
        {"-5", {{INT_MIN, 5}}},
        {"5-", {{5, INT_MAX}}},
        {"-", {{INT_MIN, INT_MAX}}},
        {"+2-+4", {{2, 4}}},
        {"1-3;4-5;7", {{1, 5}, {7, 7}}},
        {"10-;1-3", {{1, 3}, {10, INT_MAX}}},
    };
    for (const auto& c : cases)
    {
        ZubRangeString<int> set;
        EXPECT_EQ(0, set.parse(text(c.text), text(";"))) << c.text;
        EXPECT_EQ(c.expected, intervals(set)) << c.text;
    }
}

TEST(ZubRangeString, FailuresLeaveTheSetUnchanged)
{
    const struct
    {
        const char* text;
        int code;
    } cases[] = {{"   ", 1090},   {"3 - 5", 1090}, {"-3--1", 1090},     {"1;;3", 1090},
                 {"1;", 1090},    {"a", 1090},     {"99999999999", 1090}, {"1--5", 1093},
                 {"5-1", 1093}};
    for (const auto& c : cases)
    {
        ZubRangeString<int> set;
        ASSERT_EQ(0, set.parse(text("20-30"), text(";")));
        EXPECT_EQ(c.code, set.parse(text(c.text), text(";"))) << c.text;
        EXPECT_EQ((Intervals{{20, 30}}), intervals(set)) << c.text;
    }
    ZubRangeString<int> set;
    EXPECT_EQ(1093, set.parse(text("2;1--5"), text(";")));
    EXPECT_EQ("in range '1--5', upper bound must be greater than or equal to lower bound",
              utf8_text(ZubError::get_thread_description().message));
}
