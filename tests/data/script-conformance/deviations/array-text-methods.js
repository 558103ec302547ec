// toString, toLocaleString and toSource of Array.prototype work on arrays only; toSource
// writes the elements back as source.
try { Array.prototype.toString.call({}); } catch (e) { out(e.name + ": " + e.message); }
try { Array.prototype.toLocaleString.call({length: 0}); } catch (e) { out(e.name + ": " + e.message); }
out([1, [2, 3]].toSource()); out([1, , null, undefined].toSource()); out([true, 1.5].toSource()); out([].toSource());
