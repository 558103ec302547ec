// Callees named by an identifier, wherever the name is found: the activation, an outer
// function, the global object and its prototype, a with-object, a catch variable, the
// name of a function expression, a parameter aliased by the arguments object; `this` as a
// callee, and names that are no function or no variable at all.
function local() { function inner(x) { return "inner " + x; } return inner(1); }
out(local());
function outer() { var seen = "outer"; function reads() { return seen; } return (function () { return reads(); })(); }
out(outer());
var globalFn = function (a, b) { return "global " + a + b; };
out(globalFn(1, 2));
Object.prototype.inheritedFn = function () { return "inherited " + (this === undefined); };
out(inheritedFn());
delete Object.prototype.inheritedFn;
var holder = { tag: "holder", method: function () { return "method of " + this.tag; } };
with (holder) { out(method()); }
try { throw function () { return "caught"; }; } catch (e) { out(e()); }
var named = function self(n) { return n > 0 ? self(n - 1) + 1 : 0; };
out(named(5));
function aliased(h) { arguments[0] = function () { return "through arguments"; }; return h(); }
out(aliased(function () { return "original"; }));
function shadowed(globalFn) { return globalFn(); }
out(shadowed(function () { return "parameter"; }));
out((function () { return this(); }).call(function () { return "this called"; }));
function later() { return typeof hoisted + " " + hoisted(); function hoisted() { return "hoisted"; } }
out(later());
function recurse(n) { return n === 0 ? "done" : recurse(n - 1); }
out(recurse(200));
try { missing(); } catch (e) { out(e instanceof ReferenceError); }
var notFunction = 3;
try { notFunction(); } catch (e) { out(e instanceof TypeError); }
try { null(); } catch (e) { out(e instanceof TypeError); }
var replaced = function () { return "first"; };
out(replaced((replaced = function () { return "second"; }, 0)) + " " + replaced());
