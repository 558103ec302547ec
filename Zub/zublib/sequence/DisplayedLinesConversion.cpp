/*
 * Walks matched text lines and turns them into matches between displayed lines. For each step, run
 * asks find_mapping_for_position where both text positions are shown and appends entries to the
 * two sides' lists. Steps shown one for one on both sides are associated at once; other steps add
 * weight to a pending pair, which settle either associates or keeps as a candidate for
 * pair_candidates. Once everything is settled, output reads the associated entries back in pairs.
 * Entries are added only at the end of a list, so the input associations must come in increasing
 * order on both sides.
 */
#include "Zub/zublib/sequence/DisplayedLinesConversion.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Zub::Differentiation::Seq
{

namespace
{

using ULL = unsigned long long;
using Mapping = PositionalMapping<ULL>;
constexpr ULL all_ones = ~0ull;
constexpr uint32_t no_entry = ~0u;

// One displayed line, or a run of them: where it ends, and whether it is
// still unassociated.
struct SMeasuredBool
{
    // No start is stored: an entry begins where the previous one ends, the first at the start of
    // the displayed range. Entries must therefore be appended in order and without holes.
    ULL end;
    bool free;
};

// A pair of displayed lines (entry indices of sides 0 and 1) and the matched
// text lines inside it.
struct SSingleLineAssoc
{
    uint32_t first;
    uint32_t second;
    ULL weight;

    // Heaviest first; then by the smaller entry index, then the larger one,
    // larger first in each.
    struct ReverserOrder
    {
        int operator()(const SSingleLineAssoc& a, const SSingleLineAssoc& b) const
        {
            if (a.weight != b.weight)
                return a.weight > b.weight ? -1 : 1;
            const uint32_t a_low = std::min(a.first, a.second), b_low = std::min(b.first, b.second);
            if (a_low != b_low)
                return a_low > b_low ? -1 : 1;
            const uint32_t a_high = std::max(a.first, a.second), b_high = std::max(b.first, b.second);
            if (a_high != b_high)
                return a_high > b_high ? -1 : 1;
            return 0;
        }
    };
};

struct SSide
{
    std::vector<SMeasuredBool> entries;
    const Mapping* mapping = nullptr;
    Mapping::Context context;
    Mapping::ListPtr stretches;
    SRange2<ULL> covered;
    // Cached stretch: (text, displayed) at its start and end.
    ULL text_start = all_ones, shown_start = all_ones, text_end = all_ones, shown_end = all_ones;
    // Count of stretch boundaries at or before the last position looked up, and so the index of
    // the next boundary.
    unsigned long index = 0;
    bool single = false;
    // After a one-for-one run, the displayed line just past it; after a weighed line, that line
    // itself. A step shown beyond it on either side begins a new pair.
    ULL reached = 0;
    // This side's entry in the pair being weighed. It stays when only the other side moves to a
    // new line, so one fold can appear in several candidates.
    uint32_t pending = no_entry;

    ULL last_end(ULL output_start) const { return entries.empty() ? output_start : entries.back().end; }
};

// The conversion's working state.
class STCLCtxt
{
public:
    STCLCtxt(const SRange2<ULL>& range, SRange2<ULL>& out_range, const Mapping& m0, const Mapping& m1,
             bool direction, const Mapping::Context* contexts)
        : m_out_range(out_range), m_direction(direction)
    {
        const Mapping* mappings[2] = {&m0, &m1};
        for (unsigned s = 0; s < 2; ++s)
        {
            SSide& side = m_sides[s];
            side.mapping = mappings[s];
            side.context = contexts ? contexts[s] : side.mapping->get_new_mapping_context();
            side.stretches = side.mapping->get_associations(
                direction, SRange1<ULL>(range.start[s], range.end[s]), side.covered, side.context);
            out_range.start[s] = side.covered.start[1];
            out_range.end[s] = side.covered.end[1];
            side.reached = out_range.start[s];
        }
    }

    void run(const IAssociationListConstT<ULL>& associations, TAssociationListT<ULL>& out);

private:
    void find_mapping_for_position(unsigned a, ULL position);
    // Gives the text position in [0] and the displayed one in [1], whichever way the mapping is
    // read.
    SPoint2<ULL> bound(const SSide& side, unsigned long association, bool end) const
    {
        const SRange2<ULL> r = (*side.stretches)[association];
        SPoint2<ULL> p = end ? r.end : r.start;
        if (!m_direction)
            p = SPoint2<ULL>(p[1], p[0]);
        return p;
    }
    ULL start_of(unsigned s) const { return m_out_range.start[s]; }
    uint32_t append(unsigned s, ULL end, bool free)
    {
        m_sides[s].entries.push_back(SMeasuredBool{end, free});
        return uint32_t(m_sides[s].entries.size() - 1);
    }
    void settle();
    void pair_candidates();
    void output(TAssociationListT<ULL>& out) const;

    SSide m_sides[2];
    SRange2<ULL>& m_out_range;
    bool m_direction;
    std::vector<SSingleLineAssoc> m_candidates;
    ULL m_weight = 0;
    // While this is all ones no weight reaches it, so the pair can only become a candidate.
    ULL m_threshold = all_ones;
};

// Counts the boundaries at or before position: an odd count means inside a one-for-one stretch, an
// even one in a gap between two. With stretches at text 0-10 and 15-20, position 12 has two
// boundaries behind it and falls in the gap 10-15, while position 15 has three and falls in the
// second stretch.
void STCLCtxt::find_mapping_for_position(unsigned a, ULL position)
{
    SSide& side = m_sides[a];
    if (side.text_start != all_ones && side.text_start <= position && position < side.text_end)
        return;
    const unsigned long n = 2ul * side.stretches->nb_elem();
    auto text_at = [&](unsigned long k) {
        const SRange2<ULL> r = (*side.stretches)[k / 2];
        const SPoint2<ULL> p = (k & 1) ? r.end : r.start;
        return m_direction ? p[0] : p[1];
    };
    unsigned long l = 0;
    // A walk that has just left the cached stretch resumes at its end boundary, which spares the
    // search.
    if (side.text_end != all_ones && position == side.text_end)
    {
        l = side.index;
        while (l < n && text_at(l) <= position)
            ++l;
    }
    else
    {
        unsigned long lo = 0, hi = n;
        while (lo < hi)
        {
            const unsigned long mid = lo + (hi - lo) / 2;
            if (text_at(mid) <= position)
                lo = mid + 1;
            else
                hi = mid;
        }
        l = lo;
    }
    SPoint2<ULL> start, end;
    if (l & 1)
    {
        start = bound(side, (l - 1) / 2, false);
        end = bound(side, (l - 1) / 2, true);
    }
    else
    {
        start = l == 0 ? side.covered.start : bound(side, l / 2 - 1, true);
        end = l == n ? side.covered.end : bound(side, l / 2, false);
    }
    side.text_start = start[0];
    side.shown_start = start[1];
    side.text_end = end[0];
    side.shown_end = end[1];
    side.index = l;
    // A gap of one text line shown as one line counts as one for one; any other gap is a fold or a
    // wrapped line, represented by its first displayed line alone.
    side.single = !(l & 1) && !(end[0] - start[0] == 1 && end[1] - start[1] == 1);
    if (side.single)
        side.shown_end = side.shown_start + 1;
}

void STCLCtxt::settle()
{
    const uint32_t i0 = m_sides[0].pending, i1 = m_sides[1].pending;
    if (i0 == no_entry || i1 == no_entry)
        return;
    // A light pair waits, since a later pair sharing one of its lines may be heavier.
    if (m_weight < m_threshold)
    {
        m_candidates.push_back(SSingleLineAssoc{i0, i1, m_weight});
        return;
    }
    m_sides[0].entries[i0].free = false;
    m_sides[1].entries[i1].free = false;
    // Candidates that share a line with the pair just associated now find it taken and are
    // dropped.
    pair_candidates();
}

void STCLCtxt::pair_candidates()
{
    SSingleLineAssoc::ReverserOrder order;
    quick_sort(m_candidates.data(), int(m_candidates.size()), order,
               [](SSingleLineAssoc& a, SSingleLineAssoc& b) { std::swap(a, b); });
    // Greedy choice: with weights 2 for (0,0), 3 for (0,1) and 1 for (1,1), the pair (0,1) wins
    // and the other two fall away. Candidates advance on both sides, so the chosen ones cannot
    // cross.
    for (const SSingleLineAssoc& c : m_candidates)
    {
        SMeasuredBool& e0 = m_sides[0].entries[c.first];
        SMeasuredBool& e1 = m_sides[1].entries[c.second];
        if (e0.free && e1.free)
            e0.free = e1.free = false;
    }
    m_candidates.clear();
}

void STCLCtxt::run(const IAssociationListConstT<ULL>& associations, TAssociationListT<ULL>& out)
{
    const uint32_t count = associations.nb_elem();
    uint32_t next = 0;
    SRange2<ULL> current;
    ULL p[2] = {0, 0};
    bool have = false;
    for (;;)
    {
        if (!have || p[0] >= current.end[0] || p[1] >= current.end[1])
        {
            if (next == count)
                break;
            current = associations[next++];
            p[0] = current.start[0];
            p[1] = current.start[1];
            have = true;
            continue;
        }
        ULL e[2];
        ULL m = all_ones;
        for (unsigned s = 0; s < 2; ++s)
        {
            find_mapping_for_position(s, p[s]);
            const SSide& side = m_sides[s];
            // The step ends at the nearest end of a stretch or of the association, so one display
            // rule per side holds throughout it.
            m = std::min(m, std::min(side.text_end, current.end[s]) - p[s]);
            e[s] = side.single ? side.shown_start : side.shown_start + (p[s] - side.text_start);
        }
        // A step of zero would loop forever.
        m = std::max<ULL>(m, 1);
        const bool begins = e[0] > m_sides[0].reached || e[1] > m_sides[1].reached;
        if (!m_sides[0].single && !m_sides[1].single)
        {
            if (begins)
            {
                // The old pair must be settled before new entries replace the pending ones it is
                // known by.
                if (m_weight != 0)
                    settle();
                m_weight = 0;
                m_threshold = all_ones;
            }
            // Displayed lines skipped since the last entry become one free entry, which keeps the
            // list without holes.
            for (unsigned s = 0; s < 2; ++s)
                if (m_sides[s].last_end(start_of(s)) < e[s])
                    append(s, e[s], true);
            pair_candidates();
            for (unsigned s = 0; s < 2; ++s)
            {
                append(s, e[s] + m, false);
                m_sides[s].reached = e[s] + m;
                // Keeps a later settle from using an entry that lies before this run.
                m_sides[s].pending = no_entry;
            }
        }
        else
        {
            ULL half = 0;
            // The longer stretch decides: folds of 5 and 3 text lines give a half of 2, so 3
            // matched lines associate the pair at once.
            for (unsigned s = 0; s < 2; ++s)
                half = std::max(half, (m_sides[s].text_end - m_sides[s].text_start) / 2);
            if (begins)
            {
                if (m_weight != 0)
                    settle();
                m_weight = 0;
                m_threshold = half + 1;
            }
            for (unsigned s = 0; s < 2; ++s)
            {
                SSide& side = m_sides[s];
                // False when this displayed line already has its entry; the pending one then goes
                // on collecting weight.
                if (side.last_end(start_of(s)) < e[s] + 1)
                {
                    if (side.last_end(start_of(s)) < e[s])
                        append(s, e[s], true);
                    // Only one displayed line is entered, whatever the length of the step: a fold
                    // of 5 lines against 5 plain ones pairs with the first of them, at weight 5.
                    side.pending = append(s, e[s] + 1, true);
                    side.reached = e[s];
                }
            }
            m_weight += m;
        }
        p[0] += m;
        p[1] += m;
    }
    if (m_weight != 0)
        settle();
    pair_candidates();
    output(out);
}

// Entries lose their free mark in pairs, one on each side and in the same order, so the next taken
// entry on one side belongs to the next taken one on the other.
void STCLCtxt::output(TAssociationListT<ULL>& out) const
{
    const std::vector<SMeasuredBool>& a = m_sides[0].entries;
    const std::vector<SMeasuredBool>& b = m_sides[1].entries;
    size_t i = 0, j = 0;
    for (;;)
    {
        while (i < a.size() && a[i].free)
            ++i;
        while (j < b.size() && b[j].free)
            ++j;
        if (i >= a.size() || j >= b.size())
            break;
        size_t last_i = i, last_j = j;
        // Neighbouring taken entries touch and each pair has equal lengths, so they merge into one
        // association.
        while (last_i + 1 < a.size() && last_j + 1 < b.size() && !a[last_i + 1].free &&
               !b[last_j + 1].free)
        {
            ++last_i;
            ++last_j;
        }
        const SRange2<ULL> association(i == 0 ? start_of(0) : a[i - 1].end,
                                       j == 0 ? start_of(1) : b[j - 1].end, a[last_i].end,
                                       b[last_j].end);
        if (out.push(association) < 0)
            throw ZubError(1024);
        i = last_i + 1;
        j = last_j + 1;
    }
}

} // namespace

int convert_to_displayed_lines(const IAssociationListConstT<ULL>& associations,
                               TAssociationListT<ULL>& out, const SRange2<ULL>& range,
                               SRange2<ULL>& out_range, const Mapping& mapping0,
                               const Mapping& mapping1, bool direction,
                               const Mapping::Context* contexts)
{
    try
    {
        // Sets out_range already here, so it is changed even when the run fails later.
        STCLCtxt context(range, out_range, mapping0, mapping1, direction, contexts);
        context.run(associations, out);
        out.set_applicability_range(out_range);
    }
    catch (const std::bad_alloc&)
    {
        throw ZubError(1024);
    }
    return 0;
}

} // namespace Zub::Differentiation::Seq
