// Lengths and positions count UTF-8 code units; fromCharCode takes code points.
out("\u00e9".length); out("\u00e9".charCodeAt(0)); out("\u00e9".charAt(1).length);
out(String.fromCharCode(65, 0x1F600).length); out(String.fromCharCode(-1).charCodeAt(0));
out("\u00e9a".indexOf("a")); out(/a/.exec("\u00e9a").index);
