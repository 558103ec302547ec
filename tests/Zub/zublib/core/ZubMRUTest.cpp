// Tests of ZubMRU: the newest entry first, equal entries moved to the front,
// the oldest dropped beyond the capacity.
#include "Zub/zublib/core/ZubMRU.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> entries(const CZUBList<std::string>& l)
{
    std::vector<std::string> out;
    for (auto it = l.Begin(); it != l.End(); ++it)
        out.push_back(*it);
    return out;
}

TEST(ZubMRU, AddMovesOrTrims)
{
    struct Case
    {
        std::vector<std::string> before; // most recent first
        int capacity;
        std::string added;
        std::vector<std::string> after;
    };
    // When the entry is new, the list is cut to one below the capacity before the insertion: at
    // capacity 2, A B C becomes A and then D A. At capacity 0 the list is emptied, yet the new
    // entry still goes in.
    const Case cases[] = {
        {{"A", "B", "C"}, 3, "D", {"D", "A", "B"}},
        {{"A", "B", "C"}, 3, "B", {"B", "A", "C"}},
        {{"A", "B", "C"}, 3, "A", {"A", "B", "C"}},
        {{"A", "B", "C"}, 3, "C", {"C", "A", "B"}},
        {{"A", "B", "C"}, 2, "D", {"D", "A"}},      // over capacity: trimmed below it first
        {{"A", "B", "C"}, 2, "C", {"C", "A", "B"}}, // an equal entry: nothing trimmed
        {{}, 3, "A", {"A"}},
        {{"A"}, 0, "B", {"B"}},
    };
    for (const Case& c : cases)
    {
        ZubMRU<std::string> mru(c.capacity);
        // AddHead puts each entry in front, hence the reverse order. It does not trim, so a list
        // can start out longer than its capacity.
        for (auto it = c.before.rbegin(); it != c.before.rend(); ++it)
            mru.AddHead(*it);
        mru.add(c.added);
        EXPECT_EQ(entries(mru), c.after) << c.added << " capacity " << c.capacity;
    }
}

// The user pointer must point to an int, which counts the calls. The casts to unsigned char are
// needed because tolower is undefined for negative values other than EOF.
int same_ignoring_case(const std::string& a, const std::string& b, void* user)
{
    ++*static_cast<int*>(user);
    std::string x = a, y = b;
    for (char& ch : x)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : y)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return x.compare(y);
}

struct CaseFree : ZubComparator<std::string>
{
    CaseFree() : ZubComparator<std::string>(&same_ignoring_case) {}
};

TEST(ZubMRU, ComparatorGetsTheUserDataAndTheNewEntryWins)
{
    int calls = 0;
    ZubMRU<std::string, CaseFree> mru(16, &calls);
    EXPECT_EQ(ZubMRU<std::string>().capacity(), 16);
    mru.add("readme");
    mru.add("notes");
    mru.add("README");
    // The newer spelling replaces the equal entry instead of the old one being moved to the front.
    EXPECT_EQ(entries(mru), (std::vector<std::string>{"README", "notes"}));
    EXPECT_GT(calls, 0);

    for (int i = 0; i < 40; ++i)
        mru.add(std::to_string(i));
    // The last sixteen additions remain, 39 down to 24.
    EXPECT_EQ(mru.Count(), 16);
    EXPECT_EQ(*mru.Begin(), "39");
    EXPECT_EQ(*mru.Last(), "24");

    ZubMRU<std::string, CaseFree> copy(mru);
    EXPECT_EQ(entries(copy), entries(mru));
    EXPECT_EQ(copy.user_data(), &calls);
    // The argument refers to the entry being moved, so add must not lose its value when it takes
    // the old one out.
    mru.add(*mru.Last()); // an entry of the list itself
    EXPECT_EQ(*mru.Begin(), "24");
    EXPECT_EQ(mru.Count(), 16);
}

} // namespace
