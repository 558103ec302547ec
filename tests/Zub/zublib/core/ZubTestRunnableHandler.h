// ZubTestRunnableHandler: the tests' stand-in for the application's runnable handler.
#pragma once

#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubRunnableList.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <mutex>
#include <thread>
#include <vector>

// Hands runnables on as the application does: one that is not threadable goes onto the
// main-thread list, which `process_asynchronous_tasks` drains on the calling (main) thread;
// a threadable one runs to its end on a thread of its own (until a pool stands in).
// `add_runnable` may be called from any thread; the other operations belong to the main
// thread. The destructor waits for the threads and drops the queued runnables unrun.
class ZubTestRunnableHandler : public ZubRunnableHandler
{
public:
    ZubTestRunnableHandler() : m_list(new ZubRunnableList(false, true)) {}
    ZubTestRunnableHandler(const ZubTestRunnableHandler&) = delete;
    ZubTestRunnableHandler& operator=(const ZubTestRunnableHandler&) = delete;
    ~ZubTestRunnableHandler() override { join_threads(); }

    void add_runnable(const ZubSmartPtr<ZubRunnable>& runnable) override
    {
        if (!runnable)
            return;
        if (!runnable->is_threadable())
        {
            m_list->add_runnable(runnable);
            return;
        }
        std::lock_guard<std::mutex> guard(m_threads_lock);
        m_threads.emplace_back(
            [runnable]
            {
                bool again = true;
                while (again)
                {
                    again = false;
                    runnable->run(true, again, nullptr);
                }
            });
    }

    // Runs the main-thread list in drain mode until it is empty.
    void process_asynchronous_tasks()
    {
        while (m_list->get_count() > 0)
        {
            bool again = false;
            m_list->run(false, again, nullptr);
        }
    }

    // Waits for every thread started so far.
    void join_threads()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> guard(m_threads_lock);
            threads.swap(m_threads);
        }
        for (std::thread& thread : threads)
            thread.join();
    }

    // Runnables waiting on the main-thread list.
    int pending() const { return m_list->get_count(); }
    ZubRunnableList& list() const { return *m_list; }

private:
    ZubSmartPtr<ZubRunnableList> m_list;
    std::mutex m_threads_lock;
    std::vector<std::thread> m_threads;
};
