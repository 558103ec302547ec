// Statistics queries, the comparison result, the statistics dialog and the switch to writing.
#include "pallwick/vindle/src/document/ZPVindleComparisonResults.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

namespace
{
// A member's identifier is a base plus an item number. Document-wide items start at 100000, so the
// error count, item 6, is 100006.
constexpr std::uint32_t document_base = 100000;
// Each couple owns a block of 10000: item 1 of couple 2 is 20001. A couple number has to stay
// below 10, as 10 * 10000 would land on the document's block.
constexpr std::uint32_t couple_base = 10000;

// The member's value when it is set.
bool value_of(const ZubDataSet& summary, std::uint32_t id, std::int64_t& value)
{
    // On a missing member `value` is left untouched; callers that ignore the result rely on the
    // zero they put there.
    std::uint64_t raw = 0;
    if (!summary.get_value(id, raw))
        return false;
    value = static_cast<std::int64_t>(raw);
    return true;
}

// True only for a known, nonzero error count. A missing count is not taken as an error, so the
// queries below still answer for kinds that do not set it.
bool has_error_items(const ZubDataSet* summary)
{
    return ZPVindleComparisonResults::has_errors(summary) == 1;
}

// The sum of the set members `items` under `base`; false when none is set.
bool sum_set(const ZubDataSet& summary, std::uint32_t base, std::initializer_list<std::uint32_t> items,
             std::int64_t& sum)
{
    // Kept apart from the sum, because members that are set but all zero give a valid total of 0,
    // unlike members that are not set at all.
    bool any = false;
    sum = 0;
    for (std::uint32_t item : items)
    {
        std::int64_t value = 0;
        if (value_of(summary, base + item, value))
        {
            sum += value;
            any = true;
        }
    }
    return any;
}

} // namespace

// ---- Statistics queries ----------------------------------------------------------------------

int ZPVindleComparisonResults::has_errors(const ZubDataSet* summary)
{
    // The answer has three states, like the other yes/no queries here: 1 yes, 0 no, 2 unknown.
    // Testing it as a bool would turn "unknown" into "yes".
    std::int64_t value = 0;
    if (!summary || !value_of(*summary, document_base + 6, value))
        return 2;
    return value != 0 ? 1 : 0;
}

int ZPVindleComparisonResults::are_identical(const ZubDataSet* summary, int couple)
{
    // With error items the counts do not cover everything, so neither "identical" nor "different"
    // is claimed.
    if (!summary || has_error_items(summary))
        return 2;
    std::int64_t value = 0;
    // When "changed" is set it decides alone: 0 gives 1 (identical) and 5 gives 0, whatever
    // "unchanged" holds.
    if (value_of(*summary, std::uint32_t(couple) * couple_base + 1, value))
        return value == 0 ? 1 : 0;
    // Kinds that set "changed" only when there are differences mark identical sides with
    // "unchanged" alone.
    if (value_of(*summary, std::uint32_t(couple) * couple_base + 3, value) && value != 0)
        return 1;
    // Neither count settles it, for instance "changed" missing and "unchanged" 0.
    return 2;
}

int ZPVindleComparisonResults::has_conflicts(const ZubDataSet* summary)
{
    if (!summary || has_error_items(summary))
        return 2;
    std::int64_t value = 0;
    if (!value_of(*summary, document_base + 2, value))
        return 2;
    return value != 0 ? 1 : 0;
}

// -1 means the count is not known, as opposed to 0 conflicts; callers must test for it before
// adding or showing the number.
std::int64_t ZPVindleComparisonResults::get_conflicts_count(const ZubDataSet* summary)
{
    std::int64_t value = 0;
    if (!summary || has_error_items(summary) || !value_of(*summary, document_base + 9901, value))
        return -1;
    return value;
}

// For couple 2 this reads member 29900, still inside that couple's block.
std::int64_t ZPVindleComparisonResults::get_pair_summary_count(const ZubDataSet* summary,
                                                               int couple)
{
    std::int64_t value = 0;
    if (!summary || has_error_items(summary) ||
        !value_of(*summary, std::uint32_t(couple) * couple_base + 9900, value))
        return -1;
    return value;
}

// Item 3, "unchanged", is left out of the sum. With 3 in item 1, 2 in item 4 and the others
// missing, the result is 5; with none set it is -1. Error items do not block this count, unlike
// get_pair_summary_count().
std::int64_t ZPVindleComparisonResults::count_pair_differences(const ZubDataSet* summary,
                                                               int couple)
{
    std::int64_t sum = 0;
    if (!summary || !sum_set(*summary, std::uint32_t(couple) * couple_base, {1, 2, 4, 5}, sum))
        return -1;
    return sum;
}

std::int64_t ZPVindleComparisonResults::count_all_differences(const ZubDataSet* summary)
{
    std::int64_t sum = 0;
    if (!summary)
        return -1;
    // Item 6 is the error count, so errors add to the differences here. The result of sum_set is
    // dropped: a summary with none of these members gives 0, and -1 is kept for a null summary.
    sum_set(*summary, document_base, {1, 2, 4, 5, 6, 7}, sum);
    return sum;
}

std::int64_t ZPVindleComparisonResults::count_all_items(const ZubDataSet* summary)
{
    if (!summary)
        return -1;
    std::int64_t unchanged = 0;
    // "unchanged" stays 0 when the member is missing.
    value_of(*summary, document_base + 3, unchanged);
    return count_all_differences(summary) + unchanged;
}

bool ZPVindleComparisonResults::is_comparison_empty(const ZubDataSet* summary, bool default_value)
{
    if (!summary)
        return default_value;
    // The null case is already gone, so the count cannot be the -1 of a missing summary.
    if (count_all_items(summary) > 0)
        return false;
    // Asked only when no item was counted: a nonzero item 12 still makes the comparison non-empty,
    // while a missing or zero one leaves it empty.
    std::int64_t value = 0;
    if (!value_of(*summary, document_base + 12, value))
        return true;
    return value == 0;
}

// ---- Hooks -----------------------------------------------------------------------------------

ZPVindleComparisonResults::SHooks& ZPVindleComparisonResults::hooks()
{
    // Created on the first call and shared by the whole process. Callers get a reference, so
    // assigning a member installs a hook; nothing here locks it.
    static SHooks instance;
    return instance;
}

void ZPVindleComparisonResults::log_message(ZPVindleDocument* document,
                                            const ZubDescriptiveError& error, bool show,
                                            const wxString& caption)
{
    // An installed hook replaces the routes below entirely. Without one the document's own
    // application is tried, then the global one.
    const SHooks& installed = hooks();
    if (installed.log_message)
    {
        installed.log_message(document, error, show, caption);
        return;
    }
    ZPVindleApp* app = document ? document->get_application() : nullptr;
    if (!app)
        app = ZPVindleApp::get();
    // Without an application only the numeric code is passed on; the description, `show` and the
    // caption are lost.
    if (app)
        app->log_message(error, show, caption);
    else
        ZPVDDocument::report_error(document, ZubError(error.code()), nullptr);
}

// ---- Operations on a document ------------------------------------------------------------

ZubError ZPVindleComparisonResults::compare_and_show_result(ZPVindleDocument& document,
                                                            NQUserInterface* ui)
{
    // Covers loading and the summary alike, and ends when the function returns.
    const NQProgressZoneScope zone(ui);
    ZubError code = document.load(ui);
    ZubDataSet summary;
    if (code.code() < 1000)
        code = document.get_comparison_summary(summary, ui);
    // The failure's description is taken before anything else can replace it.
    const ZubDescriptiveError failure =
        code.code() >= 1000 ? ZubDescriptiveError(code) : ZubDescriptiveError();
    // Progress is suspended while a message or an error is shown; the matching call with false
    // below must be reached on both branches.
    if (ui)
        ui->no_progress_zone(true);
    if (code.code() < 1000)
    {
        // Couple 2 is the one reported. Only a definite 1 counts as identical; the unknown answer
        // 2 takes the other text.
        const bool identical = are_identical(&summary, 2) == 1;
        if (ui)
            ui->message(zub_translate(identical ? "The documents are identical"
                                                : "The documents are different")
                            .to_wx(),
                        zub_translate("Comparison result").to_wx(), 2048, false);
        // Codes below 1000 are not failures, so the caller gets a plain success.
        code = ZubError();
    }
    else
        log_message(&document, failure, true, zub_translate("Could not compare documents").to_wx());
    if (ui)
        ui->no_progress_zone(false);
    // A failure returned here has already been logged and need not be reported again by the
    // caller.
    return code;
}

ZubError ZPVindleComparisonResults::show_comparison_statistics(ZPVindleDocument& document,
                                                               bool selection_only,
                                                               NQUserInterface* ui)
{
    ZubSmartPtr<ZPVindleDocumentExportOptions> options;
    ZubError code = document.find_or_create_inout_options(true, merge_format_html, options, true);
    if (code.code() >= 1000)
        return code;
    // The report goes to a temporary file, whose ".html" suffix tells the viewer what it holds.
    const ZPUrlPtr url = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(
        ZubDescStr(".html", ZUB_STR_END, ZubEnc::utf8));
    if (!url)
    {
        // No file system makes temporary files.
        ZubError::clear_thread_description();
        return ZubError(1003);
    }
    // Both cases assign the scope, so a selection-only call leaves nothing behind for a later full
    // one if the options object is reused.
    if (document.is_folder())
        options->tree_subset_scope = selection_only ? 2 : 0;
    SSourceDescription location;
    location.url = url;
    options->set_location_information(access_mode_file, location);
    if (document.is_folder())
        options->set_sub_reports_format(merge_format_html);
    // Switched on for this one save and off again before its code is examined, so an early return
    // on failure cannot leave the options restricted to statistics.
    options->set_statistics_only(true);
    code = ZPVDDocument::load_or_save_reporting_errors(document, true, 0, merge_format_html,
                                                       nullptr, ui, options.pointer());
    options->set_statistics_only(false);
    if (code.code() >= 1000)
        return code;
    // Without a dialog hook the report is still written and the call succeeds, but nothing is
    // displayed.
    if (hooks().show_statistics_dialog)
        hooks().show_statistics_dialog(url, ui ? ui->ui_get_scope() : nullptr,
                                       document.get_application());
    return ZubError();
}

// True only when this call switched the document to writing. False covers a document already
// writable, a side that may not be edited and a failed preparation, of which only the last is
// logged.
bool ZPVindleComparisonResults::make_writable_for_editing(ZPVindleDocument& document,
                                                          NQUserInterface* ui,
                                                          std::int32_t role)
{
    if (!document.is_read_only())
        return false;
    const std::int32_t gui = document.get_gui_type_value();
    // The range test relies on the comparison types being consecutive in the enumeration. In a
    // comparison only the result can be made writable this way; a single-file document allows it
    // for any role.
    const bool comparison = gui >= gui_type_diff2 && gui <= gui_type_merge3;
    if (!document.is_mono_file() && !(comparison && role == kRoleResult))
        return false;
    SNQUserSettings settings;
    ZubError code;
    {
        // The inner block ends the progress zone before the mode changes or an error is shown.
        const NQProgressZoneScope zone(ui);
        ZPTargetList targets;
        code = document.get_output_targets(true, merge_format_result, targets, nullptr);
        if (code.code() < 1000)
        {
            // States what the targets should be: existing items that are not folders. Only the
            // members named in the flags are filled in.
            IZPDCFileSystemItem::SFileMetaData expected;
            expected.flags = IZPDCFileSystemItem::SFileMetaData::present_folder |
                                IZPDCFileSystemItem::SFileMetaData::present_deleted;
            expected.is_folder = false;
            expected.deleted = false;
            bool skip = false;
            code = ZubError(ZPVDDocumentOutputs::prepare_targets_for_writing(
                targets, expected, false, skip, settings, ui, false, false, nullptr));
        }
    }
    if (code.code() < 1000)
    {
        // Done only after the targets were prepared successfully, so a refusal leaves the document
        // read-only.
        document.set_read_only_mode(false, ui);
        return true;
    }
    log_message(&document, ZubDescriptiveError(code), true, wxString());
    return false;
}
