// toExponential writes no exponent part for the exponent 0.
out((1.5).toExponential(2)); out((0).toExponential(2)); out((1).toExponential()); out((-7).toExponential(1)); out((0).toExponential());
