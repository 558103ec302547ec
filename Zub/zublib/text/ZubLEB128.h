// LEB128 codecs: the variable-length integers of the byte streams and of the compressed
// text arrays (7 bits a byte, low group first, 0x80 on every byte but the last), and the
// sign extension they use.
#pragma once

#include <cstdint>

// Most bytes one 64-bit value takes.
inline constexpr std::uint32_t ZUB_LEB128_MAX_BYTES = 10;

// Writes the unsigned LEB128 form of `value` at `output`, which has room for
// ZUB_LEB128_MAX_BYTES bytes; returns the byte count (1 to 10). Never fails.
std::uint32_t fnEncodeUnsignedLEB128(std::uint8_t* output, std::uint64_t value);

// Writes the signed LEB128 form of `value` (one byte for -64..63) at `output`, which has
// room for ZUB_LEB128_MAX_BYTES bytes; returns the byte count (1 to 10). Never fails.
std::uint32_t fnEncodeSignedLEB128(std::uint8_t* output, std::int64_t value);

// Decodes an unsigned LEB128 value from the `available` bytes at `bytes`, reading groups
// until a byte without 0x80; `consumed` receives the bytes read.
//
// Without `group_state` (null) the value must be whole in the bytes.
// With `group_state` a value may arrive in pieces: decoding starts at bit 7 x state
// (the groups of earlier pieces); a complete value sets the state to 0, and a value cut
// by the end of the bytes sets it to the number of groups read so far and returns the
// partial value, the bits of this piece only, already in place: the caller ORs the pieces.
//
// Throws ZubError 1005 "malformed data, needs to read after end of buffer" when the value
// is cut without a group state, and also, with or without a state, when an eleventh
// group would be read (no 64-bit value has one); the state is then reset to 0.
// Bits that a tenth group holds above bit 63 are dropped.
std::uint64_t fnDecodeUnsignedLEB128(const std::uint8_t* bytes, std::uint64_t available,
                                     std::uint64_t& consumed, std::uint32_t* group_state = nullptr);

// As fnDecodeUnsignedLEB128, then, when the value is complete, sign extension from the
// last bit read (bit 7 x groups - 1, counting the groups of earlier pieces; none from 64
// bits on). A partial value is returned unextended; the piece that completes it carries
// the extension, so ORing the pieces gives the value.
std::int64_t fnDecodeSignedLEB128(const std::uint8_t* bytes, std::uint64_t available,
                                  std::uint64_t& consumed, std::uint32_t* group_state = nullptr);

// `value` with bit `bit_index` (0-based) copied into every higher bit; from 63 on the
// value is returned unchanged.
std::uint64_t fnSignExtend64(std::uint64_t value, std::uint32_t bit_index);
