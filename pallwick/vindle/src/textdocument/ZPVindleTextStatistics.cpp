// Engine addenda and comparison statistics of text comparisons.
#include "pallwick/vindle/src/textdocument/ZPVindleTextStatistics.h"

#include "pallwick/vindle/src/config/ZPVDTextOptions.h"

#include <algorithm>

using namespace text_statistics;

// Adds the changes with indexes from first up to end to the block and line counts, and counts the
// gaps between them as unchanged. The counts are added to, not reset, so a caller can sum several
// ranges. start and stop bound the first side, second_stop the second. For one change of line0 2,
// deleted 1, inserted 3 between 0 and 10, the result is 1 changed block of 4 lines and 2 unchanged
// blocks of 2 + 7 lines.
void fnCountTextChanges(const CombStorage<ZubLCSDiff::SChange>& changes, std::uint32_t first,
                        std::uint32_t end, std::int32_t start, std::int32_t stop,
                        SChangeCounts& blocks, SChangeCounts& lines, std::int32_t second_stop)
{
    // Without changes nothing is added, not even the lines between start and stop as unchanged.
    if (first >= end)
        return;
    std::int32_t position = start;
    for (std::uint32_t i = first; i < end; ++i)
    {
        ZubLCSDiff::SChange change = changes[i];
        // Cuts the change at the end of each side: line0 9 with deleted 2 and stop 10 leaves 1. A
        // change starting at or past the stop would go negative, hence the floor of 0.
        change.deleted = std::max(0, std::min(change.line0 + change.deleted, stop) - change.line0);
        change.inserted =
            std::max(0, std::min(change.line1 + change.inserted, second_stop) - change.line1);
        // A change cut away on both sides is no block and does not move position, so the lines
        // around it stay one unchanged run.
        if (change.deleted == 0 && change.inserted == 0)
            continue;
        if (change.line0 > position)
        {
            ++blocks.unchanged;
            lines.unchanged += change.line0 - position;
        }
        // Tested first, so an ignored change is never also counted as changed, inserted or
        // deleted.
        if (change.is_ignored())
        {
            ++blocks.ignored;
            lines.ignored += change.deleted + change.inserted;
        }
        else if (change.deleted != 0 && change.inserted != 0)
        {
            ++blocks.changed;
            // Changed and ignored blocks count the lines of both sides, while unchanged lines are
            // counted on the first side only.
            lines.changed += change.deleted + change.inserted;
        }
        else if (change.deleted == 0)
        {
            ++blocks.inserted;
            lines.inserted += change.inserted;
        }
        else
        {
            ++blocks.deleted;
            lines.deleted += change.deleted;
        }
        // Position follows the first side. A pure insertion leaves it at line0, so an insertion in
        // the middle of equal lines splits them into two unchanged blocks.
        position = change.line0 + change.deleted;
    }
    if (stop > position)
    {
        ++blocks.unchanged;
        lines.unchanged += stop - position;
    }
}

void fnStoreChangeCounts(ZubDataSet& summary, std::uint32_t base, const SChangeCounts& blocks,
                         const SChangeCounts& lines)
{
    // The order of the values is the order of the members in the data set: each index is added to
    // the block and line offsets. Reordering an array would store counts under the wrong members.
    const std::int32_t block_values[] = {blocks.changed, blocks.inserted, blocks.deleted,
                                         blocks.unchanged, blocks.ignored};
    const std::int32_t line_values[] = {lines.changed, lines.inserted, lines.deleted,
                                        lines.unchanged, lines.ignored};
    for (std::uint32_t i = 0; i < 5; ++i)
    {
        summary.set_value(base + blocks_first + i, std::uint32_t(block_values[i]));
        summary.set_value(base + lines_first + i, std::uint32_t(line_values[i]));
    }
}

// Stores the totals of one compared pair under pair * pair_base, and for pairs 0 and 1 also the
// totals of the changes that lie within conflicts. The changed or unchanged marks are added only
// when roles_present is set.
void fnStorePairStatistics(ZubDataSet& summary, int pair,
                           const CombStorage<ZubLCSDiff::SChange>& changes,
                           std::int32_t first_side_lines, std::int32_t second_side_lines,
                           const CombStorage<ZubLCSDiff::SConflict>* conflicts,
                           bool roles_present)
{
    SChangeCounts blocks, lines;
    fnCountTextChanges(changes, 0, changes.nb_elem(), 0, first_side_lines, blocks, lines,
                       second_side_lines);

    if (pair < 2 && conflicts)
    {
        SChangeCounts conflict_blocks, conflict_lines;
        for (std::uint32_t c = 0; c < conflicts->nb_elem(); ++c)
        {
            const ZubLCSDiff::SConflict& conflict = (*conflicts)[c];
            // Negative indexes must be skipped before the casts below, where -1 would become
            // 4294967295.
            if (conflict.first_change[pair] < 0 || conflict.end_change[pair] < 0)
                continue;
            // Counts from all conflicts add up in the same two totals, which are stored once after
            // the loop.
            fnCountTextChanges(changes, std::uint32_t(conflict.first_change[pair]),
                               std::uint32_t(conflict.end_change[pair]), conflict.start[0],
                               std::min(conflict.end[0], first_side_lines), conflict_blocks,
                               conflict_lines, second_side_lines);
        }
        fnStoreChangeCounts(summary, pair == 0 ? document_base : conflicts_pair1_base,
                            conflict_blocks, conflict_lines);
    }

    const std::uint32_t base = std::uint32_t(pair) * pair_base;
    fnStoreChangeCounts(summary, base, blocks, lines);
    if (!roles_present)
        return;
    // Counts blocks, not lines, and leaves ignored ones out, so a pair with only ignored
    // differences is marked unchanged. The sum is widened to 64 bits before adding.
    const std::int64_t differences =
        std::int64_t(blocks.changed) + blocks.inserted + blocks.deleted;
    // "Changed" is set only when there are differences, "unchanged" only when there are
    // none; readers take a missing member as 0.
    if (differences > 0)
    {
        summary.set_value(base + files_changed, 1);
        summary.set_value(base + files_text_changed, 1);
    }
    else
        summary.set_value(base + files_unchanged, 1);
    summary.set_value(base + pair_summary, std::uint64_t(differences));
}

// Counts line tokens, leaving out a last one with an empty raw range: 3 tokens of which the last
// is empty give 2 lines.
std::int32_t fnShownLineCount(const ZubTextArray& text)
{
    const std::uint32_t tokens = text.get_token_count();
    // Returning early keeps tokens - 1 from wrapping around for a text without tokens.
    if (tokens == 0)
        return 0;
    ZubTextArray::UsageCtxt cursor;
    std::uint64_t start = 0, end = 0;
    text.get_tokens_raw_range(cursor, tokens - 1, tokens, start, end);
    return std::int32_t(end > start ? tokens : tokens - 1);
}

ZubSmartPtr<ZubTextDiffMerge::SMultiLevelAddendum>
fnMakeMultiLevelAddendum(const SZPVindleTextComparisonOptions& options)
{
    ZubSmartPtr<ZubTextDiffMerge::SMultiLevelAddendum> addendum(
        new ZubTextDiffMerge::SMultiLevelAddendum());
    addendum->level_enabled[0] = options.line_level;
    addendum->level_enabled[1] = options.word_level;
    // Character level is switched on when neither line nor word level is, so at least one level is
    // enabled whatever the options say.
    addendum->level_enabled[2] = options.char_level || (!options.line_level && !options.word_level);
    static const struct
    {
        const char* text;
        std::int32_t priority;
    } terminators[] = {{"\r", 0}, {"\n", 0}, {" ", -1}};
    for (const auto& entry : terminators)
    {
        SLCSTextDiffOptions::STerminatorWithPriority terminator;
        terminator.terminator = ZubDescStr(entry.text, ZUB_STR_END, ZubEnc::utf8);
        terminator.priority = entry.priority;
        addendum->mover_terminators[1].AddTail(terminator);
    }
    // Levels 1 and 2 share one terminator list, so this copy has to come after the loop has filled
    // it.
    addendum->mover_terminators[2] = addendum->mover_terminators[1];
    addendum->join_if_nb_less = options.join_if_nb_less;
    return addendum;
}

// Carries the file type's rules for ignorable text to the engine. The result is never null: with
// the option off or no file type, the caller gets an addendum as constructed, with no rules copied
// in.
ZubSmartPtr<ZubTextDiffMerge::SFileAddendum>
fnMakeFileAddendum(const SZPVindleTextComparisonOptions& options,
                   const ZPVDTextFileTypeOptions* file_type)
{
    ZubSmartPtr<ZubTextDiffMerge::SFileAddendum> addendum(new ZubTextDiffMerge::SFileAddendum());
    if (!options.ignore_ignorable_lines || !file_type)
        return addendum;
    const STextDiffSideOptions& ignorable = file_type->ignorable_text;
    addendum->ignore_lines_matching = ignorable.ignore_lines_matching;
    addendum->ignore_lines_covered_by_multiline_pattern =
        ignorable.ignore_lines_covered_by_multiline_pattern;
    addendum->columns_to_ignore = ignorable.columns_to_ignore;
    addendum->lines_filter = ignorable.lines_filter;
    addendum->lines_filter_removes = ignorable.lines_filter_removes;
    addendum->lines_filter_use_sub_expression = ignorable.lines_filter_use_sub_expression;
    return addendum;
}
