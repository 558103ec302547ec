// toSource writes an object back as an object literal.
try { out(({x: null}).toSource()); } catch (e) { out(e.name); }
