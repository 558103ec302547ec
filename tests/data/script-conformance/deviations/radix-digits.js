// Digits above 9 are upper-case letters; a radix outside 2 to 36 means 10; toLocaleString
// takes the radix as toString does.
out((255).toString(16)); out((-255).toString(16)); out((35).toString(36)); out((255).toString(1)); out((255).toString(37)); out((5).toLocaleString(2));
