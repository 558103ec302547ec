// ZubTextEnumerator::IterationContext and ZubTextEnumerator::Iterator: the buffer cache
// (growth past the maximum, least-recently-used reuse, failed loads), walking code points
// both ways across block edges in UTF-8, UTF-16, UTF-32 and single-byte texts, the end
// position, find_any_of, an invalid sequence met backwards, and the common prefix and
// suffix counts with progress and cancellation.
#include "Zub/zublib/text/ZubTextEnumeratorIterator.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"
#include "Zub/zublib/text/ZubTextAutoAlignEnumerator.h"
#include "tests/Zub/zublib/text/TextEnumeratorTestSupport.h"
#include "tests/support/ErrorCodeOf.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{
using Context = ZubTextEnumerator::IterationContext;
using Iterator = ZubTextEnumerator::Iterator;
using vindle_test::BytesEnumerator;
using vindle_test::encode;

using vindle_test::error_code_of;

// The returned iterator pins its buffer for as long as it lives. A call whose result is dropped
// therefore loads the block and leaves it idle at the end of the statement, which the buffer tests
// rely on.
Iterator at(Context& context, std::uint64_t position, bool before = false)
{
    Iterator it;
    context.get_buffer(position, it, before);
    return it;
}

// The unit at position p is 'a' + p % 26, so expected characters can be computed from positions
// alone. `factor` is the block length, and the final `true` marks the source as aligning, so the
// blocks and read counts seen by the context are those of the source itself.
ZubSmartPtr<BytesEnumerator> single_byte_text(std::uint32_t length, std::uint32_t factor)
{
    std::string bytes;
    for (std::uint32_t i = 0; i < length; ++i)
        bytes += char('a' + i % 26);
    return ZubSmartPtr<BytesEnumerator>(
        new BytesEnumerator(bytes, ZubEnc::windows_1252, factor, true));
}

TEST(ZubTextEnumeratorIteratorTest, IteratorTraitsSuitTheRegexEngine)
{
    static_assert(std::is_same_v<std::iterator_traits<Iterator>::value_type, wchar_t>);
    static_assert(std::is_same_v<std::iterator_traits<Iterator>::iterator_category,
                                 std::bidirectional_iterator_tag>);
    static_assert(std::is_default_constructible_v<Iterator>);
    static_assert(std::is_copy_constructible_v<Iterator> && std::is_copy_assignable_v<Iterator>);
    // Iterators that were never placed are equal to each other and have no position.
    EXPECT_TRUE(Iterator() == Iterator());
    EXPECT_EQ(Iterator().get_position(), ZUB_TEXT_NO_POSITION);
}

TEST(ZubTextEnumeratorIteratorTest, BuffersGrowWhilePinnedAndIdleOnesAreReusedLeastRecentFirst)
{
    auto text = single_byte_text(1000, 100);
    // The second argument is the buffer maximum. It is a soft limit: pinned buffers are not taken
    // away to keep to it.
    Context context(text.pointer(), 4);
    {
        // Holding the iterators keeps all five buffers pinned, so the fifth load has no idle
        // buffer to reuse and the count goes to 5, past the maximum of 4.
        std::vector<Iterator> pinned;
        for (std::uint64_t block = 0; block < 5; ++block)
            pinned.push_back(at(context, block * 100 + 5));
        EXPECT_EQ(context.get_buffer_count(), 5u);
        EXPECT_EQ(text->reads, 5);
        // Standing in a held block reads nothing.
        EXPECT_EQ(*at(context, 250), L'a' + 250 % 26);
        EXPECT_EQ(text->reads, 5);
    }
    // The sixth block takes the least recently used buffer (block 0's).
    Iterator sixth = at(context, 555);
    EXPECT_EQ(context.get_buffer_count(), 5u);
    EXPECT_EQ(text->reads, 6);
    at(context, 450); // still held
    EXPECT_EQ(text->reads, 6);
    // This load evicts another idle buffer, so the number of reads rises but the number of buffers
    // does not.
    at(context, 50); // was reused: read again
    EXPECT_EQ(text->reads, 7);
    EXPECT_EQ(context.get_buffer_count(), 5u);

    context.release_idle_buffers();
    EXPECT_EQ(context.get_buffer_count(), 1u); // the sixth iterator's
}

TEST(ZubTextEnumeratorIteratorTest, StepsCrossBlockEdgesBothWays)
{
    auto text = single_byte_text(300, 100);
    Context context(text.pointer(), 4);
    // Position 100 is the first unit of block 1, so the step back has to move into block 0 and the
    // step forward has to return.
    Iterator it = at(context, 100);
    --it;
    EXPECT_EQ(it.get_position(), 99u);
    EXPECT_EQ(*it, L'a' + 99 % 26);
    ++it;
    EXPECT_EQ(it.get_position(), 100u);
    EXPECT_EQ(*it, L'a' + 100 % 26);
    // Placed with `before` at an edge: stands at the end of the earlier block.
    Iterator end_of_first = at(context, 200, true);
    EXPECT_EQ(end_of_first.get_position(), 200u);
    // Although it was placed at the end of block 1, where no character is left, reading gives the
    // first character of block 2: 200 % 26 is 18, an 's'.
    EXPECT_EQ(*end_of_first, L'a' + 200 % 26);
    EXPECT_TRUE(end_of_first == at(context, 200));
    --end_of_first;
    EXPECT_EQ(end_of_first.get_position(), 199u);
}

TEST(ZubTextEnumeratorIteratorTest, EndPositionAndFindAnyOf)
{
    auto text = single_byte_text(250, 100); // "abc...": 'z' at 25, 51, ...
    Context context(text.pointer(), 4);
    EXPECT_EQ(context.get_end_position(), 250u);

    Iterator end = at(context, 250);
    EXPECT_EQ(end.get_position(), 250u);
    // The end position still has a code page table, and reading there gives a null character
    // instead of an error.
    EXPECT_EQ(end.get_table(), ZubMbcsTool::get_table(ZubEnc::windows_1252));
    EXPECT_EQ(*end, L'\0');
    EXPECT_EQ(error_code_of([&] { ++end; }), 1005);
    // The failed step leaves the iterator where it was, so it can still step back.
    EXPECT_EQ(end.get_position(), 250u);
    --end;
    EXPECT_EQ(end.get_position(), 249u);

    // '!' does not occur in the text, so the matches are the 'z' at 25, 51 and so on. The first
    // argument of find_any_of selects the backward direction.
    const std::uint32_t wanted[] = {'z', '!'};
    Iterator it = at(context, 30);
    EXPECT_TRUE(it.find_any_of(false, wanted, 2));
    EXPECT_EQ(it.get_position(), 51u);
    EXPECT_TRUE(it.find_any_of(false, wanted, 2)); // tests before stepping
    EXPECT_EQ(it.get_position(), 51u);
    // Standing on the 'z' at 51, a backward search steps away first and so finds the one at 25,
    // not the same one again.
    EXPECT_TRUE(it.find_any_of(true, wanted, 2)); // steps before testing
    EXPECT_EQ(it.get_position(), 25u);
    EXPECT_FALSE(it.find_any_of(true, wanted, 2));
    // A failed backward search ends at the start of the text, from which a further step back
    // raises 1005.
    EXPECT_EQ(it.get_position(), 0u);
    EXPECT_EQ(error_code_of([&] { --it; }), 1005);

    const std::uint32_t none[] = {'!'};
    Iterator from_end = at(context, 240);
    EXPECT_FALSE(from_end.find_any_of(false, none, 1));
    // A failed forward search ends at the end position. Repeating it there returns false again and
    // raises nothing.
    EXPECT_TRUE(from_end == at(context, 250));
    EXPECT_FALSE(from_end.find_any_of(false, none, 1));
}

TEST(ZubTextEnumeratorIteratorTest, FailedLoadRemovesItsBuffer)
{
    auto text = single_byte_text(500, 100);
    Context context(text.pointer(), 4);
    Iterator held = at(context, 10);
    // Position 320 is in block 3, which starts exactly at 300, so its load fails while block 0
    // stays loaded.
    text->fail_from = 300;
    Iterator it;
    EXPECT_EQ(error_code_of([&] { context.get_buffer(320, it); }), 1090);
    // Only the buffer of `held` is left; the one added for the failed load is gone, and `it` was
    // not placed.
    EXPECT_EQ(context.get_buffer_count(), 1u);
    EXPECT_EQ(it.get_position(), ZUB_TEXT_NO_POSITION);
    // At the maximum, a reused idle buffer is removed as well.
    text->fail_from = ZUB_TEXT_NO_POSITION;
    // Loads blocks 1 and 2 and leaves them idle, since the iterators are dropped at once. The two
    // pins below then take hold of these same buffers.
    for (std::uint64_t p : {110, 210})
        at(context, p);
    Iterator pin = at(context, 250);
    Iterator pin2 = at(context, 150);
    text->fail_from = 400;
    EXPECT_EQ(context.get_buffer_count(), 3u);
    // Block 3 ends at 399, just below the failing range, so it loads. It becomes the fourth buffer
    // and the only idle one.
    at(context, 310);
    EXPECT_EQ(context.get_buffer_count(), 4u);
    // With four buffers and three of them pinned, loading block 4 has to reuse the buffer of block
    // 3. Its old content is lost by then, so after the failure it is removed and the count drops
    // to 3.
    EXPECT_EQ(error_code_of([&] { context.get_buffer(420, it); }), 1090);
    EXPECT_EQ(context.get_buffer_count(), 3u);
    // Position 10 holds 'k': pinned iterators are not disturbed by the failures.
    EXPECT_EQ(*held, L'k');
}

// Code points chosen so that multi-unit characters fall on many block edges.
std::vector<std::uint32_t> mixed_code_points(std::size_t count, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> cps;
    for (std::size_t i = 0; i < count; ++i)
    {
        switch (rng() % 4)
        {
        case 0:
            cps.push_back(0x20 + rng() % 0x5F);
            break;
        case 1:
            cps.push_back(0xA0 + rng() % 0x700);
            break;
        case 2:
            cps.push_back(0x4E00 + rng() % 0x5000);
            break;
        default:
            cps.push_back(0x10000 + rng() % 0xF0000);
            break;
        }
    }
    return cps;
}

TEST(ZubTextEnumeratorIteratorTest, WalksEveryEncodingForwardAndBackward)
{
    // At about 2.5 bytes each, 30000 code points come to some 75000 UTF-8 units, or five blocks of
    // 0x4000. That is more than the four buffers, so the UTF-8 walk has to reuse some.
    const std::vector<std::uint32_t> unicode = mixed_code_points(30000, 7);
    std::vector<std::uint32_t> bytes_only;
    for (std::uint32_t cp : unicode)
        bytes_only.push_back(cp & 0xFF);
    const std::pair<EEncoding, const std::vector<std::uint32_t>*> cases[] = {
        {ZubEnc::utf8, &unicode},        {ZubEnc::utf16_le, &unicode},
        {ZubEnc::utf16_be, &unicode},    {ZubEnc::utf32_le, &unicode},
        {ZubEnc::utf32_be, &unicode},    {ZubEnc::windows_1252, &bytes_only},
        {ZubEnc::raw_bytes, &bytes_only}};
    for (const auto& [encoding, cps] : cases)
    {
        SCOPED_TRACE(testing::Message() << "encoding " << encoding);
        // Not aligning: the context reads the default wrapper's blocks of 0x4000 units.
        ZubSmartPtr<BytesEnumerator> text(
            new BytesEnumerator(encode(*cps, encoding), encoding, 0x4000, false));
        Context context(text.pointer(), 4);
        Iterator it = at(context, 0);
        // Kept through both walks, so the last block stays pinned while the other buffers are
        // reused.
        const Iterator end = at(context, context.get_end_position());
        std::size_t i = 0;
        for (; !(it == end); ++it, ++i)
        {
            // Stops a walk that yields too many characters before it indexes past the expected
            // values.
            ASSERT_LT(i, cps->size());
            ASSERT_EQ(static_cast<std::uint32_t>(*it), (*cps)[i]) << i;
        }
        EXPECT_EQ(i, cps->size());
        EXPECT_LE(context.get_buffer_count(), 4u);
        // Goes back from the end over the same characters, so both directions must agree on where
        // each one begins.
        while (i > 0)
        {
            --it;
            --i;
            ASSERT_EQ(static_cast<std::uint32_t>(*it), (*cps)[i]) << i;
        }
        EXPECT_EQ(it.get_position(), 0u);
    }
}

TEST(ZubTextEnumeratorIteratorTest, InvalidSequenceRaisesWhenSteppedOverBackwards)
{
    // A stray continuation byte: forwards it is one character, backwards it cannot be
    // joined to a lead byte.
    const std::string bytes = "abc\x80"
                              "def";
    ZubDescStrTextEnumerator text(vindle_test::raw(bytes, ZubEnc::utf8),
                                  ZubDescStrTextEnumerator::on_stack);
    Context context(&text, 4);
    Iterator it = at(context, 0);
    std::vector<std::uint32_t> seen;
    for (const Iterator end = at(context, 7); !(it == end); ++it)
        seen.push_back(static_cast<std::uint32_t>(*it));
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{'a', 'b', 'c', 0x80, 'd', 'e', 'f'}));
    // Position 4 is just after the stray byte. Stepping back meets 0x80 at 3 and then 'c', which
    // is no lead byte, so 1023 is raised.
    Iterator d = at(context, 4);
    EXPECT_EQ(error_code_of([&] { --d; }), 1023);

    // A lone high surrogate before a normal unit in UTF-16.
    const std::string units = encode({'x'}, ZubEnc::utf16_le) + std::string("\x00\xD8", 2) +
                              encode({'y', 'z'}, ZubEnc::utf16_le);
    ZubDescStrTextEnumerator wide(vindle_test::raw(units, ZubEnc::utf16_le),
                                  ZubDescStrTextEnumerator::on_stack);
    Context wide_context(&wide, 4);
    // The units are x, 0xD800, y, z, so the step back from 2 meets a high surrogate with no low
    // one after it.
    Iterator y = at(wide_context, 2);
    EXPECT_EQ(error_code_of([&] { --y; }), 1023);
}

TEST(ZubTextEnumeratorIteratorTest, CutCharacterAtTheEndOfTheTextStaysInsideTheText)
{
    // The last character announces three bytes but the text ends after its lead byte.
    ZubDescStrTextEnumerator text(vindle_test::raw("ab\xE2", ZubEnc::utf8),
                                  ZubDescStrTextEnumerator::on_stack);
    Context context(&text, 4);
    Iterator it = at(context, 2);
    // 0xE2 carries the lead bits 0010, which a three-byte character shifts left by 12: 0x2000.
    EXPECT_EQ(static_cast<std::uint32_t>(*it), 0x2000u); // lead bits only, zeros after
    ++it;
    // The step advances by the one unit present, not by the three announced, which would have gone
    // past the end.
    EXPECT_EQ(it.get_position(), 3u);
    EXPECT_TRUE(it == at(context, 3));
    EXPECT_EQ(error_code_of([&] { ++it; }), 1005);
}

// A lead byte whose next byte, in the next block, is no continuation byte is one invalid
// unit, as in one string; only the end of the text leaves a character cut (found by
// fuzzing the regular expressions, which matched the lead bits as a letter).
TEST(ZubTextEnumeratorIteratorTest, LeadByteAtABlockEdgeReadsAsInOneString)
{
    // 0xCF at 8, 0xF0 at 9, 0xE8 at 12 and 0xE2 at 13 have no continuation byte after them; 0xCF
    // 0x80 at 10 is a valid pair. The literal is split so that 'b' is not read as part of the last
    // escape.
    const std::string bytes = "abcdefgh\xCF\xF0\xCF\x80\xE8\xE2" "bcdefghij";
    auto code_points = [&](ZubTextEnumerator* enumerator)
    {
        // Takes ownership of the enumerator passed in, so callers can hand over a plain `new`.
        ZubSmartPtr<ZubTextEnumerator> text(enumerator);
        Context context(text.pointer(), 4);
        std::vector<std::pair<std::uint64_t, std::uint32_t>> out;
        for (Iterator it = at(context, 0); it.get_position() < bytes.size(); ++it)
            out.emplace_back(it.get_position(), static_cast<std::uint32_t>(*it));
        return out;
    };
    const auto whole = code_points(new BytesEnumerator(bytes, ZubEnc::utf8, 0x4000, false));
    // 23 bytes give 22 characters, since one valid pair takes two. From there on index and
    // position differ by one: index 11 is position 12.
    ASSERT_EQ(whole.size(), 22u);
    EXPECT_EQ(whole[8], (std::pair<std::uint64_t, std::uint32_t>{8, ZUB_INVALID_CP}));
    EXPECT_EQ(whole[10], (std::pair<std::uint64_t, std::uint32_t>{10, 0x3C0}));
    EXPECT_EQ(whole[11], (std::pair<std::uint64_t, std::uint32_t>{12, ZUB_INVALID_CP}));
    // Block edges after each of the lead bytes: the same characters.
    for (std::uint32_t block = 9; block <= 16; ++block)
    {
        SCOPED_TRACE(block);
        EXPECT_EQ(whole, code_points(new ZubTextAutoAlignEnumerator(
                             new BytesEnumerator(bytes, ZubEnc::utf8, 1, false), ZubEnc::utf8, block)));
    }
}

// Keeps every report in order, so tests can compare the whole sequence and not just the last
// value.
struct Progress : Context::ProgressReceiver
{
    void report_progress(std::uint64_t progress) override { reports.push_back(progress); }
    std::vector<std::uint64_t> reports;
};

// Gives a fixed answer and counts how often it was asked. The long-run test shows that false ends
// the count with 1004 and true lets it go on.
struct Breaker : CZUBIODesc::Breaker
{
    explicit Breaker(bool answer) : answer(answer) {}
    bool viod_yield() override
    {
        ++asked;
        return answer;
    }
    bool answer;
    int asked = 0;
};

// Texts are written as UTF-8 and converted, so one literal can be compared with itself in another
// encoding.
ZubSmartPtr<ZubTextEnumerator> text_of(const std::string& utf8, EEncoding encoding = ZubEnc::utf8)
{
    return ZubSmartPtr<ZubTextEnumerator>(
        new ZubDescStrTextEnumerator(vindle_test::utf8(utf8).converted(encoding, true)));
}

TEST(ZubTextEnumeratorIteratorTest, CommonPrefixAndSuffix)
{
    struct Case
    {
        const char* a;
        const char* b;
        // Where the two runs begin. For a suffix these are the positions just after the last
        // characters to compare, and the count goes down from them.
        std::uint64_t start_a, start_b;
        bool suffix;
        std::uint64_t expected;
    };
    // In the pair with starts 1 and 0, the first text has 4 characters left and so bounds the run
    // at 4. In the suffix pair with starts 5 and 3, the second text has 3 characters before its
    // start. A start at the end of one text gives 0.
    const Case cases[] = {
        {"abcx", "abcy", 0, 0, false, 3},    {"xabc", "yabc", 4, 4, true, 3},
        {"hello", "hello", 0, 0, false, 5},  {"aaaaa", "aaaaaaa", 1, 0, false, 4},
        {"aaaaa", "aaaaaaa", 5, 3, true, 3}, {"abc", "xyz", 0, 0, false, 0},
        {"abc", "abc", 3, 0, false, 0},      {"", "abc", 0, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        auto a = text_of(c.a);
        auto b = text_of(c.b);
        Context ca(a.pointer(), 4);
        Context cb(b.pointer(), 4);
        // No case expects 99, so a function that failed to write the count would be noticed, also
        // where 0 is expected.
        std::uint64_t count = 99;
        Progress progress;
        const ZubError result =
            c.suffix
                ? Context::common_suffix_length(ca, cb, c.start_a, c.start_b, count, &progress)
                : Context::common_prefix_length(ca, cb, c.start_a, c.start_b, count, &progress);
        EXPECT_EQ(result.code(), 0);
        EXPECT_EQ(count, c.expected);
        ASSERT_EQ(progress.reports.size(), 1u);
        // Progress is the sum of the distances already covered in both texts: from the start for a
        // prefix, from the end for a suffix. For lengths 5 and 7 with suffix starts 5 and 3 the
        // first report is 12 - 8 = 4.
        const std::uint64_t first =
            c.suffix ? ca.get_end_position() + cb.get_end_position() - (c.start_a + c.start_b)
                     : c.start_a + c.start_b;
        EXPECT_EQ(progress.reports[0], first);
    }

    // Code points compare across encodings; limits bound the runs.
    auto a = text_of("h\xC3\xA9llo w\xF0\x9F\x98\x80rld");
    auto b = text_of("h\xC3\xA9llo w\xF0\x9F\x98\x80rld", ZubEnc::utf16_be);
    Context ca(a.pointer(), 4);
    Context cb(b.pointer(), 4);
    std::uint64_t count = 0;
    EXPECT_EQ(Context::common_prefix_length(ca, cb, 0, 0, count).code(), 0);
    // The count is in code points: the text has 11, though it takes 15 units in UTF-8 and 12 in
    // UTF-16.
    EXPECT_EQ(count, 11u);
    EXPECT_EQ(
        Context::common_suffix_length(ca, cb, ca.get_end_position(), cb.get_end_position(), count)
            .code(),
        0);
    EXPECT_EQ(count, 11u);
    // Limits are positions in units, one for each text. Position 3 is after two characters in
    // UTF-8, where the second takes two bytes, but after three in UTF-16, so the run stops at 2.
    const std::uint64_t ends[] = {3, 3};
    EXPECT_EQ(Context::common_prefix_length(ca, cb, 0, 0, count, nullptr, nullptr, ends).code(), 0);
    EXPECT_EQ(count, 2u);
    // The last three characters take one unit each in both encodings, so both limits allow 3.
    const std::uint64_t lows[] = {ca.get_end_position() - 3, cb.get_end_position() - 3};
    EXPECT_EQ(Context::common_suffix_length(ca, cb, ca.get_end_position(), cb.get_end_position(),
                                            count, nullptr, nullptr, lows)
                  .code(),
              0);
    EXPECT_EQ(count, 3u);
}

TEST(ZubTextEnumeratorIteratorTest, BreakerStopsLongRunsEveryHundredThousand)
{
    const std::string run(250000, 'r');
    auto a = text_of(run);
    auto b = text_of(run);
    Context ca(a.pointer(), 4);
    Context cb(b.pointer(), 4);

    Breaker refuse(false);
    Progress progress;
    // An arbitrary value that must survive: when the breaker stops the run, the count is left as
    // it was.
    std::uint64_t count = 12345;
    EXPECT_EQ(Context::common_prefix_length(ca, cb, 0, 0, count, &progress, &refuse).code(), 1004);
    EXPECT_EQ(refuse.asked, 1);
    EXPECT_EQ(count, 12345u);
    // Just the first report is present, so the breaker is asked before the progress at 100000
    // characters is reported.
    EXPECT_EQ(progress.reports, std::vector<std::uint64_t>{0});

    Breaker refuse_back(false);
    EXPECT_EQ(
        Context::common_suffix_length(ca, cb, 250000, 250000, count, nullptr, &refuse_back).code(),
        1004);
    EXPECT_EQ(refuse_back.asked, 1);
    EXPECT_EQ(count, 12345u);

    Breaker allow(true);
    Progress forward;
    EXPECT_EQ(Context::common_prefix_length(ca, cb, 0, 0, count, &forward, &allow).code(), 0);
    EXPECT_EQ(count, 250000u);
    // Asked after 100000 and after 200000 characters; the run ends at 250000, before a third time.
    EXPECT_EQ(allow.asked, 2);
    // Both texts advance together, so 100000 characters in each make a progress of 200000. The
    // final total of 500000 is not reported.
    EXPECT_EQ(forward.reports, (std::vector<std::uint64_t>{0, 200000, 400000}));

    Progress backward;
    EXPECT_EQ(
        Context::common_suffix_length(ca, cb, 250000, 250000, count, &backward, &allow).code(), 0);
    EXPECT_EQ(count, 250000u);
    // The same numbers as forwards, because a suffix measures its progress from the ends of the
    // texts.
    EXPECT_EQ(backward.reports, (std::vector<std::uint64_t>{0, 200000, 400000}));
}
} // namespace
