// Arrays: the constructor, length rules, holes, and the Array.prototype methods, also on
// array-like objects. Sort comparisons use distinct keys (node's sort is stable, this one
// keeps equal values by its insertion rule).
function show(a) { var s = []; for (var i = 0; i < a.length; i++) s[i] = (i in a) ? "" + a[i] : "_"; return a.length + ":" + s.join("|"); }
function err(f) { try { f(); return "none"; } catch (e) { return e instanceof RangeError ? "RangeError" : e instanceof TypeError ? "TypeError" : "other " + e; } }
out(show(new Array(3))); out(show(new Array("3"))); out(show(new Array(1, 2))); out(show(Array(3))); out(show(Array()));
out(err(function () { new Array(3.5); })); out(err(function () { new Array(-1); })); out(err(function () { Array(NaN); }));
out(new Array(4294967295).length); out(err(function () { new Array(4294967296); }));
out(show([1, , 3])); out(show([, ])); out(show([1, 2, ])); out(show([, , ]));
var a = [1, 2, 3, 4]; a.length = 2; out(show(a)); a.length = 4; out(show(a));
a = [1, 2, 3, 4]; out(err(function () { a.length = -1; })); out(show(a)); out(err(function () { a.length = 1.5; }));
out(err(function () { a.length = 4294967296; })); a.length = "3"; out(show(a));
a = []; a[10] = 1; out(a.length); a = [1, 2, 3, 4]; delete a[3]; out(show(a));
out(delete a.length); out(a.length); out(a.hasOwnProperty("length")); out(a.propertyIsEnumerable("length"));
a = [5, 6]; a.x = 1; var keys = []; for (var k in a) keys[keys.length] = k; out(keys.sort().join());
a = []; out([].pop()); out(a.shift()); out(a.length);
out(Object.prototype.toString.call([])); out([] instanceof Array); out(Array.prototype.constructor === Array);
out(Array.length); out(Array.prototype.length); out(Array.prototype.join.length); out(Array.prototype.splice.length);
// Texts.
out([1, , 3].join()); out([null, undefined].join("-")); out([1, [2, 3]].join(";")); out([1, 2].toString("-"));
out([1, 2].join(undefined)); out([1, 2].join("")); out([].join()); out("" + [1, [2, [3]]]); out([1.5, 2].toLocaleString());
// Ends.
a = [1, 2, 3]; out(a.pop()); out(show(a)); out(a.push(7, 8)); out(show(a)); out(a.push()); out(a.shift()); out(show(a));
out(a.unshift(0, 1)); out(show(a)); out(a.unshift()); a = [1, , 3]; out(a.shift()); out(show(a));
a = [, 2]; a.unshift(0); out(show(a));
// Reverse.
out(show([1, , 3].reverse())); out(show([1, 2, 3, 4].reverse())); out(show([, 2].reverse())); out(show([].reverse()));
a = [1, 2]; out(a.reverse() === a);
// Slice.
out(show([1, 2, 3].slice())); out(show([1, 2, 3].slice(-2))); out(show([1, 2, 3].slice(1, -1))); out(show([1, 2, 3].slice(2, 1)));
out(show([1, 2, 3].slice(-10, 10))); out(show([1, , 3].slice(0, 2))); out(show([1, 2, 3].slice("1", 2.9))); out(show([1, 2, 3].slice(NaN)));
// Splice.
a = [1, 2, 3]; out(show(a.splice(1, 1, "a", "b"))); out(show(a));
a = [1, 2, 3, 4, 5]; out(show(a.splice(-2, 1))); out(show(a));
a = [1, 2, 3]; out(show(a.splice(1, 0, "x"))); out(show(a));
a = [1, 2, 3]; out(show(a.splice(0, 10))); out(show(a));
a = [1, 2, 3, 4]; out(show(a.splice(1, 2, "z"))); out(show(a));
a = [1, , 3, , 5]; out(show(a.splice(1, 2))); out(show(a));
a = [1, 2]; out(show(a.splice(5, 1, "e"))); out(show(a));
// Concat.
var c = [1].concat(2, [3, 4], {length: 1, 0: 5}); out(c.length); out(typeof c[4]); out(c[4][0]);
out(show([1, , 3].concat([, 5]))); out(show([].concat())); var b = [1]; out(b.concat() !== b);
a = [1]; a.length = 3; out(show(a.concat([2])));
// Sort.
out(show([3, undefined, 1].sort())); out(show([10, 9, 1].sort())); out(show(["b", "a", "c"].sort()));
out(show([5, 1, 4, 2, 3].sort(function (x, y) { return x - y; }))); out(show([5, 1, 4].sort(function (x, y) { return y - x; })));
out(show([3, , 1, undefined, 2].sort())); out(show([2, undefined, 1].sort(function (x, y) { return x - y; })));
out(err(function () { [1, 2].sort(5); })); out(err(function () { [1, 2].sort({}); })); out(show([2, 1].sort(undefined)));
a = [3, 1, 2]; out(err(function () { a.sort(function () { throw 5; }); })); out(show(a));
var thrown = 0; try { [3, 1, 2, 5, 4].sort(function () { throw ++thrown; }); } catch (e) { out(e); }
a = [2, 1]; out(a.sort() === a);
var big = []; for (var i = 0; i < 200; i++) big[i] = (i * 7919) % 200; big.sort(function (x, y) { return x - y; });
var sorted = true; for (i = 0; i < 200; i++) if (big[i] !== i) sorted = false; out(sorted);
out(show([{toString: function () { return "b"; }}, "a"].sort()));
// Generic use on array-like objects.
var o = {length: 1, 0: "x"}; out(Array.prototype.push.call(o, "y", "z")); out(o.length + " " + o[2]);
out(Array.prototype.join.call({length: 3, 1: "x"})); out(Array.prototype.pop.call(o)); out(o.length);
out(show(Array.prototype.slice.call({length: 2, 0: "a", 1: "b"})));
o = {length: 3, 0: 1, 2: 3}; Array.prototype.reverse.call(o); out(o[0] + " " + (1 in o) + " " + o[2]);
o = {0: "b", 2: "a", length: 3}; Array.prototype.sort.call(o); out(o[0] + " " + o[1] + " " + (2 in o) + " " + o.length);
o = {length: 2, 0: "a", 1: "b"}; out(Array.prototype.shift.call(o)); out(o.length + " " + o[0] + " " + (1 in o));
o = {length: "2", 0: 1, 1: 2}; out(Array.prototype.join.call(o, "+"));
