// The option toggles and display commands of the folder window as changes of folder options.
#include "pallwick/vindle/src/folderdocument/ZPVDFolderOptionCommands.h"

#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include <iterator>

namespace ZPVDFolderOptionCommands
{
namespace
{
using O = ZPVDFoldersDiffOptions;

// Ties a menu command to the one option it flips. Changing an option and showing its tick both go
// through this row, so the two cannot disagree about the field.
struct SToggle
{
    // A resource name rather than a number; find_toggle resolves it to the command id at each
    // search.
    const char* resource;
    // Returns a writable reference so that one accessor serves both reading and flipping. The
    // lambdas in the table capture nothing, which lets them convert to this plain function
    // pointer.
    bool& (*field)(O&);
    // The tick shows while the field is false (the "display_" flags hide what they name).
    bool ticked_when_clear;
};

// The row order is the index order of toggle_resource. In the ignore_missing and ignore_present
// arrays, 0 is source, 1 target, 2 ancestor and 3 result.
constexpr SToggle toggles[] = {
    {"ID_OPTIONS_CHECK_FILE_SIZES", [](O& o) -> bool& { return o.comparison.use_size; }, false},
    {"ID_OPTIONS_DIFFERENT_DATE_MEAN_DIFFERENT_FILES",
     [](O& o) -> bool& { return o.comparison.different_date_mean_different_files; }, false},
    {"ID_OPTIONS_EQUAL_DATE_MEAN_EQUAL_FILES",
     [](O& o) -> bool& { return o.comparison.equal_date_mean_equal_files; }, false},
    {"ID_OPTIONS_EQUAL_DATE_AND_SIZE_MEAN_EQUAL_FILES",
     [](O& o) -> bool& { return o.comparison.equal_date_and_size_mean_equal_files; }, false},
    {"ID_OPTIONS_CRC32", [](O& o) -> bool& { return o.comparison.use_crc32; }, false},
    {"ID_OPTIONS_MD5", [](O& o) -> bool& { return o.comparison.use_md5; }, false},
    {"ID_OPTIONS_IGNORE_MISSING_SOURCE",
     [](O& o) -> bool& { return o.comparison.filters_options.ignore_missing[0]; }, false},
    {"ID_OPTIONS_IGNORE_MISSING_TARGET",
     [](O& o) -> bool& { return o.comparison.filters_options.ignore_missing[1]; }, false},
    {"ID_OPTIONS_IGNORE_MISSING_ANCESTOR",
     [](O& o) -> bool& { return o.comparison.filters_options.ignore_missing[2]; }, false},
    {"ID_OPTIONS_IGNORE_MISSING_RESULT",
     [](O& o) -> bool& { return o.comparison.filters_options.ignore_missing[3]; }, false},
    {"ID_OPTIONS_IGNORE_PRESENT_SOURCE",
     [](O& o) -> bool& { return o.comparison.filters_options.ignore_present[0]; }, false},
    {"ID_OPTIONS_IGNORE_PRESENT_TARGET",
     [](O& o) -> bool& { return o.comparison.filters_options.ignore_present[1]; }, false},
    {"ID_OPTIONS_IGNORE_PRESENT_ANCESTOR",
     [](O& o) -> bool& { return o.comparison.filters_options.ignore_present[2]; }, false},
    {"ID_OPTIONS_IGNORE_PRESENT_RESULT",
     [](O& o) -> bool& { return o.comparison.filters_options.ignore_present[3]; }, false},
    {"ID_OPTIONS_HIDE_IDENTICAL_FILES",
     [](O& o) -> bool& { return o.comparison.filters_options.display_identical; }, true},
    {"ID_OPTIONS_HIDE_IDENTICAL_LEFT_RIGHT_FILES",
     [](O& o) -> bool& { return o.comparison.filters_options.hide_identical_source_target; }, false},
    {"ID_OPTIONS_HIDE_IDENTICAL_LEFT_ANCESTOR_FILES",
     [](O& o) -> bool& { return o.comparison.filters_options.hide_identical_source_ancestor; },
     false},
    {"ID_OPTIONS_HIDE_IDENTICAL_ANCESTOR_RIGHT_FILES",
     [](O& o) -> bool& { return o.comparison.filters_options.hide_identical_target_ancestor; },
     false},
    {"ID_OPTIONS_HIDE_DIFFERENT_FILES",
     [](O& o) -> bool& { return o.comparison.filters_options.display_different; }, true},
    {"ID_OPTIONS_HIDE_CONFLICTING_FILES",
     [](O& o) -> bool& { return o.comparison.filters_options.display_conflicts; }, true},
    {"ID_OPTIONS_IGNORE_SYSTEM_HIDDEN_FILES",
     [](O& o) -> bool& { return o.comparison.filters_options.ignore_hidden; }, false},
    {"ID_OPTIONS_SHOW_HIDDEN_ITEMS",
     [](O& o) -> bool& { return o.comparison.filters_options.show_hidden_items; }, false},
};
// toggle_resource checks its index against toggle_count, so a row added or dropped without
// changing that count must not compile.
static_assert(std::size(toggles) == toggle_count);

// Null means the id is no toggle; both callers turn that into false and leave their arguments
// untouched.
const SToggle* find_toggle(int id)
{
    for (const SToggle& toggle : toggles)
        if (ZPVindleCommandIds::get(toggle.resource) == id)
            return &toggle;
    return nullptr;
}

// Two-way and three-way diffs and merges count as comparisons; any other window type does not.
bool is_comparison(std::int32_t gui_type)
{
    return gui_type == gui_type_diff2 || gui_type == gui_type_diff3 ||
           gui_type == gui_type_merge2 || gui_type == gui_type_merge3;
}
} // namespace

const char* toggle_resource(int index)
{
    // Null outside the table, so a caller can count up from 0 until it gets null.
    return index >= 0 && index < toggle_count ? toggles[index].resource : nullptr;
}

// Flips just the one field. Whether the command is available is reported by get_toggle_state and
// not consulted here.
bool invert_toggle(ZPVDFoldersDiffOptions& options, int id)
{
    const SToggle* toggle = find_toggle(id);
    if (!toggle)
        return false;
    bool& field = toggle->field(options);
    field = !field;
    return true;
}

bool get_toggle_state(const ZPVDFoldersDiffOptions& options, int id, bool& ticked,
                      bool& available)
{
    const SToggle* toggle = find_toggle(id);
    if (!toggle)
        return false;
    // The accessors only read through the reference here.
    const bool value = toggle->field(const_cast<ZPVDFoldersDiffOptions&>(options));
    // The inequality reverses the tick for "display_" fields: display_identical true against
    // ticked_when_clear true gives no tick, and false gives one. For use_size, with
    // ticked_when_clear false, the tick equals the field.
    ticked = value != toggle->ticked_when_clear;
    // The date-and-size option depends on equal_date_mean_equal_files and is unavailable while
    // that is off; every other toggle is always available.
    available = id != ZPVindleCommandIds::get("ID_OPTIONS_EQUAL_DATE_AND_SIZE_MEAN_EQUAL_FILES") ||
                options.comparison.equal_date_mean_equal_files;
    return true;
}

// Two inclusive ranges: ids lying between the last column command and the first sort command
// belong to neither and are refused.
bool is_display_command(int id)
{
    return (id >= first_column_command && id <= last_column_command) ||
           (id >= first_multi_role_sort_command && id <= last_display_command);
}

// Only upper bounds are tested after the first check, so the ids must stay ordered: columns, then
// multi-role sort, then folders grouping. Each value is the distance from the start of its range,
// so first_folders_grouping_command + 2 stores 2.
bool apply_display_command(SZPVindleFolderDisplayOptions& display, int id, std::int32_t gui_type)
{
    if (!is_display_command(id))
        return false;
    if (id <= last_column_command)
    {
        const std::int32_t column = id - first_column_command;
        // A column command is a switch: first_column_command + 3 hides column 3 if it is shown now
        // and shows it otherwise. The current state is asked for with the window type, since it
        // takes both the options and that type to tell.
        display.set_column_shown(column,
                                 !fnIsFolderColumnShown(display, column, is_comparison(gui_type)));
    }
    else if (id < first_folders_grouping_command)
        display.multi_role_sort = id - first_multi_role_sort_command;
    else
        display.folders_grouping = id - first_folders_grouping_command;
    return true;
}
} // namespace ZPVDFolderOptionCommands
