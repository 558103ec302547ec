// File-system defaults, the source-control keywords, the nearest existing item, sibling and
// item URLs, and the event queue's and keep-alive token's reference counts.
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"

// Provides the base behaviour that concrete file systems override. Optional operations answer with
// the code 1091, while plain notifications do nothing, so callers can issue them without checking
// for support. The _sync forms start the virtual asynchronous operation and wait for its runnable,
// so overriding the asynchronous form is enough to get both. The static helpers work on any URL by
// going through its own file system. Codes from 1000 up are failures throughout; lower ones let
// the work go on.
wxIMPLEMENT_ABSTRACT_CLASS(IZPDCFileSystem, IZPDCUnknown);

namespace
{
ZubDescStr ascii(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Clears the thread's stored description first, so that text left by an earlier error is not shown
// with this code.
int not_supported()
{
    ZubError::clear_thread_description();
    return 1091;
}

const char* const action_keywords[] = {"checkout", "checkin", "undo-checkout", "upadate",
                                       "lock",     "unlock",  "history",       "annotate",
                                       "auto-map", "add",     "remove",        "run"};
// Indexed by operation number, so the empty entries at 0, 9, 10 and 12 must stay to keep the later
// keywords in place.
const char* const operation_keywords[] = {"",     "list-dir", "mk-dir", "rm-dir", "get",
                                          "put",  "rm-file",  "move",   "copy",   "",
                                          "",     "is-dir",   ""};

} // namespace

void IZPDCFileSystem::MetadataEventQueue::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool IZPDCFileSystem::MetadataEventQueue::release(int)
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // acq_rel makes the other holders' writes visible before the delete.
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

void IZPDCFileSystem::KeepAlive::add_ref(int)
{
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool IZPDCFileSystem::KeepAlive::release(int)
{
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

// Climbs from the URL towards the root and returns the first item that exists. With /a/b/c where
// only /a exists, it tries c (if include_self is set), then b, then a, and returns a. If even the
// root is missing the result is 1064.
int IZPDCFileSystem::find_nearest_existing_url(const IZPDCVFSUrl& url, ZPUrlPtr& out,
                                               bool include_self)
{
    // The given URL is never referenced: its holder may keep it on the stack.
    const IZPDCVFSUrl* current = &url;
    ZPUrlPtr current_holder;
    const IZPDCVFSUrl* candidate = include_self ? &url : nullptr;
    ZPUrlPtr candidate_holder;
    bool at_root = false;
    for (;;)
    {
        if (!candidate)
        {
            const int code = IZPDCVFSUrl::get_parent_url(*current, candidate_holder);
            // 1042 means there is no parent left. The current URL is then tried one last time,
            // which matters when include_self is false and the given URL is itself the root: it
            // has not been tested yet.
            if (code == 1042)
            {
                // The holder must match the candidate again, because the result below is taken
                // from the holder whenever it is not null.
                candidate_holder = current_holder;
                candidate = current;
                at_root = true;
            }
            else if (code >= 1000)
                return code;
            else
                candidate = candidate_holder.pointer();
        }
        ZubSmartPtr<IZPDCFileSystemItem> item;
        try
        {
            item = IZPDCVFSUrl::bind(*candidate);
        }
        catch (const ZubError& error)
        {
            // Below the root a failed bind counts as a missing item and the climb goes on; at the
            // root there is nowhere left to go, so its code is returned.
            if (at_root)
                return error.code();
        }
        if (item && IZPDCFileSystemItem::exists(*item, false))
        {
            // The holder is null only when the candidate is the caller's own URL, which is cloned
            // instead of referenced.
            out = candidate_holder ? candidate_holder : candidate->clone();
            return 0;
        }
        if (at_root)
        {
            ZubError::clear_thread_description();
            return 1064;
        }
        current = candidate;
        // Keeps the URL that current points to alive while the next pass overwrites
        // candidate_holder.
        current_holder = candidate_holder;
        candidate = nullptr;
    }
}

void IZPDCFileSystem::create_folder(const IZPDCVFSUrl& url, int mode, bool create_parents,
                                    NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable)
{
    // An empty runnable tells the caller there is nothing to wait for; the folder is created
    // within this call.
    runnable.empty();
    create_folder(url, mode, create_parents, ui);
}

int IZPDCFileSystem::move(const IZPDCVFSUrl&, const IZPDCVFSUrl&, bool, NQUserInterface*,
                          ZubSmartPtr<ZubRunnable>&)
{
    return not_supported();
}

int IZPDCFileSystem::move_sync(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, bool overwrite,
                               NQUserInterface* ui)
{
    ZubSmartPtr<ZubRunnable> runnable;
    const int code = move(from, to, overwrite, ui, runnable);
    if (code >= 1000)
        return code;
    // The wait decides the result, so a warning code from move() is not passed on.
    return wait_for_runnable(runnable, ui, -1);
}

int IZPDCFileSystem::copy_file(const IZPDCVFSUrl&, const IZPDCVFSUrl&, NQUserInterface*,
                               ZubSmartPtr<ZubRunnable>&)
{
    return not_supported();
}

int IZPDCFileSystem::copy_file_sync(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to,
                                    NQUserInterface* ui)
{
    ZubSmartPtr<ZubRunnable> runnable;
    const int code = copy_file(from, to, ui, runnable);
    if (code >= 1000)
        return code;
    return wait_for_runnable(runnable, ui, -1);
}

int IZPDCFileSystem::merge_notification(const IZPDCVFSUrl&, const IZPDCVFSUrl&, const IZPDCVFSUrl*)
{
    return not_supported();
}

int IZPDCFileSystem::find_ancestor_for_merge(const IZPDCVFSUrl&, const IZPDCVFSUrl&, IZPDCVFSUrl&)
{
    return not_supported();
}

int IZPDCFileSystem::get(const IZPDCVFSUrl&, const CZUBFileName&, NQUserInterface*,
                         ZubSmartPtr<ZubRunnable>&)
{
    return not_supported();
}

int IZPDCFileSystem::put(const CZUBFileName&, const IZPDCVFSUrl&, NQUserInterface*,
                         ZubSmartPtr<ZubRunnable>&)
{
    return not_supported();
}

void IZPDCFileSystem::notify_new_user_volunteer_action()
{
}

std::uint32_t IZPDCFileSystem::get_scc_capabilities() const
{
    return 0;
}

int IZPDCFileSystem::get_parallel_connections_count() const
{
    return 0;
}

int IZPDCFileSystem::watch_item(const ZPUrlPtr&, const ZubSmartPtr<MetadataEventQueue>&,
                                ERecursivity, ZubSmartPtr<KeepAlive>&, void*)
{
    return not_supported();
}

void IZPDCFileSystem::signal_system_event(const IZPDCVFSUrl&, bool,
                                          const IZPDCFileSystemItem::SFileMetaData&, bool, bool)
{
}

int IZPDCFileSystem::scc_do(EVFSSCCAction, const IZPDCVFSUrl&, const ZubDescStr&,
                            NQUserInterface*, SNQUserSettings*, ZubSmartPtr<ZubRunnable>&)
{
    return not_supported();
}

int IZPDCFileSystem::prepare_listing(const IZPDCVFSUrl&)
{
    return not_supported();
}

int IZPDCFileSystem::prepare_loading(const IZPDCVFSUrl&)
{
    return not_supported();
}

int IZPDCFileSystem::is_preparation_queue_full(bool&)
{
    return not_supported();
}

ZubDescStr IZPDCFileSystem::get_scc_action_keyword(int action)
{
    // Valid actions are 0 ("checkout") to 11 ("run"); 12 or a negative number throws 1023.
    if (action < 0 || action >= int(std::size(action_keywords)))
        throw ZubError(1023, "in IZPDCFileSystem::get_scc_action_keyword");
    return ZubDescStr(action_keywords[action], ZUB_STR_END, ZubEnc::us_ascii);
}

ZubDescStr IZPDCFileSystem::get_scc_operation_keyword(int operation)
{
    if (operation < 0 || operation >= int(std::size(operation_keywords)))
        throw ZubError(1023, "in IZPDCFileSystem::get_scc_operation_keyword");
    return ZubDescStr(operation_keywords[operation], ZUB_STR_END, ZubEnc::us_ascii);
}

int IZPDCFileSystem::get_sibling_url(IZPDCFileSystem& fs, const IZPDCVFSUrl& url,
                                     const ZubDescStr& name, ZPUrlPtr& out)
{
    // Goes one level up and down into name: for a.txt and the name b.txt, "../b.txt" is appended.
    return fs.append_path(url, ascii("../") + name, out);
}

// A missing file system, a failure code and a thrown ZubError all give null, so callers need one
// test but can't tell the causes apart.
ZPUrlPtr IZPDCFileSystem::get_item_url(const IZPDCVFSUrl& folder,
                                       const IZPDCFileSystemItem::SFileMetaData& record)
{
    ZPUrlPtr out;
    const ZubSmartPtr<IZPDCFileSystem> fs = folder.get_file_system();
    if (!fs)
        return ZPUrlPtr();
    try
    {
        if (fs->append_path(folder, record.path, out) >= 1000)
            return ZPUrlPtr();
    }
    catch (const ZubError&)
    {
        return ZPUrlPtr();
    }
    return out;
}
