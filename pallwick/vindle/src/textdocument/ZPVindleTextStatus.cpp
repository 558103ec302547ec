// The text document's fields of the main window's status bar: the encoding of the role in
// view, the comparison summary of merge windows, and the caret's line and column.
#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubColour.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/IZPStatusBarFields.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/textdocument/IZPTextViewer.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextStatistics.h"

#include <algorithm>

namespace
{
// The block counts of one pair of roles, in member order (changed, inserted, deleted,
// unchanged, ignored); a member the summary lacks reads 0.
struct SSummaryCounts
{
    std::int32_t values[5] = {0, 0, 0, 0, 0};

    // The ids follow the statistics' layout of pair base plus item: pair 1 with k = 2 reads 10000
    // + 1030 + 2 = 11032, its deleted blocks.
    SSummaryCounts(const ZubDataSet& summary, std::int32_t pair)
    {
        for (std::uint32_t k = 0; k < 5; ++k)
        {
            std::uint64_t value = 0;
            // The data set hands out 64 bits, of which the low 32 are kept. A failed read leaves
            // the initial 0 in place.
            if (summary.get_value(std::uint32_t(pair) * 10000 + 1030 + k, value))
                values[k] = std::int32_t(std::uint32_t(value));
        }
    }
};

wxString colour_text(const ZubColour& colour)
{
    return ZubColour::to_string(colour).to_wx();
}

// "<S B='fill' P='#000'/> count label" with the label chosen by the catalogue's plural rule.
wxString summary_item(const ZubColour& colour, std::int32_t count, const char* singular,
                      const char* plural)
{
    // The plural lookup yields the label alone, so the count is passed twice: once to be printed,
    // once to choose the label.
    return wxString::Format("<S B='%s' P='%s'/> %d %s", colour_text(colour), "#000", count,
                            zub_translate_plural(singular, plural, std::uint32_t(count)).to_wx());
}
} // namespace

// Joins one pair's block counts as deletions, insertions, changes. That is not the member order,
// hence the indices 2, 1, 0 below. Unchanged and ignored blocks are read but not shown.
ZubDescStr ZPVindleTextDocument::build_summary_markup(const SComparisonSummary& summary,
                                                      std::int32_t pair,
                                                      std::int32_t conflicts) const
{
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    // Stands in when the document has no options; it must stay in this scope because `display` may
    // refer to it until the markup is built.
    const SZPVindleDisplayOptions defaults;
    const SZPVindleDisplayOptions& display = set ? set->display_options : defaults;
    const SSummaryCounts counts(summary, pair);
    wxString markup =
        summary_item(fnGetSummaryMarkupColour(display, display.deleted_text_bgcolor),
                     counts.values[2], "deletion", "deletions") +
        " - " +
        summary_item(fnGetSummaryMarkupColour(display, display.inserted_text_bgcolor),
                     counts.values[1], "insertion", "insertions") +
        " - " +
        summary_item(fnGetSummaryMarkupColour(display, display.changed_text_bgcolor),
                     counts.values[0], "change", "changes");
    const std::int32_t gui = get_gui_type_value();
    // Only the merge window types show conflicts; elsewhere the count passed in has no effect, and
    // a merge without conflicts drops the whole part, separator included.
    if ((gui == gui_type_merge2 || gui == gui_type_merge3) && conflicts != 0)
        markup += wxString::Format(
            " - <b><s f='%s'>%d %s</s></b>", colour_text(display.conflict_marker.bgcolor),
            conflicts,
            zub_translate_plural("conflict", "conflicts", std::uint32_t(conflicts)).to_wx());
    return ZubDescStr(markup);
}

ZubDescStr ZPVindleTextDocument::get_line_status_text(const IZPTextViewer* view)
{
    if (!view)
        return ZubDescStr(ZubEnc::utf8);
    return ZubDescStr(wxString::Format(zub_translate("Line %d/%d").to_wx(),
                                       view->get_current_line() + 1, view->get_lines_count()));
}

ZubDescStr ZPVindleTextDocument::get_column_status_text(const IZPTextViewer* view)
{
    if (!view)
        return ZubDescStr(ZubEnc::utf8);
    return ZubDescStr(
        wxString::Format(zub_translate("Col %d").to_wx(), view->get_caret_column() + 1));
}

// Owns the bar's fields from `first` up to the last `trailing` ones: encoding, then the summary in
// comparing windows only, then line and column. That makes 4 or 3 fields, which `wanted` must
// match.
int ZPVindleTextDocument::get_status_text(IZPStatusBarFields& bar, int first, int trailing,
                                          ZPDiffCoordinator* coordinator)
{
    const bool merge = is_comparing_gui_type();
    const int wanted = merge ? 4 : 3;
    // Keeps the range from turning negative on a bar with too few fields: first = 2, 3 fields and
    // trailing = 2 give max(2, 1) = 2, an empty range.
    const int end = std::max(first, bar.get_field_count() - trailing);
    if (end - first != wanted)
        bar.splice_fields(first, end, wanted);

    // A null coordinator, or one of another kind, gives null here. The view is then null too, and
    // the code below handles both.
    auto* frame_coordinator = dynamic_cast<IZPTextDocumentCoordinator*>(coordinator);
    const IZPTextViewer* view =
        frame_coordinator ? frame_coordinator->get_current_text_viewer() : nullptr;
    // Before any view is current a merge window shows the result's encoding.
    std::int32_t encoding_role = 0;
    if (merge)
    {
        encoding_role = view ? view->get_role() : std::int32_t(kRoleResult);
        // Other roles leave the remembered side alone, so moving to the result keeps the summary's
        // pair. This runs before the pair is chosen below, so a change of side shows in the same
        // call. A non-null view implies a non-null frame_coordinator.
        if (view && (encoding_role == 0 || encoding_role == 1))
            frame_coordinator->set_last_side_role(encoding_role);
    }

    int field = first;
    bar.set_field_text(field++, get_saving_encoding_label(encoding_role).to_wx());
    if (merge)
    {
        SComparisonSummary summary;
        // Codes from 1000 up count as failure. The failure ends here as a text in the field, so
        // the thread's error description is cleared rather than left for a later caller.
        if (fill_comparison_summary(summary, nullptr, true).code() >= 1000)
        {
            ZubError::clear_thread_description();
            bar.set_field_text(field, zub_translate("Comparison not computed").to_wx());
        }
        else
        {
            // Three-way windows show the couple of the side seen last, the left one until
            // a side has been seen.
            std::int32_t pair = 2;
            const std::int32_t gui = get_gui_type_value();
            if (gui == gui_type_diff3 || gui == gui_type_merge3)
                pair = frame_coordinator && frame_coordinator->get_last_side_role() == 1 ? 1 : 0;
            // The conflicts come from the document's own coordinator, not from the parameter;
            // without one the count is 0 and the markup omits them.
            IZPTextDocumentCoordinator* counting = get_text_coordinator();
            const std::int32_t conflicts = counting ? counting->count_conflicts() : 0;
            bar.set_field_markup(field, build_summary_markup(summary, pair, conflicts).to_wx());
        }
        // Both branches write the same field, so the step past it is shared.
        ++field;
    }
    bar.set_field_text(field++, get_line_status_text(view).to_wx());
    bar.set_field_text(field, get_column_status_text(view).to_wx());
    // The count is read again because the splice may have changed it. With `trailing` at least 1
    // this is a field behind the document's own.
    bar.set_field_text(bar.get_field_count() - 1, wxString());
    bar.layout();
    return 0;
}
