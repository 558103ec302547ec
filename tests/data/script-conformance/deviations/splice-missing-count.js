// A missing delete count converts as undefined, that is 0: nothing is removed.
var a = [1, 2, 3]; out(a.splice(1).length); out(a.join()); out(a.splice(1, undefined).length);
