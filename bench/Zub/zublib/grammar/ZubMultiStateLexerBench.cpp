// NFA programs and the multi-state lexer: repeated NFA runs of a 20-instruction token
// program (words, strings, blanks; capture group 0 around it) over 10 MB, restarting at each
// match end; the three-state lexer of MultiStateRules.h over 10 MB (bytes per second).
#include "bench/peers/MultiStateRules.h"

#include "Zub/zublib/grammar/ZubNFAProgram.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{
namespace N = Zub::Compiler::RegExpr::NFA;
namespace L = lexer_bench::L;
namespace R = lexer_bench::R;
using lexer_bench::NodePtr;
using automaton_bench::set_of;
using automaton_bench::star;

// Measures two ways of cutting 10 MB of random pieces into tokens. The NFA benchmark restarts one
// compiled program at each match end and feeds it a byte at a time, while the multi-state
// benchmark lets the lexer pull its text from an enumerator. Both get their text from generated,
// which reseeds on each call and needs a list with at least one non-empty piece, or its loop would
// not end.
std::string generated(const std::vector<std::string>& pieces)
{
    std::mt19937 random(141);
    std::string out;
    while (out.size() < (10u << 20))
        out += pieces[random() % pieces.size()];
    return out;
}

const N::SProgram& token_program()
{
    static const N::SProgram program = []
    {
        // One or more x, written as x followed by a starred x; the repeated part is a
        // canonicalized form of x, not the same node.
        auto plus = [](const NodePtr& x) { return R::make_concat(x, star(R::canonicalize_keep_sets(x))); };
        NodePtr word = plus(set_of("abcdefghijklmnopqrstuvwxyz"));
        NodePtr string = R::make_concat(R::make_concat(set_of("\""), star(set_of("\"", R::k_alphabet_8bits))),
                                        set_of("\""));
        NodePtr blank = plus(set_of(" \n"));
        // The group encloses the whole alternative, so its bounds are those of the token whichever
        // branch matched.
        NodePtr group = R::new_node(R::nk_marked);
        group->code = 0;
        group->set_child(0, R::make_alternative(R::make_alternative(word, string), blank).pointer());
        N::SProgram p;
        N::SProgram::build(R::canonicalize_keep_sets(group).pointer(), p, L::k_dynamic_codes);
        return p;
    }();
    return program;
}

void BM_NFARun(benchmark::State& state)
{
    const std::string text = generated({"alpha", "x", "\"a string\"", " ", "\n", "words", "\"\""});
    N::Parser parser;
    // The parser works on a view of the program, which stays valid because token_program keeps the
    // program in a static.
    parser.setup(token_program().view(), nullptr);
    N::Parser::SThreadLists lists;
    N::CaptureArray match;
    long long matches = 0;
    for (auto _ : state)
    {
        std::uint64_t position = 0;
        while (position < text.size())
        {
            parser.start(lists, position);
            std::uint64_t p = position;
            bool done = false;
            while (!done && p < text.size())
            {
                // The cast keeps bytes from 0x80 up positive; a signed 0xFF would become -1, the
                // value passed below for the end of the text.
                const std::int32_t c = static_cast<unsigned char>(text[p]);
                // p is advanced before the call, so step receives the position just after c: for
                // the first byte of the text it is 1.
                done = parser.step(++p, c, match, lists);
            }
            // A token that reaches the end of the text has no following byte to finish it, so -1
            // is fed once in its place.
            if (!done)
                parser.step(p, -1, match, lists);
            // ~0 means that no match was found. Requiring an end beyond position rules out an
            // empty match as well, and in both cases the scan moves on by one byte, so the loop
            // always advances. match_end may lie before p, since a word is known to be over only
            // once the next byte is read.
            position = lists.match_end != ~0ull && lists.match_end > position ? lists.match_end : position + 1;
            ++matches;
        }
    }
    state.counters["instructions"] = token_program().instructions.nb_elem();
    state.counters["matches"] = static_cast<double>(matches) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NFARun)->Unit(benchmark::kMillisecond);

void BM_MultiStateLexer(benchmark::State& state)
{
    const std::string bytes = generated(lexer_bench::text_pieces());
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ZubEnc::raw_bytes);
    const L::SLexerDescription description = lexer_bench::three_states();
    ZubDescStrTextEnumerator enumerator(text, ZubDescStrTextEnumerator::on_stack);
    L::MultiStateParser parser;
    parser.init(description, &enumerator);
    long long tokens = 0;
    for (auto _ : state)
    {
        // The pass before this one ran until next_token returned false, so the parser has to be
        // put back at the start of the text.
        parser.reset();
        std::int32_t token = 0, kind = 0;
        while (parser.next_token(token, kind))
            ++tokens;
    }
    state.counters["tokens"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_MultiStateLexer)->Unit(benchmark::kMillisecond);
} // namespace
