// Memory files and the standard-input copy: 256 MiB written then read through a memory
// stream in 64 KiB pieces; 1 GiB of standard input (a pipe fed by a thread) copied into its
// private file, against a plain read/write loop between the same kinds of descriptors.
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Measures two special streams against the costs around them. Plugins keeps the file-system
// plugins registered for its scope, so the urls and streams are made while it lives.
// FedStandardInput swaps descriptor 0 for a pipe that a thread fills, and both pipe benchmarks
// build it inside the timed loop, so each bears the same set-up and joining cost. The sizes passed
// to Arg are in MiB, which each benchmark shifts into bytes.
constexpr std::uint64_t piece = 64 * 1024;

struct Plugins
{
    Plugins()
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        IZPDCFileSystemPlugin::register_plugin(&fnSpecialFsPluginFactory,
                                               &fnDestroySpecialFsPlugin);
    }
    ~Plugins() { IZPDCFileSystemPlugin::uninstall_all(); }
};

void BM_MemoryStreamWriteThenRead(benchmark::State& state)
{
    const std::uint64_t total = std::uint64_t(state.range(0)) << 20;
    Plugins plugins;
    std::vector<char> buffer(piece, 'm');
    for (auto _ : state)
    {
        const ZPUrlPtr url =
            IZPDCFileSystemPlugin::make_url(ZubDescStr("memory://", ZUB_STR_END, ZubEnc::utf8));
        ZubSmartPtr<IZPDCFileStream> stream;
        (void)url->get_file_system()->create_file(*url, kWrite | kCreateAlways, false, nullptr,
                                                  stream, nullptr);
        // 256 << 20 is 268,435,456 bytes, so this makes 4,096 writes of 65,536 bytes; the seek
        // then returns to the start for the reads.
        for (std::uint64_t done = 0; done < total; done += piece)
            (void)stream->Write(buffer.data(), piece, nullptr);
        (void)stream->Seek(0, CFileSeekFromStart, nullptr);
        std::uint64_t got = 0, read = 0;
        while (!stream->Read(buffer.data(), piece, &got).is_failure() && got > 0)
            read += got;
        benchmark::DoNotOptimize(read);
        stream.empty();
        fnGetSpecialFsPlugin().clean_plugin_up();
    }
    // Doubled because each byte is written once and read once.
    state.SetBytesProcessed(std::int64_t(state.iterations() * total * 2));
}
BENCHMARK(BM_MemoryStreamWriteThenRead)->Arg(256)->Unit(benchmark::kMillisecond);

// Feeds `total` bytes into a new pipe from a thread; the read end replaces descriptor 0.
struct FedStandardInput
{
    explicit FedStandardInput(std::uint64_t total) : saved(dup(0))
    {
        int fds[2];
        if (pipe(fds) != 0)
            std::abort();
        dup2(fds[0], 0);
        close(fds[0]);
        feeder = std::thread(
            [total, fd = fds[1]]
            {
                std::vector<char> block(1 << 20, 'i');
                for (std::uint64_t done = 0; done < total; done += block.size())
                    if (write(fd, block.data(), block.size()) < 0)
                        break;
                // Closing the write end gives the reader its end of file; while it stayed open, a
                // read loop on descriptor 0 would block after the last piece.
                close(fd);
            });
    }
    // Joins first, so the pipe has to be drained by then, or the feeder stays blocked in write.
    // Restoring descriptor 0 afterwards also closes the pipe's read end.
    ~FedStandardInput()
    {
        feeder.join();
        dup2(saved, 0);
        close(saved);
    }
    int saved;
    std::thread feeder;
};

void BM_StandardInputCopy(benchmark::State& state)
{
    const std::uint64_t total = std::uint64_t(state.range(0)) << 20;
    for (auto _ : state)
    {
        // Destruction runs in reverse order: the stream goes first, then the plugins, then the
        // input that restores descriptor 0.
        FedStandardInput input(total);
        Plugins plugins;
        ZubSmartPtr<IZPDCFileStream> stream = IZPDCVFSUrl::bind(*fnMakeSpecialUrl(kSpecialStdin))
                                                  ->get_file_interface()
                                                  ->open(kRead | kOpenExisting, nullptr, nullptr);
        benchmark::DoNotOptimize(stream->Length());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * total));
}
// Wall-clock time is used because waiting on the pipe costs the main thread little CPU time.
BENCHMARK(BM_StandardInputCopy)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same pipe read into a new file with a 1 MiB buffer.
void BM_PlainPipeToFile(benchmark::State& state)
{
    const std::uint64_t total = std::uint64_t(state.range(0)) << 20;
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
    {
        FedStandardInput input(total);
        // mkstemp writes the chosen name into this array, so each iteration starts from a fresh
        // template.
        char name[] = "/tmp/vindle-bench-XXXXXX";
        const int out = mkstemp(name);
        ssize_t n = 0;
        while ((n = read(0, buffer.data(), buffer.size())) > 0)
            if (write(out, buffer.data(), std::size_t(n)) < 0)
                break;
        close(out);
        unlink(name);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * total));
}
BENCHMARK(BM_PlainPipeToFile)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
