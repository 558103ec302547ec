// Benchmarks of ZubDescStr comparison, search and hashing: compare and find over 1 MiB
// UTF-8 texts in mode 0 (byte path) and mode 1 (code-point path with folding), and the key
// hash of 10^5 short keys.
#include "Zub/zublib/core/ZubDescStr.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr std::size_t kTextBytes = 1 << 20;

// About 1 MiB of UTF-8 prose-like text: ASCII words with an accented letter now and then.
const std::string& lower_text()
{
    static const std::string text = []
    {
        std::mt19937 random(11);
        std::string out;
        out.reserve(kTextBytes + 16);
        while (out.size() < kTextBytes)
        {
            const int length = 2 + static_cast<int>(random() % 8);
            for (int i = 0; i < length; ++i)
            {
                if (random() % 40 == 0)
                    out += "\xC3\xA9"; // e acute
                else
                    out += static_cast<char>('a' + random() % 26);
            }
            out += ' ';
        }
        return out;
    }();
    return text;
}

// The same text with every ASCII letter upper-cased: each character differs in mode 0 and
// needs folding in mode 1.
const std::string& upper_text()
{
    static const std::string text = []
    {
        std::string out = lower_text();
        for (char& c : out)
        {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }();
    return text;
}

ZubDescStr utf8(const std::string& bytes)
{
    ZubDescStr s;
    s.set_static(bytes.data(), bytes.size(), ZubEnc::utf8);
    return s;
}

void BM_CompareMode0(benchmark::State& state)
{
    // Equal but for the last byte: the whole text is compared.
    std::string other = lower_text();
    other.back() = '!';
    const ZubDescStr a = utf8(lower_text());
    const ZubDescStr b = utf8(other);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b, 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lower_text().size()));
}
BENCHMARK(BM_CompareMode0);

void BM_CompareMode1(benchmark::State& state)
{
    const ZubDescStr a = utf8(lower_text());
    const ZubDescStr b = utf8(upper_text());
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b, 1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lower_text().size()));
}
BENCHMARK(BM_CompareMode1);

// About 24 bytes of whole characters from the last part of the text, starting at a word:
// the search crosses the whole text before it finds them.
ZubDescStr needle_of(const std::string& text)
{
    const std::size_t start = text.rfind(' ', text.size() - 40) + 1;
    std::size_t length = 24;
    while ((static_cast<unsigned char>(text[start + length]) & 0xC0) == 0x80)
        --length;
    return ZubDescStr(text.data() + start, length, ZubEnc::utf8);
}

void BM_FindMode0(benchmark::State& state)
{
    const ZubDescStr text = utf8(lower_text());
    const ZubDescStr needle = needle_of(lower_text());
    std::uint64_t position = 0;
    if (!text.find(needle, position, 0))
        state.SkipWithError("needle not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.find(needle, position, 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lower_text().size()));
}
BENCHMARK(BM_FindMode0);

void BM_FindMode1(benchmark::State& state)
{
    const ZubDescStr text = utf8(lower_text());
    const ZubDescStr needle = needle_of(upper_text());
    std::uint64_t position = 0;
    if (!text.find(needle, position, 1))
        state.SkipWithError("needle not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.find(needle, position, 1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lower_text().size()));
}
BENCHMARK(BM_FindMode1);

void BM_Hash(benchmark::State& state)
{
    constexpr int kKeys = 100000;
    std::mt19937 random(5);
    std::vector<std::string> bytes(kKeys);
    for (std::string& key : bytes)
    {
        key.resize(8 + random() % 25);
        for (char& c : key)
            c = static_cast<char>('!' + random() % 90);
    }
    std::vector<ZubDescStr> keys;
    keys.reserve(kKeys);
    for (const std::string& key : bytes)
        keys.push_back(utf8(key));
    for (auto _ : state)
    {
        std::uint32_t sum = 0;
        for (const ZubDescStr& key : keys)
            sum += key.hash();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_Hash);
} // namespace
