// Whole-text filtering: the identity short cut, the end-of-file flush, both ways of
// collecting pieces, the result's encoding and filter failures.
#include "Zub/zublib/core/ZubAmendedStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextComparisonFilter.h"
#include "Zub/zublib/diff/ZubTextFilterWholeText.h"
#include "tests/support/ZubTestText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace
{

using vindle_test::utf8;
using vindle_test::utf8_of;

// Takes over its input and gives one piece per character; at the end of file it gives
// `flush` (when not empty) before answering 1. Pieces alternate between UTF-8 and UTF-16
// with `mixed`; `fail_at` makes the packet of that index answer `fail_code` instead.
class CharPieceFilter : public ZubTextFilter
{
public:
    bool identity = false;
    bool mixed = false;
    std::string flush;
    int fail_at = -1;
    int fail_code = 0;
    // Counts calls of get_next_packet, also those that answer 1039, 1 or a failure, so it is not
    // the number of pieces.
    int packets = 0;
    int ends = 0;

    void apply_restart_state(std::uint64_t position, const SRestartState&) override
    {
        reset_filtering_state(position);
    }
    bool is_identity() const override { return identity; }
    // Clears the text and both end flags but leaves packets and ends alone, so these count over
    // the whole life of the object.
    void reset_filtering_state(std::uint64_t) override
    {
        m_input = ZubDescStr();
        m_end = false;
        m_flushed = false;
    }
    int get_next_packet(ZubDescStr& output, ZubDescStr& input, std::uint64_t*, std::uint64_t*,
                        bool*, bool*, bool*) override
    {
        // The index compared is the one before the increment: fail_at 0 fails the first call, 3
        // the fourth, and -1 matches none because the count starts at 0. Below this line packets
        // is already one higher.
        if (packets++ == fail_at)
            return ZubError(fail_code, "scripted failure").code();
        if (!input.is_empty())
        {
            // What is left of earlier input stays in front of the new packet. Emptying input tells
            // the caller that the packet is used up.
            m_input = m_input.is_empty() ? input : m_input + input;
            input = ZubDescStr();
        }
        // Reached only when all held characters are out: 1039 asks for more input until the end of
        // file is set, then the flush goes out once, then 1.
        if (m_input.is_empty())
        {
            if (!m_end)
                return 1039;
            if (m_flushed || flush.empty())
                return 1;
            // Without this mark each further call would give the flush again and the caller would
            // never get its 1.
            m_flushed = true;
            output = utf8(flush);
            return 0;
        }
        // The cut is one whole character measured in units, so a two-byte UTF-8 letter moves it by
        // 2 and is not split.
        ZubDescStr::Iterator it(m_input);
        ++it;
        const std::uint64_t units = it.get_unit_position();
        output.assign_left(m_input, units);
        // The first call sees packets at 1, so the odd calls give UTF-16 and the even ones keep
        // the input's encoding.
        if (mixed && packets % 2 == 1)
            output = output.converted(ZubEnc::utf16_le, true);
        // Output has to be taken first, as this drops the same units from the front of m_input.
        m_input.assign_from(m_input, units);
        return 0;
    }
    void set_end_of_file() override
    {
        ++ends;
        m_end = true;
    }

private:
    ZubDescStr m_input;
    bool m_end = false;
    bool m_flushed = false;
};

TEST(WholeTextFilteringTest, IdentityAndEmptyText)
{
    CharPieceFilter identity;
    identity.identity = true;
    const ZubDescStr text = utf8("some text");
    const ZubDescStr result = ZubTextFilter::filter_whole_text(identity, text);
    // The same data pointer, not just equal text: the identity short cut hands back the input's
    // own buffer and asks for no packet.
    EXPECT_EQ(result.get_data(), text.get_data());
    EXPECT_EQ(identity.packets, 0);

    CharPieceFilter flushing;
    flushing.flush = "tail";
    // An empty text must still reach set_end_of_file, once, or the tail held back by the filter
    // would be lost.
    EXPECT_EQ(utf8_of(ZubTextFilter::filter_whole_text(flushing, utf8(""))), "tail");
    EXPECT_EQ(flushing.ends, 1);
    CharPieceFilter quiet;
    const ZubDescStr empty = ZubTextFilter::filter_whole_text(quiet, utf8(""), 2);
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(quiet.ends, 1);
}

TEST(WholeTextFilteringTest, CollectorMergesEveryGroupOfPieces)
{
    ZubTextFilter::PieceCollector collector(1, -1);
    std::string expected;
    for (int i = 0; i < 2500; ++i)
    {
        const std::string piece(1, char('a' + i % 26));
        collector.add(utf8(piece));
        expected += piece;
        ASSERT_LE(collector.pieces_after_merge(), 1000u) << "after piece " << i;
        ASSERT_LE(collector.string_count(), 2u + 1000u) << "after piece " << i;
    }
    // Pieces 1001 and 2002 each complete a group, which takes the count back to 0; the last 498
    // remain. The string count is two higher, 500.
    EXPECT_EQ(collector.pieces_after_merge(), 2500u - 2 * 1001u);
    EXPECT_EQ(collector.string_count(), 2u + 2500u - 2 * 1001u);
    EXPECT_EQ(utf8_of(collector.result(ZubEnc::utf8)), expected);

    // Both modes through a filter of one piece per character, with a flushed tail.
    std::string text;
    // Every seventh character takes two bytes, 358 of the 2500, so unit counts and character
    // counts differ and a mix-up would garble the text.
    for (int i = 0; i < 2500; ++i)
        text += i % 7 == 0 ? "\xC3\xA9" : std::string(1, char('a' + i % 26));
    for (int mode : {1, 2})
        for (std::int64_t group : {std::int64_t(-1), std::int64_t(3)})
        {
            // A group of 3 merges all along the text, while -1 gives the collector's own group
            // size, which this text also exceeds.
            CharPieceFilter filter;
            filter.flush = "!";
            EXPECT_EQ(utf8_of(ZubTextFilter::filter_whole_text(filter, utf8(text), mode, group)),
                      text + "!")
                << "mode " << mode << " group " << group;
        }
}

TEST(WholeTextFilteringTest, ResultTakesTheFirstPiecesEncoding)
{
    // Pieces alternate UTF-16 (first) and UTF-8: the result is UTF-16 in both modes, the
    // UTF-8 pieces converted.
    for (int mode : {1, 2})
    {
        CharPieceFilter filter;
        filter.mixed = true;
        // The literal is split because a hex escape takes in all hex digits that follow it, and c
        // and d are such digits.
        const ZubDescStr result = ZubTextFilter::filter_whole_text(filter,
                                                                   utf8("ab\xC3\xA9"
                                                                        "cd"),
                                                                   mode);
        EXPECT_EQ(result.get_encoding(), ZubEnc::utf16_le) << "mode " << mode;
        EXPECT_EQ(utf8_of(result), "ab\xC3\xA9"
                                   "cd")
            << "mode " << mode;
    }
}

TEST(WholeTextFilteringTest, FilterFailureIsRaisedWithItsDescription)
{
    // 0 fails before there is any piece, 3 once earlier calls have given some; both must raise the
    // error and not return a partial text.
    for (int fail_at : {0, 3})
    {
        CharPieceFilter filter;
        filter.fail_at = fail_at;
        filter.fail_code = 1080;
        const vindle_test::Thrown thrown = vindle_test::thrown_by(
            [&] { ZubTextFilter::filter_whole_text(filter, utf8("abcdef")); });
        EXPECT_EQ(thrown.code, 1080);
        // get_next_packet returns only the number, so this text has to come from the ZubError
        // built inside the filter.
        EXPECT_EQ(thrown.message, "scripted failure");
    }
}

TEST(WholeTextFilteringTest, ComparisonFilterGivesItsAmendedText)
{
    ZubLCSTextInput::SOptions options;
    options.match_whitespaces_in_middle = false;
    options.match_whitespaces_at_end = false;
    options.match_case = false;
    // One filter serves all four texts, so the end of file set for one must not leak into the
    // next.
    ZubTextComparisonFilter filter(options);
    // The first text becomes "a b", "c" and "  d e" joined by LF: the leading run is kept, inner
    // runs shrink to one blank, trailing ones go.
    for (const char* text : {"A  b\r\nc \t\n  D   e  ", "", "x\r", "  \n"})
    {
        ZubAmendedStr amended(utf8(text));
        ZubSmartPtr<ZubTextFilter::SAmendingState> state;
        ASSERT_EQ(filter.filter(amended, state), 0);
        EXPECT_EQ(utf8_of(ZubTextFilter::filter_whole_text(filter, utf8(text))),
                  utf8_of(amended.materialise()))
            << text;
    }
}

} // namespace
