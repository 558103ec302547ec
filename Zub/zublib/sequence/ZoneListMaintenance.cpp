/*
 * Keeps a list of zones, the gaps between stretches common to a chain of files, up to date without
 * recomputing it whole. Zones needing work are marked pending in a partition over the list's point
 * numbers, by mark_pending or when a text edit is spliced in. compute_zones takes the pending runs
 * one by one, builds their zones apart from the list, then swaps them in from the last run to the
 * first. The net change comes out as one SZoneEdit, the form agglomerate_after_edit needs to
 * rebuild just the groups around it.
 */
#include "Zub/zublib/sequence/ZoneListMaintenance.h"

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/sequence/PositionArraySplicedText.h"

#include <memory>
#include <new>
#include <vector>

namespace Zub::Differentiation::Seq
{

namespace
{

// All ones marks a file whose bound is not known yet; update_bounds must not measure a shift from
// a list whose bounds are all unknown.
constexpr unsigned long long kUnknown = ~0ull;

ZonePositions new_positions(uint32_t n)
{
    ZonePositions out;
    if (!out.allocate(n))
        throw ZubError(1024, "in the zone computation");
    return out;
}

ZoneIndices new_indices(uint32_t n)
{
    ZoneIndices out;
    if (!out.allocate(n))
        throw ZubError(1024, "in the zone computation");
    return out;
}

// A fresh array holding op(entry) for every entry of `from`.
template <class Op>
ZonePositions mapped(const ZonePositions& from, Op op)
{
    const uint32_t n = from.nb_elem();
    ZonePositions out = new_positions(n);
    unsigned long long* data = out.writable_data();
    for (uint32_t f = 0; f < n; ++f)
        data[f] = op(from[f]);
    return out;
}

// `b` must have at least as many entries as `a`, whose count drives the loop; two empty arrays do
// not differ.
bool differs_somewhere(const ZonePositions& a, const ZonePositions& b)
{
    for (uint32_t f = 0; f < a.nb_elem(); ++f)
        if (a[f] != b[f])
            return true;
    return false;
}

bool below_somewhere(const ZonePositions& a, const ZonePositions& b)
{
    for (uint32_t f = 0; f < a.nb_elem(); ++f)
        if (a[f] < b[f])
            return true;
    return false;
}

bool empty_everywhere(const ZoneRange& r)
{
    for (uint32_t f = 0; f < r.start.nb_elem(); ++f)
        if (r.start[f] < r.end[f])
            return false;
    return true;
}

// The one-based point numbers of a pending run, and the zones computed for it.
struct SZoneOfInterestListReplacement
{
    // Point numbers here: 0 is the start limit, 2i + 1 the start of zone i and 2i + 2 its end. A
    // run from 3 to 6 thus covers zones 1 and 2, the half-open range [3 / 2, 6 / 2) = [1, 3).
    uint32_t p = 0;
    uint32_t q = 0;
    std::unique_ptr<ZoneOfInterestList> zones;
};

// Gives runs [p, q) the pending style again; a partition that cannot grow
// pends the whole list rather than lose a run.
void pend_again(ZoneOfInterestList& list, const CombStorage<SZoneOfInterestListReplacement>& runs,
                uint32_t from, uint32_t to)
{
    for (uint32_t k = from; k < to; ++k)
    {
        // Relies on p and q still being valid in the list, so it may be given only runs before
        // which no zone has been replaced.
        const SZoneOfInterestListReplacement& run = runs[k];
        if (!list.get_partitioning().set_styles_for(SRange1<unsigned long>(run.p, run.q), true))
        {
            list.reset_partitioning(true);
            return;
        }
    }
}

} // namespace

// Folds edit `d` and the edit `e` made after it into one edit from the list before both to the
// list after both. The fields of `e` are in the numbering that `d` left. With d = {2, 1, 4} and e
// = {4, 5, 1}, c is 6 and end is 9, so the result starts at 2, inserts 4 - 2 + 1 = 3 and removes 9
// - (4 - 1) - 2 = 4.
SZoneEdit compose_zone_edits(const SZoneEdit& d, const SZoneEdit& e)
{
    // An empty `d` must not count: its position alone would otherwise widen the result to reach
    // it.
    if (d.removed == 0 && d.inserted == 0)
        return e;
    const uint32_t c = d.first + d.inserted;
    const uint32_t end = e.first + e.removed;
    SZoneEdit out;
    out.first = e.first < d.first ? e.first : d.first;
    if (e.first < d.first)
    {
        out.removed = d.removed + d.first - e.first;
        out.inserted = e.inserted;
    }
    else
    {
        out.removed = d.removed;
        out.inserted = e.first - d.first + e.inserted;
    }
    // When `e` reaches past what `d` inserted, its end is taken back to the numbering before `d`.
    // Otherwise the zones from end to c are survivors of `d` and count as inserted: d = {5, 2, 3}
    // then e = {2, 1, 4} gives 4 + (8 - 3) = 9.
    if (end > c)
        out.removed = end - (d.inserted - d.removed) - out.first;
    else
        out.inserted = out.inserted + (c - end);
    return out;
}

void update_bounds(ZoneOfInterestList& list, const ZonePositions& starts, bool splice_mode)
{
    const ZonePositions& bounds = list.get_bounds();
    bool known = false;
    for (uint32_t f = 0; f < bounds.nb_elem(); ++f)
        known = known || bounds[f] != kUnknown;
    // In splice mode, or with no zones' files or no known bound, the points stay put and only the
    // bounds are replaced.
    if (known && !splice_mode && list.nb_files() != 0)
    {
        const uint32_t files = list.nb_files();
        if (starts.nb_elem() != files || bounds.nb_elem() != files)
            throw ZubError(1003, "in update_bounds, bounds with another files count");
        if (differs_somewhere(starts, bounds))
        {
            // The difference is unsigned: a start that moves from 100 back to 90 gives 2^64 - 10,
            // which acts as -10 when added modulo 2^64.
            ZoneOfInterestList::Points& points = list.get_points();
            for (uint32_t f = 0; f < files; ++f)
                points.side(f).shift_all(starts[f] - bounds[f]);
        }
    }
    list.set_bounds(starts);
}

void mark_pending(ZoneOfInterestList& list, int file0, int file1,
                  const SRange2<unsigned long long>& range)
{
    // Side k of the range is in positions of files[k]. The two files are searched separately, so
    // the zones found through either one become pending.
    const int files[2] = {file0, file1};
    for (unsigned k = 0; k < 2; ++k)
    {
        const auto [lo, hi] = list.find_zones_in_range(
            uint32_t(files[k]), SRange1<unsigned long long>(range.start[k], range.end[k]));
        if (!list.get_partitioning().set_styles_for(SRange1<unsigned long>(lo, hi), true))
            throw ZubError(1024, "in mark_pending");
    }
}

// Takes the first pending run off the partition and returns its point numbers. The run loses its
// pending style at once, so the caller must compute it or mark it again, as compute_zones does on
// failure.
std::pair<uint32_t, uint32_t> take_pending_range(ZoneOfInterestList& list)
{
    for (;;)
    {
        if (list.has_trivial_partitioning())
            return {0, 0};
        ZoneOfInterestList::PendingPartitioning& partition = list.get_partitioning();
        // Neighbouring runs alternate between the two styles, so the first pending run is run 0 or
        // run 1. In the second case partition[k + 1] needs a third boundary, which is why the
        // trivial partition is ruled out first.
        const unsigned long k = partition.get_styles().first() ? 0 : 1;
        const uint32_t p = uint32_t(partition[k]);
        const uint32_t q = uint32_t(partition[k + 1]);
        if (p < q)
        {
            if (!partition.set_styles_for(SRange1<unsigned long>(p, q), false, k))
                throw ZubError(1024, "in take_pending_range");
            return {p, q};
        }
        // An empty pending run that an edit left: its boundaries go, so that
        // the runs around it join (at the start, the first boundary goes and
        // the first style turns; at the end, the run before reaches the end).
        const unsigned long last = partition.nb_boundaries() - 1;
        // Boundaries 0, 5, 5, 9 with the middle run pending give k = 1 and last = 3: both fives go
        // and one run from 0 to 9 remains. At either end a single boundary goes, because the outer
        // limit of the partition has to stay.
        const unsigned long removed = (k == 0 || k + 1 == last) ? 1 : 2;
        partition.get_store().remove(k, removed);
        partition.get_styles().replace(k, removed, nullptr, 0);
    }
}

// For each couple list, finds the association holding the given point, as an index or, with
// end_flag, as one past it. List k couples file k with file k + 1, so `at` needs count + 1
// positions.
ZoneIndices association_indices_at(const CoupleList* const* lists, unsigned count,
                                   const ZonePositions& at, bool end_flag)
{
    ZoneIndices out = new_indices(count);
    uint32_t* data = out.writable_data();
    for (unsigned k = 0; k < count; ++k)
    {
        const CoupleList& list = *lists[k];
        const SPoint2<unsigned long long> point(at[k], at[k + 1]);
        const unsigned long d = list.find_association_at_or_after(point, 0, nullptr);
        if (d < list.nb_elem())
        {
            const SRange2<unsigned long long> a = list[d];
            // Both ends count as inside, so a point that just touches an association is accepted.
            // A point that lies in none but has one after it is an error, 1003.
            const bool inside = a.start[0] <= point[0] && point[0] <= a.end[0] &&
                                a.start[1] <= point[1] && point[1] <= a.end[1];
            if (!inside)
                throw ZubError(1003);
            data[k] = uint32_t(end_flag ? d + 1 : d);
        }
        else
            data[k] = uint32_t(d);
    }
    return out;
}

// Walks the stretches common to the whole chain from range.start and appends the gap before each
// one as a zone, then the gap up to range.end. n lists join n + 1 files, so positions have one
// entry more than indices.
void build_zones(ZoneOfInterestList& out, SFNCIContext& walk, const ZoneRange& range,
                 ZoneOfInterestList::MetadataComputer* metadata)
{
    const unsigned n = walk.count();
    const ZoneIndices current = association_indices_at(walk.lists.data(), n, range.start, false);
    const ZoneIndices end = association_indices_at(walk.lists.data(), n, range.end, true);
    for (unsigned k = 0; k < n; ++k)
    {
        // The walk is confined to the associations from current up to, but not including, end;
        // these are set before restart so that it begins from them.
        walk.current[k] = int32_t(current[k]);
        walk.end[k] = int32_t(end[k]);
        walk.at_last_common[k] = 0;
    }
    walk.restart();
    ZoneIndices previous = current;
    std::vector<unsigned long long> found_start(n + 1);
    ZonePositions next = range.start; // P: where the next zone starts
    for (;;)
    {
        unsigned long long length = 0;
        const bool found = walk.find_next_common_item(found_start.data(), length);
        ZonePositions common; // C
        ZoneIndices last = new_indices(n);
        if (found)
        {
            common = new_positions(n + 1);
            for (unsigned f = 0; f <= n; ++f)
                common.writable_data()[f] = found_start[f];
            for (unsigned k = 0; k < n; ++k)
                last.writable_data()[k] = uint32_t(walk.at_last_common[k]);
        }
        else
        {
            common = range.end;
            // The end index is one past, so stepping back one names the association at which the
            // last gap closes.
            for (unsigned k = 0; k < n; ++k)
                last.writable_data()[k] = end[k] - 1;
        }
        // A gap that starts after its end somewhere (a common stretch that
        // began before the range, or ran past its end) makes no zone.
        if (differs_somewhere(next, common) && !below_somewhere(common, next))
        {
            SZoneOfInterest zone;
            zone.start = next;
            zone.end = common;
            out.append_zone(zone);
            if (metadata)
            {
                zone.first_indices = previous;
                zone.second_indices = last;
                SZoneOfInterestMetadata record;
                metadata->compute_metadata(zone, record);
                out.set_metadata(out.nb_elem() - 1, record);
            }
            previous = last;
        }
        if (!found)
            break;
        // A common stretch has the same length in every file, so one sum per file gives where the
        // next gap may begin: a stretch of 7 found at (100, 130) leads to (107, 137).
        next = mapped(common, [length](unsigned long long v) { return v + length; });
    }
    // Nothing in the result is pending. This matters when replace_zones moves the whole list in,
    // since its partition comes along.
    out.reset_partitioning(false);
}

ZoneRange compute_zones_in_range(const ZoneOfInterestList& list, uint32_t p, uint32_t q,
                                 SFNCIContext& walk, const ZoneRange& limits,
                                 ZoneOfInterestList::MetadataComputer* metadata,
                                 ZoneOfInterestList& out)
{
    // Point p may be 0 and point q may lie past the last zone; the limits then supply the
    // positions.
    const ZoneRange range = list.point_bounds(p, q, limits.start, limits.end);
    out.reset(range.start);
    build_zones(out, walk, range, metadata);
    return range;
}

// Works in two phases. The first computes the runs while the zones of the list stay untouched, so
// that the point numbers of all runs remain valid together; the second replaces zones. A failure
// marks the runs not yet put in place as pending again before the error goes on.
void compute_zones(ZoneOfInterestList& list, const CoupleList* const* lists, unsigned count,
                   const ZoneRange& limits, ZoneRange& changed, SZoneEdit& edit,
                   ZoneOfInterestList::MetadataComputer* metadata, ZubRunnableBreaker* breaker)
{
    const uint32_t files = limits.start.nb_elem();
    for (ZonePositions* side : {&changed.start, &changed.end})
    {
        if (side->nb_elem() != files)
            *side = new_positions(files);
        else if (!side->about_to_write())
            throw ZubError(1024, "in compute_zones");
        // Zero at both ends makes the range empty, which is what the caller gets when nothing was
        // pending.
        for (uint32_t f = 0; f < files; ++f)
            side->writable_data()[f] = 0;
    }
    edit = SZoneEdit();
    if (count == 0)
        throw ZubError(1003, "in compute_zones, no couple list");
    SFNCIContext walk;
    walk.set_chain(lists, count);

    CombStorage<SZoneOfInterestListReplacement> runs;
    bool changed_empty = true;
    try
    {
        for (;;)
        {
            if (list.has_trivial_partitioning())
                break;
            // A stop request ends the collecting only: the runs already computed are still put in
            // place below, and the others stay pending for a later call.
            if (breaker && !breaker->vrb_yield())
                break;
            const auto [p, q] = take_pending_range(list);
            if (!runs.extends_to(runs.nb_elem() + 1))
            {
                // This run is not in `runs` yet, so the handler below would miss it; it is marked
                // again here.
                list.get_partitioning().set_styles_for(SRange1<unsigned long>(p, q), true);
                throw ZubError(1024, "in compute_zones");
            }
            runs.set_nb_elem(runs.nb_elem() + 1);
            SZoneOfInterestListReplacement& run = runs[runs.nb_elem() - 1];
            // Recorded before anything else can throw, because the handler needs only p and q to
            // make the run pending again.
            run.p = p;
            run.q = q;
            run.zones.reset(new (std::nothrow) ZoneOfInterestList);
            if (!run.zones)
                throw ZubError(1024, "in compute_zones");
            const ZoneRange range =
                compute_zones_in_range(list, p, q, walk, limits, metadata, *run.zones);
            if (!empty_everywhere(range))
            {
                if (!changed_empty)
                {
                    if (!changed.enlarge_to_containp(range))
                        throw ZubError(1024, "in compute_zones");
                }
                else
                {
                    // The first range that is not empty replaces the zeros; enlarging from them
                    // would stretch the result back to position 0.
                    changed.start = range.start;
                    changed.end = range.end;
                    changed_empty = false;
                }
            }
        }
    }
    catch (...)
    {
        pend_again(list, runs, 0, runs.nb_elem());
        throw;
    }
    const uint32_t nb = runs.nb_elem();
    if (nb == 0)
        return;
    if (nb > 1)
    {
        // The running net growth, each replacement's new zones counted before
        // the zones it replaces leave: the most it reaches is grown once.
        long long sum = 0, most = 0;
        // Counted in the order of the replacements, last run first. If the last inserts 3 for 5
        // and the one before inserts 4 for 1, the sums tested are 3 and -2 + 4 = 2, so room for 3
        // is reserved.
        for (uint32_t k = nb; k-- > 0;)
        {
            const SZoneOfInterestListReplacement& run = runs[k];
            const long long inserted = run.zones->nb_elem();
            const long long removed = (long long)(run.q / 2) - (long long)(run.p / 2);
            if (sum + inserted > most)
                most = sum + inserted;
            sum += inserted - removed;
        }
        if (most > 0 && !list.reserve(uint32_t(most)))
        {
            pend_again(list, runs, 0, nb);
            throw ZubError(1024, "in compute_zones");
        }
    }
    // From the last run to the first, since a replacement renumbers the zones after it and leaves
    // the earlier runs' numbers valid.
    for (uint32_t k = nb; k-- > 0;)
    {
        SZoneOfInterestListReplacement& run = runs[k];
        const SZoneEdit applied{run.p / 2, run.q / 2 - run.p / 2, run.zones->nb_elem()};
        try
        {
            replace_zones(list, applied.first, applied.first + applied.removed, *run.zones);
        }
        catch (...)
        {
            // Runs after k are already in place; run k and those before it still have valid
            // numbers and become pending again.
            pend_again(list, runs, 0, k + 1);
            throw;
        }
        edit = k + 1 == nb ? applied : compose_zone_edits(edit, applied);
        run.zones.reset();
    }
}

// Replaces zones [a, b) by those of `source` and keeps the partition in step with the new point
// numbers.
void replace_zones(ZoneOfInterestList& list, uint32_t a, uint32_t b, ZoneOfInterestList& source)
{
    if (source.nb_files() != list.nb_files())
        throw ZubError(1003, "splicing in store with different sides count");
    if (a == 0 && b == list.nb_elem())
    {
        // With nothing left of the old zones, the source is taken over whole, its partition
        // included, so the source's pending state decides.
        list = std::move(source);
        return;
    }
    const uint32_t inserted = source.nb_elem();
    list.splice_content(a, b, source);
    // The partition follows as a text splice of its one-based numbers: the
    // boundaries in (2a, 2b] end at 2a + 2 x inserted, the later ones move.
    ZoneOfInterestList::PendingPartitioning::StoreType& boundaries =
        list.get_partitioning().get_store();
    // Finds the first boundary above 2a, so a run starting exactly at 2a keeps its start. With a =
    // 1, b = 3 and one zone inserted, boundary 5 becomes 4 and boundary 9 becomes 9 - 4 + 2 = 7.
    const unsigned long first_to_move =
        bound_index(2ul * a, boundaries, ZubComparator<unsigned long>(), boundaries.nb_elem(), 0, true);
    PositionArray::spliced_text(boundaries, 0, false, SRange1<unsigned long>(2ul * a, 2ul * b),
                                2ul * inserted, first_to_move);
}

// Carries a text edit in one file into the list: the zones it touches give way to one provisional
// zone, and then that file's points follow the edit. Nothing is compared here.
void splice_zones(ZoneOfInterestList& list, uint32_t file,
                  const PositionArray::SReplacement<long long>& splice,
                  const ZoneRange& old_limits, const ZoneRange& new_limits,
                  ESpliceLocation location, const SZoneOfInterestMetadata& metadata,
                  ZoneRange& changed, SZoneEdit& edit)
{
    const unsigned long long rs = (unsigned long long)splice.start;
    const unsigned long long r = (unsigned long long)splice.old_length;
    const unsigned long long n = (unsigned long long)splice.new_length;
    const SRange1<unsigned long long> replaced(rs, rs + r);
    const auto [lo, hi] = list.find_zones_in_range(file, replaced);
    const ZoneRange bounds = list.point_bounds(lo, hi, old_limits.start, old_limits.end);
    const SRange1<unsigned long long> inside = replaced.intersection(
        SRange1<unsigned long long>(old_limits.start[file], old_limits.end[file]));

    // The new zone ends where the replaced stretch ends in the spliced file,
    // and as far before the next zone's start in the others.
    const unsigned long long lower = bounds.end[file] - inside.end;
    SZoneOfInterest zone;
    zone.metadata = metadata;
    zone.end = mapped(bounds.end, [lower](unsigned long long v) { return v - lower; });
    if (lo % 2 == 0)
    {
        // Outside the zones the files run in parallel, so one offset serves them all: with bounds
        // starting at (30, 60) and the edit at 40 in file 0, the raise is 10 and the zone starts
        // at (40, 70).
        const unsigned long long raise = inside.start - bounds.start[file];
        zone.start = mapped(bounds.start, [raise](unsigned long long v) { return v + raise; });
    }
    else
        zone.start = bounds.start; // inside a zone: keep its start
    ZoneOfInterestList provisional;
    provisional.reset(old_limits.start);
    provisional.append_zone(zone);
    provisional.reset_partitioning(true);

    const uint32_t a = lo / 2, b = hi / 2;
    // Done while positions are still those before the edit, so that the splice below moves the new
    // zone's points along with the rest.
    replace_zones(list, a, b, provisional);

    // Counted from 0, point 2a is the new zone's start and 2a + 1 its end. An inside splice
    // therefore holds the start and moves from the end on, while splice_after names an index past
    // the last point.
    unsigned long first_to_move = 0;
    if (location == splice_inside)
        first_to_move = 2ul * a + 1;
    else if (location == splice_after)
        first_to_move = list.nb_points();
    PositionArray::spliced_text(list.get_points(), file, false, replaced, n, first_to_move);

    edit = SZoneEdit{a, b - a, 1};
    // Comes last because it reads the points as the splice left them, with the limits after the
    // edit.
    changed = list.point_bounds(lo, lo + 2, new_limits.start, new_limits.end);
}

// Returns the last group starting at or before point v, and whether v lies before that group's
// end. With pairs 1, 4, 7, 10, point 8 has three entries not above it, so it is in group 1; point
// 4 has two and is past group 0. Before the first group, or with no groups, the index is all ones.
std::pair<uint32_t, bool> locate_group(const ZoneOfInterestAgglomerates& groups, uint32_t v)
{
    const ZoneOfInterestAgglomerates::Pairs& pairs = groups.get_pairs();
    const unsigned long b =
        bound_index((unsigned long)v, pairs, ZubComparator<unsigned long>(), pairs.nb_elem(), 0, true);
    const bool inside = b % 2 == 1;
    return {b > 0 ? uint32_t((b - 1) / 2) : ~0u, inside};
}

// Rebuilds groups gA to gB - 1 around an edit already made in `list`, while `groups` is still in
// the old numbering. s and d are the old start points of the first edited zone and of the first
// zone after the removed ones.
void agglomerate_after_edit(ZoneOfInterestAgglomerates& groups, const ZoneOfInterestList& list,
                            const Agglomerator& agglomerator, const SZoneEdit& edit)
{
    const uint32_t s = 2 * edit.first + 1;
    const uint32_t d = 2 * (edit.first + edit.removed) + 1;
    const uint32_t nb_groups = groups.nb_groups();

    const auto [kd, in_d] = locate_group(groups, d);
    const uint32_t g = in_d ? kd : kd + 1; // all ones + 1 is 0
    // One group at or past the edit is rebuilt too, since changed zones may now join it.
    const uint32_t gB = g < nb_groups ? g + 1 : nb_groups;

    uint32_t gA = 0;
    {
        const auto [ks, in_s] = locate_group(groups, s);
        if (ks != ~0u)
        {
            if (in_s)
                gA = groups.pair(2ul * ks) != s ? ks : (ks > 0 ? ks - 1 : 0);
            else
                gA = ks;
        }
    }

    const long long growth = 2ll * edit.inserted - 2ll * edit.removed;
    // Takes an old point number to the new numbering. Replacing zone 2 by three zones gives s = 5,
    // d = 7 and a growth of 4: point 9 becomes 13, 6 collapses to 5 and 3 stays.
    auto renumbered = [&](unsigned long v) -> unsigned long {
        if (v >= d)
            return (unsigned long)((long long)v + growth);
        if (v >= s)
            return s;
        return v;
    };
    // Scanning starts just after the end of the last group kept in front, or at point 1, and stops
    // at the start of group gB, or past the last zone. With no groups at all this covers the whole
    // list.
    const uint32_t i0 = gA == 0 ? 1 : uint32_t(groups.pair(2ul * gA - 1) + 1);
    const uint32_t i1 =
        gB == nb_groups ? 2 * list.nb_elem() + 1 : uint32_t(renumbered(groups.pair(2ul * gB)));

    ZoneOfInterestAgglomerates fresh;
    SZoneGroupBuilder builder(fresh, agglomerator);
    for (uint32_t i = i0; i < i1; i += 2)
        builder.consider_zone(i, i + 1, list[(i - 1) / 2]);
    builder.close_group();

    ZoneOfInterestAgglomerates::Pairs& pairs = groups.get_pairs();
    GapStorage<SZoneOfInterestMetadata>& records = groups.get_metadata_array();
    const uint32_t made = fresh.nb_groups();
    // Room first, so that a failure changes nothing.
    if (!pairs.make_room(2ul * gB, 2ul * made))
        throw ZubError(1024, "in agglomerate_after_edit");
    if (!records.make_room(gB, made))
    {
        // The pairs already have their room, so it is taken back to keep them in step with the
        // records.
        pairs.remove(2ul * gB, 2ul * made);
        throw ZubError(1024, "in agglomerate_after_edit");
    }
    // The groups before gA lie before the edit and keep their numbers, those
    // from gB on lie past it and move with it (one lazy shift); the rebuilt
    // ones are written in the numbering after the edit.
    if (growth != 0 && 2ul * (gB + made) < pairs.nb_elem())
        pairs.shift(2ul * (gB + made), (unsigned long)growth);
    // The new groups go in behind the old ones they replace, at gB; the old ones are removed
    // afterwards, which brings the new ones down to gA.
    for (uint32_t k = 0; k < made; ++k)
    {
        pairs.set(2ul * (gB + k), fresh.pair(2ul * k));
        pairs.set(2ul * (gB + k) + 1, fresh.pair(2ul * k + 1));
        records[gB + k] = fresh.get_metadata(k);
    }
    pairs.remove(2ul * gA, 2ul * (gB - gA));
    records.remove(gA, gB - gA);
}

} // namespace Zub::Differentiation::Seq
