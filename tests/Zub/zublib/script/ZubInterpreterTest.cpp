// The evaluator end to end: small scripts run through `evaluate_text`, printing with `out`,
// against their expected output; the statuses that end runs; completions, results and the
// program error of a failed run; the pacing of collections and the user interface.
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/script/ZubInterpretText.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/script/ZubScriptParser.h"
#include "tests/Zub/zublib/script/ScriptHost.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using script_test::ScriptHost;
using script_test::utf8;

// `output` is everything the script prints, one line for each call of `out`.
struct Case
{
    const char* source;
    const char* output;
};

// Runs each case in a fresh environment; every case must end with status 0.
void run_cases(const Case* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        // A new host for each case keeps globals and changed prototypes of one script away from
        // the next.
        ScriptHost host;
        const SZubInterpretResult result = host.run(cases[i].source);
        // A failure prints the source along with the exception text, since the loop gives no other
        // hint which case it was.
        EXPECT_EQ(result.status, 0) << cases[i].source << "\n" << utf8(result.exception_text);
        EXPECT_EQ(host.output, cases[i].output) << cases[i].source;
    }
}

TEST(ZubInterpreter, ComparisonsAndEquality)
{
    // Two strings compare as text, so '10' < '9', but one number makes both numeric. The remainder
    // takes the sign of its left operand. Shift counts wrap at 32, so 1 << 33 is 1 << 1, and -1
    // >>> 28 leaves four bits, 15. In the last case & binds before ^ and ^ before |: 1 | 9 is 9.
    const Case cases[] = {
        {"out('10' < '9'); out(10 < '9');", "true\nfalse\n"},
        {"out(NaN < 1); out(NaN >= 1); out(1 > NaN); out(2 >= 2); out('b' > 'a');",
         "false\nfalse\nfalse\ntrue\ntrue\n"},
        {"out(null == undefined); out(null === undefined); out(0 == ''); out('1' == true);",
         "true\nfalse\ntrue\ntrue\n"},
        {"var o = {}; out(o == o); out(o == {}); out(o === o); out(NaN == NaN);",
         "true\nfalse\ntrue\nfalse\n"},
        {"out(1 + '2'); out('3' * '4'); out(7 % -3); out(-7 % 3); out(5 % 0);",
         "12\n12\n1\n-1\nNaN\n"},
        {"out(-1 >>> 28); out(-16 >> 2); out(1 << 33); out(5 & 3 | 8 ^ 1);", "15\n-4\n2\n9\n"},
    };
    run_cases(cases, std::size(cases));
}

TEST(ZubInterpreter, NamesTypeofDeleteAndIntegers)
{
    // `typeof` accepts an unknown name where a plain read throws, and deleting one gives true. ~4
    // is -5, so its negation is 5. The negation of ~2147483647 is 2147483648, one more than a
    // signed 32-bit integer holds, so the result has to become a double instead of wrapping to a
    // negative number.
    const Case cases[] = {
        {"out(typeof x);", "undefined\n"},
        {"try { out(x) } catch (e) { out(e.name + ': ' + e.message) }",
         "ReferenceError: unknown variable: x\n"},
        {"x = 1; out(this.x); out(delete y);", "1\ntrue\n"},
        {"var v = 1; out(delete v); out(v);", "false\n1\n"},
        {"out(typeof ~5); out(-(~4)); out(-(~2147483647)); out(-(~2147483647) > 0);",
         "number\n5\n2147483648\ntrue\n"},
        {"out(typeof null); out(typeof out); out(typeof function () {}); out(typeof '');",
         "object\nfunction\nfunction\nstring\n"},
    };
    run_cases(cases, std::size(cases));
}

TEST(ZubInterpreter, Calls)
{
    // Arguments are evaluated before the call, so n(undeclared) fails with `ran` still 0. A
    // constructor's primitive result is dropped in favour of the new object, and a prototype that
    // is no object is replaced by Object.prototype. In (0, o.f)() the comma expression keeps the
    // member's object, so `this` is o there too; standard ECMAScript would pass on the bare
    // function.
    const Case cases[] = {
        {"try { var o = {}; o.f() } catch (e) { out(e.name + ': ' + e.message) }",
         "TypeError: trying to call non-functional object (f)\n"},
        {"try { f() } catch (e) { out(e.name + ': ' + e.message) }",
         "ReferenceError: unknown variable: f\n"},
        {"var g = this; out((function () { return this === g; })());", "true\n"},
        {"function F() {} F.prototype = 5; out(new F().__proto__ === Object.prototype);",
         "true\n"},
        {"function F() { this.a = 1; return 5; } out(new F().a);", "1\n"},
        {"var ran = 0; function n() { ran = 1; } try { n(undeclared) } catch (e) { out(ran) }",
         "0\n"},
        {"try { out(undeclared) } catch (e) { out('not run') }", "not run\n"},
        {"var o = {f: function () { return this === o; }}; out((0, o.f)()); out(o.f());",
         "true\ntrue\n"},
        {"function f() { return; } function g() {} out(f()); out(g());",
         "undefined\nundefined\n"},
    };
    run_cases(cases, std::size(cases));
}

TEST(ZubInterpreter, Eval)
{
    // An argument that is no string comes back unchanged. Names declared by eval can be deleted,
    // those of an ordinary `var` cannot. Such a declaration goes to the enclosing variable scope,
    // not to the innermost one: y outlives the catch block, and z becomes a variable instead of a
    // member of o.
    const Case cases[] = {
        {"out(eval('1+1')); out(eval(5)); out(eval());", "2\n5\nundefined\n"},
        {"try { eval(1, 2) } catch (e) { out(e.name + ': ' + e.message) }",
         "EvalError: eval() not called with one argument\n"},
        {"try { new eval('1') } catch (e) { out(e.name + ': ' + e.message) }",
         "EvalError: eval() cannot be used as constructor\n"},
        {"function h() { eval('var a = 1'); var b = 2; out(delete a); out(delete b); } h();",
         "true\nfalse\n"},
        {"try { throw 1 } catch (e) { eval('var y = 2') } out(y);", "2\n"},
        {"var o = {}; with (o) { eval('var z = 1') } out('z' in o); out(z);", "false\n1\n"},
        {"function f() { var l = 3; return eval('l + 1'); } out(f());", "4\n"},
        {"try { eval('throw 7') } catch (e) { out(e) }", "7\n"},
    };
    run_cases(cases, std::size(cases));

    ScriptHost host;
    host.run("try { eval('a b') } catch (e) { out(e.name); out(e.message) }");
    // The first 12 characters are the name and its line break. The message is only searched for
    // its line number, so its wording may change.
    EXPECT_EQ(host.output.substr(0, 12), "SyntaxError\n");
    EXPECT_NE(host.output.find("happened at line: 1"), std::string::npos) << host.output;
}

TEST(ZubInterpreter, ControlFlow)
{
    // A completion that leaves a try block waits for the finally block, and a return or throw in
    // there replaces it: `return 2` wins over `return 1`. A break skips the loop's increment, so i
    // is still 1 afterwards. The switch enters at case 2 and falls through to 3, which gives "bc".
    // The last loops count to 5, then 7, then 9.
    const Case cases[] = {
        {"function f() { try { return 1 } finally { out('fin') } } out(f());", "fin\n1\n"},
        {"function f() { try { return 1 } finally { return 2 } } out(f());", "2\n"},
        {"try { try { throw 1 } finally { } } catch (e) { out('again ' + e) }", "again 1\n"},
        {"var x; try { throw 1 } catch (e) { x = e } out(x); out(typeof e);", "1\nundefined\n"},
        {"function t() { throw 3 } try { t() } catch (e) { out(e) }", "3\n"},
        {"try { with (null) {} } catch (e) { out(e.name + '[' + e.message + ']') }",
         "TypeError[]\n"},
        // break and continue run the finally blocks they leave, inner first.
        {"for (var i = 0; i < 3; i++) { try { if (i == 1) break; } finally { out('f' + i) } }"
         " out(i);",
         "f0\nf1\n1\n"},
        {"for (var i = 0; i < 2; i++) { try { try { continue; } finally { out('in' + i) } }"
         " finally { out('out' + i) } }",
         "in0\nout0\nin1\nout1\n"},
        {"var o = {1: 1, 2: 2}; for (var k in o) { try { if (k == '1') continue; out(k) }"
         " finally { out('f' + k) } }",
         "f1\n2\nf2\n"},
        {"try { for (;;) { try { break } finally { throw 'x' } } } catch (e) { out(e) }",
         "x\n"},
        {"a: for (var i = 0; i < 2; i++) { for (;;) { try { continue a } finally { out(i) } } }",
         "0\n1\n"},
        {"var s = ''; switch (2) { case 1: s += 'a'; case 2: s += 'b'; case 3: s += 'c'; break;"
         " default: s += 'd' } out(s);",
         "bc\n"},
        {"var i = 0; do { i++ } while (i < 5); while (i < 9) i += 2; out(i);", "9\n"},
    };
    run_cases(cases, std::size(cases));
}

TEST(ZubInterpreter, ForIn)
{
    // Index names come first in ascending order, then the others. In the second case the loop is
    // changed while it runs: the deleted 2 is not visited, nor are the added 0 and 4, and k is
    // undefined once the loop has ended. Own members come before inherited ones.
    const Case cases[] = {
        {"var o = {}; o[2] = 0; o[10] = 0; o.x = 0; o[1] = 0; var s = '';"
         " for (var k in o) s += k + ' '; out(s);",
         "1 2 10 x \n"},
        {"var o = {1: 1, 2: 2, 3: 3}; for (var k in o) { if (k == '1') { delete o[2]; o[0] = 4;"
         " o[4] = 4 } out(k) } out(k);",
         "1\n3\nundefined\n"},
        {"var o = {a: 1}; o[''] = 2; o.b = 3; var n = 0; for (var k in o) n++; out(n < 3);",
         "true\n"},
        {"function F() { this.own = 1 } F.prototype.inh = 2; for (var k in new F()) out(k);",
         "own\ninh\n"},
    };
    run_cases(cases, std::size(cases));
}

TEST(ZubInterpreter, Activation)
{
    // `arguments` and the parameters share their values in both directions, and a parameter
    // without an argument is undefined without adding to the length. Of two functions with one
    // name the later wins, and a `var` without a value leaves it in place. Each call of mk makes
    // its own c, so a reaches 2 while b is at 1.
    const Case cases[] = {
        {"function f(a, b) { out(b); out(arguments.length) } f(1);", "undefined\n1\n"},
        {"function f(a) { arguments[0] = 9; out(a); a = 4; out(arguments[0]) } f(1);",
         "9\n4\n"},
        {"function f(a) { out(arguments[2]); out(arguments.callee === f) } f(1, 2, 3);",
         "3\ntrue\n"},
        {"function f(a) { var s = ''; for (var k in arguments) s += k; out(s) } f(1, 2);",
         "01\n"},
        {"out(d()); function d() { return 1 } function d() { return 2 } var d; out(typeof d);",
         "2\nfunction\n"},
        {"out((function () { return g(); function g() { return 1; } })());", "1\n"},
        {"function mk() { var c = 0; return function () { return ++c } }"
         " var a = mk(), b = mk(); a(); out(a()); out(b());",
         "2\n1\n"},
    };
    run_cases(cases, std::size(cases));
}

// Names read without a walk of the scope chain must still resolve as the walk does when
// the scopes change under a position that was read before.
TEST(ZubInterpreter, DirectReadsFollowTheScopes)
{
    // Each script runs the same read more than once, because the first run alone would not show
    // whether a remembered position is still used after the scopes changed. The arithmetic in the
    // increment case is 1 + 3 + 3 + 1 = 8, with i going 1, 2, 3, 2, 1.
    const Case cases[] = {
        // A global removed and made again, and one that only the prototype has.
        {"h = 1; function f() { return h; } out(f()); delete h;"
         " try { f(); } catch (e) { out(e.name); } h = 2; out(f()); out(h);"
         " function p() { return typeof hasOwnProperty; } out(p()); hasOwnProperty = 3; out(p());",
         "1\nReferenceError\n2\n2\nfunction\nnumber\n"},
        // eval declares a name of the call after the global of that name was read there.
        {"var g = 'global'; function f(code) { var r = g; eval(code); return r + ' ' + g; }"
         " out(f('')); out(f('var g = \\'local\\'')); out(f('')); out(g);",
         "global global\nglobal local\nglobal global\nglobal\n"},
        // with and catch scopes at the top level and in calls, also around the same read.
        {"var v = 'global'; function read() { return v; } var seen = [];"
         " for (var i = 0; i < 2; i++) { with ({v: 'member'}) { seen[seen.length] = v + read(); }"
         " seen[seen.length] = v; try { throw 'thrown'; } catch (v) { seen[seen.length] = v; } }"
         " out(seen.join());",
         "memberglobal,global,thrown,memberglobal,global,thrown\n"},
        // A global function reassigned and a non-function under the same call position.
        {"function g() { return 1; } function call() { return g(); } out(call());"
         " g = function () { return 2; }; out(call()); g = 5;"
         " try { call(); } catch (e) { out(e.name); }",
         "1\n2\nTypeError\n"},
        // Recursion through a global and a local name of the same function.
        {"function fact(n) { var self = fact; return n < 2 ? 1 : n * self(n - 1); } out(fact(10));"
         " var depth = 0; function down(n) { depth++; return n ? down(n - 1) : depth; } "
         "out(down(2000));",
         "3628800\n2001\n"},
        // ++ and -- in place, except on a read-only global and on a value that is no number.
        {"var r = Infinity--; out(r + ' ' + Infinity + ' ' + (NaN++) + ' ' + NaN);"
         " var s = '5'; s++; out(typeof s + ' ' + s); var i = 1; out(i++ + ++i + i-- + --i);"
         " function f(p) { var t = 'x'; p++; ++p; t++; return p + ' ' + t; } out(f(1)); out(f());",
         "Infinity Infinity NaN NaN\nnumber 6\n8\n3 NaN\nNaN NaN\n"},
        // Members by index and by text: indexes, texts of indexes, other numbers, aliases.
        {"var a = [1, 2, 3]; out(a[-0] + a['1'] + ' ' + a[1.5] + ' ' + a['length'] + ' ' + a[NaN]);"
         " var o = {}; o[1.5] = 'x'; o['1.5'] += 'y'; out(o[1.5]); a['5'] = 6;"
         " out(a.length + ' ' + a[4]); function f(p) { arguments['0'] = 'set'; return p; }"
         " out(f(1)); try { null[0]; } catch (e) { out(e.name); }",
         "3 undefined 3 undefined\nxy\n6 undefined\nset\nTypeError\n"},
        // Callees in the activation and in the global object get the global object as this.
        {"var self = this; function who() { return this === self; }"
         " function local() { var w = who; return w() + ' ' + who(); } out(local()); out(who());",
         "true true\ntrue\n"},
    };
    run_cases(cases, std::size(cases));
}

// The same compiled script run under two scope chains whose outermost object is not the
// global object: each run reads its own object's members and calls its functions with that
// object as this.
TEST(ZubInterpreter, DirectReadsOfAnotherOutermostObject)
{
    ScriptHost host;
    ZubInterpretStack& stack = host.env.stack;
    // Compiled once, outside the loop: the same script object has to serve all three runs, or
    // nothing remembered from an earlier run could show up in a later one.
    ZubSmartPtr<ZubInterpretText, 0> script(new ZubInterpretText(host.env.heap));
    const std::string source =
        "var v = tag; function who() { return this.v; } out(v + ' ' + who());";
    ZubJavaScript::SParseError parse_error;
    ASSERT_TRUE(ZubJavaScript::compile_text(&host.env.language_features,
                                            ZubDescStr(source.data(), source.size(), ZubEnc::utf8),
                                            *script, parse_error, nullptr, true));
    std::string expected;
    // "first" comes back at the end in a new object, so both changes of scope, to the second
    // object and away from it, are covered.
    for (const char* tag : {"first", "second", "first"})
    {
        ZubIGCVariant scope(&stack);
        ASSERT_EQ(host.env.heap->create_object(scope.value), 0);
        ZubVariant value;
        value.set_string(ZubDescStr(tag, ZUB_STR_END, ZubEnc::us_ascii));
        SZubSOI id;
        id.assign_name(ZubDescStr("tag", ZUB_STR_END, ZubEnc::us_ascii));
        ASSERT_EQ(ZubScriptableObject::put_member(scope.value.get_object(), id, stack, value), 0);
        // The chain below does not contain the global object, so the script finds `out` only if
        // this object has it as a member.
        id.assign_name(ZubDescStr("out", ZUB_STR_END, ZubEnc::us_ascii));
        ASSERT_EQ(ZubScriptableObject::get_member(host.env.get_global_object(), id, stack, value),
                  0);
        ASSERT_EQ(ZubScriptableObject::put_member(scope.value.get_object(), id, stack, value), 0);
        ZubInterpretScopeChain chain;
        chain.set_binding(host.env.heap, &stack);
        ASSERT_EQ(chain.push(scope.value.get_object(), true), 0);
        // run_text is called directly here, so the test itself directs the printing of `out` to
        // the host's string and takes the pointer away again after the run.
        script_test::t_out_sink = &host.output;
        const SZubInterpretResult result = ZubInterpreter::run_text(
            nullptr, script.pointer(), chain, host.env, scope.value, nullptr, false);
        script_test::t_out_sink = nullptr;
        EXPECT_EQ(result.status, 0) << utf8(result.exception_text);
        // The first word is the variable v, the second is this.v inside who(). They agree only if
        // the call was given this run's outermost object as `this`.
        expected += std::string(tag) + " " + tag + "\n";
    }
    EXPECT_EQ(host.output, expected);
}

TEST(ZubInterpreter, Functions)
{
    // A function made by the Function constructor sees the globals, not the locals around it: 1 +
    // 2 + 5 is 8, with l taken from outside f. `apply` goes by the length member, so the missing
    // index 1 arrives as undefined. The name of a function expression is known inside it only. A
    // function's length can be neither changed nor deleted.
    const Case cases[] = {
        {"var l = 5; function f() { var l = 1; return new Function('a', 'b', 'return a+b+l') }"
         " out(f()(1, 2)); out(Function()());",
         "8\nundefined\n"},
        {"out((function (a) { return a; }).toString());"
         " out(Object.prototype.toString.toString());",
         "function noname() { }\n[native function]\n"},
        {"function f(a, b) { out(a); out(b) } f.apply(null, {length: 2, 0: 'x'});",
         "x\nundefined\n"},
        {"function f() {} try { f.apply({}, 5) } catch (e) { out(e.name + ': ' + e.message) }",
         "TypeError: apply() need an array-like object as second parameter\n"},
        {"var g = this; function f(a) { out(this === g); out(a) } f.call(); f.call({}, 2);",
         "true\nundefined\nfalse\n2\n"},
        {"var f = function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }; out(f(5));"
         " out(typeof fact);",
         "120\nundefined\n"},
        {"function f(a, b, c) {} out(f.length); f.length = 9; delete f.length; out(f.length);",
         "3\n3\n"},
        {"function F() {} var o = new F(); out(o instanceof F); out(o instanceof Object);"
         " out(F.prototype.constructor === F);",
         "true\ntrue\ntrue\n"},
        {"try { new Function('a b') } catch (e) { out(e.name) }", "SyntaxError\n"},
        // Function.prototype runs no code and gives undefined.
        {"out(Function.prototype()); out(Function.prototype.length);", "undefined\n0\n"},
    };
    run_cases(cases, std::size(cases));
}

// ---- Statuses ----------------------------------------------------------------------------

RuntimeError run_status(const std::string& source, std::string* output = nullptr)
{
    // The host dies with this call, so the output has to be copied out before the return; passing
    // null skips that.
    ScriptHost host;
    const SZubInterpretResult result = host.run(source);
    if (output)
        *output = host.output;
    return result.status;
}

TEST(ZubInterpreter, StatusesThatEndRuns)
{
    // The catch block is there to show that it does not run: a caught error would let the script
    // end with 0, as the 5++ case below does.
    EXPECT_EQ(run_status("function r() { r() } try { r() } catch (e) { out('caught') }"), 2007);
    EXPECT_EQ(run_status("out(__litteralstr(-1))"), 2012);
    EXPECT_EQ(run_status("function f() { var __proto__ = 1 } f()"), 2002);
    std::string output;
    // Index 0 is the script's first string, and that is the name `out` itself.
    EXPECT_EQ(run_status("out(__litteralstr(0))", &output), 0);
    EXPECT_EQ(output, "out\n");
    EXPECT_EQ(run_status("try { 5++ } catch (e) { out(e.name + ': ' + e.message) }", &output), 0);
    EXPECT_EQ(output, "ReferenceError: Assignment target must be a member or variable\n");
    // 2017 is the status of an exception that no handler took.
    EXPECT_EQ(run_status("throw 1"), 2017);
    // Conversions calling themselves nest native runs: bounded, not a machine-stack overflow.
    EXPECT_EQ(run_status("var o = {}; o.toString = function () { return '' + this; };"
                         " try { '' + o } catch (e) { out('caught') }"),
              2007);
    // The comparison converts o by calling valueOf, whose own comparison converts it again, so
    // here too the nesting comes from conversions and not from a call in the script.
    EXPECT_EQ(run_status("var o = {valueOf: function () { return this < 1; }}; o < 1"), 2007);
}

// A native function ending the script at once, as the application's exit does.
RuntimeError exit_function(ZubScriptableObject*, std::uint32_t, ZubInterpretStack&, ZubVariant&,
                           std::uint32_t, bool)
{
    // A status other than 0 ends the run; it is not turned into an exception the script could
    // catch.
    return 2006;
}

TEST(ZubInterpreter, NativeStatusEndsTheRunAtOnce)
{
    // Static storage lets the descriptions outlive the host they are registered with.
    static const ZubInterpreter::SObjectDesc objects[] = {
        {zub_static_str("quit"), 1, 15, exit_function, nullptr, 0, zub_static_str(""), nullptr,
         nullptr, 0, nullptr, 0, nullptr}};
    static const ZubInterpreter::SModuleDesc module = {objects, 1, nullptr, 0};
    ScriptHost host;
    host.env.register_module(module, dynamic_cast<ZubInterpretObject*>(host.env.get_global_object()));
    const SZubInterpretResult result =
        host.run("try { quit() } catch (e) { out('caught') } finally { out('fin') } out('after')");
    // Neither the catch nor the finally block runs, nor the statement behind them. The stack is
    // still unwound completely, so the environment holds no remains of the stopped run.
    EXPECT_EQ(result.status, 2006);
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(host.env.stack.get_state_count(), 0u);
    EXPECT_EQ(host.env.stack.get_count(), 0u);
}

// A native object whose member "tick" counts its reads: 1, 2, 3...
class TickingObject : public ZubInterpretObject
{
public:
    using ZubInterpretObject::ZubInterpretObject;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override
    {
        // Only "tick" is special; any other member goes to the base class, so the object otherwise
        // behaves like a plain one.
        if (id != SZubSOI::named("tick"))
            return ZubInterpretObject::get_local_state(id, stack, value);
        // Counted before it is handed out, so the value read is the number of reads so far and a
        // needless second read shows up in the script's output.
        value.set_number(double(++reads));
        return 0;
    }
    int reads = 0;
};

TEST(ZubInterpreter, LogicalOperatorsReadTheirOperandsOnce)
{
    // If `||` read its left operand once for the test and again for the result, the first case
    // would print 2. In the fourth, the first tick is only tested, so 7 plus the second read, 2,
    // gives 9. In the last, 1 is true, the right side is not read, and the body gets 2.
    const Case cases[] = {
        {"out(ticking.tick || 0);", "1\n"},
        {"out(ticking.tick && ticking.tick);", "2\n"},
        {"var v = 0 || ticking.tick; out(v);", "1\n"},
        {"out((ticking.tick && 7) + ticking.tick);", "9\n"},
        {"if (ticking.tick || ticking.tick) out(ticking.tick);", "2\n"},
    };
    for (const Case& c : cases)
    {
        // Host and object are made anew for each case, so the count starts at 0 again.
        ScriptHost host;
        // The variant is bound to the stack and holds the new object until it has become a member
        // of the global object.
        ZubIGCVariant held(&host.env.stack);
        held.value.set_object(new TickingObject(host.env.stack.get_heap()));
        ASSERT_EQ(ZubScriptableObject::put_member(host.env.get_global_object(),
                                                  SZubSOI::named("ticking"), host.env.stack,
                                                  held.value),
                  0);
        const SZubInterpretResult result = host.run(c.source);
        EXPECT_EQ(result.status, 0) << c.source << "\n" << utf8(result.exception_text);
        EXPECT_EQ(host.output, c.output) << c.source;
    }
}

TEST(ZubInterpreter, FramesDumpShowsArgumentsCut)
{
    // Texts show 80 characters, Arrays 16 elements (an Array two levels down as "..."),
    // "..." marking the rest; small values show whole, as `join` and quoting give them.
    ScriptHost host;
    // valueOf of String is called on the number 5 only to make it fail, so that its frame with all
    // arguments appears in the text.
    const SZubInterpretResult result = host.run(
        "var a = []; for (var i = 0; i < 20; i++) a.push(i);"
        "var t = ''; for (var j = 0; j < 100; j++) t += String.fromCharCode(0xE9);"
        "String.prototype.valueOf.call(5, a, t, [t, [1, [2, [3]]]], 'it\\'s', [null, 'a'])");
    EXPECT_EQ(result.status, 2017);
    std::string accents;
    // Each of these characters takes two bytes in UTF-8, so the cut comes after 160 bytes: the
    // limit counts characters.
    for (int k = 0; k < 80; ++k)
        accents += "\xC3\xA9";
    // A text is quoted as an argument of its own but not within an Array, and a quote inside it is
    // escaped. The null element shows as nothing, which gives the two commas before the last a.
    // Only this part is searched for, as other text may surround it.
    EXPECT_NE(utf8(result.exception_text)
                  .find("native function String.valueOf(0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,"
                        "15,...,'" + accents + "'...," + accents + "...,1,...,'it\\'s',,a)"),
              std::string::npos)
        << utf8(result.exception_text);
}

TEST(ZubInterpreter, BadOpcodeInsideTryEndsTheRun)
{
    ScriptHost host;
    ZubSmartPtr<ZubInterpretText, 0> script(new ZubInterpretText(host.env.heap));
    // Try (catch 7, finally 8, start 0, end 9); opcode 13; EndTry; catch: nothing; end.
    script->append_instruction(ZubInterpretText::op_try, 4);
    // These are already word positions, not label numbers, so resolve_labels must not be called on
    // this script.
    for (std::uint32_t operand : {7u, 8u, 0u, 9u})
        script->append_operand(operand);
    script->append_instruction(ZubInterpretText::op_push, 1);
    script->append_operand(0);
    script->append_instruction(ZubInterpretText::op_no_operation, 0);
    script->append_instruction(ZubInterpretText::op_no_operation, 0);
    script->append_instruction(ZubInterpretText::op_no_operation, 0);
    // The positions 7, 8 and 9 are written by hand and match only this layout: Try in words 0 to
    // 4, the faulty instruction in 5 and 6, then three single words.
    ASSERT_EQ(script->get_code_count(), 10u);
    const SZubInterpretResult result = ZubInterpreter::run_text(
        nullptr, script.pointer(), host.env.scope_chain, host.env, host.env.global_object,
        nullptr, false);
    // The instruction at 5 lies inside the try range [0, 7), yet the catch block is not entered,
    // and the handler is removed as the run ends.
    EXPECT_EQ(result.status, 2011);
    EXPECT_EQ(host.env.stack.get_handler_count(), 0u);
}

struct StoppingInterface : IZubScriptUserInterface
{
    int yields = 0;
    int zones = 0;
    int stop_after = 3;
    // A zone of another kind counts 100 and leaving takes off just 1, so the sum returns to 0 only
    // if each zone entered was of kind 2 and was left again.
    void enter_progress_zone(int kind, double) override { zones += kind == 2 ? 1 : 100; }
    void leave_progress_zone() override { --zones; }
    // With the default of 3, the first two calls let the run go on and the third stops it.
    bool yield() override { return ++yields < stop_after; }
};

TEST(ZubInterpreter, YieldFalseStopsWithCanceled)
{
    ScriptHost host;
    StoppingInterface ui;
    host.env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    host.env.ui_data = &ui;
    // The loop has no end of its own, so the run can finish only through the interface.
    const SZubInterpretResult result = host.run("for (;;) {}");
    EXPECT_EQ(result.status, 1004);
    EXPECT_EQ(ui.yields, 3);
    EXPECT_EQ(ui.zones, 0);
    // `ui` is destroyed before `host`, which was declared first, so the host must not be left with
    // a way to reach it.
    host.env.ui_provider = nullptr;
}

TEST(ZubInterpreter, OneCollectionPerPeriodOfInstructions)
{
    ScriptHost host;
    StoppingInterface ui;
    // The interface is asked once per yield period: the run stops after three collection
    // periods and one yield period.
    ui.stop_after = int(3 * ZubInterpreter::collection_period / ZubInterpreter::yield_period + 1);
    host.env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    host.env.ui_data = &ui;
    // The counter is not tied to this host, so earlier tests may have raised it; only the
    // difference counts.
    const std::uint64_t before = ZubInterpreter::paced_collections();
    EXPECT_EQ(host.run("for (;;) {}").status, 1004);
    EXPECT_EQ(ZubInterpreter::paced_collections() - before, 3u);
    host.env.ui_provider = nullptr;
}

TEST(ZubInterpreter, CompletionValues)
{
    ScriptHost host;
    StoppingInterface ui;
    ui.stop_after = 1000;
    host.env.ui_provider = &SZubJavaScriptEnvironment::get_ui_from_data;
    host.env.ui_data = &ui;
    ZubVariant completion;
    // A value set beforehand shows that even an empty script overwrites the completion.
    completion.set_number(5);
    EXPECT_EQ(host.run("", &completion, true).status, 0);
    EXPECT_EQ(completion.get_type(), zvt_none);
    // There is no instruction to run, so the interface is not asked once.
    EXPECT_EQ(ui.yields, 0);
    host.env.ui_provider = nullptr;

    ZubIGCVariant held(&host.env.stack);
    EXPECT_EQ(host.run("var a = 4; a", &held.value, true).status, 0);
    // The completion is the reference to the variable a, not yet its value; to_number has to look
    // it up to arrive at 4.
    ASSERT_EQ(held.value.get_type(), zvt_reference);
    EXPECT_EQ(utf8(held.value.get_reference().id.get_name()), "a");
    double number = 0;
    EXPECT_EQ(host.env.heap->to_number(host.env.stack, held.value, number), 0);
    EXPECT_EQ(number, 4);

    // With `false` the completion is not kept: the 3 is dropped, and the earlier reference is
    // replaced by undefined.
    EXPECT_EQ(host.run("1 + 2", &held.value, false).status, 0);
    EXPECT_EQ(held.value.get_type(), zvt_undefined);
}

TEST(ZubInterpreter, ScriptErrorsAndCompileFailures)
{
    SZubInterpretResult result;
    result.status = 2017;
    result.exception_text = ZubDescStr("T", ZUB_STR_END, ZubEnc::us_ascii);
    // The error takes over the status as its code. The full message is stored as the thread's
    // description, with the exception text on a line of its own below the heading.
    const ZubError error = ZubInterpreter::make_script_error(result);
    EXPECT_EQ(error.code(), 2017);
    EXPECT_EQ(utf8(ZubError::get_thread_description().message),
              "In JavaScript: Error: exception not handled\nT\n");

    ScriptHost host;
    // A script that does not compile is reported like one that threw: status 2017 and the error as
    // text, so a caller needs one path for both.
    const SZubInterpretResult failed = host.run("var = ;");
    EXPECT_EQ(failed.status, 2017);
    const std::string text = utf8(failed.exception_text);
    // rfind from position 0 can match only at the very beginning, so this tests the prefix.
    EXPECT_EQ(text.rfind("SyntaxError: ", 0), 0u) << text;
    EXPECT_NE(text.find("happened at line: 1"), std::string::npos) << text;

    const SZubInterpretResult thrown = host.run("throw new TypeError('bad')");
    EXPECT_EQ(thrown.status, 2017);
    // Only the first line is compared, since more text may follow it, such as the dump of the
    // frames.
    EXPECT_EQ(utf8(thrown.exception_text).rfind("TypeError: bad\n", 0), 0u);
}
} // namespace
