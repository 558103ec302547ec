// Math.min takes the later of equal values, Math.max keeps the first: the signs of zeros
// follow the argument order.
out(1 / Math.min(0, -0)); out(1 / Math.min(-0, 0)); out(1 / Math.max(-0, 0)); out(1 / Math.max(0, -0));
