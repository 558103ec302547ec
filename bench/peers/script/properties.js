// 200,000 writes to 5,000 named properties of one object.
if (typeof out !== 'function') out = print;
var names = [];
for (var i = 0; i < 5000; i++) {
    names[i] = 'p' + i;
}
var object = {};
for (var j = 0; j < 200000; j++) {
    object[names[j % 5000]] = j;
}
out(object.p0 + object.p4999);
