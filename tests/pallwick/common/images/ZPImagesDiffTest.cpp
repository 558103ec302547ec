// The image comparison engine against ImageMagick's compare and python3 models of its rules.
#include "pallwick/common/images/ZPImagesDiff.h"
#include "tests/pallwick/common/images/ImageFixtures.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <cmath>
#include <cstdio>
#include <regex>

using namespace vindle_test;
using Diff = ZPImagesDiff;

namespace
{
// Takes the number apart from its lowest byte, which is the order of ZubColour's fields: blue,
// green, red, alpha. "ff102030" gives blue 0x30, green 0x20, red 0x10 and alpha 0xff.
ZubColour colour_of(const std::string& hex)
{
    const unsigned long v = std::stoul(hex, nullptr, 16);
    return ZubColour{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// A picture filled with one colour.
ZPPicture plain(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::string rgb;
    for (int i = 0; i < width * height; ++i)
        rgb += {char(r), char(g), char(b)};
    return make_picture(width, height, rgb);
}

// Returns the pixel as three bytes, red first. In a picture 50 wide, point (45, 25) is pixel 25 *
// 50 + 45 = 1295 and starts at byte 3885. The point must lie inside the picture, since the offset
// is not checked here.
std::string pixel(const ZPPicture& p, int x, int y)
{
    return picture_rgb(p).substr(3 * (std::size_t(y) * p.width() + x), 3);
}

// Builds a pixel in the byte order of picture_rgb, red first. A ZubColour lists blue first, so
// ZubColour{10, 20, 30, 255} corresponds to rgb3(30, 20, 10).
std::string rgb3(int r, int g, int b)
{
    return {char(r), char(g), char(b)};
}

// Runs a comparison that is expected to succeed, which compare_images reports as 0.
Diff::SDiffResult compare(const ZPPicture& a, const ZPPicture& b, const Diff::SDiffOptions& options,
                          const Diff::SDiffParameters& parameters = {})
{
    Diff::SDiffResult result;
    EXPECT_EQ(0, Diff::compare_images(a, b, options, parameters, result));
    return result;
}

// What ImageMagick's compare prints on its standard error.
std::string magick_compare(const std::string& metric, const std::string& a, const std::string& b)
{
    // "null:" discards the difference picture; the redirection puts the printed metric into the
    // output that run_command returns.
    return run_command("/usr/bin/compare -metric " + metric + " " + a + " " + b + " null: 2>&1");
}
} // namespace

// Uses ImageMagick as an independent reference for PSNR, mean squared error and the number of
// differing pixels.
TEST(ZPImagesDiffTest, PsnrMseAndCountsAgreeWithImageMagick)
{
    TempDir dir;
    std::istringstream pairs(run("/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/data/images/diff_model.py peers "
                                 + dir.path));
    Diff::SDiffOptions options;
    // With both thresholds at 0 any difference makes a pixel different, which is what the AE
    // metric counts without a fuzz setting.
    options.exactness_threshold = 0;
    options.difference_threshold = 0;
    options.compute_psnr = true;
    int count = 0;
    // The script prints the paths of the pictures two by two.
    for (std::string a, b; pairs >> a >> b; ++count) {
        SCOPED_TRACE(a);
        ZubDescStr message;
        const ZPPicture pa = ZPPictureCodecs::load_file(ZubDescStr(wxString::FromUTF8(a)), message);
        const ZPPicture pb = ZPPictureCodecs::load_file(ZubDescStr(wxString::FromUTF8(b)), message);
        ASSERT_TRUE(pa.is_ok() && pb.is_ok());
        const Diff::SDiffResult r = compare(pa, pb, options);
        const std::string psnr = magick_compare("PSNR", a, b);
        // A pair without differences has a mean squared error of 0, for which PSNR is infinite and
        // cannot be compared as a number.
        if (std::isinf(r.psnr)) {
            EXPECT_EQ("inf", psnr);
            EXPECT_EQ(0, r.mse);
        }
        else {
            // ImageMagick prints six significant digits: four decimals here.
            char printed[32];
            std::snprintf(printed, sizeof printed, "%.6g", r.psnr);
            // Keeps the text up to the first blank, in case more follows the number.
            EXPECT_EQ(std::string(printed), psnr.substr(0, psnr.find_first_of(" \n")));
            // Below 100 there are two digits before the point, so six significant digits leave the
            // four decimals mentioned above.
            EXPECT_LT(r.psnr, 100);
        }
        std::smatch m;
        const std::string mse = magick_compare("MSE", a, b);
        ASSERT_TRUE(std::regex_search(mse, m, std::regex("\\(([0-9.e+-]+)\\)"))) << mse;
        // The bracketed value is the MSE of channels scaled to 0..1, to six significant digits.
        char ours[32];
        // 65025 is 255 squared: an error of 650.25 on the 0..255 scale is 0.01 on the 0..1 scale.
        std::snprintf(ours, sizeof ours, "%.6g", r.mse / 65025);
        EXPECT_EQ(m[1].str(), std::string(ours));
        const std::int64_t ae = std::stoll(magick_compare("AE", a, b));
        EXPECT_EQ(ae, r.different_pixels);
        // With zero thresholds there is no band of similar pixels, so whatever is not different
        // must be exact.
        EXPECT_EQ(std::int64_t(pa.width()) * pa.height() - ae, r.exact_pixels);
    }
    // Guards against a script that printed nothing, in which case the loop would have checked
    // nothing.
    EXPECT_EQ(6, count);
}

// A picture against itself: each pixel is exact and painted white by the default options, and PSNR
// is positive infinity.
TEST(ZPImagesDiffTest, IdenticalPicturesWithTheDefaults)
{
    const ZPPicture a = load_fixture("rgb.png");
    Diff::SDiffOptions options;
    options.compute_psnr = true;
    const Diff::SDiffResult r = compare(a, a, options);
    EXPECT_EQ(std::string(std::size_t(a.width()) * a.height() * 3, '\xff'), picture_rgb(r.image));
    EXPECT_EQ(std::int64_t(a.width()) * a.height(), r.exact_pixels);
    EXPECT_EQ(0, r.different_pixels);
    EXPECT_EQ(0, r.get_similar_pixels_count());
    EXPECT_TRUE(r.are_images_identical());
    EXPECT_EQ(0, r.mse);
    EXPECT_TRUE(std::isinf(r.psnr) && r.psnr > 0);
}

// Checks the path from a pixel's difference D to a level and from there to a colour. D is the sum
// of the three absolute channel differences, so a per-channel threshold counts three times. The
// factor is 255 / 60 = 4.25 in 16-bit fixed point: d = 7 gives D = 21 and 89.25, cut to level 89;
// d = 1 gives D = 3 and 12.75, cut to 12.
TEST(ZPImagesDiffTest, RampLevelsAndCounts)
{
    // Default thresholds: lo 0, hi 60, factor 278528; intermediate colour unset.
    struct Row
    {
        int d; // per channel, so D = 3 d
        int level;
        // A pixel can be neither: with d = 20, D is 60 and the level already 255, but a pixel is
        // different only above 60.
        bool exact, different;
    };
    const Row rows[] = {{7, 89, false, false}, {20, 255, false, false}, {0, 0, true, false}, {1, 12, false, false}};
    Diff::SDiffOptions options;
    // Two colours unequal in each channel, so swapped channels or swapped roles would change the
    // result.
    options.exact_colour = ZubColour{10, 20, 30, 255};
    options.diff_colour = ZubColour{200, 150, 100, 255};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.d);
        // Green goes down while red and blue go up, so signed differences would partly cancel and
        // give d instead of 3 d.
        const Diff::SDiffResult r = compare(plain(1, 1, 100, 100, 100), plain(1, 1, 100 + row.d, 100 - row.d, 100 + row.d), options);
        // The end levels must give the two colours themselves; levels between are a blend of them.
        const ZubColour want = row.level == 0     ? options.exact_colour
                               : row.level == 255 ? options.diff_colour
                               : ZubColour::blend(options.exact_colour, options.diff_colour, row.level);
        EXPECT_EQ(rgb3(want.red, want.green, want.blue), pixel(r.image, 0, 0));
        EXPECT_EQ(row.exact, r.exact_pixels == 1);
        EXPECT_EQ(row.different, r.different_pixels == 1);
    }
    // D = 61: level 255, and different.
    Diff::SDiffResult r = compare(plain(1, 1, 100, 100, 100), plain(1, 1, 121, 120, 120), options);
    // The channel differences are 21, 20 and 20, one more in total than the limit of 60.
    EXPECT_EQ(rgb3(100, 150, 200), pixel(r.image, 0, 0));
    EXPECT_EQ(1, r.different_pixels);
    // Both thresholds equal: the factor is 0, so only levels 0 and 255.
    options.exactness_threshold = options.difference_threshold = 5;
    // Only red differs, so D equals d. The limit is 3 * 5 = 15: 0, 5 and 6 are painted as exact,
    // and 30 as different.
    for (int d : {0, 5, 6, 30}) {
        r = compare(plain(1, 1, 100, 100, 100), plain(1, 1, 100 + d, 100, 100), options);
        const std::string want = d <= 15 ? rgb3(30, 20, 10) : rgb3(100, 150, 200);
        EXPECT_EQ(want, pixel(r.image, 0, 0)) << d;
    }
    // An opaque intermediate colour paints levels 1 to 254.
    options = Diff::SDiffOptions();
    options.intermediate_colour = ZubColour{1, 2, 3, 255};
    r = compare(plain(1, 1, 100, 100, 100), plain(1, 1, 107, 93, 107), options);
    // D is 21 again, so the level is 89, but the pixel gets the intermediate colour as it stands,
    // without blending.
    EXPECT_EQ(rgb3(3, 2, 1), pixel(r.image, 0, 0));
}

// The script writes raw RGB pictures and the results its model expects, and prints one line of
// settings per pair. Each pair is compared three ways: summed difference, channel by channel, and
// the mask-similarities style.
TEST(ZPImagesDiffTest, DifferenceImagesMatchThePythonModel)
{
    TempDir dir;
    std::istringstream cases(run("/usr/bin/python3 " VINDLE_SOURCE_DIR "/tests/data/images/diff_model.py styles "
                                 + dir.path));
    int count = 0;
    // The first word of a line is also the base name of that pair's files; the remaining fields
    // are read inside the loop.
    for (std::string i, ex, dt, exact, diff, inter, blank; cases >> i;) {
        int w = 0, h = 0;
        cases >> w >> h >> ex >> dt >> exact >> diff >> inter >> blank;
        SCOPED_TRACE(testing::Message() << "pair " << i << " " << w << "x" << h);
        const std::string base = dir.path + "/" + i;
        const ZPPicture a = make_picture(w, h, read_file(base + ".a"));
        const ZPPicture b = make_picture(w, h, read_file(base + ".b"));
        Diff::SDiffOptions options;
        options.exactness_threshold = std::stoi(ex);
        options.difference_threshold = std::stoi(dt);
        options.exact_colour = colour_of(exact);
        options.diff_colour = colour_of(diff);
        options.intermediate_colour = colour_of(inter);
        options.blanking_colour = colour_of(blank);
        options.compute_psnr = true;
        Diff::SDiffParameters parameters;
        // Compared inside EXPECT_TRUE, so a failure does not print whole pictures as bytes.
        EXPECT_TRUE(read_file(base + ".add") == picture_rgb(compare(a, b, options, parameters).image));
        options.chanel_per_chanel = true;
        const Diff::SDiffResult cpc = compare(a, b, options, parameters);
        EXPECT_TRUE(read_file(base + ".cpc") == picture_rgb(cpc.image));
        // Switched off again, so that the overlay result depends on the style alone.
        options.chanel_per_chanel = false;
        parameters.style = Diff::diff_style_mask_similarities;
        const Diff::SDiffResult overlay = compare(a, b, options, parameters);
        EXPECT_TRUE(read_file(base + ".overlay") == picture_rgb(overlay.image));
        // The counters compare the summed difference whatever the style.
        EXPECT_EQ(cpc.exact_pixels, overlay.exact_pixels);
        EXPECT_EQ(cpc.different_pixels, overlay.different_pixels);
        // The remaining style numbers paint a black canvas, yet the counts and PSNR must still be
        // computed.
        for (int style : {0, 1, 3, 5}) {
            parameters.style = style;
            const Diff::SDiffResult other = compare(a, b, options, parameters);
            EXPECT_EQ(std::string(std::size_t(w) * h * 3, '\0'), picture_rgb(other.image)) << style;
            EXPECT_EQ(cpc.exact_pixels, other.exact_pixels);
            EXPECT_EQ(cpc.psnr, other.psnr);
        }
        ++count;
    }
    EXPECT_EQ(6, count);
}

// Checks where both pictures land on the common canvas, how large it becomes and what fills the
// places that a picture does not cover.
TEST(ZPImagesDiffTest, CanvasPlacement)
{
    Diff::SDiffOptions options;
    options.blanking_colour = ZubColour{7, 8, 9, 0}; // used as opaque
    const std::string blank = rgb3(9, 8, 7);
    options.difference_threshold = 0;
    // Neither picture contains the other: one is taller, one wider. The canvas takes the larger
    // extent each way, 50 x 30 without an offset.
    const ZPPicture ref = plain(40, 30, 100, 0, 0), cmp = plain(50, 20, 0, 100, 0);
    struct Row
    {
        int ox, oy;
        int canvas_w, canvas_h;
        // Probes: a canvas point and whether the reference, the compared picture cover it.
        int x, y;
        bool ref_covers, cmp_covers;
    };
    // For (5, -3) the reference spans columns 5 to 44, so the canvas stays 50 wide, and 30 - 3 =
    // 27 rows remain. The probes (4, 10) and (5, 26) sit just outside its left edge and on its
    // last row. An offset of -45 pushes a picture 40 wide completely off the canvas.
    const Row rows[] = {
        {0, 0, 50, 30, 45, 25, false, false}, // neither: blanking on both sides, exact
        {0, 0, 50, 30, 10, 25, true, false},
        {0, 0, 50, 30, 45, 5, false, true},
        {0, 0, 50, 30, 10, 5, true, true},
        // (5, -3): the reference loses 3 rows, then stands at (5, 0), 27 rows high.
        {5, -3, 50, 27, 4, 10, false, true},
        {5, -3, 50, 27, 5, 26, true, false},
        {-45, 0, 50, 30, 0, 25, false, false}, // collapsed to one blanking pixel
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ox << "," << row.oy << " at " << row.x << "," << row.y);
        Diff::SDiffParameters parameters;
        parameters.offset_x = row.ox;
        parameters.offset_y = row.oy;
        // This style is used because its colour reveals what each side contributed at the probed
        // point.
        parameters.style = Diff::diff_style_mask_similarities;
        const Diff::SDiffResult r = compare(ref, cmp, options, parameters);
        // Fatal on purpose: with a wrong size, the probe below would read another pixel or go
        // beyond the data.
        ASSERT_EQ(row.canvas_w, r.image.width());
        ASSERT_EQ(row.canvas_h, r.image.height());
        // Style 4 paints the mean of both sides where they differ, blanking where they agree.
        const std::string a = row.ref_covers ? rgb3(100, 0, 0) : blank;
        const std::string b = row.cmp_covers ? rgb3(0, 100, 0) : blank;
        // Covered by both: (100, 0, 0) and (0, 100, 0) give (50, 50, 0). Covered by the reference
        // alone: (100, 0, 0) and the blanking (9, 8, 7) give (54, 4, 3), halves being dropped.
        const std::string want = a == b ? blank
                                        : rgb3((std::uint8_t(a[0]) + std::uint8_t(b[0])) >> 1,
                                               (std::uint8_t(a[1]) + std::uint8_t(b[1])) >> 1,
                                               (std::uint8_t(a[2]) + std::uint8_t(b[2])) >> 1);
        EXPECT_EQ(want, pixel(r.image, row.x, row.y));
    }
    // Without offsets the uncovered corner (10 x 10) counts as exact; the rest differs.
    const Diff::SDiffResult r = compare(ref, cmp, options);
    // The corner is columns 40 to 49 of rows 20 to 29, which neither picture reaches.
    EXPECT_EQ(100, r.exact_pixels);
    EXPECT_EQ(50 * 30 - 100, r.different_pixels);
    // Collapsed reference: blanking everywhere, so only the compared picture's area differs.
    Diff::SDiffParameters collapsed;
    collapsed.offset_x = -45;
    const Diff::SDiffResult c = compare(ref, cmp, options, collapsed);
    // The compared picture fills rows 0 to 19; the ten rows below are blanking on both sides and
    // therefore exact.
    EXPECT_EQ(50 * 20, c.different_pixels);
    EXPECT_EQ(50 * 10, c.exact_pixels);
}

// Builds the flattened picture by hand and requires that comparing the transparent original with
// it finds no difference.
TEST(ZPImagesDiffTest, TransparencyFlattensOnTheBlankingColour)
{
    // A transparent PNG and a GIF with a transparent index: their transparent pixels compare
    // as the blanking colour.
    Diff::SDiffOptions options;
    options.difference_threshold = 0;
    // Fields are blue, green, red, so the background is red 0x10, green 0x20, blue 0x30, the
    // values used for `bg` below.
    options.blanking_colour = ZubColour{0x30, 0x20, 0x10, 255};
    for (const char* name : {"rgba.png", "transparent.gif"}) {
        SCOPED_TRACE(name);
        const ZPPicture p = load_fixture(name);
        // The file beside the fixture holds one alpha byte per pixel, and its length sets the
        // number of pixels built.
        const std::string alpha = read_file(image_fixture_path(name) + ".a");
        const std::string rgb = picture_rgb(p);
        std::string flat;
        for (std::size_t i = 0; i < alpha.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                const unsigned a = std::uint8_t(alpha[i]);
                const unsigned bg = c == 0 ? 0x10 : c == 1 ? 0x20 : 0x30;
                // Weighted mean in integers, rounded down. Red 200 with alpha 128 over 16 gives
                // (200 * 128 + 16 * 127) / 255 = 108. Alpha 0 leaves the background and alpha 255
                // the pixel itself.
                flat += char((std::uint8_t(rgb[3 * i + c]) * a + bg * (255 - a)) / 255);
            }
        const ZPPicture expected = make_picture(p.width(), p.height(), flat);
        const Diff::SDiffResult r = compare(p, expected, options);
        EXPECT_TRUE(r.are_images_identical());
        EXPECT_TRUE(picture_rgb(Diff::flatten_on_colour(p, options.blanking_colour)) == flat);
    }
    // An opaque picture flattens to itself.
    const ZPPicture opaque = load_fixture("rgb.png");
    EXPECT_TRUE(Diff::flatten_on_colour(opaque, ZubColour{}).shares_buffer_with(opaque));
}

// First passes an invalid picture on either side, then tries the combinations of mask colours, and
// last positions partly or wholly outside the target.
TEST(ZPImagesDiffTest, OverlayChecksItsPicturesAndFollowsTheMasks)
{
    // Static, because the handler must be a plain function pointer and its lambda can therefore
    // capture nothing.
    static std::vector<std::string> asserts;
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString& cond, const wxString& msg)
        { asserts.push_back(std::string(cond.utf8_str()) + ": " + std::string(msg.utf8_str())); });
    ZPPicture none;
    const ZPPicture red = plain(2, 2, 255, 0, 0);
    Diff::overlay_image_on(none, red, 0, 0);
    ZPPicture target = plain(2, 2, 1, 2, 3);
    Diff::overlay_image_on(target, ZPPicture(), 0, 0);
    // Put back before the results are examined, so later assertions are handled as usual.
    wxSetAssertHandler(previous);
    EXPECT_EQ((std::vector<std::string>{"target.Ok(): invalid image", "image.Ok(): invalid image"}), asserts);
    EXPECT_FALSE(none.is_ok());
    EXPECT_EQ(picture_rgb(plain(2, 2, 1, 2, 3)), picture_rgb(target));

    // A 2 x 1 image: a red pixel and one of its mask colour (green).
    auto masked = [](std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        wxImage image(2, 1, false);
        image.SetRGB(0, 0, 255, 0, 0);
        image.SetRGB(1, 0, 0, 255, 0);
        // Black as argument means "no mask", which works because black is not used as a mask
        // colour in this test.
        if (r || g || b)
            image.SetMaskColour(r, g, b);
        return fnPictureFromWxImage(image);
    };
    auto target_with_mask = [](bool mask)
    {
        // Cleared to black, so a pixel that the overlay skips is still black afterwards.
        wxImage image(2, 1, true);
        if (mask)
            image.SetMaskColour(0, 255, 0);
        return fnPictureFromWxImage(image);
    };
    struct Row
    {
        bool image_mask, target_mask;
        std::uint8_t target_mask_blue; // a different target mask colour when set
        std::string want;
    };
    const std::string black = rgb3(0, 0, 0), r = rgb3(255, 0, 0), g = rgb3(0, 255, 0);
    const Row rows[] = {{false, false, 0, r + g},
                        {false, true, 0, r + g},
                        {true, true, 0, r + g},     // the same mask colour: rows copied
                        {true, false, 0, r + black}, // mask pixels skipped
                        {true, true, 1, black + black}}; // different masks: nothing drawn
    for (const Row& row : rows) {
        ZPPicture t = target_with_mask(row.target_mask);
        // Changes the target's mask to (0, 255, 1), one step of blue away from the image's, so
        // that the two colours no longer match.
        if (row.target_mask_blue) {
            wxImage image = fnPictureToWxImage(t);
            image.SetMaskColour(0, 255, row.target_mask_blue);
            t = fnPictureFromWxImage(image);
        }
        // Shares the pixels with `t` until the overlay writes; that write must give `t` its own
        // copy.
        const ZPPicture shared = t;
        Diff::overlay_image_on(t, row.image_mask ? masked(0, 255, 0) : masked(0, 0, 0), 0, 0);
        EXPECT_EQ(row.want, picture_rgb(t)) << row.image_mask << row.target_mask << int(row.target_mask_blue);
        // A picture that shared the target's buffer is left as it was.
        EXPECT_EQ(black + black, picture_rgb(shared));
    }
    // Clipping: negative positions drop the first columns; beyond the edges nothing.
    ZPPicture t = plain(2, 1, 0, 0, 0);
    // At -1 the red pixel falls off the left edge and the green one lands in column 0; column 1
    // has no source pixel and stays black.
    Diff::overlay_image_on(t, masked(0, 0, 0), -1, 0);
    EXPECT_EQ(g + black, picture_rgb(t));
    // Position 2 is the first column past the right edge of a target 2 wide.
    Diff::overlay_image_on(t, masked(0, 0, 0), 2, 0);
    EXPECT_EQ(g + black, picture_rgb(t));
}

// Counts the scalings and flattenings through the test seams to show that prepared sides are kept
// in the caller's slots and reused while their target size stays the same.
TEST(ZPImagesDiffTest, ScalingAndReuseOfThePreparedSides)
{
    const std::string rgb = picture_rgb(load_fixture("rgb.png"));
    // Takes the first 37 * 23 pixels of the fixture as a new picture. The rows no longer line up
    // with the original, which does not matter: the test just needs varied content, and enough of
    // it.
    const ZPPicture source = make_picture(37, 23, rgb);
    Diff::STestSeams seams;
    // The seams are global and point to a local object, so they are reset at the end of the test.
    Diff::set_test_seams(&seams);
    ZPPicture slots[2];
    Diff::SDiffResult result;
    result.side_images[0] = &slots[0];
    result.side_images[1] = &slots[1];
    Diff::SDiffParameters parameters;
    // Width is given in pixels and height as a factor: 23 * 0.5 = 11.5 is cut to 11.
    parameters.scale[1].width.pixels = 74;
    parameters.scale[1].height.factor = 0.5;
    const Diff::SDiffOptions options;
    ASSERT_EQ(0, Diff::compare_images(source, source, options, parameters, result));
    EXPECT_TRUE(slots[0].shares_buffer_with(source)); // unscaled and opaque: the source itself
    EXPECT_EQ(74, slots[1].width());
    EXPECT_EQ(11, slots[1].height());
    EXPECT_TRUE(picture_rgb(slots[1]) == picture_rgb(source.scaled(74, 11)));
    // One scaling, for the second side alone, while both sides went through flattening.
    EXPECT_EQ(1, seams.scalings);
    EXPECT_EQ(2, seams.flattenings);
    // Unchanged target sizes: nothing prepared again; a new offset only moves the sides.
    parameters.offset_x = 3;
    ASSERT_EQ(0, Diff::compare_images(source, source, options, parameters, result));
    EXPECT_EQ(1, seams.scalings);
    EXPECT_EQ(2, seams.flattenings);
    // The shifted reference ends at 3 + 37 = 40, so the 74 columns of the other side still decide
    // the width.
    EXPECT_EQ(74, result.image.width());
    // 120 pixels wide, half as high: 300 x 201 gives 120 x 100.
    Diff::SDiffParameters sized;
    sized.scale[0].width.pixels = 120;
    sized.scale[0].height.factor = 0.5;
    Diff::SDiffResult other;
    // The slot still holds the 37 x 23 picture of the earlier runs. That size does not fit the new
    // target, so it must be replaced.
    other.side_images[0] = &slots[0];
    ASSERT_EQ(0, Diff::compare_images(plain(300, 201, 1, 2, 3), plain(1, 1, 1, 2, 3), options, sized, other));
    EXPECT_EQ(120, slots[0].width());
    EXPECT_EQ(100, slots[0].height());
    Diff::set_test_seams(nullptr);
}

// The side named by by_width leads and the other is derived from it, with the ratio being width /
// height.
TEST(ZPImagesDiffTest, KeepAspectRatio)
{
    struct Row
    {
        Diff::SSideScale in;
        double ratio;
        bool by_width;
        Diff::SSideScale want;
    };
    // A leading size in pixels is converted with the ratio: 300 / 1.5 = 200 and 100 * 1.5 = 150.
    // With -1 pixels the factor applies, and it is copied unchanged, since equal factors on both
    // sides already keep the proportions.
    const Row rows[] = {
        {{{300, 1.0}, {-1, 1.0}}, 1.5, true, {{300, 1.0}, {200, 1.0}}},
        {{{-1, 0.25}, {-1, 1.0}}, 1.5, true, {{-1, 0.25}, {-1, 0.25}}},
        {{{-1, 1.0}, {100, 1.0}}, 1.5, false, {{150, 1.0}, {100, 1.0}}},
        {{{-1, 1.0}, {101, 1.0}}, 1.5, false, {{151, 1.0}, {101, 1.0}}}, // 151.5 truncated
        {{{-1, 1.0}, {-1, 2.0}}, 3.0, false, {{-1, 2.0}, {-1, 2.0}}},
    };
    for (const Row& row : rows) {
        // A copy, because the function changes its argument in place.
        Diff::SSideScale s = row.in;
        Diff::keep_aspect_ratio(s, row.ratio, row.by_width);
        EXPECT_EQ(row.want.width.pixels, s.width.pixels);
        EXPECT_EQ(row.want.width.factor, s.width.factor);
        EXPECT_EQ(row.want.height.pixels, s.height.pixels);
        EXPECT_EQ(row.want.height.factor, s.height.factor);
    }
}

// Names and labels are separate sets: names are matched exactly and exist for styles 2 and 4,
// while labels cover 0 to 4.
TEST(ZPImagesDiffTest, StyleNamesAndLabels)
{
    auto text = [](const char* t) { return ZubDescStr(wxString::FromUTF8(t)); };
    auto utf8 = [](const ZubDescStr& t) { return std::string(t.to_wx().utf8_str()); };
    // No style has this number, so it shows whether the function wrote a result.
    int style = -7;
    EXPECT_TRUE(fnImagesDiffStyle_from_name(text("blank-similar"), style));
    EXPECT_EQ(4, style);
    EXPECT_TRUE(fnImagesDiffStyle_from_name(text("difference"), style));
    EXPECT_EQ(2, style);
    // An empty name is accepted and means style 0; it is not treated as unknown.
    EXPECT_TRUE(fnImagesDiffStyle_from_name(text(""), style));
    EXPECT_EQ(0, style);
    style = -7;
    // Matching is case-sensitive, and a failed lookup leaves the caller's value alone.
    EXPECT_FALSE(fnImagesDiffStyle_from_name(text("Difference"), style));
    EXPECT_EQ(-7, style);
    // Styles without a name give an empty text, so 1, 3 and 5 do not survive a round trip: reading
    // the empty name back gives 0.
    const char* names[] = {"", "", "difference", "", "blank-similar", ""};
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(names[i], utf8(fnImagesDiffStyle_to_name(i))) << i;
    const char* labels[] = {"unknown", "reference", "Difference", "diff borders", "Mask similarities"};
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(labels[i], utf8(fnImagesDiffStyle_label(i))) << i;
}

// Makes the canvas allocation fail through a seam and checks that the caller's earlier statistics
// are not overwritten halfway.
TEST(ZPImagesDiffTest, CanvasThatCannotBeAllocatedKeepsTheStatistics)
{
    Diff::STestSeams seams;
    seams.fail_canvas = true;
    Diff::set_test_seams(&seams);
    Diff::SDiffResult result;
    // Values this pair would not produce: each channel differs by 1, so a finished comparison
    // would give a mean squared error of 1 and no exact pixels.
    result.psnr = 1.5;
    result.mse = 2.5;
    result.exact_pixels = 3;
    result.different_pixels = 4;
    Diff::SDiffOptions options;
    options.compute_psnr = true;
    EXPECT_EQ(1024, Diff::compare_images(plain(3, 3, 1, 1, 1), plain(3, 3, 2, 2, 2), options, {}, result));
    Diff::set_test_seams(nullptr);
    EXPECT_EQ(1.5, result.psnr);
    EXPECT_EQ(2.5, result.mse);
    EXPECT_EQ(3, result.exact_pixels);
    EXPECT_EQ(4, result.different_pixels);
}
