// Mirror (a generic copy from the left onto the right) of a generated 100,000-file left tree
// (tests/data/folderdocument/make_folder_trees.py, seeded: 100 x 10 folders of 100 files of
// 0-8 KiB) onto an empty right and onto a right that differs in 1 % of its files, the files
// compared by size and date (the right keeps the left's dates) or by content (the left dated
// a day back). Each iteration sets up, loads and mirrors a fresh document; the right is put
// back (emptied, or copied from its pristine twin) outside the timing. Items are the left's
// files, bytes what the copy wrote. The trees are made once under
// $TMPDIR/vindle-peers/folder-copies; `bench/peers/folders.sh` times the same runs as whole
// processes against `rsync -r --delete` and `rsync -r --delete -c`.
#include "bench/pallwick/vindle/src/folderdocument/FoldersBenchSupport.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The pair with 1 % of the right changed, dates kept or not, and the right's pristine twin.
std::string copy_pair(bool same_dates)
{
    const std::string folder = folders_bench::scratch_folder("folder-copies/") +
                               (same_dates ? "dates" : "contents");
    if (!std::filesystem::exists(folder + "/R.pristine"))
    {
        std::filesystem::create_directories(folder);
        const std::string command = "cd '" + folder + "' && rm -rf L R && /usr/bin/python3 '" VINDLE_SOURCE_DIR
                                    "/tests/data/folderdocument/make_folder_trees.py' L R "
                                    "--folders 100 --subfolders 10 --files 100 --changed 1" +
                                    std::string(same_dates ? " --same-dates" : "") +
                                    " --seed 17 >/dev/null && cp -a R R.pristine";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    return folder;
}

// range(0): 0 onto an empty right, 1 onto the right that differs in 1 % of its files.
void mirror(benchmark::State& state, bool by_content)
{
    static wxInitializer initialised;
    const std::string base = copy_pair(!by_content);
    const bool onto_empty = state.range(0) == 0;
    setenv("HOME", (base + "/home").c_str(), 1);
    folders_bench::SApplicationScope application;
    const std::string reset = "cd '" + base + "' && rm -rf R && " +
                              (onto_empty ? std::string("mkdir R") : std::string("cp -a R.pristine R"));
    NQNoUserInterface quiet;
    std::int64_t items = 0, written = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (std::system(reset.c_str()) != 0)
        {
            state.SkipWithError("the right could not be put back");
            break;
        }
        state.ResumeTiming();
        std::int64_t files = 0, bytes = 0;
        if (folders_bench::mirror_trees(application.app.get(), base + "/L", base + "/R", by_content, quiet,
                                        files, bytes) >= 1000)
        {
            state.SkipWithError("the mirror failed");
            break;
        }
        items += 100000;
        written += bytes;
    }
    state.SetItemsProcessed(items);
    state.SetBytesProcessed(written);
}

void BM_FolderMirrorBySizeAndDate(benchmark::State& state) { mirror(state, false); }
void BM_FolderMirrorByContent(benchmark::State& state) { mirror(state, true); }
} // namespace

BENCHMARK(BM_FolderMirrorBySizeAndDate)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FolderMirrorByContent)
    ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
