// Hexadecimal byte blocks: two upper-case digits per byte, and their decoding.
#pragma once

#include <cstddef>
#include <cstdint>

// The upper-case digit ("0123456789ABCDEF") of the low four bits of `value`.
char fnHexDigit(unsigned value) noexcept;

// Writes two upper-case digits per byte, high half first: 2 x `count` characters at
// `output` (no terminator). `bytes` and `output` must not overlap. Never fails.
void fnHexEncodeBytes(const void* bytes, char* output, std::size_t count) noexcept;

// Reads 2 x `count` digits at `digits` into `count` bytes at `output`, high half first.
// The digits are not checked: a character up to '9' counts as a decimal digit and any
// other as a letter A..F (either case; the letter's value is taken in its low four
// bits), so malformed digits give wrong bytes but never a fault. Callers that read
// untrusted text check it first. Never fails.
void fnHexDecodeBytes(const char* digits, void* output, std::size_t count) noexcept;
