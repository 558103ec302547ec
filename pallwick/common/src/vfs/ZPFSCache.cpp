/*
 * Keeps metadata records of items by folder URL and tells watchers when a record changes. Lookups
 * answer from these records, and a folder with a complete listing also answers for names it lacks,
 * reporting them as deleted. Changes arrive as single events or as a whole listing compared with
 * the cached one, and go through notify_sinks into the watchers' queues. The cache's own lock
 * guards folders and records, the module lock the links between watchers and their tokens, and the
 * global lock the queues. Where two are held together, the cache's own lock is taken first.
 */
#include "pallwick/common/src/vfs/ZPFSCache.h"

#include "Zub/zublib/core/ZubDifferentiation.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include <cstring>
#include <utility>

namespace
{
using Record = ZPFSCache::Record;
using Meta = IZPDCFileSystemItem::SFileMetaData;

constexpr int not_cached = 1124;
// The same code that IZPFileSystemDCUrl::compose returns for steps leading above the root.
constexpr int no_parent = 1042;
// The global lock is tried this often before the unlimited wait.
constexpr int global_lock_spins = 20;

// Guards the pointers that a sink and its keep-alive token hold to each other. It is shared by all
// caches, because a token cannot rely on its cache still existing when it wants to lock.
std::atomic<ZubCriticalSection*> module_lock{nullptr};

bool is_deletion(const Record& record)
{
    return (record.flags & Meta::present_deleted) != 0 && record.deleted;
}

// The URL of the item `name` in `folder`; null when the folder has no file system or the
// path cannot be composed.
ZPUrlPtr item_url(const IZPDCVFSUrl& folder, const ZubDescStr& name)
{
    const ZubSmartPtr<IZPDCFileSystem> fs = folder.get_file_system();
    ZPUrlPtr out;
    if (!fs || fs->append_path(folder, name, out) >= 1000)
    {
        // The failure is answered with a null URL, so its description must not linger on the
        // thread as if an error were pending.
        ZubError::clear_thread_description();
        return ZPUrlPtr();
    }
    return out;
}
} // namespace

// ---- Names -------------------------------------------------------------------------------

namespace
{
bool is_plain_utf8_name(const ZubDescStr& name)
{
    // In UTF-8 the byte 0x2F is "/" and nothing else.
    return name.get_encoding() == ZubEnc::utf8 &&
           std::memchr(name.get_data(), '/', name.get_byte_length()) == nullptr;
}
} // namespace

int ZPFSCache::MetadataComparator::compare(const CZUBFileName& a, const CZUBFileName& b) const
{
    // A name without "/" is a single step and can be compared as plain text by the base class.
    // Anything else goes through the file name comparison.
    if (is_plain_utf8_name(a) && is_plain_utf8_name(b))
        return a.ZubDescStr::compare(b, mode);
    return a.Compare(b, mode);
}

// ---- Queue -------------------------------------------------------------------------------

void IZPDCFileSystem::MetadataEventQueue::remove_events_of(void* tag)
{
    // The removed events (and the URLs they hold) are destroyed after the lock is released.
    CZUBList<MetadataEvent> removed;
    ZubLocker locker(IZPDCFileSystemPlugin::get_global_critical_section());
    locker.lock(-1, global_lock_spins);
    for (auto* node = events.Begin().node(); node;)
    {
        // The next node is read first, because moving this one to the other list changes its
        // links.
        auto* next = node->next;
        if (node->value.tag == tag)
            removed.chain_at_end(events.unchain(node));
        node = next;
    }
    locker.release();
}

// ---- Folder ------------------------------------------------------------------------------

ZPFSCache::Folder::Folder(int mode) : records(MetadataComparator{mode}) {}

// The sinks are left out on purpose: a token points at one node in one folder, so a copied sink
// would refer to a token that knows nothing of it.
ZPFSCache::Folder::Folder(const Folder& other)
    : url(other.url), records(other.records), listing_date(other.listing_date)
{
}

ZPFSCache::Folder::~Folder()
{
    clear_sinks(true);
}

void ZPFSCache::Folder::fill_contents(IZPDCFolderContents& contents) const
{
    for (auto it = records.Begin(); it != records.End(); ++it)
        contents.records.push(*it);
}

// The receiver of the merge walk: the cached records are the first range, the new listing
// the second. The walk takes each next position before calling, so removing or inserting at
// the given position is safe.
struct ZPFSCache::Folder::Differ
{
    Folder& folder;

    void only_in_first(RecordTree::iterator cached)
    {
        // The record is copied before the removal destroys it, since the watchers still need its
        // path and last known values along with the deletion mark.
        Record gone = *cached;
        folder.records.remove(cached);
        gone.deleted = true;
        gone.flags |= Meta::present_deleted;
        folder.notify_sinks(gone);
    }
    void only_in_second(RecordTree::iterator fresh)
    {
        bool inserted = false;
        auto* node = folder.records.insert_or_find(*fresh, inserted);
        if (!inserted)
        {
            // Only when the two listings disagree on the order: treat it as a change.
            if (node->value == *fresh)
                return;
            node->value = *fresh;
        }
        folder.notify_sinks(node->value);
    }
    void in_both(RecordTree::iterator cached, RecordTree::iterator fresh)
    {
        // Unchanged items cause no event, so listing a folder again is silent unless something
        // differs.
        if (*cached == *fresh)
            return;
        *cached = *fresh;
        folder.notify_sinks(*cached);
    }
};

void ZPFSCache::Folder::merge_listing(const ZubDate& date, RecordTree& listing)
{
    if (listing_date.is_null())
    {
        // The first complete listing tells nothing new to anybody: no event.
        records.move_from(listing);
    }
    else
    {
        const MetadataComparator order = records.comparator();
        // Both ranges must be sorted by the same order. With a and b cached and a listing of a
        // changed b and a new c, a is removed and reported as deleted, b is overwritten and
        // reported, and c is inserted and reported.
        ZubDifferentiation::ordered_set_differentiation(records.Begin(), records.End(),
                                                        listing.Begin(), listing.End(),
                                                        Differ{*this}, order);
    }
    // Setting the date marks the listing as known, so that the next merge compares instead of
    // moving the records in.
    listing_date = date;
}

void ZPFSCache::Folder::clear_sinks(bool take_module_lock)
{
    if (sinks.is_empty())
        return;
    {
        // A caller that already holds the module lock, as `clear` does, passes false, and no lock
        // is taken here.
        ZubLocker locker(take_module_lock ? ZPFSCacheModule::get_lock() : nullptr);
        if (take_module_lock)
            locker.lock(-1, 0);
        for (auto* node = sinks.Begin().node(); node; node = node->next)
            if (KeepSinkAlive* token = node->value.keep_alive)
            {
                // With its cache pointer null, a token that detaches later returns at once and
                // does not touch the node, which is about to be freed.
                token->cache = nullptr;
                node->value.keep_alive = nullptr;
            }
    }
    // No token reaches the nodes any more: they (and their queue references) go freely.
    sinks.Empty();
}

void ZPFSCache::Folder::free_dead_sinks()
{
    for (auto* node = sinks.Begin().node(); node;)
    {
        auto* next = node->next;
        // Pairs with the release store in `detach`: once the flag is seen, the detaching thread
        // has finished with the node. The caller must hold the cache's lock, because the module
        // lock is not taken here.
        if (node->value.dead.load(std::memory_order_acquire))
            sinks.remove_node(node);
        node = next;
    }
}

bool ZPFSCache::Folder::has_live_sinks()
{
    free_dead_sinks();
    return !sinks.is_empty();
}

void ZPFSCache::Folder::notify_sinks(const Record& record)
{
    if (sinks.is_empty())
        return;
    // Watchers that have gone are swept out before any event is built for them.
    free_dead_sinks();
    for (auto* node = sinks.Begin().node(); node; node = node->next)
    {
        EventSink& sink = node->value;
        // An empty name stands for a watcher of the whole folder, which gets every record;
        // otherwise the name must match the record's path.
        if (!sink.name.is_empty() && sink.name.compare(record.path, 0) != 0)
            continue;
        // The event is built outside the global lock; only the linking happens under it.
        auto* event = CZUBList<IZPDCFileSystem::MetadataEvent>::new_node();
        // The event carries the folder's URL; which item is meant follows from the path in the
        // metadata.
        event->value.url = url;
        event->value.metadata = record;
        event->value.tag = sink.tag;
        ZubLocker locker(IZPDCFileSystemPlugin::get_global_critical_section());
        locker.lock(-1, global_lock_spins);
        sink.queue->events.chain_at_end(event);
    }
}

// ---- Keep-alive token and module -----------------------------------------------------------

void ZPFSCache::KeepSinkAlive::detach()
{
    ZubLocker locker(ZPFSCacheModule::get_lock());
    locker.lock(-1, 0);
    // A null cache means that clear_sinks has already cut the link, or that this token was
    // detached before. Either way the node may be gone.
    if (!cache)
        return;
    // The node stays in its folder until the cache walks the sinks under its own lock.
    sink->value.keep_alive = nullptr;
    cache = nullptr;
    folder = nullptr;
    // This must be the last access to the node. As soon as the flag is set, a thread holding the
    // cache's lock may free the node without taking the module lock.
    sink->value.dead.store(true, std::memory_order_release);
    sink = nullptr;
}

wxIMPLEMENT_DYNAMIC_CLASS(ZPFSCacheModule, wxModule);

bool ZPFSCacheModule::OnInit()
{
    // An existing lock is kept, since replacing it would leave current users on a different lock
    // from later ones.
    if (!module_lock.load(std::memory_order_acquire))
        module_lock.store(new ZubCriticalSection(), std::memory_order_release);
    return true;
}

void ZPFSCacheModule::OnExit()
{
    // The pointer becomes null before the lock is deleted, so get_lock does not hand out a deleted
    // one afterwards.
    delete module_lock.exchange(nullptr, std::memory_order_acq_rel);
}

ZubCriticalSection* ZPFSCacheModule::get_lock()
{
    return module_lock.load(std::memory_order_acquire);
}

// ---- Cache -------------------------------------------------------------------------------

std::unique_ptr<ZPFSCache::FolderDictionary> ZPFSCache::make_dictionary(int mode)
{
    // The empty Folder passed in carries the comparison mode in its record comparator.
    return std::make_unique<FolderDictionary>(Folder(mode), 80, 4);
}

ZPFSCache::ZPFSCache(int mode) : m_folders(make_dictionary(mode)) {}

ZPFSCache::~ZPFSCache()
{
    clear();
}

// The lock, when asked for, travels in the returned object and is held for as long as the caller
// keeps it; `folder` may be used just that long. With `lookup_only` an unknown URL gives a null
// folder, and otherwise an entry is created.
ZPFSCache::SFolderAccess ZPFSCache::get_folder(const ZPUrlPtr& url, bool lookup_only, bool lock)
{
    SFolderAccess access;
    if (lock)
    {
        access.locker = new ZubSmartLocker(&m_lock);
        access.locker->locker().lock(-1, 0);
    }
    if (lookup_only)
    {
        const auto position = m_folders->Find(url);
        if (position == m_folders->End())
            return access;
        access.folder = &*position;
    }
    else
    {
        bool found = false;
        access.folder = &*m_folders->FindAlways(url, &found);
        access.created = !found;
    }
    if (!access.folder->url)
        access.folder->url = url;
    return access;
}

int ZPFSCache::get_item_metadata(const ZPUrlPtr& folder_url, const CZUBFileName& name,
                                 Record& out)
{
    const SFolderAccess access = get_folder(folder_url, true, true);
    if (!access.folder)
        return not_cached;
    const auto position = access.folder->records.find(name);
    if (position)
    {
        out = *position;
        return 0;
    }
    // An incomplete folder cannot tell a missing item from one it has not heard of, so the answer
    // is "not cached". In a complete folder a missing name means that the item does not exist, and
    // the record built below says so with code 0.
    if (!access.folder->is_complete())
        return not_cached;
    out = Record();
    out.path = name;
    out.deleted = true;
    out.is_folder = false;
    out.flags = Meta::present_path | Meta::present_deleted;
    return 0;
}

int ZPFSCache::get_metadata(const ZPUrlPtr& url, Record& out)
{
    if (!url)
    {
        ZubError::clear_thread_description();
        return 1003;
    }
    const CZUBFileName name = url->get_path().GetName(true);
    ZPUrlPtr parent;
    const int code = IZPDCVFSUrl::get_parent_url(*url, parent);
    // An item without a parent is a root and has no folder to be looked up in. It is answered as
    // an existing folder without consulting the cache.
    if (code == no_parent)
    {
        ZubError::clear_thread_description();
        out = Record();
        out.path = name;
        out.is_folder = true;
        out.deleted = false;
        out.flags = Meta::present_path | Meta::present_folder | Meta::present_deleted;
        return 0;
    }
    if (code >= 1000)
        return code;
    return get_item_metadata(parent, name, out);
}

int ZPFSCache::watch_item(const ZPUrlPtr& url,
                          const ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue>& queue,
                          IZPDCFileSystem::ERecursivity recursivity,
                          ZubSmartPtr<IZPDCFileSystem::KeepAlive>& keep_alive, void* tag)
{
    if (!url)
    {
        ZubError::clear_thread_description();
        return 1003;
    }
    ZPUrlPtr folder_url = url;
    ZubDescStr name;
    // Watching a single item places the sink in the parent's folder with the item's name as a
    // filter. Otherwise it sits in the folder of the URL itself with an empty name. Watching a
    // root as a single item fails with the code from get_parent_url.
    if (recursivity == IZPDCFileSystem::watch_item_only)
    {
        const int code = IZPDCVFSUrl::get_parent_url(*url, folder_url);
        if (code >= 1000)
            return code;
        name = url->get_path().GetName(true);
    }
    const SFolderAccess access = get_folder(folder_url, false, true);
    SinkNode* node = access.folder->sinks.NewEmptyTail();
    node->value.queue = queue;
    node->value.tag = tag;
    node->value.name = name;
    // Not yet visible to any other thread: no module lock needed to link the two.
    auto* token = new KeepSinkAlive(this, access.folder, node);
    node->value.keep_alive = token;
    keep_alive = token;
    return 0;
}

void ZPFSCache::signal_system_event(const ZPUrlPtr& folder_url, const Record& record, bool create,
                                    bool complete)
{
    // Declared before the lock so that a removed folder's URL dies after it is released.
    CZUBList<ZPUrlPtr> doomed;
    // Without `create`, an event for a folder the cache does not know is dropped: there are no
    // records to correct and no watchers to tell.
    const SFolderAccess access = get_folder(folder_url, !create, true);
    Folder* folder = access.folder;
    if (!folder)
        return;
    const bool deletion = is_deletion(record);
    // A complete folder expresses a deletion by lacking the record. In an incomplete one the
    // deleted record is stored instead, because a missing record would mean "not cached" there and
    // the knowledge would be lost.
    const bool removal = deletion && folder->is_complete();

    RecordTree::Node* node = nullptr;
    bool inserted = false;
    if (removal)
        node = folder->records.find(record.path).node();
    else
        node = folder->records.insert_or_find(record, inserted);

    if (!node)
    {
        // A deletion the listing already reflects: the watchers hear of it all the same.
        folder->notify_sinks(record);
        return;
    }
    // An event that brings nothing new is not passed on, so the same change reported twice reaches
    // the watchers once.
    if (!inserted && node->value == record)
        return;

    if (removal)
    {
        folder->records.remove(RecordTree::iterator(node));
        // If the deleted item was itself a cached folder, its entry is stale and goes too. Without
        // a URL for the item there is nothing to look up.
        if (const ZPUrlPtr item = item_url(*folder_url, record.path))
        {
            auto position = m_folders->Find(item);
            // A name like "" or "." could lead back to this very folder: never remove it.
            if (position != m_folders->End() && &*position != folder)
                remove_entry(position, doomed);
        }
    }
    else if (!inserted)
    {
        node->value = record;
    }
    else if (record.is_a_folder() && complete)
    {
        if (const ZPUrlPtr item = item_url(*folder_url, record.path))
        {
            bool found = false;
            Folder& created = *m_folders->FindAlways(item, &found);
            if (!created.url)
                created.url = item;
            // With `complete`, a newly learnt folder counts as fully listed from now on, so
            // lookups for names not recorded in it answer "deleted" rather than "not cached".
            created.listing_date = ZubDate::now();
        }
    }
    folder->notify_sinks(record);
}

void ZPFSCache::remove_entry(FolderDictionary::Iterator& position, CZUBList<ZPUrlPtr>& keep)
{
    // The caller's list takes references to the key and the URL before the entry goes, so their
    // last release happens when that list dies. It must therefore be declared before the caller's
    // lock.
    keep.AddTail(position.GetKey());
    if (position->url)
        keep.AddTail(position->url);
    m_folders->Remove(position);
}

void ZPFSCache::merge_from(ZPFSCache& other)
{
    const ZubDate date = ZubDate::now();
    // Entries are taken from the front until none is left. The other cache's lock is not taken, so
    // nobody else may be using it meanwhile. Its watchers are not carried over; those of this
    // cache get the differences.
    while (!other.m_folders->IsEmpty())
    {
        auto position = other.m_folders->Begin();
        {
            const SFolderAccess access = get_folder(position.GetKey(), false, true);
            access.folder->merge_listing(date, position->records);
        }
        other.m_folders->Remove(position);
    }
}

void ZPFSCache::drop_unwatched()
{
    CZUBList<ZPUrlPtr> doomed;
    ZubLocker locker(&m_lock);
    locker.lock(-1, 0);
    for (auto position = m_folders->Begin(); position != m_folders->End();)
    {
        auto current = position;
        // The walk moves on before the current entry may be removed, which would invalidate its
        // iterator.
        ++position;
        if (!current->has_live_sinks())
            remove_entry(current, doomed);
    }
}

void ZPFSCache::clear()
{
    // The second pass takes entries that were added after the first one released its locks, for
    // example while the collected URLs were being destroyed.
    for (int pass = 0; pass < 2; ++pass)
    {
        CZUBList<ZPUrlPtr> doomed;
        ZubLocker locker(&m_lock);
        locker.lock(-1, 0);
        ZubLocker module_locker(ZPFSCacheModule::get_lock());
        module_locker.lock(-1, 0);
        while (!m_folders->IsEmpty())
        {
            auto position = m_folders->Begin();
            // The module lock is already held here, hence false; the folder's destructor then
            // finds no sinks and does not ask for the lock again.
            position->clear_sinks(false);
            remove_entry(position, doomed);
        }
        // The locks go first, then the URLs: a URL's last release may reach a file system.
        module_locker.release();
        locker.release();
    }
}

void ZPFSCache::reset(int mode)
{
    // Records are sorted by the comparison mode, so a new mode needs a new dictionary, and the
    // cached folders and their watchers go with the old one.
    m_folders = make_dictionary(mode);
}

void ZPFSCache::signal_learnt_event(const ZPUrlPtr& folder_url, bool merge, const Record& record,
                                    bool create, bool complete)
{
    Record applied = record;
    if (merge)
    {
        Record current;
        // signal_system_event replaces a record as a whole, so partial news is first laid over the
        // cached values: a cached date with a learnt size gives a record with both. A deleted
        // record is not used as a base, so that an item created again does not inherit old values.
        if (get_item_metadata(folder_url, record.path, current) < 1000 && current.flags != 0 &&
            !current.is_deleted())
        {
            // The path is masked out, which keeps the name as the cache has it.
            current.merge(record, ~std::uint32_t(Record::present_path));
            applied = current;
        }
        ZubError::clear_thread_description();
    }
    signal_system_event(folder_url, applied, create, complete);
}

// Gives 1 for a folder or a URL without a parent, 0 for an item known not to be a folder, 2 when
// the kind is unknown, and -1 when the item is deleted or, for an uncached item, `parent_exists`
// denies its parent. Other lookup failures are thrown.
int ZPFSCache::binding_kind(const IZPDCVFSUrl& url, Record& record,
                            const std::function<bool(const IZPDCVFSUrl& parent)>& parent_exists)
{
    record = Record();
    ZPUrlPtr parent;
    if (IZPDCVFSUrl::get_parent_url(url, parent) >= 1000 || !parent)
    {
        ZubError::clear_thread_description();
        return 1;
    }
    const CZUBFileName name(url.get_path().GetName(true));
    const int code = get_item_metadata(parent, name, record);
    if (code == 1124)
    {
        ZubError::clear_thread_description();
        // Emptied again so that a caller does not take leftovers for cached knowledge.
        record = Record();
        return parent_exists(*parent) ? 2 : -1;
    }
    if (code >= 1000)
        throw ZubError(code);
    if (record.is_deleted())
        return -1;
    // Without the folder bit, `is_folder` holds no information, so the item is known but its kind
    // is not.
    if (!record.has(Record::present_folder))
        return 2;
    return record.is_folder ? 1 : 0;
}
