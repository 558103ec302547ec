// && and || take their left operand's value once: the result is that value, never a
// reference read again: a member callee loses its object as this, and an undeclared name
// is a ReferenceError.
var o = {
  n: "o",
  f: function () { return this === o ? "this o" : "no this"; }
};
var table = [
  ["(o.f || 0)()", function () { return (o.f || 0)(); }],
  ["(o.f && o.f)()", function () { return (o.f && o.f)(); }],
  ["(0 || o.f)()", function () { return (0 || o.f)(); }],
  ["(1 && o.f)()", function () { return (1 && o.f)(); }],
  ["typeof (undeclared_name || 1)", function () { return typeof (undeclared_name || 1); }],
  ["typeof (undeclared_name && 1)", function () { return typeof (undeclared_name && 1); }],
  ["typeof (0 || undeclared_name)", function () { return typeof (0 || undeclared_name); }]
];
for (var i = 0; i < table.length; i++) {
  var answer;
  try {
    answer = table[i][1]();
  } catch (e) {
    answer = e.name;
  }
  out(table[i][0] + ": " + answer);
}

// The outcome is the left value itself, also for an object.
var left = {};
out("identity: " + ((left || 0) === left) + " " + ((left && left) === left));
