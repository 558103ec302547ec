// Sequential reading of a 256 MiB stream of a compound file through StreamIO, next to the
// I/O floor (cat FILE > /dev/null) and python3-olefile reading the same stream. The file
// is written once by the tests' compound-file writer into the temporary folder.
//
// Run by hand: build/bin/extractor_bench (the first run writes the file).
#include "extractor/ZubOLECompoundDocument.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Measures how fast one large stream inside a compound file can be read, with two external
// commands as yardsticks. All three benchmarks get the path from large_file(), which creates the
// file on first use, before any timing. The in-process reader reopens the file, the document and
// the stream in each pass, and the commands start a new process each time, so those costs are
// included.
constexpr int k_megabytes = 256;

const std::string& large_file()
{
    static const std::string path = []
    {
        const std::string file =
            (std::filesystem::temp_directory_path() / "vindle-bench-ole-256.cfb").string();
        // The file is kept between runs, and an existing one is used as it is. After a change to
        // the writer or the size it must be deleted by hand.
        if (!std::filesystem::exists(file))
        {
            const std::string command = "/usr/bin/python3 '" VINDLE_SOURCE_DIR
                                        "/tests/extractor/cfb_writer.py' large '" +
                                        file + "' " + std::to_string(k_megabytes);
            // A failed writer may leave a partial file, which the next run would take for a
            // complete one. The path is returned all the same, and the failure then shows when the
            // file is opened.
            if (std::system(command.c_str()) != 0)
                std::filesystem::remove(file);
        }
        return file;
    }();
    return path;
}

void BM_StreamIOSequential(benchmark::State& state)
{
    const std::size_t piece = static_cast<std::size_t>(state.range(0));
    std::vector<char> buffer(piece);
    for (auto _ : state)
    {
        ZubByteStream input;
        if (input.open_file(ZubDescStr(large_file().c_str(), ZUB_STR_END, ZubEnc::utf8), 545)
                .is_failure())
        {
            state.SkipWithError("cannot open the file");
            return;
        }
        // Declared after the input and before the stream, so destruction runs from the stream to
        // the document to the input.
        Zub::OLE::CompoundDocument document;
        std::unique_ptr<Zub::OLE::CompoundDocument::StreamIO> stream;
        if (document.open(input).is_failure() ||
            document.open_stream(ZubDescStr("Large", ZUB_STR_END, ZubEnc::utf8), stream).is_failure())
        {
            state.SkipWithError("cannot open the stream");
            return;
        }
        std::uint64_t total = 0;
        for (;;)
        {
            std::uint64_t got = 0;
            // Both an error code and an empty read end the loop.
            if (stream->Read(buffer.data(), piece, &got).code() != 0 || got == 0)
                break;
            total += got;
        }
        benchmark::DoNotOptimize(total);
    }
    // The rate assumes the nominal 268435456 bytes per pass, not the total actually read.
    state.SetBytesProcessed(state.iterations() * (std::int64_t(k_megabytes) << 20));
}
// With full reads, a pass takes 65536 calls at 4096 bytes and 4096 calls at 65536 bytes, which
// shows the cost per call.
BENCHMARK(BM_StreamIOSequential)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

void run_peer(benchmark::State& state, const std::string& command)
{
    large_file();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError(command.c_str());
            return;
        }
    state.SetBytesProcessed(state.iterations() * (std::int64_t(k_megabytes) << 20));
}

void BM_CatFloor(benchmark::State& state)
{
    run_peer(state, "cat '" + large_file() + "' > /dev/null");
}
BENCHMARK(BM_CatFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Olefile(benchmark::State& state)
{
    // With -c, the path after the script arrives as sys.argv[1]. The script exits with 0 only if
    // the stream gave some data, so run_peer() can report an empty read as an error.
    run_peer(state, "/usr/bin/python3 -c \"import olefile,sys; "
                    "sys.exit(0 if len(olefile.OleFileIO(sys.argv[1]).openstream('Large').read()) "
                    "> 0 else 1)\" '" +
                        large_file() + "'");
}
BENCHMARK(BM_Olefile)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
