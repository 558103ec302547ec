// ZubTextDiffMerge merged text: the output segments of a finished comparison as lines with
// their own line ends and conflict marker lines in the text's line end, and the text of
// one block under a resolution kind.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubDiffCodes.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"


namespace
{
using Options = ZubTextDiffMerge::SMergedTextOutputOptions;
using PieceList = ZubTextDiffMerge::PieceList;

// Turns the segments of a finished comparison into a list of text pieces, which callers receive as
// one string or written to a stream or file. build_merged_lines picks the stored segments in
// m_context or rebuilds them, and emit_output_lines then copies text lines and adds marker lines
// in segment order. MarkerLineEnd settles the line end for markers before the first piece is made.
// get_conflict_lines works beside this path and gives the lines of a single conflict block under a
// resolution kind. Codes of 1000 and above are failures and go back to the caller at once.
bool is_line_end(uint32_t c)
{
    return c == '\r' || c == '\n';
}

bool ends_with_line_end(const ZubDescStr& text)
{
    const uint64_t length = text.get_length();
    return length != 0 && is_line_end(text.get_char_at(length - 1));
}

// The trailing CR and LF characters of `line` (empty when it has none).
ZubDescStr trailing_line_end(const ZubDescStr& line)
{
    // Walks back over the whole run of CR and LF, so "abc\r\n" with length 5 stops at 3 and gives
    // "\r\n". A line without a line end gives an empty string that still carries the line's
    // encoding.
    uint64_t start = line.get_length();
    while (start > 0 && is_line_end(line.get_char_at(start - 1)))
        --start;
    return start < line.get_length() ? line.mid(start) : ZubDescStr(line.get_encoding());
}

// Finds the marker line end from the first lines of side runs, in the order given.
class MarkerLineEnd
{
public:
    // Examines the first line of a run of `count` lines from `first` of `text`.
    void examine(const ZubTextArray& text, uint32_t first, int32_t count)
    {
        // Once a line end is found later runs change nothing, so the order of the calls decides
        // which text wins. Empty runs and starts past the last line are skipped.
        if (m_found || count <= 0 || first >= text.get_token_count())
            return;
        ZubTextArray::UsageCtxt cursor;
        ZubDescStr line;
        text.get_token_text(cursor, first, line);
        if (line.get_length() == 0)
            return;
        // The first non-empty line fixes the encoding even when it has no line end, because get()
        // needs it to choose a default delimiter.
        if (!m_have_encoding)
        {
            m_encoding = line.get_encoding();
            m_have_encoding = true;
        }
        ZubDescStr end = trailing_line_end(line);
        if (end.get_length() != 0)
        {
            m_end = end;
            m_found = true;
        }
    }
    bool found() const { return m_found; }
    // The line end found, else the default delimiter of the first encoding met (US-ASCII
    // when none).
    ZubDescStr get()
    {
        // The default is worked out only here, after all runs were tried, and m_found stays false.
        if (!m_found)
            m_end = ZubTextStreamIter::get_line_delimiter_text(
                m_have_encoding ? m_encoding : ZubEnc::us_ascii, 0);
        return m_end;
    }

private:
    bool m_found = false;
    bool m_have_encoding = false;
    EEncoding m_encoding = ZubEnc::us_ascii;
    ZubDescStr m_end;
};

// A marker on a line of its own: a line end first when the last piece would otherwise
// continue, then the marker and the line end.
void append_marker(PieceList& pieces, const ZubDescStr& marker, const ZubDescStr& line_end)
{
    if (!pieces.is_empty())
    {
        // Without this check a marker would be glued to an unterminated last line: after "a" with
        // line end "\n" the pieces become "a", "\n", marker, "\n". An empty last piece gets no
        // extra line end, since its length says nothing about the text before it.
        const ZubDescStr& last = *pieces.Last();
        if (last.get_length() != 0 && !ends_with_line_end(last))
            pieces.AddTail(line_end);
    }
    pieces.AddTail(marker);
    pieces.AddTail(line_end);
}

// Numbers 0 to 2 are markers before a side and 3 and up are markers after it. In a two-way merge
// number 4 gives 4 % 3 = 1, which side_of maps to text 2, so the result is conflict_after_right.
const ZubDescStr& marker_text(const Options& options, int number, const int side_of[3])
{
    // Marker numbers name segment sides; `side_of` maps them to ancestor 0, left 1, right 2.
    const int side = side_of[number % 3];
    if (number < 3)
        return side == 0 ? options.conflict_before_ancestor
               : side == 1 ? options.conflict_before_left
                           : options.conflict_before_right;
    return side == 0 ? options.conflict_after_ancestor
           : side == 1 ? options.conflict_after_left
                       : options.conflict_after_right;
}

// Joins neighbouring changed segments into one range of output lines. An unchanged segment closes
// the open range, and a length of 0 means that none is open.
struct SRangeCollector
{
    CombStorage<SZubRange<int, int>>* ranges;
    int start = 0;
    int length = 0;

    void add(bool changed, int position, int count)
    {
        if (changed)
        {
            if (length == 0)
                start = position;
            // The length is measured from the start of the range, not summed: 2 lines at position
            // 4 and then 3 lines at position 6 give 6 + 3 - 4 = 5, stored as start 4 and length 5.
            length = position + count - start;
            return;
        }
        flush();
    }
    void flush()
    {
        // With no list to fill, nothing is stored but the state is still reset, so callers need
        // not test for the option.
        if (length > 0 && ranges && ranges->push(SZubRange<int, int>{start, length}) < 0)
            throw ZubError(1024, "in ZubTextDiffMerge, collecting output ranges");
        length = 0;
    }
};

} // namespace

int ZubTextDiffMerge::emit_output_lines(const CombStorage<ZubLCSDiff::SOutput>& segments,
                                        int kind, const ZubTextArray* const texts[3],
                                        PieceList& pieces, bool& unterminated,
                                        const SMergedTextOutputOptions& options)
{
    unterminated = false;
    static const int two_way[3] = {1, 2, 0};
    static const int three_way[3] = {0, 1, 2};
    // Two-way segments number left as 0 and right as 1, while the texts array keeps the ancestor
    // at 0. This table translates between the two, and every use of s.side as a text index must go
    // through it.
    const int* side_of = kind == 2 ? two_way : three_way;
    return Zub::Diff::code_of([&] {
        MarkerLineEnd finder;
        // A pass of its own, because a marker may come before the first text line and its line end
        // must be known by then. Marker segments have side 3 and are passed over.
        for (uint32_t i = 0; i < segments.nb_elem() && !finder.found(); ++i)
        {
            const ZubLCSDiff::SOutput& s = segments[i];
            if (s.side >= 0 && s.side < 3)
                finder.examine(*texts[side_of[s.side]], uint32_t(s.start), s.count);
        }
        const ZubDescStr line_end = finder.get();
        SRangeCollector ranges{options.output_ranges};
        int line = 0;
        ZubTextArray::UsageCtxt cursors[3];
        ZubDescStr text;
        for (uint32_t i = 0; i < segments.nb_elem(); ++i)
        {
            const ZubLCSDiff::SOutput& s = segments[i];
            // Must run before line is advanced, since line is still the output position of this
            // segment's first line.
            ranges.add(s.is_changed, line, s.count);
            if (s.side == 3)
            {
                // For a marker segment, start holds the marker number and not a line index.
                append_marker(pieces, marker_text(options, s.start, side_of), line_end);
                // A line end that append_marker puts in front finishes a line already counted, so
                // a marker adds just one.
                ++line;
                continue;
            }
            if (s.side < 0 || s.side > 2)
                continue;
            const int side = side_of[s.side];
            // Contiguous lines: the segment's run as one piece (a range of its text, shared
            // where it lies in one chunk).
            if (s.count > 0 && texts[side]->are_tokens_contiguous())
            {
                texts[side]->get_tokens_text(cursors[side], uint32_t(s.start), uint32_t(s.count),
                                             text);
                pieces.AddTail(text);
                // One piece can hold many lines, so the count comes from the segment. The number
                // of pieces is not the number of lines.
                line += s.count;
                continue;
            }
            for (int32_t k = 0; k < s.count; ++k)
            {
                texts[side]->get_token_text(cursors[side], uint32_t(s.start + k), text);
                pieces.AddTail(text);
                ++line;
            }
        }
        // Closes a range that reaches the end of the output, which no unchanged segment would have
        // closed.
        ranges.flush();
    });
}

int ZubTextDiffMerge::build_merged_lines(PieceList& pieces, bool& unterminated,
                                         const SMergedTextOutputOptions* options)
{
    unterminated = false;
    if (!m_context || (m_mode != 0 && m_mode != 1) || (m_context->kind != 2 && m_context->kind != 3))
        return 1003;
    const SMergedTextOutputOptions defaults;
    const SMergedTextOutputOptions& o = options ? *options : defaults;
    SLCSMergeContext& c = *m_context;
    // Points at segments owned by the context, or later at rebuilt, which is declared in this
    // function so that it outlives the call to emit_output_lines.
    const CombStorage<ZubLCSDiff::SOutput>* segments = o.inclusive ? &c.inclusive_outputs : &c.outputs;
    // The inclusive output holds the unresolved blocks between markers.
    if (c.conflicts.nb_elem() != 0 && !o.allow_unresolved_conflicts && !o.inclusive)
        return ZubError(1088, "Conflict detected");
    CombStorage<ZubLCSDiff::SOutput> rebuilt;
    // The stored inclusive segments are used as they are when the marker flags are 27 for two-way
    // or 43 for three-way. Other flags need the segments computed again, into a local list that
    // leaves the stored ones alone.
    if (o.inclusive && c.kind == 2 && o.conflict_markers2 != 27)
    {
        const int code = ZubLCSDiff::build_side_output(
            c.changes[2], int32_t(c.token_counts[1]), int32_t(c.token_counts[2]), rebuilt,
            c.line_options.equivalent_texts_source_side2 - 1, true, true, o.conflict_markers2,
            nullptr, false, o.selected_change);
        if (code >= 1000)
            return code;
        segments = &rebuilt;
    }
    else if (o.inclusive && c.kind == 3 && o.conflict_markers3 != 43)
    {
        const CombStorage<ZubLCSDiff::SChange>* lists[2] = {&c.changes[0], &c.changes[1]};
        ZubLCSDiff::Input* const inputs[3] = {&c.inputs[0], &c.inputs[1], &c.inputs[2]};
        const int32_t order[3] = {1, 0, 2};
        // Receives the conflicts of this second computation and is then dropped, so
        // m_context->conflicts and the block indexes callers use stay as they were.
        CombStorage<ZubLCSDiff::SConflict> blocks;
        const int code = ZubLCSDiff::compute_3ways_merge(
            lists, inputs, rebuilt, blocks, c.line_options.equivalent_texts_source_side3,
            c.line_options.security_space, false, 3, order, o.conflict_markers3);
        if (code >= 1000)
            return code;
        segments = &rebuilt;
    }
    const ZubTextArray* const texts[3] = {&c.texts[0], &c.texts[1], &c.texts[2]};
    return emit_output_lines(*segments, c.kind, texts, pieces, unterminated, o);
}

int ZubTextDiffMerge::get_merged_text(ZubDescStr& text, const SMergedTextOutputOptions* options)
{
    PieceList pieces;
    bool unterminated = false;
    const int code = build_merged_lines(pieces, unterminated, options);
    if (code >= 1000)
        return code;
    // An empty merge is a success and gives an empty UTF-8 string. On a failure above, text is
    // left untouched.
    if (pieces.is_empty())
    {
        text = ZubDescStr(ZubEnc::utf8);
        return 0;
    }
    // The separator is empty because the pieces already carry their line ends.
    return Zub::Diff::code_of([&] { text = ZubDescStr::join(pieces, ZubDescStr(), ZubEnc::utf8); });
}

int ZubTextDiffMerge::get_conflict_lines(ZubRunnableBreaker* breaker, uint32_t block_index,
                                         int kind, PieceList& pieces, bool& unterminated,
                                         const SMergedTextOutputOptions* options)
{
    unterminated = false;
    if (!m_context || block_index >= m_context->conflicts.nb_elem())
        return 1003;
    const SMergedTextOutputOptions defaults;
    const SMergedTextOutputOptions& o = options ? *options : defaults;
    const SLCSMergeContext& c = *m_context;
    const ZubLCSDiff::SConflict& block = c.conflicts[block_index];
    const bool three_way = c.kind == 3;
    switch (kind)
    {
    case 0:
    case 1:
        return ZubError(1088, "Conflict detected");
    case 2:
    case 3:
        // These kinds resolve the block to no lines and clear the list, whereas kinds 5 to 10
        // append to what pieces already holds.
        pieces.Empty();
        return 0;
    case 4:
        return 1023;
    default:
        break;
    }
    if (kind >= 11 && kind <= 15)
    {
        // Orders of roles (0 left, 1 right, 2 ancestor).
        static const int all3[3] = {0, 2, 1}, all2[2] = {0, 1}, left[1] = {0}, right[1] = {1},
                         left_right[2] = {0, 1}, right_left[2] = {1, 0};
        switch (kind)
        {
        case 11:
            return three_way ? merge_block_inline(breaker, all3, 3, block, pieces, unterminated, &o)
                             : merge_block_inline(breaker, all2, 2, block, pieces, unterminated, &o);
        case 12:
            return merge_block_inline(breaker, left, 1, block, pieces, unterminated, &o);
        case 13:
            return merge_block_inline(breaker, right, 1, block, pieces, unterminated, &o);
        case 14:
            return merge_block_inline(breaker, left_right, 2, block, pieces, unterminated, &o);
        default:
            return merge_block_inline(breaker, right_left, 2, block, pieces, unterminated, &o);
        }
    }
    // Kinds above 15 succeed and leave pieces unchanged.
    if (kind > 15)
        return 0;
    return Zub::Diff::code_of([&] {
        // Takes text indexes (0 ancestor, 1 left, 2 right), not the role numbers used for kinds 11
        // to 15. Empty texts are not added, because an empty last piece would hide from
        // append_marker that the line before it is unterminated.
        auto side_lines = [&](int side) {
            ZubDescStr text;
            get_side_text(side, block, text, o.text_escapement);
            if (text.get_length() != 0)
                pieces.AddTail(text);
        };
        switch (kind)
        {
        case 5:
            side_lines(1);
            return;
        case 6:
            side_lines(2);
            return;
        case 7:
            // A two-way block has no ancestor, so this kind adds nothing and still succeeds.
            if (three_way)
                side_lines(0);
            return;
        case 8:
            side_lines(1);
            side_lines(2);
            return;
        case 9:
            side_lines(2);
            side_lines(1);
            return;
        default:
            break;
        }
        // Kind 10: markers written as the merged text writes them, in the line end of the
        // block's own lines, each on a line of its own.
        const int flags = three_way ? o.conflict_markers3 : o.conflict_markers2 * 2;
        MarkerLineEnd finder;
        for (int side : {1, 0, 2})
        {
            if (side == 0 && !three_way)
                continue;
            // Three-way blocks index start and end by text, while two-way blocks keep left in slot
            // 0 and right in slot 1.
            const int slot = three_way ? side : side - 1;
            finder.examine(c.texts[side], uint32_t(block.start[slot]),
                           block.end[slot] - block.start[slot]);
        }
        const ZubDescStr line_end = finder.get();
        // Two-way flags were doubled to line up with the three-way bits, so 27 becomes 54 = 2 + 16
        // + 4 + 32, a marker before and after both sides. Three-way 43 = 2 + 1 + 8 + 32 marks
        // before left, before and after the ancestor, and after right.
        auto marker = [&](int bit, const ZubDescStr& text) {
            if (flags & bit)
                append_marker(pieces, text, line_end);
        };
        marker(2, o.conflict_before_left);
        side_lines(1);
        marker(16, o.conflict_after_left);
        if (three_way)
        {
            marker(1, o.conflict_before_ancestor);
            side_lines(0);
            marker(8, o.conflict_after_ancestor);
        }
        marker(4, o.conflict_before_right);
        side_lines(2);
        marker(32, o.conflict_after_right);
    });
}

ZubDescStr ZubTextDiffMerge::join_pieces(const PieceList& pieces)
{
    ZubDescStr text(ZubEnc::utf8);
    for (auto it = pieces.Begin(); it != pieces.End(); ++it)
        text += *it;
    return text;
}

namespace
{
int write_pieces(ZubTextStreamIter& writer, const PieceList& pieces)
{
    return Zub::Diff::code_of([&] {
        for (auto it = pieces.Begin(); it != pieces.End(); ++it)
            writer.write(*it);
    });
}
} // namespace

// Nothing reaches the writer unless the whole list of pieces was built.
int ZubTextDiffMerge::write_merged_lines(ZubTextStreamIter& writer,
                                         const SMergedTextOutputOptions* options)
{
    PieceList pieces;
    bool unterminated = false;
    const int code = build_merged_lines(pieces, unterminated, options);
    if (code >= 1000)
        return code;
    return write_pieces(writer, pieces);
}

int ZubTextDiffMerge::write_merged_text_file(const ZubDescStr& name, uint32_t open_flags,
                                             EEncoding encoding, bool signature,
                                             const SMergedTextOutputOptions* options)
{
    // The lines are built before the file is opened, so that a refused merge leaves the
    // file as it was.
    PieceList pieces;
    bool unterminated = false;
    int code = build_merged_lines(pieces, unterminated, options);
    if (code >= 1000)
        return code;
    if (encoding == ZubEnc::unknown)
    {
        ZubTextArray::UsageCtxt cursor;
        ZubDescStr first_line;
        // m_context cannot be null here, as build_merged_lines would have returned 1003. An
        // unknown encoding is taken from the first line of the right text.
        Zub::Diff::code_of([&] { m_context->texts[2].get_token_text(cursor, 0, first_line); });
        encoding = first_line.get_encoding();
    }
    ZubByteStream stream;
    code = stream.open_file(name, open_flags | 2);
    if (code >= 1000)
        return code;
    ZubByteStreamIter output(&stream);
    ZubTextStreamIter writer(&output, encoding, signature);
    code = write_pieces(writer, pieces);
    // The stream is closed even when writing failed, and the write's code is then reported ahead
    // of the one from closing.
    const int closed = stream.close_io();
    if (code >= 1000)
        return code;
    return closed >= 1000 ? closed : 0;
}
