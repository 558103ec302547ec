// Octal escapes in string literals are not read.
out("\101");
