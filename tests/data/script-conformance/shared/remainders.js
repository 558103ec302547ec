// The remainder operator on whole numbers (the integer path) and next to it: signs, zeros,
// the 2^31 and 2^32 edges, fractions, infinities and NaN.
var pairs = [[7, 3], [0, 5], [6, 3], [2147483647, 2], [2147483647, 2147483646],
             [2147483648, 3], [4294967295, 7], [4294967296, 7], [1e20, 7], [281474976710655, 10],
             [5, 2147483647], [5, 2147483648], [7, 2.5], [7.5, 2], [-7, 3], [7, -3], [-0, 5],
             [0, -5], [5, 0], [0, 0], [Infinity, 3], [3, Infinity], [NaN, 3], [3, NaN]];
for (var i = 0; i < pairs.length; i++) {
    var r = pairs[i][0] % pairs[i][1];
    out(pairs[i][0] + " % " + pairs[i][1] + " = " + r + (r === 0 ? (1 / r > 0 ? " (+0)" : " (-0)") : ""));
}
var counted = 0;
for (var j = 0; j < 1000; j++) counted += j % 7 === 3 ? 1 : 0;
out(counted);
var x = -0; x %= 4; out(1 / x);
