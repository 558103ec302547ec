// ZubTextDiffMerge multi-level differentiation: lines, then words inside replaced lines,
// then characters inside replaced words, as far as the levels are enabled. A stack of
// refinement contexts holds one level each; the changes of the deepest levels are
// emitted as inline changes in root coordinates, grouped into records per line change.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/diff/ZubLCSTextArrayChangeJoiner.h"
#include "Zub/zublib/diff/ZubLCSTextArrayChangeMover.h"
#include "Zub/zublib/diff/ZubTextBreakingCharAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingDefaultWordAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"

#include <memory>
#include <new>
#include <vector>

namespace
{
using Change = ZubLCSDiff::SChange;
// Lies outside 0 to 2, the lines, words and characters, and marks the context that holds the whole
// texts as a single change.
constexpr int root_level = 4;

// One level of refinement in progress.
struct SLevelContext
{
    int level = root_level;
    uint64_t base[2] = {0, 0}; // raw position of the compared texts inside the root texts
    // Filled when a level works on a cut-out range; when the line level compares the given texts
    // directly they stay unused.
    ZubTextArray own_texts[2];
    ZubTextArray::UsageCtxt position_caches[2];
    // May point at own_texts of the same object, so a context must not move in memory once set up.
    // The stack therefore holds contexts by pointer.
    const ZubTextArray* compared[2] = {nullptr, nullptr};
    // Positions and counts are tokens of `compared`, not of the root texts.
    CombStorage<Change> changes;
    uint32_t current = 0; // the change being refined, or the next candidate
    uint32_t flushed = 0; // the first change not emitted yet
};

// Raw start of `token`; the token count stands for the end of the text.
uint64_t token_start(const ZubTextArray& text, ZubTextArray::UsageCtxt& cursor, uint32_t token)
{
    uint64_t start = 0, end = 0;
    text.get_tokens_raw_range(cursor, token, token, start, end);
    return start;
}

// The root line holding `position` and the offset in it. A compressed array answers the
// token count at the very end; the plain answer (the last token) is used on both forms.
void root_line(const ZubTextArray& root, ZubTextArray::UsageCtxt& cursor, uint64_t position,
               uint32_t& line, uint64_t& offset)
{
    root.find_token_at_position(cursor, position, line, &offset);
    const uint32_t count = root.get_token_count();
    // With no token at all there is no last line to fall back to, and the answer stays as found.
    if (count != 0 && line >= count)
    {
        line = count - 1;
        offset = position - token_start(root, cursor, line);
    }
}

bool is_candidate(const Change& c)
{
    // A pure insertion or deletion has no opposite text to compare with, and an ignored change
    // needs no detail.
    return c.inserted != 0 && c.deleted != 0 && !c.is_ignored();
}

struct SRoot
{
    // The caller's texts, not owned here. Their caches are kept apart from those of the contexts,
    // whose lookups run on other arrays.
    const ZubTextArray* texts[2];
    ZubTextArray::UsageCtxt caches[2];
};

// A change of `context` as a root line range and an inline change.
void to_root_coordinates(SLevelContext& context, const Change& change, SRoot& root,
                         Change& lines, Change& inline_change)
{
    uint32_t first[2], last[2];
    uint64_t offset_start[2], offset_end[2], start[2], end[2];
    for (int k = 0; k < 2; ++k)
    {
        const int32_t from = k == 0 ? change.line0 : change.line1;
        const int32_t count = k == 0 ? change.deleted : change.inserted;
        const ZubTextArray& text = *context.compared[k];
        // The position in the compared text plus that text's base gives the position in the root
        // text.
        start[k] = token_start(text, context.position_caches[k], uint32_t(from)) + context.base[k];
        end[k] = token_start(text, context.position_caches[k], uint32_t(from + count)) +
                 context.base[k];
        root_line(*root.texts[k], root.caches[k], start[k], first[k], offset_start[k]);
        root_line(*root.texts[k], root.caches[k], end[k], last[k], offset_end[k]);
    }
    const int32_t extra = offset_end[0] != 0 || offset_end[1] != 0 ? 1 : 0;
    lines = Change{int32_t(last[1] - first[1]) + extra, int32_t(last[0] - first[0]) + extra,
                   int32_t(first[0]), int32_t(first[1]), 0};
    // Lengths are raw units, and each start is the offset inside the first line of its side.
    inline_change = Change{int32_t(end[1] - start[1]), int32_t(end[0] - start[0]),
                           int32_t(offset_start[0]), int32_t(offset_start[1]), 0};
}

// Adds the change to the last record or opens a new one. Changes must arrive in ascending order,
// because earlier records are not looked at again.
void append_inline_change(ZubTextDiffMerge::InlineList& records, SLevelContext& context,
                          const Change& change, SRoot& root, uint32_t line_change_index)
{
    Change lines, inline_change;
    to_root_coordinates(context, change, root, lines, inline_change);
    const uint32_t n = records.nb_elem();
    ZubTextDiffMerge::SInlineChanges* record = n ? &records[n - 1] : nullptr;
    if (!record || (lines.line0 > record->line0 + record->deleted &&
                    lines.line1 > record->line1 + record->inserted))
    {
        record = records.new_top();
        if (!record)
            throw ZubError(1024, "in ZubTextDiffMerge::append_inline_change");
        record->inserted = lines.inserted;
        record->deleted = lines.deleted;
        record->line0 = lines.line0;
        record->line1 = lines.line1;
        record->line_change_index = line_change_index;
    }
    else
    {
        record->deleted = lines.line0 + lines.deleted - record->line0;
        record->inserted = lines.line1 + lines.inserted - record->line1;
        // Offsets count from the record's first line.
        if (lines.line0 > record->line0)
            inline_change.line0 +=
                int32_t(token_start(*root.texts[0], root.caches[0], uint32_t(lines.line0)) -
                        token_start(*root.texts[0], root.caches[0], uint32_t(record->line0)));
        if (lines.line1 > record->line1)
            inline_change.line1 +=
                int32_t(token_start(*root.texts[1], root.caches[1], uint32_t(lines.line1)) -
                        token_start(*root.texts[1], root.caches[1], uint32_t(record->line1)));
    }
    if (record->changes.push(inline_change) < 0)
        throw ZubError(1024, "in ZubTextDiffMerge::append_inline_change");
}

// Line level off: one line change per record; a record whose single change covers its
// whole lines on both sides carries no detail and is dropped.
void synthesize_line_changes(ZubTextDiffMerge::InlineList& records, SRoot& root,
                             CombStorage<Change>& line_changes)
{
    line_changes.set_nb_elem(0);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < records.nb_elem(); ++i)
    {
        ZubTextDiffMerge::SInlineChanges& record = records[i];
        const long index = line_changes.push(
            Change{record.inserted, record.deleted, record.line0, record.line1, record.flags});
        if (index < 0)
            throw ZubError(1024, "in ZubTextDiffMerge::synthesize_line_changes");
        // The index given when the record was opened did not come from this list, so it is
        // replaced by the place of the line change just added.
        record.line_change_index = uint32_t(index);
        bool whole_lines = false;
        if (record.changes.nb_elem() == 1)
        {
            const Change& only = record.changes[0];
            const uint64_t extent_a =
                token_start(*root.texts[0], root.caches[0], uint32_t(record.line0 + record.deleted)) -
                token_start(*root.texts[0], root.caches[0], uint32_t(record.line0));
            const uint64_t extent_b =
                token_start(*root.texts[1], root.caches[1], uint32_t(record.line1 + record.inserted)) -
                token_start(*root.texts[1], root.caches[1], uint32_t(record.line1));
            // Both lengths must equal the raw extent of the record's lines, with both offsets 0; a
            // change missing even one unit keeps its record.
            whole_lines = only.line0 == 0 && only.line1 == 0 &&
                          uint64_t(only.deleted) == extent_a && uint64_t(only.inserted) == extent_b;
        }
        // The line change pushed above stays, so dropping a record loses no difference.
        if (whole_lines)
            continue;
        // Kept records close up towards the front in their order, and the test avoids moving a
        // record onto itself.
        if (kept != i)
            records[kept] = std::move(record);
        ++kept;
    }
    while (records.nb_elem() > kept)
        records.remove(records.nb_elem() - 1, 1);
}

// The new algorithm passes straight into the smart pointer, which owns it from then on.
ZubSmartPtr<ZubTextBreaking::Algorithm> default_algorithm(int level)
{
    ZubTextBreaking::Algorithm* algorithm = nullptr;
    if (level == 0)
        algorithm = new ZubTextBreaking::LineAlgorithm();
    else if (level == 1)
        algorithm = new ZubTextBreaking::DefaultWordAlgorithm();
    else
        algorithm = new ZubTextBreaking::CharAlgorithm();
    return ZubSmartPtr<ZubTextBreaking::Algorithm>(algorithm);
}
} // namespace

// Works through a stack instead of recursion. Each round looks at the top context: if it has a
// change left to refine, a child context for the next enabled level is pushed; if not, finished
// changes are emitted and the context is popped. The root context holds one change, so the first
// enabled level runs at most once and its end delivers line_changes. Returns 0, or a code of 1000
// or more on failure.
int ZubTextDiffMerge::multi_level_differentiate(
    const ZubTextArray& text_a, const ZubTextArray& text_b, const SMultiLevelAddendum* addendum,
    const SLCSTextDiffOptions& line_options, const SFileAddendum* file_a,
    const SFileAddendum* file_b, ZubRunnableBreaker* breaker, CombStorage<Change>& line_changes,
    InlineList& inline_changes, bool lines_only, const CombStorage<Change>* known_lines)
{
    // Both outputs are emptied before anything can fail, so results of an earlier call do not
    // survive an error.
    line_changes.set_nb_elem(0);
    inline_changes.empty();
    const SMultiLevelAddendum defaults;
    const SMultiLevelAddendum& levels = addendum ? *addendum : defaults;

    STextDiffSideOptions side_options[2];
    load_side_options(file_a, side_options[0]);
    load_side_options(file_b, side_options[1]);
    const STextDiffSideOptions* const options[2] = {&side_options[0], &side_options[1]};

    ZubSmartPtr<ZubTextBreaking::Algorithm> algorithms[3];
    int first_level = -1, last_level = -1;
    for (int level = 0; level < 3; ++level)
    {
        if (!levels.level_enabled[level])
            continue;
        // An algorithm given for a level takes precedence over the default one.
        algorithms[level] =
            levels.algorithms[level] ? levels.algorithms[level] : default_algorithm(level);
        if (first_level < 0)
            first_level = level;
        last_level = level;
    }
    // Stopping at the lines works only if that level is enabled. Otherwise the line changes have
    // to be built from the finer levels, which must then still run.
    if (lines_only && first_level == 0)
        last_level = 0;
    if (first_level < 0)
        return ZubError(1023, zub_translate("no level of differentiation is activated, cannot "
                                            "compute difference",
                                            "nordtafel-zub"));

    try
    {
        ZubLCSDiff lcs;
        lcs.set_thread_count(m_threads);
        ZubLCSTextArrayChangeJoiner joiner;
        ZubLCSTextArrayChangeMover mover;
        ZubLCSDiff::SComputeOptions compute;
        // Ascending order is required further on: is_change_ignored scans forward, and
        // append_inline_change looks at the last record alone.
        compute.forward_order = true;
        compute.joiner = &joiner;
        compute.mover = &mover;
        ZubLCSTextArrayInput inputs[2];
        SRoot root{{&text_a, &text_b}, {}};

        std::vector<std::unique_ptr<SLevelContext>> stack;
        {
            auto context = std::make_unique<SLevelContext>();
            context->compared[0] = &text_a;
            context->compared[1] = &text_b;
            // The whole texts as one change, refined only when both hold a token.
            if (text_a.get_token_count() != 0 && text_b.get_token_count() != 0 &&
                context->changes.push(Change{int32_t(text_b.get_token_count()),
                                             int32_t(text_a.get_token_count()), 0, 0, 0}) < 0)
                throw ZubError(1024, "in ZubTextDiffMerge::multi_level_differentiate");
            stack.push_back(std::move(context));
        }
        while (!stack.empty())
        {
            SLevelContext& context = *stack.back();
            const uint32_t n = context.changes.nb_elem();
            // Nothing lies below the last level, so its whole list counts as done and is emitted
            // at once.
            if (context.level == last_level)
                context.current = n;
            else
                while (context.current < n && !is_candidate(context.changes[context.current]))
                    ++context.current;
            if (context.current == n)
            {
                // Emit what the contexts below the root hold up to their current change.
                uint32_t line_change_index = ~uint32_t(0);
                // Goes from the outer contexts to the inner ones. Changes an outer level holds
                // before its current one lie ahead of everything found inside that one, so this
                // order keeps the records ascending.
                for (size_t k = 1; k < stack.size(); ++k)
                {
                    SLevelContext& open = *stack[k];
                    if (open.level == 0)
                    {
                        // Line changes are not inline changes. The one being refined gives the
                        // index for the records made from the levels below it.
                        line_change_index = open.current;
                        continue;
                    }
                    // Stops before `current`, which in an outer context is the change being
                    // replaced by its refinements.
                    for (uint32_t c = open.flushed; c < open.current; ++c)
                        append_inline_change(inline_changes, open, open.changes[c], root,
                                             line_change_index);
                    open.flushed = open.current;
                }
                // Must follow the emission above, since with the line level off the line changes
                // are made from the records, including the last ones.
                if (context.level == first_level)
                {
                    if (context.level == 0)
                        line_changes.move_from(context.changes);
                    else
                    {
                        synthesize_line_changes(inline_changes, root, line_changes);
                        // With the line level off no earlier step could test for ignorable lines,
                        // as the line changes exist only from here on.
                        SIgnoreScanState state;
                        const ZubTextArray* const texts[2] = {&text_a, &text_b};
                        bool any_ignored = false;
                        for (uint32_t c = 0; c < line_changes.nb_elem(); ++c)
                            if (is_change_ignored(options, line_changes[c], texts, state))
                            {
                                line_changes[c].flags |= Change::ignored_flag;
                                any_ignored = true;
                            }
                        if (any_ignored)
                        {
                            uint32_t kept = 0;
                            for (uint32_t r = 0; r < inline_changes.nb_elem(); ++r)
                            {
                                // Records under an ignored line change are dropped while the line
                                // change itself stays, so the indexes of the remaining records
                                // still hold.
                                if (line_changes[inline_changes[r].line_change_index].is_ignored())
                                    continue;
                                if (kept != r)
                                    inline_changes[kept] = std::move(inline_changes[r]);
                                ++kept;
                            }
                            while (inline_changes.nb_elem() > kept)
                                inline_changes.remove(inline_changes.nb_elem() - 1, 1);
                        }
                    }
                }
                // Destroys the object `context` refers to, which must not be used after this.
                stack.pop_back();
                if (!stack.empty())
                {
                    // The refined change is never emitted itself, only its refinements.
                    ++stack.back()->current;
                    // The emission above left flushed equal to current in the word and character
                    // contexts, so both step over the refined change together.
                    ++stack.back()->flushed;
                }
                continue;
            }

            const Change& candidate = context.changes[context.current];
            uint64_t starts[2], ends[2];
            for (int k = 0; k < 2; ++k)
            {
                const int32_t from = k == 0 ? candidate.line0 : candidate.line1;
                const int32_t count = k == 0 ? candidate.deleted : candidate.inserted;
                starts[k] = token_start(*context.compared[k], context.position_caches[k],
                                        uint32_t(from));
                ends[k] = token_start(*context.compared[k], context.position_caches[k],
                                      uint32_t(from + count));
            }
            // Beyond the budget's extent a change stays as this level found it (a line
            // change as whole lines). The whole texts are always compared.
            if (context.level != root_level &&
                ends[0] - starts[0] + ends[1] - starts[1] > refinement_max_units)
            {
                // Moves current but not flushed, so a word change passed over here is still
                // emitted as it stands with the next emission.
                ++context.current;
                continue;
            }
            int level = context.level == root_level ? 0 : context.level + 1;
            // Ends at an enabled level at the latest by last_level, because a context of that
            // level does not get this far.
            while (!levels.level_enabled[level])
                ++level;
            // Growing the vector moves the pointers, not the contexts, so `context` and
            // `candidate` remain valid.
            stack.push_back(std::make_unique<SLevelContext>());
            SLevelContext& child = *stack.back();
            child.level = level;
            // One mover and one joiner serve all levels, so they are set up anew before each
            // comparison.
            mover.setup(&levels.mover_terminators[level], level > 0);
            joiner.threshold = levels.join_if_nb_less;
            for (int k = 0; k < 2; ++k)
            {
                const ZubTextArray& parent = *context.compared[k];
                const uint64_t start = starts[k], end = ends[k];
                // Level 0 is entered from the root, whose change spans the whole texts. With an
                // algorithm of its own for lines, the text is broken up anew in the other branch.
                if (start == 0 && end == parent.get_length() && level == 0 &&
                    !levels.algorithms[0])
                {
                    // The line level compares the given texts themselves, with the line
                    // filters and ignored columns of their sides.
                    child.compared[k] = &parent;
                    child.base[k] = context.base[k];
                    inputs[k].comparator = ZubSmartPtr<ZubLCSTextArrayInput::Comparator>(
                        new ZubLineComparator(line_options.line_options));
                    inputs[k].side_options = side_options[k];
                    // load_side_options skips prepare() when there is no addendum; this call
                    // covers that case too.
                    inputs[k].side_options.prepare();
                }
                else
                {
                    // Bases add up over the levels: a range starting at 12 in a text that itself
                    // begins at root position 500 gets base 512.
                    child.base[k] = context.base[k] + start;
                    child.own_texts[k].set_algorithm(algorithms[level]);
                    const int code = child.own_texts[k].set_from_range(parent, start, end, 0);
                    if (code >= 1000)
                        return code;
                    child.compared[k] = &child.own_texts[k];
                    inputs[k].comparator = ZubSmartPtr<ZubLCSTextArrayInput::Comparator>(
                        new ZubLCSTextArrayInput::CaseComparator(line_options.line_options.match_case));
                }
                const int code =
                    inputs[k].set_array(const_cast<ZubTextArray*>(child.compared[k]), false, false);
                if (code >= 1000)
                    return code;
            }
            // The line level is the comparison itself; the finer levels refine within the
            // budget, and a change that would cost more stays as the level above found it.
            compute.work_limit = 0;
            if (level > 0)
            {
                int32_t counts[2] = {0, 0};
                inputs[0].get_line_count(counts[0]);
                inputs[1].get_line_count(counts[1]);
                // The limit grows with the tokens of both sides: 3 and 5 tokens allow 9 times
                // refinement_steps_per_token. The added 1 keeps the product from vanishing when
                // both counts are 0.
                compute.work_limit =
                    refinement_steps_per_token * (uint64_t(counts[0]) + uint64_t(counts[1]) + 1);
            }
            // Refining known line changes: the line level would find them again.
            const bool known = level == 0 && known_lines;
            // The given list must be in ascending order like a computed one. Its ignored flags do
            // not matter, as they are set anew below.
            if (known && !child.changes.copy(*known_lines))
                throw ZubError(1024, "in ZubTextDiffMerge::multi_level_differentiate");
            const int code =
                known ? 0
                      : lcs.compute_difference(inputs[0], inputs[1], child.changes, breaker,
                                               &compute);
            if (code >= 1000)
                return code;
            // Under a line change nothing refines it; elsewhere the single change over the
            // whole range stands for the change being refined.
            if (code == ZubLCSDiff::work_limit_reached && context.level == 0)
                child.changes.set_nb_elem(0);
            // Has to happen before the next round, where is_candidate reads the flag to keep
            // ignored line changes from being refined.
            if (level == 0)
            {
                SIgnoreScanState state;
                for (uint32_t c = 0; c < child.changes.nb_elem(); ++c)
                {
                    Change& change = child.changes[c];
                    if (is_change_ignored(options, change, child.compared, state))
                        change.flags |= Change::ignored_flag;
                    else
                        change.flags &= ~Change::ignored_flag;
                }
            }
        }
        // Reaching the work limit is not a failure: the coarser change stands in, and the result
        // is still 0.
        return 0;
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    catch (const std::bad_alloc&)
    {
        // This failure did not come from a ZubError, so a description left by an earlier one must
        // not accompany the code.
        ZubError::clear_thread_description();
        return 1024;
    }
}
