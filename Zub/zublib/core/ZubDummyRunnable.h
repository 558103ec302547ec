// ZubDummyRunnable: a runnable that is over before it starts, carrying an outcome.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubWatched.h"

// Stands for work that ended (or failed) at once: created started, finished and ready; its
// `run` does nothing and asks for no further step. Reference counted atomically (start 0).
class ZubDummyRunnable : public ZubRunnable
{
public:
    // Carries `outcome` (code and shared description).
    explicit ZubDummyRunnable(const ZubDescriptiveError& outcome = ZubDescriptiveError());
    ~ZubDummyRunnable() override;

    void notify_watchers(const ZubWatcherEvent& event) override;
    void notify_watchers_async(ZubRunnableHandler* handler, const ZubWatcherEvent& event) override;
    void kill_watchable() override;
    void chain_watcher(ZubWatcherBase* watcher, ZubWatchable* watchable) override;
    void unchain_watcher(ZubWatcherBase* watcher) override;

    // Sets `again` to false.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    // The carried code; its description becomes the calling thread's pending one again.
    ZubError get_completion_state() const override;

    void add_ref(int n) override;
    bool release(int n) override;
    int32_t get_ref_count(int n) const override;

private:
    ZubDescriptiveError m_outcome;
    std::atomic<int32_t> m_ref_count{0};
    ZubWatched m_watched;
};
