// The one list of the documents' command resource names and its name index.
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"

#include <string_view>
#include <unordered_map>

namespace
{
// Every command resource the documents name, each once. Identifiers follow the order, so new
// names are appended at the end (stored files never hold these numbers, but keeping the order
// keeps the numbers stable from one build to the next).
const char* const names[] = {
    // Commands of every comparison document.
    "ID_FILE_SWAP_L_A",
    "ID_FILE_SWAP_A_R",
    "ID_FILE_SWAP_L_R",
    "ID_FILE_SAVE",
    "ID_FILE_SAVEAS",
    "ID_FILE_SAVE_COMPARISON",
    "ID_FILE_SAVEAS_COMPARISON",
    "ID_FILE_SAVE_SOLVE",
    "ID_FILE_IMPORT_PATCH",
    "ID_FILE_SAVEAS_PATCH",
    "ID_FILE_SAVEAS_GENERIC",
    "ID_FILE_SAVEAS_HTML",
    "ID_FILE_SAVEAS_XML",
    "ID_EDIT_WRITE_MODE",
    "ID_EDIT_SEARCH",
    "ID_EDIT_SEARCHNEXT",
    "ID_EDIT_SEARCHPREVIOUS",
    "ID_EDIT_REPLACE",
    "ID_CLOSE_FIND_BOX",
    "ID_GOTO_NEXT_DIFF",
    "ID_GOTO_PREV_DIFF",
    "ID_GOTO_NEXT_CONFLICT",
    "ID_GOTO_PREV_CONFLICT",
    "ID_GOTO_NEXT_UNRESOLVED_CONFLICT",
    "ID_GOTO_PREV_UNRESOLVED_CONFLICT",
    "ID_BOOKMARK_TOGGLE",
    "ID_BOOKMARK_NEXT",
    "ID_BOOKMARK_PREVIOUS",
    "ID_BOOKMARK_CLEAR",
    "ID_EDIT_XMLPRETTYPRINT",
    "ID_EDIT_XMLCOMPACT",
    "ID_EDIT_SESSION_OPTIONS",
    "ID_EDIT_FILE_TYPE_OPTIONS",
    "ID_MERGE_RESOLVE_CONFLICT_L",
    "ID_MERGE_RESOLVE_CONFLICT_O",
    "ID_MERGE_RESOLVE_CONFLICT_R",
    "ID_MERGE_RESOLVE_CONFLICT_NONE",
    "ID_VIEW_REFRESH",
    "ID_VIEW_FULL_REFRESH",
    "ID_VIEW_HORIZONTAL",
    "ID_VIEW_DIFF3",
    "ID_VIEW_SWAP_2_3",
    "ID_VIEW_COMPARISON_STATS",
    "ID_VIEW_MORE_LANGUAGES",
    // Text documents.
    "ID_MERGE_RESOLVE_CONFLICT_LR",
    "ID_MERGE_RESOLVE_CONFLICT_RL",
    "ID_MERGE_RESOLVE_CONFLICT_INLINE",
    "ID_MERGE_RESOLVE_CONFLICT_INLINE_L",
    "ID_MERGE_RESOLVE_CONFLICT_INLINE_R",
    "ID_MERGE_RESOLVE_CONFLICT_INLINE_LR",
    "ID_MERGE_RESOLVE_CONFLICT_INLINE_RL",
    "ID_MERGE_RESOLVE_CONFLICT_KEEP_ORPHANS",
    "ID_MERGE_RESOLVE_CONFLICT_REMOVE_ORPHANS",
    "ID_OPTIONS_IGNORE_WS_START",
    "ID_OPTIONS_IGNORE_WS_MIDDLE",
    "ID_OPTIONS_IGNORE_WS_END",
    "ID_OPTIONS_BLANK_LINES_EMPTY",
    "ID_OPTIONS_IGNORE_CASE",
    "ID_OPTIONS_IGNORE_EOL",
    "ID_OPTIONS_SHOW_SPACES",
    "ID_OPTIONS_SHOW_EOL",
    "ID_OPTIONS_SHOW_LINE_NUMBERS",
    "ID_OPTIONS_WRAP_LINES",
    "ID_EDIT_GOTO_LINE",
    // Binary documents and their field-editing dialog.
    "ID_COLLAPSE_ALL",
    "ID_EXPAND_ALL",
    "ID_OPTIONS_SHOW_OFFSETS",
    "ID_OPTIONS_OFFSETS_AS_DEC",
    "ID_OPTIONS_OFFSETS_AS_HEX",
    "ID_OPTIONS_RIGHT_BINARY_PANE",
    "ID_EDIT_GOTO_OFFSET",
    "ID_NAME",
    "ID_ROLE",
    "ID_CHK_DYNAMIC",
    // Image documents.
    "ID_IMAGE_SHOW_DIFF",
    "ID_IMAGE_SHOW_DIFFBORDER",
    "ID_IMAGE_SHOW_DIFFOVER",
    "ID_IMAGE_DIFF_CH_PER_CH",
    "ID_IMAGE_ALIGN_LEFT",
    "ID_IMAGE_ALIGN_HMIDDLE",
    "ID_IMAGE_ALIGN_RIGHT",
    "ID_IMAGE_ALIGN_TOP",
    "ID_IMAGE_ALIGN_VMIDDLE",
    "ID_IMAGE_ALIGN_BOTTOM",
    "ID_IMAGE_ALIGN_CENTER",
    "ID_IMAGE_SAME_WIDTH",
    "ID_IMAGE_ORIGINAL_WIDTH",
    "ID_IMAGE_SAME_HEIGHT",
    "ID_IMAGE_ORIGINAL_HEIGHT",
    "ID_IMAGE_SCALE_1x1",
    "ID_IMAGE_RESPECT_RATIO",
    "ID_IMAGE_EQ_UNDER",
    "ID_IMAGE_DIFF_ABOVE",
    "ID_IMAGE_STRETCH",
    "ID_IMAGE_STRETCH_WIDTH",
    "ID_IMAGE_STRETCH_HEIGHT",
    "ID_IMAGE_ZOOM_IN",
    "ID_IMAGE_ZOOM_OUT",
    "ID_IMAGE_ZOOM",
    "ID_IMAGE_ZOOM_1x1",
    "ID_IMAGE_MODE_MOVE_VIEWPORT",
    "ID_IMAGE_MODE_SHIFT_IN_DIFF",
    // Folder documents (their other commands are listed above).
    "ID_MERGE_RESOLVE_CONFLICT_MOST_RECENT",
    "ID_MERGE_RESOLVE_CONFLICT_LEAST_RECENT",
    "ID_MERGE_ALGORITHMIC_SOLVE",
    "ID_FILE_WRITE_TO_RESULT",
    "ID_FILE_WRITE_ALL_TO_RESULT",
    "ID_EDIT_KEEP_SELECTED",
    "ID_EDIT_REMOVE_WRITE_FLAG",
    "ID_BOOKMARK_SELECT",
    "ID_EDIT_MERGE_DEFAULT",
    "ID_EDIT_DIFF_DEFAULT",
    "ID_EDIT_DIFF_CONFLICTS",
    "ID_EDIT_VIEW_ITEM",
    "ID_EDIT_CHECKOUT",
    "ID_EDIT_IGNORE_CONFLICT",
    "ID_EDIT_UNIGNORE_CONFLICT",
    "ID_EDIT_DELETE_THIS",
    "ID_EDIT_DO_DIFFS",
    "ID_EDIT_DO_CONTENT_DIFFS",
    "ID_EDIT_COMPARE_AGAIN",
    "ID_EDIT_LIST_AGAIN",
    "ID_EDIT_BROWSE_EXTERNAL",
    "ID_EDIT_OPEN_EXTERNAL",
    "ID_SHOW_ITEM_PROPS",
    "ID_SHOW_ITEM_STATS",
    "ID_OPTIONS_COMPARE_CONTENTS_IF_UNSURE",
    "ID_RUN_FOLDERS_VISIT",
    "ID_SELECT_FOR_COMPARE",
    "ID_SELECT_AS_ANCESTOR",
    "ID_COMPARE_TO",
    "ID_COMPARE_TO_WITH_ANCESTOR",
    "ID_COMPARE_TOGETHER",
    "ID_NEW_FOLDER",
    "ID_NEW_TEXT_FILE",
    "ID_OPTIONS_CHECK_FILE_SIZES",
    "ID_OPTIONS_DIFFERENT_DATE_MEAN_DIFFERENT_FILES",
    "ID_OPTIONS_EQUAL_DATE_MEAN_EQUAL_FILES",
    "ID_OPTIONS_EQUAL_DATE_AND_SIZE_MEAN_EQUAL_FILES",
    "ID_OPTIONS_IGNORE_MISSING_SOURCE",
    "ID_OPTIONS_IGNORE_MISSING_TARGET",
    "ID_OPTIONS_IGNORE_MISSING_ANCESTOR",
    "ID_OPTIONS_IGNORE_MISSING_RESULT",
    "ID_OPTIONS_IGNORE_PRESENT_SOURCE",
    "ID_OPTIONS_IGNORE_PRESENT_TARGET",
    "ID_OPTIONS_IGNORE_PRESENT_ANCESTOR",
    "ID_OPTIONS_IGNORE_PRESENT_RESULT",
    "ID_OPTIONS_CRC32",
    "ID_OPTIONS_MD5",
    "ID_OPTIONS_HIDE_IDENTICAL_FILES",
    "ID_OPTIONS_HIDE_IDENTICAL_LEFT_RIGHT_FILES",
    "ID_OPTIONS_HIDE_IDENTICAL_LEFT_ANCESTOR_FILES",
    "ID_OPTIONS_HIDE_IDENTICAL_ANCESTOR_RIGHT_FILES",
    "ID_OPTIONS_HIDE_DIFFERENT_FILES",
    "ID_OPTIONS_HIDE_CONFLICTING_FILES",
    "ID_OPTIONS_IGNORE_SYSTEM_HIDDEN_FILES",
    "ID_OPTIONS_SHOW_HIDDEN_ITEMS",
    "ID_OPTIONS_EDIT_NAME_FILTERS",
    "ID_OPTIONS_EDIT_STATUS_FILTERS",
    "ID_OPTIONS_EDIT_DATE_FILTERS",
};
// The length comes from the array itself, so a name appended to the table reaches the assertion,
// the index and count() without a second edit.
constexpr int name_count = int(sizeof(names) / sizeof(names[0]));
// The highest identifier handed out is first_id + name_count - 1. The strict comparison leaves
// room for at most 11999 names: 20000 + 11999 is 31999 and passes, one more gives 32000 and stops
// the build.
static_assert(ZPVindleCommandIds::first_id + name_count < 32000,
              "command identifiers must stay below the program's fixed identifiers");

// The reverse of the table, from name to identifier. The keys are views onto the string literals
// of `names`, which live as long as the program, so no text is copied and no view can dangle. A
// name built at run time must not be added here without storage of its own.
const std::unordered_map<std::string_view, int>& index()
{
    // The lambda runs once, when the first lookup arrives; threads arriving meanwhile wait for it
    // to finish. Afterwards the map is const and only read, so lookups need no lock.
    static const std::unordered_map<std::string_view, int> built = []
    {
        std::unordered_map<std::string_view, int> map;
        // An identifier is the position plus first_id: "ID_FILE_SWAP_L_A" at position 0 gets 20000
        // and "ID_FILE_SAVE" at position 3 gets 20003. Inserting or removing a name in the middle
        // shifts every later one. emplace keeps the first entry of a repeated name, so get() would
        // answer with the lower identifier while name_at() still gave the name at both positions;
        // hence each name is listed once.
        for (int i = 0; i < name_count; ++i)
            map.emplace(names[i], ZPVindleCommandIds::first_id + i);
        return map;
    }();
    return built;
}
} // namespace

namespace ZPVindleCommandIds
{
// Hashes the name and compares its characters, not its address, so a caller may pass text from any
// buffer; the pointer is not kept after the call.
int get(const char* name)
{
    // This test must come before the string_view is made, because building one from a null pointer
    // is undefined behaviour.
    if (!name)
        return unknown_id;
    const auto& map = index();
    const auto found = map.find(std::string_view(name));
    // unknown_id is negative and so never equals a table identifier; callers can compare with it
    // to detect an unknown name.
    return found == map.end() ? unknown_id : found->second;
}

// Together with name_at() this lets a caller walk the whole table: for i from 0 to count() - 1,
// name_at(i) belongs to first_id + i.
int count()
{
    return name_count;
}

// Takes a table position, not an identifier: name_at(3) is "ID_FILE_SAVE", while name_at(20003) is
// null, since the assertion keeps the table shorter than 12000 names. The parameter hides the
// function index() inside this body.
const char* name_at(int index)
{
    // The index is signed, so both ends are checked. The pointer refers to a string literal: the
    // caller neither frees nor changes it.
    return index >= 0 && index < name_count ? names[index] : nullptr;
}
} // namespace ZPVindleCommandIds
