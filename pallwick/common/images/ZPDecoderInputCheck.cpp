// The input checks of ZPDecoderInputCheck.h.
#include "pallwick/common/images/ZPDecoderInputCheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int kTableSize = 4096;

class Reader
{
public:
    Reader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
    bool has(std::size_t n) const { return m_size - m_pos >= n; }
    int byte() { return has(1) ? m_data[m_pos++] : -1; }
    int u16()
    {
        const int low = byte(), high = byte();
        return low < 0 || high < 0 ? -1 : low | (high << 8);
    }
    bool skip(std::size_t n)
    {
        if (!has(n))
            return false;
        m_pos += n;
        return true;
    }
    // The bytes of a run of sub-blocks, up to its zero-sized end (or the end of the data).
    void sub_blocks(std::vector<unsigned char>* into)
    {
        for (int n; (n = byte()) > 0;) {
            const std::size_t take = has(std::size_t(n)) ? std::size_t(n) : m_size - m_pos;
            if (into != nullptr)
                into->insert(into->end(), m_data + m_pos, m_data + m_pos + take);
            m_pos += take;
        }
    }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Codes of `bits` bits, least significant bit first; -1 past the end.
class CodeReader
{
public:
    explicit CodeReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    int code(int bits)
    {
        if (m_bit + std::size_t(bits) > 8 * m_bytes.size())
            return -1;
        int value = 0;
        for (int i = 0; i < bits; ++i, ++m_bit)
            value |= ((m_bytes[m_bit >> 3] >> (m_bit & 7)) & 1) << i;
        return value;
    }

private:
    const std::vector<unsigned char>& m_bytes;
    std::size_t m_bit = 0;
};

// Follows the decoder's table over one image's codes until `pixels` are out.
bool lzw_is_safe(const std::vector<unsigned char>& bytes, int min_bits, std::uint64_t pixels)
{
    const int clear = 1 << min_bits, end = clear + 1;
    // Each entry's string length, to count the pixels written.
    std::vector<std::uint32_t> length(kTableSize + 1, 1);
    int bits = 0, next = 0, limit = 0, last = -1;
    auto reset = [&]
    {
        bits = min_bits + 1;
        next = clear + 2;
        limit = (1 << bits) - 1;
        last = -1;
    };
    reset();
    CodeReader codes(bytes);
    std::uint64_t written = 0;
    while (written < pixels) {
        const int code = codes.code(bits);
        if (code < 0 || code == end)
            return true;
        if (code == clear) {
            reset();
            continue;
        }
        if (code > next || (code == next && last < 0))
            return false;
        std::uint32_t out = code < next ? length[std::size_t(code)] : 0;
        if (last >= 0) {
            if (next >= kTableSize)
                return false;
            length[std::size_t(next)] = length[std::size_t(last)] + 1;
            if (code == next)
                out = length[std::size_t(next)];
            ++next;
            if (next > limit && bits < 12) {
                ++bits;
                limit = 2 * limit + 1;
            }
        }
        written += out;
        last = code;
    }
    return true;
}

// The decoder takes whatever starts with "GIF", whatever version follows.
bool is_gif(const unsigned char* data, std::size_t size)
{
    return size >= 3 && std::memcmp(data, "GIF", 3) == 0;
}

bool is_pnm(const unsigned char* data, std::size_t size)
{
    return size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6';
}

bool gif_is_safe(const unsigned char* data, std::size_t size)
{
    Reader in(data, size);
    in.skip(10);
    const int packed = in.byte();
    in.skip(2);
    if (packed & 0x80)
        in.skip(3u << ((packed & 7) + 1));
    // The decoder passes over bytes that start no block, until the trailer or the end.
    for (int kind; (kind = in.byte()) >= 0 && kind != 0x3B;) {
        if (kind == 0x21) {
            // The decoder reads a graphic control extension as its standard 6 bytes (size,
            // four bytes, terminator) whatever its size byte says; every other extension as
            // sub-blocks.
            if (in.byte() == 0xF9)
                in.skip(6);
            else
                in.sub_blocks(nullptr);
        }
        else if (kind == 0x2C) {
            in.skip(4);
            // A frame cut short or of no pixels is refused too: the decoder reads on past the end.
            const int width = in.u16(), height = in.u16(), flags = in.byte();
            if (width <= 0 || height <= 0 || flags < 0)
                return false;
            if (flags & 0x80)
                in.skip(3u << ((flags & 7) + 1));
            const int min_bits = in.byte();
            if (min_bits < 0 || min_bits > 11)
                return false;
            std::vector<unsigned char> bytes;
            in.sub_blocks(&bytes);
            if (!lzw_is_safe(bytes, min_bits, std::uint64_t(width) * std::uint64_t(height)))
                return false;
        }
    }
    return true;
}

// Only the blanks that writers use: the decoder reads a number after a vertical tab or a
// form feed as 0.
bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool pnm_header_is_sound(const unsigned char* data, std::size_t size)
{
    std::size_t pos = 2;
    // White space (at least one) and comments up to the next token.
    auto separator = [&]
    {
        const std::size_t start = pos;
        while (pos < size) {
            if (data[pos] == '#')
                while (pos < size && data[pos] != '\n')
                    ++pos;
            else if (is_blank(data[pos]))
                ++pos;
            else
                break;
        }
        return pos > start;
    };
    auto number = [&](std::uint32_t low, std::uint32_t high)
    {
        std::uint64_t value = 0;
        const std::size_t start = pos;
        while (pos < size && data[pos] >= '0' && data[pos] <= '9' && pos - start < 10)
            value = value * 10 + (data[pos++] - '0');
        return pos > start && value >= low && value <= high;
    };
    const bool bitmap = data[1] == '1' || data[1] == '4';
    return separator() && number(1, 0x7FFFFFFF) && separator() && number(1, 0x7FFFFFFF)
           && (bitmap || (separator() && number(1, 65535))) && pos < size
           && (is_blank(data[pos]) || data[pos] == '#');
}
} // namespace

bool fnDecoderInputNeedsCheck(const unsigned char* head, std::size_t size)
{
    return is_gif(head, size) || is_pnm(head, size);
}

const char* fnDecoderInputRefusal(const unsigned char* data, std::size_t size)
{
    if (is_gif(data, size) && !gif_is_safe(data, size))
        return "Invalid GIF data: the decoder cannot read it safely.";
    if (is_pnm(data, size) && !pnm_header_is_sound(data, size))
        return "Invalid PNM data: its header is malformed.";
    return nullptr;
}
