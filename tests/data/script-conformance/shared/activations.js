// Function activations: variables and parameters across calls of the same and of other
// functions, recursion, closures keeping them, arguments aliases, eval reaching them, and
// the names a call's variables shadow.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
out(fib(15));
// Each call starts from undefined variables, whatever the previous call of the frame left.
function fresh(set) { var a; var b; if (set) { a = 1; b = 2; } return typeof a + typeof b; }
out(fresh(true) + " " + fresh(false) + " " + fresh(true));
function counter(n) { var local; var seen = local; local = n; return seen; }
out(counter(1) + " " + counter(2));
// Different functions called in turn at the same depth keep their own variables.
var shadow = "global";
function withVar() { var shadow = "local"; return shadow; }
function withoutVar() { return shadow; }
function param(shadow) { return shadow; }
for (var i = 0; i < 3; i++) out(withVar() + " " + withoutVar() + " " + param(i) + " " + param());
function sameName(x, x) { return x; }
out(sameName(1, 2)); out(sameName(1));
function varParam(p) { var p; return p; }
out(varParam(5)); out(varParam());
function assignLater(p) { var p = p + 1; return p; }
out(assignLater(1));
// Recursion with variables live at every depth.
function depth(n) { var mine = n * 10; var below = n > 0 ? depth(n - 1) : ""; return below + mine + ","; }
out(depth(5));
function mutual(n) { var tag = "m" + n; return n ? other(n - 1) + tag : tag; }
function other(n) { var tag = "o" + n; return n ? mutual(n - 1) + tag : tag; }
out(mutual(5));
// Closures keep the variables of their call.
function make(v) { var hidden = v; return function () { return hidden++; }; }
var c1 = make(10); var c2 = make(20); make(30); fib(8);
out(c1() + " " + c1() + " " + c2() + " " + c1());
function makeMany() { var list = []; for (var i = 0; i < 3; i++) list[i] = function () { return i; }; return list; }
var many = makeMany(); fib(6); out(many[0]() + " " + many[2]());
function declared(v) { function inner() { return v; } return inner; }
var d1 = declared("a"); var d2 = declared("b"); out(d1() + d2());
function later(v) { var keep = v; fib(5); var f = function () { return keep; }; fib(5); return f; }
var l1 = later(1); var l2 = later(2); fib(7); out(l1() + l2());
// Arguments: aliases of the parameters, length, escaping the call.
function alias(a, b) { arguments[0] = "changed"; b = "too"; return a + " " + arguments[1] + " " + arguments.length; }
out(alias(1, 2));
function keepArgs(a) { return arguments; }
var kept = keepArgs(7, 8); fib(6); out(kept[0] + " " + kept[1] + " " + kept.length);
function unlinked(a) { delete arguments[0]; arguments[0] = 5; return a; }
out(unlinked(3));
function extra(a) { return arguments.length + " " + arguments[2]; }
out(extra(1, 2, 3));
function argsCount() { return arguments.length; }
out(argsCount() + " " + argsCount(1, 2) + " " + argsCount());
// eval inside a function reads and writes the call's variables and may add its own.
function evaluate(code) { var x = 1; var r = eval(code); return r + " " + x; }
out(evaluate("x = 2; x + 1")); out(evaluate("x")); out(evaluate("var x = 5; x * 2"));
function evalAdds() { eval("var added = 3"); return added; }
var added = "global"; out(evalAdds()); out(added); out(evalAdds());
function evalArgs(a) { return eval("arguments.length + ' ' + arguments[0]"); }
out(evalArgs("p", "q"));
function evalClosure(v) { var f = eval("(function () { return v; })"); return f; }
var e1 = evalClosure("first"); var e2 = evalClosure("second"); fib(6); out(e1() + e2());
// Exceptions leave a call with its variables; the next call starts afresh.
function thrower(n) { var state = n; if (n) throw state; return typeof state; }
try { thrower(4); } catch (e) { out("caught " + e); }
out(thrower(0));
function catcher() { var v = "in"; try { throw "t"; } catch (v) { return v; } }
out(catcher());
function catcherAfter() { var v = "in"; try { throw "t"; } catch (v) { } return v; }
out(catcherAfter());
// Constructors and methods: `this` is never the activation.
function Point(x) { var y = x * 2; this.x = x; this.y = y; }
var p1 = new Point(1); var p2 = new Point(2); out(p1.x + p1.y + p2.x + p2.y);
function callBare() { var f = function () { return this === undefined ? "undefined" : typeof this; }; return f(); }
out(callBare());
// Names assigned without declaration still reach the global object.
function leak() { leaked = "yes"; var own = 1; return own; }
leak(); out(leaked);
// A variable kept as the completion value of eval'd code.
function bare(v) { var inside = v; return eval("inside;"); }
out(bare("b1") + bare("b2"));
// Callees named by variables: their value is read before the arguments, `this` is the
// global object, a missing or non-function callee fails as it should.
var globalRef = this;
function callees(v) {
    var local = function () { return this === globalRef; };
    var swap = function () { return "first"; };
    var seen = swap((swap = function () { return "second"; }, 0)) + swap();
    var kinds = [];
    try { missingCallee(); } catch (e) { kinds[kinds.length] = e instanceof ReferenceError; }
    try { v(); } catch (e) { kinds[kinds.length] = e instanceof TypeError; }
    return local() + " " + seen + " " + kinds.join();
}
out(callees(5)); out(callees("text"));
function Counter() { this.count = 0; }
Counter.prototype.bump = function () { return ++this.count; };
function useMethod() { var c = new Counter(); var bump = c.bump; c.bump(); try { bump(); } catch (e) { return "detached " + c.count; } return c.count; }
out(useMethod());
