// The byte comparison of a folder item's task: two identical files, and two differing in
// their last block, against `cmp` on the same pair (the whole program, start-up included).
// Argument 0 runs with the files in the page cache; 1 drops their pages before every
// iteration (`posix_fadvise` DONTNEED after a sync, as `vmtouch -e` does, no root needed).
// VINDLE_BENCH_BYTES sets the size (default 1 GiB). Only two files are made (once, in the
// temporary folder, removed at exit): the last block of the second is rewritten to make the
// pair identical or not, so the fixtures never take more than twice the size on disk.
#include "pallwick/vindle/src/folderdocument/ZPVDItemComparisonTask.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{
struct SFixtureFiles
{
    std::string folder, first, second;
    std::uint64_t size = 0;
    std::vector<char> block;

    SFixtureFiles() : block(ZPVDItemComparisonTask::block_size)
    {
        const char* given = std::getenv("VINDLE_BENCH_BYTES");
        size = given ? std::strtoull(given, nullptr, 10) : (1ull << 30);
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp ? tmp : "/tmp") + "/vindle-bytes-XXXXXX";
        folder = ::mkdtemp(pattern.data());
        first = folder + "/a";
        second = folder + "/b";
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + 7);
        // Written out in full (no holes): reading them goes to the disk when cold.
        for (const std::string* name : {&first, &second})
        {
            std::ofstream out(*name, std::ios::binary);
            for (std::uint64_t written = 0; written < size; written += block.size())
                out.write(block.data(), std::streamsize(std::min<std::uint64_t>(block.size(), size - written)));
        }
    }
    ~SFixtureFiles()
    {
        for (const std::string* name : {&first, &second})
            std::remove(name->c_str());
        ::rmdir(folder.c_str());
    }

    // The first byte of the second file's last block: as in the first file, or flipped.
    bool set_last_block(bool differ) const
    {
        const int fd = ::open(second.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || size == 0)
            return fd < 0 ? false : ::close(fd) == 0;
        const std::uint64_t last = (size - 1) / block.size() * block.size();
        const char byte = char(block[0] ^ (differ ? 1 : 0));
        const bool written = ::pwrite(fd, &byte, 1, off_t(last)) == 1;
        return ::close(fd) == 0 && written;
    }

    // Drops both files' pages from the page cache.
    bool evict() const
    {
        bool done = true;
        for (const std::string* name : {&first, &second})
        {
            const int fd = ::open(name->c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            done = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0 && done;
            ::close(fd);
        }
        return done;
    }
};

SFixtureFiles& files()
{
    static SFixtureFiles made;
    return made;
}

// Per iteration, with the pages dropped first (untimed) when `cold`.
template <class Run>
void timed(benchmark::State& state, bool differ, Run run)
{
    SFixtureFiles& f = files();
    const bool cold = state.range(0) != 0;
    if (!f.set_last_block(differ))
    {
        state.SkipWithError("cannot prepare the fixture");
        return;
    }
    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            if (!f.evict())
                state.SkipWithError("cannot drop the pages");
            state.ResumeTiming();
        }
        if (!run(f))
            state.SkipWithError("wrong verdict");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(2 * f.size));
}

void byte_task(benchmark::State& state, bool differ)
{
    timed(state, differ, [differ](const SFixtureFiles& f) {
        ZubSmartPtr<ZPVDItemComparisonTask> task(new ZPVDItemComparisonTask());
        task->bytes_only = true;
        task->local_paths[0] = f.first;
        task->local_paths[1] = f.second;
        bool again = false;
        task->run(true, again, nullptr);
        return task->get_outcome().code() < 1000 && task->is_identical() != differ;
    });
}

void cmp_peer(benchmark::State& state, bool differ)
{
    const std::string command = "cmp -s " + files().first + " " + files().second;
    timed(state, differ, [&command, differ](const SFixtureFiles&) {
        const int status = std::system(command.c_str());
        return status != -1 && WEXITSTATUS(status) == (differ ? 1 : 0);
    });
}

void BM_ByteTaskIdentical(benchmark::State& state) { byte_task(state, false); }
void BM_ByteTaskDifferInLastBlock(benchmark::State& state) { byte_task(state, true); }
void BM_CmpIdentical(benchmark::State& state) { cmp_peer(state, false); }
void BM_CmpDifferInLastBlock(benchmark::State& state) { cmp_peer(state, true); }
} // namespace

BENCHMARK(BM_ByteTaskIdentical)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CmpIdentical)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ByteTaskDifferInLastBlock)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CmpDifferInLastBlock)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
