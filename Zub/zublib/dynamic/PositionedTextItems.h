// The positioned objects of a live comparison, anchored in the texts of its
// files: associations (corresponding ranges, one side per file), their sides,
// synchronization links (two points that must correspond) and demands for
// differences (ranges in which differences are wanted). Every object carries a
// 64-bit identifier; every position is a segmented coordinate registered in
// its file's CoordinateSegmentation, ordered at equal positions by
// SPositionedTextItem::SidedHierarchicalComparator.
//
// The classes are wxWidgets dynamic classes registered at program start under
// the names of their C++ classes ("STextAssociationSide", ...); kind tests go
// through those records (IsKindOf), none is creatable by name. The controller's
// annotated variants live in DiffController.h.
//
// Units: positions are unsigned 64-bit item indices in a file's text; ranges
// are half-open. Ownership: a range, link or demand owns its coordinates, which
// unregister from their segmentation when it is destroyed. Threads: not
// locked; the controller's thread only.
#pragma once

#include "Zub/zublib/core/CombStorageS.h"
#include "Zub/zublib/core/ZubFixedStartStorage.h"
#include "Zub/zublib/dynamic/CoordinateSegmentation.h"
#include "Zub/zublib/sequence/SRange1.h"

#include <cstdint>
#include <wx/object.h>

namespace Zub::Differentiation::DynamicText
{

class SPositionedTextItem;
class STextAssociation;
class STextAssociationSide;

// Owner of an identifier; base wxObject (whose reference data the controller
// copies between associations).
class SIdentifiedTextItem : public wxObject
{
public:
    static constexpr unsigned long long unset_identifier = ~0ull;

    unsigned long long identifier = unset_identifier;
};

class SPositionedTextItem : public SIdentifiedTextItem
{
    wxDECLARE_ABSTRACT_CLASS(SPositionedTextItem);

public:
    // One coordinate value: the owner word (the owning object with tag bits:
    // bit 0 set on the end coordinate of a range, bit 1 on the second
    // coordinate of a link; 0 to 3 means no owner), the offset (from the base
    // of its segment while registered, absolute otherwise) and the slot in the
    // segment's gap storage (all ones when none).
    struct SCoord
    {
        static constexpr uintptr_t end_bit = 1;
        static constexpr uintptr_t second_side_bit = 2;

        uintptr_t word = 0;
        unsigned long long offset = 0;
        uint32_t index = uint32_t(-1);

        SCoord() = default;
        SCoord(const SPositionedTextItem* owner, uintptr_t tags, unsigned long long at)
            : word(reinterpret_cast<uintptr_t>(owner) | tags), offset(at)
        {
        }

        SPositionedTextItem* owner() const
        {
            return word < 4 ? nullptr : reinterpret_cast<SPositionedTextItem*>(word & ~uintptr_t(3));
        }
        bool is_end() const { return (word & end_bit) != 0; }
        bool is_second_side() const { return (word & second_side_bit) != 0; }
    };

    class SidedHierarchicalComparator;
    struct CoordTraits;
    using SegmentedCoord = Zub::SegmentedCoordinate<SCoord, CoordTraits>;
    using Segment = Zub::CoordinateSegment<SCoord, CoordTraits>;
    using Segmentation = Zub::CoordinateSegmentation<SCoord, CoordTraits>;

    // The order of two coordinates of one file at equal positions: the start
    // of a range before its end, a container's start before the starts nested
    // in it and its end after their ends, a coordinate without container side
    // before one with a container; different objects at one level by the
    // order of their start coordinates. One comparison at a time: the scratch
    // stacks make it non-reentrant (1003), so no segmentation lookup may run
    // from inside one. A copy starts with empty stacks.
    class SidedHierarchicalComparator
    {
    public:
        SidedHierarchicalComparator() = default;
        explicit SidedHierarchicalComparator(int compared_file) : file(compared_file) {}
        SidedHierarchicalComparator(const SidedHierarchicalComparator& other)
            : file(other.file), substituted(other.substituted),
              substituted_container_side(other.substituted_container_side)
        {
        }
        SidedHierarchicalComparator& operator=(const SidedHierarchicalComparator& other)
        {
            file = other.file;
            substituted = other.substituted;
            substituted_container_side = other.substituted_container_side;
            return *this;
        }

        // -1, 0 or 1 for the coordinates base_a + a and base_b + b.
        int operator()(const SCoord& base_a, const SCoord& a, const SCoord& base_b,
                       const SCoord& b) const;

        // Whether a scratch stack holds anything (only inside a comparison).
        bool scratch_in_use() const
        {
            return m_chain_a.nb_elem() != 0 || m_chain_b.nb_elem() != 0;
        }

        // The file whose coordinates are compared.
        int file = -1;
        // An object being inserted, whose container side is given here
        // instead of asked; none when null.
        const SPositionedTextItem* substituted = nullptr;
        const STextAssociationSide* substituted_container_side = nullptr;

    private:
        using Chain = ZubFixedStartStorage<const SPositionedTextItem*, 64,
                                           CombStorageS<const SPositionedTextItem*>>;
        const STextAssociationSide* container_side_of(const SPositionedTextItem* item,
                                                      const SCoord& c) const;
        void build_chain(Chain& chain, const SPositionedTextItem* owner, const SCoord& c) const;
        int compare_chains(const SCoord& a, const SCoord& b, unsigned long long position) const;

        mutable Chain m_chain_a;
        mutable Chain m_chain_b;
    };

    // The traits of text-item coordinates in a CoordinateSegmentation: the
    // owner word and slot travel with the offset; the comparator is the
    // sided hierarchical order of one file.
    struct CoordTraits
    {
        using Coord = SCoord;
        using Comparator = SidedHierarchicalComparator;
        static constexpr bool keeps_slots = true;

        Comparator compare;

        CoordTraits() = default;
        explicit CoordTraits(int file) : compare(file) {}

        const Comparator& comparator() const { return compare; }
        static SCoord add(const SCoord& base, const SCoord& c)
        {
            SCoord r = c;
            r.offset = base.offset + c.offset;
            return r;
        }
        static SCoord sub(const SCoord& c, const SCoord& base)
        {
            SCoord r = c;
            r.offset = c.offset - base.offset;
            return r;
        }
        static long long position(const SCoord& c) { return (long long)c.offset; }
        static SCoord shifted(const SCoord& c, long long delta)
        {
            SCoord r = c;
            r.offset = c.offset + (unsigned long long)delta;
            return r;
        }
        static SCoord key(long long at)
        {
            SCoord r;
            r.offset = (unsigned long long)at;
            return r;
        }
        static SCoord zero() { return SCoord(); }
        static uint32_t slot(const SCoord& c) { return c.index; }
        static void set_slot(SCoord& c, uint32_t s) { c.index = s; }
    };

    // The order of breakpoints: between two coordinates by segment order
    // number (-1 without segment), then rank in the segment; against a
    // position key, a coordinate is after the key exactly when its position is
    // greater (never equal). With use_opposite set, the first operand (the
    // stored breakpoint) is replaced by its opposite coordinate.
    class BreakpointsCoordComparator
    {
    public:
        BreakpointsCoordComparator() = default;
        explicit BreakpointsCoordComparator(int flag) : use_opposite(flag == 1) {}

        int operator()(const SegmentedCoord* a, const SegmentedCoord* b) const;
        int operator()(const SegmentedCoord* a, unsigned long long key) const;

        bool use_opposite = false;
    };

    // The rank of slot `slot` in segment s: the slot below the gap, the slot
    // less the gap length past it, -1 inside the gap or without segment.
    static long long rank_in_segment(const Segment* s, uint32_t slot);
    // Segment base plus offset (the offset alone without segment).
    static unsigned long long absolute_position(const SegmentedCoord& c);

    ~SPositionedTextItem() override = default;

    virtual bool is_applicable() const { return true; }
    // The association containing the coordinate c (of this object) in file.
    virtual STextAssociation* get_container(const SCoord& c, int file) const;
    // That container's side for file.
    virtual STextAssociationSide* get_container_side(const SCoord& c, int file) const;
    // The other end of the same range.
    virtual bool counterpart_coordinate_to(int file, const SCoord& c,
                                           SegmentedCoord*& other) const;
    // The coordinate on the other side of a link.
    virtual bool opposite_coordinate_to(const SCoord& c, SegmentedCoord*& other) const;
    // The absolute range [begin, end) in file.
    virtual Zub::SRange1<unsigned long long> get_range(int file, const SCoord& c) const = 0;
    // Produced by the system rather than given by the user.
    virtual bool is_automatic() const = 0;
};

// A set of corresponding ranges, one side per file (the sides carry the
// positions). Flags: bits 0 and 1 are compared with the codes (bit 1: the
// association's differences are ignored), bit 2 is_automatic.
class STextAssociation : public SPositionedTextItem
{
    wxDECLARE_ABSTRACT_CLASS(STextAssociation);

public:
    STextAssociation() = default;

    // Asking an association rather than its sides is a programming error:
    // both throw ZubError 1003.
    bool is_applicable() const override;
    Zub::SRange1<unsigned long long> get_range(int file, const SCoord& c) const override;
    bool is_automatic() const override { return (flags & 4u) != 0; }
    // The algorithm code word: encapsulation code low, secondary code high.
    uint32_t get_code_word() const
    {
        return uint32_t(encapsulation_code) | (uint32_t(secondary_code) << 16);
    }

    uint16_t encapsulation_code = 0;
    uint16_t secondary_code = 0xFFFF;
    uint32_t flags = 0;
};

// A range of one file: start coordinate (owner word: this) and end
// coordinate (owner word: this with the end bit).
class SPositionedTextRange : public SPositionedTextItem
{
    wxDECLARE_ABSTRACT_CLASS(SPositionedTextRange);

public:
    explicit SPositionedTextRange(unsigned long long unset_offset);

    bool counterpart_coordinate_to(int file, const SCoord& c,
                                   SegmentedCoord*& other) const override;
    Zub::SRange1<unsigned long long> get_range(int file, const SCoord& c) const override;

    SegmentedCoord start;
    SegmentedCoord end;
};

// The range of one file covered by an association: three values that the
// controller interprets, flags bit 0 inapplicable, bit 1 automatic.
class STextAssociationSide : public SPositionedTextRange
{
    wxDECLARE_ABSTRACT_CLASS(STextAssociationSide);

public:
    static constexpr uint32_t inapplicable_bit = 1;
    static constexpr uint32_t automatic_bit = 2;

    STextAssociationSide() : SPositionedTextRange(~0ull) {}

    bool is_applicable() const override { return (flags & inapplicable_bit) == 0; }
    bool is_automatic() const override { return (flags & automatic_bit) != 0; }
    // Takes other's three values and inapplicable bit; coordinates and the
    // automatic bit stay.
    void copy_state(const STextAssociationSide& other);

    int32_t values[3] = {-1, -1, -1};
    uint32_t flags = 0;
};

// Two points, one per side of a files pair, that must correspond.
class SSynchronizationLink : public SPositionedTextItem
{
    wxDECLARE_ABSTRACT_CLASS(SSynchronizationLink);

public:
    SSynchronizationLink();

    // The empty range at the position of the side named by c's second_side.
    Zub::SRange1<unsigned long long> get_range(int file, const SCoord& c) const override;
    bool opposite_coordinate_to(const SCoord& c, SegmentedCoord*& other) const override;
    bool is_automatic() const override { return (flags & 1u) != 0; }

    SegmentedCoord first_side;
    SegmentedCoord second_side;
    uint32_t flags = 0;
};

// A range of one file in which the controller is asked for differences.
class SDemandForDifferences : public SPositionedTextItem
{
    wxDECLARE_ABSTRACT_CLASS(SDemandForDifferences);

public:
    SDemandForDifferences() = default;

    Zub::SRange1<unsigned long long> get_range(int file, const SCoord& c) const override;
    bool is_automatic() const override { return true; }

    int32_t priority = 0;
    int32_t file = -1;
    SegmentedCoord start;
    SegmentedCoord end;
};

// The coordinate on the other side when c's owner is a link, c itself
// otherwise.
SPositionedTextItem::SegmentedCoord* fnOppositeCoordinate(SPositionedTextItem::SegmentedCoord* c);
// True when the owner exists and is a link or an association side.
bool fnIsBreakpointCoordinate(const SPositionedTextItem::SCoord& c);

} // namespace Zub::Differentiation::DynamicText
