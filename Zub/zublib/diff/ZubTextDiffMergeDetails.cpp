// ZubTextDiffMerge detailed changes: the lines of a replaced block paired by the common
// text their inline changes leave, so that edited lines stand side by side and only the
// unpaired lines remain inside finer line changes.
#include "Zub/zublib/diff/ZubTextDiffMerge.h"

#include "Zub/zublib/core/ZubError.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace
{
using Change = ZubLCSDiff::SChange;

// The working context of one block.
class SMLMCBLACtxt
{
public:
    struct SAssoc
    {
        uint32_t line_a = 0;
        uint32_t line_b = 0;
        uint32_t amount = 0;

        // Greater amount first; then the pair whose smaller line is later; then the pair
        // whose greater line is later. A strict weak ordering.
        static bool reverse_order(const SAssoc& x, const SAssoc& y)
        {
            if (x.amount != y.amount)
                return x.amount > y.amount;
            const uint32_t x_low = std::min(x.line_a, x.line_b), y_low = std::min(y.line_a, y.line_b);
            if (x_low != y_low)
                return x_low > y_low;
            return std::max(x.line_a, x.line_b) > std::max(y.line_a, y.line_b);
        }
    };

    SMLMCBLACtxt(const ZubTextArray* const texts[2], const int32_t first[2], const int32_t count[2])
    {
        for (int k = 0; k < 2; ++k)
        {
            m_texts[k] = texts[k];
            m_first[k] = first[k];
            m_count[k] = count[k];
            // One sentinel before and after the block's lines.
            free_lines[k] = std::make_unique<bool[]>(size_t(count[k]) + 2);
            // `make_unique` starts the array as false, so both sentinels read as paired and a scan
            // for free lines stops at the block's edges.
            for (int32_t i = 1; i <= count[k]; ++i)
                free_lines[k][size_t(i)] = true;
        }
        candidates.reserve(size_t(count[0]) + size_t(count[1]));
    }

    // Makes `line` (absolute) current on `side`; returns its end relative to the block.
    uint64_t set_current_line(int side, int32_t line)
    {
        current_line[side] = line;
        line_in_block[side] = line - m_first[side];
        const uint64_t start = raw_start(side, line);
        if (line_in_block[side] == 0)
            block_base[side] = start;
        position[side] = start - block_base[side];
        line_end[side] = raw_start(side, line + 1) - block_base[side];
        line_length[side] = line_end[side] - position[side];
        return line_end[side];
    }

    bool inside(int side) const { return line_in_block[side] < m_count[side]; }

    // Closes the association of the current pair of lines.
    void flush_assoc()
    {
        if (amount == 0)
            return;
        SAssoc assoc{uint32_t(line_in_block[0]), uint32_t(line_in_block[1]), amount};
        amount = 0;
        if (!inside(0) || !inside(1))
            return;
        // Both lines must be more than half common: with lengths 20 and 30, an amount of 16 pairs
        // them at once and 15 leaves them a candidate. A pair that `accept` refuses here needs no
        // second try, because lines never become free again and pairs are never removed.
        if (assoc.amount > uint32_t(line_length[0] / 2) && assoc.amount > uint32_t(line_length[1] / 2))
            accept(assoc);
        else
            candidates.push_back(assoc);
    }

    // Pairs the two lines when both are free and the pair keeps the order of the pairs
    // already made on both sides.
    bool accept(const SAssoc& assoc)
    {
        if (!free_lines[0][assoc.line_a + 1] || !free_lines[1][assoc.line_b + 1])
            return false;
        // The pairs rise on both sides, so checking the nearest one after and before is enough.
        // With (1, 4) and (5, 6) made, (3, 7) fails on 6 < 7, (3, 2) fails on 4 > 2, and (3, 5) is
        // taken.
        auto next = m_pairs.upper_bound(assoc.line_a);
        if (next != m_pairs.end() && next->second < assoc.line_b)
            return false;
        if (next != m_pairs.begin() && std::prev(next)->second > assoc.line_b)
            return false;
        m_pairs.emplace(assoc.line_a, assoc.line_b);
        free_lines[0][assoc.line_a + 1] = false;
        free_lines[1][assoc.line_b + 1] = false;
        return true;
    }

    // Outer spaces don't count, so that shared indentation or blank stretches don't make two lines
    // look alike.
    uint64_t text_length_trimmed(int side, uint64_t from, uint64_t to) const
    {
        if (to <= from)
            return 0;
        ZubDescStr text;
        m_texts[side]->get_text(block_base[side] + from, block_base[side] + to, text);
        text.trim_spaces();
        return text.get_length();
    }

    std::unique_ptr<bool[]> free_lines[2]; // line i of the block at i + 1: true while unpaired
    std::vector<SAssoc> candidates;
    int32_t current_line[2] = {0, 0};
    uint64_t block_base[2] = {0, 0};
    uint64_t position[2] = {0, 0};
    uint64_t line_end[2] = {0, 0};
    uint64_t line_length[2] = {0, 0};
    int32_t line_in_block[2] = {0, 0};
    uint32_t amount = 0;

private:
    uint64_t raw_start(int side, int32_t line)
    {
        uint64_t start = 0, end = 0;
        m_texts[side]->get_tokens_raw_range(m_cursors[side], uint32_t(line), uint32_t(line), start,
                                            end);
        return start;
    }

    const ZubTextArray* m_texts[2];
    ZubTextArray::UsageCtxt m_cursors[2];
    int32_t m_first[2];
    int32_t m_count[2];
    std::map<uint32_t, uint32_t> m_pairs; // accepted pairs, line A to line B
};
} // namespace

// Follows both sides in step through the text between the inline changes, summing what each pair
// of current lines shares. Pairs more than half common are tried during the walk, the weaker ones
// afterwards from the largest amount down, and the lines left free become the changes.
void ZubTextDiffMerge::build_line_associations(const SInlineChanges& record,
                                               const ZubTextArray* const texts[2],
                                               CombStorage<Change>& output)
{
    try
    {
        const int32_t first[2] = {record.line0, record.line1};
        const int32_t count[2] = {record.deleted, record.inserted};
        SMLMCBLACtxt ctx(texts, first, count);
        ctx.set_current_line(0, record.line0);
        ctx.set_current_line(1, record.line1);
        const uint32_t changes = record.changes.nb_elem();
        for (uint32_t i = 0; i <= changes; ++i)
        {
            const bool at_end = i == changes;
            uint64_t target[2];
            if (at_end)
            {
                // The extra round after the last change reaches no further than the end of the
                // current lines, so it counts the rest of that pair and moves neither side on.
                target[0] = ctx.line_end[0];
                target[1] = ctx.line_end[1];
            }
            else
            {
                target[0] = uint64_t(record.changes[i].line0);
                target[1] = uint64_t(record.changes[i].line1);
            }
            // Walk up to the change, line by line on each side, adding the common text of
            // the current pair.
            for (bool moved = true; moved;)
            {
                moved = false;
                const uint64_t from_a = ctx.position[0];
                for (int k = 0; k < 2; ++k)
                {
                    const uint64_t to = std::min(target[k], ctx.line_end[k]);
                    if (to > ctx.position[k])
                        ctx.position[k] = to;
                }
                // Text between two changes is common to both sides, so it is measured on side 0
                // alone.
                ctx.amount += uint32_t(ctx.text_length_trimmed(0, from_a, ctx.position[0]));
                for (int k = 0; k < 2; ++k)
                {
                    // A change starting right at a line's end doesn't move the side on here; the
                    // loop below decides whether that line is left. The flush comes before the
                    // move because it reads the numbers and lengths of the pair being left.
                    if (ctx.line_end[k] < target[k] && ctx.inside(k))
                    {
                        ctx.flush_assoc();
                        ctx.set_current_line(k, ctx.current_line[k] + 1);
                        moved = true;
                    }
                }
            }
            if (at_end)
                break;
            // Lines the change covers up to their end are left.
            const uint64_t change_end[2] = {target[0] + uint64_t(record.changes[i].deleted),
                                            target[1] + uint64_t(record.changes[i].inserted)};
            for (int k = 0; k < 2; ++k)
            {
                // With line ends at 25 and 55, a change over 30 to 55 reaches the second end, so
                // the side goes on to the third line; a change ending at 50 stays on the second.
                while (ctx.inside(k) && ctx.line_end[k] <= change_end[k])
                {
                    ctx.flush_assoc();
                    ctx.set_current_line(k, ctx.current_line[k] + 1);
                }
                // Changed text is stepped over, so that the next round doesn't count it as common.
                ctx.position[k] = std::max(ctx.position[k], change_end[k]);
            }
        }
        ctx.flush_assoc();
        // The weaker pairs wait until the walk is over, so that they can't take lines from the
        // stronger ones.
        std::sort(ctx.candidates.begin(), ctx.candidates.end(), SMLMCBLACtxt::SAssoc::reverse_order);
        for (const auto& candidate : ctx.candidates)
            ctx.accept(candidate);

        CombStorage<Change> finer;
        ZubLCSDiff::build_edit_script(ctx.free_lines[0].get() + 1, ctx.free_lines[1].get() + 1,
                                      count[0], count[1], finer, true);
        for (uint32_t k = 0; k < finer.nb_elem(); ++k)
        {
            Change change = finer[k];
            change.line0 += record.line0;
            change.line1 += record.line1;
            if (output.push(change) < 0)
                throw ZubError(1024, "in ZubTextDiffMerge::build_line_associations");
        }
    }
    catch (const std::bad_alloc&)
    {
        throw ZubError(1024, "in ZubTextDiffMerge::build_line_associations");
    }
}

void ZubTextDiffMerge::expand_detailed_changes(const CombStorage<Change>& line_changes,
                                               const InlineList& records,
                                               const ZubTextArray* const texts[2],
                                               CombStorage<Change>& output,
                                               RecordExpansion expand)
{
    output.set_nb_elem(0);
    uint32_t r = 0;
    for (uint32_t i = 0; i < line_changes.nb_elem(); ++i)
    {
        // Both lists are walked together. With records for changes 0, 2 and 2, change 0 is
        // expanded, change 1 is copied, and change 2 is expanded twice, once per record.
        while (r < records.nb_elem() && records[r].line_change_index < i)
            ++r;
        if (r < records.nb_elem() && records[r].line_change_index == i)
        {
            for (; r < records.nb_elem() && records[r].line_change_index == i; ++r)
                expand(records[r], texts, output);
            continue;
        }
        if (output.push(line_changes[i]) < 0)
            throw ZubError(1024, "in ZubTextDiffMerge::expand_detailed_changes");
    }
}
