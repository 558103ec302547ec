#include "Zub/zublib/core/ZubByteStreamMap.h"

#include "Zub/zublin/platform/CZUBFile.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using vindle_test::thrown_by;

namespace
{

using Bytes = std::vector<std::uint8_t>;

// A growable memory stream holding `data`.
void fill(ZubByteStream& stream, const Bytes& data)
{
    stream.write(0, data.data(), data.size());
    ASSERT_TRUE(stream.is_ok());
}

Bytes pattern(std::size_t n, std::uint32_t seed = 1)
{
    std::mt19937 random(seed);
    Bytes data(n);
    for (auto& b : data)
        b = std::uint8_t(random());
    return data;
}

// A descriptor that cannot seek (the base class's answer).
class SequentialDesc : public CZUBIODesc
{
};

TEST(ZubByteStreamMap, OpenRoundsTheBudgetAndRefusesSequentialStreams)
{
    ZubByteStream stream;
    struct Case
    {
        std::uint32_t budget, block, expected_budget, expected_block;
    };
    for (const Case& c : {Case{0, 1024, 16384, 1024}, Case{5000, 1024, 4096, 1024},
                          Case{0, 0, 65536, 4096}, Case{4096, 4096, 4096, 4096}})
    {
        ZubByteStreamMap map(&stream, c.budget, c.block, 0);
        EXPECT_EQ(c.expected_budget, map.get_budget()) << c.budget << "/" << c.block;
        EXPECT_EQ(c.expected_block, map.get_block_size());
    }

    ZubByteStream sequential(new SequentialDesc(), true);
    ZubByteStreamMap map;
    auto t = thrown_by([&] { map.open(&sequential, 0, 1024, 0); });
    EXPECT_EQ(1003, t.code);
    EXPECT_EQ("trying to use non-seekable stream with stream-map", t.message);
    EXPECT_EQ(1003, thrown_by([&] { map.open(&stream, 0, 1024, -1); }).code);
}

TEST(ZubByteStreamMap, RangesStopAtTheBlockTheOverlapAndTheStreamEnd)
{
    ZubByteStream stream;
    const Bytes data = pattern(1500);
    fill(stream, data);
    struct Case
    {
        std::int32_t overlap;
        std::uint64_t position;
        std::uint32_t count;
        std::uint32_t expected;
    };
    for (const Case& c : {Case{0, 1000, 100, 24}, Case{64, 1000, 100, 88}, Case{0, 1400, 200, 100},
                          Case{0, 1024, ZubByteStreamMap::WHOLE_BLOCK, 476},
                          Case{0, 0, ZubByteStreamMap::WHOLE_BLOCK, 1024}, Case{0, 1500, 10, 0},
                          Case{0, 5000, 10, 0}, Case{0, 10, 0, 0}})
    {
        ZubByteStreamMap map(&stream, 0, 1024, c.overlap);
        ZubByteStreamMap::SRange range;
        map.get_range(c.position, c.count, range);
        EXPECT_EQ(c.expected, range.length) << c.position << "+" << c.count;
        if (range.length != 0)
        {
            EXPECT_EQ(0, std::memcmp(range.data, data.data() + c.position, range.length));
        }
        EXPECT_TRUE(range.buffer);
    }
    // The block at 1024 holds the stream's last 476 bytes.
    ZubByteStreamMap map(&stream, 0, 1024, 0);
    ZubByteStreamMap::SRange range;
    map.get_range(1024, ZubByteStreamMap::WHOLE_BLOCK, range);
    EXPECT_EQ(476u, range.buffer->get_length());
    EXPECT_EQ(1024u, range.buffer->get_position());
}

TEST(ZubByteStreamMap, LeastRecentlyUsedUnheldBlocksAreDropped)
{
    ZubByteStream stream;
    fill(stream, pattern(8192));
    ZubByteStreamMap map(&stream, 2048, 1024, 0);
    ZubByteStreamMap::SRange range;
    map.get_range(0, 1, range);
    map.get_range(1024, 1, range);
    map.get_range(0, 1, range); // block 0 is now the most recent
    range = {};
    map.get_range(2048, 1, range); // drops block 1024
    EXPECT_EQ(2u, map.get_block_count());
    EXPECT_EQ(2048u, map.get_used());
    ZubByteStreamMap::SRange again;
    map.get_range(0, 1, again); // still cached: the budget needs no drop
    EXPECT_EQ(2u, map.get_block_count());

    // Every block held: a new block cannot be made.
    auto t = thrown_by(
        [&]
        {
            ZubByteStreamMap::SRange third;
            map.get_range(4096, 1, third);
        });
    EXPECT_EQ(1125, t.code);
    // A request spanning several blocks keeps its own blocks and loads what fits.
    range = {};
    again = {};
    map.get_range(4096, 4096, range);
    EXPECT_EQ(1024u, range.length);
    EXPECT_EQ(2u, map.get_block_count());
}

TEST(ZubByteStreamMap, WriteRangesAreFlushedUnlessHeld)
{
    ZubByteStream stream;
    fill(stream, Bytes(3000, 0x11));
    ZubByteStreamMap map(&stream, 0, 1024, 0);
    ZubByteStreamMap::SRange range;
    map.get_range(1030, 4, range, true, true);
    std::memcpy(range.data, "WXYZ", 4);
    EXPECT_EQ(1126, thrown_by([&] { map.flush(); }).code);
    range = {};
    map.flush();
    std::uint8_t back[4];
    ASSERT_TRUE(stream.read(1030, back, 4));
    EXPECT_EQ(0, std::memcmp(back, "WXYZ", 4));

    // A block taken without reading starts as zeros; dropping it writes it back.
    ZubByteStreamMap small(&stream, 1024, 1024, 0);
    small.get_range(0, 2, range, false, true);
    EXPECT_EQ(0, range.data[0]);
    range.data[0] = 'A';
    range = {};
    small.get_range(2048, 1, range);
    ASSERT_TRUE(stream.read(0, back, 2));
    EXPECT_EQ('A', back[0]);
    EXPECT_EQ(0, back[1]);

    ZubByteStreamMap overlapped(&stream, 0, 1024, 8);
    auto t = thrown_by([&] { overlapped.get_range(0, 4, range, true, true); });
    EXPECT_EQ(1003, t.code);
    EXPECT_EQ("trying to use write-enabled range together with overlapped blocks", t.message);
}

TEST(ZubByteStreamMap, CommonPrefixAndSuffixLengths)
{
    const Bytes base = pattern(3000);
    Bytes changed = base;
    changed[2500] ^= 0xFF;
    Bytes early = base;
    early[100] ^= 0xFF;
    ZubByteStream a, b, c, d;
    fill(a, base);
    fill(b, base);
    fill(c, changed);
    fill(d, early);
    ZubByteStreamMap ma(&a, 0, 1024, 0), mb(&b, 0, 1024, 0), mc(&c, 0, 1024, 0), md(&d, 0, 512, 0);
    EXPECT_EQ(3000u, ma.common_prefix_length(0, mb, 0));
    EXPECT_EQ(2500u, ma.common_prefix_length(0, mc, 0));
    EXPECT_EQ(100u, ma.common_prefix_length(0, mb, 0, 100));
    EXPECT_EQ(2000u, ma.common_prefix_length(500, mc, 500, 5000));
    EXPECT_EQ(0u, ma.common_prefix_length(0, mb, 0, 0));
    EXPECT_EQ(100u, ma.common_prefix_length(0, md, 0));
    EXPECT_EQ(2999u, ma.common_prefix_length(1, ma, 1)); // one map against itself

    EXPECT_EQ(2899u, ma.common_suffix_length(3000, md, 3000));
    EXPECT_EQ(3000u, ma.common_suffix_length(3000, mb, 3000));
    EXPECT_EQ(499u, ma.common_suffix_length(3000, mc, 3000));
    EXPECT_EQ(0u, ma.common_suffix_length(0, mb, 3000));
    // Shifted: base[0, 2000) against base[1000, 3000) ends differ at once.
    EXPECT_EQ(0u, ma.common_suffix_length(2000, mb, 3000));
}

// GNU cmp gives the first differing byte (1-based) of two files; on byte-reversed copies
// it gives the common suffix.
TEST(ZubByteStreamMap, AgreesWithCmpOnFiles)
{
    if (vindle_test::run_command("command -v cmp").empty() ||
        vindle_test::run_command("command -v python3").empty())
        GTEST_SKIP() << "cmp or python3 is not installed";
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round)
    {
        const std::size_t size = 20000 + random() % 50000;
        Bytes left = pattern(size, 100 + round);
        Bytes right = left;
        if (round % 3 != 0)
            right[random() % size] ^= 0x5A;
        if (round == 5)
            right.resize(size - 77);
        vindle_test::TempFile lf(std::string(left.begin(), left.end()));
        vindle_test::TempFile rf(std::string(right.begin(), right.end()));

        auto first_difference = [](const std::string& x, const std::string& y,
                                   std::uint64_t shorter) -> std::uint64_t
        {
            std::string out = vindle_test::run_command("cmp " + vindle_test::shell_quoted(x) + " " +
                                                       vindle_test::shell_quoted(y) + " 2>&1");
            const auto at = out.find("byte ");
            if (at == std::string::npos)
                return shorter; // identical, or one is a prefix of the other ("EOF on")
            return std::stoull(out.substr(at + 5)) - 1;
        };
        const std::uint64_t shorter = std::min(left.size(), right.size());
        ZubByteStream ls, rs;
        ASSERT_EQ(
            0, ls.open_file(ZubDescStr(lf.path.c_str()), 1 | CZUBFile::flag_open_existing).code());
        ASSERT_EQ(
            0, rs.open_file(ZubDescStr(rf.path.c_str()), 1 | CZUBFile::flag_open_existing).code());
        ZubByteStreamMap lm(&ls, 4096 * 3, 4096, 0), rm(&rs, 0, 1000, 16);
        EXPECT_EQ(first_difference(lf.path, rf.path, shorter), lm.common_prefix_length(0, rm, 0))
            << round;

        // Both files reversed by one python3 run: argv holds pairs of source and target.
        const std::string reverse = "import sys; a = sys.argv[1:]\n"
                                    "for s, t in zip(a[::2], a[1::2]): "
                                    "open(t, 'wb').write(open(s, 'rb').read()[::-1])";
        vindle_test::TempFile lr(""), rr("");
        vindle_test::run(
            "python3 -c " + vindle_test::shell_quoted(reverse) + " " +
            vindle_test::shell_quoted(lf.path) + " " + vindle_test::shell_quoted(lr.path) + " " +
            vindle_test::shell_quoted(rf.path) + " " + vindle_test::shell_quoted(rr.path));
        EXPECT_EQ(first_difference(lr.path, rr.path, shorter),
                  lm.common_suffix_length(left.size(), rm, right.size()))
            << round;
    }
}

} // namespace
