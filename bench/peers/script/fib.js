// Recursive calls: fib(24).
if (typeof out !== 'function') out = print;
function fib(n) {
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
}
out(fib(24));
