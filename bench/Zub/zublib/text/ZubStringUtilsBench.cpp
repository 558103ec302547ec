// Natural sorting of 100 000 file names, and interning 1 000 000 identifiers from 8 threads.
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSort.h"
#include "Zub/zublib/text/ZubInternTable.h"
#include "Zub/zublib/text/ZubNaturalCompare.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Names such as "Report 12 part3.txt": words, digit runs and separators mixed.
std::vector<ZubDescStr> file_names(int count)
{
    std::mt19937 rng(2104);
    const char* const words[] = {"report", "Report", "IMG_", "scan", "chapter", "v", "track"};
    std::vector<ZubDescStr> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        std::string name = words[rng() % std::size(words)];
        const int parts = 1 + static_cast<int>(rng() % 3);
        for (int p = 0; p < parts; ++p)
        {
            // Numbers from 0 to 4999 without leading zeros give digit runs of one to four digits,
            // where natural order differs from plain character order: 9 sorts before 10.
            name += std::to_string(rng() % 5000);
            // Indexes the literal itself; the remainder 0 to 3 picks one of its four characters
            // and never the terminator.
            name += " -_."[rng() % 4];
            name += static_cast<char>('a' + rng() % 26);
        }
        name += ".txt";
        names.push_back(u8(name));
    }
    return names;
}

void BM_NaturalSortFileNames(benchmark::State& state)
{
    const std::vector<ZubDescStr> input = file_names(100000);
    const Zub::StringTools::MixedNumbersComparator order(true, 1);
    for (auto _ : state)
    {
        state.PauseTiming();
        // quick_sort works in place, so each round needs a fresh unsorted copy; without it, later
        // rounds would time sorting sorted names. The copy is made while the timer is paused.
        std::vector<ZubDescStr> names = input;
        state.ResumeTiming();
        quick_sort(names.data(), static_cast<int>(names.size()), order, ZubExchanger<ZubDescStr>());
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_NaturalSortFileNames)->Unit(benchmark::kMillisecond);

void BM_InternIdentifiersFrom8Threads(benchmark::State& state)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 125000;
    constexpr int kDistinct = 50000;
    std::vector<ZubDescStr> identifiers;
    // 100003 is prime and larger than kDistinct, so the numbers are all different though out of
    // order: i = 1 gives 7919, i = 13 gives 2944.
    for (int i = 0; i < kDistinct; ++i)
        identifiers.push_back(u8("identifier_" + std::to_string(i * 7919 % 100003)));
    for (auto _ : state)
    {
        // A new table per round, so that each round starts with no identifiers interned.
        ZubInternTable table(ZubEnc::utf8, 10000);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
        {
            // t is captured by value because the loop changes it while earlier threads run; the
            // rest is shared by reference and outlives the threads, which are joined below.
            threads.emplace_back(
                [&, t]
                {
                    // 31 shares no factor with 50000, so every 50000 steps visit each identifier
                    // once, and 125000 steps intern each one two or three times. Threads start 977
                    // entries apart and so overlap on the same identifiers.
                    for (int k = 0; k < kPerThread; ++k)
                        benchmark::DoNotOptimize(
                            table.intern(identifiers[(k * 31 + t * 977) % kDistinct]));
                    ZubError::release_thread_state();
                });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kPerThread);
}
// Wall-clock time is used because the calling thread mostly waits in join, and its own CPU time
// would leave out the work of the eight threads.
BENCHMARK(BM_InternIdentifiersFrom8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
