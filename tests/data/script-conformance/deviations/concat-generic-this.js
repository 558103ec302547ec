// concat copies the elements of `this` whatever its class (trailing holes count).
var c = Array.prototype.concat.call({length: 2, 0: "a"}); out(c.length); out(c[0]); out(1 in c);
c = Array.prototype.concat.call({length: 1, 0: "x"}, ["y"]); out(c.join());
