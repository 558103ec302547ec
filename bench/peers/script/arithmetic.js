// 2,000,000 iterations of integer arithmetic in a for loop with a var.
if (typeof out !== 'function') out = print;
var sum = 0;
for (var i = 0; i < 2000000; i++) {
    sum = (sum + i * 7 - (i >> 2)) % 1000003;
}
out(sum);
