// Saving a 100 MB result on the local file system: over an existing file (backup copy, write
// beside it, rename, backup removed) against writing the same bytes to a new file.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// Times ZPVDDocumentOutputs::write_targets saving 104,857,600 bytes to one local target.
// BenchDocument takes the place of a real document: its serialize_output streams one fixed piece
// repeatedly, so producing the content costs little beside writing it. save() holds the whole run
// for both benchmarks, and its flag decides only whether an old file of the same size is in place
// before each timed write.
constexpr std::size_t result_size = 100u << 20;

// Writes `size` bytes in 64 KiB pieces, as a serializer streams its output.
class BenchDocument : public ZPVDDocumentOutputs::IWriter
{
public:
    BenchDocument() : m_piece(65536, 'r') {}
    int ensure_serializable(int, NQUserInterface*) override { return 0; }
    void release_cached_streams() override {}
    int serialize_output(ZubByteStreamIter& out, int, const STargetDescription&, int,
                         NQUserInterface*, SNQUserSettings&, int) override
    {
        // 100 MiB divides evenly into 1,600 pieces of 65,536 bytes, so the output is exactly
        // result_size long.
        for (std::size_t done = 0; done < result_size; done += m_piece.size())
            out.write(m_piece.data(), m_piece.size());
        // 1039 falls in the range from 1000 up, which save() treats as failure.
        return out.is_ok() ? 0 : 1039;
    }
    ZubDescStr get_stylesheet(int) const override { return ZubDescStr(); }

private:
    std::string m_piece;
};

void save(benchmark::State& state, bool over_existing)
{
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    char folder[] = "/tmp/vindle-bench-XXXXXX";
    if (!::mkdtemp(folder))
    {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string path = std::string(folder) + "/result.txt";
    const ZubDescStr text(path.data(), path.size(), ZubEnc::utf8);
    ZPTargetList targets;
    STargetDescription target;
    target.url = IZPDCFileSystemPlugin::make_url(text);
    targets.AddTail(target);
    BenchDocument document;
    NQNoUserInterface ui;
    const std::string old_content(result_size, 'o');
    for (auto _ : state)
    {
        // Removing the previous result and writing the old file stay untimed. The removal happens
        // in both modes; without it the new-file case would meet an existing file from the second
        // pass on.
        state.PauseTiming();
        std::remove(path.c_str());
        if (over_existing)
            std::ofstream(path, std::ios::binary) << old_content;
        state.ResumeTiming();
        SNQUserSettings settings;
        bool skipped = false;
        const int code = ZPVDDocumentOutputs::write_targets(document, targets, 0, false, skipped,
                                                            settings, &ui);
        if (code >= 1000)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(result_size));
    // rmdir removes only an empty folder, so the result has to go first.
    std::remove(path.c_str());
    targets.Empty();
    IZPDCFileSystemPlugin::uninstall_all();
    ::rmdir(folder);
}

void BM_SaveOverExistingFile(benchmark::State& state)
{
    save(state, true);
}
void BM_SaveToNewFile(benchmark::State& state)
{
    save(state, false);
}
} // namespace

// Wall-clock time counts the waits for the disk, which CPU time would leave out.
BENCHMARK(BM_SaveOverExistingFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveToNewFile)->Unit(benchmark::kMillisecond)->UseRealTime();
