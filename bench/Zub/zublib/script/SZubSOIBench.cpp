// Member ids from 1 000 000 texts, half canonical indexes and half names (a working set of
// 10 000 names, as the members of a script's objects), and sorting listings of ids.
#include "Zub/zublib/script/SZubSOI.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace
{

// Makes a mixed list: an odd i gives a decimal number below 100 000, an even i gives "member_" and
// a number below 10 000, so long lists repeat their names many times. The seed is fixed and each
// text takes one draw, so a shorter list is the start of a longer one.
std::vector<ZubDescStr> member_texts(int count)
{
    std::mt19937 random(102);
    std::vector<ZubDescStr> texts;
    texts.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const std::string text = i % 2 ? std::to_string(random() % 100000)
                                        : "member_" + std::to_string(random() % 10000);
        texts.emplace_back(text.data(), text.size(), ZubEnc::utf8);
    }
    return texts;
}

void BM_AssignMemberIds(benchmark::State& state)
{
    const std::vector<ZubDescStr> texts = member_texts(1000000);
    for (auto _ : state)
    {
        for (const ZubDescStr& text : texts)
        {
            // A new id for each text, so that its construction and destruction are timed with
            // `assign` and nothing carries over from the previous text.
            SZubSOI id;
            id.assign(text);
            benchmark::DoNotOptimize(id.sequence);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}
BENCHMARK(BM_AssignMemberIds)->Unit(benchmark::kMillisecond);

void BM_SortUniqueMemberIds(benchmark::State& state)
{
    const std::vector<ZubDescStr> texts = member_texts(100000);
    std::vector<SZubSOI> ids(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        ids[i].assign(texts[i]);
    for (auto _ : state)
    {
        // `sort_unique` works on the list itself, so each pass needs a fresh unsorted one; filling
        // it is kept off the clock.
        state.PauseTiming();
        CombStorage<SZubSOI> list;
        for (const SZubSOI& id : ids)
            list.push(id);
        state.ResumeTiming();
        SZubSOI::sort_unique(list);
        benchmark::DoNotOptimize(list.nb_elem());
    }
    // Counts the ids put in, whatever number the list holds after the call.
    state.SetItemsProcessed(state.iterations() * std::int64_t(ids.size()));
}
BENCHMARK(BM_SortUniqueMemberIds)->Unit(benchmark::kMillisecond);

} // namespace
