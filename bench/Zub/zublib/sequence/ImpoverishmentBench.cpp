// The lowest layer of a compared side: preparing the impoverished input of a 100 MB source
// with 10,000 removed stretches (the store is built from excerpts, nothing copied), reading
// its reduced text block by block (one binary search per block, counted), reading
// 1,000,000 store changes through a locked list in order (the hint: no search) and at
// random, and cutting a subset of 1,000,000 ranges down to random ranges (two binary
// searches, the list shared).
#include "Zub/zublib/sequence/TextImpoverishmentSeqInput.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/Zub/zublib/sequence/SeqInputTestSupport.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using ull = unsigned long long;
using Store = CombinedChangesListAndTextStore;

// A source of `length` letters and `stretches` removals spread over it (at least 4
// positions apart).
struct SSide
{
    SSide(size_t length, ull stretches)
    {
        std::string bytes(length, 'a');
        std::mt19937_64 rng(7);
        for (char& c : bytes)
            c = char('a' + rng() % 26);
        text.set(new ZubDescStrTextEnumerator(ZubDescStr(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ZubEnc::raw_bytes)));
        std::vector<SChange> changes;
        ull removed = 0;
        const ull gap = length / stretches; // each stretch within the first half of its gap
        for (ull k = 0; k < stretches; ++k)
        {
            const ull start = k * gap + rng() % (gap / 2);
            const ull end = start + 1 + rng() % (gap / 2 - 1);
            changes.emplace_back(start, start - removed, end, start - removed);
            removed += end - start;
        }
        base.set(
            new vindle_test::ListSpace(changes, Zub::SRange2<ull>(0, 0, length, length - removed)));
    }

    ZubSmartPtr<TextImpoverishmentSeqInput> prepared() const
    {
        ZubSmartPtr<TextImpoverishmentSeqInput> input(new TextImpoverishmentSeqInput());
        input->set_source(text, base);
        input->set_provided_inputs({STextImpoverishment()}, {});
        if (input->prepare(Zub::SRange1<ull>(0, text->get_length()), nullptr).code() != 0)
            return {};
        return input;
    }

    ZubSmartPtr<ZubTextEnumerator> text;
    ZubSmartPtr<ICoordinateSpace> base;
};

const SSide& hundred_megabytes()
{
    static const SSide side(100u << 20, 10000);
    return side;
}

void BM_PrepareImpoverishedInput(benchmark::State& state)
{
    const SSide& side = hundred_megabytes();
    for (auto _ : state)
        if (!side.prepared())
            state.SkipWithError("preparation failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(side.text->get_length()));
}
BENCHMARK(BM_PrepareImpoverishedInput)->Unit(benchmark::kMillisecond);

void BM_ReadReducedTextByBlocks(benchmark::State& state)
{
    const ZubSmartPtr<TextImpoverishmentSeqInput> input = hundred_megabytes().prepared();
    Store& store = input->store();
    uint64_t blocks = 0, checksum = 0;
    const uint64_t searches = store.block_searches();
    for (auto _ : state)
    {
        for (ull p = 0; p < store.get_length(); ++blocks)
        {
            ZubDescStr block;
            uint32_t offset = 0;
            store.get_block_containing_position(p, block, offset);
            checksum += block.get_data()[offset];
            p += block.get_length() - offset;
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.counters["blocks"] = double(blocks) / double(state.iterations());
    state.counters["searches_per_block"] =
        double(store.block_searches() - searches) / double(blocks);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(store.get_length()));
}
BENCHMARK(BM_ReadReducedTextByBlocks)->Unit(benchmark::kMillisecond);

// range(0): 0 in order, 1 at random.
void BM_ReadStoreChanges(benchmark::State& state)
{
    static const SSide side(64u << 20, 1000000);
    const ZubSmartPtr<TextImpoverishmentSeqInput> input = side.prepared();
    Store::ChangeSelectionList list(ZubSmartPtr<Store>(&input->store()), true);
    const uint32_t n = list.nb_elem();
    std::vector<uint32_t> order(n);
    std::mt19937 rng(3);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = state.range(0) ? uint32_t(rng() % n) : i;
    ull sum = 0;
    for (auto _ : state)
        for (uint32_t i : order)
            sum += list[i].start[1];
    benchmark::DoNotOptimize(sum);
    state.counters["searches_per_read"] =
        double(list.binary_searches()) / (double(state.iterations()) * double(n));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.SetLabel(state.range(0) ? "random" : "in order");
}
BENCHMARK(BM_ReadStoreChanges)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CutSubset(benchmark::State& state)
{
    TextSubset::Ranges ranges;
    for (ull k = 0; k < 1000000; ++k)
        ranges.push(Zub::SRange1<ull>(10 * k, 10 * k + 5));
    TextSubset subset;
    subset.set_ranges(ranges);
    std::mt19937_64 rng(5);
    std::vector<Zub::SRange1<ull>> cuts;
    for (int i = 0; i < 4096; ++i)
    {
        const ull start = rng() % 10000000;
        cuts.emplace_back(start, start + rng() % 100000);
    }
    size_t i = 0;
    uint64_t kept = 0;
    for (auto _ : state)
    {
        TextSubset cut;
        cut.intersect(subset, cuts[i++ % cuts.size()]);
        kept += cut.nb_elem();
    }
    benchmark::DoNotOptimize(kept);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CutSubset);

} // namespace
