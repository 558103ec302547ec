// The system objects are this interpreter's own: node has none of them.
out(typeof LinearRange + " " + typeof Machine + " " + typeof Environment + " " +
    typeof I18N + " " + typeof System + " " + typeof Console);
out(typeof System.Console + " " + typeof System.Threading.Thread.sleep);
out(typeof Machine.system_name + " " + typeof Machine.system_major_version);
var r = LinearRange(2, 3);
out(r.start + " " + r.length + " " + r.end + " " + r.contains(4));
out(I18N.translate("Hello") + " " + Environment.get_value("UNSET_VARIABLE_FOR_TEST"));
out(Console.prototype === System.Console);
System.Threading.Thread.sleep(1);
