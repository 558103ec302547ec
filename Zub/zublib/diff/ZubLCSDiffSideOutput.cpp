// ZubLCSDiff side outputs: one side's text with the changed lines of chosen sides spliced
// in (with markers and a block per change), the filler lines that align two or three
// texts line for line, and the split of a segment list by side.
#include "Zub/zublib/diff/ZubLCSDiff.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/diff/ZubLCSDiffWalk.h"

#include <new>

using Zub::LCSDiff::ListWalk;

namespace
{
// As the largest int32_t it loses against a real position, so picking the nearer of two ends needs
// no special case for a finished list.
constexpr int32_t no_sync_point = 2147483647;

void append(CombStorage<ZubLCSDiff::SOutput>& output, const ZubLCSDiff::SOutput& segment,
            const char* context)
{
    if (output.push(segment) < 0)
        throw ZubError(1024, context);
}

ZubLCSDiff::SOutput filler(int32_t side, int32_t start, int32_t count, int32_t change_index)
{
    return ZubLCSDiff::SOutput{side, start, count, true, false, false, change_index};
}
} // namespace

// Copies the main side's text between changes and puts, at each change, the lines of the listed
// sides in the order of `sides`. A `selected` other than -1 outputs just that change, counted from
// 0 in ascending line order among those not skipped as ignored, without the text around it.
// Returns 0 or the code of the ZubError caught.
int ZubLCSDiff::build_side_output(const CombStorage<SChange>& changes, int32_t line_count0,
                                  int32_t line_count1, CombStorage<SOutput>& output,
                                  int main_side, int32_t side_count, const int32_t* sides,
                                  int marker_flags, CombStorage<SConflict>* blocks,
                                  bool include_ignored, int32_t selected)
{
    static const char* const context = "in ZubLCSDiff::build_side_output";
    output.set_nb_elem(0);
    if (blocks)
        blocks->set_nb_elem(0);
    const bool every = selected == -1;
    const bool main1 = main_side == 1;
    int32_t position = 0, counter = 0, considered = 0;
    try
    {
        for (ListWalk walk(changes); walk.has_current(); walk.next())
        {
            const SChange& c = walk.current();
            const int32_t i = walk.index();
            // Since `position` stays put, the main side's lines of a skipped change come out as
            // ordinary text with the next unchanged stretch.
            if (c.is_ignored() && !include_ignored)
                continue;
            if (!every && considered++ != selected)
                continue;
            if (every)
                ++considered;
            const int32_t start = main1 ? c.line1 : c.line0;
            const int32_t end = start + (main1 ? c.inserted : c.deleted);
            if (every && position != start)
            {
                append(output, SOutput{main1 ? 1 : 0, position, start - position, false, false,
                                       false, -1},
                       context);
                counter += start - position;
            }
            SConflict block;
            if (blocks)
            {
                // The change's index range ascends like those of compute_conflicts, also
                // in a reverse list.
                block.first_change[0] = i;
                block.end_change[0] = i + 1;
                block.start[0] = c.line0;
                block.start[1] = c.line1;
                block.end[0] = c.line0 + c.deleted;
                block.end[1] = c.line1 + c.inserted;
                block.output_start = counter;
            }
            for (int32_t k = 0; k < side_count; ++k)
            {
                const int32_t side = sides[k];
                if (side != 0 && side != 1)
                    continue;
                // A side without lines in this change gets no markers either.
                const int32_t size = side == 0 ? c.deleted : c.inserted;
                if (size == 0)
                    continue;
                // Values 1 and 2 put a marker before side 0 and side 1, 8 and 16 one after; 9
                // therefore encloses side 0 only. A marker is a one-line segment of side 3 whose
                // start tells which it is: 0 or 1 before, 3 or 4 after.
                if (marker_flags & (1 << side))
                {
                    append(output, SOutput{3, side, 1, false, c.is_ignored(), true, -1}, context);
                    ++counter;
                }
                append(output,
                       SOutput{side, side == 0 ? c.line0 : c.line1, size, false, c.is_ignored(),
                               true, i},
                       context);
                counter += size;
                if (marker_flags & (8 << side))
                {
                    append(output, SOutput{3, side + 3, 1, false, c.is_ignored(), true, -1},
                           context);
                    ++counter;
                }
            }
            if (blocks)
            {
                block.output_count = counter - block.output_start;
                if (blocks->push(block) < 0)
                    throw ZubError(1024, context);
            }
            // Moves past the main side's own lines of the change even if that side was not listed,
            // which is what drops them from the output.
            position = end;
            if (!every)
                break;
        }
        const int32_t main_count = main1 ? line_count1 : line_count0;
        if (every && position != main_count)
            append(output,
                   SOutput{main1 ? 1 : 0, position, main_count - position, false, false, false,
                           -1},
                   context);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    return 0;
}

// Side 0 comes before side 1 when both are asked for.
int ZubLCSDiff::build_side_output(const CombStorage<SChange>& changes, int32_t line_count0,
                                  int32_t line_count1, CombStorage<SOutput>& output,
                                  int main_side, bool with_side0, bool with_side1,
                                  int marker_flags, CombStorage<SConflict>* blocks,
                                  bool include_ignored, int32_t selected)
{
    int32_t sides[2];
    int32_t count = 0;
    if (with_side0)
        sides[count++] = 0;
    if (with_side1)
        sides[count++] = 1;
    return build_side_output(changes, line_count0, line_count1, output, main_side, count, sides,
                             marker_flags, blocks, include_ignored, selected);
}

// Places fillers for two texts shown side by side. When `aligned`, each change ends on the same
// display row on both sides; otherwise side 0 gets no fillers. With `inclusive`, a filler's start
// also counts the fillers put before it on its side. A failed push throws.
void ZubLCSDiff::get_common_line_numbering(const CombStorage<SChange>& changes,
                                           CombStorage<SOutput>& output, bool aligned,
                                           bool inclusive)
{
    static const char* const context = "in ZubLCSDiff::get_common_line_numbering";
    output.set_nb_elem(0);
    int32_t fillers0 = 0, fillers1 = 0;
    for (ListWalk walk(changes); walk.has_current(); walk.next())
    {
        const SChange& c = walk.current();
        const int32_t i = walk.index();
        if (aligned)
        {
            const int32_t end0 = c.line0 + c.deleted, end1 = c.line1 + c.inserted;
            const int32_t balance = (end0 + fillers0) - (end1 + fillers1);
            if (balance < 0)
            {
                append(output, filler(0, end0 + (inclusive ? fillers0 : 0), -balance, i), context);
                fillers0 -= balance;
            }
            else if (balance > 0)
            {
                append(output, filler(1, end1 + (inclusive ? fillers1 : 0), balance, i), context);
                fillers1 += balance;
            }
        }
        else if (c.deleted > 0)
        {
            // Side 1 shows a blank line for every line of side 0 in the change.
            append(output, filler(1, c.line1 + (inclusive ? fillers1 : 0), c.deleted, i),
                   context);
            fillers1 += c.deleted;
        }
    }
}

// Finds the next position past ancestor_position where a size-changing change of either list ends,
// with its counterparts: out[0] is the ancestor, out[1] and out[2] the sides of the two lists. All
// three are no_sync_point once both lists are done. The caller keeps the cursors, which only move
// up, so the lists must be in forward order.
void ZubLCSDiff::find_next_sync_point(int32_t ancestor_position, uint32_t cursors[2],
                                      const CombStorage<SChange>* const lists[2], int32_t out[3])
{
    int32_t end_ancestor[2], end_side[2];
    const SChange* last[2];
    for (int k = 0; k < 2; ++k)
    {
        const CombStorage<SChange>& list = *lists[k];
        end_ancestor[k] = end_side[k] = no_sync_point;
        last[k] = nullptr;
        // Changes that keep their size need no filler and are passed over.
        while (cursors[k] < list.nb_elem() && end_ancestor[k] == no_sync_point)
        {
            const SChange& c = list[cursors[k]];
            if (c.inserted != c.deleted)
            {
                // The cursor rests on a change that ends further on. If the other list wins this
                // round, the change is found again next time; once used, its end is no longer past
                // ancestor_position and it is skipped.
                if (c.line0 + c.deleted > ancestor_position)
                {
                    end_ancestor[k] = c.line0 + c.deleted;
                    end_side[k] = c.line1 + c.inserted;
                }
                last[k] = &c;
            }
            if (end_ancestor[k] == no_sync_point)
                ++cursors[k];
        }
        // With no size-changing change left, the last entry still carries the final offset between
        // ancestor and side.
        if (!last[k] && list.nb_elem() != 0)
            last[k] = &list[list.nb_elem() - 1];
    }
    const int w = end_ancestor[0] >= end_ancestor[1] ? 1 : 0;
    const int l = 1 - w;
    out[0] = end_ancestor[w];
    out[1 + w] = end_side[w];
    if (end_ancestor[0] == end_ancestor[1])
    {
        out[1 + l] = end_side[l];
        return;
    }
    const int32_t t = out[0];
    const SChange* c = last[l];
    if (!c)
        out[1 + l] = t;
    else if (t > c->line0 + c->deleted)
        out[1 + l] = t - (c->line0 + c->deleted) + c->line1 + c->inserted;
    else
    {
        const int32_t m = c->inserted < c->deleted ? c->inserted : c->deleted;
        out[1 + l] = t > c->line0 + m ? c->line1 + m : t - c->line0 + c->line1;
    }
}

void ZubLCSDiff::get_common_line_numbering(const CombStorage<SChange>& list_a,
                                           const CombStorage<SChange>& list_b,
                                           CombStorage<SOutput>& output, bool inclusive)
{
    static const char* const context = "in ZubLCSDiff::get_common_line_numbering";
    int order_a = 1, order_b = 1;
    get_change_list_order(list_a, order_a);
    get_change_list_order(list_b, order_b);
    if (order_a != 1 || order_b != 1)
        throw ZubError(1091,
                       "change list must be in foward order for get_common_line_numbering(3 sides)");
    const CombStorage<SChange>* const lists[2] = {&list_a, &list_b};
    // `output` is not cleared, so the final pass must leave earlier entries alone.
    const uint32_t first_new = output.nb_elem();
    int32_t previous[3] = {-1, -1, -1};
    uint32_t cursors[2] = {0, 0};
    int64_t last_filler[3] = {-1, -1, -1};
    for (;;)
    {
        int32_t out[3];
        find_next_sync_point(previous[0], cursors, lists, out);
        if (out[0] == no_sync_point)
            break;
        int32_t delta[3], most = 0;
        for (int s = 0; s < 3; ++s)
        {
            // All sides must advance by the same number of rows, so the shorter steps are filled
            // up to the longest. From -1 to 5, 8 and 5 the steps are 6, 9 and 6, which puts 3
            // fillers on sides 0 and 2.
            delta[s] = out[s] - previous[s];
            if (s == 0 || delta[s] > most)
                most = delta[s];
        }
        for (int s = 0; s < 3; ++s)
        {
            const int32_t h = most - delta[s];
            if (h <= 0)
                continue;
            // A filler due at the same line as the side's last one enlarges that entry, so no two
            // entries share a start.
            if (last_filler[s] >= 0 && output[uint32_t(last_filler[s])].start == out[s])
                output[uint32_t(last_filler[s])].count += h;
            else
            {
                const long index = output.push(filler(s, out[s], h, -1));
                if (index < 0)
                    throw ZubError(1024, context);
                last_filler[s] = index;
            }
        }
        for (int s = 0; s < 3; ++s)
            previous[s] = out[s];
    }
    if (!inclusive)
        return;
    int32_t totals[3] = {0, 0, 0};
    for (uint32_t i = first_new; i < output.nb_elem(); ++i)
    {
        SOutput& entry = output[i];
        if (entry.side < 0 || entry.side > 2)
            continue;
        entry.start += totals[entry.side];
        totals[entry.side] += entry.count;
    }
}

// Marker segments, on side 3, are dropped. The target lists are appended to, not cleared.
void ZubLCSDiff::split_output_by_side(const CombStorage<SOutput>& output,
                                      CombStorage<SOutput>* const sides[3])
{
    for (uint32_t i = 0; i < output.nb_elem(); ++i)
    {
        const SOutput& segment = output[i];
        if (segment.side < 0 || segment.side > 2)
            continue;
        append(*sides[segment.side], segment, "in ZubLCSDiff::split_output_by_side");
    }
}

// Markers and fillers count as lines too.
int ZubLCSDiff::get_output_line_count(const CombStorage<SOutput>& output)
{
    int64_t total = 0;
    for (uint32_t i = 0; i < output.nb_elem(); ++i)
        total += output[i].count;
    return int(total);
}
