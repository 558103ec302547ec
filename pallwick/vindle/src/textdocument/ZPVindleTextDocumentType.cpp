// The text document type's registration values, command table and statistics members.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextLoading.h"

#include <iterator>

#include <wx/defs.h>

namespace
{
using Type = ZPVindleDocumentType;

// Supplies what the text document type hands to its base class and to callers: a command table,
// two tables of statistics members, and a definition that gathers them with labels, classes and a
// recognizer factory. The first call of instance() builds that definition and passes it to the
// base constructor; the static getters return the same tables afterwards. Pasting goes through the
// desktop hooks and ends in a temporary source. In the command table a row has either a symbolic
// name with id 0, or a null name with a ready toolkit id, as in the last row.
const Type::SCommandEntry text_commands[] = {
    {"ID_MERGE_RESOLVE_CONFLICT_L", 0, 10, nullptr, nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_O", 0, 10, nullptr, nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_R", 0, 10, nullptr, nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_LR", 0, 10, "resolve_left_then_right", nullptr, "resolve-conflict-left-right"},
    {"ID_MERGE_RESOLVE_CONFLICT_RL", 0, 10, "resolve_right_then_left", nullptr, "resolve-conflict-right-left"},
    {"ID_MERGE_RESOLVE_CONFLICT_INLINE", 0, 10, "resolve_inline", nullptr, "resolve-conflict-inline"},
    {"ID_MERGE_RESOLVE_CONFLICT_INLINE_L", 0, 10, "resolve_inline_favor_left", nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_INLINE_R", 0, 10, "resolve_inline_favor_right", nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_INLINE_LR", 0, 10, "resolve_inline_left_then_right", nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_INLINE_RL", 0, 10, "resolve_inline_right_then_left", nullptr, nullptr},
    {"ID_MERGE_RESOLVE_CONFLICT_KEEP_ORPHANS", 0, 10, "resolve_keep_orphans", nullptr, "keep-orphans"},
    {"ID_MERGE_RESOLVE_CONFLICT_REMOVE_ORPHANS", 0, 10, "resolve_remove_orphans", nullptr, "remove-orphans"},
    {"ID_MERGE_RESOLVE_CONFLICT_NONE", 0, 10, nullptr, nullptr, nullptr},
    {"ID_GOTO_PREV_DIFF", 0, 7, nullptr, nullptr, nullptr},
    {"ID_GOTO_NEXT_DIFF", 0, 7, nullptr, nullptr, nullptr},
    {"ID_GOTO_PREV_CONFLICT", 0, 7, nullptr, nullptr, nullptr},
    {"ID_GOTO_NEXT_CONFLICT", 0, 7, nullptr, nullptr, nullptr},
    {"ID_GOTO_PREV_UNRESOLVED_CONFLICT", 0, 7, nullptr, nullptr, nullptr},
    {"ID_GOTO_NEXT_UNRESOLVED_CONFLICT", 0, 7, nullptr, nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_WS_START", 0, 17, "options_toggle_ignore_ws_start", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_WS_MIDDLE", 0, 17, "options_toggle_ignore_ws_middle", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_WS_END", 0, 17, "options_toggle_ignore_ws_end", nullptr, nullptr},
    {"ID_OPTIONS_BLANK_LINES_EMPTY", 0, 17, "options_toggle_blank_lines_as_empty", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_CASE", 0, 17, "options_toggle_ignore_text_case", nullptr, nullptr},
    {"ID_OPTIONS_IGNORE_EOL", 0, 17, "options_toggle_ignore_eol", nullptr, nullptr},
    {"ID_OPTIONS_SHOW_SPACES", 0, 16, "options_toggle_show_whitespaces", nullptr, nullptr},
    {"ID_OPTIONS_SHOW_EOL", 0, 16, "options_toggle_show_eol", nullptr, nullptr},
    {"ID_OPTIONS_SHOW_LINE_NUMBERS", 0, 16, "options_toggle_show_line_numbers", nullptr, nullptr},
    {"ID_OPTIONS_WRAP_LINES", 0, 16, "options_toggle_wrap_lines", nullptr, nullptr},
    {"ID_EDIT_GOTO_LINE", 0, 0, "edit_goto_line", "Ctrl-G", nullptr},
    {nullptr, wxID_SELECTALL, 0, nullptr, nullptr, nullptr},
};

// The length is sizeof minus one because sizeof counts the terminating NUL: the path
// "granularity[@type='blocks']/@changed" takes 37 bytes and is stored as 36. This holds for string
// literals only; a char pointer would yield the size of the pointer.
#define ZPV_MEMBER(id, parent, text)                                                               \
    {                                                                                              \
        id, parent, text, sizeof(text) - 1, ZubEnc::us_ascii, ZubDataSetProfile::TYPE_INT32        \
    }
const ZubDataSetProfile::SMemberTableEntry pair_entries[] = {
    ZPV_MEMBER(1000, -1, "granularity[@type='files-text']/@changed"),
    ZPV_MEMBER(1030, -1, "granularity[@type='blocks']/@changed"),
    ZPV_MEMBER(1031, -1, "granularity[@type='blocks']/@inserted"),
    ZPV_MEMBER(1032, -1, "granularity[@type='blocks']/@deleted"),
    ZPV_MEMBER(1033, -1, "granularity[@type='blocks']/@unchanged"),
    ZPV_MEMBER(1034, -1, "granularity[@type='blocks']/@ignored"),
    ZPV_MEMBER(1036, -1, "granularity[@type='lines']/@changed"),
    ZPV_MEMBER(1037, -1, "granularity[@type='lines']/@inserted"),
    ZPV_MEMBER(1038, -1, "granularity[@type='lines']/@deleted"),
    ZPV_MEMBER(1039, -1, "granularity[@type='lines']/@unchanged"),
    ZPV_MEMBER(1040, -1, "granularity[@type='lines']/@ignored"),
    ZPV_MEMBER(9900, -1, ""),
};
// The second row names 1035, the id of the first row, as its parent, while the rows of the pair
// table all use -1. Changing the id of the conflict row therefore means changing that parent too.
const ZubDataSetProfile::SMemberTableEntry merge_entries[] = {
    ZPV_MEMBER(1035, -1, "granularity[@type='blocks']/@conflict"),
    ZPV_MEMBER(9901, 1035, ""),
};
#undef ZPV_MEMBER

// The count comes from the array itself, so adding or removing a row needs no second edit here.
const Type::MemberTable pair_members = {pair_entries, std::uint32_t(std::size(pair_entries))};
const Type::MemberTable merge_members = {merge_entries, std::uint32_t(std::size(merge_entries))};

// Each call creates a separate recognizer and keeps no pointer to it, so its release is up to the
// caller. The definition stores the address of this function, not a recognizer.
ZubMime::Recognizer* new_recognizer()
{
    return new ZubMime::SimpleTextRecognizer();
}

// Runs while the single instance is being constructed, so the translated labels are looked up at
// the first call of instance(), not at program start.
Type::SDefinition definition()
{
    Type::SDefinition d;
    d.name = ZubDescStr("texts", ZUB_STR_END, ZubEnc::us_ascii);
    d.document_label = zub_translate("Text Document");
    d.editor_label = zub_translate("Text Editor");
    d.mime_pattern = ZubDescStr("text/*", ZUB_STR_END, ZubEnc::us_ascii);
    // This string has to name the same class as the wxCLASSINFO on the next line. The compiler
    // checks only the latter, so a renamed class needs this text changed by hand.
    d.document_class_name = wxS("ZPVindleTextDocument");
    d.plain_document_class = wxCLASSINFO(ZPVindleTextDocument);
    d.comparison_options_class = wxCLASSINFO(ZPVDTextDiffOptions);
    d.file_type_options_class = wxCLASSINFO(ZPVDTextFileTypeOptions);
    d.extra_base_statistics = pair_members;
    d.extra_document_statistics = merge_members;
    d.commands = text_commands;
    d.command_count = std::int32_t(std::size(text_commands));
    d.recognizer_factory = &new_recognizer;
    // Only the address is kept, so the module must live as long as the type that uses it.
    d.script_module = &ZPVindleTextDocument::script_module();
    d.recognizer_order = 1000;
    return d;
}
} // namespace

ZPVindleTextDocumentType::ZPVindleTextDocumentType() : ZPVindleDocumentType(definition()) {}

ZPVindleTextDocumentType& ZPVindleTextDocumentType::instance()
{
    // A function-local static is constructed when control first gets here and reused from then on.
    // With the constructor private, outside code obtains the type through this function.
    static ZPVindleTextDocumentType type;
    return type;
}

// Only the kind and the format of the activity decide. Any kind other than an import is accepted
// whatever its format; an import passes only with merge_format_unixpatch.
bool ZPVindleTextDocumentType::accepts_activity(bool, const SMergeDocumentActivity& activity,
                                                const SZPVindleAllDocumentsOptions*,
                                                bool& refuse_for_good) const
{
    // Written before the decision, so the caller gets a defined value with either result and an
    // old true cannot survive.
    refuse_for_good = false;
    return activity.kind != SMergeDocumentActivity::kind_import ||
           activity.format == merge_format_unixpatch;
}

// Returns the array that definition() registers. It has static storage, so callers must not free
// it, and `count` is the only bound they get, as no end marker closes the table.
const ZPVindleDocumentType::SCommandEntry* ZPVindleTextDocumentType::get_command_table(int& count)
{
    count = int(std::size(text_commands));
    return text_commands;
}

// The same table that definition() gives as the extra base statistics, so registration and this
// getter cannot drift apart.
const ZPVindleDocumentType::MemberTable& ZPVindleTextDocumentType::get_pair_statistics_members()
{
    return pair_members;
}

// Counterpart for merges: the table registered as the extra document statistics.
const ZPVindleDocumentType::MemberTable& ZPVindleTextDocumentType::get_merge_statistics_members()
{
    return merge_members;
}

wxDataObject* ZPVindleTextDocumentType::get_pasting_dropping_data_object() const
{
    // The hook is tested before it is called because it is unset when there are no windows.
    const auto& make = ZPVDDocument::desktop_hooks().make_text_data_object;
    return make ? make() : nullptr;
}

ZubError ZPVindleTextDocumentType::fill_paste_drop_source(const wxDataObject* data_object,
                                                          NQUserInterface*,
                                                          SSourceDescription& source) const
{
    const auto& read = ZPVDDocument::desktop_hooks().get_data_object_text;
    wxString text;
    // The order of the tests matters: the pointer and the hook are both checked before the object
    // is dereferenced and read. A reader that returns false gives the same error as a missing
    // object.
    if (!data_object || !read || !read(*data_object, text))
        return ZubError(1023, zub_translate("Unsupported data object format to paste in a text document"));
    const ZubDescriptiveError written = fnWriteTextSource(ZubDescStr(text), source);
    // Codes from 1000 up are failures. A lower code counts as success, so the title is still set
    // and the code is passed on to the caller.
    if (written.code() >= 1000)
        return ZubError(written);
    // Has to follow the write, because fnWriteTextSource replaces the whole description and would
    // discard a title set earlier.
    source.title = zub_translate("Clipboard");
    return ZubError(written);
}
