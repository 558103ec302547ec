globalThis.out = function (text) { process.stdout.write(String(text) + "\n"); };
require("vm").runInThisContext(require("fs").readFileSync(process.argv[2], "utf8"), {filename: process.argv[2]});
