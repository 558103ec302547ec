// The FTP list handler alone: a listing of 100,000 files as vsftpd writes it (LIST) and as
// an MLSD server writes it, fed in 16 KiB chunks as libcurl hands them over, parsed into
// the job's private cache. Per item the cost must stay flat: no path may grow with the
// folder's size.
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
using ListHandler = ZPFSCUrlFileSystemPlugin::ListHandler;

std::string listing(int format, long count)
{
    std::string out;
    char line[160];
    for (long i = 0; i < count; ++i)
    {
        if (format == 0)
            std::snprintf(line, sizeof line,
                          "-rw-r--r--    1 1000     1000         %6ld Dec 30 17:30 file-%06ld.txt\r\n",
                          i % 100000, i);
        else
            std::snprintf(line, sizeof line,
                          "type=file;size=%ld;modify=20261230173000;unix.mode=0644; file-%06ld.txt\r\n",
                          i % 100000, i);
        out += line;
    }
    return out;
}

void feed_listing(benchmark::State& state, int format)
{
    const long count = state.range(0);
    const std::string bytes = listing(format, count);
    ZubSmartPtr<ZPFSCUrlFileSystem> site(new ZPFSCUrlFileSystem());
    const ZPUrlPtr folder(new ZPFSCUrlUrl(site, ZubDescStr("/big/"), ZubDescStr(), IZPDCVFSUrl::SFlags(0)));
    constexpr std::size_t chunk = 16 * 1024;
    for (auto _ : state)
    {
        ListHandler handler(folder, format);
        for (std::size_t at = 0; at < bytes.size(); at += chunk)
        {
            const std::size_t size = std::min(chunk, bytes.size() - at);
            if (handler(bytes.data() + at, 1, size) != size)
                state.SkipWithError("the handler refused a chunk");
        }
        if (handler.finish() >= 1000)
            state.SkipWithError("the listing failed");
        ZPFSCache::SFolderAccess access = handler.cache.get_folder(folder, true, false);
        if (!access.folder || long(access.folder->records.nb_elem()) != count)
            state.SkipWithError("not every item was recorded");
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * long(bytes.size()));
}

void BM_ListHandlerList(benchmark::State& state) { feed_listing(state, 0); }
void BM_ListHandlerMlsd(benchmark::State& state) { feed_listing(state, 1); }
} // namespace

BENCHMARK(BM_ListHandlerList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListHandlerMlsd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
