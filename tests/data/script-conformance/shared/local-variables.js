// Parameters and variables of a function read and written directly, and every way a name of
// the call can resolve elsewhere or be reached from outside it: with and catch scopes above
// the activation, eval adding, reading and deleting, closures, arguments aliases, nested
// functions declaring the same names, delete of a declared name, and deep recursion.
function sum(n) { var total = 0; for (var i = 1; i <= n; i++) total += i; return total; }
out(sum(100) + " " + sum(0) + " " + sum(3));
function swap(a, b) { var t = a; a = b; b = t; return a + "," + b; }
out(swap(1, 2) + " " + swap("x") + " " + swap());
// with: the object's member wins while the body runs; the variable is back after it.
function withScope() {
    var x = "local"; var y = "y-local"; var o = {x: "member"}; var seen = [];
    with (o) { seen[seen.length] = x; x = "written"; seen[seen.length] = y; y = "y-written"; }
    seen[seen.length] = x; seen[seen.length] = o.x; seen[seen.length] = y;
    return seen.join(" ");
}
out(withScope()); out(withScope());
function withLoop(o) { var k = 0; for (var i = 0; i < 3; i++) { with (o) { k += i; } } return k + " " + (o.k === undefined ? "none" : o.k); }
out(withLoop({})); out(withLoop({k: 10}));
function withThrows() { var v = "v"; try { with ({v: "inner"}) { throw v; } } catch (e) { return e + " " + v; } }
out(withThrows()); out(withThrows());
// catch: the parameter shadows a variable of the same name only inside the block.
function caught() { var e = "outer"; var inside; try { throw "thrown"; } catch (e) { inside = e; e = "changed"; } return inside + " " + e; }
out(caught()); out(caught());
function nestedCatch(p) { try { throw 1; } catch (p) { try { throw 2; } catch (q) { p = p + q; } return p; } }
out(nestedCatch("p"));
// eval: reads and writes the variables, declares beside them, deletes only what it declared.
function evalVars(a) {
    var b = 2;
    eval("a = a * 10; var c = a + b;");
    var deleted = [eval("delete a"), eval("delete b"), eval("delete c"), typeof c];
    return a + " " + b + " " + deleted.join();
}
out(evalVars(1)); out(evalVars(3));
function evalShadows(x) { eval("var x = 'eval'"); return x; }
out(evalShadows("param")); out(evalShadows());
function evalFunction(g) { eval("function g() { return 'declared'; }"); return typeof g === "function" ? g() : g; }
out(evalFunction("value"));
function evalThenRead() { var n = 1; eval("var m = n + 1"); n = m + 1; return n + " " + m; }
out(evalThenRead()); out(evalThenRead());
function evalNested() { var v = "outer"; function inner() { return eval("v"); } v = "changed"; return inner(); }
out(evalNested());
// delete of a declared name is refused and leaves the value.
function deleteLocal(p) { var v = 1; var r = [delete v, delete p, v, p]; return r.join(); }
out(deleteLocal(2)); out(deleteLocal());
function deleteUndeclared() { var v = 1; undeclaredLater = 2; return (delete undeclaredLater) + " " + typeof undeclaredLater + " " + v; }
out(deleteUndeclared());
// Closures see later writes of the call and write back into it.
function closure() {
    var count = 0;
    var inc = function () { count++; return count; };
    inc(); count += 10; inc();
    var get = function () { return count; };
    return count + " " + get() + " " + inc() + " " + count;
}
out(closure()); out(closure());
function closures(n) { var fs = []; for (var i = 0; i < n; i++) fs[i] = (function (k) { return function () { return k * n; }; })(i); n = 10; return fs; }
var made = closures(3); out(made[0]() + " " + made[1]() + " " + made[2]());
function setter() { var v = "before"; var set = function (x) { v = x; }; set("after"); return v; }
out(setter()); out(setter());
// Arguments objects alias the parameters both ways, made before or after the writes.
function aliasBoth(a, b) { a = "A"; var before = arguments[0]; arguments[1] = "B"; return before + b + arguments.length; }
out(aliasBoth(1, 2)); out(aliasBoth(1, 2, 3));
function aliasExtra(a) { a = 5; return arguments[0] + arguments[1]; }
out(aliasExtra(1, 2));
function aliasLoop(a) { for (var i = 0; i < 3; i++) { arguments[0] = arguments[0] + a; } return a; }
out(aliasLoop(1));
function argumentsVar(a) { var arguments; return typeof arguments + " " + arguments.length; }
out(argumentsVar(1, 2));
function argumentsParam(arguments) { return arguments; }
out(argumentsParam("as parameter"));
function argumentsAssigned(a) { arguments = "replaced"; return arguments + " " + a; }
out(argumentsAssigned(1));
// Nested functions: the same names are their own; the outer ones are reached when not.
function outer(p) {
    var v = "outer-v";
    function inner(p) { var w = "inner-w"; return p + " " + v + " " + w; }
    function plain() { return p + " " + v; }
    var expression = function named(n) { return n ? named(n - 1) + n : "" + v; };
    return inner("inner-p") + " | " + plain() + " | " + expression(3);
}
out(outer("outer-p")); out(outer("again"));
function sameNames(x) { var y = x + 1; function f(x) { var y = x * 2; return y; } return f(y) + " " + y; }
out(sameNames(1));
function hoistedUse() { var r = typeof later + " " + typeof value; var value = 1; function later() {} return r + " " + value; }
out(hoistedUse());
function paramFunction(f) { function f() { return "declared"; } return typeof f; }
out(paramFunction(1));
function redeclare(v) { var v; var v; return v; }
out(redeclare("kept"));
// Recursion: every depth has its own variables, also after a deep call returned.
function deep(n) { var mine = n; if (n > 0) deep(n - 1); return mine; }
out(deep(300) + " " + deep(5));
function ackermann(m, n) { return m === 0 ? n + 1 : n === 0 ? ackermann(m - 1, 1) : ackermann(m - 1, ackermann(m, n - 1)); }
out(ackermann(2, 3));
function depthThrow(n) { var mine = "d" + n; if (n === 0) throw mine; try { return depthThrow(n - 1); } catch (e) { return e + mine; } }
out(depthThrow(4));
// Constructors and this keep apart from the variables.
function Thing(x) { var x2 = x * 2; this.x = x; this.get = function () { return x2; }; x2 = x2 + 1; }
var t1 = new Thing(1); var t2 = new Thing(5); out(t1.get() + " " + t2.get() + " " + t1.x);
// for-in into a variable and a parameter.
function keys(o, k) { var list = []; for (k in o) list[list.length] = k; var v; for (v in o) list[list.length] = v + o[v]; return list.sort().join(); }
out(keys({a: 1, b: 2}));
