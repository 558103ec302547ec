// Zones of interest: stretches where at least one of two to four compared files
// differs from another, each spanning every file at once (a start and an end
// position per file, [start, end)), with metadata saying what kind of
// difference it is and whether and how it merges automatically.
//
// SZoneOfInterestMetadata is a 24-bit record in the low three bytes of a 32-bit
// word; the high byte carries nothing and is masked wherever a word becomes a
// record. Plain values, any thread; the zone's arrays are copy-on-write,
// shared until written.
#pragma once

#include "Zub/zublib/core/CopyOnWrite.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

struct SZoneOfInterestMetadata
{
    static constexpr uint32_t STORED_BITS = 0xFFFFFFu;

    // Bits from the least significant: 0 differences, 1 replacement, 2-3
    // mergeable, 4 solved, 5 draft, 6 unsecure, 7 reordered, 8-23
    // preferred_side. A new record is mergeable 2, every other field 0.
    uint32_t bits = 2u << 2;

    SZoneOfInterestMetadata() = default;
    // The record of a word, its high byte dropped.
    static SZoneOfInterestMetadata from_bits(uint32_t word)
    {
        SZoneOfInterestMetadata m;
        m.bits = word & STORED_BITS;
        return m;
    }

    // The zone holds differences; zones without it are never grouped.
    bool differences() const { return flag(0); }
    void set_differences(bool v) { set_flag(0, v); }
    bool replacement() const { return flag(1); }
    void set_replacement(bool v) { set_flag(1, v); }
    // 0 not mergeable, 1 mergeable in favour of preferred_side, 2 mergeable,
    // 3 a value merging leaves unchanged.
    uint32_t mergeable() const { return (bits >> 2) & 3u; }
    void set_mergeable(uint32_t v) { bits = (bits & ~(3u << 2)) | ((v & 3u) << 2); }
    // Zones group only with zones of equal solved and draft.
    bool solved() const { return flag(4); }
    void set_solved(bool v) { set_flag(4, v); }
    bool draft() const { return flag(5); }
    void set_draft(bool v) { set_flag(5, v); }
    bool unsecure() const { return flag(6); }
    void set_unsecure(bool v) { set_flag(6, v); }
    bool reordered() const { return flag(7); }
    void set_reordered(bool v) { set_flag(7, v); }
    // The side a mergeable-1 zone merges from.
    uint32_t preferred_side() const { return (bits >> 8) & 0xFFFFu; }
    void set_preferred_side(uint32_t v) { bits = (bits & ~(0xFFFFu << 8)) | ((v & 0xFFFFu) << 8); }

    bool operator==(const SZoneOfInterestMetadata&) const = default;

private:
    bool flag(unsigned bit) const { return (bits >> bit) & 1u; }
    void set_flag(unsigned bit, bool v) { bits = v ? bits | (1u << bit) : bits & ~(1u << bit); }
};

// Combines the metadata z of a zone joining a group into the group's g:
// differences, replacement, unsecure and reordered are OR-ed; mergeable
// becomes 0 when either is 0, 2 when z's is 2, 0 when both are 1 with
// different preferred sides, and stays otherwise; solved, draft and
// preferred_side of g never change.
inline void merge_metadata(SZoneOfInterestMetadata& g, const SZoneOfInterestMetadata& z)
{
    constexpr uint32_t or_ed = (1u << 0) | (1u << 1) | (1u << 6) | (1u << 7);
    g.bits |= z.bits & or_ed;
    const uint32_t mg = g.mergeable(), mz = z.mergeable();
    if (mg == 0 || mz == 0)
        g.set_mergeable(0);
    else if (mz == 2)
        g.set_mergeable(2);
    else if (mz == 1 && mg == 1 && g.preferred_side() != z.preferred_side())
        g.set_mergeable(0);
}

using ZonePositions = CopyOnWrite::CopyOnWriteArray<unsigned long long>;
using ZoneIndices = CopyOnWrite::CopyOnWriteArray<uint32_t>;

// A zone over every file: [start[f], end[f]) in file f. The two index arrays
// are carried along unchanged by lists and groups for the zone builders,
// which give them their meaning; zones read back from a list have them empty.
struct SZoneOfInterest
{
    SZoneOfInterestMetadata metadata;
    ZonePositions start;
    ZonePositions end;
    ZoneIndices first_indices;
    ZoneIndices second_indices;
};

// A zone seen in one file.
struct SZoneOfInterestSide
{
    SZoneOfInterestMetadata metadata;
    unsigned long long start = 0;
    unsigned long long end = 0;
};

} // namespace Zub::Differentiation::Seq
