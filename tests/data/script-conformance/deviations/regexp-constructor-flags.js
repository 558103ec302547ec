// A RegExp argument with flags is refused; the constructor's arity is 1.
try { new RegExp(/x/, "g"); out("none"); } catch (e) { out(e.name + "[" + e.message + "]"); }
out(RegExp.length);
