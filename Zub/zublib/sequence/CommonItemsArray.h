// Zub::Differentiation::Seq::CommonItemsArray: the common alignment of two to
// four files, built from the association lists of couples of them. A row is a
// block of items common to a subset of the files: for each file either the
// block's start position there (present) or, absent, where that file stands at
// that point of the alignment. Per file, present rows are in increasing
// position order and never overlap; items in no row are unaligned.
// output_compensations says how much room each file needs before each row so
// that every row starts on the same visual line in all files.
//
// Positions are 63-bit item indices; bit 63 of a stored value marks absence.
// Not locked: only the associator's thread uses an array.
#pragma once

#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/sequence/IAssociationListConstT.h"
#include "Zub/zublib/sequence/SRange2.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

class CommonItemsArray
{
public:
    using ULL = unsigned long long;
    static constexpr ULL absent_flag = 1ull << 63;
    static constexpr uint32_t max_files = 4;

    // One compensation: `length` items of room for `file` before its item at
    // `position`. The flags and the index are the consumer's; 0 and -1 here.
    struct SOutput
    {
        uint32_t file;
        ULL position;
        ULL length;
        uint8_t flag0;
        uint8_t flag1;
        uint8_t flag2;
        int32_t index;
    };

    // `files` files (2 to 4), every end 0, no rows.
    explicit CommonItemsArray(uint32_t files);
    CommonItemsArray(CommonItemsArray&& other) noexcept;
    // Takes over the other's files, ends and rows; the other's ends become 0.
    CommonItemsArray& operator=(CommonItemsArray&& other) noexcept;

    uint32_t file_count() const { return m_files; }
    uint32_t row_count() const { return m_values.nb_elem() / (m_files + 1); }
    // Per file, the furthest couple-range end applied so far.
    ULL end_of(uint32_t file) const { return m_ends[file]; }

    // The stored value of (row, file): position, bit 63 set when absent.
    ULL value(uint32_t row, uint32_t file) const { return m_values[index(row, file)]; }
    bool is_present(uint32_t row, uint32_t file) const
    {
        return (value(row, file) & absent_flag) == 0;
    }
    ULL position(uint32_t row, uint32_t file) const { return value(row, file) & ~absent_flag; }
    void set_position(uint32_t row, uint32_t file, ULL position, bool present);

    // Cumulative lengths: row_end(r) is the sum of the lengths of rows 0..r.
    ULL row_end(uint32_t row) const { return m_values[index(row, m_files)]; }
    ULL row_start(uint32_t row) const { return row == 0 ? 0 : row_end(row - 1); }
    ULL row_length(uint32_t row) const { return row_end(row) - row_start(row); }
    // Rows get their lengths in order: a later row's value is written after.
    void set_row_length(uint32_t row, ULL length);

    // A row where every file is absent, standing where the last row leaves it
    // (0 in an empty array); its length is a placeholder until set. Its index.
    // 1024 on exhausted memory.
    uint32_t append_row();
    // A row whose present files and length are those of `source`'s row.
    uint32_t add_row_copy(const CommonItemsArray& source, uint32_t row);
    // As add_row_copy, with `length` and the present positions moved by
    // `offset`.
    uint32_t add_row_slice(const CommonItemsArray& source, uint32_t row, ULL offset, ULL length);
    // Appends to `destination` this array's rows [first, last), cutting off
    // their parts before done_a in file a and done_b in file b.
    void copy_rows_clipped(CommonItemsArray& destination, uint32_t first, uint32_t last,
                           uint32_t a, uint32_t b, ULL done_a, ULL done_b) const;

    // Sews the associations of files a (side 0) and b (side 1) into the rows;
    // `range` is the couple's range. Associations that cross an existing
    // alignment are dropped from the crossing on. 1003 on an inconsistency
    // (rows unchanged, ends already raised), 1024 on exhausted memory.
    void apply_associations(uint32_t a, uint32_t b, const IAssociationListConstT<ULL>& associations,
                            const SRange2<ULL>& range);

    // Appends the compensations of every row and of the closing row made of
    // the ends to `records`; with `visual` the positions include the room
    // given to the file before. 1024 on exhausted memory.
    void output_compensations(CombStorageS<SOutput>& records, bool visual) const;

private:
    uint32_t index(uint32_t row, uint32_t file) const { return row * (m_files + 1) + file; }

    uint32_t m_files;
    ULL m_ends[max_files] = {};
    CombStorageS<ULL> m_values;
};

} // namespace Zub::Differentiation::Seq
