// Position stores after text edits: the collapse of a removed stretch, the
// choice of the first index to move, the pending boundary moving both ways, and
// a random comparison with a plain array model.
#include "Zub/zublib/sequence/PositionArraySplicedText.h"

#include "Zub/zublib/sequence/PositionArrayStore.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

using Store = Zub::PositionArray::Store<unsigned long long>;
using Range = Zub::SRange1<unsigned long long>;

// The function returns void because fatal assertions need that. A failed insertion ends only this
// helper, and the calling test carries on with a shorter store.
void fill(Store& s, const std::vector<unsigned long long>& values)
{
    for (unsigned long long v : values)
        ASSERT_TRUE(s.insert(s.nb_elem(), v));
}

// Reading through the index operator gives the positions with any pending shift applied, so the
// tests compare what a user of the store sees, not what is stored.
std::vector<unsigned long long> values_of(const Store& s)
{
    std::vector<unsigned long long> out;
    for (unsigned long i = 0; i < s.nb_elem(); ++i)
        out.push_back(s[i]);
    return out;
}

TEST(PositionArraySplicedText, RemovedStretchCollapsesThenTailMovesBehindInsertion)
{
    Store s;
    fill(s, {5, 12, 15, 25});
    unsigned long last_before = 0;
    // Removing [10, 20) sets 12 and 15 to 10 and moves 25 down to 15. The 4 inserted units then
    // push entry 3 up to 19.
    Zub::PositionArray::spliced_text(s, 0, false, Range(10, 20), 4ull, 3, nullptr, &last_before);
    EXPECT_EQ(values_of(s), (std::vector<unsigned long long>{5, 10, 10, 19}));
    // The index refers to the entries before the edit, where 5 is the last one at or before 10.
    // After the collapse it would have been 2.
    EXPECT_EQ(last_before, 0u);
}

TEST(PositionArraySplicedText, PureInsertionMovesFromTheFirstIndexToMove)
{
    struct Case
    {
        // This is an index into the entries, not a text position. It settles whether an entry
        // exactly at the edit stays before the inserted text or moves behind it, which positions
        // alone cannot tell.
        unsigned long first_to_move;
        std::vector<unsigned long long> expected;
    };
    const Case cases[] = {
        {1, {5, 15, 20}},    // the entry at the edit moves behind the inserted text
        {2, {5, 10, 20}},    // one index higher: it stays before it
        {~0ul, {5, 10, 15}}, // nothing moves up
    };
    for (const Case& c : cases)
    {
        Store s;
        fill(s, {5, 10, 15});
        Zub::PositionArray::spliced_text(s, 0, false, Range(10, 10), 5ull, c.first_to_move);
        EXPECT_EQ(values_of(s), c.expected) << "first to move " << c.first_to_move;
    }
}

TEST(PositionArraySplicedText, DeletionKeepsEntriesAtTheStartAndShiftsTheRest)
{
    Store s;
    fill(s, {0, 10, 10, 14, 30});
    unsigned long last_before = 0;
    Zub::PositionArray::spliced_text(s, 0, false, Range(10, 20), 0ull, ~0ul, nullptr, &last_before);
    EXPECT_EQ(values_of(s), (std::vector<unsigned long long>{0, 10, 10, 10, 20}));
    EXPECT_EQ(last_before, 2u); // last entry at or before 10
}

TEST(PositionArraySplicedText, WorkedEdits)
{
    // In the second case the entry at the end of the removed stretch, 20, collapses to 10, and 30
    // moves down to 20. An index equal to the number of entries moves nothing up.
    const struct
    {
        std::vector<unsigned long long> entries;
        unsigned long long start, end, inserted;
        unsigned long first_to_move;
        std::vector<unsigned long long> expected;
    } cases[] = {
        {{5, 12, 15, 25}, 10, 20, 4, 3, {5, 10, 10, 19}},
        {{10, 20, 30}, 10, 20, 0, 3, {10, 10, 20}},
    };
    for (const auto& c : cases)
    {
        Store s;
        fill(s, c.entries);
        Zub::PositionArray::spliced_text(s, 0, false, Range(c.start, c.end), c.inserted,
                                         c.first_to_move);
        EXPECT_EQ(values_of(s), c.expected);
    }
}

TEST(PositionArraySplicedText, SentinelAtTheEndFollowsAppendedText)
{
    Store s;
    fill(s, {0, 4, 9});
    // Text appended at 9 has to move the last entry, so its own index is passed. With ~0ul it
    // would stay at 9 and no longer mark the end.
    Zub::PositionArray::spliced_text(s, 0, false, Range(9, 9), 3ull, s.nb_elem() - 1);
    EXPECT_EQ(values_of(s), (std::vector<unsigned long long>{0, 4, 12}));
}

TEST(PositionArrayStore, EditsBeforeAnEarlierEditAndInsertionsKeepReadings)
{
    Store s;
    fill(s, {10, 20, 30, 40, 50});
    Zub::PositionArray::spliced_text(s, 0, false, Range(35, 35), 2ull, 3); // 10 20 30 42 52
    Zub::PositionArray::spliced_text(s, 0, false, Range(15, 15), 1ull, 1); // boundary moves down
    EXPECT_EQ(values_of(s), (std::vector<unsigned long long>{10, 21, 31, 43, 53}));
    // Inserted values are given as they should read, whatever shift is pending at their index, so
    // 25 here and 50 below must both come back unchanged.
    ASSERT_TRUE(s.insert(2, 25)); // before the pending boundary
    ASSERT_TRUE(s.insert(5, 50)); // after it
    EXPECT_EQ(values_of(s), (std::vector<unsigned long long>{10, 21, 25, 31, 43, 50, 53}));
    s.remove(1, 3);
    EXPECT_EQ(values_of(s), (std::vector<unsigned long long>{10, 43, 50, 53}));
    const unsigned long hint = 1;
    // Entry 1, at 43, is the last one at or before 44, so the hint already names the right place.
    // Removing 8 units then sets 50 to 44 and moves 53 down to 45.
    Zub::PositionArray::spliced_text(s, 0, false, Range(44, 52), 0ull, ~0ul, &hint);
    EXPECT_EQ(values_of(s), (std::vector<unsigned long long>{10, 43, 44, 45}));
}

// Random edits against a plain model of the documented rule.
TEST(PositionArraySplicedText, RandomEditsMatchAPlainModel)
{
    std::mt19937 rng(1234);
    Store s;
    std::vector<unsigned long long> model;
    for (unsigned long long v = 0; v < 400; v += 1 + rng() % 7)
        model.push_back(v);
    fill(s, model);
    for (int step = 0; step < 400; ++step)
    {
        unsigned long long rs = rng() % 420;
        // At least a third of the edits are pure insertions. A start may also lie past the last
        // entry, in which case nothing is removed.
        unsigned long long re = rs + (rng() % 3 == 0 ? 0 : rng() % 30);
        unsigned long long ins = rng() % 25;
        // The index is drawn without regard to the edit's place. Adding the same amount to all
        // entries from some index on cannot break their order, so the model stays sorted for any
        // choice.
        unsigned long b = rng() % (model.size() + 2);
        if (b > model.size())
            b = ~0ul;
        std::vector<unsigned long long> next = model;
        for (auto& v : next)
        {
            // The start is excluded and the end included: for an edit from 10 to 20, an entry at
            // 10 stays, 20 becomes 10 and 21 becomes 11.
            if (v > rs && v <= re)
                v = rs;
            else if (v > re)
                v -= re - rs;
        }
        // This second pass goes by index and not by value, because after the collapse several
        // entries can share the edit's position.
        if (b < next.size())
            for (unsigned long i = b; i < next.size(); ++i)
                next[i] += ins;
        Zub::PositionArray::spliced_text(s, 0, false, Range(rs, re), ins, b);
        model = next;
        ASSERT_EQ(values_of(s), model) << "step " << step;
    }
}

} // namespace
