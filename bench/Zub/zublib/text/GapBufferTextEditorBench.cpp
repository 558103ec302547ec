// Zub::GapBufferTextEditor over a text of 10 MB (one-byte encoding): typing, that is
// 1,000,000 one-character inserts at a cursor that moves a few units between them (the gap
// follows the cursor, so each costs amortised O(1)), and splices at random places (each
// moves the gap across a random part of the text). Sizes are the benchmark arguments.
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>

namespace
{

using EditorPtr = ZubSmartPtr<Zub::GapBufferTextEditor>;
using Range = Zub::TextEditor::Range;

// An editor holding `bytes` pseudo-random letters.
EditorPtr make_editor(std::uint64_t bytes)
{
    std::string text(bytes, '\0');
    std::mt19937 rng(7);
    for (char& c : text)
        c = char('a' + rng() % 26);
    EditorPtr editor(new Zub::GapBufferTextEditor(ZubEnc::raw_bytes));
    editor->set_text(ZubDescStr(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                ZubEnc::raw_bytes));
    return editor;
}

// Arguments: text bytes, number of one-character inserts.
void BM_GapBufferTyping(benchmark::State& state)
{
    const auto bytes = static_cast<std::uint64_t>(state.range(0));
    const auto inserts = static_cast<std::int64_t>(state.range(1));
    const ZubDescStr letter(reinterpret_cast<const std::uint8_t*>("x"), 1, ZubEnc::raw_bytes);
    for (auto _ : state)
    {
        state.PauseTiming();
        EditorPtr editor = make_editor(bytes);
        std::mt19937 rng(11);
        std::uint64_t cursor = bytes / 2;
        state.ResumeTiming();
        for (std::int64_t k = 0; k < inserts; ++k)
        {
            cursor += editor->insert(cursor, letter);
            // A small move now and then, as an editing user does.
            const std::uint32_t move = rng() % 16;
            if (move < 3 && cursor >= move)
                cursor -= move;
            else if (move == 15)
                cursor = std::min<std::uint64_t>(cursor + 5, editor->get_length());
        }
        benchmark::DoNotOptimize(editor->get_length());
    }
    state.SetItemsProcessed(state.iterations() * inserts);
}
BENCHMARK(BM_GapBufferTyping)->Args({10'000'000, 1'000'000})->Unit(benchmark::kMillisecond);

// Arguments: text bytes, number of splices (remove up to 64, insert up to 64 bytes).
void BM_GapBufferRandomSplices(benchmark::State& state)
{
    const auto bytes = static_cast<std::uint64_t>(state.range(0));
    const auto splices = static_cast<std::int64_t>(state.range(1));
    const std::string pool(64, 'z');
    for (auto _ : state)
    {
        state.PauseTiming();
        EditorPtr editor = make_editor(bytes);
        std::mt19937 rng(13);
        state.ResumeTiming();
        for (std::int64_t k = 0; k < splices; ++k)
        {
            const std::uint64_t length = editor->get_length();
            const std::uint64_t start = rng() % (length + 1);
            const std::uint64_t removed = std::min<std::uint64_t>(rng() % 65, length - start);
            const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(pool.data()), rng() % 65,
                                  ZubEnc::raw_bytes);
            editor->splice(Range{start, removed}, text);
        }
        benchmark::DoNotOptimize(editor->get_length());
    }
    state.SetItemsProcessed(state.iterations() * splices);
}
BENCHMARK(BM_GapBufferRandomSplices)
    ->Args({10'000'000, 1'000})
    ->Args({10'000'000, 10'000})
    ->Unit(benchmark::kMillisecond);

} // namespace
