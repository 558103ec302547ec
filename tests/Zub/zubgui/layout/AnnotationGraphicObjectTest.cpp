// The annotation graphic objects: their styles, pieces, pens and brushes, the atomic count,
// and what they draw, checked pixel by pixel by python3-pil.
#include "Zub/zubgui/layout/AnnotationGraphicObject.h"
#include "tests/Zub/zubgui/layout/PaintedPicture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Zub::Text;

// Layer 9 and colour0 are recognisable values: a test can tell a stored style from a default one,
// and colour2 from colour0.
SAnnotationStyle style_with(uint32_t flags, ZubColour colour2)
{
    SAnnotationStyle style;
    style.flags = flags;
    style.colour2 = colour2;
    style.colour0 = ZubColour{1, 2, 3, 4};
    style.layer = 9;
    return style;
}

// The two rectangles serve different objects: the tests below expect hatching to keep `second` and
// the marker to be built from `first`.
TextLineOrderer::SVisualRange piece(wxRect first, wxRect second)
{
    TextLineOrderer::SVisualRange range;
    range.first = first;
    range.second = second;
    return range;
}

// Gives four kinds of object the same style and limit. Each must return the limit, but only the
// hatching, at index 0, may report the style.
TEST(AnnotationGraphicObject, OnlyHatchingKeepsItsStyleInTheBase)
{
    const SAnnotationStyle style = style_with(0x8008 | 0x800 | 0x200 | 0x4, ZubColour{10, 20, 30, 40});
    ZubSmartPtr<AnnotationGraphicObject> objects[] = {new HatchingGraphicObject, new TextAttachedGraphicObject,
                                                      new BorderGraphicObject, new JealonGraphicObject};
    for (auto& object : objects)
    {
        object->set_style(style);
        SAnnotationLimit limit;
        limit.object = 42;
        limit.is_start = true;
        object->set_annotation(limit);
        EXPECT_EQ(42u, object->get_annotation().object);
        EXPECT_TRUE(object->get_annotation().is_start);
    }
    EXPECT_EQ(style.flags, objects[0]->get_annotation_style().flags);
    EXPECT_EQ(9, objects[0]->get_annotation_style().layer);
    for (int i = 1; i < 4; ++i)
    {
        // Flags 0 and layer -1 differ from everything style_with() sets, so they show that the
        // style was not kept in the base.
        EXPECT_EQ(0u, objects[i]->get_annotation_style().flags) << i;
        EXPECT_EQ(-1, objects[i]->get_annotation_style().layer) << i;
        EXPECT_EQ(0, objects[i]->get_bounds().width) << i;
        // The 7 is a sentinel: a failed hit test must leave the caller's part untouched.
        int32_t part = 7;
        EXPECT_FALSE(objects[i]->hit_test(wxPoint(0, 0), &part));
        EXPECT_EQ(7, part);
    }

    struct Kind
    {
        uint32_t flags;
        // The expected kind is what remains of the flags under 0x8008: 0x8 | 0x800 | 0x1 gives
        // 0x8, and 0x800 alone gives 0.
        uint32_t hatch_kind;
    } kinds[] = {{0x8, 0x8}, {0x8000, 0x8000}, {0x8008, 0x8008}, {0x8 | 0x800 | 0x1, 0x8}, {0x800, 0}};
    for (const Kind& k : kinds)
    {
        HatchingGraphicObject hatching;
        hatching.set_style(style_with(k.flags, ZubColour{}));
        EXPECT_EQ(k.hatch_kind, hatching.get_hatch_kind()) << k.flags;
    }
}

TEST(AnnotationGraphicObject, PiecesAndTheClosedMarker)
{
    HatchingGraphicObject hatching;
    hatching.add_range(piece(wxRect(1, 2, 3, 4), wxRect(5, 6, 7, 8)));
    // Shares its first rectangle with the piece before; both must still be kept, in order of
    // arrival.
    hatching.add_range(piece(wxRect(1, 2, 3, 4), wxRect(12, 6, 7, 8)));
    ASSERT_EQ(2u, hatching.get_rectangles().nb_elem());
    EXPECT_EQ(wxRect(12, 6, 7, 8), hatching.get_rectangles()[1]);
    EXPECT_EQ(wxRect(), hatching.get_bounds());

    // With x limits 10 and 200 and the marker at x = 50, y 20 to 33, a line to the left covers 10
    // to 49 (width 40) and one to the right 51 to 199 (width 149). It lies on the marker's last
    // row, 20 + 14 - 1 = 33, or on row 20 with 0x4000. The bounds are the union of both, so 41 or
    // 150 wide.
    struct Case
    {
        uint32_t flags;
        wxRect line;
        wxRect bounds;
    } cases[] = {
        {0x800 | 0x2000, wxRect(10, 33, 40, 1), wxRect(10, 20, 41, 14)},
        {0x800 | 0x2000 | 0x4000, wxRect(10, 20, 40, 1), wxRect(10, 20, 41, 14)},
        {0x800 | 0x1000, wxRect(51, 33, 149, 1), wxRect(50, 20, 150, 14)},
        {0x800, wxRect(), wxRect(50, 20, 1, 14)},
    };
    for (const Case& c : cases)
    {
        JealonGraphicObject marker;
        marker.set_style(style_with(c.flags, ZubColour{}));
        marker.set_x_limits(10, 200);
        marker.add_range(piece(wxRect(0, 0, 3, 3), wxRect(0, 0, 9, 9)));
        // The second of two pieces decides the marker: its first rectangle gives place and height,
        // while its width of 7 becomes 1.
        marker.add_range(piece(wxRect(50, 20, 7, 14), wxRect(0, 0, 9, 9)));
        marker.close();
        EXPECT_EQ(wxRect(50, 20, 1, 14), marker.get_marker()) << c.flags;
        EXPECT_EQ(c.line, marker.get_line()) << c.flags;
        EXPECT_EQ(c.bounds, marker.get_bounds()) << c.flags;
        int32_t part = 0;
        // Part 1 is the marker, part 2 its line.
        EXPECT_TRUE(marker.hit_test(wxPoint(50, 25), &part));
        EXPECT_EQ(1, part);
        part = 0;
        // One pixel into the line keeps the point clear of the marker's column. For the case
        // without a line the point is (1, 0), which hits nothing and leaves part at 0.
        EXPECT_EQ(!c.line.IsEmpty(), marker.hit_test(wxPoint(c.line.x + 1, c.line.y), &part)) << c.flags;
        EXPECT_EQ(c.line.IsEmpty() ? 0 : 2, part) << c.flags;
    }
}

TEST(AnnotationGraphicObject, PensAndBrushesAreOpaqueColourTwo)
{
    // ZubColour lists blue, green, red, alpha, whereas wxColour takes red first, hence the
    // reversed 0x33, 0x22, 0x11 below. The alpha 0x44 must not reach the pen or the brush.
    const SAnnotationStyle style = style_with(0x8, ZubColour{0x11, 0x22, 0x33, 0x44});
    const wxPen pen = graphic_object_pen(style);
    EXPECT_EQ(wxColour(0x33, 0x22, 0x11), pen.GetColour());
    EXPECT_EQ(wxALPHA_OPAQUE, pen.GetColour().Alpha());
    EXPECT_EQ(1, pen.GetWidth());
    EXPECT_EQ(100, int(pen.GetStyle()));
    const wxBrush brush = graphic_object_brush(style);
    EXPECT_EQ(wxColour(0x33, 0x22, 0x11), brush.GetColour());
    EXPECT_EQ(wxALPHA_OPAQUE, brush.GetColour().Alpha());
    EXPECT_EQ(100, int(brush.GetStyle()));
}

// Counts its destructions.
class CountedObject final : public AnnotationGraphicObject
{
public:
    // The counter is held by reference and must outlive every object. It is atomic because the
    // destructor may run on a worker thread.
    explicit CountedObject(std::atomic<int>& destroyed) : m_destroyed(destroyed) {}
    ~CountedObject() override { ++m_destroyed; }
    // The thread test only copies and drops pointers, so the remaining overrides exist just to
    // make the class instantiable.
    wxRect get_bounds() const override { return wxRect(); }
    bool hit_test(const wxPoint&, int32_t*) const override { return false; }
    void draw(wxDC&) override {}
    void add_range(const TextLineOrderer::SVisualRange&) override {}
    void close() override {}
    void set_style(const SAnnotationStyle&) override {}

private:
    std::atomic<int>& m_destroyed;
};

TEST(AnnotationGraphicObject, CountIsAtomicAcrossThreads)
{
    std::atomic<int> destroyed{0};
    // `held` is taken by value, so each thread owns a reference of its own for as long as it runs.
    auto churn = [](ZubSmartPtr<AnnotationGraphicObject> held) {
        for (int i = 0; i < 20000; ++i)
        {
            ZubSmartPtr<AnnotationGraphicObject> copy = held;
            // Built from the raw pointer, this must join the count kept in the object. Each turn
            // thus adds two references and drops two; four threads make 4 x 20000 x 2 = 160000 of
            // each.
            ZubSmartPtr<AnnotationGraphicObject> again(copy.pointer());
        }
    };
    ZubSmartPtr<AnnotationGraphicObject> mine(new CountedObject(destroyed));
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(churn, mine);
        // Joining first makes sure that the threads' own references are gone before the count is
        // read.
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(0, destroyed.load());
    // Only `mine` is left. An increment or decrement lost between threads would show here as
    // another number, or above as an early destruction.
    EXPECT_EQ(1, mine->get_ref_count());

    // The last drop happens on whichever thread ends last.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(churn, mine);
    // Each std::thread took its copy of `mine` during construction, so dropping this reference
    // cannot take the object from a thread that has yet to start.
    mine.empty();
    for (std::thread& thread : threads)
        thread.join();
    // Exactly one destruction: 0 would mean a leaked reference, 2 a double release.
    EXPECT_EQ(1, destroyed.load());
}

// Checks the picture. Two hatched bands, each given as colour (r, g, b), both directions or
// not, top, bottom, left, right: every pixel of the band's colour lies inside the band on a
// diagonal of direction 1 (x - y = 0 mod 10) or, for cross-hatching, of direction 0
// (x + y = 2 top mod 10), and every direction-1 diagonal is drawn over the band's whole height,
// across the boundary of its rectangles. The marker and its line (x, y, width, height each)
// are filled in the marker colour and nothing else is.
const char* const picture_check = R"(import sys
from PIL import Image
a = [int(v) for v in sys.argv[2:]]
bands = [(tuple(a[0:3]), a[3], a[4:8]), (tuple(a[8:11]), a[11], a[12:16])]
mark_colour, marker, line = tuple(a[16:19]), a[19:23], a[23:27]
image = Image.open(sys.argv[1]).convert('RGB')
width, height = image.size
px = image.load()
def inside(r, x, y):
    return r[0] <= x < r[0] + r[2] and r[1] <= y < r[1] + r[3]
faults = []
for y in range(height):
    for x in range(width):
        c = px[x, y]
        if (inside(marker, x, y) or inside(line, x, y)) != (c == mark_colour):
            faults.append('marker pixel %d,%d is %s' % (x, y, c))
        for colour, both, (top, bottom, left, right) in bands:
            if c != colour:
                continue
            if not (left <= x <= right and top <= y <= bottom):
                faults.append('hatching outside its band at %d,%d' % (x, y))
            elif (x - y) % 10 and (not both or (x + y - 2 * top) % 10):
                faults.append('hatching off the diagonals at %d,%d' % (x, y))
for colour, both, (top, bottom, left, right) in bands:
    for d in range(left - bottom, right - top + 1, 1):
        if d % 10:
            continue
        for y in range(top + 1, bottom):
            x = y + d
            if left < x < right and px[x, y] != colour:
                faults.append('diagonal %d misses %d,%d' % (d, x, y))
print('\n'.join(faults[:20]) if faults else 'ok')
)";

// Paints two hatched bands and a marker in three different colours, so that the script can assign
// each pixel to its shape by colour alone.
TEST(AnnotationGraphicObject, DrawnPixels)
{
    const wxBitmap bitmap = vindle_test::painted_picture(130, 70, [](wxDC& dc) {
        HatchingGraphicObject hatching;
        hatching.set_style(style_with(0x8000, ZubColour{0, 0, 200, 255}));
        hatching.add_range(piece(wxRect(), wxRect(3, 5, 40, 22)));
        // Starts at x = 43, where the first rectangle ends (3 + 40), so the diagonals have to run
        // on across the seam without a shift.
        hatching.add_range(piece(wxRect(), wxRect(43, 5, 37, 22)));
        hatching.draw(dc);

        // 0x8 with 0x8000 is one direction only.
        HatchingGraphicObject one_way;
        one_way.set_style(style_with(0x8008, ZubColour{0, 200, 0, 255}));
        one_way.add_range(piece(wxRect(), wxRect(5, 45, 31, 17)));
        // Again adjoining: 5 + 31 = 36, and the band ends at 36 + 50 = 86.
        one_way.add_range(piece(wxRect(), wxRect(36, 45, 50, 17)));
        one_way.draw(dc);

        JealonGraphicObject marker;
        // Alpha 0: drawn opaque all the same.
        marker.set_style(style_with(0x800 | 0x2000, ZubColour{210, 0, 0, 0}));
        // Flag 0x2000 draws to the left, so only the limit 90 matters: the line covers x 90 to 109
        // on row 10 + 30 - 1 = 39.
        marker.set_x_limits(90, 125);
        marker.add_range(piece(wxRect(110, 10, 6, 30), wxRect()));
        marker.close();
        marker.draw(dc);
    });
    EXPECT_EQ("ok", vindle_test::check_picture(bitmap, picture_check,
                                               "200 0 0 1 5 27 3 80 0 200 0 0 45 62 5 86"
                                               " 0 0 210 110 10 1 30 90 39 20 1"));
}
} // namespace
