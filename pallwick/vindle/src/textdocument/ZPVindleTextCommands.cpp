// The commands the text document carries out itself (favourite languages, XML reformatting
// in the editor), the resource names of its window, and pasting text as a source.
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/diff/ZubTextFilter.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/document/ZPVindleFilterOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

namespace
{
// Command ids 6000 to 6199 stand for positions in the configured list of favourite languages, 200
// slots in all. The id minus 6000 is the zero-based position, so 6003 selects the fourth
// favourite.
constexpr std::int32_t first_favourite_language = 6000;
constexpr std::int32_t last_favourite_language = 6199;

ZubError unsupported()
{
    return ZubError(1091, zub_translate("The functionality is not supported"));
}
} // namespace

// Favourite-language ids are handled first, as a range. The two XML commands are matched
// afterwards by ids looked up by name, and any other id does nothing.
void ZPVindleTextDocument::execute_command(std::int32_t command, NQUserInterface* ui)
{
    if (command >= first_favourite_language && command <= last_favourite_language)
    {
        ZPClientConfiguration* config = get_application() ? get_application()->get_config(0)
                                                          : nullptr;
        if (!config)
            return;
        const CZUBList<ZubDescStr>& favourites = config->languages_options.favourite_languages;
        // The list is walked with a counter beside the iterator. An id beyond its last entry
        // matches nothing: with three favourites, 6003 gives index 3 and the display options stay
        // as they are.
        std::int32_t index = 0;
        for (auto it = favourites.Begin(); it != favourites.End(); ++it, ++index)
            if (index == command - first_favourite_language)
            {
                // A whole record: the decorations go back to their defaults too.
                SZPVindleTextDocumentDisplayOptions display;
                display.language = *it;
                set_display_options(display);
                return;
            }
        return;
    }
    if (command == ZPVindleCommandIds::get("ID_EDIT_XMLPRETTYPRINT"))
        (void)reformat_xml(false, ui);
    else if (command == ZPVindleCommandIds::get("ID_EDIT_XMLCOMPACT"))
        (void)reformat_xml(true, ui);
}

// Runs the pretty-print or compact filter over the editor text: find the filter's options, show
// their box, create the filter, apply it, then keep its side effects. Codes of 1000 and above are
// failures; 0 also covers the case where no matching filter exists.
int ZPVindleTextDocument::reformat_xml(bool compact, NQUserInterface* ui)
{
    // Leaves read-only mode unless the interface is locked. It runs before the options box and
    // again after it, because the state is tested afresh on both occasions. Its own result is
    // ignored.
    const auto become_editable = [&]
    {
        if (!is_ui_locked() && is_read_only())
            (void)set_read_only_mode(false, ui);
    };
    become_editable();

    // The edit filters are taken from the file-type options once and kept.
    SZPVindleFilters& filters = m_state.edit_filters;
    // The copy is made again as long as either list is empty, so both must have entries before the
    // file-type options stop being consulted.
    if (filters.loading.count() == 0 || filters.saving.count() == 0)
    {
        const std::int32_t role = is_mono_file() ? 0 : kRoleResult;
        ZubSmartPtr<ZPVDTextFileTypeOptions> file_type = m_state.side_file_type_options[role];
        if (!file_type)
            file_type = resolve_file_type_options(role);
        if (file_type)
            filters = file_type->filters;
    }
    // Must come before the lookup below, which searches these same filters by name, and it also
    // runs when no file-type options were found.
    filters.ensure_xml_filters();
    ZPVindleFilterOptions* options = filters.find_filter(
        ZubDescStr(compact ? "compact-xml" : "pretty-print-xml", ZUB_STR_END, ZubEnc::us_ascii),
        !compact);
    if (!options)
        return 0;

    IZPTextDocumentCoordinator* coordinator = get_text_coordinator();
    const int shown = options->show_options_box(
        get_application(), coordinator ? coordinator->get_dialog_parent() : nullptr,
        side_effects);
    if (shown >= 1000)
        return shown;
    become_editable();

    if (!is_mono_file())
        return unsupported().code();
    options->set_active(ZPVindleFilterOptions::active_on);
    ZubSmartPtr<ZPVindleFilter> filter =
        options->create_filter(E3WayDifferentiationRole(0), side_effects);
    // Two steps can give null here, a filter that is not a text filter and a text filter without
    // an inner one; both end as error 1091.
    ZPVindleTextFilter* text_filter = fnAsTextFilter(filter.pointer());
    ZubTextFilter* editing = text_filter ? text_filter->get_text_filter() : nullptr;
    if (!editing)
        return unsupported().code();
    // Tested before the editor is touched, so a refused filter leaves the text unchanged.
    if (!editing->is_editor_friend())
        return ZubError(1002, zub_translate("The filter cannot edit a text in place")).code();
    const int code = apply_filter_to_editor(*editing);
    if (code >= 1000)
        return code;

    // The recorded effects are replaced only after the edit has succeeded. Until then the previous
    // ones stay, and they are what the options box and create_filter were given. A filter that
    // reports no effects leaves the list empty.
    CZUBList<ZubSmartPtr<ZPVindleFilterSideEffects>>& left = side_effects.roles[0].list;
    left.Empty();
    if (ZubSmartPtr<ZPVindleFilterSideEffects> effects = filter->get_side_effects())
        left.AddTail(effects);
    return 0;
}

const char* ZPVindleTextDocument::get_toolbar_name() const
{
    return is_comparing_gui_type() ? "fnMergeFileFrameToolbar" : "fnEditFrameToolbar";
}

const char* ZPVindleTextDocument::get_document_options_menu_name() const
{
    return is_comparing_gui_type() ? "fnTextComparisonOptionsMenu" : "";
}

// A missing clipboard hook, a failed read and a clipboard without text all count as nothing to
// paste and return 0; otherwise the result is that of import_source_data.
int ZPVindleTextDocument::paste_source(std::int32_t role, NQUserInterface* ui)
{
    const auto& read = desktop_hooks().get_clipboard_text;
    if (!read)
        return 0;
    wxString text;
    bool has_text = false;
    if (read(text, has_text).is_failure() || !has_text)
    {
        // The failed read is not reported to the caller, so its error description must not linger
        // on the thread.
        ZubError::clear_thread_description();
        return 0;
    }
    ZPVindleTextData data{ZubDescStr(text)};
    return import_source_data(role, ui, 1, &data);
}
