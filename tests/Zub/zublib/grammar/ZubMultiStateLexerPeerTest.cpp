// The multi-state lexer against a flex scanner of the same three-state language (start
// conditions with yy_push_state and yy_pop_state): words, blanks, strings with escapes and
// nested comments, over generated texts; the token streams (token, start, end) agree.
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

// State 0: words 1, blanks skipped, '"' pushes the string state (2), "/*" pushes the
// comment state (3), anything else 9. Strings: runs 6, escapes 7, '"' pops (8). Comments:
// runs 10, "*" or "/" 11, "/*" pushes (3), "*/" pops (12).
const char* const k_flex_rules = R"L(
%option noyywrap nounput noinput stack
%x STR COM
%{
#include <stdio.h>
static unsigned long long pos;
#define T(n) do { printf("%d %llu %llu\n", n, pos, pos + yyleng); pos += yyleng; } while (0)
%}
%%
[a-z]+          T(1);
[ \t\n]+        pos += yyleng;
\"              { T(2); yy_push_state(STR); }
"/*"            { T(3); yy_push_state(COM); }
"/"             T(9);
.|\n            T(9);
<STR>[^"\\]+    T(6);
<STR>\\(.|\n)   T(7);
<STR>\\         T(7);
<STR>\"         { T(8); yy_pop_state(); }
<COM>[^*/]+     T(10);
<COM>"/*"       { T(3); yy_push_state(COM); }
<COM>"*/"       { T(12); yy_pop_state(); }
<COM>"*"|"/"    T(11);
%%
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

L::SLexerDescription three_states()
{
    SBuilder b;
    L::STokenAction skip;
    L::STokenAction string_open;
    string_open.next_state = 1;
    string_open.kind = L::ak_push;
    string_open.token = 2;
    L::STokenAction comment_open;
    comment_open.next_state = 2;
    comment_open.kind = L::ak_push;
    comment_open.token = 3;
    L::STokenAction string_close;
    string_close.next_state = L::k_pop_state;
    string_close.token = 8;
    L::STokenAction comment_close;
    comment_close.next_state = L::k_pop_state;
    comment_close.token = 12;
    const std::int32_t s = b.action(skip), so = b.action(string_open), co = b.action(comment_open);
    const std::int32_t sc = b.action(string_close), cc = b.action(comment_close);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    b.deterministic({{plus(chars(letters)), b.token(1)},
                     {plus(chars(" \t\n")), s},
                     {ch('"'), so},
                     {word("/*"), co},
                     {ch('/'), b.token(9)},
                     {chars(letters + " \t\n\"/", true), b.token(9)}});
    b.deterministic({{plus(chars("\"\\", true)), b.token(6)},
                     {cat(ch('\\'), chars("", true)), b.token(7)},
                     {ch('\\'), b.token(7)},
                     {ch('"'), sc}});
    b.deterministic({{plus(chars("*/", true)), b.token(10)},
                     {word("/*"), co},
                     {word("*/"), cc},
                     {chars("*/"), b.token(11)}});
    return std::move(b.d);
}

TEST(MultiStateLexerPeer, TokenStreamsEqualFlexWithStartConditions)
{
    if (vindle_test::run_command("command -v flex && command -v cc").empty())
        GTEST_SKIP() << "flex or cc is not installed";
    vindle_test::TempDir dir;
    const std::string source = dir.path + "/lexer.l";
    vindle_test::write_file(source, k_flex_rules);
    vindle_test::run("flex -o " + vindle_test::shell_quoted(dir.path + "/lexer.c") + " " + vindle_test::shell_quoted(source));
    vindle_test::run("cc -O1 -o " + vindle_test::shell_quoted(dir.path + "/lexer") + " " +
                     vindle_test::shell_quoted(dir.path + "/lexer.c"));

    const char* const pieces[] = {"abc", "x", " ", "\n", "\t", "\"", "\\", "\\\"", "/*", "*/", "*", "/",
                                  "q", "(", "**/", "/**", "\\\\", "7", "zz"};
    std::mt19937 random(1410);
    std::vector<std::string> texts;
    std::string files;
    for (int i = 0; i < 300; ++i)
    {
        std::string text;
        for (int k = static_cast<int>(random() % 120); k > 0; --k)
            text += pieces[random() % std::size(pieces)];
        const std::string path = dir.path + "/t" + std::to_string(i);
        vindle_test::write_file(path, text);
        files += " " + vindle_test::shell_quoted(path);
        texts.push_back(text);
    }
    const std::string out = vindle_test::run(vindle_test::shell_quoted(dir.path + "/lexer") + files);
    std::vector<std::string> expected;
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
    ASSERT_EQ(expected.size(), texts.size());

    const L::SLexerDescription d = three_states();
    std::size_t tokens = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        std::string got;
        for (const SToken& t : lex(d, texts[i]))
        {
            got += std::to_string(t.token) + " " + std::to_string(t.start) + " " + std::to_string(t.end) + "\n";
            ++tokens;
        }
        ASSERT_EQ(got, expected[i]) << "text " << i << ": " << texts[i];
    }
    EXPECT_GT(tokens, 10000u);
}
} // namespace
