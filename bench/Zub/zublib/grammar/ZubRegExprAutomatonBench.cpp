// The automaton compiler and matcher: generate_tables of identifier, number, string and
// comment rules in the "unicode" alphabet with categories; afd_run with rollback over 10 MB
// of generated text (bytes per second); reading a serialised table set of about 1 MB.
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{
namespace R = Zub::Compiler::RegExpr;
namespace A = Zub::Compiler::RegExpr::AFD;
using R::NodePtr;

ZubDescStr text_of(const std::string& utf8)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), ZubEnc::utf8);
}
NodePtr set_node(const R::CharSetPtr& set)
{
    NodePtr n = R::new_node(R::nk_set);
    n->set = set;
    return n;
}
NodePtr category(int k)
{
    NodePtr n = R::new_node(R::nk_category);
    n->category = k;
    return n;
}
NodePtr unary(std::int32_t kind, const NodePtr& child)
{
    NodePtr n = R::new_node(kind);
    n->set_child(0, child.pointer());
    return n;
}
NodePtr rule(const NodePtr& expression, int code)
{
    NodePtr marker = R::new_node(R::nk_accept_recorded);
    marker->code = code;
    return R::make_concat(expression, marker);
}

// Identifiers (letters of every case category, digits, "_"), numbers, strings, comments,
// blanks and single characters.
NodePtr token_rules()
{
    NodePtr letter = R::make_alternative(R::make_alternative(category(0), category(1)),
                                         R::make_alternative(category(18), set_node(R::charset_from_text(text_of("_"), 0))));
    NodePtr digit = set_node(R::charset_from_range('0', 10, 0));
    NodePtr identifier = R::make_concat(letter, unary(R::nk_star, R::make_alternative(R::canonicalize_keep_sets(letter), digit)));
    NodePtr number = R::make_concat(R::canonicalize_keep_sets(digit), unary(R::nk_star, R::canonicalize_keep_sets(digit)));
    NodePtr quote = R::literal_node(text_of("\""), 3, false);
    NodePtr string = R::make_concat(R::make_concat(quote, unary(R::nk_star, set_node(R::charset_from_text(text_of("\"\n"), 2)))),
                                    R::literal_node(text_of("\""), 3, false));
    NodePtr comment = R::make_concat(R::literal_node(text_of("//"), 3, false),
                                     unary(R::nk_star, set_node(R::charset_from_text(text_of("\n"), 2))));
    NodePtr blank = R::make_concat(set_node(R::charset_from_text(text_of(" \n\t"), 0)),
                                   unary(R::nk_star, set_node(R::charset_from_text(text_of(" \n\t"), 0))));
    NodePtr other = set_node(R::charset_from_text(text_of("\n"), 2));
    NodePtr rules = R::make_alternative(rule(identifier, 1), rule(number, 2));
    rules = R::make_alternative(rules, rule(string, 3));
    rules = R::make_alternative(rules, rule(comment, 4));
    rules = R::make_alternative(rules, rule(blank, 5));
    return R::make_alternative(rules, rule(other, 6));
}

const A::AutomatonTables& tables()
{
    static const A::AutomatonTables t = []
    {
        A::AutomatonTables out;
        A::TableGenerator::generate_tables(token_rules(), R::k_alphabet_unicode, out);
        return out;
    }();
    return t;
}

const ZubDescStr& text()
{
    static const ZubDescStr s = []
    {
        const char* pieces[] = {"alpha", "Größe", "x1", "_tmp", "42", "3", "\"str ing\"", "// note\n", " ",
                                "\n", "+", "(", ")", ";", "ошибка", "{", "}"};
        std::mt19937 random(13);
        std::string out;
        while (out.size() < (10u << 20))
            out += pieces[random() % (sizeof pieces / sizeof *pieces)];
        return text_of(out);
    }();
    return s;
}

void BM_GenerateTables(benchmark::State& state)
{
    NodePtr rules = token_rules();
    for (auto _ : state)
    {
        A::AutomatonTables t;
        A::TableGenerator::generate_tables(rules, R::k_alphabet_unicode, t);
        benchmark::DoNotOptimize(t.transitions.entries.data());
    }
}
BENCHMARK(BM_GenerateTables)->Unit(benchmark::kMillisecond);

void BM_RunTokens(benchmark::State& state)
{
    const A::Parser parser(tables());
    const ZubDescStr& s = text();
    const std::uint32_t end = static_cast<std::uint32_t>(s.get_byte_length());
    std::uint64_t tokens = 0;
    for (auto _ : state)
    {
        std::uint32_t position = 0;
        while (position < end)
        {
            A::SMatchState match;
            ZubDescStr::Iterator cursor(s, position);
            std::int64_t budget = 1ll << 40;
            A::afd_run(parser, cursor, end, budget, match);
            std::uint32_t token_end = cursor.get_byte_position();
            if (match.action < 0 && match.recorded >= 0)
            {
                std::uint64_t length = 0;
                A::afd_recorded_result(match, length);
                token_end -= static_cast<std::uint32_t>(length);
            }
            position = token_end > position ? token_end : position + 1;
            ++tokens;
        }
    }
    benchmark::DoNotOptimize(tokens);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * end);
}
BENCHMARK(BM_RunTokens)->Unit(benchmark::kMillisecond);

void BM_ReadTables(benchmark::State& state)
{
    // A table set of about 1 MB: the token rules over a wide class table.
    static const std::string bytes = []
    {
        A::AutomatonTables t = tables();
        while (t.charsets.entries.size() < (512u << 10))
            t.charsets.entries.insert(t.charsets.entries.end(), t.charsets.entries.begin(),
                                      t.charsets.entries.begin() + 256);
        t.charsets.page_offsets.clear();
        t.charsets.lo = 0;
        t.charsets.base = 0;
        t.charsets.hi = static_cast<std::int32_t>(t.charsets.entries.size() - 1);
        t.charsets.end = static_cast<std::int32_t>(t.charsets.entries.size());
        ZubByteStream stream;
        ZubBinarySerializer context;
        context.start(&stream, true);
        A::serialize_tables(t, context);
        std::uint64_t n = 0;
        stream.get_length(n);
        std::string out(n, '\0');
        stream.read(0, out.data(), n);
        return out;
    }();
    for (auto _ : state)
    {
        ZubByteStream stream;
        stream.attach_memory(bytes.data(), bytes.size());
        ZubBinarySerializer context;
        context.start(&stream, false);
        A::AutomatonTables t;
        A::serialize_tables(t, context);
        benchmark::DoNotOptimize(t.charsets.entries.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadTables)->Unit(benchmark::kMillisecond);
} // namespace
