// Texts are UTF-8, which cannot hold a lone surrogate: a \u escape naming one is a
// SyntaxError when the script is compiled, with its line and column; a pair of escapes
// names one character (three or four UTF-8 bytes long).
var sources = [
  "var s = '\\uD801';",
  "var s = '\\uDC00';",
  "var s = 'a\\uDBFFb';",
  "var s = '\\uDE00\\uD83D';",
  "var s = '\\uD83D\\u0041';",
  "var s = '\\uD83D\\uD83D\\uDE00';",
  "var \\uD800x = 1;",
  "1;\n  var s = '\\uDFFF';"
];
for (var i = 0; i < sources.length; i++) {
  try {
    eval(sources[i]);
    out("compiled: " + escape(s));
  } catch (e) {
    var where = /line: (\d+) .*col:(\d+)/.exec(e.message);
    out(e.name + " " + (e instanceof SyntaxError) +
        (where ? " line " + where[1] + " column " + where[2] : ""));
  }
}
var pair = "\uD83D\uDE00";
out(pair.length + " " + escape(pair) + " " + encodeURIComponent(pair));
out("\uD7FF\uE000".length + " " + escape("\uD7FF\uE000"));
