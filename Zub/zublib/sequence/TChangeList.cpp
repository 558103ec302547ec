/*
 * Keeps an ordered list of two-sided changes whose coordinates can be moved in bulk without
 * rewriting every entry. Counted as points, change i starts at point 2i and ends at point 2i + 1.
 * Each side has a pending offset for all its points and a pending shift for those at or past a
 * threshold; the value a caller sees is the stored one plus these. Text splices and origin moves
 * adjust the pending amounts and rewrite stored points only where needed. The list reads its own
 * entries through one reader, which is reset before the storage is modified.
 */
#include "Zub/zublib/sequence/TChangeList.h"

#include "Zub/zublib/core/ZubError.h"

namespace Zub::Differentiation::Seq
{

namespace
{
using Values = PositionArray::Blocks<unsigned long long>;
// An entry is four coordinates and the flag word, so a buffer of kMaxStride values must hold at
// least five.
static_assert(Values::kMaxStride >= 5);

// Slot of point p's coordinate on side s in a change's entry.
uint32_t slot_of(unsigned long p, unsigned s)
{
    return uint32_t((p & 1) * 2 + s);
}

SChange change_of(const unsigned long long* v)
{
    return SChange(v[0], v[1], v[2], v[3], uint32_t(v[4]));
}
} // namespace

TChangeList::TChangeList(const TChangeList& other) : IChangeList()
{
    copy_from(other);
}

TChangeList& TChangeList::operator=(const TChangeList& other)
{
    if (this != &other)
        copy_from(other);
    return *this;
}

// Copies stored values together with the pending amounts, so both lists show the same coordinates
// without a flush. The reference count is not copied. The old entries are removed before room is
// made, so they are gone if open throws.
void TChangeList::copy_from(const TChangeList& other)
{
    m_reader.reset();
    m_changes.remove(0, m_changes.nb_entries());
    const unsigned long n = other.m_changes.nb_entries();
    open(0, n);
    unsigned long long v[Values::kMaxStride];
    for (unsigned long i = 0; i < n; ++i)
    {
        other.m_changes.get_entry(i, v);
        m_changes.set_entry(i, v);
    }
    m_pending[0] = other.m_pending[0];
    m_pending[1] = other.m_pending[1];
    m_origin = other.m_origin;
}

void TChangeList::open(unsigned long index, unsigned long n)
{
    m_reader.reset();
    if (!m_changes.make_room(index, n))
        throw ZubError(1024);
}

void TChangeList::read_stored(unsigned long index, unsigned long long* values) const
{
    m_reader.get(index, values);
}

uint32_t TChangeList::flags_at(unsigned long index) const
{
    unsigned long long v[Values::kMaxStride];
    read_stored(index, v);
    return uint32_t(v[kFlagsSlot]);
}

unsigned long long TChangeList::stored_point(unsigned long p, unsigned s) const
{
    unsigned long long v[Values::kMaxStride];
    read_stored(p / 2, v);
    return v[slot_of(p, s)];
}

void TChangeList::set_stored_point(unsigned long p, unsigned s, unsigned long long value)
{
    ++m_stored_point_writes;
    m_reader.reset();
    m_changes.set(p / 2, slot_of(p, s), value);
}

void TChangeList::set_stored(unsigned long index, const SChange& change)
{
    const unsigned long long v[] = {change.start[0], change.start[1], change.end[0],
                                    change.end[1], change.flags};
    // Only the four coordinates count as point writes, not the flag word.
    m_stored_point_writes += 4;
    m_reader.reset();
    m_changes.set_entry(index, v);
}

// Adds x to the stored points [a, e) of side s. An odd a or e cuts through a change, so that
// single point is handled first and the rest is whole changes. For a = 3 and e = 7: the end of
// change 1, the start of change 3, then both points of change 2.
void TChangeList::add_to_points(unsigned s, unsigned long a, unsigned long e,
                                unsigned long long x)
{
    if (a >= e)
        return;
    m_stored_point_writes += e - a;
    m_reader.reset();
    if (a & 1) // an end before whole changes
    {
        m_changes.add(slot_of(a, s), a / 2, a / 2 + 1, x);
        ++a;
    }
    if (e & 1) // a start after them
    {
        m_changes.add(slot_of(e - 1, s), e / 2, e / 2 + 1, x);
        --e;
    }
    if (a < e)
    {
        m_changes.add(slot_of(0, s), a / 2, e / 2, x);
        m_changes.add(slot_of(1, s), a / 2, e / 2, x);
    }
}

unsigned long long TChangeList::external_point(unsigned long p, unsigned s) const
{
    unsigned long long v = stored_point(p, s) + m_pending[s].offset;
    if (p >= m_pending[s].threshold)
        v += m_pending[s].shift;
    return v;
}

void TChangeList::set_external_point(unsigned long p, unsigned s, unsigned long long value)
{
    unsigned long long v = value - m_pending[s].offset;
    if (p >= m_pending[s].threshold)
        v -= m_pending[s].shift;
    set_stored_point(p, s, v);
}

SChange TChangeList::operator[](unsigned long index) const
{
    unsigned long long v[Values::kMaxStride];
    read_stored(index, v);
    SChange c = change_of(v);
    // The threshold may fall between the two points of one change, so each is tested separately.
    // With threshold 5, offset 3 and shift 10, change 2 stored as 40 to 50 reads as 43 to 63.
    for (unsigned s = 0; s < 2; ++s)
    {
        const SPending& pd = m_pending[s];
        c.start[s] += pd.offset + (2 * index >= pd.threshold ? pd.shift : 0);
        c.end[s] += pd.offset + (2 * index + 1 >= pd.threshold ? pd.shift : 0);
    }
    return c;
}

// Inverse of operator[]: the pending amounts are taken off before storing. Unsigned wraparound
// keeps this exact for negative shifts too.
void TChangeList::set_at(unsigned long index, const SChange& change)
{
    SChange c = change;
    for (unsigned s = 0; s < 2; ++s)
    {
        const SPending& pd = m_pending[s];
        c.start[s] -= pd.offset + (2 * index >= pd.threshold ? pd.shift : 0);
        c.end[s] -= pd.offset + (2 * index + 1 >= pd.threshold ? pd.shift : 0);
    }
    set_stored(index, c);
}

void TChangeList::assign_changes(CombStorage<SChange>& changes)
{
    reset_shifts();
    m_reader.reset();
    m_changes.remove(0, m_changes.nb_entries());
    const uint32_t n = changes.nb_elem();
    open(0, n);
    for (uint32_t i = 0; i < n; ++i)
        set_stored(i, changes[i]);
    changes.empty();
}

void TChangeList::reset_shifts()
{
    m_pending[0] = SPending();
    m_pending[1] = SPending();
    m_origin = SPoint2<unsigned long long>(~0ull, ~0ull);
}

// Moves the threshold without changing any visible coordinate: points that leave the shifted part
// get the shift written into their stored value, and points that enter it have it subtracted.
void TChangeList::move_threshold(unsigned s, unsigned long k)
{
    SPending& pd = m_pending[s];
    if (pd.shift == 0)
    {
        pd.threshold = uint32_t(k);
        return;
    }
    if (pd.threshold < k)
        add_to_points(s, pd.threshold, k, pd.shift);
    else
        add_to_points(s, k, pd.threshold, 0ull - pd.shift);
    pd.threshold = uint32_t(k);
}

void TChangeList::flush_pending_shifts()
{
    const unsigned long n = 2ul * m_changes.nb_entries();
    for (unsigned s = 0; s < 2; ++s)
    {
        move_threshold(s, n);
        add_to_points(s, 0, m_pending[s].offset != 0 ? n : 0, m_pending[s].offset);
        m_pending[s].offset = 0;
    }
}

void TChangeList::clear()
{
    m_reader.reset();
    m_changes.remove(0, m_changes.nb_entries());
    reset_shifts();
}

void TChangeList::replace_range(unsigned long first, unsigned long count,
                                const IObjArrayConst<SChange, unsigned long>* changes,
                                const SRange1<unsigned long>* sub_range)
{
    m_reader.reset();
    m_changes.remove(first, count);
    for (unsigned s = 0; s < 2; ++s)
    {
        uint32_t& t = m_pending[s].threshold;
        // The threshold must stay on the same surviving point; one inside the removed changes
        // drops to the first point after them.
        if (t > 2 * first)
            t = t >= 2 * (first + count) ? uint32_t(t - 2 * count) : uint32_t(2 * first);
    }
    if (!changes)
        return;
    SRange1<unsigned long> r =
        sub_range ? *sub_range : SRange1<unsigned long>(0, changes->nb_elem());
    if (r.end <= r.start)
        return;
    const unsigned long n = r.end - r.start;
    open(first, n);
    for (unsigned s = 0; s < 2; ++s)
    {
        // New points go below a threshold at or past the insertion place, so the tail keeps its
        // shift. With first = 2, one change removed and two inserted, threshold 7 becomes 5, then
        // 9.
        if (m_pending[s].threshold >= 2 * first)
            m_pending[s].threshold += uint32_t(2 * n);
    }
    for (unsigned long i = r.start; i < r.end; ++i)
        set_at(first + i - r.start, (*changes)[i]);
}

void TChangeList::shift_from_point(unsigned s, unsigned long k, long long d,
                                   unsigned long long position)
{
    const unsigned long n = 2ul * m_changes.nb_entries();
    if (d < 0 && k < n)
    {
        // Points inside the removed text are raised to its end, so that the shift lands them on
        // the edit point. With position 10 and d = -5 the limit is 15: a point at 12 becomes 15,
        // then 10. Stopping at the first point past the limit relies on non-decreasing points.
        const unsigned long long limit = position - (unsigned long long)d;
        for (unsigned long p = k; p < n && external_point(p, s) < limit; ++p)
            set_external_point(p, s, limit);
    }
    SPending& pd = m_pending[s];
    const unsigned long t = pd.threshold;
    if (t >= k && k > 0)
    {
        // Rewrites the shorter stretch: either the tail takes the old shift into its stored
        // values, or the points between k and t are adjusted to join it. With n = 100, t = 90 and
        // k = 10, that is 10 points instead of 80.
        if (n - t < t - k)
        {
            move_threshold(s, n);
            pd.shift = 0;
        }
        else
        {
            move_threshold(s, k < n ? k : n);
        }
        pd.threshold = uint32_t(k);
        pd.shift += (unsigned long long)d;
    }
    else if (t >= k)
    {
        // Here k is 0, so every point moves and no stored value needs rewriting.
        pd.offset += (unsigned long long)d;
    }
    else if (k < n)
    {
        move_threshold(s, k);
        pd.shift += (unsigned long long)d;
    }
}

void TChangeList::shift_for_text_splice(unsigned side, const STextSplice& splice,
                                        unsigned long first_point, unsigned long second_point)
{
    const unsigned long nb = m_changes.nb_entries();
    // The empty test comes first because 2 * nb - 1 would wrap. A list ending before the edit is
    // unaffected.
    if (nb == 0 || external_point(2 * nb - 1, side) < splice.position)
        return;
    shift_from_point(side, first_point, -(long long)splice.removed, splice.position);
    shift_from_point(side, second_point, splice.inserted, splice.position);
}

void TChangeList::set_origin(const SPoint2<unsigned long long>& point, bool keep)
{
    const bool set = m_origin[0] != ~0ull || m_origin[1] != ~0ull;
    if (set && !keep)
    {
        // Only a move from an origin already set shifts the points; the first origin is just
        // recorded.
        for (unsigned s = 0; s < 2; ++s)
            m_pending[s].offset += point[s] - m_origin[s];
    }
    m_origin = point;
}

long TChangeList::append(const SChange& change)
{
    const unsigned long index = m_changes.nb_entries();
    m_reader.reset();
    // Keeps point numbers within the 32-bit thresholds: 0x7fffffff changes make 0xfffffffe points.
    if (index >= 0x7fffffffu || !m_changes.make_room(index, 1))
        return -1;
    set_stored(index, change);
    return long(index);
}

bool TChangeList::append_all(const IChangeListConst& source)
{
    // append stores coordinates as given, so no pending amount may apply to them. On failure, the
    // changes already appended stay.
    reset_shifts();
    const uint32_t n = source.nb_elem();
    for (uint32_t i = 0; i < n; ++i)
    {
        if (append(source[i]) < 0)
            return false;
    }
    return true;
}

void TChangeList::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool TChangeList::release(int)
{
    // fetch_sub returns the previous count, hence the extra 1. The acquire-release order makes
    // other holders' writes visible before the deletion.
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

} // namespace Zub::Differentiation::Seq
