// The owner's editing operations of the diff controller: text splices (with the overwrite
// split), association sides set and removed with the re-attachment of the items they
// enclose, demands, removals by identifier, file texts and the automatic demands.
#include "Zub/zublib/dynamic/DiffController.h"

#include "Zub/zublib/core/ZubError.h"

#include <cstdio>

namespace Zub::Differentiation::DynamicText
{

namespace
{
using ull = unsigned long long;
using Association = DiffController::SAnnotatedTextAssociation;
using AssociationSide = DiffController::SAnnotatedTextAssociationSide;
using Link = DiffController::SAnnotatedSynchronizationLink;
using Demand = DiffController::SAnnotatedDemandForDifferences;
using SegmentedCoord = DiffController::SegmentedCoord;
using Segmentation = DiffController::Segmentation;
using Traits = SPositionedTextItem::CoordTraits;
using SCoord = SPositionedTextItem::SCoord;

constexpr ull kUnset = ~0ull;

ull position_of(const SegmentedCoord& c)
{
    return SPositionedTextItem::absolute_position(c);
}

template <class T>
T* as_kind(SPositionedTextItem* item)
{
    return item && item->IsKindOf(wxCLASSINFO(T)) ? static_cast<T*>(item) : nullptr;
}

// The first registered coordinate at or after `at` (end when none). The lookup by key may
// land on any of the coordinates at `at` (a side without container ranks like a key there),
// so the walk goes back to the first.
Segmentation::iterator first_place_at(const Segmentation& segmentation, long long at)
{
    bool equal = false;
    Segmentation::iterator i = segmentation.find_equal_or_next(Traits::key(at), equal);
    if (!i.segment())
        return segmentation.end();
    while (i != segmentation.begin())
    {
        Segmentation::iterator previous = i;
        --previous;
        if ((long long)position_of(*previous) < at)
            break;
        i = previous;
    }
    return i;
}

const SegmentedCoord* first_at_or_after(const Segmentation& segmentation, long long at)
{
    const Segmentation::iterator i = first_place_at(segmentation, at);
    return i != segmentation.end() ? &*i : nullptr;
}

// A marker designates a coordinate registered in this segmentation.
bool marker_in(const Segmentation& segmentation, DiffController::Marker marker)
{
    const SegmentedCoord* c = DiffController::marker_coordinate(marker);
    return c && c->is_registered() && c->segment().get() &&
           c->segment()->segmentation() == &segmentation;
}

bool given(const DiffController::Marker* markers, int k)
{
    return markers && DiffController::marker_coordinate(markers[k]) != nullptr;
}

// The side's placement as a comparison sees it: a side not applicable is [0, 0].
void placement(const AssociationSide& side, ull& start, ull& end)
{
    start = end = 0;
    if (!side.is_applicable())
        return;
    start = position_of(side.start);
    end = position_of(side.end);
}

// The coordinate registered right after c (null after the last one).
const SegmentedCoord* next_coordinate(const Segmentation& segmentation, const SegmentedCoord& c)
{
    Segmentation::iterator i = DiffController::coordinate_iterator(c);
    ++i;
    return i == segmentation.end() ? nullptr : &*i;
}

// Where a new side's coordinate at `at` goes among those at that position, given the side
// that will contain it (null for none): at the first coordinate that belongs to the
// container's own level and does not close there (a side or link it contains directly, or
// its end), so that what closes at `at` inside the container stays before the new start
// and inside the new range before its end. The start walks from after the container's
// start, the end from after the new side's start. The segmentation's end when nothing
// follows.
Segmentation::iterator nesting_place(const Segmentation& segmentation, int file, bool is_end,
                                     ull at, const AssociationSide* container,
                                     const AssociationSide* side)
{
    Segmentation::iterator i = first_place_at(segmentation, (long long)at);
    if (i == segmentation.end())
        return i;
    const SegmentedCoord* after = is_end ? &side->start : container ? &container->start : nullptr;
    if (after && after->is_registered() && position_of(*after) == at)
        i = ++DiffController::coordinate_iterator(*after);
    for (; i != segmentation.end() && position_of(*i) == at; ++i)
    {
        const SCoord& x = i->coordinate();
        SPositionedTextItem* owner = x.owner();
        if (!owner)
            continue;
        if (container && owner == container)
            return i;
        if (as_kind<AssociationSide>(owner) && owner->is_applicable() && x.is_end())
            continue;
        if (owner->get_container_side(x, file) == container)
            return i;
    }
    return i;
}

// a is c or ordered before it.
bool coordinate_order_before(const SegmentedCoord& a, const SegmentedCoord& c)
{
    return SPositionedTextItem::BreakpointsCoordComparator()(&a, &c) <= 0;
}

ull side_position(const SegmentedCoord& c)
{
    return c.is_registered() ? position_of(c) : c.position().offset;
}
} // namespace

// ---- Files -----------------------------------------------------------------------------

void DiffController::check_file_index(unsigned file) const
{
    if (file >= files.nb_elem())
        throw ZubError(1003, "bad file number");
}

unsigned long long DiffController::file_length(unsigned file) const
{
    if (file >= files.nb_elem() || !files[file].text)
        return 0;
    return files[file].text->get_length();
}

void DiffController::set_file_overwrite(unsigned file, bool overwrite)
{
    check_file_index(file);
    files[file].overwrite = overwrite;
}

void DiffController::set_file_text(unsigned file, ZubSmartPtr<ZubTextEnumerator> text)
{
    while (files.nb_elem() <= file)
    {
        const int index = add_file_record();
        set_up_file(files[uint32_t(index)], index);
    }
    SFileInformation& info = files[file];
    if (!info.end_sentinel.is_registered())
        info.segmentation.register_position(&info.end_sentinel);
    const bool had_text = bool(info.text);
    info.text = text;
    if (!text)
        return;
    if (!had_text)
    {
        STextAssociationSide root;
        root.identifier = root_association_identifier;
        root.start.set_position(SCoord(nullptr, 0, 0));
        root.end.set_position(SCoord(nullptr, 0, text->get_length()));
        const Marker markers[2] = {untagged_marker(&info.end_sentinel),
                                   untagged_marker(&info.end_sentinel)};
        set_association_side(file, root, markers);
    }
    files[file].overwrite = false;
}

// ---- Splices ---------------------------------------------------------------------------

void DiffController::splice(unsigned file, const TextReplacement& r)
{
    check_file_index(file);
    if (r.old_length == 0 && r.new_length == 0)
        return;
    // The bounds are those of the root side (the length the text had before this edit);
    // written so that no sum can overflow.
    const SAnnotatedTextAssociation* root = get_association(root_association_identifier, int(file));
    const long long length = root ? (long long)position_of(root->side(int(file))->end)
                                  : (long long)file_length(file);
    if (r.start < 0)
        throw ZubError(1003, "trying to splice before begin of file");
    if (r.old_length < 0 || r.new_length < 0 || r.start > length ||
        r.old_length > length - r.start)
        throw ZubError(1003, "trying to splice after end of file");

    SFileInformation& info = files[file];
    if (info.overwrite && r.old_length != 0 && r.new_length != 0)
    {
        const long long m = r.old_length < r.new_length ? r.old_length : r.new_length;
        splice_in_place(file, SRange1<ull>(ull(r.start), ull(r.start + m)));
        splice(file, TextReplacement{r.start + m, r.old_length - m, r.new_length - m});
        return;
    }
    info.splice_counter -= r.new_length - r.old_length;
    CombStorage<SNewDifferencesEvent> events;
    apply_splice(file, r, false, events);
    ApplicabilityChanges changes;
    add_applicability_range(changes, int(file), ull(r.start), ull(r.start + r.new_length));
    dump_file(file, nullptr);
    deliver_edit(changes, events);
}

void DiffController::splice_in_place(unsigned file, const SRange1<ull>& range)
{
    check_file_index(file);
    const SAnnotatedTextAssociation* root = get_association(root_association_identifier, int(file));
    const ull length = root ? position_of(root->side(int(file))->end) : file_length(file);
    if (range.start > range.end || range.end > length)
        throw ZubError(1003, "trying to splice after end of file");
    if (range.start == range.end)
        return;
    const long long n = (long long)(range.end - range.start);
    CombStorage<SNewDifferencesEvent> events;
    apply_splice(file, TextReplacement{(long long)range.start, n, n}, true, events);
    ApplicabilityChanges changes;
    add_applicability_range(changes, int(file), range.start, range.end);
    deliver_edit(changes, events);
}

void DiffController::apply_splice(unsigned file, const TextReplacement& r, bool in_place,
                                  CombStorage<SNewDifferencesEvent>& events)
{
    SFileInformation& info = files[file];
    Segmentation& segmentation = info.segmentation;
    const long long removed_end = r.start + r.old_length;

    SSplice splice;
    splice.replacement = r;
    splice.anchor = first_at_or_after(segmentation, removed_end);
    splice.applied = in_place;
    // The root side keeps spanning the whole text: an insertion at 0 goes inside it.
    if (const SAnnotatedTextAssociation* root =
            get_association(root_association_identifier, int(file)))
    {
        const SegmentedCoord& root_start = root->side(int(file))->start;
        if (removed_end == 0 && splice.anchor && position_of(root_start) == 0 &&
            coordinate_order_before(*splice.anchor, root_start))
            splice.anchor = next_coordinate(segmentation, root_start);
    }

    // The touched associations: those of the items over the removed range, else the one
    // around the edit, each with its enclosing ones.
    AssociationsById touched(nullptr, 80, 4);
    std::vector<SAnnotatedTextAssociation*> order;
    auto enter = [&](SAnnotatedTextAssociation* a)
    {
        for (; a; a = a->side(int(file)) ? a->side(int(file))->start_container : nullptr)
        {
            bool found = false;
            auto slot = touched.FindAlways(a->identifier, &found);
            if (found)
                return;
            *slot = a;
            order.push_back(a);
        }
    };
    if (const SegmentedCoord* c = first_at_or_after(segmentation, r.start))
        for (Segmentation::iterator i = coordinate_iterator(*c);
             i != segmentation.end() && (long long)position_of(*i) <= removed_end; ++i)
        {
            const SCoord& x = i->coordinate();
            SPositionedTextItem* owner = x.owner();
            if (!owner || !owner->is_applicable())
                continue;
            if (as_kind<AssociationSide>(owner))
                enter(get_association(owner->identifier));
            else if (as_kind<Link>(owner))
                enter(as_kind<Association>(owner->get_container(x, int(file))));
        }
    if (order.empty())
    {
        SAnnotatedTextAssociation* around =
            splice.anchor ? get_enclosing_association(file, untagged_marker(splice.anchor))
                          : nullptr;
        enter(around ? around : get_association(root_association_identifier, int(file)));
    }
    for (SAnnotatedTextAssociation* a : order)
        splice_association(int(file), splice, *a, events);

    if (!in_place)
    {
        // Removed text collapses onto its start; the anchor and what follows it move behind
        // the inserted text.
        segmentation.move_and_contract(Traits::key(removed_end), Traits::key(-r.old_length),
                                       false);
        if (splice.anchor)
            segmentation.move(coordinate_iterator(*splice.anchor), Traits::key(r.new_length));
    }
    record_action(info, SAction{r.start, r.old_length, r.new_length});
}

void DiffController::add_applicability_range(ApplicabilityChanges& changes, int file, ull start,
                                             ull end)
{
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

void DiffController::deliver_edit(const ApplicabilityChanges& changes,
                                  CombStorage<SNewDifferencesEvent>& events)
{
    reactivate_demands_for_applicability_changes(changes);
    dispatch_new_differences(events);
}

// ---- Association sides -----------------------------------------------------------------

DiffController::SAnnotatedTextAssociation*
DiffController::find_container_for_range(unsigned file, ull start, ull end) const
{
    if (end > file_length(file))
        return nullptr;
    const Segmentation& segmentation = files[file].segmentation;
    SAnnotatedTextAssociation* candidate = nullptr;
    if (const SegmentedCoord* c = first_at_or_after(segmentation, (long long)end))
        for (Segmentation::iterator i = coordinate_iterator(*c); i != segmentation.end(); ++i)
        {
            const SCoord& x = i->coordinate();
            auto* side = as_kind<AssociationSide>(x.owner());
            if (!side || !side->is_applicable())
                continue;
            candidate = x.is_end() ? get_association(side->identifier) : side->start_container;
            break;
        }
    for (uint32_t guard = 0; candidate && guard < (1u << 16); ++guard)
    {
        const SAnnotatedTextAssociationSide* side = candidate->side(int(file));
        if (!side || !side->is_applicable())
        {
            candidate = nullptr;
            break;
        }
        if (position_of(side->start) <= start && end <= position_of(side->end))
            return candidate;
        candidate = side->start_container;
    }
    return get_association(root_association_identifier, int(file));
}

void DiffController::reattach_items(unsigned file, const SegmentedCoord& from,
                                    const SegmentedCoord& to, SAnnotatedTextAssociation* container,
                                    ApplicabilityChanges& changes)
{
    const Segmentation& segmentation = files[file].segmentation;
    Segmentation::iterator i = coordinate_iterator(from);
    for (++i; i != segmentation.end() && &*i != &to; ++i)
    {
        const SCoord& x = i->coordinate();
        SPositionedTextItem* owner = x.owner();
        if (!as_kind<Link>(owner) && !as_kind<AssociationSide>(owner))
            continue;
        set_enclosing_association(int(file), *i, container, false);
        auto* side = as_kind<AssociationSide>(owner);
        if (side && !x.is_end() && side->is_applicable() && side->end.is_registered())
        {
            // The items inside a nested side keep their own container.
            i = coordinate_iterator(side->end);
            set_enclosing_association(int(file), *i, container, false);
        }
    }
    add_applicability_range(changes, int(file), position_of(from), position_of(to));
}

bool DiffController::create_side(unsigned file, SAnnotatedTextAssociation& a,
                                 const STextAssociationSide& d, const Marker* markers,
                                 ApplicabilityChanges& changes,
                                 CombStorage<SNewDifferencesEvent>&)
{
    Segmentation& segmentation = files[file].segmentation;
    const ull start = side_position(d.start), end = side_position(d.end);
    SAnnotatedTextAssociation* containers[2] = {nullptr, nullptr};
    bool found = false;
    if (a.identifier == root_association_identifier)
        found = end <= file_length(file); // the root side has no container
    else if (given(markers, 0) || given(markers, 1))
    {
        for (int k = 0; k < 2; ++k)
            containers[k] = get_enclosing_association(file, given(markers, k) ? markers[k]
                                                                              : markers[1 - k]);
        found = containers[0] && containers[1];
    }
    else
    {
        containers[0] = containers[1] = find_container_for_range(file, start, end);
        found = containers[0] != nullptr;
    }

    auto side = std::make_unique<SAnnotatedTextAssociationSide>();
    side->identifier = a.identifier;
    side->values[0] = d.values[0];
    side->values[1] = d.values[1];
    side->values[2] = d.values[2];
    side->flags = d.flags;
    side->start.set_position(SCoord(side.get(), 0, start));
    side->end.set_position(SCoord(side.get(), SCoord::end_bit, end));
    side->start_container = containers[0];
    side->end_container = containers[1];
    if (!found)
        side->container_flags |= 1u;

    SAnnotatedTextAssociationSide* raw = side.get();
    a.sides[file] = std::move(side);
    const SAnnotatedTextAssociationSide* container = containers[0] ? containers[0]->side(int(file))
                                                                   : nullptr;
    for (int k = 0; k < 2; ++k)
    {
        SegmentedCoord& c = k == 0 ? raw->start : raw->end;
        const Segmentation::iterator hint =
            given(markers, k) ? coordinate_iterator(*marker_coordinate(markers[k]))
                              : nesting_place(segmentation, int(file), k == 1,
                                              k == 0 ? start : end, container, raw);
        if (hint.segment() && hint != segmentation.end())
            segmentation.register_position(&c, &hint);
        else
            segmentation.register_position(&c);
    }
    if (raw->is_applicable())
        reattach_items(file, raw->start, raw->end, &a, changes);
    return raw->is_applicable();
}

void DiffController::delete_association(SAnnotatedTextAssociation& a)
{
    identified_items.Remove(a.identifier);
    for (auto i = associations.Begin(); i != associations.End(); ++i)
        if (&*i == &a)
        {
            associations.remove_node(i.node());
            return;
        }
}

bool DiffController::remove_side(unsigned file, SAnnotatedTextAssociation& a, bool delete_if_empty,
                                 ApplicabilityChanges& changes,
                                 CombStorage<SNewDifferencesEvent>& events)
{
    if (SAnnotatedTextAssociationSide* side = a.side(int(file)))
    {
        if (side->is_applicable())
        {
            SAnnotatedTextAssociation* container = side->start_container;
            const ull start = position_of(side->start), end = position_of(side->end);
            for (int p : pairs_of_file(int(file)))
            {
                const SFilesPair& pair = files_pairs[uint32_t(p)];
                if (size_t(p) < a.built_in_excerpts.size() && a.built_in_excerpts[size_t(p)] &&
                    a.has_applicable_side(pair.first_file) &&
                    a.has_applicable_side(pair.second_file))
                    set_up_pair_excerpts(a, p, pair.dependent_index, events);
            }
            reattach_items(file, side->start, side->end, container, changes);
            cancel_comparisons_at_removed_coordinate(int(file), &side->start);
            cancel_comparisons_at_removed_coordinate(int(file), &side->end);
            if (container)
                merge_side_changes(*container, int(file),
                                   TextReplacement{(long long)start, (long long)(end - start),
                                                   (long long)(end - start)},
                                   events, false);
        }
        Segmentation& segmentation = files[file].segmentation;
        segmentation.unregister_position(&side->start);
        segmentation.unregister_position(&side->end);
        a.delete_side(int(file));
    }
    if (delete_if_empty && a.count_sides() == 0)
    {
        // Records naming the association must not outlive it.
        for (uint32_t i = events.nb_elem(); i-- > 0;)
            if (events[i].association == &a)
                events.remove(i, 1);
        delete_association(a);
        return true;
    }
    return false;
}

unsigned long long DiffController::set_association_side(unsigned file,
                                                        const STextAssociationSide& d,
                                                        const Marker* markers)
{
    check_file_index(file);
    const Segmentation& segmentation = files[file].segmentation;
    const ull start = side_position(d.start), end = side_position(d.end);
    if (start == kUnset || end == kUnset)
        throw ZubError(1003);
    for (int k = 0; k < 2; ++k)
        if (markers && markers[k] >= 4 && !marker_in(segmentation, markers[k]))
            throw ZubError(1003, "bad 'before' marker in set_association_side");
    if (given(markers, 0) && given(markers, 1) &&
        SPositionedTextItem::BreakpointsCoordComparator()(marker_coordinate(markers[0]),
                                                          marker_coordinate(markers[1])) > 0)
        throw ZubError(1003, "before out of order in set_association_side");
    if (start > end || end > file_length(file))
        throw ZubError(1003);
    // A marker must designate a place where the new coordinate keeps the order.
    for (int k = 0; k < 2; ++k)
        if (given(markers, k))
        {
            const SegmentedCoord& at = *marker_coordinate(markers[k]);
            const ull p = k == 0 ? start : end;
            Segmentation::iterator i = coordinate_iterator(at);
            const bool after_previous =
                i == segmentation.begin() || position_of(*--Segmentation::iterator(i)) <= p;
            if (position_of(at) < p || !after_previous)
                throw ZubError(1003, "bad 'before' marker in set_association_side");
        }

    unsigned long long identifier = d.identifier;
    if (identifier == kUnset)
        identifier = allocate_identifier();
    SIdentifiedTextItem* item = find_identified_item(identifier);
    if (item && !item->IsKindOf(wxCLASSINFO(SAnnotatedTextAssociation)))
        throw ZubError(1003, "reusing object key for object of different type!");
    SAnnotatedTextAssociation* a = static_cast<SAnnotatedTextAssociation*>(item);
    SAnnotatedTextAssociationSide* existing = a ? a->side(int(file)) : nullptr;

    Marker wanted[2] = {null_marker, null_marker};
    bool structural = !existing;
    if (existing)
    {
        const Marker current[2] = {untagged_marker(next_coordinate(segmentation, existing->start)),
                                   untagged_marker(next_coordinate(segmentation, existing->end))};
        ull old_start = 0, old_end = 0;
        placement(*existing, old_start, old_end);
        const bool moved = old_start != start || old_end != end;
        if (markers)
        {
            wanted[0] = markers[0];
            wanted[1] = markers[1];
        }
        const bool markers_differ =
            markers && (marker_coordinate(markers[0]) != marker_coordinate(current[0]) ||
                        marker_coordinate(markers[1]) != marker_coordinate(current[1]));
        structural = moved || markers_differ ||
                     ((existing->flags ^ d.flags) & STextAssociationSide::automatic_bit) != 0;
        if (!structural)
        {
            const bool same = existing->values[0] == d.values[0] &&
                              existing->values[1] == d.values[1] &&
                              existing->values[2] == d.values[2] && existing->flags == d.flags;
            if (same)
                return identifier;
        }
    }
    else if (markers)
    {
        wanted[0] = markers[0];
        wanted[1] = markers[1];
    }

    ApplicabilityChanges changes;
    CombStorage<SNewDifferencesEvent> events;
    const bool is_new = !a;
    if (!structural)
    {
        existing->values[0] = d.values[0];
        existing->values[1] = d.values[1];
        existing->values[2] = d.values[2];
        existing->flags = (existing->flags & STextAssociationSide::automatic_bit) |
                          (d.flags & ~STextAssociationSide::automatic_bit);
    }
    else
    {
        if (existing)
        {
            for (Marker& m : wanted)
                if (marker_coordinate(m) == &existing->start ||
                    marker_coordinate(m) == &existing->end)
                    m = null_marker;
            remove_side(file, *a, false, changes, events);
        }
        if (!a)
            a = create_association(identifier);
        const Marker* use = given(wanted, 0) || given(wanted, 1) ? wanted : nullptr;
        if (create_side(file, *a, d, use, changes, events))
        {
            for (int p : pairs_of_file(int(file)))
            {
                const SFilesPair& pair = files_pairs[uint32_t(p)];
                if (size_t(p) < a->built_in_excerpts.size() && a->built_in_excerpts[size_t(p)] &&
                    a->has_applicable_side(pair.first_file) &&
                    a->has_applicable_side(pair.second_file))
                    set_up_pair_excerpts(*a, p, pair.dependent_index, events);
            }
            SAnnotatedTextAssociationSide* side = a->side(int(file));
            if (SAnnotatedTextAssociation* enclosing = side->start_container)
                merge_side_changes(*enclosing, int(file),
                                   TextReplacement{(long long)start, (long long)(end - start),
                                                   (long long)(end - start)},
                                   events, false);
        }
    }
    reactivate_demands_for_applicability_changes(changes);
    dump_file(file, nullptr);
    if (is_new)
        notify_object_added_or_removed(a, true);
    for (auto i = objects_receivers.Begin(); i != objects_receivers.End(); ++i)
        (*i)->de_association_side_altered(a, int(file));
    dispatch_new_differences(events);
    return identifier;
}

// ---- Demands ---------------------------------------------------------------------------

unsigned long long DiffController::set_demand(unsigned files_pair, const SDemandForDifferences& d,
                                              const Marker* markers)
{
    if (files_pair >= files_pairs.nb_elem() || files_pairs[files_pair].is_free)
        throw ZubError(1003, "bad files pair");
    const SFilesPair& pair = files_pairs[files_pair];
    if (d.file != pair.first_file && d.file != pair.second_file)
        throw ZubError(1003, "file of demand out of its files pair");
    const ull start = side_position(d.start), end = side_position(d.end);
    if (start > end || end > file_length(unsigned(d.file)) + 1)
        throw ZubError(1003, "range of demand out of file");
    const Segmentation& segmentation = files[uint32_t(d.file)].segmentation;
    for (int k = 0; k < 2; ++k)
        if (markers && markers[k] >= 4 && !marker_in(segmentation, markers[k]))
            throw ZubError(1003, "bad 'before' marker in set_demand");

    unsigned long long identifier = d.identifier;
    if (identifier == kUnset)
        identifier = allocate_identifier();
    SIdentifiedTextItem* item = find_identified_item(identifier);
    if (item && !item->IsKindOf(wxCLASSINFO(SAnnotatedDemandForDifferences)))
        throw ZubError(1003, "reusing object key for object of different type!");
    if (auto* existing = static_cast<SAnnotatedDemandForDifferences*>(item))
    {
        if (existing->files_pair == int(files_pair) && existing->file == d.file &&
            position_of(existing->start) == start && position_of(existing->end) == end)
            return identifier;
        remove_object(identifier, nullptr, 0);
    }
    SDemandForDifferences model;
    model.priority = d.priority;
    model.file = d.file;
    model.start.set_position(SCoord(nullptr, 0, start));
    model.end.set_position(SCoord(nullptr, 0, end));
    // Ties at the hinted coordinates' positions go in front of them.
    add_demand(int(files_pair), identifier, model,
               given(markers, 0) ? marker_coordinate(markers[0]) : nullptr,
               given(markers, 1) ? marker_coordinate(markers[1]) : nullptr);
    return identifier;
}

unsigned long long DiffController::create_automatic_demand(unsigned files_pair)
{
    if (files_pair >= files_pairs.nb_elem())
        throw ZubError(1003, "bad files pair");
    SFilesPair& pair = files_pairs[files_pair];
    const unsigned file = unsigned(pair.first_file);
    SDemandForDifferences model;
    model.identifier = allocate_identifier();
    model.priority = -1000;
    model.file = int(file);
    model.start.set_position(SCoord(nullptr, 0, 0));
    model.end.set_position(SCoord(nullptr, 0, file_length(file) + 1));
    const Marker markers[2] = {null_marker, untagged_marker(&files[file].end_sentinel)};
    const bool registered = files[file].end_sentinel.is_registered();
    const unsigned long long id = set_demand(files_pair, model, registered ? markers : nullptr);
    files_pairs[files_pair].automatic_demand = id;
    return id;
}

void DiffController::remove_automatic_demand(unsigned files_pair)
{
    if (files_pair >= files_pairs.nb_elem())
        throw ZubError(1003, "bad files pair");
    SFilesPair& pair = files_pairs[files_pair];
    if (pair.automatic_demand != kUnset && find_identified_item(pair.automatic_demand))
        remove_object(pair.automatic_demand, nullptr);
    files_pairs[files_pair].automatic_demand = kUnset;
}

void DiffController::sync_automatic_demands()
{
    for (uint32_t p = 0; p < files_pairs.nb_elem(); ++p)
    {
        const SFilesPair& pair = files_pairs[p];
        if (pair.is_free)
            continue;
        const bool has = pair.automatic_demand != kUnset;
        if (!no_automatic_demands && !has)
            create_automatic_demand(p);
        else if (no_automatic_demands && has)
            remove_automatic_demand(p);
    }
}

// ---- Removal ---------------------------------------------------------------------------

void DiffController::remove_object(unsigned long long identifier, RestoreInformation* restore,
                                   int file)
{
    SIdentifiedTextItem* item = find_identified_item(identifier);
    if (!item)
    {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%llx", identifier);
        throw ZubError(1003, ZubDescStr("objects with key ") + ZubDescStr(hex) +
                                 ZubDescStr(" does not exist"));
    }
    (void)restore; // handed down, never filled
    if (file >= 0)
        check_file_index(unsigned(file));
    if (file == -1)
        notify_object_added_or_removed(item, false);

    ApplicabilityChanges changes;
    CombStorage<SNewDifferencesEvent> events;
    if (auto* demand = wxDynamicCast(item, SAnnotatedDemandForDifferences))
    {
        SFilesPair& pair = files_pairs[uint32_t(demand->files_pair)];
        demands_by_priority.erase(demand);
        for (CZUBList<SAnnotatedDemandForDifferences*>* list :
             {&pair.active_demands, &pair.inactive_demands})
            if (auto* node = list->find_node(demand))
                list->remove_node(node);
        for (auto p = files_pairs.nb_elem(); p-- > 0;)
            if (files_pairs[p].automatic_demand == identifier)
                files_pairs[p].automatic_demand = kUnset;
        identified_items.Remove(identifier);
        delete demand;
        return;
    }
    if (auto* a = wxDynamicCast(item, SAnnotatedTextAssociation))
    {
        if (file < 0)
        {
            bool deleted = false;
            for (uint32_t f = 0; f < files.nb_elem() && !deleted; ++f)
                if (a->side(int(f)))
                    deleted = remove_side(f, *a, true, changes, events);
            if (!deleted)
                remove_side(0, *a, true, changes, events);
        }
        else
        {
            if (a->side(file) && a->count_sides() == 1)
                notify_object_added_or_removed(a, false);
            remove_side(unsigned(file), *a, true, changes, events);
        }
        deliver_edit(changes, events);
        return;
    }
    if (auto* link = wxDynamicCast(item, SAnnotatedSynchronizationLink))
    {
        const int p = link->files_pair();
        if (p >= 0 && uint32_t(p) < files_pairs.nb_elem())
        {
            SFilesPair& pair = files_pairs[uint32_t(p)];
            if (auto* node = pair.links.find_node(link))
                pair.links.remove_node(node);
            const int sides[2] = {pair.first_file, pair.second_file};
            for (int s = 0; s < 2; ++s)
            {
                SegmentedCoord& c = s == 0 ? link->first_side : link->second_side;
                if (c.is_registered())
                {
                    if (link->is_applicable())
                        add_applicability_range(changes, sides[s], position_of(c), position_of(c));
                    files[uint32_t(sides[s])].segmentation.unregister_position(&c);
                }
            }
        }
        identified_items.Remove(identifier);
        delete link;
        deliver_edit(changes, events);
    }
}

} // namespace Zub::Differentiation::DynamicText
