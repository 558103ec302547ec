// GUI type names and properties.
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include "Zub/zublib/core/ZubError.h"

namespace
{
const char* const gui_type_names[] = {"none",  "show",   "edit",   "diff2",
                                      "diff3", "merge2", "merge3", "open"};
const std::int32_t side_counts[] = {0, 1, 1, 2, 3, 2, 3, 1};

bool in_table(std::int32_t gui_type)
{
    return gui_type >= gui_type_none && gui_type <= gui_type_open;
}
} // namespace

const char* fnGetGuiTypeName(std::int32_t gui_type) noexcept
{
    return gui_type_names[in_table(gui_type) ? gui_type : gui_type_none];
}

bool fnFindGuiTypeByName(const ZubDescStr& name, std::int32_t& gui_type)
{
    for (std::int32_t value = gui_type_none; value <= gui_type_open; ++value)
        if (name.compare(ZubDescStr(gui_type_names[value], ZUB_STR_END, ZubEnc::utf8), 0) == 0)
        {
            gui_type = value;
            return true;
        }
    return false;
}

std::int32_t fnGuiTypeSideCount(std::int32_t gui_type) noexcept
{
    return in_table(gui_type) ? side_counts[gui_type] : 0;
}

EMergeDocumentGuiType fnGuiTypeFor(std::int32_t sides, bool view_only)
{
    switch (sides)
    {
    case 0:
        return gui_type_none;
    case 1:
        return view_only ? gui_type_show : gui_type_edit;
    case 2:
        return view_only ? gui_type_diff2 : gui_type_merge2;
    case 3:
        return view_only ? gui_type_diff3 : gui_type_merge3;
    default:
        ZubError::clear_thread_description();
        throw ZubError(1003);
    }
}

EMergeDocumentGuiType fnChangeGuiTypeMode(std::int32_t gui_type, bool view_only)
{
    return fnGuiTypeFor(fnGuiTypeSideCount(gui_type), view_only);
}

bool fnGuiTypeIsViewOnly(std::int32_t gui_type) noexcept
{
    return gui_type == gui_type_show || gui_type == gui_type_diff2 || gui_type == gui_type_diff3;
}

bool fnGuiTypeIsThreeWay(std::int32_t gui_type) noexcept
{
    return gui_type == gui_type_diff3 || gui_type == gui_type_merge3;
}

bool fnGuiTypeHasRole(std::int32_t role, std::int32_t gui_type) noexcept
{
    const bool single = gui_type == gui_type_show || gui_type == gui_type_edit;
    switch (role)
    {
    case 0:
        return true;
    case 1:
        return !single;
    case 2:
        return fnGuiTypeIsThreeWay(gui_type);
    case 3:
        return !single && gui_type != gui_type_diff2 && gui_type != gui_type_diff3;
    default:
        return false;
    }
}

void fnRolesOfGuiType(std::int32_t gui_type, bool (&roles)[4]) noexcept
{
    for (std::int32_t role = 0; role < 4; ++role)
        roles[role] = fnGuiTypeHasRole(role, gui_type);
}
