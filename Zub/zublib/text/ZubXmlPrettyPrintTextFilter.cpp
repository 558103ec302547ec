// ZubXmlPrettyPrintTextFilter: joining the input, the layout passes, packets and edition
// operations.
#include "Zub/zublib/text/ZubXmlPrettyPrintTextFilter.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingXmlAlgorithm.h"

#include <cstring>
#include <new>

using ZubXmlPrettyPrint::Line;

namespace
{
bool is_xml_space(std::uint32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Encodings whose bytes below 0x80 are always those ASCII characters.
bool has_ascii_bytes(EEncoding encoding)
{
    // In these encodings a unit is one byte and no byte of a non-ASCII character is below 0x80, so
    // trim_line can compare raw bytes by unit index.
    return encoding == ZubEnc::utf8 || encoding == ZubEnc::us_ascii ||
           encoding == ZubEnc::windows_1252;
}

void push_line(CombStorage<Line>& lines, const Line& line)
{
    if (lines.push(line) < 0)
        throw ZubError(1024);
}
} // namespace

ZubXmlPrettyPrintTextFilter::ZubXmlPrettyPrintTextFilter(bool pretty_print, bool honour_tag_list,
                                                         bool do_not_indent,
                                                         const ZubDescStr& tag_list,
                                                         ZubDescStr* untouched_output)
{
    set_options(pretty_print, honour_tag_list, do_not_indent, tag_list, untouched_output);
}

// Changing options also drops queued input, the finished layout and the packet position, and sets
// the base position back to 0.
void ZubXmlPrettyPrintTextFilter::set_options(bool pretty_print, bool honour_tag_list,
                                              bool do_not_indent, const ZubDescStr& tag_list,
                                              ZubDescStr* untouched_output)
{
    m_pretty_print = pretty_print;
    m_honour_tag_list = honour_tag_list;
    m_do_not_indent = do_not_indent;
    m_tag_list = tag_list;
    m_untouched_output = untouched_output;
    reset_filtering_state(0);
}

void ZubXmlPrettyPrintTextFilter::apply_restart_state(std::uint64_t position,
                                                      const SRestartState& state)
{
    (void)state;
    // The state is not used: filtering starts afresh, and `position` is only the base added to the
    // ranges reported to the caller.
    reset_filtering_state(position);
}

void ZubXmlPrettyPrintTextFilter::reset_filtering_state(std::uint64_t position)
{
    m_base_position = position;
    m_packet = 0;
    m_accumulated_difference = 0;
    m_formatted = false;
    m_end_of_file = false;
    m_input.Empty();
    m_text = ZubDescStr();
    m_lines.empty();
    m_max_depth = 0;
    m_untouched.Empty();
    m_prefix = ZubDescStr();
    m_line_break_units = 2;
    m_tab_units = 1;
}

void ZubXmlPrettyPrintTextFilter::take_input(ZubDescStr& input)
{
    // The queued piece is cleared in the caller's variable, so passing the same variable again
    // does not add its text twice.
    if (input.is_empty())
        return;
    m_input.AddTail(input);
    input = ZubDescStr();
}

// Does the whole layout once, on the first call after the end of the input, and returns 0 or an
// error code of at least 1000. Later calls return at once until the state is reset.
int ZubXmlPrettyPrintTextFilter::ensure_formatted()
{
    if (m_formatted)
        return 0;
    try
    {
        // Join the pieces in the encoding of the first one.
        ZubDescStr text;
        for (auto it = m_input.Begin(); it != m_input.End(); ++it)
        {
            if (text.is_empty())
                text = *it;
            else if (!text.concatc_range(*it, 0, ZUB_STR_END))
                throw ZubError(1097);
        }
        m_text = text;
        m_lines.empty();
        m_untouched.Empty();
        m_max_depth = 0;
        if (!m_text.is_empty())
        {
            SXmlPrettyPrintStack stack(m_text.get_encoding());
            if (m_honour_tag_list)
                fill_tag_dictionary();
            if (m_pretty_print)
                format_pretty(stack);
            else
                format_compact(stack);
        }
        // Must follow the layout passes, which set m_max_depth, the number of tabs the prefix
        // needs.
        build_prefix();
    }
    catch (const ZubError& error)
    {
        // The partial layout is dropped but m_input is kept and m_formatted stays false, so
        // another call starts again from the same pieces.
        m_lines.empty();
        m_untouched.Empty();
        m_text = ZubDescStr();
        // Codes below 1000 become 1001, so that a failure cannot be taken for 0 (done) or 1 (no
        // more packets) by the callers that pass it on.
        return error.code() >= 1000 ? error.code() : 1001;
    }
    catch (const std::bad_alloc&)
    {
        m_lines.empty();
        m_untouched.Empty();
        m_text = ZubDescStr();
        ZubError::clear_thread_description();
        return 1024;
    }
    m_formatted = true;
    // The pieces are released only once the layout has succeeded; from here on m_text holds the
    // joined text.
    m_input.Empty();
    return 0;
}

void ZubXmlPrettyPrintTextFilter::fill_tag_dictionary()
{
    if (m_tag_list.is_empty())
        return;
    ZubDescStr list = m_tag_list;
    // Names are compared with the text's substrings: same encoding. A list the text's
    // encoding cannot hold matches nothing it could not hold anyway.
    if (!list.has_same_encoding(m_text))
        (void)list.convert_to(m_text.get_encoding(), false);
    ZubDescStr comma(",", 1, ZubEnc::us_ascii);
    CZUBList<ZubDescStr> names;
    list.split(names, comma);
    for (auto it = names.Begin(); it != names.End(); ++it)
    {
        // The value true marks a name given in the list; format_pretty adds the names it detects
        // with false and reports only those.
        if (!it->is_empty())
            m_untouched.Add(*it, true);
    }
}

bool ZubXmlPrettyPrintTextFilter::is_untouched_name(const ZubDescStr& name) const
{
    // Listed and detected names count alike. When the tag list is not honoured, m_untouched stays
    // empty and no element is untouched.
    return m_untouched.Count() != 0 && m_untouched.Find(name).GetCell() != nullptr;
}

// Narrows the line to its content. What is cut off is not lost track of: it falls into the
// separator ranges between this line and its neighbours, where separator_packet compares or
// replaces it.
void ZubXmlPrettyPrintTextFilter::trim_line(Line& line) const
{
    std::uint64_t start = line.start;
    std::uint64_t end = line.end;
    if (has_ascii_bytes(m_text.get_encoding()))
    {
        const std::uint8_t* data = m_text.get_data();
        while (start < end && is_xml_space(data[start]))
            ++start;
        while (end > start && is_xml_space(data[end - 1]))
            --end;
    }
    else
    {
        // White space is one unit in every encoding read here.
        while (start < end && is_xml_space(m_text.get_char_at(start)))
            ++start;
        while (end > start && is_xml_space(m_text.get_char_at(end - 1)))
            --end;
    }
    // A line of white space only collapses to its old start, not its end. With [5, 8) it becomes
    // [5, 5), and the three units belong to the range before the next line.
    if (start == end)
        start = end = line.start;
    line.start = start;
    line.end = end;
}

// Two passes are needed because a name detected late in the text also applies to elements of that
// name that come earlier; pass 2 starts only when m_untouched is complete.
void ZubXmlPrettyPrintTextFilter::format_pretty(SXmlPrettyPrintStack& stack)
{
    // Pass 1: the items as lines, and the detection of elements whose first character data
    // has content with white space around it.
    ZubTextBreaking::XmlAlgorithm breaker;
    breaker.set_text(m_text, 0);
    for (;;)
    {
        Line line;
        int code = breaker.get_next_item(line.start, line.end, line.kind);
        if (code == 1)
            break;
        if (code != 0)
            throw ZubError(code);
        // Tested before maintain_stack counts this item, so child_items is 0 just for the first
        // item inside the element.
        if (m_honour_tag_list && line.kind == 0 && stack.top().child_items == 0)
        {
            Line trimmed = line;
            // A copy is trimmed, as the line itself must stay whole in case its element turns out
            // to be untouched. In "<p> hi</p>" the text [3, 6) trims to [4, 6), so "p" is
            // detected; in "<p>hi</p>" nothing changes and it is not.
            trim_line(trimmed);
            // Only white space: layout, not content.
            if (trimmed.end != trimmed.start &&
                (trimmed.start != line.start || trimmed.end != line.end))
            {
                const ZubDescStr& name = stack.top().tag_name;
                // A name already present keeps its mark, so a listed name is not reported as
                // detected.
                if (!is_untouched_name(name))
                    m_untouched.Add(name, false);
            }
        }
        int delta = 0;
        stack.maintain_stack(line, m_text, delta);
        push_line(m_lines, line);
    }

    // Pass 2: new lines and depths.
    stack.reset(m_text.get_encoding());
    const std::uint32_t count = m_lines.nb_elem();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Line& line = m_lines[i];
        const SXmlPrettyPrintStackLine& parent = stack.top();
        // Copied now, because maintain_stack may pop or push entries and `parent` must not be used
        // after it.
        const bool parent_untouched = parent.untouched;
        int delta = 0;
        if (line.kind == 0)
        {
            if (!parent_untouched)
            {
                // Text in an untouched element skips this and keeps its full range, with no line
                // break or tabs before it.
                trim_line(line);
                if (line.end != line.start)
                {
                    line.new_line = true;
                    line.depth = stack.size() - 1;
                }
            }
            // Text emptied by trimming still counts as a child item, so the closer of "<a> </a>"
            // takes the single-child path and the result is "<a></a>".
            stack.maintain_stack(line, m_text, delta);
        }
        else if (line.kind <= 3)
        {
            bool close_on_new_line = false;
            bool single_child = false;
            if (!parent_untouched)
            {
                // Both flags are read before the closer pops its element. "<a><b/></a>" has a
                // child tag, so "</a>" goes on its own line; "<a></a>" has no children, both flags
                // stay false and the closer follows directly.
                close_on_new_line = parent.child_items >= 2 || parent.child_tags != 0;
                single_child = parent.child_items == 1 && parent.child_tags == 0;
            }
            stack.maintain_stack(line, m_text, delta);
            if (delta >= 0)
            {
                if (!parent_untouched)
                {
                    line.new_line = true;
                    // The stack already holds an opener at this point, so delta takes it out
                    // again: an opener under the root has 2 - 1 - 1 = 0 tabs, a leaf there 1 - 0 -
                    // 1 = 0.
                    line.depth = stack.size() - static_cast<std::uint32_t>(delta) - 1;
                }
                if (delta == 1)
                {
                    SXmlPrettyPrintStackLine& opened = stack.top();
                    // The flag is inherited, so everything nested in an untouched element keeps
                    // its layout whatever its own name is.
                    opened.untouched = parent_untouched || is_untouched_name(opened.tag_name);
                }
            }
            else
            {
                if (close_on_new_line)
                {
                    line.new_line = true;
                    // The element has been popped, so this is the depth its opening tag was given.
                    line.depth = stack.size() - 1;
                }
                if (single_child && i > 0)
                {
                    // "<a>text</a>" stays on one line.
                    Line& previous = m_lines[i - 1];
                    previous.new_line = false;
                    previous.depth = 0;
                    line.new_line = false;
                    line.depth = 0;
                }
            }
        }
        else
            stack.maintain_stack(line, m_text, delta);
        // May count a depth that a later closer sets back to 0. The prefix is then longer than
        // needed, which does no harm since separators are cut from its front.
        if (line.depth > m_max_depth)
            m_max_depth = line.depth;
    }

    if (m_untouched_output)
    {
        CZUBList<ZubDescStr> detected;
        for (auto it = m_untouched.Begin(); it != m_untouched.End(); ++it)
        {
            // Only detected names are handed back, joined by commas like the tag list that
            // set_options takes.
            if (!*it)
                detected.AddTail(it.GetKey());
        }
        *m_untouched_output =
            ZubDescStr::join(detected, ZubDescStr(",", 1, ZubEnc::us_ascii), m_text.get_encoding());
    }

    // The output starts without a line break (also when white space before the first
    // markup was emptied) and ends with one.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // Emptied lines at the front lose their break too; the loop stops after the first line
        // with content, which would otherwise begin the output with a line break.
        m_lines[i].new_line = false;
        if (m_lines[i].end != m_lines[i].start)
            break;
    }
    Line& last = m_lines[count - 1];
    if (last.kind == 0 && last.start == last.end)
    {
        // The trailing white space lies before it, in its separator's range, so that an
        // input already ending with the line break needs no edition.
        last.new_line = true;
        // For "<a/>" followed by CR LF, the last line [4, 6) was trimmed to [4, 4) and moves to
        // [6, 6). Its separator then covers [4, 6), which already holds the wanted line break.
        last.start = last.end = m_text.get_length();
    }
    else
    {
        Line final_line;
        final_line.new_line = true;
        // An empty line at the end of the text carries the final break. Its separator range also
        // takes in white space trimmed from the last text.
        final_line.start = final_line.end = m_text.get_length();
        push_line(m_lines, final_line);
    }
}

// One pass is enough, since no names are detected here: only listed ones are untouched. The lines
// keep new_line false and depth 0, so the separators are empty and white space trimmed from
// character data disappears.
void ZubXmlPrettyPrintTextFilter::format_compact(SXmlPrettyPrintStack& stack)
{
    ZubTextBreaking::XmlAlgorithm breaker;
    breaker.set_text(m_text, 0);
    for (;;)
    {
        Line line;
        int code = breaker.get_next_item(line.start, line.end, line.kind);
        if (code == 1)
            break;
        if (code != 0)
            throw ZubError(code);
        // Read before the push, after which top() is the opened element itself.
        const bool parent_untouched = stack.top().untouched;
        int delta = 0;
        stack.maintain_stack(line, m_text, delta);
        if (delta == 1)
        {
            SXmlPrettyPrintStackLine& opened = stack.top();
            opened.untouched = parent_untouched || is_untouched_name(opened.tag_name);
        }
        // Markup never begins or ends with white space: only character data narrows.
        if (line.kind == 0 && (!m_honour_tag_list || !parent_untouched))
            trim_line(line);
        push_line(m_lines, line);
    }
}

// Builds one string, a line break followed by m_max_depth tabs, from which each separator is cut
// as a slice. With a maximum depth of 3 it is CR LF and three tabs.
void ZubXmlPrettyPrintTextFilter::build_prefix()
{
    const EEncoding encoding = m_text.is_empty() ? ZubEnc::us_ascii : m_text.get_encoding();
    ZubDescStr line_break("\r\n", 2, ZubEnc::us_ascii);
    ZubDescStr prefix = line_break;
    if (encoding != ZubEnc::us_ascii && prefix.convert_to(encoding, false) >= 1000)
        prefix = ZubDescStr();
    // If the text's encoding cannot take the line break, the prefix stays in US-ASCII;
    // separator_packet then has to compare across encodings.
    if (prefix.is_empty())
        prefix = line_break;
    // Lengths are measured after the conversion, so the slices do not depend on how many units a
    // character takes.
    m_line_break_units = static_cast<std::uint32_t>(prefix.get_length());
    const std::uint64_t before_tabs = prefix.get_length();
    if (m_max_depth != 0)
    {
        if (!prefix.concatc_char('\t', ZubEnc::us_ascii, m_max_depth))
            throw ZubError(1024);
        m_tab_units = static_cast<std::uint32_t>((prefix.get_length() - before_tabs) / m_max_depth);
    }
    m_prefix = prefix;
}

ZubDescStr ZubXmlPrettyPrintTextFilter::separator(const Line& line, bool indent) const
{
    // Without a new line the slice starts after the break. With units 2 and 1, a new line at depth
    // 2 gives [0, 4), the break and two tabs; no new line at depth 0 gives [2, 2), which is empty.
    const std::uint64_t from = line.new_line ? 0 : m_line_break_units;
    const std::uint64_t depth = indent && line.depth < m_max_depth ? line.depth
                                : indent                           ? m_max_depth
                                                                   : 0;
    const std::uint64_t to = m_line_break_units + depth * m_tab_units;
    ZubDescStr text(m_prefix.get_encoding());
    if (to > from)
        text.assign_range(m_prefix, from, to);
    return text;
}

std::uint64_t ZubXmlPrettyPrintTextFilter::packet_count() const
{
    const std::uint64_t n = m_lines.nb_elem();
    // Each line gives a separator (even packet) and its text (odd packet), and one more separator
    // covers what follows the last line. Two lines give packets 0 to 4.
    return n == 0 ? 0 : 2 * n + 1;
}

// Gives the input range a separator replaces and its new text, and returns whether the two are
// already equal. Even packets only, and below packet_count(), so there is at least one line.
bool ZubXmlPrettyPrintTextFilter::separator_packet(std::uint64_t packet, std::uint64_t& start,
                                                   std::uint64_t& end, ZubDescStr& text) const
{
    const std::uint64_t n = m_lines.nb_elem();
    const std::uint64_t k = packet / 2;
    if (k < n)
    {
        // The range runs from the end of the previous line to the start of this one, so it takes
        // in whatever trimming cut off on both sides.
        start = k == 0 ? 0 : m_lines[k - 1].end;
        end = m_lines[k].start;
        text = separator(m_lines[k], !m_do_not_indent);
    }
    else
    {
        // Whatever follows the last line is replaced by nothing. In the pretty layout this range
        // is empty, as the last line ends at the end of the text; in the compact one it holds
        // trimmed trailing white space.
        start = m_lines[n - 1].end;
        end = m_text.get_length();
        text = ZubDescStr(m_text.get_encoding());
    }
    if (end - start != text.get_length())
        return false;
    if (start == end)
        return true;
    // Both lengths are equal here, so comparing bytes settles it; `start` counts units and is
    // scaled to a byte offset.
    if (text.has_same_encoding(m_text))
        return std::memcmp(m_text.get_data() + start * text.get_unit_size(), text.get_data(),
                           text.get_byte_length()) == 0;
    ZubDescStr range;
    range.assign_range(m_text, start, end);
    try
    {
        return range == text;
    }
    catch (const ZubError&)
    {
        // Text that cannot be compared counts as different, so the range is replaced rather than
        // kept by mistake.
        return false;
    }
}

int ZubXmlPrettyPrintTextFilter::get_next_packet(ZubDescStr& output, ZubDescStr& input,
                                                 std::uint64_t* start, std::uint64_t* end,
                                                 bool* piece_produced, bool* identical,
                                                 bool* identical_again)
{
    (void)piece_produced;
    take_input(input);
    // No packet can be given before the whole text is there, since a later element may change the
    // layout of an earlier one. Until then the call only queues its input.
    if (!m_end_of_file)
        return 1039;
    const int code = ensure_formatted();
    if (code != 0)
        return code;
    if (m_packet >= packet_count())
        return 1;
    std::uint64_t range_start = 0;
    std::uint64_t range_end = 0;
    bool same = true;
    if (m_packet % 2 == 0)
        same = separator_packet(m_packet, range_start, range_end, output);
    else
    {
        const Line& line = m_lines[m_packet / 2];
        range_start = line.start;
        range_end = line.end;
        // A caller that asks for the range and for `identical` gets no text for a line:
        // `identical` is true and the range tells it what to copy from the input.
        if (start && end && identical)
            output = ZubDescStr(m_text.get_encoding());
        else
            output.assign_range(m_text, range_start, range_end);
        if (range_start == range_end)
            output = ZubDescStr(m_text.get_encoding());
    }
    // Ranges are relative to the joined text; the base position turns them into positions in the
    // caller's input.
    if (start)
        *start = m_base_position + range_start;
    if (end)
        *end = m_base_position + range_end;
    if (identical)
        *identical = same;
    if (identical_again)
        *identical_again = false;
    ++m_packet;
    return 0;
}

// Walks only the separators and returns those that differ from the input. It shares m_packet with
// get_next_packet, so a call to either one moves the other forward.
int ZubXmlPrettyPrintTextFilter::get_next_edition_operation(std::uint64_t& start,
                                                            std::uint64_t& end,
                                                            ZubDescStr& replacement,
                                                            ZubDescStr& input,
                                                            std::int64_t& difference)
{
    take_input(input);
    if (!m_end_of_file)
        return 1039;
    const int code = ensure_formatted();
    if (code != 0)
        return code;
    const std::uint64_t total = packet_count();
    // Separators are the even packets.
    std::uint64_t packet = m_packet + (m_packet % 2);
    for (; packet < total; packet += 2)
    {
        std::uint64_t range_start = 0;
        std::uint64_t range_end = 0;
        ZubDescStr text;
        if (separator_packet(packet, range_start, range_end, text))
            continue;
        start = m_base_position + range_start;
        end = m_base_position + range_end;
        replacement = text;
        // The value before this operation is reported: units removed minus units inserted so far.
        // If an earlier operation replaced 1 unit by 4, it is -3, and this operation lies at start
        // + 3 in the edited text.
        difference = m_accumulated_difference;
        m_accumulated_difference += static_cast<std::int64_t>(range_end - range_start) -
                                    static_cast<std::int64_t>(text.get_length());
        m_packet = packet + 1;
        return 0;
    }
    // Also ends get_next_packet, which returns 1 from here on.
    m_packet = total;
    return 1;
}

// Needs a layout already made by ensure_formatted; without lines the result is empty. Indentation
// follows the argument, not m_do_not_indent, and the packet position is left alone.
ZubDescStr ZubXmlPrettyPrintTextFilter::build_output(bool indent) const
{
    ZubDescStr output(m_text.get_encoding());
    const std::uint32_t count = m_lines.nb_elem();
    if (count == 0)
        return output;
    // A first walk adds up the length, so that the output is reserved once before the second walk
    // appends to it.
    std::uint64_t units = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const Line& line = m_lines[i];
        units += separator(line, indent).get_length() + (line.end - line.start);
    }
    if (!output.reserve(units, m_text.get_encoding()))
        throw ZubError(1024);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const Line& line = m_lines[i];
        const ZubDescStr gap = separator(line, indent);
        // concatc_range is given a start and a length, unlike assign_range, which is given a start
        // and an end.
        if ((!gap.is_empty() && !output.concatc_range(gap, 0, ZUB_STR_END)) ||
            (line.end != line.start &&
             !output.concatc_range(m_text, line.start, line.end - line.start)))
            throw ZubError(1024);
    }
    return output;
}
