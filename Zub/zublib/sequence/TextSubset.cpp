// Text subsets: building from ranges, and cutting down to a range by two binary searches
// over the list's boundary points (start of range k at point 2k, its end at 2k + 1).
#include "Zub/zublib/sequence/TextSubset.h"

#include "Zub/zublib/core/ZubError.h"

#include <utility>

namespace Zub::Differentiation::Seq
{

namespace
{

using Range = TextSubset::Range;

unsigned long long point_of(const TextSubset::Ranges& ranges, uint32_t point)
{
    const Range& r = ranges[point / 2];
    return point % 2 ? r.end : r.start;
}

// The first point of [lo, hi) not below `value` (hi when there is none).
uint32_t first_point_not_below(const TextSubset::Ranges& ranges, uint32_t lo, uint32_t hi,
                               unsigned long long value)
{
    while (lo < hi)
    {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (point_of(ranges, mid) < value)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

TextSubset::SContent::SContent(const SContent& other)
{
    if (!ranges.copy(other.ranges))
        throw ZubError(1024, "in TextSubset::SContent, the list of ranges cannot be copied");
}

TextSubset::TextSubset(TextSubset&& other) noexcept
    : m_list(std::exchange(other.m_list, List())), m_first(other.m_first), m_last(other.m_last),
      m_window_begin(other.m_window_begin), m_window_end(other.m_window_end)
{
    other.set_window(0, 0);
}

TextSubset& TextSubset::operator=(TextSubset&& other) noexcept
{
    if (this != &other)
    {
        m_list = std::exchange(other.m_list, List());
        m_first = other.m_first;
        m_last = other.m_last;
        set_window(other.m_window_begin, other.m_window_end);
        other.set_window(0, 0);
    }
    return *this;
}

const Range& TextSubset::operator[](unsigned long i) const
{
    if (i == 0)
        return m_first;
    if (i + 1 == nb_elem())
        return m_last;
    return m_list.value().ranges[m_window_begin + i];
}

void TextSubset::set_single_range(const Range& range)
{
    // A list kept here would be taken for the window's list by the next cut.
    m_list = List();
    m_first = range;
    m_last = Range();
    set_window(0, range.is_empty() ? 0 : 1);
}

void TextSubset::set_two_ranges(const Range& first, const Range& second)
{
    if (first.is_empty() || second.is_empty())
    {
        set_single_range(first);
        return;
    }
    m_list = List();
    m_first = first;
    m_last = second;
    set_window(0, 2);
}

void TextSubset::set_ranges(Ranges& ranges)
{
    const uint32_t n = ranges.nb_elem();
    if (n == 0)
    {
        clear();
        return;
    }
    if (n == 1)
    {
        set_single_range(std::as_const(ranges)[0]);
        return;
    }
    if (n == 2)
    {
        set_two_ranges(std::as_const(ranges)[0], std::as_const(ranges)[1]);
        return;
    }
    // A private entry: a shared one is left to its other holders, whose ranges stay.
    const List::value_t_entry* held = m_list.entry();
    if (!held || held->get_ref_count() != 1)
    {
        List fresh{SContent()};
        if (!fresh.has_value())
            throw ZubError(1024, "in TextSubset::set_ranges, no list can be made");
        m_list = std::move(fresh);
    }
    SContent* content = m_list.writable();
    content->ranges.move_from(ranges);
    m_first = std::as_const(content->ranges)[0];
    m_last = std::as_const(content->ranges)[n - 1];
    set_window(0, n);
}

void TextSubset::clear()
{
    m_list = List();
    m_first = Range();
    m_last = Range();
    set_window(0, 0);
}

void TextSubset::intersect(const TextSubset& source, const Range& range)
{
    const uint32_t n = source.nb_elem();
    if (n == 0 || range.is_empty())
    {
        clear();
        return;
    }
    if (!source.m_list.has_value())
    {
        // One or two ranges held apart.
        const Range first = source.m_first.intersection(range);
        const Range last = n > 1 ? source.m_last.intersection(range) : Range();
        if (first.is_empty())
            set_single_range(last);
        else
            set_two_ranges(first, last);
        return;
    }
    // Searched within the source's window, for the range clipped to the source's bounds:
    // the window's end ranges may already be cut from their list elements.
    const Range bounds(source.m_first.start, (n > 1 ? source.m_last : source.m_first).end);
    const Range r = range.intersection(bounds);
    if (r.is_empty())
    {
        clear();
        return;
    }
    const List list = source.m_list;
    const Ranges& ranges = list.value().ranges;
    const uint32_t lo = 2 * source.m_window_begin;
    const uint32_t hi = 2 * source.m_window_end;
    uint32_t s = first_point_not_below(ranges, lo, hi, r.start);
    if (s < hi && s % 2 == 1 && point_of(ranges, s) == r.start)
        ++s; // a range ending where r starts only touches it
    uint32_t e = first_point_not_below(ranges, s, hi, r.end);
    if (e < hi && e % 2 == 0 && point_of(ranges, e) == r.end)
        --e; // a range starting where r ends only touches it
    const uint32_t begin = s / 2;
    const uint32_t end = (e + 1) / 2;
    if (begin >= end)
    {
        clear();
        return;
    }
    m_list = list;
    m_first = ranges[begin].intersection(r);
    m_last = end - begin > 1 ? ranges[end - 1].intersection(r) : Range();
    set_window(begin, end);
}

bool TextSubset::meets(const TextSubset& source, const Range& range)
{
    TextSubset cut;
    cut.intersect(source, range);
    return !cut.is_empty();
}

} // namespace Zub::Differentiation::Seq
