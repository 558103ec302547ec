// A String object has no members for its characters; positions are signed 32-bit integers.
var s = new String("ab"); var keys = []; for (var k in s) keys[keys.length] = k; out(keys.join()); out(s[0]);
out("abc".charAt(4294967297));
