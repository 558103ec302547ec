// Shared by the result-space tests: change lists from literals, a detailing task with a
// fixed progression, and a signaler that records events and checks that the space's
// lock is free while it runs.
#pragma once

#include "Zub/zublib/sequence/ChangeListConstOverArray.h"
#include "Zub/zublib/sequence/ResultSpace.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace vindle_test
{

using Zub::Differentiation::Seq::ResultSpace;
using Zub::Differentiation::Seq::SChange;

// A change with the given flags set.
inline SChange change(unsigned long long s0, unsigned long long s1, unsigned long long e0,
                      unsigned long long e1, bool needs_details = false, unsigned level = 0,
                      unsigned algo = 0)
{
    SChange c(s0, s1, e0, e1);
    c.set_needs_details(needs_details);
    c.set_detail_level(level);
    c.set_diff_algo(algo);
    return c;
}

// A change list over a vector.
struct ChangeList
{
    explicit ChangeList(std::vector<SChange> list)
        : changes(std::move(list)), array(changes.data(), uint32_t(changes.size())), view(&array)
    {
    }
    std::vector<SChange> changes;
    ZubConstIArrayDesc<SChange> array;
    Zub::Differentiation::Seq::ChangeListConstOverArray<IArrayRef<SChange>> view;
};

struct Task final : ResultSpace::DetailingTask
{
    explicit Task(uint64_t done = 0) : progression(done) {}
    uint64_t get_progression_as_source_text() const override { return progression; }
    uint64_t progression;
};

// True when another thread takes the space's lock (through is_complete) within a
// second: false means the caller holds it.
inline bool lock_is_free(const ResultSpace& space)
{
    std::packaged_task<bool()> probe([&space] { return space.is_complete(); });
    std::future<bool> done = probe.get_future();
    std::thread thread(std::move(probe));
    // Generous: under helgrind on a loaded machine a new thread may take seconds to run at all.
    const bool free = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    thread.join(); // once the caller lets the lock go
    return free;
}

class Recorder final : public ResultSpace::EventSignaler
{
public:
    explicit Recorder(bool probe_lock = true) : m_probe_lock(probe_lock) {}
    void signal(const ResultSpace::SResultSpaceEvent& event) override
    {
        const bool free = !m_probe_lock || lock_is_free(*event.space);
        std::lock_guard<std::mutex> guard(m_mutex);
        kinds.push_back(event.kind);
        spaces.push_back(event.space);
        if (!free)
            ++called_with_lock_held;
    }
    std::vector<int> snapshot()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return kinds;
    }

    std::vector<int> kinds;
    std::vector<ResultSpace*> spaces;
    std::atomic<int> called_with_lock_held{0};

private:
    bool m_probe_lock;
    std::mutex m_mutex;
};

} // namespace vindle_test
