// ZubGuid: the 16-byte identifier with its 32-digit upper-case hexadecimal text form.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubStaticStrS.h"

#include <cstdint>
#include <cstring>

class ZubDescStr;

// A plain value of 16 bytes and nothing else; copy it freely between threads.
// Text form: 32 upper-case hexadecimal digits, two per byte, high nibble first, the bytes
// in storage order, without separators or braces. All bytes 0xFF means "no identifier".
class ZubGuid
{
public:
    // The two named values: ENone all bytes 0xFF (no identifier), EZero all bytes 0.
    enum ENamed
    {
        ENone,
        EZero
    };

    static constexpr int byte_count = 16;
    static constexpr int digit_count = 32;

    // No identifier (ENone).
    ZubGuid() noexcept { std::memset(m_bytes, 0xFF, sizeof m_bytes); }
    ZubGuid(ENamed named) noexcept
    {
        std::memset(m_bytes, named == EZero ? 0 : 0xFF, sizeof m_bytes);
    }
    // The bytes as given (16 of them).
    explicit ZubGuid(const std::uint8_t (&bytes)[byte_count]) noexcept
    {
        std::memcpy(m_bytes, bytes, sizeof m_bytes);
    }
    // Starts as ENone, then `set_from_text` of the literal; a bad text leaves the bytes
    // read so far and the pending description of 1003, and is otherwise ignored.
    explicit ZubGuid(const ZubStaticStrS& literal);

    // Fills the 16 bytes with a new random identifier (version 4) from the system's UUID
    // generator (uuid_generate). Cannot fail; any thread.
    void generate() noexcept;

    // Reads 32 hexadecimal digits (0-9, A-F; lower case is refused) from the text's code
    // points, in any encoding. Returns 0, or 1003 (recorded as the calling thread's pending
    // description, not thrown) when the text holds fewer or more than 32 characters or any
    // other character. The whole bytes read before the failure stay stored; the rest keep
    // their previous values.
    ZubError set_from_text(const ZubDescStr& text);

    // Reads the 16 bytes from 32 digit characters without any check: the caller makes sure
    // of the length and the digits first (other characters give meaningless nibbles).
    void from_hex(const char* digits) noexcept;
    // Writes the text form into `out` (32 characters, no terminator).
    void to_hex(char* out) const noexcept;
    // `text` becomes the 32 characters, tagged US-ASCII (20127). False when memory runs out
    // (the text is then left empty). With `to_hex` this gives an identifier's text form.
    static bool assign_hex_text(const char* digits, ZubDescStr& text);

    // -1, 0 or 1 from a byte-by-byte unsigned comparison in storage order.
    int compare(const ZubGuid& other) const noexcept
    {
        const int c = std::memcmp(m_bytes, other.m_bytes, sizeof m_bytes);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    bool operator==(const ZubGuid& other) const noexcept { return compare(other) == 0; }
    bool operator!=(const ZubGuid& other) const noexcept { return compare(other) != 0; }

    // The XOR of the four 32-bit words (native byte order): the dictionary hash.
    std::uint32_t hash() const noexcept
    {
        std::uint32_t words[4];
        std::memcpy(words, m_bytes, sizeof words);
        return words[0] ^ words[1] ^ words[2] ^ words[3];
    }

    // The 16 bytes in storage order.
    const std::uint8_t* get_bytes() const noexcept { return m_bytes; }
    std::uint8_t* get_bytes() noexcept { return m_bytes; }

private:
    std::uint8_t m_bytes[byte_count];
};

static_assert(sizeof(ZubGuid) == 16, "a ZubGuid is its 16 bytes");

// Dictionary keys: the XOR of the four words, and byte equality.
template <>
struct CZUBDictionaryHash<ZubGuid>
{
    std::uint32_t operator()(const ZubGuid& key) const noexcept { return key.hash(); }
};
template <>
struct CZUBDictionaryEqual<ZubGuid>
{
    bool operator()(const ZubGuid& a, const ZubGuid& b) const noexcept { return a == b; }
};
