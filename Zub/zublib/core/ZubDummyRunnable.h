// ZubDummyRunnable: a runnable that is over before it starts, carrying an outcome.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubWatched.h"

// Stands for work that ended (or failed) at once: created started, finished and ready; its
// `run` does nothing and asks for no further step. Reference counted atomically (start 0).
class ZubDummyRunnable : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
{
public:
    // Carries `outcome` (code and shared description).
    explicit ZubDummyRunnable(const ZubDescriptiveError& outcome = ZubDescriptiveError());
    ~ZubDummyRunnable() override;

    // Sets `again` to false.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    // The carried code; its description becomes the calling thread's pending one again.
    ZubError get_completion_state() const override;

private:
    ZubDescriptiveError m_outcome;
};
