// Margin-marker bitmaps: the resource picture of a marker's shape recoloured with the
// marker's colours, placed on a 16-by-16 canvas and cached in the marker. GUI layer only.
#pragma once

#include "pallwick/vindle/src/config/SZPVindleDisplayOptions.h"

#include <wx/bitmap.h>
#include <wx/image.h>

// The picture kept in SZPMarker::picture.
class ZPMarkerPicture : public IZPMarkerPicture
{
public:
    explicit ZPMarkerPicture(const wxBitmap& bitmap) : bitmap(bitmap) {}
    wxBitmap bitmap;
};

// The resource bitmap name of a shape ("marker-circle" ...); null for shape 5 and any shape
// above 8 (no picture).
const char* fnGetMarkerResourceName(std::uint32_t shape);

// The drawing (black foreground on white background) in the marker's colours, on a 16-by-16
// canvas with the drawing at (0, 2); uncovered pixels take the image's mask.
wxImage fnRecolourMarkerImage(const wxImage& drawing, const SZPMarker& marker);

// The marker's bitmap from the loaded XRC resources (empty for a shape without picture or a
// missing resource), stored as the marker's cached picture and returned.
wxBitmap fnCreateMarkerBitmap(SZPMarker& marker);

// The cached bitmap of a marker; empty when none was made.
wxBitmap fnGetMarkerBitmap(const SZPMarker& marker);
