// A byte that is not UTF-8 (here 0xFF in a string literal) makes the whole source a
// SyntaxError naming its line and column; no statement runs. node reads it as U+FFFD.
out("before");
var s = "aÿb";
out(s.length);
