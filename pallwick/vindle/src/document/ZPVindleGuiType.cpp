// GUI type names.
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

const char* fnGetGuiTypeName(std::int32_t gui_type) noexcept
{
    static const char* const names[] = {"none",  "show",   "edit",   "diff2",
                                        "diff3", "merge2", "merge3", "open"};
    if (gui_type < gui_type_none || gui_type > gui_type_open)
        return names[0];
    return names[gui_type];
}
