// The geometry of the graphic objects: hatch lines and the marker's shape.
#include "Zub/zublib/layout/AnnotationGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Zub::Text;

// Checks two pieces of pixel geometry: the diagonals that fill a rectangle with hatching, and the
// one-pixel marker with its optional horizontal line. The collector below receives the lines that
// hatch_lines pushes, and hatch returns it by value, so each test reads the finished list. Small
// rectangles are compared with ends worked out by hand, while oddly placed ones are checked
// against the rule x − y ≡ 0 (mod 10) and an independent count. The marker tests build a shape
// with close_jealon and pass it on to the bounds and hit-test functions.
class Lines final : public ICollectionPush<SHatchLine>
{
public:
    long push(const SHatchLine& line) override
    {
        all.push_back(line);
        // The result is the index of the line just stored, so the first push answers 0.
        return long(all.size() - 1);
    }
    std::vector<int64_t> starts() const
    {
        std::vector<int64_t> out;
        for (const SHatchLine& l : all)
            out.push_back(l.start);
        return out;
    }
    std::vector<SHatchLine> all;
};

Lines hatch(const SPixelRect& rect, int direction)
{
    Lines lines;
    hatch_lines(rect, direction, lines);
    return lines;
}

// A line's start is the x at which its diagonal crosses the top edge, before clipping. The one
// starting at -10 meets the 20 by 10 rectangle only at its corner (0, 10), and the one at 20 only
// at (20, 0). Both are still expected, as lines of a single point.
TEST(HatchLines, ClippedDiagonalsOfOneRectangle)
{
    const Lines lines = hatch({0, 0, 20, 10}, 1);
    EXPECT_EQ((std::vector<int64_t>{-10, 0, 10, 20}), lines.starts());
    struct End
    {
        SPixelPoint from;
        SPixelPoint to;
    } expected[] = {{{0, 10}, {0, 10}}, {{0, 0}, {10, 10}}, {{10, 0}, {20, 10}}, {{20, 0}, {20, 0}}};
    ASSERT_EQ(4u, lines.all.size());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i].from, lines.all[i].from) << i;
        EXPECT_EQ(expected[i].to, lines.all[i].to) << i;
    }
}

TEST(HatchLines, EmptyRectanglesDrawNothing)
{
    for (const SPixelRect& rect : {SPixelRect{0, 0, 0, 10}, SPixelRect{5, 5, 20, 0}, SPixelRect{}})
    {
        EXPECT_TRUE(hatch(rect, 1).all.empty());
        EXPECT_TRUE(hatch(rect, 0).all.empty());
    }
}

TEST(HatchLines, DirectionOneJoinsUpAcrossRectangles)
{
    // Adjacent rectangles in a row and a column, at odd places: every line of direction 1
    // lies on x − y ≡ 0 (mod 10), clipped inside its rectangle.
    const SPixelRect rects[] = {{3, 7, 17, 9}, {20, 7, 13, 9}, {3, 16, 30, 5}, {0, 0, 1, 1}, {107, 3, 2, 40}};
    for (const SPixelRect& r : rects)
    {
        const Lines lines = hatch(r, 1);
        for (const SHatchLine& l : lines.all)
        {
            EXPECT_EQ(0, (((l.start - r.y) % 10) + 10) % 10) << r.x << "," << r.y;
            for (const SPixelPoint& p : {l.from, l.to})
            {
                EXPECT_EQ(0, (((p.x - p.y) % 10) + 10) % 10) << r.x << "," << r.y;
                EXPECT_TRUE(p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height);
            }
            EXPECT_EQ(l.to.x - l.from.x, l.to.y - l.from.y);
        }
        // Every diagonal of the phase that crosses the rectangle is there.
        int64_t crossing = 0;
        // Walks the x − y values from the bottom left corner to the top right one, both included.
        // For {3, 7, 17, 9} that is -13 to 13, which holds -10, 0 and 10, so three lines. The
        // 64-bit casts keep the differences from overflowing.
        for (int64_t d = int64_t(r.x) - r.y - r.height; d <= int64_t(r.x) + r.width - r.y; ++d)
            crossing += (d % 10 + 10) % 10 == 0;
        EXPECT_EQ(crossing, int64_t(lines.all.size())) << r.x << "," << r.y;
    }
    // Direction 0 goes down and to the left.
    for (const SHatchLine& l : hatch({0, 0, 20, 10}, 0).all)
        EXPECT_EQ(l.from.x - l.to.x, l.to.y - l.from.y);
}

// The line starting at -30 meets the left edge at (-20, 0). Adding 0.5 gives (-19.5, 0.5), which
// truncates to (-19, 0), one pixel inside the edge.
TEST(HatchLines, EndsRoundTowardZeroBelowZero)
{
    // Ends are rounded by adding 0.5 and truncating, so below 0 they move toward 0.
    const Lines lines = hatch({-20, -10, 10, 10}, 1);
    EXPECT_EQ((std::vector<int64_t>{-30, -20, -10}), lines.starts());
    ASSERT_EQ(3u, lines.all.size());
    EXPECT_EQ((SPixelPoint{-19, 0}), lines.all[0].from);
    EXPECT_EQ((SPixelPoint{-19, -9}), lines.all[1].from);
    EXPECT_EQ((SPixelPoint{-9, 0}), lines.all[1].to);
    EXPECT_EQ((SPixelPoint{-9, -9}), lines.all[2].to);
}

TEST(HatchLines, ExtremeRectanglesStayBounded)
{
    // Here x − y is about 4.29 thousand million, beyond 32 bits, so the phase has to be computed
    // in a wider type. The span of width plus height is 55, which holds at most six multiples of
    // 10, within the bound of 7.
    const SPixelRect r{INT32_MAX - 30, INT32_MIN, 30, 25};
    const Lines lines = hatch(r, 1);
    EXPECT_LE(lines.all.size(), size_t(7));
}

// The marker keeps its left, top and height but becomes one pixel wide. Flag 0x2000 runs the line
// from the left limit up to the marker, 50 − 10 = 40 wide, and 0x1000 from just after it to the
// right limit, 200 − 51 = 149 wide. With both, 0x2000 wins. The line lies on the marker's last
// row, 20 + 14 − 1 = 33, or on its first with 0x4000, which draws nothing alone.
TEST(JealonShape, CloseCases)
{
    struct Case
    {
        uint32_t flags;
        int32_t left;
        int32_t right;
        SPixelRect line;
    } cases[] = {
        {0x2000, 10, 200, {10, 33, 40, 1}},
        {0x2000 | 0x4000, 10, 200, {10, 20, 40, 1}},
        {0x1000, 10, 200, {51, 33, 149, 1}},
        {0x1000 | 0x4000, 10, 200, {51, 20, 149, 1}},
        {0x2000 | 0x1000, 10, 200, {10, 33, 40, 1}},
        {0x4000, 10, 200, {0, 0, 0, 0}},
        {0x800, 10, 200, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const SJealonShape shape = close_jealon({50, 20, 7, 14}, c.flags, c.left, c.right);
        EXPECT_EQ((SPixelRect{50, 20, 1, 14}), shape.marker) << c.flags;
        EXPECT_EQ(c.line, shape.line) << c.flags;
    }
}

TEST(JealonShape, BoundsAndHitTest)
{
    const SJealonShape with_line = close_jealon({50, 20, 7, 14}, 0x2000, 10, 200);
    // The union runs from x 10 to 51, the line's left to the marker's right edge, hence the width
    // of 41.
    EXPECT_EQ((SPixelRect{10, 20, 41, 14}), jealon_bounds(with_line));
    const SJealonShape bare = close_jealon({50, 20, 7, 14}, 0, 10, 200);
    EXPECT_EQ((SPixelRect{50, 20, 1, 14}), jealon_bounds(bare));
    EXPECT_EQ((SPixelRect{}), jealon_bounds(SJealonShape{}));
    // An empty marker does not count either.
    EXPECT_EQ((SPixelRect{10, 33, 40, 1}), jealon_bounds({{5, 5, 0, 14}, {10, 33, 40, 1}}));

    // Right and bottom edges are exclusive: the marker covers x 50 only and y 20 to 33, the line x
    // 10 to 49 on row 33. A miss leaves part at 0.
    struct Case
    {
        SPixelPoint point;
        bool hit;
        int32_t part;
    } cases[] = {
        {{50, 20}, true, 1}, {{50, 33}, true, 1}, {{51, 20}, false, 0}, {{50, 34}, false, 0},
        {{10, 33}, true, 2}, {{49, 33}, true, 2}, {{9, 33}, false, 0},  {{30, 32}, false, 0},
    };
    for (const Case& c : cases)
    {
        int32_t part = 0;
        EXPECT_EQ(c.hit, jealon_hit_test(with_line, c.point, &part)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.part, part) << c.point.x << "," << c.point.y;
    }
    // Without a line only the marker is hit.
    for (int32_t x = 0; x < 100; ++x)
    {
        for (int32_t y = 0; y < 50; ++y)
        {
            int32_t part = 0;
            if (jealon_hit_test(bare, {x, y}, &part))
            {
                EXPECT_EQ(1, part);
            }
        }
    }
    // The part is optional: a null pointer still gets the answer.
    EXPECT_TRUE(jealon_hit_test(bare, {50, 25}, nullptr));
}
} // namespace
