// Creating the missing folders of an output path, one resumable step per folder.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/vindle/src/document/ZPVDDocumentOutputsSupport.h"

#include <vector>

using ZPVDOutputs::domain;

namespace
{
using State = SFolderOperationTally::EFolderState;

// The tally's verdict on a parent folder: -1 to go on and look at the disk, else the code.
int parent_verdict(const ZPUrlPtr& url, SFolderOperationTally& tally)
{
    ZPUrlPtr parent;
    if (IZPDCVFSUrl::get_parent_url(*url, parent) >= 1000 || !parent)
    {
        ZubError::clear_thread_description();
        return -1;
    }
    const std::uint32_t state = tally.get_folder_state(parent);
    if (!(state & (State::folder_created | State::folder_not_created)))
        return -1;
    if (state & State::folder_not_created)
        return ZubError(1064, zub_translate("Folder $0 was not created", domain),
                        parent->get_editable_path());
    if (state & State::folder_locked)
        return ZubError(1025, zub_translate("Folder $0 is locked", domain),
                        parent->get_editable_path());
    return 0;
}

// Steps 1 and 2 of every call: the tally's record and the log line. True when allowed.
bool record_attempt(const ZPUrlPtr& url, NQUserInterface* ui, SFolderOperationTally* tally)
{
    bool allowed = true;
    if (tally)
    {
        allowed = tally->is_allowed(SFolderOperationTally::folder_creations);
        tally->set_folder_created(url, allowed);
        tally->add(SFolderOperationTally::folder_creations);
    }
    if (allowed)
        ZPVDOutputs::log(ui, 5, "Creating folder %s", url->get_editable_path());
    return allowed;
}

int failed(int code, const ZPUrlPtr& url, SFolderOperationTally* tally)
{
    if (tally)
    {
        tally->set_folder_created(url, false);
        tally->add(SFolderOperationTally::folder_creations);
    }
    return code;
}
} // namespace

int ZPVDDocumentOutputs::create_folder_async(ZubSmartPtr<ZubContinuation>& continuation,
                                             const ZPUrlPtr& url, NQUserInterface* ui,
                                             std::uint32_t attributes, int creation_flags,
                                             bool simulate, SFolderOperationTally* tally)
{
    if (!url)
        return ZubError(1023, "in ZPVDDocument::create_folder_async");
    if (continuation)
    {
        if (continuation->get_step() == -1)
            return 0;
        (void)record_attempt(url, ui, tally);
        ZubContinuation::RunnableList& runnables = continuation->get_wait_for();
        if (!runnables.is_empty())
        {
            const ZubSmartPtr<ZubRunnable>& first = *runnables.Begin();
            if (first && first->is_task_finished())
            {
                const ZubError state = first->get_completion_state();
                if (state.is_failure())
                    return failed(state.code(), url, tally);
            }
        }
        continuation->set_step(-1);
        runnables.Empty();
        return 0;
    }

    const bool allowed = record_attempt(url, ui, tally);
    if (simulate)
        return 0;
    if (!allowed)
        return ZubError(1015, zub_translate("Folder creation is not allowed: $0", domain),
                        url->get_editable_path());
    try
    {
        const ZubSmartPtr<IZPDCFileSystem> fs = url->get_file_system();
        if (!fs)
            return failed(ZubError(1003, "URL with no file system associated in bind").code(),
                          url, tally);
        ZubSmartPtr<ZubRunnable> runnable;
        fs->create_folder(*url, int(attributes), creation_flags != 0, ui, runnable);
        if (runnable && !runnable->is_task_finished())
        {
            continuation = new ZubContinuation();
            continuation->get_wait_for().AddTail(runnable);
            return 0;
        }
        if (runnable && runnable->get_completion_state().is_failure())
            return failed(runnable->get_completion_state().code(), url, tally);
        return 0;
    }
    catch (const ZubError& error)
    {
        return failed(error.code(), url, tally);
    }
}

int ZPVDDocumentOutputs::create_folder_synchronously(const ZPUrlPtr& url, NQUserInterface* ui,
                                                     std::uint32_t attributes,
                                                     int creation_flags, bool simulate,
                                                     SFolderOperationTally* tally)
{
    ZubSmartPtr<ZubContinuation> continuation;
    int code = create_folder_async(continuation, url, ui, attributes, creation_flags, simulate,
                                   tally);
    while (code < 1000 && continuation)
    {
        int waited = 0;
        if (!ZubContinuation::wait_for_tasks(continuation, ZPVDOutputs::wait_breaker(ui), waited))
        {
            if (waited >= 1000)
                code = waited;
            break;
        }
        code = create_folder_async(continuation, url, ui, attributes, creation_flags, simulate,
                                   tally);
    }
    return code;
}

int ZPVDDocumentOutputs::ensure_path_to_url_exists(const ZPUrlPtr& url, bool may_skip,
                                                   bool& skip, SNQUserSettings& settings,
                                                   NQUserInterface* ui, bool names_file,
                                                   bool simulate, SFolderOperationTally* tally)
{
    (void)may_skip;
    (void)skip;
    (void)settings;
    if (!url)
        return ZubError(1023, "in ZPVindleDocument::ensure_path_to_url_exists");
    if (tally)
    {
        const int verdict = parent_verdict(url, *tally);
        if (verdict >= 0)
            return verdict;
    }

    ZPUrlPtr existing;
    int code = IZPDCVFSUrl::find_nearest_existing_url(*url, existing, !names_file);
    if (code == 1064)
        return ZubError(1080,
                        zub_translate("The volume for this path does not exist, cannot create "
                                      "directories under it",
                                      domain));
    if (code >= 1000)
        return code;
    try
    {
        const ZubSmartPtr<IZPDCFileSystemItem> item =
            existing ? IZPDCVFSUrl::bind(*existing) : ZubSmartPtr<IZPDCFileSystemItem>();
        if (!item || !IZPDCFileSystemItem::exists(*item, false))
            return ZubError(1003, "in ZPVindleDocument::ensure_path_to_url_exists, so called "
                                  "first existing element did not exist!");
    }
    catch (const ZubError& error)
    {
        return error.code();
    }

    // The folders to create, the innermost first.
    std::vector<ZPUrlPtr> missing;
    ZPUrlPtr current = url;
    while (!current->compare_values(*existing))
    {
        if (!(names_file && current == url))
        {
            if (tally)
                tally->set_folder_created(current, false);
            missing.push_back(current);
        }
        ZPUrlPtr parent;
        code = IZPDCVFSUrl::get_parent_url(*current, parent);
        if (code >= 1000)
            return code;
        current = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        code = create_folder_synchronously(*it, ui, kFileAttrDirectory, 0, simulate, tally);
        if (code >= 1000)
            return code;
    }
    return 0;
}
