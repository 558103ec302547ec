// ZubTextStreamReader over a generated UTF-8 file of 80-byte lines (512 MiB by default;
// the argument is the size in MiB): reading the whole text with detection, whose guess
// walks every byte (the only non-ASCII character is at the very end), and reading it
// line by line.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
// Times a text stream reader on scratch files that are built once per size and shared by both
// benchmarks. Each pass opens its own byte stream and reader, so opening is part of the time and
// reading starts afresh. The byte totals grow over all passes, which is why they are reported
// without multiplying by the iteration count.
constexpr std::uint64_t k_line_bytes = 80;

// A scratch file of `mib` MiB, made once per size and removed at exit.
class LinesFile
{
public:
    explicit LinesFile(std::uint64_t mib)
    {
        // mkstemp replaces the X's in place, so the name has to be a writable array and the path
        // is copied only after the call.
        char name[] = "/tmp/vindle-bench-stream-XXXXXX";
        const int fd = mkstemp(name);
        m_path = name;
        if (fd < 0)
            return;
        std::string line(k_line_bytes - 1, 'q');
        line += '\n';
        std::string chunk;
        for (int i = 0; i < 4096; ++i)
            chunk += line;
        // Only whole chunks of 4096 * 80 = 327680 bytes are written, so the file ends a little
        // short of the size asked for. For 16 MiB that is 51 chunks, or 16711680 bytes, plus the 3
        // bytes of the last line.
        const std::uint64_t total = mib << 20;
        std::uint64_t written = 0;
        while (written + chunk.size() <= total)
        {
            written += std::uint64_t(::write(fd, chunk.data(), chunk.size()));
        }
        const std::string last = "\xC3\xA9\n";
        (void)!::write(fd, last.data(), last.size());
        ::close(fd);
    }
    ~LinesFile() { std::remove(m_path.c_str()); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

const std::string& file_of(std::uint64_t mib)
{
    static std::map<std::uint64_t, LinesFile> files;
    auto it = files.find(mib);
    // emplace builds the LinesFile inside the map node. A temporary copy would delete the scratch
    // file when it was destroyed.
    if (it == files.end())
        it = files.emplace(mib, mib).first;
    return it->second.path();
}

ZubDescStr name_of(const std::string& path)
{
    return ZubDescStr(path.data(), path.size(), ZubEnc::utf8);
}

void BM_ReadTextWithDetection(benchmark::State& state)
{
    const std::string& path = file_of(std::uint64_t(state.range(0)));
    std::uint64_t bytes = 0;
    for (auto _ : state)
    {
        ZubByteStream stream;
        if (stream.open_file(name_of(path), 0x221).is_failure())
        {
            state.SkipWithError("cannot open the scratch file");
            return;
        }
        ZubTextStreamReader reader(&stream, 0, ZubEnc::unknown, true);
        ZubDescStr text;
        // A wrong guess of the encoding ends the run with an error, so its time is never reported
        // as a UTF-8 read.
        if (!reader.read_text(text) || reader.get_encoding() != ZubEnc::utf8)
        {
            state.SkipWithError("the text was not read as UTF-8");
            return;
        }
        bytes += text.get_byte_length();
        benchmark::DoNotOptimize(text.get_data());
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK(BM_ReadTextWithDetection)->Arg(512)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_GetLine(benchmark::State& state)
{
    const std::string& path = file_of(std::uint64_t(state.range(0)));
    std::uint64_t bytes = 0;
    for (auto _ : state)
    {
        ZubByteStream stream;
        if (stream.open_file(name_of(path), 0x221).is_failure())
        {
            state.SkipWithError("cannot open the scratch file");
            return;
        }
        ZubTextStreamReader reader(&stream, 0, ZubEnc::utf8, false);
        ZubDescStr line;
        std::uint64_t lines = 0;
        while (reader.get_line(line))
            ++lines;
        // The byte count comes from where the reader stands after the last line, not from the file
        // size.
        bytes += reader.get_position();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK(BM_GetLine)->Arg(512)->Arg(16)->Unit(benchmark::kMillisecond);
} // namespace
