// The input checks of ZPDecoderInputCheck.h.
#include "pallwick/common/images/ZPDecoderInputCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int kTableSize = 4096;

std::string too_large(std::uint64_t width, std::uint64_t height)
{
    return "Picture too large: " + std::to_string(width) + " \u00d7 " + std::to_string(height)
           + " pixels.";
}

// Little- and big-endian numbers at a position; `ok` turns false past the end.
class Bytes
{
public:
    Bytes(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t size() const { return m_size; }
    const unsigned char* at(std::size_t pos) const { return m_data + pos; }
    bool has(std::uint64_t pos, std::uint64_t n) const { return pos <= m_size && m_size - pos >= n; }
    bool starts(std::uint64_t pos, const char* text) const
    {
        const std::size_t n = std::strlen(text);
        return has(pos, n) && std::memcmp(m_data + pos, text, n) == 0;
    }
    std::uint64_t num(std::uint64_t pos, int n, bool big, bool& ok) const
    {
        if (!has(pos, std::uint64_t(n))) {
            ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < n; ++i)
            value |= std::uint64_t(m_data[pos + std::uint64_t(big ? n - 1 - i : i)]) << (8 * i);
        return value;
    }

private:
    const unsigned char* m_data;
    std::size_t m_size;
};

// The refusal of a picture of width x height pixels, "" when it is within the limit and,
// where `needed` is known (an uncompressed encoding), the input holds that many bytes.
std::string size_refusal(std::uint64_t width, std::uint64_t height, std::uint64_t needed = 0,
                         std::uint64_t held = ~std::uint64_t(0))
{
    if (width > kMaxPicturePixels || height > kMaxPicturePixels
        || width * height > kMaxPicturePixels)
        return too_large(width, height);
    if (needed > held)
        return "Picture data truncated: " + std::to_string(width) + " \u00d7 "
               + std::to_string(height) + " pixels need " + std::to_string(needed)
               + " bytes, the input holds " + std::to_string(held) + ".";
    return "";
}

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

// "" when the decoder can take the GIF, else the refusal.
std::string gif_refusal(const unsigned char* data, std::size_t size)
{
    const std::string unsafe = "Invalid GIF data: the decoder cannot read it safely.";
    // The decoder holds every frame at once, a byte a pixel, each allocated before its codes
    // are read: the frames together are bounded.
    std::uint64_t pixels = 0;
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
                return unsafe;
            pixels += std::uint64_t(width) * std::uint64_t(height);
            if (pixels > kMaxPicturePixels)
                return too_large(std::uint64_t(width), std::uint64_t(height));
            if (flags & 0x80)
                in.skip(3u << ((flags & 7) + 1));
            const int min_bits = in.byte();
            if (min_bits < 0 || min_bits > 11)
                return unsafe;
            std::vector<unsigned char> bytes;
            in.sub_blocks(&bytes);
            if (!lzw_is_safe(bytes, min_bits, std::uint64_t(width) * std::uint64_t(height)))
                return unsafe;
        }
    }
    return "";
}

// Only the blanks that writers use: the decoder reads a number after a vertical tab or a
// form feed as 0.
bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string pnm_refusal(const unsigned char* data, std::size_t size)
{
    const std::string malformed = "Invalid PNM data: its header is malformed.";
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
    auto number = [&](std::uint64_t& value, std::uint32_t low, std::uint32_t high)
    {
        value = 0;
        const std::size_t start = pos;
        while (pos < size && data[pos] >= '0' && data[pos] <= '9' && pos - start < 10)
            value = value * 10 + std::uint64_t(data[pos++] - '0');
        return pos > start && value >= low && value <= high;
    };
    const char kind = char(data[1]);
    const bool bitmap = kind == '1' || kind == '4';
    std::uint64_t width = 0, height = 0, maximum = 1;
    if (!(separator() && number(width, 1, 0x7FFFFFFF) && separator()
          && number(height, 1, 0x7FFFFFFF) && (bitmap || (separator() && number(maximum, 1, 65535)))
          && pos < size && (is_blank(data[pos]) || data[pos] == '#')))
        return malformed;
    // The fewest bytes of the samples: a digit each (and a blank between two, but for P1)
    // in the plain forms, a bit a pixel in P4, a byte a sample in P5 and P6.
    const std::uint64_t pixels = width <= kMaxPicturePixels && height <= kMaxPicturePixels
                                     ? width * height
                                     : 0;
    std::uint64_t needed = 0;
    switch (kind) {
    case '1': needed = pixels; break;
    case '2': needed = 2 * pixels - 1; break;
    case '3': needed = 6 * pixels - 1; break;
    case '4': needed = (width + 7) / 8 * height; break;
    case '5': needed = pixels; break;
    default: needed = 3 * pixels; break;
    }
    return size_refusal(width, height, needed, size - pos);
}

// A device-independent bitmap's header at `pos`: of a BMP file, or of an icon, whose height
// counts the mask's rows too.
std::string dib_refusal(const Bytes& in, std::uint64_t pos, bool icon, std::uint64_t* pixels = nullptr)
{
    bool ok = true;
    const std::uint64_t header = in.num(pos, 4, false, ok);
    std::int64_t width = 0, height = 0;
    std::uint64_t bits = 0, compression = 0, fixed = 0;
    if (header == 12) {
        width = std::int64_t(in.num(pos + 4, 2, false, ok));
        height = std::int64_t(in.num(pos + 6, 2, false, ok));
        bits = in.num(pos + 10, 2, false, ok);
        fixed = 12;
    }
    else {
        width = std::int32_t(in.num(pos + 4, 4, false, ok));
        height = std::int32_t(in.num(pos + 8, 4, false, ok));
        bits = in.num(pos + 14, 2, false, ok);
        compression = in.num(pos + 16, 4, false, ok);
        fixed = 40;
    }
    // A header cut short, or a size the decoder refuses itself (not positive).
    if (!ok || width <= 0 || height == 0)
        return "";
    const std::uint64_t w = std::uint64_t(width);
    std::uint64_t h = height < 0 ? std::uint64_t(-height) : std::uint64_t(height);
    if (icon)
        h = h / 2 > 0 ? h / 2 : h;
    if (pixels != nullptr)
        *pixels += w * h;
    std::uint64_t needed = 0;
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    if (plain && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)
        && w <= kMaxPicturePixels && h <= kMaxPicturePixels)
        // The last row needs no padding to 4 bytes.
        needed = (w * bits + 31) / 32 * 4 * (h - 1) + (w * bits + 7) / 8;
    const std::uint64_t held = in.size() - std::min<std::uint64_t>(in.size(), pos + fixed);
    return size_refusal(w, h, needed, held);
}

const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool is_png(const Bytes& in, std::uint64_t pos)
{
    return in.has(pos, 8) && std::memcmp(in.at(pos), kPngSignature, 8) == 0;
}

std::string png_refusal(const Bytes& in, std::uint64_t pos, std::uint64_t* pixels = nullptr)
{
    bool ok = true;
    if (!in.starts(pos + 12, "IHDR"))
        return "";
    const std::uint64_t width = in.num(pos + 16, 4, true, ok), height = in.num(pos + 20, 4, true, ok);
    if (!ok)
        return "";
    if (pixels != nullptr)
        *pixels += width * height;
    return size_refusal(width, height);
}

// An icon or cursor directory at `pos`; every entry counts, each one's pixels are added to
// `pixels`, whose total is bounded too.
std::string ico_refusal(const Bytes& in, std::uint64_t pos, std::uint64_t& pixels)
{
    bool ok = true;
    const std::uint64_t count = in.num(pos + 4, 2, false, ok);
    for (std::uint64_t i = 0; ok && i < count; ++i) {
        const std::uint64_t entry = pos + 6 + 16 * i;
        const std::uint64_t image = pos + in.num(entry + 12, 4, false, ok);
        if (!ok || !in.has(image, 1))
            continue;
        std::string refusal;
        if (is_png(in, image))
            refusal = png_refusal(in, image, &pixels);
        else
            refusal = dib_refusal(in, image, true, &pixels);
        if (refusal.empty() && pixels > kMaxPicturePixels)
            refusal = "Picture too large: its images hold " + std::to_string(pixels) + " pixels.";
        if (!refusal.empty())
            return refusal;
    }
    return "";
}

bool is_icon(const Bytes& in)
{
    return in.has(0, 4) && in.at(0)[0] == 0 && in.at(0)[1] == 0
           && (in.at(0)[2] == 1 || in.at(0)[2] == 2) && in.at(0)[3] == 0;
}

// An animated cursor: a RIFF (the decoder reads "ACON" and any other form) of an "anih" header and icons in a "LIST" of "fram".
std::string ani_refusal(const Bytes& in)
{
    std::uint64_t pixels = 0, frames = 0, icons = 0;
    bool ok = true;
    auto walk = [&](auto& self, std::uint64_t pos, std::uint64_t end) -> std::string
    {
        while (pos + 8 <= end && in.has(pos, 8)) {
            const std::uint64_t length = in.num(pos + 4, 4, false, ok);
            const std::uint64_t data = pos + 8, stop = std::min<std::uint64_t>(end, data + length);
            if (in.starts(pos, "anih")) {
                // The decoder sizes its frame table by these counts before reading a frame.
                frames = in.num(data + 4, 4, false, ok);
                const std::uint64_t steps = in.num(data + 8, 4, false, ok);
                if (ok && (frames > in.size() || steps > in.size()))
                    return "Invalid ANI data: its header declares more frames than the input holds.";
            }
            else if (in.starts(pos, "LIST") && in.starts(data, "fram")) {
                std::string refusal = self(self, data + 4, stop);
                if (!refusal.empty())
                    return refusal;
            }
            else if (in.starts(pos, "icon")) {
                ++icons;
                const Bytes icon(in.at(data), std::size_t(stop - data));
                std::string refusal = ico_refusal(icon, 0, pixels);
                if (!refusal.empty())
                    return refusal;
            }
            pos = data + length + (length & 1);
        }
        return std::string();
    };
    std::string refusal = walk(walk, 12, in.size());
    // The decoder reads its frames' icons by the header's count, past the icons there are.
    if (refusal.empty() && frames > icons)
        refusal = "Invalid ANI data: its header declares more frames than the input holds.";
    return refusal;
}

std::string jpeg_refusal(const Bytes& in)
{
    bool ok = true;
    std::uint64_t pos = 2;
    while (ok && in.has(pos, 2) && in.at(pos)[0] == 0xFF) {
        const int marker = in.at(pos + 1)[0];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return "";
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
                           && marker != 0xCC;
        if (frame) {
            const std::uint64_t height = in.num(pos + 5, 2, true, ok), width = in.num(pos + 7, 2, true, ok);
            return ok ? size_refusal(width, height) : "";
        }
        const std::uint64_t length = in.num(pos + 2, 2, true, ok);
        if (length < 2)
            return "";
        pos += 2 + length;
    }
    return "";
}

// Every directory of a TIFF or BigTIFF file.
std::string tiff_refusal(const Bytes& in)
{
    const bool big = in.at(0)[0] == 'M';
    bool ok = true;
    const std::uint64_t version = in.num(2, 2, big, ok);
    if (!ok || (version != 42 && version != 43))
        return "";
    const bool wide = version == 43;
    const int offset_size = wide ? 8 : 4;
    std::uint64_t dir = in.num(wide ? 8 : 4, offset_size, big, ok);
    std::unordered_set<std::uint64_t> seen;
    // Directories are read one at a time; a chain that loops or runs on is left to the decoder.
    for (int n = 0; ok && dir != 0 && n < 65536 && seen.insert(dir).second; ++n) {
        const std::uint64_t count = in.num(dir, wide ? 8 : 2, big, ok);
        const std::uint64_t entry_size = wide ? 20 : 12, first = dir + (wide ? 8 : 2);
        if (!ok || count > in.size() / entry_size)
            return "";
        std::uint64_t width = 0, height = 0, bits = 1, samples = 1, compression = 1;
        bool sized_w = false, sized_h = false;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t e = first + i * entry_size;
            const std::uint64_t tag = in.num(e, 2, big, ok), type = in.num(e + 2, 2, big, ok);
            const std::uint64_t values = in.num(e + 4, wide ? 8 : 4, big, ok);
            const int unit = type == 1 ? 1 : type == 3 ? 2 : type == 4 || type == 13 ? 4
                           : type == 16 || type == 18 ? 8 : 0;
            if (!ok || unit == 0 || values == 0 || values > in.size())
                continue;
            const std::uint64_t slot = e + (wide ? 12 : 8);
            const std::uint64_t at = values * std::uint64_t(unit) <= std::uint64_t(offset_size)
                                         ? slot
                                         : in.num(slot, offset_size, big, ok);
            bool read = ok;
            const std::uint64_t value = in.num(at, unit, big, read);
            if (!read)
                continue;
            switch (tag) {
            case 256: width = value; sized_w = true; break;
            case 257: height = value; sized_h = true; break;
            case 258: bits = value; break;
            case 259: compression = value; break;
            case 277: samples = value; break;
            default: break;
            }
        }
        if (!ok)
            return "";
        if (sized_w && sized_h && width > 0 && height > 0) {
            std::uint64_t needed = 0;
            if (compression == 1 && width <= kMaxPicturePixels && height <= kMaxPicturePixels
                && bits <= 64 && samples <= 64)
                needed = (width * height * bits * samples + 7) / 8;
            std::string refusal = size_refusal(width, height, needed, in.size());
            if (!refusal.empty())
                return refusal;
        }
        dir = in.num(first + count * entry_size, offset_size, big, ok);
    }
    return "";
}

// The toolkit's PCX reader takes a file by its first byte alone.
std::string pcx_refusal(const Bytes& in)
{
    bool ok = true;
    const std::int64_t width = std::int64_t(in.num(8, 2, false, ok)) - std::int64_t(in.num(4, 2, false, ok)) + 1;
    const std::int64_t height = std::int64_t(in.num(10, 2, false, ok)) - std::int64_t(in.num(6, 2, false, ok)) + 1;
    if (!ok || width <= 0 || height <= 0)
        return "";
    return size_refusal(std::uint64_t(width), std::uint64_t(height));
}

std::string tga_refusal(const Bytes& in)
{
    bool ok = true;
    const std::uint64_t id = in.num(0, 1, false, ok), mapped = in.num(1, 1, false, ok);
    const std::uint64_t type = in.num(2, 1, false, ok), entries = in.num(5, 2, false, ok);
    const std::uint64_t entry_bits = in.num(7, 1, false, ok);
    const std::uint64_t width = in.num(12, 2, false, ok), height = in.num(14, 2, false, ok);
    const std::uint64_t bits = in.num(16, 1, false, ok);
    if (!ok || mapped > 1 || width == 0 || height == 0)
        return "";
    std::uint64_t needed = 0;
    if (type >= 1 && type <= 3)
        needed = 18 + id + (mapped ? entries * ((entry_bits + 7) / 8) : 0) + width * height * ((bits + 7) / 8);
    return size_refusal(width, height, needed, in.size());
}

// An ILBM: "FORM", its length, "ILBM", then chunks; the bitmap header gives the size.
std::string iff_refusal(const Bytes& in)
{
    bool ok = true;
    for (std::uint64_t pos = 12; ok && in.has(pos, 8);) {
        const std::uint64_t length = in.num(pos + 4, 4, true, ok);
        if (in.starts(pos, "BMHD")) {
            const std::uint64_t width = in.num(pos + 8, 2, true, ok), height = in.num(pos + 10, 2, true, ok);
            const std::uint64_t planes = in.num(pos + 16, 1, false, ok), masking = in.num(pos + 17, 1, false, ok);
            const std::uint64_t compression = in.num(pos + 18, 1, false, ok);
            if (!ok || width == 0 || height == 0)
                return "";
            // The decoder divides by the number of planes.
            if (planes == 0)
                return "Invalid IFF data: its bitmap header declares no planes.";
            // Uncompressed rows: each plane (and a mask plane) padded to 16 bits.
            const std::uint64_t needed = compression == 0
                                             ? (width + 15) / 16 * 2 * height * (planes + (masking == 1))
                                             : 0;
            return size_refusal(width, height, needed, in.size());
        }
        pos += 8 + length + (length & 1);
    }
    return "";
}

// The first string of an XPM file: "width height colours characters-per-pixel", read as the
// toolkit reads it (unsigned numbers; a minus sign makes a huge one).
std::string xpm_refusal(const Bytes& in)
{
    const unsigned char* text = in.at(0);
    const std::size_t size = in.size();
    std::size_t pos = 9;
    while (pos < size && text[pos] != '"') {
        if (text[pos] == '/' && pos + 1 < size && text[pos + 1] == '*') {
            pos += 2;
            while (pos + 1 < size && !(text[pos] == '*' && text[pos + 1] == '/'))
                ++pos;
            pos += 2;
        }
        else
            ++pos;
    }
    ++pos;
    std::uint64_t numbers[4] = {};
    for (std::uint64_t& number : numbers) {
        while (pos < size && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        bool negative = false;
        if (pos < size && (text[pos] == '+' || text[pos] == '-'))
            negative = text[pos++] == '-';
        const std::size_t start = pos;
        while (pos < size && text[pos] >= '0' && text[pos] <= '9' && pos - start < 12)
            number = number * 10 + std::uint64_t(text[pos++] - '0');
        if (pos == start)
            return "";
        if (negative && number != 0)
            number = 0xFFFFFFFFu - number + 1;
    }
    const std::uint64_t width = numbers[0], height = numbers[1], chars = numbers[3];
    if (width == 0 || height == 0 || chars == 0)
        return "";
    const std::uint64_t needed = width <= kMaxPicturePixels && height <= kMaxPicturePixels && chars < 64
                                     ? width * height * chars
                                     : 0;
    return size_refusal(width, height, needed, size);
}
} // namespace

std::string fnDecoderInputRefusal(const unsigned char* data, std::size_t size)
{
    const Bytes in(data, size);
    std::string refusal;
    // Some handler takes the input by each of these signatures (in the toolkit's order); the
    // weak ones (an icon's four bytes, PCX's first byte, TGA's header fields) are checked as
    // well, since the toolkit tries the next handler when one fails.
    bool strong = true;
    std::uint64_t icon_pixels = 0;
    if (in.starts(0, "BM"))
        refusal = dib_refusal(in, 14, false);
    else if (is_png(in, 0))
        refusal = png_refusal(in, 0);
    else if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        refusal = jpeg_refusal(in);
    else if (in.starts(0, "II") || in.starts(0, "MM"))
        refusal = tiff_refusal(in);
    else if (is_gif(data, size))
        refusal = gif_refusal(data, size);
    else if (is_pnm(data, size))
        refusal = pnm_refusal(data, size);
    else if (in.starts(0, "FORM") && in.starts(8, "ILBM"))
        refusal = iff_refusal(in);
    // The ANI decoder takes any RIFF file, whatever its form type.
    else if (in.starts(0, "RIFF"))
        refusal = ani_refusal(in);
    else if (in.starts(0, "/* XPM */"))
        refusal = xpm_refusal(in);
    else
        strong = false;
    // An icon's signature is weak too: a TGA of a colour picture starts with it.
    if (refusal.empty() && is_icon(in))
        refusal = ico_refusal(in, 0, icon_pixels);
    if (refusal.empty() && size >= 1 && data[0] == 0x0A)
        refusal = pcx_refusal(in);
    if (refusal.empty() && !strong)
        refusal = tga_refusal(in);
    return refusal;
}
