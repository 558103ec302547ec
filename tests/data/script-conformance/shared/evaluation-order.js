// Left to right: a left operand, a callee, a constructor, an object before its index and
// every argument are read before the code to their right runs; assignment targets, delete,
// typeof and the this of member calls keep their references.
var x;
var operators = ["+", "-", "*", "/", "%", "<<", ">>", ">>>", "&", "|", "^", "<", ">", "<=",
                 ">=", "==", "!=", "===", "!=="];
for (var i = 0; i < operators.length; i++) {
  var op = operators[i];
  // x holds 6 while the left side is read, then the right side makes it 4.
  var mixed = eval("x = 6; x " + op + " (x = 4)");
  out("x " + op + " (x = 4): " + mixed + " " + (mixed === eval("6 " + op + " 4")));
}
var compounds = ["+", "-", "*", "/", "%", "<<", ">>", ">>>", "&", "|", "^"];
for (var j = 0; j < compounds.length; j++) {
  var cop = compounds[j];
  // The target's value is read before the right side assigns it.
  var compound = eval("x = 6; x " + cop + "= (x = 4); x");
  out("x " + cop + "= (x = 4): " + compound + " " + (compound === eval("6 " + cop + " 4")));
}
var member = {p: 6};
member.p += (member.p = 4);
out("member.p += (member.p = 4): " + member.p);
var indexed = [6];
indexed[0] -= (indexed[0] = 4);
out("indexed[0] -= (indexed[0] = 4): " + indexed[0]);
var s = "a";
s += (s = "b");
out("s += (s = 'b'): " + s);

var key = "a";
var holder = {a: 1};
out("key in (key = 'b', holder): " + (key in (key = "b", holder)));
var value = [];
out("value instanceof (value = {}, Array): " + (value instanceof (value = {}, Array)));

var f = function () { return "first f"; };
out("f((f = null, 0)): " + f((f = null, 0)));
var o = {f: function () { return this === o ? "o.f with this o" : "wrong this"; }};
out("o.f((o.f = null, 0)): " + o.f((o.f = null, 0)));
var p = {n: "p", f: function () { return this.n; }};
var q = p;
out("q.f((q = {n: 'other'}, 0)): " + q.f((q = {n: "other"}, 0)));
var C = function (k) { this.k = k; };
out("new C((C = null, 1)).k: " + new C((C = null, 1)).k);
function two(a, b) { return a + "," + b; }
var y = 0;
out("two(y, y = 1): " + two(y, y = 1));
var D = function (a, b) { this.v = a + "," + b; };
var z = 0;
out("new D(z, z = 1).v: " + new D(z, z = 1).v);
var array = ["first"];
out("array[(array = ['second'], 0)]: " + array[(array = ["second"], 0)]);
var counter = 0;
function next() { return ++counter; }
out("next() - next() * next(): " + (next() - next() * next()));

// The left operand's error comes before the right side runs.
try {
  undeclaredLeft + (out("right side ran"), 1);
} catch (e) {
  out("undeclared left operand: " + e.name);
}
// References stay where the language has them.
var target = {};
var kept = target;
target.p = (target = {}, 5);
out("target.p = (target = {}, 5) writes the first object: " + kept.p + " " + target.p);
var w = 1;
w = (w = 2, 3);
out("w = (w = 2, 3): " + w);
out("typeof undeclaredName: " + typeof undeclaredName);
var deletable = {p: 1};
out("delete deletable.p: " + delete deletable.p + " " + ("p" in deletable));
var e2 = {m: function () { return this === e2; }};
out("member call this: " + e2.m() + " " + e2["m"](1));
