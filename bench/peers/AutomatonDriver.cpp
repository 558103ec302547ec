// Driver of bench/peers/automaton.sh: the library's side of a tokenizer comparison.
//
//   AutomatonDriver FILE   compiles C-like token rules (identifiers, numbers, strings, line
//                          comments, blanks, any other character, in that order of codes)
//                          and prints the number of tokens of FILE found by repeated
//                          afd_run with rollback, as the flex scanner of the same rules does
//
// The file is read whole into one string; compiling is part of the timed run, as flex's
// scanner has its tables compiled in.
#include "Zub/zublib/grammar/ZubRegExprAutomaton.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace R = Zub::Compiler::RegExpr;
namespace A = Zub::Compiler::RegExpr::AFD;
using R::NodePtr;

ZubDescStr text_of(const std::string& bytes)
{
    return ZubDescStr(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ZubEnc::utf8);
}
NodePtr set_of(const std::string& chars, std::int32_t alphabet = R::k_alphabet_none)
{
    NodePtr n = R::new_node(R::nk_set);
    n->set = R::charset_from_text(text_of(chars), alphabet);
    return n;
}
NodePtr star(const NodePtr& child)
{
    NodePtr n = R::new_node(R::nk_star);
    n->set_child(0, child.pointer());
    return n;
}
NodePtr rule(const NodePtr& expression, int code)
{
    NodePtr marker = R::new_node(R::nk_accept_recorded);
    marker->code = code;
    return R::make_concat(expression, marker);
}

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
    const A::Parser parser(tables);
    const std::uint32_t end = static_cast<std::uint32_t>(text.get_byte_length());
    std::uint64_t tokens = 0;
    std::uint32_t position = 0;
    while (position < end)
    {
        A::SMatchState match;
        ZubDescStr::Iterator cursor(text, position);
        std::int64_t budget = 1ll << 40;
        A::afd_run(parser, cursor, end, budget, match);
        std::uint32_t token_end = cursor.get_byte_position();
        if (match.action < 0 && match.recorded >= 0)
        {
            std::uint64_t length = 0;
            A::afd_recorded_result(match, length);
            token_end -= static_cast<std::uint32_t>(length);
        }
        if (token_end <= position)
        {
            std::fprintf(stderr, "no token at %u\n", position);
            return 1;
        }
        position = token_end;
        ++tokens;
    }
    std::printf("%llu\n", static_cast<unsigned long long>(tokens));
    return 0;
}
