// The script parser and code generator: statement lowering, expression precedence, literals,
// semicolon insertion, labels, functions and declarations, the parse errors with their
// positions and token names, the feature flags, deep nesting, and the saved form of
// everything it compiles passing the loader's verifier.
#include "Zub/zublib/script/ZubScriptParser.h"

#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/script/ZubInterpretText.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ZubJavaScript;
using Text = ZubInterpretText;

// Compiles short scripts and compares the generated code, rendered as text, with the expected
// instructions. A source goes through compile() into a Compiled, which keeps the script and the
// parse error; listing() then turns a range of code words into one string per instruction, with
// jump targets given as positions in that list. Statements are mostly compiled inside a function
// by body_code(), while failing sources go through expect_error(), which checks the error code and
// the token names. Later tests feed undecodable bytes, nest deeply, save and reload the result,
// and compare accept or reject decisions with an external parser.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Converting to UTF-8 makes texts of different encodings comparable. Pointer and length are both
// passed on, so a NUL inside the text is kept.
std::string str(const ZubDescStr& text)
{
    if (text.is_empty())
        return std::string();
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

// Indexed directly by opcode, so the order must follow the opcode values; index 0 is a filler. A
// new opcode needs its name at its own index before listing() can print it.
const char* const kNames[] = {"",          "Return",      "Throw",      "Operator",
                              "Resolve",   "ReadValue",   "Pop",        "ClearCompletion",
                              "PushBoolean", "PushNumber", "PushInteger", "PushString",
                              "PushName",  "Push",        "Duplicate",  "MakeFunction",
                              "Swap",      "Try",         "EndTry",     "EnterCatch",
                              "EndCatch",  "Nop",         "EndFinally", "EnterWith",
                              "EnterBlock", "ForInStart", "ForInNext",  "Jump",
                              "JumpOut",   "JumpIfFalse", "JumpIfTrue", "Line"};

// Tells code positions from plain numbers, so that listing() renumbers the former and prints the
// latter unchanged. Try holds positions in all its operands. The other instructions named here
// hold one in their first operand alone: in "EnterBlock @11 1" the 1 is a plain number.
bool is_label_operand(std::uint32_t opcode, std::uint32_t operand)
{
    if (opcode == Text::op_try)
        return true;
    return operand == 0 &&
           (opcode == Text::op_jump || opcode == Text::op_jump_other ||
            opcode == Text::op_jump_if_false || opcode == Text::op_jump_if_true ||
            opcode == Text::op_enter_with || opcode == Text::op_enter_block);
}

// The code of [start, end) without `Line` instructions, one instruction per entry: names and
// strings written out, jump targets as "@n", the index of the target in this listing (a
// target on a `Line` is the next listed instruction; the end of the range is the count).
std::vector<std::string> listing(const Text& script, std::uint32_t start, std::uint32_t end)
{
    // Jumps may point forward, so a first pass gives each code position its index before the
    // second pass prints any target.
    std::map<std::uint32_t, std::size_t> index;
    std::size_t n = 0;
    for (std::uint32_t p = start; p < end;)
    {
        const std::uint32_t word = script.get_code(p);
        // Line instructions are entered too, but do not advance the count, so they share the index
        // of the instruction that follows them.
        index[p] = n;
        if (Text::opcode_of(word) != Text::op_line)
            ++n;
        p += 1 + Text::operand_count_of(word);
    }
    // A jump that leaves a loop or block at the end of the range points here, one past the last
    // instruction, and still needs an index.
    index[end] = n;
    std::vector<std::string> result;
    for (std::uint32_t p = start; p < end;)
    {
        const std::uint32_t word = script.get_code(p);
        const std::uint32_t opcode = Text::opcode_of(word);
        const std::uint32_t count = Text::operand_count_of(word);
        if (opcode != Text::op_line)
        {
            std::string line = kNames[opcode];
            for (std::uint32_t i = 0; i < count; ++i)
            {
                const std::uint32_t operand = script.get_code(p + 1 + i);
                line += ' ';
                // An absent target prints as "-", as for a try without a catch. A position outside
                // the range, or inside an instruction, prints as "@?" with its raw value. The
                // count() test has to come before index[operand], because operator[] on a map
                // would insert a zero entry and print a false "@0".
                if (is_label_operand(opcode, i))
                    line += operand == Text::none ? std::string("-")
                            : index.count(operand) ? "@" + std::to_string(index[operand])
                                                   : "@?" + std::to_string(operand);
                else if ((opcode == Text::op_push_name || opcode == Text::op_push_string ||
                          opcode == Text::op_enter_catch ||
                          (opcode == Text::op_make_function && i == 1)))
                    line += "'" + str(script.get_string(operand)) + "'";
                else if (opcode == Text::op_push_integer)
                    line += std::to_string(std::int32_t(operand));
                else
                    line += std::to_string(operand);
            }
            result.push_back(line);
        }
        p += 1 + count;
    }
    return result;
}

struct Compiled
{
    Text script;
    SParseError error;
    bool ok = false;
    // Lists the whole code, function bodies included, since these lie within the same code
    // sequence; function() narrows the listing to one body.
    std::vector<std::string> code() const { return listing(script, 0, script.get_code_count()); }
    std::vector<std::string> function(std::uint32_t f) const
    {
        return listing(script, script.get_function(f).start, script.get_function(f).end);
    }
    // "kind name" of the declarations of a function (-1: the top level) in order.
    std::vector<std::string> declarations(std::uint32_t f = Text::none) const
    {
        // Text::none selects the top level, because function numbers start at 0 and so 0 cannot
        // stand for it.
        const Text::SFunctionDesc& desc =
            f == Text::none ? script.get_top_level() : script.get_function(f);
        std::vector<std::string> result;
        // Declarations form a linked list: each one names the next by index, and Text::none ends
        // the chain.
        for (std::uint32_t d = desc.first_declaration; d != Text::none;
             d = script.get_declaration(d).next)
            result.push_back(std::to_string(script.get_declaration(d).kind) + " " +
                             str(script.get_string(script.get_declaration(d).name)));
        return result;
    }
};

std::unique_ptr<Compiled> compile(const std::string& source, std::uint32_t features = ~0u,
                                  const char* function_name = nullptr)
{
    auto result = std::make_unique<Compiled>();
    // The name ends up in the error message, where a test expects "of file F".
    result->script.set_source_name(u8("F"));
    // Without a function name a null pointer is passed and the source compiles as a program. With
    // one it compiles as the body of a function of that name, in which `return` is allowed.
    const ZubDescStr name = function_name ? u8(function_name) : ZubDescStr();
    result->ok = compile_text(&features, u8(source), result->script, result->error,
                              function_name ? &name : nullptr, true);
    return result;
}

// The code of the statement inside a function body, without the function's frame.
std::vector<std::string> body_code(const std::string& statements)
{
    // The wrapper is the first function in the source, so its number is 0 even if the statements
    // define more. Inside it `return` is legal, and the ClearCompletion that opens loops and
    // conditions at the top level is absent.
    auto c = compile("function f() {" + statements + "}");
    EXPECT_TRUE(c->ok) << statements << " -> " << c->error.code;
    return c->ok ? c->function(0) : std::vector<std::string>();
}

using Lines = std::vector<std::string>;

// The token names are the texts the parser reports, such as "identifier" or "(no token)", not
// always the characters of the source.
struct ErrorCase
{
    const char* source;
    int code;
    const char* found;    // null: not checked
    const char* expected; // null: not checked
};

// The token names are compared where the case gives them. The feature mask defaults to all bits
// set, so a feature error arises only where a test clears a bit.
void expect_error(const ErrorCase& e, std::uint32_t features = ~0u)
{
    auto c = compile(e.source, features);
    EXPECT_FALSE(c->ok) << e.source;
    EXPECT_EQ(c->error.code, e.code) << e.source;
    if (e.found)
    {
        EXPECT_EQ(str(c->error.found), e.found) << e.source;
    }
    if (e.expected)
    {
        EXPECT_EQ(str(c->error.expected), e.expected) << e.source;
    }
}

TEST(ZubScriptParser, VarDeclarationsAtTopLevel)
{
    auto c = compile("var a = 1, b;");
    ASSERT_TRUE(c->ok);
    // The variable b has no initial value and so yields a declaration but no code. The initialiser
    // ends in "Pop 0", while an expression statement ends in "Pop 1".
    EXPECT_EQ(c->code(), (Lines{"PushName 'a'", "Resolve", "PushInteger 1", "Operator 30", "Pop 0"}));
    EXPECT_EQ(c->declarations(), (Lines{"1 a", "1 b"}));
    const Text::SFunctionDesc& top = c->script.get_top_level();
    EXPECT_EQ(top.start, 0u);
    EXPECT_EQ(top.end, c->script.get_code_count());
    EXPECT_EQ(c->script.get_label_count(), 0u);
}

TEST(ZubScriptParser, EmptySourceAndExpressionStatements)
{
    auto empty = compile("");
    ASSERT_TRUE(empty->ok);
    EXPECT_EQ(empty->script.get_code_count(), 0u);
    auto c = compile("x = 'a\\tb'; 1.5; 4294967296; 010; 0x10; true; this; null;");
    ASSERT_TRUE(c->ok);
    // PushNumber prints the two halves of a double, low word first: 1.5 is 0x3FF8000000000000,
    // hence 0 and 0x3FF80000 = 1073217536. 4294967296 is 2^32, too large for a 32-bit integer, so
    // it becomes a double as well. A leading 0 means octal, so 010 is 8. `this` and `null` are
    // looked up as names, but `true` is a constant.
    EXPECT_EQ(c->code(),
              (Lines{"PushName 'x'", "Resolve", "PushString 'a\tb'", "Operator 30", "Pop 1",
                     "PushNumber 0 1073217536", "Pop 1", "PushNumber 0 1106247680", "Pop 1",
                     "PushInteger 8", "Pop 1", "PushInteger 16", "Pop 1", "PushBoolean 1",
                     "Pop 1", "PushName 'this'", "Resolve", "Pop 1", "PushName 'null'",
                     "Resolve", "Pop 1"}));
}

TEST(ZubScriptParser, ForInWithAndWithoutVar)
{
    // The loop variable is resolved once, before the block is entered. Each round starts at 6 by
    // duplicating that reference, assigns the next name to it and leaves through 9 when there is
    // none. `var` merely adds a declaration, so both forms give this same code.
    const Lines loop = {"PushName 'i'", "Resolve", "EnterBlock @11 1", "PushName 'o'",
                        "Resolve", "ForInStart", "Duplicate 2", "ForInNext", "Operator 30",
                        "JumpIfFalse @11", "Jump @6"};
    EXPECT_EQ(body_code("for (var i in o) ;"), loop);
    EXPECT_EQ(body_code("for (i in o) ;"), loop);
    auto top = compile("for (i in o) s;");
    ASSERT_TRUE(top->ok);
    EXPECT_EQ(top->code().front(), "ClearCompletion");
    // One ClearCompletion, the 11 instructions of the loop above and three for the statement `s;`
    // make 15.
    EXPECT_EQ(top->code().size(), 15u);
    // A for-in loop takes a single variable, so the second declarator is refused as soon as `in`
    // shows which kind of loop it is.
    expect_error({"for (var i, j in o) ;", 2030, nullptr, nullptr});
    // `in` inside parentheses of the init part is the relational operator.
    EXPECT_EQ(body_code("for (x = (a in b); x; ) ;"),
              (Lines{"PushName 'x'", "Resolve", "PushName 'a'", "Resolve", "ReadValue",
                     "PushName 'b'", "Resolve", "Operator 73", "Operator 30", "Pop 0",
                     "PushName 'x'", "Resolve", "JumpIfFalse @14", "Jump @10"}));
}

TEST(ZubScriptParser, ForWhileDoIfWith)
{
    // The update part is emitted where it stands in the source, before the body, so jumps put the
    // order right: the test at 5 to 10 goes by "Jump @17" to the body, the body ends with "Jump
    // @12" to the update, and the update returns to the test with "Jump @5". Without an update
    // part the body simply follows the test.
    EXPECT_EQ(body_code("for (i = 0; i < 3; i++) s;"),
              (Lines{"PushName 'i'", "Resolve", "PushInteger 0", "Operator 30", "Pop 0",
                     "PushName 'i'", "Resolve", "ReadValue", "PushInteger 3", "Operator 61",
                     "JumpIfFalse @21", "Jump @17", "PushName 'i'", "Resolve", "Operator 68",
                     "Pop 0", "Jump @5", "PushName 's'", "Resolve", "Pop 1", "Jump @12"}));
    EXPECT_EQ(body_code("while (a) b;"),
              (Lines{"PushName 'a'", "Resolve", "JumpIfFalse @7", "PushName 'b'", "Resolve",
                     "Pop 1", "Jump @0"}));
    // The body comes first, so one conditional jump back is enough. The source has no semicolon
    // after the closing parenthesis and must still compile.
    EXPECT_EQ(body_code("do a; while (b)"),
              (Lines{"PushName 'a'", "Resolve", "Pop 1", "PushName 'b'", "Resolve",
                     "JumpIfTrue @0"}));
    EXPECT_EQ(body_code("if (a) b; else c;"),
              (Lines{"PushName 'a'", "Resolve", "JumpIfFalse @7", "PushName 'b'", "Resolve",
                     "Pop 1", "Jump @10", "PushName 'c'", "Resolve", "Pop 1"}));
    // The operand of EnterWith is the end of the body, here 6; no separate instruction leaves the
    // scope.
    EXPECT_EQ(body_code("with (o) x;"),
              (Lines{"PushName 'o'", "Resolve", "EnterWith @6", "PushName 'x'", "Resolve",
                     "Pop 1"}));
    auto top = compile("if (a) b;");
    ASSERT_TRUE(top->ok);
    EXPECT_EQ(top->code().front(), "ClearCompletion");
}

TEST(ZubScriptParser, SemicolonInsertion)
{
    // The line break ends the `return`, which therefore carries no value, and the 1 becomes a
    // statement of its own that is still compiled.
    EXPECT_EQ(body_code("return\n1"), (Lines{"Return 0", "PushInteger 1", "Pop 1"}));
    // After a line break `++` belongs to what follows. It comes out as the prefix form on b,
    // Operator 47, not as the postfix form on a, which the next case shows as Operator 68.
    EXPECT_EQ(body_code("a\n++b"),
              (Lines{"PushName 'a'", "Resolve", "Pop 1", "PushName 'b'", "Resolve",
                     "Operator 47", "Pop 1"}));
    EXPECT_EQ(body_code("a++"), (Lines{"PushName 'a'", "Resolve", "Operator 68", "Pop 1"}));
    // The line break before `{` ends the `if` statement, so a false condition jumps to 6, where
    // the block starts, and c runs either way. On one line the same kind of text is an error.
    EXPECT_EQ(body_code("if (a) b\n{c}"),
              (Lines{"PushName 'a'", "Resolve", "JumpIfFalse @6", "PushName 'b'", "Resolve",
                     "Pop 1", "PushName 'c'", "Resolve", "Pop 1"}));
    expect_error({"x = 1 y = 2", 2019, "identifier", ";"});
    EXPECT_TRUE(compile("x = 1\ny = 2")->ok);
    EXPECT_EQ(body_code("while (a) { break\nb }"),
              (Lines{"PushName 'a'", "Resolve", "JumpIfFalse @8", "Jump @8", "PushName 'b'",
                     "Resolve", "Pop 1", "Jump @0"}));
    // Index 3 is the first instruction of the body, after the three of the loop test.
    EXPECT_EQ(body_code("while (a) { continue\nb }").at(3), "Jump @0");
    EXPECT_EQ(body_code("return a\nb"),
              (Lines{"PushName 'a'", "Resolve", "Return 1", "PushName 'b'", "Resolve", "Pop 1"}));
    // Three instructions for `a;` and four for `!b;` show that the break made two statements.
    EXPECT_EQ(body_code("a\n!b").size(), 7u);
    // `throw` needs its value on the same line. The break ends the statement, so the token
    // reported is a ";" that the source does not contain.
    expect_error({"throw\n1", 2018, ";", nullptr});
}

TEST(ZubScriptParser, LabelsBreakAndContinue)
{
    // The jump of `continue L` and the closing jump of the loop are both "Jump @0", which is why
    // the same entry appears twice.
    EXPECT_EQ(body_code("L: while (i < 3) { continue L; }"),
              (Lines{"PushName 'i'", "Resolve", "ReadValue", "PushInteger 3", "Operator 61",
                     "JumpIfFalse @8", "Jump @0", "Jump @0"}));
    // A labelled block can be left with `break` and its label although it is no loop: the target
    // is the end of the block.
    EXPECT_EQ(body_code("L: { break L; x; }"),
              (Lines{"Jump @4", "PushName 'x'", "Resolve", "Pop 1"}));
    // `continue` needs a loop, so a label on a plain block does not serve. The case with the
    // nested function shows that a loop outside a function cannot be reached from within it.
    expect_error({"L: { continue L; }", 2021, nullptr, nullptr});
    expect_error({"break;", 2021, nullptr, nullptr});
    expect_error({"while (a) { function f() { break; } }", 2021, nullptr, nullptr});
    // Two labels before one loop both reach it.
    EXPECT_EQ(body_code("A: B: while (a) { continue A; break B; }"),
              (Lines{"PushName 'a'", "Resolve", "JumpIfFalse @6", "Jump @0", "Jump @6",
                     "Jump @0"}));
    // `continue` in a switch in a loop targets the loop; `break` leaves the switch.
    const Lines code = body_code("while (a) switch (b) { case 1: continue; break; }");
    // Index 12 is the first instruction of the clause: three for the loop test, four to enter the
    // switch and reach the first test, and five for the case test itself.
    EXPECT_EQ(code.at(12), "Jump @0");
    EXPECT_EQ(code.at(13), "Jump @14");
    // Leaving a try statement takes the jump that runs finally blocks.
    const Lines out = body_code("while (a) try { break; } finally { continue; }");
    // Both jumps leave the protected statement and so are JumpOut, not Jump. The `break` at 4
    // heads for the loop end at 9, but the finally block at 6 comes in between, and its own
    // `continue` leads back to 0 instead.
    EXPECT_EQ(out, (Lines{"PushName 'a'", "Resolve", "JumpIfFalse @9", "Try - @6 @3 @8",
                          "JumpOut @9", "EndTry", "JumpOut @0", "EndFinally", "Jump @0"}));
    expect_error({"x: break y;", 2021, nullptr, nullptr});
    // The label of a `break` is a single identifier; the next word on the same line needs a
    // semicolon before it.
    expect_error({"while (a) break b c;", 2019, "identifier", ";"});
}

TEST(ZubScriptParser, SwitchWithDefaultBetweenCases)
{
    // The tests stand between the clauses. Each begins with a jump that takes a clause falling
    // through past it, as 15 does to 20. JumpIfTrue leads to the next test, so its operand is true
    // on a mismatch. For x = 2 the path is 3, 5 to 8, 16 to 19, then c at 20. For x = 9 it goes
    // from 19 to 24 and back to the default at 12, from where it falls through into c.
    EXPECT_EQ(body_code("switch (x) { case 1: a; default: b; case 2: c; }"),
              (Lines{"EnterBlock @25 0",
                     "PushName 'x'", "Resolve",
                     "Jump @5",
                     // case 1
                     "Jump @9", "PushInteger 1", "Duplicate 1", "Operator 66", "JumpIfTrue @16",
                     "PushName 'a'", "Resolve", "Pop 1",
                     // default
                     "PushName 'b'", "Resolve", "Pop 1",
                     // case 2
                     "Jump @20", "PushInteger 2", "Duplicate 1", "Operator 66",
                     "JumpIfTrue @24", "PushName 'c'", "Resolve", "Pop 1",
                     // end: after the last clause, then the failed tests reach `default`
                     "Jump @25", "Jump @12"}));
    expect_error({"switch (x) { default: default: }", 2028, nullptr, nullptr});
    expect_error({"case 1: x;", 2029, nullptr, nullptr});
    // A `case` must stand directly in the body of the switch; inside a nested block it counts as
    // stray.
    expect_error({"switch (x) { case 1: { case 2: } }", 2029, nullptr, nullptr});
    EXPECT_TRUE(compile("switch (x) {}")->ok);
}

TEST(ZubScriptParser, TryCatchFinally)
{
    // The operands of Try are the catch block, the finally block, the start of the statement and
    // its end: 6, 11, 0 and 15 here. The try part jumps over the catch to 11, while the catch runs
    // straight into the finally block.
    EXPECT_EQ(body_code("try { a; } catch (e) { b; } finally { c; }"),
              (Lines{"Try @6 @11 @0 @15", "PushName 'a'", "Resolve", "Pop 1", "EndTry",
                     "Jump @11", "EnterCatch 'e'", "PushName 'b'", "Resolve", "Pop 1",
                     "EndCatch", "PushName 'c'", "Resolve", "Pop 1", "EndFinally"}));
    EXPECT_EQ(body_code("try { a; } finally { c; }").front(), "Try - @5 @0 @9");
    // Without a finally block its operand equals the end of the statement, here 5, and no
    // EndFinally is emitted.
    EXPECT_EQ(body_code("try { } catch (e) { }"),
              (Lines{"Try @3 @5 @0 @5", "EndTry", "Jump @5", "EnterCatch 'e'", "EndCatch"}));
    // With neither block present the error names "catch" as expected; once a catch has been read
    // it names "finally".
    expect_error({"try { } x;", 2019, "identifier", "catch"});
    expect_error({"try { } catch (e) { } catch (f) { }", 2019, "catch", "finally"});
    expect_error({"try x", 2019, "identifier", "{"});
}

TEST(ZubScriptParser, Literals)
{
    // A trailing comma is refused in an object literal but accepted in an array literal, as the
    // next case shows.
    expect_error({"({a: 1,})", 2019, "}", "identifier"});
    // The element value is pushed before the place it goes to. With the array and 1 on the stack,
    // "Duplicate 1" copies the array from under the value, index 0 turns that copy into an element
    // reference, and Swap puts the reference below the value for the assignment. Object literals
    // make the reference first and need no Swap. The trailing comma adds no element.
    EXPECT_EQ(body_code("[1,]"),
              (Lines{"PushName 'Array'", "Resolve", "Operator 71 0", "PushInteger 1",
                     "Duplicate 1", "PushInteger 0", "Operator 26", "Swap 0 1", "Operator 30", "Pop 0",
                     "Pop 1"}));
    // A hole at the end has no element to assign, so the length is set explicitly, to 2 for
    // `[1,,]`.
    const Lines elided = body_code("[1,,]");
    // Must hold before the iterators below step back seven places from the end; the last entry,
    // the statement's own Pop, is left out of the comparison.
    ASSERT_GE(elided.size(), 7u);
    EXPECT_EQ(Lines(elided.end() - 7, elided.end() - 1),
              (Lines{"Duplicate 0", "PushName 'length'", "Operator 26", "PushInteger 2",
                     "Operator 30", "Pop 0"}));
    // A leading hole emits no code but still counts, so a gets index 1.
    EXPECT_EQ(body_code("[,a]").at(6), "PushInteger 1");
    EXPECT_EQ(body_code("[]"), (Lines{"PushName 'Array'", "Resolve", "Operator 71 0", "Pop 1"}));
    EXPECT_EQ(body_code("({a: 1, 'b c': 2, 3: x})"),
              (Lines{"PushName 'Object'", "Resolve", "Operator 71 0", "Duplicate 0",
                     "PushName 'a'", "Operator 26", "PushInteger 1", "Operator 30", "Pop 0",
                     "Duplicate 0", "PushName 'b c'", "Operator 26", "PushInteger 2",
                     "Operator 30", "Pop 0", "Duplicate 0", "PushInteger 3", "Operator 26",
                     "PushName 'x'", "Resolve", "Operator 30", "Pop 0", "Pop 1"}));
    // The characters "/=" are taken as one operator even where a value is due, so a regular
    // expression cannot start with '='.
    expect_error({"x = /=/", 2018, "/=", nullptr});
    // A regular expression literal becomes a constructor call on RegExp with the pattern and the
    // flags as strings. The escaped slash loses its backslash, because in a string it no longer
    // needs protection from the delimiter.
    EXPECT_EQ(body_code("a = /x\\/y/g"),
              (Lines{"PushName 'a'", "Resolve", "PushName 'RegExp'", "Resolve",
                     "PushString 'x/y'", "PushString 'g'", "Operator 71 2", "Operator 30",
                     "Pop 1"}));
    // Without flags the constructor gets one argument instead of two.
    EXPECT_EQ(body_code("/a\\.b/").at(3), "Operator 71 1");
    // A repeated flag gives the same error as an unknown one.
    expect_error({"/x/gg", 2031, nullptr, nullptr});
    expect_error({"/x/x", 2031, nullptr, nullptr});
    expect_error({"[1 2]", 2019, "decimal number", ","});
}

TEST(ZubScriptParser, Functions)
{
    auto c = compile("function f(a, b) { function g() {} if (a) { function h() {} } return 1; }");
    ASSERT_TRUE(c->ok) << c->error.code;
    // f and g are direct declarations (kind 2); h is nested in an `if` (kind 1 of f).
    EXPECT_EQ(c->declarations(), (Lines{"2 f"}));
    EXPECT_EQ(c->declarations(0), (Lines{"0 a", "0 b", "2 g", "1 h"}));
    EXPECT_EQ(c->script.get_function(0).parameter_count, 2u);
    // The body of f lies within the top-level code, so the first instruction has to jump over it;
    // as nothing follows, the target is the end of the listing.
    EXPECT_EQ(c->code().front(), "Jump @" + std::to_string(c->code().size()));
    // The functions are numbered in source order: f is 0, g is 1 and h is 2. The bodies of g and h
    // are empty, so the jumps over them, "Jump @1" and the second "Jump @10", lead to the very
    // next entry. Being nested in the `if`, h is assigned by code when that branch runs, whereas g
    // needs none.
    EXPECT_EQ(c->function(0),
              (Lines{"Jump @1", "PushName 'a'", "Resolve", "JumpIfFalse @10", "PushName 'h'",
                     "Resolve", "MakeFunction 2 ''", "Operator 30", "Pop 1", "Jump @10",
                     "PushInteger 1", "Return 1"}));
    // At the start of a statement `function` opens a declaration, which must have a name; the
    // expressions further down may go without.
    expect_error({"function (a) {}", 2019, "(", "identifier"});
    expect_error({"return 1;", 2022, nullptr, nullptr});
    expect_error({"function f(a b) {}", 2019, "identifier", ")"});
    expect_error({"function f(a,) {}", 2019, ")", "identifier"});
    // A function expression's body hoists its direct declarations.
    auto e = compile("x = function (p) { main(); function main() {} };");
    ASSERT_TRUE(e->ok);
    EXPECT_EQ(e->declarations(0), (Lines{"0 p", "2 main"}));
    // The function expression follows the two instructions that resolve x, and an unnamed one
    // carries an empty name.
    EXPECT_EQ(e->code().at(2), "MakeFunction 0 ''");
    // The parentheses make this an expression, which is called on the spot. Without arguments the
    // callee is used directly, with no Duplicate or ReadValue before the call.
    auto named = compile("(function g() {})()");
    ASSERT_TRUE(named->ok);
    EXPECT_EQ(named->code(),
              (Lines{"MakeFunction 0 'g'", "Jump @2", "Operator 28 0", "Pop 1"}));
    // Compiling as a function body allows `return`.
    auto body = compile("return 2;", ~0u, "main");
    ASSERT_TRUE(body->ok);
    // The source itself becomes the body of function 0, which the top level declares under the
    // given name.
    EXPECT_EQ(body->declarations(), (Lines{"2 main"}));
    EXPECT_EQ(body->function(0), (Lines{"PushInteger 2", "Return 1"}));
}

TEST(ZubScriptParser, Expressions)
{
    // Assignment groups to the right: both targets are resolved first, then the two assignments
    // run from the inside out.
    EXPECT_EQ(body_code("a = b = c"),
              (Lines{"PushName 'a'", "Resolve", "PushName 'b'", "Resolve", "PushName 'c'",
                     "Resolve", "Operator 30", "Operator 30", "Pop 1"}));
    // Left to right: a left operand, an object before its index, a function or constructor
    // before its arguments and every argument are read as values before what follows runs.
    EXPECT_EQ(body_code("a - b - c"),
              (Lines{"PushName 'a'", "Resolve", "ReadValue", "PushName 'b'", "Resolve",
                     "Operator 45", "ReadValue", "PushName 'c'", "Resolve", "Operator 45",
                     "Pop 1"}));
    // A compound assignment reads its target's value first and assigns the result.
    EXPECT_EQ(body_code("a += b"),
              (Lines{"PushName 'a'", "Resolve", "Duplicate 0", "ReadValue", "PushName 'b'",
                     "Resolve", "Operator 48", "Operator 30", "Pop 1"}));
    // Index 6 is the operator in the pattern of `a += b` above, after the target is resolved,
    // duplicated and read, and b is resolved.
    EXPECT_EQ(body_code("a >>>= b").at(6), "Operator 57");
    EXPECT_EQ(body_code("a ^= b").at(6), "Operator 50");
    // A call with arguments keeps the callee's reference (its `this`) below its value.
    EXPECT_EQ(body_code("o.f(a)"),
              (Lines{"PushName 'o'", "Resolve", "PushName 'f'", "Operator 24", "Duplicate 0",
                     "ReadValue", "PushName 'a'", "Resolve", "ReadValue", "Operator 28 1 1",
                     "Pop 1"}));
    // `&&` and `||` test and give values: each operand is read once, where it stands.
    EXPECT_EQ(body_code("a || b && c"),
              (Lines{"PushName 'a'", "Resolve", "ReadValue", "Duplicate 0", "JumpIfTrue @16",
                     "Pop 0", "PushName 'b'", "Resolve", "ReadValue", "Duplicate 0",
                     "JumpIfFalse @15", "Pop 0", "PushName 'c'", "Resolve", "ReadValue",
                     "ReadValue", "Pop 1"}));
    // `new` takes the whole of `a.b` as its constructor together with the first argument list;
    // `.d` then applies to the new object. Unlike a call, it keeps no duplicate reference below
    // the constructor's value.
    EXPECT_EQ(body_code("new a.b(c).d"),
              (Lines{"PushName 'a'", "Resolve", "PushName 'b'", "Operator 24", "ReadValue",
                     "PushName 'c'", "Resolve", "ReadValue", "Operator 71 1", "PushName 'd'",
                     "Operator 24", "Pop 1"}));
    EXPECT_EQ(body_code("new F"), body_code("new F()"));
    EXPECT_EQ(body_code("new F").at(2), "Operator 71 0");
    // The conditional groups to the right: the part after the first colon is itself `c ? d : e`.
    // Both jumps lead to 14, where one value is left whichever branch ran.
    EXPECT_EQ(body_code("a ? b : c ? d : e"),
              (Lines{"PushName 'a'", "Resolve", "JumpIfFalse @6", "PushName 'b'", "Resolve",
                     "Jump @14", "PushName 'c'", "Resolve", "JumpIfFalse @12", "PushName 'd'",
                     "Resolve", "Jump @14", "PushName 'e'", "Resolve", "Pop 1"}));
    // The operands are the number of arguments, 2, and a 1 that appears when the callee's
    // reference was kept below its value; a call without arguments shows a single 0.
    EXPECT_EQ(body_code("f(a, b)").at(10), "Operator 28 2 1");
    EXPECT_EQ(body_code("(a, b)").at(4), "Operator 23");
    EXPECT_EQ(body_code("x[a, b]").at(7), "Operator 23");
    // The minus applies to a alone, before the multiplication.
    EXPECT_EQ(body_code("-a * b"),
              (Lines{"PushName 'a'", "Resolve", "Operator 77", "ReadValue", "PushName 'b'",
                     "Resolve", "Operator 43", "Pop 1"}));
    EXPECT_EQ(body_code("a + b * c"),
              (Lines{"PushName 'a'", "Resolve", "ReadValue", "PushName 'b'", "Resolve",
                     "ReadValue", "PushName 'c'", "Resolve", "Operator 43", "Operator 48",
                     "Pop 1"}));
    // `typeof` comes last, after the member, index and call steps, so it applies to the result of
    // the call.
    EXPECT_EQ(body_code("typeof a.b[c]()"),
              (Lines{"PushName 'a'", "Resolve", "PushName 'b'", "Operator 24", "ReadValue",
                     "PushName 'c'", "Resolve", "Operator 26", "Operator 28 0", "Operator 69",
                     "Pop 1"}));
    EXPECT_EQ(body_code("a in b, c instanceof d").at(5), "Operator 73");
    // The end of the source has no text to quote, so it is reported as "(no token)".
    expect_error({"a +", 2018, "(no token)", nullptr});
    expect_error({"a.if", 2018, "if", nullptr});
    expect_error({"f(a", 2019, "(no token)", ")"});
    expect_error({"x = a ? b;", 2019, ";", ":"});
    expect_error({"(a", 2019, "(no token)", ")"});
}

TEST(ZubScriptParser, ErrorsAndPositions)
{
    auto c = compile("class = 1");
    ASSERT_FALSE(c->ok);
    EXPECT_EQ(c->error.code, 2018);
    EXPECT_EQ(c->error.line, 1);
    // Columns count from 0 and point just behind the offending token: "class" fills 0 to 4, which
    // gives 5.
    EXPECT_EQ(c->error.column, 5);
    EXPECT_EQ(str(c->error.found), "class");
    // The returned error carries the code, while the message is fetched through ZubError's thread
    // description, so it is read right after this call, before another error can replace it.
    const ZubError report = make_parse_error(c->error);
    EXPECT_EQ(report.code(), 1090);
    EXPECT_EQ(str(ZubError::get_thread_description().message),
              "Unexpected token class found happened at line: 1 of file F, col:5 near class");

    // Code 0 marks a source that has to compile. It stands next to its counterpart: in `"abc\"`
    // the backslash escapes the closing quote, so the string never ends, while in `"abc\\"` the
    // two backslashes form a pair and the quote closes it.
    const ErrorCase cases[] = {
        {"x = \"abc\ny\";", 2020, nullptr, nullptr},
        {"x = \"abc\\\"", 2020, nullptr, nullptr},
        {"x = \"abc\\\\\"", 0, nullptr, nullptr},
        {"x = '", 2020, nullptr, nullptr},
        {"if (a", 2019, "(no token)", ")"},
        {"if (a)", 2024, nullptr, nullptr},
        {"{ a;", 2019, "(no token)", "}"},
        {"@", 2025, nullptr, nullptr},
        {"x = 1e;", 2025, nullptr, nullptr},
        {"}", 2018, "}", nullptr},
        {"a b", 2019, "identifier", ";"},
        {"var 1;", 2019, "decimal number", "identifier"},
        {"x = y z", 2019, "identifier", ";"},
        {"do x; until (y)", 2019, "identifier", "while"},
        {"enum = 1", 2018, "enum", nullptr},
        {"if (a) b else c", 2019, "else", ";"},
        {"a {b}", 2019, "{", ";"},
        {"while (a) b {c}", 2019, "{", ";"},
    };
    for (const ErrorCase& e : cases)
    {
        if (e.code == 0)
            EXPECT_TRUE(compile(e.source)->ok) << e.source;
        else
            expect_error(e);
    }
    auto second = compile("a;\n  b c");
    EXPECT_EQ(second->error.line, 2);
    // The count restarts on each line: c is at 4 after two blanks, b and another blank, so the
    // column behind it is 5.
    EXPECT_EQ(second->error.column, 5);
}

TEST(ZubScriptParser, SourceTexts)
{
    // Format-control characters are removed before lexing; any encoding compiles.
    EXPECT_EQ(body_code("a\xE2\x80\x8E"
                        "b = '\xC3\xA9'"),
              (Lines{"PushName 'ab'", "Resolve", "PushString '\xC3\xA9'", "Operator 30",
                     "Pop 1"}));
    const ZubDescStr utf16 = u8("x = 'caf\xC3\xA9' + y").converted(ZubEnc::utf16_le, true);
    Compiled c;
    const std::uint32_t features = ~0u;
    // Calls the compiler directly, because compile() would wrap the source as UTF-8.
    ASSERT_TRUE(compile_text(&features, utf16, c.script, c.error));
    EXPECT_EQ(c.code(),
              (Lines{"PushName 'x'", "Resolve", "PushString 'caf\xC3\xA9'", "ReadValue",
                     "PushName 'y'", "Resolve", "Operator 48", "Operator 30", "Pop 1"}));
    // A jump to a place right after a line break lands on its `Line` instruction.
    auto lines = compile("if (a) b;\nc");
    ASSERT_TRUE(lines->ok);
    // Walks the raw words, since the listing hides the very Line instruction this test is about.
    // An instruction takes one word plus its operands, so the step has to be computed from each
    // word.
    std::uint32_t p = 0;
    while (Text::opcode_of(lines->script.get_code(p)) != Text::op_jump_if_false)
        p += 1 + Text::operand_count_of(lines->script.get_code(p));
    const std::uint32_t target = lines->script.get_code(p + 1);
    EXPECT_EQ(Text::opcode_of(lines->script.get_code(target)), std::uint32_t(Text::op_line));
    EXPECT_EQ(lines->script.get_code(target + 1), 2u);
}

TEST(ZubScriptParser, UndecodableSourceIsALexicalError)
{
    // Bytes that are no UTF-8 character, wherever they stand, make the source fail with
    // 2025 at their line and column (units from the line start), never read as a character.
    struct UndecodableCase
    {
        const char* source;
        int line;
        int column;
    };
    const UndecodableCase cases[] = {
        {"x = 'a\xFF';", 1, 6},              // not a lead byte
        {"x = 1; // \x80", 1, 10},           // a lone continuation, in a comment
        {"/* \xC0\xAF */ x", 1, 3},         // over-long form of '/'
        {"x = 1;\ny = '\xED\xA0\x80'", 2, 5}, // a surrogate in UTF-8
        {"a;\r\nb;\rc = \xF4\x90\x80\x80", 3, 4}, // above U+10FFFF
        {"a;\xE2\x80\xA8 \xE2\x82", 2, 1}, // cut at the end, after U+2028
        {"var \xC3\xA9t\xC3\xA9 = '\xE9'", 1, 13},
    };
    for (const UndecodableCase& e : cases)
    {
        auto c = compile(e.source);
        EXPECT_FALSE(c->ok) << e.source;
        EXPECT_EQ(c->error.code, 2025) << e.source;
        EXPECT_EQ(c->error.line, e.line) << e.source;
        EXPECT_EQ(c->error.column, e.column) << e.source;
    }
    // A lone surrogate unit of UTF-16 is refused as well; the same text well formed compiles.
    const std::string units("x\0=\0'\0\x01\xD8'\0", 10);
    // Five UTF-16 units, low byte first: x, =, a quote, the lone unit 0xD801 and the closing
    // quote.
    Compiled lone;
    const std::uint32_t features = ~0u;
    EXPECT_FALSE(compile_text(&features, ZubDescStr(units.data(), units.size(), ZubEnc::utf16_le),
                              lone.script, lone.error));
    EXPECT_EQ(lone.error.code, 2025);
    // In UTF-16 the column counts 16-bit units: x, = and the quote come before the surrogate.
    EXPECT_EQ(lone.error.column, 3);
    Compiled pair;
    // With 0xDC37 after 0xD801 the two units form one character, U+10437, and the source becomes
    // valid.
    const std::string paired("x\0=\0'\0\x01\xD8\x37\xDC'\0", 12);
    EXPECT_TRUE(compile_text(&features, ZubDescStr(paired.data(), paired.size(), ZubEnc::utf16_le),
                             pair.script, pair.error));
}

TEST(ZubScriptParser, FeatureFlags)
{
    // Clearing bit value 1 makes `while` fail with 1091, a code apart from the syntax errors.
    expect_error({"while (1);", 1091, nullptr, nullptr}, ~0u & ~1u);
    expect_error({"function f() {}", 1091, nullptr, nullptr}, ~0u & ~2u);
    // Bit value 2 governs function declarations, not function expressions. With the whole mask
    // cleared, `var` and `with` still compile.
    EXPECT_TRUE(compile("x = function () {};", ~0u & ~2u)->ok);
    EXPECT_TRUE(compile("var a; with (a) b;", 0)->ok);
}

TEST(ZubScriptParser, DeepNestingAndRoundTrip)
{
    // A parser that called itself for each parenthesis could exhaust the call stack at this depth.
    // Parentheses emit nothing, so the code must be the same as for a bare `1`.
    const std::size_t depth = 100000;
    std::string deep(depth, '(');
    deep += "1";
    deep += std::string(depth, ')');
    auto c = compile(deep);
    ASSERT_TRUE(c->ok) << c->error.code;
    EXPECT_EQ(c->code(), (Lines{"PushInteger 1", "Pop 1"}));

    // Between them the sources use holes, object and regular expression literals, a non-ASCII
    // string, nested functions, labels, for-in, switch, with and try with both blocks, so the
    // saved form contains many kinds of instruction and jump.
    const char* sources[] = {
        "var a = [1, , {b: /x/g}], s = 'é';\nfunction f(x) {\n  try { return x; }\n  "
        "catch (e) { throw e; } finally { a++; }\n}\nL: for (var i in a) { if (i) continue L; "
        "else break; }\nswitch (a) { case 1: default: f(2); }\nwith (a) do a--; while (a > 0)",
        "x = function () { return function g() {\n}; };\n",
    };
    for (const char* source : sources)
    {
        auto compiled = compile(source);
        ASSERT_TRUE(compiled->ok) << source << " -> " << compiled->error.code;
        ZubByteStream stream;
        ZubByteStreamIter out = stream.begin_write();
        ASSERT_EQ(compiled->script.save(out, ZubEnc::utf8), 0);
        // A fresh object makes sure the load relies on the stream alone; 0 is the success value of
        // both save and load.
        Text loaded;
        ZubByteStreamConstIter in = stream.begin_read();
        EXPECT_EQ(loaded.load(in), 0) << source;
    }
}
} // namespace

#include "tests/Zub/zublib/script/PeerTestSupport.h"

#include <fstream>

namespace
{
// node-acorn (ecmaVersion 3) decides accept or reject on ES3 snippets and on every mutation
// that deletes or duplicates one of their tokens. Left out, where this language deliberately
// differs: function declarations inside statements, numbers that start with 0, the words
// "__litteralstr" and "debugger", and regular expressions (none are in the corpus); and
// "++ ++" or "-- --", whose invalid assignment target acorn refuses while parsing and this
// language at run time.
TEST(ZubScriptParserPeerTest, AcceptsWhatNodeAcornAccepts)
{
    // The order matters: the command that tries to load acorn runs only when node is present, and
    // it prints "ok" only if the load succeeded.
    if (!script_test::have("node") ||
        vindle_test::run_command(
            "NODE_PATH=/usr/share/nodejs node -e \"require('acorn')\" && echo ok")
                .find("ok") == std::string::npos)
        GTEST_SKIP() << "node or node-acorn missing";
    // Tokens separated by single blanks; "|" stands for a line break.
    const std::vector<std::string> snippets = {
        "var a = 1 , b ;",
        "var c = a ? b : d , e = [ 1 , , 2 ] ;",
        "x = { a : 1 , 'b' : [ ] , 3 : null } ;",
        "for ( var i = 0 ; i < 10 ; i ++ ) { s += i ; }",
        "for ( i in o ) if ( i ) continue ; else break ;",
        "L : while ( a ) { do { a -- ; } while ( a > 1 ) ; break L ; }",
        "switch ( x ) { case 1 : a ( ) ; default : b ; case 2 : }",
        "try { f ( ) ; } catch ( e ) { throw e ; } finally { g ( ) ; }",
        "function f ( a , b ) { return a + b * c ; }",
        "x = function ( ) { return new F ( 1 ) . g ; } ;",
        "a = b = c || d && ! e ;",
        "with ( o ) { x = typeof y == 'string' ; delete o . p ; }",
        "x = ( a , b ) ; y = void 0 ; z = - a + + b ;",
        "a | return | b",
        "a = b | ++ c",
        "if ( a ) b | else c",
        "o . f ( a ) [ b ] ( c ) ;",
        "x = a instanceof B && 'k' in o ;",
        "for ( ; ; ) { }",
        "x = y ? z ? 1 : 2 : 3 ;",
    };
    std::vector<std::string> corpus;
    // A blank after each token keeps neighbours from merging once the one between them is deleted.
    // Since "|" stands for a line break, the snippets cannot use it as an operator; "||" is a
    // different token and stays as it is.
    auto text_of = [](const std::vector<std::string>& tokens)
    {
        std::string text;
        for (const std::string& token : tokens)
            text += token == "|" ? "\n" : token + " ";
        return text;
    };
    for (const std::string& snippet : snippets)
    {
        std::vector<std::string> tokens;
        std::istringstream in(snippet);
        for (std::string token; in >> token;)
            tokens.push_back(token);
        corpus.push_back(text_of(tokens));
        // A snippet of n tokens gives up to 1 + 2n texts: itself, n with one token missing and n
        // with one token doubled. Line-break tokens take part too, which exercises semicolon
        // insertion.
        for (std::size_t i = 0; i < tokens.size(); ++i)
        {
            std::vector<std::string> deleted = tokens;
            deleted.erase(deleted.begin() + std::ptrdiff_t(i));
            corpus.push_back(text_of(deleted));
            std::vector<std::string> duplicated = tokens;
            duplicated.insert(duplicated.begin() + std::ptrdiff_t(i), tokens[i]);
            const std::string text = text_of(duplicated);
            if (text.find("++ ++") == std::string::npos &&
                text.find("-- --") == std::string::npos)
                corpus.push_back(text);
        }
    }
    const std::string path = ::testing::TempDir() + "acorn-parse-corpus.txt";
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& text : corpus)
        {
            // The file holds one text per line, so a line break inside a text is written as a
            // backslash and an n, which the script turns back. No snippet contains a backslash of
            // its own, so this cannot be misread.
            std::string escaped;
            for (char ch : text)
                escaped += ch == '\n' ? std::string("\\n") : std::string(1, ch);
            out << escaped << "\n";
        }
    }
    // With -e the first argument after the program is argv[1], here the path of the corpus. The
    // pop() removes the empty piece behind the final line break, and one verdict is printed per
    // text, in corpus order.
    const std::string program = R"(
const acorn = require('acorn');
const lines = require('fs').readFileSync(process.argv[1], 'utf8').split('\n');
lines.pop();
for (const line of lines) {
  const src = 'function wrap() {\n' + line.replace(/\\n/g, '\n') + '\n}';
  let ok = 1;
  try { acorn.parse(src, {ecmaVersion: 3, allowReturnOutsideFunction: false}); } catch (e) { ok = 0; }
  console.log(ok);
}
)";
    const std::vector<std::string> verdicts = script_test::lines_of(vindle_test::run_command(
        "NODE_PATH=/usr/share/nodejs node -e " + vindle_test::shell_quoted(program) + " " +
        vindle_test::shell_quoted(path)));
    // Removed before the assertion below, which leaves the test on failure and would otherwise
    // keep the file behind.
    std::remove(path.c_str());
    // Verdicts and texts are matched by index, so the counts have to agree before the loop; a
    // failed node run would give too few lines.
    ASSERT_EQ(verdicts.size(), corpus.size());
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < corpus.size(); ++i)
    {
        // `return` outside a function is refused by both; compile inside one for the rest.
        auto c = compile("function wrap() {\n" + corpus[i] + "\n}");
        const bool theirs = verdicts[i] == "1";
        accepted += theirs ? 1 : 0;
        EXPECT_EQ(c->ok, theirs) << "«" << corpus[i] << "» error " << c->error.code;
        if (!c->ok)
        {
            // A refusal has to come with a syntax error code in this range, not with some other
            // failure such as the disabled-feature code 1091.
            EXPECT_TRUE(c->error.code >= 2018 && c->error.code <= 2035) << corpus[i];
        }
    }
    // There are 20 unchanged snippets, so a larger number proves that some mutated texts were
    // accepted too, and that the agreement does not come from both sides refusing everything.
    EXPECT_GT(accepted, 20u);
}
} // namespace
