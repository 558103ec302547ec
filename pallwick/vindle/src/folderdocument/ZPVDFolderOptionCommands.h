// The folder window's option commands as pure changes of folder options: the 22 option
// toggles (which field of a copy of the options each inverts, when it shows a tick, when it
// is available) and the numbered display commands (column visibility, multi-role sort,
// folders grouping). The document applies the changed copy; nothing here touches a document.
#pragma once

#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include <cstdint>

namespace ZPVDFolderOptionCommands
{
// Command ids of the display commands: first_column_command + n inverts the visibility of
// column n (n from 0 to 19, numbered as the sort column kinds); the first three set
// multi_role_sort 0, 1, 2, the next three folders_grouping 0, 1, 2.
constexpr int first_column_command = 9402;
constexpr int last_column_command = 9421;
constexpr int first_multi_role_sort_command = 9423;
constexpr int first_folders_grouping_command = 9426;
constexpr int last_display_command = 9428;

// Number of option toggles, and the resource name of toggle i (0-based, table order; null
// out of range).
constexpr int toggle_count = 22;
const char* toggle_resource(int index);

// Inverts the field that toggle `id` stands for; false, nothing changed, for any other id.
bool invert_toggle(ZPVDFoldersDiffOptions& options, int id);
// Whether toggle `id` shows a tick (the three "display_" flags while they are false, every
// other field while it is true) and whether it is available (the rule of equal date and size
// only while equal_date_mean_equal_files is set, every other toggle always). False, outputs
// untouched, for any other id.
bool get_toggle_state(const ZPVDFoldersDiffOptions& options, int id, bool& ticked,
                      bool& available);

// Whether `id` is one of the display commands above.
bool is_display_command(int id);
// Applies display command `id` to `display`: a column is set to the opposite of its current
// visibility for a document of `gui_type` (fnIsFolderColumnShown; column 7 counts as hidden
// outside diff2, diff3, merge2 and merge3), a column without a flag (1, 5, 6, 8 and above)
// changes nothing. False, nothing changed, for an id that is no display command.
bool apply_display_command(SZPVindleFolderDisplayOptions& display, int id, std::int32_t gui_type);
} // namespace ZPVDFolderOptionCommands
