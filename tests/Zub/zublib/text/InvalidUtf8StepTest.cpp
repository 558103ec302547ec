// The checked forward step over hostile UTF-8 (and UTF-16) as every walker of chunked
// text sees it: a lead byte whose trail bytes are not all continuation bytes is an invalid
// one-unit character, a character cut by a chunk's end never makes a step leave the
// chunk, and whole and chunked answers agree. Each row is an input found by fuzzing.
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingXmlAlgorithm.h"
#include "Zub/zublib/text/ZubCPIterators.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubRegularExpression.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublib/text/ZubTextAutoAlignEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
using vindle_test::hex_of;
using vindle_test::raw;

struct Item
{
    std::uint64_t start;
    std::uint64_t end;
    int type;
    bool operator==(const Item& o) const
    {
        return start == o.start && end == o.end && type == o.type;
    }
};

std::ostream& operator<<(std::ostream& out, const Item& item)
{
    return out << "[" << item.start << "," << item.end << ")" << item.type;
}

// Items of `bytes` fed to a fresh copy of `breaker` in chunks cut at `cuts` (ascending
// byte offsets inside the text).
std::vector<Item> items_in_chunks(const ZubTextBreaking::Algorithm& prototype,
                                  const std::string& bytes, const std::vector<std::size_t>& cuts,
                                  EEncoding encoding = ZubEnc::utf8)
{
    ZubSmartPtr<ZubTextBreaking::Algorithm> breaker = prototype.clone();
    breaker->reset(0);
    std::vector<Item> items;
    std::size_t from = 0;
    auto drain = [&](int until)
    {
        for (int guard = 0; guard < 10000; ++guard)
        {
            std::uint64_t start = 0;
            std::uint64_t end = 0;
            std::uint8_t type = 0;
            const int code = breaker->get_next_item(start, end, type);
            if (code == until)
                return;
            EXPECT_EQ(code, 0);
            if (code != 0)
                return;
            items.push_back({start, end, type});
        }
        ADD_FAILURE() << "the breaker does not end";
    };
    std::vector<std::size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (std::size_t end : ends)
    {
        breaker->continue_with_chunk(raw(bytes.substr(from, end - from), encoding));
        drain(1039);
        from = end;
    }
    breaker->add_end();
    drain(1);
    return items;
}

std::vector<Item> items_whole(const ZubTextBreaking::Algorithm& prototype,
                              const std::string& bytes)
{
    return items_in_chunks(prototype, bytes, {});
}

TEST(InvalidUtf8StepTest, LineBreakerSeesLineEndsAfterAnInvalidLeadByte)
{
    // E0 claims two trail bytes; the CRs after it are line ends, not its trail.
    const ZubTextBreaking::LineAlgorithm lines;
    struct Case
    {
        std::string bytes;
        std::vector<Item> expected;
    };
    const Case cases[] = {
        {"\xE0\r\r", {{0, 2, 0}, {2, 3, 0}, {3, 3, 0}}},
        {"\xF4\n", {{0, 2, 0}, {2, 2, 0}}},
        {"\xF3\x80\r\n", {{0, 4, 0}, {4, 4, 0}}},
        {"a\xC3", {{0, 2, 0}}}, // a lead byte cut by the end of the text
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hex_of(c.bytes));
        EXPECT_EQ(items_whole(lines, c.bytes), c.expected);
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
            EXPECT_EQ(items_in_chunks(lines, c.bytes, {cut}), c.expected) << "cut " << cut;
    }
}

TEST(InvalidUtf8StepTest, XmlBreakerGivesTheSameItemsWholeAndChunked)
{
    const ZubTextBreaking::XmlAlgorithm xml;
    const std::string inputs[] = {
        std::string("\xF3\x00\x90<", 4),
        std::string("\xF3\x00\x90<a>\xE2<b>", 10),
        "\xF0\x9F\x98<x>\xC3",
    };
    for (const std::string& bytes : inputs)
    {
        SCOPED_TRACE(hex_of(bytes));
        const std::vector<Item> whole = items_whole(xml, bytes);
        // The "<" after the invalid lead byte starts an item of its own.
        bool seen = false;
        for (const Item& item : whole)
            seen = seen || item.start == bytes.find('<');
        EXPECT_TRUE(seen);
        for (std::size_t cut = 1; cut < bytes.size(); ++cut)
        {
            // A cut inside a valid character reads it as invalid units on both sides;
            // only cuts between characters of the whole text must give the same items.
            const std::vector<Item> chunked = items_in_chunks(xml, bytes, {cut});
            if ((static_cast<unsigned char>(bytes[cut]) & 0xC0) != 0x80)
            {
                EXPECT_EQ(chunked, whole) << "cut " << cut;
            }
        }
    }
}

TEST(InvalidUtf8StepTest, TextArrayIteratorStaysInsideItsChunks)
{
    struct Case
    {
        std::vector<std::string> chunks;
        std::vector<std::uint32_t> expected; // code points met from start to end
    };
    const std::uint32_t X = ZUB_INVALID_CP;
    const Case cases[] = {
        // é cut between two chunks: invalid at the cut, the trail byte stands alone.
        {{"aaaaaaa\xC3", "\xA9"}, {'a', 'a', 'a', 'a', 'a', 'a', 'a', X, 0xA9}},
        // A chunk ending with a truncated lead byte, and a lone FF.
        {{"ab\xE2\x82"}, {'a', 'b', X, 0x82}},
        {{"\xFF"}, {X}},
        {{"\xF0", "", "\x9F\x98"}, {X, 0x9F, 0x98}},
        {{"\xE0\r\r"}, {X, '\r', '\r'}},
    };
    for (const Case& c : cases)
    {
        ZubTextArray array;
        for (const std::string& chunk : c.chunks)
            ASSERT_EQ(array.add_chunk(raw(chunk)).code(), 0);
        ASSERT_EQ(array.rebreak().code(), 0);
        ZubTextArray::TextIterator it(array, 0, array.get_length());
        std::vector<std::uint32_t> met;
        for (std::size_t guard = 0; !it.is_end() && guard < 64; ++guard)
        {
            met.push_back(*it);
            ++it;
        }
        EXPECT_TRUE(it.is_end());
        EXPECT_EQ(met, c.expected) << hex_of(c.chunks[0]);
    }

    // Any bytes in any chunking: the walk ends within one step per unit, and a range end
    // inside a character stops the walk there.
    std::mt19937 random(26);
    for (int round = 0; round < 300; ++round)
    {
        ZubTextArray array;
        std::string all;
        const int chunk_count = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < chunk_count; ++i)
        {
            std::string chunk(random() % 7, '\0');
            for (char& b : chunk)
                b = static_cast<char>(random() % 4 == 0 ? '\r' : 0x80 + random() % 0x80);
            all += chunk;
            ASSERT_EQ(array.add_chunk(raw(chunk)).code(), 0);
        }
        ASSERT_EQ(array.rebreak().code(), 0);
        const std::uint64_t length = array.get_length();
        for (std::uint64_t start = 0; start <= length; ++start)
        {
            const std::uint64_t end = start + random() % (length - start + 1);
            ZubTextArray::TextIterator it(array, start, end);
            std::uint64_t steps = 0;
            while (!it.is_end() && steps <= length)
            {
                *it;
                ++it;
                ++steps;
            }
            ASSERT_TRUE(it.is_end()) << hex_of(all) << " [" << start << "," << end << ")";
            EXPECT_EQ(it.get_position(), end);
        }
    }
}

TEST(InvalidUtf8StepTest, RegexFindsWhatFollowsAnInvalidLeadByteWholeAndAligned)
{
    const std::string bytes("\xFF&\x01\x00" "a\xB0:\xFF\x07\x03&", 11);
    Zub::RegularExpression re;
    ASSERT_EQ(re.compile(raw("&")).code(), 0);
    const ZubDescStr text = raw(bytes);

    Zub::RegularExpression::Ranges ranges;
    ASSERT_TRUE(re.search(text, &ranges));
    ASSERT_EQ(ranges.nb_elem(), 1u);
    EXPECT_EQ(ranges[0].start, 1u);

    // Every match through an aligning enumerator with 9-unit blocks, as in the whole text.
    for (std::uint32_t block : {9u, 10u, 16u})
    {
        SCOPED_TRACE(block);
        ZubSmartPtr<ZubTextEnumerator> aligned(new ZubTextAutoAlignEnumerator(
            new ZubDescStrTextEnumerator(text), ZubEnc::unknown, block));
        ZubTextEnumerator::IterationContext context(aligned.pointer(), 4);
        std::vector<std::uint64_t> found;
        std::uint64_t from = 0;
        while (from < bytes.size())
        {
            ZubTextEnumerator::Iterator begin;
            ZubTextEnumerator::Iterator end;
            context.get_buffer(from, begin);
            context.get_buffer(bytes.size(), end);
            if (!re.search(begin, end, &ranges))
                break;
            found.push_back(ranges[0].start);
            from = ranges[0].start + 1;
        }
        EXPECT_EQ(found, (std::vector<std::uint64_t>{1, 10}));
    }
}

TEST(InvalidUtf8StepTest, StepAndDecodeNeverPassTheAvailableBytes)
{
    // inc_within / at_within over every short byte string of interesting bytes.
    const std::uint8_t alphabet[] = {0x00, 0x0D, 0x41, 0x80, 0xBF, 0xC3, 0xE2, 0xF0, 0xFF};
    const IZubCPIteratorBase& utf8 = ZubUTF8Iterator::instance;
    std::uint8_t buffer[4];
    for (std::uint32_t n = 1; n <= 4; ++n)
    {
        std::uint32_t combos = 1;
        for (std::uint32_t i = 0; i < n; ++i)
            combos *= sizeof alphabet;
        for (std::uint32_t k = 0; k < combos; ++k)
        {
            std::uint32_t v = k;
            for (std::uint32_t i = 0; i < n; ++i, v /= sizeof alphabet)
                buffer[i] = alphabet[v % sizeof alphabet];
            std::uint32_t length = 0;
            const std::uint32_t code_point = utf8.at_within(buffer, n, length);
            ASSERT_GE(length, 1u);
            ASSERT_LE(length, n);
            // A multi-byte step only over a lead byte and its continuation bytes.
            for (std::uint32_t i = 1; i < length; ++i)
                ASSERT_EQ(buffer[i] & 0xC0, 0x80);
            if (length == 1 && buffer[0] >= 0xC0)
            {
                EXPECT_EQ(code_point, ZUB_INVALID_CP);
            }
        }
    }
    // UTF-16: a high surrogate before a non-surrogate is one unit; a cut unit is what is left.
    const std::uint8_t units[] = {0x3D, 0xD8, 0x0D, 0x00};
    std::uint32_t length = 0;
    EXPECT_EQ(ZubUTF16Iterator::little_endian.at_within(units, 4, length), ZUB_INVALID_CP);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(ZubUTF16Iterator::little_endian.at_within(units, 1, length), ZUB_INVALID_CP);
    EXPECT_EQ(length, 1u);
}
} // namespace
