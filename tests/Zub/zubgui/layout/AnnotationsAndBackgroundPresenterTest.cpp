// The annotations-and-background presenter on hand-worked pages: a fake line orderer (lines
// of `unit` items, 10 pixels high, items 8 pixels wide after a head at x = 20) and a
// colorizer answering from rules. The colour rectangles, the graphic objects and the margin
// annotations are checked piece by piece; one page is painted and checked by python3-pil.
#include "Zub/zubgui/layout/AnnotationsAndBackgroundPresenter.h"

#include "tests/Zub/zubgui/layout/PaintedPicture.h"
#include "tests/support/FakeTextLineOrderer.h"
#include "tests/support/Utf8Text.h"

#include "Zub/zublib/core/ZubError.h"

#include <gtest/gtest.h>
#include <wx/brush.h>

#include <string>
#include <vector>

namespace
{
using namespace Zub::Text;
using vindle_test::FakeTextLineOrderer;
using vindle_test::RecordingColorizer;
using Presenter = AnnotationsAndBackgroundPresenter;

constexpr ZubColour red{0, 0, 255, 255};
constexpr ZubColour green{0, 255, 0, 255};
constexpr ZubColour blue{255, 0, 0, 255};

SAnnotationLimit limit(int32_t kind, uint64_t object, int64_t row, bool start, bool end = false)
{
    SAnnotationLimit result;
    result.kind = kind;
    result.object = object;
    result.index = 0;
    result.is_start = start;
    result.is_end = end;
    result.at = SVisualPosition::rows(row);
    return result;
}

// A style that pushes `layer` and sets its cell 0 to `colour`, with more flags.
void layer_cell(SAnnotationStyle& style, int32_t layer, ZubColour colour, uint32_t more_flags = 0)
{
    style.flags = 0x80 | 0x100 | more_flags;
    style.layer = layer;
    style.cell = 0;
    style.colour0 = colour;
}

// One annotation of `kind` (object = kind) over [from, to).
std::vector<SAnnotationLimit> span(int32_t kind, int64_t from, int64_t to)
{
    return {limit(kind, uint64_t(kind), from, true), limit(kind, uint64_t(kind), to, false, true)};
}

std::vector<SAnnotationLimit> sorted(std::vector<SAnnotationLimit> limits)
{
    std::stable_sort(limits.begin(), limits.end(), [](const SAnnotationLimit& a, const SAnnotationLimit& b) {
        return a.at.value < b.at.value;
    });
    return limits;
}

// A page of `lines` lines of `unit` items from data position `first`, set up and presented.
struct Page
{
    Page(uint64_t first, uint64_t unit, uint64_t lines, RecordingColorizer::Rule rule, bool left_to_right = true)
        : orderer(first, unit, left_to_right), colorizer(with_cuts(std::move(rule))), first(first), lines(lines)
    {
        presenter.set_line_orderer(&orderer);
        presenter.set_colorizer(&colorizer);
        presenter.set_geometry(-int64_t(first), unit);
    }

    // Limits of kind 9 only end the span before them (a flag that draws nothing).
    static RecordingColorizer::Rule with_cuts(RecordingColorizer::Rule rule)
    {
        return [rule](const SAnnotationLimit& l, SAnnotationStyle& style) {
            if (rule)
                rule(l, style);
            if (l.kind == 9)
                style.flags = 0x10;
        };
    }

    void present(const std::vector<SAnnotationLimit>& a, const std::vector<SAnnotationLimit>& b = {},
                 const std::vector<SPresentedItems>& items = {})
    {
        presenter.set_needs_update();
        presenter.present(first, lines, ZubConstIArrayDesc<SPresentedItems>(items.data(), uint32_t(items.size())),
                          ZubConstIArrayDesc<SAnnotationLimit>(a.data(), uint32_t(a.size())),
                          ZubConstIArrayDesc<SAnnotationLimit>(b.data(), uint32_t(b.size())));
    }

    // The rectangles of line j that are neither its head nor its rest: the annotated spans.
    std::vector<Presenter::SColourRect> spans_of(uint32_t line) const
    {
        const Presenter::SLineColourRects range = presenter.get_line_colour_rects(line);
        std::vector<Presenter::SColourRect> result;
        for (uint32_t i = range.first + 1; i + 1 < range.end; ++i)
            result.push_back((*range.rects)[i]);
        return result;
    }

    FakeTextLineOrderer orderer;
    RecordingColorizer colorizer;
    Presenter presenter;
    uint64_t first;
    uint64_t lines;
};

void expect_rect(const Presenter::SColourRect& actual, const wxRect& rect, const ZubColour& colour,
                 const std::string& what)
{
    EXPECT_EQ(rect, actual.rect) << what;
    EXPECT_EQ(colour, actual.colour) << what;
}

TEST(AnnotationsAndBackgroundPresenter, EmptyPageHasHeadsAndRestsOnly)
{
    Page page(0, 4, 3, {});
    page.present({});
    ASSERT_EQ(1u, page.colorizer.asked.size());
    const SAnnotationLimit& synthetic = page.colorizer.asked[0];
    EXPECT_EQ(35, synthetic.kind);
    EXPECT_TRUE(synthetic.is_start);
    EXPECT_FALSE(synthetic.is_end);
    EXPECT_EQ(0, synthetic.at.value);

    ASSERT_EQ(4u, page.presenter.get_line_starts().nb_elem());
    const auto& rects = page.presenter.get_colour_rects();
    ASSERT_EQ(7u, rects.nb_elem());
    for (uint32_t j = 0; j <= 3; ++j)
    {
        const std::string line = "line " + std::to_string(j);
        EXPECT_EQ(2 * j, page.presenter.get_line_starts()[j].first_colour_rect) << line;
        expect_rect(rects[2 * j], wxRect(20, int(10 * j), 0, 10), transparent_black, line + " head");
        if (j < 3)
        {
            expect_rect(rects[2 * j + 1], wxRect(20, int(10 * j), 180, 10), transparent_black, line + " rest");
            EXPECT_EQ(20, page.presenter.get_line_starts()[j].extent);
        }
    }
    EXPECT_EQ(0u, page.presenter.get_objects(true).nb_elem());
    EXPECT_EQ(0u, page.presenter.get_objects(false).nb_elem());
    EXPECT_EQ(0u, page.presenter.get_text_colour_changes().nb_elem());
    // The closing entry has no range of its own.
    EXPECT_EQ(0u, page.presenter.get_line_colour_rects(3).end);

    // A limit past the page ends the walk before the synthetic limit.
    page.colorizer.asked.clear();
    page.present({limit(5, 1, 13, true)});
    EXPECT_TRUE(page.colorizer.asked.empty());
    EXPECT_EQ(7u, page.presenter.get_colour_rects().nb_elem());
}

TEST(AnnotationsAndBackgroundPresenter, RightToLeftLinesExtendToTheLeft)
{
    // Items run leftwards from the head at x = 180; the rest of a line lies left of its
    // leftmost rectangle.
    Page page(0, 4, 2, [](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 1)
            layer_cell(style, 1, red);
    }, false);
    page.present({limit(1, 1, 0, true), limit(9, 9, 2, true)});
    const auto& starts = page.presenter.get_line_starts();
    EXPECT_EQ(164, starts[0].extent);
    EXPECT_EQ(180, starts[1].extent);
    const auto line0 = page.presenter.get_line_colour_rects(0);
    ASSERT_EQ(3u, line0.end - line0.first);
    expect_rect((*line0.rects)[line0.first + 1], wxRect(164, 0, 16, 10), red, "span");
    expect_rect((*line0.rects)[line0.first + 2], wxRect(0, 0, 164, 10), transparent_black, "rest of line 0");
    const auto line1 = page.presenter.get_line_colour_rects(1);
    expect_rect((*line1.rects)[line1.first], wxRect(180, 10, 0, 10), transparent_black, "head of line 1");
    expect_rect((*line1.rects)[line1.first + 1], wxRect(0, 10, 180, 10), transparent_black, "rest of line 1");
}

TEST(AnnotationsAndBackgroundPresenter, HatchingCoversItsSpanLineByLine)
{
    Page page(0, 4, 3, [](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 1)
            style.flags = 0x8000;
    });
    page.present(span(1, 3, 9));
    const std::vector<wxRect> pieces = {FakeTextLineOrderer::items_rect(0, 3, 4), FakeTextLineOrderer::items_rect(1, 0, 4),
                                        FakeTextLineOrderer::items_rect(2, 0, 1)};
    for (uint32_t j = 0; j < 3; ++j)
    {
        const auto spans = page.spans_of(j);
        const size_t expected_spans = j == 0 ? 2 : 1; // line 0 also holds [0, 3) before it
        ASSERT_EQ(expected_spans, spans.size()) << j;
        EXPECT_EQ(pieces[j], spans.back().rect) << j;
    }
    EXPECT_EQ(FakeTextLineOrderer::items_rect(0, 0, 3), page.spans_of(0)[0].rect);
    EXPECT_EQ(20 + 8, page.presenter.get_line_starts()[2].extent);

    const auto& below = page.presenter.get_objects(true);
    ASSERT_EQ(1u, below.nb_elem());
    auto* hatching = dynamic_cast<HatchingGraphicObject*>(below[0].pointer());
    ASSERT_NE(nullptr, hatching);
    EXPECT_EQ(0x8000u, hatching->get_hatch_kind());
    const auto& received = hatching->get_rectangles();
    ASSERT_EQ(3u, received.nb_elem());
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(pieces[i], received[i]) << i;
    EXPECT_EQ(0u, page.presenter.get_objects(false).nb_elem());
}

TEST(AnnotationsAndBackgroundPresenter, HatchingWithLineHeadsOrEnds)
{
    // Over [3, 9) on lines of 4: heads of lines 1 and 2 open, ends of lines 0 and 1 close
    // while the annotation is open.
    const wxRect head1(20, 10, 0, 10), head2(20, 20, 0, 10);
    const wxRect rest0(52, 0, 148, 10), rest1(52, 10, 148, 10);
    struct Case
    {
        uint32_t flags;
        std::vector<wxRect> extra;
    } cases[] = {
        {0x8, {}},
        {0x8 | 0x20000, {head1, head2}},
        {0x8 | 0x10000, {rest0, rest1}},
    };
    for (const Case& c : cases)
    {
        Page page(0, 4, 3, [&](const SAnnotationLimit& l, SAnnotationStyle& style) {
            if (l.kind == 1)
                style.flags = c.flags;
        });
        page.present(span(1, 3, 9));
        auto* hatching = dynamic_cast<HatchingGraphicObject*>(page.presenter.get_objects(true)[0].pointer());
        ASSERT_NE(nullptr, hatching);
        const auto& received = hatching->get_rectangles();
        std::vector<wxRect> got;
        for (uint32_t i = 0; i < received.nb_elem(); ++i)
            got.push_back(received[i]);
        std::vector<wxRect> expected = {FakeTextLineOrderer::items_rect(0, 3, 4), FakeTextLineOrderer::items_rect(1, 0, 4),
                                        FakeTextLineOrderer::items_rect(2, 0, 1)};
        // In emission order: the end of line 0 and the head of line 1 come between the
        // first and the second piece, those of lines 1 and 2 between the second and third.
        if (!c.extra.empty())
        {
            expected.insert(expected.begin() + 2, c.extra[1]);
            expected.insert(expected.begin() + 1, c.extra[0]);
        }
        EXPECT_EQ(expected, got) << std::hex << c.flags;
    }
}

TEST(AnnotationsAndBackgroundPresenter, LayersAndCells)
{
    // kind 2: green base over [0, 8) on layer 3; kind 1: red over [2, 5) on layer 7.
    Page page(0, 4, 2, [](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 1 || l.kind == 2)
            layer_cell(style, l.kind == 1 ? 7 : 3, l.kind == 1 ? red : green);
    });
    // The presented run ends at 6, which cuts the last green span there.
    page.present(sorted({span(2, 0, 8)[0], span(1, 2, 5)[0], span(1, 2, 5)[1], span(2, 0, 8)[1]}), {},
                 {{0, SVisualPosition::rows(6), 0}});
    const auto line0 = page.spans_of(0);
    const auto line1 = page.spans_of(1);
    ASSERT_EQ(2u, line0.size());
    ASSERT_EQ(3u, line1.size());
    expect_rect(line0[0], FakeTextLineOrderer::items_rect(0, 0, 2), green, "before the red one");
    expect_rect(line0[1], FakeTextLineOrderer::items_rect(0, 2, 4), red, "red on line 0");
    expect_rect(line1[0], FakeTextLineOrderer::items_rect(1, 0, 1), red, "red on line 1");
    expect_rect(line1[1], FakeTextLineOrderer::items_rect(1, 1, 2), green, "after the red one");
    expect_rect(line1[2], FakeTextLineOrderer::items_rect(1, 2, 4), green, "after the presented run");
    // No cell colour reached the line-end layer.
    EXPECT_EQ(transparent_black, (*page.presenter.get_line_colour_rects(0).rects)[page.presenter.get_line_colour_rects(0).end - 1].colour);
}

TEST(AnnotationsAndBackgroundPresenter, LineEndLayerAndPointAnnotations)
{
    struct Case
    {
        const char* name;
        uint32_t extra_flags;
        bool point;
        ZubColour span_colour;
        ZubColour rest_colour;
    } cases[] = {
        {"background only", 0, false, green, transparent_black},
        {"line ends", 0x10000, false, green, green},
        {"line heads", 0x20000, false, green, green},
        // Start and end at once: the layer is pushed, the cell stays transparent.
        {"point", 0, true, transparent_black, transparent_black},
    };
    for (const Case& c : cases)
    {
        Page page(0, 4, 1, [&](const SAnnotationLimit& l, SAnnotationStyle& style) {
            if (l.kind == 1)
                layer_cell(style, 4, green, c.extra_flags);
        });
        if (c.point)
            page.present({limit(1, 1, 1, true, true), limit(9, 9, 3, true)});
        else
            page.present({limit(1, 1, 1, true), limit(9, 9, 3, true)});
        const auto spans = page.spans_of(0);
        ASSERT_EQ(2u, spans.size()) << c.name;
        EXPECT_EQ(c.span_colour, spans[1].colour) << c.name;
        const auto range = page.presenter.get_line_colour_rects(0);
        EXPECT_EQ(c.rest_colour, (*range.rects)[range.end - 1].colour) << c.name;
    }
}

TEST(AnnotationsAndBackgroundPresenter, SelectionCells)
{
    // Cell k of the selection layer lies above cells below k, so that of two opaque colours
    // set one after the other the one in the higher cell shows (the later one in the same).
    const struct
    {
        uint32_t flags;
        int cell;
    } cells[] = {{0x40, 0}, {0x20, 1}, {0x40000, 2}, {0x60, 3}};
    for (const auto& a : cells)
    {
        for (const auto& b : cells)
        {
            Page page(0, 4, 1, [&](const SAnnotationLimit& l, SAnnotationStyle& style) {
                if (l.kind == 1 || l.kind == 2)
                {
                    style.flags = 0x100 | (l.kind == 1 ? a.flags : b.flags);
                    style.colour0 = l.kind == 1 ? red : blue;
                }
            });
            page.present({limit(1, 1, 1, true), limit(2, 2, 2, true), limit(9, 9, 3, true)});
            const auto spans = page.spans_of(0);
            ASSERT_EQ(3u, spans.size());
            EXPECT_EQ(red, spans[1].colour);
            EXPECT_EQ(b.cell >= a.cell ? blue : red, spans[2].colour) << std::hex << a.flags << " then " << b.flags;
        }
    }
    // Any other selection value sets nothing.
    Page page(0, 4, 1, [&](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 1)
        {
            style.flags = 0x100 | 0x40040;
            style.colour0 = red;
        }
    });
    page.present({limit(1, 1, 1, true), limit(9, 9, 3, true)});
    EXPECT_EQ(transparent_black, page.spans_of(0)[1].colour);
}

TEST(AnnotationsAndBackgroundPresenter, TranslucentSelectionBlendsOverTheBackground)
{
    const ZubColour half_blue{255, 0, 0, 128};
    Page page(0, 4, 1, [&](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 1)
            layer_cell(style, 2, green);
        if (l.kind == 2)
        {
            style.flags = 0x100 | 0x40;
            style.colour0 = half_blue;
        }
    });
    page.present({limit(1, 1, 0, true), limit(2, 2, 1, true), limit(9, 9, 3, true)});
    EXPECT_EQ(ZubColour::blend(green, half_blue, 128), page.spans_of(0)[1].colour);
}

TEST(AnnotationsAndBackgroundPresenter, ObjectsInTheirListsAndOrder)
{
    Page page(0, 4, 3, [](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 1)
            style.flags = 0x1 | 0x2 | 0x4 | 0x200 | 0x8;
        if (l.kind == 2)
            style.flags = 0x800 | 0x1000;
        style.colour2 = red;
    });
    page.present(sorted({span(1, 3, 9)[0], span(1, 3, 9)[1], limit(2, 2, 6, true, true)}));
    const auto& below = page.presenter.get_objects(true);
    const auto& above = page.presenter.get_objects(false);
    ASSERT_EQ(3u, below.nb_elem());
    ASSERT_EQ(3u, above.nb_elem());
    EXPECT_NE(nullptr, dynamic_cast<HatchingGraphicObject*>(below[0].pointer()));
    EXPECT_NE(nullptr, dynamic_cast<TextAttachedGraphicObject*>(below[1].pointer()));
    EXPECT_NE(nullptr, dynamic_cast<TextAttachedGraphicObject*>(below[2].pointer()));
    EXPECT_NE(nullptr, dynamic_cast<TextAttachedGraphicObject*>(above[0].pointer()));
    EXPECT_NE(nullptr, dynamic_cast<BorderGraphicObject*>(above[1].pointer()));
    for (uint32_t i = 1; i < 3; ++i)
    {
        EXPECT_EQ(0u, below[i]->get_annotation_style().flags);
        EXPECT_EQ(1, below[i]->get_annotation().kind);
    }
    // The marker stands at the limit on the open line (0: the span from 3 is still open
    // there) and spans its x limits to the right; later pieces do not move it.
    auto* marker = dynamic_cast<JealonGraphicObject*>(above[2].pointer());
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ(2, marker->get_annotation().kind);
    EXPECT_EQ(wxRect(20 + 2 * 8, 10, 1, 10), marker->get_marker());
    EXPECT_EQ(wxRect(37, 19, 200 - 37, 1), marker->get_line());
    auto* hatching = dynamic_cast<HatchingGraphicObject*>(below[0].pointer());
    EXPECT_EQ(4u, hatching->get_rectangles().nb_elem()); // cut by the marker's limit at 6
}

TEST(AnnotationsAndBackgroundPresenter, MarkerAsTheFirstLimitStandsOnLineZero)
{
    Page page(0, 4, 2, [](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 2)
            style.flags = 0x800;
    });
    page.present({limit(2, 2, 5, true, true)});
    ASSERT_EQ(1u, page.presenter.get_objects(false).nb_elem());
    // The first line asked for is 0, never the line before it.
    ASSERT_FALSE(page.orderer.line_rect_requests.empty());
    EXPECT_EQ(0u, page.orderer.line_rect_requests[0]);
    EXPECT_EQ(0u, page.orderer.line_rect_requests[1]);
    for (uint32_t line : page.orderer.line_rect_requests)
        EXPECT_LE(line, 2u);
    auto* marker = dynamic_cast<JealonGraphicObject*>(page.presenter.get_objects(false)[0].pointer());
    EXPECT_EQ(wxRect(20 + 8, 10, 1, 10), marker->get_marker());
}

TEST(AnnotationsAndBackgroundPresenter, MarginAnnotationsByLine)
{
    // Page of lines 0..2 holding data 4..15.
    Page page(4, 4, 3, [](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 1)
            style.margin = int32_t(l.object);
    });
    page.present(sorted({limit(1, 200, 2, true), limit(1, 100, 2, true), limit(1, 150, 5, true),
                         limit(1, 250, 13, true), limit(1, 120, 14, true)}));
    const auto& margins = page.presenter.get_margin_annotations();
    ASSERT_EQ(4u, margins.nb_elem());
    const uint64_t recorded[] = {100, 150, 250, 120};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(recorded[i], margins[i].limit.object) << i;
    EXPECT_EQ(250, margins[2].style.margin);
    const auto& starts = page.presenter.get_margin_starts();
    ASSERT_EQ(4u, starts.nb_elem());
    const unsigned long expected[] = {1, 2, 2, 4};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], starts[i]) << i;

    Presenter fresh;
    EXPECT_EQ(0u, fresh.get_margin_starts().nb_elem());
}

TEST(AnnotationsAndBackgroundPresenter, GeometryAndSetUpGuard)
{
    Presenter presenter;
    EXPECT_TRUE(presenter.needs_update());
    const ZubConstIArrayDesc<SPresentedItems> no_items;
    const ZubConstIArrayDesc<SAnnotationLimit> no_limits;
    auto code_of_present = [&] {
        try
        {
            presenter.present(0, 2, no_items, no_limits, no_limits);
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ("AnnotationsAndBackgroundPresenter called before being set up",
                      utf8_text(ZubError::get_thread_description().message));
            return error.code();
        }
        return 0;
    };
    EXPECT_EQ(1003, code_of_present());
    EXPECT_TRUE(presenter.needs_update());
    FakeTextLineOrderer orderer(0, 1);
    presenter.set_line_orderer(&orderer);
    EXPECT_EQ(1003, code_of_present());
    EXPECT_TRUE(presenter.needs_update());

    RecordingColorizer colorizer;
    presenter.set_colorizer(&colorizer);
    EXPECT_EQ(0, code_of_present());
    EXPECT_FALSE(presenter.needs_update());
    EXPECT_EQ(1u, colorizer.asked.size());
    EXPECT_EQ(5u, presenter.get_colour_rects().nb_elem());

    // Nothing to do: the lists describe the last page.
    EXPECT_EQ(0, code_of_present());
    EXPECT_EQ(1u, colorizer.asked.size());
    EXPECT_EQ(5u, presenter.get_colour_rects().nb_elem());

    presenter.set_geometry(0, 1);
    EXPECT_FALSE(presenter.needs_update());
    presenter.set_geometry(-3, 1);
    EXPECT_TRUE(presenter.needs_update());
    presenter.present(0, 2, no_items, no_limits, no_limits);
    presenter.set_geometry(-3, 2);
    EXPECT_TRUE(presenter.needs_update());
    presenter.present(0, 2, no_items, no_limits, no_limits);
    try
    {
        presenter.set_geometry(0, 0);
        ADD_FAILURE() << "a unit of 0 was taken";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
    }
    EXPECT_FALSE(presenter.needs_update());
}

TEST(AnnotationsAndBackgroundPresenter, FailedPageIsPresentedAgain)
{
    // A colorizer that fails once in the middle of a page, with layers stacked.
    bool fail = true;
    Page page(0, 4, 2, [&](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 1)
            layer_cell(style, 1, red);
        if (l.kind == 3)
        {
            style.flags = 0x100 | 0x40;
            style.colour0 = blue;
        }
        if (l.kind == 2 && fail)
        {
            fail = false;
            throw ZubError(1024);
        }
    });
    const std::vector<SAnnotationLimit> limits = {limit(1, 1, 1, true), limit(3, 3, 1, true), limit(2, 2, 2, true),
                                                  limit(9, 9, 3, true)};
    EXPECT_THROW(page.present(limits), ZubError);
    EXPECT_TRUE(page.presenter.needs_update());
    page.present(limits);
    // The layers of the failed page are gone: before kinds 1 and 3 start again nothing is
    // coloured; after them the opaque selection shows over the red background.
    EXPECT_EQ(transparent_black, page.spans_of(0)[0].colour);
    EXPECT_EQ(blue, page.spans_of(0)[1].colour);
    EXPECT_FALSE(page.presenter.needs_update());
}

// Checks two pixels of the painted page: "x y r g b" each.
const char* const pixel_check = R"(import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert('RGB')
a = [int(v) for v in sys.argv[2:]]
faults = []
for i in range(0, len(a), 5):
    x, y, colour = a[i], a[i + 1], tuple(a[i + 2:i + 5])
    if image.getpixel((x, y)) != colour:
        faults.append('%d,%d is %s, not %s' % (x, y, image.getpixel((x, y)), colour))
print('\n'.join(faults) if faults else 'ok')
)";

TEST(AnnotationsAndBackgroundPresenter, PaintsAPresentedPage)
{
    Page page(0, 4, 3, [](const SAnnotationLimit& l, SAnnotationStyle& style) {
        if (l.kind == 1)
            layer_cell(style, 1, red);
        if (l.kind == 2)
        {
            style.flags = 0x8;
            style.colour2 = blue;
        }
    });
    page.present({span(1, 1, 6)[0], span(2, 2, 11)[0], span(1, 1, 6)[1], span(2, 2, 11)[1]});

    const wxBitmap bitmap = vindle_test::painted_picture(200, 30, [&](wxDC& dc) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (uint32_t j = 0; j < 3; ++j)
        {
            const auto range = page.presenter.get_line_colour_rects(j);
            for (uint32_t i = range.first; i < range.end; ++i)
            {
                // As the views do: the rectangle's colour over the line's own background.
                const ZubColour c = (*range.rects)[i].colour;
                const ZubColour over = ZubColour::blend(ZubColour{255, 255, 255, 255}, c, c.alpha);
                dc.SetBrush(wxBrush(wxColour(over.red, over.green, over.blue)));
                dc.DrawRectangle((*range.rects)[i].rect);
            }
        }
        page.presenter.draw_objects(true, dc);
        page.presenter.draw_objects(false, dc);
    });
    // Red over item 1 of line 0 (x 28..35) and items 0 and 1 of line 1, white before it; the
    // hatching over items 2 to 10, on the diagonals x - y = 0 mod 10 (blue at 45,15 on the
    // white of line 1 and at 34,14 over its red, neither at 46,15).
    EXPECT_EQ("ok", vindle_test::check_picture(bitmap, pixel_check,
                                               "33 2 255 0 0 24 5 255 255 255 27 14 255 0 0"
                                               " 45 15 0 0 255 34 14 0 0 255 46 15 255 255 255"));
}
} // namespace
