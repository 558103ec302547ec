// ZubJavaScript string literals: decoding the backslash escapes of a literal's body and
// writing a text back as a literal's body, with the small character tests they share.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

namespace ZubJavaScript
{
// Decodes the escapes of a string literal body (without its quotes) into `out`: "\0",
// "\b", "\f", "\n", "\r", "\t", "\v"; "\u" and four hexadecimal digits (the output becomes
// UTF-32 from the first one on); "\x" and two hexadecimal digits (a value in the text's own
// encoding, a code point U+0000 to U+00FF for Unicode texts and once the output is
// UTF-32); "\u" or "\x" without enough digits gives the letter; a backslash before any
// other character gives that character, and a final backslash stays. «\012» is U+0000 and
// «12»: there are no octal escapes. A high-surrogate "\u" escape followed by a low-surrogate
// one gives the character of the pair. A text without backslash is shared unchanged. False
// when a "\u" escape names a surrogate outside such a pair (no text can hold it), when the
// output cannot be converted to UTF-32 or when memory runs out.
bool unescape_string(const ZubDescStr& text, ZubDescStr& out);

// Writes `text` as a string literal body (without quotes) into `out`, in the text's
// encoding: U+0000 as "\0", U+0008 to U+000D as "\b", "\t", "\n", "\v", "\f", "\r", the two
// quotes and the backslash after a backslash, other characters below U+0020 as "\x" and
// two upper-case hexadecimal digits; everything else (U+007F and above included) as it
// is. A text needing no escape is shared unchanged. False only when memory runs out.
bool escape_string(const ZubDescStr& text, ZubDescStr& out);

// How `escape_string` writes a code point: 0 as it is, 1 a two-character escape, 3 a
// four-character "\xHH" escape.
int escape_kind(std::uint32_t code_point);

// Appends a hexadecimal escape body: below 256 "x" (left out with `no_x`) and two digits,
// from 256 on "u" and four digits (more when the code point needs them); upper-case digits
// padded with zeros. False when memory runs out.
bool append_hex_escape(std::uint32_t code_point, ZubDescStr& out, bool no_x = false);

// True for the URI reserved characters ";/?:@&=+$,".
bool is_uri_reserved(std::uint32_t code_point);

// The language's white space and line terminators, which number reading skips: TAB, LF,
// VT, FF, CR, SP, U+00A0, U+1680, U+180E, U+2000 to U+200A, U+2028, U+2029, U+202F,
// U+205F and U+3000 (what the lexer skips or ends a line at).
bool is_white_space(std::uint32_t code_point);

// Removes the language's white space at the chosen ends of a Unicode text (a text in
// another encoding is trimmed of its own space set, `ZubDescStr::trim_spaces`). The buffer
// is shared; nothing fails.
void trim_white_space(ZubDescStr& text, bool leading = true, bool trailing = true);
} // namespace ZubJavaScript
