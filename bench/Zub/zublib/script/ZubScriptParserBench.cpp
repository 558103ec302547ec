// Compiling a generated script of 100,000 short statements (about 1.2 MB: declarations,
// loops, conditions, calls, literals and functions), and lexing the same text alone for scale.
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubScriptLexer.h"
#include "Zub/zublib/script/ZubScriptParser.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"

#include <benchmark/benchmark.h>
#include <random>
#include <string>

namespace
{
// Compiles a script made of random statements, then runs the lexer alone over the same text to
// show what share of the time lexing takes. Both benchmarks use one static string built from a
// fixed seed and report bytes per second, so their rates compare directly. The lexing run has no
// parser to tell a division from a regular expression, so its loop switches the lexer mode itself.
// That works because the only slashes in the statements belong to the literal /a+/g.
const std::string& hundred_thousand_statements()
{
    static const std::string script = []
    {
        static const char* const statements[] = {
            "var n = 0;\n",   "a = b + 1;\n",    "if (x) y++;\n",  "f(a, 2.5);\n",
            "o.p = [1];\n",   "s = 'str';\n",    "while (i) i--;\n", "function g() {}\n",
            "t = {k: 1};\n",  "r = /a+/g;\n",    "x = y ? 1 : 2;\n", "for (;;) break;\n",
        };
        std::mt19937 random(7);
        std::string text;
        // Each piece is a complete statement with its own line end, so the pieces can follow one
        // another in any random order.
        for (int i = 0; i < 100000; ++i)
            text += statements[random() % (sizeof statements / sizeof statements[0])];
        return text;
    }();
    return script;
}

void BM_CompileStatements(benchmark::State& state)
{
    const std::string& text = hundred_thousand_statements();
    const ZubDescStr source(text.data(), text.size(), ZubEnc::utf8);
    const std::uint32_t features = 0xFFFFFFFFu;
    for (auto _ : state)
    {
        ZubInterpretText script;
        ZubJavaScript::SParseError error;
        if (!ZubJavaScript::compile_text(&features, source, script, error))
            state.SkipWithError("the script does not compile");
        benchmark::DoNotOptimize(script.get_code_count());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_CompileStatements)->Unit(benchmark::kMillisecond);

void BM_LexStatements(benchmark::State& state)
{
    const std::string& text = hundred_thousand_statements();
    const ZubDescStr source(text.data(), text.size(), ZubEnc::utf8);
    for (auto _ : state)
    {
        ZubJavaScript::Lexer lexer;
        lexer.set_source(new ZubDescStrTextEnumerator(source), nullptr);
        int code = 0;
        ZubDescStr token;
        std::size_t count = 0;
        while (lexer.next_token(code, token) == ZubJavaScript::Lexer::token_delivered &&
               code != ZubJavaScript::tok_end)
        {
            // In r = /a+/g; the opening slash arrives as tok_divide. The mode has to change before
            // the next call so that a+ is read as a body, and it goes back once the body is
            // delivered so that the following statements are read as ordinary code.
            if (code == ZubJavaScript::tok_divide)
                lexer.set_mode(ZubJavaScript::lexer_mode_regexp);
            else if (code == ZubJavaScript::tok_regexp_body)
                lexer.set_mode(ZubJavaScript::lexer_mode_normal);
            ++count;
        }
        // The count serves only as a visible result of the loop.
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_LexStatements)->Unit(benchmark::kMillisecond);
} // namespace
