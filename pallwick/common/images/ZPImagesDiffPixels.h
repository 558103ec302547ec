// The image engine's per-pixel walks and their doers, over raw 24-bit RGB buffers (3 bytes
// per pixel, rows without padding). Private to the image library.
#pragma once

#include <cstdint>

namespace ZPImagesDiffPixels
{
// A buffer's RGB and alpha (null: none) and its width in pixels (its row stride).
struct SPlane
{
    const unsigned char* rgb = nullptr;
    const unsigned char* alpha = nullptr;
    int width = 0;
};

struct SOutPlane
{
    unsigned char* rgb = nullptr;
    unsigned char* alpha = nullptr;
    int width = 0;
};

// Reference and compared pixel: the doer's rule (alpha is passed on, read by no doer).
template <typename Doer>
inline void do_pixel_line2(const unsigned char* a, const unsigned char*, const unsigned char* b,
                           const unsigned char*, int width, const Doer& doer)
{
    int x = 0;
    for (; x + 8 <= width; x += 8, a += 24, b += 24) {
        doer(a, b);
        doer(a + 3, b + 3);
        doer(a + 6, b + 6);
        doer(a + 9, b + 9);
        doer(a + 12, b + 12);
        doer(a + 15, b + 15);
        doer(a + 18, b + 18);
        doer(a + 21, b + 21);
    }
    for (; x < width; ++x, a += 3, b += 3)
        doer(a, b);
}

// Reference, compared and output pixel.
template <typename Doer>
inline void do_pixel_line3(const unsigned char* a, const unsigned char*, const unsigned char* b,
                           const unsigned char*, unsigned char* out, unsigned char*, int width,
                           const Doer& doer)
{
    int x = 0;
    for (; x + 8 <= width; x += 8, a += 24, b += 24, out += 24) {
        doer(a, b, out);
        doer(a + 3, b + 3, out + 3);
        doer(a + 6, b + 6, out + 6);
        doer(a + 9, b + 9, out + 9);
        doer(a + 12, b + 12, out + 12);
        doer(a + 15, b + 15, out + 15);
        doer(a + 18, b + 18, out + 18);
        doer(a + 21, b + 21, out + 21);
    }
    for (; x < width; ++x, a += 3, b += 3, out += 3)
        doer(a, b, out);
}

inline const unsigned char* row_of(const unsigned char* base, int width, int y, int bytes)
{
    return base == nullptr ? nullptr : base + std::size_t(y) * std::size_t(width) * bytes;
}

// The top-left `width` x `height` pixels of each plane, row by row.
template <typename Doer>
void do_pixel_per_pixel2(const SPlane& a, const SPlane& b, int width, int height, const Doer& doer)
{
    for (int y = 0; y < height; ++y)
        do_pixel_line2(row_of(a.rgb, a.width, y, 3), row_of(a.alpha, a.width, y, 1),
                       row_of(b.rgb, b.width, y, 3), row_of(b.alpha, b.width, y, 1), width, doer);
}

template <typename Doer>
void do_pixel_per_pixel3(const SPlane& a, const SPlane& b, const SOutPlane& out, int width, int height,
                         const Doer& doer)
{
    for (int y = 0; y < height; ++y)
        do_pixel_line3(row_of(a.rgb, a.width, y, 3), row_of(a.alpha, a.width, y, 1),
                       row_of(b.rgb, b.width, y, 3), row_of(b.alpha, b.width, y, 1),
                       const_cast<unsigned char*>(row_of(out.rgb, out.width, y, 3)),
                       const_cast<unsigned char*>(row_of(out.alpha, out.width, y, 1)), width, doer);
}

inline int absolute(int v)
{
    return v < 0 ? -v : v;
}

// D: the summed channel difference, 0 to 765.
inline int summed_difference(const unsigned char* a, const unsigned char* b)
{
    return absolute(a[0] - b[0]) + absolute(a[1] - b[1]) + absolute(a[2] - b[2]);
}

// Maps a difference to a level 0 to 255 between the thresholds lo and hi, through the 16.16
// factor 0xFF0000 / (hi - lo) (0 when hi <= lo, so that only 0 and 255 occur).
struct SRamp
{
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    std::uint32_t factor = 0;
    // The level of exact pixels.
    unsigned char base = 0;

    SRamp(std::int64_t low, std::int64_t high)
        : lo(low), hi(high), factor(high > low ? std::uint32_t(0xFF0000 / (high - low)) : 0)
    {
    }

    unsigned char level(int v) const
    {
        if (v <= lo)
            return base;
        if (v > hi)
            return 255;
        // Unsigned 32 bits, its low byte kept.
        return static_cast<unsigned char>((std::uint32_t(v - lo) * factor) >> 16);
    }
};

// Counts D <= 3 x exactness as exact and D > 3 x difference as different, in 64 bits.
struct DiffCounter
{
    mutable std::int64_t exact = 0;
    mutable std::int64_t different = 0;
    std::int64_t exact_limit;
    std::int64_t different_limit;

    DiffCounter(std::int32_t exactness, std::int32_t difference)
        : exact_limit(3 * std::int64_t(exactness)), different_limit(3 * std::int64_t(difference))
    {
    }

    void operator()(const unsigned char* a, const unsigned char* b) const
    {
        const int d = summed_difference(a, b);
        exact += d <= exact_limit;
        different += d > different_limit;
    }
};

// Sums the squared channel differences of every pixel.
struct PSNRComputer
{
    mutable double sum = 0;

    void operator()(const unsigned char* a, const unsigned char* b) const
    {
        const int r = b[0] - a[0], g = b[1] - a[1], bl = b[2] - a[2];
        sum += r * r + g * g + bl * bl;
    }
};

// The colour of the ramp level of D, from a 256-entry table.
struct AddDiffDoer
{
    unsigned char table[256][3];
    SRamp ramp;

    AddDiffDoer(std::int32_t exactness, std::int32_t difference)
        : table{}, ramp(3 * std::int64_t(exactness), 3 * std::int64_t(difference))
    {
    }

    void operator()(const unsigned char* a, const unsigned char* b, unsigned char* out) const
    {
        const unsigned char* colour = table[ramp.level(summed_difference(a, b))];
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
    }
};

// Each channel's own ramp level.
struct CPCDiffDoer
{
    SRamp ramp;

    CPCDiffDoer(std::int32_t exactness, std::int32_t difference) : ramp(exactness, difference) {}

    void operator()(const unsigned char* a, const unsigned char* b, unsigned char* out) const
    {
        out[0] = ramp.level(absolute(a[0] - b[0]));
        out[1] = ramp.level(absolute(a[1] - b[1]));
        out[2] = ramp.level(absolute(a[2] - b[2]));
    }
};

// Identical pixels in the blanking colour, different ones the mean of both, between them a
// mix of the two.
struct OverlayDiffDoer
{
    unsigned char blank[3];
    SRamp ramp;

    OverlayDiffDoer(const unsigned char (&colour)[3], std::int32_t exactness, std::int32_t difference)
        : blank{colour[0], colour[1], colour[2]},
          ramp(3 * std::int64_t(exactness), 3 * std::int64_t(difference))
    {
    }

    void operator()(const unsigned char* a, const unsigned char* b, unsigned char* out) const
    {
        const int w = 255 - ramp.level(summed_difference(a, b));
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<unsigned char>((blank[c] * w + ((a[c] + b[c]) >> 1) * (255 - w)) / 255);
    }
};
} // namespace ZPImagesDiffPixels
