#include "Zub/zublib/sequence/CommonItemWalk.h"

namespace Zub::Differentiation::Seq
{

namespace
{

// The part of an association read as a translation: its first min(length 0, length 1)
// items (an association empty on a side holds nothing). A longer side is not matched, and
// an association ends where that part ends on side 1, so the walk always moves past it.
SRange2<unsigned long long> translation_part(const SRange2<unsigned long long>& a)
{
    const unsigned long long l0 = a.end[0] > a.start[0] ? a.end[0] - a.start[0] : 0;
    const unsigned long long l1 = a.end[1] > a.start[1] ? a.end[1] - a.start[1] : 0;
    const unsigned long long l = l0 < l1 ? l0 : l1;
    return SRange2<unsigned long long>(a.start[0], a.start[1], a.start[0] + l, a.start[1] + l);
}

// Side-0 position x of association a, seen on its side 1 (and back).
unsigned long long forth(const SRange2<unsigned long long>& a, unsigned long long x)
{
    return x - a.start[0] + a.start[1];
}
unsigned long long back(const SRange2<unsigned long long>& a, unsigned long long x)
{
    return x - a.start[1] + a.start[0];
}

} // namespace

void SFNCIContext::set_chain(const List* const* chain, unsigned n)
{
    lists.assign(chain, chain + n);
    current.assign(n, 0);
    end.resize(n);
    for (unsigned k = 0; k < n; ++k)
        end[k] = int32_t(chain[k]->nb_elem());
    at_last_common.assign(n, 0);
    m_steps.resize(n);
    m_depth = 0;
}

void SFNCIContext::backtrack(unsigned long long x)
{
    while (m_depth > 0)
    {
        const unsigned j = m_depth - 1;
        const SStep& step = m_steps[j];
        if (step.association.end[1] == x)
            ++current[j];
        else if (step.end != x)
            return;
        --m_depth;
        x = back(step.association, x);
    }
}

bool SFNCIContext::find_next_common_item(unsigned long long* starts, unsigned long long& length)
{
    for (;;)
    {
        unsigned long long common_start = 0;
        unsigned long long common_end = ~0ull;
        if (m_depth > 0)
        {
            common_start = m_steps[m_depth - 1].start;
            common_end = m_steps[m_depth - 1].end;
        }
        bool disjoint = false;
        const unsigned count = this->count();
        while (m_depth < count)
        {
            const unsigned k = m_depth;
            const List& list = *lists[k];
            SRange2<unsigned long long> a;
            bool taken = false;
            for (; current[k] < end[k]; ++current[k])
            {
                a = translation_part(list[static_cast<unsigned long>(current[k])]);
                if (a.start[0] < a.end[0] && a.end[0] > common_start)
                {
                    taken = true;
                    break;
                }
            }
            if (!taken)
                return false; // the chain's lists are sorted: nothing common is left
            if (!(a.start[0] < common_end))
            {
                // The association lies beyond the common stretch: that stretch is spent.
                disjoint = true;
                break;
            }
            const unsigned long long s = a.start[0] > common_start ? a.start[0] : common_start;
            const unsigned long long e = a.end[0] < common_end ? a.end[0] : common_end;
            SStep& step = m_steps[k];
            step.association = a;
            step.start = forth(a, s);
            step.end = forth(a, e);
            common_start = step.start;
            common_end = step.end;
            ++m_depth;
        }
        if (disjoint)
        {
            // Drop the step whose stretch is spent, as if an item had ended at its end.
            backtrack(common_end);
            continue;
        }
        starts[count] = common_start;
        for (unsigned k = count; k-- > 0;)
            starts[k] = back(m_steps[k].association, starts[k + 1]);
        length = common_end - common_start;
        for (unsigned k = 0; k < count; ++k)
            at_last_common[k] = current[k];
        backtrack(common_end);
        return true;
    }
}

} // namespace Zub::Differentiation::Seq
