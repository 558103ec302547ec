// The folder document's side of the item commands of a folder window: comparing items
// again, clearing their written state, the visit of every folder and the refresh of one
// item's visibility.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

namespace
{
using Document = ZPVindleFoldersDocument;
using Set = SZPVindleRulesSet;

// Question numbers under which an answer is asked and stored. ask_change_resolved_or_written and
// compare_again_command must use the same pair, or an answer given for a whole selection is not
// the one its items ask for.
constexpr std::int32_t q_items_resolved = 36;
constexpr std::int32_t q_items_written = 37;

ZPFolderDiffTreeObject* object_of(const SFolderItemDiffStatus& item)
{
    auto* watched = dynamic_cast<ZPObject*>(item.object_link.get_watchable());
    return watched ? fnAsFolderDiffTreeObject(watched) : nullptr;
}

// Calls `visit` on the record at `from` and, with `recursive`, on every record below it.
template <typename Visit>
void for_subtree(const ZPVDFolderItemTree::Position& from,
                 bool recursive, Visit&& visit)
{
    if (from.IsEnd())
        return;
    visit(const_cast<SFolderItemDiffStatus&>(*from));
    if (!recursive)
        return;
    ZPVDFolderItemTree::Position p = from;
    // p travels while limit stays on the start record, which bounds the walk to that record's
    // subtree. The start was already visited above, so the loop begins below it.
    const ZPVDFolderItemTree::Position limit = from;
    while (p.DepthMove(true, &limit))
        visit(const_cast<SFolderItemDiffStatus&>(*p));
}

} // namespace

// ---- Questions 36 and 37 -----------------------------------------------------------------------

ZubError Document::ask_change_resolved_or_written(SNQUserSettings& settings, NQUserInterface* ui,
                                                  bool resolved, bool written,
                                                  bool& change_resolved, bool& change_written)
{
    // Asks one question and turns the three-way answer into a flag: 1 sets out to true, 0 to
    // false, and 2 becomes error 1004. On failure or cancel out keeps its old value.
    const auto ask = [&](std::int32_t question, bool& out) {
        ZubTriState answer = 0;
        const ZubError code =
            settings.validate_yesno_question(ui, question, answer, nullptr, 0, ZubTriState(2));
        if (code.code() >= 1000)
            return code;
        // The third answer is "Cancel".
        if (answer == 2)
        {
            ZubError::clear_thread_description();
            return ZubError(1004);
        }
        out = answer == 1;
        return ZubError();
    };
    // A question is put just for a kind of state that was found. A flag whose question is skipped
    // keeps the caller's value, so the caller has to initialise both. A cancel at the first
    // question leaves the second unasked.
    if (resolved)
        if (const ZubError code = ask(q_items_resolved, change_resolved); code.code() >= 1000)
            return code;
    if (written)
        if (const ZubError code = ask(q_items_written, change_written); code.code() >= 1000)
            return code;
    return ZubError();
}

// ---- Comparing again --------------------------------------------------------------------------

ZubError Document::compare_item_again(ZPFolderDiffTreeObject& item, bool recursive,
                                      NQUserInterface* ui, SNQUserSettings& settings)
{
    const ItemPosition position = get_item_status(item, false);
    if (position.IsEnd())
        return ZubError();
    // The subtree is scanned and the questions are asked before reset_subtree runs, so a cancel
    // leaves the records as they were. With three records of which one has a resolution and none a
    // result, the flags become true and false, and question 36 alone is asked.
    bool resolutions = false, results = false;
    for_subtree(position, recursive, [&](SFolderItemDiffStatus& record) {
        resolutions |= record.resolution_action.action != Set::action_none;
        results |= record.result_action.action != Set::action_none;
    });
    bool reset_resolved = false, reset_written = false;
    if (const ZubError code = ask_change_resolved_or_written(settings, ui, resolutions, results,
                                                             reset_resolved, reset_written);
        code.code() >= 1000)
        return code;
    reset_subtree(position, reset_resolved, reset_written, recursive);
    return ZubError();
}

ZubError Document::compare_again(const CZUBList<SObjectListSelectionItem>& selection,
                                 NQUserInterface* ui, SNQUserSettings& settings)
{
    for (auto it = selection.Begin(); it != selection.End(); ++it)
    {
        const ZubSmartPtr<ZPFolderDiffTreeObject> object =
            get_tree_object(m_management.make_iterator(it->node));
        if (!object)
            continue;
        try
        {
            // One item's refusal or failure leaves the next entries to be compared.
            (void)compare_item_again(*object, it->with_subtree, ui, settings);
        }
        catch (const ZubError&)
        {
            ZubError::clear_thread_description();
        }
    }
    // Success is returned even when entries were refused or failed, because their returned codes
    // are dropped and their thrown ZubErrors are caught in the loop.
    return ZubError();
}

ZubError Document::compare_again_command(const CZUBList<SObjectListSelectionItem>& selection,
                                         NQUserInterface* ui)
{
    ZubSmartPtr<VisualSelection> visual(new VisualSelection(*this));
    visual->add_items(selection);
    const SelectionIterator items(*this, true, visual, true, get_default_visit_limiter(), nullptr,
                                  kRoleUndefined);
    // Both questions are settled once for the whole selection; a cancel or failure here ends the
    // command before compare_again starts.
    bool change_resolved = false, change_written = false;
    if (const ZubError code = check_items_resolved_and_written(ui, items, true, true,
                                                               change_resolved, change_written);
        code.code() >= 1000)
        return code;
    SNQUserSettings settings;
    // The answers are stored as 1 or 0, the values ask_change_resolved_or_written reads as yes and
    // no, and the same settings object is then handed to each item's comparison.
    settings.set_answer(q_items_resolved, ZubTriState(change_resolved ? 1 : 0));
    settings.set_answer(q_items_written, ZubTriState(change_written ? 1 : 0));
    return compare_again(selection, ui, settings);
}

// ---- Written state ----------------------------------------------------------------------------

ZubError Document::remove_written_state(const CZUBList<SObjectListSelectionItem>& selection,
                                        NQUserInterface* ui)
{
    if (ui)
        ui->enter_progress_zone(0);
    for (auto it = selection.Begin(); it != selection.End(); ++it)
    {
        const ZubSmartPtr<ZPFolderDiffTreeObject> object =
            get_tree_object(m_management.make_iterator(it->node));
        if (!object)
            continue;
        const ItemPosition position = get_item_status(*object, false);
        for_subtree(position, it->with_subtree, [](SFolderItemDiffStatus& record) {
            if (ZPFolderDiffTreeObject* item = object_of(record))
                item->reset();
        });
    }
    if (ui)
        ui->leave_progress_zone();
    return ZubError();
}

// ---- Visit of every folder --------------------------------------------------------------------

void Document::set_visit_all(bool visit)
{
    if (visit_all == visit)
        return;
    visit_all = visit;
    // Work is left just for a change from true to false with a scheduler present; otherwise
    // storing the flag is enough.
    if (visit || !m_scheduler)
        return;
    // The items that were only compared because every folder was visited wait again.
    m_management.hold_updates(false);
    ItemIterator node = m_management.root();
    const ItemIterator limit = node;
    // The root is handled before the first DepthMove, and limit keeps the root while node moves
    // on.
    do
    {
        ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(node->object.pointer());
        const SFolderItemDiffStatus* status = object ? object->get_item_status() : nullptr;
        if (status && status->lazy_content_comparison)
            m_scheduler->withdraw_item_comparison(ZubSmartPtr<ZPFolderDiffTreeObject>(object));
    } while (node.DepthMove(true, &limit));
    // Closes the bracket opened by hold_updates(false) before the walk; a return added between the
    // two would leave it open.
    m_management.hold_updates(true);
}

// ---- Visibility of one item -------------------------------------------------------------------

ZubError Document::refresh_item_visibility(const ItemIterator& position, NQUserInterface* ui)
{
    const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(position);
    if (!object)
        return ZubError();
    const SZPVindleFoldersFiltersOptions& filters = folders_options_ro().comparison.filters_options;
    const bool any_hiding = filters.hide_identical_source_target ||
                            filters.hide_identical_source_ancestor ||
                            filters.hide_identical_target_ancestor;
    // True when visibility depends on the comparison outcome. If the three display flags are equal
    // and nothing is hidden, it is false and no comparison is needed. With display_identical false
    // and the other two true, the first part is true; with all three true and
    // hide_identical_source_target set, the second part is.
    const bool status_filter = !(filters.display_identical == filters.display_different &&
                                 filters.display_different == filters.display_conflicts) ||
                               (filters.display_identical && any_hiding);
    if (status_filter)
    {
        SNQUserSettings settings;
        // Kind 2 with a null context counts as a non-working run, so the item is re-evaluated and
        // refreshed without any statistics. It has to come before update_visibility, which would
        // otherwise filter on the earlier status.
        const ZubError code = run_builtin_job_on_item(2, object, false, false, settings, ui, nullptr);
        if (code.code() >= 1000)
            return code;
    }
    m_management.update_visibility(position, true, true);
    return ZubError();
}
