// The multi-state lexer against a flex scanner of the same three-state language (start
// conditions with yy_push_state and yy_pop_state): words, blanks, strings with escapes and
// nested comments, over generated texts; the token streams (token, start, end) agree.
#include "bench/peers/MultiStateRules.h"
#include "tests/Zub/zublib/grammar/LexerTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

namespace
{
using namespace lexer_test;

// The scanner around the shared rules: every token with its range, per input file.
std::string flex_scanner()
{
    // T prints a token with its range and then advances pos, so the next range begins where this
    // one ended. After yylex returns at the end of a file, main prints token 0 at pos and a line
    // of two dashes that closes the block. BEGIN(INITIAL) and the emptied start stack matter for a
    // text that ends inside a string or comment: without them the next file would be scanned in
    // the state left over.
    return std::string(R"L(
%option noyywrap nounput noinput stack
%x STR COM
%{
#include <stdio.h>
static unsigned long long pos;
#define T(n) do { printf("%d %llu %llu\n", n, pos, pos + yyleng); pos += yyleng; } while (0)
%}
%%)L") + lexer_bench::k_flex_rules + R"L(%%
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        FILE* f = fopen(argv[i], "rb");
        if (!f)
            return 1;
        yyrestart(f);
        BEGIN(INITIAL);
        yy_start_stack_ptr = 0;
        pos = 0;
        yylex();
        printf("0 %llu %llu\n--\n", pos, pos);
        fclose(f);
    }
    return 0;
}
)L";
}

TEST(MultiStateLexerPeer, TokenStreamsEqualFlexWithStartConditions)
{
    if (vindle_test::run_command("command -v flex && command -v cc").empty())
        GTEST_SKIP() << "flex or cc is not installed";
    vindle_test::TempDir dir;
    const std::string source = dir.path + "/lexer.l";
    vindle_test::write_file(source, flex_scanner());
    vindle_test::run("flex -o " + vindle_test::shell_quoted(dir.path + "/lexer.c") + " " + vindle_test::shell_quoted(source));
    vindle_test::run("cc -O1 -o " + vindle_test::shell_quoted(dir.path + "/lexer") + " " +
                     vindle_test::shell_quoted(dir.path + "/lexer.c"));

    const std::vector<std::string>& pieces = lexer_bench::text_pieces();
    // The fixed seed gives the same 300 texts on each run, so a failing index can be reproduced.
    std::mt19937 random(1410);
    std::vector<std::string> texts;
    std::string files;
    for (int i = 0; i < 300; ++i)
    {
        std::string text;
        // The first draw sets the count, 0 to 119 pieces, so an empty text can occur too.
        for (int k = static_cast<int>(random() % 120); k > 0; --k)
            text += pieces[random() % pieces.size()];
        const std::string path = dir.path + "/t" + std::to_string(i);
        vindle_test::write_file(path, text);
        files += " " + vindle_test::shell_quoted(path);
        texts.push_back(text);
    }
    const std::string out = vindle_test::run(vindle_test::shell_quoted(dir.path + "/lexer") + files);
    std::vector<std::string> expected;
    // If the added line feed makes an empty last line, it goes into a block that no dashes close,
    // and so it is dropped.
    std::istringstream lines(out + "\n");
    std::string block;
    for (std::string line; std::getline(lines, line);)
    {
        if (line == "--")
        {
            expected.push_back(block);
            block.clear();
        }
        else
            block += line + "\n";
    }
    // This must stop the test on failure, since the loop below indexes expected by the text's
    // number.
    ASSERT_EQ(expected.size(), texts.size());

    const L::SLexerDescription d = lexer_bench::three_states();
    std::size_t tokens = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        std::string got;
        for (const SToken& t : lex(d, texts[i]))
        {
            // The same three fields in the same layout as the scanner's printf; the state and the
            // kind of a token are not compared.
            got += std::to_string(t.token) + " " + std::to_string(t.start) + " " + std::to_string(t.end) + "\n";
            ++tokens;
        }
        ASSERT_EQ(got, expected[i]) << "text " << i << ": " << texts[i];
    }
    // Keeps the comparison from passing on nearly empty texts; the end tokens are counted too.
    EXPECT_GT(tokens, 10000u);
}
} // namespace
