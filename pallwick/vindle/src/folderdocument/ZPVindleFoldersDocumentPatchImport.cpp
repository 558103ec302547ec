// Applying a patch to a folder comparison: each file patch is matched to an item of the
// target folder (its name confined to the roles' folders), applied by a comparison of that
// file pair, and the patched file written, created or removed; then the items are marked,
// the patch state records the side each one came from, and the rejected parts are output.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/core/ZubRunnableList.h"
#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/document/ZPDiffViewer.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"
#include "pallwick/vindle/src/document/ZPVindleComparisonTask.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"

#include <new>
#include <string>
#include <vector>

using Document = ZPVindleFoldersDocument;
using ImportOptions = ZPVindleDocumentUnixPatchImportOptions;

namespace
{
constexpr const char* domain = "nordtafel-pallwick-vindle";
// Numbers under which answers are kept in the user settings. The import reads the simulation
// answer, where 1 means yes, and presets the two removal answers for its tasks.
constexpr std::int32_t question_simulate = 45;
constexpr std::int32_t question_remove_file = 21;
constexpr std::int32_t question_remove_protected_file = 22;
constexpr std::int32_t role_left = 0;
constexpr std::int32_t role_right = 1;
constexpr std::int32_t role_result = 3;

void log_now(NQUserInterface* ui, int level, const ZubDescStr& text)
{
    // No interface means no log entry, so callers need not test for one.
    if (ui)
        ui->log_with_date(level, text.to_wx(), wxString(), wxDateTime::Now());
}

void log_failure(NQUserInterface* ui, const ZubDescriptiveError& failure)
{
    log_now(ui, fnLogLevelFromError(failure.code()), failure.get_full_text());
}

bool is_dev_null(const ZubDescStr& name)
{
    // The comparison is made on a UTF-8 copy, so the name itself stays as it was. The length is
    // tested first, so that nine bytes are read only from a text of length nine; "/dev/null.txt",
    // with 13, is turned down without a look at its bytes.
    ZubDescStr text = name;
    (void)text.convert_to(ZubEnc::utf8, false);
    return text.get_length() == 9 &&
           std::string(reinterpret_cast<const char*>(text.get_data()), 9) == "/dev/null";
}

// One file patch resolved against the roles' folders.
struct SResolvedPatch
{
    // The patch pointers of both sides lead into the patch list of the import data, which must
    // outlive this structure.
    ImportOptions::SPatchItemSource source;
    ImportOptions::SPatchItemSource target;
};

// The application of one file patch: a comparison of the pair made through the import
// options, the patch imported into it, then the patched file kept or the target removed.
class PatchApplicationTask : public ZubCountedRunnable<ZubWatchableForwarder<ZubRunnable>>
{
public:
    // The document, options and data outlive the task: the import runs it to its end.
    PatchApplicationTask(Document& document, ImportOptions& options, ImportOptions::PatchData& data,
                         const SResolvedPatch& item, std::int32_t source_role,
                         std::int32_t target_role, NQUserInterface* ui, SNQUserSettings& settings)
        : m_document(&document), m_options(&options), m_data(&data), m_item(item),
          m_source_role(source_role), m_target_role(target_role), m_ui(ui), m_settings(settings)
    {
        // Each task has a state of its own, naming the single file patch it is for, while the
        // patch data is shared by all tasks.
        m_state = new ImportOptions::PatchState();
        m_state->patch = item.source.patch;
    }
    ~PatchApplicationTask() override { kill_watchable(); }

    void run(bool, bool& again, ZubRunnableBreaker*) override
    {
        again = false;
        {
            // The inner block closes the script scope before the task is declared finished. The
            // outcome is stored by then as well, so whoever waits for the end can read it.
            ZPVindleComparisonTask::ScriptInterfaceScope scripts(m_document->get_application(),
                                                                 m_ui);
            // A thrown error becomes the outcome of this file and does not leave run, where it
            // would disturb the other tasks.
            try
            {
                m_outcome = apply();
            }
            catch (const ZubError& error)
            {
                m_outcome = error;
            }
        }
        set_task_finished();
    }
    // Tells the list that the task may run on another thread. The tasks share the document, the
    // import options, the patch data and the answers, so code added to run must not count on being
    // on the importing thread.
    bool is_threadable() const override { return true; }
    ZubError get_completion_state() const override { return m_outcome.as_error(); }
    // The first failure of the run, with its description; 0 before the end.
    const ZubDescriptiveError& outcome() const { return m_outcome; }

private:
    // Opens a comparison of the two files, imports the file patch into it, and then, if the patch
    // leaves no target file, has the target removed. The first failing step ends the work and its
    // error becomes the task's outcome.
    ZubError apply()
    {
        ZPVindleApp* app = m_document->get_application();
        if (!app)
            return ZubError(1007, zub_translate("no application to open the patched comparison",
                                                domain));
        const bool simulate = m_settings.get_answer(question_simulate) == 1;
        // The folder role's description is copied for its other settings; the address is replaced
        // by that of the single file, and the output flag is cleared.
        SSourceDescription source = m_document->get_document_options().get_source(m_source_role);
        source.url = m_item.source.url;
        source.output = false;
        SSourceDescription target = m_document->get_document_options().get_source(m_target_role);
        target.url = m_item.target.url;
        target.output = false;
        // True only when both addresses exist and are equal, as when the source and target roles
        // share one folder. A missing address on either side makes it false.
        const bool in_place =
            source.url && target.url && source.url->compare_values(*target.url);

        const ZubSmartPtr<ZPVindleDocument::SFullDocOptions>& full =
            m_document->get_full_document_options();
        ZubSmartPtr<ZPVDDocument> opened;
        if (const ZubError code = m_options->open_import_document(
                *app, m_ui, 0, ZubDescStr(ZubEnc::utf8), source, target, nullptr,
                full ? full->alldocs_options : ZubSmartPtr<SZPVindleAllDocumentsOptions>(), opened);
            code.is_failure())
            return code;
        // Borrowed from the smart pointer, which keeps the document alive until the method
        // returns.
        auto* pair = dynamic_cast<ZPVindleDocument*>(opened.pointer());
        if (!pair)
            return ZubError(1003, zub_translate("the patched pair is not a comparison document",
                                                domain));
        ZubSmartPtr<ZPVindleDocumentExportOptions> found;
        // The options changed below are the pair's own, not the import options that the tasks
        // share.
        if (const ZubError code = pair->find_or_create_inout_options(false, merge_format_unixpatch,
                                                                     found, true);
            code.is_failure())
            return code;
        auto* pair_options = dynamic_cast<ImportOptions*>(found.pointer());
        if (!pair_options)
            return ZubError(1003, zub_translate("no patch import options for the patched pair",
                                                domain));
        // The pair writes the patched text straight to the target file (the left file in
        // place, else the result); no merge result is saved after it.
        pair_options->target = in_place ? role_left : role_result;
        // The data passed is that of the whole patch; the state tells which file patch of it
        // belongs to this pair.
        if (const ZubError code = pair->import_data(merge_format_unixpatch, m_data,
                                                    pair_options, &m_settings, m_ui,
                                                    m_state.pointer());
            code.is_failure())
            return code;
        // A target that exists after the patch needs no more work, and without an address there is
        // nothing to remove.
        if (m_item.target.exists || !target.url)
            return ZubError();

        // The patch removes the file.
        ZPTargetList targets;
        SSourceDescription removed;
        removed.url = target.url;
        targets.AddTail(STargetDescription(removed));
        IZPDCFileSystemItem::SFileMetaData deleted;
        // The flags declare only the deleted and folder fields as known; the size of -1 is not
        // flagged as present.
        deleted.flags = IZPDCFileSystemItem::SFileMetaData::present_deleted |
                        IZPDCFileSystemItem::SFileMetaData::present_folder;
        deleted.deleted = true;
        deleted.is_folder = false;
        deleted.size = -1;
        bool skipped = false;
        // The settings passed here hold the removal answers preset by import_data, and the
        // simulation choice goes along as an argument of its own. A code below 1000 counts as
        // success.
        const int prepared = ZPVDDocumentOutputs::prepare_targets_for_writing(
            targets, deleted, true, skipped, m_settings, m_ui, false, simulate, nullptr);
        return prepared >= 1000 ? ZubError(prepared) : ZubError();
    }

    Document* m_document;
    ImportOptions* m_options;
    ImportOptions::PatchData* m_data;
    ZubSmartPtr<ImportOptions::PatchState> m_state;
    SResolvedPatch m_item;
    std::int32_t m_source_role;
    std::int32_t m_target_role;
    NQUserInterface* m_ui;
    // Refers to the import's local copy of the settings, so a task must not outlive the call of
    // import_data that made it.
    SNQUserSettings& m_settings;
    ZubDescriptiveError m_outcome;
};

// The resolved source and target of one file patch, or the failure of its name.
ZubError resolve_patch(const ImportOptions& options, const ZubUnixDiff::SPatch& patch,
                       const ZPUrlPtr& source_base, const ZPUrlPtr& target_base,
                       SResolvedPatch& out)
{
    // An undefined setting counts as not reversed. Take a patch with "/dev/null" on the left and
    // "src/a.c" on the right: as it stands, the source is missing and the file is created;
    // reversed, "src/a.c" becomes the source, the target does not exist, and the task removes the
    // file. The name used is "src/a.c" both times.
    const bool reversed = options.reversed == 1;
    const ZubDescStr& source_name = reversed ? patch.right_name : patch.left_name;
    const ZubDescStr& other_name = reversed ? patch.left_name : patch.right_name;
    const ZubDate& source_date = reversed ? patch.right_date : patch.left_date;
    const ZubDate& other_date = reversed ? patch.left_date : patch.right_date;
    // A side named "/dev/null" stands for a missing file: the other side names it.
    const ZubDescStr& name = is_dev_null(source_name) ? other_name : source_name;
    // Both sides point to the same file patch, which stays in the import data.
    out.source.patch = out.target.patch = &patch;
    // A side has to pass two tests: its date must not mark it as missing, and its name must not be
    // "/dev/null".
    out.source.exists = fnPatchSideExists(source_date) && !is_dev_null(source_name);
    out.target.exists = fnPatchSideExists(other_date) && !is_dev_null(other_name);
    // One name is resolved under both bases. If the source side is called old.c and the other
    // new.c, both addresses are made from old.c.
    if (const ZubError code = options.resolve_item_url(source_base, name, out.source.url);
        code.is_failure())
        return code;
    if (const ZubError code = options.resolve_item_url(target_base, name, out.target.url);
        code.is_failure())
        return code;
    // A second guard: the target lies strictly under its base folder.
    if (!out.target.url || !target_base->contains(*out.target.url, false))
    {
        // The message shows the resolved path, or the name from the patch when no address came
        // back.
        const ZubDescStr path = out.target.url ? out.target.url->get_path() : name;
        return ZubError(1023, zub_translate("patch item path '$0' not strictly under base target "
                                            "directory",
                                            domain)
                                  .parameterize(&path, 1));
    }
    return ZubError();
}

// The item of `url` (find_item_by_url); a listing on the way that fails is told and the item
// taken as not found, so that one bad folder does not end the others' marks.
bool found_item(Document& document, const ZPUrlPtr& url, std::int32_t& role, bool create,
                NQUserInterface* ui, Document::ItemIterator& node)
{
    try
    {
        // The role is passed on by reference, so callers hand in a variable of their own and not
        // the role constant of the whole import.
        return document.find_item_by_url(url, role, create, ui, node);
    }
    catch (const ZubError& error)
    {
        log_failure(ui, ZubDescriptiveError(error));
        return false;
    }
}

// The rejected parts joined with "\n".
ZubDescStr joined_rejections(ImportOptions::PatchData& data)
{
    ZubDescStr text(ZubEnc::utf8);
    // A flag is used instead of a test for empty text, so that an empty first part still gets its
    // separator: "a" and "b" give "a\nb", while "" and "b" give "\nb". The caller must hold the
    // lock of the data.
    bool first = true;
    for (auto it = data.rejected_texts.Begin(); it != data.rejected_texts.End(); ++it)
    {
        if (!first)
            text += ZubDescStr("\n", ZUB_STR_END, ZubEnc::utf8);
        first = false;
        text += *it;
    }
    return text;
}
} // namespace

// The steps build on each other: answers are preset, roles without a folder get a temporary one,
// names are resolved, and one task per file patch is run. After that come the folder events, the
// marks with the recorded sides, and the rejected parts. A refused name or a failed file is logged
// and does not change the returned result; a failure of the import as a whole does.
ZubError Document::import_data(std::int32_t format, ZPDocumentImportExportData* data,
                               ZPVindleDocumentExportOptions* options, SNQUserSettings* settings,
                               NQUserInterface* ui, ZPDocumentImportExportState* state)
{
    // The casts give null for a null argument as well as for a wrong type, so the one test below
    // covers both.
    auto* patch_data = dynamic_cast<ImportOptions::PatchData*>(data);
    auto* import = dynamic_cast<ImportOptions*>(options);
    if (format != merge_format_unixpatch || !patch_data || !import)
        return ZubError(1003, zub_translate("not a patch import", domain));

    // The presets below are this import's only.
    SNQUserSettings answers = settings ? *settings : SNQUserSettings();
    const bool simulate = answers.get_answer(question_simulate) == 1;
    // Both removal questions get the same choice from the import options. This has to come before
    // the tasks are made, since they refer to these answers.
    answers.set_answer(question_remove_file, ZubTriState(import->patching_may_remove));
    answers.set_answer(question_remove_protected_file, ZubTriState(import->patching_may_remove));

    // Undefined roles stand for the patch going from left to right.
    const std::int32_t source_role =
        import->source >= 0 && import->source < kRoleCount ? import->source : role_left;
    // A target of -1 or of kRoleCount gives role_right, so the number is a valid role wherever it
    // is used below.
    const std::int32_t target_role =
        import->target >= 0 && import->target < kRoleCount ? import->target : role_right;
    // The loop has to finish before the base addresses are read, because a role without a folder
    // is given one here. When source and target are the same role, it is simply visited twice.
    for (const std::int32_t role : {source_role, target_role})
    {
        if (get_document_options().get_source(role).url)
            continue;
        SSourceDescription folder;
        try
        {
            folder.url = IZPDCFileSystemPlugin::make_temporary_item_url(
                true, ZubDescStr("dir", ZUB_STR_END, ZubEnc::utf8));
        }
        catch (const ZubError& error)
        {
            return error;
        }
        if (!folder.url)
            return ZubError(1007, zub_translate("could not make a temporary folder", domain));
        if (const ZubError code = set_role_source(role, folder, ui); code.is_failure())
            return code;
    }
    // The bases are tested for null here, and resolve_patch relies on that when it calls the
    // target base.
    const ZPUrlPtr source_base = get_role_base_url(source_role);
    const ZPUrlPtr target_base = get_role_base_url(target_role);
    if (!source_base || !target_base)
        return ZubError(1003, zub_translate("patch roles without folders", domain));

    std::vector<SResolvedPatch> items;
    items.reserve(std::size_t(patch_data->patches.Count()));
    for (auto it = patch_data->patches.Begin(); it != patch_data->patches.End(); ++it)
    {
        SResolvedPatch item;
        // A name that cannot be resolved, or that leads out of the target folder, costs only its
        // own file patch; the remaining ones are still applied.
        if (const ZubError refused = resolve_patch(*import, *it, source_base, target_base, item);
            refused.is_failure())
        {
            log_failure(ui, ZubDescriptiveError(refused));
            continue;
        }
        items.push_back(item);
    }

    // From here on a failure is put into the outcome instead of being returned, so that the
    // matching leave_progress_zone at the end is reached.
    if (ui)
        ui->enter_progress_zone(simulate ? 3 : 1);
    ZubError outcome;
    {
        const ZubSmartPtr<ZubRunnableList> list(new ZubRunnableList());
        // The list runs the tasks, while these typed pointers allow their outcomes to be read
        // after the run. Both are gone at the end of the block, before the answers that the tasks
        // refer to.
        std::vector<ZubSmartPtr<PatchApplicationTask>> tasks;
        tasks.reserve(items.size());
        for (const SResolvedPatch& item : items)
        {
            tasks.emplace_back(new PatchApplicationTask(*this, *import, *patch_data, item,
                                                        source_role, target_role, ui, answers));
            list->add_runnable(ZubSmartPtr<ZubRunnable>(tasks.back().pointer()));
        }
        bool again = false;
        try
        {
            // An error thrown by the list itself goes into the outcome and so skips the marking.
            // Failures inside a task stay with the task.
            list->run(false, again, ui ? ui->get_breaker() : nullptr);
        }
        catch (const ZubError& error)
        {
            outcome = error;
        }
        // A file that could not be patched does not stop the others, but is told.
        for (const ZubSmartPtr<PatchApplicationTask>& task : tasks)
            if (const ZubDescriptiveError& failed = task->outcome(); failed.code() >= 1000)
                log_failure(ui, failed);
    }

    // A simulated import, or one whose run broke off, marks no items and records no sides.
    if (!simulate && outcome.code() < 1000)
    {
        // The pending file-system events first, so that the new files are items. A folder
        // that others keep changing cannot hold the import: the rounds are bounded.
        std::size_t rounds = 16 * items.size() + 4096;
        // Ten items allow 16 * 10 + 4096 = 4256 rounds. The loop ends sooner in a round that finds
        // neither a pending request nor a metadata event.
        for (bool more = true; more && rounds > 0; --rounds)
        {
            if (ZPVindleApp* app = get_application())
                app->process_asynchronous_tasks();
            process_base_folder_events();
            // While requests are pending, the second call is not made in that round, because the
            // first one already decides the result.
            more = m_fsp_feeder.poll_pending_requests() || m_fsp_feeder.process_next_metadata_event();
            // A yield that returns false stops the import with 1004, and the later tests of the
            // outcome then skip the marks and the rejected parts too.
            if (more && ui && !ui->yield())
            {
                outcome = ZubError(1004);
                break;
            }
        }
        // Null when the caller passed no state of this kind; items can then still be marked, but
        // no side is recorded.
        auto* patch_state = dynamic_cast<ImportOptions::PatchState*>(state);
        for (const SResolvedPatch& item : items)
        {
            if (outcome.code() >= 1000)
                break;
            // The source file identifies the item when there was one. For a file that the patch
            // creates, the target address and the target role are used instead.
            const bool by_source = item.source.exists && item.source.url;
            const ZPUrlPtr& url = by_source ? item.source.url : item.target.url;
            std::int32_t role = by_source ? source_role : target_role;
            ItemIterator node;
            // Creation is allowed here, since a file just written may not have an item yet. An
            // item that cannot be found is passed over.
            if (!url || !found_item(*this, url, role, true, ui, node))
                continue;
            const ZubSmartPtr<ZPFolderDiffTreeObject> object = get_tree_object(node);
            if (!object)
                continue;
            get_item_status(*object, true);
            if (import->mark_patched_items)
                m_items.set_item_marked(*object, true);
            if (patch_state)
            {
                // A file that exists after the patch gives 1, and so does a removed one when
                // removal was allowed. A removed file without that permission gives 0.
                // do_specific_import_usage later resolves 0 to the left side and 1 to the right.
                const int value = item.target.exists ? 1 : import->patching_may_remove == 1 ? 1 : 0;
                try
                {
                    patch_state->existence[url] = value;
                }
                catch (const std::bad_alloc&)
                {
                    // The test at the head of the loop sees this code and ends the marking.
                    outcome = ZubError(1024);
                }
            }
        }
    }

    if (!simulate && outcome.code() < 1000)
    {
        ZubDescStr rejected(ZubEnc::utf8);
        {
            // The lock covers only the joining and is released before the output, which may
            // involve the user interface. If it cannot be taken, the text stays empty and nothing
            // is output.
            ZubLocker locker(&patch_data->lock);
            if (locker.lock(-1, 0) < 1000)
                rejected = joined_rejections(*patch_data);
        }
        // With rejected parts, the result of their output becomes the result of the import.
        if (rejected.get_length() != 0)
            outcome = import->output_rejections(ui, rejected);
    }
    if (ui)
        ui->leave_progress_zone();
    return outcome;
}

// Follows an import: the existence map that import_data filled is read back, and the items in it
// are resolved to the side recorded for each. It works through the selection of the folder view,
// so the view's former selection is lost.
int Document::do_specific_import_usage(std::int32_t usage, std::int32_t format, SNQUserSettings*,
                                       NQUserInterface* ui, ZPVindleDocumentExportOptions*,
                                       ZPDocumentImportExportData*,
                                       ZPDocumentImportExportState* state,
                                       ZPDiffCoordinator* coordinator)
{
    if (format != merge_format_unixpatch)
        return ZubError(1091, zub_translate("format not supported for this type of documents",
                                            domain))
            .code();
    auto* patch_state = dynamic_cast<ImportOptions::PatchState*>(state);
    // Another usage, a state of another kind or a missing coordinator is no error; there is just
    // nothing to do.
    if (usage != 3 || !patch_state || !coordinator)
        return 0;
    ZPDiffViewer* view = coordinator->get_folder_view();
    if (!view)
        return 0;
    m_management.hold_updates(false);
    // One round per side, because resolving acts on the whole selection and takes a single role.
    // The items with 0 are resolved to the left first, then those with 1 to the right.
    for (const int value : {0, 1})
    {
        // Clears what the user or the previous round had selected, which would otherwise be
        // resolved along with this round's items.
        view->select_none();
        CZUBList<SObjectListSelectionItem> selected;
        for (auto it = patch_state->existence.Begin(); it != patch_state->existence.End(); ++it)
        {
            if (*it != value)
                continue;
            std::int32_t role = value == 0 ? role_left : role_right;
            ItemIterator node;
            // Nothing is created this time: an address whose item is no longer found is left out
            // of the selection.
            if (!found_item(*this, it.GetKey(), role, false, ui, node))
                continue;
            SObjectListSelectionItem& entry = selected.NewEmptyTail()->value;
            entry.node = ZPGuiTemplatedObjectManagement::id_of(node);
        }
        // Without items for this value there is no selection to resolve, and the round ends here.
        if (selected.is_empty())
            continue;
        view->select_items(selected);
        coordinator->resolve_selected_conflicts(value == 0 ? role_left : role_right);
    }
    m_management.hold_updates(true);
    return 0;
}
