// A leading 0 makes the automatic radix octal.
out(parseInt("010") + " " + parseInt("08") + " " + parseInt("-017") + " " + parseInt("0", 8));
