// Lexing a generated 10 MB script (identifiers, keywords, numbers, strings, operators,
// comments and line breaks), whole and through 64 KiB blocks.
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubScriptLexer.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "tests/support/ChunkedTextEnumerator.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>

namespace
{

// Times the lexer on one generated script that is built on first use and then shared, so both
// benchmarks read the same bytes. The registered functions differ only in the flag they pass to
// lex_all, which selects the enumerator feeding the lexer. Each iteration creates a new script
// object, lexer and enumerator, then pulls tokens until the end.
const std::string& ten_megabyte_script()
{
    static const std::string script = []
    {
        static const char* const pieces[] = {
            "function f(a, b) {\n",
            "  var total = 0;\n",
            "  for (var i = 0; i < a.length; ++i)\n",
            "    total += a[i] * 3.25e-1 + 0x1F;\n",
            "  /* a comment\n     on two lines */\n",
            "  if (b !== null && typeof b == 'string') return \"text \\\"quoted\\\"\" + b;\n",
            "  // line comment\n",
            "  x >>>= 2; y = x ? total : -total;\n",
            "}\n",
        };
        std::mt19937 random(11);
        std::string text;
        // The loop below stops at the first size of 10 MiB or more, so it overshoots by less than
        // one piece. The 256 spare bytes hold that last piece without a reallocation.
        text.reserve(10 * 1024 * 1024 + 256);
        while (text.size() < 10 * 1024 * 1024)
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
        return text;
    }();
    return script;
}

void lex_all(benchmark::State& state, bool chunked)
{
    const std::string& source = ten_megabyte_script();
    const ZubDescStr text(source.data(), source.size(), ZubEnc::utf8);
    std::int64_t tokens = 0;
    for (auto _ : state)
    {
        ZubInterpretText script;
        ZubJavaScript::Lexer lexer;
        ZubSmartPtr<ZubTextEnumerator> enumerator;
        if (chunked)
            enumerator = new vindle_test::ChunkedTextEnumerator(text, 65536);
        else
            enumerator = new ZubDescStrTextEnumerator(text);
        lexer.set_source(enumerator, &script);
        int code = 0;
        ZubDescStr token;
        // A non-zero return ends the pass just as tok_end does, and the end token itself is not
        // counted.
        while (lexer.next_token(code, token) == 0 && code != ZubJavaScript::tok_end)
            ++tokens;
        benchmark::DoNotOptimize(script.get_code_count());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(source.size()));
    // The total runs over all iterations, so it is divided back to one pass: 3 passes of 1000
    // tokens give 3000 / 3 = 1000.
    state.counters["tokens"] = double(tokens) / double(state.iterations());
}

void BM_LexScriptWhole(benchmark::State& state)
{
    lex_all(state, false);
}
BENCHMARK(BM_LexScriptWhole)->Unit(benchmark::kMillisecond);

void BM_LexScriptChunked(benchmark::State& state)
{
    lex_all(state, true);
}
BENCHMARK(BM_LexScriptChunked)->Unit(benchmark::kMillisecond);

} // namespace
