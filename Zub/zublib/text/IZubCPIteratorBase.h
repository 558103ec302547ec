// IZubCPIteratorBase: the code-point decoder and encoder shared by the tables of one
// encoding family.
#pragma once

#include <cstdint>

// The "invalid sequence" result of `safe_at` and of the cursors' `next_checked` (-1).
inline constexpr std::uint32_t ZUB_INVALID_CP = 0xFFFFFFFFu;

// Stateless apart from a byte-order flag, immutable, shared by every table: any thread
// may call. The instances live from constant initialisation to process end and are
// trivially destructible, so tables stay usable during static destruction.
//
// Pointers address the first byte of a character; positions and lengths are byte
// offsets (not code units) into the buffer. Reads never go beyond the bytes that the
// first byte announces (its trail count), so callers check that many bytes are there.
// Failures are thrown as `ZubError` (see each operation).
class IZubCPIteratorBase
{
public:
    // Byte length of the character that starts at p, judged from its first unit only.
    // Throws 1038 for an encoding without a decoder.
    virtual std::uint32_t inc(const std::uint8_t* p) const = 0;

    // Byte position of the start of the character that ends at `position`. Throws 1005
    // when that would step before the buffer; 1023 (with a dump report) for an invalid
    // UTF-8 or UTF-16 sequence; 1101 for an encoding without a decoder.
    virtual std::uint32_t dec(const std::uint8_t* buffer, std::uint32_t position) const = 0;

    // As `dec` without the final validity checks (1005 and 1101 remain).
    virtual std::uint32_t non_conformant_dec(const std::uint8_t* buffer,
                                             std::uint32_t position) const
    {
        return dec(buffer, position);
    }

    // Code point of the character at p, with no validation (continuation bytes and
    // trailing surrogates are not checked). Throws 1038 for an encoding without a decoder.
    virtual std::uint32_t at(const std::uint8_t* p) const = 0;

    // Code point of the character at p, or ZUB_INVALID_CP for an invalid sequence;
    // `length` receives the bytes to skip in both cases. Never throws for invalid input
    // (1038 for an encoding without a decoder).
    virtual std::uint32_t safe_at(const std::uint8_t* p, std::uint32_t& length) const = 0;

    // Byte length of the character at p when only `available` (> 0) bytes may be read:
    // the length `inc` claims when the whole character lies within `available` and is well
    // formed (UTF-8: every claimed trail byte a continuation byte; UTF-16: a high surrogate
    // followed by a low one), else one code unit (`available` when less than a unit is
    // left). So a step never passes `available`, and an invalid lead never swallows the
    // bytes after it. Throws 1038 for an encoding without a decoder.
    virtual std::uint32_t inc_within(const std::uint8_t* p, std::uint32_t available) const = 0;

    // Code point of the character at p when only `available` (> 0) bytes may be read, and
    // in `length` its byte length as `inc_within` gives it: `at` when that length is the
    // one `inc` claims, else ZUB_INVALID_CP (a cut or malformed character). Reads nothing
    // at or past `available`. Throws 1038 for an encoding without a decoder.
    std::uint32_t at_within(const std::uint8_t* p, std::uint32_t available,
                            std::uint32_t& length) const
    {
        length = inc_within(p, available);
        if (length < get_bce_size())
            return ZUB_INVALID_CP;
        return length == inc(p) ? at(p) : ZUB_INVALID_CP;
    }

    // The basic code element size in bytes: 1, 2 or 4.
    virtual std::uint32_t get_bce_size() const = 0;

    // Encodes `code_point` at `position` and returns the byte position after it. The
    // caller guarantees room for 4 bytes. Throws 1023 for a code point the form cannot
    // hold (UTF-8 above 0x1FFFFF, UTF-16 above 0x10FFFF); 1038 without an encoder.
    virtual std::uint32_t write_at(std::uint8_t* buffer, std::uint32_t position,
                                   std::uint32_t code_point) const = 0;

protected:
    constexpr IZubCPIteratorBase() = default;
    // Not virtual and trivial on purpose: instances are static and never deleted
    // through this interface.
    ~IZubCPIteratorBase() = default;
};
