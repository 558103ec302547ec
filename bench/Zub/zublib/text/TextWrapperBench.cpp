// Zub::Text::TextWrapper over the folded text of a gap-buffer editor: one-character edits
// (an insertion, then its removal) in the middle of texts of 5 MB and 50 MB made of
// 50-unit lines, with a fold every 1000 lines and one wrapping (the line breaker with its
// restart states, recomputed at once). The time per edit must not grow with the text: the
// two sizes should report about the same time per item.
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/diff/ZubTextBreakingLineAlgorithm.h"
#include "Zub/zublib/diff/ZubTextBreakingLineBreakingRestartStatesProvider.h"
#include "Zub/zublib/text/FoldedPositions.h"
#include "Zub/zublib/text/FoldedTextEnumerator.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "Zub/zublib/text/TextWrapper.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace
{

constexpr std::uint64_t k_line = 50;

// Argument: text bytes (rounded down to whole lines).
void BM_TextWrapperOneCharacterEdit(benchmark::State& state)
{
    const std::uint64_t lines = static_cast<std::uint64_t>(state.range(0)) / k_line;
    std::string text;
    text.reserve(lines * k_line);
    std::string line(k_line - 1, 'a');
    line += '\n';
    for (std::uint64_t i = 0; i < lines; ++i)
        text += line;

    ZubSmartPtr<Zub::GapBufferTextEditor> editor(new Zub::GapBufferTextEditor(ZubEnc::utf8));
    editor->set_text(
        ZubDescStr(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), ZubEnc::utf8));
    text.clear();

    Zub::Text::FoldedPositions folds;
    folds.set_text_editor(editor.pointer());
    folds.set_full_length(editor->get_length());
    // Folds of 10 lines every 1000 lines, with empty placeholders (no provider).
    for (std::uint64_t l = 500; l + 10 < lines; l += 1000)
        folds.add_fold(Zub::SRange1<unsigned long long>(l * k_line, (l + 10) * k_line), 0, 0);
    ZubSmartPtr<ZubTextEnumerator> folded(new Zub::Text::FoldedTextEnumerator(
        ZubSmartPtr<ZubTextEnumerator>(editor.pointer()), &folds, 1));

    Zub::Text::TextWrapper wrapper;
    wrapper.set_wrapping_count(1);
    wrapper.set_valid_count(1);
    wrapper.set_exclusion_ranges(&folds.get_placeholder_ranges());
    wrapper.set_wrapped_text(folded);
    wrapper.set_wrapping_algorithm(
        0, ZubSmartPtr<ZubTextBreaking::Algorithm>(new ZubTextBreaking::LineAlgorithm()),
        ZubSmartPtr<Zub::IOnDemandStreamRestartStates>(
            new ZubTextBreaking::LineBreakingRestartStatesProvider(folded)));
    folds.set_change_listener(&wrapper, 0);

    // In the middle of a line, away from the folds.
    const std::uint64_t at = (lines / 2 + 250) * k_line + 20;
    const ZubDescStr letter(reinterpret_cast<const std::uint8_t*>("x"), 1, ZubEnc::utf8);
    for (auto _ : state)
    {
        editor->insert(at, letter);
        editor->remove({at, 1});
    }
    benchmark::DoNotOptimize(wrapper.get_line_ends(0).nb_elem());
    folds.set_change_listener(nullptr, 0);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TextWrapperOneCharacterEdit)
    ->Arg(5'000'000)
    ->Arg(50'000'000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
