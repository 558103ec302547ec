// Texts compare by code point (UTF-8 order), beyond U+FFFF too; node compares UTF-16 units.
out("" < "😀");
