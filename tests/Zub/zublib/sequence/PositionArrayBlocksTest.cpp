// Blocked storage of position stores: random openings, removals, writes and
// range additions over many blocks (splits, merges, emptied blocks) against a
// plain array per side; and the stores above it, edited far from their
// previous edit, against a sorted vector.
#include "Zub/zublib/sequence/PositionArrayBlocks.h"

#include "Zub/zublib/sequence/PositionArraySplicedText.h"
#include "Zub/zublib/sequence/PositionArrayStore.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

namespace
{

using Blocks = Zub::PositionArray::Blocks<unsigned long long>;
using Values = std::vector<unsigned long long>;
constexpr unsigned long kBlock = Blocks::kMaxBlock;

void expect_equal(const Blocks& b, const std::vector<Values>& model, int step)
{
    ASSERT_EQ(b.nb_entries(), model[0].size()) << "step " << step;
    for (uint32_t s = 0; s < model.size(); ++s)
        for (unsigned long i = 0; i < model[s].size(); ++i)
            ASSERT_EQ(b.get(i, s), model[s][i]) << "step " << step << " side " << s << " " << i;
}

TEST(PositionArrayBlocks, RandomEditsOverManyBlocksMatchPlainArrays)
{
    std::mt19937_64 rng(99);
    const uint32_t sides = 2;
    Blocks b(sides);
    std::vector<Values> model(sides);
    unsigned long long next = 1;
    auto open = [&](unsigned long at, unsigned long n) {
        ASSERT_TRUE(b.make_room(at, n));
        for (uint32_t s = 0; s < sides; ++s)
            model[s].insert(model[s].begin() + long(at), n, 0);
        for (unsigned long k = 0; k < n; ++k)
            for (uint32_t s = 0; s < sides; ++s)
            {
                b.set(at + k, s, next);
                model[s][at + k] = next++;
            }
    };
    open(0, 5 * kBlock + 7); // several blocks at once, on an empty store
    for (int step = 0; step < 3000; ++step)
    {
        const unsigned long size = model[0].size();
        const unsigned r = unsigned(rng() % 10);
        if (r < 3) // open a few, sometimes more than a block, anywhere or at the end
        {
            unsigned long n = rng() % 8 == 0 ? kBlock + rng() % kBlock : 1 + rng() % 40;
            open(rng() % 4 == 0 ? size : rng() % (size + 1), n);
        }
        else if (r < 6 && size) // remove a few, or a stretch of blocks
        {
            unsigned long at = rng() % size;
            unsigned long n = rng() % 8 == 0 ? rng() % (size - at + 1) : rng() % 60;
            n = std::min(n, size - at);
            b.remove(at, n);
            for (uint32_t s = 0; s < sides; ++s)
                model[s].erase(model[s].begin() + long(at), model[s].begin() + long(at + n));
        }
        else if (size) // add over a range (wrapping modulo 2^64 sometimes)
        {
            uint32_t s = uint32_t(rng() % sides);
            unsigned long a = rng() % size, e = a + rng() % (size - a + 1);
            unsigned long long x = rng() % 2 ? rng() % 1000 : ~0ull - rng() % 1000;
            b.add(s, a, e, x);
            for (unsigned long i = a; i < e; ++i)
                model[s][i] += x;
        }
        if (step % 50 == 0 || step > 2950)
            expect_equal(b, model, step);
        if (model[0].size() > 40 * kBlock) // keep the store in a few dozen blocks
        {
            b.remove(0, model[0].size() / 2);
            for (uint32_t s = 0; s < sides; ++s)
                model[s].erase(model[s].begin(), model[s].begin() + long(model[s].size() / 2));
        }
    }
    expect_equal(b, model, -1);
    b.remove(0, model[0].size()); // to empty, then again from nothing
    EXPECT_EQ(b.nb_entries(), 0u);
    for (uint32_t s = 0; s < sides; ++s)
        model[s].clear();
    open(0, 3);
    expect_equal(b, model, -2);
}

// Edits alternating between the two ends of a store many blocks long, with
// insertions and removals between them: the pending boundary travels the
// whole store both ways each time.
TEST(PositionArrayBlocks, StoreEditedFarFromItsPreviousEditMatchesSortedVector)
{
    Zub::PositionArray::Store<unsigned long long> store;
    Values model;
    for (unsigned long long i = 0; i < 20 * kBlock; ++i)
    {
        ASSERT_TRUE(store.insert(i, 3 * i));
        model.push_back(3 * i);
    }
    std::mt19937 rng(5);
    for (int step = 0; step < 400; ++step)
    {
        const bool low = step % 2 == 0;
        const unsigned long long at = low ? rng() % 300 : model.back() - rng() % 300;
        const unsigned long long ins = 1 + rng() % 5, del = rng() % 4;
        for (auto& v : model)
        {
            if (v > at && v <= at + del)
                v = at;
            else if (v > at + del)
                v -= del;
        }
        unsigned long b = static_cast<unsigned long>(
            std::upper_bound(model.begin(), model.end(), at) - model.begin());
        if (b < model.size())
            for (unsigned long i = b; i < model.size(); ++i)
                model[i] += ins;
        Zub::PositionArray::spliced_text(store, 0, false,
                                         Zub::SRange1<unsigned long long>(at, at + del), ins,
                                         b < model.size() ? b : ~0ul);
        if (step % 7 == 0) // an entry opened or removed at the other end
        {
            unsigned long k = low ? model.size() - 1 : 1;
            if (step % 14 == 0)
            {
                ASSERT_TRUE(store.insert(k, model[k - 1]));
                model.insert(model.begin() + long(k), model[k - 1]);
            }
            else
            {
                store.remove(k, 1);
                model.erase(model.begin() + long(k));
            }
        }
        if (step % 20 == 0 || step == 399)
        {
            ASSERT_EQ(store.nb_elem(), model.size());
            for (unsigned long i = 0; i < model.size(); ++i)
                ASSERT_EQ(store[i], model[i]) << "step " << step << " entry " << i;
        }
    }
}

} // namespace
