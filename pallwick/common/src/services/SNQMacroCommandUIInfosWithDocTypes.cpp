/*
 * Clears a macro's display record and tells whether two records look alike, judging by shown label
 * and icon only; a different toolbar, rank or shortcut does not count.
 */
#include "pallwick/common/src/services/SNQMacroCommandUIInfosWithDocTypes.h"

namespace
{

const ZubDescStr& shown_label(const SNQMacroCommandUIInfosWithDocTypes& info)
{
    return info.label.is_empty() ? info.name : info.label;
}

bool same_icon(const IZPDCVFSUrl* a, const IZPDCVFSUrl* b)
{
    if (a == b)
        return true;
    // The pointers differ here, so at most one is null, and a single missing icon means unequal.
    return a && b && a->compare_values(*b);
}

} // namespace

void SNQMacroCommandUIInfosWithDocTypes::reset()
{
    name = ZubDescStr();
    label = ZubDescStr();
    toolbar_name = ZubDescStr();
    shortcut = ZubDescStr();
    toolbar_rank = -1.0;
    icon_url = nullptr;
}

bool SNQMacroCommandUIInfosWithDocTypes::same_appearance(
    const SNQMacroCommandUIInfosWithDocTypes& a, const SNQMacroCommandUIInfosWithDocTypes& b)
{
    return shown_label(a).compare(shown_label(b)) == 0 &&
           same_icon(a.icon_url.pointer(), b.icon_url.pointer());
}
