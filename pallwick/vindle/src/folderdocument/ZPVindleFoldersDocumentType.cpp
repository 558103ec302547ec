// The folder document type's registration values, command table, statistics members,
// activities, search propositions and options panel provider.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubMimeFolderRecognizer.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include <iterator>

#include <wx/defs.h>

namespace
{
using Type = ZPVindleDocumentType;

// Groups of the table: resolution and writing commands, commands that need a compared item,
// option toggles.
constexpr std::int32_t resolving = 3;
// The numbers go into the group field of the table below. Entries that belong to none of the three
// groups carry 0, for example the selection, column and sort commands.
constexpr std::int32_t on_items = 2;
constexpr std::int32_t toggling = 6;

// Makes an entry for a command known by its number alone, with a null name and null texts. The
// wxID_DELETE entry has no name either, but is written out in full because it also carries
// "resolve_with_removal".
constexpr Type::SCommandEntry fixed(std::int32_t id, std::int32_t group)
{
    return {nullptr, id, group, nullptr, nullptr, nullptr};
}

// An entry identifies its command in one of two ways: by a name with the number left at 0, or by a
// number with a null name. The copy commands cover every pair of different roles: left to right is
// 9146 + 0 + 4 = 9150, and result to ancestor is 9146 + 3 + 8 = 9157. The numbers 9146, 9151, 9156
// and 9161 would copy a role onto itself, so they are left out. Columns 0 to 19 end at 9421, and
// document types 0 to 19 end at 9448.
const Type::SCommandEntry folder_commands[] = {
    // Resolution and writing.
    {"ID_MERGE_RESOLVE_CONFLICT_L", 0, resolving, nullptr, nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_O", 0, resolving, nullptr, nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_R", 0, resolving, nullptr, nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_MOST_RECENT", 0, resolving, "resolve_lost_recent", nullptr, "resolve-by-date-recent"},
    {"ID_MERGE_RESOLVE_CONFLICT_LEAST_RECENT", 0, resolving, "resolve_least_recent", nullptr, "resolve-by-date-old"},
    {"ID_MERGE_RESOLVE_CONFLICT_KEEP_ORPHANS", 0, resolving, "resolve_keep_orphans", nullptr, "keep-orphans"},
    {"ID_MERGE_RESOLVE_CONFLICT_REMOVE_ORPHANS", 0, resolving, "resolve_remove_orphans", nullptr, "remove-orphans"},
    {"ID_MERGE_RESOLVE_CONFLICT_NONE", 0, resolving, nullptr, nullptr, nullptr},
    {"ID_MERGE_ALGORITHMIC_SOLVE", 0, resolving, "resolve_with_rules", nullptr, "algorithmic-solve"},
    {"ID_FILE_WRITE_TO_RESULT", 0, resolving, "file_write_to_result", nullptr, nullptr},
    {"ID_FILE_WRITE_ALL_TO_RESULT", 0, resolving, "file_write_all_to_result", nullptr, "write-to-result"},
    {nullptr, wxID_DELETE, resolving, "resolve_with_removal", nullptr, nullptr},
    {"ID_EDIT_KEEP_SELECTED", 0, resolving, "resolve_with_focused", nullptr, nullptr},
    {"ID_EDIT_REMOVE_WRITE_FLAG", 0, resolving, "edit_remove_write_flag", nullptr, nullptr},
    // Selection.
    {"ID_BOOKMARK_SELECT", 0, 0, "bookmark_select", nullptr, nullptr},
    fixed(wxID_SELECTALL, 0),
    fixed(-1, 0),
    // Items and views.
    {"ID_EDIT_MERGE_DEFAULT", 0, on_items, "", nullptr, "merge-files"},
    {"ID_EDIT_DIFF_DEFAULT", 0, on_items, "edit_diff_all", nullptr, nullptr},
    {"ID_EDIT_DIFF_CONFLICTS", 0, on_items, "edit_diff_conflicts", nullptr, nullptr},
    {"ID_EDIT_VIEW_ITEM", 0, 0, "edit_view_item", nullptr, nullptr},
    {"ID_EDIT_CHECKOUT", 0, 0, "edit_checkout", nullptr, nullptr},
    {"ID_EDIT_IGNORE_CONFLICT", 0, 0, "edit_hide", nullptr, nullptr},
    {"ID_EDIT_UNIGNORE_CONFLICT", 0, 0, "edit_unhide", nullptr, nullptr},
    {"ID_EDIT_DELETE_THIS", 0, 0, "edit_delete", nullptr, nullptr},
    {"ID_EDIT_DO_DIFFS", 0, on_items, "edit_compare", nullptr, nullptr},
    {"ID_EDIT_DO_CONTENT_DIFFS", 0, on_items, "edit_compare_content", nullptr, nullptr},
    {"ID_EDIT_COMPARE_AGAIN", 0, on_items, "edit_compare_again", nullptr, nullptr},
    {"ID_EDIT_LIST_AGAIN", 0, 0, "edit_list_again", nullptr, nullptr},
    {"ID_EDIT_BROWSE_EXTERNAL", 0, 0, "edit_browse_external", nullptr, nullptr},
    {"ID_EDIT_OPEN_EXTERNAL", 0, 0, "edit_open_external", nullptr, nullptr},
    {"ID_SHOW_ITEM_PROPS", 0, 0, "edit_properties", nullptr, nullptr},
    {"ID_SHOW_ITEM_STATS", 0, on_items, "view_statistics", nullptr, nullptr},
    {"ID_COLLAPSE_ALL", 0, 0, "view_collapse_all", nullptr, nullptr},
    {"ID_EXPAND_ALL", 0, 0, "view_expand_all", nullptr, nullptr},
    {"ID_OPTIONS_COMPARE_CONTENTS_IF_UNSURE", 0, on_items, "options_toggle_background_content_diff", nullptr, "allow-filecomp"},
    {"ID_RUN_FOLDERS_VISIT", 0, 0, "options_toggle_folder_visit", nullptr, "run-folders"},
    {"ID_SELECT_FOR_COMPARE", 0, 0, "edit_select_for_compare", nullptr, nullptr},
    {"ID_SELECT_AS_ANCESTOR", 0, 0, "edit_select_as_ancestor", nullptr, nullptr},
    {"ID_COMPARE_TO", 0, 0, "edit_compare_to", nullptr, nullptr},
    {"ID_COMPARE_TO_WITH_ANCESTOR", 0, 0, "edit_compare_to_with_ancestor", nullptr, nullptr},
    {"ID_COMPARE_TOGETHER", 0, 0, "edit_compare_together", nullptr, nullptr},
    {"ID_NEW_FOLDER", 0, 0, "edit_new_folder", nullptr, nullptr},
    {"ID_NEW_TEXT_FILE", 0, 0, "edit_new_file", nullptr, nullptr},
    // Navigation.
    {"ID_GOTO_PREV_DIFF", 0, on_items, nullptr, nullptr, nullptr},
    {"ID_GOTO_NEXT_DIFF", 0, on_items, nullptr, nullptr, nullptr},
    {"ID_GOTO_PREV_CONFLICT", 0, on_items, nullptr, nullptr, nullptr},
    {"ID_GOTO_NEXT_CONFLICT", 0, on_items, nullptr, nullptr, nullptr},
    {"ID_GOTO_PREV_UNRESOLVED_CONFLICT", 0, on_items, nullptr, nullptr, nullptr},
    {"ID_GOTO_NEXT_UNRESOLVED_CONFLICT", 0, on_items, nullptr, nullptr, nullptr},
    // Copies from role s to role t: 9146 + s + 4 t (0 left, 1 right, 2 ancestor, 3 result).
    fixed(9150, 0), fixed(9154, 0), fixed(9158, 0), fixed(9147, 0), fixed(9155, 0),
    fixed(9159, 0), fixed(9152, 0), fixed(9148, 0), fixed(9160, 0), fixed(9153, 0),
    fixed(9149, 0), fixed(9157, 0),
    // Column visibility: 9402 + column.
    fixed(9402, 0), fixed(9403, 0), fixed(9404, 0), fixed(9405, 0), fixed(9406, 0),
    fixed(9407, 0), fixed(9408, 0), fixed(9409, 0), fixed(9410, 0), fixed(9411, 0),
    fixed(9412, 0), fixed(9413, 0), fixed(9414, 0), fixed(9415, 0), fixed(9416, 0),
    fixed(9417, 0), fixed(9418, 0), fixed(9419, 0), fixed(9420, 0), fixed(9421, 0),
    // Opening with the n-th document type: 9429 + n.
    fixed(9429, on_items), fixed(9430, on_items), fixed(9431, on_items), fixed(9432, on_items),
    fixed(9433, on_items), fixed(9434, on_items), fixed(9435, on_items), fixed(9436, on_items),
    fixed(9437, on_items), fixed(9438, on_items), fixed(9439, on_items), fixed(9440, on_items),
    fixed(9441, on_items), fixed(9442, on_items), fixed(9443, on_items), fixed(9444, on_items),
    fixed(9445, on_items), fixed(9446, on_items), fixed(9447, on_items), fixed(9448, on_items),
    // Multi-role sort 0 to 2, folders grouping 0 to 2.
    fixed(9423, 0), fixed(9424, 0), fixed(9425, 0), fixed(9426, 0), fixed(9427, 0),
    fixed(9428, 0),
    // Option toggles.
    {"ID_OPTIONS_CHECK_FILE_SIZES", 0, toggling, "options_toggle_diff_size_diff_file", nullptr, nullptr},
    {"ID_OPTIONS_DIFFERENT_DATE_MEAN_DIFFERENT_FILES", 0, toggling, "options_toggle_diff_date_diff_file", nullptr, nullptr},
    {"ID_OPTIONS_EQUAL_DATE_MEAN_EQUAL_FILES", 0, toggling, "options_toggle_equal_date_equal_file", nullptr, nullptr},
    {"ID_OPTIONS_EQUAL_DATE_AND_SIZE_MEAN_EQUAL_FILES", 0, toggling, "options_toggle_equal_date_and_size_equal_file", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_MISSING_SOURCE", 0, toggling, "options_toggle_hide_missing_in_source", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_MISSING_TARGET", 0, toggling, "options_toggle_hide_missing_in_target", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_MISSING_ANCESTOR", 0, toggling, "options_toggle_hide_missing_in_ancestor", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_MISSING_RESULT", 0, toggling, "options_toggle_hide_missing_in_result", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_PRESENT_SOURCE", 0, toggling, "options_toggle_hide_present_in_source", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_PRESENT_TARGET", 0, toggling, "options_toggle_hide_present_in_target", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_PRESENT_ANCESTOR", 0, toggling, "options_toggle_hide_present_in_ancestor", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_PRESENT_RESULT", 0, toggling, "options_toggle_hide_present_in_result", nullptr, nullptr},
    {"ID_OPTIONS_CRC32", 0, toggling, "options_toggle_use_crc32", nullptr, nullptr},
    {"ID_OPTIONS_MD5", 0, toggling, "options_toggle_use_md5", nullptr, nullptr},
    {"ID_OPTIONS_HIDE_IDENTICAL_FILES", 0, toggling, "options_toggle_hide_identical", nullptr, nullptr},
    {"ID_OPTIONS_HIDE_IDENTICAL_LEFT_RIGHT_FILES", 0, toggling, "options_toggle_hide_identical_left_right", nullptr, nullptr},
    {"ID_OPTIONS_HIDE_IDENTICAL_LEFT_ANCESTOR_FILES", 0, toggling, "options_toggle_hide_identical_left_ancestor", nullptr, nullptr},
    {"ID_OPTIONS_HIDE_IDENTICAL_ANCESTOR_RIGHT_FILES", 0, toggling, "options_toggle_hide_identical_ancestor_right", nullptr, nullptr},
    {"ID_OPTIONS_HIDE_DIFFERENT_FILES", 0, toggling, "options_toggle_hide_different", nullptr, nullptr},
    {"ID_OPTIONS_HIDE_CONFLICTING_FILES", 0, toggling, "options_toggle_hide_conflicting", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_SYSTEM_HIDDEN_FILES", 0, toggling, "options_toggle_hide_system_hidden", nullptr, nullptr},
    {"ID_OPTIONS_SHOW_HIDDEN_ITEMS", 0, toggling, "options_toggle_show_hidden", nullptr, nullptr},
    // Filter editing.
    {"ID_OPTIONS_EDIT_NAME_FILTERS", 0, 0, "options_edit_name_filters", nullptr, nullptr},
    {"ID_OPTIONS_EDIT_STATUS_FILTERS", 0, 0, "options_edit_status_filters", nullptr, nullptr},
    {"ID_OPTIONS_EDIT_DATE_FILTERS", 0, 0, "options_edit_date_filters", nullptr, nullptr},
};
// Catches an entry lost or added by accident. The blocks add up as 14 resolution and writing, 3
// selection, 27 items and views, 6 navigation, 12 copies, 20 columns, 20 document types, 6 sort
// and grouping, 22 toggles and 3 filter commands. A deliberate change to the table has to change
// this number too.
static_assert(std::size(folder_commands) == 133);

// The folder counts of the whole document: folders still to be listed, folders.
#define ZPV_MEMBER(id)                                                                             \
    {                                                                                              \
        id, -1, "", 0, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_INT32                             \
    }
// Each entry is a 32-bit integer member, known by its number and without a name of its own. The
// macro exists only for this one line and is undefined right after it, so it can't clash with
// others.
const ZubDataSetProfile::SMemberTableEntry document_entries[] = {ZPV_MEMBER(12), ZPV_MEMBER(15)};
#undef ZPV_MEMBER
// Holds a pointer to the array above, not a copy, so the array must stay in static storage. The
// count comes from the array itself and follows when a member is added.
const Type::MemberTable document_members = {document_entries,
                                            std::uint32_t(std::size(document_entries))};

// Stays null until set_options_panel_factory() is called. Being shared by the whole program, it
// takes effect for the one folder type whenever that type is next asked for its panel.
ZPVindleFoldersDocumentType::PanelProviderFactory panel_factory = nullptr;

// Serves as the recognizer factory of the definition. Each call makes a new recognizer, which
// belongs to whoever called.
ZubMime::Recognizer* new_recognizer()
{
    return new ZubMime::FolderRecognizer();
}

// Meant for plain ASCII literals such as the type name and the MIME pattern. Texts shown to the
// user go through zub_translate() instead.
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::us_ascii);
}

// Gathers everything the base class needs to know about the folder type. It is a free function
// because it runs while the base class is being constructed, when no member of the derived class
// can be used yet; it reads only data and functions that need no object of this type.
Type::SDefinition definition()
{
    Type::SDefinition d;
    d.name = ascii("folders");
    d.shown = true;
    d.no_file_types = true;
    // The labels are translated when the definition is built, that is, once, during the
    // construction of the type.
    d.document_label = zub_translate("Folder Document");
    d.editor_label = zub_translate("Browser");
    d.mime_pattern = ascii("folder");
    d.document_class_name = wxS("ZPVindleFoldersDocument");
    d.comparison_options_class = wxCLASSINFO(ZPVDFoldersDiffOptions);
    // The same table that get_document_statistics_members() returns, so the registered members and
    // those handed out later can't drift apart.
    d.extra_document_statistics = document_members;
    // The table is passed as a pointer with a separate count, so the two lines belong together.
    // The count is taken from the array, which keeps it right when entries are added.
    d.commands = folder_commands;
    d.command_count = std::int32_t(std::size(folder_commands));
    // The function itself is passed, not a recognizer, so none is created while the type is being
    // defined.
    d.recognizer_factory = &new_recognizer;
    d.recognizer_order = 0;
    // Only the address is kept, so script_module() has to return a reference to an object that
    // lives as long as the type.
    d.script_module = &ZPVindleFoldersDocument::script_module();
    return d;
}
} // namespace

ZPVindleFoldersDocumentType::ZPVindleFoldersDocumentType() : ZPVindleDocumentType(definition()) {}

ZPVindleFoldersDocumentType& ZPVindleFoldersDocumentType::instance()
{
    // Created by the first call and destroyed at program end; later calls return the same object.
    // The language makes this first construction happen once even when several threads arrive
    // together.
    static ZPVindleFoldersDocumentType type;
    return type;
}

// Lets other code supply the options panel, so this type needs no knowledge of the panel class. A
// later call replaces the earlier factory, and passing null takes the panel away again.
void ZPVindleFoldersDocumentType::set_options_panel_factory(PanelProviderFactory factory)
{
    panel_factory = factory;
}

// Decides by one thing alone: a folder document can't serve as the sub-document of another one. An
// activity with as_sub_doc set is refused and any other is accepted; the unnamed flag and the
// options have no influence.
bool ZPVindleFoldersDocumentType::accepts_activity(bool, const SMergeDocumentActivity& activity,
                                                   const SZPVindleAllDocumentsOptions*,
                                                   bool& refuse_for_good) const
{
    // Set on both outcomes, so the caller never reads an old value, and a refusal is not declared
    // final.
    refuse_for_good = false;
    return !activity.as_sub_doc;
}

ZubSmartPtr<IZPPanelProvider> ZPVindleFoldersDocumentType::get_options_panel_provider() const
{
    // Without a registered factory the result is an empty pointer, so callers have to test it
    // before use. Otherwise each call asks the factory again; nothing is stored here.
    return panel_factory ? panel_factory() : ZubSmartPtr<IZPPanelProvider>();
}

// Offers wildcard texts for the first search field. Success is returned in each case, so the code
// does not tell a caller whether anything was offered.
ZubError ZPVindleFoldersDocumentType::get_search_propositions(
    int field, CZUBList<ZubDescStr>& propositions, int& help_section,
    CZUBList<ZubDescStr>& propositions2, int& help_section2) const
{
    // Other fields leave both lists and both help sections exactly as the caller passed them, so
    // the caller has to start them with sensible values.
    if (field != 0)
        return 0;
    // Emptied first, so that what the caller's list held before does not mix with the new entries.
    propositions.Empty();
    // The list is a flat run of threes, and the order carries the meaning: two texts, then the
    // translated description of both. It comes out as "?", "$&?", "Any single character", then
    // "*", "$&*", "Zero or more of any character", six entries in all. A new wildcard has to keep
    // to this pattern.
    for (const char* text : {"?", "$&?"})
        propositions.AddTail(ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8));
    propositions.AddTail(zub_translate("Any single character"));
    for (const char* text : {"*", "$&*"})
        propositions.AddTail(ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8));
    propositions.AddTail(zub_translate("Zero or more of any character"));
    help_section = search_help_section;
    // There is no second set of propositions for folders: its list is emptied, and -1 is stored as
    // its help section.
    propositions2.Empty();
    help_section2 = -1;
    return 0;
}

// Gives access to the commands without creating the type. The array is static, so the caller must
// not free it, and the count is always written.
const ZPVindleDocumentType::SCommandEntry* ZPVindleFoldersDocumentType::get_command_table(int& count)
{
    count = int(std::size(folder_commands));
    return folder_commands;
}

// Like the command table, this can be read before instance() has ever been called, and the
// reference stays valid for the whole run.
const ZPVindleDocumentType::MemberTable& ZPVindleFoldersDocumentType::get_document_statistics_members()
{
    return document_members;
}
