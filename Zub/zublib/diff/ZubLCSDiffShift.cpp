// ZubLCSDiff, after the search: runs of changed lines slid to stable positions (merged with
// neighbouring runs, moved as far down as they go, then back to where the other side has a
// change), the caller's mover and joiner hooks, and the trimming of hunk edges.
#include "Zub/zublib/diff/ZubLCSDiff.h"

namespace
{
// Sliding for one side. `ch` and `oc` address lines 0 to n - 1 with false guards at -1 and
// n; reads of `oc` outside [-1, other_n] count as false.
void shift_side(bool* ch, const bool* oc, int64_t end, int64_t other_n,
                const CombStorage<unsigned>& equivs)
{
    auto other = [oc, other_n](int64_t j) { return j >= 0 && j < other_n && oc[j]; };
    int64_t i = 0;
    int64_t j = 0;
    for (;;)
    {
        while (i < end && !ch[i])
        {
            while (other(j++))
                ;
            ++i;
        }
        if (i == end)
            return;

        int64_t start = i;
        while (ch[++i])
            ;
        while (other(j))
            ++j;

        int64_t runlength;
        int64_t corresponding;
        do
        {
            runlength = i - start;
            // Back while the previous unchanged line equals the run's last line; this
            // merges with earlier runs.
            while (start > 0 && equivs[uint32_t(start - 1)] == equivs[uint32_t(i - 1)])
            {
                ch[--start] = true;
                ch[--i] = false;
                while (start > 0 && ch[start - 1])
                    --start;
                while (other(--j))
                    ;
            }
            corresponding = other(j - 1) ? i : end;
            // Forward while the run's first line equals the next unchanged line; without
            // merges the run ends as far down as it goes.
            while (i != end && equivs[uint32_t(start)] == equivs[uint32_t(i)])
            {
                ch[start++] = false;
                ch[i++] = true;
                while (ch[i])
                    ++i;
                while (other(++j))
                    corresponding = i;
            }
        } while (runlength != i - start);

        // Back to the last place where the run faces a change on the other side.
        while (corresponding < i)
        {
            ch[--start] = true;
            ch[--i] = false;
            while (other(--j))
                ;
        }
    }
}
} // namespace

void ZubLCSDiff::shift_boundaries(Input& left, Input& right, const SComputeOptions* options)
{
    bool* changed[2] = {m_sides[0].changed_lines(), m_sides[1].changed_lines()};
    const int64_t lines[2] = {m_sides[0].line_count(), m_sides[1].line_count()};
    for (int side = 0; side < 2; ++side)
        shift_side(changed[side], changed[1 - side], lines[side], lines[1 - side],
                   m_sides[side].equivs);

    Input* const inputs[2] = {&left, &right};
    if (options && options->mover)
    {
        const SSideInfo* const sides[2] = {&m_sides[0], &m_sides[1]};
        options->mover->move_changes(inputs, changed, sides);
    }
    if (options && options->joiner)
        options->joiner->join_changes(inputs, changed);
    if (!options || options->forced_changes.is_empty())
        trim_hunk_edges();
}

void ZubLCSDiff::trim_hunk_edges()
{
    bool* const ch0 = m_sides[0].changed_lines();
    bool* const ch1 = m_sides[1].changed_lines();
    const CombStorage<unsigned>& e0 = m_sides[0].equivs;
    const CombStorage<unsigned>& e1 = m_sides[1].equivs;
    const uint32_t len0 = m_sides[0].line_count();
    const uint32_t len1 = m_sides[1].line_count();
    uint32_t i0 = 0, i1 = 0;
    while (i0 < len0 || i1 < len1)
    {
        const bool c0 = i0 < len0 && ch0[i0];
        const bool c1 = i1 < len1 && ch1[i1];
        if (!c0 && !c1)
        {
            // Unchanged lines pair up; a hook that broke that pairing ends the trimming.
            if (i0 >= len0 || i1 >= len1)
                return;
            ++i0, ++i1;
            continue;
        }
        uint32_t end0 = i0, end1 = i1;
        while (end0 < len0 && ch0[end0])
            ++end0;
        while (end1 < len1 && ch1[end1])
            ++end1;
        uint32_t a0 = i0, a1 = i1, b0 = end0, b1 = end1;
        while (a0 < b0 && a1 < b1 && e0[a0] == e1[a1])
        {
            ch0[a0++] = false;
            ch1[a1++] = false;
        }
        while (b0 > a0 && b1 > a1 && e0[b0 - 1] == e1[b1 - 1])
        {
            ch0[--b0] = false;
            ch1[--b1] = false;
        }
        i0 = end0;
        i1 = end1;
    }
}
