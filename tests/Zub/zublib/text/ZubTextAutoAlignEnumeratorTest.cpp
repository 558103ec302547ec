// ZubTextAutoAlignEnumerator: characters straddling block edges (UTF-16 surrogate pairs,
// UTF-8 multi-byte characters) read in order and out of order, encodings that cannot be
// cut, fixed-width blocks, navigation without reading, the end of the text, and a seeded
// property over random UTF-8 and UTF-16 texts.
#include "Zub/zublib/text/ZubTextAutoAlignEnumerator.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/Zub/zublib/text/TextEnumeratorTestSupport.h"
#include "tests/support/ErrorCodeOf.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
using vindle_test::bytes_of;
using vindle_test::BytesEnumerator;
using vindle_test::encode;

// Equals the block size that the default wrapper reports. Aligned also uses this value to choose
// between the default wrapper and one built directly.
constexpr std::uint32_t B = 0x4000;

struct Block
{
    std::uint64_t start;
    std::uint32_t offset;
    ZubDescStr text;
};

// The enumerator returns only the offset of the position inside the block, so the start is worked
// out from it: position 0x4001 with offset 2 gives 0x3FFF. For a position at or past the end the
// text is empty and the offset is 0, so `start` is then just the position asked for.
Block block_at(ZubTextEnumerator& enumerator, std::uint64_t position)
{
    Block block{0, 0, ZubDescStr()};
    enumerator.get_block_containing_position(position, block.text, block.offset);
    block.start = position - block.offset;
    return block;
}

// Checks the whole block in its own encoding, so a character cut at either end makes it return
// false.
bool conforms(const ZubDescStr& text)
{
    return ZubMbcsTool::check_conformance(text.get_data(), text.get_data() + text.get_byte_length(),
                                          text.get_encoding());
}

using vindle_test::error_code_of;

// A non-aligning enumerator over `bytes` and its aligning form (the default wrapper).
struct Aligned
{
    // A block size of B takes the source's own get_aligning_enumerator(). Other sizes build the
    // wrapper by hand, which lets tests use small blocks with many edges.
    Aligned(const std::string& bytes, EEncoding encoding, std::uint32_t block_size = B)
        : source(new BytesEnumerator(bytes, encoding, B, false)),
          aligned(block_size == B ? source->get_aligning_enumerator()
                                  : ZubSmartPtr<ZubTextEnumerator>(new ZubTextAutoAlignEnumerator(
                                        source.pointer(), ZubEnc::unknown, block_size)))
    {
    }
    // Must stay declared before `aligned`: members are initialised in declaration order, and the
    // initialiser of `aligned` uses `source`. Tests also reach through it to count reads and to
    // set the position where reads start to fail.
    ZubSmartPtr<BytesEnumerator> source;
    ZubSmartPtr<ZubTextEnumerator> aligned;
};

TEST(ZubTextAutoAlignEnumeratorTest, DefaultAligningEnumeratorWrapsNonAligningOnes)
{
    Aligned a(std::string(100, 'x'), ZubEnc::utf8);
    auto* wrapper = dynamic_cast<ZubTextAutoAlignEnumerator*>(a.aligned.pointer());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->is_aligning());
    EXPECT_EQ(wrapper->get_block_size(), B);
    EXPECT_EQ(wrapper->get_encoding(), ZubEnc::utf8);
    EXPECT_EQ(wrapper->get_length(), 100u);
    // The wrapper reports the largest 32-bit value here, not its block size.
    EXPECT_EQ(wrapper->get_approximate_block_factor(), 0xFFFFFFFFu);
    // An aligning wrapper is its own aligning enumerator.
    EXPECT_EQ(wrapper->get_aligning_enumerator().pointer(), wrapper);
}

TEST(ZubTextAutoAlignEnumeratorTest, MarginsFollowTheEncoding)
{
    // The table shows three classes: 0 where a code unit is a whole character, a positive margin
    // where characters span several units but their edges can be found from nearby units, and -1
    // where a block cannot be cut at all. EncodingsThatCannotBeCutServeOnlyBlockZero shows what -1
    // means for reading.
    const std::pair<EEncoding, int> cases[] = {{ZubEnc::windows_1252, 0},
                                               {ZubEnc::raw_bytes, 0},
                                               {ZubEnc::utf32_le, 0},
                                               {ZubEnc::utf32_be, 0},
                                               {ZubEnc::utf8, 8},
                                               {ZubEnc::utf16_le, 2},
                                               {ZubEnc::utf16_be, 2},
                                               {ZubEnc::utf7, -1},
                                               {936, -1},
                                               {932, -1}};
    for (const auto& [encoding, margin] : cases)
        EXPECT_EQ(ZubTextAutoAlignEnumerator::margin_of(ZubMbcsTool::get_table(encoding)), margin)
            << encoding;
}

TEST(ZubTextAutoAlignEnumeratorTest, Utf16SurrogatePairOnTheFirstEdge)
{
    // 0x3FFF letters fill units 0 to 0x3FFE, so the pair has its high unit in the last place of
    // the nominal first block and its low unit in the first place of the next.
    std::vector<std::uint32_t> cps(0x3FFF, 'a');
    cps.push_back(0x1F600); // units 0x3FFF and 0x4000
    cps.insert(cps.end(), 0x3000, 'b');
    for (EEncoding encoding : {ZubEnc::utf16_le, ZubEnc::utf16_be})
    {
        const std::string bytes = encode(cps, encoding);
        // In order.
        Aligned in_order(bytes, encoding);
        const Block first = block_at(*in_order.aligned, 5);
        EXPECT_EQ(first.start, 0u);
        // One unit short of B, because the pair is left whole to the next block.
        EXPECT_EQ(first.text.get_length(), 0x3FFFu);
        const Block second = block_at(*in_order.aligned, 0x3FFF);
        EXPECT_EQ(second.start, 0x3FFFu);
        EXPECT_EQ(second.offset, 0u);
        // Two units of the pair plus 0x3000 letters; the text ends before the next edge.
        EXPECT_EQ(second.text.get_length(), 0x3002u);
        EXPECT_TRUE(conforms(first.text));
        EXPECT_TRUE(conforms(second.text));
        // The later block first.
        Aligned later_first(bytes, encoding);
        // The wrapper has read nothing before this, so it must find from the units around the edge
        // that the block begins one unit before 0x4000.
        const Block later = block_at(*later_first.aligned, 0x4001);
        EXPECT_EQ(later.start, 0x3FFFu);
        EXPECT_EQ(bytes_of(later.text), bytes_of(second.text));
        // The position of the pair's first unit, read out of order, is in the later block.
        Aligned at_pair(bytes, encoding);
        // Dividing 0x3FFF by B gives block 0, but the pair was moved, so the answer must be the
        // block after it.
        const Block pair = block_at(*at_pair.aligned, 0x3FFF);
        EXPECT_EQ(pair.start, 0x3FFFu);
        EXPECT_EQ(pair.offset, 0u);
    }
}

TEST(ZubTextAutoAlignEnumeratorTest, Utf8CharacterStraddlingAnEdgeBelongsToTheLaterBlock)
{
    // With three bytes, these are the two placements that straddle the edge: bytes 0x7FFF to
    // 0x8001 for 1, and 0x7FFE to 0x8000 for 2.
    for (std::uint32_t before : {1u, 2u}) // the euro sign starts 1 or 2 bytes before 2·B
    {
        std::string bytes(2 * B - before, 'x');
        bytes += "\xE2\x82\xAC";
        bytes += std::string(B / 2, 'y');
        const std::uint64_t euro = 2 * B - before;

        Aligned in_order(bytes, ZubEnc::utf8);
        std::uint64_t position = 0;
        std::vector<Block> blocks;
        while (position < bytes.size())
        {
            blocks.push_back(block_at(*in_order.aligned, position));
            // An empty block would leave `position` unchanged and the loop would not end.
            ASSERT_FALSE(blocks.back().text.is_empty());
            position += blocks.back().text.get_length();
        }
        // The blocks are [0, B), [B, euro) and [euro, end). The middle one is 1 or 2 units shorter
        // than B and the last one takes the whole character.
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[1].start, B);
        EXPECT_EQ(blocks[1].start + blocks[1].text.get_length(), euro);
        EXPECT_EQ(blocks[2].start, euro);
        EXPECT_EQ(bytes_of(blocks[2].text).substr(0, 3), "\xE2\x82\xAC");

        // The probes are the lead byte, the second byte and a letter past the edge. With `before`
        // at 2 the second byte is at 2B - 1, still ahead of the nominal edge, yet it belongs to
        // the later block. A new wrapper for each probe means no earlier read can help.
        for (std::uint64_t probe : {euro, euro + 1, std::uint64_t(2 * B + 7)})
        {
            Aligned later_first(bytes, ZubEnc::utf8);
            const Block later = block_at(*later_first.aligned, probe);
            EXPECT_EQ(later.start, euro) << probe;
            EXPECT_EQ(later.offset, probe - euro);
            EXPECT_EQ(bytes_of(later.text), bytes_of(blocks[2].text));
        }
    }
}

TEST(ZubTextAutoAlignEnumeratorTest, EncodingsThatCannotBeCutServeOnlyBlockZero)
{
    // Plain letters, so the failures below come from the encoding and not from the content.
    const std::string bytes(B + B / 2, 'q');
    for (EEncoding encoding : {ZubEnc::utf7, EEncoding(936)})
    {
        Aligned a(bytes, encoding);
        const Block zero = block_at(*a.aligned, 10);
        EXPECT_EQ(zero.start, 0u);
        // Block 0 starts at the start of the text, so no cut has to be found for it, and it is
        // served at full length.
        EXPECT_EQ(zero.text.get_length(), B);
        // Sequential reading and a jump both fail.
        EXPECT_EQ(error_code_of([&] { block_at(*a.aligned, B); }), 1101) << encoding;
        Aligned fresh(bytes, encoding);
        // This wrapper has read nothing yet, so the error does not depend on block 0 having been
        // loaded first.
        EXPECT_EQ(error_code_of([&] { block_at(*fresh.aligned, B + 20); }), 1101);
        // Block 0 is still served as read.
        EXPECT_EQ(block_at(*fresh.aligned, B - 1).text.get_length(), B);
    }
}

TEST(ZubTextAutoAlignEnumeratorTest, FixedWidthBlocksAreExactMultiples)
{
    std::vector<std::uint32_t> cps;
    // Three full blocks and a last one of 100 units. Every value takes one unit in both encodings,
    // so unit positions and indexes into `cps` agree.
    for (std::uint32_t i = 0; i < 3 * B + 100; ++i)
        cps.push_back(0x80 + i % 0x7F); // bytes that would be lead bytes in UTF-8
    for (EEncoding encoding : {ZubEnc::windows_1252, ZubEnc::utf32_le})
    {
        const std::string bytes = encode(cps, encoding);
        Aligned a(bytes, encoding);
        // The order jumps to the last block, back to the first and on again, so no block can
        // depend on its neighbour having been read. For example 3B + 50 gives start 3B and length
        // 100, and B - 1 gives start 0 and length B.
        for (std::uint64_t position : {3 * B + 50, B - 1, B, 2 * B + 3, 0u})
        {
            const Block block = block_at(*a.aligned, position);
            const std::uint64_t start = position - position % B;
            EXPECT_EQ(block.start, start);
            EXPECT_EQ(block.text.get_length(), std::min<std::uint64_t>(B, cps.size() - start));
        }
    }
}

TEST(ZubTextAutoAlignEnumeratorTest, NavigationFarFromAnEdgeReadsNothing)
{
    const std::string bytes(3 * B + 10, 'n');
    Aligned a(bytes, ZubEnc::utf8);
    EXPECT_EQ(a.aligned->get_position_in_next_block(5), B);
    EXPECT_EQ(a.aligned->get_position_in_next_block(B + 100), 2 * B);
    // Away from an edge the previous position is simply one block size lower; from block 0 there
    // is none, so the next call gives ZUB_TEXT_NO_POSITION.
    EXPECT_EQ(a.aligned->get_position_in_previous_block(2 * B + 100), B + 100);
    EXPECT_EQ(a.aligned->get_position_in_previous_block(100), ZUB_TEXT_NO_POSITION);
    // The last block's next position is the end position.
    EXPECT_EQ(a.aligned->get_position_in_next_block(3 * B + 2), 3 * B + 10);
    // Must be checked before the calls below, which do read.
    EXPECT_EQ(a.source->reads, 0);
    // Near an edge the block is read: its end and its start.
    EXPECT_EQ(a.aligned->get_position_in_next_block(2 * B - 3), 2 * B);
    // The block is [B, 2B), and the result is the unit just before its start. Subtracting B would
    // have given B - 3 instead.
    EXPECT_EQ(a.aligned->get_position_in_previous_block(2 * B - 3), B - 1);
    // One read serves both calls: the second finds the block loaded by the first.
    EXPECT_EQ(a.source->reads, 1);
}

TEST(ZubTextAutoAlignEnumeratorTest, EndOfTextGivesAnEmptyBlockAndKeepsTheCache)
{
    const std::string bytes(2 * B + 10, 'e');
    Aligned a(bytes, ZubEnc::utf8);
    const Block one = block_at(*a.aligned, B + 3);
    EXPECT_EQ(one.start, B);
    EXPECT_EQ(a.source->reads, 1);
    // Exactly the end, a little past it, and the no-position value are all answered alike, without
    // an error.
    for (std::uint64_t position :
         {std::uint64_t(bytes.size()), bytes.size() + 5, ZUB_TEXT_NO_POSITION})
    {
        const Block end = block_at(*a.aligned, position);
        EXPECT_TRUE(end.text.is_empty());
        EXPECT_EQ(end.offset, 0u);
        EXPECT_EQ(end.text.get_encoding(), ZubEnc::utf8);
    }
    EXPECT_EQ(block_at(*a.aligned, B + 9).start, B);
    // Still one read, so the queries at the end neither read the source nor dropped the loaded
    // block.
    EXPECT_EQ(a.source->reads, 1);
}

TEST(ZubTextAutoAlignEnumeratorTest, ReadFailureKeepsThePreviousBlock)
{
    const std::string bytes(3 * B, 'f');
    Aligned a(bytes, ZubEnc::utf8);
    block_at(*a.aligned, 10);
    // Reads fail from 100 units before the edge at 2B, so loading the block fails even if the read
    // begins a few units ahead of the edge.
    a.source->fail_from = 2 * B - 100;
    EXPECT_EQ(error_code_of([&] { block_at(*a.aligned, 2 * B + 1); }), 1090);
    // Taken after the failure, so the check below does not depend on whether the failed attempt
    // was counted.
    const int reads = a.source->reads;
    EXPECT_EQ(block_at(*a.aligned, 20).start, 0u);
    EXPECT_EQ(a.source->reads, reads);
}

TEST(ZubTextAutoAlignEnumeratorTest, TruncatedLastCharacterOfTheTextIsServed)
{
    // Nothing follows the cut character, so no later block could take it.
    std::string bytes(B + 5, 't');
    // The first two bytes of a three-byte character, at B + 5 and B + 6.
    bytes += "\xE2\x82";
    Aligned a(bytes, ZubEnc::utf8);
    EXPECT_EQ(block_at(*a.aligned, 0).text.get_length(), B);
    const Block last = block_at(*a.aligned, B);
    // Five letters and the two bytes of the cut character, which are kept and not dropped.
    EXPECT_EQ(last.text.get_length(), 7u);
    EXPECT_EQ(block_at(*a.aligned, B + 6).start, B);
}

TEST(ZubTextAutoAlignEnumeratorTest, StrayContinuationBytesAtAnEdgeDoNotFailTheRead)
{
    // "a" followed by continuation bytes up to the edge: no lead byte fits them.
    std::string bytes(B - 2, 's');
    // These fill the last two units before the edge, B - 2 and B - 1, so a search backwards for a
    // lead byte meets a letter instead.
    bytes += "\x80\x80";
    bytes += std::string(100, 's');
    Aligned in_order(bytes, ZubEnc::utf8);
    const Block zero = block_at(*in_order.aligned, 0);
    const Block one = block_at(*in_order.aligned, zero.text.get_length());
    Aligned jump(bytes, ZubEnc::utf8);
    const Block one_first = block_at(*jump.aligned, B + 50);
    // No particular start is required; reading in order and jumping must agree on one, and the two
    // blocks must join to the full text with nothing lost or repeated.
    EXPECT_EQ(one.start, one_first.start);
    EXPECT_EQ(bytes_of(zero.text) + bytes_of(one.text), bytes);
}

// Random text of `units` code units with multi-unit characters placed over the block edges
// of size `block_size` most of the time.
std::vector<std::uint32_t> random_text(std::mt19937& rng, EEncoding encoding,
                                       std::uint32_t block_size, std::uint64_t units)
{
    std::vector<std::uint32_t> cps;
    std::uint64_t length = 0;
    // `length` and `units` count code units, not bytes, so byte counts are divided by this size.
    const std::uint32_t unit = ZubMbcsTool::get_code_unit_size(encoding);
    // The kinds take 1, 2, 3 and 4 bytes in UTF-8, and the last takes two units in UTF-16. Kind 2
    // draws from 0x800 to 0xD7FF or 0xE000 to 0xFFFF, which leaves out the surrogates.
    auto pick = [&rng](int kind) -> std::uint32_t
    {
        switch (kind)
        {
        case 0:
            return 0x20 + rng() % 0x5F;
        case 1:
            return 0x80 + rng() % 0x780;
        case 2:
            return rng() % 2 ? 0x800 + rng() % 0xD000 : 0xE000 + rng() % 0x2000;
        default:
            return 0x10000 + rng() % 0x100000;
        }
    };
    while (length < units)
    {
        // Runs from 1 to block_size: standing exactly on an edge gives a full block, not 0.
        const std::uint64_t to_edge = block_size - length % block_size;
        // 4 / unit is the longest character in units, 4 for UTF-8 and 2 for UTF-16. Within that
        // distance a four-byte character is forced 7 times in 10. With UTF-8 and blocks of 16,
        // length 14 leaves 2 units, so such a character covers units 14 to 17 and straddles the
        // edge.
        const int kind = to_edge <= 4 / unit && rng() % 10 < 7 ? 3 : int(rng() % 4);
        const std::uint32_t cp = pick(kind);
        cps.push_back(cp);
        length += ZubMbcsTool::get_bytes_needed(encoding, cp) / unit;
    }
    return cps;
}

TEST(ZubTextAutoAlignEnumeratorTest, RandomTextsTileIntoCleanBlocksInAnyOrder)
{
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    for (EEncoding encoding : {ZubEnc::utf8, ZubEnc::utf16_le, ZubEnc::utf16_be})
    {
        // 61 is neither a power of two nor a multiple of a character length, so its edges fall
        // differently from those of 16. B goes through the default wrapper.
        for (std::uint32_t block_size : {16u, 61u, B})
        {
            const std::uint64_t units = block_size == B ? 5 * B + 77 : 200 * block_size + 3;
            const std::string bytes =
                encode(random_text(rng, encoding, block_size, units), encoding);
            const std::uint32_t unit = ZubMbcsTool::get_code_unit_size(encoding);
            // Measured from the encoded bytes, because the last character may carry random_text a
            // few units past `units`.
            const std::uint64_t length = bytes.size() / unit;
            SCOPED_TRACE(testing::Message() << "encoding " << encoding << ", B " << block_size);

            Aligned in_order(bytes, encoding, block_size);
            std::map<std::uint64_t, std::string> blocks;
            std::string joined;
            for (std::uint64_t position = 0; position < length;)
            {
                const Block block = block_at(*in_order.aligned, position);
                // The position after a block must itself be the start of the next block.
                ASSERT_EQ(block.offset, 0u);
                ASSERT_FALSE(block.text.is_empty()) << position;
                ASSERT_TRUE(conforms(block.text)) << position;
                blocks[position] = bytes_of(block.text);
                joined += blocks[position];
                position += block.text.get_length();
            }
            ASSERT_EQ(joined, bytes);

            // Random order: every block met is one of the blocks read in order.
            Aligned shuffled(bytes, encoding, block_size);
            std::vector<std::uint64_t> probes;
            // Every block start is probed at least once, besides the random positions.
            for (const auto& entry : blocks)
                probes.push_back(entry.first);
            for (int i = 0; i < 300; ++i)
                probes.push_back(rng() % length);
            std::shuffle(probes.begin(), probes.end(), rng);
            for (std::uint64_t probe : probes)
            {
                const Block block = block_at(*shuffled.aligned, probe);
                // The blocks read in order are the reference: a different cut shows up as an
                // unknown start or as different bytes. The offset check then proves that the block
                // really contains the probe. One wrapper serves all probes, so whatever it kept
                // from the previous one must not change the answer.
                const auto found = blocks.find(block.start);
                ASSERT_NE(found, blocks.end()) << "probe " << probe;
                ASSERT_EQ(found->second, bytes_of(block.text)) << "probe " << probe;
                ASSERT_LT(block.offset, block.text.get_length());
            }
        }
    }
}
} // namespace
