#include "Zub/zublib/sequence/TChangeList.h"

#include "Zub/zublib/core/ZubError.h"

namespace Zub::Differentiation::Seq
{

namespace
{
unsigned long long& coordinate(SChange& c, unsigned long p, unsigned s)
{
    return (p & 1) ? c.end[s] : c.start[s];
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

void TChangeList::copy_from(const TChangeList& other)
{
    m_changes.remove(0, m_changes.nb_elem());
    const uint32_t n = other.m_changes.nb_elem();
    if (!m_changes.make_room(0, n))
        throw ZubError(1024);
    for (uint32_t i = 0; i < n; ++i)
        m_changes[i] = other.m_changes[i];
    m_pending[0] = other.m_pending[0];
    m_pending[1] = other.m_pending[1];
    m_origin = other.m_origin;
}

unsigned long long TChangeList::stored_point(unsigned long p, unsigned s) const
{
    const SChange& c = m_changes[p / 2];
    return (p & 1) ? c.end[s] : c.start[s];
}

void TChangeList::set_stored_point(unsigned long p, unsigned s, unsigned long long value)
{
    ++m_stored_point_writes;
    coordinate(m_changes[p / 2], p, s) = value;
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
    SChange c = m_changes[index];
    for (unsigned s = 0; s < 2; ++s)
    {
        c.start[s] = external_point(2 * index, s);
        c.end[s] = external_point(2 * index + 1, s);
    }
    return c;
}

void TChangeList::set_at(unsigned long index, const SChange& change)
{
    m_changes[index].flags = change.flags;
    for (unsigned s = 0; s < 2; ++s)
    {
        set_external_point(2 * index, s, change.start[s]);
        set_external_point(2 * index + 1, s, change.end[s]);
    }
}

void TChangeList::assign_changes(CombStorage<SChange>& changes)
{
    reset_shifts();
    m_changes.remove(0, m_changes.nb_elem());
    const uint32_t n = changes.nb_elem();
    if (!m_changes.make_room(0, n))
        throw ZubError(1024);
    for (uint32_t i = 0; i < n; ++i)
        m_changes[i] = changes[i];
    changes.empty();
}

void TChangeList::reset_shifts()
{
    m_pending[0] = SPending();
    m_pending[1] = SPending();
    m_origin = SPoint2<unsigned long long>(~0ull, ~0ull);
}

void TChangeList::move_threshold(unsigned s, unsigned long k)
{
    SPending& pd = m_pending[s];
    if (pd.shift == 0)
    {
        pd.threshold = uint32_t(k);
        return;
    }
    while (pd.threshold < k)
    {
        set_stored_point(pd.threshold, s, stored_point(pd.threshold, s) + pd.shift);
        ++pd.threshold;
    }
    while (pd.threshold > k)
    {
        --pd.threshold;
        set_stored_point(pd.threshold, s, stored_point(pd.threshold, s) - pd.shift);
    }
}

void TChangeList::flush_pending_shifts()
{
    const unsigned long n = 2ul * m_changes.nb_elem();
    for (unsigned s = 0; s < 2; ++s)
    {
        move_threshold(s, n);
        if (m_pending[s].offset != 0)
        {
            for (unsigned long p = 0; p < n; ++p)
                set_stored_point(p, s, stored_point(p, s) + m_pending[s].offset);
            m_pending[s].offset = 0;
        }
    }
}

void TChangeList::clear()
{
    m_changes.remove(0, m_changes.nb_elem());
    m_changes.compact();
    reset_shifts();
}

void TChangeList::replace_range(unsigned long first, unsigned long count,
                                const IObjArrayConst<SChange, unsigned long>* changes,
                                const SRange1<unsigned long>* sub_range)
{
    m_changes.remove(uint32_t(first), uint32_t(count));
    for (unsigned s = 0; s < 2; ++s)
    {
        uint32_t& t = m_pending[s].threshold;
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
    if (!m_changes.make_room(uint32_t(first), uint32_t(n)))
        throw ZubError(1024);
    for (unsigned s = 0; s < 2; ++s)
    {
        if (m_pending[s].threshold >= 2 * first)
            m_pending[s].threshold += uint32_t(2 * n);
    }
    for (unsigned long i = r.start; i < r.end; ++i)
        set_at(first + i - r.start, (*changes)[i]);
}

void TChangeList::shift_from_point(unsigned s, unsigned long k, long long d,
                                   unsigned long long position)
{
    const unsigned long n = 2ul * m_changes.nb_elem();
    if (d < 0 && k < n)
    {
        const unsigned long long limit = position - (unsigned long long)d;
        for (unsigned long p = k; p < n && external_point(p, s) < limit; ++p)
            set_external_point(p, s, limit);
    }
    SPending& pd = m_pending[s];
    const unsigned long t = pd.threshold;
    if (t >= k && k > 0)
    {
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
    const unsigned long nb = m_changes.nb_elem();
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
        for (unsigned s = 0; s < 2; ++s)
            m_pending[s].offset += point[s] - m_origin[s];
    }
    m_origin = point;
}

long TChangeList::append(const SChange& change)
{
    return m_changes.push(change);
}

bool TChangeList::append_all(const IChangeListConst& source)
{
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
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

} // namespace Zub::Differentiation::Seq
