// A block comment holding a line terminator (LF, CR, CR LF, U+2028, U+2029) separates two
// statements as a line break does; one holding only white space does not.
var breaks = ["\n", "\r", "\r\n", "\u2028", "\u2029"];
var spaces = ["\u0009", "\u000B", "\u000C", "\u0020", "\u00A0", "\u1680", "\u2000", "\u200A",
              "\u202F", "\u205F", "\u3000"];
function run(text) {
  try {
    return String(eval(text));
  } catch (e) {
    return e.name;
  }
}
function cases(list) {
  for (var i = 0; i < list.length; i++) {
    var c = list[i];
    out(escape(c) + ": " + run("var a = 1 /*" + c + "*/ a = 2; a") + " " +
        run("var b = 1 /* x" + c + "y */ b = 2; b") + " " +
        run("var n = 0; n /*" + c + "*/ ++n; n") + " " +
        run("(function () { return /*" + c + "*/ 5; })()") + " " +
        run("var d = 1 //" + c + " d = 3; d"));
  }
}
cases(breaks);
cases(spaces);
// Line numbers go on after a separator inside a comment.
try {
  eval("1; /*\u2028\u2029*/ \n throw new Error('x');");
} catch (e) {
  out("thrown after the comment: " + e.message);
}
