// Importing a unified patch of 10,000 hunks into a text comparison of 1,000,000 lines, exactly
// and with every hunk displaced by 5 lines (lines added at the top), beside GNU `patch -o` on
// the same files run as a process. Each iteration times both; "ratio" is ours / patch.
// The patched text is delivered in memory (a single-file document without window), so the
// figure is reading the patch's data, applying it and composing the text; `patch` also
// reads, parses and writes files, which its process time includes.
#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
using ImportOptions = ZPVindleDocumentUnixPatchImportOptions;
// Builds a synthetic text and a matching patch once, then times importing that patch into a loaded
// single-file document against the GNU tool. Both benchmarks go through run(), which takes paths,
// parsed hunks and options from the one shared corpus() and differs only in the source file. The
// loaded side text is put back before each import, so iterations start equal. After the loop the
// document's text is compared byte by byte with the tool's last output, so a wrong import cannot
// pass as a fast one.
constexpr int line_count = 1000000;
constexpr int hunk_count = 10000;
constexpr int spacing = line_count / hunk_count;

// Made once and removed at exit (never destroyed before that).
const std::string& folder()
{
    // The string is allocated and kept for the whole process because the exit handler calls
    // folder() again; a plain static string could already be destroyed by then. mkdtemp rewrites
    // the X characters in place, hence the writable array.
    static const std::string* made = []
    {
        char pattern[] = "/tmp/vindle-patch-import-bench-XXXXXX";
        const auto* path = new std::string(::mkdtemp(pattern) ? pattern : "");
        std::atexit([] { (void)std::system(("rm -rf '" + folder() + "'").c_str()); });
        return path;
    }();
    return *made;
}

void write(const std::string& path, const std::string& text)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before a document or the external process opens it.
    std::ofstream(path, std::ios::binary) << text;
}

struct SCorpus
{
    std::string exact_path, displaced_path, patch_path;
    ZubSmartPtr<ImportOptions> options{new ImportOptions()};
    // Declared after options, so it is destroyed before them; the constructor stores a pointer to
    // options in it.
    ZubSmartPtr<ImportOptions::PatchData> data{new ImportOptions::PatchData()};
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set{new SZPVindleAllDocumentsOptions()};

    SCorpus()
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        ZPVindleTextDocumentType::instance();
        std::string text, patch = "--- a.txt\n+++ b.txt\n";
        text.reserve(std::size_t(line_count) * 14);
        for (int i = 0; i < line_count; ++i)
            text += "line " + std::to_string(i) + "\n";
        // Hunk k changes line k * spacing + spacing / 2 (0-based), three lines of context.
        for (int k = 0; k < hunk_count; ++k)
        {
            const int changed = k * spacing + spacing / 2;
            // Headers count from 1: for changed = 50 the first context line is 47 counted from 0,
            // which is 48 here. The 7 is three lines before, the changed one and three after. One
            // line replaces one, so old and new start agree in every hunk.
            patch += "@@ -" + std::to_string(changed - 2) + ",7 +" + std::to_string(changed - 2) +
                     ",7 @@\n";
            for (int i = changed - 3; i < changed; ++i)
                patch += " line " + std::to_string(i) + "\n";
            patch += "-line " + std::to_string(changed) + "\n+edited " + std::to_string(changed) + "\n";
            for (int i = changed + 1; i <= changed + 3; ++i)
                patch += " line " + std::to_string(i) + "\n";
        }
        exact_path = folder() + "/exact.txt";
        displaced_path = folder() + "/displaced.txt";
        patch_path = folder() + "/p.patch";
        write(exact_path, text);
        write(displaced_path, "top 1\ntop 2\ntop 3\ntop 4\ntop 5\n" + text);
        write(patch_path, patch);
        data->options = options.pointer();
        // Passed to the parser and then copied into writer_options, so the parse has to come
        // first.
        std::int32_t information[2] = {4, 0};
        (void)ZubUnixDiff::parse_patch(ZubDescStr(patch.data(), patch.size(), ZubEnc::utf8),
                                       data->patches, information);
        data->writer_options = {information[0], information[1]};
        options->source = 0;
        options->target = 0;
        // Matches the five "top" lines written before the displaced text; adding more lines there
        // calls for a larger value here.
        options->max_line_moves = 5;
        options->reject_remain_to_clipboard = false;
    }
};

SCorpus& corpus()
{
    // Built on the first call, ahead of the timed loop, and shared by both benchmarks. Its
    // constructor calls folder() first, so at exit the corpus is destroyed before the folder is
    // removed.
    static SCorpus made;
    return made;
}

void run(benchmark::State& state, bool displaced)
{
    SCorpus& c = corpus();
    const std::string& source = displaced ? c.displaced_path : c.exact_path;
    NQNoUserInterface ui;
    ZPVindleDocument::SOptions options(gui_type_edit);
    options.get_source_w(0).url =
        IZPDCFileSystemPlugin::make_url(ZubDescStr(source.data(), source.size(), ZubEnc::utf8));
    ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
    if (document->initialize_document(nullptr, options, nullptr, c.set.pointer(),
                                      SMergeDocumentActivity(0, 9, false), false, false,
                                      nullptr) != 0 ||
        document->load(&ui).is_failure())
    {
        state.SkipWithError("cannot load the source");
        return;
    }
    // Taken once after loading, as the unpatched text that every iteration starts from.
    const ZubDescStr original = document->get_side_text(0);
    double ours = 0, theirs = 0;
    const std::string command = "patch -s -o " + folder() + "/gnu.out " + source + " < " +
                                c.patch_path;
    for (auto _ : state)
    {
        document->get_state_w().side_texts[0] = original;
        const auto start = std::chrono::steady_clock::now();
        const ZubError code = document->import_data(3, c.data.pointer(), c.options.pointer(),
                                                    nullptr, &ui, nullptr);
        const auto middle = std::chrono::steady_clock::now();
        if (code.is_failure())
        {
            state.SkipWithError("import failed");
            return;
        }
        // The -o option sends the result to another file, so the source stays unchanged for the
        // next iteration. A non-zero status, which patch also gives for rejected hunks, ends the
        // benchmark.
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        if (status != 0)
        {
            state.SkipWithError("patch failed");
            return;
        }
        const double mine = std::chrono::duration<double>(middle - start).count();
        ours += mine;
        theirs += std::chrono::duration<double>(end - middle).count();
        // Only the import counts as the iteration's time; the external process is reported through
        // the counters below.
        state.SetIterationTime(mine);
    }
    // Both made the same text.
    std::ifstream gnu(folder() + "/gnu.out", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(gnu)), std::istreambuf_iterator<char>());
    const ZubDescStr patched = document->get_side_text(0);
    // The lengths are compared first because std::equal reads as many bytes from the document's
    // text as the expected one has. The corpus is plain ASCII, so characters and bytes agree in
    // number.
    if (patched.get_length() != expected.size() ||
        !std::equal(expected.begin(), expected.end(),
                    reinterpret_cast<const char*>(patched.get_data())))
        state.SkipWithError("the patched texts differ");
    state.counters["patch_seconds"] = benchmark::Counter(theirs, benchmark::Counter::kAvgIterations);
    // A quotient of the summed times: 0.5 means the import took half as long. Zero stands in when
    // there is no time to divide by.
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

void BM_PatchImport_Exact(benchmark::State& state)
{
    run(state, false);
}
void BM_PatchImport_Displaced(benchmark::State& state)
{
    run(state, true);
}
} // namespace

// Manual time makes the library use the value from SetIterationTime, and the fixed count also
// limits how often the external process runs.
BENCHMARK(BM_PatchImport_Exact)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PatchImport_Displaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
