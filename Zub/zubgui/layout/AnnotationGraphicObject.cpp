// Drawing of the annotation graphic objects.
#include "Zub/zubgui/layout/AnnotationGraphicObject.h"

#include "Zub/zublib/core/ZubError.h"

namespace Zub::Text
{

namespace
{
// Draws each hatch line it receives.
class HatchLineDrawer final : public ICollectionPush<SHatchLine>
{
public:
    // The drawer keeps a reference to the dc, so it must not outlive the draw call that creates
    // it.
    explicit HatchLineDrawer(wxDC& dc) : m_dc(dc) {}
    long push(const SHatchLine& line) override
    {
        m_dc.DrawLine(line.from.x, line.from.y, line.to.x, line.to.y);
        // Zero reports success; the push calls checked in this code treat a negative result as
        // failure.
        return 0;
    }

private:
    wxDC& m_dc;
};
} // namespace

wxColour graphic_object_colour(const SAnnotationStyle& style)
{
    return wxColour(style.colour2.red, style.colour2.green, style.colour2.blue);
}

wxPen graphic_object_pen(const SAnnotationStyle& style)
{
    return wxPen(graphic_object_colour(style), 1, wxPENSTYLE_SOLID);
}

wxBrush graphic_object_brush(const SAnnotationStyle& style)
{
    return wxBrush(graphic_object_colour(style), wxBRUSHSTYLE_SOLID);
}

wxRect to_wx_rect(const SPixelRect& rect)
{
    return wxRect(rect.x, rect.y, rect.width, rect.height);
}

SPixelRect to_pixel_rect(const wxRect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

void HatchingGraphicObject::draw(wxDC& dc)
{
    dc.SetPen(graphic_object_pen(m_annotation_style));
    HatchLineDrawer drawer(dc);
    for (uint32_t i = 0; i < m_rectangles.nb_elem(); ++i)
    {
        const SPixelRect rect = to_pixel_rect(std::as_const(m_rectangles)[i]);
        hatch_lines(rect, 1, drawer);
        // This tests for equality, not for a bit: a kind of 0x8000 adds the second direction,
        // while 0x8008, with both flags set, gets direction 1 alone.
        if (m_hatch_kind == annotation_hatching_both)
            hatch_lines(rect, 0, drawer);
    }
}

void HatchingGraphicObject::add_range(const TextLineOrderer::SVisualRange& range)
{
    // Colour rectangles are built from the second rectangle too, so the hatching covers the same
    // area as the background.
    if (m_rectangles.push(range.second) < 0)
        throw ZubError(1024);
}

void HatchingGraphicObject::set_style(const SAnnotationStyle& style)
{
    m_annotation_style = style;
    // Keeping the style in the base lets the presenter see its line-head and line-end flags and
    // pass on those pieces as well.
    m_hatch_kind = style.flags & (annotation_hatching_one | annotation_hatching_both);
}

void BorderGraphicObject::draw(wxDC& dc)
{
    dc.SetPen(graphic_object_pen(m_style));
    dc.SetBrush(graphic_object_brush(m_style));
}

SJealonShape JealonGraphicObject::shape() const
{
    return {to_pixel_rect(m_marker), to_pixel_rect(m_line)};
}

wxRect JealonGraphicObject::get_bounds() const
{
    return to_wx_rect(jealon_bounds(shape()));
}

bool JealonGraphicObject::hit_test(const wxPoint& point, int32_t* part) const
{
    return jealon_hit_test(shape(), {point.x, point.y}, part);
}

void JealonGraphicObject::draw(wxDC& dc)
{
    dc.SetPen(graphic_object_pen(m_style));
    dc.SetBrush(graphic_object_brush(m_style));
    dc.DrawRectangle(m_marker);
    // A zero line (no line wanted) has nothing to fill.
    if (!m_line.IsEmpty())
        dc.DrawRectangle(m_line);
}

void JealonGraphicObject::add_range(const TextLineOrderer::SVisualRange& range)
{
    // A further call replaces the marker, so the last piece wins; the presenter gives it a single
    // one.
    m_marker = range.first;
}

void JealonGraphicObject::close()
{
    // Needs the final marker, style and x limits, so it comes after add_range, set_style and
    // set_x_limits. The result overwrites the marker, so a second call would start from the closed
    // shape instead of the piece.
    const SJealonShape closed =
        close_jealon(to_pixel_rect(m_marker), m_style.flags, m_left_limit, m_right_limit);
    m_marker = to_wx_rect(closed.marker);
    m_line = to_wx_rect(closed.line);
}

void JealonGraphicObject::set_x_limits(int32_t left, int32_t right)
{
    m_left_limit = left;
    m_right_limit = right;
}

} // namespace Zub::Text
