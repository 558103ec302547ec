// Copy-on-write arrays and values: sharing until a write, for both count
// policies.
#include "Zub/zublib/core/CopyOnWrite.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using Zub::CopyOnWrite::CopyOnWriteArray;
using Zub::CopyOnWrite::CopyOnWriteValue;
using Zub::CopyOnWrite::NoThreadSafety;
using Zub::CopyOnWrite::ThreadSafety;

// An empty fixture that only carries the policy type. The typed suite runs each of its tests once
// per policy, which the test body sees as TypeParam.
template <class Safety>
class CopyOnWriteArrayTest : public ::testing::Test
{
};
using Policies = ::testing::Types<ThreadSafety, NoThreadSafety>;
TYPED_TEST_SUITE(CopyOnWriteArrayTest, Policies);

TYPED_TEST(CopyOnWriteArrayTest, WriterGetsItsOwnBlock)
{
    CopyOnWriteArray<std::string, TypeParam> first;
    ASSERT_TRUE(first.allocate(3));
    std::string* data = first.writable_data();
    ASSERT_NE(data, nullptr);
    data[0] = "a";
    data[1] = "b";
    data[2] = "a string long enough to need the heap";
    const auto* block = first.block();
    EXPECT_EQ(first.writable_data(), data); // unshared: no copy
    EXPECT_EQ(block->get_ref_count(), 1u);

    // Copying the handle shares the block and raises its count; no string is copied yet.
    CopyOnWriteArray<std::string, TypeParam> second = first;
    EXPECT_EQ(second.block(), block);
    EXPECT_EQ(block->get_ref_count(), 2u);

    // Gives second a block of its own and drops its reference to the shared one, whose count
    // returns to 1. Pointers second gave out earlier would still refer to the old block.
    ASSERT_TRUE(second.about_to_write());
    EXPECT_NE(second.block(), block);
    EXPECT_EQ(block->get_ref_count(), 1u);
    second.writable_data()[0] = "changed";
    EXPECT_EQ(first[0], "a");
    EXPECT_EQ(second[0], "changed");
    EXPECT_EQ(second[2], first[2]);
    EXPECT_EQ(second.nb_elem(), 3u);
}

TYPED_TEST(CopyOnWriteArrayTest, EmptyBlocksAndNothingHeld)
{
    CopyOnWriteArray<double, TypeParam> none;
    // With nothing held there is nothing to detach, so this succeeds, but writable_data still
    // returns null. Success alone does not promise a pointer.
    EXPECT_TRUE(none.about_to_write());
    EXPECT_EQ(none.writable_data(), nullptr);
    EXPECT_EQ(none.nb_elem(), 0u);

    CopyOnWriteArray<double, TypeParam> zero;
    ASSERT_TRUE(zero.allocate(0));
    EXPECT_EQ(zero.nb_elem(), 0u);
    EXPECT_TRUE(zero.is_empty());
    EXPECT_NE(zero.writable_data(), nullptr); // room for one
    EXPECT_EQ(reinterpret_cast<uintptr_t>(zero.data()) % alignof(double), 0u);
}

TEST(CopyOnWriteTest, ThreadSafeBlocksShareAcrossThreads)
{
    CopyOnWriteArray<int, ThreadSafety> shared;
    ASSERT_TRUE(shared.allocate(4));
    shared.writable_data()[0] = 1;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [shared, t]() mutable
            {
                for (int i = 0; i < 1000; ++i)
                {
                    // This extra handle makes the block shared, so writable_data must clone it
                    // before the write. The value t lands in the clone, which dies with copy.
                    CopyOnWriteArray<int, ThreadSafety> copy = shared;
                    copy.writable_data()[1] = t;
                }
            });
    for (auto& t : threads)
        t.join();
    // The threads' handles are gone once they are joined, so exactly one reference remains. A lost
    // count update would show here, and a write into the shared block as a nonzero slot 1.
    EXPECT_EQ(shared.block()->get_ref_count(), 1u);
    EXPECT_EQ(shared[0], 1);
    EXPECT_EQ(shared[1], 0);
}

TEST(CopyOnWriteTest, ValueIsCopiedOnWrite)
{
    CopyOnWriteValue<std::string, NoThreadSafety> a(std::string("shared"));
    ASSERT_TRUE(a.has_value());
    CopyOnWriteValue<std::string, NoThreadSafety> b = a;
    EXPECT_EQ(a.entry(), b.entry());
    *b.writable() = "own";
    EXPECT_NE(a.entry(), b.entry());
    EXPECT_EQ(a.value(), "shared");
    EXPECT_EQ(b.value(), "own");
    // Taken after b has detached, so it identifies the entry b alone owns.
    const auto* entry = b.entry();
    *b.writable() = "again"; // unshared now: same entry
    EXPECT_EQ(b.entry(), entry);

    CopyOnWriteValue<int> none;
    EXPECT_FALSE(none.has_value());
    // Without a value writable returns null, so callers must test it before dereferencing.
    EXPECT_EQ(none.writable(), nullptr);
}
