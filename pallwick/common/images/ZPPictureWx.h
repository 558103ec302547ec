// The toolkit image inside a picture, for the GUI layers and the image library itself.
#pragma once

#include "pallwick/common/images/ZPPicture.h"

#include <wx/image.h>

class ZPPictureAccess
{
public:
    // Both share the pixel buffer; nothing is copied.
    static wxImage to_image(const ZPPicture& picture)
    {
        wxImage image;
        image.Ref(picture.m_image);
        return image;
    }
    static ZPPicture from_image(const wxImage& image)
    {
        ZPPicture picture;
        if (image.IsOk())
            picture.m_image.Ref(image);
        return picture;
    }
};

inline wxImage fnPictureToWxImage(const ZPPicture& picture)
{
    return ZPPictureAccess::to_image(picture);
}

inline ZPPicture fnPictureFromWxImage(const wxImage& image)
{
    return ZPPictureAccess::from_image(image);
}
