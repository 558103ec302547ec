// GapStorage and SortedGapStorage: gap placement and growth, against
// std::vector under random edits.
#include "Zub/zublib/core/GapStorage.h"

#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/SortedGapStorage.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

template <class Storage>
auto contents(const Storage& s)
{
    std::vector<std::remove_cvref_t<decltype(s[0])>> out;
    for (uint32_t i = 0; i < s.nb_elem(); ++i)
        out.push_back(s[i]);
    return out;
}

// Assigns and counts its calls.
template <class T>
struct CountingMover
{
    int calls = 0;
    void operator()(T& dst, T& src)
    {
        ++calls;
        dst = src;
    }
};

} // namespace

TEST(GapStorageTest, MakeRoomRemoveCompact)
{
    GapStorage<std::string> g;
    ASSERT_TRUE(g.make_room(0, 3));
    EXPECT_EQ(g.nb_elem(), 3u);
    const std::string abc[] = {"a", "b", "c"};
    g.set(0, abc, 3);
    g.remove(1, 1);
    EXPECT_EQ(contents(g), (std::vector<std::string>{"a", "c"}));
    g.compact();
    EXPECT_EQ(g.gap_start(), 0u);
    EXPECT_EQ(g.gap_length(), 0u);
    EXPECT_EQ(g.storage().nb_elem(), 2u);
    EXPECT_EQ(contents(g), (std::vector<std::string>{"a", "c"}));
    ASSERT_TRUE(g.make_room(0, 0)); // nothing
    EXPECT_EQ(g.nb_elem(), 2u);
}

TEST(GapStorageTest, GapGrowsByWholeBlocksAndStaysPut)
{
    GapStorage<int, CountingMover<int>> g;
    ASSERT_TRUE(g.make_room(0, 3));
    // The gap took all the spare capacity of the first block.
    EXPECT_EQ(g.gap_start(), 3u);
    EXPECT_EQ(g.gap_length(), 13u);
    EXPECT_EQ(g.storage().nb_elem(), 16u);
    EXPECT_EQ(g.mover().calls, 0);
    const int values[] = {1, 2, 3};
    g.set(0, values, 3);

    ASSERT_TRUE(g.place_gap_at(3, 0));
    ASSERT_TRUE(g.place_gap_at(3, 13));
    EXPECT_EQ(g.mover().calls, 0);

    ASSERT_TRUE(g.place_gap_at(1, 0)); // two elements cross the gap
    EXPECT_EQ(g.mover().calls, 2);
    EXPECT_EQ(g.gap_start(), 1u);
    EXPECT_EQ(contents(g), (std::vector<int>{1, 2, 3}));
    // Growth: the comb extends by what the gap of 13 lacks (to 16 + 7, so 32
    // in blocks of 16) and all the spare capacity joins the gap.
    ASSERT_TRUE(g.place_gap_at(2, 20));
    EXPECT_EQ(g.gap_length(), 29u);
    EXPECT_EQ(g.storage().nb_elem(), 32u);
    EXPECT_EQ(contents(g), (std::vector<int>{1, 2, 3}));
    int out[3];
    g.get(0, out, 3);
    EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{1, 2, 3}));
    // A gap long enough only moves: alternating insertions grow nothing.
    for (int k = 0; k < 10; ++k)
        ASSERT_TRUE(g.make_room(k % 2 ? 0 : g.nb_elem(), 1));
    EXPECT_EQ(g.storage().capacity(), 32u);
    EXPECT_EQ(g.nb_elem(), 13u);
}

template <class T, class Mover, class S, class Make>
void random_edits(unsigned seed, Make make)
{
    std::mt19937 rng(seed);
    GapStorage<T, Mover, S> g;
    std::vector<T> oracle;
    for (int step = 0; step < 3000; ++step)
    {
        uint32_t size = uint32_t(oracle.size());
        uint32_t pos = rng() % (size + 1);
        // Edits cluster near the previous one, as in an editor.
        if (rng() % 4 != 0 && g.gap_start() <= size)
            pos = std::min<uint32_t>(size, g.gap_start() + rng() % 3);
        switch (rng() % 4)
        {
        case 0:
        case 1:
        {
            std::vector<T> values(rng() % 20);
            for (auto& v : values)
                v = make(rng());
            ASSERT_TRUE(g.make_room(pos, uint32_t(values.size())));
            g.set(pos, values.data(), uint32_t(values.size()));
            oracle.insert(oracle.begin() + pos, values.begin(), values.end());
            break;
        }
        case 2:
        {
            uint32_t n = rng() % (size - pos + 1);
            g.remove(pos, n);
            oracle.erase(oracle.begin() + pos, oracle.begin() + pos + n);
            break;
        }
        default:
            if (rng() % 8 == 0)
                g.compact();
            else
                ASSERT_TRUE(g.place_gap_at(pos, rng() % 40));
            break;
        }
        ASSERT_EQ(g.storage().nb_elem(), g.nb_elem() + g.gap_length()) << "step " << step;
        ASSERT_EQ(contents(g), oracle) << "step " << step;
    }
}

TEST(GapStorageTest, RandomEditsMatchVector)
{
    random_edits<int, ZubAssignMover<int>, CombStorage<int>>(1, [](uint32_t r) { return int(r); });
    random_edits<uint8_t, ZubAssignMover<uint8_t>, CombStorageS<uint8_t>>(2, [](uint32_t r)
                                                                          { return uint8_t(r); });
    random_edits<std::string, ZubMover<std::string>, CombStorage<std::string>>(
        3, [](uint32_t r) { return std::to_string(r) + " and some padding past SSO"; });
}

TEST(GapStorageTest, PushAppends)
{
    GapStorage<int> g;
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(g.push(i), i);
    g.remove(0, 10);
    EXPECT_EQ(g.push(99), 30);
    EXPECT_EQ(g[30], 99);
    EXPECT_EQ(g[0], 10);
}

TEST(SortedGapStorageTest, SearchAndSortedInsertion)
{
    SortedGapStorage<int> s;
    std::mt19937 rng(5);
    std::vector<int> oracle;
    for (int i = 0; i < 500; ++i)
    {
        int v = int(rng() % 100);
        long at = s.insert_sorted(v);
        ASSERT_GE(at, 0);
        oracle.insert(std::upper_bound(oracle.begin(), oracle.end(), v), v);
    }
    EXPECT_EQ(contents(s), oracle);
    unsigned long index = 0;
    EXPECT_TRUE(s.search(index, oracle[250]));
    EXPECT_EQ(s[index], oracle[250]);
    EXPECT_FALSE(s.search(index, 1000));
    EXPECT_EQ(index, 500u);
}
