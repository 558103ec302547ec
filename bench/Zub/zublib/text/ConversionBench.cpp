// Whole-buffer conversion through `convert_all` against glibc iconv on the same 64 MiB
// inputs: UTF-8 to UTF-16LE, UTF-16LE to UTF-8, and Windows-1252 to UTF-8.
#include "Zub/zublib/text/ZubConversionContextFactory.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <iconv.h>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Compares whole-buffer conversion by the library with glibc iconv on identical inputs of nearly
// 64 MiB. A table pairs each conversion's encoding numbers with its iconv names and an input
// function; the benchmark argument selects the row. Inputs are built by repeating a line and kept
// after first use, and output buffers are allocated before timing starts. Both sides count input
// bytes, so their rates compare directly.
constexpr std::size_t kInputSize = 64u << 20;

// Mostly ASCII prose with Latin accents, Greek, Cyrillic, CJK and an emoji per line.
const char kUtf8Line[] =
    "The quick brown fox jumps over the lazy dog; caf\xC3\xA9 na\xC3\xAFve fa\xC3\xA7"
    "ade \xE2\x80\x94 \xCE\xB1\xCE\xB2\xCE\xB3 \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5"
    "\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80 1234567890.\n";

// Western European text in 1252, with the 0x80..0x9F punctuation.
const char kWindows1252Line[] = "Na\xEFve caf\xE9 \x93quoted\x94 \x80 12 \x96 \xC6sir \xDF"
                                "e \x85 the end of the line.\r\n";

// `line` repeated to kInputSize bytes, cut back to a whole line.
Bytes repeat_line(const std::string& line)
{
    Bytes out;
    out.reserve(kInputSize);
    // Adding only whole lines means that no multi-byte character is split at the end, so the
    // result may fall short of kInputSize by less than one line. The line must not be empty, or
    // the loop would never finish.
    while (out.size() + line.size() <= kInputSize)
        out.insert(out.end(), line.begin(), line.end());
    return out;
}

Bytes iconv_whole(const char* from, const char* to, const Bytes& input)
{
    const iconv_t handle = iconv_open(to, from);
    // Four output bytes per input byte is ample for UTF-8 to UTF-16LE, which at most doubles: one
    // ASCII byte becomes two.
    Bytes out(input.size() * 4 + 16);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    std::size_t in_left = input.size();
    char* o = reinterpret_cast<char*>(out.data());
    std::size_t room = out.size();
    // The handle is tested first, so iconv never runs on a failed one. Any failure aborts, since
    // there would be no input to measure.
    if (handle == reinterpret_cast<iconv_t>(-1) ||
        iconv(handle, &in, &in_left, &o, &room) == static_cast<std::size_t>(-1))
        std::abort();
    iconv_close(handle);
    // iconv lowers room by what it writes, so the difference is the converted length.
    out.resize(out.size() - room);
    return out;
}

// UTF-16LE text of kInputSize bytes from the UTF-8 line.
Bytes utf16_input()
{
    // The line is converted once and then repeated, which keeps iconv's work small. The -1 leaves
    // out the literal's terminating zero.
    const Bytes line =
        iconv_whole("UTF-8", "UTF-16LE", Bytes(kUtf8Line, kUtf8Line + sizeof kUtf8Line - 1));
    // Built from iterators because UTF-16LE text has zero bytes, one in every ASCII character, and
    // a C string would end at the first.
    return repeat_line(std::string(line.begin(), line.end()));
}

// The numbers select the library's conversion and the names select iconv's, so both must describe
// the same pair. The names also form the printed label.
struct Case
{
    EEncoding source;
    EEncoding target;
    const char* source_name;
    const char* target_name;
    // A function rather than a buffer, so an input is built only when a benchmark that uses it
    // runs.
    const Bytes& (*input)();
};

const Bytes& utf8_text()
{
    static const Bytes text = repeat_line(kUtf8Line);
    return text;
}
const Bytes& utf16_text()
{
    static const Bytes text = utf16_input();
    return text;
}
const Bytes& windows_1252_text()
{
    static const Bytes text = repeat_line(kWindows1252Line);
    return text;
}

const Case kCases[] = {
    {65001, 65563, "UTF-8", "UTF-16LE", &utf8_text},
    {65563, 65001, "UTF-16LE", "UTF-8", &utf16_text},
    {1252, 65001, "CP1252", "UTF-8", &windows_1252_text},
};

void BM_ConvertAll(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    const Bytes& input = c.input();
    const ZubSmartPtr<ZubMbcsConversionCtxt> context =
        get_conversion_context(c.source, c.target, true, 0);
    std::size_t needed = 0;
    // The exact output size is asked for once, outside the timing; a nonzero result counts as
    // failure.
    if (!context || context->get_converted_size(input.data(), input.size(), needed) != 0)
    {
        state.SkipWithError("no conversion");
        return;
    }
    Bytes output(needed);
    for (auto _ : state)
    {
        // Set anew on each pass, so that every call is offered the full buffer.
        std::size_t size = output.size();
        std::size_t approximations = 0;
        benchmark::DoNotOptimize(
            context->convert_all(input.data(), input.size(), output.data(), size, approximations));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.SetLabel(std::string(c.source_name) + " -> " + c.target_name);
}

void BM_GlibcIconv(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    const Bytes& input = c.input();
    const iconv_t handle = iconv_open(c.target_name, c.source_name);
    if (handle == reinterpret_cast<iconv_t>(-1))
    {
        state.SkipWithError("iconv_open failed");
        return;
    }
    // No case can outgrow this: UTF-8 to UTF-16LE at most doubles, UTF-16LE to UTF-8 grows by at
    // most half, and a 1252 byte becomes at most 3 bytes. One iconv call can therefore take the
    // whole input.
    Bytes output(input.size() * 4);
    for (auto _ : state)
    {
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
        std::size_t in_left = input.size();
        char* out = reinterpret_cast<char*>(output.data());
        std::size_t room = output.size();
        benchmark::DoNotOptimize(iconv(handle, &in, &in_left, &out, &room));
        // A null input asks iconv to write out any pending state, which completes the conversion,
        // so it belongs in the timed part.
        benchmark::DoNotOptimize(iconv(handle, nullptr, nullptr, &out, &room));
        benchmark::ClobberMemory();
    }
    iconv_close(handle);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.SetLabel(std::string(c.source_name) + " -> " + c.target_name);
}

// Arguments index kCases; each case runs ours then glibc's, so they print side by side.
BENCHMARK(BM_ConvertAll)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlibcIconv)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertAll)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlibcIconv)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertAll)->Arg(2)->Unit(benchmark::kMillisecond);
// A new row in kCases runs only once it has its own pair of registrations here.
BENCHMARK(BM_GlibcIconv)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
