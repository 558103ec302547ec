// ZubTextDiffMerge inline merges: the regions of a block compared character by character
// (from the detailed changes of the couples) and merged, with inline markers around what
// stays unresolved.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubDiffCodes.h"
#include "Zub/zublib/diff/ZubTextBreakingNoBreakAlgorithm.h"


namespace
{
using Change = ZubLCSDiff::SChange;

// Raw start of `line`; the token count stands for the end of the text.
uint64_t line_start(const ZubTextArray& text, ZubTextArray::UsageCtxt& cursor, uint32_t line)
{
    // Asks for the empty token range from `line` to `line`, whose start is the position wanted.
    // This is why the token count is accepted too.
    uint64_t start = 0, end = 0;
    text.get_tokens_raw_range(cursor, line, line, start, end);
    return start;
}

bool is_line_end(uint32_t c)
{
    return c == '\r' || c == '\n';
}

} // namespace

// Turns the line changes inside the target's range into character changes and appends them to
// target.changes, with positions counted from `bases`. The caller sets the target's line0 and
// deleted first, since they select the changes. Both line_changes and records must be in ascending
// order, because each is walked once with its own index.
void ZubTextDiffMerge::collect_detailed_changes(const ZubTextArray* const texts[2],
                                                const CombStorage<Change>& line_changes,
                                                const InlineList& records,
                                                const uint64_t bases[2], SInlineChanges& target,
                                                uint32_t* change_cursor, uint32_t* record_cursor)
{
    uint32_t c = change_cursor ? *change_cursor : 0;
    uint32_t r = record_cursor ? *record_cursor : 0;
    ZubTextArray::UsageCtxt cursors[2];
    auto append = [&](const Change& change) {
        if (target.changes.push(change) < 0)
            throw ZubError(1024, "in ZubTextDiffMerge::collect_detailed_changes");
    };
    while (c < line_changes.nb_elem() && line_changes[c].line0 < target.line0)
        ++c;
    for (; c < line_changes.nb_elem() && line_changes[c].line0 <= target.line0 + target.deleted;
         ++c)
    {
        const Change& line = line_changes[c];
        while (r < records.nb_elem() && records[r].line_change_index < c)
            ++r;
        // The line change was refined, so its inline changes replace it. A line change has at most
        // one record here, as r moves on after it.
        if (r < records.nb_elem() && records[r].line_change_index == c)
        {
            const SInlineChanges& record = records[r];
            const uint64_t start_a = line_start(*texts[0], cursors[0], uint32_t(record.line0));
            const uint64_t start_b = line_start(*texts[1], cursors[1], uint32_t(record.line1));
            for (uint32_t k = 0; k < record.changes.nb_elem(); ++k)
            {
                const Change& inline_change = record.changes[k];
                // Inline offsets count from the record's first line. If that line starts at raw
                // position 120, the offset is 4 and the base is 100, the result is 24.
                append(Change{inline_change.inserted, inline_change.deleted,
                              int32_t(start_a + uint64_t(inline_change.line0) - bases[0]),
                              int32_t(start_b + uint64_t(inline_change.line1) - bases[1]), 0});
            }
            ++r;
            continue;
        }
        const uint64_t a0 = line_start(*texts[0], cursors[0], uint32_t(line.line0));
        const uint64_t a1 = line_start(*texts[0], cursors[0], uint32_t(line.line0 + line.deleted));
        const uint64_t b0 = line_start(*texts[1], cursors[1], uint32_t(line.line1));
        const uint64_t b1 = line_start(*texts[1], cursors[1], uint32_t(line.line1 + line.inserted));
        // Without a record the line change becomes one character change over its whole lines.
        // Lines from raw position 120 to 150 with base 100 give a start of 20 and a length of 30.
        // The ignored flag is carried over; other flags are dropped.
        append(Change{int32_t(b1 - b0), int32_t(a1 - a0), int32_t(a0 - bases[0]),
                      int32_t(b0 - bases[1]), line.flags & Change::ignored_flag});
    }
    // Handing the indexes back lets a caller go through ascending targets without starting from
    // the first change each time.
    if (change_cursor)
        *change_cursor = c;
    if (record_cursor)
        *record_cursor = r;
}

// Fills `record` with the block's range in this couple and its character changes, relative to
// `bases`. The details come either from the couple's own multi-level result or from a separate
// comparison held in m_details. A return value of 1000 or more is a failure.
int ZubTextDiffMerge::get_block_detailed_changes(const ZubLCSDiff::SConflict& block,
                                                 const uint64_t bases[2], int couple,
                                                 SInlineChanges& record,
                                                 ZubRunnableBreaker* breaker)
{
    static const int couple_sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    SLCSMergeContext& c = *m_context;
    const int a = couple_sides[couple][0], b = couple_sides[couple][1];
    const CombStorage<Change>* line_changes = nullptr;
    const InlineList* records = nullptr;
    const auto* addendum = dynamic_cast<const SMultiLevelAddendum*>(c.addenda[couple].pointer());
    // The couple's own result is usable when words or characters are among its enabled levels;
    // with lines alone it holds no inline changes.
    if (m_mode == 1 && m_multi_level_context && addendum &&
        (addendum->level_enabled[1] || addendum->level_enabled[2]))
    {
        // The lines are computed before they are refined, and a failure of the first step skips
        // the second.
        int code = compute_couple(couple, breaker);
        if (code < 1000)
            code = refine_couple(couple, breaker);
        if (code >= 1000)
            return code;
        line_changes = &c.changes[couple];
        records = &m_multi_level_context->inline_changes[couple];
    }
    else
    {
        // Computed once per couple and kept while the texts stay, so that the inline
        // merges of many blocks do not compare the whole texts again for each.
        if (!m_details[couple])
        {
            auto details = std::make_unique<SDetailCache>();
            // The null addendum selects the default levels, and the null file addenda mean that
            // this comparison uses no per-file ignore or filter settings.
            const int code = multi_level_differentiate(c.texts[a], c.texts[b], nullptr,
                                                       c.line_options, nullptr, nullptr, breaker,
                                                       details->line_changes, details->records);
            if (code >= 1000)
                return code;
            // Stored after success only: a failed or interrupted comparison leaves the slot empty,
            // and the next call compares again.
            m_details[couple] = std::move(details);
        }
        line_changes = &m_details[couple]->line_changes;
        records = &m_details[couple]->records;
    }
    return Zub::Diff::code_of([&] {
        Change range;
        get_couple_range(couple, block, range);
        record.inserted = range.inserted;
        record.deleted = range.deleted;
        record.line0 = range.line0;
        record.line1 = range.line1;
        // collect_detailed_changes appends, so results of an earlier use of the record must go
        // first. The range fields above have to be set by then as well.
        record.changes.set_nb_elem(0);
        const ZubTextArray* const texts[2] = {&c.texts[a], &c.texts[b]};
        // Without saved indexes the search starts at the first change, so blocks may be asked for
        // in any order.
        collect_detailed_changes(texts, *line_changes, *records, bases, record, nullptr, nullptr);
        return 0;
    });
}

// Merges one block in four steps: cut each side's region out of its text, get the character
// changes of the couples, let ZubLCSDiff turn them into segments, then turn the segments into text
// pieces. The pieces are added behind whatever `pieces` already holds. `order` lists the roles to
// output, and o.output_ranges, if set, receives the changed stretches.
int ZubTextDiffMerge::merge_block_inline(ZubRunnableBreaker* breaker, const int* order,
                                         int order_count, const ZubLCSDiff::SConflict& block,
                                         PieceList& pieces, bool& unterminated,
                                         const SMergedTextOutputOptions* options)
{
    // Set before the first exit, so that a failed merge reports an unterminated text.
    unterminated = true;
    if (!m_context || (m_context->kind != 2 && m_context->kind != 3))
        return 1003;
    const SMergedTextOutputOptions defaults;
    const SMergedTextOutputOptions& o = options ? *options : defaults;
    SLCSMergeContext& c = *m_context;
    const bool three_way = c.kind == 3;
    return Zub::Diff::code_of([&]() -> int {
        // The sides of the comparison (three-way: ancestor, left, right; two-way: left,
        // right) and their regions.
        const int first_side = three_way ? 0 : 1;
        const int side_count = three_way ? 3 : 2;
        uint64_t starts[3] = {0, 0, 0}, lengths[3] = {0, 0, 0};
        ZubTextArray regions[3];
        ZubLCSTextArrayInput inputs[3];
        ZubSmartPtr<ZubTextBreaking::Algorithm> no_break(new ZubTextBreaking::NoBreakAlgorithm());
        for (int k = 0; k < side_count; ++k)
        {
            const int side = first_side + k;
            // A two-way block stores left and right in slots 0 and 1, while the texts of the
            // context keep them at 1 and 2.
            const int slot = three_way ? side : side - 1;
            ZubTextArray::UsageCtxt cursor;
            starts[k] = line_start(c.texts[side], cursor, uint32_t(block.start[slot]));
            const uint64_t end = line_start(c.texts[side], cursor, uint32_t(block.end[slot]));
            // Lengths and starts are raw positions, the same unit as the detailed changes, so
            // segment positions can be added to starts[k] later.
            lengths[k] = end - starts[k];
            regions[k].set_algorithm(no_break);
            int code = regions[k].set_from_range(c.texts[side], starts[k], end, 0);
            if (code >= 1000)
                return code;
            inputs[k].set_array(&regions[k], false, true);
        }
        // Roles to side numbers of the segment lists.
        FixedStorageS<int32_t> sides;
        if (order_count > 0 && !sides.allocate(uint32_t(order_count)))
            throw ZubError(1024, "FixedStorageS");
        for (int k = 0; k < order_count; ++k)
        {
            const int role = order[k];
            if (role < 0 || role > 3)
                throw ZubError(1003, "in ZubTextDiffMerge::merge_block_inline, unknown role");
            // Roles 0 and 1 pick left and right in both tables, and role 2 picks the ancestor in a
            // three-way merge. The results are region numbers, not text sides: left is 1 in a
            // three-way merge but 0 in a two-way one, which has no region for roles 2 and 3.
            static const int three[4] = {1, 2, 0, 3};
            static const int two[4] = {0, 1, 3, 2};
            sides[uint32_t(k)] = three_way ? three[role] : two[role];
        }
        CombStorage<ZubLCSDiff::SOutput> segments;
        if (three_way)
        {
            SInlineChanges detail[2];
            for (int couple = 0; couple < 2; ++couple)
            {
                // Both couples start from the ancestor, so their changes share the ancestor
                // region's start as base and can be compared by position in the merge.
                const uint64_t bases[2] = {starts[0], starts[couple + 1]};
                const int code = get_block_detailed_changes(block, bases, couple, detail[couple],
                                                            breaker);
                if (code >= 1000)
                    return code;
            }
            const CombStorage<Change>* lists[2] = {&detail[0].changes, &detail[1].changes};
            ZubLCSDiff::Input* const raw[3] = {&inputs[0], &inputs[1], &inputs[2]};
            CombStorage<ZubLCSDiff::SConflict> blocks;
            const int code = ZubLCSDiff::compute_3ways_merge(
                lists, raw, segments, blocks, c.line_options.equivalent_texts_source_side3, 0,
                false, order_count, order_count > 0 ? sides.data() : nullptr, o.conflict_markers3);
            if (code >= 1000)
                return code;
        }
        else
        {
            SInlineChanges detail;
            const uint64_t bases[2] = {starts[0], starts[1]};
            int code = get_block_detailed_changes(block, bases, 2, detail, breaker);
            if (code >= 1000)
                return code;
            // The option counts sides as the context does, with left as 1, whereas the two regions
            // here count from 0; hence the subtraction.
            code = ZubLCSDiff::build_side_output(
                detail.changes, int32_t(lengths[0]), int32_t(lengths[1]), segments,
                c.line_options.equivalent_texts_source_side2 - 1, order_count,
                order_count > 0 ? sides.data() : nullptr, o.conflict_markers2, nullptr, false,
                -1);
            if (code >= 1000)
                return code;
        }

        // The inline markers in the encoding of the left text's first token.
        ZubTextArray::UsageCtxt left_cursor;
        ZubDescStr first_token;
        c.texts[1].get_token_text(left_cursor, 0, first_token);
        const EEncoding encoding = first_token.get_encoding();
        const ZubDescStr* const befores[3] = {&o.inline_conflict_before_ancestor,
                                              &o.inline_conflict_before_left,
                                              &o.inline_conflict_before_right};
        const ZubDescStr* const afters[3] = {&o.inline_conflict_after_ancestor,
                                             &o.inline_conflict_after_left,
                                             &o.inline_conflict_after_right};
        // Numbers 0 to 2 are the markers before a side and 3 to 5 those after it. Number 4 is the
        // marker after segment side 1: the left text in a three-way merge, and the right one in a
        // two-way merge, where sides shift by one.
        auto marker = [&](int number) {
            const int segment_side = number % 3;
            const int side = three_way ? segment_side : segment_side + 1;
            ZubDescStr text(*(number < 3 ? befores : afters)[side]);
            text.convert_to(encoding, false);
            return text;
        };
        // All three count units of the merged output from the start of this call, not positions in
        // the source texts.
        int running_start = 0, running_length = 0, length = 0;
        auto flush = [&] {
            if (running_length > 0 && o.output_ranges &&
                o.output_ranges->push(SZubRange<int, int>{running_start, running_length}) < 0)
                throw ZubError(1024, "in ZubTextDiffMerge::merge_block_inline");
            running_length = 0;
        };
        for (uint32_t i = 0; i < segments.nb_elem(); ++i)
        {
            const ZubLCSDiff::SOutput& s = segments[i];
            ZubDescStr piece;
            // In a marker segment `start` holds the marker's number instead of a position.
            if (s.side == 3)
                piece = marker(s.start);
            else if (s.side >= 0 && s.side < side_count)
            {
                const int side = first_side + s.side;
                c.texts[side].get_text(starts[s.side] + uint64_t(s.start),
                                       starts[s.side] + uint64_t(s.start) + uint64_t(s.count),
                                       piece);
                // Escaped before it is measured, so the output ranges fit the text as written.
                // Markers do not pass through the escaping.
                piece = escape_for_html(o.text_escapement, piece);
            }
            else
                continue;
            const int piece_length = int(piece.get_length());
            if (s.is_changed)
            {
                if (running_length == 0)
                    running_start = length;
                // Adjacent changed pieces grow one range. A piece of 3 at output position 10
                // followed by one of 4 gives start 10 and length 3, then 13 + 4 - 10 = 7.
                running_length = length + piece_length - running_start;
            }
            else
                flush();
            if (piece_length != 0)
                pieces.AddTail(piece);
            length += piece_length;
        }
        // A changed stretch that reaches the end of the output has no unchanged piece behind it to
        // close it.
        flush();
        // An output without pieces counts as unterminated; otherwise the last character decides.
        unterminated = pieces.is_empty() || pieces.Last()->get_length() == 0 ||
                       !is_line_end(pieces.Last()->get_char_at(pieces.Last()->get_length() - 1));
        return 0;
    });
}

int ZubTextDiffMerge::merge_all_inline(ZubRunnableBreaker* breaker, const int* order,
                                       int order_count, PieceList& pieces, bool& unterminated,
                                       const SMergedTextOutputOptions* options)
{
    if (!m_context)
        return 1003;
    ZubLCSDiff::SConflict block;
    const bool three_way = m_context->kind == 3;
    for (int side = three_way ? 0 : 1; side < 3; ++side)
    {
        // The slots must be numbered as merge_block_inline reads them: side 1 goes to slot 0 in a
        // two-way merge.
        const int slot = three_way ? side : side - 1;
        block.start[slot] = 0;
        block.end[slot] = int32_t(m_context->texts[side].get_token_count());
    }
    return merge_block_inline(breaker, order, order_count, block, pieces, unterminated, options);
}
