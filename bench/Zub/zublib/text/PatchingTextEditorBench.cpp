// Zub::PatchingTextEditor over a 1 GiB base that is computed, not stored (block factor
// 16,384): 100,000 random splices, then reading blocks at random positions of the edited
// text. Each edit and lookup is a logarithmic descent plus at most two splits, and memory
// follows the edits. Sizes are the benchmark arguments.
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/PatchingTextEditor.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>

namespace
{

using EditorPtr = ZubSmartPtr<Zub::PatchingTextEditor>;
using Range = Zub::TextEditor::Range;

// A text of `length` bytes whose byte at p is a function of p, read in 16,384-byte blocks.
class SyntheticBase : public ZubTextEnumerator
{
public:
    explicit SyntheticBase(std::uint64_t length) : m_length(length) {}

    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override
    {
        read = 0;
        if (position >= m_length)
            return;
        read = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, m_length - position));
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::uint32_t k = 0; k < read; ++k)
            out[k] = static_cast<std::uint8_t>((position + k) * 2654435761u >> 13);
    }
    std::uint32_t get_approximate_block_factor() override { return 16384; }
    std::uint64_t get_length() override { return m_length; }
    EEncoding get_encoding() override { return ZubEnc::raw_bytes; }

private:
    std::uint64_t m_length;
};

// `splices` random edits: remove up to 100 bytes, insert up to 32.
void edit_randomly(Zub::PatchingTextEditor& editor, std::int64_t splices, std::mt19937& rng)
{
    static const std::string pool(32, 'q');
    for (std::int64_t k = 0; k < splices; ++k)
    {
        const std::uint64_t length = editor.get_length();
        const std::uint64_t start = (std::uint64_t(rng()) << 32 | rng()) % (length + 1);
        const std::uint64_t removed = std::min<std::uint64_t>(rng() % 101, length - start);
        const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(pool.data()), rng() % 33,
                              ZubEnc::raw_bytes);
        editor.splice(Range{start, removed}, text);
    }
}

// Arguments: base bytes, number of splices.
void BM_PatchingRandomSplices(benchmark::State& state)
{
    const auto base_length = static_cast<std::uint64_t>(state.range(0));
    const auto splices = static_cast<std::int64_t>(state.range(1));
    for (auto _ : state)
    {
        EditorPtr editor(new Zub::PatchingTextEditor(
            ZubSmartPtr<ZubTextEnumerator>(new SyntheticBase(base_length))));
        std::mt19937 rng(17);
        edit_randomly(*editor, splices, rng);
        benchmark::DoNotOptimize(editor->get_length());
        state.counters["portions"] = editor->get_portions().nb_elem();
    }
    state.SetItemsProcessed(state.iterations() * splices);
}
BENCHMARK(BM_PatchingRandomSplices)->Args({1ll << 30, 100'000})->Unit(benchmark::kMillisecond);

// Arguments: base bytes, number of splices made first (not timed), blocks read per round.
void BM_PatchingBlockReads(benchmark::State& state)
{
    const auto base_length = static_cast<std::uint64_t>(state.range(0));
    EditorPtr editor(new Zub::PatchingTextEditor(
        ZubSmartPtr<ZubTextEnumerator>(new SyntheticBase(base_length))));
    std::mt19937 rng(19);
    edit_randomly(*editor, state.range(1), rng);
    const auto reads = static_cast<std::int64_t>(state.range(2));
    ZubDescStr block;
    std::uint64_t bytes = 0;
    for (auto _ : state)
    {
        for (std::int64_t k = 0; k < reads; ++k)
        {
            const std::uint64_t position =
                (std::uint64_t(rng()) << 32 | rng()) % editor->get_length();
            editor->get_block_at_position(position, block);
            bytes += block.get_byte_length();
        }
    }
    state.SetItemsProcessed(state.iterations() * reads);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PatchingBlockReads)
    ->Args({1ll << 30, 100'000, 100'000})
    ->Unit(benchmark::kMillisecond);

} // namespace
