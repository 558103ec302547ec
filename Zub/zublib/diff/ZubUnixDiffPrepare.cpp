// ZubUnixDiff: building patch items from a line comparison.
#include "Zub/zublib/diff/ZubUnixDiff.h"

#include "Zub/zublib/core/FixedStorageS.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/text/ZubTextArray.h"

#include <algorithm>

namespace
{
// A change clipped to the file lines of both texts, in visiting order.
struct SSpan
{
    // Index 0 is the old text and index 1 the new one, whatever swap_sides says. A count of 0
    // marks a pure insertion or deletion, and start then gives the position between lines.
    int32_t start[2];
    int32_t count[2];
    bool ignored;
    // Exclusive: start 4 with count 2 ends at 6, the first line after the change.
    int32_t end(int s) const { return start[s] + count[s]; }
};

// The lines of a text: its tokens, without the empty token that follows a final line end
// (an empty text is one empty token and no line).
int32_t file_line_count(const ZubTextArray& text)
{
    uint32_t tokens = text.get_token_count();
    if (tokens == 0)
        return 0;
    ZubTextArray::UsageCtxt context;
    uint64_t start = 0, end = 0;
    uint8_t type = 0;
    // Only the last token can be the empty one to drop, so no other is looked at. Three tokens
    // with an empty last one make two lines; a last token with text in it counts as a line.
    text.get_token_raw_positions(context, tokens - 1, start, end, type);
    if (start == end)
        --tokens;
    return int32_t(tokens);
}

// A text broken at LF alone (as patch programs read it) ends its lines with LF only; for
// the other breakers a CR ends a line too.
bool ends_without_line_end(const ZubDescStr& line, bool lf_only)
{
    const uint64_t length = line.get_length();
    if (length == 0)
        return true;
    const uint32_t last = line.get_char_at(length - 1);
    return last != 10 && (lf_only || last != 13);
}

bool breaks_at_lf_only(const ZubTextArray& text)
{
    // Another breaking algorithm makes the cast yield null, so the answer is false and a CR counts
    // as a line end too.
    const auto* lines = dynamic_cast<const ZubTextBreaking::LineAlgorithm*>(text.get_algorithm().pointer());
    return lines && lines->is_lf_only();
}

// Appends `count` lines of `text` from `first`; the flag tells whether the last one has no
// line end.
bool copy_lines(const ZubTextArray& text, ZubTextArray::UsageCtxt& context, int32_t first,
                int32_t count, CZUBList<ZubDescStr>& list, bool& no_newline)
{
    no_newline = false;
    // With a count of 0 the list stays as it is and the flag false, so callers can pass empty
    // contexts.
    const bool lf_only = count > 0 && breaks_at_lf_only(text);
    for (int32_t k = 0; k < count; ++k)
    {
        ZubDescStr line;
        text.get_token_text(context, uint32_t(first + k), line);
        if (k + 1 == count)
            no_newline = ends_without_line_end(line, lf_only);
        list.AddTail(line);
    }
    return true;
}
} // namespace

// Works in old/new order throughout and applies swap_sides only when the items are filled. Spans
// are clipped first, then selected, and each selected span becomes one item.
int ZubUnixDiff::prepare_patch(const ZubTextArray& old_text, const ZubTextArray& new_text,
                               const CombStorage<ZubLCSDiff::SChange>& changes,
                               const SWriterOptions& options, bool swap_sides,
                               CombStorage<SPatchItem>& items)
{
    const int32_t c = options.format == format_normal || options.context_lines < 0
                          ? 0
                          : options.context_lines;
    const int32_t lines[2] = {file_line_count(old_text), file_line_count(new_text)};

    // Visiting order, each change clipped to the file lines; a change of nothing but the
    // final empty tokens disappears.
    int order = 1;
    ZubLCSDiff::get_change_list_order(changes, order);
    const uint32_t total = changes.nb_elem();
    FixedStorageS<SSpan> spans;
    FixedStorageS<bool> selected;
    if (!spans.allocate(total) || !selected.allocate_zero(total))
        return ZubError(1024, "while preparing patch");
    uint32_t n = 0;
    for (uint32_t k = 0; k < total; ++k)
    {
        const ZubLCSDiff::SChange& change = changes[order > 0 ? k : total - 1 - k];
        SSpan span{{change.line0, change.line1}, {change.deleted, change.inserted},
                   change.is_ignored()};
        for (int s = 0; s < 2; ++s)
        {
            // The start is clamped first because the limit for the count depends on it. In a text
            // of 3 lines, a change at 3 with count 1 keeps start 3 and gets count 0.
            span.start[s] = std::clamp(span.start[s], 0, lines[s]);
            span.count[s] = std::clamp(span.count[s], 0, lines[s] - span.start[s]);
        }
        if (span.count[0] == 0 && span.count[1] == 0)
            continue;
        // Dropped changes leave no gap, so from here on neighbours in `spans` are k and k + 1
        // below n.
        spans[n++] = span;
    }

    // Kept changes, and ignored ones that touch their neighbourhood.
    bool* sel = selected.data();
    const SSpan* sp = spans.data();
    for (uint32_t k = 0; k < n; ++k)
        sel[k] = !sp[k].ignored;
    // Takes one run of kept changes at a time and spreads outwards from it, backwards and then
    // forwards, over ignored changes within c lines on either side.
    for (uint32_t k = 0; k < n;)
    {
        if (sp[k].ignored)
        {
            ++k;
            continue;
        }
        uint32_t last = k;
        while (last + 1 < n && !sp[last + 1].ignored)
            ++last;
        uint32_t after = k;
        for (uint32_t j = k; j-- > 0;)
        {
            // Closeness on one side is enough. With c = 3, an ignored change ending at 10 is taken
            // when the next selected one starts at 13, but not at 14 unless the other side is
            // close.
            if (sel[j] || !(sp[j].end(0) >= sp[after].start[0] - c ||
                            sp[j].end(1) >= sp[after].start[1] - c))
                break;
            sel[j] = true;
            // The distance is next measured from the change just taken, so a chain of close
            // ignored changes is pulled in one by one.
            after = j;
        }
        uint32_t before = last;
        for (uint32_t j = last + 1; j < n && sp[j].ignored; ++j)
        {
            if (!(sp[j].start[0] <= sp[before].end(0) + c || sp[j].start[1] <= sp[before].end(1) + c))
                break;
            sel[j] = true;
            before = j;
        }
        k = last + 1;
    }

    items.set_nb_elem(0);
    ZubTextArray::UsageCtxt contexts[2];
    const ZubTextArray* texts[2] = {&old_text, &new_text};
    const int target[2] = {swap_sides ? 1 : 0, swap_sides ? 0 : 1};
    for (uint32_t k = 0; k < n; ++k)
    {
        if (!sel[k])
            continue;
        const bool has_previous = k > 0 && sel[k - 1];
        // Separate hunks need a free line between their contexts in both texts. With c = 3 and a
        // previous end of 10, a start of 16 joins (13 < 13 fails) and 17 does not, if the other
        // side agrees. joins_next uses the same test, so both neighbours reach the same answer.
        const bool joins_previous =
            has_previous && !(sp[k - 1].end(0) + c < sp[k].start[0] - c &&
                              sp[k - 1].end(1) + c < sp[k].start[1] - c);
        const bool has_next = k + 1 < n && sel[k + 1];
        const bool joins_next = has_next && !(sp[k].end(0) + c < sp[k + 1].start[0] - c &&
                                              sp[k].end(1) + c < sp[k + 1].start[1] - c);
        int32_t leading = 0, trailing = 0;
        if (c > 0)
        {
            // Joined items share the lines between them: this one takes the half rounded up, the
            // previous one's trailing context the half rounded down. A gap of 5 gives 3 and 2, so
            // no line appears twice. The smaller side decides, which keeps the context equally
            // long in both texts.
            if (joins_previous)
                leading = std::min((sp[k].start[0] - sp[k - 1].end(0) + 1) / 2,
                                   (sp[k].start[1] - sp[k - 1].end(1) + 1) / 2);
            else
                leading = std::min({c, sp[k].start[0], sp[k].start[1]});
            if (joins_next)
                trailing = std::min((sp[k + 1].start[0] - sp[k].end(0)) / 2,
                                    (sp[k + 1].start[1] - sp[k].end(1)) / 2);
            else
                trailing = std::min({c, lines[0] - sp[k].end(0), lines[1] - sp[k].end(1)});
        }
        SPatchItem* item = items.new_top();
        if (!item)
        {
            ZubError::clear_thread_description();
            return 1024;
        }
        *item = SPatchItem();
        // Must follow the reset of the item, which would overwrite it.
        item->continues_in_run = joins_next;
        for (int s = 0; s < 2; ++s)
        {
            // s selects the text that is read, target[s] the side that is written.
            SPatchItem::SSide& side = item->sides[target[s]];
            const ZubTextArray& text = *texts[s];
            side.start = sp[k].start[s];
            side.count = sp[k].count[s];
            copy_lines(text, contexts[s], side.start - leading, leading, side.leading_context,
                       side.leading_context_no_newline);
            copy_lines(text, contexts[s], side.start, side.count, side.lines, side.lines_no_newline);
            copy_lines(text, contexts[s], sp[k].end(s), trailing, side.trailing_context,
                       side.trailing_context_no_newline);
        }
    }
    return 0;
}
