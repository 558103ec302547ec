// An expression statement made of a bare name keeps the reference: nothing is read, so an
// undeclared name raises no error.
try { undeclaredName; out("no error"); } catch (e) { out(e.name); }
