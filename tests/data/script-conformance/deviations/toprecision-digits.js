// toPrecision accepts 1 to 21 and writes at most 19 significant digits.
out((1).toPrecision(21)); out((2).toPrecision(20));
try { (1).toPrecision(22); } catch (e) { out(e.name + ": " + e.message); }
