// ZPPicture: a decoded picture (the toolkit's image) that headless code can hold and pass
// without including a GUI header.
#pragma once

#include <wx/object.h>

// A value around a toolkit image: 24-bit RGB pixels, row by row from the top-left corner
// (3 bytes per pixel, no padding), an optional alpha plane (1 byte per pixel, 255 opaque) and
// an optional mask colour. Copies share the pixel buffer by the toolkit's reference count; no
// operation of the image library writes into a buffer that another picture shares. A default
// picture is invalid (width and height 0, no buffers). Reading a picture from several threads
// is safe; copying one shared picture on several threads at once is not (the count is plain).
class ZPPicture
{
public:
    ZPPicture() = default;

    bool is_ok() const;
    // In pixels; 0 for an invalid picture.
    int width() const;
    int height() const;
    // width() x height() x 3 bytes, null for an invalid picture. Read only.
    const unsigned char* rgb() const;
    // width() x height() bytes, null when the picture has no alpha plane.
    const unsigned char* alpha() const;
    // The mask colour: pixels of this colour are transparent. False (and the outputs
    // untouched) when the picture has no mask.
    bool get_mask_colour(unsigned char& red, unsigned char& green, unsigned char& blue) const;

    // The picture at width x height pixels (both at least 1) by the toolkit's normal quality,
    // nearest neighbour: the source column of x is (x * ((W << 16) / width)) >> 16, rows
    // likewise, alpha plane and mask kept, at every pair of sizes. The same size gives a copy sharing this buffer; an invalid picture or a size
    // below 1 an invalid picture.
    ZPPicture scaled(int width, int height) const;

    // True when both hold the same buffer (not when their pixels are merely equal).
    bool shares_buffer_with(const ZPPicture& other) const;

private:
    friend class ZPPictureAccess;
    // The toolkit image's reference to its data; an image of the toolkit holds nothing else,
    // so ZPPictureWx.h turns it back into one without copying pixels.
    wxObject m_image;
};
