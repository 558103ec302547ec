// ZubRunnableProviderTask: 10^4 trivial runnables pulled from one provider with at most 16 in
// flight, run by the pool that also runs the task.
#include "Zub/zublib/core/ZubRunnableProviderTask.h"
#include "Zub/zublib/core/ZubThreadPool.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <mutex>
#include <thread>
#include <vector>
#include <wx/init.h>

namespace
{

// Counts its run and finishes.
class CountedRunnable : public ZubWatchableForwarder<ZubCountedRunnable<>>
{
public:
    // The counter is borrowed, not owned, and must outlive the run of every runnable that points
    // to it.
    explicit CountedRunnable(std::atomic<int>* done) : m_done(done) {}
    void run(bool, bool& again, ZubRunnableBreaker*) override
    {
        again = false;
        // This is the runnable's last use of the counter, and it comes before set_task_finished.
        // The waiting benchmark thread can therefore see the full count while the last runnable is
        // still finishing.
        ++*m_done;
        set_task_finished();
    }

private:
    std::atomic<int>* m_done;
};

// Hands out its runnables in order, then reports exhausted.
class VectorProvider : public ZubRunnableProvider
{
public:
    explicit VectorProvider(std::vector<ZubSmartPtr<ZubRunnable>> runnables)
        : m_runnables(std::move(runnables))
    {
    }
    void add_ref(int) override { ++m_refs; }
    // The atomic decrement lets exactly one caller see zero and delete the object. Nothing may
    // touch a member after that, so the result is a constant.
    bool release(int) override
    {
        if (--m_refs != 0)
            return false;
        delete this;
        return true;
    }
    int32_t get_ref_count(int) const override { return m_refs.load(); }
    // A success leaves exhausted untouched; it is set only once every runnable has been handed
    // out. The signaler is ignored because this provider never asks its caller to wait for a later
    // runnable.
    bool query_runnable(ZubSmartPtr<ZubRunnable>& runnable, bool& exhausted,
                        const ZubSmartPtr<Signaler>&) override
    {
        // The lock makes the bounds check and the advance of m_next one step, so two threads
        // cannot receive the same slot.
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_next < m_runnables.size())
        {
            runnable = std::move(m_runnables[m_next++]);
            return true;
        }
        exhausted = true;
        return false;
    }
    // Nothing to cancel, as query_runnable keeps no signaler.
    void cancel_query_runnable(Signaler*) override {}

private:
    std::atomic<int32_t> m_refs{0};
    std::mutex m_mutex;
    std::vector<ZubSmartPtr<ZubRunnable>> m_runnables;
    std::size_t m_next = 0;
};

// Arguments: number of runnables, N. The pool has 4 workers: one runs the task.
void BM_ProviderTaskHandsOutRunnables(benchmark::State& state)
{
    // wxWidgets threads need the library initialised.
    wxInitializer wx;
    if (!wx.IsOk())
    {
        state.SkipWithError("wxWidgets could not be initialised");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const auto in_flight = static_cast<int32_t>(state.range(1));
    // Declared after the wxInitializer, so this reference is dropped before wxWidgets is shut
    // down.
    ZubSmartPtr<ZubThreadPool> pool(new ZubThreadPool(0, 4));
    for (auto _ : state)
    {
        state.PauseTiming();
        // Declared ahead of the runnables and the task, so it is destroyed after them at the end
        // of the iteration.
        std::atomic<int> done{0};
        std::vector<ZubSmartPtr<ZubRunnable>> runnables;
        runnables.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            runnables.emplace_back(new CountedRunnable(&done));
        ZubSmartPtr<ZubRunnableProvider> provider(new VectorProvider(std::move(runnables)));
        ZubSmartPtr<ZubRunnableProviderTask> task(
            new ZubRunnableProviderTask(pool.pointer(), in_flight, false));
        // The provider is registered before the task is queued, so the task has a source from its
        // first step.
        task->add_provider(provider);
        state.ResumeTiming();

        pool->add_runnable(task);
        // Waits for the runnables themselves, yielding so that the workers get the processor.
        while (done.load() < n)
            std::this_thread::yield();
        // Ending the task and running the pool from this thread are still inside the timed part.
        task->finish();
        bool again = true;
        pool->run(false, again, nullptr);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// Wall-clock time is used because the work happens on the pool's threads, which the CPU time of
// the calling thread would not include.
BENCHMARK(BM_ProviderTaskHandsOutRunnables)
    ->Args({10000, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
