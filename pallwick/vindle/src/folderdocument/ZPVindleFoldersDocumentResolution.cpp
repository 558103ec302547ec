// Resolving folder items as the user does it: the rules set of each resolution command, the
// resolution of one tree object, the recursive resolution of an item's subtree and the
// undoable resolution command built over a selection.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderResolutionCommand.h"

#include <memory>

namespace
{
using Set = SZPVindleRulesSet;
using Rule = Set::SRule;
using Document = ZPVindleFoldersDocument;

// The link may have no target or one of another class, and dynamic_cast gives null in both cases.
// Callers take null as an item without a tree object and skip it.
ZPFolderDiffTreeObject* object_of(const SFolderItemDiffStatus& item)
{
    auto* watched = dynamic_cast<ZPObject*>(item.object_link.get_watchable());
    return watched ? fnAsFolderDiffTreeObject(watched) : nullptr;
}

// The fixed identifier of the framework's delete command.
constexpr int delete_command_id = 5038;

// A marker rather than a rule to apply: resolve_item_recursively recognises the action under
// situation_always and offers the parent's rules instead. resolve_items compares with the same set
// to let it through on a read-only document.
Set placeholder_set()
{
    return Set::for_situation(Set::situation_always,
                              Rule(Document::action_parent_rules, Set::undefined_source));
}
} // namespace

// ---- Rules sets of the commands ---------------------------------------------------------------

bool Document::rules_set_for_resolution_command(int command_id, std::int32_t role,
                                                const SZPVindleRulesSet* chosen,
                                                SZPVindleRulesSet& rules, bool& hide, bool& show)
{
    // The outputs are cleared before the command is looked at, so a false return leaves no rules
    // and both flags off. The clearing and hiding commands also leave the set empty but return
    // true, so a caller has to go by the return value, not by whether the set is empty.
    hide = show = false;
    rules.reset();
    const auto is = [command_id](const char* name) {
        return command_id == ZPVindleCommandIds::get(name);
    };
    const auto always = [&](const Rule& rule) {
        rules = Set::for_situation(Set::situation_always, rule);
    };
    // A mimic rule needs a source role, 0, 1 or 2 for these three commands. The date, keep and
    // delete rules have no source and pass undefined_source.
    if (is("ID_MERGE_RESOLVE_CONFLICT_L"))
        always(Rule(Set::action_mimic, 0));
    else if (is("ID_MERGE_RESOLVE_CONFLICT_R"))
        always(Rule(Set::action_mimic, 1));
    else if (is("ID_MERGE_RESOLVE_CONFLICT_O"))
        always(Rule(Set::action_mimic, 2));
    else if (is("ID_MERGE_RESOLVE_CONFLICT_MOST_RECENT"))
        rules = Set::for_situation(Set::situation_different,
                                   Rule(Set::action_most_recent, Set::undefined_source));
    else if (is("ID_MERGE_RESOLVE_CONFLICT_LEAST_RECENT"))
        rules = Set::for_situation(Set::situation_different,
                                   Rule(Set::action_least_recent, Set::undefined_source));
    else if (is("ID_MERGE_RESOLVE_CONFLICT_KEEP_ORPHANS"))
        rules = Set::for_situation(Set::situation_orphans,
                                   Rule(Set::action_keep, Set::undefined_source));
    else if (is("ID_MERGE_RESOLVE_CONFLICT_REMOVE_ORPHANS"))
        rules = Set::for_situation(Set::situation_orphans,
                                   Rule(Set::action_delete, Set::undefined_source));
    else if (is("ID_MERGE_RESOLVE_CONFLICT_NONE"))
        ; // every rule none: the items' own rules are cleared
    else if (command_id == delete_command_id)
        always(Rule(Set::action_delete, Set::undefined_source));
    else if (is("ID_EDIT_KEEP_SELECTED"))
    {
        // The role becomes the source of the rule, so a value outside 0 to kRoleCount - 1, such as
        // -1, is refused before a rule is built from it.
        if (role < 0 || role >= kRoleCount)
            return false;
        always(Rule(Set::action_mimic, role));
    }
    else if (is("ID_EDIT_IGNORE_CONFLICT"))
        hide = true;
    else if (is("ID_EDIT_UNIGNORE_CONFLICT"))
    {
        rules = placeholder_set();
        show = true;
    }
    else if (is("ID_MERGE_ALGORITHMIC_SOLVE"))
    {
        if (!chosen)
            return false;
        rules.copy_rules(*chosen);
    }
    else
        return false;
    return true;
}

// ---- One item ---------------------------------------------------------------------------------

bool ZPFolderDiffTreeObject::resolve_conflict(const SZPVindleRulesSet& rules, bool ignored,
                                              std::uint64_t serial, bool keep_user_action,
                                              bool keep_result_action, bool allow_on_ignored,
                                              bool force)
{
    SFolderItemDiffStatus* status = get_item_status();
    if (!status)
        throw ZubError(1003, "ZPFolderDiffTreeObject::resolve_conflict");
    if (!status->apply_rules(rules, ignored, serial, keep_user_action, keep_result_action,
                             allow_on_ignored, force))
        return false;
    // The document refreshes the summary and the display before the watchers are told, so a
    // watcher that reads the item in its handler does not meet values from before the resolution.
    // An object without a document only notifies.
    if (ZPVindleFoldersDocument* document = get_document())
        document->item_resolution_changed(*this);
    notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    return true;
}

void Document::item_resolution_changed(ZPFolderDiffTreeObject& object)
{
    SFolderItemDiffStatus* status = object.get_item_status();
    if (!status)
        return;
    status->update_differences_summary(*this, nullptr);
    evaluate_item_display(object);
}

void Document::SResolutionSavedState::save(const SFolderItemDiffStatus& item)
{
    // Two ways back to the record are kept: the link, and the path for when the link has lost its
    // target. find_saved_item tries them in that order. The state has to be taken before the rules
    // are applied, as resolve_item_recursively does.
    status.set_watched_object(const_cast<SFolderItemDiffStatus*>(&item));
    path = ZubDescStr(item.path);
    for (int i = 0; i < Set::rule_count; ++i)
        rules[i] = const_cast<SFolderItemDiffStatus&>(item).rules.stored_rule(i);
    resolution_action = item.resolution_action;
    result_action = item.result_action;
    ignored = item.ignored_by_user;
}

void Document::SResolutionSavedState::restore_rules(SZPVindleRulesSet& set) const
{
    for (int i = 0; i < Set::rule_count; ++i)
        set.set_rule(i, rules[i]);
}

SFolderItemDiffStatus* Document::find_saved_item(const SResolutionSavedState& saved)
{
    if (auto* watched = static_cast<SFolderItemDiffStatus*>(saved.status.get_watchable()))
        return watched;
    const ItemPosition found = m_items.find_or_add_item_by_path(saved.path, true, true, false);
    return found.IsEnd() ? nullptr : &*found;
}

int Document::resolve_item_recursively(const ItemPosition& position, const SZPVindleRulesSet& rules,
                                       bool ignored, const SResolutionSwitches& switches,
                                       std::uint64_t serial, bool recursive,
                                       SResolutionSavedState* saved)
{
    if (position.IsEnd())
        throw ZubError(1003, "invalid object in resolve_conflict");
    SFolderItemDiffStatus& item = const_cast<SFolderItemDiffStatus&>(*position);
    ZPFolderDiffTreeObject* object = object_of(item);
    // Without a tree object the item and its whole subtree are left out, both of the count and of
    // the saved state.
    if (!object)
        return 0;
    if (saved)
        saved->save(item);
    const SZPVindleRulesSet* offered = &rules;
    SZPVindleRulesSet inherited;
    // The parent's rules are read at this moment, and in a recursive run the parent has been
    // resolved before its children. The marker thus travels down: the first item is offered its
    // parent's rules, and its child is then offered whatever the first item holds by now.
    if (rules.get_rule(Set::situation_always).action == action_parent_rules)
    {
        // The root has no parent: its own rules stay as they are.
        const ItemPosition parent = m_items.tree().FatherIterator(position);
        inherited.copy_rules(parent.IsEnd() ? item.rules : parent->rules);
        offered = &inherited;
    }
    // This has to be asked before resolve_conflict, which may alter item.rules. A folder whose
    // rules change counts as 1 even when resolve_conflict returns false, so such a folder with two
    // changed files below it gives 1 + 2 = 3.
    const bool folder_change = object->is_folder() && item.rules.would_change_with(*offered);
    int count = object->resolve_conflict(*offered, ignored, serial, switches.keep_user_action,
                                         switches.keep_result_action, switches.allow_on_ignored,
                                         switches.force) ||
                        folder_change
                    ? 1
                    : 0;
    if (!recursive)
        return count;
    // Without this, a state that is filled a second time would hold its children twice.
    if (saved)
        saved->children.clear();
    for (ItemPosition child = m_items.tree().FirstSonIterator(position); !child.IsEnd(); ++child)
    {
        SResolutionSavedState* node = nullptr;
        // The same test as at the start of the call, so a child that returns 0 at once leaves no
        // blank node behind. The pointer is used only until the child's call returns, and that
        // call adds to the child's own list, so growth of this list does not disturb it.
        if (saved && object_of(*child))
        {
            node = &saved->children.emplace_back();
            node->recursive = true;
        }
        // Each level reads the placeholder afresh, so every item takes its own parent's rules.
        count += resolve_item_recursively(child, rules, ignored, switches, serial, true, node);
    }
    return count;
}

// ---- The command over a selection ------------------------------------------------------------

ZubError Document::resolve_items(const ItemCursor& items, const SZPVindleRulesSet& rules,
                                 bool ignored, int ask_resolved, int ask_written,
                                 bool allow_on_ignored, NQUserInterface* ui, bool& stored)
{
    stored = false;
    // A read-only document still accepts an empty set, which clears or hides, and the marker set.
    // Other rules end here without an error, and only stored == false tells the caller that
    // nothing was done.
    if (is_read_only() && !rules.is_empty() && !rules.rules_equal(placeholder_set()))
        return ZubError();
    bool several = false;
    if (const ZubError code = has_several_items(items, ui, several); code.code() >= 1000)
        return code;
    // With a single item, or with rules that only clear, the question about already resolved items
    // is not put, and keep_user_action is forced on further down.
    const bool keep_user_without_question = rules.is_empty() || !several;
    const bool may_ask_resolved = ask_resolved == 2 && !keep_user_without_question;
    const bool may_ask_written = ask_written == 2;
    SResolutionSwitches switches;
    switches.allow_on_ignored = allow_on_ignored;
    if (may_ask_resolved || may_ask_written)
    {
        bool change_resolved = false, change_written = false;
        const ZubError code = check_items_resolved_and_written(ui, items, may_ask_resolved,
                                                               may_ask_written, change_resolved,
                                                               change_written);
        if (code.code() >= 1000)
            return code;
        switches.keep_user_action = change_resolved;
        switches.keep_result_action = change_written;
    }
    // The values 0 and 1 are answers given in advance and 2 asks for the question. Any other value
    // leaves the switch at its default.
    if (ask_resolved == 0 || ask_resolved == 1)
        switches.keep_user_action = ask_resolved == 1;
    if (ask_written == 0 || ask_written == 1)
        switches.keep_result_action = ask_written == 1;
    // This comes last because it overrides the answer given in advance: with one item selected,
    // ask_resolved == 0 first sets the switch to false and this line sets it to true.
    if (keep_user_without_question)
        switches.keep_user_action = true;

    auto command = std::make_unique<ZPVDFolderResolutionCommand>(
        *this, zub_translate("Resolution").to_wx());
    command->switches = switches;
    // The selected items themselves; whether each is resolved with its subtree is what the
    // iterator's visit limit says of it.
    const SVisitLimiter limit = items.get_visit_limit();
    // The limit is replaced on a clone, so the caller's cursor keeps its own. The original limit
    // was fetched above because it is still needed to decide about each item's subtree.
    const ZubSmartPtr<ItemCursor> walk = items.clone();
    walk->set_visit_limit({&visit_recursive_limit_none, nullptr});
    for (;;)
    {
        ItemIterator position;
        if (const ZubError code = walk->next_item(ui, position); code.code() >= 1000)
            return code;
        if (position.IsEnd())
            break;
        const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(position);
        if (!object)
            continue;
        const ItemPosition record = get_item_status(*object, false);
        if (record.IsEnd())
            continue;
        command->add_item(const_cast<SFolderItemDiffStatus&>(*record), limit.allows(position));
    }
    command->set_rules(rules, ignored, document_serial);
    // As the processor's Submit with storage, keeping the failure of a Do that did not take.
    if (!command->Do())
    {
        // The command is still owned here and is destroyed on return. A Do that returns false
        // without an error code of 1000 or more is not a failure, but stored stays false.
        if (command->error.code() >= 1000)
            return command->error.as_error();
        return ZubError();
    }
    // Store and not Submit, because Do has already run and Submit would run it again. The
    // processor takes ownership, hence release().
    m_command_processor.Store(command.release());
    stored = true;
    return ZubError();
}
