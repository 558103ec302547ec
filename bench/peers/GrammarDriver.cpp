// Driver of bench/peers/grammar.sh: the library's side of the parser-table comparison.
//
//   GrammarDriver bison COPIES        prints the C-like grammar (COPIES copies joined under one
//                                     start when COPIES > 1) as a bison grammar file
//   GrammarDriver tables COPIES OUT   builds its LALR(1) tables, writes the table file OUT and
//                                     prints the state count
#include "Zub/zublib/core/ZubBinarySerializer.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/grammar/ZubParserTables.h"

#include "bench/Zub/zublib/grammar/CLikeGrammar.h"
#include "tests/Zub/zublib/grammar/GrammarTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace
{
// Turns a C-like grammar text into either a bison grammar file or serialized parser tables. Both
// jobs take their text from one function, so equal COPIES gives both sides the same grammar; a
// count of 1 or less, or text that is no number, gives the single grammar. The tables job
// serializes into a memory stream first, then writes those bytes out and prints the action table's
// row count.
std::string grammar_text(int copies)
{
    return copies > 1 ? grammar_bench::replicated_grammar(copies) : grammar_bench::c_like_grammar();
}

// Our text form as a bison file: tokens declared, empty rules as %empty.
std::string bison_text(const std::string& text)
{
    // Holds each token number once and in numeric order, so t2 is declared before t10 however
    // often and wherever the rules use them.
    std::set<int> tokens;
    std::string rules;
    for (const std::string& definition : grammar_test::split(text, ';'))
    {
        const std::size_t colon = definition.find(':');
        if (colon == std::string::npos)
            continue;
        rules += definition.substr(0, colon) + ":";
        bool first = true;
        for (const std::string& alternative : grammar_test::split(definition.substr(colon + 1), '|'))
        {
            // The first alternative follows the colon directly and later ones start a new line
            // with a bar: "s: t1 s | t2" becomes "s: t1 s", then "| t2", then the closing
            // semicolon.
            rules += first ? "" : "\n  |";
            first = false;
            const auto words = grammar_test::words(alternative);
            if (words.empty())
                rules += " %empty";
            for (const std::string& word : words)
            {
                rules += " " + word;
                // A leading 't' alone marks a terminal, so t12 is stored as 12. A nonterminal
                // whose name began with 't' would be declared as a token too.
                if (word[0] == 't')
                    tokens.insert(std::atoi(word.c_str() + 1));
            }
        }
        rules += "\n  ;\n";
    }
    // The declarations go in front of the rules but are built last, because the tokens are known
    // only after every rule has been walked.
    std::string out = "%token";
    for (int token : tokens)
        out += " t" + std::to_string(token);
    return out + "\n%%\n" + rules;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "bison") == 0)
    {
        std::fputs(bison_text(grammar_text(std::atoi(argv[2]))).c_str(), stdout);
        return 0;
    }
    if (argc != 4 || std::strcmp(argv[1], "tables") != 0)
    {
        std::fprintf(stderr, "usage: GrammarDriver bison COPIES | tables COPIES OUT\n");
        return 2;
    }
    const grammar_test::Grammar grammar = grammar_test::make_grammar(grammar_text(std::atoi(argv[2])));
    Zub::Compiler::LALR::SParserTables tables;
    Zub::Compiler::LALR::build_parser_tables(grammar.start(), false, 0, tables.goto_table,
                                             tables.action_table, tables.rule_lengths,
                                             tables.rule_left_sides, tables.lexer_groups, nullptr,
                                             nullptr);
    ZubByteStream stream;
    ZubBinarySerializer context;
    context.start(&stream, true);
    Zub::Compiler::LALR::serialize_parser_tables(tables, context);
    std::uint64_t length = 0;
    stream.get_length(length);
    std::string bytes(length, '\0');
    if (length)
        stream.read(0, bytes.data(), length);
    std::FILE* out = std::fopen(argv[3], "wb");
    // The result of fclose counts as well, since buffered bytes may reach the disk only then; the
    // state count is printed only after a complete write.
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0)
        return 1;
    std::printf("%u\n", tables.action_table.row_count());
    return 0;
}
