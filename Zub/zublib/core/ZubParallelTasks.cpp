// ZubParallelTasks: tasks on worker threads with one stop request and the failures carried
// back to the caller.
#include "Zub/zublib/core/ZubParallelTasks.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubThreadHelper.h"

#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace
{
// Answers the common stop request; what a task on a worker asks.
class StopRequestBreaker : public ZubRunnableBreaker
{
public:
    explicit StopRequestBreaker(const std::atomic<bool>& stop) : m_stop(stop) {}
    bool vrb_yield() override { return !m_stop.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& m_stop;
};

// Runs one task, turning whatever leaves it into an outcome; a failure sets `stop`.
ZubDescriptiveError run_one(const Zub::ParallelTask& task, std::uint32_t index,
                            ZubRunnableBreaker* breaker, std::atomic<bool>& stop)
{
    int code = 0;
    try
    {
        code = task(index, breaker);
    }
    catch (const ZubError& error)
    {
        code = error.code();
    }
    catch (const std::bad_alloc&)
    {
        ZubError::clear_thread_description();
        code = 1024;
    }
    catch (...)
    {
        ZubError::clear_thread_description();
        code = 1001;
    }
    if (code < 1000 || (code == 1004 && stop.load(std::memory_order_relaxed)))
    {
        // A task that ended because of the stop request is no failure of its own.
        ZubError::clear_thread_description();
        return code < 1000 ? ZubDescriptiveError() : ZubDescriptiveError(1004, nullptr);
    }
    stop.store(true, std::memory_order_relaxed);
    return ZubDescriptiveError(ZubError(code)); // takes the thread's pending description
}

class TaskThread : public ZubThreadHelper
{
public:
    TaskThread(const Zub::ParallelTask& task, std::uint32_t index, std::atomic<bool>& stop)
        : m_task(task), m_index(index), m_stop(stop), m_breaker(stop)
    {
    }
    ~TaskThread() override { wait_thread_end(-1); }

    ZubDescriptiveError outcome;

private:
    std::int32_t thread_body() override
    {
        outcome = run_one(m_task, m_index, &m_breaker, m_stop);
        return 0;
    }

    const Zub::ParallelTask& m_task;
    const std::uint32_t m_index;
    std::atomic<bool>& m_stop;
    StopRequestBreaker m_breaker;
};
} // namespace

namespace Zub
{
ZubDescriptiveError run_parallel_tasks(std::uint32_t count, std::int32_t threads,
                                       const ParallelTask& task, ZubRunnableBreaker* breaker)
{
    std::atomic<bool> stop{false};
    std::vector<ZubDescriptiveError> outcomes(count);
    std::vector<std::unique_ptr<TaskThread>> workers(count);
    const std::uint32_t started_limit = threads > 1 ? std::uint32_t(threads) : 1u;
    std::uint32_t started = 1;
    for (std::uint32_t i = 1; i < count && started < started_limit; ++i)
    {
        auto worker = std::make_unique<TaskThread>(task, i, stop);
        if (worker->create_thread() != wxTHREAD_NO_ERROR ||
            worker->GetThread()->Run() != wxTHREAD_NO_ERROR)
            continue; // the destructor joins a created thread; the task runs here
        workers[i] = std::move(worker);
        ++started;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        if (!workers[i])
            outcomes[i] = run_one(task, i, breaker, stop);
    bool broken = false;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!workers[i])
            continue;
        while (!workers[i]->wait_thread_end(10))
        {
            if (breaker && !stop.load(std::memory_order_relaxed) && !breaker->vrb_yield())
            {
                stop.store(true, std::memory_order_relaxed);
                broken = true;
            }
        }
        outcomes[i] = workers[i]->outcome;
    }
    // A task stopped by the request (1004 without description) stands only when nothing
    // else failed.
    const ZubDescriptiveError* skipped = nullptr;
    for (const ZubDescriptiveError& outcome : outcomes)
    {
        if (outcome.code() < 1000)
            continue;
        if (outcome.code() == 1004 && !outcome.description())
        {
            if (!skipped)
                skipped = &outcome;
            continue;
        }
        return outcome;
    }
    if (skipped || broken)
        return ZubDescriptiveError(1004, nullptr);
    return ZubDescriptiveError();
}
} // namespace Zub
