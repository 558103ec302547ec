// Zub::StylePartitioningBooleanStorage: the styles of a StylePartitioning whose
// styles are booleans: adjacent runs always differ, so only the first run's
// style and the number of runs are kept; run i has the first style when i is
// even, its negation when odd. Spends no memory per run. Not locked.
#pragma once

#include <cstdint>

namespace Zub
{

class StylePartitioningBooleanStorage
{
public:
    using Style = bool;

    static bool equal(bool a, bool b) { return a == b; }

    // Style of run i.
    bool get(unsigned long i) const { return (i & 1) ? !m_first : m_first; }
    // The first run's style; flipping it inverts every style.
    bool first() const { return m_first; }
    void set_first(bool s) { m_first = s; }
    // Number of runs (boundaries minus one): owners read it to tell the last
    // run from the others.
    uint32_t nb_elem() const { return m_count; }
    // Replaces the styles of boundaries [index, index + removed) by n
    // boundaries of the styles at inserted: removing an odd number at index 0
    // negates the first style, inserting at index 0 sets it; the count
    // follows. Never fails.
    bool replace(unsigned long index, unsigned long removed, const bool* inserted, unsigned long n)
    {
        if (index == 0 && (removed & 1))
            m_first = !m_first;
        if (index == 0 && n != 0)
            m_first = inserted[0];
        m_count = uint32_t(m_count - removed + n);
        return true;
    }
    // The styles of `boundaries` boundaries, the first run of style s.
    bool reset(unsigned long boundaries, bool s)
    {
        m_count = boundaries ? uint32_t(boundaries - 1) : 0;
        m_first = s;
        return true;
    }
    // Room for more boundaries: nothing to grow.
    bool reserve(unsigned long boundaries)
    {
        (void)boundaries;
        return true;
    }

private:
    bool m_first = false;
    uint32_t m_count = 0;
};

} // namespace Zub
