// Helpers of the metadata cache's tests and benchmarks: records, listings, a watcher's queue.
#pragma once

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPFSCache.h"
#include "tests/pallwick/common/src/vfs/ZPTestMemoryFileSystem.h"

#include "Zub/zublib/core/ZubLocker.h"

#include <string>
#include <vector>

namespace vindle_test
{
using CacheRecord = ZPFSCache::Record;

// A listed file (or folder) with a size and a modification date.
inline CacheRecord listed(const std::string& name, double size = 1.0, bool folder = false,
                          double day = 45000.0)
{
    // The defaults make a plain file of size 1; callers pass -1 as the size of a folder.
    CacheRecord record;
    record.path = u8s(name);
    record.size = size;
    record.is_folder = folder;
    record.modification_date = ZubDate(day);
    // The deleted bit is set although `deleted` keeps its default, so the record states that the
    // item exists instead of leaving the question open.
    record.flags = CacheRecord::present_path | CacheRecord::present_deleted |
                   CacheRecord::present_folder | CacheRecord::present_size |
                   CacheRecord::present_modification_date;
    return record;
}

// Only the name and the deletion are marked present, so the record makes no claim about size, date
// or kind.
inline CacheRecord deletion_of(const std::string& name)
{
    CacheRecord record;
    record.path = u8s(name);
    record.deleted = true;
    record.flags = CacheRecord::present_path | CacheRecord::present_deleted;
    return record;
}

// The mode goes into the tree's comparator and so decides which names count as one: under mode 1
// "A.txt" and "a.txt" are the same item.
inline ZPFSCache::RecordTree listing_of(const std::vector<CacheRecord>& records, int mode = 0)
{
    ZPFSCache::RecordTree tree(ZPFSCache::MetadataComparator{mode});
    for (const CacheRecord& record : records)
        tree.insert(record);
    return tree;
}

using EventQueue = IZPDCFileSystem::MetadataEventQueue;
using EventQueuePtr = ZubSmartPtr<EventQueue>;

// A plain copy of one queued event, so that tests can compare it after the lock is released. `tag`
// is the pointer given to watch_item and tells which watcher the event was for.
struct SeenEvent
{
    std::string folder;
    std::string name;
    bool deleted = false;
    double size = -1;
    void* tag = nullptr;
    CacheRecord record;
};

// Takes every event off the queue, front first (under the global lock, as watchers do).
inline std::vector<SeenEvent> take_events(EventQueue& queue)
{
    std::vector<SeenEvent> seen;
    ZubLocker locker(IZPDCFileSystemPlugin::get_global_critical_section());
    // One hold of the lock covers both the walk and the emptying below. If it were released in
    // between, an event queued by another thread could be thrown away unread.
    locker.lock(-1, 20);
    for (auto it = queue.events.Begin(); it != queue.events.End(); ++it)
    {
        SeenEvent event;
        // An event without a URL is reported with an empty folder name.
        event.folder = it->url ? str8(it->url->get_path()) : std::string();
        event.name = str8(it->metadata.path);
        event.deleted = it->metadata.is_deleted();
        event.size = it->metadata.size;
        event.tag = it->tag;
        event.record = it->metadata;
        seen.push_back(event);
    }
    queue.events.Empty();
    return seen;
}
} // namespace vindle_test
