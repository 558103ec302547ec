// Number reading (parseInt, parseFloat, Number, unary plus, arithmetic on texts) skips
// every white space character and line terminator of the language around the number.
var spaces = ["\u0009", "\u000A", "\u000B", "\u000C", "\u000D", "\u0020", "\u00A0", "\u1680",
              "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007",
              "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"];
for (var i = 0; i < spaces.length; i++) {
  var w = spaces[i];
  out(escape(w) + ": " + parseInt(w + "7") + " " + parseInt(w + "-12px", 10) + " " +
      parseFloat(w + "1.5") + " " + Number(w) + " " + Number(w + "42" + w) + " " +
      (+(w + w + "0x1F" + w)) + " " + (w + "3" + w) * 2 + " " + isNaN(w + "4" + w));
}
// Characters outside the set stay part of the text.
var others = ["\u0085", "\u200B", "\u0008", "x"];
for (var j = 0; j < others.length; j++) {
  var c = others[j];
  out(escape(c) + ": " + parseInt(c + "7") + " " + parseFloat(c + "1.5") + " " +
      Number(c + "1") + " " + isNaN(c + "1"));
}
