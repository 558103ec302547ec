// The merge controller's attachment, its handling of the diff controller's
// events, run steps, imposition on dependent couples and notification.
#include "Zub/zublib/dynamic/MergeController.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/sequence/PositionArraySplicedText.h"

namespace Zub::Differentiation::DynamicText
{

namespace
{

// The shorter of the two arrays sets the loop count, so a default range without arrays gives
// false. With start {5, 9} and end {5, 12} side 0 is empty but side 1 spans 9 to 12, so the result
// is true.
bool has_nonempty_side(const Seq::ZoneRange& r)
{
    const uint32_t n = r.start.nb_elem() < r.end.nb_elem() ? r.start.nb_elem() : r.end.nb_elem();
    for (uint32_t i = 0; i < n; ++i)
        if (r.start[i] < r.end[i])
            return true;
    return false;
}

// Only the two counts decide; first_zone may hold a leftover index when nothing was removed or
// inserted.
bool is_empty_edit(const MergeController::SMergeEvolution& e)
{
    return e.zones_removed == 0 && e.zones_inserted == 0;
}

Seq::SZoneEdit edit_of(const MergeController::SMergeEvolution& e)
{
    return Seq::SZoneEdit{e.first_zone, e.zones_removed, e.zones_inserted};
}

void set_edit(MergeController::SMergeEvolution& e, const Seq::SZoneEdit& edit)
{
    e.first_zone = edit.first;
    e.zones_removed = edit.removed;
    e.zones_inserted = edit.inserted;
}

// Back to the dictionary's default evolution (merge_association kept).
void clear_evolution(MergeController::SMergeEvolution& e)
{
    // The null association is what merge_evolution reads as "nothing accumulated yet", so the next
    // evolution folded in is taken whole instead of being composed with old values.
    e.association = nullptr;
    e.changed = Seq::ZoneRange();
    set_edit(e, Seq::SZoneEdit());
    e.flags = 0;
}

} // namespace

// ---- Receiver ------------------------------------------------------------------------

void MergeController::DiffEventsReceiver::de_new_differences(
    const DiffController::SNewDifferencesEvent& event)
{
    m_owner->on_new_differences(event);
}

// The file index is dropped because the handler resets the zones over all merged sides, whichever
// side was altered.
void MergeController::DiffEventsReceiver::de_association_side_altered(Association* association,
                                                                      int)
{
    m_owner->on_association_side_altered(association);
}

void MergeController::DiffEventsReceiver::de_object_added_or_removed(SIdentifiedTextItem* item,
                                                                     bool added)
{
    m_owner->on_object_added_or_removed(item, added);
}

void MergeController::DiffEventsReceiver::de_spliced_text(
    int file, Association* association,
    const Zub::PositionArray::SReplacement<long long>& replacement, Seq::ESpliceLocation location,
    const Zub::SRange1<unsigned long long>& side_range)
{
    m_owner->on_spliced_text(file, association, replacement, location, side_range);
}

// ---- Attachment ----------------------------------------------------------------------

MergeController::MergeController() = default;

MergeController::~MergeController()
{
    // The borrowed controller holds pointers to diff_events_receiver, a member of this object, so
    // they must be unchained before it dies.
    if (attached)
        detach();
}

void MergeController::attach(DiffController* controller, MergeSchema* merge_schema)
{
    if (attached)
        detach();
    diff_controller = controller;
    schema = merge_schema;
    // With either pointer null the object stays unattached: both pointers are stored, but the
    // event handlers return at their `attached` test.
    if (!diff_controller || !schema)
        return;
    // Must be set before the loop over existing associations below, since
    // on_object_added_or_removed ignores calls while `attached` is false.
    attached = true;
    associations_to_update.Empty();
    merge_associations.Empty();

    uint32_t nb_files = 0, nb_couples = 0;
    const uint32_t* schema_files = schema->get_files(nb_files);
    schema->get_couples(nb_couples);
    const uint32_t controller_files = diff_controller->files.nb_elem();
    if (!file_sides.allocate(controller_files) || !couple_states.allocate(nb_couples) ||
        !sides.allocate(0) || !sides.allocate(nb_files))
        throw ZubError(1024, "in MergeController::attach");
    // Files start as not merged, then the schema's files get their side. With four controller
    // files and schema files {2, 0}, file_sides ends as {1, -1, 0, -1}.
    for (uint32_t f = 0; f < controller_files; ++f)
        file_sides[f] = -1;
    for (uint32_t i = 0; i < nb_files; ++i)
    {
        const uint32_t file = schema_files[i];
        unsigned long long length = 0;
        // A schema file index beyond the controller's files still gets a side, so side numbers
        // keep matching the schema, but its length is 0 and no file maps to it.
        if (file < controller_files)
        {
            file_sides[file] = int(i);
            const auto& text = diff_controller->files[file].text;
            length = text ? text->get_length() : 0;
        }
        if (!sides[i].levels.reset(0, length, SResolutionLevel()))
            throw ZubError(1024, "in MergeController::attach");
    }
    // Associations that already exist are fed through the same handler as later additions, so both
    // get their merge state in one way. The receiver is chained only afterwards.
    for (auto it = diff_controller->associations.Begin(); it != diff_controller->associations.End();
         ++it)
        on_object_added_or_removed(&*it, true);
    diff_controller->add_objects_events(&diff_events_receiver);
}

void MergeController::detach()
{
    // diff_controller and schema keep their values after detaching; `attached` is the flag that
    // tells the handlers to stop.
    if (diff_controller)
    {
        diff_controller->remove_diff_events_everywhere(&diff_events_receiver);
        diff_controller->remove_objects_events(&diff_events_receiver);
    }
    attached = false;
    // Pending entries hold raw pointers into the states that merge_associations owns, so they are
    // emptied first.
    associations_to_update.Empty();
    merge_associations.Empty();
}

void MergeController::register_merge_events(MergeEvents* receiver, bool add)
{
    if (add)
    {
        // Nothing checks for duplicates: a receiver added twice has two nodes, is notified twice
        // per evolution and needs two removals.
        merge_events_receivers.AddHead(receiver);
        return;
    }
    if (auto* node = merge_events_receivers.find_node(receiver))
        merge_events_receivers.remove_node(node);
}

const MergeController::SMergeAnnotatedTextAssociation*
MergeController::find_merge_association(const Association* a) const
{
    // A plain lookup that creates nothing, unlike merge_association_of. The returned pointer is
    // borrowed and must not be kept past the association's removal or a detach.
    const auto found = merge_associations.Find(a);
    return found == merge_associations.End() ? nullptr : found->get();
}

// ---- Merge states --------------------------------------------------------------------

Seq::ZoneRange MergeController::get_limits(const Association& a) const
{
    uint32_t nb_files = 0;
    const uint32_t* files = schema->get_files(nb_files);
    return diff_controller->get_files_limits(a, files, nb_files);
}

void MergeController::reset_merge_association(Association& a, SMergeAnnotatedTextAssociation& m)
{
    const Seq::ZoneRange limits = get_limits(a);
    // Read before the reset discards the old zones. The groups are told that all of them gave way
    // to one: a list of 5 zones yields the edit {0, 5, 1}.
    const uint32_t old_zones = m.zones.nb_elem();
    m.zones.reset(limits.start);
    Seq::SZoneOfInterest zone;
    zone.start = limits.start;
    zone.end = limits.end;
    // Flag bit 2 of the association selects 8, otherwise 9. on_spliced_text makes the same choice
    // for the zones it creates, so the two must stay in step.
    zone.metadata = Seq::SZoneOfInterestMetadata::from_bits((a.flags & 2u) != 0 ? 8u : 9u);
    m.zones.append_zone(zone);
    // The provisional zone waits for the differences that events bring.
    m.zones.reset_partitioning(false);
    if (agglomerator)
        Seq::agglomerate_after_edit(m.agglomerates, m.zones, *agglomerator,
                                    Seq::SZoneEdit{0, old_zones, 1});
}

MergeController::SMergeAnnotatedTextAssociation&
MergeController::merge_association_of(Association& a)
{
    bool found = false;
    // FindAlways adds a null pointer for a missing key, so the test is on the pointer and not on
    // `found`. A new state is reset at once, so callers get a list that already has its
    // provisional zone.
    auto it = merge_associations.FindAlways(&a, &found);
    if (!*it)
    {
        *it = std::make_shared<SMergeAnnotatedTextAssociation>();
        reset_merge_association(a, **it);
    }
    return **it;
}

MergeController::SMergeAssocToUpdate&
MergeController::update_entry_of(Association& a, SMergeAnnotatedTextAssociation& m)
{
    // A new entry starts with a null association; an existing one keeps what it has accumulated,
    // and only its state pointer is refreshed.
    SMergeAssocToUpdate& entry = *associations_to_update.FindAlways(&a);
    entry.merge_association = &m;
    return entry;
}

// ---- Diff events ---------------------------------------------------------------------

void MergeController::on_new_differences(const DiffController::SNewDifferencesEvent& event)
{
    if (!attached || !event.association)
        return;
    Association& a = *event.association;
    SMergeAnnotatedTextAssociation& m = merge_association_of(a);
    const Seq::ZoneRange limits = get_limits(a);
    // The zones are brought to the association's current starts first, because the range marked
    // below is in current positions.
    Seq::update_bounds(m.zones, limits.start, false);
    const DiffController::SFilesPair& pair = diff_controller->files_pairs[event.files_pair];
    const int s0 = get_file_side(pair.first_file);
    const int s1 = get_file_side(pair.second_file);
    if (s0 >= 0 || s1 >= 0)
    {
        // When only one file is merged, its range is used on both axes and its side is passed
        // twice. With s0 = -1 and s1 = 1, a range from (10, 20) to (15, 28) becomes (20, 20) to
        // (28, 28) for sides 1 and 1.
        Zub::SRange2<unsigned long long> range = event.range;
        if (s0 < 0)
            range = Zub::SRange2<unsigned long long>(range.start[1], range.start[1], range.end[1],
                                                     range.end[1]);
        else if (s1 < 0)
            range = Zub::SRange2<unsigned long long>(range.start[0], range.start[0], range.end[0],
                                                     range.end[0]);
        Seq::mark_pending(m.zones, s0 >= 0 ? s0 : s1, s1 >= 0 ? s1 : s0, range);
    }
    // Queued even when neither file is merged and nothing was marked; the run step drops the entry
    // if it finds no pending zones.
    update_entry_of(a, m);
    // Running waits for the last event of a batch, so the associations queued by the earlier ones
    // are handled together. During a run auto_run is false, so events raised by the step itself
    // only queue work and cannot start a nested run.
    if ((event.flags & DiffController::SNewDifferencesEvent::last_of_batch) && auto_run)
    {
        ZubRunnableNoBreaker never_stops;
        bool again = false;
        run(false, again, &never_stops);
    }
}

void MergeController::on_association_side_altered(Association* association)
{
    if (!attached || !association)
        return;
    bool found = false;
    // Looked up directly, not through merge_association_of, which would reset a new state a second
    // time. An existing state object is reused, so a pending entry's pointer to it stays valid.
    // Nothing is queued here.
    auto it = merge_associations.FindAlways(association, &found);
    if (!*it)
        *it = std::make_shared<SMergeAnnotatedTextAssociation>();
    reset_merge_association(*association, **it);
}

void MergeController::on_object_added_or_removed(SIdentifiedTextItem* item, bool added)
{
    // The class check guards the static_cast below: the event carries the base item type, and
    // other kinds of item have no merge state.
    if (!attached || !item || !item->IsKindOf(wxCLASSINFO(DiffController::SAnnotatedTextAssociation)))
        return;
    auto* a = static_cast<Association*>(item);
    if (added)
    {
        merge_association_of(*a);
        return;
    }
    // The pending entry points at the merge state: both go together.
    associations_to_update.Remove(a);
    merge_associations.Remove(a);
}

void MergeController::on_spliced_text(int file, Association* association,
                                      const Zub::PositionArray::SReplacement<long long>& replacement,
                                      Seq::ESpliceLocation location,
                                      const Zub::SRange1<unsigned long long>& side_range)
{
    if (!attached || !association)
        return;
    // The zone lists hold merged files only.
    const int side = get_file_side(file);
    if (side < 0)
        return;
    SMergeAnnotatedTextAssociation& m = merge_association_of(*association);
    // The controller's limits are taken as those before the splice; the new ones differ only on
    // the spliced side. If side 1 spans 0 to 100 and five items are inserted, side_range is 0 to
    // 105 and the other sides keep their limits.
    const Seq::ZoneRange old_limits = get_limits(*association);
    Seq::ZoneRange new_limits = old_limits;
    if (!new_limits.set_range(uint32_t(side), side_range))
        throw ZubError(1024, "in MergeController::de_spliced_text");
    Seq::update_bounds(m.zones, new_limits.start, true);
    SMergeEvolution e;
    e.association = association;
    Seq::SZoneEdit edit;
    Seq::splice_zones(m.zones, uint32_t(side), replacement, old_limits, new_limits, location,
                      Seq::SZoneOfInterestMetadata::from_bits((association->flags & 2u) ? 8u : 9u),
                      e.changed, edit);
    set_edit(e, edit);
    // Resolution levels belong to a side, not to an association. Only the root association's event
    // moves them, otherwise a splice reported for several associations would shift the same runs
    // repeatedly.
    if (association->identifier == diff_controller->root_association_identifier)
    {
        ResolutionLevels& levels = sides[uint32_t(side)].levels;
        // The signed replacement becomes an unsigned half-open range: start 10 with old length 3
        // removes 10 to 13, and the new length is passed separately.
        const unsigned long long start = (unsigned long long)replacement.start;
        const Zub::SRange1<unsigned long long> removed(
            start, start + (unsigned long long)replacement.old_length);
        PositionArray::spliced_text(levels.get_store(), 0, false, removed,
                                    (unsigned long long)replacement.new_length,
                                    levels.locate(start));
    }
    // The splice only accumulates in the pending entry. Receivers hear of it after a later run
    // step, folded together with the recomputed zones.
    merge_evolution(update_entry_of(*association, m), e);
}

// ---- Run steps -----------------------------------------------------------------------

void MergeController::merge_evolution(SMergeEvolution& p, const SMergeEvolution& n)
{
    if (!p.association)
    {
        p.association = n.association;
        p.changed = n.changed;
        set_edit(p, edit_of(n));
        return;
    }
    if (has_nonempty_side(n.changed))
    {
        // An empty pending range is replaced, not enlarged: growing an empty range at 4 to contain
        // 50 to 60 would wrongly report the text between them as changed.
        if (p.changed.nb_elem() == 0 || !has_nonempty_side(p.changed))
            p.changed = n.changed;
        else if (!p.changed.enlarge_to_containp(n.changed))
            throw ZubError(1024, "in MergeController::merge_evolution");
    }
    // Edits are composed even when no text range changed. If p turned one zone at index 2 into
    // three, and n turns those three into one, together they replace one old zone with one new
    // zone.
    set_edit(p, Seq::compose_zone_edits(edit_of(p), edit_of(n)));
}

void MergeController::run(bool, bool& again, ZubRunnableBreaker* breaker)
{
    if (!schema)
        return;
    uint32_t nb_files = 0;
    schema->get_files(nb_files);
    if (nb_files < 2)
        return;
    // Switched off so that differences arriving during the step are queued for this loop instead
    // of recursing into run. Both the normal and the exceptional exit restore the caller's value.
    const bool saved_auto_run = auto_run;
    auto_run = false;
    CZUBList<SMergeEvolution> evolutions;
    try
    {
        for (;;)
        {
            // Each round starts from the beginning, since the previous update may have added or
            // removed entries and an iterator kept across it could be stale.
            auto first = associations_to_update.Begin();
            if (first == associations_to_update.End())
                break;
            const Association* key = first.GetKey();
            SMergeEvolution e;
            update_association(key, *first, breaker, e);
            evolutions.AddTail(e);
            // Events raised meanwhile may have added entries: look the key up again.
            const auto entry = associations_to_update.Find(key);
            // The entry goes only when its zones have no pending part left. One cut short by the
            // breaker stays queued, and its remaining zones are taken up in a later round or call.
            if (entry != associations_to_update.End() &&
                (!entry->merge_association ||
                 entry->merge_association->zones.has_trivial_partitioning()))
                associations_to_update.Remove(key);
            // Asked after an association is processed, so a call with work waiting updates at
            // least one before it yields.
            if (breaker && !breaker->vrb_yield())
                break;
        }
        // Delivery waits until the loop ends, because only then is the last evolution of the batch
        // known.
        notify(evolutions);
    }
    catch (...)
    {
        auto_run = saved_auto_run;
        throw;
    }
    auto_run = saved_auto_run;
    again = associations_to_update.Count() != 0;
}

void MergeController::update_association(const Association* key, SMergeAssocToUpdate& entry,
                                         ZubRunnableBreaker* breaker, SMergeEvolution& e)
{
    Association& a = *const_cast<Association*>(key);
    SMergeAnnotatedTextAssociation& m = *entry.merge_association;
    const Seq::ZoneRange limits = get_limits(a);
    Seq::update_bounds(m.zones, limits.start, false);
    e = SMergeEvolution();
    e.association = &a;

    uint32_t nb_files = 0, nb_couples = 0;
    const uint32_t* files = schema->get_files(nb_files);
    const SCouple* couples = schema->get_couples(nb_couples);
    diff_controller->build_couples_associations_lists(a, files, nb_files, couples, nb_couples,
                                                      couples_lists);
    // Must come before compute_zones, which calls back into this computer for metadata; it would
    // otherwise still point at the association updated before.
    metadata_computer.prepare(&a, &m);
    Seq::SZoneEdit edit;
    Seq::compute_zones(m.zones, couples_lists.lists.data(), schema->couples_after_equated_only(),
                       limits, e.changed, edit, &metadata_computer, breaker);
    set_edit(e, edit);
    // A range that is empty on all sides is reduced to one without arrays, the form impose_merge
    // recognises as "no range known".
    if (!has_nonempty_side(e.changed))
        e.changed = Seq::ZoneRange();

    // The entry holds earlier splices, and this step's edit uses the zone indices they produced,
    // so the entry is the first operand. The combined result is copied back to e for the
    // receivers.
    merge_evolution(entry, e);
    e.association = entry.association;
    e.changed = entry.changed;
    set_edit(e, edit_of(entry));
    // Cleared before imposing, because imposing can raise events that accumulate in this same
    // entry; clearing it later would lose them.
    clear_evolution(entry);

    if (!is_empty_edit(e))
        impose_merge(a, m, e);
    // Splices leave the groups alone, so they are brought up to date here with the combined edit,
    // not just this step's part.
    if (agglomerator)
        Seq::agglomerate_after_edit(m.agglomerates, m.zones, *agglomerator, edit_of(e));
    e.flags = 0;
}

// ---- Imposition on dependent couples -------------------------------------------------

void MergeController::impose_on_pair(Association& a, int files_pair,
                                     const Zub::SRange2<unsigned long long>& range,
                                     CombStorage<Seq::SChange>& changes)
{
    // The edit reported by the controller is not used; subclasses can override this method to
    // receive the changes instead.
    Seq::IChangeList::SReplacement edit;
    diff_controller->impose_differentiation_master(a, files_pair, range, changes, edit);
}

void MergeController::impose_merge(Association& a, SMergeAnnotatedTextAssociation& m,
                                   const SMergeEvolution& e)
{
    uint32_t nb_couples = 0;
    const SCouple* couples = schema->get_couples(nb_couples);
    // Indices refer to the list after the edit: first_zone 3 with 2 inserted covers zones 3 and 4.
    // A pure removal covers none, yet the pair is still imposed with an empty change list, which
    // clears what stood in the range.
    const uint32_t end_zone = e.first_zone + e.zones_inserted;
    // Couples before this index feed compute_zones; those from it on receive the merged result.
    for (uint32_t c = schema->couples_after_equated_only(); c < nb_couples; ++c)
    {
        const SCouple& couple = couples[c];
        if (!a.has_applicable_side_in_pair(int(couple.first), int(couple.second)))
            continue;
        const int sx = get_file_side(int(couple.first));
        const int sy = get_file_side(int(couple.second));
        const int pair = diff_controller->find_couple_pair(couple);
        // Without both sides in the merge or a registered pair there is nowhere to impose.
        if (sx < 0 || sy < 0 || pair < 0)
            continue;
        Zub::SRange2<unsigned long long> range =
            DiffController::get_pair_range(a, int(couple.first), int(couple.second));
        // Without per-side arrays in e.changed, the pair's whole range from above stands;
        // otherwise only the changed text is imposed.
        if (e.changed.nb_elem() == m.zones.nb_files())
            range = Zub::SRange2<unsigned long long>(e.changed.start[uint32_t(sx)],
                                                     e.changed.start[uint32_t(sy)],
                                                     e.changed.end[uint32_t(sx)],
                                                     e.changed.end[uint32_t(sy)]);
        const Seq::ZoneOfInterestList::SideView xs = m.zones.side_view(uint32_t(sx));
        const Seq::ZoneOfInterestList::SideView ys = m.zones.side_view(uint32_t(sy));
        CombStorage<Seq::SChange> changes;
        for (uint32_t k = e.first_zone; k < end_zone && k < m.zones.nb_elem(); ++k)
        {
            const Seq::SZoneOfInterestSide zx = xs[k];
            const Seq::SZoneOfInterestSide zy = ys[k];
            const bool x_filled = zx.start < zx.end;
            const bool y_filled = zy.start < zy.end;
            // A zone may hold text only on other sides; for this pair it would be a change with no
            // extent, so it is left out.
            if (!x_filled && !y_filled)
                continue;
            Seq::SChange change(zx.start, zy.start, zx.end, zy.end);
            // Details are asked for only when both sides hold text. A zone at 10 to 12 in x and 20
            // to 20 in y gives the change (10, 20, 12, 20), which needs none even if it is a
            // difference.
            const bool differences = zx.metadata.differences();
            change.set_ignored(!differences);
            change.set_needs_details(differences && zx.metadata.mergeable() == 2 && x_filled &&
                                     y_filled);
            change.set_diff_algo(a.encapsulation_code);
            change.set_detail_level(1);
            if (changes.push(change) < 0)
                throw ZubError(1024, "in MergeController::impose_merge");
        }
        impose_on_pair(a, pair, range, changes);
    }
}

// ---- Notification --------------------------------------------------------------------

void MergeController::notify(CZUBList<SMergeEvolution>& evolutions)
{
    if (evolutions.is_empty())
        return;
    // Set before delivery starts, so each receiver sees the flag on the same evolution. A receiver
    // gets the whole batch, in the order it was computed, before the next receiver gets its first.
    evolutions.Last()->flags |= SMergeEvolution::last_of_batch;
    for (auto r = merge_events_receivers.Begin(); r != merge_events_receivers.End(); ++r)
        for (auto e = evolutions.Begin(); e != evolutions.End(); ++e)
            (*r)->me_merge_evolved(*e);
}

} // namespace Zub::Differentiation::DynamicText
