// ZubLCSTextInput as an input of the LCS engine: the lines of one string, split as they are
// hashed, or of a line source.
#include "Zub/zublib/diff/ZubLCSTextInput.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/STextDiffSideOptions.h"
#include "Zub/zublib/text/ZubMbcsTable.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"

#include <cstring>

namespace
{
// Presents the lines of one text, or of a line source, to the LCS engine. A text is not split
// beforehand: hash_key hashes the line at the last known start and appends the start of the next,
// so the first pass must go in line order. Until that pass reaches the text's end and sets
// m_complete, the line count is an estimate; complete() forces the rest. m_starts, counted in code
// units, holds a closing entry after the last hashed line, and line_text and are_lines_equal need
// it to find where a line ends.
constexpr std::uint32_t CR = 13;
constexpr std::uint32_t LF = 10;

const STextDiffSideOptions& no_side_options()
{
    // One shared object without filters serves every call, since lines here carry no side options
    // of their own.
    static const STextDiffSideOptions none;
    return none;
}
} // namespace

std::int32_t ZubLCSTextInput::estimate_line_count(const ZubDescStr& text)
{
    const std::uint64_t length = text.get_length();
    if (length == 0)
        return 0;
    std::uint64_t at = 0;
    std::int32_t ends = 0;
    // Samples the text up to its 50th line end, so the cost does not grow with a long text of
    // ordinary lines.
    while (at < length && ends < 50)
    {
        int width = 0;
        const std::uint32_t c = text.get_char_at(at, &width);
        at += width > 0 ? std::uint64_t(width) : 1;
        if (c != CR && c != LF)
            continue;
        ++ends;
        if (at < length)
        {
            const std::uint32_t next = text.get_char_at(at, &width);
            if ((next == CR || next == LF) && next != c)
                at += width > 0 ? std::uint64_t(width) : 1; // CR LF or LF CR: one line end
        }
    }
    // The whole text was read, so this is the exact number of line ends, which can be one less
    // than the lines: "a", LF, "b" gives 1.
    if (ends < 50)
        return ends;
    // If 50 line ends take 2,000 units, the average is 40 and a text of 100,000 units is put at
    // 2,500 lines. The floor of 5 tempers a text that opens with blank lines: 50 bare LFs average
    // 1, yet 1,000,000 units give 200,000 lines, not 1,000,000.
    std::uint64_t average = at / 50;
    if (average < 5)
        average = 5;
    const std::uint64_t estimate = length / average;
    return estimate > 0x7FFFFFFF ? 0x7FFFFFFF : std::int32_t(estimate);
}

void ZubLCSTextInput::set_text(const ZubDescStr& text, const SOptions& options)
{
    m_source = nullptr;
    m_text = text;
    m_options = options;
    // Depends on m_text and m_options, so both must be stored first.
    m_ascii_path = takes_ascii_path(m_text, m_options);
    m_estimate = estimate_line_count(text);
    m_starts.set_nb_elem(0);
    // Reserves twice the estimate, rounded up to a block of 256: for 1,000 lines, 2000 / 256 + 1
    // is 8 blocks, or 2,048 entries. Pushing 0 gives hash_key its first known start.
    if (!m_starts.extends_to(std::uint32_t((std::int64_t(m_estimate) * 2 / 256 + 1) * 256)) ||
        m_starts.push(0) < 0)
        throw ZubError(1024, "in ZubLCSTextInput::set_text");
    m_complete = false;
}

void ZubLCSTextInput::set_line_source(ILineSource* source, const SOptions& options)
{
    // m_starts, m_estimate and m_complete may keep values from an earlier text; the methods here
    // test m_source before they use them.
    m_source = source;
    m_options = options;
    m_text = ZubDescStr();
    m_ascii_path = false;
}

void ZubLCSTextInput::clear()
{
    m_source = nullptr;
    m_text = ZubDescStr();
    m_starts.empty();
    m_estimate = 0;
    m_complete = false;
    m_ascii_path = false;
}

void ZubLCSTextInput::take_over(ZubLCSTextInput& other)
{
    if (&other == this)
        return;
    m_source = other.m_source;
    m_text = other.m_text;
    m_options = other.m_options;
    m_starts.move_from(other.m_starts);
    m_estimate = other.m_estimate;
    // Must travel with m_starts: it tells whether the last entry is the text's end or the start of
    // a line still to be hashed.
    m_complete = other.m_complete;
    m_ascii_path = other.m_ascii_path;
    other.clear();
}

ZubSmartPtr<ZubLCSDiff::Input::Iterator> ZubLCSTextInput::create_iterator()
{
    return ZubSmartPtr<Iterator>(new TIterator(*this));
}

void ZubLCSTextInput::seek_iterator(std::int32_t line, Iterator& iterator)
{
    // Stores the position unchecked; hash_key returns false for one out of range, while get_line
    // throws.
    static_cast<TIterator&>(iterator).m_position = line;
}

bool ZubLCSTextInput::hash_key(Iterator& iterator, std::uint32_t& key)
{
    const std::int32_t d = static_cast<TIterator&>(iterator).m_position;
    if (m_source)
    {
        if (d < 0 || d >= m_source->get_line_count())
            return false;
        std::uint64_t end = 0;
        key = hash_line(m_source->get_line(d), end, m_options, no_side_options(), 0);
        return true;
    }
    const std::uint32_t known = m_starts.nb_elem();
    // A line whose start is not yet known cannot be hashed, so jumping ahead fails until the lines
    // before it have been hashed.
    if (d < 0 || std::uint32_t(d) >= known)
        return false;
    const std::uint32_t start = m_starts[std::uint32_t(d)];
    const bool last_known = std::uint32_t(d) + 1 == known;
    // Once the text is complete the last entry marks its end and is not a line.
    if (last_known && m_complete && start >= m_text.get_length())
        return false;

    std::uint32_t h = 0;
    std::uint64_t units = 0;
    bool line_end_seen = false;
    bool reached_text_end = false;
    if (m_ascii_path && hash_ascii_bytes(m_text.get_data() + start,
                                         m_text.get_byte_length() - start, m_options, h, units,
                                         line_end_seen))
    {
        reached_text_end = !line_end_seen;
    }
    else
    {
        ZubDescStr rest;
        rest.assign_from(m_text, start);
        LineCursor cursor(rest, no_side_options(), m_options);
        std::uint32_t c = 0;
        while (cursor.next_char(c, reached_text_end))
        {
            // Rotates left by 7 bits and mixes in the character, so order counts: "ab" gives 0x61,
            // then 0x3080 ^ 0x62 = 0x30E2.
            h = ((h << 7) | (h >> 25)) ^ c;
            if (cursor.at_end() || reached_text_end)
                break;
        }
        // The cursor counts bytes but m_starts counts code units: 12 bytes of two-byte units
        // advance the start by 6.
        units = cursor.get_byte_position() / m_text.get_table()->code_unit_size;
        line_end_seen = cursor.line_end_seen();
    }
    // Hashing an earlier line again must not append, or m_starts would gain a false start and the
    // line count would be wrong.
    if (last_known)
    {
        if (m_starts.push(std::uint32_t(start + units)) < 0)
            throw ZubError(1024, "in ZubLCSTextInput::hash_key");
        if (reached_text_end)
            m_complete = true;
    }
    // A line without a seen line end gets the inverted hash: 0x62 becomes 0xFFFFFF9D, apart from
    // the same characters with a line end.
    key = line_end_seen ? h : ~h;
    return true;
}

bool ZubLCSTextInput::get_line_count(std::int32_t& count)
{
    if (m_source)
    {
        count = m_source->get_line_count();
        return true;
    }
    if (m_complete)
    {
        // The closing entry is not a line: "a", LF, "b" leaves starts 0, 2, 3 and so 2 lines.
        count = std::int32_t(m_starts.nb_elem()) - 1;
        return true;
    }
    // False tells the caller that the number is a guess, which may lie below or above the real
    // count.
    count = m_estimate;
    return false;
}

void ZubLCSTextInput::complete()
{
    TIterator walker(*this);
    // Resumes at the last known start, so lines already hashed are not walked again. After clear()
    // there are no starts and the loop does not run.
    walker.m_position = m_starts.nb_elem() == 0 ? 0 : std::int32_t(m_starts.nb_elem()) - 1;
    std::uint32_t key = 0;
    while (!m_source && !m_complete && m_starts.nb_elem() != 0 && hash_key(walker, key))
        ++walker.m_position;
}

bool ZubLCSTextInput::TIterator::is_end() const
{
    std::int32_t count = 0;
    if (!m_input.get_line_count(count))
    {
        // Asking for the end may hash the whole remaining text and extend the input's m_starts,
        // even though this method is const.
        m_input.complete();
        m_input.get_line_count(count);
    }
    return m_position >= count;
}

void ZubLCSTextInput::line_text(std::int32_t index, ZubDescStr& text)
{
    if (index < 0 || std::uint32_t(index) + 1 >= m_starts.nb_elem())
        throw ZubError(1005, "in ZubLCSTextInput::get_line");
    text.assign_range(m_text, m_starts[std::uint32_t(index)], m_starts[std::uint32_t(index) + 1]);
}

bool ZubLCSTextInput::are_lines_equal(Iterator& iterator, Input& other, Iterator& other_iterator)
{
    ZubLCSTextInput& that = static_cast<ZubLCSTextInput&>(other);
    // Byte-identical lines of one encoding match under every switch: compared in place.
    const std::int32_t i = static_cast<TIterator&>(iterator).m_position;
    const std::int32_t j = static_cast<TIterator&>(other_iterator).m_position;
    // Encodings must match because equal bytes may stand for different characters. Lines whose end
    // is not yet known skip this shortcut, and get_line below then throws for them.
    if (!m_source && !that.m_source && m_text.get_encoding() == that.m_text.get_encoding() &&
        i >= 0 && std::uint32_t(i) + 1 < m_starts.nb_elem() && j >= 0 &&
        std::uint32_t(j) + 1 < that.m_starts.nb_elem())
    {
        const std::uint64_t unit = m_text.get_table()->code_unit_size;
        const std::uint64_t a = m_starts[std::uint32_t(i)] * unit;
        const std::uint64_t a_end = m_starts[std::uint32_t(i) + 1] * unit;
        const std::uint64_t b = that.m_starts[std::uint32_t(j)] * unit;
        const std::uint64_t b_end = that.m_starts[std::uint32_t(j) + 1] * unit;
        if (a_end - a == b_end - b &&
            (a_end == a ||
             std::memcmp(m_text.get_data() + a, that.m_text.get_data() + b, a_end - a) == 0))
            return true;
    }
    ZubDescStr line1, line2;
    get_line(static_cast<TIterator&>(iterator).m_position, line1, true);
    that.get_line(static_cast<TIterator&>(other_iterator).m_position, line2, true);
    // Differing bytes may still match under the switches, so the full comparison decides, with
    // this input's options applied to both lines.
    return compare_lines(line1, line2, m_options, no_side_options(), no_side_options(), false) == 0;
}

void ZubLCSTextInput::get_line(std::int32_t index, ZubDescStr& text, bool keep_line_end,
                               std::uint32_t* line_end_length)
{
    if (m_source)
    {
        if (index < 0 || index >= m_source->get_line_count())
            throw ZubError(1005);
        text = m_source->get_line(index);
    }
    else
    {
        line_text(index, text);
    }
    std::uint32_t end_length = 0;
    std::uint64_t end_units = 0;
    const std::uint64_t length = text.get_length();
    if (length != 0 && (line_end_length || !keep_line_end))
    {
        std::uint64_t at = length;
        // Takes at most two units, enough for CR LF: "ab", CR, LF has length 4 and end length 2,
        // leaving the left 2 units when the end is stripped.
        for (int k = 0; k < 2 && at > 0; ++k)
        {
            // The last character, then the one before it (CR and LF are single units).
            const std::uint64_t before = at - 1;
            const std::uint32_t c = text.get_char_at(before);
            if (c != CR && c != LF)
                break;
            ++end_length;
            end_units += at - before;
            at = before;
        }
    }
    if (line_end_length)
        *line_end_length = end_length;
    // The copy keeps the source intact while `text` is being overwritten.
    if (!keep_line_end && end_units != 0)
        text.assign_left(ZubDescStr(text), length - end_units);
}

void ZubLCSTextInput::get_lines(std::int32_t first, std::int32_t count, ZubDescStr& text,
                                bool strip_line_ends, bool add_final_line_end,
                                std::uint32_t* line_end_length)
{
    text = ZubDescStr(m_text.get_encoding());
    if (line_end_length)
        *line_end_length = 0;
    if (count <= 0)
        return;
    const ZubDescStr delimiter =
        ZubTextStreamIter::get_line_delimiter_text(m_text.get_encoding(), 0);
    std::uint32_t last_end = 0;
    for (std::int32_t k = 0; k < count; ++k)
    {
        ZubDescStr line;
        get_line(first + k, line, !strip_line_ends, &last_end);
        // The delimiter goes before each line but the first, so three stripped lines get two
        // delimiters and none at the end.
        if (strip_line_ends && k > 0)
            text += delimiter;
        text += line;
    }
    // With stripped line ends the final line end is an empty last piece: a delimiter too.
    if (add_final_line_end && last_end == 0)
        text += delimiter;
    // Reports the last line's own line end, even when it was stripped, and does not count a
    // delimiter added above.
    if (line_end_length)
        *line_end_length = last_end;
}
