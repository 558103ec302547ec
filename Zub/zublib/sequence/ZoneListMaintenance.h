// Computing a ZoneOfInterestList from the association lists of its couples and
// keeping it up to date: zones are the non-empty gaps before, between and after
// the stretches common to every list of the chain (list k associates file k,
// its side 0, with file k + 1, its side 1). The list's pending partition says
// which runs of one-based point numbers must be recomputed; `compute_zones`
// recomputes them one run at a time, so that a breaker can stop it between two
// runs, and applies the results from the last run to the first, reporting one
// composed zone edit. Bounds moves, new differences and text splices bring
// runs back (`update_bounds`, `mark_pending`, `splice_zones`), and the groups
// follow every edit of the list (`agglomerate_after_edit`).
//
// Edit arithmetic is unsigned 32-bit. Failures are ZubError codes thrown: 1003
// for lists that do not cover a pending bound or a list of another files
// count, 1024 on exhausted memory. Not locked: one caller at a time, on the
// thread that owns the list.
#pragma once

#include "Zub/zublib/dynamic/PositionArrayReplacement.h"
#include "Zub/zublib/sequence/CommonItemWalk.h"
#include "Zub/zublib/sequence/ESpliceLocation.h"
#include "Zub/zublib/sequence/IAssociationListConstT.h"
#include "Zub/zublib/sequence/SRange2.h"
#include "Zub/zublib/sequence/SRangeDyn.h"
#include "Zub/zublib/sequence/ZoneOfInterestAgglomerates.h"
#include "Zub/zublib/sequence/ZoneOfInterestList.h"

#include <cstdint>
#include <utility>

class ZubRunnableBreaker;

namespace Zub::Differentiation::Seq
{

// From zone index `first`, `removed` zones of the list as it was were replaced
// by `inserted` zones; (0, 0, 0) is no change.
struct SZoneEdit
{
    uint32_t first = 0;
    uint32_t removed = 0;
    uint32_t inserted = 0;

    bool operator==(const SZoneEdit&) const = default;
};

// One edit describing d followed by e (e's indices are those of the list that
// d produced).
SZoneEdit compose_zone_edits(const SZoneEdit& d, const SZoneEdit& e);

using CoupleList = IAssociationListConstT<unsigned long long>;
using ZoneRange = SRangeDyn<unsigned long long>;

// Stores `starts` (shared) as the list's bounds. In plain mode, when the list
// had known bounds (one of them not all ones) and a start changed, every file's
// points first move by the change of its start, through its base offset alone.
// The splice mode moves nothing (splice_zones moves the spliced file).
void update_bounds(ZoneOfInterestList& list, const ZonePositions& starts, bool splice_mode);

// Marks pending the zones that [range.start[k], range.end[k]) of file f_k can
// touch, for k = 0 and 1.
void mark_pending(ZoneOfInterestList& list, int file0, int file1,
                  const SRange2<unsigned long long>& range);

// The first pending run (p, q) of one-based point numbers, no longer pending;
// (0, 0) when nothing is pending. Empty runs that edits left are dropped.
std::pair<uint32_t, uint32_t> take_pending_range(ZoneOfInterestList& list);

// Recomputes the pending runs from lists[0 .. count) (the chain, count + 1
// files) over `limits` (per file, the stretch the list covers). `changed`
// receives the union of the text ranges recomputed ([0, 0) in every file when
// none) and `edit` the composed zone edit. `metadata` (may be null) fills the
// metadata of every zone built; `breaker` (may be null) is asked before every
// run, and false leaves the remaining runs pending. On a failure the list's
// zones are unchanged, edit is (0, 0, 0) and every run taken is pending again.
void compute_zones(ZoneOfInterestList& list, const CoupleList* const* lists, unsigned count,
                   const ZoneRange& limits, ZoneRange& changed, SZoneEdit& edit,
                   ZoneOfInterestList::MetadataComputer* metadata, ZubRunnableBreaker* breaker);

// The zones of the pending run (p, q) of list into `out` (reset with the run's
// start as bounds); returns the run's text range. `walk` carries the chain and
// its step stack across runs.
ZoneRange compute_zones_in_range(const ZoneOfInterestList& list, uint32_t p, uint32_t q,
                                 SFNCIContext& walk, const ZoneRange& limits,
                                 ZoneOfInterestList::MetadataComputer* metadata,
                                 ZoneOfInterestList& out);

// Per list k, the index of the association that holds the point (at[k],
// at[k + 1]) (plus one with end_flag), or the list's count when the point lies
// after every association; 1003 when the point lies in a gap.
ZoneIndices association_indices_at(const CoupleList* const* lists, unsigned count,
                                   const ZonePositions& at, bool end_flag);

// Appends to `out` (already reset) one zone per non-empty gap of the chain's
// common stretches inside [range.start, range.end); nothing of `out` is
// pending afterwards.
void build_zones(ZoneOfInterestList& out, SFNCIContext& walk, const ZoneRange& range,
                 ZoneOfInterestList::MetadataComputer* metadata);

// Replaces zones [a, b) of list by every zone of source. Replacing every zone
// moves source in, its partition included; otherwise the pending partition is
// renumbered and the new zones take the style of the run that covered 2a.
// 1003 "splicing in store with different sides count" for another files count.
void replace_zones(ZoneOfInterestList& list, uint32_t a, uint32_t b, ZoneOfInterestList& source);

// Replaces the zones that a splice of file `file` touches by one provisional
// zone (not pending) of metadata `metadata`, and moves the file's points past
// the splice. `changed` receives the text range that changed (in the new
// limits) and `edit` the zone edit.
void splice_zones(ZoneOfInterestList& list, uint32_t file,
                  const PositionArray::SReplacement<long long>& splice,
                  const ZoneRange& old_limits, const ZoneRange& new_limits,
                  ESpliceLocation location, const SZoneOfInterestMetadata& metadata,
                  ZoneRange& changed, SZoneEdit& edit);

// The group that one-based point number v falls in or after, and whether it
// lies inside it (at or past its first element and before its last); (all
// ones, false) before every group.
std::pair<uint32_t, bool> locate_group(const ZoneOfInterestAgglomerates& groups, uint32_t v);

// Regroups the zones of list (already edited by `edit`) from one group before
// the edit to one group past the first unchanged zone, and splices the result
// into groups.
void agglomerate_after_edit(ZoneOfInterestAgglomerates& groups, const ZoneOfInterestList& list,
                            const Agglomerator& agglomerator, const SZoneEdit& edit);

} // namespace Zub::Differentiation::Seq
