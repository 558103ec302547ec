// The folder item tree: 1,000,000 paths under 1,000 folders found or added by path, with and
// without the path index; 100,000 tree objects attached, each taking over a detached record;
// and the bytes of one record with four metadata records of 40-byte paths, heap included.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemTree.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<ZubDescStr> paths(int folders, int files)
{
    std::vector<ZubDescStr> texts;
    texts.reserve(std::size_t(folders) * std::size_t(files));
    for (int f = 0; f < files; ++f)
        for (int d = 0; d < folders; ++d)
        {
            const std::string text = "folder" + std::to_string(d) + "/file" + std::to_string(f) + ".txt";
            texts.emplace_back(text.data(), text.size(), ZubEnc::utf8);
        }
    return texts;
}

void BM_FindOrAddByPath(benchmark::State& state)
{
    const bool use_index = state.range(0) != 0;
    const std::vector<ZubDescStr> all = paths(int(state.range(1)), int(state.range(2)));
    for (auto _ : state)
    {
        ZPVDFolderItemTree items;
        for (const ZubDescStr& p : all)
            benchmark::DoNotOptimize(items.find_or_add_item_by_path(p, use_index, false, false));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(all.size()));
}
BENCHMARK(BM_FindOrAddByPath)
    ->Args({0, 1000, 1000})
    ->Args({1, 1000, 1000})
    ->Args({0, 1000, 10})
    ->Args({0, 10, 1000})
    ->Unit(benchmark::kMillisecond);

using Object = folders_bench::ItemObject;

void BM_AttachTakingOver(benchmark::State& state)
{
    const std::vector<ZubDescStr> all = paths(100, 1000);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto items = std::make_unique<ZPVDFolderItemTree>();
        Object top(nullptr, ZubDescStr());
        std::vector<std::unique_ptr<Object>> folders, files;
        for (int d = 0; d < 100; ++d)
        {
            const std::string name = "folder" + std::to_string(d);
            folders.push_back(std::make_unique<Object>(&top, ZubDescStr(name.data(), name.size(), ZubEnc::utf8)));
        }
        for (std::size_t i = 0; i < all.size(); ++i)
        {
            items->find_or_add_item_by_path(all[i], true, false, false)->serial = 1;
            files.push_back(std::make_unique<Object>(folders[i % 100].get(), all[i]));
        }
        state.ResumeTiming();
        for (auto& file : files)
            benchmark::DoNotOptimize(items->attach_item_status(*file));
        state.PauseTiming();
        items.reset(); // records unchain from the objects before they go
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(all.size()));
}
BENCHMARK(BM_AttachTakingOver)->Unit(benchmark::kMillisecond);

// The heap bytes a text holds: its block and the block's bytes (a shared block counts whole).
std::size_t text_bytes(const ZubDescStr& text)
{
    const ZubDesc::Block* block = text.get_block();
    if (!block)
        return 0;
    return malloc_usable_size(const_cast<ZubDesc::Block*>(block)) +
           malloc_usable_size(block->bytes);
}

// The record's allocation and the texts it owns. Counted block by block: the allocator's
// free-list caches hide small blocks from its totals.
std::size_t record_bytes(SFolderItemDiffStatus& record)
{
    std::size_t bytes = malloc_usable_size(&record) + text_bytes(record.path);
    for (int r = 0; r < 4; ++r)
        bytes += text_bytes(record.metadata[r].path) + text_bytes(record.mime_types[r]);
    return bytes;
}

void BM_RecordBytes(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        auto* record = new SFolderItemDiffStatus();
        for (int r = 0; r < 4; ++r)
        {
            const std::string path(40, char('a' + r));
            record->metadata[r].path = ZubDescStr(path.data(), path.size(), ZubEnc::utf8);
        }
        benchmark::DoNotOptimize(record);
        bytes = record_bytes(*record);
        delete record;
    }
    state.counters["record_bytes"] = double(bytes);
    state.counters["sizeof"] = double(sizeof(SFolderItemDiffStatus));
}
BENCHMARK(BM_RecordBytes);
} // namespace
