// The evaluator's shortcuts give the answers of its general paths: arguments objects made
// on demand, numbers on the stack, plain members, array indexes and whole numbers as text.

// Functions that never name their arguments object still have it for eval code.
var indirect = eval;
function plain(a, b) {
    return eval('arguments.length + ":" + arguments[0] + ":" + typeof arguments[1]');
}
out(plain(1));
out(plain(1, 2));
function aliased(a) {
    a = 5;
    return eval('arguments[0]');
}
out(aliased(1));
function writes(a) {
    eval('arguments[0] = 7');
    return a;
}
out(writes(1));
function declares(a) {
    eval('var arguments');
    return typeof arguments;
}
out(declares(1));
function callee(a) {
    return eval('arguments.callee === callee');
}
out(callee(3));
function extra(a) {
    return eval('arguments.length + "," + arguments[2]');
}
out(extra(1, 2, 3));
function deletes(a) {
    return eval('delete arguments') + ":" + eval('typeof arguments');
}
out(deletes(1));
function inner(a) {
    return (function (b) { return eval('arguments[0]'); })(a + 1);
}
out(inner(1));

// Numbers, integers and their mixtures.
var values = [0, -0, 1, -1, 7, -7, 2.5, -2.5, 1e300, -1e300, 1 / 0, -1 / 0, 0 / 0, 4294967295,
              2147483648, -2147483649];
// Each result as a small whole number, so that no long number is printed.
function digest(r) {
    if (typeof r === 'boolean')
        return r ? 1 : 2;
    if (r !== r)
        return 3;
    if (r === 1 / 0 || r === -1 / 0)
        return r > 0 ? 4 : 5;
    if (r === 0)
        return 1 / r > 0 ? 6 : 7;
    return 8 + Math.floor(Math.abs(r) % 1000);
}
var lines = [];
for (var i = 0; i < values.length; i++) {
    for (var j = 0; j < values.length; j++) {
        var x = values[i];
        var y = values[j];
        var m = x % y;
        var results = [x + y, x - y, x * y, x / y, m, x < y, x > y, x <= y, x >= y, x == y,
                       x != y, x === y, x !== y, x & y, x | y, x ^ y, x << y, x >> y, x >>> y];
        for (var r = 0; r < results.length; r++)
            results[r] = digest(results[r]);
        lines.push(results.join(''));
    }
}
out(lines.length + ' ' + lines[17] + ' ' + lines[100] + ' ' + lines[255] + ' ' + lines.join('').length);
var sum = 0;
for (var l = 0; l < lines.length; l++)
    sum = (sum * 31 + lines[l].length + lines[l].charCodeAt(l % lines[l].length)) % 1000003;
out(sum);
var total = 0;
for (var k = -5; k < 5; k++) {
    total += k % 3 + (k >> 1) + (k >>> 28) + (-k << 30);
}
out(total);
var n = -5;
out([n++, n, n--, n, ++n, --n].join(','));
var s = '5';
s++;
out(typeof s + ' ' + s);

// Plain members: deleted, re-added, "__proto__".
var o = {a: 1, b: 2};
o.a = 3;
delete o.a;
out(typeof o.a);
o.a = 4;
o.c = 5;
delete o.c;
out(o.a + ' ' + o.b + ' ' + typeof o.c);
o.c = 6;
out(o.c);
var proto = {inherited: 8};
o.__proto__ = proto;
out(o.inherited);
var u;
u = o;
out(u === o);

// Array indexes given as numbers.
var a = [];
a[0] = 'zero';
a[1.5] = 'fraction';
a[-1] = 'negative';
a[4294967294] = 'last';
a[4294967295] = 'name';
out(a.length + ' ' + a['1.5'] + ' ' + a['-1'] + ' ' + a['4294967294'] + ' ' + a['4294967295']);
a[1] = 'one';
out(a['01'] + ' ' + a['1'] + ' ' + a[1]);

// Whole numbers and others as text.
out([0, -0, 7, -7, 123456789012345, 999999999999999, 1e15, 1e21, 0.5, -2.25, 1e-7].join(' '));
out('item' + 42 + ' ' + (100 + '') + ' ' + String(-3));
