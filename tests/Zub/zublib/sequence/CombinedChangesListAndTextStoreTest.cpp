// The combined store: its text assembled from excerpts of two sources and of the
// replacement buffer, blocks cut to one excerpt, the appends that extend the last excerpt,
// changes taken from the own list and from source lists, the hinted change reading (one
// thread, and eight sharing a locked list), and the answers before and after set_sources.
#include "Zub/zublib/sequence/CombinedChangesListAndTextStore.h"

#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/support/ErrorCodeOf.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using Store = CombinedChangesListAndTextStore;
using ull = unsigned long long;
using R1 = Zub::SRange1<ull>;

ZubSmartPtr<ZubTextEnumerator> whole_text(const std::string& text)
{
    return ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(vindle_test::utf8(text)));
}

std::string text_of(Store& store)
{
    return utf8_text(store.get_text(0, store.get_length()));
}

SChangeWithReplacement with(const SChange& change, const std::string& replacement = "")
{
    return SChangeWithReplacement{change, vindle_test::utf8(replacement)};
}

// Source 0 with list 0 (change k: [10k, 10k + 2) to [5k, 5k + 1), kind k mod 5), source 1
// without.
struct TwoSources
{
    explicit TwoSources(const std::string& text0 = "abcdefghij",
                        const std::string& text1 = "0123456789", ull changes = 12)
    {
        for (ull k = 0; k < changes; ++k)
            list.append(SChange(10 * k, 5 * k, 10 * k + 2, 5 * k + 1, uint32_t(k % 5) << 1));
        store->set_sources({whole_text(text0), whole_text(text1)}, {&list, nullptr});
    }
    TChangeList list;
    ZubSmartPtr<Store> store{new Store()};
};

TEST(CombinedChangesListAndTextStoreTest, ReadsExcerptsOneSelectionPerBlock)
{
    TwoSources s;
    Store& store = *s.store;
    store.append_text(0, R1(0, 3));
    store.append_text(1, R1(5, 8));
    store.append_text(0, R1(3, 5));
    EXPECT_EQ(store.get_length(), 8u);
    EXPECT_EQ(text_of(store), "abc567de");

    struct Case
    {
        ull position;
        std::string block;
        uint32_t offset;
    } const cases[] = {{0, "abc", 0}, {2, "abc", 2}, {3, "567", 0}, {5, "567", 2},
                       {6, "de", 0},  {7, "de", 1},  {8, "", 0},    {100, "", 0}};
    for (const Case& c : cases)
    {
        ZubDescStr block;
        uint32_t offset = 99;
        store.get_block_containing_position(c.position, block, offset);
        EXPECT_EQ(utf8_text(block), c.block) << c.position;
        EXPECT_EQ(offset, c.offset) << c.position;
    }

    // Appends that continue the last excerpt extend it; empty ones change nothing.
    TwoSources t;
    t.store->append_text(0, R1(5, 5));
    EXPECT_EQ(t.store->text_selections().nb_elem(), 0u);
    t.store->append_text(1, R1(0, 4));
    t.store->append_text(1, R1(4, 10));
    ASSERT_EQ(t.store->text_selections().nb_elem(), 1u);
    EXPECT_EQ(t.store->text_selections()[0].end, 10u);
    t.store->append_text(1, R1(0, 2)); // same source, not continuing
    EXPECT_EQ(t.store->text_selections().nb_elem(), 2u);
    EXPECT_EQ(text_of(*t.store), "012345678901");

    // Bad appends are refused and leave the store as it was.
    EXPECT_EQ(vindle_test::error_code_of([&] { t.store->append_text(0, R1(8, 11)); }), 1003);
    EXPECT_EQ(vindle_test::error_code_of([&] { t.store->append_text(2, R1(0, 1)); }), 1003);
    EXPECT_EQ(vindle_test::error_code_of(
                  [&] { t.store->append_change(0, 12, with(SChange(0, 0, 1, 1))); }),
              1003);
    EXPECT_EQ(t.store->get_length(), 12u);
}

TEST(CombinedChangesListAndTextStoreTest, AppendsChangesFromTheOwnListAndFromSourceLists)
{
    TwoSources s("abcdefghijklmnop");
    Store& store = *s.store;
    store.append_text(0, R1(0, 2));
    store.append_change(-1, 7, with(SChange(2, 2, 4, 4), "XY"));
    EXPECT_EQ(utf8_text(store.replacement_text().get_text(0, 2)), "XY");
    EXPECT_EQ(store.own_changes().nb_elem(), 1u);
    ASSERT_EQ(store.change_selections().nb_elem(), 1u);
    EXPECT_EQ(store.change_selections()[0].list, -1);
    EXPECT_EQ(store.change_selections()[0].first_index, 0u); // the own list's index
    EXPECT_EQ(text_of(store), "abXY");
    ASSERT_EQ(store.text_selections().nb_elem(), 2u);
    EXPECT_EQ(store.text_selections()[1].source, -1);

    // No text for an empty replacement, but a change; the own selection goes on.
    store.append_change(-1, 3, with(SChange(4, 4, 5, 4)));
    EXPECT_EQ(store.text_selections().nb_elem(), 2u);
    EXPECT_EQ(store.change_selections().nb_elem(), 1u);
    EXPECT_EQ(store.change_count(), 2u);

    // Changes 4 and 5 of list 0 (side 1 at 20 and 25) taken with side 1 at 6 and 11: one
    // selection of offset -14, their side-1 text read from source 0.
    for (ull k : {4ull, 5ull})
    {
        SChange taken = s.list[k];
        taken.start[1] -= 14;
        taken.end[1] -= 14;
        store.append_change(0, int32_t(k), with(taken));
    }
    ASSERT_EQ(store.change_selections().nb_elem(), 2u);
    EXPECT_EQ(store.change_selections()[1].list, 0);
    EXPECT_EQ(store.change_selections()[1].offset, -14);
    EXPECT_EQ(store.change_selections()[1].first_index, 4u);
    EXPECT_EQ(store.change_selections()[1].end, 4u);
    EXPECT_EQ(text_of(store), "abXYgl");

    Store::ChangeSelectionList changes(s.store, false);
    ASSERT_EQ(changes.nb_elem(), 4u);
    EXPECT_EQ(changes[0], SChange(2, 2, 4, 4));
    EXPECT_EQ(changes[1], SChange(4, 4, 5, 4));
    EXPECT_EQ(changes[2], SChange(40, 6, 42, 7, 4 << 1));
    EXPECT_EQ(changes[3], SChange(50, 11, 52, 12, 0));
    EXPECT_EQ(vindle_test::error_code_of([&] { (void)changes[4]; }), 1003);
}

// A store of n changes in many selections: every third one its own, the others those of
// list 0 shifted by 100 on side 1; `expected` receives them.
ZubSmartPtr<Store> mixed_store(TwoSources& s, ull n, std::vector<SChange>& expected)
{
    for (ull i = 0; i < n; ++i)
    {
        SChange c =
            i % 3 == 2 ? SChange(10 * i, 5 * i + 100, 10 * i + 1, 5 * i + 100, 6) : s.list[i];
        if (i % 3 != 2)
        {
            c.start[1] += 100;
            c.end[1] += 100;
        }
        s.store->append_change(i % 3 == 2 ? -1 : 0, int32_t(i), with(c));
        expected.push_back(c);
    }
    return s.store;
}

TEST(CombinedChangesListAndTextStoreTest, ReadsChangesThroughTheHint)
{
    TwoSources s(std::string(400, 'q'), "", 40);
    std::vector<SChange> expected;
    const ZubSmartPtr<Store> store = mixed_store(s, 40, expected);
    ASSERT_GT(store->change_selections().nb_elem(), 20u);
    for (bool locking : {false, true})
    {
        Store::ChangeSelectionList list(store, locking);
        EXPECT_EQ(list[7], expected[7]);
        EXPECT_EQ(list.binary_searches(), 1u);
        EXPECT_EQ(list[8], expected[8]);
        EXPECT_EQ(list.binary_searches(), 1u); // the hint served
        EXPECT_EQ(list[3], expected[3]);
        EXPECT_EQ(list.binary_searches(), 2u);
        for (uint32_t i = 3; i < list.nb_elem(); ++i)
            ASSERT_EQ(list[i], expected[i]) << i;
        EXPECT_EQ(list.binary_searches(), 2u); // a sequential read costs no search
        EXPECT_EQ(list[30], expected[30]);
        EXPECT_EQ(list.binary_searches(), 3u);
        EXPECT_EQ(list[39], expected[39]); // further on: searched from the hint
        EXPECT_EQ(list.binary_searches(), 4u);
    }
}

TEST(CombinedChangesListAndTextStoreTest, EightThreadsShareALockedList)
{
    TwoSources s(std::string(2200, 'q'), "", 400);
    std::vector<SChange> expected;
    const ZubSmartPtr<Store> store = mixed_store(s, 400, expected);
    Store::ChangeSelectionList list(store, true);
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 rng{uint32_t(t)};
                for (int k = 0; k < 4000; ++k)
                {
                    const uint32_t i = rng() % list.nb_elem();
                    if (!(list[i] == expected[i]))
                        ++wrong[size_t(t)];
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(CombinedChangesListAndTextStoreTest, AnswersBeforeAndAfterItsSources)
{
    ZubSmartPtr<Store> store(new Store());
    EXPECT_EQ(store->get_encoding(), ZubEnc::unknown);
    ZubDescStr block = vindle_test::utf8("stale");
    uint32_t offset = 7;
    store->get_block_containing_position(0, block, offset);
    EXPECT_TRUE(block.is_empty());
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(store->get_applicability_range(), Zub::SRange2<ull>());
    EXPECT_EQ(store->get_approximate_block_factor(), 16384u);
    EXPECT_TRUE(store->is_aligning());
    EXPECT_FALSE(store->are_np_positions_starts());

    // A UTF-16LE source gives the store its encoding, and the replacement buffer too.
    ZubSmartPtr<ZubTextEnumerator> utf16(
        new ZubDescStrTextEnumerator(vindle_test::in(ZubEnc::utf16_le, "Grüße")));
    store->set_sources({utf16}, {nullptr});
    EXPECT_EQ(store->get_encoding(), ZubEnc::utf16_le);
    store->append_text(0, R1(0, 2));
    store->append_change(-1, 0, with(SChange(2, 2, 5, 3), "ß"));
    EXPECT_EQ(store->replacement_text().get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(store->get_length(), 3u);
    EXPECT_EQ(utf8_text(store->get_text(0, 3)), "Grß");
    EXPECT_EQ(store->get_applicability_range(), Zub::SRange2<ull>(0, 0, 5, 3));
}

} // namespace
