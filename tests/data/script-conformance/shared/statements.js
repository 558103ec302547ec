// Statements and control flow: loops, switch, labels, try, with, for-in and the finally
// blocks that break and continue leave.
function keys(o) {
    var list = {}, n = 0, k, i, j, t, s = "";
    for (k in o) list[n++] = k;
    for (i = 1; i < n; i++) {
        t = list[i];
        for (j = i - 1; j >= 0 && list[j] > t; j--) list[j + 1] = list[j];
        list[j + 1] = t;
    }
    for (i = 0; i < n; i++) s += (i ? "," : "") + list[i];
    return s;
}
var i, s = "";
for (i = 0; i < 5; i++) { if (i == 3) continue; s += i; } out(s);
i = 0; while (true) { if (++i > 4) break; } out(i);
i = 0; do { i += 2; } while (i < 7); out(i);
s = ""; outer: for (var a = 0; a < 3; a++) { for (var b = 0; b < 3; b++) { if (b == 2) continue outer; if (a == 2) break outer; s += a + "" + b + " "; } } out(s);
function sw(x) { var r = ""; switch (x) { case 1: r += "one "; case 2: r += "two "; break; case "3": r += "str3 "; break; default: r += "default "; case 4: r += "four "; } return r; }
out(sw(1)); out(sw(2)); out(sw(3)); out(sw("3")); out(sw(4)); out(sw(9));
if (0) out("no"); else if (1) out("else-if");
function r1() { try { return "try"; } finally { out("finally runs"); } } out(r1());
function r2() { try { return 1; } finally { return 2; } } out(r2());
try { try { throw "inner"; } finally { out("cleanup"); } } catch (e) { out("caught " + e); }
var x; try { throw 1; } catch (e) { x = e; } out(x); out(typeof e);
function thrower() { throw {code: 7}; } try { thrower(); } catch (e) { out(e.code); }
try { null.f; } catch (e) { out(e instanceof TypeError); out(e.name); }
try { out(undefinedName); } catch (e) { out(e instanceof ReferenceError); out(e.name); }
try { with (null) {} } catch (e) { out(e instanceof TypeError); }
try { throw new RangeError("r"); } catch (e) { out(e instanceof RangeError); out(e instanceof Error); out(e.message); }
var w = {p: 1, q: 2}; with (w) { p = 10; out(p + q); } out(w.p);
for (i = 0; i < 3; i++) { try { if (i == 1) break; } finally { out("f" + i); } } out(i);
for (i = 0; i < 2; i++) { try { try { continue; } finally { out("in" + i); } } finally { out("out" + i); } }
var seen = ""; var ob = {a: 1, b: 2, c: 3}; for (var k in ob) { try { if (k == "b") continue; seen += k; } finally { seen += "."; } } out(seen);
try { for (;;) { try { break; } finally { throw "replaced"; } } } catch (e) { out(e); }
lbl: for (i = 0; i < 2; i++) { for (;;) { try { continue lbl; } finally { out("L" + i); } } }
function nested() { for (var j = 0; j < 3; j++) { try { try { if (j == 1) return "ret" + j; } finally { out("a" + j); } } finally { out("b" + j); } } }
out(nested());
out(keys({b: 1, a: 2, 3: 0, 1: 0}));
var del = {1: 1, 2: 2, 3: 3}; s = ""; for (k in del) { if (k == "1") { delete del[2]; del[0] = 0; } s += k; } out(s);
var chain = {own: 1}; function Base() {} Base.prototype.inherited = 2; var derived = new Base(); derived.own = 3; out(keys(derived));
try { throw 1; } catch (e) { eval("var fromCatch = 2"); } out(fromCatch);
var wo = {}; with (wo) { eval("var fromWith = 1"); } out("fromWith" in wo); out(fromWith);
