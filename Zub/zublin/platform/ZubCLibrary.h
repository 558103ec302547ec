// Thin wrappers over the C library's string and character functions, with their C
// semantics, so that portable code names one set of functions on every platform.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <strings.h>

// String copy: `strcpy`, `strncpy`, `wcscpy`, `wcsncpy` (the caller sizes the destination;
// the n forms pad with zeros and do not terminate a cut copy, as in C).
inline char* fnStrCopy(char* dst, const char* src)
{
    return std::strcpy(dst, src);
}
inline char* fnStrNCopy(char* dst, const char* src, std::size_t n)
{
    return std::strncpy(dst, src, n);
}
inline wchar_t* fnWcsCopy(wchar_t* dst, const wchar_t* src)
{
    return std::wcscpy(dst, src);
}
inline wchar_t* fnWcsNCopy(wchar_t* dst, const wchar_t* src, std::size_t n)
{
    return std::wcsncpy(dst, src, n);
}

// Comparison of zero-terminated byte texts: `strcmp`, `strncmp` and the ASCII
// case-insensitive `strcasecmp`, `strncasecmp` (negative, 0 or positive).
inline int fnStrCompare(const char* a, const char* b)
{
    return std::strcmp(a, b);
}
inline int fnStrNCompare(const char* a, const char* b, std::size_t n)
{
    return std::strncmp(a, b, n);
}
inline int fnStrCaseCompare(const char* a, const char* b)
{
    return strcasecmp(a, b);
}
inline int fnStrNCaseCompare(const char* a, const char* b, std::size_t n)
{
    return strncasecmp(a, b, n);
}

// Bytes before the terminating zero (`strlen`).
inline std::size_t fnStrLength(const char* text)
{
    return std::strlen(text);
}

// Case mapping and classes of one byte through the C locale's tables. The byte is taken
// as unsigned, so a negative `char` never indexes outside the tables.
inline char fnCharToLower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
inline char fnCharToUpper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
inline bool fnCharIsUpper(char c)
{
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
inline bool fnCharIsLower(char c)
{
    return std::islower(static_cast<unsigned char>(c)) != 0;
}
inline bool fnCharIsAlpha(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
inline bool fnCharIsAlnum(char c)
{
    return fnCharIsAlpha(c) || (c >= '0' && c <= '9');
}
// Decimal and hexadecimal digits: false for every byte with the high bit set.
inline bool fnCharIsDigit(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x80 && std::isdigit(b) != 0;
}
inline bool fnCharIsXDigit(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x80 && std::isxdigit(b) != 0;
}
