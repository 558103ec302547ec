// The positioned objects of a live comparison, their order at equal positions
// and their run-time class records.
#include "Zub/zublib/dynamic/PositionedTextItems.h"

#include "Zub/zublib/core/ZubError.h"

#include <wx/debug.h>

namespace Zub::Differentiation::DynamicText
{

// Each record names its base, which is what IsKindOf climbs. An association side therefore also
// passes as an SPositionedTextRange, which start_of relies on, while links and demands do not.
wxIMPLEMENT_ABSTRACT_CLASS(SPositionedTextItem, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(STextAssociation, SPositionedTextItem);
wxIMPLEMENT_ABSTRACT_CLASS(SPositionedTextRange, SPositionedTextItem);
wxIMPLEMENT_ABSTRACT_CLASS(STextAssociationSide, SPositionedTextRange);
wxIMPLEMENT_ABSTRACT_CLASS(SSynchronizationLink, SPositionedTextItem);
wxIMPLEMENT_ABSTRACT_CLASS(SDemandForDifferences, SPositionedTextItem);

namespace
{
using SCoord = SPositionedTextItem::SCoord;
using SegmentedCoord = SPositionedTextItem::SegmentedCoord;

// Deeper nesting than this can only come from a cycle of containers.
constexpr uint32_t kMaxNesting = 1u << 16;

// The noreturn mark lets methods with a result type end on this call without a return statement.
[[noreturn]] void throw_inconsistency()
{
    ZubError::clear_thread_description();
    throw ZubError(1003);
}

long long segment_order(const SegmentedCoord& c)
{
    // A coordinate without segment gets -1 and so sorts before those of segment 0.
    const auto* s = c.segment().get();
    return s ? (long long)s->index() : -1;
}

// The item as a T when it is one (checked before any cast: wxDynamicCast casts first).
template <class T>
const T* as_kind(const wxObject* item)
{
    return item && item->IsKindOf(wxCLASSINFO(T)) ? static_cast<const T*>(item) : nullptr;
}

// The coordinate that opens item in the file of c: a range's or demand's
// start, the side of a link that c designates when c belongs to it.
const SegmentedCoord* start_of(const SPositionedTextItem* item, const SCoord& c)
{
    // This case also covers association sides, since they derive from the range.
    if (const auto* range = as_kind<SPositionedTextRange>(item))
        return &range->start;
    // When the link is not the owner of c, the side bit of c says nothing about it, so the first
    // side is taken.
    if (const auto* link = as_kind<SSynchronizationLink>(item))
        return c.owner() == item && c.is_second_side() ? &link->second_side : &link->first_side;
    if (const auto* demand = as_kind<SDemandForDifferences>(item))
        return &demand->start;
    // Other kinds, such as an association itself, have no start coordinate. compare_chains then
    // gives up and answers 0.
    return nullptr;
}

int three_way(long long a, long long b)
{
    // Comparing instead of subtracting avoids overflow for distant values.
    return a < b ? -1 : a > b ? 1 : 0;
}
} // namespace

// ---- SPositionedTextItem ---------------------------------------------------------------

long long SPositionedTextItem::rank_in_segment(const Segment* s, uint32_t slot)
{
    if (!s)
        return -1;
    // Slots count the gap, ranks do not. With a gap of 3 starting at 4, slots 0 to 3 keep their
    // number, slots 4 to 6 give -1 and slot 7 has rank 4.
    const uint64_t gap_start = s->positions().gap_start();
    const uint64_t gap_end = gap_start + s->positions().gap_length();
    if (slot < gap_start)
        return slot;
    if (slot >= gap_end)
        return (long long)(slot - (gap_end - gap_start));
    return -1;
}

unsigned long long SPositionedTextItem::absolute_position(const SegmentedCoord& c)
{
    return c.position().offset;
}

STextAssociation* SPositionedTextItem::get_container(const SCoord&, int) const
{
    return nullptr;
}

STextAssociationSide* SPositionedTextItem::get_container_side(const SCoord&, int) const
{
    // Null means top level to the comparator, so a kind that can lie inside an association has to
    // override this.
    return nullptr;
}

bool SPositionedTextItem::counterpart_coordinate_to(int, const SCoord&, SegmentedCoord*&) const
{
    return false;
}

bool SPositionedTextItem::opposite_coordinate_to(const SCoord&, SegmentedCoord*&) const
{
    // The output pointer is left untouched on false, so callers must initialise it themselves, as
    // fnOppositeCoordinate does.
    return false;
}

// ---- SidedHierarchicalComparator -------------------------------------------------------

const STextAssociationSide*
SPositionedTextItem::SidedHierarchicalComparator::container_side_of(const SPositionedTextItem* item,
                                                                    const SCoord& c) const
{
    // The given side replaces the item's own answer, and null is a valid value that makes the item
    // top level.
    if (item == substituted)
        return substituted_container_side;
    return item->get_container_side(c, file);
}

void SPositionedTextItem::SidedHierarchicalComparator::build_chain(Chain& chain,
                                                                   const SPositionedTextItem* owner,
                                                                   const SCoord& c) const
{
    // The owner goes in first and the outermost container last, so compare_chains reads the chain
    // from its end. A cycle of containers would not end by itself; the nesting limit turns it into
    // error 1003.
    for (const SPositionedTextItem* item = owner; item; item = container_side_of(item, c))
    {
        if (chain.nb_elem() >= kMaxNesting || chain.push(item) < 0)
            throw ZubError(1003, "SPositionedTextItem::SidedHierarchicalComparator: "
                                 "containers nested too deeply");
    }
}

int SPositionedTextItem::SidedHierarchicalComparator::operator()(const SCoord& base_a,
                                                                 const SCoord& a,
                                                                 const SCoord& base_b,
                                                                 const SCoord& b) const
{
    // Offsets are relative to their bases, so only the sums are comparable. Nesting matters solely
    // when these are equal.
    const unsigned long long pa = base_a.offset + a.offset;
    const unsigned long long pb = base_b.offset + b.offset;
    if (pa != pb)
        return pa < pb ? -1 : 1;
    const SPositionedTextItem* oa = a.owner();
    const SPositionedTextItem* ob = b.owner();
    // The two ends of one object: the start first, at any nesting level (a
    // top-level range that is empty keeps its start before its end).
    if (oa && oa == ob)
        return a.is_end() == b.is_end() ? 0 : a.is_end() ? 1 : -1;
    // A coordinate without owner, such as a search key made by CoordTraits::key, counts as top
    // level. At one position it ties with other top-level coordinates and sorts before those that
    // have a container.
    const bool top_a = !oa || !container_side_of(oa, a);
    const bool top_b = !ob || !container_side_of(ob, b);
    if (top_a || top_b)
        return top_a == top_b ? 0 : top_a ? -1 : 1;
    return compare_chains(a, b, pa);
}

int SPositionedTextItem::SidedHierarchicalComparator::compare_chains(
    const SCoord& a, const SCoord& b, unsigned long long position) const
{
    // The two chains are members shared by all calls on this comparator, so a comparison started
    // inside another would overwrite them. Being non-empty is what marks them as in use.
    if (scratch_in_use())
        throw ZubError(1003, "SPositionedTextItem::SidedHierarchicalComparator is not expected "
                             "to be used with reentrancy or parallelism");
    // Empties both chains on every exit, including a throw from build_chain, because a leftover
    // entry would make the next comparison fail as reentrant. It is set up after the test above,
    // so a refused nested call leaves the outer call's chains intact.
    struct Clear
    {
        Chain& a;
        Chain& b;
        ~Clear()
        {
            a.empty();
            b.empty();
        }
    } clear{m_chain_a, m_chain_b};
    const SPositionedTextItem* oa = a.owner();
    const SPositionedTextItem* ob = b.owner();
    build_chain(m_chain_a, oa, a);
    build_chain(m_chain_b, ob, b);

    const uint32_t la = m_chain_a.nb_elem(), lb = m_chain_b.nb_elem();
    const uint32_t shorter = la < lb ? la : lb;
    for (uint32_t level = 0; level < shorter; ++level)
    {
        // Both chains are walked from the outermost container inwards. For x in S in R against y
        // in R, level 0 finds R twice and level 1 compares S with y.
        const SPositionedTextItem* xa = m_chain_a[la - 1 - level];
        const SPositionedTextItem* xb = m_chain_b[lb - 1 - level];
        if (xa == xb)
            continue;
        // At the deepest shared level, an object being inserted is placed by the other object's
        // range rather than by the order of starts used below.
        if (level + 1 == shorter && substituted && (oa == substituted || ob == substituted))
        {
            const bool a_substituted = oa == substituted;
            const SPositionedTextItem* other = a_substituted ? ob : oa;
            // The other object is asked with its own coordinate, since a link uses it to choose
            // the side. At position 40, the inserted object goes before a range [40, 55), but
            // after [30, 40) or an empty range at 40.
            const SRange1<unsigned long long> range =
                other->get_range(file, a_substituted ? b : a);
            // Both coordinates lie at `position`.
            const bool substituted_first = !range.is_empty() && range.start == position;
            return a_substituted == substituted_first ? -1 : 1;
        }
        const SegmentedCoord* sa = start_of(xa, a);
        const SegmentedCoord* sb = start_of(xb, b);
        if (!sa || !sb)
            return 0;
        // Two siblings follow the order in which their starts already stand in the segmentation.
        // Raw slots suffice within a segment, as the gap shifts later slots without reversing
        // them. The signed cast turns the all-ones slot into -1, so it sorts first.
        int c = three_way(segment_order(*sa), segment_order(*sb));
        if (c == 0)
            c = three_way((int32_t)sa->slot(), (int32_t)sb->slot());
        return c;
    }
    // Reaching this point means that every shared level held the same object, so one chain is the
    // tail of the other.
    if (la == lb)
        return 0;
    // The shorter chain's owner contains the other coordinate: after its
    // start, before its end.
    if (la < lb)
        return a.is_end() ? 1 : -1;
    return b.is_end() ? -1 : 1;
}

// ---- BreakpointsCoordComparator --------------------------------------------------------

int SPositionedTextItem::BreakpointsCoordComparator::operator()(const SegmentedCoord* a,
                                                                const SegmentedCoord* b) const
{
    // Only the first operand is switched to its opposite; b is compared as given. The cast merely
    // satisfies the parameter type, since fnOppositeCoordinate does not modify the coordinate.
    const SegmentedCoord* x = use_opposite ? fnOppositeCoordinate(const_cast<SegmentedCoord*>(a)) : a;
    if (x == b)
        return 0;
    int c = three_way(segment_order(*x), segment_order(*b));
    if (c != 0)
        return c;
    // Positions are not consulted, so breakpoints at the same position still have a definite
    // order. Two coordinates without segment get -1 in both tests and compare equal.
    return three_way(rank_in_segment(x->segment().get(), x->slot()),
                     rank_in_segment(b->segment().get(), b->slot()));
}

int SPositionedTextItem::BreakpointsCoordComparator::operator()(const SegmentedCoord* a,
                                                                unsigned long long key) const
{
    const SegmentedCoord* x = use_opposite ? fnOppositeCoordinate(const_cast<SegmentedCoord*>(a)) : a;
    // Without a 0 answer, a search ends just past the equal positions: for key 20 among 10, 20 and
    // 30, the answers are -1, -1 and 1.
    return absolute_position(*x) > key ? 1 : -1;
}

// ---- The concrete objects --------------------------------------------------------------

bool STextAssociation::is_applicable() const
{
    // The assertion reports the misuse where wxWidgets assertions are enabled; the throw stops it
    // in other builds too.
    wxFAIL_MSG("STextAssociation::is_applicable asked");
    throw_inconsistency();
}

SRange1<unsigned long long> STextAssociation::get_range(int, const SCoord&) const
{
    wxFAIL_MSG("STextAssociation::get_range asked");
    throw_inconsistency();
}

// Both coordinates store this object's address with the tag in its low bits, so the object must
// stay where it was built while they are in use.
SPositionedTextRange::SPositionedTextRange(unsigned long long unset_offset)
    : start(SCoord(this, 0, unset_offset)), end(SCoord(this, SCoord::end_bit, unset_offset))
{
}

bool SPositionedTextRange::counterpart_coordinate_to(int, const SCoord& c,
                                                     SegmentedCoord*& other) const
{
    // The result points into this object and is valid only as long as it lives. The cast gives the
    // caller write access from a const method.
    other = const_cast<SegmentedCoord*>(c.is_end() ? &start : &end);
    return true;
}

SRange1<unsigned long long> SPositionedTextRange::get_range(int, const SCoord&) const
{
    return SRange1<unsigned long long>(absolute_position(start), absolute_position(end));
}

void STextAssociationSide::copy_state(const STextAssociationSide& other)
{
    for (int i = 0; i < 3; ++i)
        values[i] = other.values[i];
    // Only the inapplicable bit is taken over: own flags 2 with other flags 1 give 3, and own
    // flags 3 with other flags 0 give 2.
    flags = (flags & ~inapplicable_bit) | (other.flags & inapplicable_bit);
}

// Both sides start at the all-ones offset, and the second-side bit is what later tells which of
// the two a coordinate is.
SSynchronizationLink::SSynchronizationLink()
    : first_side(SCoord(this, 0, ~0ull)), second_side(SCoord(this, SCoord::second_side_bit, ~0ull))
{
}

SRange1<unsigned long long> SSynchronizationLink::get_range(int, const SCoord& c) const
{
    // The range is always empty, so compare_chains places an object being inserted after a link at
    // the same position.
    const unsigned long long p = absolute_position(c.is_second_side() ? second_side : first_side);
    return SRange1<unsigned long long>(p, p);
}

bool SSynchronizationLink::opposite_coordinate_to(const SCoord& c, SegmentedCoord*& other) const
{
    other = const_cast<SegmentedCoord*>(c.is_second_side() ? &first_side : &second_side);
    return true;
}

SRange1<unsigned long long> SDemandForDifferences::get_range(int, const SCoord&) const
{
    return SRange1<unsigned long long>(absolute_position(start), absolute_position(end));
}

// ---- Free operations -------------------------------------------------------------------

SPositionedTextItem::SegmentedCoord* fnOppositeCoordinate(SPositionedTextItem::SegmentedCoord* c)
{
    const SPositionedTextItem* owner = c->coordinate().owner();
    // Must start null: the default opposite_coordinate_to leaves it alone, and the function then
    // falls back to c. The result is thus non-null for a valid c, which is itself read without a
    // test.
    SegmentedCoord* other = nullptr;
    if (owner && owner->opposite_coordinate_to(c->coordinate(), other) && other)
        return other;
    return c;
}

bool fnIsBreakpointCoordinate(const SPositionedTextItem::SCoord& c)
{
    const SPositionedTextItem* owner = c.owner();
    // Demands for differences are left out, and an inapplicable side still counts, as
    // applicability is not asked.
    return owner && (owner->IsKindOf(wxCLASSINFO(SSynchronizationLink)) ||
                     owner->IsKindOf(wxCLASSINFO(STextAssociationSide)));
}

} // namespace Zub::Differentiation::DynamicText
