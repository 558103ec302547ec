// ZubNumericSet: a set of integers kept as disjoint, non-touching closed
// intervals (interval starts and ends in two B-trees), with the numeric limits
// of its key types in ZubNumericSetProp.
#pragma once

#include "Zub/zublib/core/CZUBBTree.h"

#include <cstdint>
#include <limits>

// Numeric properties of a set's key type: its smallest and greatest values and
// the distance at which two intervals touch and are joined (1).
template <class K>
struct ZubNumericSetProp
{
    static const K& Smallest()
    {
        static const K value = std::numeric_limits<K>::min();
        return value;
    }
    static const K& Greatest()
    {
        static const K value = std::numeric_limits<K>::max();
        return value;
    }
    // Unsigned 64-bit: convert it to K before any arithmetic with keys.
    static const uint64_t& JointDistance()
    {
        static const uint64_t value = 1;
        return value;
    }
};

// Set of K values as intervals [start i, end i]: start i and end i are the i-th
// keys of the two trees; between one end and the next start lie more than
// JointDistance. All arithmetic stays in K and is guarded at Smallest and
// Greatest, so no operation overflows. Arguments are not validated: intervals
// are given with first <= last. Nodes come from operator new (std::bad_alloc on
// exhaustion). Not thread-safe.
template <class K>
class ZubNumericSet
{
public:
    using Tree = CZUBBTree<K, 3>;
    using Prop = ZubNumericSetProp<K>;

    // One interval: First() and Last() are its inclusive bounds. Advances over
    // the intervals in ascending order; End() after the last.
    struct Iterator
    {
        typename Tree::Iterator starts;
        typename Tree::Iterator ends;

        const K& First() const { return *starts; }
        const K& Last() const { return *ends; }
        bool IsEnd() const { return starts.IsEnd(); }

        Iterator& operator++()
        {
            ++starts;
            ++ends;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b)
        {
            return a.starts == b.starts && a.ends == b.ends;
        }
    };

    // The empty set.
    ZubNumericSet() = default;

    // The values of a {start, length} range (SZubRange<K, K>): empty for length 0,
    // else [start, start + length - JointDistance].
    template <class Range>
    requires requires(const Range& r)
    {
        r.start;
        r.length;
    }
    explicit ZubNumericSet(const Range& range)
    {
        if (range.length != 0)
        {
            K start = static_cast<K>(range.start);
            add(start,
                static_cast<K>(start + static_cast<K>(static_cast<K>(range.length) - Step())));
        }
    }

    // The interval [first, last]; first <= last.
    ZubNumericSet(K first, K last) { add(first, last); }

    ZubNumericSet(const ZubNumericSet&) = default;
    ZubNumericSet& operator=(const ZubNumericSet& other)
    {
        if (this != &other)
        {
            Tree starts(other.m_starts);
            Tree ends(other.m_ends);
            starts.MoveTo(m_starts);
            ends.MoveTo(m_ends);
        }
        return *this;
    }
    virtual ~ZubNumericSet() = default;

    // Hands this set's intervals to other (which loses its own); this set is
    // left empty.
    void MoveTo(ZubNumericSet& other)
    {
        m_starts.MoveTo(other.m_starts);
        m_ends.MoveTo(other.m_ends);
    }

    void Empty()
    {
        m_starts.Empty();
        m_ends.Empty();
    }

    bool IsEmpty() const { return m_starts.nb_elem() == 0; }

    // Number of intervals.
    int32_t GetIntervalCount() const { return m_starts.nb_elem(); }

    // True when x lies in an interval.
    bool Contain(K x) const
    {
        auto s = m_starts.Find(x, TZBT_LESS_OR_EQUAL);
        if (s.IsEnd())
            return false;
        if (*s == x)
            return true;
        return !(*m_ends.Find(*s, TZBT_GREATER_OR_EQUAL) < x);
    }

    // Adds [first, last] (first <= last), merging every interval that overlaps
    // or touches it.
    void add(K first, K last)
    {
        K lo = extendMin(first);
        K hi = extendMax(last);
        removeBetween(m_starts, lo, hi);
        removeBetween(m_ends, lo, hi);
        m_starts.Add(lo);
        m_ends.Add(hi);
    }

    // Adds x; false (nothing changed) when x is already in the set.
    bool AddNoColide(K x)
    {
        if (Contain(x))
            return false;
        add(x, x);
        return true;
    }

    // Adds [first, last]; false (nothing changed) when it shares a value with
    // the set. An interval that only touches is joined.
    bool AddNoColide(K first, K last)
    {
        auto s = m_starts.Find(first, TZBT_GREATER_OR_EQUAL);
        if (!s.IsEnd() && !(last < *s))
            return false;
        auto e = m_ends.Find(last, TZBT_LESS_OR_EQUAL);
        if (!e.IsEnd() && !(*e < first))
            return false;
        if (Contain(first))
            return false;
        add(first, last);
        return true;
    }

    // Removes [first, last] (first <= last), cutting intervals that stick out
    // on either side.
    void subtract(K first, K last)
    {
        bool left = first != Prop::Smallest() && Contain(Below(first));
        bool right = last != Prop::Greatest() && Contain(Above(last));
        removeBetween(m_starts, first, last);
        removeBetween(m_ends, first, last);
        if (left)
            m_ends.Add(Below(first));
        if (right)
            m_starts.Add(Above(last));
    }

    // Union with other.
    ZubNumericSet& operator|=(const ZubNumericSet& other)
    {
        if (&other == this)
            return *this;
        for (Iterator it = other.Begin(); !it.IsEnd(); ++it)
            add(it.First(), it.Last());
        return *this;
    }

    ZubNumericSet operator|(const ZubNumericSet& other) const
    {
        ZubNumericSet result(*this);
        result |= other;
        return result;
    }

    // Difference: removes every value of other.
    ZubNumericSet& operator-=(const ZubNumericSet& other)
    {
        if (&other == this)
        {
            Empty();
            return *this;
        }
        for (Iterator it = other.Begin(); !it.IsEnd(); ++it)
            subtract(it.First(), it.Last());
        return *this;
    }

    // Same values (the representation is canonical, so same intervals).
    friend bool operator==(const ZubNumericSet& a, const ZubNumericSet& b)
    {
        if (a.m_starts.nb_elem() != b.m_starts.nb_elem())
            return false;
        for (Iterator i = a.Begin(), j = b.Begin(); !i.IsEnd(); ++i, ++j)
        {
            if (i.First() != j.First() || i.Last() != j.Last())
                return false;
        }
        return true;
    }

    Iterator Begin() const { return {m_starts.Begin(), m_ends.Begin()}; }
    static Iterator End() { return {Tree::End(), Tree::End()}; }

    // The start of the interval that contains x or ends JointDistance below x;
    // else x.
    K extendMin(K x) const
    {
        auto s = m_starts.Find(x, TZBT_LESS_OR_EQUAL);
        if (s.IsEnd())
            return x;
        if (*s == x)
            return *s;
        K e = *m_ends.Find(*s, TZBT_GREATER_OR_EQUAL);
        if (e < x && (e == Prop::Greatest() ? e < x : Above(e) < x))
            return x;
        return *s;
    }

    // The end of the interval that contains x or starts JointDistance above x;
    // else x.
    K extendMax(K x) const
    {
        auto e = m_ends.Find(x, TZBT_GREATER_OR_EQUAL);
        if (e.IsEnd())
            return x;
        if (*e == x)
            return *e;
        K s = *m_starts.Find(*e, TZBT_LESS_OR_EQUAL);
        if (x < s && (x == Prop::Greatest() ? x : Above(x)) < s)
            return x;
        return *e;
    }

    // The two trees, for checks.
    const Tree& Starts() const { return m_starts; }
    const Tree& Ends() const { return m_ends; }

protected:
    // Removes from one of the two trees every key in [first, last]; the caller
    // restores the pairing.
    static void removeBetween(Tree& tree, K first, K last)
    {
        auto k = tree.Find(first, TZBT_GREATER_OR_EQUAL);
        if (k.IsEnd() || last < *k)
            return;
        removeTillEnd(tree, k, last);
    }

    // Removes the key at it and every following key not greater than last.
    static void removeTillEnd(Tree& tree, typename Tree::Iterator it, K last)
    {
        K key = *it;
        for (;;)
        {
            tree.Remove(key);
            it = tree.Find(key, TZBT_GREATER);
            if (it.IsEnd() || last < *it)
                return;
            key = *it;
        }
    }

private:
    Tree m_starts;
    Tree m_ends;

    static K Step() { return static_cast<K>(Prop::JointDistance()); }
    // x + JointDistance and x - JointDistance, computed in K; callers guard the limits.
    static K Above(K x) { return static_cast<K>(x + Step()); }
    static K Below(K x) { return static_cast<K>(x - Step()); }
};
