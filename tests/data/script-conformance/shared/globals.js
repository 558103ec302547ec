// parseInt, parseFloat, isNaN, isFinite, escape, unescape and the URI functions.
function int1(text) { out("parseInt '" + text + "' = " + parseInt(text)); }
function int2(text, radix) { out("parseInt '" + text + "' " + radix + " = " + parseInt(text, radix)); }
int1("0x1F"); int1("0"); int1("  -17px"); int1(""); int1("  +42"); int1("-0x10");
int1("\t\n 9"); int1("abc"); int1("1e3"); int1("0x"); int1("123456789");
int2("1f", 16); int2("0123", 16); int2("12", 1); int2("12", 37); int2("12", 0);
int2("z", 36); int2("101", 2); int2("12", undefined); int2("077", 10); int2("0x1g", 16);
int2("Zz", 36); int2("9", 8); int2("12", -1); int2("12", 4294967298);
function float1(text) { out("parseFloat '" + text + "' = " + parseFloat(text)); }
float1("3.5e"); float1(".5"); float1("-Infinityx"); float1("1e3"); float1("  2.5px");
float1("+.25"); float1("-1.5e-3x"); float1("abc"); float1(""); float1("Infinity");
float1("7."); float1("1e+"); float1("12e2.5"); float1("0.0625");
out(parseInt() + " " + parseFloat());
out(isNaN("abc") + " " + isNaN("12") + " " + isNaN() + " " + isNaN(null) + " " + isNaN({}));
out(isFinite("12") + " " + isFinite(1 / 0) + " " + isFinite(NaN) + " " + isFinite(-1e308));
out(escape("a b") + " " + escape("\u00e9") + " " + escape("\u20ac") + " " + escape("@*_+-./"));
out(escape("\ud83d\ude00") + " " + escape("~!'()") + " " + escape());
out(unescape("%41%u0042") + " " + unescape("100%") + " " + unescape("%zz%41") + " " +
    unescape("plain") + " " + unescape("%u004") + " " + (unescape("%e9") == "\u00e9"));
out(unescape(escape("a b\u00e9\u20ac")) == "a b\u00e9\u20ac");
out(encodeURIComponent("a b/\u00e9") + " " + encodeURI("a b/\u00e9#x") + " " +
    encodeURIComponent(";/?:@&=+$,#") + " " + encodeURI(";/?:@&=+$,#") + " " +
    encodeURIComponent("-_.!~*'()") + " " + encodeURIComponent());
out(decodeURIComponent("%41%2F%c3%a9") == "A/\u00e9");
out(decodeURI("no escapes") + " " + decodeURIComponent("a%20b"));
function bad(text) {
  try { decodeURI(text); out("no error"); }
  catch (e) { out(text + " " + (e instanceof URIError) + " " + e.name); }
}
bad("%E9"); bad("%4"); bad("%"); bad("%zz"); bad("%C0%80"); bad("%ED%A0%80");
