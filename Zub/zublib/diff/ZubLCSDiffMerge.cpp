// ZubLCSDiff three-way merge: blocks from two change lists against a common ancestor, the
// choice of each block, and the merged text as a segment list with conflict markers.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubDiffCodes.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/diff/ZubLCSDiffWalk.h"

#include <new>

using Zub::LCSDiff::ListWalk;

namespace
{
// Segments are pushed (not taken with new_top) because a list emptied by set_nb_elem
// keeps its former elements in the slots it reuses.
void append(CombStorage<ZubLCSDiff::SOutput>& output, const ZubLCSDiff::SOutput& segment,
            const char* context)
{
    // A negative result from push becomes an exception, so a failure deep inside the merge loops
    // unwinds at once. The public functions that build output run inside code_of, which turns it
    // into their return code.
    if (output.push(segment) < 0)
        throw ZubError(1024, context);
}

// True when the list has no change in [first, end) or every one there is ignored.
bool all_ignored(const CombStorage<ZubLCSDiff::SChange>& list, int32_t first, int32_t end)
{
    // A block holds -1 for a list that has no change in it. This must be caught before the casts
    // below, which would turn -1 into a huge index.
    if (first < 0 || end <= first)
        return true;
    return ZubLCSDiff::are_all_changes_ignored(list, uint32_t(first), uint32_t(end), 1);
}


// Copies the unchanged ancestor lines between the current position and the target, taking their
// text from one side. The targets must be the same aligned point seen on each side, because only
// the end is given and the start is counted back from it.
void emit_unchanged(int32_t ancestor_target, int32_t left_target, int32_t right_target,
                    int32_t& ancestor_position, int side, CombStorage<ZubLCSDiff::SOutput>& output,
                    int32_t& output_line, const char* context)
{
    const int32_t count = ancestor_target - ancestor_position;
    if (count == 0)
        return;
    const int32_t end = side == 1 ? left_target : side == 2 ? right_target : ancestor_target;
    append(output, ZubLCSDiff::SOutput{side, end - count, count, false, false, false, -1},
           context);
    // The counters move only after the append has succeeded, so a failure leaves both as they
    // were.
    ancestor_position += count;
    output_line += count;
}
} // namespace

// Merges the two lists like two sorted sequences. While the current changes overlap, they extend
// one open block and the one that ends first is passed. The first pair without overlap closes the
// block. A change that meets nothing on the other side becomes a block of its own, mapped to that
// side through delta.
int ZubLCSDiff::compute_conflicts(const CombStorage<SChange>& list_a,
                                  const CombStorage<SChange>& list_b,
                                  CombStorage<SConflict>& blocks, bool inclusive)
{
    blocks.set_nb_elem(0);
    ListWalk walk[2] = {ListWalk(list_a), ListWalk(list_b)};
    // offset: the ancestor lines deleted by the changes reached so far (inclusive mode);
    // delta: side line minus ancestor line after the last change consumed.
    int32_t offset[2] = {0, 0};
    // Needed for one-sided blocks: the side without a change has no line number of its own there,
    // so it is derived from the ancestor line plus this shift.
    int32_t delta[2] = {0, 0};
    // Must run exactly once for each change as it becomes current, including the first of each
    // list, so that offset already counts the current change's deleted lines wherever it is read.
    auto become_current = [&](int k) {
        if (inclusive && walk[k].has_current())
            offset[k] += walk[k].current().deleted;
    };
    auto move_on = [&](int k) {
        walk[k].next();
        become_current(k);
    };
    become_current(0);
    become_current(1);

    SConflict block;
    bool open = false;
    for (;;)
    {
        const bool has_a = walk[0].has_current(), has_b = walk[1].has_current();
        // No open block can be lost here. An overlap passes only one of its two changes, so the
        // other is still current while a block is open.
        if (!has_a && !has_b)
            return 0;
        const SChange* pa = has_a ? &walk[0].current() : nullptr;
        const SChange* pb = has_b ? &walk[1].current() : nullptr;
        // Ranges that only touch, and insertions at one place, overlap.
        const bool overlap = pa && pb && pa->line0 + pa->deleted >= pb->line0 &&
                             pa->line0 <= pb->line0 + pb->deleted;
        if (overlap)
        {
            if (!open)
            {
                block = SConflict();
                block.first_change[0] = walk[0].index();
                block.first_change[1] = walk[1].index();
                if (pa->line0 >= pb->line0)
                {
                    block.start[0] = pb->line0;
                    block.start[1] = offset[0] + pa->line1 - pa->line0 + pb->line0;
                    block.start[2] = offset[1] + pb->line1;
                }
                else
                {
                    block.start[0] = pa->line0;
                    block.start[1] = offset[0] + pa->line1;
                    block.start[2] = offset[1] + pb->line1 - pb->line0 + pa->line0;
                }
                // Inclusive numbering gives deleted lines a place on the side too. A first change
                // at line1 5 with 3 deleted and 2 inserted has offset 3, so it starts at 3 + 5 - 3
                // = 5 and ends at 3 + 5 + 2 = 10, five lines in all.
                if (inclusive)
                {
                    block.start[1] -= pa->deleted;
                    block.start[2] -= pb->deleted;
                }
                open = true;
            }
            // One step past the change in walking order, so for a reverse list this lies below
            // first_change until the block is closed.
            block.end_change[0] = walk[0].index() + walk[0].direction();
            block.end_change[1] = walk[1].index() + walk[1].direction();
            const int32_t end_a = pa->line0 + pa->deleted, end_b = pb->line0 + pb->deleted;
            // The change that ends first is passed, since the longer one may still meet the next
            // change of the other list. The shorter side's end is stretched over the unchanged
            // lines up to the common end. With left 10 to 12 (line1 10, 3 inserted) and right 11
            // to 15, the left end is 10 + 3 + 3 = 16. On equal ends list B moves on.
            if (end_a < end_b)
            {
                block.end[0] = end_b;
                block.end[1] = offset[0] + pa->line1 + pa->inserted + (end_b - end_a);
                block.end[2] = offset[1] + pb->line1 + pb->inserted;
                move_on(0);
            }
            else
            {
                block.end[0] = end_a;
                block.end[1] = offset[0] + pa->line1 + pa->inserted;
                block.end[2] = offset[1] + pb->line1 + pb->inserted + (end_a - end_b);
                move_on(1);
            }
            continue;
        }
        if (open)
        {
            for (int k = 0; k < 2; ++k)
            {
                // Turns a downward range into an ascending half-open one. Changes walked as 7, 6,
                // 5 leave first 7 and end 4, which become first 5 and end 8.
                if (walk[k].direction() < 0 && block.first_change[k] >= 0)
                {
                    const int32_t first = block.end_change[k] + 1;
                    block.end_change[k] = block.first_change[k] + 1;
                    block.first_change[k] = first;
                }
            }
            // Taken from the block's common end, so both shifts hold for the unchanged lines that
            // follow it.
            delta[0] = block.end[1] - block.end[0];
            delta[1] = block.end[2] - block.end[0];
            // The block's change that is still current has the smaller line0.
            if (!has_b)
                move_on(0);
            else if (!has_a)
                move_on(1);
            else
                move_on(pa->line0 < pb->line0 ? 0 : 1);
            open = false;
            if (blocks.push(block) < 0)
                return ZubError(1024, "in ZubLCSDiff::compute_conflicts");
            // The change left over from the block has now been passed, so the new pair must be
            // tested afresh: it may overlap and open the next block.
            continue;
        }
        // Equal line0 values always overlap and were handled above, so the strict comparison
        // decides every remaining case.
        const int k = !has_b || (has_a && pa->line0 < pb->line0) ? 0 : 1;
        const SChange& p = k == 0 ? *pa : *pb;
        const int own = k + 1, other = 2 - k;
        SConflict single;
        single.start[0] = p.line0;
        single.end[0] = p.line0 + p.deleted;
        single.start[own] = offset[k] + p.line1 - (inclusive ? p.deleted : 0);
        single.end[own] = offset[k] + p.line1 + p.inserted;
        single.start[other] = delta[1 - k] + p.line0;
        single.end[other] = delta[1 - k] + p.line0 + p.deleted;
        single.first_change[k] = walk[k].index();
        single.end_change[k] = walk[k].index() + 1;
        // Must come before move_on, which in inclusive mode adds the next change's deleted lines
        // to offset.
        delta[k] = offset[k] + p.line1 + p.inserted - p.deleted - p.line0;
        move_on(k);
        if (blocks.push(single) < 0)
            return ZubError(1024, "in ZubLCSDiff::compute_conflicts");
    }
}

// Works in three passes whose order matters: a choice for each block alone, then grouping by
// proximity, which can withdraw choices, and last the fallback, which fills whatever is still -1.
int ZubLCSDiff::make_choices(const CombStorage<SChange>* const lists[2], Input* const inputs[3],
                             const CombStorage<SConflict>& blocks, int default_choice,
                             int proximity, int fallback, CombStorageS<int>& choices)
{
    const uint32_t n = blocks.nb_elem();
    if (!choices.extends_to(n))
        return ZubError(1024, zub_translate("in ZubLCSDiff::make_choices", "nordtafel-zub"));
    choices.set_nb_elem(n);
    FixedStorageS<bool> ambiguous;
    if (proximity > 0 && n != 0 && !ambiguous.allocate(n))
        return ZubError(1024, zub_translate("in ZubLCSDiff::make_choices", "nordtafel-zub"));
    return Zub::Diff::code_of([&] {
        ZubSmartPtr<Input::Iterator> left = inputs[1]->create_iterator();
        ZubSmartPtr<Input::Iterator> right = inputs[2]->create_iterator();
        for (uint32_t i = 0; i < n; ++i)
        {
            const SConflict& block = blocks[i];
            const bool ignored_a =
                all_ignored(*lists[0], block.first_change[0], block.end_change[0]);
            const bool ignored_b =
                all_ignored(*lists[1], block.first_change[1], block.end_change[1]);
            bool one_sided = false;
            int choice;
            // A list with no change in the block counts as ignored, so a block is one-sided when
            // just one list has a significant change in it. That side then wins over the default
            // choice.
            if (ignored_a && ignored_b)
                choice = default_choice;
            else if (ignored_a)
            {
                choice = 2;
                one_sided = true;
            }
            else if (ignored_b)
            {
                choice = 1;
                one_sided = true;
            }
            else
            {
                choice = -1;
                // Both sides changed the same place. The block is still resolved when each side
                // has a single change with the same ancestor range and the same inserted lines.
                // Two identical pure deletions pass without comparing any line.
                if (block.end_change[0] - block.first_change[0] == 1 &&
                    block.end_change[1] - block.first_change[1] == 1)
                {
                    const SChange& a = (*lists[0])[uint32_t(block.first_change[0])];
                    const SChange& b = (*lists[1])[uint32_t(block.first_change[1])];
                    if (a.line0 == b.line0 && a.deleted == b.deleted && a.inserted == b.inserted)
                    {
                        // Uses the changes' own line1, not the block's start, which inclusive
                        // numbering shifts by the deleted lines.
                        inputs[1]->seek_iterator(a.line1, *left);
                        inputs[2]->seek_iterator(b.line1, *right);
                        bool equal = true;
                        for (int32_t k = 0; k < a.inserted && equal; ++k)
                        {
                            equal = inputs[1]->are_lines_equal(*left, *inputs[2], *right);
                            ++*left;
                            ++*right;
                        }
                        if (equal)
                            choice = default_choice == 0 ? 1 : default_choice;
                    }
                }
            }
            if ((proximity == -1 && one_sided) || proximity == -2)
                choice = -1;
            // Blocks settled by the default choice or by identical changes are not ambiguous: they
            // neither join a group nor lose their choice.
            if (proximity > 0)
                ambiguous[i] = one_sided || choice == -1;
            choices[i] = choice;
        }
        if (proximity > 0)
        {
            // Ambiguous blocks closer than `proximity` ancestor lines form a group, which
            // stays resolved only when all its ambiguous blocks agree.
            uint32_t j = 0;
            while (j < n)
            {
                if (!ambiguous[j])
                {
                    ++j;
                    continue;
                }
                int64_t end = blocks[j].end[0];
                bool agree = true;
                uint32_t last = j, k = j + 1;
                for (; k < n && int64_t(blocks[k].start[0]) < end + proximity; ++k)
                {
                    if (!ambiguous[k])
                        continue;
                    // The group's end moves with each ambiguous block, so a chain of close blocks
                    // can reach much further than proximity from its first one.
                    end = blocks[k].end[0];
                    last = k;
                    agree = agree && choices[k] == choices[j];
                }
                // Choices 1 and 1 stay as they are, while 1 and 2, or 1 and -1, make every
                // ambiguous block of the group unresolved.
                if (!agree)
                    for (uint32_t m = j; m <= last; ++m)
                        if (ambiguous[m])
                            choices[m] = -1;
                j = k;
            }
        }
        if (fallback >= 0)
            for (uint32_t i = 0; i < n; ++i)
                if (choices[i] == -1)
                    choices[i] = fallback;
    });
}

int ZubLCSDiff::emit_unchanged_lines(int32_t ancestor_target, int32_t left_target,
                                     int32_t right_target, int32_t& ancestor_position, int side,
                                     CombStorage<SOutput>& output, int32_t& output_line)
{
    return Zub::Diff::code_of([&] {
        emit_unchanged(ancestor_target, left_target, right_target, ancestor_position, side,
                       output, output_line, "in ZubLCSDiff::emit_unchanged_lines");
    });
}

// Moves through the ancestor with position and through the result with line. Each block first gets
// the unchanged stretch before it, then its own content, and must leave position at the block's
// ancestor end so that the next stretch starts there.
int ZubLCSDiff::build_merge_output(const CombStorage<SChange>* const lists[2],
                                   Input* const inputs[3], CombStorage<SConflict>& blocks,
                                   const CombStorageS<int>& choices, CombStorage<SOutput>& output,
                                   int common_side, int32_t order_count, const int32_t* order,
                                   int marker_flags, bool compact)
{
    static const char* const context = "in ZubLCSDiff::build_merge_output";
    output.set_nb_elem(0);
    const int code = Zub::Diff::code_of([&] {
        int32_t position = 0, line = 0;
        const uint32_t n =
            choices.nb_elem() < blocks.nb_elem() ? choices.nb_elem() : blocks.nb_elem();
        auto marker = [&](int number) {
            append(output, SOutput{3, number, 1, false, false, true, -1}, context);
            ++line;
        };
        for (uint32_t i = 0; i < n; ++i)
        {
            SConflict& block = blocks[i];
            emit_unchanged(block.start[0], block.start[1], block.start[2], position,
                           common_side, output, line, context);
            // Set after the preceding unchanged stretch, so it is the first output line of the
            // block itself, or of its first marker.
            block.output_start = line;
            const int choice = choices[i];
            if (choice == 0)
                emit_unchanged(block.end[0], block.end[1], block.end[2], position, 0, output,
                               line, context);
            else if (choice == 1 || choice == 2)
            {
                const CombStorage<SChange>& list = *lists[choice - 1];
                const int32_t first = block.first_change[choice - 1];
                const int32_t end = block.end_change[choice - 1];
                const int direction = ListWalk(list).direction();
                // Nothing is walked when the chosen list has no change in the block, as when the
                // default choice settles a block with ignored changes on the other side only. The
                // call after the loop then emits the whole range from the chosen side.
                for (int32_t k = 0; first >= 0 && k < end - first; ++k)
                {
                    // Ranges ascend by index, but a reverse list holds its last change first, so
                    // it is read from the end to keep position growing.
                    const int32_t index = direction > 0 ? first + k : end - 1 - k;
                    const SChange& c = list[uint32_t(index)];
                    // line1 stands for both side targets because only the one belonging to choice
                    // is read.
                    emit_unchanged(c.line0, c.line1, c.line1, position, choice, output, line,
                                   context);
                    append(output,
                           SOutput{choice, c.line1, c.inserted, false, c.is_ignored(), false,
                                   index},
                           context);
                    position = c.line0 + c.deleted;
                    line += c.inserted;
                }
                emit_unchanged(block.end[0], block.end[1], block.end[2], position, choice,
                               output, line, context);
            }
            else if (choice == -1)
            {
                for (int32_t k = 0; k < order_count; ++k)
                {
                    const int side = order[k];
                    if (side < 0 || side > 2)
                        continue;
                    // Flags of 34 (bits 1 and 5) put marker 1 before the left lines and marker 5
                    // after the right lines.
                    if (marker_flags & (1 << side))
                        marker(side);
                    append(output,
                           SOutput{side, block.start[side], block.end[side] - block.start[side],
                                   false, false, true, -1},
                           context);
                    line += block.end[side] - block.start[side];
                    if (marker_flags & (8 << side))
                        marker(side + 3);
                }
                // Moved once, after all sides are written, since they are alternatives for the
                // same ancestor lines.
                position = block.end[0];
            }
            block.output_count = line - block.output_start;
        }
        int32_t counts[3] = {0, 0, 0};
        for (int s = 0; s < 3; ++s)
            inputs[s]->get_line_count(counts[s]);
        emit_unchanged(counts[0], counts[1], counts[2], position, common_side, output, line,
                       context);
    });
    // Codes from 1000 up are failures. The blocks are then left unfiltered.
    if (code >= 1000)
        return code;
    if (compact)
        keep_unresolved_conflicts(blocks, choices);
    return code;
}

// Compacts in place: kept never passes i, so no block is overwritten before it is read. Afterwards
// the choices no longer line up with the blocks by index.
void ZubLCSDiff::keep_unresolved_conflicts(CombStorage<SConflict>& blocks,
                                           const CombStorageS<int>& choices)
{
    const uint32_t n = choices.nb_elem() < blocks.nb_elem() ? choices.nb_elem() : blocks.nb_elem();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (choices[i] == -1)
            blocks[kept++] = blocks[i];
    blocks.set_nb_elem(kept);
}

int ZubLCSDiff::compute_3ways_merge(const CombStorage<SChange>* const lists[2],
                                    Input* const inputs[3], CombStorage<SOutput>& output,
                                    CombStorage<SConflict>& blocks, int default_choice,
                                    int proximity, bool inclusive, int32_t order_count,
                                    const int32_t* order, int marker_flags)
{
    int code = compute_conflicts(*lists[0], *lists[1], blocks, inclusive);
    if (code >= 1000)
        return code;
    CombStorageS<int> choices;
    // The fallback of -1 replaces nothing, so unresolved blocks reach the output with their
    // markers and survive the final filtering.
    code = make_choices(lists, inputs, blocks, default_choice, proximity, -1, choices);
    if (code >= 1000)
        return code;
    return build_merge_output(lists, inputs, blocks, choices, output, default_choice,
                              order_count, order, marker_flags, true);
}
