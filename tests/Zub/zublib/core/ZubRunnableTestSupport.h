// Runnables and signalers for the runnable, list and breaker tests: a scripted runnable that
// counts its steps, and a signaler that records its subjects.
#pragma once

#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubWatched.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace vindle_test
{

// A runnable whose step is a callback (default: one step, no further one). Counts steps and
// cancels; sets `*destroyed` when it is deleted.
class TestRunnable : public ZubWatchableForwarder<ZubCountedRunnable<>>
{
public:
    using Step = std::function<void(TestRunnable& self, bool threaded, bool& again)>;

    explicit TestRunnable(Step step = {}, std::atomic<bool>* destroyed = nullptr)
        : m_step(std::move(step)), m_destroyed(destroyed)
    {
    }
    ~TestRunnable() override
    {
        m_watched.kill_watchable();
        if (m_destroyed)
            m_destroyed->store(true);
    }

    void run(bool threaded, bool& again, ZubRunnableBreaker*) override
    {
        ++steps;
        again = false;
        if (m_step)
            m_step(*this, threaded, again);
    }
    void cancel() override { ++cancels; }
    bool supports_end_signaler() const override { return end_signaler_support; }

    std::atomic<int> steps{0};
    std::atomic<int> cancels{0};
    bool end_signaler_support = false;

private:
    Step m_step;
    std::atomic<bool>* m_destroyed;
};

// Records the subject of each signal (thread-safe) and runs an optional hook after it.
class RecordingSignaler : public ZubRunnable::Signaler
{
public:
    using Hook = std::function<void(ZubRunnable* subject)>;

    explicit RecordingSignaler(Hook hook = {}, std::atomic<bool>* destroyed = nullptr)
        : m_hook(std::move(hook)), m_destroyed(destroyed)
    {
    }
    ~RecordingSignaler() override
    {
        if (m_destroyed)
            m_destroyed->store(true);
    }

    void signal(ZubRunnable* subject) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_subjects.push_back(subject);
        }
        if (m_hook)
            m_hook(subject);
    }

    std::vector<ZubRunnable*> subjects() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_subjects;
    }
    std::size_t count() const { return subjects().size(); }

private:
    Hook m_hook;
    std::atomic<bool>* m_destroyed;
    mutable std::mutex m_mutex;
    std::vector<ZubRunnable*> m_subjects;
};

} // namespace vindle_test
