// The walk over a chain of association lists: random chains of one to three lists
// (touching, empty, one-sided, uneven and point-sharing associations) and chains through
// difflib's matching blocks end, and find exactly the positions a brute-force mapping
// through the chain finds, in increasing order.
#include "Zub/zublib/sequence/CommonItemWalk.h"

#include "tests/Zub/zublib/sequence/SequenceTestLists.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using vindle_test::Range2;
using vindle_test::VectorAssociationList;
using ull = unsigned long long;
using Tuple = std::vector<ull>;

std::vector<Range2> random_list(std::mt19937& random)
{
    std::vector<Range2> out;
    ull p0 = random() % 4;
    ull p1 = random() % 4;
    const int n = int(random() % 8);
    for (int i = 0; i < n; ++i)
    {
        p0 += random() % 3; // 0: touching the previous association
        p1 += random() % 3;
        const int shape = int(random() % 10);
        ull l0 = 1 + random() % 6;
        ull l1 = l0;
        if (shape == 0)
            l0 = l1 = 0; // empty, sharing a point with its neighbours
        else if (shape == 1)
            l1 = 0; // empty on one side only
        else if (shape == 2)
            l1 = l0 + 1 - 2 * (random() % 2); // sides of different lengths
        out.emplace_back(p0, p1, p0 + l0, p1 + l1);
        p0 += l0;
        p1 += l1;
    }
    return out;
}

// Every position of space 0 mapped through the chain, where it maps all the way.
std::vector<Tuple> brute_force(const std::vector<const VectorAssociationList*>& chain)
{
    std::vector<Tuple> out;
    for (ull x = 0; x < 100; ++x)
    {
        Tuple t{x};
        for (const VectorAssociationList* list : chain)
        {
            bool mapped = false;
            for (const Range2& a : list->items())
            {
                const ull length = std::min(a.end[0] - a.start[0], a.end[1] - a.start[1]);
                if (a.start[0] <= t.back() && t.back() < a.start[0] + length)
                {
                    t.push_back(t.back() - a.start[0] + a.start[1]);
                    mapped = true;
                    break;
                }
            }
            if (!mapped)
                break;
        }
        if (t.size() == chain.size() + 1)
            out.push_back(t);
    }
    return out;
}

std::vector<Tuple> walk(const std::vector<const VectorAssociationList*>& chain)
{
    SFNCIContext context;
    std::vector<const SFNCIContext::List*> lists(chain.begin(), chain.end());
    context.set_chain(lists.data(), unsigned(lists.size()));
    std::vector<Tuple> out;
    std::vector<ull> starts(chain.size() + 1);
    ull length = 0;
    for (int guard = 0; context.find_next_common_item(starts.data(), length); ++guard)
    {
        if (guard > 1000)
        {
            ADD_FAILURE() << "the walk does not end";
            break;
        }
        EXPECT_GT(length, 0u);
        for (ull k = 0; k < length; ++k)
        {
            Tuple t;
            for (size_t s = 0; s <= chain.size(); ++s)
                t.push_back(starts[s] + k);
            out.push_back(t);
        }
    }
    return out; // in the order found: compared as is, so it must increase
}

TEST(CommonItemWalkTest, RandomChainsMatchBruteForce)
{
    std::mt19937 random(149);
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<std::unique_ptr<VectorAssociationList>> lists;
        const int n = 1 + int(random() % 3);
        for (int k = 0; k < n; ++k)
            lists.push_back(std::make_unique<VectorAssociationList>(random_list(random)));
        std::vector<const VectorAssociationList*> chain;
        for (const auto& l : lists)
            chain.push_back(l.get());
        SCOPED_TRACE(round);
        EXPECT_EQ(walk(chain), brute_force(chain));
    }
}

TEST(CommonItemWalkTest, ChainsThroughDifflibBlocksMatchBruteForce)
{
    std::mt19937 random(1490);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 100; ++i)
    {
        std::string a(random() % 30, 'a');
        std::string b(random() % 30, 'a');
        for (char& c : a)
            c = char('a' + random() % 3);
        for (char& c : b)
            c = char('a' + random() % 3);
        pairs.emplace_back(a, b);
    }
    const auto results = vindle_test::difflib_of(pairs);
    ASSERT_EQ(results.size(), pairs.size());
    for (const auto& r : results)
    {
        VectorAssociationList before(random_list(random));
        VectorAssociationList blocks(r.blocks);
        VectorAssociationList after(random_list(random));
        EXPECT_EQ(walk({&blocks}), brute_force({&blocks}));
        EXPECT_EQ(walk({&before, &blocks, &after}), brute_force({&before, &blocks, &after}));
    }
}

} // namespace
