// File-system jobs: reference counts and the stored completion.
#include "pallwick/common/src/vfs/ZPVFSJob.h"

#include "Zub/zublib/core/ZubLocker.h"

void ZPVFSJob::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    (void)threaded;
    (void)breaker;
    again = false;
}

void ZPVFSJob::add_ref(int n)
{
    if (n == 0)
    {
        if (m_counts[0].fetch_add(1, std::memory_order_relaxed) == 0)
            m_counts[1].fetch_add(1, std::memory_order_relaxed);
        return;
    }
    m_counts[1].fetch_add(1, std::memory_order_relaxed);
}

bool ZPVFSJob::release(int n)
{
    if (n == 0)
    {
        if (m_counts[0].fetch_sub(1, std::memory_order_acq_rel) != 1)
            return false;
        cancel();
    }
    if (m_counts[1].fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

int32_t ZPVFSJob::get_ref_count(int n) const
{
    return m_counts[n == 0 ? 0 : 1].load(std::memory_order_acquire);
}

ZubDescriptiveError ZPVFSJob::stored_completion() const
{
    ZubLocker locker(&get_lock());
    (void)locker.lock(-1, 0);
    return m_completion;
}

void ZPVFSJob::store_completion(const ZubDescriptiveError& outcome)
{
    ZubLocker locker(&get_lock());
    (void)locker.lock(-1, 0);
    m_completion = outcome;
}

ZubError ZPVFSJob::get_completion_state() const
{
    return stored_completion().as_error();
}
