// Zub::CoordinateSegmentation: registered positions of one text that keep
// designating the same text while it is edited. Holders own their
// SegmentedCoordinate and register it; one edit call (move, contract,
// move_and_contract) then updates every registered position at once.
//
// A registered position is stored as an offset from the base of the segment
// that holds it; `position()` reads base plus offset. Segments hold at most
// Traits::segment_limit positions each (split in halves beyond it, merged with
// a neighbour when they shrink), so an edit touches the positions of one
// segment from the edit point on; the bases of the segments behind it move
// through a tree of pending shifts, in log(segments) steps, and a base reads
// its pending shift in as many. The first segment is always based at the
// origin; the others are ordered by their first position and their bases are
// only anchors for the offsets.
//
// Every registered position knows its slot in its segment's gap storage (kept
// up to date by CoordinatePtrMover), so unregistration is constant time once
// the gap is there, whatever the number of equal positions.
//
// Units: positions are 64-bit in the unit of the text; a delta uses only the
// position part of a coordinate. Indices are unsigned 32-bit. Not locked: one
// thread at a time, and no lookup may run inside a comparison.
//
// Traits contract (see BaseCoordTraits<long long> below):
//   Comparator            compares (base a, a, base b, b): negative, 0, positive;
//                         lookup keys and unregistered coordinates use a zero base
//   comparator()          the comparator (copied by the segmentation)
//   add(base, offset)     the coordinate at base plus offset (64-bit, wrapping)
//   sub(c, base)          the offset of c from base
//   position(c)           the signed 64-bit position part
//   shifted(c, delta)     c with delta added to its position part only
//   key(position)         a lookup key: no item, that position, no slot
//   zero()                the zero base
//   keeps_slots           whether the coordinate carries its slot number
//   slot(c), set_slot(c, s)   that slot (only when keeps_slots)
//   segment_limit         optional: most positions per segment (default 1024)
#pragma once

#include "Zub/zublib/core/SortedGapStorage.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zub
{

// Comparison of two based integer coordinates by their sums, through a
// three-way function with user data (compare_item by default).
template <class T>
struct BasedCoordComparator
{
    using compare_fn = int (*)(const T&, const T&, void*);

    compare_fn compare = &compare_item<T>;
    void* user = nullptr;

    int operator()(const T& base_a, const T& a, const T& base_b, const T& b) const
    {
        return compare(wrapping_add(base_a, a), wrapping_add(base_b, b), user);
    }

    static T wrapping_add(T a, T b)
    {
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
    }
};

template <class T>
struct BaseCoordTraits;

// Plain signed 64-bit positions: no item, no slot field.
template <>
struct BaseCoordTraits<long long>
{
    using Coord = long long;
    using Comparator = BasedCoordComparator<long long>;
    static constexpr bool keeps_slots = false;

    Comparator compare;

    const Comparator& comparator() const { return compare; }
    static long long add(long long base, long long offset)
    {
        return Comparator::wrapping_add(base, offset);
    }
    static long long sub(long long c, long long base)
    {
        return static_cast<long long>(static_cast<unsigned long long>(c) -
                                      static_cast<unsigned long long>(base));
    }
    static long long position(long long c) { return c; }
    static long long shifted(long long c, long long delta) { return add(c, delta); }
    static long long key(long long position) { return position; }
    static long long zero() { return 0; }
};

template <class Coord, class Traits>
class CoordinateSegment;
template <class Coord, class Traits>
class CoordinateSegmentation;

// A pointer to a segment whose lowest bit is a flag (in a coordinate: registered).
template <class Coord, class Traits>
class TCoordinateSegmentPtr
{
public:
    using Segment = CoordinateSegment<Coord, Traits>;

    TCoordinateSegmentPtr() = default;
    explicit TCoordinateSegmentPtr(Segment* segment, bool flag = false)
        : m_bits(reinterpret_cast<uintptr_t>(segment) | (flag ? 1u : 0u))
    {
    }

    Segment* get() const { return reinterpret_cast<Segment*>(m_bits & ~uintptr_t(1)); }
    Segment* operator->() const { return get(); }
    bool flag() const { return (m_bits & 1u) != 0; }
    bool operator==(const TCoordinateSegmentPtr&) const = default;

private:
    uintptr_t m_bits = 0;
};

namespace detail
{
template <class Traits>
constexpr uint32_t segment_limit()
{
    if constexpr (requires { Traits::segment_limit; })
        return Traits::segment_limit < 4 ? 4 : uint32_t(Traits::segment_limit);
    else
        return 1024;
}

// Where a coordinate without a slot field keeps its slot.
template <bool own>
struct SlotField
{
    uint32_t slot = uint32_t(-1);
};
template <>
struct SlotField<false>
{
};
} // namespace detail

// A registered position, owned by its holder. While registered, the coordinate
// is the offset from its segment's base and the segment reference has its flag
// set; otherwise the coordinate is absolute. Holders unregister before they die
// (a position still registered at its destruction unregisters itself rather
// than leave its segment pointing at freed memory); a segmentation that dies
// first detaches its positions. Not copyable: a copy would claim a
// registration it does not have.
template <class Coord, class Traits>
class SegmentedCoordinate
{
public:
    using SegmentPtr = TCoordinateSegmentPtr<Coord, Traits>;

    SegmentedCoordinate() : m_coord(Traits::zero()) {}
    explicit SegmentedCoordinate(const Coord& absolute) : m_coord(absolute) {}
    SegmentedCoordinate(const SegmentedCoordinate&) = delete;
    SegmentedCoordinate& operator=(const SegmentedCoordinate&) = delete;
    ~SegmentedCoordinate()
    {
        if (is_registered())
            m_segment->segmentation()->unregister_position(this);
    }

    // Base plus offset while in a segment; the stored coordinate otherwise.
    Coord position() const
    {
        Segment* s = m_segment.get();
        if (!s)
            return m_coord;
        return Traits::key(Traits::position(Traits::add(s->base(), m_coord)));
    }
    bool is_registered() const { return m_segment.flag(); }
    const SegmentPtr& segment() const { return m_segment; }
    // The stored coordinate: the offset while registered.
    const Coord& coordinate() const { return m_coord; }
    // Sets the absolute coordinate of an unregistered position; 1003 when registered.
    void set_position(const Coord& absolute)
    {
        if (is_registered())
            throw ZubError(1003, "segmented coordinate is registered");
        m_coord = absolute;
    }

    // The slot in the segment's gap storage (all ones when not registered).
    uint32_t slot() const
    {
        if constexpr (Traits::keeps_slots)
            return Traits::slot(m_coord);
        else
            return m_slot.slot;
    }

    // Orders registered positions by base plus offset with a copy of the
    // traits' comparator; keys are compared with a zero base.
    class OrderPtrByOffset
    {
    public:
        using Comparator = typename Traits::Comparator;
        OrderPtrByOffset() = default;
        explicit OrderPtrByOffset(Comparator c) : m_compare(std::move(c)) {}

        int operator()(const SegmentedCoordinate* a, const SegmentedCoordinate* b) const
        {
            return m_compare(a->base_of(), a->m_coord, b->base_of(), b->m_coord);
        }
        int operator()(const SegmentedCoordinate* a, const Coord& key) const
        {
            return m_compare(a->base_of(), a->m_coord, Traits::zero(), key);
        }

    private:
        Comparator m_compare{};
    };

private:
    using Segment = CoordinateSegment<Coord, Traits>;
    friend class CoordinateSegment<Coord, Traits>;
    friend class CoordinateSegmentation<Coord, Traits>;

    Coord base_of() const
    {
        Segment* s = m_segment.get();
        return s ? s->base() : Traits::zero();
    }
    void set_slot(uint32_t slot)
    {
        if constexpr (Traits::keeps_slots)
            Traits::set_slot(m_coord, slot);
        else
            m_slot.slot = slot;
    }
    // Leaves the segment: the coordinate becomes base plus offset.
    void detach()
    {
        m_coord = Traits::add(base_of(), m_coord);
        m_segment = SegmentPtr();
        set_slot(uint32_t(-1));
    }
    // The coordinate rebased from its current base onto new_base.
    Coord rebased_onto(const Coord& new_base) const
    {
        return Traits::shifted(m_coord,
                               Traits::position(Traits::sub(base_of(), new_base)));
    }

    Coord m_coord;
    SegmentPtr m_segment;
    [[no_unique_address]] detail::SlotField<!Traits::keeps_slots> m_slot;
};

// The registered positions of one stretch of the text, in order, as offsets
// from the segment's base. Owned by its segmentation.
template <class Coord, class Traits>
class CoordinateSegment
{
public:
    using Position = SegmentedCoordinate<Coord, Traits>;
    using Comparator = typename Traits::Comparator;
    using Order = typename Position::OrderPtrByOffset;
    using Segmentation = CoordinateSegmentation<Coord, Traits>;

    // Moves position pointers between slots of the gap storage and tells each
    // moved position its new slot.
    struct CoordinatePtrMover
    {
        void operator()(Position*& dst, Position*& src, unsigned long to) const
        {
            dst = src;
            dst->set_slot(uint32_t(to));
        }
    };
    using Storage = SortedGapStorage<Position*, Order, CoordinatePtrMover>;

    // Orders segments by base with a copy of the traits' comparator.
    class OrderByPtrPos
    {
    public:
        using SegmentPtr = TCoordinateSegmentPtr<Coord, Traits>;
        OrderByPtrPos() = default;
        explicit OrderByPtrPos(Comparator c) : m_compare(std::move(c)) {}
        int operator()(const SegmentPtr& a, const SegmentPtr& b) const
        {
            return m_compare(Traits::zero(), a->base(), Traits::zero(), b->base());
        }
        int operator()(const SegmentPtr& a, const Coord& key) const
        {
            return m_compare(Traits::zero(), a->base(), Traits::zero(), key);
        }

    private:
        Comparator m_compare{};
    };

    CoordinateSegment(const Traits* traits, const Coord& base, Segmentation* owner,
                      uint32_t index)
        : m_traits(traits), m_base(base), m_segmentation(owner), m_index(index),
          m_positions(Order(traits->comparator()))
    {
    }
    CoordinateSegment(const CoordinateSegment&) = delete;
    CoordinateSegment& operator=(const CoordinateSegment&) = delete;

    // The base, with the shifts of edits before this segment that are still
    // pending in the segmentation.
    Coord base() const
    {
        return Traits::shifted(m_base, m_segmentation->pending_shift(m_index));
    }
    uint32_t index() const { return m_index; }
    uint32_t nb_elem() const { return m_positions.nb_elem(); }
    Position* at(uint32_t i) const { return m_positions[i]; }
    Segmentation* segmentation() const { return m_segmentation; }
    const Storage& positions() const { return m_positions; }

    // Binary search of the positions for c (c with a zero base); null
    // comparator: the segment's own order.
    bool find(uint32_t& index, const Coord& c, const Comparator* comparator = nullptr) const
    {
        unsigned long i = 0;
        bool found = comparator
                         ? binary_search(i, c, m_positions, Order(*comparator), nb_elem())
                         : m_positions.search(i, c);
        index = uint32_t(i);
        return found;
    }

    // Stores p (rebased onto this segment) in front of the position that hint
    // designates, or at its place in the order; the index where it went, -1 on
    // exhausted memory (p then stays as it was).
    long register_position_inner(Position* p, const uint32_t* hint,
                                 const Comparator* comparator = nullptr)
    {
        const Coord saved_coord = p->m_coord;
        const typename Position::SegmentPtr saved_segment = p->m_segment;
        if (p->m_segment.get() != this)
        {
            p->m_coord = p->rebased_onto(base());
            p->m_segment = typename Position::SegmentPtr(this, p->m_segment.flag());
        }
        uint32_t index = hint ? *hint : search_for(p, comparator);
        if (index > nb_elem())
            index = nb_elem();
        if (!m_positions.make_room(index, 1))
        {
            p->m_coord = saved_coord;
            p->m_segment = saved_segment;
            return -1;
        }
        return store_at(p, index);
    }

    // Removes p (registered here) through its slot; the index it had.
    uint32_t unregister_position_inner(Position* p)
    {
        uint32_t index = index_of(p);
        m_positions.remove(index, 1);
        p->detach();
        return index;
    }

    // Adds delta to the offset of every position from index i on.
    void move_inner(uint32_t i, long long delta)
    {
        for (uint32_t k = i, n = nb_elem(); k < n; ++k)
            m_positions[k]->m_coord = Traits::shifted(m_positions[k]->m_coord, delta);
    }

    // The text (at + delta, at] was removed: every position of this segment in
    // that stretch becomes at + delta. Positions already there are not
    // visited. With resort, each contracted position is registered again so
    // that the comparator's order among the positions now at the start holds.
    void contract_to(const Coord& at, long long delta, bool resort)
    {
        const long long rel_at = Traits::position(Traits::sub(at, base()));
        const long long target = rel_at + delta;
        uint32_t i = first_offset_after(target);
        while (i < nb_elem())
        {
            Position* p = m_positions[i];
            long long offset = Traits::position(p->m_coord);
            if (offset > rel_at)
                break;
            p->m_coord = Traits::shifted(p->m_coord, target - offset);
            if (!resort)
            {
                ++i;
                continue;
            }
            m_positions.remove(i, 1);
            uint32_t place = search_for(p, nullptr);
            m_positions.make_room(place, 1); // cannot fail: the slot was just freed
            store_at(p, place);
            if (place <= i)
                ++i;
        }
    }

private:
    friend class CoordinateSegmentation<Coord, Traits>;

    uint32_t search_for(const Position* p, const Comparator* comparator) const
    {
        unsigned long i = 0;
        if (comparator)
            binary_search(i, p, m_positions, Order(*comparator), nb_elem());
        else
            m_positions.search(i, p);
        return uint32_t(i);
    }

    long store_at(Position* p, uint32_t index)
    {
        m_positions[index] = p;
        p->set_slot(index); // below the gap start: the slot is the index
        p->m_segment = typename Position::SegmentPtr(this, true);
        return long(index);
    }

    uint32_t index_of(const Position* p) const
    {
        // Below the gap start the slot is the index; past the gap, the slot
        // minus the gap length (a slot inside the gap names no element).
        const uint64_t slot = p->slot();
        const uint64_t gap_start = m_positions.gap_start();
        const uint64_t gap_end = gap_start + m_positions.gap_length();
        uint64_t index = slot < gap_start ? slot : slot >= gap_end ? slot - (gap_end - gap_start)
                                                                   : uint64_t(nb_elem());
        if (index >= nb_elem() || m_positions[uint32_t(index)] != p)
            throw ZubError(1003, "segmentation: position not in its segment");
        return uint32_t(index);
    }

    // The first index whose offset's position is above target.
    uint32_t first_offset_after(long long target) const
    {
        uint32_t lo = 0, hi = nb_elem();
        while (lo < hi)
        {
            uint32_t mid = lo + (hi - lo) / 2;
            if (Traits::position(m_positions[mid]->m_coord) <= target)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    // Rebases every position of this segment onto new_base (no shift pending).
    void rebase(const Coord& new_base)
    {
        long long d = Traits::position(Traits::sub(m_base, new_base));
        m_base = new_base;
        if (d != 0)
            move_inner(0, d);
    }

    // Writes the slot and segment of every position stored raw at
    // [from, from + n), rebasing each from the segment it still names.
    void adopt(uint32_t from, uint32_t n)
    {
        for (uint32_t k = from; k < from + n; ++k)
        {
            Position* p = m_positions[k];
            p->m_coord = p->rebased_onto(base());
            store_at(p, k);
        }
    }

    const Traits* m_traits;
    Coord m_base;
    Segmentation* m_segmentation;
    uint32_t m_index;
    Storage m_positions;
};

template <class Coord, class Traits>
class CoordinateSegmentation
{
public:
    using Segment = CoordinateSegment<Coord, Traits>;
    using SegmentPtr = TCoordinateSegmentPtr<Coord, Traits>;
    using Position = SegmentedCoordinate<Coord, Traits>;
    using Comparator = typename Traits::Comparator;
    static constexpr uint32_t kSegmentLimit = detail::segment_limit<Traits>();

    // (segment or null, index within it). Equal when both members are.
    class iterator
    {
    public:
        iterator() = default;
        iterator(Segment* segment, uint32_t index) : m_segment(segment), m_index(index) {}

        Segment* segment() const { return m_segment; }
        uint32_t index() const { return m_index; }
        Position* operator->() const { return m_segment->at(m_index); }
        Position& operator*() const { return *m_segment->at(m_index); }
        bool operator==(const iterator&) const = default;

        // At end raises 1003 "segmentation::iterator++" and changes nothing.
        iterator& operator++()
        {
            if (!m_segment || m_index >= m_segment->nb_elem())
                throw ZubError(1003, "segmentation::iterator++");
            ++m_index;
            Segment* next = m_segment->segmentation()->segment_after(m_segment);
            if (m_index == m_segment->nb_elem() && next)
            {
                m_segment = next;
                m_index = 0;
            }
            return *this;
        }
        // Before the first position raises 1003 "segmentation::iterator--";
        // the null iterator steps to index all ones.
        iterator& operator--()
        {
            if (m_index > 0)
            {
                --m_index;
                return *this;
            }
            if (!m_segment)
            {
                m_index = uint32_t(-1);
                return *this;
            }
            Segment* previous = m_segment->segmentation()->segment_before(m_segment);
            if (!previous)
                throw ZubError(1003, "segmentation::iterator--");
            m_segment = previous;
            m_index = previous->nb_elem() - 1;
            return *this;
        }
        iterator operator+(int n) const
        {
            iterator r = *this;
            for (; n > 0; --n)
                ++r;
            for (; n < 0; ++n)
                --r;
            return r;
        }

    private:
        Segment* m_segment = nullptr;
        uint32_t m_index = 0;
    };

    explicit CoordinateSegmentation(long long origin = 0, Traits traits = Traits())
        : m_segments(typename Segment::OrderByPtrPos(traits.comparator())), m_origin(origin),
          m_traits(std::move(traits)), m_default_order(m_traits.comparator())
    {
    }
    CoordinateSegmentation(const CoordinateSegmentation&) = delete;
    CoordinateSegmentation& operator=(const CoordinateSegmentation&) = delete;

    // Detaches every registered position at its absolute position.
    ~CoordinateSegmentation()
    {
        for (uint32_t s = 0; s < m_segments.nb_elem(); ++s)
        {
            Segment* segment = m_segments[s].get();
            for (uint32_t i = 0; i < segment->nb_elem(); ++i)
                segment->at(i)->detach();
            delete segment;
        }
    }

    long long origin() const { return m_origin; }
    const Traits& traits() const { return m_traits; }
    uint32_t nb_segments() const { return m_segments.nb_elem(); }
    Segment* segment(uint32_t i) const { return m_segments[i].get(); }

    // Replaces the traits and the comparator copies held here. Positions keep
    // their order only if the new comparator orders them alike.
    void set_traits(Traits traits)
    {
        m_traits = std::move(traits);
        m_default_order = m_traits.comparator();
        m_segments.order() = typename Segment::OrderByPtrPos(m_traits.comparator());
        for (uint32_t s = 0; s < m_segments.nb_elem(); ++s)
            m_segments[s]->m_positions.order() =
                typename Segment::Order(m_traits.comparator());
    }

    // The segment for c: false with index 0 when there is none or c lies before
    // the origin; otherwise true and the last segment c can belong to.
    bool find_segment(uint32_t& index, const Coord& c,
                      const Comparator* comparator = nullptr) const
    {
        index = 0;
        const Comparator& compare = comparator ? *comparator : m_default_order;
        uint32_t n = m_segments.nb_elem();
        if (n == 0 || compare(Traits::zero(), m_segments[0]->base(), Traits::zero(), c) > 0)
            return false;
        // Segments behind the first are told apart by their first positions.
        uint32_t lo = 1, hi = n;
        while (lo < hi)
        {
            uint32_t mid = lo + (hi - lo) / 2;
            Segment* s = m_segments[mid].get();
            if (compare(s->base(), s->at(0)->m_coord, Traits::zero(), c) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        index = lo - 1;
        return true;
    }
    bool find_segment(uint32_t& index, const Position* p,
                      const Comparator* comparator = nullptr) const
    {
        return find_segment(index, p->position(), comparator);
    }

    // find_segment, creating the first segment (at the origin) when there is
    // none; false when memory runs out.
    bool always_find_segment(uint32_t& index, const Coord& c)
    {
        if (m_segments.nb_elem() != 0)
            return find_segment(index, c);
        index = 0;
        Segment* segment = new (std::nothrow) Segment(&m_traits, Traits::key(m_origin), this, 0);
        if (!segment)
            return false;
        if (m_segments.push(SegmentPtr(segment)) < 0)
        {
            delete segment;
            return false;
        }
        resize_shifts();
        return true;
    }

    // Registers an unregistered p in front of the position the hint designates
    // (the caller vouches for the order) or at its place; the index within its
    // segment. A registered p is left as it is (its index is returned); 1024
    // when memory runs out.
    uint32_t register_position(Position* p, const iterator* hint = nullptr,
                               const Comparator* comparator = nullptr)
    {
        if (p->is_registered())
            return p->m_segment->index_of(p);
        Segment* segment;
        uint32_t index_in;
        uint32_t hint_index = 0;
        if (hint && hint->segment())
        {
            segment = hint->segment();
            hint_index = hint->index();
        }
        else
        {
            uint32_t s = 0;
            if (!always_find_segment(s, p->position()))
                throw ZubError(1024);
            segment = m_segments[s].get();
        }
        long stored = segment->register_position_inner(
            p, hint && hint->segment() ? &hint_index : nullptr, comparator);
        if (stored < 0)
        {
            drop_if_empty(segment);
            throw ZubError(1024);
        }
        index_in = uint32_t(stored);
        if (segment->nb_elem() > kSegmentLimit)
        {
            Segment* upper = split(segment);
            if (upper && index_in >= segment->nb_elem())
                index_in -= segment->nb_elem();
        }
        return index_in;
    }

    // Removes a registered p, which keeps its absolute position; an
    // unregistered p is left unchanged. May destroy or merge its segment.
    void unregister_position(Position* p)
    {
        if (!p->is_registered())
            return;
        Segment* segment = p->m_segment.get();
        if (segment->segmentation() != this)
            throw ZubError(1003, "segmentation: position registered elsewhere");
        segment->unregister_position_inner(p);
        if (!drop_if_empty(segment) && segment->nb_elem() < kSegmentLimit / 4)
            merge_around(segment);
    }

    // The position equal to c (equal set true), else the first one after c
    // (equal set false), else end; (null, 0) with equal untouched when c lies
    // before the origin or nothing is registered.
    iterator find_equal_or_next(const Coord& c, bool& equal,
                                const Comparator* comparator = nullptr) const
    {
        uint32_t s = 0;
        if (!find_segment(s, c, comparator))
            return iterator();
        Segment* segment = m_segments[s].get();
        uint32_t index = 0;
        equal = segment->find(index, c, comparator);
        if (index == segment->nb_elem() && s + 1 < m_segments.nb_elem())
            return iterator(m_segments[s + 1].get(), 0);
        return iterator(segment, index);
    }

    iterator begin() const
    {
        return m_segments.nb_elem() ? iterator(m_segments[0].get(), 0) : iterator();
    }
    iterator end() const
    {
        uint32_t n = m_segments.nb_elem();
        if (n == 0)
            return iterator();
        Segment* last = m_segments[n - 1].get();
        return iterator(last, last->nb_elem());
    }

    // Moves every position from i on (in order) by the position part of delta.
    void move(const iterator& i, const Coord& delta)
    {
        long long d = Traits::position(delta);
        if (d == 0 || !i.segment() || i == end())
            return;
        add_pending_shift(i.segment()->index() + 1, d);
        i.segment()->move_inner(i.index(), d);
    }

    // The text (at + delta, at] was removed (delta negative): every position
    // in it becomes at + delta; nothing when at + delta lies before the origin.
    void contract(const Coord& at, const Coord& delta, bool resort)
    {
        long long d = Traits::position(delta);
        if (d == 0)
            return;
        Coord start = Traits::shifted(at, d);
        uint32_t s = 0;
        if (!find_segment(s, Traits::key(Traits::position(start))))
            return;
        // Segments behind the one of start take part while they begin at or
        // before at.
        const long long at_position = Traits::position(at);
        for (; s < m_segments.nb_elem(); ++s)
        {
            Segment* segment = m_segments[s].get();
            if (Traits::position(segment->at(0)->position()) > at_position)
                break;
            segment->contract_to(at, d, resort);
        }
    }

    // contract when delta is negative, then move from find_equal_or_next (at)
    // by delta.
    void move_and_contract(const Coord& at, const Coord& delta, bool resort)
    {
        if (Traits::position(delta) < 0)
            contract(at, delta, resort);
        bool equal = false;
        move(find_equal_or_next(Traits::key(Traits::position(at)), equal), delta);
    }

private:
    friend class iterator;
    friend class CoordinateSegment<Coord, Traits>;

    Segment* segment_after(const Segment* s) const
    {
        uint32_t i = s->index() + 1;
        return i < m_segments.nb_elem() ? m_segments[i].get() : nullptr;
    }
    Segment* segment_before(const Segment* s) const
    {
        return s->index() > 0 ? m_segments[s->index() - 1].get() : nullptr;
    }

    // Bases of later segments move by Fenwick tree: m_shifts[k] (1-based)
    // sums the shifts given to a range of segment indices, so a move costs
    // log(segments) and a base reads its pending shift in the same time.
    long long pending_shift(uint32_t index) const
    {
        unsigned long long sum = 0;
        size_t k = size_t(index) + 1;
        if (k >= m_shifts.size()) // a segment being added while shifts are settled
            k = m_shifts.size() - 1;
        for (; k > 0; k -= k & (~k + 1))
            sum += static_cast<unsigned long long>(m_shifts[k]);
        return static_cast<long long>(sum);
    }
    // Every segment from index `from` on moves by d.
    void add_pending_shift(uint32_t from, long long d)
    {
        for (size_t k = size_t(from) + 1; k < m_shifts.size(); k += k & (~k + 1))
            m_shifts[k] = static_cast<long long>(static_cast<unsigned long long>(m_shifts[k]) +
                                                 static_cast<unsigned long long>(d));
    }
    // Writes the pending shifts into the bases, before segments are added,
    // removed or rebased.
    void settle_shifts()
    {
        uint32_t n = m_segments.nb_elem();
        for (uint32_t s = n; s-- > 0;)
            m_segments[s]->m_base = m_segments[s]->base();
        m_shifts.assign(size_t(n) + 1, 0);
    }
    // After the segment count changed (shifts settled).
    void resize_shifts() { m_shifts.assign(size_t(m_segments.nb_elem()) + 1, 0); }

    void renumber_from(uint32_t s)
    {
        for (uint32_t n = m_segments.nb_elem(); s < n; ++s)
            m_segments[s]->m_index = s;
    }

    // Destroys an empty segment; the one that becomes first is rebased onto the
    // origin. True when it was destroyed.
    bool drop_if_empty(Segment* segment)
    {
        if (segment->nb_elem() != 0)
            return false;
        settle_shifts();
        uint32_t s = segment->index();
        m_segments.remove(s, 1);
        delete segment;
        renumber_from(s);
        resize_shifts();
        if (s == 0 && m_segments.nb_elem() != 0)
            m_segments[0]->rebase(Traits::key(m_origin));
        return true;
    }

    // Moves the upper half of a full segment into a new segment behind it;
    // null (and nothing changed) when memory runs out.
    Segment* split(Segment* lower)
    {
        settle_shifts();
        const uint32_t n = lower->nb_elem();
        const uint32_t half = n / 2;
        const uint32_t place = lower->index() + 1;
        Segment* upper = new (std::nothrow) Segment(
            &m_traits, Traits::key(Traits::position(lower->at(half)->position())), this,
            place);
        if (!upper)
            return nullptr;
        if (!upper->m_positions.make_room(0, n - half) || !m_segments.make_room(place, 1))
        {
            delete upper;
            return nullptr;
        }
        m_segments[place] = SegmentPtr(upper);
        transfer(lower, half, upper, 0, n - half);
        renumber_from(place + 1);
        resize_shifts();
        return upper;
    }

    // Merges a small segment with a neighbour when both fit in one.
    void merge_around(Segment* segment)
    {
        Segment* previous = segment_before(segment);
        Segment* next = segment_after(segment);
        if (previous && previous->nb_elem() + segment->nb_elem() <= kSegmentLimit * 3 / 4)
            absorb(previous, segment);
        else if (next && next->nb_elem() + segment->nb_elem() <= kSegmentLimit * 3 / 4)
            absorb(segment, next);
    }

    // Appends every position of the following segment `upper` to `lower` and
    // destroys upper. Nothing when memory runs out.
    void absorb(Segment* lower, Segment* upper)
    {
        const uint32_t at = lower->nb_elem(), n = upper->nb_elem();
        if (!lower->m_positions.make_room(at, n))
            return;
        settle_shifts();
        transfer(upper, 0, lower, at, n);
        drop_if_empty(upper);
    }

    // Moves n positions from index `from` of one segment into the room made at
    // index `to` of another. The source removal may rewrite slots, so the
    // destination records its slots afterwards.
    static void transfer(Segment* source, uint32_t from, Segment* destination, uint32_t to,
                         uint32_t n)
    {
        for (uint32_t k = 0; k < n; ++k)
            destination->m_positions[to + k] = source->at(from + k);
        source->m_positions.remove(from, n);
        destination->adopt(to, n);
    }

    SortedGapStorage<SegmentPtr, typename Segment::OrderByPtrPos> m_segments;
    long long m_origin;
    Traits m_traits;
    Comparator m_default_order;
    std::vector<long long> m_shifts{0};
};

} // namespace Zub
