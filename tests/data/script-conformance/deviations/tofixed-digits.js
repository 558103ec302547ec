// toFixed writes at most 18 fraction digits and accepts 0 to 20.
out((1).toFixed(20)); out((1).toFixed(19)); out((0.5).toFixed(20));
try { (1).toFixed(21); } catch (e) { out(e.name + ": " + e.message); }
