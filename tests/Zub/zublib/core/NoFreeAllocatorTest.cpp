// Tests of Zub::NoFreeAllocator: slots per block, oversized and undersized
// blocks, alignment, and copies that never share blocks.
#include "Zub/zublib/core/NoFreeAllocator.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>

namespace
{

struct Cell24
{
    char bytes[24];
};

struct alignas(32) Aligned
{
    char bytes[32];
};

TEST(NoFreeAllocator, FillsABlockBeforeOpeningTheNext)
{
    Zub::NoFreeAllocator<Cell24> a(100); // four 24-byte slots per block
    EXPECT_EQ(a.block_count(), 0u);      // the first slot opens a block
    Cell24* first = a.allocate(1);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(a.allocate(1), first + i);
    EXPECT_EQ(a.block_count(), 1u);
    Cell24* fifth = a.allocate(1);
    EXPECT_EQ(a.block_count(), 2u);
    a.deallocate(fifth, 1); // no effect
    EXPECT_EQ(a.allocate(1), fifth + 1);
}

TEST(NoFreeAllocator, BlocksSmallerThanASlotHoldOneEach)
{
    Zub::NoFreeAllocator<Cell24> a(8);
    for (int i = 0; i < 5; ++i)
        a.allocate(1);
    EXPECT_EQ(a.block_count(), 5u);
}

TEST(NoFreeAllocator, LargeRequestsGetABlockOfTheirOwnAndKeepTheRoomLeft)
{
    Zub::NoFreeAllocator<Cell24> a(100);
    Cell24* first = a.allocate(1);
    Cell24* big = a.allocate(10);
    for (int i = 0; i < 10; ++i)
        big[i].bytes[0] = static_cast<char>(i); // writable (checked by the sanitizers)
    EXPECT_EQ(a.allocate(1), first + 1);
    EXPECT_EQ(a.block_count(), 2u);
}

TEST(NoFreeAllocator, SlotsAreAlignedAndCopiesStartEmpty)
{
    Zub::NoFreeAllocator<Aligned> a(256);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a.allocate(1)) % alignof(Aligned), 0u);
    Zub::NoFreeAllocator<Aligned> b(a);
    EXPECT_EQ(b.block_size(), 256u);
    EXPECT_EQ(b.block_count(), 0u);
    Zub::NoFreeAllocator<Aligned> c(std::move(a));
    EXPECT_EQ(c.block_count(), 3u);
    EXPECT_EQ(a.block_count(), 0u);
}

} // namespace
