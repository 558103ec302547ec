// Zub::StylePartitioningBooleanStorage: the styles of a StylePartitioning whose
// styles are booleans: adjacent runs always differ, so only the first run's
// style and the number of styles are kept; run i has the first style when i is
// even, its negation when odd. Not locked.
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
    unsigned long nb_elem() const { return m_count; }
    // Nothing to grow; always true.
    bool reserve(unsigned long n)
    {
        (void)n;
        return true;
    }
    // Removes n styles at index; an odd n at index 0 negates the first style.
    void remove(unsigned long index, unsigned long n)
    {
        if (index == 0 && (n & 1))
            m_first = !m_first;
        m_count -= n;
    }
    // Inserts style s at index (the first style becomes s at index 0).
    bool insert(unsigned long index, bool s)
    {
        if (index == 0)
            m_first = s;
        ++m_count;
        return true;
    }
    // count styles, the first one s.
    void reset(unsigned long count, bool s)
    {
        m_count = count;
        m_first = s;
    }

private:
    bool m_first = false;
    unsigned long m_count = 0;
};

} // namespace Zub
