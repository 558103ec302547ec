// eval gives the value of the last statement that produced one; statements that produce
// none never leave an internal value: every result is a value of the language.
var texts = [
  "1; if (true) {}",
  "1; if (false) 2;",
  "1; while (false);",
  "1; for (var i = 0; i < 2; i++) {}",
  "1; for (var k in {a: 1}) {}",
  "1; do {} while (false)",
  "1; switch (1) { case 1: }",
  "1; switch (1) { default: 2; }",
  "1; with ({}) {}",
  "1; var declared;",
  "1; function declaredFunction() {}",
  "1; {}",
  "1;;",
  "",
  "var only;",
  "try {} finally {}",
  "try { throw 2; } catch (e) {}",
  "1; try { 2; } finally { 3; }",
  "1; try { throw 2; } catch (e) { 3; }",
  "1; try { throw 2; } catch (e) { 3; } finally { 4; }",
  "1; do { try { throw 1; } catch (e) { break; } } while (false)",
  "1; L: { try { 2; break L; } finally {} }",
  "1; do { try { 2; continue; } finally {} } while (false)"
];
for (var t = 0; t < texts.length; t++) {
  var v = eval(texts[t]);
  var type = typeof v;
  var known = type == "undefined" || type == "number" || type == "string" ||
              type == "boolean" || type == "object" || type == "function";
  out(texts[t] + " => " + type + " " + v + " " + known + " " + (v === v));
}
function inFunction() {
  return eval("1; try { throw 2; } catch (e) {}") === eval("1; try { throw 2; } catch (e) {}");
}
out("same in a function: " + inFunction());
