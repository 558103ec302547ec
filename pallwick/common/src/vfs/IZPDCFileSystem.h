// IZPDCFileSystem: a file system of the virtual file system: composing and binding URLs,
// creating files and folders, moving, copying, whole-file transfer, watching and
// source-control actions; the open modes, capability flags, overwrite strategies and
// source-control keywords; and the common operations written once for every file system
// (waiting for runnables, the stream copy, numbered names).
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/text/EEncoding.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/common/src/vfs/IZPDCUnknown.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include <atomic>
#include <cstdint>

class IZPDCFileStream;
class IZPDCFileSystemPlugin;
class NQUserInterface;
struct SNQUserSettings;

// Open modes of `create_file`, `create_folder` and `IZPDCFile::open` (bit values).
enum EOpenMode : int
{
    kShareNone = 0,
    kRead = 0x1,
    kWrite = 0x2,
    kReadWrite = 0x3,
    kAppend = 0x4,
    kCreateAlways = 0x8,
    kCreateNew = 0x10,
    kOpenExisting = 0x20,
    kOpenAlways = 0x40,
    kTruncateExisting = 0x80,
    kTemporary = 0x100,
    kShareRead = 0x200,
    kShareWrite = 0x400,
    kShareAll = 0x600,
    kAutoAbort = 0x800 // closing without validating discards what was written
};

// Source-control actions, indexes of `IZPDCFileSystem::get_scc_action_keyword`.
enum EVFSSCCAction : int
{
    scc_checkout,
    scc_checkin,
    scc_undo_checkout,
    scc_update,
    scc_lock,
    scc_unlock,
    scc_history,
    scc_annotate,
    scc_auto_map,
    scc_add,
    scc_remove,
    scc_run
};

// Source-control file operations (0: none), indexes of `get_scc_operation_keyword`.
enum ESCCFileOperation : int
{
    scc_no_file_operation = 0,
    scc_list_dir = 1,
    scc_mk_dir = 2,
    scc_rm_dir = 3,
    scc_get = 4,
    scc_put = 5,
    scc_rm_file = 6,
    scc_move = 7,
    scc_copy = 8,
    scc_is_dir = 11
};

class IZPDCFileSystem : public IZPDCUnknown
{
public:
    // Capability flags.
    static constexpr std::uint32_t cap_write = 0x1;
    static constexpr std::uint32_t cap_write_more = 0x2;
    static constexpr std::uint32_t cap_local_kind = 0x80;
    static constexpr std::uint32_t cap_streams = 0x200;
    static constexpr std::uint32_t cap_whole_file_transfer = 0x400;
    static constexpr std::uint32_t cap_local = 0x800;
    static constexpr std::uint32_t cap_listing = 0x2000;

    // Overwrite strategy of the stream copy; keywords "create-only", "delete-n-recreate",
    // "open-existing", "open-always".
    enum EOverWriteStrategy : int
    {
        create_only = 0,
        delete_n_recreate = 1, // loses the destination when the creation then fails
        open_existing = 2,
        open_always = 3
    };

    // 0: the one item the URL names; other values: the folder and the items directly in it.
    enum ERecursivity : int
    {
        watch_item_only = 0,
        watch_folder = 1
    };

    // One change seen by a watch.
    struct MetadataEvent
    {
        ZubSmartPtr<IZPDCVFSUrl> url;               // the folder in which it was seen
        IZPDCFileSystemItem::SFileMetaData metadata; // path: the name; 0x100: removed
        void* tag = nullptr;                         // the watcher's value, unchanged
    };

    // A watcher's mailbox. File systems append at the end, the watcher takes from the front;
    // every change of `events` is made under the global critical section
    // (`IZPDCFileSystemPlugin::get_global_critical_section`). The last release takes no lock.
    class MetadataEventQueue final
    {
    public:
        MetadataEventQueue() = default;
        MetadataEventQueue(const MetadataEventQueue&) = delete;
        MetadataEventQueue& operator=(const MetadataEventQueue&) = delete;

        virtual void add_ref(int n = 0);
        // At 0 destroys the queued events and the queue; true then.
        virtual bool release(int n = 0);
        // Removes every queued event whose tag is `tag`, under the global critical section.
        void remove_events_of(void* tag);

        CZUBList<MetadataEvent> events;

    private:
        ~MetadataEventQueue() = default;

    private:
        std::atomic<std::int32_t> m_ref_count{0};
    };

    // The token of one watch: the watch lasts while somebody holds it.
    class KeepAlive
    {
    public:
        virtual void add_ref(int n = 0);
        virtual bool release(int n = 0);
        // Ends the watch.
        virtual void detach() = 0;
        virtual ~KeepAlive() = default;

    private:
        std::atomic<std::int32_t> m_ref_count{0};
    };

    // ---- Operations, in slot order; `url`, `from`, `to` are constant references ----------
    // The URL that the relative `steps` ("/"-separated, ".." for the parent) lead to.
    virtual int append_path(const IZPDCVFSUrl& url, const ZubDescStr& steps, ZPUrlPtr& out) = 0;
    // The nearest existing item at (with `include_self`) or above `url`; 1064 when nothing up
    // to the root exists; the root's binding failure is returned.
    virtual int find_nearest_existing_url(const IZPDCVFSUrl& url, ZPUrlPtr& out,
                                          bool include_self);
    // The item the URL names, null when it does not exist; may throw.
    virtual ZubSmartPtr<IZPDCFileSystemItem> bind_url(const IZPDCVFSUrl& url) = 0;
    // A new file opened in `mode` into `stream`; `attribute_template` an existing item whose
    // attributes it takes (may be null). Failures thrown.
    virtual ZubSmartPtr<IZPDCFileSystemItem> create_file(const IZPDCVFSUrl& url, int mode,
                                                         bool flag, NQUserInterface* ui,
                                                         ZubSmartPtr<IZPDCFileStream>& stream,
                                                         const IZPDCVFSUrl* attribute_template) = 0;
    // A new folder; failures thrown.
    virtual ZubSmartPtr<IZPDCFileSystemItem> create_folder(const IZPDCVFSUrl& url, int mode,
                                                           bool create_parents,
                                                           NQUserInterface* ui) = 0;
    // Asynchronous form: the form above, result dropped, runnable left empty; throws as it.
    virtual void create_folder(const IZPDCVFSUrl& url, int mode, bool create_parents,
                               NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable);
    // Default 1091 for the operations below up to `put`.
    virtual int move(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, bool overwrite,
                     NQUserInterface* ui, ZubSmartPtr<ZubRunnable>& runnable);
    // `move` and then its runnable's outcome (a warning of `move` is replaced by it).
    virtual int move_sync(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, bool overwrite,
                          NQUserInterface* ui);
    virtual int copy_file(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to, NQUserInterface* ui,
                          ZubSmartPtr<ZubRunnable>& runnable);
    virtual int copy_file_sync(const IZPDCVFSUrl& from, const IZPDCVFSUrl& to,
                               NQUserInterface* ui);
    virtual int merge_notification(const IZPDCVFSUrl& a, const IZPDCVFSUrl& b,
                                   const IZPDCVFSUrl* c);
    virtual int find_ancestor_for_merge(const IZPDCVFSUrl& a, const IZPDCVFSUrl& b,
                                        IZPDCVFSUrl& out);
    // Copies the whole file into the local file `local`.
    virtual int get(const IZPDCVFSUrl& from, const CZUBFileName& local, NQUserInterface* ui,
                    ZubSmartPtr<ZubRunnable>& runnable);
    // Copies the local file `local` over the whole file.
    virtual int put(const CZUBFileName& local, const IZPDCVFSUrl& to, NQUserInterface* ui,
                    ZubSmartPtr<ZubRunnable>& runnable);
    // The user started a new action: forget remembered failures. Default nothing.
    virtual void notify_new_user_volunteer_action();
    virtual ZubSmartPtr<IZPDCFileSystemPlugin> plugin() = 0;
    virtual std::uint32_t get_capabilities() const = 0;
    // Default 0.
    virtual std::uint32_t get_scc_capabilities() const;
    virtual int get_changeable_access_rights(const IZPDCVFSUrl& url,
                                             std::uint32_t& rights) const = 0;
    // Transfers that may run at once; default 0.
    virtual int get_parallel_connections_count() const;
    // Default 1091.
    virtual int watch_item(const ZPUrlPtr& url, const ZubSmartPtr<MetadataEventQueue>& queue,
                           ERecursivity recursivity, ZubSmartPtr<KeepAlive>& keep_alive,
                           void* tag);
    // A change the file system did not make itself. Default nothing.
    virtual void signal_system_event(const IZPDCVFSUrl& url, bool flag,
                                     const IZPDCFileSystemItem::SFileMetaData& metadata,
                                     bool flag2, bool flag3);
    // Default 1091 for the four below.
    virtual int scc_do(EVFSSCCAction action, const IZPDCVFSUrl& url, const ZubDescStr& argument,
                       NQUserInterface* ui, SNQUserSettings* answers,
                       ZubSmartPtr<ZubRunnable>& runnable);
    virtual int prepare_listing(const IZPDCVFSUrl& url);
    virtual int prepare_loading(const IZPDCVFSUrl& url);
    virtual int is_preparation_queue_full(bool& full);

    // ---- Static operations -------------------------------------------------------------
    // Keywords of actions 0 to 11 and operations 0 to 12 (US-ASCII); other values throw 1023.
    static ZubDescStr get_scc_action_keyword(int action);
    static ZubDescStr get_scc_operation_keyword(int operation);
    // The sibling `name` of `url` in `fs`: `append_path` with "../" and the name.
    static int get_sibling_url(IZPDCFileSystem& fs, const IZPDCVFSUrl& url,
                               const ZubDescStr& name, ZPUrlPtr& out);
    // The URL of an item listed in `folder`; null when it cannot be composed.
    static ZPUrlPtr get_item_url(const IZPDCVFSUrl& folder,
                                 const IZPDCFileSystemItem::SFileMetaData& record);

    // Waits for `runnable` (may be empty: 0) through `ui`'s runnable breaker; `limit` in
    // 1 ms polls, -1 none. Finished: its completion state. Otherwise 1033 without `ui`, else
    // 1030 (limit ran out) or 1004 (cancelled), the pending description cleared.
    static int wait_for_runnable(const ZubSmartPtr<ZubRunnable>& runnable, NQUserInterface* ui,
                                 int limit);
    // `scc_do` and then its runnable's outcome.
    static int scc_do_sync(IZPDCFileSystem& fs, EVFSSCCAction action, const IZPDCVFSUrl& url,
                           const ZubDescStr& argument, NQUserInterface* ui,
                           SNQUserSettings* answers);
    // Copies a file between any two file systems through streams. Never throws. Dates are
    // copied only with strategies 0 and 1 (1023 otherwise); the destination's modification
    // date is the source's plus `date_shift` seconds.
    static int copy_file(const IZPDCVFSUrl& source, const IZPDCVFSUrl& destination,
                         EOverWriteStrategy strategy, bool copy_dates, NQUserInterface* ui,
                         int date_shift);
    // Reads the whole text of the file at `url` (IZPDCFileSystemText.cpp): opened with
    // kRead | kOpenExisting | kShareRead (545), read in `encoding` (a signature found first
    // with `detect_signature`, `signature_found` then true), at most `at_most` bytes (all
    // ones: no limit). 1064 for no URL or no item, 1040 for an item that is not a file; the
    // reader's failure, else the stream's error state. Never throws.
    static int load_text(const IZPDCVFSUrl* url, NQUserInterface* ui, ZubDescStr& text,
                         EEncoding encoding, bool detect_signature, bool& signature_found,
                         std::uint64_t at_most);
    // Writes `text` to a file created at `url` with `open_mode` (`create_file`), in
    // `encoding`, its signature first with `with_signature`. A writer failure aborts the
    // stream (an existing file stays as it was) and is returned; otherwise the stream's
    // `Close`. 1023 for no URL or no file system. Never throws.
    static int save_text(const IZPDCVFSUrl* url, NQUserInterface* ui, const ZubDescStr& text,
                         EEncoding encoding, bool with_signature, int open_mode);
    // The same for `length` bytes at `bytes`, written as they are.
    static int save_bytes(const IZPDCVFSUrl* url, NQUserInterface* ui, const void* bytes,
                          std::uint64_t length, int open_mode);

    // `name` with `number` (-1: none) before its extension, in `folder`; failures thrown.
    static ZPUrlPtr make_numbered_url(const IZPDCVFSUrl& folder, const CZUBFileName& name,
                                      int number);
    // The number for the next free numbered `name` in `folder`: -1 when the plain name is
    // free; else the smallest free number from 1 (or, with `use_maximum`, the highest plus 1).
    static int find_next_free_number(const IZPDCVFSUrl& folder, const CZUBFileName& name,
                                     NQUserInterface* ui, int& number, bool use_maximum);
    // Creates a file (kWrite | kCreateNew, stream into `stream`) or a folder (kCreateNew)
    // under the next free numbered name.
    static int create_numbered_item(bool file, const IZPDCVFSUrl& folder, const CZUBFileName& name,
                                    ZubSmartPtr<IZPDCFileSystemItem>& item,
                                    ZubSmartPtr<IZPDCFileStream>& stream, NQUserInterface* ui,
                                    int* number, bool use_maximum);

    wxDECLARE_ABSTRACT_CLASS(IZPDCFileSystem);
};
