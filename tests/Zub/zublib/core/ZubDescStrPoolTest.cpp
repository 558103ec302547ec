// Tests of ZubDescStrPool: packing, alignment, termination and block lifetime.
#include "Zub/zublib/core/ZubDescStrPool.h"

#include "Zub/zublib/core/ZubError.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string text_of(const ZubDesc& d)
{
    return std::string(reinterpret_cast<const char*>(d.get_data()), d.get_byte_length());
}

// Byte offset of `s` inside the block it shares.
std::size_t offset_in_block(const ZubDescStr& s)
{
    return static_cast<std::size_t>(s.get_data() - s.get_block()->bytes);
}
} // namespace

TEST(ZubDescStrPool, StoreLeavesOwnersOfLongUnsharedBlocksWithoutTheThrowFlag)
{
    ZubDescStrPool pool(256, true);
    ZubDescStr owner("twenty bytes of text", ZUB_STR_END, ZubEnc::utf8);
    ASSERT_EQ(owner.get_byte_length(), 20u);
    const ZubDesc::Block* block = owner.get_block();
    EXPECT_EQ(&pool.store(owner, false), &owner);
    EXPECT_EQ(owner.get_block(), block);

    // 16 bytes or fewer, or the throw flag: packed into the pool.
    ZubDescStr small("sixteen bytes!!!", ZUB_STR_END, ZubEnc::utf8);
    pool.store(small, false);
    EXPECT_NE(small.get_block(), owner.get_block());
    ZubDescStr shared(owner);
    pool.store(owner, true);
    EXPECT_EQ(owner.get_block(), small.get_block());
    EXPECT_EQ(shared.get_ref_count(), 1);
    EXPECT_EQ(text_of(owner), "twenty bytes of text");

    // Storing a string already in the current block changes nothing.
    const std::uint8_t* at = owner.get_data();
    pool.store(owner, true);
    EXPECT_EQ(owner.get_data(), at);
}

TEST(ZubDescStrPool, PacksAlignedAndTerminatedStringsIntoOneBlock)
{
    static const char literal[] = "abc";
    ZubDescStrPool pool(64, true);
    ZubDescStr a;
    a.set_static(literal, 3, ZubEnc::utf8);
    ZubDescStr wide(L"xy");
    ZubDescStr b("de", 2, ZubEnc::utf8);
    pool.store(a, false);
    pool.store(wide, false);
    pool.store(b, false);

    EXPECT_FALSE(a.is_borrowed());
    EXPECT_EQ(a.get_block(), wide.get_block());
    EXPECT_EQ(a.get_block(), b.get_block());
    EXPECT_EQ(a.get_ref_count(), 4); // the pool and three strings
    EXPECT_EQ(offset_in_block(a), 0u);
    EXPECT_EQ(offset_in_block(wide), 4u); // "abc" + 1 zero byte, aligned to 4
    EXPECT_EQ(offset_in_block(b), 16u);   // after 8 bytes + a zero unit
    EXPECT_EQ(text_of(a), "abc");
    EXPECT_EQ(wide.get_encoding(), ZubEnc::wide);
    EXPECT_EQ(std::memcmp(wide.get_data(), L"xy", 12), 0); // zero unit included

    // Terminated already: c_str gives the pool's bytes without allocating.
    const std::uint8_t* data = b.get_data();
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(b.c_str()), data);
    EXPECT_EQ(b.get_block(), a.get_block());

    // Writing a pooled string detaches it; the others keep their bytes.
    ASSERT_TRUE(a.concatc_raw("!", 1, ZubEnc::utf8));
    EXPECT_NE(a.get_block(), b.get_block());
    EXPECT_EQ(text_of(b), "de");
}

TEST(ZubDescStrPool, UnterminatedPoolsPackTightly)
{
    ZubDescStrPool pool(64, false);
    ZubDescStr a("abc", 3, ZubEnc::utf8);
    ZubDescStr b("de", 2, ZubEnc::utf8);
    pool.store(a, true);
    pool.store(b, true);
    EXPECT_EQ(offset_in_block(b), 3u);
    EXPECT_EQ(text_of(a) + text_of(b), "abcde");
}

TEST(ZubDescStrPool, BlocksOutliveThePoolWhileStringsUseThem)
{
    ZubDescStr kept;
    {
        ZubDescStrPool pool(16, true);
        ZubDescStr first("0123456789", 10, ZubEnc::utf8);
        pool.store(first, true);
        kept = first;
        // Does not fit in what is left: a new block starts.
        ZubDescStr second("abcdefgh", 8, ZubEnc::utf8);
        pool.store(second, true);
        EXPECT_NE(second.get_block(), first.get_block());
        EXPECT_EQ(first.get_ref_count(), 2); // the old block: first and kept

        // As long as the block or longer: a private copy.
        ZubDescStr big("0123456789abcdef", 16, ZubEnc::utf8);
        pool.store(big, true);
        EXPECT_NE(big.get_block(), second.get_block());
        EXPECT_EQ(big.get_ref_count(), 1);

        // reset drops the pool's block; the next store starts another.
        pool.reset(32);
        EXPECT_EQ(pool.get_block_size(), 32u);
        EXPECT_EQ(second.get_ref_count(), 1);
        ZubDescStr third("xyz", 3, ZubEnc::utf8);
        pool.store(third, true);
        EXPECT_NE(third.get_block(), second.get_block());
        EXPECT_EQ(offset_in_block(third), 0u);
    }
    EXPECT_EQ(kept.get_ref_count(), 1);
    EXPECT_STREQ(kept.c_str(), "0123456789");
}
