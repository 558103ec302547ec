// Folder patches on 10,000 text pairs (tests/data/folderdocument/make_text_pairs.py, seeded:
// 10 folders of 1,000 files of 20 lines, 100 pairs differing by one line): the unified patch
// of the comparison written to a file, beside `diff -ruN L R`; and `diff -ruN`'s patch applied
// in place to a fresh copy of L, beside `patch -s -p1 -E` on another copy. Each iteration sets
// up and loads a fresh document; the copies are made outside the timing. The trees are made
// once under $TMPDIR/vindle-peers/folder-patches.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using Document = ZPVindleFoldersDocument;
using ImportOptions = ZPVindleDocumentUnixPatchImportOptions;
// Must match the generator's 10 folders of 1,000 files in patch_pairs; each benchmark here reports
// this many items per iteration.
constexpr std::int64_t pairs = 10000;

// Callers pass temporaries such as base + "/L", which live until the end of the full expression,
// so the result is used within that same expression.
ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.c_str(), ZUB_STR_END, ZubEnc::utf8);
}

// The pair and `diff -ruN`'s patch of it ("gnu.patch"), made once.
std::string patch_pairs()
{
    const std::string folder = folders_bench::scratch_folder("folder-patches");
    // gnu.patch is the last thing the command creates, after both trees. When it is absent, any L
    // and R left behind are removed and made again.
    if (!std::filesystem::exists(folder + "/gnu.patch"))
    {
        std::filesystem::create_directories(folder);
        // diff exits with 1 when it finds differences, as it does here with 10,000 / 100 = 100
        // changed pairs, and with 2 on trouble. The test turns 0 and 1 into success. Running from
        // inside the folder keeps the patch's paths relative, beginning with L/ and R/, which
        // stripping one path step relies on.
        const std::string command =
            "cd '" + folder + "' && rm -rf L R && /usr/bin/python3 '" VINDLE_SOURCE_DIR
            "/tests/data/folderdocument/make_text_pairs.py' L R --folders 10 --files 1000 "
            "--lines 20 --changed-every 100 --seed 19 >/dev/null && { diff -ruN L R > gnu.patch; "
            "test $? -le 1; }";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    return folder;
}

// Returns the raw system() status, so callers only compare it with 0.
int run(const std::string& command)
{
    return std::system(command.c_str());
}

// A diff2 of `left` and `right` under `app`, set up and loaded; null on failure.
ZubSmartPtr<Document> opened(ZPVindleApp* app, const std::string& left, const std::string& right,
                             NQUserInterface& ui)
{
    ZubSmartPtr<Document> document(
        dynamic_cast<Document*>(wxCreateDynamicObject("ZPVindleFoldersDocument")));
    ZPVindleDocument::SOptions options(gui_type_diff2);
    options.get_source_w(0).url = IZPDCFileSystemPlugin::make_url(utf8(left));
    options.get_source_w(1).url = IZPDCFileSystemPlugin::make_url(utf8(right));
    SZPVindleAllDocumentsOptions set;
    SZPVindleFolderComparisonOptions& criteria = fnGetFoldersDiffOptions(set)->comparison;
    // With checksums, size and dates all switched off, none of them settles whether a pair is
    // equal. compare_contents_if_unsure keeps the set's default.
    criteria.use_crc32 = criteria.use_md5 = criteria.use_size = false;
    criteria.equal_size_mean_equal_files = criteria.different_date_mean_different_files = false;
    criteria.equal_date_mean_equal_files = criteria.equal_date_and_size_mean_equal_files = false;
    // A non-null result is the failure text. It is dropped here, and callers see only an empty
    // pointer.
    if (folders_bench::set_up_and_load(document.pointer(), app, options, set, ui, false))
        return {};
    return document;
}

// Opening the document is inside the timed loop, so the figure covers set-up, load and writing the
// patch, not the writing alone.
void BM_FolderPatchGeneration(benchmark::State& state)
{
    static wxInitializer initialised;
    const std::string base = patch_pairs();
    // Set before the application is made, so that whatever it resolves through HOME falls inside
    // the scratch folder and not in the user's home.
    setenv("HOME", (base + "/home").c_str(), 1);
    folders_bench::SApplicationScope scope;
    NQNoUserInterface quiet;
    for (auto _ : state)
    {
        const ZubSmartPtr<Document> document = opened(scope.app.get(), base + "/L", base + "/R", quiet);
        if (!document)
        {
            state.SkipWithError("set-up failed");
            break;
        }
        ZPVindleDocumentUnixPatchExportOptions options;
        CZUBList<STargetDescription> targets;
        const SEncodingProperties defaults;
        // One target, written beside gnu.patch under another name so that the reference patch
        // stays untouched.
        targets.AddTail(STargetDescription(SSourceDescription(
            IZPDCFileSystemPlugin::make_url(utf8(base + "/ours.patch")), false, defaults, defaults)));
        bool skipped = false;
        if (const int code = ZPVDDocument::write_targets(*document, targets, merge_format_unixpatch,
                                                         false, skipped, nullptr, &quiet, &options)
                                 .code();
            code >= 1000)
        {
            state.SkipWithError(("patch failed with " + std::to_string(code)).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * pairs);
}

// Runs through a shell, so the time includes starting the processes. It writes peer.patch because
// gnu.patch is the input of the application benchmarks.
void BM_DiffRuNPeer(benchmark::State& state)
{
    const std::string base = patch_pairs();
    for (auto _ : state)
        if (run("cd '" + base + "' && diff -ruN L R > peer.patch; test $? -le 1") != 0)
        {
            state.SkipWithError("diff -ruN failed");
            break;
        }
    state.SetItemsProcessed(state.iterations() * pairs);
}

// A fresh copy of L as `name`, outside the timing.
bool fresh_copy(benchmark::State& state, const std::string& base, const std::string& name)
{
    // The timer is resumed before returning on failure too, so a caller always gets it back
    // running.
    state.PauseTiming();
    // The old copy must go first: cp -r into an existing folder would place L inside it, as C/L.
    const bool made = run("cd '" + base + "' && rm -rf " + name + " && cp -r L " + name) == 0;
    state.ResumeTiming();
    return made;
}

void BM_FolderPatchApplication(benchmark::State& state)
{
    static wxInitializer initialised;
    const std::string base = patch_pairs();
    setenv("HOME", (base + "/home").c_str(), 1);
    folders_bench::SApplicationScope scope;
    NQNoUserInterface quiet;
    // Built once and passed to each iteration; only the document and the copy it patches are new
    // each time.
    ZubSmartPtr<ImportOptions> options(new ImportOptions());
    SSourceDescription location;
    location.url = IZPDCFileSystemPlugin::make_url(utf8(base + "/gnu.patch"));
    options->set_location_information(0, location);
    options->source = options->target = 0;
    // Drops the leading L/ or R/ from the patch's paths, so L/a/b becomes a/b, as -p1 does for the
    // peer.
    options->path_steps_to_remove = 1;
    options->patching_may_remove = 1;
    options->preview = false;
    options->reject_remain_to_clipboard = false;
    for (auto _ : state)
    {
        // The application changes C in place, so without a new copy the second iteration would
        // meet files that are already patched.
        if (!fresh_copy(state, base, "C"))
        {
            state.SkipWithError("copy failed");
            break;
        }
        const ZubSmartPtr<Document> document = opened(scope.app.get(), base + "/C", base + "/R", quiet);
        if (!document)
        {
            state.SkipWithError("set-up failed");
            break;
        }
        if (const int code =
                document->load_or_save(false, 0, merge_format_unixpatch, nullptr, &quiet,
                                       options.pointer())
                    .code();
            code >= 1000)
        {
            state.SkipWithError(("application failed with " + std::to_string(code)).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * pairs);
    // Runs once, untimed, after the loop. It checks the C of the last iteration, since each fresh
    // copy replaces the one before. diff -r exits with 0 only when the trees match, so a wrongly
    // applied patch is reported as an error and not as a speed.
    if (run("diff -r '" + base + "/C' '" + base + "/R' >/dev/null") != 0)
        state.SkipWithError("the patched copy differs from R");
}

// Works on its own copy, G, so it does not disturb C. The patch is read from one level up because
// the command runs inside G.
void BM_PatchP1Peer(benchmark::State& state)
{
    const std::string base = patch_pairs();
    for (auto _ : state)
    {
        if (!fresh_copy(state, base, "G") ||
            run("cd '" + base + "/G' && patch -s -p1 -E < ../gnu.patch") != 0)
        {
            state.SkipWithError("patch -p1 failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * pairs);
}
} // namespace

BENCHMARK(BM_FolderPatchGeneration)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
// Wall-clock time is needed here: the work happens in child processes, which the benchmark's own
// CPU time does not include. The other three use it too, so the figures can be compared.
BENCHMARK(BM_DiffRuNPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FolderPatchApplication)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PatchP1Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
