// Math: functions at ordinary and special values, max and min, random, the constants.
function neg0(x) { return x === 0 && 1 / x < 0; }
out(Math.max()); out(Math.min()); out(Math.max(1, 2, 3)); out(Math.min("2", 1)); out(Math.max(NaN)); out(Math.max(1, NaN, 3)); out(Math.min(3, undefined));
out(neg0(Math.min(0, -0))); out(neg0(Math.max(0, -0))); out(Math.max.length); out(Math.min.length);
out(neg0(Math.round(-0.5))); out(Math.round(2.5)); out(Math.round(-2.5)); out(neg0(Math.round(-0.4))); out(Math.round(0.4)); out(Math.round(NaN)); out(Math.round(-Infinity)); out(Math.round(1.6)); out(Math.round(-1.6));
out(Math.atan2(Infinity, -Infinity) === 3 * Math.PI / 4); out(Math.atan2(Infinity, Infinity) === Math.PI / 4); out(Math.atan2(-Infinity, Infinity) === -Math.PI / 4); out(Math.atan2(-Infinity, -Infinity) === -3 * Math.PI / 4);
out(Math.atan2(0, -0) === Math.PI); out(Math.atan2(1, 1) === Math.PI / 4); out(Math.atan2(1)); out(Math.atan(Infinity) === Math.PI / 2);
out(Math.pow(NaN, 0)); out(Math.pow(2, 10)); out(Math.pow(2, -1)); out(Math.pow(-8, 1 / 3)); out(Math.pow(0, -1)); out(Math.pow(4, 0.5)); out(Math.pow());
out(Math.abs(-2)); out(Math.abs("-3")); out(Math.abs()); out(1 / Math.abs(-0)); out(Math.abs(-Infinity)); out(Math.abs.length);
out(Math.floor(-1.5)); out(Math.ceil(-1.5)); out(neg0(Math.ceil(-0.5))); out(Math.floor(2.7)); out(Math.ceil(2.1));
out(Math.sqrt(16)); out(Math.sqrt(-1)); out(Math.exp(0)); out(Math.log(1)); out(Math.log(-1)); out(Math.log(0)); out(Math.sin(0)); out(Math.cos(0)); out(Math.tan(0));
out(Math.asin(2)); out(Math.acos(1)); out(Math.asin(1) === Math.PI / 2); out(Math.exp(1) === Math.E); out(Math.sqrt(2) === Math.SQRT2); out(Math.sqrt(0.5) === Math.SQRT1_2);
out(Math.LN2 === Math.log(2)); out(Math.LN10 === Math.log(10)); out(Math.LOG2E === 1 / Math.LN2); out(Math.LOG10E === 0.4342944819032518);
var inRange = true; for (var i = 0; i < 1000; i++) { var r = Math.random(); if (!(r >= 0 && r < 1)) inRange = false; } out(inRange);
out(typeof Math); out(Object.prototype.toString.call(Math)); out(err(function () { new Math.abs(1); }));
function err(f) { try { f(); return "none"; } catch (e) { return e instanceof TypeError ? "TypeError" : "other"; } }
Math.PI = 3; out(Math.PI === 3.141592653589793); delete Math.PI; out(Math.PI === 3.141592653589793);
var keys = []; for (var k in Math) keys[keys.length] = k; out(keys.length); out(Math.hasOwnProperty("PI")); out(Math.propertyIsEnumerable("PI"));
var conversions = 0; var counted = {valueOf: function () { conversions++; return 2; }}; out(Math.max(counted, 1)); out(conversions); out(Math.sin(counted) === Math.sin(2)); out(conversions);
