// Loading a 100 MB side as the text document does (read with detection, conversion to
// UTF-8, no filters), beside iconv converting the same file: UTF-16LE with a signature, and
// 1252 found by detection falling back to the single-byte encoding.
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextLoading.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Compares the program's own way of reading and converting a text with the iconv command on the
// same files. The corpus writes one text twice, as single-byte 1252 and as UTF-16LE, so both
// encodings lead to the same characters. load_side() does the work in process, while iconv_file()
// starts a shell command for each iteration. The size is 100 * 2^20 = 104,857,600 bytes for the
// 1252 file, and about twice that for the UTF-16 one.
constexpr std::size_t target_size = std::size_t(100) << 20;

// A file of about 100 MB in /tmp, made once per run and removed at exit.
struct SCorpus
{
    std::string utf16;
    std::string cp1252;

    SCorpus()
    {
        // The process number keeps the files of simultaneous runs apart.
        const std::string pid = std::to_string(getpid());
        utf16 = "/tmp/vindle-bench-utf16-" + pid;
        cp1252 = "/tmp/vindle-bench-1252-" + pid;
        // Latin-1 letters, the euro sign and ASCII, in lines of varied length.
        const std::string line8 = "Caf\xE9 \x80 na\xEFve r\xE9sum\xE9 - the quick brown fox 0123456789\r\n";
        std::string text;
        text.reserve(target_size);
        // Whole lines are added until the size is reached, so the text ends with a complete line:
        // 1,941,808 lines of 54 bytes, 32 bytes over the target.
        while (text.size() < target_size)
            text += line8;
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before anything reads it.
        std::ofstream(cp1252, std::ios::binary) << text;
        // FF FE is the little-endian byte order mark, the 2 extra bytes reserved below.
        std::string wide = "\xFF\xFE";
        wide.reserve(text.size() * 2 + 2);
        const char euro[] = "\xAC\x20";
        // Unsigned, because a signed char would hold 0x80 as -128 and never match the test.
        for (unsigned char c : text)
        {
            // 1252 has the euro sign at 0x80, which is U+20AC in Unicode and so AC 20 in
            // little-endian order.
            if (c == 0x80)
                wide.append(euro, 2);
            else
            {
                // The other bytes used here equal their Unicode code points, so E9 becomes E9 00.
                wide.push_back(char(c));
                wide.push_back('\0');
            }
        }
        std::ofstream(utf16, std::ios::binary) << wide;
    }
    ~SCorpus()
    {
        std::remove(utf16.c_str());
        std::remove(cp1252.c_str());
    }
};

SCorpus& corpus()
{
    // The first call writes both files; the benchmarks make it while passing a path, before their
    // timed loops.
    static SCorpus the_corpus;
    return the_corpus;
}

void load_side(benchmark::State& state, const std::string& path)
{
    SSourceDescription description;
    std::uint64_t bytes = 0;
    for (auto _ : state)
    {
        ZubByteStream stream;
        if (stream.open_file(ZubDescStr(path.c_str(), ZUB_STR_END, ZubEnc::utf8),
                             CZUBFile::access_read | CZUBFile::flag_open_existing |
                                 CZUBFile::flag_share_read)
                .code() >= 1000)
            state.SkipWithError("open failed");
        ZubDescStr text;
        SEncodingProperties detected;
        // Conversion works on the text the first call read, and is skipped if that call failed.
        if (fnReadSideText(stream, *description.loading_encoding, text, detected).code() >= 1000 ||
            fnConvertToMemoryEncoding(description, text, nullptr).code() >= 1000)
            state.SkipWithError("load failed");
        // Measured after conversion, so the rate counts UTF-8 output and not the size of the file
        // on disk.
        bytes = text.get_length();
        benchmark::DoNotOptimize(text.get_data());
    }
    state.counters["utf8_bytes"] = double(bytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void iconv_file(benchmark::State& state, const char* from, const std::string& path)
{
    // Output is discarded, but starting the shell and iconv is part of the time.
    const std::string command = std::string("iconv -f ") + from + " -t UTF-8 " + path + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("iconv failed");
}

void BM_LoadSideUtf16WithSignature(benchmark::State& state)
{
    load_side(state, corpus().utf16);
}
BENCHMARK(BM_LoadSideUtf16WithSignature)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IconvUtf16ToUtf8(benchmark::State& state)
{
    // Plain UTF-16 makes iconv take the byte order from the mark and drop it; UTF-16LE would keep
    // it as a character.
    iconv_file(state, "UTF-16", corpus().utf16);
}
// Real time is needed because iconv runs in a child process, whose work does not show in this
// process's own CPU time.
BENCHMARK(BM_IconvUtf16ToUtf8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LoadSide1252Detected(benchmark::State& state)
{
    load_side(state, corpus().cp1252);
}
BENCHMARK(BM_LoadSide1252Detected)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Iconv1252ToUtf8(benchmark::State& state)
{
    iconv_file(state, "CP1252", corpus().cp1252);
}
BENCHMARK(BM_Iconv1252ToUtf8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace
