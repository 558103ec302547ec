// Picture access and normal-quality scaling.
#include "pallwick/common/images/ZPPicture.h"

#include "pallwick/common/images/ZPPictureWx.h"

#include <cstdint>
#include <vector>

// Gives read access to a wxImage kept as a bare wxObject reference, and resizes it by nearest
// neighbour. The accessors ask is_ok first, then rebuild a temporary wxImage that shares the pixel
// data, so an invalid picture answers 0, null or false. The pointers from rgb and alpha outlive
// that temporary because m_image keeps its own reference; they last only while some picture or
// image holds the buffer. scaled fills a fresh image and leaves this one untouched.
bool ZPPicture::is_ok() const
{
    return m_image.GetRefData() != nullptr && fnPictureToWxImage(*this).IsOk();
}

int ZPPicture::width() const
{
    return is_ok() ? fnPictureToWxImage(*this).GetWidth() : 0;
}

int ZPPicture::height() const
{
    return is_ok() ? fnPictureToWxImage(*this).GetHeight() : 0;
}

const unsigned char* ZPPicture::rgb() const
{
    return is_ok() ? fnPictureToWxImage(*this).GetData() : nullptr;
}

const unsigned char* ZPPicture::alpha() const
{
    return is_ok() ? fnPictureToWxImage(*this).GetAlpha() : nullptr;
}

bool ZPPicture::get_mask_colour(unsigned char& red, unsigned char& green, unsigned char& blue) const
{
    if (!is_ok())
        return false;
    const wxImage image = fnPictureToWxImage(*this);
    if (!image.HasMask())
        return false;
    red = image.GetMaskRed();
    green = image.GetMaskGreen();
    blue = image.GetMaskBlue();
    return true;
}

ZPPicture ZPPicture::scaled(int width, int height) const
{
    if (!is_ok() || width < 1 || height < 1)
        return ZPPicture();
    const wxImage image = fnPictureToWxImage(*this);
    const int old_width = image.GetWidth(), old_height = image.GetHeight();
    if (old_width == width && old_height == height)
        return *this;
    // The toolkit's nearest-neighbour rule, written out: its Scale averages blocks instead
    // when both sizes divide evenly, which would make a comparison's pixels depend on that.
    wxImage target(width, height, false);
    if (!target.IsOk())
        return ZPPicture();
    const unsigned char* src_alpha = image.GetAlpha();
    if (src_alpha != nullptr) {
        // SetAlpha without data allocates a plane with no defined content; the row loop below
        // fills it. HasAlpha is false when that allocation failed.
        target.SetAlpha();
        if (!target.HasAlpha())
            return ZPPicture();
    }
    if (image.HasMask())
        target.SetMaskColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
    const unsigned char* src = image.GetData();
    unsigned char* out = target.GetData();
    unsigned char* out_alpha = target.GetAlpha();
    // The steps are 16.16 fixed point, rounded down, so the last index stays below the source
    // size. From 5 columns to 3 the step is 327680 / 3 = 109226, and x = 0, 1, 2 read columns 0,
    // 1, 3. A size of 65536 shifted by 16 no longer fits 32 bits, hence the 64-bit type.
    const std::uint64_t x_step = (std::uint64_t(old_width) << 16) / unsigned(width);
    const std::uint64_t y_step = (std::uint64_t(old_height) << 16) / unsigned(height);
    std::vector<std::size_t> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[std::size_t(x)] = std::size_t((x * x_step) >> 16);
    for (int y = 0; y < height; ++y) {
        const std::size_t row = std::size_t((y * y_step) >> 16) * std::size_t(old_width);
        const unsigned char* line = src + 3 * row;
        for (int x = 0; x < width; ++x) {
            const unsigned char* pixel = line + 3 * columns[std::size_t(x)];
            out[0] = pixel[0];
            out[1] = pixel[1];
            out[2] = pixel[2];
            out += 3;
        }
        if (out_alpha != nullptr)
            for (int x = 0; x < width; ++x)
                *out_alpha++ = src_alpha[row + columns[std::size_t(x)]];
    }
    return fnPictureFromWxImage(target);
}

bool ZPPicture::shares_buffer_with(const ZPPicture& other) const
{
    // Two default pictures both have null data, which IsSameAs would report as the same, so null
    // is ruled out first.
    return m_image.GetRefData() != nullptr && m_image.IsSameAs(other.m_image);
}
