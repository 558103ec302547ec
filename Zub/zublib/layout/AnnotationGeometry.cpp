// Hatch lines, clipping and the marker's shape.
#include "Zub/zublib/layout/AnnotationGeometry.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/layout/SAnnotationStyle.h"

#include <algorithm>

namespace Zub::Text
{

namespace
{
// Liang-Barsky: narrows [t0, t1] by one edge test; false when nothing of the segment is left.
bool clip_edge(float p, float q, float& t0, float& t1)
{
    // With p of 0 the segment runs parallel to this edge, so the division below must not be
    // reached; q says whether the whole segment lies on the inner side, the edge itself included.
    if (p == 0)
        return q >= 0;
    const float r = q / p;
    if (p < 0)
    {
        // A negative p means the segment enters through this edge at r. Entering after the current
        // exit leaves nothing, while r equal to t1 keeps a single point.
        if (r > t1)
            return false;
        t0 = std::max(t0, r);
    }
    else
    {
        if (r < t0)
            return false;
        t1 = std::min(t1, r);
    }
    return true;
}

// Nearest pixel: 0.5 added, then truncated toward zero (also below 0).
int32_t round_end(float v)
{
    // For example 2.5 gives 3, but -0.7 gives 0 and -1.6 gives -1.
    return int32_t(v + 0.5f);
}

// The part of the segment (x0, y0)-(x1, y1) inside [left, right] × [top, bottom], in single
// precision; false when none is left.
bool clip_segment(float left, float top, float right, float bottom, float x0, float y0, float x1,
                  float y1, SPixelPoint& from, SPixelPoint& to)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    float t0 = 0;
    float t1 = 1;
    // The four tests narrow the same t0 and t1. The bounds are closed, so an end can fall on right
    // or bottom, one past the last pixel that contains() accepts.
    if (!clip_edge(-dx, x0 - left, t0, t1) || !clip_edge(dx, right - x0, t0, t1) ||
        !clip_edge(-dy, y0 - top, t0, t1) || !clip_edge(dy, bottom - y0, t0, t1))
        return false;
    from = {round_end(x0 + t0 * dx), round_end(y0 + t0 * dy)};
    to = {round_end(x0 + t1 * dx), round_end(y0 + t1 * dy)};
    return true;
}
} // namespace

SPixelRect rect_union(const SPixelRect& a, const SPixelRect& b)
{
    if (a.is_empty())
        return b;
    if (b.is_empty())
        return a;
    const int64_t x = std::min(a.x, b.x);
    const int64_t y = std::min(a.y, b.y);
    // The far edges are summed in 64 bits because x + width can exceed the 32-bit range.
    const int64_t right = std::max(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t bottom = std::max(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    return {int32_t(x), int32_t(y), int32_t(right - x), int32_t(bottom - y)};
}

void hatch_lines(const SPixelRect& rect, int direction, ICollectionPush<SHatchLine>& out)
{
    if (rect.width == 0 || rect.height == 0)
        return;
    const int64_t x = rect.x;
    const int64_t y = rect.y;
    const int64_t w = rect.width;
    const int64_t h = rect.height;
    const int64_t phase = 0;
    // Diagonals going right must start up to h left of the rectangle to reach its lower left part.
    // With x 3, y 4, w 20, h 10, x0 is -7, l starts at -6 and last is 23, giving starts -6, 4 and
    // 14; the first is clipped to (3, 13)-(4, 14).
    const int64_t x0 = direction == 1 ? x - h : x;
    // C++'s remainder has the sign of the dividend, as the diagonals' phase wants.
    int64_t l = x0 + (y + phase - x0) % hatch_spacing;
    const int64_t last = x0 + w + h;
    for (; l <= last; l += hatch_spacing)
    {
        const int64_t end_x = direction == 1 ? l + h : l - h;
        SHatchLine line;
        line.start = l;
        // A negative remainder can put the first start before x0; that diagonal misses the
        // rectangle and is dropped here.
        if (!clip_segment(float(x), float(y), float(x + w), float(y + h), float(l), float(y),
                          float(end_x), float(y + h), line.from, line.to))
            continue;
        // Lines pushed before the failure stay in the collection.
        if (out.push(line) < 0)
            throw ZubError(1024);
    }
}

SJealonShape close_jealon(const SPixelRect& marker, uint32_t flags, int32_t left_limit,
                          int32_t right_limit)
{
    SJealonShape shape;
    shape.marker = marker;
    shape.marker.width = 1;
    if ((flags & (annotation_marker_line_left | annotation_marker_line_right)) == 0)
        return shape;
    const SPixelRect& m = shape.marker;
    shape.line.y = (flags & annotation_marker_line_top) != 0 ? m.y : int32_t(int64_t(m.y) + m.height - 1);
    shape.line.height = 1;
    // The left flag wins when both are set. The line stops just before the marker: limit 0 and
    // marker x 50 cover 0 to 49.
    if ((flags & annotation_marker_line_left) != 0)
    {
        shape.line.x = left_limit;
        shape.line.width = int32_t(int64_t(m.x) - left_limit);
    }
    else
    {
        // The right limit is exclusive: marker x 50 and limit 200 give x 51 and width 149.
        shape.line.x = int32_t(int64_t(m.x) + m.width);
        shape.line.width = int32_t(int64_t(right_limit) - shape.line.x);
    }
    return shape;
}

SPixelRect jealon_bounds(const SJealonShape& shape)
{
    // A line left at zero is empty, so the bounds are then the marker's alone.
    return rect_union(shape.marker, shape.line);
}

bool jealon_hit_test(const SJealonShape& shape, SPixelPoint point, int32_t* part)
{
    int32_t hit = 0;
    if (shape.marker.contains(point.x, point.y))
        hit = 1;
    else if (shape.line.contains(point.x, point.y))
        hit = 2;
    else
        return false;
    if (part)
        *part = hit;
    return true;
}

} // namespace Zub::Text
