// eval called through another name runs in the caller's scope as a direct call does (node
// runs it in the global scope), and every parameter is an alias of its arguments element,
// also one the call did not pass (node links only the passed ones).
var indirect = eval;
function viaAlias(v) { var local = v; return indirect("local + 1"); }
out(viaAlias(41)); out(viaAlias(1));
function aliasDeclares() { indirect("var fromAlias = 9"); return typeof fromAlias; }
out(aliasDeclares()); out(aliasDeclares()); out(typeof fromAlias);
function aliasClosure(v) { var kept = v; return indirect("(function () { return kept; })"); }
var k1 = aliasClosure("one"); var k2 = aliasClosure("two"); out(k1() + k2());
function alias(a, b) { arguments[1] = "set"; return b + " " + arguments.length; }
out(alias(1)); out(alias(1, 2));
function aliasBack(a, b) { b = "param"; return arguments[1] + " " + arguments.length; }
out(aliasBack(1)); out(aliasBack());
