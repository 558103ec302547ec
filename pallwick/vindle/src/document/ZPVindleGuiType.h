// The presentation of a comparison (its GUI type) and the names that session keys and
// saved comparisons use for it.
#pragma once

#include <cstdint>

// Values 3 to 6 are the two- and three-way comparisons and merges.
enum EZPVindleGuiType : std::int32_t
{
    gui_type_none = 0,
    gui_type_show = 1,
    gui_type_edit = 2,
    gui_type_diff2 = 3,
    gui_type_diff3 = 4,
    gui_type_merge2 = 5,
    gui_type_merge3 = 6,
    gui_type_open = 7
};

// "none", "show", "edit", "diff2", "diff3", "merge2", "merge3" or "open" (a static UTF-8
// text); a value outside 0 to 7 gives "none".
const char* fnGetGuiTypeName(std::int32_t gui_type) noexcept;
