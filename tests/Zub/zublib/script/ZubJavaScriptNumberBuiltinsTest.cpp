// The Boolean, Number and Math built-ins on their worked examples (run in the collector's
// stress mode too), and the formatting routines on values near their limits.
#include "Zub/zublib/script/ZubJavaScriptNumberBuiltins.h"

#include "tests/Zub/zublib/script/ScriptCaseTable.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{
using script_test::run_script_cases;
using script_test::ScriptCase;
using script_test::utf8;

// Tests number formatting and the Boolean, Number and Math objects at two levels. Here each row
// holds a script and the complete text its out calls must produce, one line per call, with errors
// caught in the script and printed as names or messages. The test after it skips the interpreter:
// fixed, exponential and precision call the C++ formatters, check that they report success and
// return the text as UTF-8. That reaches arguments such as -1 digits directly.
TEST(ZubJavaScriptNumberBuiltinsTest, WorkedExamples)
{
    // Radices 1 and 37 fall back to decimal. toFixed rounds halves away from zero, so 2.5 gives 3
    // and -1.5 gives -2, while Math.round takes halves upwards and turns -2.5 into -2; 1.005 is
    // stored slightly below its decimal value and gives 1.00. Math.max stops converting once it
    // has met NaN, so n stays 0. Dividing 1 by a result exposes the sign of a zero. The for-in
    // loops must print nothing, as the built-in members are not enumerable.
    const ScriptCase cases[] = {
        {"out((255).toString(16)); out((255).toString(1)); out((255).toString(37)); "
         "out((5).toLocaleString(2));",
         "FF\n255\n255\n101\n"},
        {"out((1.005).toFixed(2)); out((2.5).toFixed(0)); out((-1.5).toFixed(0)); "
         "out((1e21).toFixed(2) === (1e21).toString()); out((1).toFixed(20));",
         "1.00\n3\n-2\ntrue\n1.000000000000000000\n"},
        {"try { (1).toFixed(21) } catch (e) { out(e.name + ': ' + e.message) } try { "
         "(1).toFixed(-1) } catch (e) { out(e.message) }",
         "RangeError: unsupported precision\nunsupported precision\n"},
        {"out((123456).toExponential(2)); out((0.00015).toExponential()); "
         "out((1.5).toExponential(2)); out((0).toExponential(2));",
         "1.23e+5\n1.5e-4\n1.50\n0.00\n"},
        {"out((123.456).toPrecision(4)); out((0.000123).toPrecision(2)); "
         "out((1e-7).toPrecision(2)); out((123456).toPrecision(2)); out((5).toPrecision() === "
         "(5).toString()); try { (1).toPrecision(0) } catch (e) { out(e.name) } try { "
         "(1).toPrecision(22) } catch (e) { out(e.name) }",
         "123.5\n0.00012\n1.0e-7\n1.2e+5\ntrue\nRangeError\nRangeError\n"},
        {"out(Number('12')); out(Number()); out(Boolean(0)); out(Boolean()); "
         "out(new Number(5).valueOf()); out(new Boolean(true).valueOf()); out(typeof new "
         "Number(1)); out(new Boolean(false) ? 'object' : 'primitive');",
         "12\n0\nfalse\nfalse\n5\ntrue\nobject\nobject\n"},
        {"try { Number.prototype.toFixed.call(new Boolean(true), 2) } catch (e) { out(e.name + "
         "': ' + e.message) } try { Boolean.prototype.valueOf.call(new Number(1)) } catch (e) { "
         "out(e.message) }",
         "TypeError: 'this' object not of expected type Number\n'this' object not of expected "
         "type Boolean\n"},
        // A failed conversion of the radix or digit argument is the method's result.
        {"var thrower = {valueOf: function () { throw 7; }}; try { (255).toString(thrower) } "
         "catch (e) { out(e) } try { (1).toFixed(thrower) } catch (e) { out(e) } try { "
         "(1).toPrecision(thrower) } catch (e) { out(e) } try { Number(thrower) } catch (e) { "
         "out(e) }",
         "7\n7\n7\n7\n"},
        {"out(Math.max()); out(Math.min()); var n = 0; out(Math.max(1, NaN, {valueOf: function "
         "() { n++; return 3; }})); out(n); out(1 / Math.min(0, -0)); out(1 / Math.min(-0, 0)); "
         "out(1 / Math.round(-0.5)); out(Math.round(2.5)); out(Math.round(-2.5));",
         "-Infinity\nInfinity\nNaN\n0\n-Infinity\nInfinity\n-Infinity\n3\n-2\n"},
        {"out(Math.atan2(Infinity, -Infinity) === 3 * Math.PI / 4); out(Math.pow(NaN, 0)); var "
         "ok = true; for (var i = 0; i < 100; i++) { var r = Math.random(); if (!(r >= 0 && r < "
         "1)) ok = false; } out(ok); out(Math.abs.length);",
         "true\n1\ntrue\n1\n"},
        {"Math.PI = 1; delete Math.PI; Number.MAX_VALUE = 1; delete Number.MAX_VALUE; "
         "out(Math.PI); out(Number.MAX_VALUE === 1.7976931348623157e308); for (var k in Math) "
         "out(k); for (k in Number) out(k); out(Math.propertyIsEnumerable('PI'));",
         "3.14159265358979\ntrue\nfalse\n"},
        {"try { new Math.abs(1) } catch (e) { out(e.message) } out(typeof Math.random());",
         "non-constructor function called with new\nnumber\n"},
    };
    run_script_cases(cases, std::size(cases));
}

// f counts the digits after the point.
std::string fixed(double x, int f)
{
    ZubDescStr text;
    EXPECT_TRUE(ZubJavaScript::format_fixed(x, f, text));
    return utf8(text);
}

std::string exponential(double x, int f)
{
    ZubDescStr text;
    EXPECT_TRUE(ZubJavaScript::format_exponential(x, f, text));
    return utf8(text);
}

// p counts significant digits, not decimals, and also decides between the plain and the exponent
// form.
std::string precision(double x, int p)
{
    ZubDescStr text;
    EXPECT_TRUE(ZubJavaScript::format_precision(x, p, text));
    return utf8(text);
}

// Carries into a new digit, the 15-digit limit, zeros beyond it and the widest forms.
TEST(ZubJavaScriptNumberBuiltinsTest, FormattingAtTheLimits)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // The rounding carry runs through all the nines and adds a digit in front.
    EXPECT_EQ(fixed(9.999, 2), "10.00");
    EXPECT_EQ(fixed(0.5, 0), "1");
    // Rounded once from the full value: going through 0.05 first would give 0.1.
    EXPECT_EQ(fixed(0.049, 1), "0.0");
    // Only 15 significant digits are kept, here 123456789012346, and the remaining places are
    // filled with zeros.
    EXPECT_EQ(fixed(123456789012345678.0, 2), "123456789012346000.00");
    // The value is below 1e21, so the plain form is used, although rounding to 15 digits then
    // carries it up to 1e21.
    EXPECT_EQ(fixed(999999999999999900000.0, 0), "1000000000000000000000");
    // From 1e21 on the number's ordinary text is returned and the digit count is ignored.
    EXPECT_EQ(fixed(1e21, 0), "1e+21");
    EXPECT_EQ(fixed(-0.0, 1), "0.0");
    // A negative value keeps its sign even when every printed digit is zero, unlike -0.0 above.
    EXPECT_EQ(fixed(-1e-10, 3), "-0.000");
    EXPECT_EQ(fixed(5e-324, 18), "0.000000000000000000");
    // The stored double continues with other digits, and its 18th decimal would round to 6; zeros
    // follow the 15-digit limit instead.
    EXPECT_EQ(fixed(0.1, 18), "0.100000000000000000");
    EXPECT_EQ(fixed(-infinity, 2), "-Infinity");
    // The carry from 9.96 to 10.0 must raise the exponent, not widen the leading digit.
    EXPECT_EQ(exponential(9.96, 1), "1.0e+1");
    // Here the digits after the fifteenth are the value's own and not zeros as in the fixed form.
    EXPECT_EQ(exponential(1.7976931348623157e308, 18), "1.797693134862315708e+308");
    EXPECT_EQ(exponential(5e-324, 0), "5e-324");
    // A count of -1 asks for as many digits as the number needs.
    EXPECT_EQ(exponential(123, -1), "1.23e+2");
    EXPECT_EQ(exponential(0, -1), "0");
    // After the carry the exponent is 2, still below the precision of 3, so the plain form stays.
    EXPECT_EQ(precision(99.99, 3), "100");
    EXPECT_EQ(precision(999.96, 4), "1000");
    // 1.2345e-6 is the smallest power of ten still written in plain form; the next line, at e-7,
    // switches to an exponent.
    EXPECT_EQ(precision(0.0000012345, 3), "0.00000123");
    EXPECT_EQ(precision(0.00000012345, 3), "1.23e-7");
    // One digit before the point and 18 after it make up the 19.
    EXPECT_EQ(precision(1, 19), "1.000000000000000000");
    EXPECT_EQ(precision(0, 1), "0");
    EXPECT_EQ(precision(std::nan(""), 5), "NaN");
}
} // namespace
