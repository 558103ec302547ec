// A failed native call reports its arguments without converting a huge argument whole:
// an Array of 4294967295 (empty) elements and a long text as arguments of a call that
// raises a TypeError at once.
var huge = [];
huge.length = 4294967295;
var text = "x";
for (var i = 0; i < 24; i++)
  text += text;
var calls = [
  function () { return String.prototype.valueOf.call(5, huge); },
  function () { return Number.prototype.toString.call("a", huge, text); },
  function () { return String.prototype.valueOf.call(5, [huge, [huge]], text); }
];
for (var c = 0; c < calls.length; c++) {
  try {
    calls[c]();
    out("no error");
  } catch (e) {
    out(e instanceof TypeError);
  }
}
out(huge.length);
