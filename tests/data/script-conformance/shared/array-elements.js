// Elements kept in index order without holes and everything else: holes, elements written
// out of order, deletes, length writes, enumeration with named members, prototype elements
// and the generic methods over both kinds of storage.
function show(a) { var s = []; for (var i = 0; i < a.length; i++) s[i] = (i in a) ? "" + a[i] : "_"; return a.length + ":" + s.join("|"); }
function keys(o) { var k = []; for (var n in o) k[k.length] = n; return k.join(","); }
// Holes, then the gap filled: the later elements join the earlier ones.
var a = [1, , 3]; out(show(a)); out(1 in a); a[5] = 6; out(show(a)); a[1] = 2; a[3] = 4; a[4] = 5; out(show(a));
out(keys(a)); a[6] = 7; out(show(a)); out(a.join("-"));
// Written backwards and from both ends.
var r = []; for (var i = 9; i >= 0; i--) r[i] = i; out(show(r)); out(keys(r));
var m = []; for (i = 0; i < 5; i++) { m[i] = "l" + i; m[9 - i] = "h" + i; } out(show(m)); out(keys(m));
// Deletes: in the middle, at the end, at the start; writes back into the hole.
var d = [0, 1, 2, 3, 4, 5]; out(delete d[2]); out(show(d)); out(2 in d); out(keys(d));
d[2] = "x"; out(show(d)); out(keys(d)); out(delete d[5]); out(show(d)); out(d.push("y")); out(show(d));
out(delete d[0]); out(show(d)); out(keys(d)); d[0] = "z"; out(show(d)); out(delete d[9]); out(show(d));
for (i = 0; i < d.length; i++) delete d[i]; out(show(d)); out(keys(d)); d[0] = 1; out(show(d));
// Length writes: shrink, grow, empty, then fill again.
var l = [1, 2, 3, 4, 5, 6]; l.length = 3; out(show(l)); out(keys(l)); l.length = 5; out(show(l)); out(3 in l);
l[3] = 4; out(show(l)); l.length = 0; out(show(l)); out(keys(l)); l[0] = "a"; l[1] = "b"; out(show(l));
var s = [1, 2, 3]; s[7] = 8; s.length = 5; out(show(s)); out(keys(s)); s.length = 2; out(show(s)); out(keys(s));
l = []; l.length = 4; l[0] = 0; out(show(l)); out(keys(l)); l[4] = 4; out(l.length);
// Named members after the elements; enumeration lists the indexes ascending first.
var n = ["a", "b", "c"]; n.zqFirst = 1; n.zqSecond = 2; n[3] = "d"; out(keys(n)); n[10] = "k"; out(keys(n));
delete n[1]; out(keys(n)); n.length = 2; out(keys(n)); out(n.zqFirst + n.zqSecond);
// Elements of plain objects and of arguments lists.
var o = {}; o[0] = "p"; o[1] = "q"; o.zqName = "r"; o[2] = "s"; out(keys(o)); delete o[1]; out(keys(o)); o[1] = "t"; out(keys(o));
o = {}; o["1"] = 1; o["01"] = 2; o[0] = 3; out(keys(o)); out(o[1] + " " + o["01"] + " " + o["0"]);
function args() { var t = []; for (var k in arguments) t[t.length] = k; return arguments.length + ":" + t.join(","); }
out(args()); out(args("a", "b", "c"));
// Prototype elements show through holes, not through own elements.
var p = [0, , 2]; Array.prototype[1] = "proto"; Array.prototype[3] = "past";
out(p[1]); out(1 in p); out(p.hasOwnProperty(1)); out(p.join()); out(show(p)); out(p.length);
p[1] = "own"; out(p.join()); delete p[1]; out(p[1]); delete Array.prototype[1]; delete Array.prototype[3]; out(p[1]);
Object.prototype[0] = "object"; out([][0]); out([7][0]); delete Object.prototype[0]; out([][0]);
// The largest index and the names past it.
var b = []; b[4294967294] = "last"; out(b.length); b[0] = "first"; out(b.length); out(keys(b));
b[4294967295] = "name"; out(b.length); out(keys(b)); b.length = 1; out(keys(b)); out(b[4294967295]);
// Methods over elements, holes and indexes past a gap.
var g = [1, 2, 3]; g[10] = 11; out(g.unshift(0)); out(show(g)); out(keys(g)); out(g.shift()); out(show(g));
g = [1, 2, 3, 4, 5]; g.splice(1, 2); out(show(g)); g.splice(1, 0, "a", "b", "c"); out(show(g)); g.reverse(); out(show(g));
g = [3, , 1, , 2]; g.sort(); out(show(g)); out(keys(g));
g = []; for (i = 0; i < 1000; i++) g[i] = i; for (i = 0; i < 1000; i += 2) delete g[i]; var sum = 0; for (var k in g) sum += g[k]; out(sum);
out(g.slice(995).join()); g.length = 3; out(show(g)); out(g.concat([9]).join());
