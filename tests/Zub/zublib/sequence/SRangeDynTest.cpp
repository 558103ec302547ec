// Points and ranges over a run-time number of sides in copy-on-write arrays.
#include "Zub/zublib/sequence/SPointDyn.h"
#include "Zub/zublib/sequence/SRangeDyn.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using Zub::SPointDyn;
using Zub::SRange1;
using Zub::SRangeDyn;
using ULL = unsigned long long;

namespace
{
// A range of as many sides as `starts` has.
SRangeDyn<ULL> make_range(std::vector<ULL> starts, std::vector<ULL> ends)
{
    SRangeDyn<ULL> r;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
    // form. ends needs at least as many elements as starts: the loop below indexes both by the
    // side count taken from starts.
    EXPECT_TRUE(r.allocate(static_cast<uint32_t>(starts.size())));
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_TRUE(r.set_range(i, SRange1<ULL>(starts[i], ends[i])));
    return r;
}
std::vector<ULL> values(const Zub::CopyOnWrite::CopyOnWriteArray<ULL>& a)
{
    return std::vector<ULL>(a.data(), a.data() + a.nb_elem());
}
} // namespace

TEST(SPointDyn, CopiesShareUntilOneWrites)
{
    SPointDyn<ULL> p;
    ASSERT_TRUE(p.allocate(3));
    // A raw pointer takes no reference, so the counts checked below come from p and q alone. It
    // stays valid after q moves away because p still holds the block.
    const auto* block = p.coords.block();
    ASSERT_TRUE(p.set(1, 5)); // single holder: written in place
    EXPECT_EQ(p.coords.block(), block);

    SPointDyn<ULL> q = p;
    EXPECT_EQ(q.coords.block(), block);
    EXPECT_EQ(block->get_ref_count(), 2u);
    // The write must first give q a block of its own: side 1 becomes 9 in the copy, while p keeps
    // 5 and is again the only holder of the old block.
    ASSERT_TRUE(q.set(1, 9));
    EXPECT_NE(q.coords.block(), block);
    EXPECT_EQ(p[1], 5u);
    EXPECT_EQ(q[1], 9u);
    EXPECT_EQ(block->get_ref_count(), 1u);
    EXPECT_FALSE(q.set(3, 1)); // no such side
    EXPECT_EQ(q.nb_elem(), 3u);
}

TEST(SRangeDyn, Containsp)
{
    const SRangeDyn<ULL> outer = make_range({0, 0}, {10, 10});
    SRangeDyn<ULL> starts_only; // no end array: no end coordinates to compare
    // Only the start array gets sides; with end left empty, the answer rests on 1 >= 0 and 2 >= 0.
    ASSERT_TRUE(starts_only.start.allocate(2));
    starts_only.start.writable_data()[0] = 1;
    starts_only.start.writable_data()[1] = 2;
    EXPECT_TRUE(outer.containsp(starts_only));

    const struct
    {
        std::vector<ULL> starts, ends;
        bool inside;
    } cases[] = {
        {{0, 0}, {10, 10}, true}, // bounds inclusive
        {{3, 4}, {5, 6}, true},
        {{3, 4}, {5, 11}, false},
        {{0, 4}, {0, 4}, true},
        {{1}, {2}, true},         // fewer sides: only those compared
        {{1, 1, 1}, {2, 2, 2}, false}, // a side that outer lacks
    };
    for (const auto& c : cases)
        EXPECT_EQ(outer.containsp(make_range(c.starts, c.ends)), c.inside) << c.starts.size();
    EXPECT_TRUE(outer.containsp(SRangeDyn<ULL>())); // nothing at all
}

TEST(SRangeDyn, EnlargeLeavesOtherHoldersUnchanged)
{
    SRangeDyn<ULL> r = make_range({5, 0, 7}, {6, 4, 9});
    const SRangeDyn<ULL> kept = r;
    // On each side the smaller start and the larger end win: min(5, 1), min(0, 2), min(7, 8) give
    // 1, 0, 7 and max(6, 3), max(4, 8), max(9, 8) give 6, 8, 9.
    ASSERT_TRUE(r.enlarge_to_containp(make_range({1, 2, 8}, {3, 8, 8})));
    EXPECT_EQ(values(r.start), (std::vector<ULL>{1, 0, 7}));
    EXPECT_EQ(values(r.end), (std::vector<ULL>{6, 8, 9}));
    EXPECT_EQ(values(kept.start), (std::vector<ULL>{5, 0, 7}));
    EXPECT_EQ(values(kept.end), (std::vector<ULL>{6, 4, 9}));
    EXPECT_NE(r.start.block(), kept.start.block());

    // Nothing to change: the shared arrays stay shared.
    SRangeDyn<ULL> same = kept;
    // Each start is at or above the one held (6, 1, 8 against 5, 0, 7) and each end at or below it
    // (6, 4, 8 against 6, 4, 9).
    ASSERT_TRUE(same.enlarge_to_containp(make_range({6, 1, 8}, {6, 4, 8})));
    EXPECT_EQ(same.start.block(), kept.start.block());
    EXPECT_EQ(same.end.block(), kept.end.block());
}

TEST(SRangeDyn, SetRangeWritesAPrivateCopy)
{
    const SRangeDyn<ULL> shared = make_range({0, 0}, {1, 1});
    SRangeDyn<ULL> r = shared;
    EXPECT_EQ(shared.start.block()->get_ref_count(), 2u);
    // One call writes both arrays, so both must leave their shared blocks; side 0 has to arrive in
    // the copies with its old values 0 and 1.
    ASSERT_TRUE(r.set_range(1, SRange1<ULL>(3, 7)));
    EXPECT_EQ(values(r.start), (std::vector<ULL>{0, 3}));
    EXPECT_EQ(values(r.end), (std::vector<ULL>{1, 7}));
    EXPECT_EQ(values(shared.start), (std::vector<ULL>{0, 0}));
    EXPECT_EQ(values(shared.end), (std::vector<ULL>{1, 1}));
    EXPECT_EQ(shared.start.block()->get_ref_count(), 1u);
    EXPECT_TRUE(r.range(1) == SRange1<ULL>(3, 7));

    const auto* start_block = r.start.block();
    ASSERT_TRUE(r.set_range(0, SRange1<ULL>(2, 2))); // sole holder: in place
    EXPECT_EQ(r.start.block(), start_block);
    EXPECT_FALSE(r.set_range(2, SRange1<ULL>(0, 1))); // no side 2
    EXPECT_FALSE(SRangeDyn<ULL>().set_range(0, SRange1<ULL>(0, 1)));
}

// Run under ThreadSanitizer and AddressSanitizer (VINDLE_SANITIZE) as well: copies of one
// range written on distinct threads see their own values, and every block is freed once.
TEST(SRangeDyn, CopiesWrittenOnDistinctThreads)
{
    const SRangeDyn<ULL> shared = make_range({0, 0, 0, 0}, {100, 100, 100, 100});
    std::vector<std::thread> threads;
    // int and not bool: a std::vector<bool> packs its elements into shared words, so threads
    // writing different elements would race.
    std::vector<int> ok(4, 0);
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(
            [&shared, &ok, t]
            {
                bool good = true;
                for (ULL i = 0; i < 1000; ++i)
                {
                    // Each pass takes a reference on the blocks of shared and gives it up in
                    // set_range while the other threads do the same, so the reference count is the
                    // state under contention.
                    SRangeDyn<ULL> mine = shared;
                    good = good && mine.set_range(t, SRange1<ULL>(t + i, t + i + 1));
                    SRangeDyn<ULL> grown = mine;
                    good = good && grown.enlarge_to_containp(mine);
                    good = good && mine.range(t) == SRange1<ULL>(t + i, t + i + 1) &&
                           grown.start[t] == t + i && shared.start[t] == 0;
                }
                ok[t] = good;
            });
    // Joining comes first: it makes the writes to ok visible here and lets every copy release its
    // blocks before the counts are read.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ok, std::vector<int>(4, 1));
    EXPECT_EQ(shared.start.block()->get_ref_count(), 1u);
    EXPECT_EQ(shared.end.block()->get_ref_count(), 1u);
}
