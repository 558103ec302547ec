// The presentation of a comparison (its GUI type): the names that saved comparisons and
// session keys use for it, its number of sides, its view-only and editing twins and the roles
// it shows. Free functions, any thread.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <cstdint>

// Values 3 to 6 are the two- and three-way comparisons and merges; 1, 3 and 4 are view-only,
// 2, 5 and 6 their editing twins.
enum EMergeDocumentGuiType : std::int32_t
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
// True and `gui_type` set when `name` equals one of the eight names exactly (case-sensitive);
// false and `gui_type` unchanged otherwise.
bool fnFindGuiTypeByName(const ZubDescStr& name, std::int32_t& gui_type);
// Sides shown: none 0; show, edit and open 1; diff2 and merge2 2; diff3 and merge3 3 (a value
// outside the table: 0).
std::int32_t fnGuiTypeSideCount(std::int32_t gui_type) noexcept;
// The GUI type for a number of sides: 0 none; 1 show or edit; 2 diff2 or merge2; 3 diff3 or
// merge3 (the first of each pair when `view_only`). Any other count throws ZubError 1003.
EMergeDocumentGuiType fnGuiTypeFor(std::int32_t sides, bool view_only);
// The view-only (`view_only` true) or editing twin of a GUI type, by its side count ("open"
// counts as one side, so it becomes show or edit).
EMergeDocumentGuiType fnChangeGuiTypeMode(std::int32_t gui_type, bool view_only);
// show, diff2 and diff3.
bool fnGuiTypeIsViewOnly(std::int32_t gui_type) noexcept;
// diff3 and merge3.
bool fnGuiTypeIsThreeWay(std::int32_t gui_type) noexcept;
// Whether the presentation shows role 0 to 3 (left, right, ancestor, result): show and edit
// the left role only; the others left and right, diff3 and merge3 also the ancestor, every
// type but show, edit, diff2 and diff3 the result. A role outside 0 to 3: false.
bool fnGuiTypeHasRole(std::int32_t role, std::int32_t gui_type) noexcept;
// roles[i] = fnGuiTypeHasRole (i, gui_type) for the four roles.
void fnRolesOfGuiType(std::int32_t gui_type, bool (&roles)[4]) noexcept;
