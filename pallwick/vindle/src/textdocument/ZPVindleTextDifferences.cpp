// Computing the differences of a text comparison, its statistics and the texts of its roles.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include "Zub/zublib/dynamic/E3WayDifferentiationRole.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextStatistics.h"

using namespace text_statistics;

namespace
{
// True for the two kinds that compare with an ancestor. They use the three-way engine call and
// have two extra couples in the statistics.
bool is_three_way(std::int32_t gui)
{
    return gui == gui_type_diff3 || gui == gui_type_merge3;
}

bool is_failure(const ZubDescriptiveError& error)
{
    return error.code() >= 1000;
}
} // namespace

// Without an application or a configuration the comparison still runs, on one thread.
std::int32_t ZPVindleTextDocument::comparison_threads() const
{
    const ZPClientConfiguration* config =
        get_application() ? get_application()->get_config(0) : nullptr;
    return config ? config->get_effective_comparison_threads() : 1;
}

// Runs the comparison once and keeps the result in the engine until m_state.computed is cleared.
// Conflicts count as success; a real failure empties the engine, so that no partial result is read
// later.
ZubError ZPVindleTextDocument::compute_differences(NQUserInterface* ui, bool reload)
{
    // Comes before the test of `ui`, so a null `ui` is accepted once a result exists. `reload` has
    // no effect on this path either.
    if (m_state.computed)
        return ZubError();
    // The interface supplies the breaker handed to the engine, so a new comparison cannot start
    // without one.
    if (!ui)
    {
        ZubError::clear_thread_description();
        return ZubError(1028);
    }
    const std::int32_t gui = get_gui_type_value();
    if (gui < gui_type_diff2 || gui > gui_type_merge3)
        return ZubError(1038,
                        "called ZPVindleTextDocument::compute_differences for non diff/merge "
                        "document !!!");
    notify_watchers(ZubWatcherEvent(event_new_comparison));
    // The script objects belong to the previous comparison, so the pointers are dropped before the
    // engine is given new work.
    for (ZubScriptableObject*& collection : script_differences)
        collection = nullptr;
    script_conflicts = nullptr;

    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    const ZPVDTextDiffOptions* options = set ? fnGetTextDiffOptionsRo(*set) : nullptr;
    // Missing options fall back to default comparison settings instead of failing.
    const SZPVindleTextComparisonOptions comparison =
        options ? options->comparison : SZPVindleTextComparisonOptions();
    const ZubSmartPtr<ZubTextDiffMerge::SAddendum> levels(fnMakeMultiLevelAddendum(comparison));
    auto file_addendum = [&](std::int32_t role) -> ZubSmartPtr<ZubTextDiffMerge::SFileAddendum>
    { return fnMakeFileAddendum(comparison, m_state.side_file_type_options[role].pointer()); };
    ZubRunnableBreaker* breaker = ui->get_breaker();
    // An export refines only what it shows (its report rows, its inline merges), when it
    // shows them; a view shows inline changes at once.
    m_state.engine.set_deferred_refinement(get_activity().kind ==
                                           SMergeDocumentActivity::kind_export);
    // The sides are broken and hashed, and a merge's couples compared, on the comparison
    // threads the application options allow.
    m_state.engine.set_thread_count(comparison_threads());

    int code = 0;
    if (is_three_way(gui))
    {
        // The engine takes the ancestor first, then left and right, which are document roles 2, 0
        // and 1. The addenda must follow the same order as the texts, or a side would be compared
        // with another file's settings.
        const ZubSmartPtr<ZubTextDiffMerge::SAddendum> addenda[3] = {levels, levels, levels};
        const ZubSmartPtr<ZubTextDiffMerge::SFileAddendum> files[3] = {
            file_addendum(2), file_addendum(0), file_addendum(1)};
        code = m_state.engine.realize_3ways_merge(get_side_text(2), get_side_text(0),
                                                  get_side_text(1), 1, comparison, breaker,
                                                  addenda, files);
    }
    else
        code = m_state.engine.realize_diff(get_side_text(0), get_side_text(1), 1, comparison,
                                           breaker, levels, file_addendum(0), file_addendum(1));
    // Cleared on failure as well, so a failed comparison does not stay marked as pending.
    m_state.comparison_pending = false;
    // Code 1088 says that the merge has conflicts. The result is complete and is kept, unlike with
    // other codes from 1000 up.
    if (code >= 1000 && code != 1088)
    {
        m_state.computed = false;
        m_state.engine.clear();
        return ZubError(code);
    }
    // Conflicts are read from the engine's list, never reported as a failure.
    if (code == 1088)
        ZubError::clear_thread_description();
    // Set before the coordinators reload, so that a call to compute_differences during the reload
    // returns at once instead of comparing again.
    m_state.computed = true;
    if (reload)
        reload_coordinators();
    return ZubError();
}

ZubError ZPVindleTextDocument::get_comparison_summary(SComparisonSummary& summary,
                                                      NQUserInterface* ui)
{
    return fill_comparison_summary(summary, ui, false);
}

// Makes sure a comparison exists, then fills the summary from the engine's context. For three-way
// documents it stores the two couples with the ancestor first and then, unless three_way_part_only
// is set, the left-right couple. That flag changes nothing for a two-way comparison.
ZubError ZPVindleTextDocument::fill_comparison_summary(SComparisonSummary& summary,
                                                       NQUserInterface* ui,
                                                       bool three_way_part_only)
{
    ZubError code = compute_differences(ui, false);
    if (code.code() >= 1000)
        return code;
    // Reset only after the comparison has succeeded, so an error from it leaves the caller's
    // summary as it was. Later errors leave a reset or partly filled one.
    summary = SComparisonSummary();
    ZubTextDiffMerge::SLCSMergeContext* context = m_state.engine.get_context();
    if (!context)
    {
        ZubError::clear_thread_description();
        return ZubError(1077);
    }
    const ZPVindleDocumentType* type = get_document_type();
    summary.set_profile(type ? type->get_statistics_profile()
                             : ZPVindleTextDocumentType::instance().get_statistics_profile());
    summary.set_value(document_base + files_in_error, fnNoSourceLoadFailed(*this) ? 0 : 1);

    // A couple counts as present only when both roles exist and neither side has a recorded error.
    const auto present = [&](std::int32_t a, std::int32_t b)
    {
        return has_role(a) && has_role(b) && !is_failure(m_state.side_errors[a]) &&
               !is_failure(m_state.side_errors[b]);
    };
    // The lines each side shows.
    const auto shown = [&](int side) { return fnShownLineCount(context->texts[side]); };
    const std::int32_t gui = get_gui_type_value();
    if (is_three_way(gui))
    {
        // Engine text 0 is the ancestor and texts 1 and 2 are left and right, while the document's
        // roles are 2, 0 and 1. For pair 1 this gives the line counts of texts 0 and 2 and the
        // presence of roles 2 and 1.
        for (const int pair : {0, 1})
            fnStorePairStatistics(summary, pair, context->changes[pair], shown(0),
                                  shown(pair + 1), &context->conflicts, present(2, pair));
        const std::uint32_t conflicts = context->conflicts.nb_elem();
        summary.set_value(document_base + blocks_conflict, conflicts);
        if (conflicts > 0)
            summary.set_value(document_base + files_conflicting, 1);
        // Unchanged means that neither side differs from the ancestor; the left-right couple is
        // not needed to know this.
        if (context->changes[0].nb_elem() == 0 && context->changes[1].nb_elem() == 0)
            summary.set_value(document_base + files_unchanged, 1);
        if (three_way_part_only)
            return ZubError();
        // The three-way comparison may leave the left-right couple uncomputed, so it is worked out
        // here on first need. `ui` is tested again because compute_differences accepts null when a
        // result already exists.
        if (!context->left_right_computed)
        {
            if (!ui)
            {
                ZubError::clear_thread_description();
                return ZubError(1028);
            }
            const int computed = m_state.engine.compute_couple(2, ui->get_breaker());
            if (computed >= 1000)
                return ZubError(computed);
        }
    }
    // Two-way comparisons arrive here directly: their changes are also read from couple 2, and
    // their sides from engine texts 1 and 2. No conflict list is passed for this couple.
    fnStorePairStatistics(summary, 2, context->changes[2], shown(1), shown(2), nullptr,
                          present(0, 1));
    return ZubError();
}

// Role 6 selects the merged text. It and the result role skip the has_role test; any other role
// the document lacks throws error 1003 instead of giving an empty text.
ZubDescStr ZPVindleTextDocument::get_text(std::int32_t role)
{
    if (role != kRoleResult && role != 6 && !has_role(role))
        throw ZubError(1003, ZubDescStr("get_text with invalid role $0", ZUB_STR_END, ZubEnc::utf8),
                       fnE3WayDifferentiationRole_to_name(role));
    if (role == 6)
        return get_merged_text(0);
    return get_side_text(role);
}

// Gives the inclusive merged text, with unresolved conflicts allowed so that they do not stop the
// output. The role argument is ignored, and engine errors are thrown.
ZubDescStr ZPVindleTextDocument::get_merged_text(std::int32_t)
{
    ZubTextDiffMerge::SMergedTextOutputOptions options;
    options.line_delimiter_kind = 100;
    options.allow_unresolved_conflicts = true;
    options.inclusive = true;
    options.output_ranges = nullptr;
    options.selected_change = -1;
    // A comparison still pending must be finished before the engine is read, or the text would
    // come from an outdated result.
    complete_pending_comparison(nullptr);
    ZubDescStr text(ZubEnc::utf8);
    const int code = m_state.engine.get_merged_text(text, &options);
    if (code >= 1000)
        throw ZubError(code);
    return text;
}

// Returns the lines of one conflict block as a single text, using the configured look of the
// markers. Engine errors are thrown, as in get_merged_text.
ZubDescStr ZPVindleTextDocument::get_merged_text_with_markers(ZubRunnableBreaker* breaker,
                                                              std::int32_t block,
                                                              std::int32_t kind)
{
    ZubTextDiffMerge::SMergedTextOutputOptions options;
    const SZPVindleAllDocumentsOptions* set = get_document_alldocs_options_ro();
    // Only the look-and-feel base part is copied from the document's options; without options the
    // defaults remain. The settings below are assigned after the copy, so they hold whatever was
    // configured.
    if (const ZPVDTextDiffOptions* text_options = set ? fnGetTextDiffOptionsRo(*set) : nullptr)
        static_cast<ZubTextDiffMerge::SInclusiveLookNFeelOutputOptions&>(options) =
            text_options->comparison.inclusive_text_look_and_feel;
    options.line_delimiter_kind = 100;
    options.allow_unresolved_conflicts = true;
    options.inclusive = false;
    options.output_ranges = nullptr;
    options.selected_change = -1;
    complete_pending_comparison(nullptr);
    ZubTextDiffMerge::PieceList pieces;
    bool unterminated = false;
    const int code = m_state.engine.get_conflict_lines(breaker, std::uint32_t(block), kind, pieces,
                                                       unterminated, &options);
    if (code >= 1000)
        throw ZubError(code);
    return ZubTextDiffMerge::join_pieces(pieces);
}
