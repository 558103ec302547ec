// ZubWatched: the cost of one synchronous delivery over a long chain of watchers.
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace
{

class CountingReceiver final : public IZubWatcher
{
public:
    void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        sum += event.get_id();
    }
    int64_t sum = 0;
};

class Subject final : public ZubWatchableForwarder<ZubWatchable>
{
public:
    ~Subject() override { m_watched.kill_watchable(); }
};

// One notify_watchers over n chained watchers, each with a trivial receiver.
void BM_NotifyWatchers(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    CountingReceiver receiver;
    Subject subject;
    std::vector<ZubWatcher<Subject>> watchers(count, ZubWatcher<Subject>(&receiver));
    for (ZubWatcher<Subject>& watcher : watchers)
        watcher.set_watched_object(&subject);
    const ZubWatcherEvent event(1);
    for (auto _ : state)
        subject.notify_watchers(event);
    benchmark::DoNotOptimize(receiver.sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NotifyWatchers)->Arg(1000);

} // namespace
