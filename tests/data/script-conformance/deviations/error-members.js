// Error objects carry enumerable name, message and stack_dump members, and their text
// ends with a line feed and the stack dump.
var e = new TypeError("x");
for (var k in e) out(k);
out("" + e);
