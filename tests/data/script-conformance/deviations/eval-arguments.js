// eval with several arguments raises EvalError.
try { out(eval("1", 2)); } catch (e) { out(e.name); }
