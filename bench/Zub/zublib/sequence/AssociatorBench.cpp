// The best non-crossing chain of 200,000 random overlapping and crossing associations,
// and the associator's alignment of three files of 10^6 lines (couples 0-1 and 0-2,
// one changed line in a hundred at random places), with every file shown one for one
// and with file 0 folding ten lines in every hundred.
#include "Zub/zublib/sequence/Associator.h"
#include "Zub/zublib/sequence/BestSelection.h"
#include "Zub/zublib/sequence/TAssociationListT.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using Zub::Differentiation::SCouple;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using List = TAssociationListT<ULL>;

// Times the choice of a best chain among random ranges, and the full computation of an Associator.
// For the latter, Orderer names the couples and Provider hands back lists prepared in advance, so
// finding the differences takes no part in the measured time. Files, provider and line properties
// are set once before the loop. Each iteration then calls invalidate() before ensure_computed(),
// so that the earlier result is not simply kept.
void BM_BestSelection(benchmark::State& state)
{
    std::mt19937_64 random(155);
    const unsigned n = unsigned(state.range(0));
    // Both starts are drawn independently, which makes ranges cross. With n = 200000, starts
    // spread over 0..4000000 and lengths average about 200, so around ten ranges overlap at a
    // typical position.
    std::uniform_int_distribution<ULL> start(0, 20ull * n), length(1, 400);
    ZubSmartPtr<List> list(new List());
    for (unsigned i = 0; i < n; ++i)
    {
        const ULL s0 = start(random), s1 = start(random), l = length(random);
        list->push(Range2(s0, s1, s0 + l, s1 + l));
    }
    for (auto _ : state)
    {
        FixedStorageS<unsigned long> out;
        compute_best_selection(*list, out);
        benchmark::DoNotOptimize(out.nb_elem());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BestSelection)->Arg(200000)->Unit(benchmark::kMillisecond);

// The unchanged groups of `lines` lines where about one line in a hundred differs.
ZubSmartPtr<List> scattered_edits(ULL lines, std::mt19937_64& random)
{
    ZubSmartPtr<List> list(new List());
    std::uniform_int_distribution<ULL> gap(1, 199);
    ULL at = 0;
    while (at < lines)
    {
        const ULL end = std::min(lines, at + gap(random));
        list->push(Range2(at, at, end, end));
        at = end + 1;
    }
    return list;
}

struct Orderer : Associator::CouplesOrderer
{
    // The answer is the same whatever files are passed in. Couple 1-2 is left out, so files 1 and
    // 2 are related only through file 0.
    void get_couples_order(int, const int*, int, FixedStorage<SCouple>& out) override
    {
        out.allocate(2);
        out[0] = SCouple(0, 1);
        out[1] = SCouple(0, 2);
    }
};

struct Provider : Associator::AssociationsProvider
{
    ULL lines;
    // One list per couple, in the order Orderer gives them: entry 0 for 0-1, entry 1 for 0-2.
    Associator::ListPtr couples[2];

    void ap_compute_associations(unsigned, const unsigned*, uint32_t nb_files, const SCouple*,
                                 uint32_t nb_couples, const Associator::Positions&,
                                 Associator::AssociationsRangeLimiter&, int,
                                 FixedStorage<Associator::ListPtr>& out,
                                 FixedStorage<Associator::ListPtr>&,
                                 Zub::SRangeDyn<ULL>& associated) override
    {
        (void)associated.allocate(nb_files);
        // Reports the whole of each file as covered, whatever positions were asked for.
        for (uint32_t r = 0; r < nb_files; ++r)
            (void)associated.set_range(r, Zub::SRange1<ULL>(0, lines));
        // Lists are matched to couples by index alone, so this relies on Orderer's order and on at
        // most two couples being requested.
        out.allocate(nb_couples);
        for (uint32_t k = 0; k < nb_couples; ++k)
            out[k] = couples[k];
    }
    ULL ap_get_file_length(unsigned) override { return lines; }
};

void BM_AssociatorEnsureComputed(benchmark::State& state)
{
    const ULL lines = ULL(state.range(0));
    const bool folded = state.range(1) != 0;
    std::mt19937_64 random(7);
    Orderer orderer;
    Provider provider;
    provider.lines = lines;
    for (auto& couple : provider.couples)
        couple = Associator::ListPtr(scattered_edits(lines, random).pointer());
    ZubSmartPtr<List> folds(new List());
    // In each hundred lines, 90 are shown one for one and the other ten take a single displayed
    // line, hence the step of 91: 0..90 maps to 0..90, then 100..190 to 91..181.
    for (ULL at = 0, shown = 0; at < lines; at += 100, shown += 91)
        folds->push(Range2(at, shown, std::min(lines, at + 90), shown + std::min<ULL>(90, lines - at)));
    // A list maps only up to its last boundary: an empty association closes it.
    folds->push(Range2(lines, lines / 100 * 91, lines, lines / 100 * 91));
    // 1000000 lines give 10000 * 91 = 910000 displayed ones. The integer division makes this total
    // exact for multiples of 100.
    folds->set_applicability_range(Range2(0, 0, lines, lines / 100 * 91));
    Zub::Text::LinesProperties shown{folds.pointer()};
    const Zub::Text::LinesProperties* properties[] = {folded ? &shown : nullptr, nullptr, nullptr};

    Associator associator;
    const unsigned files[] = {0, 1, 2};
    associator.set_files(files, 3, &orderer);
    associator.set_associations_provider(&provider);
    associator.set_lines_properties(properties);
    for (auto _ : state)
    {
        associator.invalidate();
        associator.ensure_computed();
        benchmark::DoNotOptimize(associator.visual_length());
    }
    state.SetItemsProcessed(state.iterations() * 3 * lines);
}
BENCHMARK(BM_AssociatorEnsureComputed)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
