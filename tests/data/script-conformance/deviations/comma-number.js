// A comma in a text read as a number is the decimal separator.
out("1,5" * 2);
