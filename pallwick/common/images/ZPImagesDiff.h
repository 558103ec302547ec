// ZPImagesDiff: the image comparison engine. Scales both pictures, flattens their
// transparency, places them on one canvas, paints a difference image and computes PSNR,
// MSE and the exact and different pixel counts.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubColour.h"
#include "pallwick/common/images/ZPPicture.h"

#include <cstdint>

// Static operations only; nothing runs on a thread of its own, and calls on different
// pictures may run on different threads at once.
class ZPImagesDiff
{
public:
    // Difference settings of one comparison; the defaults are the image options'.
    struct SDiffOptions
    {
        // A pixel whose summed channel difference is at most 3 x this counts as exact.
        std::int32_t exactness_threshold = 0;
        // A pixel whose summed channel difference exceeds 3 x this counts as different; in
        // between, intermediate.
        std::int32_t difference_threshold = 20;
        // The difference image shows per-channel levels instead of the colour ramp; the
        // counts still compare the summed difference with three times each threshold.
        bool chanel_per_chanel = false;
        // Colours of the difference image: ramp levels 0 and 255, and (when opaque) levels 1
        // to 254 instead of the gradient.
        ZubColour exact_colour{255, 255, 255, 255};
        ZubColour diff_colour{0, 0, 0, 255};
        ZubColour intermediate_colour{0, 0, 0, 0};
        // Background of transparent and uncovered areas (used at alpha 255 whatever its
        // own), and the mask colour of the mask-similarities style.
        ZubColour blanking_colour{255, 255, 255, 255};
        bool compute_psnr = false;
        bool simple_diff_counters = true;

        bool operator==(const SDiffOptions& other) const = default;
    };

    // The kind of difference image; only 2 and 4 paint one.
    enum EDiffStyle
    {
        diff_style_unknown = 0,
        diff_style_reference = 1,
        diff_style_difference = 2,
        diff_style_borders = 3,
        diff_style_mask_similarities = 4
    };

    // One dimension of a side's target size: `pixels` when 0 or more, else the source size
    // x `factor`, truncated toward zero. (-1, 1.0) leaves the dimension unscaled.
    struct SScaleSpec
    {
        int pixels = -1;
        double factor = 1.0;
    };

    struct SSideScale
    {
        SScaleSpec width;
        SScaleSpec height;
    };

    struct SDiffParameters
    {
        int style = diff_style_difference;
        // Side 0 is the reference picture, side 1 the compared one.
        SSideScale scale[2];
        // The reference's position relative to the compared picture, in pixels of the
        // scaled pictures.
        int offset_x = 0;
        int offset_y = 0;
    };

    struct SDiffResult
    {
        // The difference image, canvas-sized.
        ZPPicture image;
        // Kept from the previous call when not computed.
        double psnr = 0;
        double mse = 0;
        std::int64_t exact_pixels = 0;
        std::int64_t different_pixels = 0;
        // Caller-owned slots, either may be null: each receives its side's prepared (scaled
        // and flattened) picture and is reused as it is while it has the target size, so a
        // caller whose source changed empties its slot first.
        ZPPicture* side_images[2] = {nullptr, nullptr};

        // Canvas pixels neither exact nor different; 0 without a valid image.
        std::int64_t get_similar_pixels_count() const;
        // No different pixel and every canvas pixel exact (false without a valid image).
        bool are_images_identical() const;
    };

    // Compares `reference` with `compared` into `result`. Returns 0, or 1024 when the canvas
    // cannot be created (the statistics then keep their values). Source pictures are never
    // written into.
    static int compare_images(const ZPPicture& reference, const ZPPicture& compared,
                              const SDiffOptions& options, const SDiffParameters& parameters,
                              SDiffResult& result);

    // Derives the other dimension of `scale` from the given one (the width when `by_width`)
    // for a source whose width / height is `ratio`: from pixels, truncated; from a factor
    // (pixels -1), the same factor.
    static void keep_aspect_ratio(SSideScale& scale, double ratio, bool by_width);

    // The picture over an opaque background of `colour`'s red, green and blue: a new picture
    // when it has an alpha plane or a mask, else the picture itself (shared buffer).
    static ZPPicture flatten_on_colour(const ZPPicture& picture, ZubColour colour);

    // Draws `image` onto `target` with its top-left at (x, y), clipped to the target: alpha
    // blended, or by mask colours (see the .cpp). An invalid target or image reports to the
    // toolkit's assertion handler ("target.Ok()" or "image.Ok()", "invalid image") and draws
    // nothing. `target` gets a buffer of its own before it is written.
    static void overlay_image_on(ZPPicture& target, const ZPPicture& image, int x, int y);

    // For tests: counts of the preparations done, and a canvas allocation that fails.
    struct STestSeams
    {
        int scalings = 0;
        int flattenings = 0;
        bool fail_canvas = false;
    };
    // Null (the default) switches the seams off. Not thread-safe; tests only.
    static void set_test_seams(STestSeams* seams);
};

// The style names and labels need no picture: they are inline here, so that headless code
// that keeps the engine's options (and links no image library) has them too.
namespace ZPImagesDiffStyles
{
inline const char* const names[] = {"", "", "difference", "", "blank-similar"};
inline const char* const labels[] = {"unknown", "reference", "Difference", "diff borders",
                                     "Mask similarities"};
} // namespace ZPImagesDiffStyles

// The style of `name` (case counts: "difference" 2, "blank-similar" 4, "" 0) into `style`;
// false, `style` untouched, for any other text.
inline bool fnImagesDiffStyle_from_name(const ZubDescStr& name, int& style)
{
    const wxString text = name.to_wx();
    for (int i = 0; i < 5; ++i)
        if (text == wxString::FromUTF8(ZPImagesDiffStyles::names[i]))
        {
            style = i;
            return true;
        }
    return false;
}
// The name of a style; "" for the unnamed styles and for values outside 0 to 4.
inline ZubDescStr fnImagesDiffStyle_to_name(int style)
{
    return ZubDescStr(wxString::FromUTF8(ZPImagesDiffStyles::names[style >= 0 && style <= 4 ? style : 0]));
}
// The translated display label of a style from 0 to 4 ("" outside).
inline ZubDescStr fnImagesDiffStyle_label(int style)
{
    return style >= 0 && style <= 4 ? zub_translate(ZPImagesDiffStyles::labels[style])
                                    : ZubDescStr(wxString());
}
