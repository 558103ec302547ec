// Strings and regular expressions: a global replace over a 1 MB text with 100 000 matches,
// and exec over a TextBlocksAccessor of a 100 MB text (the match at its end), with a
// pattern that starts with a literal and with one that does not.
#include "bench/Zub/zublib/script/ScriptBenchSupport.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubScriptableTextEnumerator.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace
{
using script_bench::Scripts;

void BM_GlobalReplace1MB(benchmark::State& state)
{
    Scripts scripts;
    if (!scripts.run("var p = []; for (var i = 0; i < 100000; i++) p[i] = 'abcdefghi,'; var s = "
                     "p.join(''); var r;"))
        state.SkipWithError("the setup failed");
    for (auto _ : state)
        if (!scripts.run("r = s.replace(/,/g, '[$&]');"))
            state.SkipWithError("the script failed");
    if (!scripts.run("if (r.length != 1200000) throw 'wrong length';"))
        state.SkipWithError("wrong result");
    state.SetBytesProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_GlobalReplace1MB)->Unit(benchmark::kMillisecond);

// `pattern` searched over an accessor of 100 MB of "a" followed by "needle".
void exec_over_accessor(benchmark::State& state, const char* script)
{
    Scripts scripts;
    std::string bytes(100u << 20, 'a');
    bytes += "needle";
    const ZubDescStr text(bytes.data(), bytes.size(), ZubEnc::utf8);
    ZubSmartPtr<ZubTextEnumerator> inner(new ZubDescStrTextEnumerator(text));
    auto* accessor = new ZubScriptableTextEnumerator(inner);
    scripts.env.heap->add_object(accessor);
    ZubVariant value;
    value.set_object(accessor);
    SZubSOI id;
    id.assign_name(ZubDescStr("A", ZUB_STR_END, ZubEnc::us_ascii));
    ZubInterpretObject::define(dynamic_cast<ZubInterpretObject*>(scripts.env.get_global_object()),
                               id, value, false, false, false);
    for (auto _ : state)
        if (!scripts.run(script))
            state.SkipWithError("the script failed");
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes.size()));
}

void BM_ExecAccessor100MBLiteral(benchmark::State& state)
{
    exec_over_accessor(state, "if (/needle/.exec(A).index != 104857600) throw 'wrong';");
}
BENCHMARK(BM_ExecAccessor100MBLiteral)->Unit(benchmark::kMillisecond);

void BM_ExecAccessor100MBClass(benchmark::State& state)
{
    exec_over_accessor(state, "if (/[n]eedle/.exec(A).index != 104857600) throw 'wrong';");
}
BENCHMARK(BM_ExecAccessor100MBClass)->Unit(benchmark::kMillisecond);
} // namespace
