// The owner's editing operations of the diff controller: text splices (with the overwrite
// split), association sides set and removed with the re-attachment of the items they
// enclose, demands, removals by identifier, file texts and the automatic demands.
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/dynamic/DiffComparisonTasks.h"

#include "Zub/zublib/core/ZubError.h"

#include <cstdio>
#include <wx/log.h>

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

// The all-ones value marks an identifier, a position or a pair's automatic demand as not given.
// Range checks that compare it with a file length refuse it too, since it exceeds any real length.
constexpr ull kUnset = ~0ull;
// A side's flags that change its place in the nesting: the automatic bit, and the
// inapplicable bit (an inapplicable side holds no items, so it cannot change in place).
constexpr uint32_t structural_flags =
    STextAssociationSide::automatic_bit | STextAssociationSide::inapplicable_bit;

ull position_of(const SegmentedCoord& c)
{
    return SPositionedTextItem::absolute_position(c);
}

// Gives null for a null item as well as for one of another class, so callers can chain a test and
// a use in one condition. The class test is wxWidgets' runtime one, which also accepts classes
// derived from T.
template <class T, class U>
T* as_kind(U* item)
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
    // The iterator carries no segment when the lookup finds nothing at or after the key. It is
    // turned into a plain end so that callers have one value to test.
    if (!i.segment())
        return segmentation.end();
    // With coordinates at 3, 5, 5, 5 and 9 and `at` 5, the lookup may land on the second or third
    // 5. The walk steps back while the previous position is still 5 and stops on seeing the 3,
    // which leaves the first 5.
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

// Pointer form of first_place_at, with null in place of the end. Callers keep the address of the
// coordinate, which goes on designating the same item when positions shift.
const SegmentedCoord* first_at_or_after(const Segmentation& segmentation, long long at)
{
    const Segmentation::iterator i = first_place_at(segmentation, at);
    return i != segmentation.end() ? &*i : nullptr;
}

// A marker designates a coordinate registered in this segmentation.
bool marker_in(const Segmentation& segmentation, DiffController::Marker marker)
{
    // False for a marker that designates no coordinate, for a coordinate not registered and for
    // one registered in another file's segmentation.
    const SegmentedCoord* c = DiffController::marker_coordinate(marker);
    return c && c->is_registered() && c->segment().get() &&
           c->segment()->segmentation() == &segmentation;
}

// A before-marker must designate a coordinate of this file in front of which a coordinate
// at `at` keeps the order of positions.
void check_before_marker(const Segmentation& segmentation, DiffController::Marker marker, ull at,
                         const char* message)
{
    if (!marker_in(segmentation, marker))
        throw ZubError(1003, message);
    const SegmentedCoord& c = *DiffController::marker_coordinate(marker);
    Segmentation::iterator i = DiffController::coordinate_iterator(c);
    // The marker's coordinate must lie at or after `at`, and its predecessor at or before it. With
    // coordinates at 4 and 10, a marker on the 10 accepts 4 to 10; a position of 3 is refused
    // because the 4 would then come out of order. The decrement is skipped at the first
    // coordinate, which has no predecessor.
    const bool after_previous = i == segmentation.begin() || position_of(*--i) <= at;
    if (position_of(c) < at || !after_previous)
        throw ZubError(1003, message);
}

// A null array and an entry that designates no coordinate both count as not given, so callers may
// pass null, one marker or two without separate cases.
bool given(const DiffController::Marker* markers, int k)
{
    return markers && DiffController::marker_coordinate(markers[k]) != nullptr;
}

// The side's placement as a comparison sees it: a side not applicable is [0, 0].
void placement(const AssociationSide& side, ull& start, ull& end)
{
    // Because of this, a side that is not applicable compares equal to a request for [0, 0]
    // whatever its stored coordinates are.
    start = end = 0;
    if (!side.is_applicable())
        return;
    start = position_of(side.start);
    end = position_of(side.end);
}

// The coordinate registered right after c (null after the last one).
const SegmentedCoord* next_coordinate(const Segmentation& segmentation, const SegmentedCoord& c)
{
    // The coordinate c must be registered, since the walk starts from its own place in the
    // segmentation. For an empty side the coordinate after the start can be the side's own end.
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
    // For an end the new side must be given and its start already registered. For a start or a
    // link the walk begins behind the container's start, and with no container it begins at the
    // first coordinate at `at`.
    const SegmentedCoord* after = is_end ? &side->start : container ? &container->start : nullptr;
    // Matters when the range begins exactly at `at`. A new empty side [5, 5] has its start at 5
    // already, and looking from the first coordinate at 5 could place the end in front of it.
    if (after && after->is_registered() && position_of(*after) == at)
        i = ++DiffController::coordinate_iterator(*after);
    for (; i != segmentation.end() && position_of(*i) == at; ++i)
    {
        const SCoord& x = i->coordinate();
        SPositionedTextItem* owner = x.owner();
        // Coordinates without an owner are no part of the nesting and say nothing about the level
        // reached.
        if (!owner)
            continue;
        // The container's start was passed above if it was at this position, so a coordinate owned
        // by the container here is its end. Anything new inside the container has to come before
        // it.
        if (container && owner == container)
            return i;
        // Another applicable side closing here is skipped, so that it stays closed before the new
        // coordinate. Stopping in front of its end would put the new coordinate inside that side.
        if (as_kind<AssociationSide>(owner) && owner->is_applicable() && x.is_end())
            continue;
        // An item directly in the container is at the right level. Items whose container is some
        // other side are passed over.
        if (owner->get_container_side(x, file) == container)
            return i;
    }
    // Nothing at this position fitted, so the iterator stands on the first coordinate beyond `at`,
    // or on the end. Inserting in front of it puts the new coordinate last among those at `at`.
    return i;
}

// a is c or ordered before it.
bool coordinate_order_before(const SegmentedCoord& a, const SegmentedCoord& c)
{
    return SPositionedTextItem::BreakpointsCoordComparator()(&a, &c) <= 0;
}

// Descriptors come with either kind of coordinate: a registered one takes its place from the
// segmentation, while a free one carries its offset itself. A free one left unset yields kUnset,
// which the callers check for.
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

// An unknown file and a file without text both have length 0 here instead of raising an error, so
// callers that must refuse a bad number check it separately.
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
    // File numbers are indexes into `files`, so setting the text of file 2 in an empty controller
    // also creates records 0 and 1, both without text.
    while (files.nb_elem() <= file)
    {
        const int index = add_file_record();
        set_up_file(files[uint32_t(index)], index);
    }
    SFileInformation& info = files[file];
    // The sentinel must be registered before the root side is made, because both ends of the root
    // are placed in front of it.
    if (!info.end_sentinel.is_registered())
        info.segmentation.register_position(&info.end_sentinel);
    const bool had_text = bool(info.text);
    // The text is stored before the root side is created: set_association_side refuses an end
    // beyond file_length, which reads this member and would give 0 without it.
    info.text = text;
    if (!text)
        return;
    // The root association is set up when the file goes from no text to a text. Replacing one text
    // by another moves no coordinate here; positions follow the text through splices.
    if (!had_text)
    {
        STextAssociationSide root;
        root.identifier = root_association_identifier;
        root.start.set_position(SCoord(nullptr, 0, 0));
        root.end.set_position(SCoord(nullptr, 0, text->get_length()));
        // The sentinel is the before-marker of both ends, which keeps it behind the root's end.
        // The start is registered first and the end is then put between it and the sentinel.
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
    // Everything is checked before the first change. For a length of 10, a start of 8 and an old
    // length of 5, the test compares 5 with 10 - 8 = 2 and refuses, without ever forming 8 + 5.
    if (r.start < 0)
        throw ZubError(1003, "trying to splice before begin of file");
    if (r.old_length < 0 || r.new_length < 0 || r.start > length ||
        r.old_length > length - r.start)
        throw ZubError(1003, "trying to splice after end of file");

    SFileInformation& info = files[file];
    // In overwrite mode the common length is replaced in place, so coordinates inside it keep
    // their positions instead of collapsing. Replacing 3 characters at 10 by 5 becomes an in-place
    // edit of [10, 13) and then an insertion of 2 at 13. One length of the remainder is always 0,
    // so the second call cannot split again.
    if (info.overwrite && r.old_length != 0 && r.new_length != 0)
    {
        const long long m = r.old_length < r.new_length ? r.old_length : r.new_length;
        splice_in_place(file, SRange1<ull>(ull(r.start), ull(r.start + m)));
        splice(file, TextReplacement{r.start + m, r.old_length - m, r.new_length - m});
        return;
    }
    // The counter falls by the net growth of the text: replacing 3 characters by 5 lowers it by 2,
    // and deleting 4 raises it by 4. An in-place part has no net growth and so needs no entry.
    info.splice_counter -= r.new_length - r.old_length;
    splice_and_deliver(file, r, false);
}

// Marks a stretch of text as rewritten with the same length. No coordinate moves, but the excerpts
// over the range are updated and its demands looked at again, as for any other edit.
void DiffController::splice_in_place(unsigned file, const SRange1<ull>& range)
{
    check_file_index(file);
    const SAnnotatedTextAssociation* root = get_association(root_association_identifier, int(file));
    const ull length = root ? position_of(root->side(int(file))->end) : file_length(file);
    if (range.start > range.end || range.end > length)
        throw ZubError(1003, "trying to splice after end of file");
    // An empty range does nothing, but it is tested after the bounds, so an empty range beyond the
    // text is still an error.
    if (range.start == range.end)
        return;
    const long long n = (long long)(range.end - range.start);
    splice_and_deliver(file, TextReplacement{(long long)range.start, n, n}, true);
}

// The common tail of both kinds of splice. Coordinates and excerpts are brought up to date first,
// then demands are reactivated, and the collected events go out last, when the new positions are
// in place.
void DiffController::splice_and_deliver(unsigned file, const TextReplacement& r, bool applied)
{
    CombStorage<SNewDifferencesEvent> events;
    splice_text_replacement(file, r, applied, events);
    ApplicabilityChanges changes;
    // The range is in positions after the edit. Replacing 6 characters at 5 by 4 gives [5, 9], and
    // a pure deletion gives the empty range at its start.
    add_applicability_range(changes, int(file), ull(r.start), ull(r.start + r.new_length));
    reactivate_demands_for_applicability_changes(changes);
    dump_file(file, nullptr);
    file_changed(int(file));
    dispatch_new_differences(events);
}

void DiffController::file_changed(int) {}

// The excerpts of the touched associations are updated while the coordinates still have their
// positions from before the edit; the coordinates move afterwards. Swapping these steps would make
// the comparisons with r.start and removed_end below mix old and new positions.
void DiffController::splice_text_replacement(unsigned file, const TextReplacement& r,
                                             bool in_place,
                                             CombStorage<SNewDifferencesEvent>& events)
{
    SFileInformation& info = files[file];
    Segmentation& segmentation = info.segmentation;
    const long long removed_end = r.start + r.old_length;

    SSplice splice;
    splice.replacement = r;
    // The anchor is the first coordinate that will stand behind the inserted text. It is chosen
    // before the contraction, since afterwards coordinates from inside the removed text share its
    // position and could not be told from it by position. Null when nothing follows.
    splice.anchor = first_at_or_after(segmentation, removed_end);
    splice.applied = in_place;
    // The root side keeps spanning the whole text: an insertion at 0 goes inside it.
    if (const SAnnotatedTextAssociation* root =
            get_association(root_association_identifier, int(file)))
    {
        const SegmentedCoord& root_start = root->side(int(file))->start;
        // A removed end of 0 means an insertion at 0. If the anchor were the root's start or
        // something before it, inserting 3 characters would shift the root to begin at 3. Taking
        // the coordinate after the root's start leaves that start at 0.
        if (removed_end == 0 && splice.anchor && position_of(root_start) == 0 &&
            coordinate_order_before(*splice.anchor, root_start))
            splice.anchor = next_coordinate(segmentation, root_start);
    }

    // The touched associations: those of the items over the removed range, else the one
    // around the edit, each with its enclosing ones.
    AssociationsById touched(nullptr, 80, 4);
    // The map answers whether an association was entered already, while this vector keeps the
    // order in which they were found, an inner one before the associations that enclose it.
    std::vector<SAnnotatedTextAssociation*> order;
    auto enter = [&](SAnnotatedTextAssociation* a)
    {
        for (; a; a = a->side(int(file)) ? a->side(int(file))->start_container : nullptr)
        {
            bool found = false;
            auto slot = touched.FindAlways(a->identifier, &found);
            // An association already present was entered together with its enclosing ones, so the
            // climb can stop. This keeps many items in one association from repeating the same
            // walk to the root.
            if (found)
                return;
            *slot = a;
            order.push_back(a);
        }
    };
    // Both limits count: items exactly at the start or at the end of the removed range are touched
    // too. For an insertion at 5 these are the items at position 5.
    if (const SegmentedCoord* c = first_at_or_after(segmentation, r.start))
        for (Segmentation::iterator i = coordinate_iterator(*c);
             i != segmentation.end() && (long long)position_of(*i) <= removed_end; ++i)
        {
            const SCoord& x = i->coordinate();
            SPositionedTextItem* owner = x.owner();
            // Coordinates without an owner and items that are not applicable hold no changes that
            // the edit could affect.
            if (!owner || !owner->is_applicable())
                continue;
            if (as_kind<AssociationSide>(owner))
                enter(get_association(owner->identifier));
            else if (as_kind<Link>(owner))
                enter(as_kind<Association>(owner->get_container(x, int(file))));
        }
    // An edit away from any side or link still lies in some association. The anchor's enclosing
    // one is taken, or the root when there is no anchor or nothing encloses it.
    if (order.empty())
    {
        SAnnotatedTextAssociation* around =
            splice.anchor ? get_enclosing_association(file, untagged_marker(splice.anchor))
                          : nullptr;
        enter(around ? around : get_association(root_association_identifier, int(file)));
    }
    // The spliced excerpts must hold their changes at the sides' current starts; the others
    // are re-based when next read (re-basing every association at every keystroke would
    // make typing cost the number of associations).
    const std::vector<int> pairs = pairs_of_file(int(file));
    for (SAnnotatedTextAssociation* a : order)
    {
        for (int p : pairs)
        {
            // The call is made for its effect on the stored excerpt, and its result is not used.
            // It has to come before splice_association, whose replacement is in current positions.
            const SFilesPair& pair = files_pairs[uint32_t(p)];
            if (size_t(p) < a->built_in_excerpts.size() && a->built_in_excerpts[size_t(p)] &&
                a->has_applicable_side_in_pair(pair.first_file, pair.second_file))
                get_pair_changes(*a, p);
        }
        // A side whose end lies in the removed text loses the removed part up to its end
        // only; the inserted text goes behind it.
        const SAnnotatedTextAssociationSide* side = a->side(int(file));
        const long long end = side ? (long long)position_of(side->end) : 0;
        // For a side [2, 8] and a replacement of 6 characters at 5 by 4, the removed text ends at
        // 11, beyond the side. The side is given the removal of 3 characters at 5 with nothing
        // inserted, and the 4 new ones land behind its end. An in-place edit keeps the side's end
        // where it is and needs no clipping.
        if (side && side->is_applicable() && !in_place && r.start < end && end < removed_end &&
            (long long)position_of(side->start) <= r.start)
        {
            SSplice clipped;
            clipped.replacement = TextReplacement{r.start, end - r.start, 0};
            clipped.anchor = first_at_or_after(segmentation, end);
            splice_association(int(file), clipped, *a, events);
            continue;
        }
        splice_association(int(file), splice, *a, events);
    }

    if (!in_place)
    {
        // Removed text collapses onto its start; the anchor and what follows it move behind
        // the inserted text.
        segmentation.move_and_contract(Traits::key(removed_end), Traits::key(-r.old_length),
                                       false);
        // Continuing with 6 characters at 5 replaced by 4: a coordinate at 8 collapses to 5 and
        // stays, while the anchor at 11 first goes to 5 and then to 9, which is 11 - 6 + 4. Moving
        // from the anchor itself, and not from position 5, is what keeps the two apart.
        if (splice.anchor)
            segmentation.move(coordinate_iterator(*splice.anchor), Traits::key(r.new_length));
    }
    // The lengths are recorded even for an in-place edit, where they are equal.
    record_action(info, SAction{r.start, r.old_length, r.new_length});
    // The check walks every coordinate of the file: only while the controller is traced.
    if (wxLog::IsAllowedTraceMask(trace_mask))
        check_positioned_items(info, int(file), *this, nullptr);
}

// Demands are reactivated before the events go out, the same order as after a splice.
void DiffController::deliver_edit(const ApplicabilityChanges& changes,
                                  CombStorage<SNewDifferencesEvent>& events)
{
    reactivate_demands_for_applicability_changes(changes);
    dispatch_new_differences(events);
}

// ---- Association sides -----------------------------------------------------------------

DiffController::SAnnotatedTextAssociation*
DiffController::find_container_for_range(unsigned file, ull start, ull end, const Marker* markers,
                                         SAnnotatedTextAssociation** enclosing) const
{
    // The two ends are looked up separately because markers can place them in different
    // associations. Both results go to `enclosing` even when the return value is null, so a caller
    // can keep them while treating the side as having no container.
    SAnnotatedTextAssociation* found[2] = {nullptr, nullptr};
    if (end <= file_length(file))
    {
        // A single marker serves both ends. With no marker the position alone decides, and both
        // ends get the same association.
        if (given(markers, 0) || given(markers, 1))
            for (int k = 0; k < 2; ++k)
                found[k] = get_enclosing_association(file, given(markers, k) ? markers[k]
                                                                             : markers[1 - k]);
        else
            found[0] = found[1] = innermost_around(file, start, end);
    }
    if (enclosing)
    {
        enclosing[0] = found[0];
        enclosing[1] = found[1];
    }
    return found[0] && found[1] ? found[0] : nullptr;
}

DiffController::SAnnotatedTextAssociation*
DiffController::innermost_around(unsigned file, ull start, ull end) const
{
    const Segmentation& segmentation = files[file].segmentation;
    SAnnotatedTextAssociation* candidate = nullptr;
    // The nearest applicable side boundary at or after the range's end tells the level there: an
    // end means that side is still open, a start means its container is. With A [0, 20] holding B
    // [5, 10], the range [6, 10] meets B's end and yields B, and [6, 12] meets A's end and yields
    // A.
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
    // The climb goes outwards until a side holds the whole range, limits included. The count
    // bounds it, so a chain of containers that loops back on itself cannot hang the caller.
    for (uint32_t guard = 0; candidate && guard < (1u << 16); ++guard)
    {
        const SAnnotatedTextAssociationSide* side = candidate->side(int(file));
        if (!side || !side->is_applicable())
            break;
        if (position_of(side->start) <= start && end <= position_of(side->end))
            return candidate;
        candidate = side->start_container;
    }
    // The fallback when no side around the range holds it. It can still be null if the file has no
    // root association yet.
    return get_association(root_association_identifier, int(file));
}

// Gives `container` to the items directly between two registered coordinates, without going into
// sides nested there. create_side uses it to hand items to a new side, remove_side to hand them
// back to the enclosing one.
void DiffController::reattach_items(unsigned file, const SegmentedCoord& from,
                                    const SegmentedCoord& to, SAnnotatedTextAssociation* container,
                                    ApplicabilityChanges& changes)
{
    const Segmentation& segmentation = files[file].segmentation;
    const ull end = position_of(to);
    Segmentation::iterator i = coordinate_iterator(from);
    // Bounded by the range's end too: a side crossing the range must not carry the walk
    // past it.
    for (++i; i != segmentation.end() && &*i != &to && position_of(*i) <= end; ++i)
    {
        const SCoord& x = i->coordinate();
        SPositionedTextItem* owner = x.owner();
        if (auto* link = as_kind<Link>(owner))
        {
            if (owner->get_container(x, int(file)) == container)
                continue;
            // The link leaves its old association before its container changes, because
            // detach_link finds that association through the container. attach_link then judges
            // the link anew and may leave it inapplicable in the new place.
            detach_link(*link, &changes);
            set_enclosing_association(int(file), *i, container, false);
            attach_link(*link);
            continue;
        }
        auto* side = as_kind<AssociationSide>(owner);
        if (!side)
            continue;
        set_enclosing_association(int(file), *i, container, false);
        // The walk jumps to the nested side's end, and the loop's increment then goes on behind
        // it. The end needs its container set here because the jump would otherwise pass over it.
        // A side that is not applicable is not jumped: its two coordinates are met one after the
        // other.
        if (!x.is_end() && side->is_applicable() && side->end.is_registered() &&
            position_of(side->end) <= end)
        {
            // The items inside a nested side keep their own container.
            i = coordinate_iterator(side->end);
            set_enclosing_association(int(file), *i, container, false);
        }
    }
    // The whole range is reported, even when no item in it changed container, because its text now
    // belongs to another association.
    add_applicability_range(changes, int(file), position_of(from), end);
}

// Returns whether the new side is applicable; callers build excerpts just in that case. The side
// is stored and registered either way, so one that found no container still exists with its
// positions.
bool DiffController::create_side(unsigned file, SAnnotatedTextAssociation& a,
                                 const STextAssociationSide& d, const Marker* markers,
                                 ApplicabilityChanges& changes,
                                 CombStorage<SNewDifferencesEvent>&)
{
    Segmentation& segmentation = files[file].segmentation;
    const ull start = side_position(d.start), end = side_position(d.end);
    SAnnotatedTextAssociation* containers[2] = {nullptr, nullptr};
    bool found = false;
    // The root is the outermost side, so looking for a container would be pointless. Its range
    // just has to fit the text.
    if (a.identifier == root_association_identifier)
        found = end <= file_length(file); // the root side has no container
    else
        found = find_container_for_range(file, start, end, markers, containers) != nullptr;

    auto side = std::make_unique<SAnnotatedTextAssociationSide>();
    side->identifier = a.identifier;
    side->values[0] = d.values[0];
    side->values[1] = d.values[1];
    side->values[2] = d.values[2];
    side->flags = d.flags;
    // The coordinates point back to their side by address. The side is held by a unique_ptr, so
    // that address stays the same when ownership passes to the association below.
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
    // The start is registered before the end because nesting_place looks for the end's place from
    // behind the registered start.
    for (int k = 0; k < 2; ++k)
    {
        SegmentedCoord& c = k == 0 ? raw->start : raw->end;
        const Segmentation::iterator hint =
            given(markers, k) ? coordinate_iterator(*marker_coordinate(markers[k]))
                              : nesting_place(segmentation, int(file), k == 1,
                                              k == 0 ? start : end, container, raw);
        // An unusable hint, either without a segment or at the end, is not passed on, and the
        // coordinate is then registered by its own order.
        if (hint.segment() && hint != segmentation.end())
            segmentation.register_position(&c, &hint);
        else
            segmentation.register_position(&c);
    }
    // Items are taken over once both coordinates are registered, since the walk runs between them.
    // A side that is not applicable takes none.
    if (raw->is_applicable())
        reattach_items(file, raw->start, raw->end, &a, changes);
    return raw->is_applicable();
}

void DiffController::delete_association(SAnnotatedTextAssociation& a)
{
    // The identifier is read first: the association is the value of its list node, so it must not
    // be used once that node is removed.
    identified_items.Remove(a.identifier);
    if (a.node && &a.node->value == &a)
    {
        associations.remove_node(a.node);
        return;
    }
    // Used when the stored node does not lead back to this association. The list is then searched
    // by address.
    for (auto i = associations.Begin(); i != associations.End(); ++i)
        if (&*i == &a)
        {
            associations.remove_node(i.node());
            return;
        }
}

// Returns true when the association itself was deleted, after which `a` must not be used. With
// delete_if_empty false an association may be left without sides, which set_association_side
// relies on when it replaces its last one.
bool DiffController::remove_side(unsigned file, SAnnotatedTextAssociation& a, bool delete_if_empty,
                                 ApplicabilityChanges& changes,
                                 CombStorage<SNewDifferencesEvent>& events)
{
    if (SAnnotatedTextAssociationSide* side = a.side(int(file)))
    {
        if (side->is_applicable())
        {
            // The container and positions are copied because they are needed for the container's
            // changes after the items have moved. The side itself stays registered until those
            // steps are done.
            SAnnotatedTextAssociation* container = side->start_container;
            const ull start = position_of(side->start), end = position_of(side->end);
            for (int p : pairs_of_file(int(file)))
            {
                const SFilesPair& pair = files_pairs[uint32_t(p)];
                // Excerpts are set up again where the pair has an applicable side on both files;
                // without one of them there is no comparison to redo.
                if (size_t(p) < a.built_in_excerpts.size() && a.built_in_excerpts[size_t(p)] &&
                    a.has_applicable_side(pair.first_file) &&
                    a.has_applicable_side(pair.second_file))
                    set_up_pair_excerpts(a, p, pair.dependent_index, events);
            }
            // The items move to the enclosing association before the side goes, as the walk needs
            // both of its coordinates still registered.
            reattach_items(file, side->start, side->end, container, changes);
            cancel_comparisons_at_removed_coordinate(int(file), &side->start);
            cancel_comparisons_at_removed_coordinate(int(file), &side->end);
            // The text of the removed side falls back to its container. It is reported as a
            // replacement of equal length, so [5, 9] becomes 4 characters for 4 at 5, and no
            // position shifts.
            if (container)
                merge_side_changes(*container, int(file),
                                   TextReplacement{(long long)start, (long long)(end - start),
                                                   (long long)(end - start)},
                                   events, false);
        }
        Segmentation& segmentation = files[file].segmentation;
        // The segmentation refers to the coordinates inside the side, so they are unregistered
        // before the side is destroyed.
        segmentation.unregister_position(&side->start);
        segmentation.unregister_position(&side->end);
        a.delete_side(int(file));
    }
    // This is reached even if the file had no side, which is how remove_object gets rid of an
    // association that has none at all.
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
    // The checks come before the first change to a side, so a refused call leaves the present
    // sides as they were. What follows takes one of three ways: return when nothing differs,
    // change values and flags in place, or remove the old side and build a new one.
    check_file_index(file);
    const Segmentation& segmentation = files[file].segmentation;
    const ull start = side_position(d.start), end = side_position(d.end);
    if (start == kUnset || end == kUnset)
        throw ZubError(1003);
    // When both markers are given they must belong to this file before they can be compared with
    // each other. A single marker is checked further down together with its position.
    if (given(markers, 0) && given(markers, 1) &&
        (!marker_in(segmentation, markers[0]) || !marker_in(segmentation, markers[1])))
        throw ZubError(1003, "bad 'before' marker in set_association_side");
    if (given(markers, 0) && given(markers, 1) &&
        SPositionedTextItem::BreakpointsCoordComparator()(marker_coordinate(markers[0]),
                                                          marker_coordinate(markers[1])) > 0)
        throw ZubError(1003, "before out of order in set_association_side");
    if (start > end || end > file_length(file))
        throw ZubError(1003);
    for (int k = 0; k < 2; ++k)
        if (given(markers, k))
            check_before_marker(segmentation, markers[k], k == 0 ? start : end,
                                "bad 'before' marker in set_association_side");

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
        // A side's present markers are the coordinates right after its start and its end, the ones
        // that it would have to be inserted in front of to get the same place.
        const Marker current[2] = {untagged_marker(next_coordinate(segmentation, existing->start)),
                                   untagged_marker(next_coordinate(segmentation, existing->end))};
        ull old_start = 0, old_end = 0;
        placement(*existing, old_start, old_end);
        // For an existing inapplicable side the old range counts as [0, 0], so asking for any
        // other range is a move.
        const bool moved = old_start != start || old_end != end;
        if (markers)
        {
            wanted[0] = markers[0];
            wanted[1] = markers[1];
        }
        // Markers are compared by the coordinate they designate, so a difference in tag alone does
        // not matter. An array whose entries designate nothing differs from markers that do and
        // forces a rebuild; passing a null array keeps the place.
        const bool markers_differ =
            markers && (marker_coordinate(markers[0]) != marker_coordinate(current[0]) ||
                        marker_coordinate(markers[1]) != marker_coordinate(current[1]));
        structural = moved || markers_differ ||
                     ((existing->flags ^ d.flags) & structural_flags) != 0;
        if (!structural)
        {
            const bool same = existing->values[0] == d.values[0] &&
                              existing->values[1] == d.values[1] &&
                              existing->values[2] == d.values[2] && existing->flags == d.flags;
            // Setting a side to what it already is ends here, with no notification and no events.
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
        // The structural bits are equal on this path, as a difference would have forced a rebuild.
        // The other flags come from the request.
        existing->flags = (existing->flags & structural_flags) | (d.flags & ~structural_flags);
    }
    else
    {
        if (existing)
        {
            // The old side's coordinates are about to be destroyed, so a marker on one of them
            // would dangle. It is dropped and the place is then found from the other marker or
            // from the position.
            for (Marker& m : wanted)
                if (marker_coordinate(m) == &existing->start ||
                    marker_coordinate(m) == &existing->end)
                    m = null_marker;
            // The association is kept even if this was its last side, since the new side is
            // created in the same object.
            remove_side(file, *a, false, changes, events);
        }
        if (!a)
            a = create_association(identifier);
        // With neither marker left, null is passed so that the container is looked up by position.
        const Marker* use = given(wanted, 0) || given(wanted, 1) ? wanted : nullptr;
        // A side that is not applicable is stored without excerpts and leaves its container's
        // changes alone. Otherwise the pairs with applicable sides on both files get their
        // excerpts, and the container sees the range as replaced by the same length.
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
    // A new association is announced before the altered side, so receivers hear of the object
    // first. The altered notice goes out for in-place changes too, and the differences follow
    // last.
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
    // A demand may end one past the text: for 10 characters the end can be 11. An unset position
    // fails here as well, because kUnset is either a start above the end or an end beyond the
    // limit.
    if (start > end || end > file_length(unsigned(d.file)) + 1)
        throw ZubError(1003, "range of demand out of file");
    const Segmentation& segmentation = files[uint32_t(d.file)].segmentation;
    // Values below 4 are not looked up as coordinates here. When the demand is added, an entry
    // that designates no coordinate counts as no marker.
    for (int k = 0; k < 2; ++k)
        if (markers && markers[k] >= 4 && !marker_in(segmentation, markers[k]))
            throw ZubError(1003, "bad 'before' marker in set_demand");

    unsigned long long identifier = d.identifier;
    if (identifier == kUnset)
        identifier = allocate_identifier();
    SIdentifiedTextItem* item = find_identified_item(identifier);
    if (item && !item->IsKindOf(wxCLASSINFO(SAnnotatedDemandForDifferences)))
        throw ZubError(1003, "reusing object key for object of different type!");
    // An existing demand with the same pair, file and range is left in place. Otherwise it is
    // removed and a new one made under the same identifier.
    if (auto* existing = static_cast<SAnnotatedDemandForDifferences*>(item))
    {
        if (existing->files_pair == int(files_pair) && existing->file == d.file &&
            position_of(existing->start) == start && position_of(existing->end) == end)
            return identifier;
        // Passing file 0 keeps remove_object from announcing a removal, which it does for -1. For
        // a demand the number has no other effect.
        remove_object(identifier, nullptr, 0);
    }
    SDemandForDifferences model;
    model.priority = d.priority;
    model.file = d.file;
    // The model's coordinates have no owner and carry plain offsets read earlier, so they do not
    // depend on the demand just removed.
    model.start.set_position(SCoord(nullptr, 0, start));
    model.end.set_position(SCoord(nullptr, 0, end));
    // Ties at the hinted coordinates' positions go in front of them.
    add_demand(int(files_pair), identifier, model,
               given(markers, 0) ? marker_coordinate(markers[0]) : nullptr,
               given(markers, 1) ? marker_coordinate(markers[1]) : nullptr);
    return identifier;
}

// The demand covers the whole first file of the pair, at a priority of -1000. For a text of 10
// characters its range is [0, 11], the furthest that set_demand accepts.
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
    // Placing the demand's end in front of the sentinel keeps the sentinel last. While the
    // sentinel is not registered it cannot serve as a marker, and no markers are passed.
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
    // The demand may have been removed by its identifier in the meantime, and remove_object throws
    // for an unknown one, so its existence is checked first.
    if (pair.automatic_demand != kUnset && find_identified_item(pair.automatic_demand))
        remove_object(pair.automatic_demand, nullptr);
    files_pairs[files_pair].automatic_demand = kUnset;
}

// Brings the pairs in use in line with no_automatic_demands. A pair already in the wanted state is
// left alone, so repeated calls change nothing more.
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

// ---- Links -----------------------------------------------------------------------------

void DiffController::check_link_markers(unsigned files_pair, const SSynchronizationLink& d,
                                        const Marker* markers, SLinkPlacement& out) const
{
    // The pair must be valid, which the callers check. The work goes in two steps: find the
    // association enclosing the position on each file, then find the coordinate to insert in front
    // of at that level.
    const SFilesPair& pair = files_pairs[files_pair];
    const unsigned f[2] = {unsigned(pair.first_file), unsigned(pair.second_file)};
    const ull x[2] = {side_position(d.first_side), side_position(d.second_side)};
    out = SLinkPlacement();
    // The association of file k's position x, and whether its side on the other file holds
    // that file's position.
    auto holds = [&](const SAnnotatedTextAssociation* a, int k) {
        const SAnnotatedTextAssociationSide* side = a ? a->side(int(f[k])) : nullptr;
        return side && side->is_applicable() && position_of(side->start) <= x[k] &&
               x[k] <= position_of(side->end);
    };
    if (given(markers, 0) || given(markers, 1))
    {
        for (int k = 0; k < 2; ++k)
            if (given(markers, k))
                out.enclosing[k] = get_enclosing_association(f[k], markers[k]);
        // Markers were given but none leads to an association, so there is nothing to derive the
        // missing one from.
        if (!out.enclosing[0] && !out.enclosing[1])
            throw ZubError(1003, "bad 'before' markers, out of full association");
        // The side without a result takes the other's association if that one also covers this
        // position. Otherwise it falls back to the root, and the link may then span two
        // associations.
        for (int k = 0; k < 2; ++k)
            if (!out.enclosing[k])
                out.enclosing[k] = holds(out.enclosing[1 - k], k)
                                       ? out.enclosing[1 - k]
                                       : get_association(root_association_identifier, int(f[k]));
    }
    else
    {
        // The associations enclosing the coordinates at or after x and x + 1 on each file.
        SAnnotatedTextAssociation* here[2] = {nullptr, nullptr};
        SAnnotatedTextAssociation* next[2] = {nullptr, nullptr};
        for (int k = 0; k < 2; ++k)
        {
            const Segmentation& segmentation = files[f[k]].segmentation;
            here[k] = get_enclosing_association(
                f[k], untagged_marker(first_at_or_after(segmentation, (long long)x[k])));
            next[k] = get_enclosing_association(
                f[k], untagged_marker(first_at_or_after(segmentation, (long long)x[k] + 1)));
        }
        bool shared = false;
        // The same association at x and at x + 1 means no boundary changes the level there. If A
        // is [0, 10] on the first file and [3, 9] on the second, positions 5 and 7 give A for
        // both, since 7 lies in [3, 9]. The first file's association is tried before the second's.
        for (int k = 0; k < 2 && !shared; ++k)
            if (here[k] && here[k] == next[k] && holds(here[k], 1 - k))
            {
                out.enclosing[0] = out.enclosing[1] = here[k];
                shared = true;
            }
        for (int k = 0; k < 2 && !shared; ++k)
        {
            // With a boundary at x, or an association that does not cover the other position, each
            // file takes what is common to the associations on both sides of x, or the root.
            out.enclosing[k] = here[k] && next[k]
                                   ? static_cast<SAnnotatedTextAssociation*>(
                                         find_common_association(here[k], next[k]))
                                   : nullptr;
            if (!out.enclosing[k])
                out.enclosing[k] = get_association(root_association_identifier, int(f[k]));
        }
    }
    for (int k = 0; k < 2; ++k)
    {
        out.markers[k] = markers ? markers[k] : null_marker;
        if (is_tagged(out.markers[k]))
            continue;
        // Untagged or none: at the enclosing association's own level at x.
        const Segmentation& segmentation = files[f[k]].segmentation;
        const SAnnotatedTextAssociationSide* container =
            out.enclosing[k] ? out.enclosing[k]->side(int(f[k])) : nullptr;
        const Segmentation::iterator at =
            nesting_place(segmentation, int(f[k]), false, x[k], container, nullptr);
        out.markers[k] = at != segmentation.end() ? untagged_marker(&*at) : null_marker;
        // The chosen coordinate can lie in another association than the one assumed, so the
        // enclosing one is read again from the marker. Container and insertion place then agree
        // when the link is registered.
        if (out.markers[k] != null_marker)
            out.enclosing[k] = get_enclosing_association(f[k], out.markers[k]);
    }
    // Resolved means an association was found on both files, not that it is the same one;
    // attach_link tests that.
    out.resolved = out.enclosing[0] && out.enclosing[1];
}

DiffController::Marker
DiffController::find_link_insertion_markers(unsigned file, unsigned files_pair,
                                            const unsigned long long positions[2],
                                            SAnnotatedTextAssociation** enclosing) const
{
    // Asks where a link would go without creating it. Both positions are needed even though one
    // file's answer is returned, because the association chosen on one file depends on the
    // position in the other.
    if (files_pair >= files_pairs.nb_elem() || files_pairs[files_pair].is_free)
        throw ZubError(1003, "bad files pair in find_link_insertion_markers");
    const SFilesPair& pair = files_pairs[files_pair];
    if (int(file) != pair.first_file && int(file) != pair.second_file)
        throw ZubError(1003, "file out of its files pair in find_link_insertion_markers");
    SSynchronizationLink probe;
    probe.first_side.set_position(SCoord(nullptr, 0, positions[0]));
    probe.second_side.set_position(SCoord(nullptr, 0, positions[1]));
    SLinkPlacement placement;
    check_link_markers(files_pair, probe, nullptr, placement);
    const int k = int(file) == pair.first_file ? 0 : 1;
    if (enclosing)
        *enclosing = placement.enclosing[k];
    return placement.markers[k];
}

void DiffController::detach_link(SAnnotatedSynchronizationLink& link,
                                 ApplicabilityChanges* changes)
{
    SAnnotatedTextAssociation* a = link.first_container;
    auto* node = a ? a->links.find_node(&link) : nullptr;
    // Links that are not applicable are never put in an association's list, so for them there is
    // nothing to undo.
    if (!node)
        return;
    const int p = link.files_pair();
    // The statuses of the excerpt are renumbered: comparisons over it are stopped.
    cancel_providers([&](const ComparisonTasksProvider& provider) {
        return provider.scope.association == a && int(provider.scope.pair & 0xFFFF) == p;
    });
    // The excerpt is updated while the link is still in the list, and the index returned locates
    // the place whose applicability changed.
    const uint32_t k =
        note_inapplicable_link(*a, link, files_pairs[uint32_t(p)].dependent_index);
    a->links.remove_node(node);
    if (changes)
        record_applicability_change_range(p, *a, k, *changes);
}

void DiffController::attach_link(SAnnotatedSynchronizationLink& link)
{
    constexpr uint32_t unresolved = 1, differing = 2, before_range = 4, after_range = 8;
    SAnnotatedTextAssociation* a = link.first_container;
    // These three bits depend on the containers and on the neighbouring links, so they are worked
    // out afresh each time the link is attached.
    link.word &= ~(differing | before_range | after_range);
    if (link.first_container != link.second_container)
        link.word |= differing;
    const int p = link.files_pair();
    const SFilesPair& pair = files_pairs[uint32_t(p)];
    // Without applicable sides on both files and an excerpt for the pair there are no breakpoints
    // to join, and the link waits as unresolved.
    if (!a || !a->has_applicable_side_in_pair(pair.first_file, pair.second_file) ||
        size_t(p) >= a->built_in_excerpts.size() || !a->built_in_excerpts[size_t(p)])
        link.word |= unresolved;
    if (!link.is_applicable())
        return;
    SBuiltInDiffExcerpt& excerpt = *a->built_in_excerpts[size_t(p)];
    // Breakpoints stay ordered on both files: the second coordinate must lie within the
    // range its first one falls in.
    const uint32_t k = find_breakpoint(excerpt.breakpoints, 0, &link.first_side);
    const SegmentedCoord* lower = k == 0 ? &a->side(pair.second_file)->start
                                         : fnOppositeCoordinate(excerpt.breakpoints[k - 1]);
    const SegmentedCoord* upper = k == excerpt.breakpoints.nb_elem()
                                      ? &a->side(pair.second_file)->end
                                      : fnOppositeCoordinate(excerpt.breakpoints[k]);
    const SPositionedTextItem::BreakpointsCoordComparator order;
    if (order(&link.second_side, lower) < 0)
        link.word |= before_range;
    if (order(&link.second_side, upper) > 0)
        link.word |= after_range;
    if (!link.is_applicable())
        return;
    const long at = excerpt.breakpoints.insert_sorted(&link.first_side);
    if (at < 0)
        throw ZubError(1024);
    // The new breakpoint cuts one interval in two, so its status is split at the same index. The
    // dependent excerpt's statuses are divided alike, or the two would no longer run in step.
    split_status(excerpt.statuses, uint32_t(at));
    if (pair.dependent_index >= 0)
        split_status(a->dependent_excerpts[size_t(pair.dependent_index)]->statuses, uint32_t(at));
    // Membership in this list is what detach_link takes as proof that a breakpoint was inserted,
    // so it comes after the insertion succeeded.
    a->links.AddTail(&link);
}

bool DiffController::add_link(unsigned files_pair, unsigned long long identifier,
                              const SSynchronizationLink& d, const Marker* markers,
                              SAnnotatedSynchronizationLink*& out, ApplicabilityChanges& changes)
{
    SLinkPlacement placement;
    // This can throw, and it comes before the link is allocated or listed anywhere.
    check_link_markers(files_pair, d, markers, placement);
    SFilesPair& pair = files_pairs[files_pair];
    const int f[2] = {pair.first_file, pair.second_file};

    auto* link = new SAnnotatedSynchronizationLink();
    link->identifier = identifier;
    link->flags = d.flags & 1u;
    link->first_side.set_position(SCoord(link, 0, side_position(d.first_side)));
    // Both coordinates have the same owner, and the bit tells the second from the first.
    link->second_side.set_position(
        SCoord(link, SCoord::second_side_bit, side_position(d.second_side)));
    link->set_files_pair(int(files_pair));
    link->word &= ~SAnnotatedSynchronizationLink::inapplicable_mask;
    if (!placement.resolved)
        link->word |= 1u;
    link->first_container = placement.enclosing[0];
    link->second_container = placement.enclosing[1];
    // The pair's list and the identifier index hold the link whether or not it is applicable,
    // unlike the association's own list. remove_object takes it out of both and deletes it.
    pair.links.AddTail(link);
    identified_items[identifier] = link;
    for (int k = 0; k < 2; ++k)
    {
        SegmentedCoord& c = k == 0 ? link->first_side : link->second_side;
        if (const SegmentedCoord* before = marker_coordinate(placement.markers[k]))
        {
            const Segmentation::iterator hint = coordinate_iterator(*before);
            register_coordinate(f[k], c, &hint);
        }
        else
            register_coordinate(f[k], c, nullptr);
    }
    // Attaching comes after both coordinates are registered, since it orders them against the
    // registered breakpoints.
    attach_link(*link);
    if (link->is_applicable())
        for (int k = 0; k < 2; ++k)
        {
            const SegmentedCoord& c = k == 0 ? link->first_side : link->second_side;
            // A link changes applicability at single points, so each file gets an empty range at
            // the link's position. A link that is not applicable changes nothing.
            add_applicability_range(changes, f[k], position_of(c), position_of(c));
        }
    out = link;
    return link->is_applicable();
}

unsigned long long DiffController::set_link(unsigned files_pair, const SSynchronizationLink& d,
                                            const Marker* markers)
{
    if (files_pair >= files_pairs.nb_elem() || files_pairs[files_pair].is_free)
        throw ZubError(1003, "bad files pair in set_link");
    const SFilesPair& pair = files_pairs[files_pair];
    const unsigned f[2] = {unsigned(pair.first_file), unsigned(pair.second_file)};
    const ull x[2] = {side_position(d.first_side), side_position(d.second_side)};
    if (x[0] == kUnset || x[1] == kUnset)
        throw ZubError(1003, "link.associated not set in set_link");
    for (int k = 0; k < 2; ++k)
        if (x[k] > file_length(f[k]))
            throw ZubError(1003, "link.associated set out of range in set_link");
    for (int k = 0; k < 2; ++k)
        if (markers && markers[k] >= 4)
            check_before_marker(files[f[k]].segmentation, markers[k], x[k],
                                "bad 'before' marker in set_link");

    unsigned long long identifier = d.identifier;
    if (identifier == kUnset)
        identifier = allocate_identifier();
    SIdentifiedTextItem* item = find_identified_item(identifier);
    if (item && !item->IsKindOf(wxCLASSINFO(SAnnotatedSynchronizationLink)))
        throw ZubError(1003, "reusing object key for object of different type!");
    auto* existing = static_cast<SAnnotatedSynchronizationLink*>(item);
    // A link cannot change files pair under the same identifier; it has to be removed and set
    // again.
    if (existing && existing->files_pair() != int(files_pair))
        throw ZubError(1003, "couple of link evolving in set_link");

    Marker use[2] = {markers ? markers[0] : null_marker, markers ? markers[1] : null_marker};
    if (existing)
    {
        Marker own[2];
        get_link_markers(identifier, own);
        const bool same_place =
            position_of(existing->first_side) == x[0] && position_of(existing->second_side) == x[1];
        // Calling without markers means that the present place will do. Given markers must
        // designate the same coordinates as the link's own for the call to count as no change.
        const bool same_markers =
            !markers || (marker_coordinate(use[0]) == marker_coordinate(own[0]) &&
                         marker_coordinate(use[1]) == marker_coordinate(own[1]));
        if (same_place && same_markers)
            return identifier;
        // Markers on the link's own coordinates designate what follows them once it is gone.
        for (int k = 0; k < 2; ++k)
            if (marker_coordinate(use[k]) == &existing->first_side ||
                marker_coordinate(use[k]) == &existing->second_side)
                use[k] = own[k];
    }
    // Refused markers must refuse before the old link goes.
    SLinkPlacement placement;
    // The placement found here is not used; the call is made for the errors it may throw. add_link
    // works it out again once the old link is gone, since the removal can change which coordinates
    // surround the position.
    check_link_markers(files_pair, d, use, placement);
    if (existing)
        remove_object(identifier, nullptr);

    ApplicabilityChanges changes;
    CombStorage<SNewDifferencesEvent> events;
    SAnnotatedSynchronizationLink* link = nullptr;
    add_link(files_pair, identifier, d, use, link, changes);
    reactivate_demands_for_applicability_changes(changes);
    if (!existing)
        notify_object_added_or_removed(link, true);
    dispatch_new_differences(events);
    return identifier;
}

// ---- Removal ---------------------------------------------------------------------------

void DiffController::remove_object(unsigned long long identifier, RestoreInformation* restore,
                                   int file)
{
    // One entry point for the three kinds of identified item. The file number matters for
    // associations, where it picks a single side to remove; a negative one stands for the whole
    // object.
    SIdentifiedTextItem* item = find_identified_item(identifier);
    if (!item)
    {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%llx", identifier);
        throw ZubError(1003, ZubDescStr("objects with key ") + ZubDescStr(hex) +
                                 ZubDescStr(" does not exist"));
    }
    (void)restore; // handed down, never filled
    if (file < 0)
        file = -1;
    if (file >= 0)
        check_file_index(unsigned(file));
    // Receivers are told while the item still exists, so they can look at it.
    if (file == -1)
        notify_object_added_or_removed(item, false);

    ApplicabilityChanges changes;
    CombStorage<SNewDifferencesEvent> events;
    if (auto* demand = as_kind<SAnnotatedDemandForDifferences>(item))
    {
        SFilesPair& pair = files_pairs[uint32_t(demand->files_pair)];
        demands_by_priority.erase(demand);
        // A demand sits among the active or the inactive ones of its pair, so both lists are
        // searched. It must be out of them and of the priority order before it is deleted, as
        // these hold its address.
        for (CZUBList<SAnnotatedDemandForDifferences*>* list :
             {&pair.active_demands, &pair.inactive_demands})
            if (auto* node = list->find_node(demand))
                list->remove_node(node);
        // A pair that had this as its automatic demand forgets it, so that sync_automatic_demands
        // can create another and no stale identifier remains.
        for (auto p = files_pairs.nb_elem(); p-- > 0;)
            if (files_pairs[p].automatic_demand == identifier)
                files_pairs[p].automatic_demand = kUnset;
        identified_items.Remove(identifier);
        delete demand;
        return;
    }
    if (auto* a = as_kind<SAnnotatedTextAssociation>(item))
    {
        if (file < 0)
        {
            bool deleted = false;
            // The loop stops once a call reports the deletion: the association went with its last
            // side and reading it again would touch a destroyed object.
            for (uint32_t f = 0; f < files.nb_elem() && !deleted; ++f)
                if (a->side(int(f)))
                    deleted = remove_side(f, *a, true, changes, events);
            // An association that had no side was never deleted by the loop. This call finds no
            // side to remove and goes straight to the deletion.
            if (!deleted)
                remove_side(0, *a, true, changes, events);
        }
        else
        {
            // Removing the last side removes the association too, so its removal is announced
            // here. The notice above was not sent, as a file was given.
            if (a->side(file) && a->count_sides() == 1)
                notify_object_added_or_removed(a, false);
            remove_side(unsigned(file), *a, true, changes, events);
        }
        deliver_edit(changes, events);
        return;
    }
    if (auto* link = as_kind<SAnnotatedSynchronizationLink>(item))
    {
        const int p = link->files_pair();
        if (p >= 0 && uint32_t(p) < files_pairs.nb_elem())
        {
            SFilesPair& pair = files_pairs[uint32_t(p)];
            // Comparisons that depend on the link's coordinates are stopped while those still
            // exist.
            if (link->is_applicable())
                for (int k = 0; k < 2; ++k)
                    cancel_comparisons_at_removed_coordinate(
                        k == 0 ? pair.first_file : pair.second_file,
                        k == 0 ? &link->first_side : &link->second_side);
            // The link has to leave its association's excerpt and list before it is deleted, and
            // the range it affected is collected for the demands.
            detach_link(*link, &changes);
            if (auto* node = pair.links.find_node(link))
                pair.links.remove_node(node);
        }
        identified_items.Remove(identifier);
        delete link;
        deliver_edit(changes, events);
    }
}

} // namespace Zub::Differentiation::DynamicText
