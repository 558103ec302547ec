// The local file system against the system tools: listing a folder of 100,000 entries into
// the cache (and `find -maxdepth 1 -printf '%s %T@\n'` on it), the cached repeat, the copy
// of one large file (1 GiB, VINDLE_BENCH_COPY_MIB to change) against `cp`, and writing
// 10,000 files of 4 KiB over existing ones through local streams.
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
// Times the local collector against find and cp on the same data. Scratch builds a folder of
// numbered files and deletes it at exit; function-level statics hold these folders, so the costly
// set-up happens once, before the timed loop that first needs it. The collector is reached only
// through local(), which turns its threading off first. A failed or short result marks the run
// with SkipWithError.
constexpr int kListingEntries = 100000;
constexpr int kSmallFiles = 10000;

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

ZPUrlPtr url(const std::string& path)
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(utf8(path)));
}

// A scratch folder removed at exit.
class Scratch
{
public:
    // mkdtemp rewrites the trailing XXXXXX of the pattern in place. m_path is set only when that
    // succeeds, and the destructor skips its rm when it is empty. An unset or empty TMPDIR falls
    // back to /tmp.
    Scratch(const char* tag, int count, std::size_t size, const char* prefix)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + tag + "-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        fill(count, size, prefix);
    }
    // A copy would run the same rm -rf while the other object still used the folder.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch()
    {
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    const std::string& path() const { return m_path; }

    // Numbering starts at 0, so a benchmark can rebuild a path from the index alone. A size of 0
    // gives empty files, and a count of 0 adds none.
    void fill(int count, std::size_t size, const char* prefix) const
    {
        const std::string bytes(size, 'x');
        for (int i = 0; i < count; ++i)
        {
            const std::string name = m_path + "/" + prefix + std::to_string(i);
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
            {
                (void)!::write(fd, bytes.data(), bytes.size());
                ::close(fd);
            }
        }
    }

private:
    std::string m_path;
};

// Holds 100,000 empty files, shared by the three listing benchmarks, which call this before their
// timing starts.
const Scratch& listing_folder()
{
    static const Scratch folder("vindle-local-list", kListingEntries, 0, "entry-");
    return folder;
}

FileSystemDataCollector& local()
{
    FileSystemDataCollector& fs = fnGetLocalFileSystemCollector();
    fs.disable_any_threading();
    return fs;
}

void BM_LocalListing(benchmark::State& state)
{
    const auto folder = local().bind_url(*url(listing_folder().path()));
    double day = ZubDate::now().to_double();
    for (auto _ : state)
    {
        ZubSmartPtr<ZubRunnable> runnable;
        day += 1; // later than the cached listing: read again
        const auto contents =
            folder->get_folder_interface()->get_contents(ZubDate(day), nullptr, runnable, false);
        if (contents->count() != kListingEntries)
            state.SkipWithError("short listing");
    }
    state.SetItemsProcessed(state.iterations() * kListingEntries);
}
BENCHMARK(BM_LocalListing)->Unit(benchmark::kMillisecond);

void BM_FindListing(benchmark::State& state)
{
    // find also prints the folder itself, so it writes 100,001 lines for the 100,000 items
    // counted. The doubled backslash leaves \n for find to expand, and %s with %T@ makes it fetch
    // size and time for each entry.
    const std::string command =
        "find '" + listing_folder().path() + "' -maxdepth 1 -printf '%s %T@\\n' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
    state.SetItemsProcessed(state.iterations() * kListingEntries);
}
BENCHMARK(BM_FindListing)->Unit(benchmark::kMillisecond);

void BM_LocalListingCached(benchmark::State& state)
{
    const auto folder = local().bind_url(*url(listing_folder().path()));
    const ZubDate date = ZubDate::now();
    ZubSmartPtr<ZubRunnable> runnable;
    // Fills the cache outside the timed loop. The loop then asks with the same date, and a
    // runnable coming back is taken as a sign that the listing was not ready.
    folder->get_folder_interface()->get_contents(date, nullptr, runnable, false);
    for (auto _ : state)
    {
        const auto contents =
            folder->get_folder_interface()->get_contents(date, nullptr, runnable, false);
        if (runnable)
            state.SkipWithError("not served from the cache");
        benchmark::DoNotOptimize(contents->count());
    }
    state.SetItemsProcessed(state.iterations() * kListingEntries);
}
BENCHMARK(BM_LocalListingCached)->Unit(benchmark::kMillisecond);

// The variable is in MiB: the default 1024 << 20 is 1,073,741,824 bytes. Text that atol cannot
// read as a number gives 0, hence an empty source.
std::size_t copy_bytes()
{
    const char* mib = std::getenv("VINDLE_BENCH_COPY_MIB");
    return std::size_t(mib ? std::atol(mib) : 1024) << 20;
}

const Scratch& copy_folder()
{
    static const Scratch folder("vindle-local-copy", 0, 0, "");
    // This static's initialiser writes the source once, after the folder exists, in whole 1 MiB
    // blocks: 1,024 of them at the default size.
    static const bool written = [] {
        const std::string path = folder.path() + "/source";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(1 << 20, 'c');
        for (std::size_t done = 0; fd >= 0 && done < copy_bytes(); done += block.size())
            (void)!::write(fd, block.data(), block.size());
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    }();
    (void)written;
    return folder;
}

// The copy is left in place, so passes after the first meet an existing target, as they do in
// BM_CpFile under another name. Bytes are counted once, not as read plus written.
void BM_LocalCopyFile(benchmark::State& state)
{
    const std::string base = copy_folder().path();
    for (auto _ : state)
    {
        ZubSmartPtr<ZubRunnable> runnable;
        if (local().copy_file(*url(base + "/source"), *url(base + "/copy"), nullptr, runnable) != 0)
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * copy_bytes()));
}
BENCHMARK(BM_LocalCopyFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CpFile(benchmark::State& state)
{
    const std::string base = copy_folder().path();
    const std::string command = "cp '" + base + "/source' '" + base + "/cp-copy'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
    state.SetBytesProcessed(std::int64_t(state.iterations() * copy_bytes()));
}
BENCHMARK(BM_CpFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteOverExistingFiles(benchmark::State& state)
{
    // Built before timing, so even the first pass replaces files; old and new content are both
    // 4,096 bytes, 'x' against 'n'.
    static const Scratch folder("vindle-local-write", kSmallFiles, 4096, "f-");
    const std::string bytes(4096, 'n');
    for (auto _ : state)
        for (int i = 0; i < kSmallFiles; ++i)
        {
            ZubSmartPtr<IZPDCFileStream> stream;
            local().create_file(*url(folder.path() + "/f-" + std::to_string(i)),
                                kWrite | kCreateAlways, false, nullptr, stream, nullptr);
            stream->Write(bytes.data(), bytes.size(), nullptr);
            if (stream->Validate().is_failure())
                state.SkipWithError("write failed");
        }
    state.SetItemsProcessed(state.iterations() * kSmallFiles);
}
BENCHMARK(BM_WriteOverExistingFiles)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
