// Math.max and Math.min stop converting their arguments at the first NaN.
var conversions = 0; var counted = {valueOf: function () { conversions++; return 3; }};
out(Math.max(1, NaN, counted)); out(conversions); out(Math.min(NaN, counted)); out(conversions);
