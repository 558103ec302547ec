// Tree contexts: the file masks of filtered listings.
#include "pallwick/common/src/trees/ZPFspTreeCtxt.h"

#include "pallwick/common/src/trees/IZPObjectEvents.h"

// Keeps the include and exclude masks of a filtered listing and rebuilds the matcher only when a
// text or the case flag differs. A caller learns of a change either through `changed` or, when it
// passes none, through the watchers, not through both.
wxIMPLEMENT_ABSTRACT_CLASS(ZPFspTreeCtxt, wxObject);

ZPFspTreeCtxt::ZPFspTreeCtxt() : masks(3, true) {}

ZPFspTreeCtxt::~ZPFspTreeCtxt() = default;

void ZPFspTreeCtxt::set_filename_masks(const ZubDescStr texts[2], bool case_flag, bool* changed)
{
    if (changed)
        *changed = false;
    if (include_masks == texts[0] && exclude_masks == texts[1] && case_sensitive == case_flag)
        return;
    include_masks = texts[0];
    exclude_masks = texts[1];
    case_sensitive = case_flag;
    // AddMasks adds to what is there, so the masks of the former texts have to go first.
    masks.Clear();
    masks.SetComparisonMode(case_flag ? 0 : 1);
    masks.AddMasks(include_masks, true);
    masks.AddMasks(exclude_masks, false);
    if (changed)
        *changed = true;
    else
        notify_watchers(ZPObjectPropertyChangedEvent(fopc_filter_changed));
}

ZPFspTreeCtxt* fnAsFspTreeCtxt(ZPObject* object)
{
    wxObject* wx_object = object ? object->as_wx_object() : nullptr;
    if (!wx_object || !wx_object->IsKindOf(wxCLASSINFO(ZPFspTreeCtxt)))
        return nullptr;
    return static_cast<ZPFspTreeCtxt*>(wx_object);
}
