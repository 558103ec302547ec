// The block cache as the OLE2 reader uses it (1024-byte blocks, a limit of whole blocks):
// the least recently used unheld block goes first, held blocks never go. Which blocks are
// cached is seen by changing the stream under the map: a cached block keeps the old bytes.
#include "Zub/zublib/core/ZubByteStreamMap.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
TEST(ByteStreamMapAsUsedByTheReader, LeastRecentlyUsedGoesFirst)
{
    const struct
    {
        const char* what;
        // Blocks mapped in turn; a negative -n maps block n and keeps holding it.
        std::vector<int> sequence;
        bool full;
        // Blocks that still show the old bytes afterwards.
        std::vector<int> cached;
        std::vector<int> dropped;
    } cases[] = {
        {"five blocks in turn: the first is dropped", {1, 2, 3, 4, 5}, false, {2, 3, 4, 5}, {1}},
        {"a block used again moves to the end", {1, 2, 3, 4, 1, 1, 5}, false, {1, 3, 4, 5}, {2}},
        {"four held and a fifth: 1125", {-1, -2, -3, -4, 5}, true, {1, 2, 3, 4}, {5}},
        {"held blocks are skipped", {-1, 2, 3, 4, 5, 6}, false, {1, 4, 5, 6}, {2, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZubByteStream stream;
        const std::string old_bytes(10 * 1024, 'o');
        stream.write(0, old_bytes.data(), old_bytes.size());
        ZubByteStreamMap map(&stream, 5000, 1024, 0);
        ASSERT_EQ(4096u, map.get_budget());
        std::vector<ZubByteStreamMap::SRange> held;
        bool full = false;
        for (int step : c.sequence)
        {
            ZubByteStreamMap::SRange range;
            try
            {
                map.get_range(std::uint64_t(step < 0 ? -step : step) * 1024, 100, range);
            }
            catch (const ZubError& error)
            {
                EXPECT_EQ(1125, error.code());
                ZubError::clear_thread_description();
                full = true;
                continue;
            }
            EXPECT_EQ(100u, range.length);
            if (step < 0)
                held.push_back(range);
        }
        EXPECT_EQ(c.full, full);
        EXPECT_EQ(4u, map.get_block_count());

        const std::string new_bytes(10 * 1024, 'n');
        stream.write(0, new_bytes.data(), new_bytes.size());
        held.clear();
        // Probing a dropped block loads it (and drops another), so probe the cached ones
        // first, then one dropped block.
        for (int block : c.cached)
        {
            ZubByteStreamMap::SRange range;
            map.get_range(std::uint64_t(block) * 1024, 1, range);
            EXPECT_EQ('o', range.data[0]) << "block " << block;
        }
        ZubByteStreamMap::SRange range;
        map.get_range(std::uint64_t(c.dropped.front()) * 1024, 1, range);
        EXPECT_EQ('n', range.data[0]) << "block " << c.dropped.front();
    }
}
} // namespace
