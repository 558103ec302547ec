// White space after the sign and one extra sign are taken.
out(parseInt("- 17") + " " + parseFloat("--5") + " " + parseInt("+ 0x10") + " " + parseFloat("- 2.5"));
