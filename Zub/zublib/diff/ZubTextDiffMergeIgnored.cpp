// ZubTextDiffMerge ignored changes: a change is ignored when every side with lines lies
// inside one match of its side's ignorable-lines expression. Each side's text is searched
// forward only, once per pass over a change list.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubLCSDiffWalk.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "Zub/zublib/text/ZubTextEnumeratorIterationContext.h"

namespace
{
// Serves twice: as match_start it says that no match is held, and as next_search it ends the
// search loop, since no text reaches that position.
constexpr uint64_t no_position = ~uint64_t(0);

// The first match of `expression` in `text` from `from` on, as absolute positions; false
// when there is none or the engine gives up.
bool search_from(const Zub::RegularExpression& expression, const ZubDescStr& text, uint64_t from,
                 uint64_t& start, uint64_t& length)
{
    try
    {
        ZubDescStrTextEnumerator enumerator(text, ZubDescStrTextEnumerator::on_stack);
        ZubTextEnumerator::IterationContext context(&enumerator, 4);
        ZubTextEnumerator::Iterator begin, end;
        context.get_buffer(from, begin);
        context.get_buffer(text.get_length(), end);
        Zub::RegularExpression::Ranges ranges;
        // "^" sees the character before the start (there is none at 0); "." never crosses
        // a line end.
        const uint16_t flags = Zub::RegularExpression::no_subs |
                               (from != 0 ? Zub::RegularExpression::previous_avail : 0);
        // A match reported without a range counts as no match, so ranges[0] is read just when it
        // exists.
        if (!expression.search(begin, end, &ranges, flags) ||
            ranges.nb_elem() == 0)
            return false;
        start = ranges[0].start;
        length = ranges[0].length;
        return true;
    }
    catch (const ZubError&)
    {
        // An engine error gives the same answer as no match; is_change_ignored then stops
        // searching this side for as long as the same state is used.
        return false;
    }
}
} // namespace

// A null addendum leaves `options` as they came in, without a call of prepare().
void ZubTextDiffMerge::load_side_options(const SFileAddendum* addendum,
                                         STextDiffSideOptions& options)
{
    if (!addendum)
        return;
    options.ignore_lines_matching = addendum->ignore_lines_matching;
    options.ignore_lines_covered_by_multiline_pattern =
        addendum->ignore_lines_covered_by_multiline_pattern;
    options.columns_to_ignore = addendum->columns_to_ignore;
    options.lines_filter = addendum->lines_filter;
    options.lines_filter_removes = addendum->lines_filter_removes;
    options.lines_filter_use_sub_expression = addendum->lines_filter_use_sub_expression;
    // Runs after the copies so that it works from the addendum's values, not from those `options`
    // held before.
    options.prepare();
}

void ZubTextDiffMerge::prepare_side_options()
{
    if (!m_context)
        return;
    for (int side = m_context->kind == 3 ? 0 : 1; side < 3; ++side)
        load_side_options(m_context->file_addenda[side].pointer(), m_context->side_options[side]);
}

// Answers for one change and moves `state` forward. Calls sharing a state must pass the same texts
// and options, with lines in ascending order, because a match already passed is not searched
// again.
bool ZubTextDiffMerge::is_change_ignored(const STextDiffSideOptions* const options[2],
                                         const ZubLCSDiff::SChange& change,
                                         const ZubTextArray* const texts[2],
                                         SIgnoreScanState& state)
{
    if (options[0]->no_ignorable_lines && options[1]->no_ignorable_lines)
        return false;
    for (int k = 0; k < 2; ++k)
    {
        const int32_t count = k == 0 ? change.deleted : change.inserted;
        const int32_t first = k == 0 ? change.line0 : change.line1;
        // A side without lines has no say: for a pure insertion the inserted lines alone decide.
        if (count == 0)
            continue;
        if (options[k]->no_ignorable_lines)
            return false;
        SIgnoreScanState::SSide& side = state.sides[k];
        if (!side.loaded)
        {
            // The whole text is fetched once per state, and not before a change really needs a
            // search on this side.
            side.loaded = true;
            if (texts[k]->get_chunk_count() != 0)
                texts[k]->get_text(0, texts[k]->get_length(), side.whole_text);
        }
        uint64_t start = 0, end = 0;
        texts[k]->get_tokens_raw_range(side.cursor, uint32_t(first), uint32_t(first + count),
                                       start, end);
        // Moves on until the next search position lies beyond the change's start. With a match at
        // 10 to 20 held and next_search 20, a change starting at 15 is tested against that match;
        // one starting at 25 first searches again from 20.
        while (side.next_search <= start && side.next_search <= side.whole_text.get_length())
        {
            uint64_t match = 0, length = 0;
            if (search_from(options[k]->ignorable_lines_expression, side.whole_text,
                            side.next_search, match, length))
            {
                side.match_start = match;
                side.match_length = length;
                // An empty match still advances by one, without which the loop would find it
                // forever: a match at 7 of length 0 gives 8, one of length 5 gives 12.
                side.next_search = match + length > match + 1 ? match + length : match + 1;
            }
            else
            {
                side.match_start = no_position;
                side.match_length = 0;
                side.next_search = no_position;
            }
        }
        if (start == end)
            return false;
        if (side.match_start == no_position || start < side.match_start ||
            end > side.match_start + side.match_length)
            return false;
    }
    return true;
}

void ZubTextDiffMerge::mark_ignored_changes()
{
    // With a multi-level context the marks are set by multi_level_differentiate instead.
    if (!m_context || m_multi_level_context)
        return;
    SLCSMergeContext& c = *m_context;
    prepare_side_options();
    static const int couple_sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int couple = c.kind == 3 ? 0 : 2; couple < (c.kind == 3 ? 2 : 3); ++couple)
    {
        CombStorage<ZubLCSDiff::SChange>& list = c.changes[couple];
        if (list.nb_elem() == 0)
            continue;
        const int a = couple_sides[couple][0], b = couple_sides[couple][1];
        const STextDiffSideOptions* const options[2] = {&c.side_options[a], &c.side_options[b]};
        const ZubTextArray* const texts[2] = {&c.texts[a], &c.texts[b]};
        // A new state for each couple, as its texts differ and its lines start again from the top.
        SIgnoreScanState state;
        // The scan only moves forward: walk in ascending line order whatever the stored
        // order (a reverse list is walked from its last change).
        for (Zub::LCSDiff::ListWalk walk(list); walk.has_current(); walk.next())
        {
            ZubLCSDiff::SChange& change = list[uint32_t(walk.index())];
            // Both outcomes write the flag, so a second run also clears marks that no longer hold.
            if (is_change_ignored(options, change, texts, state))
                change.flags |= ZubLCSDiff::SChange::ignored_flag;
            else
                change.flags &= ~ZubLCSDiff::SChange::ignored_flag;
        }
    }
}
