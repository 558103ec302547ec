// Multi-side position stores: edits of one side leave the others alone, each
// side keeps its own pending shift, splicing keeps every reading, and random
// edits on three sides match per-side sorted arrays.
#include "Zub/zublib/sequence/PositionArrayStoreDyn.h"

#include "Zub/zublib/sequence/PositionArraySplicedText.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using vindle_test::thrown_by;
using StoreDyn = Zub::PositionArray::StoreDyn<unsigned long long>;
using Range = Zub::SRange1<unsigned long long>;
using Values = std::vector<unsigned long long>;
constexpr unsigned long kNone = ~0ul;

void fill(StoreDyn& store, const std::vector<Values>& points)
{
    for (const Values& p : points)
        ASSERT_TRUE(store.insert(store.nb_elem(), p.data()));
}

Values side_values(const StoreDyn& store, unsigned s)
{
    Values out;
    for (unsigned long i = 0; i < store.nb_elem(); ++i)
        out.push_back(store.side(s)[i]);
    return out;
}

std::vector<Values> points_of(const StoreDyn& store)
{
    std::vector<Values> out;
    for (unsigned long i = 0; i < store.nb_elem(); ++i)
    {
        auto point = store[i];
        Values v;
        for (uint32_t s = 0; s < point.nb_elem(); ++s)
            v.push_back(point[s]);
        out.push_back(v);
    }
    return out;
}

TEST(PositionArrayStoreDyn, EditOfOneSideLeavesTheOthers)
{
    StoreDyn store(3);
    fill(store, {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}});
    unsigned long last_before = 0;
    Zub::PositionArray::spliced_text(store, 1, false, Range(20, 25), 0ull, kNone, nullptr,
                                     &last_before);
    EXPECT_EQ(side_values(store, 1), (Values{0, 20, 45}));
    EXPECT_EQ(side_values(store, 0), (Values{0, 10, 40}));
    EXPECT_EQ(side_values(store, 2), (Values{0, 30, 60}));
    EXPECT_EQ(last_before, 1u);

    auto point = store[1];
    ASSERT_EQ(point.nb_elem(), 3u);
    EXPECT_EQ(point[0], 10u);
    EXPECT_EQ(point[1], 20u);
    EXPECT_EQ(point[2], 30u);
    auto copy = point; // copy-on-write: writing the copy leaves the point
    ASSERT_TRUE(copy.set(0, 99));
    EXPECT_EQ(point[0], 10u);
    EXPECT_EQ(copy[0], 99u);

    // side 0 edited at 5 (pending boundary 1), then before it at 0 (the
    // boundary moves down); side 1 keeps its own shift meanwhile
    Zub::PositionArray::spliced_text(store, 0, false, Range(5, 5), 7ull, 1);
    Zub::PositionArray::spliced_text(store, 0, false, Range(0, 0), 2ull, 1);
    EXPECT_EQ(side_values(store, 0), (Values{0, 19, 49}));
    EXPECT_EQ(side_values(store, 1), (Values{0, 20, 45}));
    EXPECT_EQ(store.side(0).pending_boundary(), 1u);
    EXPECT_NE(store.side(1).pending_shift(), store.side(0).pending_shift());

    EXPECT_EQ(thrown_by([&] { store.side(3); }).code, 1003);
}

TEST(PositionArrayStoreDyn, SpliceKeepsEveryReading)
{
    const struct
    {
        unsigned long start, end, boundary0;
    } cases[] = {
        {1, 2, 1}, // boundary at the start of the range
        {1, 3, 2}, // inside the range
        {0, 1, 3}, // behind it
        {2, 2, 0}, // an empty range before the boundary's entries
    };
    for (const auto& c : cases)
    {
        StoreDyn store(2);
        fill(store, {{1, 2}, {10, 20}, {30, 40}, {50, 60}});
        store.side(0).shift(c.boundary0, 5); // pending shift on side 0
        store.side(1).shift(3, 100);
        StoreDyn source(2);
        fill(source, {{11, 21}, {12, 22}});
        source.side(0).shift(1, 3);
        source.side(1).shift_all(1);
        std::vector<Values> expected = points_of(store);
        std::vector<Values> inserted = points_of(source);
        expected.erase(expected.begin() + long(c.start), expected.begin() + long(c.end));
        expected.insert(expected.begin() + long(c.start), inserted.begin(), inserted.end());

        store.splice(Zub::SRange1<unsigned long>(c.start, c.end), source);
        EXPECT_EQ(points_of(store), expected) << "range " << c.start << ", " << c.end;
        // later edits still see consistent boundaries
        store.side(0).shift(0, 1);
        for (Values& v : expected)
            v[0] += 1;
        EXPECT_EQ(points_of(store), expected);
    }
}

TEST(PositionArrayStoreDyn, SpliceThatCannotHappenChangesNothing)
{
    StoreDyn store(2);
    fill(store, {{1, 2}, {10, 20}});
    store.side(1).shift(1, 4);
    const std::vector<Values> before = points_of(store);
    StoreDyn empty(2);
    store.splice(Zub::SRange1<unsigned long>(1, 1), empty);
    EXPECT_EQ(points_of(store), before);
    EXPECT_EQ(store.side(1).pending_boundary(), 1u);

    StoreDyn three(3);
    fill(three, {{5, 6, 7}});
    auto t = thrown_by([&] { store.splice(Zub::SRange1<unsigned long>(0, 1), three); });
    EXPECT_EQ(t.code, 1003);
    EXPECT_EQ(t.message, "splicing in store with different sides count");
    EXPECT_EQ(points_of(store), before);
    EXPECT_EQ(thrown_by([&] { store.splice(Zub::SRange1<unsigned long>(1, 3), empty); }).code,
              1003);
    EXPECT_EQ(points_of(store), before);

    store.splice(Zub::SRange1<unsigned long>(0, 1), store); // itself, readings first
    EXPECT_EQ(points_of(store), (std::vector<Values>{{1, 2}, {10, 24}, {10, 24}}));
}

// Random edits of random sides against one sorted vector per side, with the
// removal rule applied literally and an insertion index that keeps the order.
TEST(PositionArrayStoreDyn, RandomEditsMatchPerSideSortedArrays)
{
    std::mt19937 rng(4242);
    StoreDyn store(3);
    std::vector<Values> model(3);
    for (unsigned long long v = 0; v < 2000; v += 1 + rng() % 5)
    {
        Values p = {v, v * 2, v * 3 + 1};
        fill(store, {p});
        for (unsigned s = 0; s < 3; ++s)
            model[s].push_back(p[s]);
    }
    for (int step = 0; step < 10000; ++step)
    {
        unsigned s = rng() % 3;
        Values& m = model[s];
        unsigned long long top = m.back() + 20;
        unsigned long long rs = rng() % top;
        unsigned long long re = rs + (rng() % 3 == 0 ? 0 : rng() % 30);
        unsigned long long ins = rng() % 25;
        unsigned long d = static_cast<unsigned long>(std::upper_bound(m.begin(), m.end(), rs) -
                                                     m.begin());
        for (auto& v : m)
        {
            if (v > rs && v <= re)
                v = rs;
            else if (v > re)
                v -= re - rs;
        }
        // any index from the first entry at rs on keeps the entries sorted
        unsigned long low = static_cast<unsigned long>(
            std::lower_bound(m.begin(), m.end(), rs) - m.begin());
        unsigned long b = low + rng() % (m.size() - low + 2);
        if (b >= m.size())
            b = rng() % 2 ? kNone : m.size();
        if (b < m.size())
            for (unsigned long i = b; i < m.size(); ++i)
                m[i] += ins;
        unsigned long hint = rng() % 2 ? kNone : d / 2, out = 0;
        Zub::PositionArray::spliced_text(store, s, false, Range(rs, re), ins, b, &hint, &out);
        ASSERT_EQ(out, d - 1) << "step " << step;
        for (unsigned t = 0; t < 3; ++t)
            ASSERT_EQ(side_values(store, t), model[t]) << "step " << step << " side " << t;
    }
}

// The index past the run of entries equal to an edit's start, against python3's
// bisect.bisect_right: spliced_text reports it, less one, through its output index.
TEST(PositionArrayStoreDyn, IndexPastTheEqualRunMatchesPythonBisectRight)
{
    std::mt19937 rng(77);
    StoreDyn store(2);
    Values side1;
    for (unsigned long long v = 0; side1.size() < 3000; v += rng() % 3) // many equal runs
    {
        const unsigned long long p[2] = {v / 2, v};
        ASSERT_TRUE(store.insert(store.nb_elem(), p));
        side1.push_back(v);
    }
    Values queries;
    for (int k = 0; k < 200; ++k)
        queries.push_back(rng() % (side1.back() + 5));
    std::ostringstream script;
    script << "import bisect\na = [";
    for (auto v : side1)
        script << v << ",";
    script << "]\nfor q in [";
    for (auto q : queries)
        script << q << ",";
    script << "]:\n    print(bisect.bisect_right(a, q))\n";
    std::istringstream answers(vindle_test::run("python3 -c " + vindle_test::shell_quoted(script.str())));
    for (auto q : queries)
    {
        unsigned long want = 0, out = 0;
        ASSERT_TRUE(answers >> want);
        // an empty edit moving nothing: only the search runs
        Zub::PositionArray::spliced_text(store, 1, false, Range(q, q), 0ull, kNone, nullptr, &out);
        EXPECT_EQ(out + 1, want) << "query " << q;
    }
    EXPECT_EQ(side_values(store, 1), side1);
}

} // namespace
