// The code-point iterators of the encoding families: UTF-8, UTF-16 and UTF-32 (each
// byte order), single-byte sets, and multi-byte sets without a decoder.
#pragma once

#include "Zub/zublib/text/IZubCPIteratorBase.h"

// The shared UTF-8 forward step: the byte length of the character at p of which only
// `available` (> 0) bytes may be read. A byte below 0xC0 is one byte long; a lead byte
// whose claimed trail bytes are not all there and all continuation bytes is an invalid
// character one byte long (its claimed length is never trusted). Never exceeds
// `available`; reads at most the claimed trail bytes.
inline std::uint32_t zub_utf8_step(const std::uint8_t* p, std::uint32_t available)
{
    const std::uint8_t lead = p[0];
    if (lead < 0xC0)
        return 1;
    const std::uint32_t trail = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    if (trail >= available)
        return 1;
    for (std::uint32_t i = 1; i <= trail; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 1;
    }
    return trail + 1;
}

// True when the UTF-8 character at p is malformed within the `available` (> 0) bytes
// that may be read: a lead byte (0xC0 or above) followed, among its claimed trail bytes
// that lie within `available`, by a byte that is not a continuation byte. A character
// merely cut by `available` is not malformed.
inline bool zub_utf8_is_malformed(const std::uint8_t* p, std::uint32_t available)
{
    const std::uint8_t lead = p[0];
    if (lead < 0xC0)
        return false;
    std::uint32_t trail = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    if (trail >= available)
        trail = available - 1;
    for (std::uint32_t i = 1; i <= trail; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return true;
    }
    return false;
}

// Positions, lengths and results are byte offsets; see IZubCPIteratorBase for the
// contract of each operation. One static instance per variant, shared by every table.

// UTF-8, lenient: lead bytes 0xF8..0xFF are read as four-byte forms and values up to
// 0x1FFFFF, surrogates and over-long forms decode (only `check_conformance` is strict).
class ZubUTF8Iterator final : public IZubCPIteratorBase
{
public:
    constexpr ZubUTF8Iterator() = default;

    std::uint32_t inc(const std::uint8_t* p) const override;
    std::uint32_t inc_within(const std::uint8_t* p, std::uint32_t available) const override
    {
        return zub_utf8_step(p, available);
    }
    std::uint32_t dec(const std::uint8_t* buffer, std::uint32_t position) const override;
    std::uint32_t non_conformant_dec(const std::uint8_t* buffer,
                                     std::uint32_t position) const override;
    std::uint32_t at(const std::uint8_t* p) const override;
    std::uint32_t safe_at(const std::uint8_t* p, std::uint32_t& length) const override;
    std::uint32_t get_bce_size() const override { return 1; }
    std::uint32_t write_at(std::uint8_t* buffer, std::uint32_t position,
                           std::uint32_t code_point) const override;

    static const ZubUTF8Iterator instance;

private:
    std::uint32_t step_back(const std::uint8_t* buffer, std::uint32_t position,
                            bool check_lead) const;
};

// UTF-16 in one byte order.
class ZubUTF16Iterator final : public IZubCPIteratorBase
{
public:
    explicit constexpr ZubUTF16Iterator(bool big_endian) : m_big_endian(big_endian) {}

    std::uint32_t inc(const std::uint8_t* p) const override;
    std::uint32_t inc_within(const std::uint8_t* p, std::uint32_t available) const override;
    std::uint32_t dec(const std::uint8_t* buffer, std::uint32_t position) const override;
    std::uint32_t non_conformant_dec(const std::uint8_t* buffer,
                                     std::uint32_t position) const override;
    std::uint32_t at(const std::uint8_t* p) const override;
    std::uint32_t safe_at(const std::uint8_t* p, std::uint32_t& length) const override;
    std::uint32_t get_bce_size() const override { return 2; }
    std::uint32_t write_at(std::uint8_t* buffer, std::uint32_t position,
                           std::uint32_t code_point) const override;

    bool is_big_endian() const { return m_big_endian; }
    // The 16-bit unit at p in this byte order.
    std::uint32_t unit(const std::uint8_t* p) const
    {
        return m_big_endian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    }

    static const ZubUTF16Iterator little_endian;
    static const ZubUTF16Iterator big_endian;

private:
    std::uint32_t step_back(const std::uint8_t* buffer, std::uint32_t position, bool check) const;
    void put_unit(std::uint8_t* p, std::uint32_t u) const;

    bool m_big_endian;
};

// UTF-32 in one byte order; `write_at` has no range check.
class ZubUTF32Iterator final : public IZubCPIteratorBase
{
public:
    explicit constexpr ZubUTF32Iterator(bool big_endian) : m_big_endian(big_endian) {}

    std::uint32_t inc(const std::uint8_t*) const override { return 4; }
    std::uint32_t inc_within(const std::uint8_t*, std::uint32_t available) const override
    {
        return available < 4 ? available : 4;
    }
    std::uint32_t dec(const std::uint8_t* buffer, std::uint32_t position) const override;
    std::uint32_t at(const std::uint8_t* p) const override;
    std::uint32_t safe_at(const std::uint8_t* p, std::uint32_t& length) const override;
    std::uint32_t get_bce_size() const override { return 4; }
    std::uint32_t write_at(std::uint8_t* buffer, std::uint32_t position,
                           std::uint32_t code_point) const override;

    bool is_big_endian() const { return m_big_endian; }

    static const ZubUTF32Iterator little_endian;
    static const ZubUTF32Iterator big_endian;

private:
    bool m_big_endian;
};

// One byte per character; the code point is the byte (no mapping to Unicode).
class ZubSingleByteIterator final : public IZubCPIteratorBase
{
public:
    constexpr ZubSingleByteIterator() = default;

    std::uint32_t inc(const std::uint8_t*) const override { return 1; }
    std::uint32_t inc_within(const std::uint8_t*, std::uint32_t) const override { return 1; }
    std::uint32_t dec(const std::uint8_t* buffer, std::uint32_t position) const override;
    std::uint32_t at(const std::uint8_t* p) const override { return *p; }
    std::uint32_t safe_at(const std::uint8_t* p, std::uint32_t& length) const override
    {
        length = 1;
        return *p;
    }
    std::uint32_t get_bce_size() const override { return 1; }
    // Stores the low 8 bits of the code point.
    std::uint32_t write_at(std::uint8_t* buffer, std::uint32_t position,
                           std::uint32_t code_point) const override
    {
        buffer[position] = static_cast<std::uint8_t>(code_point);
        return position + 1;
    }

    static const ZubSingleByteIterator instance;
};

// Multi-byte sets with no decoder of their own: texts in them are converted before they
// are walked, so every operation but `get_bce_size` throws (1038; 1101 for `dec`).
class ZubUnknownMBCSIterator final : public IZubCPIteratorBase
{
public:
    constexpr ZubUnknownMBCSIterator() = default;

    std::uint32_t inc(const std::uint8_t* p) const override;
    std::uint32_t inc_within(const std::uint8_t* p, std::uint32_t) const override
    {
        return inc(p);
    }
    std::uint32_t dec(const std::uint8_t* buffer, std::uint32_t position) const override;
    std::uint32_t at(const std::uint8_t* p) const override;
    std::uint32_t safe_at(const std::uint8_t* p, std::uint32_t& length) const override;
    std::uint32_t get_bce_size() const override { return 1; }
    std::uint32_t write_at(std::uint8_t* buffer, std::uint32_t position,
                           std::uint32_t code_point) const override;

    static const ZubUnknownMBCSIterator instance;
};
