// Zub::Differentiation::Seq::AlignmentMapping: the associator's alignment of
// two to four files as one compensated items array (one side per role), built
// from a common items array's compensations, and the layout's position
// queries on it: the visual length, where a file position is drawn, and which
// position of every role sits at a visual position. Visual positions are
// compensated positions shifted by the leading extent; past the aligned area
// every query continues one for one.
//
// Positions are unsigned 64-bit item counts in each role's dense coordinate
// (text or displayed lines, as the associations were expressed). Per-role
// answers are copy-on-write arrays with one entry per role. Not locked: only
// the associator's thread uses it.
#pragma once

#include "Zub/zublib/core/CopyOnWrite.h"
#include "Zub/zublib/sequence/CommonItemsArray.h"
#include "Zub/zublib/sequence/CompensatedItemsArray.h"
#include "Zub/zublib/sequence/PositionalMapping.h"
#include "Zub/zublib/sequence/SRangeMulti.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

// What the associator supplies to the queries.
class IAlignmentRoles
{
public:
    // The role of `file`: its index in the file list; 1003 when it is not
    // listed.
    virtual uint32_t alignment_role_of(unsigned file) = 0;
    // The files in the order to walk from `file` to the others, `file` first;
    // their count. Borrowed until the next call.
    virtual uint32_t alignment_best_order(unsigned file, const unsigned*& files) = 0;
    // The role's displayed-lines mapping: text positions on side 0, displayed
    // positions on side 1.
    virtual const PositionalMapping<unsigned long long>& alignment_displayed_lines(uint32_t role) = 0;

protected:
    ~IAlignmentRoles() = default;
};

// Fills `mapping` from `aligned`'s compensation records: one side per file,
// each starting with (0, 0); the compensated range ends at file 0's end plus
// its room. 1024 on exhausted memory, `mapping` then empty.
void build_mapping(CompensatedItemsArray& mapping, const CommonItemsArray& aligned);

// Where every side stands in the compensated space: each side's range index
// and the stretch [start, end) in which no side changes range. The empty
// cursor has no indices and start = end = 0.
struct SCompensatedCursor
{
    const CompensatedItemsArray* mapping = nullptr;
    CopyOnWrite::CopyOnWriteArray<unsigned long> indices;
    unsigned long long start = 0;
    unsigned long long end = 0;
};

class AlignmentMapping
{
public:
    using ULL = unsigned long long;
    using Positions = CopyOnWrite::CopyOnWriteArray<ULL>;

    // `roles` is borrowed and must outlive this object.
    explicit AlignmentMapping(IAlignmentRoles& roles) : m_roles(roles) {}

    CompensatedItemsArray& mapping() { return m_mapping; }
    const CompensatedItemsArray& mapping() const { return m_mapping; }
    // build_mapping into this object's mapping; the leading extent is
    // computed again on next use.
    void build(const CommonItemsArray& aligned);
    // To call whenever the mapping was changed by other means.
    void invalidate_leading_extent() { m_leading_extent = ~0ull; }

    ULL visual_length();
    // The visual position of `file`'s position (positions has one entry per
    // role, walked in the file's best order). `choice` picks, where the roles
    // do not meet at one point, the end (0), start (1) of their common
    // stretch, or (2) the file's position one for one past the end or before
    // the start.
    ULL visual_position_of(unsigned file, const ULL* positions, unsigned choice);
    // The position of every role drawn where `file`'s `position` is.
    Positions file_positions_at(unsigned file, ULL position, unsigned choice);
    // The position of every role at the visual range's start.
    Positions file_positions_at_visual(const SRangeMulti<ULL, 1>& visual);

    // The steps of the queries.
    ULL leading_extent();
    ULL visual_end();
    SRange1<ULL> visual_range();
    Positions dense_starts() const;
    Positions dense_ends() const;
    Positions displayed_lengths();
    ULL longest_tail();
    SCompensatedCursor cursor_at(ULL compensated) const;
    SCompensatedCursor end_cursor() const;
    // Moves the sides whose range ends (forward) or starts (backward) at
    // `position` to the next (previous) range; `next` receives the smallest
    // range end (largest range start) after the moves. False when a side
    // would leave its last mapping range forwards or range 0 backwards.
    bool step_cursor(CopyOnWrite::CopyOnWriteArray<unsigned long>& indices, bool forward,
                     ULL position, ULL& next) const;
    // Per role: inside a mapping the item at the cursor's start plus
    // `offset`, inside a compensation the item after the room.
    Positions positions_at_cursor(const SCompensatedCursor& cursor, ULL offset) const;

private:
    Positions per_role(uint32_t count) const;

    IAlignmentRoles& m_roles;
    CompensatedItemsArray m_mapping;
    ULL m_leading_extent = ~0ull;
};

} // namespace Zub::Differentiation::Seq
