// A for-in loop leaves its variable undefined when the enumeration ends.
var o = {a: 1};
for (var k in o) {}
out(k);
