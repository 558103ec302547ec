// The evaluator with the base user interface (a yield after every instruction): a counting
// loop of 1 000 000 iterations, a recursive fib(22) and member access in a loop.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpreter.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <wx/init.h>

namespace
{
// Runs `source` once per pass in one environment that is set up before the timing. The text is
// handed over each time, and globals stay from pass to pass, so a script must set its own starting
// values, as the three below do.
void run_script(benchmark::State& state, const char* source)
{
    wxInitializer initializer;
    auto pair = std::make_unique<SZubThreadScripting>();
    SZubJavaScriptEnvironment& env = pair->environment;
    env.install_builtins();
    IZubScriptUserInterface base;
    env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    env.ui_data = &base;
    const ZubDescStr text(source, ZUB_STR_END, ZubEnc::utf8);
    for (auto _ : state)
    {
        const SZubInterpretResult result = env.evaluate_text(
            nullptr, text, env.scope_chain, env.global_object, nullptr, false, nullptr);
        if (result.status != 0)
            state.SkipWithError("the script failed");
    }
    // `base` is declared after `pair` and so destroyed first; without this the environment would
    // be torn down with a provider that leads to a dead object.
    env.ui_provider = nullptr;
}

void BM_CountingLoop(benchmark::State& state)
{
    run_script(state, "var s = 0; for (var i = 0; i < 1000000; i++) s += i % 7;");
}
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);

void BM_RecursiveFib(benchmark::State& state)
{
    // fib(22) is 17711 and takes 57313 calls of the function.
    run_script(state, "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } fib(22);");
}
BENCHMARK(BM_RecursiveFib)->Unit(benchmark::kMillisecond);

void BM_MemberAccess(benchmark::State& state)
{
    // Each turn reads o.b, writes o.a and reads it back, so a pass makes 600 000 member accesses.
    run_script(state, "var o = {a: 1, b: 2}; var t = 0;"
                      " for (var i = 0; i < 200000; i++) { o.a = o.b + i; t += o.a; }");
}
BENCHMARK(BM_MemberAccess)->Unit(benchmark::kMillisecond);
} // namespace
