// Marker bitmaps: the recolouring of the drawing, its placement on the canvas, the pictures
// of the resources and the cached, shared bitmap. Runs under xvfb-run.
#include "pallwick/vindle/gui/config/ZPMarkerBitmap.h"

#include <gtest/gtest.h>
#include <wx/xrc/xmlres.h>

namespace
{
// Loads the PNG handler and the marker resources once.
void load_resources()
{
    static const bool loaded = []
    {
        wxInitAllImageHandlers();
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load("pallwick/vindle/resources/markers/markers.xrc");
    }();
    ASSERT_TRUE(loaded);
}

// A 4-by-3 drawing: black in the left half, white in the right.
wxImage half_drawing()
{
    wxImage image(4, 3);
    image.SetRGB(wxRect(0, 0, 2, 3), 0, 0, 0);
    image.SetRGB(wxRect(2, 0, 2, 3), 255, 255, 255);
    return image;
}

std::string rgb(const wxImage& image, int x, int y)
{
    return std::to_string(image.GetRed(x, y)) + "," + std::to_string(image.GetGreen(x, y)) + "," +
           std::to_string(image.GetBlue(x, y));
}
} // namespace

TEST(ZPMarkerBitmap, RecolouringAndPlacement)
{
    struct Case
    {
        ZubColour bg, fg;
        const char *drawn, *background;
    } cases[] = {
        {ZPRgb(0x00, 0xFF, 0xFF), ZPRgb(0, 0, 0), "0,0,0", "0,255,255"},
        {ZPRgb(0xE6, 0, 0), ZPRgb(1, 2, 3), "1,2,3", "230,0,0"},
        // Black background, white drawing: not an all-black square.
        {ZPRgb(0, 0, 0), ZPRgb(0xFF, 0xFF, 0xFF), "255,255,255", "0,0,0"},
        {ZPRgb(0, 0, 0), ZPRgb(1, 0, 7), "1,0,7", "0,0,0"},
        // A white foreground on another background becomes that background (as drawn).
        {ZPRgb(9, 9, 9), ZPRgb(255, 255, 255), "9,9,9", "9,9,9"},
    };
    for (const auto& c : cases)
    {
        const SZPMarker marker{0, c.bg, c.fg, nullptr};
        const wxImage image = fnRecolourMarkerImage(half_drawing(), marker);
        ASSERT_EQ(16, image.GetWidth());
        ASSERT_EQ(16, image.GetHeight());
        EXPECT_EQ(c.drawn, rgb(image, 0, 2)) << c.drawn;
        EXPECT_EQ(c.drawn, rgb(image, 1, 4)) << c.drawn;
        EXPECT_EQ(c.background, rgb(image, 3, 2)) << c.background;
        // Uncovered pixels are masked out.
        ASSERT_TRUE(image.HasMask() || image.HasAlpha());
        if (image.HasMask())
        {
            EXPECT_TRUE(image.IsTransparent(0, 0));
            EXPECT_TRUE(image.IsTransparent(5, 2));
            EXPECT_FALSE(image.IsTransparent(0, 2));
        }
    }
}

TEST(ZPMarkerBitmap, ResourcesAndCache)
{
    load_resources();
    for (std::uint32_t shape : {5u, 9u, 200u})
    {
        SZPMarker marker{shape, ZPRgb(1, 1, 1), ZPRgb(2, 2, 2), nullptr};
        EXPECT_FALSE(fnCreateMarkerBitmap(marker).IsOk()) << shape;
        EXPECT_NE(nullptr, marker.picture);
    }
    for (std::uint32_t shape : {0u, 1u, 2u, 3u, 4u, 6u, 7u, 8u})
    {
        SZPMarker marker{shape, ZPRgb(0, 0, 0), ZPRgb(255, 255, 255), nullptr};
        const wxBitmap bitmap = fnCreateMarkerBitmap(marker);
        ASSERT_TRUE(bitmap.IsOk()) << shape;
        EXPECT_EQ(16, bitmap.GetWidth());
        EXPECT_EQ(16, bitmap.GetHeight());
        // The drawing holds white pixels on black, and no other colour.
        const wxImage image = bitmap.ConvertToImage();
        int white = 0, black = 0;
        for (int y = 2; y < 14; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const std::string pixel = rgb(image, x, y);
                white += pixel == "255,255,255";
                black += pixel == "0,0,0";
            }
        EXPECT_GT(white, 0) << shape;
        EXPECT_GT(black, 0) << shape;
        EXPECT_EQ(16 * 12, white + black) << shape;

        const SZPMarker copy = marker;
        EXPECT_EQ(marker.picture.get(), copy.picture.get());
        EXPECT_TRUE(fnGetMarkerBitmap(copy).IsSameAs(bitmap));
    }
    EXPECT_FALSE(fnGetMarkerBitmap(SZPMarker()).IsOk());
}
