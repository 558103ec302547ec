// Driver of bench/peers/automaton.sh: the library's side of a tokenizer comparison.
//
//   AutomatonDriver FILE   compiles C-like token rules (identifiers, numbers, strings, line
//                          comments, blanks, any other character, in that order of codes)
//                          and prints the number of tokens of FILE found by repeated
//                          afd_run with rollback, as the flex scanner of the same rules does
//
// The file is read whole into one string; compiling is part of the timed run, as flex's
// scanner has its tables compiled in.
#include "bench/peers/AutomatonRules.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
using namespace automaton_bench;

NodePtr c_like_rules()
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    const std::string digits = "0123456789";
    NodePtr identifier = R::make_concat(set_of(letters), star(set_of(letters + digits)));
    NodePtr number = R::make_concat(set_of(digits), star(set_of(digits)));
    NodePtr string = R::make_concat(R::make_concat(set_of("\""), star(set_of("\"\n", R::k_alphabet_8bits))), set_of("\""));
    NodePtr comment = R::make_concat(R::literal_node(text_of("//"), 3, false), star(set_of("\n", R::k_alphabet_8bits)));
    NodePtr blank = R::make_concat(set_of(" \t\n"), star(set_of(" \t\n")));
    NodePtr other = set_of("", R::k_alphabet_8bits);
    NodePtr rules = R::make_alternative(rule(identifier, 1), rule(number, 2));
    rules = R::make_alternative(rules, rule(string, 3));
    rules = R::make_alternative(rules, rule(comment, 4));
    rules = R::make_alternative(rules, rule(blank, 5));
    return R::make_alternative(rules, rule(other, 6));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: AutomatonDriver FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Raw bytes: the rules are over the 8-bit alphabet, as flex's are.
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ZubEnc::raw_bytes);
    A::AutomatonTables tables;
    A::TableGenerator::generate_tables(c_like_rules(), R::k_alphabet_8bits, tables);
    const long long tokens = count_tokens(tables, text);
    if (tokens < 0)
    {
        std::fprintf(stderr, "a position starts no token\n");
        return 1;
    }
    std::printf("%lld\n", tokens);
    return 0;
}
