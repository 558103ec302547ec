// ZPFspTreeCtxt: the context object of filtered folder listings, holding the include and
// exclude file masks.
#pragma once

#include "Zub/zublib/core/CZUBFileMasks.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/common/src/trees/ZPObject.h"

#include <wx/object.h>

// The count is left to the derived class (the folder comparison's context). Main thread.
class ZPFspTreeCtxt : public ZPObject, public wxObject
{
public:
    ZPFspTreeCtxt();
    ~ZPFspTreeCtxt() override;
    wxObject* as_wx_object() noexcept override { return this; }

    // texts[0] include, texts[1] exclude; `case_sensitive` makes the masks compare with
    // case. When anything differs from the stored values the masks are rebuilt; then
    // `changed` (when given) becomes true, or without it the watchers hear a property change
    // of class 1. `changed` is false otherwise.
    void set_filename_masks(const ZubDescStr texts[2], bool case_sensitive, bool* changed);

    ZubDescStr include_masks;
    ZubDescStr exclude_masks;
    bool case_sensitive = false;
    CZUBFileMasks masks;

private:
    wxDECLARE_ABSTRACT_CLASS(ZPFspTreeCtxt);
};

// The object as a tree context, null when it is none (or null).
ZPFspTreeCtxt* fnAsFspTreeCtxt(ZPObject* object);
