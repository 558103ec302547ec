// Regular expressions on ASCII texts: construction, flags, exec and test, lastIndex.
function err(f) { try { f(); return "none"; } catch (e) { return e instanceof SyntaxError ? "SyntaxError" : e instanceof TypeError ? "TypeError" : "other " + e; } }
out(err(function () { new RegExp("a", "gg"); })); out(err(function () { new RegExp("a", "x"); })); out(err(function () { new RegExp("("); }));
out(String(new RegExp("a/b", "mgi"))); out(String(new RegExp(""))); out(String(/a\/b/)); out(/x/g.toString());
var r = /x/; out(RegExp(r) === r); r.lastIndex = 3; var c = new RegExp(r); out(c !== r); out(c.lastIndex); out(c.source + c.global);
out(new RegExp(r, undefined).source);
var re = /a/g; var m = re.exec("baa"); out(m.index + " " + re.lastIndex + " " + m[0] + " " + m.input);
m = re.exec("baa"); out(m.index + " " + re.lastIndex); out(re.exec("baa")); out(re.lastIndex);
re = /a/; re.lastIndex = 2; out(re.exec("aba").index); out(re.lastIndex);
m = /(x)(y)?/.exec("zx"); out(m.length + " " + m[1] + " " + m[2]);
out(/a/.test("cat") + " " + /a/.test("dog")); out(/A/i.test("a")); out(/^b/m.test("a\nb")); out(/^b/.test("a\nb"));
var f = /a/gim; out(f.global + " " + f.ignoreCase + " " + f.multiline + " " + f.source + " " + f.lastIndex);
out(Object.prototype.toString.call(/x/)); out(/x/ instanceof RegExp); out(RegExp.prototype.exec.length);
out(err(function () { RegExp.prototype.exec.call({}, ""); }));
var t = /b/g; t.lastIndex = 1; out(t.test("abc") + " " + t.lastIndex); out(t.test("abc") + " " + t.lastIndex);
out(/(\d+)-(\d+)/.exec("tel 12-34").join("|")); out(/a|ab/.exec("abc")[0]); out(/(a)|(b)/.exec("b").join("|"));
out(/\bfoo\b/.test("a foo b")); out(/a.c/.test("a\nc")); out(/[^a]/.exec("aab").index); out(/x{2,3}/.exec("xxxx")[0]);
out(/(?:a)(b)/.exec("ab").length); out(/a(?=b)/.exec("ab")[0]); out(/a(?!b)/.exec("abac").index);
var r = /^a/g; out(r.exec("aaa").index); out(r.exec("aaa"));
