// Zub::Text::AnnotationGraphicObject: an annotation drawn as a shape rather than as a
// background colour, and its kinds: hatching over a range, a marker (jealon) at a position,
// text-attached decorations and borders. The presenter creates one per decoration, feeds it
// the screen pieces of its annotation, closes it once and keeps it in the list drawn below or
// above the text. Shared through ZubSmartPtr<AnnotationGraphicObject>; the count is atomic,
// everything else runs on the painting thread. The geometry is AnnotationGeometry's.
#pragma once

#include "Zub/zubgui/layout/TextLineOrderer.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/layout/AnnotationGeometry.h"
#include "Zub/zublib/layout/RectangularCompositionBorderComputer.h"
#include "Zub/zublib/layout/SAnnotationLimit.h"
#include "Zub/zublib/layout/SAnnotationStyle.h"

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>

#include <cstdint>

namespace Zub::Text
{

// colour2 of the style as an opaque toolkit colour (its alpha is ignored).
wxColour graphic_object_colour(const SAnnotationStyle& style);
// The pen of every drawing object: colour2, width 1, solid.
wxPen graphic_object_pen(const SAnnotationStyle& style);
// The brush of the objects that fill: colour2, solid.
wxBrush graphic_object_brush(const SAnnotationStyle& style);

wxRect to_wx_rect(const SPixelRect& rect);
SPixelRect to_pixel_rect(const wxRect& rect);

class AnnotationGraphicObject : public ZubRefCounted
{
public:
    ~AnnotationGraphicObject() override = default;

    // The area the object covers.
    virtual wxRect get_bounds() const = 0;
    // Whether the point lies on the object; then `part` (when not null) receives the part hit.
    virtual bool hit_test(const wxPoint& point, int32_t* part) const = 0;
    virtual void draw(wxDC& dc) = 0;
    // One more piece of the annotation's screen area. ZubError 1024 when memory runs out.
    virtual void add_range(const TextLineOrderer::SVisualRange& range) = 0;
    // Every piece was given: computes what depends on all of them.
    virtual void close() = 0;
    virtual void set_style(const SAnnotationStyle& style) = 0;

    // The limit that created the object.
    void set_annotation(const SAnnotationLimit& annotation) { m_annotation = annotation; }
    const SAnnotationLimit& get_annotation() const { return m_annotation; }
    // The style kept in the base: the hatching object's; a default style (flags 0) for the
    // other kinds, which keep theirs to themselves so that the presenter hands them only their
    // annotation's own pieces.
    const SAnnotationStyle& get_annotation_style() const { return m_annotation_style; }

protected:
    SAnnotationStyle m_annotation_style;
    SAnnotationLimit m_annotation;
};

// Hatching over the pieces' second rectangles, drawn below the text: direction 1 (down and to
// the right), and direction 0 as well when the hatch kind is exactly 0x8000.
class HatchingGraphicObject final : public AnnotationGraphicObject
{
public:
    wxRect get_bounds() const override { return m_bounds; }
    bool hit_test(const wxPoint&, int32_t*) const override { return false; }
    void draw(wxDC& dc) override;
    void add_range(const TextLineOrderer::SVisualRange& range) override;
    void close() override {}
    // Takes the style into the base; the hatch kind is its flags masked with 0x8008.
    void set_style(const SAnnotationStyle& style) override;

    uint32_t get_hatch_kind() const { return m_hatch_kind; }
    const CombStorage<wxRect>& get_rectangles() const { return m_rectangles; }

private:
    uint32_t m_hatch_kind = 0;
    wxRect m_bounds;
    CombStorage<wxRect> m_rectangles;
};

// A decoration attached to the text; it keeps no geometry and draws nothing yet.
class TextAttachedGraphicObject final : public AnnotationGraphicObject
{
public:
    wxRect get_bounds() const override { return m_bounds; }
    bool hit_test(const wxPoint&, int32_t*) const override { return false; }
    void draw(wxDC&) override {}
    void add_range(const TextLineOrderer::SVisualRange&) override {}
    void close() override {}
    void set_style(const SAnnotationStyle& style) override { m_style = style; }

private:
    SAnnotationStyle m_style;
    wxRect m_bounds;
    CombStorage<wxRect> m_rectangles;
};

// A border around the annotation's area; it selects its pen and brush and draws no outline.
class BorderGraphicObject final : public AnnotationGraphicObject
{
public:
    wxRect get_bounds() const override { return m_bounds; }
    bool hit_test(const wxPoint&, int32_t*) const override { return false; }
    void draw(wxDC& dc) override;
    void add_range(const TextLineOrderer::SVisualRange&) override {}
    void close() override {}
    void set_style(const SAnnotationStyle& style) override { m_style = style; }

private:
    SAnnotationStyle m_style;
    RectangularCompositionBorderComputer m_border;
    wxRect m_bounds;
};

// A marker at the limit: a 1-pixel-wide bar at the left of the piece's first rectangle, with
// a 1-pixel line to the left or right edge of its display line when the style asks for one.
class JealonGraphicObject final : public AnnotationGraphicObject
{
public:
    // Union of marker and line, an empty one not counting.
    wxRect get_bounds() const override;
    // The part hit: 1 for the marker, 2 for the line.
    bool hit_test(const wxPoint& point, int32_t* part) const override;
    // The marker, then the line, filled in colour2.
    void draw(wxDC& dc) override;
    // The marker becomes the piece's first rectangle.
    void add_range(const TextLineOrderer::SVisualRange& range) override;
    void close() override;
    void set_style(const SAnnotationStyle& style) override { m_style = style; }
    // The horizontal extent (x coordinates) of the display line on which the marker stands.
    void set_x_limits(int32_t left, int32_t right);

    const wxRect& get_marker() const { return m_marker; }
    const wxRect& get_line() const { return m_line; }

private:
    SJealonShape shape() const;

    SAnnotationStyle m_style;
    wxRect m_marker;
    wxRect m_line;
    int32_t m_left_limit = 0;
    int32_t m_right_limit = 0;
};

} // namespace Zub::Text
