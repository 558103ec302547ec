// The metadata cache on a 100,000-record folder: the first (silent) merge, a second listing
// with 1 % of its records changed, added or removed (merged back and forth, each way sending
// its events to a watcher), and one million lookups by name.
#include "tests/pallwick/common/src/vfs/ZPFSCacheSupport.h"

#include <benchmark/benchmark.h>

using namespace vindle_test;

namespace
{
constexpr int folder_size = 100000;

std::string name_of(int i)
{
    return "item-" + std::to_string(i) + ".txt";
}

std::vector<CacheRecord> first_listing()
{
    std::vector<CacheRecord> records;
    for (int i = 0; i < folder_size; ++i)
        records.push_back(listed(name_of(i), double(i)));
    return records;
}

// 1 %: a third of it removed, a third added, a third changed.
std::vector<CacheRecord> second_listing()
{
    std::vector<CacheRecord> records;
    const int step = 100;
    for (int i = 0; i < folder_size; ++i)
    {
        const int phase = i % step;
        if (phase == 0 && (i / step) % 3 == 0)
            continue; // removed
        CacheRecord record = listed(name_of(i), double(i));
        if (phase == 0 && (i / step) % 3 == 1)
            record.size += 1; // changed
        records.push_back(record);
        if (phase == 0 && (i / step) % 3 == 2)
            records.push_back(listed(name_of(i) + ".new", 1)); // added
    }
    return records;
}

// As a file system lists a folder: the records go into a private cache, which then joins the
// shared one; the first listing is one tree build and no event.
void BM_MergeIntoEmptyFolder(benchmark::State& state)
{
    ZubSmartPtr<MemoryFileSystem> fs(new MemoryFileSystem());
    const ZPUrlPtr folder = fs->url("/big");
    const std::vector<CacheRecord> records = first_listing();
    EventQueuePtr queue(new EventQueue());
    for (auto _ : state)
    {
        ZPFSCache cache;
        ZubSmartPtr<IZPDCFileSystem::KeepAlive> token;
        cache.watch_item(folder, queue, IZPDCFileSystem::watch_folder, token, nullptr);
        ZPFSCache job;
        ZPFSCache::Folder* target = job.get_folder(folder, false, false).folder;
        for (const CacheRecord& record : records)
            target->records.insert(record);
        cache.merge_from(job);
        benchmark::DoNotOptimize(queue->events.Count());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * folder_size);
    state.counters["events"] = double(queue->events.Count());
}

void BM_MergeChangedListing(benchmark::State& state)
{
    ZubSmartPtr<MemoryFileSystem> fs(new MemoryFileSystem());
    const ZPUrlPtr folder = fs->url("/big");
    ZPFSCache cache;
    ZPFSCache::RecordTree first = listing_of(first_listing());
    const ZPFSCache::RecordTree second = listing_of(second_listing());
    const ZPFSCache::RecordTree original = first;
    cache.get_folder(folder, false, true).folder->merge_listing(ZubDate::now(), first);
    EventQueuePtr queue(new EventQueue());
    ZubSmartPtr<IZPDCFileSystem::KeepAlive> token;
    cache.watch_item(folder, queue, IZPDCFileSystem::watch_folder, token, nullptr);
    ZPFSCache::Folder* entry = cache.get_folder(folder, true, false).folder;
    ZPFSCache::RecordTree there = second;
    ZPFSCache::RecordTree back = original;
    std::int64_t events = 0;
    for (auto _ : state)
    {
        entry->merge_listing(ZubDate::now(), there);
        entry->merge_listing(ZubDate::now(), back);
        state.PauseTiming();
        events += queue->events.Count();
        queue->events.Empty();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 2 *
                            (std::int64_t(original.nb_elem()) + second.nb_elem()) / 2);
    state.counters["events"] =
        benchmark::Counter(double(events) / double(state.iterations() * 2));
}

void BM_LookupByName(benchmark::State& state)
{
    ZubSmartPtr<MemoryFileSystem> fs(new MemoryFileSystem());
    const ZPUrlPtr folder = fs->url("/big");
    ZPFSCache cache;
    ZPFSCache::RecordTree listing = listing_of(first_listing());
    cache.get_folder(folder, false, true).folder->merge_listing(ZubDate::now(), listing);
    std::vector<CZUBFileName> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back(u8s(name_of((i * 7919) % folder_size)));
    const int lookups = 1000000;
    for (auto _ : state)
    {
        CacheRecord record;
        for (int i = 0; i < lookups; ++i)
            benchmark::DoNotOptimize(
                cache.get_item_metadata(folder, names[std::size_t(i % 1000)], record));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * lookups);
}
} // namespace

BENCHMARK(BM_MergeIntoEmptyFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeChangedListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupByName)->Unit(benchmark::kMillisecond);
