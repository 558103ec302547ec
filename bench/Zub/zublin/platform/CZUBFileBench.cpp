// CZUBFile: sequential Read of a file in 1 MiB pieces, with and without the read-ahead
// advice (0x1000), from a cold page cache (the file's pages evicted before each pass) and
// from a warm one. The file size in MiB comes from VINDLE_BENCH_FILE_MIB (default 64; 1024
// for the full 1 GiB run); the file lives in a private folder under TMPDIR (or /tmp).
#include "Zub/zublin/platform/CZUBFile.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::uint64_t piece = 1024 * 1024;

std::uint64_t file_mib()
{
    if (const char* text = std::getenv("VINDLE_BENCH_FILE_MIB"))
    {
        const long long mib = std::atoll(text);
        if (mib > 0)
            return static_cast<std::uint64_t>(mib);
    }
    return 64;
}

// The file read by every pass: made once, removed with its folder at exit.
class BenchFile
{
public:
    BenchFile()
    {
        const char* base = std::getenv("TMPDIR");
        std::string folder = std::string(base && *base ? base : "/tmp") + "/czubfile-bench-XXXXXX";
        if (!mkdtemp(folder.data()))
            return;
        m_folder = folder;
        m_path = m_folder + "/data";
        m_size = file_mib() * piece;

        CZUBFile file(ZubDescStr(reinterpret_cast<const std::uint8_t*>(m_path.data()),
                                 m_path.size(), ZubEnc::utf8));
        if (file.Open(CZUBFile::flag_create_always | CZUBFile::access_write).is_failure())
            return;
        std::vector<std::uint8_t> block(piece);
        for (std::uint64_t written = 0; written < m_size; written += piece)
        {
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<std::uint8_t>((written / piece + i * 7) & 0xFF);
            if (file.Write(block.data(), block.size()).is_failure())
                return;
        }
        m_ready = file.Flush().code() == 0 && file.Close().code() == 0;
    }
    ~BenchFile()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    bool ready() const { return m_ready; }
    std::uint64_t size() const { return m_size; }
    ZubDescStr name() const
    {
        return ZubDescStr(reinterpret_cast<const std::uint8_t*>(m_path.data()), m_path.size(),
                          ZubEnc::utf8);
    }
    // Drops the file's clean pages from the page cache (no privileges needed).
    void evict() const
    {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }

private:
    std::string m_folder;
    std::string m_path;
    std::uint64_t m_size = 0;
    bool m_ready = false;
};

BenchFile& bench_file()
{
    static BenchFile file;
    return file;
}

// Arguments: read-ahead (0 or 1), cold cache (0 or 1).
void BM_CZUBFile_SequentialRead(benchmark::State& state)
{
    const BenchFile& data = bench_file();
    if (!data.ready())
    {
        state.SkipWithError("cannot make the benchmark file");
        return;
    }
    const std::uint32_t flags = CZUBFile::flag_open_existing | CZUBFile::access_read |
                                (state.range(0) ? CZUBFile::flag_read_ahead : 0);
    const bool cold = state.range(1) != 0;
    const ZubDescStr name = data.name();
    std::vector<std::uint8_t> buffer(piece);
    for (auto _ : state)
    {
        if (cold)
        {
            state.PauseTiming();
            data.evict();
            state.ResumeTiming();
        }
        CZUBFile file(name);
        if (file.Open(flags).is_failure())
        {
            state.SkipWithError("open failed");
            break;
        }
        std::uint64_t total = 0;
        for (;;)
        {
            std::uint64_t read = 0;
            const ZubError result = file.Read(buffer.data(), buffer.size(), &read);
            if (result.is_failure())
            {
                state.SkipWithError("read failed");
                break;
            }
            if (read == 0)
                break;
            total += read;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.SetLabel(std::to_string(data.size() / piece) + " MiB");
}
BENCHMARK(BM_CZUBFile_SequentialRead)
    ->ArgNames({"read_ahead", "cold"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
