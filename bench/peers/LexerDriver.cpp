// Driver of bench/peers/lexer.sh: the library's side of a multi-state lexer comparison.
//
//   LexerDriver FILE      lexes FILE with the three-state language of MultiStateRules.h
//                         (states pushed and popped as flex's start conditions are) and
//                         prints the number of tokens that are not skipped
//   LexerDriver --flex    prints the flex scanner of the same rules, counting its tokens
//
// The file is read whole into one string; building the tables is part of the timed run.
#include "bench/peers/MultiStateRules.h"

#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: LexerDriver FILE | --flex\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--flex") == 0)
    {
        std::printf("%%option noyywrap nounput noinput stack\n%%x STR COM\n%%{\n#include <stdio.h>\n"
                    "static unsigned long long pos, tokens;\n#define T(n) (++tokens)\n%%}\n%%%%%s%%%%\n"
                    "int main(void) { yylex(); printf(\"%%llu\\n\", tokens); return 0; }\n",
                    lexer_bench::k_flex_rules);
        return 0;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Raw bytes: the rules are over the 8-bit alphabet, as flex's are.
    const ZubDescStr text(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), ZubEnc::raw_bytes);
    const lexer_bench::L::SLexerDescription description = lexer_bench::three_states();
    ZubDescStrTextEnumerator enumerator(text, ZubDescStrTextEnumerator::on_stack);
    lexer_bench::L::MultiStateParser parser;
    parser.init(description, &enumerator);
    std::int32_t token = 0, kind = 0;
    unsigned long long tokens = 0;
    while (parser.next_token(token, kind) && !(token == 0 && parser.get_position() == bytes.size()))
        ++tokens;
    std::printf("%llu\n", tokens);
    return 0;
}
