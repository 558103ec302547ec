// Replaying the saved work of a text merge: 10,000 resolved conflicts over a default
// inclusive text of 1,000,000 lines, exactly onto unchanged sources and forced with every
// hunk displaced by 5 lines (lines added at the top).
#include "Zub/zublib/text/ZubTextArray.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextSavedWork.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Generates an inclusive text, the shorter merged result, the patch between them and the saved
// state of every conflict, all in one pass over the line numbers. The replay then gives these to
// fnReplayCurrentWork, either with the same inclusive text or with one that starts with five more
// lines. The corpus is built once and is const, so whatever a replay changes has to be a copy.
constexpr std::int32_t line_count = 1000000;
constexpr std::int32_t conflict_count = 10000;
constexpr std::int32_t spacing = line_count / conflict_count; // a conflict every 100 lines
constexpr std::int32_t block = 5;                            // inclusive lines of a conflict

struct SReplayCorpus
{
    ZubTextArray inclusive;
    ZubTextArray displaced;
    ZubUnixDiff::SPatch patch;
    CombStorage<ZubLCSDiff::SConflict> conflicts;
    CombStorage<ZubLCSDiff::SConflict> displaced_conflicts;
    ZPTextConflictStates states;

    SReplayCorpus()
    {
        std::string inclusive_text, result_text;
        inclusive_text.reserve(std::size_t(line_count) * 16);
        result_text.reserve(std::size_t(line_count) * 16);
        CombStorage<ZubLCSDiff::SChange> changes;
        std::int32_t result_line = 0;
        for (std::int32_t line = 0; line < line_count;)
        {
            if (line % spacing == spacing / 2)
            {
                ZubLCSDiff::SChange change;
                change.line0 = result_line;
                change.deleted = 1;
                change.line1 = line;
                change.inserted = block;
                changes.push(change);
                ZubLCSDiff::SConflict conflict;
                conflict.output_start = line;
                conflict.output_count = block;
                conflicts.push(conflict);
                // Five is the number of lines put before the displaced text below, not the block
                // size, although the two are equal. The first conflict moves from 50 to 55.
                conflict.output_start += 5;
                displaced_conflicts.push(conflict);
                STextConflictSavedState state;
                state.set_state(ETextConflictLineLeft);
                // The saved state keeps the positions in the unshifted text for both benchmarks;
                // only the conflict list has a displaced version.
                state.start = result_line;
                state.length = 1;
                state.inclusive_start = line;
                state.inclusive_length = block;
                states.AddTail(state);
                for (std::int32_t k = 0; k < block; ++k)
                    inclusive_text += "side " + std::to_string(line + k) + "\n";
                result_text += "chosen " + std::to_string(line) + "\n";
                line += block;
                ++result_line;
                continue;
            }
            const std::string common = "line " + std::to_string(line) + "\n";
            inclusive_text += common;
            result_text += common;
            ++line;
            ++result_line;
        }
        inclusive.set_text(ZubDescStr(inclusive_text.data(), inclusive_text.size(), ZubEnc::utf8));
        const std::string shifted = "a\nb\nc\nd\ne\n" + inclusive_text;
        displaced.set_text(ZubDescStr(shifted.data(), shifted.size(), ZubEnc::utf8));
        ZubTextArray result;
        result.set_text(ZubDescStr(result_text.data(), result_text.size(), ZubEnc::utf8));
        ZubUnixDiff::SWriterOptions options;
        ZubUnixDiff::prepare_patch(result, inclusive, changes, options, false, patch.items);
    }
};

const SReplayCorpus& corpus()
{
    static const SReplayCorpus instance;
    return instance;
}

void replay(benchmark::State& run, bool forced)
{
    const SReplayCorpus& c = corpus();
    for (auto _ : run)
    {
        // The call works on this list, so each iteration needs its own copy of the saved states;
        // making it is part of the measured time.
        ZPTextConflictStates states = c.states;
        STextRestoredWork restored;
        ZubDescStr report;
        // Text and conflict list must be chosen together, since the conflict positions refer to
        // lines of that text. The patch is the same in both cases.
        const int code = fnReplayCurrentWork(forced ? c.displaced : c.inclusive, 100,
                                             forced ? c.displaced_conflicts : c.conflicts, states,
                                             c.patch, forced, restored, report);
        // A zero code alone is not enough: all 10,000 states must still be there afterwards.
        if (code != 0 || states.Count() != conflict_count)
            run.SkipWithError("replay failed");
        benchmark::DoNotOptimize(restored.outputs.nb_elem());
    }
}

void BM_ReplayExact(benchmark::State& run)
{
    replay(run, false);
}
void BM_ReplayForcedDisplaced(benchmark::State& run)
{
    replay(run, true);
}
} // namespace

BENCHMARK(BM_ReplayExact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayForcedDisplaced)->Unit(benchmark::kMillisecond);
