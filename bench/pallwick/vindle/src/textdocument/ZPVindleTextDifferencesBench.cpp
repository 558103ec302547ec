// compute_differences plus get_comparison_summary of a text document over 1,000,000-line
// texts: a two-way comparison with 1 % scattered one-line edits, lines only and with the word
// level, and a three-way merge whose sides edit different lines (a conflict every 1,000
// edits). The texts are in memory; each iteration computes afresh.
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{
// Measures comparing large texts that are already in memory, so neither file access nor decoding
// is part of the result. The corpus is generated once, make_document() places its three texts
// directly in a document's state, and run() repeats the comparison on that one document. Before
// each repetition run() discards the previous result but keeps the loaded texts. The benchmarks
// differ only in the document's mode and in whether words are compared inside changed lines.
constexpr int line_count = 1000000;

ZubDescStr utf8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Only the tag word varies between versions of a line, so an edit changes one word and keeps the
// line number.
std::string line(int i, const char* tag)
{
    return std::string(tag) + " line " + std::to_string(i) + " of the generated text\n";
}

// The base text and copies with every 100th line (from `offset`) edited.
struct SCorpus
{
    std::string base, left, right;

    SCorpus()
    {
        // The fixed seed gives the same edits, and so comparable timings, in every run.
        std::mt19937 random(89);
        for (int i = 0; i < line_count; ++i)
        {
            const std::string same = line(i, "same");
            base += same;
            const bool left_edit = i % 100 == 7 + int(random() % 3);
            const bool right_edit = i % 100 == 57 || (i % 100000 == 7 + 3);
            left += left_edit ? line(i, "left") : same;
            right += right_edit ? line(i, "right") : same;
        }
    }
};

const SCorpus& corpus()
{
    // Lives until the program exits, longer than the documents run() fills from it.
    static const SCorpus instance;
    return instance;
}

ZubSmartPtr<ZPVindleTextDocument> make_document(std::int32_t gui, bool words)
{
    ZPVindleTextDocumentType::instance();
    ZubSmartPtr<SZPVindleAllDocumentsOptions> set(new SZPVindleAllDocumentsOptions());
    ZPVDTextDiffOptions* options = fnGetTextDiffOptions(*set);
    options->comparison.word_level = words;
    // Switched off in all cases, so words are the finest level measured.
    options->comparison.char_level = false;
    ZPVindleDocument::SOptions description(gui);
    // Indexed by role, in the same order as side_texts below: left, right, ancestor. The names
    // only label the sources, as the contents come from the corpus.
    const char* names[] = {"/bench/left.txt", "/bench/right.txt", "/bench/ancestor.txt"};
    for (int role = 0; role < 3; ++role)
        description.get_source_w(role).url = new IZPFileSystemDCUrl(utf8(names[role]));
    ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
    (void)document->initialize_document(nullptr, description, nullptr, set.pointer(),
                                        SMergeDocumentActivity(0, 9, false), false, false,
                                        nullptr);
    // Done after initialization. The texts and the loaded flags are set together, so the
    // comparison finds its sides ready and does not have to open the names above.
    STextDocState& state = document->get_state_w();
    state.side_texts[0] = utf8(corpus().left);
    state.side_texts[1] = utf8(corpus().right);
    state.side_texts[2] = utf8(corpus().base);
    for (int role = 0; role < 3; ++role)
        state.side_loaded[role] = true;
    state.loaded = true;
    return document;
}

void run(benchmark::State& state, std::int32_t gui, bool words)
{
    const ZubSmartPtr<ZPVindleTextDocument> document = make_document(gui, words);
    NQNoUserInterface ui;
    for (auto _ : state)
    {
        // Without these two resets, later iterations could return the first one's result instead
        // of comparing again.
        document->get_state_w().computed = false;
        document->get_state_w().engine.clear();
        ZubDataSet summary;
        if (document->get_comparison_summary(summary, &ui).code() >= 1000)
            state.SkipWithError("comparison failed");
        benchmark::DoNotOptimize(summary);
    }
    // The ancestor's size is left out even for the three-way run, so all three rates have the same
    // base.
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(corpus().left.size() + corpus().right.size()));
}

void BM_TwoWayLines(benchmark::State& state)
{
    run(state, gui_type_diff2, false);
}
void BM_TwoWayWords(benchmark::State& state)
{
    run(state, gui_type_diff2, true);
}
void BM_ThreeWayLines(benchmark::State& state)
{
    run(state, gui_type_merge3, false);
}
} // namespace

BENCHMARK(BM_TwoWayLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoWayWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeWayLines)->Unit(benchmark::kMillisecond);
