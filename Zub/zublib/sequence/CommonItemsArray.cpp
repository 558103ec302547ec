/*
 * Stores an alignment as a flat table of rows, each holding one value per file followed by a
 * running total of row lengths, and merges new pairwise associations into it. Merging never edits
 * the old rows: apply_associations walks each association with two cursors, writes to a fresh
 * array, and takes over that array's values only at the end, so a throw on the way leaves the old
 * rows intact. Old rows that both files have passed go out through copy_rows_clipped, which cuts
 * off the parts already written. output_compensations then turns the finished rows into padding
 * records. Rows must be appended in order, each with its length set before the next is added.
 */
#include "Zub/zublib/sequence/CommonItemsArray.h"

#include "Zub/zublib/core/ZubError.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <vector>

namespace Zub::Differentiation::Seq
{

namespace
{

using ULL = CommonItemsArray::ULL;

// One file of the couple being sewn, with its place in the old rows.
struct SSide
{
    uint32_t file = 0;
    // Next item of this file still to be sewn; both sides' cursors move by the same amounts.
    ULL cursor = 0;
    ULL end = 0;
    // First old row holding this file that does not end at or before the cursor, or the row count
    // when none is left. It only moves forward and is kept from one association to the next, as is
    // `done`.
    uint32_t row = 0;
    // Items of old rows before this position are already written to the new array. Clipping relies
    // on it to avoid writing them twice.
    ULL done = 0;
    // The items of `row` the association can still use: [start, stop).
    ULL start = 0;
    ULL stop = 0;

    bool has_segment() const { return start < stop; }
    ULL segment_length() const { return stop - start; }
    // Where this file's unaligned stretch ends, measured from the cursor.
    ULL gap() const { return (has_segment() ? start : end) - cursor; }
    // Without a segment nothing in an old row limits the stretch, so the rest of the association
    // is usable.
    ULL usable_length() const { return has_segment() ? segment_length() : end - cursor; }
};

} // namespace

CommonItemsArray::CommonItemsArray(uint32_t files) : m_files(files), m_values(9, 0, 0)
{
    // m_ends and the totals in output_compensations have max_files slots, so a larger count would
    // index past them.
    assert(files >= 2 && files <= max_files);
}

CommonItemsArray::CommonItemsArray(CommonItemsArray&& other) noexcept
    : m_files(other.m_files), m_values(9, 0, 0)
{
    *this = std::move(other);
}

CommonItemsArray& CommonItemsArray::operator=(CommonItemsArray&& other) noexcept
{
    // Without this test a self-move would zero the ends in the loop below.
    if (&other == this)
        return *this;
    m_files = other.m_files;
    for (uint32_t f = 0; f < max_files; ++f)
    {
        m_ends[f] = other.m_ends[f];
        other.m_ends[f] = 0;
    }
    m_values.move_from(other.m_values);
    return *this;
}

void CommonItemsArray::set_position(uint32_t row, uint32_t file, ULL position, bool present)
{
    // The position is masked first, so a value that already carries the flag cannot turn a present
    // file into an absent one.
    m_values[index(row, file)] = (position & ~absent_flag) | (present ? 0 : absent_flag);
}

void CommonItemsArray::set_row_length(uint32_t row, ULL length)
{
    // The stored value is the running total, not the length itself. Rows after this one are not
    // adjusted, so setting a length late would change the length of the next row.
    m_values[index(row, m_files)] = row_start(row) + length;
}

uint32_t CommonItemsArray::append_row()
{
    const uint32_t row = row_count();
    const uint32_t base = index(row, 0);
    // The first test catches 32-bit wraparound of the index, the second a failure to grow the
    // storage.
    if (base + m_files + 1 < base || !m_values.extends_to(base + m_files + 1))
        throw ZubError(1024);
    for (uint32_t f = 0; f < m_files; ++f)
    {
        // An absent file stands where the previous row left it. If that row holds the file at 10
        // with length 5, the new row stores 15 with the flag set; if the file was absent there
        // too, its value carries over unchanged.
        ULL stands = absent_flag;
        if (row != 0)
        {
            const ULL previous = value(row - 1, f);
            stands = (previous & absent_flag) ? previous
                                              : (previous + row_length(row - 1)) | absent_flag;
        }
        m_values[base + f] = stands;
    }
    // The running total starts equal to the previous row's, which makes the length 0 until
    // set_row_length is called.
    m_values[base + m_files] = row_start(row);
    return row;
}

uint32_t CommonItemsArray::add_row_copy(const CommonItemsArray& source, uint32_t row)
{
    const uint32_t added = append_row();
    // Files absent in the source keep the standing append_row derived from this array's own last
    // row, since the rows before it may differ from the source's.
    for (uint32_t f = 0; f < m_files; ++f)
        if (source.is_present(row, f))
            set_position(added, f, source.position(row, f), true);
    set_row_length(added, source.row_length(row));
    return added;
}

uint32_t CommonItemsArray::add_row_slice(const CommonItemsArray& source, uint32_t row, ULL offset,
                                         ULL length)
{
    const uint32_t added = add_row_copy(source, row);
    set_row_length(added, length);
    // Absent files are not moved: the offset counts items of the block, and they have none in it.
    for (uint32_t f = 0; f < m_files; ++f)
        if (is_present(added, f))
            set_position(added, f, position(added, f) + offset, true);
    return added;
}

void CommonItemsArray::copy_rows_clipped(CommonItemsArray& destination, uint32_t first,
                                         uint32_t last, uint32_t a, uint32_t b, ULL done_a,
                                         ULL done_b) const
{
    // Every row is checked: a row that starts exactly at one file's done
    // position may still hold the other file before its own.
    for (uint32_t r = first; r < last; ++r)
    {
        // The subtraction is read as signed: positive means that many leading items of the row are
        // already written, negative that the row starts after the done position. For a row at 10
        // with length 8 and done at 13, the cut is 3 and a slice of 5 items from 13 remains.
        const long long offset_a = is_present(r, a) ? (long long)(done_a - position(r, a)) : 0;
        const long long offset_b = is_present(r, b) ? (long long)(done_b - position(r, b)) : 0;
        if (offset_a <= 0 && offset_b <= 0)
        {
            destination.add_row_copy(*this, r);
            continue;
        }
        const ULL cut = ULL(offset_a > 0 ? offset_a : offset_b);
        const ULL length = row_length(r);
        // A row whose cut reaches its whole length has been written completely and disappears
        // here.
        if (cut < length)
            destination.add_row_slice(*this, r, cut, length - cut);
    }
}

void CommonItemsArray::apply_associations(uint32_t a, uint32_t b,
                                          const IAssociationListConstT<ULL>& associations,
                                          const SRange2<ULL>& range)
{
    assert(a < m_files && b < m_files && a != b);
    m_ends[a] = std::max(m_ends[a], range.end[0]);
    m_ends[b] = std::max(m_ends[b], range.end[1]);

    // Reads below go to this array and writes go to `out`, so row numbers in `sides` stay valid
    // while new rows are added.
    CommonItemsArray out(m_files);
    for (uint32_t f = 0; f < m_files; ++f)
        out.m_ends[f] = m_ends[f];
    const uint32_t rows = row_count();
    uint32_t copied = 0;
    SSide sides[2];
    sides[0].file = a;
    sides[1].file = b;

    auto advance = [&sides](ULL by) {
        sides[0].cursor += by;
        sides[1].cursor += by;
    };
    auto third_file = [a, b](uint32_t f) { return f != a && f != b; };

    // next_holding[f * (rows + 1) + r]: the first row at or after r where f is
    // present (rows when none), so that a stretch of rows is tested at once.
    std::vector<uint32_t> next_holding;
    try
    {
        // The extra entry per file is the sentinel for "no further row". With four rows and a file
        // present in rows 1 and 3, its entries are 1, 1, 3, 3, 4.
        next_holding.resize(size_t(m_files) * (rows + 1));
    }
    catch (const std::bad_alloc&)
    {
        throw ZubError(1024);
    }
    for (uint32_t f = 0; f < m_files; ++f)
    {
        uint32_t* next = next_holding.data() + size_t(f) * (rows + 1);
        next[rows] = rows;
        // Filled from the last row backwards, because each entry falls back on the one after it.
        for (uint32_t r = rows; r-- > 0;)
            next[r] = is_present(r, f) ? r : next[r + 1];
    }
    auto holds_between = [&](uint32_t f, uint32_t from, uint32_t to) {
        return from < to && next_holding[size_t(f) * (rows + 1) + from] < to;
    };
    // A new row is appended before the rows not yet copied. When the two
    // files' rows differ, the rows from the earlier one up to the later one
    // must then hold neither the later row's file (which would come before
    // its cursor) nor, when the later row's items go into the new row, any
    // third file of that row: else the new row crosses them.
    auto crosses_rows_between = [&](bool later_row_used) {
        const int i = sides[0].row <= sides[1].row ? 0 : 1;
        const SSide& early = sides[i];
        const SSide& late = sides[1 - i];
        // With both files on the same row, or both out of rows, there is nothing in between to
        // cross.
        if (early.row == late.row)
            return false;
        if (holds_between(late.file, early.row, late.row))
            return true;
        if (!later_row_used || late.row >= rows)
            return false;
        for (uint32_t f = 0; f < m_files; ++f)
            if (third_file(f) && is_present(late.row, f) && holds_between(f, early.row, late.row))
                return true;
        return false;
    };
    // A row pairing a and b at their cursors.
    auto append_pair = [&out, &sides, a, b](ULL length) {
        const uint32_t r = out.append_row();
        out.set_position(r, a, sides[0].cursor, true);
        out.set_position(r, b, sides[1].cursor, true);
        out.set_row_length(r, length);
        return r;
    };
    auto drop_rest = [&sides]() {
        // Both cursors go to their ends, which also ends the loop for lists
        // of unequal lengths.
        for (SSide& s : sides)
            s.cursor = std::max(s.cursor, s.end);
    };

    // Row and done positions never go back, so the associations are expected in increasing order
    // on both sides.
    const uint32_t count = associations.nb_elem();
    for (uint32_t k = 0; k < count; ++k)
    {
        const SRange2<ULL> association = associations[k];
        for (int i = 0; i < 2; ++i)
        {
            sides[i].cursor = association.start[i];
            sides[i].end = association.end[i];
        }
        // What the rows already account for is not sewn again.
        for (SSide& s : sides)
            if (s.done > s.cursor)
                advance(std::min(s.done - s.cursor, sides[0].end - sides[0].cursor));

        while (sides[0].cursor < sides[0].end || sides[1].cursor < sides[1].end)
        {
            for (SSide& s : sides)
            {
                // Skips rows without this file and rows that end at or before the cursor, so the
                // row found either contains the cursor or starts after it.
                while (s.row < rows && (!is_present(s.row, s.file) ||
                                        s.cursor >= position(s.row, s.file) + row_length(s.row)))
                    ++s.row;
                s.start = s.stop = 0;
                if (s.row < rows)
                {
                    const ULL at = position(s.row, s.file);
                    s.start = std::max({s.done, at, s.cursor});
                    s.stop = std::min(at + row_length(s.row), s.end);
                    // A row that starts at or beyond the association's end gives an empty segment;
                    // gap() then runs to the association's end.
                    if (s.stop < s.start)
                        s.stop = s.start;
                }
            }
            // No later step can use rows before both files' current ones, so they are written now,
            // ahead of any new row, to keep the order.
            const uint32_t passed = std::min(sides[0].row, sides[1].row);
            if (copied < passed)
                copy_rows_clipped(out, copied, passed, a, b, sides[0].done, sides[1].done);
            copied = std::max(copied, passed);

            // The earlier of two differing rows: what precedes the segment goes
            // out as a row of its own first. (The later row's head waits: rows
            // before it are not copied yet.)
            if (sides[0].row != sides[1].row)
                for (int i = 0; i < 2; ++i)
                {
                    SSide& s = sides[i];
                    if (s.has_segment() && s.row >= copied && s.row < sides[1 - i].row &&
                        s.start > s.done)
                    {
                        // For a row at 10 with the cursor at 14 and nothing done, items 10 to 13
                        // go out as a slice of 4 and done becomes 14. A later clipped copy of the
                        // same row then starts at 14.
                        const ULL at = position(s.row, s.file);
                        const ULL from = std::max(s.done, at);
                        if (s.start > from)
                            out.add_row_slice(*this, s.row, from - at, s.start - from);
                        s.done = s.start;
                    }
                }

            const bool both_rows = sides[0].row < rows && sides[1].row < rows;
            if (both_rows)
            {
                bool crossing = false;
                for (int i = 0; i < 2 && !crossing; ++i)
                {
                    const SSide& s = sides[i];
                    const SSide& o = sides[1 - i];
                    // The row ahead of one cursor holds the other file behind its own cursor. With
                    // a at 10 and b at 8, a row pairing a at 20 with b at 5 crosses: a would have
                    // to come before the row and b after it.
                    crossing = position(s.row, s.file) > s.cursor && is_present(s.row, o.file) &&
                               position(s.row, o.file) < o.cursor;
                }
                if (crossing)
                {
                    // The rest of the association would cross an existing
                    // alignment: drop it.
                    drop_rest();
                    continue;
                }
            }

            // Case 2: both files in gaps.
            const ULL common_gap = std::min(sides[0].gap(), sides[1].gap());
            if (common_gap > 0)
            {
                if (crosses_rows_between(false))
                {
                    drop_rest();
                    continue;
                }
                // Items in a gap belong to no old row, so there is nothing to clip later and
                // `done` stays as it is.
                append_pair(common_gap);
                advance(common_gap);
                continue;
            }

            // Case 3: stretches aligned already, directly or through a third
            // file, and one file's gap sewn into the other's row.
            bool handled = false;
            for (int i = 0; i < 2 && !handled; ++i)
            {
                const SSide& s = sides[i];
                if (s.has_segment() && s.start == s.cursor && is_present(s.row, sides[1 - i].file))
                {
                    // Nothing is written: the old row already holds both files and reaches the
                    // output through copy_rows_clipped.
                    advance(s.segment_length());
                    handled = true;
                }
            }
            if (handled)
                continue;
            if (sides[0].has_segment() && sides[1].has_segment() &&
                sides[0].start == sides[0].cursor && sides[1].start == sides[1].cursor)
            {
                // Two rows that share a third file cannot be merged, since the new row would need
                // two positions for that file. The stretch is passed over and both rows stay as
                // they are.
                for (uint32_t f = 0; f < m_files && !handled; ++f)
                    handled = third_file(f) && is_present(sides[0].row, f) &&
                              is_present(sides[1].row, f);
                if (handled)
                {
                    advance(std::min(sides[0].segment_length(), sides[1].segment_length()));
                    continue;
                }
            }
            if (both_rows)
            {
                // The common gap is 0 here, so if one file has a gap the other's cursor is inside
                // its row. The slice can therefore start exactly at that cursor.
                for (int i = 1; i >= 0 && !handled; --i)
                {
                    const SSide& s = sides[i];
                    const SSide& o = sides[1 - i];
                    if (!s.has_segment() || o.gap() == 0)
                        continue;
                    if (crosses_rows_between(s.row > o.row))
                    {
                        drop_rest();
                        handled = true;
                        break;
                    }
                    // With a's row at 10, length 6, its cursor at 12 and a gap of 3 in b, the
                    // slice starts at offset 2 and takes min(3, 4) = 3 items. The last item of the
                    // row is left for the next round.
                    const ULL length = std::min(o.gap(), s.segment_length());
                    const uint32_t r = out.add_row_slice(*this, s.row,
                                                         s.cursor - position(s.row, s.file), length);
                    out.set_position(r, o.file, o.cursor, true);
                    // Done is set before the cursors move, because it is computed from their old
                    // values.
                    for (SSide& d : sides)
                        d.done = d.cursor + length;
                    advance(length);
                    handled = true;
                }
                if (handled)
                    continue;
            }

            // Case 4: sewing the two rows into one.
            const ULL length = std::min(sides[0].usable_length(), sides[1].usable_length());
            // A zero length would leave both cursors in place and the loop would never end.
            if (length == 0)
                throw ZubError(1003, "in CommonItemsArray::apply_associations, case 4) used_length==0");
            const bool later_used = sides[0].row <= sides[1].row ? sides[1].has_segment()
                                                                 : sides[0].has_segment();
            if (crosses_rows_between(later_used))
            {
                drop_rest();
                continue;
            }
            const uint32_t r = append_pair(length);
            for (const SSide& s : sides)
            {
                if (!s.has_segment())
                    continue;
                const ULL offset = s.cursor - position(s.row, s.file);
                for (uint32_t f = 0; f < m_files; ++f)
                {
                    if (!third_file(f))
                        continue;
                    // The first side has already placed this file in the new row, so the second
                    // would overwrite its position.
                    if (out.is_present(r, f))
                        throw ZubError(
                            1003, "circular indirect sewing detected in CommonItemsArray::apply_difference");
                    const ULL v = value(s.row, f);
                    // An absent value is copied as stored, flag included and without the offset,
                    // replacing the standing append_row had derived.
                    if (v & absent_flag)
                        out.m_values[out.index(r, f)] = v;
                    else
                        out.set_position(r, f, v + offset, true);
                }
            }
            // Both old rows are now used up to here, so copying them later yields only what
            // follows.
            for (SSide& s : sides)
                s.done = s.cursor + length;
            advance(length);
        }
    }
    // Writes the rows that the walk did not pass, including the unused tail of a row it stopped
    // in.
    copy_rows_clipped(out, copied, rows, a, b, sides[0].done, sides[1].done);
    m_values.move_from(out.m_values);
}

void CommonItemsArray::output_compensations(CombStorageS<SOutput>& records, bool visual) const
{
    // Room given to each file so far; it shifts all later items of that file, so each row only
    // adds the missing difference.
    ULL total[max_files] = {};
    const uint32_t rows = row_count();
    // Goes one past the last row, so that the files are also padded to a common end.
    for (uint32_t r = 0; r <= rows; ++r)
    {
        // The closing row: every file present at its end.
        auto present = [&](uint32_t f) { return r == rows || is_present(r, f); };
        auto at = [&](uint32_t f) { return r == rows ? m_ends[f] : position(r, f); };
        ULL line = 0;
        // The furthest file sets the line and needs no room itself. With files at 10 and 4 and no
        // room given yet, the line is 10 and the second file gets 6; a next row at 20 and 14 then
        // needs nothing.
        for (uint32_t f = 0; f < m_files; ++f)
            if (present(f))
                line = std::max(line, at(f) + total[f]);
        for (uint32_t f = 0; f < m_files; ++f)
        {
            if (!present(f) || at(f) + total[f] >= line)
                continue;
            const ULL room = line - (at(f) + total[f]);
            // The total is read before this record's own room is added, so a visual position is
            // where the room begins.
            const SOutput record{f, at(f) + (visual ? total[f] : 0), room, 0, 0, 0, -1};
            if (records.push(record) < 0)
                throw ZubError(1024);
            total[f] += room;
        }
    }
}

} // namespace Zub::Differentiation::Seq
