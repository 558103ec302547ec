// Recursive removal of a tree of 100 000 files (100 folders of 1000 files), against GNU
// rm -r on the same tree, and the metadata of one file (stat and lstat per call).
#include "Zub/zublin/platform/ALFindFileData.h"
#include "Zub/zublin/platform/ZubFileSystem.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Compares two ways of deleting a large folder tree and, separately, times a metadata query on a
// single file. Both removal benchmarks build a new tree for each pass with the clock paused, since
// the pass before has consumed the last one. Only the removal itself runs on the clock; the
// enclosing scratch folder is deleted after it is paused again.
constexpr int k_folders = 100;
constexpr int k_files_per_folder = 1000;

ZubDescStr utf8(const std::string& bytes)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                      ZubEnc::utf8);
}

// A fresh temporary folder holding "tree" with the files; returns the tree's path.
std::string build_tree(std::string& scratch)
{
    char pattern[] = "/tmp/zubfs-bench-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    // The scratch folder is handed back separately because the timed removal takes only the tree
    // inside it, and the caller still has to delete the folder.
    scratch = pattern;
    const std::string tree = scratch + "/tree";
    mkdir(tree.c_str(), 0755);
    for (int folder = 0; folder < k_folders; ++folder)
    {
        const std::string sub = tree + "/d" + std::to_string(folder);
        mkdir(sub.c_str(), 0755);
        for (int file = 0; file < k_files_per_folder; ++file)
        {
            // O_EXCL makes the call fail if the file already exists, so a tree that is not fresh
            // aborts the run.
            const int fd = open((sub + "/file" + std::to_string(file) + ".txt").c_str(),
                                O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0)
                std::abort();
            close(fd);
        }
    }
    return tree;
}

void BM_RemoveTree100kFiles(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::string scratch;
        const ZubDescStr tree = utf8(build_tree(scratch));
        state.ResumeTiming();
        if (ZubFileSystem::remove(tree, true, true).is_failure())
            state.SkipWithError("removal failed");
        state.PauseTiming();
        // rmdir removes only an empty folder, so this works only when the tree is really gone.
        rmdir(scratch.c_str());
        state.ResumeTiming();
    }
    // Only files are counted, not the folders: three passes give 300000 items.
    state.SetItemsProcessed(state.iterations() * k_folders * k_files_per_folder);
}
BENCHMARK(BM_RemoveTree100kFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer: GNU rm -r on the same tree (a fork and exec included).
void BM_RemoveTree100kFilesRm(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::string scratch;
        const std::string tree = build_tree(scratch);
        state.ResumeTiming();
        if (std::system(("rm -r '" + tree + "'").c_str()) != 0)
            state.SkipWithError("rm failed");
        state.PauseTiming();
        rmdir(scratch.c_str());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * k_folders * k_files_per_folder);
}
// Real time is needed because rm runs in a child process, whose CPU time is not counted as this
// process's own.
BENCHMARK(BM_RemoveTree100kFilesRm)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ItemMetadata(benchmark::State& state)
{
    char pattern[] = "/tmp/zubfs-bench-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    const std::string path = std::string(pattern) + "/file.txt";
    // The file is empty and is created once, like its name, so the loop measures nothing but
    // repeated queries of the same item.
    close(open(path.c_str(), O_WRONLY | O_CREAT, 0644));
    const ZubDescStr name = utf8(path);
    ALFindFileData data;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ZubFileSystem::get_item_metadata(name, data).code());
        benchmark::DoNotOptimize(data.size);
    }
    // The file has to go first, since rmdir fails on a folder that is not empty.
    unlink(path.c_str());
    rmdir(pattern);
}
BENCHMARK(BM_ItemMetadata);
} // namespace
