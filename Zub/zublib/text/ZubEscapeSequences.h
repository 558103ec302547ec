// C-style escape sequences: decoding backslash escapes of a text, and escaping a text so
// that it can stand in C-like source.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// What `encode_escape_sequences` may write; one byte per flag, in this order.
struct SZubEscapeOptions
{
    // 8, 9, 10, 11, 12 and 13 become \b, \t, \n, \v, \f and \r.
    std::uint8_t control_letters = 0;
    // The apostrophe, the double quote and the backslash get a backslash before them.
    std::uint8_t quotes = 0;
    // Reserved; read by nothing.
    std::uint8_t reserved = 0;
    // Other characters up to 255 become a backslash and octal digits.
    std::uint8_t octal = 0;
    // Other characters become \x and upper-case hexadecimal digits.
    std::uint8_t hexadecimal = 0;
};

// Decodes the backslash escapes of `source` into `destination` (which may be `source`):
// \b \f \n \r \t \v; \ and octal digits (as many as follow): one raw byte (the low 8 bits)
// when the result has one-byte units, else that code point; \x and 2 hexadecimal digits:
// a character of the source's encoding; \u and 4 hexadecimal digits: the result is
// converted to UTF-32 LE first and gets that UTF-16 code unit (a high and a low
// surrogate escaped one after the other give their one character), and later \x and
// octal values count as UTF-32 characters; \x or \u with too few digits give the letter
// itself; any other escaped character gives that character. A text without a backslash
// is shared. False, with `destination` unchanged, for a final lone backslash, an octal
// value above 0x10FFFF, or a result that cannot be converted to UTF-32 LE. Escapes are
// recognised in ASCII-compatible and Unicode encodings; a non-empty text of a multi-byte set
// without a decoder of its own gives false. Throws ZubError 1024 when memory runs out.
// Threads: works on its arguments only.
bool decode_escape_sequences(const ZubDescStr& source, ZubDescStr& destination);

// Escapes `source` into `destination` (which may be `source`), in the source's encoding:
// characters 32..127 other than the apostrophe, the double quote and the backslash are
// copied, and so are those three without `options.quotes`; other characters are escaped
// as `options` allow (see SZubEscapeOptions): octal escapes are padded to three digits
// when an octal digit follows, and a hexadecimal digit after a hexadecimal escape is
// written as \x and its two digits (a backslash before it would make "\0".."\7" or "\b"
// and "\f" of it). Hexadecimal escapes carry all the digits of the value, so \x escapes
// of one digit or above 0xFF are for C-like readers only (`decode_escape_sequences` reads
// two digits). False, with `destination` unchanged, when a character (or an invalid
// sequence) cannot be escaped under the options, and for a non-empty text of a multi-byte
// set without a decoder of its own. Throws ZubError 1024 when memory runs out. Threads:
// works on its arguments only.
bool encode_escape_sequences(const ZubDescStr& source, ZubDescStr& destination,
                             const SZubEscapeOptions& options);
