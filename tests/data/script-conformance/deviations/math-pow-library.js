// Math.pow is the platform library's pow apart from a NaN base with a zero exponent.
out(Math.pow(1, Infinity)); out(Math.pow(-1, -Infinity)); out(Math.pow(NaN, 0)); out(Math.pow(1, NaN));
