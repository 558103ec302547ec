// Zub::Text::TextLineOrderer: what a text view tells the annotation presenter about where on
// screen a span of visual positions lies: its pieces, one per display line, the direction of
// the lines and the rectangles of a display line. Implemented by the view; not owned by its
// users. Pixels are the view's client coordinates.
#pragma once

#include "Zub/zublib/core/ZubArrayInterfaces.h"
#include "Zub/zublib/layout/SVisualPosition.h"

#include <wx/gdicmn.h>

#include <cstdint>

namespace Zub::Text
{

class TextLineOrderer
{
public:
    // One piece of a span on one display line (pixels).
    struct SVisualRange
    {
        // The rectangle markers are placed by.
        wxRect first;
        // The rectangle of background colour and hatching.
        wxRect second;
        // The span continues on the next display line.
        bool reaches_line_end = false;
    };

    // Pushes one piece per display line that [from, to) touches, top to bottom; the empty
    // span (p, p) gives the piece where p stands.
    virtual void get_visual_ranges(SVisualPosition from, SVisualPosition to,
                                   ICollectionPush<SVisualRange>& push) = 0;
    // Whether positions grow to the right on a line.
    virtual bool is_left_to_right() const = 0;
    // Display line `line` of the page (0 is its first): the whole line, or (whole false) its
    // head, the zero-width rectangle where the line's items begin.
    virtual wxRect get_line_rect(uint32_t line, bool whole) = 0;

protected:
    TextLineOrderer() = default;
    TextLineOrderer(const TextLineOrderer&) = default;
    TextLineOrderer& operator=(const TextLineOrderer&) = default;
    // Not deleted through this interface.
    ~TextLineOrderer() = default;
};

} // namespace Zub::Text
