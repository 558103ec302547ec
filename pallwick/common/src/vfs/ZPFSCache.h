// ZPFSCache: the metadata cache of one file system: per folder URL the last listing (an
// ordered set of metadata records), the watchers of the folder or of one item in it and the
// keep-alive tokens of those watches; ZPFSCacheModule, which owns the lock that every cache
// shares for the links between tokens and folders.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubRBTree.h"
#include "Zub/zublib/core/ZubSmartLocker.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

#include <wx/module.h>

#include <atomic>
#include <functional>
#include <memory>

// Locks, all recursive: the cache lock (`m_lock`, one per cache), the module lock
// (`ZPFSCacheModule::get_lock`, shared by all caches) and the file-system layer's global
// critical section (the event lists of the queues). Order: cache lock, then module lock,
// then global lock; events are queued while the cache lock is held. A keep-alive token's
// `detach` takes only the module lock, so a watcher may release its token on any thread,
// even while a cache lock is held elsewhere.
//
// Names: a record's `path` is the item's name within its folder. Names are compared with
// `CZUBFileName::Compare` under the cache's comparison mode (0 exact, 1 case ignored, 3 the
// platform's mode, exact here); watchers of one item are matched exactly whatever the mode.
class ZPFSCache
{
public:
    using Record = IZPDCFileSystemItem::SFileMetaData;

    // Orders records by name under one comparison mode; 0 means the same item.
    struct MetadataComparator
    {
        int mode = 0;

        int operator()(const Record& a, const Record& b) const { return compare(a.path, b.path); }
        int operator()(const CZUBFileName& name, const Record& b) const
        {
            return compare(name, b.path);
        }
        // `CZUBFileName::Compare` under `mode`; two UTF-8 names without "/" go straight to
        // the text comparison that it ends with (their common part is all or nothing).
        int compare(const CZUBFileName& a, const CZUBFileName& b) const;
    };
    using RecordTree = ZubRBTree<Record, MetadataComparator>;

    class KeepSinkAlive;
    class ListFeederTool;

    // One watcher. `keep_alive` is read and written only under the module lock; `dead` is
    // set (last) by the token's `detach`, after which the token never touches the node again
    // and the cache frees it under its own lock when it next walks the folder's sinks.
    struct EventSink
    {
        ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue> queue;
        KeepSinkAlive* keep_alive = nullptr;
        void* tag = nullptr;
        ZubDescStr name; // empty: every event of the folder; else the one watched name
        std::atomic<bool> dead{false};

        EventSink() = default;
        EventSink(const EventSink&) = delete;
        EventSink& operator=(const EventSink&) = delete;
    };
    using SinkNode = CZUBListNode<EventSink>;

    // One cached folder. Owned by the cache's dictionary; its address is stable for its
    // lifetime. Every operation runs under the owning cache's lock (a private cache used by
    // one job needs none).
    class Folder
    {
    public:
        explicit Folder(int mode = 0);
        // Copies the URL, the records, the date and the comparison mode, never the sinks (a
        // watch belongs to one folder). The dictionary copies its default folder this way.
        Folder(const Folder& other);
        Folder& operator=(const Folder&) = delete;
        // Detaches the remaining watchers (module lock taken).
        ~Folder();

        // Appends a copy of every record, in comparator order, to `contents.records`.
        void fill_contents(IZPDCFolderContents& contents) const;
        // Merges a newly read listing (sorted under this folder's mode). The first listing
        // of a never-listed folder replaces the records (moved out of `listing`, which is
        // left empty) and sends no event; later ones send one event per difference.
        // `listing_date` becomes `date`.
        void merge_listing(const ZubDate& date, RecordTree& listing);
        // Forgets every sink: their tokens are cut off (under the module lock when
        // `take_module_lock`, else the caller holds it) and the nodes freed.
        void clear_sinks(bool take_module_lock);
        // Queues one event (folder URL, copy of `record`, tag) for each live sink whose name
        // is empty or exactly `record.path`; frees dead sinks met on the way.
        void notify_sinks(const Record& record);
        // Frees the sinks whose token was released; true when a live sink remains.
        bool has_live_sinks();

        bool is_complete() const { return !listing_date.is_null(); }
        int mode() const { return records.comparator().mode; }

        ZPUrlPtr url; // set the first time the entry is handed out
        RecordTree records;
        ZubDate listing_date; // null until a complete listing was merged
        CZUBList<EventSink> sinks;

    private:
        struct Differ;
        void free_dead_sinks();
    };

    // What `get_folder` hands out: `folder` (null when absent and only looked up), the
    // holder of the cache lock (empty when no lock was asked; the lock is held until the
    // last copy is dropped) and whether this call created the entry.
    struct SFolderAccess
    {
        Folder* folder = nullptr;
        ZubSmartPtr<ZubSmartLocker> locker;
        bool created = false;
    };

    // The file systems create their caches with mode 0.
    explicit ZPFSCache(int mode = 0);
    ZPFSCache(const ZPFSCache&) = delete;
    ZPFSCache& operator=(const ZPFSCache&) = delete;
    // `clear`, then the dictionary and the lock go.
    ~ZPFSCache();

    // The folder entry of `url`; without `lookup_only` an absent entry is created (empty,
    // incomplete, the cache's mode). `lock` takes the cache lock first.
    SFolderAccess get_folder(const ZPUrlPtr& url, bool lookup_only, bool lock);
    // The record of `name` in the cached folder `folder_url`: 0 and a copy when present; 0
    // and a deleted record (flags 0x101) when absent from a complete listing; 1124 when the
    // folder is not cached or the listing is incomplete.
    int get_item_metadata(const ZPUrlPtr& folder_url, const CZUBFileName& name, Record& out);
    // The record of the item `url` from its parent's entry (`get_item_metadata`); a URL
    // without parent (1042) is an existing folder (flags 0x109), 0; a null URL 1003 (the
    // thread's description cleared); other failures of the parent URL are returned.
    int get_metadata(const ZPUrlPtr& url, Record& out);
    // Registers a watcher: recursivity 0 watches the item `url` (on its parent folder,
    // filtered by its name; a failure of the parent URL is returned), any other value the
    // folder `url` with every item in it. `keep_alive` receives the token: the watch lasts
    // until its last release or until the folder entry is removed. 0; a null URL 1003.
    int watch_item(const ZPUrlPtr& url, const ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue>& queue,
                   IZPDCFileSystem::ERecursivity recursivity,
                   ZubSmartPtr<IZPDCFileSystem::KeepAlive>& keep_alive, void* tag);
    // One change learnt by the file system: `record.path` is the name in `folder_url`;
    // presence bit 0x100 with `deleted` marks a removal. Without `create` nothing happens
    // for a folder not cached; `complete` makes a newly inserted folder record a known
    // (empty) listing of its own.
    void signal_system_event(const ZPUrlPtr& folder_url, const Record& record, bool create,
                             bool complete);
    // `signal_system_event` for an item event a file system learnt; with `merge` the fields
    // the event has (its path aside) are first merged into the cached record of its name,
    // when the folder lists the name as an existing item.
    void signal_learnt_event(const ZPUrlPtr& folder_url, bool merge, const Record& record,
                             bool create, bool complete);
    // What the cache tells of the item `url` names, for binding it: 1 a folder (also a root,
    // which has no parent), 0 a file, 2 not known, -1 nothing to bind (listed as deleted, or
    // its parent's listing is not cached and `parent_exists` says the parent is not there).
    // `record` receives the cached record (empty when the parent's listing is not cached).
    // Failures other than an uncached parent are thrown.
    int binding_kind(const IZPDCVFSUrl& url, Record& record,
                     const std::function<bool(const IZPDCVFSUrl& parent)>& parent_exists);
    // Moves every folder of `other` (a private cache no other thread uses) into this one,
    // merged with one date; `other` ends empty.
    void merge_from(ZPFSCache& other);
    // Removes every folder entry without a live watcher.
    void drop_unwatched();
    // Removes every folder entry, detaching its watchers.
    void clear();
    // Empties the cache; later entries use `mode`. Takes no lock: callers serialise it with
    // every other use of this cache.
    void reset(int mode);

private:
    using FolderDictionary =
        CZUBDictionary<ZPUrlPtr, Folder, IZPDCVFSUrl::Hash, IZPDCVFSUrl::Equal>;

    static std::unique_ptr<FolderDictionary> make_dictionary(int mode);
    // Removes the entry at `position`; its URL is kept in `keep` so that it dies later,
    // outside the locks.
    void remove_entry(FolderDictionary::Iterator& position, CZUBList<ZPUrlPtr>& keep);

    ZubCriticalSection m_lock;
    std::unique_ptr<FolderDictionary> m_folders;
};

// The token of one watch. Reference counted (the watcher holds every reference); the last
// release detaches it. `cache`, `folder` and `sink` are valid only while `cache` is not
// null, and `cache` is read and cleared only under the module lock.
class ZPFSCache::KeepSinkAlive final : public IZPDCFileSystem::KeepAlive
{
public:
    KeepSinkAlive(ZPFSCache* owner, Folder* watched, SinkNode* node)
        : cache(owner), folder(watched), sink(node)
    {
    }
    ~KeepSinkAlive() override { detach(); }

    // Ends the watch under the module lock only: cuts the sink's link to this token and
    // marks it dead; the cache frees the node later. Nothing once detached.
    void detach() override;

    ZPFSCache* cache;
    Folder* folder;
    SinkNode* sink;
};

// Owns the module lock of all caches, created when the layer starts and destroyed when it
// stops.
class ZPFSCacheModule : public wxModule
{
public:
    bool OnInit() override;
    void OnExit() override;

    // The module lock; null outside the module's lifetime (no locking then).
    static ZubCriticalSection* get_lock();

private:
    wxDECLARE_DYNAMIC_CLASS(ZPFSCacheModule);
};
