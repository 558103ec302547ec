// U+180E (Mongolian vowel separator), a space character of the language's white space set
// (Unicode 4 data), is skipped around numbers; current Unicode no longer counts it as space.
var w = "\u180E";
out(parseInt(w + "7") + " " + parseFloat(w + "1.5") + " " + Number(w) + " " +
    Number(w + "42" + w) + " " + (+(w + "8")));
