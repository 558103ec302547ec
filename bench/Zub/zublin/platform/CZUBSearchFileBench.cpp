// CZUBSearchFile: listing a folder of 100 000 files with each entry's metadata, and the
// same listing with a mask that matches nothing (enumeration and matching only).
#include "Zub/zublin/platform/ALFindFileData.h"
#include "Zub/zublin/platform/CZUBSearchFile.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
// Times walking a folder listing from the first match to the last, once with a mask that takes
// everything and once with one that no file name fits. Both benchmarks use the same static folder,
// which list() requests before its timed loop so that creating the files is not measured. An empty
// folder path is the sign that the setup failed.
constexpr int kFileCount = 100000;

// One folder of kFileCount empty files, made on first use and removed at exit.
class ListingFolder
{
public:
    ListingFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base ? base : "/tmp") + "/zub-search-bench-XXXXXX";
        // mkdtemp fills in the pattern in place. The member is set only on success, so after a
        // failure it stays empty, list() reports the error and the destructor removes nothing.
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_folder = pattern;
        // The files are created relative to this descriptor, which saves resolving the folder's
        // full path 100000 times.
        const int folder = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0)
            return;
        for (int i = 0; i < kFileCount; ++i)
        {
            const std::string name = "file-" + std::to_string(i) + ".txt";
            const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
        ::close(folder);
    }
    ~ListingFolder()
    {
        if (!m_folder.empty())
            std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    const std::string& path() const { return m_folder; }

private:
    std::string m_folder;
};

const ListingFolder& listing_folder()
{
    static const ListingFolder folder;
    return folder;
}

void list(benchmark::State& state, const char* mask)
{
    const std::string& folder = listing_folder().path();
    if (folder.empty())
    {
        state.SkipWithError("cannot create the folder");
        return;
    }
    const std::string pattern = folder + "/" + mask;
    const CZUBFileName name(ZubDescStr(reinterpret_cast<const std::uint8_t*>(pattern.data()),
                                       pattern.size(), ZubEnc::utf8));
    std::int64_t entries = 0;
    for (auto _ : state)
    {
        CZUBSearchFile search;
        ALFindFileData record;
        // FindFirst already delivers a record, so it is counted before FindNext is called.
        int code = search.FindFirst(name, record);
        while (code == 0)
        {
            ++entries;
            benchmark::DoNotOptimize(record.size);
            code = search.FindNext(record);
        }
        // 1123 is the only final code accepted as a normal end. The run that matches nothing has
        // to end with it too, straight from FindFirst.
        if (code != 1123)
            state.SkipWithError("listing failed");
    }
    // The rate is taken over the entries of all passes. With the mask that matches nothing it is
    // 0, so the time per pass is the figure to read there.
    state.counters["entries/s"] =
        benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate);
}

void BM_ListFolderWithMetadata(benchmark::State& state)
{
    list(state, "*");
}
BENCHMARK(BM_ListFolderWithMetadata)->Unit(benchmark::kMillisecond);

void BM_ListFolderMatchingNothing(benchmark::State& state)
{
    list(state, "*.none");
}
BENCHMARK(BM_ListFolderMatchingNothing)->Unit(benchmark::kMillisecond);
} // namespace
