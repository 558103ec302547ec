// Groups of consecutive zones of one ZoneOfInterestList, for display and
// merging. Group g owns pair elements 2g and 2g + 1: the one-based numbers of
// its first zone's start point and of its last zone's end point, (2f + 1, 2l)
// for the zones [f, l); the pairs are a position store, so they follow edits
// of the list through its lazily applied shift. Each group keeps the merged
// metadata of its zones. The agglomeration pass (SZoneGroupBuilder) groups a
// list's zones with an Agglomerator; views present groups as zones.
//
// Failures are ZubError codes thrown (1024 on exhausted memory). Not locked:
// groups live under their owners' discipline; views borrow what they show.
#pragma once

#include "Zub/zublib/core/GapStorage.h"
#include "Zub/zublib/sequence/PositionArrayStore.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/sequence/ZoneOfInterestList.h"

#include <cstdint>

namespace Zub::Differentiation::Seq
{

// Says whether the next zone joins the open group.
class Agglomerator
{
public:
    // group_end: the open group's end in every file; zone_start: the next
    // zone's start in every file.
    virtual bool joins(const ZonePositions& group_end, const ZonePositions& zone_start) const = 0;

protected:
    ~Agglomerator() = default;
};

// Joins a zone that starts before the group's end plus the tolerance in at
// least one file (so with tolerance 0 zones that only touch stay apart); an
// empty group end joins nothing. Positions wrap modulo 2^64.
class LessThanAgglomerator final : public Agglomerator
{
public:
    explicit LessThanAgglomerator(unsigned long long tolerance_ = 0) : tolerance(tolerance_) {}
    bool joins(const ZonePositions& group_end, const ZonePositions& zone_start) const override;

    unsigned long long tolerance;
};

class ZoneOfInterestAgglomerates
{
public:
    using Pairs = PositionArray::Store<unsigned long>;

    // The groups as zones over every file of their list.
    class View : public IObjArrayConst<SZoneOfInterest, unsigned long>
    {
    public:
        View(const ZoneOfInterestAgglomerates& groups, const ZoneOfInterestList& list)
            : m_groups(&groups), m_list(&list)
        {
        }
        // Starts at its first zone's start, ends at its last zone's end, with
        // the group's metadata; the index arrays empty.
        SZoneOfInterest operator[](unsigned long g) const override;
        uint32_t nb_elem() const override { return m_groups->nb_groups(); }

    private:
        const ZoneOfInterestAgglomerates* m_groups;
        const ZoneOfInterestList* m_list;
    };

    // The groups in one file of their list.
    class SideView : public IObjArrayConst<SZoneOfInterestSide, unsigned long>
    {
    public:
        SideView(uint32_t file, const ZoneOfInterestAgglomerates& groups,
                 const ZoneOfInterestList& list)
            : m_groups(&groups), m_points(&list.get_points().side(file))
        {
        }
        SZoneOfInterestSide operator[](unsigned long g) const override;
        uint32_t nb_elem() const override { return m_groups->nb_groups(); }

    private:
        const ZoneOfInterestAgglomerates* m_groups;
        const ZoneOfInterestList::Points::Side* m_points;
    };

    ZoneOfInterestAgglomerates() = default;
    ZoneOfInterestAgglomerates(const ZoneOfInterestAgglomerates&) = delete;
    ZoneOfInterestAgglomerates& operator=(const ZoneOfInterestAgglomerates&) = delete;

    uint32_t nb_groups() const { return m_pairs.nb_elem() / 2; }
    // Pair element 2g (start) or 2g + 1 (end), one-based point numbers.
    unsigned long pair(unsigned long element) const { return m_pairs[element]; }
    SZoneOfInterestMetadata get_metadata(unsigned long g) const { return m_metadata[g]; }
    Pairs& get_pairs() { return m_pairs; }
    const Pairs& get_pairs() const { return m_pairs; }
    GapStorage<SZoneOfInterestMetadata>& get_metadata_array() { return m_metadata; }

    // Enters the group of point numbers [first, last) with its metadata at
    // its place in the order of starts.
    void insert_group(unsigned long first, unsigned long last, const SZoneOfInterestMetadata& metadata);
    // No group.
    void clear();

    // The stretch of one file between element i - 1 and element i of a side
    // view (groups or zones): from the end of element i - 1, or bounds.start
    // when i is 0, to the start of element i, or bounds.end when i is the
    // count.
    static SRange1<unsigned long long> gap_before(
        const IObjArrayConst<SZoneOfInterestSide, unsigned long>& view, unsigned long i,
        const SRange1<unsigned long long>& bounds);

private:
    Pairs m_pairs;
    GapStorage<SZoneOfInterestMetadata> m_metadata;
};

// The agglomeration pass's open group. Zones are considered in order; a zone
// without differences is skipped; a zone joins the open group when its solved
// and draft bits equal the group's and the agglomerator says so, otherwise
// the group is closed (entered into the target) and the zone opens the next.
struct SZoneGroupBuilder
{
    SZoneGroupBuilder(ZoneOfInterestAgglomerates& target_, const Agglomerator& agglomerator_)
        : target(&target_), agglomerator(&agglomerator_)
    {
    }

    // The zone whose one-based point numbers are [first, last).
    void consider_zone(uint32_t first, uint32_t last, const SZoneOfInterest& zone);
    // Enters the open group, if any, into the target and forgets it.
    void close_group();
    // consider_zone for zones [first_zone, end_zone) of list, then close_group.
    void agglomerate(const ZoneOfInterestList& list, uint32_t first_zone, uint32_t end_zone);

    ZoneOfInterestAgglomerates* target;
    bool open = false;
    uint32_t first = 0;
    uint32_t last = 0;
    SZoneOfInterestMetadata metadata;
    ZonePositions start;
    ZonePositions end;
    ZoneIndices first_indices;
    ZoneIndices second_indices;
    const Agglomerator* agglomerator;
};

} // namespace Zub::Differentiation::Seq
