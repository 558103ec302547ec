// SNQMacroCommandUIInfosWithDocTypes: how one macro command appears in menus and toolbars,
// and in which document types it is offered.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <cstdint>

// Filled from a macro's definition, read by the main window's menus and toolbars.
struct SNQMacroCommandUIInfosWithDocTypes
{
    // The macro's name.
    ZubDescStr name;
    // The label shown in menus and toolbars; the name stands in when empty.
    ZubDescStr label;
    // The toolbar that receives the macro's button.
    ZubDescStr toolbar_name;
    // Position of the button in that toolbar; -1.0 for none given.
    double toolbar_rank = -1.0;
    // The icon's location; null for none.
    ZubSmartPtr<IZPDCVFSUrl> icon_url;
    // One accelerator text.
    ZubDescStr shortcut;
    // One bit per document type in which the macro is offered; -1 for all.
    std::int32_t available_for_document_types = -1;

    // Empties the texts, sets the rank to -1.0 and drops the icon; the document-types mask
    // keeps its value.
    void reset();
    // True when the shown labels (`label`, or `name` when the label is empty) are the same
    // text exactly and the icons are equal: both none, the same object, or both present
    // and the first's `compare_values` finds the second the same.
    static bool same_appearance(const SNQMacroCommandUIInfosWithDocTypes& a,
                                const SNQMacroCommandUIInfosWithDocTypes& b);
};
