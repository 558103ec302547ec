// Zub::Differentiation::Seq::ZoneOfInterestList: the zones of interest of a
// comparison of two to four files, in order. Zone i owns point 2i (its start)
// and point 2i + 1 (its end) in every file; the points are a multi-side
// position store with one side per file, each side with its own lazily
// applied pending shift and base offset, so the zones follow text edits of
// each file. Besides the zones the list keeps its bounds (one start position
// per file, given by `reset`), a pending partition over one-based point
// numbers (number j + 1 stands for point j, 0 for the start of the compared
// stretch, number of points + 1 for its end; a run styled true is pending)
// and a state value (0 in a new list, 1 once the partition was reset).
//
// A new list has no file: `reset` gives it its files. Failures are ZubError
// codes thrown: 1003 for an inconsistent call, 1007 before `reset`, 1024 on
// exhausted memory, each leaving the list as it was. Not locked: lists live
// under their owners' discipline.
#pragma once

#include "Zub/zublib/core/GapStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/sequence/PositionArrayStoreDyn.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/SRangeDyn.h"
#include "Zub/zublib/sequence/SZoneOfInterest.h"
#include "Zub/zublib/sequence/StylePartitioning.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace Zub::Differentiation::Seq
{

class ZoneOfInterestList : public IObjArrayConst<SZoneOfInterest, unsigned long>
{
public:
    using Points = PositionArray::StoreDyn<unsigned long long>;
    using MetadataArray = GapStorage<SZoneOfInterestMetadata>;
    // Over one-based point numbers; the flag is the first run's style.
    using PendingPartitioning = StylePartitioning<StylePartitioningBooleanStorage, unsigned long>;

    // The zones of one file of a list, borrowed: valid while the list keeps
    // its files (until its next reset or move).
    class SideView : public IObjArrayConst<SZoneOfInterestSide, unsigned long>
    {
    public:
        SideView(const ZoneOfInterestList& list, uint32_t file);
        // {metadata of zone i, point 2i, point 2i + 1 of the file}.
        SZoneOfInterestSide operator[](unsigned long i) const override;
        uint32_t nb_elem() const override { return m_list->nb_elem(); }

    private:
        const Points::Side* m_points;
        const ZoneOfInterestList* m_list;
    };

    // Fills the metadata of zones as they are built; implemented by the
    // merge controller.
    class MetadataComputer
    {
    public:
        virtual void compute_metadata(const SZoneOfInterest& zone,
                                      SZoneOfInterestMetadata& metadata) = 0;

    protected:
        ~MetadataComputer() = default;
    };

    ZoneOfInterestList() = default;
    ZoneOfInterestList(const ZoneOfInterestList&) = delete;
    ZoneOfInterestList& operator=(const ZoneOfInterestList&) = delete;
    // Take over the points with their pending shifts, the metadata, the
    // partition and the state value; each list keeps its bounds. The list
    // moved from is left without files or zones, its partition flag clear
    // and its state value 1.
    ZoneOfInterestList(ZoneOfInterestList&& other) noexcept;
    ZoneOfInterestList& operator=(ZoneOfInterestList&& other) noexcept;
    virtual ~ZoneOfInterestList() = default;

    // Zone i (below nb_elem) as new copy-on-write arrays, its index arrays
    // empty; 1003 past the end.
    SZoneOfInterest operator[](unsigned long i) const override;
    uint32_t nb_elem() const override;
    bool is_empty() const override { return nb_elem() == 0; }

    uint32_t nb_files() const { return m_content ? m_content->points.nb_sides() : 0; }
    // Twice the number of zones.
    uint32_t nb_points() const { return m_content ? m_content->points.nb_elem() : 0; }
    SideView side_view(uint32_t file) const { return SideView(*this, file); }

    // Point `point` (below nb_points) of every file, as a new array.
    ZonePositions positions_at(unsigned long point) const;
    SZoneOfInterestMetadata get_metadata(unsigned long zone) const;
    // 1003 past the end; the word's high byte is dropped.
    void set_metadata(unsigned long zone, const SZoneOfInterestMetadata& metadata);

    // Appends a zone after the last one: its start and end in every file
    // (the zone's arrays hold one position per file; 1003 otherwise) and its
    // metadata. Owners keep each file's points in order; the searches rely
    // on it and nothing checks it.
    void append_zone(const SZoneOfInterest& zone);

    // The list gets one file per bound (at least one), no zone, fresh pending
    // shifts and offsets, and keeps the bounds (shared); the whole partition
    // becomes pending.
    void reset(const ZonePositions& bounds);
    // The partition becomes the single run [0, number of points + 1) of
    // style `flag`; the state value becomes 1.
    void reset_partitioning(bool flag);
    // True when nothing is pending: one boundary, or two with the flag clear.
    bool has_trivial_partitioning() const;
    // The partition's flag (its first run's style); clear without files.
    bool get_partitioning_flag() const
    {
        return m_content && m_content->partitioning.get_styles().first();
    }

    // The positions of the one-based point numbers p and q in every file:
    // number 0 reads default_start, number (points + 1) default_end, number v
    // otherwise point v - 1. 1003 for a number past the end.
    SRangeDyn<unsigned long long> point_bounds(uint32_t p, uint32_t q,
                                               const ZonePositions& default_start,
                                               const ZonePositions& default_end) const;
    // The one-based point numbers [lo, hi) that a change of [range.start,
    // range.end) in file `file` can touch: lo = the index of the first point
    // not before range.start (0 when range.start is 0), hi = the index of
    // the last point at or before range.end, rounded up to a zone's end,
    // plus 2. 1003 for an unknown file.
    std::pair<uint32_t, uint32_t> find_zones_in_range(uint32_t file,
                                                      const SRange1<unsigned long long>& range) const;

    const ZonePositions& get_bounds() const { return m_bounds; }
    // The bounds become `bounds` (shared); nothing moves.
    void set_bounds(const ZonePositions& bounds) { m_bounds = bounds; }

    // Replaces the points and metadata of zones [a, b) by those of every zone
    // of source (same files count: 1003 "splicing in store with different
    // sides count" otherwise; 1003 for a range outside the list, 1024 on
    // exhausted memory; the list is then unchanged). The partition is left
    // to the caller.
    void splice_content(uint32_t a, uint32_t b, const ZoneOfInterestList& source);
    // Grows the metadata storage once to take `zones` more zones, so that a
    // series of replacements whose net growth stays within it grows nothing.
    // False on exhausted memory (nothing changed).
    bool reserve(uint32_t zones);
    // How many times the metadata storage grew (the zone points live in
    // blocks that never regrow as a whole).
    uint64_t storage_growths() const { return m_growths; }
    uint32_t get_state() const { return m_state; }
    // 1007 before reset.
    Points& get_points();
    const Points& get_points() const;
    PendingPartitioning& get_partitioning();
    const PendingPartitioning& get_partitioning() const;

private:
    struct SContent
    {
        explicit SContent(uint32_t files) : points(files) {}
        Points points;
        MetadataArray metadata;
        PendingPartitioning partitioning;
    };

    SContent& content() const;
    // make_room on the metadata, counting a growth of its storage.
    bool open_metadata(uint32_t pos, uint32_t n);

    std::unique_ptr<SContent> m_content; // null: no file yet, or moved from
    ZonePositions m_bounds;
    uint32_t m_state = 0;
    uint64_t m_growths = 0;
};

} // namespace Zub::Differentiation::Seq
