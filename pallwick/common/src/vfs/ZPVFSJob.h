// ZPVFSJob: the base of the jobs that file-system plug-ins hand to their working threads: a
// runnable waited for by its callers, with two reference counts and a stored completion.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubWatched.h"

#include <atomic>
#include <cstdint>

// Index 0 counts the users (callers and queues), index 1 the internal references plus one
// for all users together; the last user release cancels the job (`cancel`, virtual), the
// last internal one destroys it. The completion is read and written under the runnable's
// lock; a job stores it before publishing that it is finished.
class ZPVFSJob : public ZubWatchableForwarder<ZubRunnable>
{
public:
    // A job is never run by a runnable list: nothing, no further step.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    ZubError get_completion_state() const override;
    void add_ref(int n) override;
    bool release(int n) override;
    int32_t get_ref_count(int n) const override;

protected:
    ZubDescriptiveError stored_completion() const;
    void store_completion(const ZubDescriptiveError& outcome);

private:
    ZubDescriptiveError m_completion;
    std::atomic<int32_t> m_counts[2] = {0, 0};
};
