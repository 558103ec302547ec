// ZubDifferentiation::ordered_set_differentiation: the order of the reports, exhausted
// ranges, a receiver that removes what it is given, and the subset policy over characters.
#include "Zub/zublib/core/ZubDifferentiation.h"

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSort.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using vindle_test::utf8;

// Writes each report as "<1:x", "=x", ">2:x" (only in the first, both, only in the second).
struct SRecorder
{
    std::vector<std::string> reports;

    template <class It>
    void only_in_first(const It& it)
    {
        reports.push_back("<1:" + std::to_string(*it));
    }
    template <class It>
    void only_in_second(const It& it)
    {
        reports.push_back(">2:" + std::to_string(*it));
    }
    template <class It1, class It2>
    void in_both(const It1& a, const It2& b)
    {
        EXPECT_EQ(*a, *b);
        reports.push_back("=" + std::to_string(*a));
    }
};

std::vector<std::string> walk(const std::vector<unsigned>& first,
                              const std::vector<unsigned>& second)
{
    SRecorder recorder;
    ZubDifferentiation::ordered_set_differentiation(first.begin(), first.end(), second.begin(),
                                                    second.end(), recorder,
                                                    ZubComparator<unsigned int>());
    return recorder.reports;
}

TEST(ZubDifferentiationTest, ReportsEachElementInComparatorOrder)
{
    const struct
    {
        std::vector<unsigned> first, second;
        std::vector<std::string> reports;
    } cases[] = {
        {{1, 3, 5}, {3, 4, 5, 6}, {"<1:1", "=3", ">2:4", "=5", ">2:6"}},
        {{}, {2, 7}, {">2:2", ">2:7"}},
        {{2, 7}, {}, {"<1:2", "<1:7"}},
        {{}, {}, {}},
        {{4, 5}, {4, 5}, {"=4", "=5"}},
        {{9}, {1, 2}, {">2:1", ">2:2", "<1:9"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk(c.first, c.second), c.reports);

    // The comparator decides the order: a descending one walks descending ranges.
    SRecorder recorder;
    const std::vector<unsigned> first = {5, 3, 1}, second = {6, 5, 4, 3};
    ZubDifferentiation::ordered_set_differentiation(
        first.begin(), first.end(), second.begin(), second.end(), recorder,
        [](unsigned a, unsigned b) { return a > b ? -1 : a < b ? 1 : 0; });
    EXPECT_EQ(recorder.reports,
              (std::vector<std::string>{">2:6", "=5", ">2:4", "=3", "<1:1"}));
}

// The receiver may remove the element it is given from a list: the next position was taken
// before the call.
TEST(ZubDifferentiationTest, ReceiverMayRemoveTheCurrentElement)
{
    struct SPruner
    {
        CZUBList<unsigned>& list;
        std::vector<unsigned> kept;

        void only_in_first(const CZUBList<unsigned>::Iterator& it) { list.remove_node(it.node()); }
        void only_in_second(const std::vector<unsigned>::const_iterator&) {}
        void in_both(const CZUBList<unsigned>::Iterator& it, const std::vector<unsigned>::const_iterator&)
        {
            kept.push_back(*it);
            list.remove_node(it.node());
        }
    };
    CZUBList<unsigned> list;
    for (unsigned v : {1u, 2u, 3u, 5u, 8u})
        list.AddTail(v);
    const std::vector<unsigned> second = {2, 4, 5, 9};
    SPruner pruner{list, {}};
    ZubDifferentiation::ordered_set_differentiation(list.Begin(), list.End(), second.begin(),
                                                    second.end(), pruner,
                                                    ZubComparator<unsigned int>());
    EXPECT_EQ(pruner.kept, (std::vector<unsigned>{2, 5}));
    EXPECT_TRUE(list.is_empty());
}

// The policy's flag is set exactly when a character of the first set is missing from the
// second, over the code points of two ascending strings.
TEST(ZubDifferentiationTest, ConstantCharDiffFlagsAMissingCharacter)
{
    const struct
    {
        const char* first;
        const char* second;
        bool missing;
    } cases[] = {
        {".t", ".atx", false}, {".r", ".t", true},   {"", "abc", false},   {"", "", false},
        {"a", "", true},       {"abc", "abc", false}, {"z", "abc", true},  {"ab", "b", true},
        // Code points above ASCII, in UTF-8: "é" (U+00E9) before "ж" (U+0436).
        {"\xC3\xA9", ".\xC3\xA9\xD0\xB6", false}, {"\xD0\xB6", "\xC3\xA9", true},
    };
    for (const auto& c : cases)
    {
        const ZubDescStr first = utf8(c.first), second = utf8(c.second);
        Zub::SConstantCharDiff policy;
        ZubDifferentiation::ordered_set_differentiation(
            ZubDescStr::Iterator(first, 0), ZubDescStr::Iterator(first, first.get_length()),
            ZubDescStr::Iterator(second, 0), ZubDescStr::Iterator(second, second.get_length()),
            policy, ZubComparator<unsigned int>());
        EXPECT_EQ(policy.missing, c.missing) << c.first << " in " << c.second;
    }
}
} // namespace
