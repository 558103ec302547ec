// A global regular expression with exec over a 1.2 MB text.
if (typeof out !== 'function') out = print;
var words = ['alpha', 'beta', 'gamma', 'delta', 'mail', 'reply', 'server', 'client'];
var lines = [];
for (var i = 0; i < 30000; i++) {
    lines[i] = words[i % 8] + ' ' + words[(i * 3) % 8] + i + '@host' + (i % 97) + '.org ' +
        words[(i * 5) % 8] + ' ' + words[(i * 7) % 8];
}
var text = lines.join('\n');
var pattern = /(\w+)@(\w+)\.org/g;
var count = 0;
var total = 0;
var match;
while ((match = pattern.exec(text)) !== null) {
    count++;
    total += match[2].length;
}
out(text.length + ' ' + count + ' ' + total);
