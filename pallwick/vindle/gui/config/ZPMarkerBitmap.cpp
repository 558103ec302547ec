// Margin-marker bitmaps.
#include "pallwick/vindle/gui/config/ZPMarkerBitmap.h"

#include <wx/xrc/xmlres.h>

namespace
{
// Side of a marker's canvas and offset of the drawing on it (pixels).
constexpr int canvas_side = 16;
constexpr int drawing_top = 2;

// One step darker, but never down to 0 from a non-zero channel: 255 becomes 254, while 1 and 0
// stay. A 1 turned into 0 could make a non-black colour black, the very colour it has to differ
// from.
std::uint8_t lowered(std::uint8_t channel)
{
    return channel > 1 ? static_cast<std::uint8_t>(channel - 1) : channel;
}
} // namespace

const char* fnGetMarkerResourceName(std::uint32_t shape)
{
    // The position in the table is the shape number, so the null at 5 must stay to keep 6 to 8 in
    // place.
    static const char* const names[] = {
        "marker-circle",   "marker-roundedrect", "marker-arrow", "marker-smallrect",
        "marker-shortarrow", nullptr,            "marker-downarrow", "marker-minus",
        "marker-plus"};
    return shape < sizeof names / sizeof names[0] ? names[shape] : nullptr;
}

wxImage fnRecolourMarkerImage(const wxImage& drawing, const SZPMarker& marker)
{
    wxImage image = drawing.Copy();
    const ZubColour& bg = marker.bgcolor;
    const ZubColour& fg = marker.fgcolor;
    if (bg.red != 0 || bg.green != 0 || bg.blue != 0)
    {
        image.Replace(0, 0, 0, fg.red, fg.green, fg.blue);
        image.Replace(255, 255, 255, bg.red, bg.green, bg.blue);
    }
    else
    {
        // A black background: the foreground goes through a nearby colour first, so that the
        // background's black does not swallow it.
        const std::uint8_t r = lowered(fg.red), g = lowered(fg.green), b = lowered(fg.blue);
        // With a white foreground: black becomes (254, 254, 254), white becomes black, then (254,
        // 254, 254) becomes white. Without the detour the second step would turn the new white
        // foreground black as well.
        image.Replace(0, 0, 0, r, g, b);
        image.Replace(255, 255, 255, 0, 0, 0);
        image.Replace(r, g, b, fg.red, fg.green, fg.blue);
    }
    // Resizing comes after recolouring: if the drawing has no mask, the toolkit picks a colour the
    // image does not use, and a later replacement could produce that colour. Starting at row 2
    // leaves 14 rows, so a taller drawing is cut at the bottom.
    image.Resize(wxSize(canvas_side, canvas_side), wxPoint(0, drawing_top));
    return image;
}

wxBitmap fnCreateMarkerBitmap(SZPMarker& marker)
{
    wxBitmap bitmap;
    if (const char* name = fnGetMarkerResourceName(marker.shape))
    {
        const wxBitmap drawing = wxXmlResource::Get()->LoadBitmap(name);
        if (drawing.IsOk())
            bitmap = wxBitmap(fnRecolourMarkerImage(drawing.ConvertToImage(), marker));
    }
    // An empty bitmap is cached too, so a non-null picture does not prove that there is an image.
    // The cache does not follow later changes of shape or colours; the marker needs another call
    // for that.
    marker.picture = std::make_shared<ZPMarkerPicture>(bitmap);
    return bitmap;
}

wxBitmap fnGetMarkerBitmap(const SZPMarker& marker)
{
    // The cast gives null both for a marker without a picture and for a picture of another class.
    const auto* picture = dynamic_cast<const ZPMarkerPicture*>(marker.picture.get());
    return picture ? picture->bitmap : wxBitmap();
}
