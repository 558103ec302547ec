// Unpacking zip archives through WxArchiveFormatExtractor next to Info-ZIP's
// unzip -q -o -d on the same archives: 10,000 files of 4 KiB, and one file of 1 GiB. The
// archives are written once by python's zipfile into the temporary folder.
//
// Run by hand: build/bin/extractor_bench --benchmark_filter=Zip
#include "extractor/WxArchiveFormatExtractor.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

// The archive `name`, made by `python` (a script taking the path as argv[1]) when missing.
std::string archive(const std::string& name, const std::string& python)
{
    const std::string path = (fs::temp_directory_path() / name).string();
    if (!fs::exists(path))
    {
        // The script is placed between the shell's double quotes, so it must not contain a double
        // quote, a dollar sign or a backquote; the scripts below use single quotes for this
        // reason.
        const std::string command = "/usr/bin/python3 -c \"" + python + "\" '" + path + "'";
        // Drops an incomplete archive so that the next run makes it again.
        if (std::system(command.c_str()) != 0)
            fs::remove(path);
    }
    return path;
}

const std::string& many_small()
{
    static const std::string path = archive(
        "vindle-bench-zip-10000x4k.zip",
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
        "for i in range(10000):\n"
        "    z.writestr('d%02d/f%05d.txt' % (i % 100, i), (b'line %d of the file\\n' % i) * 200)\n"
        "z.close()\n");
    return path;
}

const std::string& one_big()
{
    // Writes a 1 MiB block 1024 times. For i = 5 the byte is 39595 >> 5 = 1237, and 1237 & 255 =
    // 213. The pattern repeats every 8,192 bytes, well inside deflate's 32 KiB window, so the
    // archive is far smaller than its content.
    static const std::string path = archive(
        "vindle-bench-zip-1g.zip",
        "import sys, zipfile\n"
        "block = bytes((i * 7919 >> 5) & 255 for i in range(1 << 20))\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    with z.open('big.bin', 'w', force_zip64=True) as out:\n"
        "        for i in range(1024):\n"
        "            out.write(block)\n");
    return path;
}

// Shared by both unpackers, so each has to empty it before a pass.
std::string output_folder()
{
    return (fs::temp_directory_path() / "vindle-bench-zip-out").string();
}

void ours(benchmark::State& state, const std::string& input)
{
    const std::string out = output_folder();
    for (auto _ : state)
    {
        // Deleting the previous output, up to 10,000 files, is kept off the clock. Without the
        // deletion, later passes would meet existing files and measure overwriting instead.
        // remove_all accepts a folder that does not exist yet.
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        WxArchiveFormatExtractor extractor;
        const ZubError error = extractor.extract(ZubDescStr(input.c_str(), ZUB_STR_END, ZubEnc::utf8),
                                                 ZubDescStr(out.c_str(), ZUB_STR_END, ZubEnc::utf8),
                                                 false, EExtractorFormatFolder);
        if (error.is_failure())
        {
            state.SkipWithError("unpacking failed");
            return;
        }
    }
    fs::remove_all(out);
}

void unzip(benchmark::State& state, const std::string& input)
{
    const std::string out = output_folder();
    // -o overwrites without asking, so unzip cannot stop at a prompt, and -q spares it printing a
    // line per file.
    const std::string command = "unzip -q -o '" + input + "' -d '" + out + "'";
    for (auto _ : state)
    {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("unzip failed");
            return;
        }
    }
    fs::remove_all(out);
}

void BM_ZipOursManySmall(benchmark::State& state) { ours(state, many_small()); }
void BM_ZipUnzipManySmall(benchmark::State& state) { unzip(state, many_small()); }
void BM_ZipOursOneBig(benchmark::State& state) { ours(state, one_big()); }
void BM_ZipUnzipOneBig(benchmark::State& state) { unzip(state, one_big()); }
BENCHMARK(BM_ZipOursManySmall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZipUnzipManySmall)->Unit(benchmark::kMillisecond)->UseRealTime();
// One pass over 1 GiB is enough; the small-file runs above leave the count to the library.
BENCHMARK(BM_ZipOursOneBig)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ZipUnzipOneBig)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace
