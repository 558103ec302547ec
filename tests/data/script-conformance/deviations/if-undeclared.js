// A condition on an undeclared name reads it as false instead of raising ReferenceError.
try { if (neverDeclared) out("yes"); else out("no"); } catch (e) { out(e.name); }
