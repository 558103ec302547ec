// The equal-run count every match algorithm measures its runs with: a 32 MiB run of
// equal UTF-8 text (one multi-byte character in eight) counted forward and backward in
// code units, block against block, next to the same run counted in code points.
#include "Zub/zublib/sequence/SeqInput.h"
#include "Zub/zublib/sequence/ShiftedCoordinateSpace.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/support/ZubTestText.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{

using namespace Zub::Differentiation::Seq;
using Context = ZubTextEnumerator::IterationContext;

// Measures how fast the common run of two identical, separately built texts is counted. BenchInput
// supplies just what its base asks for, a unit size of 1 and empty pointers; the text reaches the
// inherited counting functions through the two contexts. Those contexts are created anew in each
// iteration, so no state in them carries over to the next.
class BenchInput final : public Zub::AlgorithmSpecificInfoRefCount<Input>
{
public:
    ZubSmartPtr<ZubTextEnumerator> get_enumerator() override { return {}; }
    uint32_t get_item_size() override { return 1; }
    ZubSmartPtr<ICoordinateSpace> get_coordinate_space() override { return {}; }
};

ZubSmartPtr<ZubTextEnumerator> run_text()
{
    std::string text;
    // The piece is 9 bytes long but 8 characters, one of them taking two bytes. The loop ends at
    // 33554439 bytes, the first multiple of 9 that reaches 32 MiB.
    while (text.size() < (32u << 20))
        text += "abcdef\xC3\xA9 ";
    return ZubSmartPtr<ZubTextEnumerator>(new ZubDescStrTextEnumerator(vindle_test::utf8(text)));
}

void BM_CountEqualUnits(benchmark::State& state)
{
    auto a = run_text();
    auto b = run_text();
    const bool backward = state.range(0) != 0;
    ZubSmartPtr<BenchInput> input(new BenchInput());
    ZubRunnableNoBreaker breaker(true);
    for (auto _ : state)
    {
        Context ca(a.pointer(), 4);
        Context cb(b.pointer(), 4);
        unsigned long long length = 0;
        // Backward counting starts at the end of both texts, forward counting at 0; since the
        // texts are equal, the run spans their full length either way.
        const unsigned long long end = a->get_length();
        if (backward)
            input->count_equal_backward(ca, nullptr, cb, end, end, length, nullptr, &breaker,
                                        nullptr);
        else
            input->count_equal_forward(ca, nullptr, cb, 0, 0, length, nullptr, &breaker, nullptr);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a->get_length()));
}
BENCHMARK(BM_CountEqualUnits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CountEqualCodePoints(benchmark::State& state)
{
    auto a = run_text();
    auto b = run_text();
    for (auto _ : state)
    {
        Context ca(a.pointer(), 4);
        Context cb(b.pointer(), 4);
        std::uint64_t length = 0;
        Context::common_prefix_length(ca, cb, 0, 0, length);
        benchmark::DoNotOptimize(length);
    }
    // Uses the text's length as BM_CountEqualUnits does, not the number of code points found, so
    // the two rates can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a->get_length()));
}
BENCHMARK(BM_CountEqualCodePoints)->Unit(benchmark::kMillisecond);

} // namespace
