// Markers of registered coordinates (where a new coordinate goes among those that share a
// position), the walks over the nesting of associations, the mapping of a position across
// a files pair and the dump of a file's coordinates.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/dynamic/DiffController.h"
#include "Zub/zublib/sequence/NullChangeList.h"

#include <wx/log.h>

namespace Zub::Differentiation::DynamicText
{

namespace
{
using SCoord = SPositionedTextItem::SCoord;
using SegmentedCoord = DiffController::SegmentedCoord;
using Segmentation = DiffController::Segmentation;
using Association = DiffController::SAnnotatedTextAssociation;
using AssociationSide = DiffController::SAnnotatedTextAssociationSide;
using Link = DiffController::SAnnotatedSynchronizationLink;
using ull = unsigned long long;

// Deeper nesting than this can only come from a cycle of containers.
constexpr uint32_t kMaxNesting = 1u << 16;

template <class T>
const T* as_kind(const SPositionedTextItem* item)
{
    // IsKindOf also accepts classes derived from T, and the cast is made only once it has
    // succeeded.
    return item && item->IsKindOf(wxCLASSINFO(T)) ? static_cast<const T*>(item) : nullptr;
}

// The coordinate registered right after c (null after the last one).
const SegmentedCoord* next_coordinate(const Segmentation& segmentation, const SegmentedCoord& c)
{
    // coordinate_iterator throws for an unregistered coordinate; here that is an ordinary case and
    // gives null.
    if (!c.is_registered())
        return nullptr;
    Segmentation::iterator i = DiffController::coordinate_iterator(c);
    ++i;
    return i == segmentation.end() ? nullptr : &*i;
}

// The association whose side the item is, the link or the association itself: the one
// enclosing it (at its start), null at the top.
const SPositionedTextItem* enclosing_of(const SPositionedTextItem* item)
{
    if (const auto* a = as_kind<Association>(item))
    {
        // The first side present speaks for the whole association; one without any side counts as
        // being at the top.
        for (const auto& side : a->sides)
            if (side)
                return side->start_container;
        return nullptr;
    }
    // A side leads straight to its container, without passing through its own association.
    if (const auto* side = as_kind<AssociationSide>(item))
        return side->start_container;
    if (const auto* link = as_kind<Link>(item))
        return link->first_container;
    return nullptr;
}

using Chain =
    ZubFixedStartStorage<const SPositionedTextItem*, 64, CombStorageS<const SPositionedTextItem*>>;

// The item, then its containers outwards.
void build_chain(Chain& chain, const SPositionedTextItem* item)
{
    // The outermost item ends up last, which is what find_common_association relies on. A null
    // item gives an empty chain.
    for (; item; item = enclosing_of(item))
    {
        if (chain.nb_elem() >= kMaxNesting)
            throw ZubError(1003, "find_common_association: containers nested too deeply");
        if (chain.push(item) < 0)
            throw ZubError(1024);
    }
}
} // namespace

Segmentation::iterator DiffController::coordinate_iterator(const SegmentedCoord& c)
{
    const long long rank = SPositionedTextItem::rank_in_segment(c.segment().get(), c.slot());
    // A negative rank must not reach the cast below, which would turn it into a huge index.
    if (!c.is_registered() || rank < 0)
        throw ZubError(1003, "marker of a coordinate that is not registered");
    return Segmentation::iterator(c.segment().get(), uint32_t(rank));
}

const Segmentation& DiffController::file_segmentation(unsigned file) const
{
    // get_marker_at and dump_file call this method for the test alone and drop its result.
    if (file >= files.nb_elem())
        throw ZubError(1003, "bad file number");
    return files[file].segmentation;
}

// ---- Markers ---------------------------------------------------------------------------

DiffController::Marker
DiffController::get_marker_for_set_inside(unsigned file, unsigned long long identifier) const
{
    const auto* a = find_item_of_kind<SAnnotatedTextAssociation>(identifier);
    if (!a || !a->has_applicable_side(int(file)))
        throw ZubError(1003, "bad key or file in get_marker_for_set_inside");
    // The end coordinate stands for the inside: given a marker on it, get_enclosing_association
    // answers with the association itself rather than with its container.
    return untagged_marker(&a->side(int(file))->end);
}

void DiffController::get_association_markers(unsigned file, unsigned long long identifier,
                                             Marker markers[2]) const
{
    // Set first, so that an unknown identifier or an association without a side in the file leaves
    // two null markers instead of throwing.
    markers[0] = markers[1] = null_marker;
    const auto* a = find_item_of_kind<SAnnotatedTextAssociation>(identifier);
    const SAnnotatedTextAssociationSide* side = a ? a->side(int(file)) : nullptr;
    if (!side)
        return;
    const Segmentation& segmentation = file_segmentation(file);
    markers[0] = tagged_marker(next_coordinate(segmentation, side->start));
    markers[1] = tagged_marker(next_coordinate(segmentation, side->end));
    // With nothing registered between start and end, the coordinate after the start is the
    // association's own end, and the marker after the end takes its place. In the order start,
    // end, X both markers name X; in the order start, A, end, X they name A and X.
    if (marker_coordinate(markers[0]) == &side->end)
        markers[0] = markers[1];
}

void DiffController::get_link_markers(unsigned long long identifier, Marker markers[2]) const
{
    markers[0] = markers[1] = null_marker;
    const auto* link = find_item_of_kind<SAnnotatedSynchronizationLink>(identifier);
    // The cast turns a negative pair number into a large one, so the single comparison rejects it
    // as well.
    if (!link || uint32_t(link->files_pair()) >= files_pairs.nb_elem())
        return;
    const SFilesPair& pair = files_pairs[uint32_t(link->files_pair())];
    // Each side of the link is registered in its own file, so its successor has to be looked up in
    // the segmentation of that file.
    markers[0] = tagged_marker(
        next_coordinate(file_segmentation(unsigned(pair.first_file)), link->first_side));
    markers[1] = tagged_marker(
        next_coordinate(file_segmentation(unsigned(pair.second_file)), link->second_side));
}

DiffController::Marker DiffController::get_item_marker(unsigned file, bool end,
                                                       const SPositionedTextItem*& container,
                                                       unsigned long long identifier) const
{
    const SIdentifiedTextItem* found = find_identified_item(identifier);
    if (!found || !found->IsKindOf(wxCLASSINFO(SPositionedTextItem)))
        throw ZubError(1003, "item does not exist");
    const auto* item = static_cast<const SPositionedTextItem*>(found);
    const SegmentedCoord* c = nullptr;
    // A link has one coordinate per file, so end makes no difference for it. A file outside the
    // link's pair leaves c null and ends in the exception below.
    if (const auto* link = as_kind<SAnnotatedSynchronizationLink>(item))
    {
        if (uint32_t(link->files_pair()) < files_pairs.nb_elem())
        {
            const SFilesPair& pair = files_pairs[uint32_t(link->files_pair())];
            if (int(file) == pair.first_file)
                c = &link->first_side;
            else if (int(file) == pair.second_file)
                c = &link->second_side;
        }
    }
    else if (const auto* a = as_kind<SAnnotatedTextAssociation>(item))
    {
        if (const SAnnotatedTextAssociationSide* side = a->side(int(file)))
            c = end ? &side->end : &side->start;
    }
    if (!c)
        throw ZubError(1003, "'after/before' and 'inside' are not coherent");
    const SPositionedTextItem* enclosing = item->get_container_side(c->coordinate(), int(file));
    // container works both ways: a null one is filled in with what encloses the item, while a
    // given one must be the same. A caller placing two ends can thus pass the variable on from the
    // first call to the second and have them checked against each other.
    if (!container)
        container = enclosing;
    else if (container != enclosing)
        throw ZubError(1003, "'after/before' and 'inside' are not coherent");
    return tagged_marker(c);
}

DiffController::Marker DiffController::get_marker(unsigned file,
                                                  unsigned long long association_identifier,
                                                  unsigned long long item_identifier) const
{
    // Without an item the marker is for the inside of the association. With one, the marker is at
    // the item's start and the association identifier is not looked at; container starts out null,
    // so no coherence check can fail.
    if (item_identifier == SIdentifiedTextItem::unset_identifier)
        return get_marker_for_set_inside(file, association_identifier);
    const SPositionedTextItem* container = nullptr;
    return get_item_marker(file, false, container, item_identifier);
}

DiffController::Marker DiffController::get_marker_at(unsigned file, bool end,
                                                     const SPositionedTextRange& item,
                                                     unsigned long long position,
                                                     bool take_coordinate) const
{
    (void)file_segmentation(file);
    const ull start = SPositionedTextItem::absolute_position(item.start);
    const ull stop = SPositionedTextItem::absolute_position(item.end);
    // The end asked for is tried first, so that it wins for an empty item, whose start and end
    // share one position. For an item from 10 to 20 with end set, 20 gives the end coordinate and
    // 10 the start.
    if (position == (end ? stop : start))
        return tagged_marker(end ? &item.end : &item.start);
    if (position == (end ? start : stop))
        return tagged_marker(end ? &item.start : &item.end);
    // Neither end is at the position: the positions alone place it among the item's
    // coordinates (a coordinate of the item itself may be the first one at or after it).
    if (position < start)
        return take_coordinate ? tagged_marker(&item.start) : null_marker;
    // Beyond the item a coordinate is given only on request: for an item from 10 to 20, position
    // 25 gives the end with take_coordinate and a null marker without it.
    if (position > stop)
        return take_coordinate ? tagged_marker(&item.end) : null_marker;
    // Strictly between the two, as 15 in an item from 10 to 20, the end is the first of the item's
    // own coordinates after the position.
    return tagged_marker(&item.end);
}

// ---- Nesting ---------------------------------------------------------------------------

DiffController::SAnnotatedTextAssociation*
DiffController::get_enclosing_association(unsigned file, Marker marker) const
{
    const SegmentedCoord* c = marker_coordinate(marker);
    if (!c)
        return nullptr;
    const Segmentation& segmentation = file_segmentation(file);
    Segmentation::iterator i = DiffController::coordinate_iterator(*c);
    // Records whether the coordinate looked at is the marker's own or one before it, since this
    // reverses the meaning of starts and ends below.
    bool walked = false;
    // Demands have no container: like the file's sentinels they say nothing of the nesting.
    while (!i->coordinate().owner() ||
           i->coordinate().owner()->IsKindOf(wxCLASSINFO(SDemandForDifferences)))
    {
        if (i == segmentation.begin())
            return nullptr;
        --i;
        walked = true;
    }
    const SCoord& x = i->coordinate();
    const SPositionedTextItem* owner = x.owner();
    // A marker stands for the place just before its coordinate. On an end that place is inside the
    // association; after a walk back, it is a start that puts the place inside. In the order start
    // of A, demand, a marker on the demand walks to the start and gives A, while a marker on the
    // start itself goes on to the container of A.
    if (owner->IsKindOf(wxCLASSINFO(SAnnotatedTextAssociationSide)) && owner->is_applicable() &&
        (walked ? !x.is_end() : x.is_end()))
        return get_association(owner->identifier);
    // Reached for links, and for sides whose coordinate does not put the place inside them: the
    // container at that coordinate is the answer, or null when it is not an annotated association.
    STextAssociation* container = owner->get_container(x, int(file));
    return container && container->IsKindOf(wxCLASSINFO(SAnnotatedTextAssociation))
               ? static_cast<SAnnotatedTextAssociation*>(container)
               : nullptr;
}

DiffController::SAnnotatedTextAssociation*
DiffController::find_adjacent_association(unsigned file, bool forward,
                                          SAnnotatedTextAssociation* container,
                                          SAnnotatedTextAssociation* reference, bool strict) const
{
    const Segmentation& segmentation = file_segmentation(file);
    const SegmentedCoord* from = nullptr;
    const STextAssociation* expected = container;
    // The walk leaves from the outer edge of the reference in the direction asked for, or from the
    // start of the container when there is no reference. With neither, there is no walk and the
    // root association is the answer, provided that it applies in the file.
    if (reference)
    {
        const SAnnotatedTextAssociationSide* side = reference->side(int(file));
        if (!side)
            return nullptr;
        from = forward ? &side->end : &side->start;
        // The two ends of a side have containers of their own, so the one that goes with the edge
        // the walk leaves from is taken.
        expected = forward ? side->end_container : side->start_container;
    }
    else if (container)
    {
        const SAnnotatedTextAssociationSide* side = container->side(int(file));
        if (!side)
            return nullptr;
        from = &side->start;
    }
    else
    {
        return get_association(root_association_identifier, int(file));
    }
    // Tested here because coordinate_iterator would throw.
    if (!from->is_registered())
        return nullptr;
    Segmentation::iterator i = DiffController::coordinate_iterator(*from);
    for (;;)
    {
        if (forward)
        {
            ++i;
            if (i == segmentation.end())
                return nullptr;
        }
        else
        {
            // Tested before the step back, whereas the forward branch tests after its step: begin
            // is still a coordinate to look at, end is not.
            if (i == segmentation.begin())
                return nullptr;
            --i;
        }
        const SCoord& x = i->coordinate();
        const SPositionedTextItem* owner = x.owner();
        // Sentinels without an owner and items that do not apply are stepped over before the
        // strict test, so they cannot end the walk.
        if (!owner || !owner->is_applicable())
            continue;
        // In strict mode the first coordinate with another container ends the search, which keeps
        // it among the siblings. Otherwise the walk goes on to the next association, wherever it
        // is nested.
        if (strict && owner->get_container(x, int(file)) != expected)
            return nullptr;
        // Coordinates of other kinds of item, such as links, are passed over. Either end of a side
        // will do, as the identifier leads to its association.
        if (owner->IsKindOf(wxCLASSINFO(SAnnotatedTextAssociationSide)))
            return get_association(owner->identifier);
    }
}

void DiffController::collect_enclosing(unsigned file, SAnnotatedTextAssociation* association,
                                       AssociationsById& out) const
{
    // Goes outwards through the containers on the side of this file and enters each of them,
    // beginning with the association itself. One without a side in the file is still entered but
    // ends the walk.
    for (SAnnotatedTextAssociation* a = association; a;)
    {
        bool found = false;
        // out is shared between calls: once an association is found in it, the walk stops there
        // and does not go over its containers again.
        auto slot = out.FindAlways(a->identifier, &found);
        if (found)
            return; // a cycle, or entered by an earlier call
        *slot = a;
        const SAnnotatedTextAssociationSide* side = a->side(int(file));
        a = side ? side->start_container : nullptr;
    }
}

SPositionedTextItem* DiffController::find_common_association(const SPositionedTextItem* a,
                                                             const SPositionedTextItem* b) const
{
    // An item is its own common item, whatever its kind, and two nulls give null.
    if (a == b)
        return const_cast<SPositionedTextItem*>(a);
    Chain chain_a, chain_b;
    build_chain(chain_a, a);
    build_chain(chain_b, b);
    const SPositionedTextItem* common = nullptr;
    // The chains may differ in length, so they are compared from their outermost ends inwards, and
    // the last match is the innermost common item. With x, P, R and y, Q, R the result is R; with
    // x, P, R and P, R it is P.
    for (uint32_t i = chain_a.nb_elem(), j = chain_b.nb_elem();
         i > 0 && j > 0 && chain_a[i - 1] == chain_b[j - 1]; --i, --j)
        common = chain_a[i - 1];
    // A common item that is not an association cannot serve as a container and gives null.
    return as_kind<SAnnotatedTextAssociation>(common) ? const_cast<SPositionedTextItem*>(common)
                                                      : nullptr;
}

// ---- Mapping ---------------------------------------------------------------------------

SRange2<ull> DiffController::map_position(unsigned file, unsigned files_pair, ull position,
                                          SAnnotatedTextAssociation* association)
{
    if (files_pair >= files_pairs.nb_elem())
        throw ZubError(1003, "bad files pair in map_position");
    const SFilesPair& pair = files_pairs[files_pair];
    // A file that is not the pair's first is taken for its second without a check, so the caller
    // must pass a file of the pair.
    const bool from_first = int(file) == pair.first_file;
    const int other = from_first ? pair.second_file : pair.first_file;
    SAnnotatedTextAssociation* a =
        association ? association : get_association(root_association_identifier);
    // Climbs to the nearest association that has a side in the other file, following the
    // containers on the side of the given file. The depth limit ends a walk caught in a cycle.
    for (uint32_t depth = 0; a && !a->side(other); ++depth)
    {
        if (depth >= kMaxNesting)
            throw ZubError(1003, "map_position: containers nested too deeply");
        const SAnnotatedTextAssociationSide* side = a->side(int(file));
        a = side ? side->start_container : nullptr;
    }
    if (!a || files_pair >= a->built_in_excerpts.size())
    {
        // Nothing tells where the position goes: the whole other file, so that a position
        // clamped into it stays where it was.
        const ZubSmartPtr<ZubTextEnumerator> text =
            other >= 0 && uint32_t(other) < files.nb_elem() ? get_file_text(other) : nullptr;
        return SRange2<ull>(position, 0, position, text ? text->get_length() : 0);
    }
    const SRange2<ull> range = get_pair_range(*a, int(files_pair));
    const Seq::IChangeListConst* list = &Seq::NullChangeList::instance();
    // get_pair_changes would put an empty list in place of a null pointer, so the shared null list
    // is used instead. The raw pointer remains good because the excerpt keeps its own hold on the
    // list.
    if (a->built_in_excerpts[files_pair]->changes)
        list = get_pair_changes(*a, int(files_pair)).pointer();
    // Works on the unchanged stretches between the changes, within the range of the pair.
    // get_pair_changes has just set the origin of the list to the start of that same range, so the
    // two agree.
    Seq::AssociationListOverChangeList unchanged(list, range.start, range.end);
    return unchanged.find_matching_range(position, from_first ? 0 : 1, nullptr,
                                         unchanged.get_new_mapping_context());
}

void DiffController::get_link_neighbourhood(SAnnotatedTextAssociation& association,
                                            unsigned files_pair,
                                            const SAnnotatedSynchronizationLink* link,
                                            Marker markers[4]) const
{
    if (files_pair >= files_pairs.nb_elem() || files_pair >= association.built_in_excerpts.size())
        throw ZubError(1003, "bad files pair in get_link_neighbourhood");
    const Breakpoints& breakpoints = association.built_in_excerpts[files_pair]->breakpoints;
    const int n = int(breakpoints.nb_elem());
    int k = -1;
    // Without a link k stays at -1, which asks for the stretch ahead of the first breakpoint.
    if (link)
    {
        k = int(find_breakpoint(breakpoints, 0, &link->first_side));
        // The search gives only a place in the order, so the entry has to be this very link.
        if (k >= n || breakpoints[uint32_t(k)] != &link->first_side)
            throw ZubError(1003, "link not in the excerpt in get_link_neighbourhood");
    }
    const SegmentedCoord* bounds[4] = {};
    get_breakpoint_coordinates(association, int(files_pair), k, bounds[0], bounds[1]);
    // With 3 breakpoints, k = 1 asks for indices 1 and 2, k = 2 for 2 and 3, and no link for -1
    // and 0. Both -1 and the count name no breakpoint and are left to get_breakpoint_coordinates.
    get_breakpoint_coordinates(association, int(files_pair), k + 1 < n ? k + 1 : n, bounds[2],
                               bounds[3]);
    // The markers come in the order lower bound on the first and second file, then upper bound on
    // the first and second file; the overload below picks its two by this layout.
    for (int i = 0; i < 4; ++i)
        markers[i] = tagged_marker(bounds[i]);
}

void DiffController::get_link_neighbourhood(SAnnotatedTextAssociation& association,
                                            unsigned files_pair,
                                            const SAnnotatedSynchronizationLink* link,
                                            unsigned file, Marker markers[2]) const
{
    Marker both[4];
    // Called before files_pairs is indexed, because it throws on a bad pair number.
    get_link_neighbourhood(association, files_pair, link, both);
    const SFilesPair& pair = files_pairs[files_pair];
    if (int(file) != pair.first_file && int(file) != pair.second_file)
        throw ZubError(1003, "file not in the pair in get_link_neighbourhood");
    const int side = int(file) == pair.first_file ? 0 : 1;
    // For the second file, side is 1 and the entries 1 and 3 are taken.
    markers[0] = both[side];
    markers[1] = both[2 + side];
}

// ---- Dump ------------------------------------------------------------------------------

void DiffController::dump_file(unsigned file, ZubDescStr* text) const
{
    (void)file_segmentation(file);
    // A caller's text is filled whether tracing is on or not. Without one, the listing is built
    // only when the trace mask is enabled, so that a disabled trace does not cost a walk over the
    // file's items.
    if (text)
    {
        check_positioned_items(files[file], int(file), *this, text);
        return;
    }
    if (!wxLog::IsAllowedTraceMask(trace_mask))
        return;
    ZubDescStr listing;
    check_positioned_items(files[file], int(file), *this, &listing);
    // The byte length is passed explicitly, so the listing need not end with a zero. FromUTF8
    // gives an empty string when the bytes are not valid UTF-8.
    wxLogTrace(trace_mask, "file %u:\n%s", file,
               wxString::FromUTF8(reinterpret_cast<const char*>(listing.get_data()),
                                  listing.get_byte_length()));
}

} // namespace Zub::Differentiation::DynamicText
