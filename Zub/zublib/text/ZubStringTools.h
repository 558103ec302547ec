// String tools: hexadecimal text, unique numbered names, replacement of invalid sequences,
// quoting, URL escaping of path segments, backslash escaping for command lines and the
// lengths of zero-terminated texts.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescStr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Threads: every function works on its own arguments only; any thread may call.
// Failure: functions returning a new string throw ZubError 1024 when memory runs out and
// pass on the conversion errors (1000 or more) of the texts they convert.

// ---- Hexadecimal digits and text ------------------------------------------------------

// 0..15 for '0'..'9', 'A'..'F' and 'a'..'f'; -1 for any other code point.
int hex_value(std::uint32_t code_point) noexcept;
// True when the code points of `text` can be walked: its encoding has a decoder of its own
// (texts of the other multi-byte sets are converted before they are walked).
bool has_decoder(const ZubDescStr& text) noexcept;

// The upper-case digit '0'..'9', 'A'..'F' of `value` (0..15; higher bits are ignored).
char hex_digit(int value) noexcept;

// Two upper-case hexadecimal digits per byte of the text (bytes, whatever the encoding),
// tagged US-ASCII (20127). An empty text gives an empty string tagged 20127.
ZubDescStr encode_hexadecimal(const ZubDescStr& text);
// The same digits written into `output` (not terminated); `size` must be exactly twice
// the text's byte length. False, with nothing written, for any other size.
bool encode_hexadecimal_into(const ZubDescStr& text, char* output, std::uint64_t size) noexcept;

// The bytes that the text's digit pairs describe (first digit high), tagged raw bytes
// (65568). The text is read by character in its own encoding. False, with `output`
// unchanged, when a character is not a hexadecimal digit, the number of characters is odd
// or the encoding has no decoder (`has_decoder`); an empty text gives an empty result and
// true.
bool decode_hexadecimal(const ZubDescStr& text, ZubDescStr& output);
// The same bytes into `output`; `size` (bytes) must be exactly half the number of
// characters. False for any other size, an odd count or a character that is not a digit;
// the buffer may then be partly written, never beyond `size` bytes.
bool decode_hexadecimal_into(const ZubDescStr& text, std::uint8_t* output,
                             std::uint64_t size) noexcept;

// ---- Unique names ----------------------------------------------------------------------

// `candidate` when no name of `names` equals it under `mode` (comparison modes of
// ZubDescStr::compare), `number` (optional) receiving -1; otherwise
// `make_numbered_name (names, prefix, suffix, false, mode, number)`.
ZubDescStr make_unique_name(const CZUBList<ZubDescStr>& names, const ZubDescStr& candidate,
                            const ZubDescStr& prefix, const ZubDescStr& suffix, int mode = 0,
                            std::int32_t* number = nullptr);

// prefix + decimal number + suffix. Names that begin with `prefix` (under `mode`) and end
// with `suffix` (exactly), with a middle that reads as a signed 32-bit decimal number,
// are the numbered names. With `above_maximum` the number is one more than the largest
// of them (1 when there is none); otherwise it is the smallest number from 1 up that no
// numbered name carries. When the largest is already 2^31 - 1 the smallest free number is
// given instead, so that the result never repeats a name. `number` (optional) receives
// the number. The result is US-ASCII, or in the encoding of prefix or suffix when they
// need it (as `ZubDescStr::parameterize`).
ZubDescStr make_numbered_name(const CZUBList<ZubDescStr>& names, const ZubDescStr& prefix,
                              const ZubDescStr& suffix, bool above_maximum, int mode = 0,
                              std::int32_t* number = nullptr);

// ---- Invalid sequences and quoting -----------------------------------------------------

// The text with every invalid or incomplete sequence of its encoding replaced by
// `replacement` (converted to the text's encoding first); each replacement covers the
// bytes that a checked cursor skips (the invalid lead unit). `count` (optional) receives
// the number of replacements. A text without invalid sequences is returned sharing its
// bytes.
ZubDescStr replace_invalid_sequences(const ZubDescStr& text, const ZubDescStr& replacement,
                                     std::uint64_t* count = nullptr);

// The text between two double-quote characters, in the text's encoding (US-ASCII for an
// untagged text); nothing inside is escaped.
ZubDescStr quote(const ZubDescStr& text);

// ---- URL escaping ----------------------------------------------------------------------

// Percent-encodes the text's UTF-8 bytes for one URL path segment (or a path with
// `escape_slashes` clear): ASCII letters, digits and "-._$&,:@~" are kept; every other
// byte becomes '%' and two lower-case hexadecimal digits, except that a space is kept
// unless `escape_spaces`, bytes 0x80 and above are kept unless `escape_non_ascii`, and
// '/' and '\' are kept unless `escape_slashes`. "&", ":" and "@" are kept, so user names,
// passwords and query values need full percent-encoding elsewhere. The result is tagged
// UTF-8; an empty text is returned unchanged. A text that cannot be converted to UTF-8
// (strict) throws its conversion error.
ZubDescStr url_escape(const ZubDescStr& text, bool escape_spaces, bool escape_non_ascii,
                      bool escape_slashes);

// ---- Backslash escaping ----------------------------------------------------------------

// The text with `prefix` (converted to the text's encoding) inserted before every
// character that is one of the `count` code points of `set`.
ZubDescStr escape_characters(const ZubDescStr& text, const std::uint32_t* set, std::size_t count,
                             const ZubDescStr& prefix);

// A backslash before each of: space, backslash, apostrophe, '#', ';', '$', double quote,
// '`', '*', '?', '(', ')', '{', '}', '[', ']', '<', '>', '|', '&', TAB, LF and '~'. Safe for
// one word of a POSIX shell command line (a name holding LF loses it: the shell drops a
// backslash-newline pair) and for the process layer's splitter.
ZubDescStr shell_escape(const ZubDescStr& text);
// A backslash before each space, backslash, apostrophe, double quote, TAB and LF: makes
// the text one word for the process layer's splitter (which honours quotes and
// backslashes, and splits at spaces and TABs). Not enough for a shell, which also
// expands '$', '`', '*' and others: use `shell_escape` there.
ZubDescStr shell_escape_minimal(const ZubDescStr& text);
// The bytes of `text` as one word of a POSIX shell: inside single quotes, an inner quote
// written as '\''. Every byte but NUL keeps its value, LF included.
std::string shell_single_quote(std::string_view text);

// ---- Zero-terminated texts -------------------------------------------------------------

// Units before the first zero unit; 0 for null or an empty text.
std::uint64_t zub_strlen(const char* text) noexcept;
std::uint64_t zub_u16_strlen(const char16_t* text) noexcept;
std::uint64_t zub_u32_strlen(const char32_t* text) noexcept;
std::uint64_t zub_wcslen(const wchar_t* text) noexcept;
