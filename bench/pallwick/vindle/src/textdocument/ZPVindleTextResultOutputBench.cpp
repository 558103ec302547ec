// Writing the results of text comparisons of 1,000,000 lines into memory: format 0 of a
// three-way merge without coordinator (beside diff3 -m on the same files) and a unified
// patch with 3 context lines of a two-way comparison with 1 % scattered edits (beside
// diff -u). Loading and comparing happen once, outside the timed loops.
#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace
{
// Creates four related files, loads a three-way merge and a two-way comparison from them, and
// times only the writing of their results. Both documents live in one corpus, built on the first
// call to corpus() ahead of any timed loop, and are reused by the benchmarks. write() sends a
// result into a new memory stream and returns its size, from which the throughput is computed. The
// external tools read the same files and discard their output.
constexpr int line_count = 1000000;

ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// The files of both benchmarks, written once per run and removed at exit, and the loaded
// documents.
struct SCorpus
{
    // These paths serve both the documents and the command lines, so the files must stay on disk
    // until the corpus is destroyed.
    std::string ancestor, left, right, edited;
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set;
    ZubSmartPtr<ZPVindleTextDocument> merge, diff;
    NQNoUserInterface ui;

    SCorpus()
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        set = new SZPVindleAllDocumentsOptions();
        // The settings belong to the shared set and have to be changed before open() is called,
        // because loading a document runs its comparison with them.
        ZPVDTextDiffOptions* options = fnGetTextDiffOptions(*set);
        options->comparison.word_level = false;
        options->comparison.char_level = false;

        const std::string base = "/tmp/vindle-bench-output-" + std::to_string(getpid());
        ancestor = base + "-o";
        left = base + "-l";
        right = base + "-r";
        edited = base + "-e";
        // The fixed seed gives the same edited file on every run. The generator's raw output is
        // used without a distribution, since the standard fixes the former but not the results of
        // the latter.
        std::mt19937 rng(90);
        std::string o, l, r, e;
        for (int i = 0; i < line_count; ++i)
        {
            const std::string line = "line " + std::to_string(i) + " of the common text\n";
            o += line;
            // One side changes every 200th line, the other every 200th line 100 further.
            l += i % 200 == 0 ? "left " + std::to_string(i) + "\n" : line;
            r += i % 200 == 100 ? "right " + std::to_string(i) + "\n" : line;
            // 1 % of the lines changed, at random places.
            e += rng() % 100 == 0 ? "edited " + std::to_string(i) + "\n" : line;
        }
        // Each temporary stream closes at the end of its statement, so all four files are complete
        // before open() loads them.
        std::ofstream(ancestor, std::ios::binary) << o;
        std::ofstream(left, std::ios::binary) << l;
        std::ofstream(right, std::ios::binary) << r;
        std::ofstream(edited, std::ios::binary) << e;
        // The position in the list becomes the source number: left 0, right 1, ancestor 2. In the
        // comparison below the ancestor is 0 and the edited file 1.
        merge = open(gui_type_merge3, {left, right, ancestor});
        diff = open(gui_type_diff2, {ancestor, edited});
    }
    ~SCorpus()
    {
        // Released by hand because the body of a destructor runs before the members go. Left to
        // the members, the documents would outlive both the plugins and ui, which is declared
        // after them and so destroyed first.
        merge.empty();
        diff.empty();
        for (const std::string* path : {&ancestor, &left, &right, &edited})
            std::remove(path->c_str());
        IZPDCFileSystemPlugin::uninstall_all();
    }
    // Works on the members set and ui directly. The constructor calls it, so going through
    // corpus() here would enter the initialisation of that static a second time.
    ZubSmartPtr<ZPVindleTextDocument> open(std::int32_t gui, const std::vector<std::string>& paths)
    {
        ZPVindleDocument::SOptions options(gui);
        for (std::size_t role = 0; role < paths.size(); ++role)
            options.get_source_w(std::int32_t(role)).url =
                IZPDCFileSystemPlugin::make_url(u8(paths[role]));
        ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
        document->initialize_document(nullptr, options, nullptr, set.pointer(),
                                      SMergeDocumentActivity(0, 9, false), false, false, nullptr);
        document->load(&ui);
        return document;
    }
};

SCorpus& corpus()
{
    static SCorpus instance;
    return instance;
}

// serialize_output into a fresh memory stream; the bytes written.
std::uint64_t write(ZPVindleTextDocument& document, std::int32_t format,
                    ZPVindleDocumentExportOptions* options, benchmark::State& state)
{
    // A new stream for every call, so the length read at the end is that of one result. Its
    // allocation is part of the measured time.
    ZubByteStream memory;
    ZubByteStreamIter out = memory.begin_write();
    SNQUserSettings settings;
    const ZubError code = document.serialize_output(out, format, STargetDescription(), 0,
                                                    &corpus().ui, options, &settings, 0);
    if (code.code() >= 1000)
        state.SkipWithError("serialize_output failed");
    std::uint64_t length = 0;
    memory.get_length(length);
    return length;
}

void BM_MergeResult3Way(benchmark::State& state)
{
    SCorpus& c = corpus();
    std::uint64_t bytes = 0;
    for (auto _ : state)
        bytes = write(*c.merge, 0, nullptr, state);
    // The result has the same size in every iteration, so the last size times the iteration count
    // is the total.
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_MergeResult3Way)->Unit(benchmark::kMillisecond);

void BM_Diff3Merge(benchmark::State& state)
{
    SCorpus& c = corpus();
    // diff3 expects the ancestor between the two changed files, while the document takes it as its
    // last source.
    const std::string command =
        "diff3 -m -E " + c.left + " " + c.ancestor + " " + c.right + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) == -1)
            state.SkipWithError("diff3 did not run");
}
// The merging happens in a child process, so elapsed time is the figure to compare; the CPU column
// covers this process only.
BENCHMARK(BM_Diff3Merge)->Unit(benchmark::kMillisecond);

void BM_UnifiedPatch2Way(benchmark::State& state)
{
    SCorpus& c = corpus();
    ZubSmartPtr<ZPVindleDocumentUnixPatchExportOptions> options(
        new ZPVindleDocumentUnixPatchExportOptions());
    // These are the source numbers given in the SCorpus constructor, so the patch leads from the
    // ancestor to the edited file, in the same direction as the diff command below.
    options->last_source = 0;
    options->last_target = 1;
    std::uint64_t bytes = 0;
    for (auto _ : state)
        bytes = write(*c.diff, 3, options.pointer(), state);
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_UnifiedPatch2Way)->Unit(benchmark::kMillisecond);

void BM_DiffUnified(benchmark::State& state)
{
    SCorpus& c = corpus();
    const std::string command = "diff -u " + c.ancestor + " " + c.edited + " > /dev/null";
    // Only -1, meaning no child process could be started, is an error. diff exits with 1 when the
    // files differ, which is the normal case here.
    for (auto _ : state)
        if (std::system(command.c_str()) == -1)
            state.SkipWithError("diff did not run");
}
BENCHMARK(BM_DiffUnified)->Unit(benchmark::kMillisecond);
} // namespace
