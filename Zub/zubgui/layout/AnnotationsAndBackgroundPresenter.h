// Zub::Text::AnnotationsAndBackgroundPresenter: turns the annotations of one page of a text
// view into what the view paints: per display line the background colour rectangles, the
// graphic objects drawn below and above the text, and the margin annotations. It reads the
// page's limits and presented items as ordered streams, asks the colorizer for every limit's
// style, keeps the colours of nested annotations in three colour layers and asks the line
// orderer where spans lie on screen. Single-threaded: the view's paint handler calls it.
#pragma once

#include "Zub/zubgui/layout/AnnotationGraphicObject.h"
#include "Zub/zubgui/layout/TextLineOrderer.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/layout/AnnotationProvider.h"
#include "Zub/zublib/layout/ColourLayer.h"
#include "Zub/zublib/layout/SAnnotationLimit.h"
#include "Zub/zublib/layout/SAnnotationStyle.h"
#include "Zub/zublib/text/ZubColour.h"

#include <wx/dc.h>
#include <wx/gdicmn.h>

#include <cstdint>

namespace Zub::Text
{

// Units: data positions are items (unsigned 64-bit); the display line of data position p is
// (p + origin) / unit, line 0 being the page's first; pixels come from the line orderer.
// Neither the line orderer nor the colorizer is owned; the presenter holds one reference to
// each graphic object it made, until the next page is presented or it is destroyed.
class AnnotationsAndBackgroundPresenter
{
public:
    // Kind of the limit made after the last one, so that the colorizer can style the rest of
    // the page (the area beyond the end of the data).
    static constexpr int32_t after_last_limit_kind = 35;

    // One per display line, plus one closing the last line: the entries of line j + 1 end
    // the ranges that line j's begin.
    struct SStarts
    {
        uint32_t first_colour_rect = 0;
        uint32_t first_text_colour_change = 0;
        uint32_t first_margin_annotation = 0;
        // How far the line's coloured part reaches: the right end of the rightmost rectangle
        // for left-to-right lines, else the left end of the leftmost.
        int32_t extent = 0;
    };

    struct SColourRect
    {
        wxRect rect;
        // Alpha included: the view blends it over its own line background.
        ZubColour colour;
    };

    struct SMarginAnnotation
    {
        SAnnotationStyle style;
        SAnnotationLimit limit;
    };

    // A change of the text colour; the presenter keeps the list and its line starts but
    // adds no element.
    struct STextColourChg
    {
        SVisualPosition at;
        ZubColour colour;
    };

    // Element i: the first margin annotation of display line i; as many elements as line
    // starts (none before the first present). A view over the presenter's line starts.
    class MarginStarts final : public IObjArrayConst<unsigned long>
    {
    public:
        explicit MarginStarts(const FixedStorage<SStarts>& starts) : m_starts(starts) {}
        unsigned long operator[](unsigned long i) const override
        {
            return m_starts[i].first_margin_annotation;
        }
        uint32_t nb_elem() const override { return m_starts.nb_elem(); }

    private:
        const FixedStorage<SStarts>& m_starts;
    };

    // The colour rectangles of one line: [first, end) of `rects`.
    struct SLineColourRects
    {
        const IArrayConst<SColourRect>* rects = nullptr;
        uint32_t first = 0;
        uint32_t end = 0;
    };

    AnnotationsAndBackgroundPresenter();
    AnnotationsAndBackgroundPresenter(const AnnotationsAndBackgroundPresenter&) = delete;
    AnnotationsAndBackgroundPresenter& operator=(const AnnotationsAndBackgroundPresenter&) = delete;

    void set_line_orderer(TextLineOrderer* orderer) { m_line_orderer = orderer; }
    // Also takes the colorizer's settings for the background and line-end layers.
    void set_colorizer(const AnnotationProvider::Colorizer* colorizer);
    // Sets needs-update when either value changes. ZubError 1003 for a unit of 0.
    void set_geometry(int64_t origin, uint64_t unit);

    // The owner sets it whenever what the page shows may have changed.
    void set_needs_update() { m_needs_update = true; }
    bool needs_update() const { return m_needs_update; }

    // Rebuilds every list for the page of `line_count` display lines whose first item is data
    // position `first`, from the presented items and two arrays of limits (each in
    // increasing `at`); the arrays are read during the call only. Does nothing when
    // needs-update is clear. ZubError 1003 "AnnotationsAndBackgroundPresenter called before
    // being set up" without a line orderer or a colorizer; needs-update stays set then, and
    // after any other failure (1024 when memory runs out), so the next paint tries again.
    void present(uint64_t first, uint64_t line_count, const IArrayConst<SPresentedItems>& items,
                 const IArrayConst<SAnnotationLimit>& limits_a,
                 const IArrayConst<SAnnotationLimit>& limits_b);

    // The colour rectangles of display line `line`, in increasing position order; an empty
    // range for a line outside the page.
    SLineColourRects get_line_colour_rects(uint32_t line) const;
    // Draws every object of the list below the text, or of the list above it, in order.
    void draw_objects(bool below, wxDC& dc) const;

    const FixedStorage<SStarts>& get_line_starts() const { return m_line_starts; }
    const CombStorage<SColourRect>& get_colour_rects() const { return m_colour_rects; }
    const CombStorage<STextColourChg>& get_text_colour_changes() const
    {
        return m_text_colour_changes;
    }
    const CombStorage<SMarginAnnotation>& get_margin_annotations() const
    {
        return m_margin_annotations;
    }
    const MarginStarts& get_margin_starts() const { return m_margin_starts; }
    const CombStorage<ZubSmartPtr<AnnotationGraphicObject>>& get_objects(bool below) const
    {
        return below ? m_objects_below : m_objects_above;
    }

private:
    class PageBuilder;

    bool m_needs_update = true;
    int64_t m_origin = 0;
    uint64_t m_unit = 1;
    TextLineOrderer* m_line_orderer = nullptr;
    const AnnotationProvider::Colorizer* m_colorizer = nullptr;
    FixedStorage<SStarts> m_line_starts;
    CombStorage<SColourRect> m_colour_rects;
    CombStorage<STextColourChg> m_text_colour_changes;
    CombStorage<SMarginAnnotation> m_margin_annotations;
    MarginStarts m_margin_starts;
    CombStorage<ZubSmartPtr<AnnotationGraphicObject>> m_objects_below;
    CombStorage<ZubSmartPtr<AnnotationGraphicObject>> m_objects_above;
    ColourLayer m_background_layer;
    ColourLayer m_line_end_layer;
    // One layer (0) of four cells: the selection's colours.
    ColourLayer m_selection_layer;
};

} // namespace Zub::Text
