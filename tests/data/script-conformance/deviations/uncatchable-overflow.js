// Unbounded recursion ends the run with 2007, which no handler catches.
function r() { r(); }
try { r(); } catch (e) { out("caught"); }
out("after");
