// An exception thrown by a script function that a native function calls back reaches the
// caller unchanged (the same object, or the same primitive), the native call leaves no
// result behind, and the handlers on the way run once.
var thrown = { tag: "mine" };
var calls = 0;
function rethrow(callback) {
  try {
    callback();
    return "no exception";
  } catch (e) {
    return e;
  }
}
out(rethrow(function () { [3, 1, 2].sort(function () { calls++; throw thrown; }); }) === thrown);
out(calls);
out(rethrow(function () { "abc".replace(/b/, function () { throw 7; }); }));
out(typeof rethrow(function () { "abc".replace(/b/, function () { throw undefined; }); }));
var e2 = rethrow(function () { [1, 2].sort(function () { var v = missing_name; }); });
out(e2 instanceof ReferenceError);
out(e2.name);
var order = [];
try {
  try {
    [2, 1].sort(function () { order.push("callback"); throw new RangeError("r"); });
  } finally {
    order.push("finally");
  }
} catch (e) {
  order.push(e instanceof RangeError ? "caught RangeError" : "caught other");
}
out(order.join(","));
var result = "unset";
try {
  result = [2, 1].sort(function () { throw "text"; });
} catch (e) {
  out(typeof e + " " + e);
}
out(result);
out(typeof [].sort(function () { throw "never"; }).length);
var nothing = (function () {})();
out(typeof nothing);
out(typeof "x".replace(/x/, function () {}));
out("x".replace(/x/, function () {}));
