// EEncoding: the number of a character encoding, and the encoding word that holds
// either such a number or the address of the encoding's descriptor.
#pragma once

#include <cstdint>

// Windows code-page numbers (65001 UTF-8, 20127 US-ASCII, 1252 Windows Latin 1, ...)
// plus own numbers 65537..65568 for sets without a code page, and 0xFFFF for "unknown /
// not chosen". Every value is below 0x20000.
using EEncoding = std::uint32_t;

// Encodings that code refers to by name. Any other code-page number is valid as well.
namespace ZubEnc
{
inline constexpr EEncoding two_byte_default = 0; // taken as two-byte units
inline constexpr EEncoding symbol = 42;          // the Symbol font character set
inline constexpr EEncoding windows_1252 = 1252;  // the platform's single-byte default
inline constexpr EEncoding ucs2_le = 1200;       // converted, never walked
inline constexpr EEncoding ucs2_be = 1201;
inline constexpr EEncoding ucs4_le = 12000;
inline constexpr EEncoding ucs4_be = 12001;
inline constexpr EEncoding us_ascii = 20127;
inline constexpr EEncoding utf7 = 65000;
inline constexpr EEncoding utf8 = 65001; // the default text encoding
inline constexpr EEncoding unknown = 0xFFFF;
inline constexpr EEncoding utf16_le = 65563;
inline constexpr EEncoding utf16_be = 65564;
inline constexpr EEncoding utf32_le = 65565; // also the wide-character encoding
inline constexpr EEncoding utf32_be = 65566;
inline constexpr EEncoding wingdings = 65567; // the Wingdings font character set
inline constexpr EEncoding raw_bytes = 65568; // every byte is one character 0..255
inline constexpr EEncoding wide = utf32_le;
} // namespace ZubEnc

// The encoding word of an encoded string: pointer-sized. A value below
// `ZUB_ENCODING_WORD_LIMIT` is an `EEncoding`; any other value is the address of a
// `ZubMbcsTable` (see `ZubMbcsTool::to_encoding_word` and `ZubMbcsTool::table_of_word`).
using ZubEncodingWord = std::uintptr_t;
inline constexpr ZubEncodingWord ZUB_ENCODING_WORD_LIMIT = 0x20000;

// True when the word holds an encoding number rather than a table address.
constexpr bool is_encoding_number(ZubEncodingWord word)
{
    return word < ZUB_ENCODING_WORD_LIMIT;
}
