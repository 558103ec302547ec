// The undoable resolution command of folder items.
#include "pallwick/vindle/src/folderdocument/ZPVDFolderResolutionCommand.h"

#include "Zub/zublib/core/ZubError.h"

// Applies an offered rules set to recorded folder items and gives their earlier state back on
// request. add_item and set_rules fill the command before it runs. Do then finds each recorded
// item in the document again, refreshes its link and path, and passes its state to
// resolve_item_recursively. Undo walks the same states, children included, and puts the saved
// rules back by force under the same serial. The states in `saved` and the serial are what Do and
// Undo share.
ZPVDFolderResolutionCommand::ZPVDFolderResolutionCommand(ZPVindleFoldersDocument& document,
                                                         const wxString& name)
    : ZPCommand(true), document(document)
{
    m_commandName = name;
}

void ZPVDFolderResolutionCommand::add_item(SFolderItemDiffStatus& item, bool recursive)
{
    SSavedState& state = saved.emplace_back();
    state.status.set_watched_object(&item);
    state.path = ZubDescStr(item.path);
    state.recursive = recursive;
}

void ZPVDFolderResolutionCommand::set_rules(const SZPVindleRulesSet& offered, bool ignored,
                                            std::uint64_t offer_serial)
{
    rules.copy_rules(offered);
    ignored_value = ignored;
    serial = offer_serial;
}

bool ZPVDFolderResolutionCommand::Do()
{
    error = ZubDescriptiveError();
    ZPVindleFoldersDocument::SResolutionSwitches merging = switches;
    merging.force = false;
    int count = 0;
    try
    {
        for (SSavedState& state : saved)
        {
            // An item that can no longer be found is passed over without an error; its state stays
            // in `saved` for a later run.
            SFolderItemDiffStatus* item = document.find_saved_item(state);
            if (!item)
                continue;
            state.status.set_watched_object(item);
            state.path = ZubDescStr(item->path);
            count += document.resolve_item_recursively(document.item_tree().position_of(item), rules,
                                                       ignored_value, merging, serial,
                                                       state.recursive, &state);
        }
    }
    catch (const ZubError& failure)
    {
        // A throw ends the loop, so later items stay unresolved in this run, while `count` keeps
        // what the completed calls returned.
        error = ZubDescriptiveError(failure);
    }
    // `changed` is not cleared by a new run: after a first Do with count 3, a redo with count 0
    // still succeeds, provided its error code is below 1000.
    if (count > 0)
        changed = true;
    ++done;
    return error.code() < 1000 && changed;
}

bool ZPVDFolderResolutionCommand::Undo()
{
    for (const SSavedState& state : saved)
        undo_state(state);
    return true;
}

void ZPVDFolderResolutionCommand::undo_state(const SSavedState& state)
{
    SFolderItemDiffStatus* item = document.find_saved_item(state);
    ZPFolderDiffTreeObject* object = item ? fnAsFolderDiffTreeObject(dynamic_cast<ZPObject*>(
                                                item->object_link.get_watchable()))
                                          : nullptr;
    if (object)
    {
        SZPVindleRulesSet previous;
        state.restore_rules(previous);
        ZPVindleFoldersDocument::SResolutionSwitches replacing = switches;
        replacing.force = true;
        // A forced offer is still refused by an item written after the command.
        const bool accepted = item->is_rules_offer_applicable(serial, switches.keep_user_action,
                                                              switches.keep_result_action,
                                                              switches.allow_on_ignored, true);
        try
        {
            // With no child states recorded, the saved rules go down the whole subtree in one
            // call. Otherwise just this item is resolved, and the loop at the end restores the
            // children one by one.
            if (state.recursive && state.children.empty())
                document.resolve_item_recursively(document.item_tree().position_of(item),
                                                  previous, state.ignored, replacing, serial, true,
                                                  nullptr);
            else
                object->resolve_conflict(previous, state.ignored, serial,
                                         replacing.keep_user_action, replacing.keep_result_action,
                                         replacing.allow_on_ignored, true);
        }
        catch (const ZubError&)
        {
            // Undo always succeeds: an item that went inconsistent keeps what it has.
            ZubError::clear_thread_description();
        }
        // Replaying the rules may arrive at other actions than the saved ones, so these are
        // written directly, but just where the offer was accepted before the replay.
        if (accepted && (!(item->resolution_action == state.resolution_action) ||
                         !(item->result_action == state.result_action)))
        {
            item->resolution_action = state.resolution_action;
            item->result_action = state.result_action;
            document.item_resolution_changed(*object);
            object->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
        }
    }
    // Children follow their parent and are visited even when the parent itself was not found.
    for (const SSavedState& child : state.children)
        undo_state(child);
}
