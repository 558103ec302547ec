// ZPImageIconList: the icon list of a managed tree's views, a wxImageList of 16 by 16
// images with a mask.
#pragma once

#include "pallwick/common/src/trees/ZPGuiObjectManagement.h"

#include <wx/imaglist.h>

#include <memory>

// Bitmaps come from the art provider by name; a name it does not know appends a blank
// image, so the indexes of later icons stay what the presenters counted. Main thread.
class ZPImageIconList : public IZPIconList
{
public:
    ZPImageIconList() { reset(); }
    void reset() override;
    int append(const ZubDescStr& bitmap) override;
    int count() const override { return m_images->GetImageCount(); }

    wxImageList& images() { return *m_images; }

private:
    std::unique_ptr<wxImageList> m_images;
};
