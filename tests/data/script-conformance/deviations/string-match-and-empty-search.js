// A global match without a match is an empty array; an empty search text at the end of the
// text is not found by indexOf.
out(String("aaa".match(/x/g)) + "|"); out("abc".indexOf("", 3)); out("".indexOf(""));
