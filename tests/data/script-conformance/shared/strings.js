// Strings on ASCII texts: the constructor, fromCharCode, the position methods and the
// regular-expression methods match, replace, search and split.
function err(f) { try { f(); return "none"; } catch (e) { return e instanceof SyntaxError ? "SyntaxError" : e instanceof TypeError ? "TypeError" : "other " + e; } }
out(String(5) + typeof String(5)); out(typeof new String("a")); out(String()); out(String(null)); out(String.prototype.length);
out(String.fromCharCode(65, 66, 67)); out(String.fromCharCode() === ""); out(String.length); out(String.fromCharCode.length);
var s = new String("ab"); s.length = 5; out(delete s.length); out(s.length);
out(s.hasOwnProperty("length")); out(s.propertyIsEnumerable("length")); out(s.valueOf() + s.toString());
out(err(function () { String.prototype.toString.call(5); })); out(err(function () { String.prototype.valueOf.call({}); }));
out("abc".charAt(1)); out("abc".charAt(3) === ""); out("abc".charAt(-1) === ""); out("abc".charAt());
out("abc".charCodeAt(0)); out("abc".charCodeAt(-1)); out("abc".charCodeAt(3)); out("abc".charCodeAt());
out("abc".indexOf("c", NaN)); out("abcabc".indexOf("c", 3)); out("abc".indexOf("x")); out("abc".indexOf("", 1)); out("abc".indexOf("a", -5));
out("abcabc".lastIndexOf("bc", 4)); out("abcabc".lastIndexOf("bc")); out("abcabc".lastIndexOf("bc", 0)); out("abc".lastIndexOf("", 3)); out("abc".lastIndexOf("", 1));
out("abc".slice(-2)); out("abc".slice(1, -1)); out("abc".slice(2, 1) === ""); out("abc".slice()); out("abc".slice(-9, 9));
out("abc".substring(2, 0)); out("abc".substring(NaN, 9)); out("abc".substring(1)); out("abc".substring(-3, 2));
out("aBc".toUpperCase() + "aBc".toLowerCase() + "aBc".toLocaleUpperCase() + "aBc".toLocaleLowerCase());
out("a".concat(1, null, undefined)); out("abc".search(/c/)); out("abc".search("x")); out("a.c".search(".")); out("abc".search());
out("aaa".match(/a*/g).join("|")); out("a1b2".match(/\d/g).join()); out("aaa".match(/x/)); out("xaby".match(/a(b)/).join());
var m = "xaby".match(/a(b)(z)?/); out(m.index + " " + m.input + " " + m.length + " " + m[2]);
out("a-b-c".split("-", 2).join("|")); out("".split("x").length); out("ab".split("").join("|")); out("a1b".split(/(\d)/).join("|"));
out("abc".split().length); out("a,b,,c".split(",").length); out("ab".split("", 0).length); out("A<B>C".split(/[<>]/).join("|"));
out("a1b2c".split(/(\d)/, 2).join("|")); out("abc".split(/(?:)/).join("|")); out("abc".split("b", undefined).join("|"));
out("xyz".replace("y", "$&$&")); var n = /a/; out("aa".replace(n, "b")); out("aa".replace(n, "b")); out("aXbX".replace(/X/g, "-"));
out("abc".replace(/(b)(z)?/, "[$1|$2|$`|$']")); out("abc".replace(/x*/g, "-")); out("abc".replace("b", "$$")); out("abc".replace("b", "$0"));
out("abc".replace(/(b)(z)?/, function (m, a, b, p, i) { return "[" + [arguments.length, m, a, p, i].join() + "]"; }));
out("x".replace("x", function (m, p, i) { return m + p + i; })); out("a".replace("a")); out("a".replace("a", 5));
out(err(function () { "a".replace("a", function () { throw new TypeError("x"); }); }));
var g = /o/g; g.lastIndex = 5; out("foo".replace(g, "0") + g.lastIndex);
