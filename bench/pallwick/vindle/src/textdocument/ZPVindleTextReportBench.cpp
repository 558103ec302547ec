// The XML report of a 1,000,000-line two-way comparison with 1 % scattered one-line edits,
// streamed into /dev/null: time per report, and the peak resident memory before and after
// the reports (the growth is what writing the report added to the loaded comparison).
#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Writes two nearly equal files, loads them as one comparison and streams its XML report into a
// null device, so neither disk speed nor a growing buffer enters the figures. The memory peak is
// read once after loading and again after the reports. The plugin is registered before the URLs
// are made and uninstalled after the inner block has released the document.
constexpr int line_count = 1000000;

double peak_megabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 512000 becomes 500. The value is a high-water mark
    // that never falls: reports that stay below the peak of loading show a growth of 0.
    return double(usage.ru_maxrss) / 1024.0;
}

ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// The two files, made once per run and removed at exit.
struct SPair
{
    std::string left;
    std::string right;
    SPair()
    {
        // The process number keeps runs at the same time from overwriting each other's files.
        const std::string pid = std::to_string(getpid());
        left = "/tmp/vindle-bench-report-left-" + pid;
        right = "/tmp/vindle-bench-report-right-" + pid;
        // Both streams are local, so they are flushed and closed when the constructor ends, before
        // the document reads the files.
        std::ofstream l(left, std::ios::binary), r(right, std::ios::binary);
        for (int i = 0; i < line_count; ++i)
        {
            const std::string line = "line " + std::to_string(i) + " of the compared text\n";
            l << line;
            r << (i % 100 == 50 ? "edited " + line : line);
        }
    }
    ~SPair()
    {
        std::remove(left.c_str());
        std::remove(right.c_str());
    }
};

void BM_TextReportToNull(benchmark::State& state)
{
    // Static, so the files are written once even if the library calls this function again, and are
    // removed at exit.
    static const SPair pair;
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    ZPVindleTextDocumentType::instance();
    NQNoUserInterface ui;
    {
        ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions());
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(u8(pair.left));
        options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(u8(pair.right));
        ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
        document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                      SMergeDocumentActivity(0, 9, false), false, false, nullptr);
        // Codes below 1000 are accepted as success, here and in the checks below.
        if (document->load(&ui).code() >= 1000)
        {
            state.SkipWithError("the comparison could not be loaded");
            return;
        }
        ZPVindleDocumentXmlExportOptions report;
        // Read after loading, so the peak of the comparison itself is already included and only
        // further growth is put down to the reports.
        const double before = peak_megabytes();
        std::uint64_t written = 0;
        for (auto _ : state)
        {
            ZubByteStream sink;
            // The device must already exist, as no file is to be created. Opening it is inside the
            // timed loop.
            if (sink.open_file(u8("/dev/null"),
                               CZUBFile::access_write | CZUBFile::flag_open_existing)
                    .code() >= 1000)
            {
                state.SkipWithError("/dev/null cannot be opened");
                break;
            }
            ZubByteStreamIter position(&sink);
            const STargetDescription target;
            // The qualified name calls the base class's function directly, without virtual
            // dispatch to the text document.
            const ZubError code = document->ZPVindleDocument::serialize_output(
                position, 4, target, 0, &ui, &report, nullptr, 0);
            if (code.code() >= 1000)
            {
                state.SkipWithError("the report failed");
                break;
            }
            // Read before the stream is closed; the counter shows the size of the last report
            // written.
            written = position.get_position();
            sink.close_io();
        }
        state.counters["report_MB"] = double(written) / (1024.0 * 1024.0);
        state.counters["peak_before_MB"] = before;
        state.counters["peak_after_MB"] = peak_megabytes();
        state.counters["peak_growth_MB"] = peak_megabytes() - before;
    }
    IZPDCFileSystemPlugin::uninstall_all();
}
BENCHMARK(BM_TextReportToNull)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

