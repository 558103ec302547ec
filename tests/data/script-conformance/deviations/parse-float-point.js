// A lone point reads as 0.
out(parseFloat(".") + " " + parseFloat(".e5") + " " + parseFloat("-.x"));
