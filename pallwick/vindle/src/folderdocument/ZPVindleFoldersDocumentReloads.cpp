// The folder document's idle step and its reloads: base-folder metadata events, paced
// processing of the pending work, the reset of the item states that every reload starts
// with, the reloads themselves (sources, encodings, roles, modes) and the reaction to a new
// options set.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentEvents.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderOptionCommands.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"

#include <chrono>

namespace
{
// Two missing addresses are not the same address: a null on either side gives false. The pointer
// test spares the full comparison when both share one object.
bool same_url(const ZPUrlPtr& a, const ZPUrlPtr& b)
{
    return a && b && (a.pointer() == b.pointer() || a->compare_values(*b));
}

// The role range of a role argument: every role for 5.
void role_range(std::int32_t role, std::int32_t& first, std::int32_t& last)
{
    first = role == kRoleUndefined ? 0 : role;
    last = role == kRoleUndefined ? kRoleCount - 1 : role;
}
} // namespace

// ---- Idle step --------------------------------------------------------------------------------

bool ZPVindleFoldersDocument::run_step(NQUserInterface* ui, bool refresh_all)
{
    // A true result asks for another idle turn. The stages run from the most urgent to the least,
    // and one that still has work ends the turn, so the paced processing at the end waits until
    // views and metadata have caught up.
    process_base_folder_events();
    m_scheduler->start_pending_tasks();
    bool more = false;
    // A failed refresh also returns true, so the step is tried again instead of the idle turns
    // stopping.
    if (m_diff_feeder.process_pending_refreshes(refresh_all, more, ui).code() >= 1000 || more)
        return true;
    if (m_fsp_feeder.poll_pending_requests())
        return true;
    if (m_fsp_feeder.process_next_metadata_event())
        return true;

    // Milliseconds from a steady clock, so a change of the system time neither stalls nor hurries
    // the pacing. A pacing_clock, when set, takes its place.
    const std::int64_t now =
        pacing_clock ? pacing_clock()
                     : std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (m_last_refresh < 0)
        m_last_refresh = now; // the first step after loading starts the first wait
    bool due;
    // The first wait has its own length and is used once; clearing the flag switches every later
    // wait to the regular interval.
    if (m_first_refresh)
    {
        due = now - m_last_refresh > first_refresh_interval;
        if (due)
            m_first_refresh = false;
    }
    else
        due = now - m_last_refresh > refresh_interval;
    // Listings still running on their threads are work to come: the idle turns go on.
    const bool listing = !m_fsp_feeder.pending.is_empty();
    // Not yet due: turns go on only while there is something to wait for, otherwise the document
    // would keep the idle loop busy for nothing.
    if (!due)
        return !m_pending.empty() || listing;
    // Stamped before the work starts, so the next wait is counted from here and not from the end
    // of the processing.
    m_last_refresh = now;
    process_pending_work();
    return listing;
}

// Empties the queue of base-folder events and applies at most one update per role. Events are
// reduced to the latest for each role first, so three changes of one base folder cost a single
// metadata update, with the values of the third.
void ZPVindleFoldersDocument::process_base_folder_events()
{
    const ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue>& queue = get_watch_queue();
    if (!queue)
        return;
    ZPFolderDiffTreeObject* root = fnAsFolderDiffTreeObject(m_root_object.pointer());
    // While the root is being written, or before there is one, events are still taken out but
    // dropped, so they do not pile up and get applied later as stale news.
    const bool accept = root && root->writings_in_progress == 0;
    bool kept[kRoleCount] = {false, false, false, false};
    IZPDCFileSystemItem::SFileMetaData latest[kRoleCount];
    for (;;)
    {
        // Taken out under the lock; the event is handled (and destroyed) after it.
        CZUBList<IZPDCFileSystem::MetadataEvent> taken;
        {
            // The lock is held for the removal of one node only. Leaving the block releases it,
            // also through the break on an empty queue, so the file system calls below run without
            // it.
            ZubLocker locker(IZPDCFileSystemPlugin::get_global_critical_section());
            locker.lock(-1, 0);
            auto* node = queue->events.Begin().node();
            if (!node)
                break;
            taken.chain_at_end(queue->events.unchain(node));
        }
        // The reference points into the local list, so it is good until the end of this turn of
        // the loop.
        const IZPDCFileSystem::MetadataEvent& event = *taken.Begin();
        if (!accept || !event.url)
            continue;
        ZPUrlPtr full;
        const ZubSmartPtr<IZPDCFileSystem> file_system = event.url->get_file_system();
        if (!file_system)
            continue;
        try
        {
            // An event with an empty path is about the watched address itself; otherwise the path
            // is relative and has to be appended before it can be compared with the role sources.
            // If that fails, by code or by exception, the event is skipped and the loop goes on.
            if (event.metadata.path.is_empty())
                full = ZPUrlPtr(event.url.pointer());
            else if (file_system->append_path(*event.url, event.metadata.path, full) >= 1000)
                continue;
        }
        catch (const ZubError&)
        {
            continue;
        }
        for (std::int32_t role = 0; role < kRoleCount; ++role)
            if (same_url(full, get_document_options().get_source(role).url))
            {
                kept[role] = true;
                // A later event overwrites an earlier one for the same role.
                latest[role] = event.metadata;
                break;
            }
    }
    if (!accept)
        return;
    // Applied after the queue is drained, and only to roles whose root object exists.
    for (std::int32_t role = 0; role < kRoleCount; ++role)
        if (kept[role])
            if (ZPFspTreeObject* fsp = fnAsFspTreeObject(m_role_roots[role].pointer()))
            {
                IZPDCFileSystemItem::SFileMetaData metadata = latest[role];
                metadata.path = fsp->metadata.path; // a root keeps its own path
                fsp->update_metadata(metadata, true);
            }
}

// ---- Resets -----------------------------------------------------------------------------------

void ZPVindleFoldersDocument::reset_item_states(bool keep_records)
{
    // Brings the document back to the state before any comparison. With keep_records the item
    // records stay and only their computed parts are cleared; without it they go too, and the
    // command history with them. Callers that drop the records but want to keep marks and ignored
    // items must collect them first.
    NQNoUserInterface quiet;
    // Pending comparisons are forgotten before the records change, so that none of them is left
    // waiting on an item about to be reset.
    m_scheduler->forget_pending(true, &quiet);
    if (keep_records)
        m_items.detach_all();
    else
        m_items.clear();
    // The queue and its index describe the same work and have to be emptied together.
    while (!m_pending.empty())
        m_pending.pop_front();
    m_pending_index.Empty();
    // The presented tree goes first: its objects may still touch their records as they die.
    m_management.empty();
    ItemPosition p = m_items.root();
    const ItemPosition limit = p;
    // The body runs before the first move, so the root record is reset as well. Marks, ignored
    // states, resolutions and results are not in the list below, and so they survive when the
    // records are kept.
    for (bool more = true; more; more = p.DepthMove(true, &limit))
    {
        p->identities = SFolderItemComparisonState();
        p->counted_identities = SFolderItemComparisonState();
        p->counted_prescribed_actions = SItemResolutionEvaluation();
        p->counted_error = 0;
        p->counted_listing_settled = false;
        p->counted_folder = false;
        p->content_statistics = ZubDataSet();
        p->pending_content_statistics = ZubDataSet();
        p->pending_work_count = 0;
        p->summary_out_of_date = false;
        p->reset_error_state();
        for (ZubDescStr& mime : p->mime_types)
            mime = ZubDescStr();
    }
    // The commands refer to records that are gone, so the history cannot be kept. The count is
    // read before clearing: a document with an output address and past commands is flagged as
    // modified, as the history can no longer show it.
    if (!keep_records)
    {
        if (get_output_url() && m_command_processor.GetCommands().Count() > 0)
            set_modified_state(true, 2);
        m_command_processor.clear_all();
    }
}

// Looks for resolved or written items below the given one; the item itself is not tested, because
// the loop moves before it looks. Both flags are always set, also when the result is false.
bool ZPVindleFoldersDocument::has_work_in_progress(const ItemPosition& from, bool& resolutions,
                                                   bool& results, bool recursive)
{
    resolutions = results = false;
    if (from.IsEnd())
        return false;
    ItemPosition p = from;
    const ItemPosition limit = from;
    // Without recursion only the start item is entered, so the walk covers its children and does
    // not go deeper.
    while (p.DepthMove(recursive || p == limit, &limit))
    {
        if (!recursive && m_items.tree().FatherIterator(p) != limit)
            continue;
        resolutions |= p->resolution_action.action != SZPVindleRulesSet::action_none;
        results |= p->result_action.action != SZPVindleRulesSet::action_none;
        // Stops early only when both flags are true; after the first one the walk must go on,
        // since callers receive them separately.
        if (resolutions && results)
            break;
    }
    return resolutions || results;
}

// Gathers the marks and ignored states that should outlive a reset without records. It has to run
// before that reset, which removes both the records and the tree objects read here. The root
// itself is not saved.
void ZPVindleFoldersDocument::collect_saved_states(std::vector<SFolderItemReadOnlySavedState>& states)
{
    ItemPosition p = m_items.root();
    const ItemPosition limit = p;
    while (p.DepthMove(true, &limit))
    {
        // An ignored state equal to the parent's is inherited and needs no entry: an ignored
        // folder with 50 ignored, unmarked children gives one state. A child taken back out of it
        // gives a second one.
        const ItemPosition parent = m_items.tree().FatherIterator(p);
        if (!p->marked && p->ignored_by_user == parent->ignored_by_user)
            continue;
        SFolderItemReadOnlySavedState state;
        const auto* object = fnAsFolderDiffTreeObject(
            dynamic_cast<ZPTreeObject*>(p->object_link.get_watchable()));
        // The path of the tree object is preferred; the record's own path serves for items that
        // have no object at the moment.
        state.path = object ? ZubDescStr(object->get_path()) : ZubDescStr(p->path);
        state.ignored = p->ignored_by_user;
        state.marked = p->marked;
        states.push_back(state);
    }
}

// Counterpart of collect_saved_states. Call it after the reset, as states applied earlier would be
// cleared with the records.
void ZPVindleFoldersDocument::apply_saved_rules(
    const std::vector<SFolderItemReadOnlySavedState>& states)
{
    m_items.apply_saved_rules(states, document_serial);
}

// ---- Reloads ----------------------------------------------------------------------------------

namespace
{
// The reload that every operation ends with: the load when loaded or shown, then every
// coordinator.
ZubError reload_document(ZPVindleFoldersDocument& document, NQUserInterface* ui)
{
    const ZubError code = document.reload(ui);
    // After a failed load the coordinators are left alone and the code goes back to the caller.
    if (code.code() < 1000)
        document.reload_coordinators();
    return code;
}

// The close check before a reload: a document that must be saved offers to save first; a
// refusal (1000 or more) ends the reload before anything changed.
ZubError close_check(ZPVindleFoldersDocument& document, NQUserInterface* ui)
{
    if (!document.must_be_saved())
        return ZubError();
    return document.save_on_close(nullptr, ui, false);
}
} // namespace

// A role out of range or without a source is no error here: there is simply nothing to check.
ZubError ZPVindleFoldersDocument::check_role_source(std::int32_t role, NQUserInterface* ui)
{
    if (role < 0 || role >= kRoleCount || !get_document_options().get_source(role).url)
        return ZubError();
    return check_base_folder(role, ui);
}

// The checks go from cheap to costly: a conversion error already known, then the abilities of the
// file system, and last the question whether the path is a folder, which may need the user
// interface.
ZubError ZPVindleFoldersDocument::check_base_folder(std::int32_t role, NQUserInterface* ui)
{
    SSourceCachedInformation* cache = get_side_source_cache(role);
    if (cache && cache->conversion_error.code() >= 1000)
        return cache->conversion_error;
    const ZPUrlPtr url = get_role_base_url(role);
    if (!url)
        return ZubError();
    if (!(url->get_capabilities() & 0x2000))
        return ZubError(1023, zub_translate("This system does not support listing folders"));
    // Starts as true, so a role without a cache passes as a folder and no error is made up for it.
    bool folder = true;
    if (cache)
    {
        if (const ZubError code = cache->check_is_folder(folder, ui); code.code() >= 1000)
            return code;
    }
    if (!folder)
        return ZubError(1040, zub_translate("The path $0 does not point to a folder"),
                        ZubDescStr(url->get_path()));
    return ZubError();
}

// Quick mode keeps the tree and asks its objects to refresh themselves. A full refresh, or a quick
// one whose sources fail the check, drops the caches and loads again. Only a failed load is
// returned as an error; a failed check merely selects the longer way.
ZubError ZPVindleFoldersDocument::refresh_sources(bool quick, std::int32_t role, NQUserInterface* ui)
{
    NQNoUserInterface quiet;
    // The calls below need an interface, so a silent one stands in when the caller gives none.
    NQUserInterface* shown = ui ? ui : &quiet;
    NQProgressZoneScope zone(shown);
    shown->report_current_work(zub_translate("Refreshing..."));
    std::int32_t first, last;
    role_range(role, first, last);
    bool failed;
    if (role == kRoleUndefined)
    {
        // The check can fail in two ways, by its return value or by the refusal it fills in, and
        // either one counts.
        ZubDescriptiveError refusal;
        failed = !check_sources(refusal, &ZPVDDocument::completeness_error_any, shown) ||
                 refusal.code() >= 1000;
    }
    else
        failed = check_role_source(role, shown).code() >= 1000;
    if (!quick || failed)
    {
        for (std::int32_t r = first; r <= last; ++r)
        {
            // Unloaded before the reload, which would otherwise be answered from what the cache
            // already holds.
            if (SSourceCachedInformation* cache = get_side_source_cache(r))
                cache->unload();
            const ZPUrlPtr& url = get_document_options().get_source(r).url;
            if (url)
                if (const ZubSmartPtr<IZPDCFileSystem> file_system = url->get_file_system())
                    file_system->notify_new_user_volunteer_action();
        }
        // The records are kept, so marks and resolutions survive a refresh.
        reset_item_states(true);
        if (const ZubError code = reload_document(*this, shown); code.code() >= 1000)
            return code;
    }
    // In the request context -1 stands for all roles; a single role limits the refresh to its
    // side.
    const ZPObjectPtr context(new ZPDiffRequestContext(role == kRoleUndefined ? -1 : role));
    m_management.broadcast_to_objects(shown, ZubDate::now(), context.pointer(), nullptr);
    // Fresh metadata can change sort values, so a kept tree has to be sorted again. After a full
    // reload the tree was built anew.
    if (quick && !failed)
        m_management.re_sort_all();
    return ZubError();
}

// The two modes touch different settings: without reload only the saving encoding changes, and
// watchers are told but nothing is read again. With reload the loading encoding changes, and since
// it alters the content that is compared, the document is loaded again.
ZubError ZPVindleFoldersDocument::set_source_encodings(bool reload, std::int32_t role,
                                                       const SEncodingProperties& properties,
                                                       NQUserInterface* ui)
{
    std::int32_t first, last;
    role_range(role, first, last);
    if (!reload)
    {
        for (std::int32_t r = first; r <= last; ++r)
            *get_document_options_w().get_source_w(r).saving_encoding = properties;
        notify_watchers(ZPVindleDocumentDocOptionsChangedEvent(true, false, false));
        return ZubError();
    }
    // Asked before anything is changed, so a refusal leaves the document as it was.
    if (const ZubError checked = close_check(*this, ui); checked.code() >= 1000)
        return checked;
    const SOptions old = get_document_options();
    reset_item_states(true);
    for (std::int32_t r = first; r <= last; ++r)
        *get_document_options_w().get_source_w(r).loading_encoding = properties;
    notify_document_event(ZPVindleDocumentReopenedEvent(old), false);
    return reload_document(*this, ui);
}

// Records hold data per role, which would belong to the wrong side after a swap, so they are
// dropped. Marks and ignored states belong to the item and not to a side, and are carried over.
ZubError ZPVindleFoldersDocument::swap_role_sources(std::int32_t first, std::int32_t second,
                                                    NQUserInterface* ui)
{
    if (const ZubError checked = close_check(*this, ui); checked.code() >= 1000)
        return checked;
    // Copied before the swap, because the event below hands the previous options to its receivers.
    const SOptions old = get_document_options();
    get_document_options_w().swap_sources(first, second);
    std::vector<SFolderItemReadOnlySavedState> states;
    // The order matters: collect while the records exist, reset, then apply to the emptied set.
    collect_saved_states(states);
    reset_item_states(false);
    apply_saved_rules(states);
    notify_document_event(ZPVindleDocumentReopenedEvent(old), false);
    return reload_document(*this, ui);
}

ZubError ZPVindleFoldersDocument::set_role_source(std::int32_t role, const SSourceDescription& source,
                                                  NQUserInterface* ui)
{
    if (role < 0 || role >= kRoleCount)
        return ZubError(1003, ZubDescStr("set_role_source: no such role"));
    // Setting an equal source is a success without a reload, so a repeated call costs nothing.
    if (get_document_options().get_source(role).equals(source))
        return ZubError();
    const SOptions old = get_document_options();
    reset_item_states(true);
    get_document_options_w().get_source_w(role) = source;
    // The cache still describes the former source and is cleared before the reload can read from
    // it.
    if (SSourceCachedInformation* cache = get_side_source_cache(role))
        cache->reset();
    notify_document_event(ZPVindleDocumentReopenedEvent(old), false);
    return reload_document(*this, ui);
}

ZubError ZPVindleFoldersDocument::set_gui_type(std::int32_t gui_type, NQUserInterface* ui)
{
    if (const ZubError checked = close_check(*this, ui); checked.code() >= 1000)
        return checked;
    // Saved while the tree still exists, because the reset below empties it; the reload at the end
    // gets it back.
    const ZubSmartPtr<ZPVisualState> state = save_visual_state();
    const SOptions old = get_document_options();
    get_document_options_w().gui_type = gui_type;
    std::vector<SFolderItemReadOnlySavedState> states;
    collect_saved_states(states);
    reset_item_states(false);
    apply_saved_rules(states);
    // The options are applied again now that the mode has changed. Whether they differed does not
    // matter here, as a full reload follows in any case.
    if (m_context && m_full_options->alldocs_options)
    {
        bool changed = false;
        m_context->apply_options(*m_full_options->alldocs_options, false, false, changed);
    }
    notify_watchers(ZPVindleDocumentReopenedEvent(old));
    return ZubError(reload_with_visual_state(ui, state.pointer()));
}

// The question is asked only on the way to read-only, and only when an item is resolved or
// written. Going back to writable loses nothing of that kind and goes straight to the reload.
ZubError ZPVindleFoldersDocument::set_read_only_mode(bool read_only, NQUserInterface* ui)
{
    if (read_only == is_read_only())
        return ZubError();
    if (read_only)
    {
        bool resolutions = false, results = false;
        if (has_work_in_progress(m_items.root(), resolutions, results, true))
        {
            NQNoUserInterface quiet;
            // No default answer is given: "no" keeps the work when nobody answers.
            ZubTriState answer = ZubTriState(0);
            const ZubError asked = (ui ? static_cast<SNQUserSettings::UserInterface*>(ui) : &quiet)
                                       ->ask_question(zub_translate("There is already some work in "
                                                                    "progress, it will be lost. Do "
                                                                    "you want to continue?"),
                                                      STriStateQuestionAnswers::no_yes, ZubTriState(0),
                                                      nullptr, answer, 0);
            // Only an explicit yes goes on. No, no answer and a failed question all end with 1004
            // before anything has been touched.
            if (asked.code() >= 1000 || answer != ZubTriState(1))
                return ZubError(1004);
        }
    }
    const ZubSmartPtr<ZPVisualState> state = save_visual_state();
    std::vector<SFolderItemReadOnlySavedState> states;
    collect_saved_states(states);
    reset_item_states(false);
    apply_saved_rules(states);
    // The mode is derived from the current one, so it is set after the reset and before the reload
    // that depends on it.
    get_document_options_w().gui_type = fnChangeGuiTypeMode(get_gui_type_value(), read_only);
    return ZubError(reload_with_visual_state(ui, state.pointer()));
}

// Replaces the result side in place, without loading the sources again. An unchanged output
// returns at once unless force is set.
ZubError ZPVindleFoldersDocument::set_result_output(const SOutputOptions& output, bool force,
                                                    NQUserInterface* ui)
{
    const SSourceDescription& current = get_document_options().get_source(kRoleResult);
    // Both the description of the result and its output part must match; a difference in either
    // one is a change.
    if (!force && current.equals(output.result) && current.output == output.output[kRoleResult])
        return ZubError();
    get_document_options_w().set_output_options(output);
    if (SSourceCachedInformation* cache = get_side_source_cache(kRoleResult))
        cache->reset();
    if (is_loaded())
    {
        // The old root is released first and stays empty when the result role is not fed.
        m_role_roots[kRoleResult].empty();
        if (is_role_fed(kRoleResult))
            m_role_roots[kRoleResult] =
                ZPFspTreeFeeder::create_root_object(get_role_base_url(kRoleResult), ui);
        // Handed over even when empty, so that the tree does not hold on to the former result
        // side.
        if (auto* root = fnAsFolderDiffTreeObject(m_root_object.pointer()))
            root->set_side_object(kRoleResult, m_role_roots[kRoleResult]);
        if (output.result.output && m_role_roots[kRoleResult])
        {
            SDiffTreeFeedingRule& rule = m_diff_feeder.find_rule(1);
            rule.side_rules[kRoleResult] = STreeFeedingRule(2, &m_fsp_feeder, true);
        }
        // Limited to the result role, so the source sides are not asked to refresh.
        const ZPObjectPtr context(new ZPDiffRequestContext(kRoleResult));
        m_management.broadcast_to_objects(ui, ZubDate::now(), context.pointer(), nullptr);
    }
    const std::int32_t gui = get_gui_type_value();
    // The range test relies on the order of the mode constants: a mode added between these two
    // would be included as well.
    if (gui >= gui_type_diff2 && gui <= gui_type_merge3 && !is_read_only())
        for (auto it = get_coordinators().Begin(); it != get_coordinators().End(); ++it)
            (*it)->refresh_result_views();
    notify_document_event(ZPVindleDocumentDocOptionsChangedEvent(true, false, false), false);
    return ZubError();
}

// ---- New options ------------------------------------------------------------------------------

void ZPVindleFoldersDocument::apply_folders_options_change(const SZPVindleAllDocumentsOptions& options,
                                                           std::int32_t notify, bool transfer,
                                                           NQUserInterface* ui)
{
    const ZPVDFoldersDiffOptions* fresh = fnGetFoldersDiffOptionsRo(options);
    // This refers to the options in force, which apply_options replaces. Every comparison of old
    // and new therefore has to be made before that call and kept in the flags below.
    const ZPVDFoldersDiffOptions& current = folders_options_ro();
    if (!fresh || !m_context)
        return;
    // Only the rule set for the current number of sides is compared; an edit of the other one does
    // not count as a rule change here.
    const bool three_way = is_three_way();
    const SZPVindleRulesSet& new_rules =
        three_way ? *fresh->comparison.three_way_rules : *fresh->comparison.two_way_rules;
    const SZPVindleRulesSet& old_rules =
        three_way ? *current.comparison.three_way_rules : *current.comparison.two_way_rules;
    const bool rules_changed = !(new_rules == old_rules);
    const bool criteria_equal = current.is_subpart_equal(*fresh, 1);
    const bool names_changed =
        fresh->comparison.case_sensitive_names != current.comparison.case_sensitive_names;

    // Before loading there is no item, no comparison and no view: the options are only taken
    // (restarting the scheduler then would start it before the load decides).
    const bool loaded = is_loaded();
    NQNoUserInterface quiet;
    // Case sensitivity decides which names belong together, so the tree is taken down before the
    // option changes and built again after it.
    if (names_changed && loaded)
        reset_item_states(true);
    // Stops comparisons queued under the old criteria before the new ones are in force.
    if (!criteria_equal && loaded)
        m_scheduler->forget_pending(true, ui ? ui : &quiet);
    bool changed = false;
    m_context->apply_options(options, false, transfer, changed);
    if (names_changed && loaded)
    {
        // The new tree is prepared by the coordinators first, then the columns are set up, and
        // only then are the coordinators reloaded.
        coordinators_before_load();
        setup_columns();
        reload_coordinators();
    }
    // Other criteria make each stored comparison invalid, so the whole tree is reset from the
    // root.
    if (!criteria_equal && loaded)
        reset_subtree(m_items.root(), false, false, true);
    // A rule change leaves the comparisons valid; what is shown from them is brought up to date.
    if (rules_changed && loaded)
        update_descendants_display(m_items.root(), true);
    if (changed)
        notify_watchers(ZPVindleDocumentDocOptionsChangedEvent(notify != 0, false, false));
}

// Inverts the option in a copy, so the set in force stays unchanged until apply_options_set takes
// the new one. Without an options set there is nothing to toggle and the call does nothing.
void ZPVindleFoldersDocument::toggle_option(int command_id)
{
    if (!m_full_options->alldocs_options)
        return;
    ZubSmartPtr<SZPVindleAllDocumentsOptions> copy(
        new SZPVindleAllDocumentsOptions(*m_full_options->alldocs_options));
    if (ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(*copy))
        ZPVDFolderOptionCommands::invert_toggle(*folders, command_id);
    apply_options_set(copy, false);
}

// Tells whether taking these options would cost the user resolved or written items. Only a change
// of the comparison criteria counts, since that is the change that resets the items.
bool ZPVindleFoldersDocument::is_work_lost_by_options(const SZPVindleAllDocumentsOptions& options,
                                                      ZubDescStr& reason)
{
    const ZPVDFoldersDiffOptions* fresh = fnGetFoldersDiffOptionsRo(options);
    if (!fresh || folders_options_ro().is_subpart_equal(*fresh, 1))
        return false;
    // Filled in before the walk, so the text has a meaning only when the result is true.
    reason = zub_translate("resolved/written states");
    bool resolutions = false, results = false;
    return has_work_in_progress(m_items.root(), resolutions, results, true);
}
