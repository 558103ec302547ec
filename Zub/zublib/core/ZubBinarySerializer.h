// ZubBinarySerializer: one routine both saves and loads a structure. The structure's
// serialise function exchanges each member in the same order; the context either writes the
// member to a byte stream or reads it back into the member.
#pragma once

#include "Zub/zublib/core/ZubByteStream.h"

#include <cstdint>

class ZubDescStr;

// Encodings. Packed mode: unsigned values as unsigned LEB128; signed 8-, 16- and 32-bit
// values as their bit pattern taken as an unsigned number of their width, written as signed
// LEB128 (-1 of 16 bits is FF FF 03); signed 64-bit values as signed LEB128. Fixed mode:
// 1, 2, 4 or 8 bytes, most significant first (two's complement for signed values). Bytes go
// as they are, without a length prefix. A string is its encoding number and its length in
// code units (two unsigned 32-bit exchanges), then its raw bytes in its own encoding.
//
// Reading: a value that is missing sets `failed` and yields 0 in fixed mode, and in packed
// mode the groups that arrived before the end (0 when none). A packed value that does not
// fit the width's bit patterns ([0, 2^w); for signed widths the writer's pattern) sets
// `failed` and yields 0. A bytes exchange keeps what arrived and sets `failed` unless all of
// it did. Failure sticks: once failed, every later reading exchange yields 0 (strings:
// empty) without touching the stream.
//
// Strings read from data: an encoding number that names no known encoding (nor the unset
// tag 0xFFFF), or a length whose bytes could not fit one string block (4 GiB), is not this
// format: `failed` is set, the stream notes ZubError 1090 and the string stays as it was. A
// length beyond the bytes the stream still holds (where it can tell its length) is a short
// stream: `failed`, the string empty, nothing reserved; where the length is unknown the
// string's block grows by at most 1 MiB ahead of the bytes that arrived. Reading throws
// nothing except ZubError 1024 when a string's memory cannot be reserved.
//
// Writing never sets `failed`; write failures stay in the stream (its first failure sticks).
//
// Threads: a context belongs to one thread at a time, as its stream does.
class ZubBinarySerializer
{
public:
    ZubBinarySerializer() = default;
    ZubBinarySerializer(const ZubBinarySerializer&) = delete;
    ZubBinarySerializer& operator=(const ZubBinarySerializer&) = delete;

    // Clears packed and failed, stores the stream (not owned) and the direction. Writing:
    // the next write goes to `offset` (nothing is written before it); returns true.
    // Reading: starts at 0 and skips `offset`; returns whether the skip succeeded (a failed
    // skip does not set failed).
    bool start(ZubByteStream* stream, bool writing, std::uint64_t offset = 0);
    // Writing: the stream holds no failure; reading: not failed.
    bool is_ok() const;

    bool is_writing() const { return writing; }
    bool is_packed() const { return packed; }
    // Switches packed mode; returns the previous mode so that the caller can restore it.
    bool set_packed(bool on)
    {
        const bool previous = packed;
        packed = on;
        return previous;
    }
    // Reading: some value was missing or out of range.
    bool has_failed() const { return failed; }
    // Reading: true with the bytes left after the reading position, where the stream can
    // tell its length (readers bound counts by it before allocating); false otherwise.
    bool get_remaining(std::uint64_t& remaining);

    // ---- Exchanges: write the value, or read it into the reference ----------------------

    ZubBinarySerializer& exchange(std::uint8_t& value);
    ZubBinarySerializer& exchange(std::uint16_t& value);
    ZubBinarySerializer& exchange(unsigned int& value);
    ZubBinarySerializer& exchange(unsigned long& value);
    ZubBinarySerializer& exchange(unsigned long long& value);
    ZubBinarySerializer& exchange(std::int8_t& value);
    ZubBinarySerializer& exchange(std::int16_t& value);
    ZubBinarySerializer& exchange(int& value);
    ZubBinarySerializer& exchange(long& value);
    ZubBinarySerializer& exchange(long long& value);
    // `length` raw bytes. Reading takes what arrives and sets failed unless all of them did.
    ZubBinarySerializer& exchange(void* bytes, std::uint64_t length);
    ZubBinarySerializer& exchange(ZubDescStr& text);

private:
    // Unsigned values of `width` bits (8..64).
    void exchange_unsigned(std::uint64_t& value, unsigned width);
    // Signed values of `width` bits (8..64), held as their 64-bit sign-extended value.
    void exchange_signed(std::int64_t& value, unsigned width);
    // Fixed-width big-endian field of `width` bits.
    bool read_fixed(std::uint64_t& value, unsigned width);
    void write_fixed(std::uint64_t value, unsigned width);

    // Reading met data that is not in this format: sets failed, the stream notes 1090.
    void fail_with_bad_data();

    template <class T>
    ZubBinarySerializer& exchange_unsigned_as(T& value, unsigned width);
    template <class T>
    ZubBinarySerializer& exchange_signed_as(T& value, unsigned width);

    bool packed = false;
    bool failed = false;
    bool writing = false;
    ZubByteStream* stream = nullptr;
    ZubByteStreamIter writer;
    ZubByteStreamConstIter reader;
};
