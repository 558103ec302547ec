// The two binary comparison algorithms as the binary options choose them (the block
// matcher at the options' defaults and at distance 1048576, the positional match), over
// byte file pairs that make-binary-pairs.py writes once from a fixed seed: equal, one byte
// changed at the end, 1 KiB inserted in the middle; reporting bytes per second and changes.
// The files are VINDLE_BENCH_BINARY_BYTES bytes each (default 1 GiB, three files) under
// $TMPDIR/vindle-binary-pairs-<size>, kept for later runs.
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "tests/support/PositionalComparison.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

std::string pairs_folder()
{
    static const std::string folder = []
    {
        const char* size = std::getenv("VINDLE_BENCH_BINARY_BYTES");
        const std::string bytes = size ? size : std::to_string(1ull << 30);
        const char* tmp = std::getenv("TMPDIR");
        const std::string made = std::string(tmp ? tmp : "/tmp") + "/vindle-binary-pairs-" + bytes;
        const std::string script = std::string(VINDLE_SOURCE_DIR) +
                                   "/bench/pallwick/vindle/src/config/make-binary-pairs.py";
        if (std::system(("test -s '" + made + "/inserted.bin' || /usr/bin/python3 '" + script +
                         "' '" + made + "' " + bytes)
                            .c_str()) != 0)
            return std::string();
        return made;
    }();
    return folder;
}

void BM_BinaryAlgorithm(benchmark::State& state)
{
    const char* seconds[] = {"a.bin", "last-byte.bin", "inserted.bin"};
    const char* names[] = {"equal", "last byte", "1 KiB inserted"};
    const std::string folder = pairs_folder();
    if (folder.empty())
    {
        state.SkipWithError("the byte files could not be written");
        return;
    }
    ZPVDBinaryDiffOptions options;
    if (state.range(1) == 1)
        options.comparison.max_resync_distance = 1048576;
    options.comparison.resync_after_change = state.range(1) != 2;
    const std::string first = folder + "/a.bin", second = folder + "/" + seconds[state.range(0)];
    size_t changes = 0;
    unsigned long long bytes = 0;
    for (auto _ : state)
    {
        vindle_test::FileText a(first.c_str()), b(second.c_str());
        if (!a.text || !b.text)
        {
            state.SkipWithError("the byte files could not be read");
            return;
        }
        using namespace Zub::Differentiation::Seq;
        vindle_test::PositionalRun run(
            ZubSmartPtr<Input>(vindle_test::filtered_input(a.text).pointer()),
            ZubSmartPtr<Input>(vindle_test::filtered_input(b.text).pointer()),
            vindle_test::PositionalRun::Range(0, 0, a.length, b.length));
        ZubSmartPtr<IndirectMatchSpace> space;
        const ZubSmartPtr<DiffAlgorithm> algorithm = options.get_differentiation_algorithm(space);
        run.set_match_space(space);
        if (run.run(*algorithm).code() != 0)
            state.SkipWithError("comparison failed");
        std::vector<vindle_test::PositionalRun::Range> collected;
        run.collect(collected);
        changes = collected.size();
        bytes = a.length + b.length;
    }
    state.SetLabel(std::string(names[state.range(0)]) +
                   (state.range(1) == 2 ? ", positional"
                                        : state.range(1) == 1 ? ", block matcher 1048576"
                                                              : ", block matcher defaults"));
    state.counters["changes"] = double(changes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_BinaryAlgorithm)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
