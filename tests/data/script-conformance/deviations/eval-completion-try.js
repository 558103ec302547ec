// A try statement whose catch (or finally) block produces no value leaves the value of the
// statements before it, as the third edition has it (later editions give undefined).
var texts = [
  "1; try { throw 2; } catch (e) {}",
  "1; try { throw 2; } catch (e) {} finally {}",
  "1; try { throw 2; } catch (e) {} finally { 3; }",
  "1; try { try { throw 2; } finally {} } catch (e) {}",
  "'a'; try { throw 2; } catch (e) { var declared; }"
];
for (var t = 0; t < texts.length; t++) {
  var v = eval(texts[t]);
  out(texts[t] + " => " + typeof v + " " + v + " " + (v === v));
}
