// The automaton compiler and matcher: generate_tables of identifier, number, string and
// comment rules in the "unicode" alphabet with categories; afd_run with rollback over 10 MB
// of generated text (bytes per second); reading a serialised table set of about 1 MB.
#include "bench/peers/AutomatonRules.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace
{
using namespace automaton_bench;

// Measures the three stages in the life of a lexer automaton: generating its tables from a rule
// tree, running them over text and loading them from bytes. token_rules builds the tree out of
// small node helpers such as this one, tables compiles it once for the benchmarks that need a
// finished automaton, and text supplies the input. The shared data sits in function statics
// because the benchmark library may call a benchmark function several times.
NodePtr category(int k)
{
    NodePtr n = R::new_node(R::nk_category);
    n->category = k;
    return n;
}

// Identifiers (letters of every case category, digits, "_"), numbers, strings, comments,
// blanks and single characters.
NodePtr token_rules()
{
    NodePtr letter = R::make_alternative(R::make_alternative(category(0), category(1)),
                                         R::make_alternative(category(18), set_of("_")));
    NodePtr digit = set_node(R::charset_from_range('0', 10, 0));
    // letter already heads the identifier, so the repeated part takes a canonicalized form of it
    // and not the same node; number treats digit likewise.
    NodePtr identifier = R::make_concat(letter, star(R::make_alternative(R::canonicalize_keep_sets(letter), digit)));
    NodePtr number = R::make_concat(R::canonicalize_keep_sets(digit), star(R::canonicalize_keep_sets(digit)));
    NodePtr quote = R::literal_node(text_of("\""), 3, false);
    // The middle part is any run of characters other than a quote or a newline, so a string cannot
    // go past the end of its line. The closing quote gets a node of its own.
    NodePtr string = R::make_concat(R::make_concat(quote, star(set_node(R::charset_from_text(text_of("\"\n"), 2)))),
                                    R::literal_node(text_of("\""), 3, false));
    NodePtr comment = R::make_concat(R::literal_node(text_of("//"), 3, false),
                                     star(set_node(R::charset_from_text(text_of("\n"), 2))));
    NodePtr blank = R::make_concat(set_node(R::charset_from_text(text_of(" \n\t"), 0)),
                                   star(set_node(R::charset_from_text(text_of(" \n\t"), 0))));
    // This overlaps with the other rules on single characters: "3" fits both rule 2 and rule 6 at
    // the same length, so the outcome depends on how the generator ranks the rules. A newline fits
    // only the blank rule.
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
        // The size is counted in bytes, so "Größe" adds 7. Neighbouring pieces can merge into one
        // token, as "42" and "3" do into 423, so there are fewer tokens than pieces. The comment
        // piece brings its own newline and does not swallow what follows.
        while (out.size() < (10u << 20))
            out += pieces[random() % (sizeof pieces / sizeof *pieces)];
        return text_of(out);
    }();
    return s;
}

void BM_GenerateTables(benchmark::State& state)
{
    // The tree is built once and reused, so only the generation of the tables is timed, each time
    // into a fresh object.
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
    const ZubDescStr& s = text();
    long long tokens = 0;
    for (auto _ : state)
        tokens += count_tokens(tables(), s);
    benchmark::DoNotOptimize(tokens);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.get_byte_length()));
}
BENCHMARK(BM_RunTokens)->Unit(benchmark::kMillisecond);

void BM_ReadTables(benchmark::State& state)
{
    // A table set of about 1 MB: the token rules over a wide class table.
    static const std::string bytes = []
    {
        // A copy is enlarged, as the shared tables are still needed by the matching benchmark. The
        // result is only written and read back, never run, so its size matters and not what it
        // would match.
        A::AutomatonTables t = tables();
        while (t.charsets.entries.size() < (512u << 10))
            t.charsets.entries.insert(t.charsets.entries.end(), t.charsets.entries.begin(),
                                      t.charsets.entries.begin() + 256);
        // The bounds must describe the enlarged array before it is written: hi is the last valid
        // index and end is one past it, so 524288 entries give hi 524287 and end 524288.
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
        // The string is sized from the stream's length first, since read copies straight into its
        // buffer.
        std::string out(n, '\0');
        stream.read(0, out.data(), n);
        return out;
    }();
    for (auto _ : state)
    {
        ZubByteStream stream;
        // Each iteration attaches a new stream to the same static bytes, so reading starts at the
        // beginning and the memory outlives the stream.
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
