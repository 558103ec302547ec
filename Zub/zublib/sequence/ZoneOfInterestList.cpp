/*
 * Points, metadata and partition live in one heap block that reset builds and a move hands over;
 * without it the counts read zero and content() throws. Zone i must keep its record at index i and
 * its points at 2i and 2i + 1, so append_zone and splice_content open room in one store, then
 * change the other, and undo the first step when the second fails. Neither of them touches the
 * partition, so the caller has to renumber or reset it before its point numbers are used again.
 */
#include "Zub/zublib/sequence/ZoneOfInterestList.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"

#include <new>

namespace Zub::Differentiation::Seq
{

ZoneOfInterestList::SideView::SideView(const ZoneOfInterestList& list, uint32_t file)
    : m_points(&list.get_points().side(file)), m_list(&list)
{
}

SZoneOfInterestSide ZoneOfInterestList::SideView::operator[](unsigned long i) const
{
    SZoneOfInterestSide side;
    // Read before the points because get_metadata checks the index: a zone past the end throws
    // 1003 here.
    side.metadata = m_list->get_metadata(i);
    side.start = (*m_points)[2 * i];
    side.end = (*m_points)[2 * i + 1];
    return side;
}

ZoneOfInterestList::ZoneOfInterestList(ZoneOfInterestList&& other) noexcept
{
    *this = std::move(other);
}

ZoneOfInterestList& ZoneOfInterestList::operator=(ZoneOfInterestList&& other) noexcept
{
    // Without this test a self-move would still set the state value to 1.
    if (this != &other)
    {
        // The growth counter is not moved: each list keeps its own count, even though the storage
        // changes hands.
        m_content = std::move(other.m_content);
        m_state = other.m_state;
        other.m_state = 1;
    }
    return *this;
}

// The reference is writable even from a const list, since constness of the pointer does not extend
// to the block. The const accessors add const again through their return types.
ZoneOfInterestList::SContent& ZoneOfInterestList::content() const
{
    if (!m_content)
        throw ZubError(1007, "in ZoneOfInterestList, the list has no file");
    return *m_content;
}

ZoneOfInterestList::Points& ZoneOfInterestList::get_points()
{
    return content().points;
}

const ZoneOfInterestList::Points& ZoneOfInterestList::get_points() const
{
    return content().points;
}

ZoneOfInterestList::PendingPartitioning& ZoneOfInterestList::get_partitioning()
{
    return content().partitioning;
}

const ZoneOfInterestList::PendingPartitioning& ZoneOfInterestList::get_partitioning() const
{
    return content().partitioning;
}

uint32_t ZoneOfInterestList::nb_elem() const
{
    // Zero without a block also guards the index checks in operator[], get_metadata and
    // set_metadata: they throw 1003 before the null pointer could be followed.
    return m_content ? m_content->metadata.nb_elem() : 0;
}

SZoneOfInterest ZoneOfInterestList::operator[](unsigned long i) const
{
    if (i >= nb_elem())
        throw ZubError(1003, "in ZoneOfInterestList::operator[], no such zone");
    const SContent& c = content();
    SZoneOfInterest zone;
    zone.metadata = c.metadata[i];
    zone.start = positions_at(2 * i);
    zone.end = positions_at(2 * i + 1);
    return zone;
}

ZonePositions ZoneOfInterestList::positions_at(unsigned long point) const
{
    const Points& points = get_points();
    ZonePositions out;
    const uint32_t files = points.nb_sides();
    if (!out.allocate(files))
        throw ZubError(1024, "in ZoneOfInterestList, reading a zone");
    unsigned long long* data = out.writable_data();
    for (uint32_t f = 0; f < files; ++f)
        data[f] = points.side(f)[point];
    return out;
}

SZoneOfInterestMetadata ZoneOfInterestList::get_metadata(unsigned long zone) const
{
    if (zone >= nb_elem())
        throw ZubError(1003, "in ZoneOfInterestList::get_metadata, no such zone");
    return m_content->metadata[zone];
}

void ZoneOfInterestList::set_metadata(unsigned long zone, const SZoneOfInterestMetadata& metadata)
{
    if (zone >= nb_elem())
        throw ZubError(1003, "in ZoneOfInterestList::set_metadata, no such zone");
    m_content->metadata[zone] = SZoneOfInterestMetadata::from_bits(metadata.bits);
}

void ZoneOfInterestList::append_zone(const SZoneOfInterest& zone)
{
    SContent& c = content();
    const uint32_t files = c.points.nb_sides();
    if (zone.start.nb_elem() != files || zone.end.nb_elem() != files)
        throw ZubError(1003, "in ZoneOfInterestList::append_zone, zone with another files count");
    const unsigned long n = c.points.nb_elem();
    if (!c.points.make_room(n, 2))
        throw ZubError(1024, "in ZoneOfInterestList::append_zone");
    if (c.metadata.push(SZoneOfInterestMetadata::from_bits(zone.metadata.bits)) < 0)
    {
        // The two points opened above are removed again, so points stay at twice the number of
        // records.
        c.points.remove(n, 2);
        throw ZubError(1024, "in ZoneOfInterestList::append_zone");
    }
    // Values are written only once both stores have room, so a failed append leaves no half-filled
    // zone.
    for (uint32_t f = 0; f < files; ++f)
    {
        c.points.set(n, f, zone.start[f]);
        c.points.set(n + 1, f, zone.end[f]);
    }
}

bool ZoneOfInterestList::open_metadata(uint32_t pos, uint32_t n)
{
    MetadataArray& metadata = content().metadata;
    const uint32_t capacity = metadata.storage().capacity();
    if (!metadata.make_room(pos, n))
        return false;
    // make_room reports only success, so a growth is recognised by comparing the capacity before
    // and after.
    if (metadata.storage().capacity() != capacity)
        ++m_growths;
    return true;
}

bool ZoneOfInterestList::reserve(uint32_t zones)
{
    MetadataArray& metadata = content().metadata;
    const uint32_t capacity = metadata.storage().capacity();
    if (!metadata.reserve(zones))
        return false;
    if (metadata.storage().capacity() != capacity)
        ++m_growths;
    return true;
}

void ZoneOfInterestList::splice_content(uint32_t a, uint32_t b, const ZoneOfInterestList& source)
{
    SContent& c = content();
    const SContent& s = source.content();
    if (s.points.nb_sides() != c.points.nb_sides())
        throw ZubError(1003, "splicing in store with different sides count");
    const uint32_t zones = c.metadata.nb_elem();
    // a == b is allowed and inserts without removing anything; an empty source removes without
    // inserting.
    if (a > b || b > zones)
        throw ZubError(1003, "in ZoneOfInterestList::splice_content, no such zones");
    const uint32_t n = s.metadata.nb_elem();
    // The new records go in behind the old ones before anything else changes.
    if (!open_metadata(b, n))
        throw ZubError(1024, "in ZoneOfInterestList::splice_content");
    try
    {
        // Each zone has two points, so replacing zones [1, 3) replaces points [2, 6).
        c.points.splice(SRange1<unsigned long>(2ul * a, 2ul * b), s.points);
    }
    catch (...)
    {
        // The old records have not been overwritten yet, so dropping the n new ones restores the
        // metadata as it was.
        c.metadata.remove(b, n);
        throw;
    }
    for (uint32_t k = 0; k < n; ++k)
        c.metadata[b + k] = SZoneOfInterestMetadata::from_bits(s.metadata[k].bits);
    // With a = 1, b = 3 and n = 1, the new record sits at index 3; removing two records from index
    // 1 brings it down to index 1, level with its points.
    c.metadata.remove(a, b - a);
}

void ZoneOfInterestList::reset(const ZonePositions& bounds)
{
    const uint32_t files = bounds.nb_elem();
    if (files == 0)
        throw ZubError(1003, "in ZoneOfInterestList::reset, no file");
    // The new block is completed aside and installed only after both allocations succeed, so a
    // failure keeps the old zones and bounds. The partition run [0, 1) is the whole numbering of a
    // list with zero points.
    std::unique_ptr<SContent> fresh(new (std::nothrow) SContent(files));
    if (!fresh || !fresh->partitioning.reset(0, 1, true))
        throw ZubError(1024, "in ZoneOfInterestList::reset");
    m_content = std::move(fresh);
    m_bounds = bounds;
    m_state = 1;
}

void ZoneOfInterestList::reset_partitioning(bool flag)
{
    SContent& c = content();
    // The end is one past the last point's number: three zones have six points and give the run
    // [0, 7).
    if (!c.partitioning.reset(0, c.points.nb_elem() + 1ul, flag))
        throw ZubError(1024, "in ZoneOfInterestList::reset_partitioning");
    m_state = 1;
}

bool ZoneOfInterestList::has_trivial_partitioning() const
{
    // A list without files answers false, not true, although it has no run at all.
    if (!m_content)
        return false;
    const PendingPartitioning& p = m_content->partitioning;
    // Two boundaries enclose a single run, whose style is the flag. Three or more count as pending
    // without the runs being looked at.
    return p.nb_boundaries() == 1 || (p.nb_boundaries() == 2 && !get_partitioning_flag());
}

SRangeDyn<unsigned long long> ZoneOfInterestList::point_bounds(uint32_t p, uint32_t q,
                                                               const ZonePositions& default_start,
                                                               const ZonePositions& default_end) const
{
    const unsigned long points = nb_points();
    // With two zones there are four points and the valid numbers are 0 to 5: 3 reads point 2, the
    // start of zone 1, and 5 reads default_end. Without zones, 0 and 1 give the two defaults.
    if (p > points + 1 || q > points + 1)
        throw ZubError(1003, "in ZoneOfInterestList::point_bounds, no such point");
    auto at = [&](uint32_t v) {
        if (v == 0)
            return default_start;
        if (v == points + 1)
            return default_end;
        return positions_at(v - 1);
    };
    SRangeDyn<unsigned long long> bounds;
    bounds.start = at(p);
    bounds.end = at(q);
    return bounds;
}

std::pair<uint32_t, uint32_t> ZoneOfInterestList::find_zones_in_range(
    uint32_t file, const SRange1<unsigned long long>& range) const
{
    const Points::Side& side = get_points().side(file);
    const ZubComparator<unsigned long long> order;
    const unsigned long n = side.nb_elem();
    // The index is returned unchanged as a one-based number, so it names the point just before the
    // one found. For points 10, 20, 30, 40 and the range [25, 32), index 2 (30) becomes number 2,
    // which is the point 20.
    const unsigned long lo = range.start == 0 ? 0 : bound_index(range.start, side, order, n, 0, false);
    // j = the last point at or before the end; -1 (odd) when none.
    const long long j = (long long)bound_index(range.end, side, order, n, lo, true) - 1;
    // j | 1 is the end point of the zone holding j; adding 2 gives the one-based number of the
    // point after it. In the same example j = 2 gives 3, then 5, the end of the stretch. With j =
    // -1 the result is 1, the number of the first point.
    const long long hi = (j | 1) + 2;
    // The clamp keeps the run from ending before it starts.
    return {uint32_t(lo), uint32_t(hi < (long long)lo ? lo : hi)};
}

} // namespace Zub::Differentiation::Seq
