// The side-by-side layout of text comparison reports.
#include "pallwick/vindle/src/textdocument/ZPTextAlignment.h"

#include "Zub/zublib/core/CombStorageS.h"
#include "pallwick/vindle/src/textdocument/ZPTextDiffPrinter.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextStatistics.h"

#include <algorithm>

namespace
{
// Turns the changes between two or three texts into the rows of a side-by-side report and marks
// the lines to print. build_alignment prepares change lists and gaps per side, and the row
// iterator walks them to tell which line each side has on a row. mark_report_rows then shows the
// changes on the printers and marks lines of interest, and limit_report_blocks reads those markers
// to show long blocks only in part, so it has to run last. A two-way report uses sides 0 and 2 and
// report couple 1; side 1 stays unused.
const CombStorage<ZubLCSDiff::SChange>& empty_changes()
{
    static const CombStorage<ZubLCSDiff::SChange> none;
    return none;
}

// A forward copy of a list the engine may keep in reverse order.
void copy_forward(const CombStorage<ZubLCSDiff::SChange>& list,
                  CombStorage<ZubLCSDiff::SChange>& out)
{
    // The engine's order is asked for, not assumed. A failed push throws, which mark_report_rows
    // turns into a code, while build_alignment lets it through to its caller.
    int order = 1;
    ZubLCSDiff::get_change_list_order(list, order);
    out.set_nb_elem(0);
    const std::uint32_t n = list.nb_elem();
    for (std::uint32_t i = 0; i < n; ++i)
        if (out.push(list[order == 1 ? i : n - 1 - i]) < 0)
            throw ZubError(1024, "in build_alignment");
}

// How the inline changes of a record touch a pair of lines: 0 not at all, 1 only with
// ignored changes, 2 with a change that counts. Both sides' ranges are raw positions from
// the record's first lines; `next` is the first inline change that may still touch this or
// a later pair (both ascend).
int pair_touch(const ZubTextDiffMerge::SInlineChanges& record, std::uint32_t& next,
               const std::uint64_t start[2], const std::uint64_t end[2])
{
    const CombStorage<ZubLCSDiff::SChange>& changes = record.changes;
    // A change that ends at or before both starts cannot touch a later pair either. `next` moves
    // on for good, so a record's changes are not scanned from the beginning for each pair.
    while (next < changes.nb_elem() &&
           std::uint64_t(changes[next].line0 + changes[next].deleted) <= start[0] &&
           std::uint64_t(changes[next].line1 + changes[next].inserted) <= start[1])
        ++next;
    int touch = 0;
    for (std::uint32_t i = next; i < changes.nb_elem() && touch < 2; ++i)
    {
        const ZubLCSDiff::SChange& c = changes[i];
        if (std::uint64_t(c.line0) >= end[0] && std::uint64_t(c.line1) >= end[1])
            break;
        // Each side is tested by itself, as a pure insertion covers bytes of the second side only.
        // A change at 5 with 3 deleted covers bytes 5 to 7 and so touches a line spanning [0, 6),
        // because 5 < 6 and 8 > 0.
        const bool first = c.deleted > 0 && std::uint64_t(c.line0) < end[0] &&
                           std::uint64_t(c.line0 + c.deleted) > start[0];
        const bool second = c.inserted > 0 && std::uint64_t(c.line1) < end[1] &&
                            std::uint64_t(c.line1 + c.inserted) > start[1];
        if (first || second)
            touch = std::max(touch, c.is_ignored() ? 1 : 2);
    }
    return touch;
}

void push_change(CombStorage<ZubLCSDiff::SChange>& output, const ZubLCSDiff::SChange& change)
{
    if (output.push(change) < 0)
        throw ZubError(1024, "in build_alignment");
}

// The changes of one detailed record: its finer changes (the lines left unpaired) and, as
// line changes of their own, its paired lines that inline changes touch, so that a line
// edited in part stays a changed line.
void expand_record(const ZubTextDiffMerge::SInlineChanges& record,
                   const ZubTextArray* const texts[2], CombStorage<ZubLCSDiff::SChange>& output)
{
    CombStorage<ZubLCSDiff::SChange> finer;
    ZubTextDiffMerge::build_line_associations(record, texts, finer);
    ZubTextArray::UsageCtxt cursors[2];
    const std::int32_t first[2] = {record.line0, record.line1};
    std::uint64_t base[2] = {0, 0}, unused = 0;
    // The empty range at the record's first line yields that line's raw position. Inline changes
    // count from there, so it is subtracted from each line's range below.
    for (int k = 0; k < 2; ++k)
        texts[k]->get_tokens_raw_range(cursors[k], std::uint32_t(first[k]),
                                       std::uint32_t(first[k]), base[k], unused);
    std::uint32_t next = 0;
    std::int32_t line[2] = {record.line0, record.line1};
    ZubLCSDiff::SChange run;
    int run_touch = 0;
    // A run of untouched pairs is dropped: those lines are unchanged and need no change of their
    // own.
    const auto close_run = [&]
    {
        if (run_touch != 0)
            push_change(output, run);
        run_touch = 0;
    };
    // The loop goes one round past the last finer change, so that the paired lines after it are
    // handled too.
    for (std::uint32_t f = 0; f <= finer.nb_elem(); ++f)
    {
        // The paired lines before the next finer change (or the record's end) go one by one.
        const std::int32_t stop0 = f < finer.nb_elem() ? finer[f].line0 : record.line0 + record.deleted;
        // Testing side 0 is enough, since paired lines advance both sides together.
        for (; line[0] < stop0; ++line[0], ++line[1])
        {
            std::uint64_t start[2], end[2];
            for (int k = 0; k < 2; ++k)
            {
                texts[k]->get_tokens_raw_range(cursors[k], std::uint32_t(line[k]),
                                               std::uint32_t(line[k] + 1), start[k], end[k]);
                start[k] -= base[k];
                end[k] -= base[k];
            }
            const int touch = pair_touch(record, next, start, end);
            // A run holds neighbouring pairs of the same touch. Touches 0, 2, 2, 1, 0 give a
            // counting change of two lines and then an ignored change of one line.
            if (touch != run_touch)
            {
                close_run();
                run = ZubLCSDiff::SChange();
                run.line0 = line[0];
                run.line1 = line[1];
                run.flags = touch == 1 ? ZubLCSDiff::SChange::ignored_flag : 0;
                run_touch = touch;
            }
            if (touch != 0)
            {
                ++run.deleted;
                ++run.inserted;
            }
        }
        // Closing the run before the finer change is pushed keeps the output ascending and stops a
        // run from reaching across that change.
        close_run();
        if (f == finer.nb_elem())
            break;
        push_change(output, finer[f]);
        line[0] = finer[f].line0 + finer[f].deleted;
        line[1] = finer[f].line1 + finer[f].inserted;
    }
}

// Cuts every change of `list` at line `stop0` of its first side and `stop1` of its second;
// a change left without lines goes.
void clip_changes(CombStorage<ZubLCSDiff::SChange>& list, std::int32_t stop0, std::int32_t stop1)
{
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < list.nb_elem(); ++i)
    {
        ZubLCSDiff::SChange change = list[i];
        change.deleted = std::max(0, std::min(change.line0 + change.deleted, stop0) - change.line0);
        change.inserted = std::max(0, std::min(change.line1 + change.inserted, stop1) - change.line1);
        // `kept` never passes `i`, so the list can be packed in place.
        if (change.deleted != 0 || change.inserted != 0)
            list[kept++] = change;
    }
    list.set_nb_elem(kept);
}

// The ignored flag wins over the counts, and a change with no bytes on either side counts as
// unchanged.
int inline_kind(const ZubLCSDiff::SChange& change)
{
    if (change.is_ignored())
        return line_op_ignored;
    if (change.inserted != 0)
        return change.deleted != 0 ? line_op_changed : line_op_inserted;
    return change.deleted != 0 ? line_op_deleted : line_op_unchanged;
}

// Cuts the bytes [start, end) of the printer's text into per-line column ranges.
void show_inline_range(ZPTextDiffPrinter& printer, std::size_t start, std::size_t end,
                       int operation, int couple)
{
    while (start < end)
    {
        // Bytes [12, 18) in a line that starts at 10 are shown as columns 2 to 8, the end
        // excluded.
        const std::int32_t line = printer.buffer().line_of_position(start);
        const std::size_t line_start = printer.get_line_start(line);
        const std::size_t line_end = std::min(end, line_start + printer.get_line_length(line));
        if (line_end <= start)
            return;
        printer.show_inline_modification(line, std::int32_t(start - line_start),
                                         std::int32_t(line_end - line_start), operation, couple);
        start = line_end;
    }
}

// The state of one pass of mark_report_rows. It borrows the settings, printers and alignment, so
// it must not outlive them; only `marked` changes as the pass goes down the text.
struct SMarking
{
    const STextAlignmentSettings& settings;
    ZPTextDiffPrinter* const* printers;
    const STextAlignment& alignment;
    // Per side and report couple: the line up to which context was marked.
    std::int32_t marked[3][2] = {{0, 0}, {0, 0}, {0, 0}};

    ZPTextDiffPrinter& printer(int side) const
    {
        return *printers[alignment.printer_of_side(side)];
    }

    void mark_interest(int side, std::int32_t first, std::int32_t count, std::int32_t lower,
                       std::int32_t& marked_up_to) const
    {
        const std::int32_t context = settings.reports.context_outside_of_interest;
        const std::int32_t line_count = alignment.line_counts[side];
        const std::int32_t end = first + count;
        std::int32_t before = first, after_end = std::min(end, line_count);
        // A context of -1 leaves both ends at the lines themselves, and other negative values
        // count as 0.
        if (context != -1)
        {
            before = std::max(first - std::max(context, 0), lower);
            after_end = std::min(end + std::max(context, 0), line_count);
        }
        // An earlier call may have marked context beyond this end, so the context after it starts
        // no earlier than `lower`.
        const std::int32_t after_start = std::max(end, lower);
        ZPTextDiffPrinter& p = printer(side);
        p.mark_lines(before, first, 1);
        p.mark_lines(first, end, 0);
        p.mark_lines(after_start, after_end, 1);
        marked_up_to = std::max(marked_up_to, after_end);
    }

    // The unchanged stretch of n side-0 lines from each side's current position.
    void mark_unchanged(const std::int32_t position[3], std::int32_t n)
    {
        // One count serves all sides because an unchanged stretch has the same number of lines on
        // each of them.
        if (!settings.reports.unchanged_of_interest || n == 0)
            return;
        for (int side = 0; side < 3; ++side)
        {
            if (!alignment.has_side(side))
                continue;
            // Side 0 uses its couple-1 value, then every one of its values follows.
            const int couple = side == 0 ? 1 : alignment.three_way ? side - 1 : 1;
            mark_interest(side, position[side], n, marked[side][couple], marked[side][couple]);
            if (side == 0)
                marked[0][0] = marked[0][1];
        }
    }
};
} // namespace

// The result refers into this alignment, its context or a static empty list, and is valid only as
// long as they are. It may be in the engine's reverse order, so the callers here pass it through
// copy_forward.
const CombStorage<ZubLCSDiff::SChange>& STextAlignment::changes(int engine_couple) const
{
    if (expanded[engine_couple].nb_elem() != 0)
        return expanded[engine_couple];
    return context ? context->changes[engine_couple] : empty_changes();
}

// Looks at one gap only, the one `next_gap` points to, and relies on advance to move that index
// on. A gap with start 4 and count 2 fills rows 4 and 5.
bool STextAlignmentRowIterator::has_gap(int side) const
{
    const CombStorage<ZubLCSDiff::SOutput>& gaps = alignment->gaps[side];
    if (next_gap[side] >= gaps.nb_elem())
        return false;
    const ZubLCSDiff::SOutput& gap = gaps[next_gap[side]];
    return row >= gap.start && row < gap.start + gap.count;
}

// A side that has run out of lines shows nothing, even on a row without a gap.
bool STextAlignmentRowIterator::shows_line(int side) const
{
    return !has_gap(side) && line_of(side) < alignment->line_counts[side];
}

// `row` goes up last, because the gap test must still see the row being left: each gap row passed
// is counted once for its side.
void STextAlignmentRowIterator::advance()
{
    for (int side = 0; side < 3; ++side)
    {
        if (!alignment->has_side(side))
            continue;
        const CombStorage<ZubLCSDiff::SOutput>& gaps = alignment->gaps[side];
        while (next_gap[side] < gaps.nb_elem() &&
               row >= gaps[next_gap[side]].start + gaps[next_gap[side]].count)
            ++next_gap[side];
        if (has_gap(side))
            ++gap_rows_passed[side];
    }
    ++row;
}

bool STextAlignmentRowIterator::at_end() const
{
    for (int side = 0; side < 3; ++side)
        if (alignment->has_side(side) && line_of(side) < alignment->line_counts[side])
            return false;
    return true;
}

// The alignment keeps pointers to `context` and `detail`, so both must outlive it. Its lists are
// emptied first, so the same object can be built again.
void build_alignment(STextAlignment& alignment,
                     const ZubTextDiffMerge::SLCSMergeContext& context,
                     const ZubTextDiffMerge::SMultiLevelLCSMergeContext* detail, bool three_way)
{
    alignment.context = &context;
    alignment.detail = detail;
    alignment.three_way = three_way;
    for (int i = 0; i < 3; ++i)
    {
        alignment.expanded[i].set_nb_elem(0);
        alignment.gaps[i].set_nb_elem(0);
    }
    // The lines each side shows: rows stop before the empty token after a final line end.
    if (three_way)
        for (int s = 0; s < 3; ++s)
            alignment.line_counts[s] = fnShownLineCount(context.texts[s]);
    else
    {
        // In a two-way context the texts sit at 1 and 2; they become the report's sides 0 and 2.
        alignment.line_counts[0] = fnShownLineCount(context.texts[1]);
        alignment.line_counts[1] = 0;
        alignment.line_counts[2] = fnShownLineCount(context.texts[2]);
    }
    const int couples[2] = {alignment.engine_couple(0), alignment.engine_couple(1)};
    for (int k = three_way ? 0 : 1; k < 2; ++k)
    {
        const int couple = couples[k];
        // The engine couples compare sides 0/1, 0/2 and 1/2.
        const int side_a = couple == 2 ? 1 : 0;
        // Couple 0 gives sides 0 and 1, couple 1 gives 0 and 2, and couple 2 gives 1 and 2.
        const int side_b = couple == 0 ? 1 : 2;
        CombStorage<ZubLCSDiff::SChange>& list = alignment.expanded[couple];
        CombStorage<ZubLCSDiff::SChange> forward;
        copy_forward(context.changes[couple], forward);
        // Detail is used only if it has records for this couple. Otherwise the whole-line changes
        // are taken over as they are.
        if (detail && detail->inline_changes[couple].nb_elem() != 0)
        {
            const ZubTextArray* texts[2] = {&context.texts[side_a], &context.texts[side_b]};
            ZubTextDiffMerge::expand_detailed_changes(forward, detail->inline_changes[couple],
                                                      texts, list, &expand_record);
        }
        else
            copy_forward(forward, list);
        // Cut at the shown lines, as the statistics count them (report sides 0 and k + 1).
        clip_changes(list, alignment.line_counts[0], alignment.line_counts[k + 1]);
    }
    // In a two-way report the first list stays empty, so the common numbering follows the second
    // list alone.
    CombStorage<ZubLCSDiff::SChange> lists[2];
    if (three_way)
        copy_forward(alignment.changes(0), lists[0]);
    copy_forward(alignment.changes(couples[1]), lists[1]);
    CombStorage<ZubLCSDiff::SOutput> gaps;
    ZubLCSDiff::get_common_line_numbering(lists[0], lists[1], gaps, true);
    CombStorage<ZubLCSDiff::SOutput>* const sides[3] = {&alignment.gaps[0], &alignment.gaps[1],
                                                        &alignment.gaps[2]};
    ZubLCSDiff::split_output_by_side(gaps, sides);
}

// An absent side gets 0xFFFF on every row, so it can never make two rows differ. A row where a
// present side shows no line gets 0.
void get_row_markers(const STextAlignmentRowIterator& iterator,
                     ZPTextDiffPrinter* const printers[3], std::uint16_t markers[3])
{
    const STextAlignment& alignment = *iterator.alignment;
    for (int side = 0; side < 3; ++side)
    {
        if (!alignment.has_side(side))
            markers[side] = 0xFFFF;
        else if (!iterator.shows_line(side))
            markers[side] = 0;
        else
            markers[side] = std::uint16_t(
                printers[alignment.printer_of_side(side)]->get_line_markers(iterator.line_of(side)));
    }
}

void fnShowLineChanges(bool treat, const CombStorage<ZubLCSDiff::SChange>& changes,
                       IZPTextDiffViewer& first, IZPTextDiffViewer& second, bool merged,
                       int couple)
{
    std::int32_t offset = 0;
    for (std::uint32_t i = 0; i < changes.nb_elem(); ++i)
    {
        const ZubLCSDiff::SChange& change = changes[i];
        const int kind = fnGetTextChangeKind(change);
        // With `treat`, a change is shown as deleted in the first viewer and inserted in the
        // second, and its real kind still goes along as the last argument. Ignored changes keep
        // their kind.
        const bool split = treat && kind != line_op_ignored;
        first.show_modification(change.line0, change.deleted, split ? line_op_deleted : kind,
                                couple, kind);
        const std::int32_t count = merged ? change.inserted + change.deleted : change.inserted;
        second.show_modification(offset + change.line1, count, split ? line_op_inserted : kind,
                                 couple, kind);
        if (merged)
            offset += change.deleted;
    }
}

void fnShowInlineChanges(bool treat, const ZubTextDiffMerge::InlineList& records,
                         ZPTextDiffPrinter& first, ZPTextDiffPrinter& second, int couple)
{
    for (std::uint32_t r = 0; r < records.nb_elem(); ++r)
    {
        const ZubTextDiffMerge::SInlineChanges& record = records[r];
        // Inline positions count from the record's first line. If that line starts at byte 200, a
        // change at 4 with 3 deleted covers bytes [204, 207). A pure insertion gives an empty
        // range in the first printer, where nothing is shown.
        const std::size_t base0 = first.get_line_start(record.line0);
        const std::size_t base1 = second.get_line_start(record.line1);
        for (std::uint32_t i = 0; i < record.changes.nb_elem(); ++i)
        {
            const ZubLCSDiff::SChange& change = record.changes[i];
            const int kind = inline_kind(change);
            const bool split = treat && kind != line_op_ignored;
            show_inline_range(first, base0 + std::size_t(change.line0),
                              base0 + std::size_t(change.line0 + change.deleted),
                              split ? line_op_deleted : kind, couple);
            show_inline_range(second, base1 + std::size_t(change.line1),
                              base1 + std::size_t(change.line1 + change.inserted),
                              split ? line_op_inserted : kind, couple);
        }
    }
}

// Shows line changes, then inline changes, and then groups the changes into chunks to decide what
// is of interest. A failure returns its code and leaves the printers with what was shown until
// then.
int mark_report_rows(const STextAlignmentSettings& settings, ZPTextDiffPrinter* const printers[3],
                     const STextAlignment& alignment)
{
    const bool treat = settings.treat_changed_as_inserted_deleted;
    const ZubTextDiffMerge::SMultiLevelLCSMergeContext* detail = alignment.detail;
    CombStorage<ZubLCSDiff::SChange> lists[2];
    try
    {
        if (alignment.three_way)
            copy_forward(alignment.changes(0), lists[0]);
        copy_forward(alignment.changes(alignment.engine_couple(1)), lists[1]);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    for (int k = alignment.three_way ? 0 : 1; k < 2; ++k)
    {
        // Report couple k compares side 0 with side k + 1, which is why side 0's printer takes
        // part for each couple.
        ZPTextDiffPrinter& first = *printers[alignment.printer_of_side(0)];
        ZPTextDiffPrinter& second = *printers[k + 1];
        fnShowLineChanges(treat, lists[k], first, second, false, k);
    }
    if (detail)
        for (int k = alignment.three_way ? 0 : 1; k < 2; ++k)
            fnShowInlineChanges(treat, detail->inline_changes[alignment.engine_couple(k)],
                                *printers[alignment.printer_of_side(0)], *printers[k + 1], k);

    // The chunks and their choices; two-way: the left text stands as ancestor and left.
    CombStorage<ZubLCSDiff::SConflict> chunks;
    CombStorageS<int> choices;
    const ZubTextDiffMerge::SLCSMergeContext& context = *alignment.context;
    // The engine takes pointers to non-const inputs while the context is const here, hence the
    // casts.
    ZubLCSDiff::Input* inputs[3];
    if (alignment.three_way)
        for (int s = 0; s < 3; ++s)
            inputs[s] = const_cast<ZubLCSTextArrayInput*>(&context.inputs[s]);
    else
    {
        inputs[0] = inputs[1] = const_cast<ZubLCSTextArrayInput*>(&context.inputs[1]);
        inputs[2] = const_cast<ZubLCSTextArrayInput*>(&context.inputs[2]);
    }
    const CombStorage<ZubLCSDiff::SChange>* const chunk_lists[2] = {&lists[0], &lists[1]};
    // The forward copies are used here, and the change indices in the chunks refer to them. In a
    // two-way report the first list is empty, so the chunks come from the second alone.
    int code = ZubLCSDiff::compute_conflicts(lists[0], lists[1], chunks, false);
    if (code < 1000)
        code = ZubLCSDiff::make_choices(chunk_lists, inputs, chunks, 0, settings.security_space,
                                        -1, choices);
    if (code >= 1000)
        return code;

    SMarking marking{settings, printers, alignment};
    const SZPVindleTextFilesReportsOptions& reports = settings.reports;
    std::int32_t position[3] = {0, 0, 0};
    for (std::uint32_t c = 0; c < chunks.nb_elem(); ++c)
    {
        const ZubLCSDiff::SConflict& chunk = chunks[c];
        // A negative choice means that no side could be picked for the chunk, which makes it a
        // conflict.
        const bool conflict = choices[c] < 0;
        marking.mark_unchanged(position, chunk.start[0] - position[0]);
        for (int k = alignment.three_way ? 0 : 1; k < 2; ++k)
        {
            const int list = alignment.three_way ? k : 1;
            // A negative index means that the chunk holds no change from this list.
            if (chunk.first_change[list] < 0)
                continue;
            const int side_b = k + 1;
            for (std::int32_t i = chunk.first_change[list]; i < chunk.end_change[list]; ++i)
            {
                const ZubLCSDiff::SChange& change = lists[list][std::uint32_t(i)];
                // The conflict and difference settings judge the chunk, not the single change. An
                // ignored change in a chunk without a conflict is therefore also of interest when
                // differences are.
                const bool interest = (reports.ignored_of_interest && change.is_ignored()) ||
                                      (reports.conflict_of_interest && conflict) ||
                                      (reports.difference_of_interest && !conflict);
                if (!interest)
                    continue;
                // The current mark goes in twice: by value as the lower limit and by reference to
                // be raised. Each couple has its own, so context marked for one does not hold back
                // the other on side 0.
                marking.mark_interest(0, change.line0, change.deleted, marking.marked[0][k],
                                      marking.marked[0][k]);
                marking.mark_interest(side_b, change.line1, change.inserted,
                                      marking.marked[side_b][k], marking.marked[side_b][k]);
            }
        }
        for (int side = 0; side < 3; ++side)
        {
            if (!alignment.has_side(side))
                continue;
            // A conflict marks the whole chunk on each side, including lines between its changes.
            if (conflict)
                marking.printer(side).mark_lines(chunk.start[side], chunk.end[side], 2);
            // The position moves on even if nothing in the chunk was of interest; otherwise its
            // lines would count as unchanged next time.
            position[side] = chunk.end[side];
        }
    }
    // The lines after the last chunk. Without chunks this is the whole text.
    marking.mark_unchanged(position, alignment.line_counts[0] - position[0]);
    return 0;
}

namespace
{
// Absent sides have to be skipped, because their 0xFFFF has each of the tested bits set.
bool any_marker(const STextAlignment& alignment, const std::uint16_t markers[3],
                std::uint32_t marker)
{
    for (int side = 0; side < 3; ++side)
        if (alignment.has_side(side) && (markers[side] & (1u << marker)) != 0)
            return true;
    return false;
}

// Neighbouring rows whose markers agree in the low byte. `start` is a copy of the iterator at the
// first row, so the rows can be walked again later. `s` is the row where shown rows give way to
// hidden ones and `e` the row where they resume; both are absolute rows, with -1 for none.
struct SRun
{
    STextAlignmentRowIterator start;
    std::uint16_t markers[3] = {0, 0, 0};
    std::int32_t length = 0;
    std::int32_t s = -1;
    std::int32_t e = -1;
};

// The iterator comes by value, so walking it leaves the run's start as it was. Gap rows are
// skipped, and each real line is marked with 1 on its own.
void show_rows(ZPTextDiffPrinter* const printers[3], STextAlignmentRowIterator it,
               std::int32_t count)
{
    const STextAlignment& alignment = *it.alignment;
    for (std::int32_t i = 0; i < count; ++i, it.advance())
        for (int side = 0; side < 3; ++side)
            if (alignment.has_side(side) && it.shows_line(side))
                printers[alignment.printer_of_side(side)]->mark_lines(it.line_of(side),
                                                                      it.line_of(side) + 1, 1);
}

// A result of 0 or less means no limit, and so does a summary without a case here.
std::int32_t run_maximum(const SZPVindleTextFilesReportsOptions& reports, int summary)
{
    switch (summary)
    {
    case 0:
        return reports.unchanged_block_max_length;
    case 1:
        return reports.inserted_block_max_length;
    case 3:
        return reports.changed_block_max_length;
    // Both limits must be set for this summary to be limited, and then the larger holds: 10 and 30
    // give 30, while 10 and 0 give no limit.
    case 4:
        return reports.inserted_block_max_length > 0 && reports.changed_block_max_length > 0
                   ? std::max(reports.inserted_block_max_length, reports.changed_block_max_length)
                   : 0;
    default:
        return 0;
    }
}

void limit_run(ZPTextDiffPrinter* const printers[3],
               const SZPVindleTextFilesReportsOptions& reports, const SRun& run)
{
    const STextAlignment& alignment = *run.start.alignment;
    // The run's markers are those of its first row. Without the interest marker there, nothing is
    // added to what is already shown.
    if (!any_marker(alignment, run.markers, ZPTextDiffPrinter::marker_of_interest))
        return;
    const std::int32_t maximum = run_maximum(reports, fnSummarizeLines(run.markers));
    const std::int32_t f = run.start.row, len = run.length;
    if (maximum <= 0)
        return show_rows(printers, run.start, len);
    // An odd maximum gives the extra row to the tail: 7 splits into 3 and 4.
    const std::int32_t head = maximum / 2, tail = maximum - head;
    // Rows already shown at either end widen the head and the tail. For a run of 50 rows from row
    // 100 with maximum 10, s = 108 and e = 147, the head is max(5, 8) = 8 and the tail is max(5,
    // 3) = 5.
    const std::int32_t h = std::max(head, run.s >= 0 ? run.s - f : 0);
    const std::int32_t t = std::max(tail, run.e >= 0 ? f + len - run.e : 0);
    // Nothing is cut if head and tail cover the run. With `show_skipped_lines`, a remainder of a
    // single row is shown as well: with 8 and 5, a run of 14 rows is shown whole.
    if (len <= h + t || (reports.show_skipped_lines && len <= h + t + 1))
        return show_rows(printers, run.start, len);
    for (int side = 0; side < 3; ++side)
    {
        if (!alignment.has_side(side) || !run.start.shows_line(side))
            continue;
        ZPTextDiffPrinter& printer = *printers[alignment.printer_of_side(side)];
        const std::int32_t line = run.start.line_of(side);
        printer.mark_lines(line, line + h, 1);
        printer.mark_lines(line + len - t, line + len, 1);
    }
}
} // namespace

// Walks the rows once and collects runs. It depends on the markers set by mark_report_rows and
// only adds to them.
int limit_report_blocks(ZPTextDiffPrinter* const printers[3],
                        const SZPVindleTextFilesReportsOptions& reports,
                        const STextAlignment& alignment)
{
    STextAlignmentRowIterator it(alignment);
    SRun run{it};
    bool in_run = false, previous_shown = false;
    for (; !it.at_end(); it.advance())
    {
        std::uint16_t markers[3];
        get_row_markers(it, printers, markers);
        const bool shown = any_marker(alignment, markers, ZPTextDiffPrinter::marker_shown);
        // Only the low eight bits decide, so rows that differ in higher marker bits stay in one
        // run.
        const bool same = in_run && (markers[0] & 0xFF) == (run.markers[0] & 0xFF) &&
                          (markers[1] & 0xFF) == (run.markers[1] & 0xFF) &&
                          (markers[2] & 0xFF) == (run.markers[2] & 0xFF);
        if (!same)
        {
            // A run can be limited only now that its length and its `s` and `e` are known.
            if (in_run)
                limit_run(printers, reports, run);
            run = SRun{it};
            std::copy(markers, markers + 3, run.markers);
            in_run = true;
        }
        // `previous_shown` carries over from the run before, so a run that begins hidden right
        // after a shown row gets its first row as `s`. `e` is set only once `s` is: rows shown up
        // to 22, hidden from 23 and shown again from 31 give 23 and 31.
        if (!shown && previous_shown)
            run.s = it.row;
        else if (shown && !previous_shown && run.s >= 0)
            run.e = it.row;
        ++run.length;
        previous_shown = shown;
    }
    // The last run has no following row to close it, so it is limited here; a report without rows
    // has none.
    if (in_run)
        limit_run(printers, reports, run);
    return 0;
}
