// Aligning three files of n lines (an association of 8 lines in every 10 for each of the
// couples 0-1 and 0-2, the gaps of different lengths) and building the compensated
// mapping, then reading every role's position at every visual row. Run at 10^5 and 10^6
// lines: both grow linearly.
#include "Zub/zublib/sequence/AlignmentMapping.h"
#include "Zub/zublib/sequence/AssociationListConstOverObjArray.h"

#include <benchmark/benchmark.h>
#include <deque>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;

// Builds the alignment of three files from two synthetic association lists, timing first the
// construction and then the lookups. blocks() generates the ranges of one couple, Ranges offers
// them through the array interface the association lists take, and Roles answers for file order
// and displayed lines. Both couples must be applied to the CommonItemsArray before the mapping is
// built from it. The lists and the mapping receive pointers or references, so the Ranges and Roles
// objects are declared first and outlive them.
class Ranges : public IObjArrayConst<Range2, unsigned long>
{
public:
    std::vector<Range2> ranges;
    Range2 operator[](unsigned long i) const override { return ranges[i]; }
    uint32_t nb_elem() const override { return uint32_t(ranges.size()); }
};

// Blocks of 8 common lines; before each, `gap_a` lines of the first file and `gap_b`
// of the second that are not associated.
Ranges blocks(ULL lines, ULL gap_a, ULL gap_b)
{
    Ranges out;
    for (ULL a = gap_a, b = gap_b; a + 8 <= lines; a += 8 + gap_a, b += 8 + gap_b)
        out.ranges.emplace_back(a, b, a + 8, b + 8);
    return out;
}

class Roles : public IAlignmentRoles
{
public:
    explicit Roles(ULL lines)
    {
        // The extra quarter leaves room for positions beyond lines: 100000 lines with gaps 2 and 3
        // make 10000 blocks, and the last one ends at 110000 on the second side, within 125000.
        for (int r = 0; r < 3; ++r)
            displayed.emplace_back(nullptr, Range2(0, 0, lines + lines / 4, lines + lines / 4));
    }
    // Roles and files share the same numbers here, which is why displayed can be indexed directly
    // by role.
    uint32_t alignment_role_of(unsigned file) override { return file; }
    // Puts the requested file first and the others after it in ascending order: file 1 gives 1, 0,
    // 2. The returned pointer leads to the member array, so the next call overwrites the previous
    // answer.
    uint32_t alignment_best_order(unsigned file, const unsigned*& files) override
    {
        order[0] = file;
        for (unsigned f = 0, i = 1; f < 3; ++f)
            if (f != file)
                order[i++] = f;
        files = order;
        return 3;
    }
    const Zub::PositionalMapping<ULL>& alignment_displayed_lines(uint32_t role) override
    {
        return displayed[role];
    }

    unsigned order[3] = {};
    // References to these elements are handed out, and a deque keeps its elements in place when it
    // grows at the end.
    std::deque<Zub::AssociationListConstOverObjArray<ULL>> displayed;
};

void BM_AlignThreeFiles(benchmark::State& state)
{
    const ULL lines = ULL(state.range(0));
    const Ranges first = blocks(lines, 2, 1);
    const Ranges second = blocks(lines, 2, 3);
    Roles roles(lines);
    for (auto _ : state)
    {
        // The array, both lists and the mapping are created anew in each iteration, so their
        // construction is part of the measured time.
        CommonItemsArray aligned(3);
        Zub::AssociationListConstOverObjArray<ULL> list01(&first, Range2(0, 0, lines, lines));
        aligned.apply_associations(0, 1, list01, Range2(0, 0, lines, lines));
        Zub::AssociationListConstOverObjArray<ULL> list02(&second, Range2(0, 0, lines, lines));
        aligned.apply_associations(0, 2, list02, Range2(0, 0, lines, lines));
        AlignmentMapping alignment(roles);
        alignment.build(aligned);
        benchmark::DoNotOptimize(alignment.visual_length());
        state.counters["rows"] = double(aligned.row_count());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(lines));
}
BENCHMARK(BM_AlignThreeFiles)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PositionsAtEveryVisualRow(benchmark::State& state)
{
    const ULL lines = ULL(state.range(0));
    const Ranges first = blocks(lines, 2, 1);
    const Ranges second = blocks(lines, 2, 3);
    CommonItemsArray aligned(3);
    Zub::AssociationListConstOverObjArray<ULL> list01(&first, Range2(0, 0, lines, lines));
    aligned.apply_associations(0, 1, list01, Range2(0, 0, lines, lines));
    Zub::AssociationListConstOverObjArray<ULL> list02(&second, Range2(0, 0, lines, lines));
    aligned.apply_associations(0, 2, list02, Range2(0, 0, lines, lines));
    Roles roles(lines);
    AlignmentMapping alignment(roles);
    alignment.build(aligned);
    const ULL rows = alignment.visual_length();
    for (auto _ : state)
    {
        ULL sum = 0;
        // The empty range v..v asks about a single position. Summing entry 1 gives the loop a
        // result that depends on each lookup.
        for (ULL v = 0; v < rows; ++v)
            sum += alignment.file_positions_at_visual(Zub::SRange1<ULL>(v, v))[1];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rows));
}
BENCHMARK(BM_PositionsAtEveryVisualRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
