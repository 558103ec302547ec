#include "Zub/zublib/core/ZubByteHash.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

namespace
{

TEST(ZubByteHash, EveryByteOfEveryLengthCounts)
{
    // For each length up to 80 (the short forms, one step and the overlapping tail), the
    // range and every copy with one byte changed hash differently; equal bytes at another
    // address hash alike; and no two lengths of one buffer's prefixes collide.
    std::mt19937 random(7);
    std::string bytes(96, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    std::set<std::uint64_t> prefixes;
    for (std::size_t length = 0; length <= 80; ++length)
    {
        SCOPED_TRACE(length);
        const std::uint64_t hash = zub_hash_bytes(bytes.data(), length);
        const std::string copy = bytes.substr(0, length);
        EXPECT_EQ(hash, zub_hash_bytes(copy.data(), length));
        EXPECT_TRUE(prefixes.insert(hash).second);
        for (std::size_t at = 0; at < length; ++at)
        {
            std::string changed = copy;
            changed[at] = static_cast<char>(changed[at] ^ 0x01);
            EXPECT_NE(hash, zub_hash_bytes(changed.data(), length)) << at;
        }
    }
}

TEST(ZubByteHash, ShortLinesSpreadOverTheLowBits)
{
    // Tables take the low 32 bits modulo their size: 100,000 distinct numbered lines fill
    // buckets of a 2^17 table about as a random function would (few more collisions).
    std::set<std::uint32_t> buckets;
    constexpr std::uint32_t lines = 100000;
    for (std::uint32_t i = 0; i < lines; ++i)
    {
        const std::string line = "line " + std::to_string(i) + " of the text\n";
        buckets.insert(std::uint32_t(zub_hash_bytes(line.data(), line.size())) % 131071u);
    }
    // A random function fills about 131071 * (1 - e^(-lines / 131071)) = 69,000 buckets.
    EXPECT_GT(buckets.size(), 66000u);
}

} // namespace
