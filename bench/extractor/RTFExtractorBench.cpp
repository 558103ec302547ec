// Text of a 50 MB LibreOffice-made RTF through the RTF extractor, next to `unrtf --text` and
// `pandoc -f rtf -t plain` on the same file. The file is the corpus's long-odf.rtf with its
// paragraphs repeated, written once into the temporary folder.
//
// Run by hand: build/bin/extractor_bench --benchmark_filter=RTF
#include "extractor/RichTextFormatExtractor.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;

const std::string& big_rtf()
{
    // The lambda runs once per process, on the first call. Between runs the file's existence is
    // the whole test, so a change to the script below takes effect after the old file is deleted
    // by hand.
    static const std::string path = [] {
        const std::string out = (fs::temp_directory_path() / "vindle-bench-rtf-50m.rtf").string();
        if (!fs::exists(out))
        {
            // The script cuts the source at its first and last \par and repeats the middle until
            // at least 50 << 20 = 52,428,800 bytes of it are written; head and tail are written
            // once, so groups opened in the head are still closed by the tail. The four
            // backslashes become two in C++ and one after the shell's double quotes.
            const std::string command =
                "/usr/bin/python3 -c \""
                "import sys\n"
                "rtf = open(sys.argv[1], 'rb').read()\n"
                "first = rtf.index(b'\\\\par')\n"
                "last = rtf.rindex(b'\\\\par')\n"
                "body = rtf[first:last]\n"
                "with open(sys.argv[2], 'wb') as f:\n"
                "    f.write(rtf[:first])\n"
                "    written = 0\n"
                "    while written < 50 << 20:\n"
                "        f.write(body)\n"
                "        written += len(body)\n"
                "    f.write(rtf[last:])\n"
                "\" '" EXTRACTOR_CORPUS_DIR "/rtf/long-odf.rtf' '" + out + "'";
            // Removes a half-written file, which the existence test would otherwise accept on the
            // next run.
            if (std::system(command.c_str()) != 0)
                fs::remove(out);
        }
        return out;
    }();
    return path;
}

void BM_RTFOurs(benchmark::State& state)
{
    // This first use of big_rtf() may generate the file, and it does so before the loop starts the
    // clock.
    const std::string output = big_rtf() + ".txt";
    for (auto _ : state)
    {
        // Built anew each pass, so construction is timed and no state carries over.
        RichTextFormatExtractor extractor;
        const ZubError error = extractor.extract(
            ZubDescStr(big_rtf().c_str(), ZUB_STR_END, ZubEnc::utf8),
            ZubDescStr(output.c_str(), ZUB_STR_END, ZubEnc::utf8), true, EExtractorFormatText);
        if (error.is_failure())
        {
            state.SkipWithError("extraction failed");
            return;
        }
    }
    fs::remove(output);
}

void run_peer(benchmark::State& state, const std::string& command)
{
    for (auto _ : state)
        if (std::system((command + " > /dev/null 2>&1").c_str()) != 0)
        {
            state.SkipWithError("peer failed");
            return;
        }
}

void BM_RTFUnrtf(benchmark::State& state) { run_peer(state, "unrtf --text '" + big_rtf() + "'"); }
void BM_RTFPandoc(benchmark::State& state)
{
    run_peer(state, "pandoc -f rtf -t plain '" + big_rtf() + "'");
}

// Wall-clock time is needed for the comparison: the peers work in child processes, whose CPU time
// is not counted in this one's.
BENCHMARK(BM_RTFOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RTFUnrtf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RTFPandoc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace
