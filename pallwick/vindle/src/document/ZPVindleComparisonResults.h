// What a comparison tells about itself once computed: the queries on its statistics (a
// ZubDataSet whose members are numbered group base + item, 10000 x couple for the couples
// 0 ancestor/left, 1 ancestor/right, 2 left/right, 100000 for the whole comparison; items
// 1 changed, 2 conflicting, 3 unchanged, 4 inserted, 5 deleted, 6 in error, 7 unknown,
// 12 the folder item of the folder comparison, 9900 per couple the type's summary count,
// 9901 overall the conflict count), the comparison result shown to the user, the statistics
// dialog and the switch of a read-only document to writing. The dialogs and the application
// log are reached through replaceable hooks. Main thread.
#pragma once

#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <cstdint>
#include <functional>
#include <wx/string.h>

class NQUserInterface;
class SZPVindleAllDocumentsOptions;
class ZPVindleApp;
class ZPVindleDocument;
class wxWindow;

class ZPVindleComparisonResults
{
public:
    // ---- Statistics queries (`summary` may be null: no data set) ------------------------
    // Unset members count as absent. "Errors": overall item 6 set and not 0.

    // 2 without data set or with item 100006 unset; 1 when it is not 0; else 0.
    static int has_errors(const ZubDataSet* summary);
    // 2 without data set or with errors; else from item couple x 10000 + 1: 1 when 0, 0 when
    // not 0; when it is unset, 1 when the couple's item 3 (unchanged) is set and not 0, else 2.
    static int are_identical(const ZubDataSet* summary, int couple);
    // 2 without data set or with errors; else from item 100002: 1 when not 0, 0 when 0, 2
    // when unset.
    static int has_conflicts(const ZubDataSet* summary);
    // -1 without data set or with errors; else item 109901, -1 when unset.
    static std::int64_t get_conflicts_count(const ZubDataSet* summary);
    // -1 without data set or with errors; else item couple x 10000 + 9900, -1 when unset.
    static std::int64_t get_pair_summary_count(const ZubDataSet* summary, int couple);
    // -1 without data set; else the sum of the set items 1, 2, 4, 5 of the couple, -1 when
    // none of them is set.
    static std::int64_t count_pair_differences(const ZubDataSet* summary, int couple);
    // -1 without data set; else the sum of the set overall items 1, 2, 4, 5, 6, 7.
    static std::int64_t count_all_differences(const ZubDataSet* summary);
    // -1 without data set; else count_all_differences plus overall item 3 when set.
    static std::int64_t count_all_items(const ZubDataSet* summary);
    // `default_value` without data set; false when count_all_items > 0; else from overall
    // item 12: true when unset, else whether it is 0.
    static bool is_comparison_empty(const ZubDataSet* summary, bool default_value);

    // ---- Operations on a document -------------------------------------------------------

    // Loads and compares (inside progress zone 0 of `ui` when given), then shows "The
    // documents are identical" or "The documents are different" under "Comparison result"
    // (style 2048); a failure is logged with the caption "Could not compare documents" and
    // returned.
    static ZubError compare_and_show_result(ZPVindleDocument& document, NQUserInterface* ui);
    // Exports the statistics as HTML (format 5) into a temporary ".html" file through the
    // document's HTML export options (folder comparisons: the selection or the whole
    // document, sub-reports in HTML) with `statistics_only` set for the export only, then
    // shows the statistics dialog for that file. The export's failure is returned.
    static ZubError show_comparison_statistics(ZPVindleDocument& document, bool selection_only,
                                               NQUserInterface* ui);
    // For a read-only document that is a single file, or a diff2/diff3 asked for role 3:
    // prepares the document's result targets for writing and leaves read-only mode (true).
    // Otherwise, or when the targets cannot be prepared (logged), false.
    static bool make_writable_for_editing(ZPVindleDocument& document, NQUserInterface* ui,
                                          std::int32_t role);

    // The dialogs and the application log as documents reach them. Every member may be
    // replaced (the GUI layer installs the dialogs; tests install fakes); an empty member
    // takes the built-in behaviour given with it. Main thread.
    struct SHooks
    {
        // The reports dialog for `is_export` and `format` (3, 4, 5 or 8): 1004 when not
        // confirmed; else the chosen format and whether it exported already. Built-in: 1004.
        std::function<ZubError(bool is_export, std::int32_t format, ZPVindleDocument& document,
                               wxWindow* parent, const SZPVindleAllDocumentsOptions* options,
                               std::int32_t& chosen_format, bool& exported)>
            run_reports_dialog;
        // The comparison statistics dialog over the HTML file at `url`, modal. Built-in:
        // nothing.
        std::function<void(const ZPUrlPtr& url, wxWindow* parent, ZPVindleApp* app)>
            show_statistics_dialog;
        // The application's log: shows (`show`) or logs `error` under `caption` (empty: the
        // application's). Built-in: the application's `log_message`, else the document
        // base's error report.
        std::function<void(ZPVindleDocument* document, const ZubDescriptiveError& error,
                           bool show, const wxString& caption)>
            log_message;
    };
    static SHooks& hooks();
    // Through `hooks().log_message`.
    static void log_message(ZPVindleDocument* document, const ZubDescriptiveError& error,
                            bool show, const wxString& caption);
};
