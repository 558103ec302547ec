// A variable read with an integer literal on its right (n - 1, i < 10, x & 255), which the
// evaluator computes at once when the variable holds a number: every such operator on
// numbers, NaN, infinities, -0, values past 32 bits, and the variables that are no numbers
// (texts, booleans, objects with valueOf, undefined), as locals, parameters and globals.
function each(v) {
    return [v + 1, v - 1, v * 3, v / 2, v % 3, v < 2, v > 2, v <= 2, v >= 2, v == 2, v != 2,
            v === 2, v !== 2, v & 6, v | 1, v ^ 5, v << 3, v >> 1, v >>> 28, v % 0, v / 0,
            v - -2147483648, v + 2147483647].join(" ");
}
var values = [0, 2, -7, 2.5, 1e10, -1e10, 4294967297, -2147483649, NaN, Infinity, -Infinity,
              "2", "x", "", true, null, undefined, {valueOf: function () { return 2; }},
              {toString: function () { return "7"; }}, [3]];
for (var k = 0; k < values.length; k++) out(k + ": " + each(values[k]));
// -0 stays -0 where it should.
function negativeZero(z) { return [1 / (z - 0), 1 / (z + 0), 1 / (z * 1), 1 / (z * -1), 1 / (z % 5)].join(" "); }
out(negativeZero(-0)); out(negativeZero(0));
// A global read the same way, and one changed between reads.
var g = 10;
out(g - 1); out(g < 11); g = "10"; out(g - 1); out(g + 1); g = 3.5; out(g * 2); out(g >> 0);
// The operand is read before the right side, and the variable itself is not changed.
function counter(n) { var seen = []; while (n > 0) { seen[seen.length] = n - 1; n = n - 1; } return seen.join() + " " + n; }
out(counter(4)); out(counter(0));
// The call inside stays a call: fib.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
out(fib(15));
// Under with and catch scopes the name is looked up as usual.
function scoped(v) { var r = []; with ({v: "w"}) { r[r.length] = v + 1; } try { throw 5; } catch (v) { r[r.length] = v + 1; } r[r.length] = v + 1; return r.join(); }
out(scoped(1));
