// The views' icon list over a wxImageList.
#include "pallwick/common/gui/trees/ZPImageIconList.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/image.h>

namespace
{
constexpr int icon_size = 16;
}

void ZPImageIconList::reset()
{
    m_images = std::make_unique<wxImageList>(icon_size, icon_size, true, 1);
}

int ZPImageIconList::append(const ZubDescStr& bitmap)
{
    ZubDescStr name = bitmap;
    const char* bytes = name.c_str();
    wxBitmap image = wxArtProvider::GetBitmap(wxString::FromUTF8(bytes ? bytes : ""), wxART_OTHER,
                                              wxSize(icon_size, icon_size));
    if (!image.IsOk() || image.GetWidth() != icon_size || image.GetHeight() != icon_size)
    {
        wxImage blank(icon_size, icon_size);
        blank.SetMaskColour(0, 0, 0);
        image = wxBitmap(blank);
    }
    return m_images->Add(image);
}
