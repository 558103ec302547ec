// Boolean and Number: constructors, wrappers and the formatting methods where both agree.
function err(f) { try { f(); return "none"; } catch (e) { return e instanceof RangeError ? "RangeError" : e instanceof TypeError ? "TypeError" : "other " + e; } }
out(Number("12")); out(Number()); out(Number("x")); out(Number(true)); out(Number(null)); out(Number(undefined));
out(Boolean(0)); out(Boolean()); out(Boolean("a")); out(Boolean("")); out(Boolean({}));
out(typeof new Number(5)); out(typeof Number(5)); out(typeof new Boolean(false)); out(!!new Boolean(false));
out(new Number(5).valueOf()); out(new Boolean(true).valueOf()); out(new Number(5) + 1); out(new Number() + 0);
out((true).toString()); out(false.toString()); out(new Boolean(1).toString()); out(Boolean.length); out(Number.length);
out(err(function () { Number.prototype.toFixed.call(new Boolean(true), 2); })); out(err(function () { Number.prototype.valueOf.call("x"); }));
out(err(function () { Boolean.prototype.toString.call(5); })); out(err(function () { Boolean.prototype.valueOf.call({}); }));
out(Object.prototype.toString.call(new Number(1))); out(Object.prototype.toString.call(true));
out(Number.prototype.constructor === Number); out(Number.prototype.valueOf()); out(Boolean.prototype.valueOf());
out(Number.MIN_VALUE === 5e-324); out(Number.POSITIVE_INFINITY); out(Number.NEGATIVE_INFINITY); out(Number.NaN);
out(Number.MAX_VALUE === 1.7976931348623157e308); Number.MAX_VALUE = 1; delete Number.MAX_VALUE; out(Number.MAX_VALUE === 1.7976931348623157e308);
var keys = []; for (var k in Number) keys[keys.length] = k; out(keys.length);
// toString with a radix.
out((255).toString()); out((255).toString(10)); out((255).toString(2)); out((0.5).toString(2)); out((3.75).toString(2)); out((-8).toString(8));
out((35).toString(36) === "z" || (35).toString(36) === "Z"); out((NaN).toString(16)); out((-Infinity).toString(2)); out((0).toString(7));
out(err(function () { (255).toString({valueOf: function () { throw 7; }}); }));
try { (255).toString({valueOf: function () { throw 7; }}); } catch (e) { out(e); }
// toFixed.
out((1.005).toFixed(2)); out((2.5).toFixed(0)); out((-1.5).toFixed(0)); out((1e21).toFixed(2)); out((0.5).toFixed(0)); out((1.45).toFixed(1));
out((12.345).toFixed(1)); out((1234.5678).toFixed(2)); out((0.000001).toFixed(7)); out((-0).toFixed(2)); out((0).toFixed()); out((123.456).toFixed());
out((NaN).toFixed(2)); out((-Infinity).toFixed(1)); out((1e20).toFixed(2)); out((-0.0001).toFixed(2)); out((0.004).toFixed(2)); out((0.005).toFixed(2));
out(err(function () { (1).toFixed(-1); })); out((1.5).toFixed("1")); out((99.99).toFixed(1)); out((9.995).toFixed(2));
// toExponential.
out((123456).toExponential(2)); out((0.00015).toExponential()); out((12345).toExponential()); out((-0.5).toExponential(3)); out((NaN).toExponential());
out((1e21).toExponential(2)); out((9.96).toExponential(1)); out((25.5).toExponential(undefined)); out((-Infinity).toExponential()); out(err(function () { (1).toExponential(-1); }));
out((0.000001234).toExponential(2));
// toPrecision.
out((123.456).toPrecision(4)); out((0.000123).toPrecision(2)); out((1e-7).toPrecision(2)); out((123456).toPrecision(2)); out((5).toPrecision());
out((1.5).toPrecision(3)); out((0.00001).toPrecision(1)); out((1e21).toPrecision(3)); out((123).toPrecision(3)); out((123).toPrecision(2)); out((-1.5).toPrecision(1));
out((25).toPrecision(1)); out((0).toPrecision(3)); out((NaN).toPrecision(2)); out((-Infinity).toPrecision(3)); out((0.000001).toPrecision(2)); out((99.99).toPrecision(3));
out(err(function () { (1).toPrecision(0); })); out((7).toPrecision(undefined));
