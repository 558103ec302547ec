#include "Zub/zublib/sequence/AlignmentMapping.h"

#include "Zub/zublib/core/ZubError.h"

#include <algorithm>

namespace Zub::Differentiation::Seq
{

namespace
{

using ULL = AlignmentMapping::ULL;
constexpr ULL mark = CompensatedItemsArray::compensation_mark;

} // namespace

void build_mapping(CompensatedItemsArray& mapping, const CommonItemsArray& aligned)
{
    CombStorageS<CommonItemsArray::SOutput> records;
    aligned.output_compensations(records, false);
    const uint32_t sides = aligned.file_count();
    uint32_t counts[CommonItemsArray::max_files] = {};
    for (uint32_t i = 0; i < records.nb_elem(); ++i)
        ++counts[records[i].file];

    mapping.clear();
    bool allocated = mapping.set_side_count(sides);
    for (uint32_t s = 0; allocated && s < sides; ++s)
        allocated = mapping.mappings(s).allocate(counts[s] + 2);
    if (!allocated)
    {
        mapping.clear();
        throw ZubError(1024, "FixedStorageS");
    }

    uint32_t used[CommonItemsArray::max_files] = {};
    ULL room[CommonItemsArray::max_files] = {};
    for (uint32_t s = 0; s < sides; ++s)
    {
        mapping.mappings(s)[0] = {0, 0};
        used[s] = 1;
    }
    for (uint32_t i = 0; i < records.nb_elem(); ++i)
    {
        const CommonItemsArray::SOutput& r = records[i];
        FixedStorageS<CompensatedItemsArray::SMapping>& m = mapping.mappings(r.file);
        // More room before the same item widens its mapping's compensation.
        if (m[used[r.file] - 1].compensated != r.position + room[r.file])
            ++used[r.file];
        m[used[r.file] - 1] = {r.position + room[r.file] + r.length, r.position};
        room[r.file] += r.length;
    }
    mapping.set_compensated_range(0, aligned.end_of(0) + room[0]);
    for (uint32_t s = 0; s < sides; ++s)
        mapping.mappings(s).allocate(used[s]);
}

void AlignmentMapping::build(const CommonItemsArray& aligned)
{
    invalidate_leading_extent();
    build_mapping(m_mapping, aligned);
}

AlignmentMapping::Positions AlignmentMapping::per_role(uint32_t count) const
{
    Positions out;
    if (!out.allocate(count))
        throw ZubError(1024);
    return out;
}

ULL AlignmentMapping::leading_extent()
{
    if (m_leading_extent == ~0ull)
    {
        ULL extent = 0;
        for (uint32_t s = 0; s < m_mapping.side_count(); ++s)
            extent = std::max(extent, m_mapping.mappings(s)[0].dense);
        m_leading_extent = extent;
    }
    return m_leading_extent;
}

ULL AlignmentMapping::visual_end()
{
    if (m_mapping.side_count() == 0 || leading_extent() != 0)
        return 0;
    return end_cursor().end;
}

SRange1<ULL> AlignmentMapping::visual_range()
{
    const ULL lead = leading_extent();
    return {lead, lead + visual_end()};
}

AlignmentMapping::Positions AlignmentMapping::dense_starts() const
{
    Positions out = per_role(m_mapping.side_count());
    ULL* p = out.writable_data();
    for (uint32_t s = 0; s < m_mapping.side_count(); ++s)
        p[s] = m_mapping.mappings(s)[0].dense;
    return out;
}

AlignmentMapping::Positions AlignmentMapping::dense_ends() const
{
    Positions out = per_role(m_mapping.side_count());
    ULL* p = out.writable_data();
    const ULL end = m_mapping.compensated_range().end;
    for (uint32_t s = 0; s < m_mapping.side_count(); ++s)
    {
        const auto& m = m_mapping.mappings(s);
        const auto& last = m[m.nb_elem() - 1];
        p[s] = last.dense + (end - last.compensated);
    }
    return out;
}

AlignmentMapping::Positions AlignmentMapping::displayed_lengths()
{
    Positions out = per_role(m_mapping.side_count());
    ULL* p = out.writable_data();
    for (uint32_t s = 0; s < m_mapping.side_count(); ++s)
        p[s] = m_roles.alignment_displayed_lines(s).get_applicability_range().end[1];
    return out;
}

ULL AlignmentMapping::longest_tail()
{
    const Positions displayed = displayed_lengths();
    const Positions ends = dense_ends();
    ULL longest = 0;
    for (uint32_t s = 0; s < displayed.nb_elem(); ++s)
        longest = std::max(longest, displayed[s] - ends[s]);
    return longest;
}

bool AlignmentMapping::step_cursor(CopyOnWrite::CopyOnWriteArray<unsigned long>& indices,
                                   bool forward, ULL position, ULL& next) const
{
    next = forward ? ~0ull : 0;
    bool stepped = true;
    const uint32_t sides = indices.nb_elem();
    unsigned long* at = indices.writable_data();
    if (sides != 0 && !at)
        throw ZubError(1024);
    for (uint32_t s = 0; s < sides; ++s)
    {
        const CompensatedItemsArray::SMappingRanges view = m_mapping.ranges_of(s);
        CompensatedItemsArray::SMappingRange r = view[at[s]];
        if (forward && r.end == position)
        {
            if (at[s] + 1 >= 2 * (unsigned long)view.count)
                stepped = false;
            else
                r = view[++at[s]];
        }
        else if (!forward && r.start == position)
        {
            if (at[s] == 0)
                stepped = false;
            else
                r = view[--at[s]];
        }
        next = forward ? std::min(next, r.end) : std::max(next, r.start);
    }
    return stepped;
}

SCompensatedCursor AlignmentMapping::cursor_at(ULL compensated) const
{
    SCompensatedCursor cursor;
    cursor.mapping = &m_mapping;
    const uint32_t sides = m_mapping.side_count();
    if (!cursor.indices.allocate(sides))
        throw ZubError(1024);
    unsigned long* at = cursor.indices.writable_data();
    ULL start = 0;
    for (uint32_t s = 0; s < sides; ++s)
    {
        const CompensatedItemsArray::SCursorState state =
            m_mapping.find_mapping_range(s, false, compensated);
        if (state.index >= 2 * (unsigned long)state.ranges.count)
            return end_cursor();
        at[s] = state.index;
        start = std::max(start, state.ranges[state.index].start);
    }
    cursor.start = start;
    // Stepping moves a copy: the cursor keeps the ranges that hold the position.
    CopyOnWrite::CopyOnWriteArray<unsigned long> probe = cursor.indices;
    step_cursor(probe, true, start, cursor.end);
    return cursor;
}

SCompensatedCursor AlignmentMapping::end_cursor() const
{
    SCompensatedCursor cursor;
    cursor.mapping = &m_mapping;
    const SRange1<ULL> range = m_mapping.compensated_range();
    if (range.is_empty())
        return cursor;
    const uint32_t sides = m_mapping.side_count();
    if (!cursor.indices.allocate(sides))
        throw ZubError(1024);
    unsigned long* at = cursor.indices.writable_data();
    for (uint32_t s = 0; s < sides; ++s)
        at[s] = 2 * (unsigned long)m_mapping.mapping_count(s) - 1;
    step_cursor(cursor.indices, false, range.end, cursor.start);
    cursor.end = range.end;
    return cursor;
}

AlignmentMapping::Positions AlignmentMapping::positions_at_cursor(const SCompensatedCursor& cursor,
                                                                  ULL offset) const
{
    const uint32_t sides = m_mapping.side_count();
    Positions out = per_role(sides);
    ULL* p = out.writable_data();
    for (uint32_t s = 0; s < sides; ++s)
    {
        if (cursor.indices.nb_elem() <= s)
        {
            p[s] = 0;
            continue;
        }
        const ULL dense = m_mapping.dense_position_of(cursor.indices[s], cursor.start, s);
        p[s] = (dense & mark) ? dense & ~mark : dense + offset;
    }
    return out;
}

ULL AlignmentMapping::visual_length() { return longest_tail() + visual_end(); }

ULL AlignmentMapping::visual_position_of(unsigned file, const ULL* positions, unsigned choice)
{
    const uint32_t role = m_roles.alignment_role_of(file);
    const unsigned* files = nullptr;
    const uint32_t count = m_roles.alignment_best_order(file, files);
    // The best order lists files; the mapping's sides are their roles.
    uint32_t sides[CommonItemsArray::max_files];
    const uint32_t listed = std::min<uint32_t>(count, CommonItemsArray::max_files);
    for (uint32_t i = 0; i < listed; ++i)
        sides[i] = m_roles.alignment_role_of(files[i]);
    ULL at = 0;
    const bool met =
        m_mapping.common_compensated_position(positions, listed, sides, at, choice, true);
    if (met || choice != 2)
        return leading_extent() + at;
    const ULL p = positions[role];
    const ULL start = dense_starts()[role];
    if (p > start)
        return visual_end() + p - dense_ends()[role];
    return leading_extent() - (p - start);
}

AlignmentMapping::Positions AlignmentMapping::file_positions_at(unsigned file, ULL position,
                                                                unsigned choice)
{
    const uint32_t role = m_roles.alignment_role_of(file);
    ULL at = 0;
    const bool met = m_mapping.common_compensated_position(&position, 1, &role, at, choice, false);
    if (met || choice != 2)
    {
        const SCompensatedCursor cursor = cursor_at(at);
        ULL base = 0;
        if (cursor.indices.nb_elem() > role)
            base = m_mapping.dense_position_of(cursor.indices[role], cursor.start, role) & ~mark;
        return positions_at_cursor(cursor, position - base);
    }
    Positions out = per_role(m_mapping.side_count());
    ULL* p = out.writable_data();
    for (uint32_t s = 0; s < m_mapping.side_count(); ++s)
        p[s] = s == role ? position : 0;
    return out;
}

AlignmentMapping::Positions AlignmentMapping::file_positions_at_visual(
    const SRangeMulti<ULL, 1>& visual)
{
    const ULL v = visual.start;
    const ULL lead = leading_extent();
    const SRange1<ULL> range = visual_range();
    const uint32_t sides = m_mapping.side_count();
    if (v >= range.start && v <= range.end)
    {
        SCompensatedCursor cursor = cursor_at(v - lead);
        if (cursor.start == 0 && cursor.end == 0)
        {
            cursor = end_cursor();
            if (cursor.start == 0 && cursor.end == 0)
            {
                Positions out = per_role(sides);
                std::fill_n(out.writable_data(), sides, 0ull);
                return out;
            }
        }
        return positions_at_cursor(cursor, v - lead - cursor.start);
    }
    Positions out = per_role(sides);
    ULL* p = out.writable_data();
    std::fill_n(p, sides, 0ull);
    if (sides == 0)
        return out;
    if (v < range.start)
    {
        // Before the aligned area: the role that starts latest leads.
        const Positions starts = dense_starts();
        uint32_t k = 0;
        for (uint32_t s = 1; s < sides; ++s)
            if (starts[s] > starts[k])
                k = s;
        p[k] = v;
        return out;
    }
    // After it: the role with the longest tail continues from its dense end.
    const Positions displayed = displayed_lengths();
    const Positions ends = dense_ends();
    uint32_t k = 0;
    for (uint32_t s = 1; s < sides; ++s)
        if (displayed[s] - ends[s] > displayed[k] - ends[k])
            k = s;
    p[k] = ends[k] + v - visual_end();
    return out;
}

} // namespace Zub::Differentiation::Seq
