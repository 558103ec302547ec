// Date.UTC, getTime and the UTC getters and setters over pseudo-random arguments.
var seed = 12345;
function next(range) {
  seed = (seed * 16807) % 2147483647;
  return seed % range;
}
// Times reach 16 digits, beyond what both print alike: shown in two exact parts.
function parts(t) { return t == t ? (t - t % 1000000) / 1000000 + "e6+" + t % 1000000 : "NaN"; }
function signed(range) { return next(2 * range + 1) - range; }
function fields(d) {
  return parts(d.getTime()) + " " + d.getUTCFullYear() + " " + d.getUTCMonth() + " " + d.getUTCDate() +
         " " + d.getUTCDay() + " " + d.getUTCHours() + " " + d.getUTCMinutes() + " " +
         d.getUTCSeconds() + " " + d.getUTCMilliseconds();
}
out(Date.UTC(2000, 0) + " " + Date.UTC(1970, 0, 1) + " " + parts(Date.UTC(275760, 8, 13)));
out(Date.UTC(275760, 8, 13, 0, 0, 0, 1) + " " + parts(Date.UTC(-271821, 3, 20)));
out(Date.UTC(99, 0) + " " + Date.UTC(2000, 1, 29.7) + " " + Date.UTC(2001, -1.5, 1));
for (var i = 0; i < 300; i++) {
  var y = signed(280000), m = signed(30), d = signed(40);
  var h = signed(30), mi = signed(70), s = signed(70), ms = signed(1100);
  var t = Date.UTC(y, m, d, h, mi, s, ms);
  out("UTC(" + y + "," + m + "," + d + "," + h + "," + mi + "," + s + "," + ms + ") = " + parts(t));
  if (t != t) continue;
  out(fields(new Date(t)));
}
for (var i = 0; i < 200; i++) {
  var t = signed(8640000) * 1000000000 + signed(1000000000);
  var d = new Date(t);
  out(fields(d));
  var which = next(7), a = signed(100), b = signed(100), c = signed(2000);
  var r;
  if (which == 0) r = d.setUTCHours(a, b, c, a);
  else if (which == 1) r = d.setUTCMinutes(a, b, c);
  else if (which == 2) r = d.setUTCSeconds(a, c);
  else if (which == 3) r = d.setUTCMilliseconds(c * 1000);
  else if (which == 4) r = d.setUTCFullYear(signed(5000), a, b);
  else if (which == 5) r = d.setUTCMonth(a, b);
  else r = d.setUTCDate(c);
  out("set " + which + " -> " + parts(r) + " " + (r == r ? fields(d) : ""));
}
var e = new Date(2000, 5, 15, 10, 20, 30, 400);
out(e.getTime() + " " + e.valueOf() + " " + (e - 0) + " " + new Date(e.getTime()).getTime());
out(new Date(NaN).getTime() + " " + new Date(8.64e15 + 1).getTime() + " " + new Date("x").getTime());
out(new Date(2000, 0, 31).setMonth(1) + " " + new Date(1e12).setTime(5) + " " + typeof Date.parse);
