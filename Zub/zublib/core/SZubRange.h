// SZubRange: a range given by its start and a signed length.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

// {start, length}. A non-negative length covers [start, start + length); a negative length
// denotes the range that ends at start: [start + length, start), which intersection
// normalises and which contains (range) and enlarge_to_contain treat as empty. Plain value,
// any thread.
// Integral types only; ends are computed in 64 bits, so ranges near the limits of 32-bit
// types do not overflow.
template <class S, class L>
struct SZubRange
{
    static_assert(std::is_integral_v<S> && std::is_integral_v<L>, "integral start and length");

    S start{};
    L length{};

    // The same range with a non-negative length.
    SZubRange forward() const
    {
        if (length >= 0)
            return *this;
        return SZubRange{static_cast<S>(wide(start) + wide(length)), static_cast<L>(-wide(length))};
    }

    // The common part of both ranges, as a forward range: start = the larger forward start;
    // length = the smaller forward end minus that start, or 0 when they do not meet.
    SZubRange intersection(const SZubRange& other) const
    {
        const SZubRange a = forward();
        const SZubRange b = other.forward();
        const Wide first = std::max(wide(a.start), wide(b.start));
        const Wide end = std::min(wide(a.start) + wide(a.length), wide(b.start) + wide(b.length));
        return SZubRange{static_cast<S>(first), static_cast<L>(end > first ? end - first : 0)};
    }

    // True when `value` lies in the range (an empty range contains nothing).
    bool contains(S value) const
    {
        const SZubRange f = forward();
        return wide(value) >= wide(f.start) && wide(value) < wide(f.start) + wide(f.length);
    }

    // Range containment, where a length of 0 or less is empty: false when this range is empty;
    // true when other is empty (wherever it starts); else true exactly when other starts at or
    // after this start and ends at or before this end.
    bool contains(const SZubRange& other) const
    {
        if (!(length > 0))
            return false;
        if (!(other.length > 0))
            return true;
        if (wide(other.start) < wide(start))
            return false;
        // In the unsigned form of the wide type the offset and the lengths are exact.
        using U = std::make_unsigned_t<Wide>;
        const U offset = static_cast<U>(wide(other.start)) - static_cast<U>(wide(start));
        const U room = static_cast<U>(wide(length));
        return offset <= room && static_cast<U>(wide(other.length)) <= room - offset;
    }

    // Grows this range to hold other. An empty range (length 0 or less) becomes other;
    // otherwise start = the smaller start and the end = the larger end (start + length).
    void enlarge_to_contain(const SZubRange& other)
    {
        if (!(length > 0))
        {
            *this = other;
            return;
        }
        const Wide end = std::max(wide(start) + wide(length), wide(other.start) + wide(other.length));
        const Wide first = std::min(wide(start), wide(other.start));
        start = static_cast<S>(first);
        length = static_cast<L>(end - first);
    }

    // {0, 0}.
    void zero()
    {
        start = 0;
        length = 0;
    }

    bool operator==(const SZubRange& other) const = default;

private:
    using Wide = std::conditional_t<(sizeof(S) < 8 && sizeof(L) < 8), std::int64_t,
                                    std::common_type_t<S, L>>;
    template <class T>
    static Wide wide(T value)
    {
        return static_cast<Wide>(value);
    }
};
