// Function toString does not reproduce the source text.
out(function (a) { return a; }.toString());
out(Object.prototype.toString.toString());
