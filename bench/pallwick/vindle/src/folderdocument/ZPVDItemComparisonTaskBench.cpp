// The byte comparison of a folder item's task: two identical files, and two differing in
// their last block, against `cmp` on the same pair (the whole program, start-up included).
// Warm page cache; for cold runs drop the pages between iterations (as root:
// `echo 3 > /proc/sys/vm/drop_caches`, or `vmtouch -e`). VINDLE_BENCH_BYTES sets the size
// (default 1 GiB); the files are made once in the temporary folder and removed at exit.
#include "pallwick/vindle/src/folderdocument/ZPVDItemComparisonTask.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
struct SFixtureFiles
{
    std::string folder, same_a, same_b, last_b;
    std::uint64_t size = 0;

    SFixtureFiles()
    {
        const char* given = std::getenv("VINDLE_BENCH_BYTES");
        size = given ? std::strtoull(given, nullptr, 10) : (1ull << 30);
        char pattern[] = "/tmp/vindle-bytes-XXXXXX";
        folder = ::mkdtemp(pattern);
        same_a = folder + "/a";
        same_b = folder + "/b";
        last_b = folder + "/c";
        std::vector<char> block(ZPVDItemComparisonTask::block_size);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + 7);
        for (const std::string* name : {&same_a, &same_b, &last_b})
        {
            std::ofstream out(*name, std::ios::binary);
            for (std::uint64_t written = 0; written < size; written += block.size())
            {
                if (name == &last_b && written + block.size() >= size)
                    block[0] ^= 1;
                out.write(block.data(), std::streamsize(std::min<std::uint64_t>(block.size(), size - written)));
            }
        }
    }
    ~SFixtureFiles()
    {
        for (const std::string* name : {&same_a, &same_b, &last_b})
            std::remove(name->c_str());
        ::rmdir(folder.c_str());
    }
};

SFixtureFiles& files()
{
    static SFixtureFiles made;
    return made;
}

void byte_task(benchmark::State& state, bool differ)
{
    SFixtureFiles& f = files();
    for (auto _ : state)
    {
        ZubSmartPtr<ZPVDItemComparisonTask> task(new ZPVDItemComparisonTask());
        task->bytes_only = true;
        task->local_paths[0] = f.same_a;
        task->local_paths[1] = differ ? f.last_b : f.same_b;
        bool again = false;
        task->run(true, again, nullptr);
        if (task->is_identical() == differ)
            state.SkipWithError("wrong verdict");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * f.size));
}

void cmp_peer(benchmark::State& state, bool differ)
{
    SFixtureFiles& f = files();
    const std::string command = "cmp -s " + f.same_a + " " + (differ ? f.last_b : f.same_b);
    for (auto _ : state)
    {
        const int status = std::system(command.c_str());
        if (status == -1 || WEXITSTATUS(status) != (differ ? 1 : 0))
            state.SkipWithError("cmp failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * f.size));
}

void BM_ByteTaskIdentical(benchmark::State& state) { byte_task(state, false); }
void BM_ByteTaskDifferInLastBlock(benchmark::State& state) { byte_task(state, true); }
void BM_CmpIdentical(benchmark::State& state) { cmp_peer(state, false); }
void BM_CmpDifferInLastBlock(benchmark::State& state) { cmp_peer(state, true); }
} // namespace

BENCHMARK(BM_ByteTaskIdentical)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CmpIdentical)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ByteTaskDifferInLastBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CmpDifferInLastBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
