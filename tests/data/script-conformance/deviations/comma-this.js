// The comma operator does not dereference: the call keeps the member's object as this.
var o = {f: function () { return this === o; }};
out((0, o.f)());
