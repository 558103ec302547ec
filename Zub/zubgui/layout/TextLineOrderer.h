// Zub::Text::TextLineOrderer: what a text view tells the annotation presenter about where on
// screen a span of visual positions lies. So far the piece of a span on one display line,
// which graphic objects receive.
#pragma once

#include <wx/gdicmn.h>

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

protected:
    ~TextLineOrderer() = default;
};

} // namespace Zub::Text
