// Lock-free progress values and their weighted sums.
#include "Zub/zublib/core/NoLockProgress.h"

#include "Zub/zublib/text/ZubBitLength.h"

#include <cmath>

namespace Zub
{

// Both classes count their holders alike: add_ref only adds, while the release that drops the last
// holder deletes the object itself. A single progress value is squeezed into one word by a shift
// chosen from its maximum, whereas the list stores no sum and asks its parts anew on every read.
void NoLockProgress::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool NoLockProgress::release(int)
{
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

int32_t NoLockProgress::get_ref_count(int) const
{
    return m_ref_count.load(std::memory_order_acquire);
}

void NoLockProgress::set_maximum(uint64_t maximum)
{
    m_maximum = maximum;
    // A maximum of 2^33 has high word 2, of bit length 2, so it is stored as 2^31, and a value of
    // 7 reads back as 4.
    m_shift = fnHighestBitIndex32(uint32_t(maximum >> 32));
    set_value(0);
}

void NoLockProgressList::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool NoLockProgressList::release(int)
{
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    parts.Empty();
    delete this;
    return true;
}

int32_t NoLockProgressList::get_ref_count(int) const
{
    return m_ref_count.load(std::memory_order_acquire);
}

uint64_t NoLockProgressList::get_value() const
{
    uint64_t sum = 0;
    for (auto it = parts.Begin(); it != parts.End(); ++it)
        if (*it)
            sum += (*it)->get_value();
    const double weighted = double(sum) * weight;
    // Written as a negation so that a NaN product also gives 0.
    if (!(weighted > 0))
        return 0;
    // The bound is 2^64, from which converting a double to uint64_t is undefined.
    if (weighted >= 18446744073709551616.0)
        return ~uint64_t(0);
    return uint64_t(weighted);
}

uint64_t NoLockProgressList::get_maximum() const
{
    if (fixed_maximum != no_fixed_maximum)
        return fixed_maximum;
    uint64_t sum = 0;
    for (auto it = parts.Begin(); it != parts.End(); ++it)
        if (*it)
            sum += (*it)->get_maximum();
    return sum;
}

} // namespace Zub
