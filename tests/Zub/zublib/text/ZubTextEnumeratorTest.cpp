// Text enumerators: the default operations checked through counting test
// enumerators (block start of the end position without a read, previous and next block
// positions, data through get_text, get_text joining and sharing), the string enumerator
// over an empty text, excerpts (length to the end, blocks cut to the range, the
// unsupported block positions), the byte-stream and descriptor enumerators (blocks,
// missing stream, recorded and passed-through failures, the descriptor's section) and the
// text-stream enumerator (UTF-16 blocks of 0x4000 units, detection, 1090).
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/text/ZubByteStreamTextEnumerator.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubIODescTextEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorExcerpt.h"
#include "Zub/zublib/text/ZubTextStreamEnumerator.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using vindle_test::bytes_of;
using vindle_test::raw;
using vindle_test::thrown_by;

// One sentinel with two uses below: as an end or length argument it means "up to the end of the
// text", and as a result it means that there is no such position or that the length is unknown.
constexpr std::uint64_t NO_POS = ZUB_TEXT_NO_POSITION;

// A text of `length` one-byte units: unit i is 'a' + i % 26.
std::string letters(std::size_t length)
{
    std::string s(length, ' ');
    // The content depends on the position alone, so a piece cut from the wrong place shows in the
    // comparison: unit 30 is 'a' + 4 = 'e', while unit 16 is 'q'. Positions 26 apart hold the same
    // letter.
    for (std::size_t i = 0; i < length; ++i)
        s[i] = char('a' + i % 26);
    return s;
}

// A test enumerator over a 1252 text with the default block reading (block factor
// `factor`): it overrides only get_data_at_position and counts every read.
class CountingEnumerator : public ZubTextEnumerator
{
public:
    CountingEnumerator(std::string text, std::uint32_t factor)
        : m_text(std::move(text)), m_factor(factor)
    {
    }

    // The source of all units here: the inherited block reading comes back to this override for
    // its data, which is why the two counters can be compared. Position and count are in units,
    // and one unit is one byte in this class.
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override
    {
        // Counted before the range check, so a read that finds nothing still shows up in the tests
        // that expect no read at all.
        ++data_reads;
        read = 0;
        // Without this return the subtraction below would wrap for a position past the end and the
        // copy would run outside the text. The caller sees zero units and an untouched buffer.
        if (position >= m_text.size())
            return;
        // Cuts the request to what is left: 16 units asked at position 96 of 100 give min(16, 4) =
        // 4.
        read = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, m_text.size() - position));
        std::memcpy(buffer, m_text.data() + position, read);
    }
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        ++block_reads;
        // The qualified name runs the base implementation; an unqualified call would come back to
        // this override and recurse without end.
        ZubTextEnumerator::get_block_containing_position(position, block, offset);
    }
    std::uint32_t get_approximate_block_factor() override { return m_factor; }
    std::uint64_t get_length() override { return m_text.size(); }
    EEncoding get_encoding() override { return ZubEnc::windows_1252; }

    int data_reads = 0;
    int block_reads = 0;

private:
    std::string m_text;
    std::uint32_t m_factor;
};

// A test enumerator that overrides only get_block_containing_position (blocks of
// `factor` units cut from a string), so that get_data_at_position is the default.
class BlockOnlyEnumerator : public ZubTextEnumerator
{
public:
    BlockOnlyEnumerator(const ZubDescStr& text, std::uint32_t factor)
        : m_text(text), m_factor(factor)
    {
    }

    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        ++block_reads;
        // Rounds down to a multiple of the factor: with blocks of 7, position 23 gives 23 - 2 =
        // 21. The factor must not be 0.
        const std::uint64_t start = position - position % m_factor;
        // The start is held to the text's length, so a position far past the end yields an empty
        // block. The last block comes out shorter: 40 units in blocks of 7 leave 5 units from 35
        // on.
        block.assign_mid(m_text, std::min(start, m_text.get_length()), m_factor);
        block.set_encoding(m_text.get_encoding());
        // Measured from the rounded start, not from the clipped one. At the end position it can
        // equal the block's length: 40 with blocks of 7 gives start 35, offset 5 and a block of 5
        // units.
        offset = static_cast<std::uint32_t>(position - start);
    }
    std::uint64_t get_length() override { return m_text.get_length(); }
    EEncoding get_encoding() override { return m_text.get_encoding(); }

    int block_reads = 0;

private:
    ZubDescStr m_text;
    std::uint32_t m_factor;
};

// A seekable descriptor over bytes in memory. Read fails with `fail_code` (and its
// message) when set; `section_seen_held` records whether another thread found the
// critical section taken while Read ran (checked when `probe_section` is set).
class MemoryDesc : public CZUBIODesc
{
public:
    explicit MemoryDesc(std::string bytes) : m_bytes(std::move(bytes)) {}

    bool IsSeekable() const override { return true; }
    std::uint64_t Length() override
    {
        ++length_calls;
        return m_bytes.size();
    }
    ZubError Seek(std::int64_t offset, CFileSeekMode mode, std::uint64_t* new_position) override
    {
        // Modes other than current and end count from 0. The sum is signed so that a negative
        // offset works: -3 from the end of 10 bytes gives 7. A position past the end is accepted,
        // and Read then delivers nothing.
        std::int64_t base = mode == CFileSeekFromCurrent ? std::int64_t(m_position)
                            : mode == CFileSeekFromEnd   ? std::int64_t(m_bytes.size())
                                                         : 0;
        m_position = std::uint64_t(base + offset);
        if (new_position)
            *new_position = m_position;
        return 0;
    }
    ZubError Read(void* buffer, std::uint64_t count, std::uint64_t* read) override
    {
        // Probes on the first Read alone: the prober thread stays joinable until the destructor
        // joins it, so later calls skip this and keep the first answer. The probe must run inside
        // Read, while the caller is still in its reading operation.
        if (probe_section && !m_prober.joinable())
            section_seen_held = section_held_elsewhere();
        // The refusal leaves the position unmoved and reports zero bytes. The message travels in
        // the returned error, and the failure tests expect to find it again in what the enumerator
        // throws.
        if (fail_code != 0)
        {
            if (read)
                *read = 0;
            return ZubError(fail_code, "memory descriptor refused");
        }
        // Stays 0 at or past the end, which avoids an unsigned wrap in the subtraction below.
        std::uint64_t n = 0;
        if (m_position < m_bytes.size())
            n = std::min<std::uint64_t>(count, m_bytes.size() - m_position);
        // Short deliveries: at most 5 bytes a call, as a pipe-like channel might.
        n = std::min<std::uint64_t>(n, 5);
        // The cap on n means that a caller has to loop to fill a block: 16 bytes take at least
        // four calls, for instance 5 + 5 + 5 + 1.
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        if (read)
            *read = n;
        // A call that delivers nothing returns code 1 instead of 0. The enumerators have to take
        // this as the end of the data and not as a failure, as the test with the unknown length
        // shows.
        return n == 0 ? ZubError(1) : ZubError(0);
    }

    int fail_code = 0;
    int length_calls = 0;
    bool probe_section = false;
    bool section_seen_held = false;

private:
    // True when a second thread cannot take the section within 50 ms. The prober gets
    // the section once the enumerator lets go of it, and is joined with the descriptor.
    bool section_held_elsewhere()
    {
        if (m_prober.joinable())
            return false;
        // The attempt is made on a second thread because the question is whether others are kept
        // out; an attempt by the reading thread, which may hold the section itself, would not
        // answer it.
        m_prober = std::thread(
            [this]
            {
                ZubLocker locker(&get_critical_section());
                locker.lock(-1, 0);
                // Set after lock has returned, so the flag stays false for as long as the prober
                // is still waiting.
                m_taken = true;
            });
        // A free section normally ends the wait early, as soon as the prober reports in; a held
        // one costs the full 50 ms. The steady clock keeps the deadline unaffected by changes of
        // the system time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (!m_taken && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !m_taken;
    }

public:
    ~MemoryDesc() override
    {
        // Destroying a std::thread that is still joinable ends the program, and the prober uses
        // this object, so it has to finish before the members go. The join waits until the prober
        // gets the section, so the section must have been released by then.
        if (m_prober.joinable())
            m_prober.join();
    }

private:
    std::thread m_prober;
    // Atomic because the prober writes it while the reading thread polls it. It is declared after
    // the thread and so destroyed before it, which is one more reason to join in the destructor's
    // body.
    std::atomic<bool> m_taken{false};
    std::string m_bytes;
    std::uint64_t m_position = 0;
};

// ---- Defaults ------------------------------------------------------------------------

TEST(ZubTextEnumeratorDefaults, BlockStartPosition)
{
    struct Case
    {
        std::uint64_t position;
        std::uint64_t start;
        int block_reads; // reads caused by the call
    };
    // 100 units in blocks of 16.
    const Case cases[] = {
        {NO_POS, NO_POS, 0}, // no position: no read
        {100, 100, 0},       // the end position: the length, no read
        {0, 0, 1},           {15, 0, 1}, {16, 16, 1}, {37, 32, 1}, {99, 96, 1},
    };
    for (const Case& c : cases)
    {
        // A fresh enumerator for each case, so the counters start at 0 and show what this one call
        // caused.
        ZubSmartPtr<CountingEnumerator> e(new CountingEnumerator(letters(100), 16));
        // Position 37 lies 5 units into its block of 16, so the start is 32. At the end position
        // 100 the answer is 100 itself and not 96, the start of the last block.
        EXPECT_EQ(e->get_block_start_position(c.position), c.start) << c.position;
        EXPECT_EQ(e->block_reads, c.block_reads) << c.position;
        // Each block read makes exactly one data read: the default block reading fetches its block
        // in a single request.
        EXPECT_EQ(e->data_reads, c.block_reads) << c.position;
    }
    // An empty block before the end: 1005.
    ZubSmartPtr<CountingEnumerator> e(new CountingEnumerator(letters(100), 16));
    // 150 is neither the sentinel nor the length 100, so neither shortcut applies. The data
    // override delivers zero units past the end, and the call throws instead of returning a start.
    EXPECT_EQ(thrown_by([&] { e->get_block_start_position(150); }).code, 1005);
}

TEST(ZubTextEnumeratorDefaults, BlockContainingPosition)
{
    struct Case
    {
        std::uint64_t position;
        std::string block;
        std::uint32_t offset;
    };
    // 40 units in blocks of 16: [0,16), [16,32), [32,40).
    const std::string text = letters(40);
    const Case cases[] = {
        {0, text.substr(0, 16), 0},
        {17, text.substr(16, 16), 1},
        {39, text.substr(32, 8), 7},
        {40, text.substr(32, 8), 8}, // the end position lies in the last block's run
    };
    ZubSmartPtr<CountingEnumerator> e(new CountingEnumerator(text, 16));
    for (const Case& c : cases)
    {
        ZubDescStr block;
        // 99 is not among the expected offsets, so an output that the call failed to set would be
        // noticed. The tests below use the same starting value.
        std::uint32_t offset = 99;
        e->get_block_containing_position(c.position, block, offset);
        EXPECT_EQ(bytes_of(block), c.block) << c.position;
        EXPECT_EQ(offset, c.offset) << c.position;
        EXPECT_EQ(block.get_encoding(), ZubEnc::windows_1252);
        ZubDescStr rest;
        e->get_block_at_position(c.position, rest);
        // The second call gives the block from the position on: position 17 leaves 15 of the 16
        // units, and position 40, with offset 8 in a block of 8, leaves none. The min keeps the
        // start of substr in range, as substr throws when it lies beyond the size.
        EXPECT_EQ(bytes_of(rest), c.block.substr(std::min<std::size_t>(c.offset, c.block.size())))
            << c.position;
    }
}

TEST(ZubTextEnumeratorDefaults, PreviousAndNextBlockPositions)
{
    struct Case
    {
        std::uint64_t position;
        std::uint64_t previous;
        std::uint64_t next;
    };
    // 40 units in blocks of 16.
    const Case cases[] = {
        {0, NO_POS, 16}, {5, NO_POS, 16}, {16, 15, 32}, {31, 15, 32}, {35, 31, 40},
    };
    ZubSmartPtr<CountingEnumerator> e(new CountingEnumerator(letters(40), 16));
    for (const Case& c : cases)
    {
        // The result is the last unit of the preceding block, not that block's start: 35 lies in
        // the block from 32, so the answer is 31. Positions in the first block have no predecessor
        // and give the sentinel.
        EXPECT_EQ(e->get_position_in_previous_block(c.position), c.previous) << c.position;
        // The result is where the current block ends. For 35 the block runs from 32 over 8 units,
        // which gives 40, the text's length, and not the sentinel.
        EXPECT_EQ(e->get_position_in_next_block(c.position), c.next) << c.position;
    }
    // The end position: its previous block is the last one.
    EXPECT_EQ(e->get_position_in_previous_block(40), 39u);
}

TEST(ZubTextEnumeratorDefaults, GetText)
{
    struct Case
    {
        std::uint64_t start;
        std::uint64_t end;
        std::string text;
    };
    // 40 units in blocks of 7 through an enumerator that only gives blocks.
    const std::string text = letters(40);
    // Ranges are half-open. For 5 to 23 the pieces are units 5 and 6 from the first block, two
    // whole blocks for 7 to 20, and units 21 and 22 from the next: 2 + 14 + 2 = 18.
    const Case cases[] = {
        {0, 40, text},
        {3, 5, text.substr(3, 2)},
        {5, 23, text.substr(5, 18)},   // across three blocks
        {30, 1000, text.substr(30)},   // past the end: stops at the end
        {30, NO_POS, text.substr(30)}, // to the end
        {40, 50, ""},                  // at the end
        {12, 12, ""},                  // empty range
        {20, 10, ""},                  // reversed range
    };
    ZubSmartPtr<BlockOnlyEnumerator> e(new BlockOnlyEnumerator(raw(text, 1252), 7));
    for (const Case& c : cases)
    {
        const ZubDescStr got = e->get_text(c.start, c.end);
        EXPECT_EQ(bytes_of(got), c.text) << c.start << ".." << c.end;
        // Checked for the empty results too: a range without units still carries the text's
        // encoding.
        EXPECT_EQ(got.get_encoding(), ZubEnc::windows_1252) << c.start << ".." << c.end;
    }
}

TEST(ZubTextEnumeratorDefaults, GetTextWithinOneBlockSharesTheBuffer)
{
    const ZubDescStr text = raw(letters(40), 1252);
    ZubSmartPtr<ZubTextEnumerator> e(new ZubDescStrTextEnumerator(text));
    const ZubDescStr got = e->get_text(3, 10);
    EXPECT_EQ(bytes_of(got), letters(40).substr(3, 7));
    // The data pointer moves by 3 for 3 units because a unit is one byte in this encoding. Equal
    // pointers show that no copy was made.
    EXPECT_EQ(got.get_data(), text.get_data() + 3);
    EXPECT_EQ(got.get_block(), text.get_block());

    // A block-factor enumerator: the piece lies in the block it read.
    ZubSmartPtr<BlockOnlyEnumerator> blocks(new BlockOnlyEnumerator(text, 16));
    const ZubDescStr piece = blocks->get_text(17, 20);
    // The range 17 to 20 lies inside the block 16 to 32, which is itself cut from the text. The
    // sharing therefore holds through both steps, from the text to the block and from the block to
    // the result.
    EXPECT_EQ(piece.get_block(), text.get_block());
    EXPECT_EQ(piece.get_data(), text.get_data() + 17);
}

TEST(ZubTextEnumeratorDefaults, DataAtPosition)
{
    struct Case
    {
        std::uint64_t position;
        std::uint32_t count;
        std::string data;
    };
    // UTF-16LE "abcdefghij" in blocks of 3 units: data gathered through get_text.
    const ZubDescStr text = vindle_test::in(ZubEnc::utf16_le, "abcdefghij");
    const Case cases[] = {
        {0, 10, "abcdefghij"}, {2, 5, "cdefg"}, {8, 10, "ij"}, {10, 4, ""}, {4, 0, ""},
    };
    ZubSmartPtr<BlockOnlyEnumerator> e(new BlockOnlyEnumerator(text, 3));
    for (const Case& c : cases)
    {
        // Two bytes per unit plus two guard bytes. The filler shows whether the call wrote beyond
        // the units it reported; with a count of 0 the guard is all there is.
        std::vector<std::uint8_t> buffer(2 * c.count + 2, 0xEE);
        std::uint32_t read = 99;
        // The count is in units, and the data can come from several blocks: 5 units from position
        // 2 take "c", "def" and "g" out of blocks of 3.
        e->get_data_at_position(c.position, buffer.data(), c.count, read);
        EXPECT_EQ(read, c.data.size()) << c.position;
        const ZubDescStr expected = vindle_test::in(ZubEnc::utf16_le, c.data);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 2 * read),
                  bytes_of(expected))
            << c.position;
        EXPECT_EQ(buffer[2 * read], 0xEE) << "nothing written after the units read";
    }
}

TEST(ZubTextEnumeratorDefaults, SnapshotAndAligning)
{
    ZubSmartPtr<ZubTextEnumerator> e(new ZubDescStrTextEnumerator(raw("abc", 1252)));
    // By default both calls hand back the enumerator itself, so the test compares addresses and
    // not contents.
    EXPECT_EQ(e->get_snapshot_enumerator().pointer(), e.pointer());
    EXPECT_EQ(e->get_aligning_enumerator().pointer(), e.pointer());
    EXPECT_FALSE(e->are_np_positions_starts());
    EXPECT_EQ(e->get_approximate_block_factor(), 0xFFFFFFFFu);
}

// ---- String enumerator -----------------------------------------------------------------

TEST(ZubDescStrTextEnumerator, EmptyText)
{
    ZubSmartPtr<ZubTextEnumerator> e(new ZubDescStrTextEnumerator(raw("", ZubEnc::utf8)));
    EXPECT_EQ(e->get_length(), 0u);
    // The block starts with other contents and another encoding, so the call must really empty it;
    // leaving it alone would fail the check.
    ZubDescStr block = raw("stale", 1252);
    std::uint32_t offset = 99;
    e->get_block_containing_position(0, block, offset);
    EXPECT_TRUE(block.is_empty());
    EXPECT_EQ(offset, 0u);
    // In an empty text position 0 is also the end position, and for that this enumerator answers
    // 0, the start of its single block, and not the sentinel. The table in the next test shows the
    // same for position 5 of 5 units.
    EXPECT_EQ(e->get_position_in_previous_block(0), 0u);
    // Differs from the default, which returns the length for the end position: here the end
    // position belongs to no block and gives the sentinel.
    EXPECT_EQ(e->get_block_start_position(0), NO_POS);
    EXPECT_TRUE(e->is_aligning());
    EXPECT_EQ(e->get_text(0, NO_POS).get_length(), 0u);
}

TEST(ZubDescStrTextEnumerator, Blocks)
{
    struct Case
    {
        std::uint64_t position;
        std::uint64_t block_length;
        std::uint32_t offset;
        std::uint64_t start;
        std::uint64_t previous;
    };
    // UTF-32BE "abcde": 5 units, one block.
    const Case cases[] = {
        {0, 5, 0, 0, NO_POS},
        {3, 5, 3, 0, NO_POS},
        {5, 0, 0, NO_POS, 0}, // the end position
        {9, 0, 0, NO_POS, NO_POS},
    };
    ZubSmartPtr<ZubTextEnumerator> e(
        new ZubDescStrTextEnumerator(vindle_test::in(ZubEnc::utf32_be, "abcde")));
    EXPECT_EQ(e->get_encoding(), ZubEnc::utf32_be);
    EXPECT_EQ(e->get_length(), 5u);
    for (const Case& c : cases)
    {
        // The whole text is one block, so inside it the offset equals the position. At the end and
        // beyond, the block is empty and the offset is 0, unlike the default, which keeps the end
        // position in the last block.
        ZubDescStr block;
        std::uint32_t offset = 99;
        e->get_block_containing_position(c.position, block, offset);
        EXPECT_EQ(block.get_length(), c.block_length) << c.position;
        EXPECT_EQ(offset, c.offset) << c.position;
        EXPECT_EQ(e->get_block_start_position(c.position), c.start) << c.position;
        EXPECT_EQ(e->get_position_in_previous_block(c.position), c.previous) << c.position;
    }
    std::uint8_t buffer[8] = {};
    std::uint32_t read = 0;
    // Count and result are in units of 4 bytes. From position 3 just "d" and "e" are left, so 2
    // units are reported and 8 bytes written, which is what the buffer holds.
    e->get_data_at_position(3, buffer, 5, read);
    EXPECT_EQ(read, 2u);
    // The length is passed explicitly because the literal contains zero bytes, at which the
    // one-argument constructor would stop.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), std::string("\0\0\0d\0\0\0e", 8));
}

TEST(ZubDescStrTextEnumerator, OnStackKeepsItsReference)
{
    // The mode gives the object a reference of its own. The smart pointers below then bring the
    // count back to 1 and not to 0, so the release of the last one does not try to delete a stack
    // object.
    ZubDescStrTextEnumerator e(raw("xyz", 1252), ZubDescStrTextEnumerator::on_stack);
    EXPECT_EQ(e.get_ref_count(), 1);
    {
        // The inner scope makes both smart pointers let go before the count is checked again.
        ZubSmartPtr<ZubTextEnumerator> held(&e);
        ZubSmartPtr<ZubTextEnumerator> excerpt(new ZubTextEnumeratorExcerpt(held, 1, NO_POS));
        EXPECT_EQ(bytes_of(excerpt->get_text(0, NO_POS)), "yz");
    }
    EXPECT_EQ(e.get_ref_count(), 1);
}

// ---- Excerpt -------------------------------------------------------------------------

TEST(ZubTextEnumeratorExcerpt, Length)
{
    struct Case
    {
        bool wrapped;
        std::uint64_t start;
        std::uint64_t length;
        std::uint64_t expected;
    };
    // With an enumerator wrapped, an open length is what remains after the start: 100 - 30 = 70. A
    // start at or past the end gives 0, and a given length is returned as it is.
    const Case cases[] = {
        {true, 30, NO_POS, 70},
        {true, 30, 20, 20},
        {true, 0, NO_POS, 100},
        {true, 100, NO_POS, 0},
        {true, 130, NO_POS, 0},
        {false, 0, NO_POS, 0},
        {false, 30, NO_POS, 0 - std::uint64_t(30)},
    };
    for (const Case& c : cases)
    {
        ZubSmartPtr<ZubTextEnumerator> wrapped;
        if (c.wrapped)
            wrapped = new CountingEnumerator(letters(100), 16);
        ZubTextEnumeratorExcerpt excerpt(wrapped, c.start, c.length);
        EXPECT_EQ(excerpt.get_length(), c.expected) << c.start << "+" << c.length;
    }
}

TEST(ZubTextEnumeratorExcerpt, BlockStartsAtTheRange)
{
    struct Case
    {
        std::uint64_t position;
        std::string block;
        std::uint32_t offset;
        std::uint64_t start;
    };
    // 100 units in blocks of 16 ([16,32) holds the range start 30), excerpt [30, 100).
    const std::string text = letters(100);
    // Excerpt positions map to wrapped ones by adding 30. Position 20 is 50, in the block 48 to
    // 64: offset 2, start 48 - 30 = 18. Position 0 is 30, in the block 16 to 32: the 14 units
    // before the range are cut off, which leaves 2 units and start 0.
    const Case cases[] = {
        {0, text.substr(30, 2), 0, 0}, // the wrapped block starts at 16
        {1, text.substr(30, 2), 1, 0},
        {2, text.substr(32, 16), 0, 2},
        {20, text.substr(48, 16), 2, 18},
        {69, text.substr(96, 4), 3, 66},
        {70, "", 0, 70}, // the end position
    };
    ZubSmartPtr<CountingEnumerator> wrapped(new CountingEnumerator(text, 16));
    ZubSmartPtr<ZubTextEnumerator> e(new ZubTextEnumeratorExcerpt(wrapped.pointer(), 30, NO_POS));
    for (const Case& c : cases)
    {
        ZubDescStr block;
        std::uint32_t offset = 99;
        e->get_block_containing_position(c.position, block, offset);
        EXPECT_EQ(bytes_of(block), c.block) << c.position;
        EXPECT_EQ(offset, c.offset) << c.position;
        EXPECT_EQ(e->get_block_start_position(c.position), c.start) << c.position;
    }

    // The same over a string enumerator (one block starting at 0), range [30, 60).
    ZubSmartPtr<ZubTextEnumerator> s(new ZubDescStrTextEnumerator(raw(text, 1252)));
    // Here one block of 100 units covers the range on both sides, so it is cut at the front and at
    // the back. Offsets then count from the cut start, and position 7 has offset 7, not 37.
    ZubTextEnumeratorExcerpt cut(s, 30, 30);
    ZubDescStr block;
    std::uint32_t offset = 99;
    cut.get_block_containing_position(0, block, offset);
    EXPECT_EQ(bytes_of(block), text.substr(30, 30));
    EXPECT_EQ(offset, 0u);
    cut.get_block_containing_position(7, block, offset);
    EXPECT_EQ(bytes_of(block), text.substr(30, 30));
    EXPECT_EQ(offset, 7u);
}

TEST(ZubTextEnumeratorExcerpt, TextAndData)
{
    struct Case
    {
        std::uint64_t start;
        std::uint64_t end;
        std::string text;
    };
    // Excerpt [30, 80) of 100 units in blocks of 16.
    const std::string text = letters(100);
    // The third case runs from 45 to 200 in excerpt positions. It stops at 50, which is unit 80 of
    // the wrapped text, although that text goes on to 100: 5 units.
    const Case cases[] = {
        {0, 50, text.substr(30, 50)},
        {0, 2, text.substr(30, 2)},
        {45, 200, text.substr(75, 5)}, // past the end: stops at the end
        {50, 60, ""},
    };
    ZubSmartPtr<ZubTextEnumerator> wrapped(new CountingEnumerator(text, 16));
    ZubSmartPtr<ZubTextEnumerator> e(new ZubTextEnumeratorExcerpt(wrapped, 30, 50));
    for (const Case& c : cases)
        EXPECT_EQ(bytes_of(e->get_text(c.start, c.end)), c.text) << c.start << ".." << c.end;

    char buffer[40] = {};
    std::uint32_t read = 0;
    // Position 40 is unit 70 of the wrapped text, which could deliver 30 units from there; the
    // range ends at 80, so 10 are read.
    e->get_data_at_position(40, buffer, 40, read); // limited to the range's end
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(std::string(buffer, read), text.substr(70, 10));
    // Position 50 is the excerpt's own end. The previous count of 10 must be overwritten with 0.
    e->get_data_at_position(50, buffer, 40, read);
    EXPECT_EQ(read, 0u);
}

TEST(ZubTextEnumeratorExcerpt, PreviousAndNextBlockPositionsAreRefused)
{
    ZubSmartPtr<ZubTextEnumerator> wrapped(new CountingEnumerator(letters(100), 16));
    ZubSmartPtr<ZubTextEnumerator> e(new ZubTextEnumeratorExcerpt(wrapped, 30, NO_POS));
    // The wrapped enumerator answers this call by itself, as the test of the defaults shows, so
    // the refusal comes from the excerpt.
    const vindle_test::Thrown next = thrown_by([&] { e->get_position_in_next_block(0); });
    EXPECT_EQ(next.code, 1002);
    EXPECT_EQ(next.message, ""); // a bare code: the stale description is cleared
    EXPECT_EQ(thrown_by([&] { e->get_position_in_previous_block(5); }).code, 1002);
}

TEST(ZubTextEnumeratorExcerpt, EncodingAndAligning)
{
    struct Case
    {
        bool aligning_wrapped;
        bool flag;
        bool aligning;
    };
    // The excerpt counts as aligning when the wrapped enumerator is aligning and the flag is set;
    // either one alone is not enough.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases)
    {
        ZubSmartPtr<ZubTextEnumerator> wrapped;
        if (c.aligning_wrapped)
            wrapped = new ZubDescStrTextEnumerator(vindle_test::in(ZubEnc::utf16_be, "abc"));
        else
            wrapped = new BlockOnlyEnumerator(vindle_test::in(ZubEnc::utf16_be, "abc"), 2);
        ZubTextEnumeratorExcerpt e(wrapped, 1, NO_POS, c.flag);
        EXPECT_EQ(e.is_aligning(), c.aligning);
        EXPECT_EQ(e.get_encoding(), ZubEnc::utf16_be);
        // Start 1 with an open length leaves 2 of the 3 units. They count as UTF-16 units, not as
        // bytes.
        EXPECT_EQ(e.get_length(), 2u);
    }
}

// ---- Byte stream and descriptor ------------------------------------------------------------

TEST(ZubByteStreamTextEnumerator, Blocks)
{
    struct Case
    {
        std::uint64_t position;
        std::string block;
        std::uint32_t offset;
    };
    // "abcdefghij" in blocks of 4.
    const Case cases[] = {
        {0, "abcd", 0}, {6, "efgh", 2}, {9, "ij", 1}, {10, "ij", 2}, {12, "", 0},
    };
    const std::string bytes = "abcdefghij";
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    // The enumerator gets a pointer to the stream, which is declared first and so outlives it.
    // With blocks of 4, position 6 falls in 4 to 8 with offset 2. The end position 10 still
    // belongs to the run from 8, while 12 would begin a new block and gives an empty one with
    // offset 0.
    ZubSmartPtr<ZubTextEnumerator> e(new ZubByteStreamTextEnumerator(&stream, 4));
    EXPECT_EQ(e->get_length(), 10u);
    EXPECT_EQ(e->get_encoding(), ZubEnc::raw_bytes);
    EXPECT_TRUE(e->is_aligning());
    EXPECT_EQ(e->get_approximate_block_factor(), 4u);
    for (const Case& c : cases)
    {
        ZubDescStr block;
        std::uint32_t offset = 99;
        e->get_block_containing_position(c.position, block, offset);
        EXPECT_EQ(bytes_of(block), c.block) << c.position;
        EXPECT_EQ(block.get_encoding(), ZubEnc::raw_bytes);
        EXPECT_EQ(offset, c.offset) << c.position;
    }
    // Joins three blocks: "cd", "efgh" and "i".
    EXPECT_EQ(bytes_of(e->get_text(2, 9)), "cdefghi");
}

TEST(ZubByteStreamTextEnumerator, Failures)
{
    // No stream.
    ZubSmartPtr<ZubTextEnumerator> none(new ZubByteStreamTextEnumerator());
    EXPECT_EQ(thrown_by([&] { none->get_text(0, 10); }).code, 1003);
    EXPECT_EQ(thrown_by([&] { none->get_length(); }).code, 1003);

    // A stream whose descriptor fails while reading: that error with its description.
    MemoryDesc desc("abcdefghij");
    desc.fail_code = 1064;
    ZubByteStream stream(&desc, false);
    ZubSmartPtr<ZubTextEnumerator> e(new ZubByteStreamTextEnumerator(&stream, 4));
    // The error takes the whole way up: the descriptor's Read returns it, the stream records it,
    // and the enumerator throws it with the same code and message.
    const vindle_test::Thrown t = thrown_by([&] { e->get_text(0, 4); });
    EXPECT_EQ(t.code, 1064);
    EXPECT_EQ(t.message, "memory descriptor refused");
    EXPECT_EQ(stream.get_error().code(), 1064);
    // The recorded error stays: later reads raise it again.
    EXPECT_EQ(thrown_by([&] { e->get_text(4, 8); }).code, 1064);
}

TEST(ZubIODescTextEnumerator, Blocks)
{
    struct Case
    {
        std::uint64_t position;
        std::string block;
        std::uint32_t offset;
    };
    // 40 bytes in blocks of 16, delivered at most 5 bytes per Read.
    const std::string text = letters(40);
    const Case cases[] = {
        {0, text.substr(0, 16), 0},
        {20, text.substr(16, 16), 4},
        {39, text.substr(32), 7},
    };
    MemoryDesc desc(text);
    ZubSmartPtr<ZubTextEnumerator> e(new ZubIODescTextEnumerator(&desc, 16));
    EXPECT_EQ(e->get_length(), 40u);
    // Taken before the first block is read, so it shows that one get_length causes one Length call
    // and says nothing about the reads that follow.
    EXPECT_EQ(desc.length_calls, 1);
    EXPECT_TRUE(e->is_aligning());
    EXPECT_EQ(e->get_encoding(), ZubEnc::raw_bytes);
    for (const Case& c : cases)
    {
        ZubDescStr block;
        std::uint32_t offset = 99;
        e->get_block_containing_position(c.position, block, offset);
        // Full blocks of 16 are expected although the descriptor hands out 5 bytes at most, so the
        // enumerator must go on reading until the block is full or the data ends.
        EXPECT_EQ(bytes_of(block), c.block) << c.position;
        EXPECT_EQ(offset, c.offset) << c.position;
    }
    EXPECT_EQ(ZubIODescTextEnumerator().get_approximate_block_factor(), 0x4000u);
}

TEST(ZubIODescTextEnumerator, Failures)
{
    ZubSmartPtr<ZubTextEnumerator> none(new ZubIODescTextEnumerator());
    EXPECT_EQ(thrown_by([&] { none->get_text(0, 10); }).code, 1003);
    EXPECT_EQ(thrown_by([&] { none->get_length(); }).code, 1003);

    MemoryDesc desc("abcdefghij");
    desc.fail_code = 1079;
    ZubSmartPtr<ZubTextEnumerator> e(new ZubIODescTextEnumerator(&desc, 4));
    // No stream stands between here: the error returned by the descriptor's Read is thrown with
    // its code and message intact.
    const vindle_test::Thrown t = thrown_by([&] { e->get_text(0, 4); });
    EXPECT_EQ(t.code, 1079);
    EXPECT_EQ(t.message, "memory descriptor refused");

    // A descriptor without Length: the length is unknown, not an error.
    struct NoLength : MemoryDesc
    {
        NoLength() : MemoryDesc("abc") {}
        // Goes past MemoryDesc's version to the base class, so the descriptor behaves like one
        // that does not override Length while Seek and Read still work.
        std::uint64_t Length() override { return CZUBIODesc::Length(); }
    } no_length;
    ZubSmartPtr<ZubTextEnumerator> unknown(new ZubIODescTextEnumerator(&no_length, 4));
    EXPECT_EQ(unknown->get_length(), NO_POS);
    // Without a length the end has to be found by reading: 3 of the 4 bytes asked for arrive,
    // nothing follows, and the text ends there.
    EXPECT_EQ(bytes_of(unknown->get_text(0, NO_POS)), "abc");
}

TEST(ZubIODescTextEnumerator, ReadsHoldTheDescriptorSection)
{
    MemoryDesc desc("abcdefghij");
    // Has to be set before the first Read, where the probe runs.
    desc.probe_section = true;
    ZubSmartPtr<ZubTextEnumerator> e(new ZubIODescTextEnumerator(&desc, 4));
    ZubDescStr block;
    std::uint32_t offset = 0;
    e->get_block_containing_position(0, block, offset);
    EXPECT_TRUE(desc.section_seen_held);
    // Released afterwards: this thread and others can take it.
    desc.probe_section = false;
    // The waiting prober may take the section first, so this lock can have to wait for it. The
    // locker is declared after the descriptor and so goes out of scope before the descriptor's
    // destructor joins the prober.
    ZubLocker locker(&desc.get_critical_section());
    EXPECT_LT(locker.lock(-1, 0), 1000);
}

// ---- Text stream -----------------------------------------------------------------------

// `units` UTF-16LE code units: unit i is 0x100 + i % 0x1000 (no surrogates, no CR/LF).
std::string utf16le_units(std::size_t units)
{
    std::string bytes(2 * units, '\0');
    for (std::size_t i = 0; i < units; ++i)
    {
        // Values run from 0x100 to 0x10FF and then repeat. Unit 0x1005 gives 0x105, stored low
        // byte first as 05 01.
        const unsigned v = 0x100 + unsigned(i % 0x1000);
        bytes[2 * i] = char(v & 0xFF);
        bytes[2 * i + 1] = char(v >> 8);
    }
    return bytes;
}

TEST(ZubTextStreamEnumerator, Utf16BlocksOf0x4000Units)
{
    struct Case
    {
        std::uint64_t position;
        std::uint64_t block_start;
        std::uint64_t block_units;
    };
    constexpr std::uint64_t B = 0x4000;
    // Two full blocks and a short one of 100 units, so that the last block's length is tested as
    // well.
    constexpr std::uint64_t units = 2 * B + 100;
    const Case cases[] = {
        {0, 0, B}, {5, 0, B}, {B - 1, 0, B}, {B, B, B}, {B + 7, B, B}, {2 * B + 99, 2 * B, 100},
    };
    const std::string bytes = utf16le_units(units);
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubTextStreamReader reader(&stream, 0, ZubEnc::utf16_le, false);
    // Positions, offsets and the block size are in UTF-16 units, while the stream below counts
    // bytes; the checks multiply by 2 wherever they look into the byte string.
    ZubSmartPtr<ZubTextEnumerator> e(new ZubTextStreamEnumerator(reader, ZubEnc::utf16_le, B));
    EXPECT_FALSE(e->is_aligning());
    EXPECT_EQ(e->get_encoding(), ZubEnc::utf16_le);
    EXPECT_EQ(e->get_length(), units);
    EXPECT_EQ(e->get_approximate_block_factor(), B);
    for (const Case& c : cases)
    {
        ZubDescStr block;
        std::uint32_t offset = 0;
        e->get_block_containing_position(c.position, block, offset);
        // The expected offset is derived from the block's start: position B + 7 gives 7, and B - 1
        // gives 0x3FFF.
        EXPECT_EQ(offset, c.position - c.block_start) << c.position;
        EXPECT_EQ(block.get_length(), c.block_units) << c.position;
        EXPECT_EQ(block.get_byte_length(), 2 * c.block_units) << c.position;
        EXPECT_EQ(block.get_encoding(), ZubEnc::utf16_le);
        EXPECT_EQ(bytes_of(block), bytes.substr(2 * c.block_start, 2 * c.block_units))
            << c.position;
        EXPECT_EQ(e->get_block_start_position(c.position), c.block_start) << c.position;
    }
    // Data straight from the reader: bytes [2·position, 2·(position + count)).
    std::vector<std::uint8_t> buffer(20);
    std::uint32_t read = 0;
    // The request crosses the border at B, with 3 units before it and 7 after, and must still be
    // met in one call. Ten units fill the 20-byte buffer exactly.
    e->get_data_at_position(B - 3, buffer.data(), 10, read);
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 20),
              bytes.substr(2 * (B - 3), 20));
    // The same range as text has to be joined from two blocks, again 10 units of 2 bytes.
    EXPECT_EQ(e->get_text(B - 3, B + 7).get_byte_length(), 20u);
}

TEST(ZubTextStreamEnumerator, Detection)
{
    struct Case
    {
        std::string bytes;
        bool detect;
        EEncoding reader_encoding;
        EEncoding encoding; // argument
        int code;           // thrown
        EEncoding result;
        std::uint64_t length;
    };
    // Built with explicit lengths because of the zero bytes. The mark is 2 of the 6 bytes, so the
    // expected length is 3 units and not 2.
    const std::string bom_utf16 = std::string("\xFF\xFE", 2) + std::string("a\0b\0", 4);
    const Case cases[] = {
        // Unknown and nothing may detect it: 1090.
        {"abc", false, ZubEnc::unknown, ZubEnc::unknown, 1090, 0, 0},
        // A signature decides; positions stay absolute (the mark is unit 0).
        {bom_utf16, true, ZubEnc::unknown, ZubEnc::unknown, 0, ZubEnc::utf16_le, 3},
        // No signature: the guess over the first sample.
        {std::string("a\0b\0", 4), true, ZubEnc::unknown, ZubEnc::unknown, 0, ZubEnc::utf16_le, 2},
        {"caf\xC3\xA9", true, ZubEnc::unknown, ZubEnc::unknown, 0, ZubEnc::utf8, 5},
        // An explicit encoding leaves the reader's as the caller set it.
        {bom_utf16, true, ZubEnc::utf16_be, ZubEnc::utf16_be, 0, ZubEnc::utf16_be, 3},
        {"abc", false, ZubEnc::windows_1252, ZubEnc::unknown, 0, ZubEnc::windows_1252, 3},
        // A reader without encoding takes an explicit one.
        {std::string("a\0b\0", 4), true, ZubEnc::unknown, ZubEnc::utf16_le, 0, ZubEnc::utf16_le, 2},
    };
    for (const Case& c : cases)
    {
        ZubByteStream stream;
        stream.attach_memory(c.bytes.data(), c.bytes.size());
        ZubTextStreamReader reader(&stream, 0, c.reader_encoding, c.detect);
        ZubSmartPtr<ZubTextEnumerator> e;
        // The constructor itself does the detection, so it has to run inside the lambda. When it
        // throws, the assignment does not happen and e stays empty.
        const vindle_test::Thrown t =
            thrown_by([&] { e = new ZubTextStreamEnumerator(reader, c.encoding, 0x4000); });
        EXPECT_EQ(t.code, c.code) << vindle_test::hex_of(c.bytes);
        if (c.code != 0)
        {
            EXPECT_EQ(t.message, "The data format was not recognized");
            // There is no enumerator to look at after a throw.
            continue;
        }
        // An assertion that stops the test, because the next lines dereference the pointer.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->get_encoding(), c.result) << vindle_test::hex_of(c.bytes);
        EXPECT_EQ(e->get_length(), c.length) << vindle_test::hex_of(c.bytes);
        // The sample was read and the position restored: the text starts at unit 0.
        EXPECT_EQ(bytes_of(e->get_text(0, NO_POS)), c.bytes) << vindle_test::hex_of(c.bytes);
    }
    // The caller's reader is not moved by the enumerator.
    const std::string bytes = "hello";
    ZubByteStream stream;
    stream.attach_memory(bytes.data(), bytes.size());
    ZubTextStreamReader reader(&stream, 0, ZubEnc::unknown, true);
    ZubSmartPtr<ZubTextEnumerator> e(new ZubTextStreamEnumerator(reader, ZubEnc::unknown, 0x4000));
    // Reading moves a position and detection settles an encoding. The two checks below show that
    // neither is written back to the reader passed in, so a caller can go on using it from where
    // it stood.
    EXPECT_EQ(bytes_of(e->get_text(1, 4)), "ell");
    EXPECT_EQ(reader.get_position(), 0u);
    EXPECT_EQ(reader.get_encoding(), ZubEnc::unknown);
}

TEST(ZubTextStreamEnumerator, UnknownLength)
{
    // A stream over a descriptor that is not seekable has no length.
    struct Unseekable : MemoryDesc
    {
        Unseekable() : MemoryDesc("abcdef") {}
        // Length is still inherited and would return 6, so the unknown length expected below
        // follows from this answer alone.
        bool IsSeekable() const override { return false; }
    } desc;
    ZubByteStream stream(&desc, false);
    ZubTextStreamReader reader(&stream, 0, ZubEnc::windows_1252, false);
    ZubSmartPtr<ZubTextEnumerator> e(new ZubTextStreamEnumerator(reader, ZubEnc::windows_1252, 4));
    EXPECT_EQ(e->get_length(), NO_POS);
}

} // namespace
