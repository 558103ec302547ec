// The image comparison engine: preparation of the sides, canvas placement, the difference
// image and the statistics.
#include "pallwick/common/images/ZPImagesDiff.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/images/ZPImagesDiffPixels.h"
#include "pallwick/common/images/ZPPictureWx.h"

#include <wx/debug.h>
#include <wx/gdicmn.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace ZPImagesDiffPixels;

namespace
{
// Turns two pictures into a difference image and statistics. Each side is scaled and flattened
// first, then cropped or padded to a common canvas, so that the pixel walks can run over raw RGB
// buffers of equal size without bounds checks. One walk paints the output, chosen by style, and
// optional further walks compute the error figures and the pixel counts. Flattening is built on
// the overlay routine, which callers can also use directly to draw one picture on another. Apart
// from the seam pointer below, state lives in the arguments, including the caller's slots that
// carry prepared sides from one call to the next.
ZPImagesDiff::STestSeams* test_seams = nullptr;

// The picture's image, taken out of it, with a buffer of its own: copied only when another
// picture still shares it.
wxImage take_exclusive(ZPPicture& picture)
{
    wxImage image = fnPictureToWxImage(picture);
    // Dropping the picture's own reference must come before UnShare, or that reference would
    // itself count as sharing and force a copy. The picture stays empty until the caller stores
    // the image back.
    picture = ZPPicture();
    image.UnShare();
    return image;
}

SPlane plane_of(const wxImage& image)
{
    return {image.GetData(), image.GetAlpha(), image.GetWidth()};
}

int target_size(const ZPImagesDiff::SScaleSpec& spec, int source)
{
    // Truncated toward zero; a product beyond int gives no picture rather than an overflow.
    if (spec.pixels >= 0)
        return spec.pixels;
    // A source of 101 with factor 0.5 gives 50.5, hence 50. A negative product, or one that is not
    // a number, fails the test below and gives 0.
    const double size = std::trunc(source * spec.factor);
    return size >= 0 && size < double(std::numeric_limits<int>::max()) ? int(size) : 0;
}

bool is_unscaled(const ZPImagesDiff::SSideScale& scale)
{
    // Pixels equal to the source's own size do not count as unscaled; only -1 with factor 1.0
    // does.
    return scale.width.pixels == -1 && scale.width.factor == 1.0 && scale.height.pixels == -1
           && scale.height.factor == 1.0;
}

// Steps 2.1 to 2.5: the side scaled and flattened, or its slot as it is while it has the
// target size.
ZPPicture prepare_side(const ZPPicture& source, const ZPImagesDiff::SSideScale& scale,
                       const ZubColour& blanking, ZPPicture* slot)
{
    const int width = target_size(scale.width, source.width());
    const int height = target_size(scale.height, source.height());
    ZPPicture working = slot != nullptr ? *slot : ZPPicture();
    // Size is the only thing tested, so a new source or a new blanking colour takes effect only
    // once the caller has emptied the slot.
    if (working.is_ok() && working.width() == width && working.height() == height)
        return working;
    if (is_unscaled(scale))
        working = source;
    else {
        working = source.scaled(width, height);
        if (test_seams != nullptr)
            ++test_seams->scalings;
    }
    ZubColour opaque = blanking;
    opaque.alpha = 255;
    working = ZPImagesDiff::flatten_on_colour(working, opaque);
    if (test_seams != nullptr)
        ++test_seams->flattenings;
    // Stored after flattening, so a later hit skips both the scaling and the flattening.
    if (slot != nullptr)
        *slot = working;
    return working;
}

// A canvas-sized image of the blanking colour with `image` at `at` (no scaling).
wxImage reframed(const wxImage& image, const wxSize& canvas, const wxPoint& at, const ZubColour& blank)
{
    if (!image.IsOk()) {
        // The constructor is told not to clear the pixels, so SetRGB has to fill the whole canvas.
        wxImage empty(canvas.x, canvas.y, false);
        if (empty.IsOk())
            empty.SetRGB(wxRect(0, 0, canvas.x, canvas.y), blank.red, blank.green, blank.blue);
        return empty;
    }
    return image.Size(canvas, at, blank.red, blank.green, blank.blue);
}

void fill_table(AddDiffDoer& doer, const ZPImagesDiff::SDiffOptions& options)
{
    // The index is the level that the doer's ramp returns: 0 for exact, 255 for different. An
    // opaque intermediate colour fills 1 to 254 uniformly; otherwise each level gets its own step
    // of the blend.
    for (int i = 0; i < 256; ++i) {
        ZubColour c = i == 0     ? options.exact_colour
                      : i == 255 ? options.diff_colour
                      : options.intermediate_colour.alpha == 255
                          ? options.intermediate_colour
                          : ZubColour::blend(options.exact_colour, options.diff_colour, i);
        doer.table[i][0] = c.red;
        doer.table[i][1] = c.green;
        doer.table[i][2] = c.blue;
    }
}
} // namespace

void ZPImagesDiff::set_test_seams(STestSeams* seams)
{
    test_seams = seams;
}

std::int64_t ZPImagesDiff::SDiffResult::get_similar_pixels_count() const
{
    if (!image.is_ok())
        return 0;
    // Widened before multiplying, so that a large canvas cannot overflow int. With 100 pixels, 90
    // exact and 4 different, 6 remain.
    return std::int64_t(image.width()) * image.height() - exact_pixels - different_pixels;
}

bool ZPImagesDiff::SDiffResult::are_images_identical() const
{
    const std::int64_t total = image.is_ok() ? std::int64_t(image.width()) * image.height() : 0;
    // Both tests are needed: 98 exact and 2 intermediate pixels out of 100 give no different
    // pixel, yet the images are not identical.
    return different_pixels == 0 && exact_pixels == total;
}

int ZPImagesDiff::compare_images(const ZPPicture& reference, const ZPPicture& compared,
                                 const SDiffOptions& options, const SDiffParameters& parameters,
                                 SDiffResult& result)
{
    const ZubColour& blank = options.blanking_colour;
    const ZPPicture sides[2] = {
        prepare_side(reference, parameters.scale[0], blank, result.side_images[0]),
        prepare_side(compared, parameters.scale[1], blank, result.side_images[1])};

    // Placement: the reference at the offset (cropped where it is negative), the compared
    // picture at the origin, the canvas their union (an empty rectangle adds nothing).
    wxImage ref = fnPictureToWxImage(sides[0]);
    wxImage cmp = fnPictureToWxImage(sides[1]);
    const int ref_w = sides[0].width(), ref_h = sides[0].height();
    const int ox = parameters.offset_x, oy = parameters.offset_y;
    // A negative offset shortens the rectangle instead of moving it. A 100 x 80 reference at (30,
    // -20) becomes 100 x 60 at (30, 0); with a 120 x 60 compared picture the canvas is 130 x 60.
    const wxRect ref_rect(std::max(ox, 0), std::max(oy, 0), ref_w + std::min(ox, 0), ref_h + std::min(oy, 0));
    const wxRect cmp_rect(0, 0, sides[1].width(), sides[1].height());
    wxRect canvas = ref_rect;
    canvas.Union(cmp_rect);
    if (ox < 0 || oy < 0) {
        if (ref_rect.width > 0 && ref_rect.height > 0 && ref.IsOk())
            ref = ref.GetSubImage(wxRect(-std::min(ox, 0), -std::min(oy, 0), ref_rect.width, ref_rect.height));
        else {
            // The offset has pushed the reference out entirely, and GetSubImage needs a non-empty
            // rectangle. One blank pixel takes its place, and reframing pads it to the canvas.
            ref = wxImage(1, 1, false);
            if (ref.IsOk())
                ref.SetRGB(0, 0, blank.red, blank.green, blank.blue);
        }
    }
    const wxRect whole(0, 0, canvas.width, canvas.height);
    const bool fails = test_seams != nullptr && test_seams->fail_canvas;
    // Returns before the image or any statistic is written, but the callers' slots already hold
    // the prepared sides.
    if (canvas.width <= 0 || canvas.height <= 0 || fails)
        return 1024;
    if (ref_rect != whole)
        ref = reframed(ref, whole.GetSize(), ref_rect.GetPosition(), blank);
    if (cmp_rect != whole)
        cmp = reframed(cmp, whole.GetSize(), cmp_rect.GetPosition(), blank);

    // Cleared to black, which is what remains for styles that no branch below paints; their
    // statistics are still computed.
    wxImage out(canvas.width, canvas.height, true);
    if (!out.IsOk() || !ref.IsOk() || !cmp.IsOk())
        return 1024;
    // These are borrowed pointers: ref, cmp and out must stay alive and unmodified until the last
    // walk is done.
    const SPlane a = plane_of(ref), b = plane_of(cmp);
    const SOutPlane o = {out.GetData(), nullptr, out.GetWidth()};
    const int w = canvas.width, h = canvas.height;
    // Here the thresholds apply to each channel, not tripled. At the defaults 0 and 20, a pixel
    // differing by 30 in red alone gets red level 255, while the counter sees a sum of 30, not
    // above 60, and calls it intermediate.
    if (parameters.style == diff_style_difference && options.chanel_per_chanel)
        do_pixel_per_pixel3(a, b, o, w, h,
                            CPCDiffDoer(options.exactness_threshold, options.difference_threshold));
    else if (parameters.style == diff_style_difference) {
        AddDiffDoer doer(options.exactness_threshold, options.difference_threshold);
        // The table starts zeroed, so it must be filled before the walk. At the default thresholds
        // the ramp runs from 0 to 60, and a summed difference of 30 picks entry 127.
        fill_table(doer, options);
        do_pixel_per_pixel3(a, b, o, w, h, doer);
    }
    else if (parameters.style == diff_style_mask_similarities) {
        const unsigned char colour[3] = {blank.red, blank.green, blank.blue};
        do_pixel_per_pixel3(a, b, o, w, h,
                            OverlayDiffDoer(colour, options.exactness_threshold, options.difference_threshold));
    }
    result.image = fnPictureFromWxImage(out);

    if (options.compute_psnr) {
        PSNRComputer psnr;
        do_pixel_per_pixel2(a, b, w, h, psnr);
        // Mean over three channels and the whole canvas, padding included. One channel off by 30
        // in a 10 x 10 canvas gives 900 / 3 / 100 = 3, a PSNR of about 43.4 dB; a zero error gives
        // infinity rather than a division by zero.
        result.mse = psnr.sum / 3 / (double(w) * double(h));
        const double root = std::sqrt(result.mse);
        result.psnr = root == 0 ? std::numeric_limits<double>::infinity() : 20 * std::log10(255 / root);
    }
    if (options.simple_diff_counters) {
        DiffCounter counter(options.exactness_threshold, options.difference_threshold);
        do_pixel_per_pixel2(a, b, w, h, counter);
        result.exact_pixels = counter.exact;
        result.different_pixels = counter.different;
    }
    return 0;
}

void ZPImagesDiff::keep_aspect_ratio(SSideScale& scale, double ratio, bool by_width)
{
    // Only the other dimension is written. With ratio 1.5, a width of 300 pixels gives a height of
    // 200. In the factor case the other dimension's pixels must already be negative, since
    // target_size prefers pixels of 0 or more. The ratio must be positive.
    if (by_width) {
        if (scale.width.pixels == -1)
            scale.height.factor = scale.width.factor;
        else
            scale.height.pixels = int(scale.width.pixels / ratio);
    }
    else {
        if (scale.height.pixels == -1)
            scale.width.factor = scale.height.factor;
        else
            scale.width.pixels = int(scale.height.pixels / (1 / ratio));
    }
}

ZPPicture ZPImagesDiff::flatten_on_colour(const ZPPicture& picture, ZubColour colour)
{
    if (!picture.is_ok())
        return picture;
    unsigned char r, g, b;
    if (picture.alpha() == nullptr && !picture.get_mask_colour(r, g, b))
        return picture;
    ZPPicture target;
    {
        // The inner block releases flat before the overlay, leaving target as the buffer's only
        // holder, so that take_exclusive need not copy it.
        wxImage flat(picture.width(), picture.height(), false);
        if (!flat.IsOk())
            return picture;
        flat.SetRGB(wxRect(0, 0, flat.GetWidth(), flat.GetHeight()), colour.red, colour.green,
                    colour.blue);
        target = fnPictureFromWxImage(flat);
    }
    overlay_image_on(target, picture, 0, 0);
    return target;
}

void ZPImagesDiff::overlay_image_on(ZPPicture& target_picture, const ZPPicture& picture, int x, int y)
{
    if (!target_picture.is_ok()) {
        wxOnAssert(__FILE__, __LINE__, __func__, "target.Ok()", "invalid image");
        return;
    }
    if (!picture.is_ok()) {
        wxOnAssert(__FILE__, __LINE__, __func__, "image.Ok()", "invalid image");
        return;
    }
    // Holds its own reference to the source. If the target shares that buffer, the target gets the
    // copy and the source pixels stay intact while being read.
    const wxImage image = fnPictureToWxImage(picture);
    const int tw = target_picture.width(), th = target_picture.height();
    const int iw = image.GetWidth(), ih = image.GetHeight();
    // Clipping: the image's first -x columns and -y rows when negative, and whatever passes
    // the target's right and bottom edges.
    const int sx = x < 0 ? -x : 0, sy = y < 0 ? -y : 0;
    const int dx = std::max(x, 0), dy = std::max(y, 0);
    // A 50-wide image at x = -10 on a 30-wide target skips 10 columns and draws min(40, 30) = 30.
    // Nothing left to draw returns before the target is taken.
    const int w = std::min(iw - sx, tw - dx), h = std::min(ih - sy, th - dy);
    if (w <= 0 || h <= 0)
        return;

    wxImage target = take_exclusive(target_picture);
    const unsigned char* src = image.GetData();
    const unsigned char* src_alpha = image.GetAlpha();
    if (src_alpha != nullptr) {
        // InitAlpha turns the target's mask into an alpha plane, so its transparent pixels take
        // part in the blend.
        if (target.HasMask())
            target.InitAlpha();
        unsigned char* dst = target.GetData();
        unsigned char* dst_alpha = target.GetAlpha();
        for (int row = 0; row < h; ++row) {
            const std::size_t s = std::size_t(sy + row) * iw + sx, d = std::size_t(dy + row) * tw + dx;
            for (int col = 0; col < w; ++col) {
                const unsigned a = src_alpha[s + col];
                const unsigned char* sp = src + 3 * (s + col);
                unsigned char* dp = dst + 3 * (d + col);
                // Weighted by the source alpha: 200 over 100 at alpha 128 gives (25600 + 12700) /
                // 255 = 150. Alpha 0 keeps the target's value exactly and 255 replaces it.
                for (int c = 0; c < 3; ++c)
                    dp[c] = static_cast<unsigned char>((sp[c] * a + dp[c] * (255 - a)) / 255);
                if (dst_alpha != nullptr)
                    dst_alpha[d + col] =
                        static_cast<unsigned char>((a * a + dst_alpha[d + col] * (255 - a)) / 255);
            }
        }
    }
    else {
        const bool image_masked = image.HasMask(), target_masked = target.HasMask();
        const bool same_mask = image_masked && target_masked && image.GetMaskRed() == target.GetMaskRed()
                               && image.GetMaskGreen() == target.GetMaskGreen()
                               && image.GetMaskBlue() == target.GetMaskBlue();
        // Two different mask colours cannot both be kept in one image, so nothing is drawn. The
        // target was emptied by take_exclusive and has to be put back even here.
        if (image_masked && target_masked && !same_mask) {
            target_picture = fnPictureFromWxImage(target);
            return;
        }
        unsigned char* dst = target.GetData();
        // Masked pixels are skipped only when the target has no mask. With the same mask on both
        // sides they are copied along, and the target's mask keeps them transparent.
        const bool skip_mask = image_masked && !target_masked;
        const unsigned char mr = image.GetMaskRed(), mg = image.GetMaskGreen(), mb = image.GetMaskBlue();
        for (int row = 0; row < h; ++row) {
            const unsigned char* sp = src + 3 * (std::size_t(sy + row) * iw + sx);
            unsigned char* dp = dst + 3 * (std::size_t(dy + row) * tw + dx);
            if (!skip_mask) {
                std::memcpy(dp, sp, 3 * std::size_t(w));
                continue;
            }
            for (int col = 0; col < w; ++col, sp += 3, dp += 3)
                if (sp[0] != mr || sp[1] != mg || sp[2] != mb) {
                    dp[0] = sp[0];
                    dp[1] = sp[1];
                    dp[2] = sp[2];
                }
        }
    }
    target_picture = fnPictureFromWxImage(target);
}
