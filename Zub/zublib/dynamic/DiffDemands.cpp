// The diff controller's demands for differences: creation, the priority tree, activation
// and deactivation, their reactivation over changed ranges, and the progress of the
// launched comparisons.
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"

namespace Zub::Differentiation::DynamicText
{

namespace
{

using Demand = DiffController::SAnnotatedDemandForDifferences;
using ull = unsigned long long;

// Whether [start, end) meets `range`: a non-empty intersection, or either contains the other
// (a point inside counts).
bool meets(ull start, ull end, ull range_start, ull range_end)
{
    // The intersection is [lo, hi); when it is empty, containment decides. The point [5, 5) meets
    // [0, 10) because it is contained, whereas [0, 5) and [5, 10) only touch: neither contains the
    // other, so they do not meet.
    const ull lo = start > range_start ? start : range_start;
    const ull hi = end < range_end ? end : range_end;
    if (lo < hi)
        return true;
    const bool contains = start <= range_start && range_end <= end;
    const bool contained = range_start <= start && end <= range_end;
    return contains || contained;
}

// Moves the node itself to the end of the target list, so the demand is neither copied nor
// deleted. A demand that is not in the source list changes nothing.
void move_node(CZUBList<Demand*>& from, CZUBList<Demand*>& to, Demand* demand)
{
    for (auto* node = from.Begin().node(); node; node = node->next)
    {
        if (node->value == demand)
        {
            to.chain_at_end(from.unchain(node));
            return;
        }
    }
}

ull position_of(const DiffController::SegmentedCoord& c)
{
    return SPositionedTextItem::absolute_position(c);
}

} // namespace

// The new demand is listed as active in its pair and can be found by identifier, but it is not yet
// in demands_by_priority; add_demand puts it there. The pair owns it, and ~SFilesPair deletes it.
Demand* DiffController::create_demand(int files_pair, unsigned long long identifier)
{
    auto* demand = new Demand();
    demand->identifier = identifier;
    demand->files_pair = files_pair;
    demand->sequence = ++demand_sequence;
    files_pairs[uint32_t(files_pair)].active_demands.AddTail(demand);
    identified_items[identifier] = demand;
    return demand;
}

Demand* DiffController::add_demand(int files_pair, unsigned long long identifier,
                                   const SDemandForDifferences& model,
                                   const SegmentedCoord* start_hint,
                                   const SegmentedCoord* end_hint)
{
    Demand* demand = create_demand(files_pair, identifier);
    demand->priority = model.priority;
    demand->file = model.file;
    SCoord start = model.start.position(), end = model.end.position();
    // The word of a coordinate packs the owner's address with a flag bit for the end. The cast to
    // SPositionedTextItem comes first, because the address of the base part may differ from that
    // of the demand.
    start.word = reinterpret_cast<uintptr_t>(static_cast<SPositionedTextItem*>(demand));
    end.word = start.word | SCoord::end_bit;
    start.index = end.index = uint32_t(-1);
    demand->start.set_position(start);
    demand->end.set_position(end);
    demand->identifier = identifier;
    Segmentation& segmentation = files[uint32_t(demand->file)].segmentation;
    for (auto [c, hint] : {std::pair{&demand->start, start_hint}, std::pair{&demand->end, end_hint}})
    {
        if (hint && hint->is_registered())
        {
            bool equal = false;
            const Segmentation::iterator at =
                segmentation.find_equal_or_next(hint->position(), equal);
            register_coordinate(demand->file, *c, &at);
        }
        else
        {
            register_coordinate(demand->file, *c, nullptr);
        }
    }
    // The marker is untagged, so find_work examines the start coordinate itself. Insertion into
    // the tree comes last, when the priority it sorts by is set.
    demand->resume_position = reinterpret_cast<uintptr_t>(&demand->start);
    demands_by_priority.insert(demand);
    return demand;
}

// An active demand is rewound to its start too, so that changed text is searched again. Only an
// inactive one also has to go back into the tree and the active list.
void DiffController::reactivate_demand(Demand& demand)
{
    demand.resume_position = reinterpret_cast<uintptr_t>(&demand.start);
    if (!demand.inactive)
        return;
    SFilesPair& pair = files_pairs[uint32_t(demand.files_pair)];
    demand.inactive = false;
    demands_by_priority.insert(&demand);
    move_node(pair.inactive_demands, pair.active_demands, &demand);
}

// The inactive flag, the tree and the pair's two lists must agree: an inactive demand is out of
// the tree and in inactive_demands. The early return keeps a second call from erasing it again.
void DiffController::deactivate_demand(Demand& demand)
{
    if (demand.inactive)
        return;
    SFilesPair& pair = files_pairs[uint32_t(demand.files_pair)];
    demand.inactive = true;
    demands_by_priority.erase(&demand);
    move_node(pair.active_demands, pair.inactive_demands, &demand);
}

// The marker made here is untagged, so the next search examines the reached coordinate again.
// Those from find_work are tagged once it has walked, and resume after it.
void DiffController::note_demand_progress(Demand& demand, bool more, const SegmentedCoord* reached)
{
    note_demand_progress(demand, more, untagged_marker(reached));
}

void DiffController::note_demand_progress(Demand& demand, bool more, Marker reached)
{
    // A demand without more work stays in the tree unless deactivate_when_satisfied is set; a
    // later search then goes on from this position.
    demand.resume_position = reached;
    if (!more && demand.deactivate_when_satisfied)
        deactivate_demand(demand);
}

void DiffController::da_reactivate_demands(int files_pair,
                                           const Zub::SRange2<unsigned long long>& range)
{
    if (files_pair < 0 || uint32_t(files_pair) >= files_pairs.nb_elem())
        return;
    SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    std::vector<Demand*> met;
    for (CZUBList<Demand*>* list : {&pair.active_demands, &pair.inactive_demands})
        for (auto* node = list->Begin().node(); node; node = node->next)
        {
            Demand* d = node->value;
            // Side 0 of the range belongs to the pair's first file and side 1 to the second. The
            // demand is compared with the side of the file it lies in.
            const int side = d->file == pair.first_file ? 0 : 1;
            if (meets(position_of(d->start), position_of(d->end), range.start[side],
                      range.end[side]))
                met.push_back(d);
        }
    // Reactivation moves demands between the lists: walked first, moved after.
    for (Demand* d : met)
        reactivate_demand(*d);
}

void DiffController::da_reactivate_demands(int file, const Zub::SRange1<unsigned long long>& range)
{
    std::vector<Demand*> met;
    for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
    {
        SFilesPair& pair = files_pairs[p];
        if (pair.first_file != file && pair.second_file != file)
            continue;
        for (CZUBList<Demand*>* list : {&pair.active_demands, &pair.inactive_demands})
            for (auto* node = list->Begin().node(); node; node = node->next)
            {
                Demand* d = node->value;
                // A demand of the pair that lies in the other file cannot be compared with
                // positions of this one, so it is taken without a test.
                if (d->file != file ||
                    meets(position_of(d->start), position_of(d->end), range.start, range.end))
                    met.push_back(d);
            }
    }
    for (Demand* d : met)
        reactivate_demand(*d);
}

void DiffController::record_applicability_change_range(int files_pair,
                                                       const SAnnotatedTextAssociation& a,
                                                       uint32_t k, ApplicabilityChanges& changes)
{
    const SFilesPair& pair = files_pairs[uint32_t(files_pair)];
    // Range k lies between breakpoints k - 1 and k, so range 0 asks for breakpoint -1.
    const Zub::SPoint2<unsigned long long> lo = get_breakpoint_positions(a, files_pair, int(k) - 1);
    const Zub::SPoint2<unsigned long long> hi = get_breakpoint_positions(a, files_pair, int(k));
    for (int side = 0; side < 2; ++side)
        add_applicability_range(changes, side == 0 ? pair.first_file : pair.second_file, lo[side],
                                hi[side]);
}

void DiffController::add_applicability_range(ApplicabilityChanges& changes, int file,
                                             unsigned long long start, unsigned long long end)
{
    // Entries stay sorted by file, one for each file. The walk stops at the first file number not
    // below the wanted one, which is also the place to insert a new entry.
    auto at = changes.begin();
    while (at != changes.end() && at->file < file)
        ++at;
    if (at == changes.end() || at->file != file)
    {
        at = changes.insert(at, SApplicabilityChangeRange());
        at->file = file;
    }
    at->positions.push(start | SApplicabilityChangeRange::start_bit);
    at->positions.push(end & ~SApplicabilityChangeRange::start_bit);
}

void DiffController::reactivate_demands_for_applicability_changes(
    const ApplicabilityChanges& changes)
{
    constexpr unsigned long long mask = ~SApplicabilityChangeRange::start_bit;
    // Positions are read two by two, start then end, and the start bit is removed before use.
    // Testing i + 1 against the count also copes with an empty list, where count - 1 would wrap.
    for (const SApplicabilityChangeRange& entry : changes)
        for (uint32_t i = 0; i + 1 < entry.positions.nb_elem(); i += 2)
            da_reactivate_demands(entry.file, Zub::SRange1<unsigned long long>(
                                                  entry.positions[i] & mask,
                                                  entry.positions[i + 1] & mask));
}

void DiffController::cancel_comparisons_at_removed_coordinate(int file,
                                                              const SegmentedCoord* coordinate)
{
    if (preparation_provider && file >= 0)
        preparation_provider->reset_file(uint32_t(file));
    cancel_providers(
        [&](const ComparisonTasksProvider& provider)
        {
            const SComparisonScope& scope = provider.scope;
            // The low 16 bits of the scope's pair are the pair index. The coordinate is compared
            // by address below, so a batch is picked only if its association's side has this very
            // object as an end, not one at an equal position.
            const int p = int(scope.pair & 0xFFFF);
            if (!scope.association || uint32_t(p) >= files_pairs.nb_elem())
                return false;
            const SFilesPair& pair = files_pairs[uint32_t(p)];
            if (pair.first_file != file && pair.second_file != file)
                return false;
            const SAnnotatedTextAssociationSide* side = scope.association->side(file);
            return side && (coordinate == &side->start || coordinate == &side->end);
        });
}

bool DiffController::has_no_active_demands() const
{
    for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
        if (!files_pairs[p].active_demands.is_empty())
            return false;
    return true;
}

void DiffController::get_progress(unsigned long long& total, unsigned long long& done) const
{
    total = 0;
    done = 0;
    for (auto it = comparison_providers.Begin(); it != comparison_providers.End(); ++it)
    {
        const ComparisonTasksProvider& provider = **it;
        const Zub::SRange2<unsigned long long>& r = provider.get_range();
        // Work is measured as the length of both texts: ranges 10 to 30 and 5 to 15 give 20 + 10 =
        // 30. A stopped batch adds to the total but not to done.
        const unsigned long long own = (r.end[0] - r.start[0]) + (r.end[1] - r.start[1]);
        total += own;
        if (provider.is_stopped())
            continue;
        done += provider.result_space->is_complete() ? own : provider.result_space->get_progression();
    }
}

} // namespace Zub::Differentiation::DynamicText
