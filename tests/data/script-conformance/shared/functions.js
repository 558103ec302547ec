// Functions: calls, this, closures, arguments, hoisting, constructors, apply and call,
// the Function constructor and eval.
function add(a, b) { return a + b; } out(add(1, 2)); out(add(1)); out(add.length);
function mk() { var c = 0; return function () { return ++c; }; } var c1 = mk(), c2 = mk(); c1(); out(c1()); out(c2());
function args(a, b) { arguments[0] = "changed"; out(a); a = "back"; out(arguments[0]); out(arguments.length); out(arguments.callee === args); }
args(1, 2); args(1, 2, 3);
function extra() { return arguments[2]; } out(extra(1, 2, 3));
out(hoisted()); function hoisted() { return "hoisted"; }
out(twice()); function twice() { return 1; } function twice() { return 2; }
var shadow; function shadow() {} out(typeof shadow);
out((function () { return g(); function g() { return "inner"; } })());
var glob = this; out((function () { return this === glob; })());
var obj = {name: "o", get: function () { return this.name; }}; out(obj.get()); var detached = obj.get; out(detached === obj.get);
function Point(x, y) { this.x = x; this.y = y; } Point.prototype.sum = function () { return this.x + this.y; };
var pt = new Point(2, 3); out(pt.sum()); out(pt instanceof Point); out(pt.constructor === Point); out(Point.prototype.isPrototypeOf(pt));
function Five() { this.a = 1; return 5; } out(new Five().a);
function Obj() { return {b: 2}; } out(new Obj().b);
function NoProto() {} NoProto.prototype = 5; out(Object.prototype.isPrototypeOf(new NoProto()));
function who() { return this === glob; } out(who.call()); out(who.call(null)); out(who.apply(undefined));
function pair(a, b) { return a + "," + b; } out(pair.apply(null, {length: 2, 0: "x"})); out(pair.call(null, 1, 2));
try { pair.apply(null, 5); } catch (e) { out(e instanceof TypeError); }
var fact = function f(n) { return n <= 1 ? 1 : n * f(n - 1); }; out(fact(10)); out(typeof f);
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } out(fib(20));
out(new Function("a", "b", "return a * b")(6, 7)); out(Function()()); out(typeof new Function("return 1"));
var local = "global"; function scope() { var local = "local"; return new Function("return local")(); } out(scope());
out(eval("1 + 1")); out(eval(5)); out(eval()); out(eval("var ev = 3; ev * 2")); out(ev);
function evf() { var l = 4; return eval("l + 1"); } out(evf());
function evdel() { eval("var e1 = 1"); var e2 = 2; return (delete e1) + "," + (delete e2); } out(evdel());
try { eval("throw 9"); } catch (e) { out(e); }
try { eval("a b"); } catch (e) { out(e instanceof SyntaxError); }
try { undefinedFunction(); } catch (e) { out(e instanceof ReferenceError); }
try { var notf = {}; notf.method(); } catch (e) { out(e instanceof TypeError); }
var ran = false; function sideEffect() { ran = true; } try { sideEffect(undeclaredArg); } catch (e) { out(ran); }
function F() {} F.prototype.m = 1; var fi = new F(); out(fi.m); out(fi.hasOwnProperty("m")); out(F.prototype.hasOwnProperty("m"));
out({}.hasOwnProperty.call({a: 1}, "a")); out({a: 1}.propertyIsEnumerable("a")); out(add.hasOwnProperty("length")); out(add.propertyIsEnumerable("length"));
add.length = 9; out(add.length);
out(Object.prototype.toString.call({})); out(Object.prototype.toString.call(add)); out(Object.prototype.toString.call(new Error("e")));
var counter = 0; function rec(n) { counter++; if (n > 0) rec(n - 1); } rec(500); out(counter);
out(Function.prototype.constructor === Function); out(add instanceof Function); out(typeof Function); out(new Function("return this")() === glob);
