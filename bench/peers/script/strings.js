// 200,000 string concatenations into an array, join, split.
if (typeof out !== 'function') out = print;
var parts = [];
for (var i = 0; i < 200000; i++) {
    parts[i] = 'item' + i;
}
var text = parts.join(',');
var back = text.split(',');
out(text.length + ' ' + back.length + ' ' + back[199999]);
