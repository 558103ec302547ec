// The stream copy between in-memory file systems (10,000 files of 1 KiB; one of 256 MiB) and
// a lock-free progress value written while another thread reads it.
#include "Zub/zublib/core/NoLockProgress.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

// The test file system's URL class is registered by the one source that includes it.
wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl);

using namespace vindle_test;

namespace
{
void copy_files(benchmark::State& state, int count, std::size_t size)
{
    ZubSmartPtr<MemoryFileSystem> from(new MemoryFileSystem());
    ZubSmartPtr<MemoryFileSystem> to(new MemoryFileSystem());
    const std::string content(size, 'v');
    std::vector<ZPUrlPtr> sources;
    std::vector<ZPUrlPtr> destinations;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "/f" + std::to_string(i);
        from->add_file(name, content);
        sources.push_back(from->url(name));
        destinations.push_back(to->url(name));
    }
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            const int code = IZPDCFileSystem::copy_file(*sources[std::size_t(i)],
                                                        *destinations[std::size_t(i)],
                                                        IZPDCFileSystem::open_always, false,
                                                        nullptr, 0);
            if (code != 0)
                state.SkipWithError("copy failed");
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * count * std::int64_t(size));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * count);
}

void BM_CopyManySmallFiles(benchmark::State& state)
{
    copy_files(state, 10000, 1024);
}
BENCHMARK(BM_CopyManySmallFiles)->Unit(benchmark::kMillisecond);

void BM_CopyOneLargeFile(benchmark::State& state)
{
    copy_files(state, 1, std::size_t(256) << 20);
}
BENCHMARK(BM_CopyOneLargeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// set_value on this thread while another thread keeps reading the value.
void BM_ProgressSetWhileRead(benchmark::State& state)
{
    ZubSmartPtr<Zub::NoLockProgress> progress(new Zub::NoLockProgress(std::uint64_t(1) << 40));
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::uint64_t seen = 0;
        while (!stop.load(std::memory_order_relaxed))
            seen += progress->get_value();
        benchmark::DoNotOptimize(seen);
    });
    std::uint64_t value = 0;
    for (auto _ : state)
        progress->set_value(value += 4096);
    stop = true;
    reader.join();
}
BENCHMARK(BM_ProgressSetWhileRead);
} // namespace
