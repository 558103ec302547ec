// The geometry of the annotation graphic objects, on plain integer rectangles so that it is
// computed and checked without the GUI toolkit: hatch lines clipped to a rectangle, the
// marker's shape, its bounds and hit test. Coordinates are pixels, 32-bit signed.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"

#include <cstdint>

namespace Zub::Text
{

// x, y, width, height, as the toolkit's rectangles.
struct SPixelRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // Without area: a width or a height of 0.
    bool is_empty() const { return width == 0 || height == 0; }
    // x in [x, x + width) and y in [y, y + height).
    bool contains(int32_t px, int32_t py) const
    {
        return px >= x && py >= y && int64_t(py) < int64_t(y) + height &&
               int64_t(px) < int64_t(x) + width;
    }
    friend bool operator==(const SPixelRect&, const SPixelRect&) = default;
};

struct SPixelPoint
{
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const SPixelPoint&, const SPixelPoint&) = default;
};

// The smallest rectangle holding both; an empty rectangle does not count.
SPixelRect rect_union(const SPixelRect& a, const SPixelRect& b);

// Hatch lines are 10 pixels apart, on the diagonals x − y ≡ 0 (mod 10) for direction 1 in
// every rectangle, so that the hatching of adjacent rectangles joins up.
inline constexpr int32_t hatch_spacing = 10;

// One hatch line: `start` is the x where the unclipped diagonal leaves the top edge's line,
// from and to the ends of its part inside the rectangle (rounded to the nearest pixel).
struct SHatchLine
{
    int64_t start = 0;
    SPixelPoint from;
    SPixelPoint to;
};

// Pushes the hatch lines of `rect` in `direction` (1: down and to the right, 0: down and to
// the left) that keep a part inside it, from left to right. Nothing for a rectangle of width
// or height 0. At most (width + height) / 10 + 2 lines.
void hatch_lines(const SPixelRect& rect, int direction, ICollectionPush<SHatchLine>& out);

// A marker and its line as the marker object's close leaves them.
struct SJealonShape
{
    SPixelRect marker;
    SPixelRect line;
};

// Closes the marker `marker` for the style flags (0x1000 line to the right limit, 0x2000 to
// the left limit, 0x4000 at the marker's top instead of its bottom): the marker becomes 1
// pixel wide; without 0x1000 and 0x2000 the line stays zero.
SJealonShape close_jealon(const SPixelRect& marker, uint32_t flags, int32_t left_limit,
                          int32_t right_limit);

// The union of marker and line.
SPixelRect jealon_bounds(const SJealonShape& shape);

// Inside the marker: part 1; else inside the line: part 2; else false and `part` untouched.
bool jealon_hit_test(const SJealonShape& shape, SPixelPoint point, int32_t* part);

} // namespace Zub::Text
