// ZubTextComparisonFilter: the line-matching switches applied to a whole string through
// amendments, and to a stream packet by packet.
#include "Zub/zublib/diff/ZubTextComparisonFilter.h"

#include "Zub/zublib/text/IZubCPIteratorBase.h"
#include "Zub/zublib/text/ZubMbcsTable.h"
#include "Zub/zublib/text/ZubUnicode.h"

namespace
{

using EWhitespaceRun = ZubLCSTextInput::EWhitespaceRun;

// Applies the line-matching switches in two separate ways that share the switches, the character
// reader and the run decision of ZubLCSTextInput. For a complete string, one pass gives every unit
// an amendment code and leaves the characters in place. For a stream, input is gathered and pieces
// are cut off its front, at most one per call, so a caller repeats the call with empty input until
// it gets 1039 or 1. Between calls the line state, the held run and the position carry what is
// still undecided. Signalling the end of file settles that remainder, and a reset starts afresh.
constexpr std::uint32_t CR = 13;
constexpr std::uint32_t LF = 10;

// Decodes the characters of a byte range. A character cut by the range's end reads as
// ZUB_INVALID_CP and takes the rest of the range; nothing past the range is read.
struct CharReader
{
    const ZubMbcsTable* table;
    const std::uint8_t* data;
    std::uint32_t end; // bytes

    // The code point at byte `at` (below `end`) and its length in bytes.
    std::uint32_t read(std::uint32_t at, std::uint32_t& length) const
    {
        // The lead byte must lie inside the range before the trail count may be looked up, so the
        // order of the two tests matters: the second one reads at `p`.
        const std::uint32_t left = end - at;
        const std::uint8_t* p = data + at;
        if (table->get_lead_byte_offset() >= left ||
            1 + static_cast<std::uint32_t>(table->get_trail_count_at(p)) > left)
        {
            length = left;
            return ZUB_INVALID_CP;
        }
        length = table->iterator->inc(p);
        // A length of 0 would keep the callers' loops on the same byte forever, and one beyond
        // `left` would carry them past the end, so both become the rest of the range.
        if (length == 0 || length > left)
            length = left;
        return table->iterator->at(p);
    }
};

CharReader reader_of(const ZubDescStr& text)
{
    return {text.get_table(), text.get_data(), static_cast<std::uint32_t>(text.get_byte_length())};
}

int category_of(std::uint32_t code_point)
{
    const int unassigned = kZubCatCn;
    return ZubUnicode::get_general_category(code_point, &unassigned);
}

// Packet classes: white space is category Zs, line ends Zl and Zp.
bool is_packet_space(std::uint32_t code_point)
{
    return category_of(code_point) == kZubCatZs;
}
bool is_packet_line_end(std::uint32_t code_point)
{
    const int category = category_of(code_point);
    return category == kZubCatZl || category == kZubCatZp;
}

} // namespace

void ZubTextComparisonFilter::apply_restart_state(std::uint64_t position,
                                                  const SRestartState& state)
{
    (void)state;
    reset_filtering_state(position);
}

bool ZubTextComparisonFilter::is_identity() const
{
    // `filter` returns early on this result, without registering amendments. `filter_packet` does
    // not ask it: its own shortcut ignores case, because lower-casing can be done on a whole
    // packet at once.
    return m_options.keeps_all_whitespace() && m_options.match_case && m_options.match_line_endings;
}

void ZubTextComparisonFilter::reset_filtering_state(std::uint64_t position)
{
    // The list and `m_pending_run_start` change together: a start of 0 or more means that the list
    // holds at least one piece. The switches and `m_encoding` survive a reset.
    m_pending.Empty();
    m_pending_run_start = -1;
    m_position = position;
    m_line_state = line_start;
    m_end_of_file = false;
    m_unconsumed = ZubDescStr();
}

void ZubTextComparisonFilter::set_end_of_file()
{
    // From here on `filter_packet` stops answering 1039: a held CR or run is decided as if nothing
    // followed, and 1 is returned once all is out. Only `reset_filtering_state` clears the flag.
    m_end_of_file = true;
}

int ZubTextComparisonFilter::get_next_packet(ZubDescStr& output, ZubDescStr& input,
                                             std::uint64_t* start, std::uint64_t* end,
                                             bool* piece_produced, bool* identical,
                                             bool* identical_again)
{
    if (identical)
        *identical = false;
    if (identical_again)
        *identical_again = false;
    if (!input.is_empty())
    {
        // Input left over from earlier calls comes first, so new input is joined behind it. With
        // nothing left over the string is taken as it is, which saves the joining.
        if (m_unconsumed.is_empty())
            m_unconsumed = input;
        else if (!(m_unconsumed += input))
            return 1024;
        // Emptied so that a caller passing the same variable again does not feed its text twice;
        // the encoding is kept.
        input = ZubDescStr(input.get_encoding());
    }
    return filter_packet(output, m_unconsumed, start, end, piece_produced);
}

// ---- Whole string --------------------------------------------------------------------

int ZubTextComparisonFilter::filter(ZubAmendedStr& text, ZubSmartPtr<SAmendingState>& state)
{
    (void)state;
    const std::uint32_t length = text.get_length();
    if (length == 0 || is_identity())
        return 0;
    const ZubDescStr& whole = text.get_text();
    const std::uint32_t unit = whole.get_unit_size();
    // The string's text is its own stretch; the offset only places it in the shared layer.
    const CharReader reader{whole.get_table(), whole.get_data(), length * unit};
    text.register_amendment(k_amend_space, {6, 32});
    text.register_amendment(k_amend_lf, {6, 10});

    // Code 0 leaves a unit as it is. Runs of white space and compared line ends get 0 directly,
    // since case does not matter to them.
    const std::uint32_t ordinary_code = m_options.match_case ? 0 : 2;
    const std::uint32_t line_end_code = m_options.match_line_endings ? 0 : k_amend_lf;
    // Units [0, delivered_end) are decided; what lies between it and the next delivered
    // character takes no part.
    std::uint32_t delivered_end = 0;
    // Gives the units of one delivered stretch their code and marks the skipped units before it as
    // removed, so dropping text takes no more than not delivering it. With "  a" and the leading
    // run dropped, the first call comes for unit 2: units 0 and 1 get code 1, then unit 2 gets its
    // own. Calls must come in ascending order.
    auto deliver = [&](std::uint32_t at_byte, std::uint32_t byte_length, std::uint32_t code)
    {
        const std::uint32_t at = at_byte / unit;
        if (at > delivered_end)
            text.set_values(delivered_end, at - delivered_end, 1);
        delivered_end = (at_byte + byte_length) / unit;
        text.set_values(at, delivered_end - at, code);
    };

    bool at_line_start = true;
    for (std::uint32_t at = 0; at < reader.end;)
    {
        std::uint32_t size = 0;
        const std::uint32_t c = reader.read(at, size);
        if (c == CR || c == LF)
        {
            std::uint32_t next_size = 0;
            // The LF is looked for only behind a CR, so LF CR counts as two line ends. Without
            // line ends compared, "a", CR, LF, "b" gets the codes 0, 7, 1, 0 when case is
            // compared, and reads as "a", LF, "b".
            if (c == CR && at + size < reader.end && reader.read(at + size, next_size) == LF)
            {
                // One line end: without line ends compared its LF takes no part.
                deliver(at, size, line_end_code);
                if (m_options.match_line_endings)
                    deliver(at + size, next_size, 0);
                at += size + next_size;
            }
            else
            {
                deliver(at, size, line_end_code);
                at += size;
            }
            at_line_start = true;
            continue;
        }
        if (c != 32 && c != 9)
        {
            deliver(at, size, ordinary_code);
            at += size;
            at_line_start = false;
            continue;
        }
        // The whole run is measured before anything is delivered, because its fate depends on what
        // stands on both sides of it.
        std::uint32_t run_end = at + size;
        std::uint32_t follower = 0;
        while (run_end < reader.end)
        {
            follower = reader.read(run_end, size);
            if (follower != 32 && follower != 9)
                break;
            run_end += size;
        }
        // After a run that reaches the end of the string `follower` still holds a space or its
        // initial 0, so the position is tested first. Such a run is treated like one before a line
        // end.
        const bool followed_by_text = run_end < reader.end && follower != CR && follower != LF;
        switch (ZubLCSTextInput::decide_whitespace_run(m_options, at_line_start, followed_by_text))
        {
        case EWhitespaceRun::keep:
            deliver(at, run_end - at, 0);
            break;
        case EWhitespaceRun::one_space:
            // Only the first unit is delivered, and the rest of the run falls into the gap that
            // the next `deliver` removes. In "a", space, TAB, space, "b" unit 1 gets code 6 and
            // units 2 and 3 get code 1, which reads as "a b".
            deliver(at, unit, k_amend_space);
            break;
        case EWhitespaceRun::drop:
            break;
        }
        at = run_end;
    }
    // No later `deliver` closes the gap after the last delivered character, such as a dropped run
    // at the end or the LF of a final CR LF, so it is marked here.
    if (delivered_end < length)
        text.set_values(delivered_end, length - delivered_end, 1);
    return 0;
}

// ---- Packets ---------------------------------------------------------------------------

ZubDescStr ZubTextComparisonFilter::single_char(std::uint32_t code_point) const
{
    ZubDescStr s(m_encoding);
    s.concatc_char(code_point, ZubEnc::us_ascii);
    return s;
}

ZubDescStr ZubTextComparisonFilter::take_pending_run()
{
    // Several pieces arise when a run stretches over several inputs. The usual single piece is
    // returned without a join. Callers make sure that a run is pending, since `Begin` needs an
    // element.
    ZubDescStr run = m_pending.Count() == 1
                         ? *m_pending.Begin()
                         : ZubDescStr::join(m_pending, ZubDescStr(m_encoding), m_encoding);
    m_pending.Empty();
    m_pending_run_start = -1;
    return run;
}

int ZubTextComparisonFilter::produce(ZubDescStr& output, const ZubDescStr& piece,
                                     std::uint64_t from, std::uint64_t to, std::uint64_t* start,
                                     std::uint64_t* end, bool* piece_produced)
{
    output = piece;
    m_position = to;
    if (start)
        *start = from;
    if (end)
        *end = to;
    if (piece_produced)
        *piece_produced = true;
    return 0;
}

int ZubTextComparisonFilter::produce_run(EWhitespaceRun decision, ZubDescStr& output,
                                         const ZubDescStr& run, std::uint64_t from,
                                         std::uint64_t to, std::uint64_t* start, std::uint64_t* end,
                                         bool* piece_produced)
{
    switch (decision)
    {
    case EWhitespaceRun::keep:
        return produce(output, run, from, to, start, end, piece_produced);
    case EWhitespaceRun::one_space:
        return produce(output, single_char(32), from, to, start, end, piece_produced);
    case EWhitespaceRun::drop:
        break;
    }
    // A dropped run still counts as a produced piece, with empty text and its full range, so the
    // ranges reported to the caller follow each other without a hole.
    return produce(output, ZubDescStr(m_encoding), from, to, start, end, piece_produced);
}

int ZubTextComparisonFilter::filter_packet(ZubDescStr& output, ZubDescStr& input,
                                           std::uint64_t* start, std::uint64_t* end,
                                           bool* piece_produced)
{
    if (piece_produced)
        *piece_produced = false;
    // Kept from the last input that had text, because a held CR or run may be output when the
    // input is empty.
    if (!input.is_empty())
        m_encoding = input.get_encoding();
    // Takes the first `units` of the input away and returns them.
    auto consume = [&input, this](std::uint64_t units)
    {
        // The front is copied out before `input` is shortened. Moving `m_position` here keeps it
        // equal to the stream position of the first unit left in `input`.
        ZubDescStr front;
        front.assign_left(input, units);
        input.assign_from(input, units);
        m_position += units;
        return front;
    };

    // One pass either returns or moves input into the held state (a pending run or a CR) and goes
    // round again, so the loop cannot spin without progress.
    for (;;)
    {
        if (m_line_state == line_after_cr)
        {
            // The CR before the position: one LF for it and an LF that follows it.
            if (input.is_empty() && !m_end_of_file)
                return 1039;
            // The CR was consumed earlier, so it lies one unit back. With the CR at 4 the position
            // is 5: a following LF is consumed too and the range is [4, 6), otherwise it is [4,
            // 5).
            const std::uint64_t cr = m_position - 1;
            if (!input.is_empty())
            {
                std::uint32_t size = 0;
                if (reader_of(input).read(0, size) == LF)
                    consume(size / input.get_unit_size());
            }
            m_line_state = line_start;
            return produce(output, single_char(LF), cr, m_position, start, end, piece_produced);
        }

        if (input.is_empty())
        {
            if (m_pending_run_start >= 0)
            {
                if (!m_end_of_file)
                    return 1039;
                // The run ends the text: kept or dropped as before a line end.
                const std::uint64_t from = static_cast<std::uint64_t>(m_pending_run_start);
                const ZubDescStr run = take_pending_run();
                // Unlike a run dropped inside the text, one dropped here is not reported as an
                // empty piece: control falls through and the call returns 1.
                if (ZubLCSTextInput::decide_whitespace_run(m_options, m_line_state == line_start,
                                                           false) == EWhitespaceRun::keep)
                    return produce(output, run, from, m_position, start, end, piece_produced);
            }
            return m_end_of_file ? 1 : 1039;
        }

        const std::uint32_t unit = input.get_unit_size();
        // Outputs the first `units` of the input as they stand (lower-cased without case).
        auto produce_text = [&](std::uint64_t units)
        {
            // Read before `consume`, which moves the position to the end of the piece.
            const std::uint64_t from = m_position;
            ZubDescStr piece = consume(units);
            if (!m_options.match_case && !piece.to_lower())
                return 1024;
            return produce(output, piece, from, m_position, start, end, piece_produced);
        };

        // With only case left to apply no character needs classifying. The pending run is tested
        // as well, because `set_options` may have changed the switches while a run was held; that
        // run goes out first.
        if (m_options.keeps_all_whitespace() && m_options.match_line_endings &&
            m_pending_run_start < 0)
            return produce_text(input.get_length());

        const CharReader reader = reader_of(input);
        if (m_pending_run_start >= 0)
        {
            // The run held back continues at the front of this input.
            std::uint32_t at = 0;
            std::uint32_t size = 0;
            std::uint32_t c = 0;
            // On leaving the loop before the end, `c` is the character that ended the run. It
            // stays in `input` and is used below only to decide.
            while (at < reader.end && is_packet_space(c = reader.read(at, size)))
                at += size;
            if (at > 0)
                m_pending.AddTail(consume(at / unit));
            // The input was nothing but more of the run. The next pass finds it empty and either
            // asks for more or, after the end of file, decides the run.
            if (input.is_empty())
                continue;
            const std::uint64_t from = static_cast<std::uint64_t>(m_pending_run_start);
            const ZubDescStr run = take_pending_run();
            return produce_run(ZubLCSTextInput::decide_whitespace_run(
                                   m_options, m_line_state == line_start, !is_packet_line_end(c)),
                               output, run, from, m_position, start, end, piece_produced);
        }

        // Held: the input ended in an undecided run or a CR; what comes next decides.
        bool held = false;
        std::uint32_t at = 0;
        // Text that needs no change is only stepped over, so it can go out as one large piece.
        // Something to be altered forces the text before it out first; the next call then finds
        // that item at the front, with `m_line_state` as it was left just before it.
        while (!held && at < reader.end)
        {
            std::uint32_t size = 0;
            const std::uint32_t c = reader.read(at, size);
            if (is_packet_space(c))
            {
                std::uint32_t run_end = at + size;
                std::uint32_t follower = 0;
                bool has_follower = false;
                while (run_end < reader.end)
                {
                    std::uint32_t follower_size = 0;
                    follower = reader.read(run_end, follower_size);
                    if (!is_packet_space(follower))
                    {
                        has_follower = true;
                        break;
                    }
                    run_end += follower_size;
                }
                const bool run_at_start = m_line_state == line_start;
                EWhitespaceRun decision = EWhitespaceRun::keep;
                bool decided = true;
                // With a follower or the end of file known, one decision is enough. Otherwise both
                // possible outcomes are compared, and the run is held only if they differ.
                if (has_follower || m_end_of_file)
                    decision = ZubLCSTextInput::decide_whitespace_run(
                        m_options, run_at_start, has_follower && !is_packet_line_end(follower));
                else
                {
                    // The run reaches the end of the input: it is decided now only when what
                    // follows it cannot change the outcome.
                    decision =
                        ZubLCSTextInput::decide_whitespace_run(m_options, run_at_start, true);
                    decided = decision == ZubLCSTextInput::decide_whitespace_run(
                                              m_options, run_at_start, false);
                }
                if (decided && decision == EWhitespaceRun::keep)
                {
                    at = run_end;
                    continue;
                }
                if (at > 0)
                    return produce_text(at / unit);
                // `at` is 0 here, since text before the run has already been returned, so
                // `run_end` is also the length of the run.
                const std::uint64_t from = m_position;
                const ZubDescStr run = consume(run_end / unit);
                if (!decided)
                {
                    m_pending_run_start = static_cast<std::int64_t>(from);
                    m_pending.AddTail(run);
                    // Ends the inner loop: `at` and `reader` describe the input as it was before
                    // `consume` and must not be used again.
                    held = true;
                    continue;
                }
                return produce_run(decision, output, run, from, m_position, start, end,
                                   piece_produced);
            }
            if (is_packet_line_end(c))
            {
                // Only a CR needs waiting for, as an LF may join it. Other line ends pass through
                // unchanged, even when line ends are not compared.
                if (c == CR && !m_options.match_line_endings)
                {
                    if (at > 0)
                        return produce_text(at / unit);
                    consume(size / unit);
                    m_line_state = line_after_cr;
                    held = true;
                    continue;
                }
                m_line_state = line_start;
            }
            else
                m_line_state = line_inside;
            at += size;
        }
        // The scan reached the end with nothing to alter, so all of the input goes out in one
        // piece.
        if (!held)
            return produce_text(input.get_length());
    }
}
