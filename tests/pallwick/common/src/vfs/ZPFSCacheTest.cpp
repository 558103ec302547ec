// The metadata cache over URLs of the in-memory test file system: merging listings into
// events, lookups, watchers and their tokens, changes signalled by the file system, folder
// removal, comparison modes, merging private caches, dropping unwatched folders, removing
// one tag's events, and a python3 reference of a folder listed twice.
#include "tests/pallwick/common/src/vfs/ZPFSCacheSupport.h"

#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

using namespace vindle_test;
using Meta = IZPDCFileSystemItem::SFileMetaData;

namespace
{
// Every test gets a new file system, cache and queue, so no entry or event carries over from one
// test to the next.
struct CacheFixture : ::testing::Test
{
    ZubSmartPtr<MemoryFileSystem> fs{new MemoryFileSystem()};
    ZPFSCache cache;
    EventQueuePtr queue{new EventQueue()};

    ZPUrlPtr url(const std::string& path) { return fs->url(path); }

    // Events always go to the fixture's queue, even when `target` names another cache. The caller
    // has to keep the returned token, as deliveries end when it is released.
    ZubSmartPtr<IZPDCFileSystem::KeepAlive> watch(const std::string& path, bool folder,
                                                  void* tag, ZPFSCache* target = nullptr)
    {
        ZubSmartPtr<IZPDCFileSystem::KeepAlive> token;
        const int code = (target ? *target : cache)
                             .watch_item(url(path), queue,
                                         folder ? IZPDCFileSystem::watch_folder
                                                : IZPDCFileSystem::watch_item_only,
                                         token, tag);
        EXPECT_EQ(code, 0);
        return token;
    }
    // Creates the folder's entry if there is none, then merges the records as a full listing dated
    // now. What the entry held before and the listing lacks is treated as gone.
    void merge(const std::string& folder, const std::vector<CacheRecord>& records)
    {
        ZPFSCache::RecordTree tree = listing_of(records);
        cache.get_folder(url(folder), false, true).folder->merge_listing(ZubDate::now(), tree);
    }
    // Gives null for an unknown folder and never creates one. The pointer leads into the cache, so
    // tests call this again after each change instead of keeping it.
    ZPFSCache::Folder* lookup(const std::string& folder)
    {
        return cache.get_folder(url(folder), true, true).folder;
    }
};

// Names f0, f1 and so on, each with its own number as size: f21 has size 21.
std::vector<CacheRecord> numbered(int count)
{
    std::vector<CacheRecord> records;
    for (int i = 0; i < count; ++i)
        records.push_back(listed("f" + std::to_string(i), double(i)));
    return records;
}

// Only the addresses matter, as tags that tell two watchers apart; the values are never read.
int tag_a = 1;
int tag_b = 2;
} // namespace

TEST_F(CacheFixture, FirstListingIsSilentAndLaterOnesSendOneEventPerDifference)
{
    // Watching comes before the first listing, so the entry already has a watcher when merge fills
    // it. The silence below is therefore a rule of first listings and not the lack of a listener.
    const auto token = watch("/d", true, &tag_a);
    std::vector<CacheRecord> first = numbered(5000);
    merge("/d", first);
    EXPECT_TRUE(take_events(*queue).empty());
    EXPECT_TRUE(lookup("/d")->is_complete());
    EXPECT_EQ(lookup("/d")->records.nb_elem(), 5000u);

    // Merging an identical listing finds no differences, so nothing is sent for any of the 5000
    // records.
    merge("/d", first);
    EXPECT_TRUE(take_events(*queue).empty());

    std::vector<CacheRecord> second = first;
    second.erase(second.begin() + 10);          // f10 is gone
    second.push_back(listed("new.txt", 7));     // one new item
    second[20].size = 99;                       // f21 changed (f10 was removed before it)
    merge("/d", second);
    const std::vector<SeenEvent> events = take_events(*queue);
    ASSERT_EQ(events.size(), 3u);
    std::set<std::string> names;
    // The order of the events is left open. Three events giving a set of three names also shows
    // that no name came twice.
    for (const SeenEvent& event : events)
    {
        names.insert(event.name);
        EXPECT_EQ(event.folder, "/d");
        EXPECT_EQ(event.tag, &tag_a);
        if (event.name == "f10")
        {
            EXPECT_TRUE(event.deleted);
            EXPECT_TRUE(event.record.flags & Meta::present_deleted);
        }
        else if (event.name == "new.txt")
        {
            EXPECT_FALSE(event.deleted);
            EXPECT_EQ(event.size, 7);
        }
        else
        {
            EXPECT_EQ(event.name, "f21");
            EXPECT_EQ(event.size, 99);
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"f10", "f21", "new.txt"}));
    CacheRecord record;
    // The cached record itself was replaced, not just reported: the size is now 99 where the first
    // listing had 21.
    EXPECT_EQ(cache.get_item_metadata(url("/d"), u8s("f21"), record), 0);
    EXPECT_EQ(record.size, 99);
}

TEST_F(CacheFixture, FirstListingDropsRecordsThatEventsLeft)
{
    // The signal creates an entry that knows one name but is not complete. The listing that
    // follows does not contain "stale", so the name is dropped, and the folder, now complete, can
    // answer that it does not exist.
    cache.signal_system_event(url("/d"), listed("stale"), true, false);
    merge("/d", {listed("a")});
    CacheRecord record;
    EXPECT_EQ(cache.get_item_metadata(url("/d"), u8s("stale"), record), 0);
    EXPECT_TRUE(record.is_deleted());
}

// Compares what a complete and an incomplete entry say of a name they lack. A complete one answers
// with code 0 and a deleted record, as its listing proves the absence; an incomplete or missing
// one cannot know and answers 1124.
TEST_F(CacheFixture, ItemMetadataLookups)
{
    merge("/complete", {listed("here", 3)});
    cache.signal_system_event(url("/partial"), listed("known", 4), true, false);

    struct Case
    {
        std::string folder, name;
        int code;
        bool deleted;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {"/complete", "here", 0, false, listed("here").flags},
        {"/complete", "absent", 0, true, 0x101},
        {"/partial", "known", 0, false, listed("known").flags},
        {"/partial", "absent", 1124, false, 0},
        {"/never", "x", 1124, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder + "/" + c.name);
        CacheRecord record;
        ASSERT_EQ(cache.get_item_metadata(url(c.folder), u8s(c.name), record), c.code);
        // After a failed lookup the record means nothing, so its fields are checked only for code
        // 0.
        if (c.code != 0)
            continue;
        EXPECT_EQ(str8(record.path), c.name);
        EXPECT_EQ(record.deleted, c.deleted);
        EXPECT_EQ(record.flags, c.flags);
        EXPECT_FALSE(record.is_folder);
        EXPECT_EQ(record.in_error.code(), 0);
    }

    CacheRecord record;
    EXPECT_EQ(cache.get_metadata(url("/complete/here"), record), 0);
    EXPECT_EQ(record.size, 3);
    // The root is never listed in this test and still answers as an existing folder.
    EXPECT_EQ(cache.get_metadata(url("/"), record), 0);
    EXPECT_TRUE(record.is_folder);
    EXPECT_FALSE(record.deleted);
    EXPECT_EQ(record.flags, 0x109u);
    (void)ZubError(1077, "left over");
    // The line above leaves an error text pending on this thread. The null URL must fail without
    // that old text, or a caller would show a message that belongs to another error.
    EXPECT_EQ(cache.get_metadata(ZPUrlPtr(), record), 1003);
    EXPECT_TRUE(ZubError::get_thread_description().message.is_empty());
}

TEST_F(CacheFixture, WatchersOfOneItemMatchItsNameExactlyAndTokensEndDeliveries)
{
    // Under mode 1 the cache ignores case, while a watcher of one item still compares the name
    // exactly. The mode is set before the watchers are attached, since reset drops the folders.
    cache.reset(1);
    auto item = watch("/d/a.txt", false, &tag_a);
    auto folder = watch("/d", true, &tag_b);
    // These signals pass false for create and are still recorded, because attaching the watchers
    // already made the entry for "/d".
    cache.signal_system_event(url("/d"), listed("a.txt", 1), false, false);
    cache.signal_system_event(url("/d"), listed("A.txt", 2), false, false); // same item, mode 1
    cache.signal_system_event(url("/d"), listed("b.txt", 3), false, false);

    const std::vector<SeenEvent> events = take_events(*queue);
    std::vector<std::pair<std::string, void*>> got;
    for (const SeenEvent& event : events)
    {
        EXPECT_EQ(event.folder, "/d");
        got.emplace_back(event.name, event.tag);
    }
    // "a.txt" reaches both watchers, in the order they were attached. "A.txt" and "b.txt" reach
    // only the folder's watcher, which makes four deliveries.
    const std::vector<std::pair<std::string, void*>> expected = {
        {"a.txt", &tag_a}, {"a.txt", &tag_b}, {"A.txt", &tag_b}, {"b.txt", &tag_b}};
    EXPECT_EQ(got, expected);
    // "A.txt" took the place of "a.txt" as the same item, so with "b.txt" there are two records
    // and not three.
    EXPECT_EQ(lookup("/d")->records.nb_elem(), 2u);

    item.empty();
    folder.empty();
    // Size 5 differs from the cached 2, so this change would be delivered if anyone still
    // listened.
    cache.signal_system_event(url("/d"), listed("a.txt", 5), false, false);
    EXPECT_TRUE(take_events(*queue).empty());
    EXPECT_TRUE(lookup("/d")->sinks.is_empty()); // the dead sinks went with that walk
}

// An item is watched through its parent folder, and the root has none. The call fails with 1042
// and leaves the token empty.
TEST_F(CacheFixture, WatchingAnItemAtTheRootFailsLikeItsParent)
{
    ZubSmartPtr<IZPDCFileSystem::KeepAlive> token;
    EXPECT_EQ(cache.watch_item(url("/"), queue, IZPDCFileSystem::watch_item_only, token, nullptr),
              1042);
    EXPECT_FALSE(token);
    // A null URL is refused with its own code, also when a whole folder is asked for.
    EXPECT_EQ(cache.watch_item(ZPUrlPtr(), queue, IZPDCFileSystem::watch_folder, token, nullptr),
              1003);
    // The module that owns the lock shared by the caches runs with the layer.
    EXPECT_NE(ZPFSCacheModule::get_lock(), nullptr);
}

TEST_F(CacheFixture, SignalledChanges)
{
    const auto token = watch("/d", true, &tag_a);
    // This first listing is silent too, so the next check of an empty queue covers both the merge
    // and the signal of an equal record.
    merge("/d", {listed("a", 1), listed("b", 2)});

    // Equal to the cached record: nothing.
    cache.signal_system_event(url("/d"), listed("a", 1), false, false);
    EXPECT_TRUE(take_events(*queue).empty());

    // A changed record updates the cache and is sent.
    cache.signal_system_event(url("/d"), listed("a", 10), false, false);
    EXPECT_EQ(take_events(*queue).size(), 1u);

    // A deletion of a name the complete listing lacks reaches the watchers only.
    cache.signal_system_event(url("/d"), deletion_of("ghost"), false, false);
    auto events = take_events(*queue);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].deleted);
    EXPECT_EQ(lookup("/d")->records.nb_elem(), 2u);
    CacheRecord record;
    EXPECT_EQ(cache.get_item_metadata(url("/d"), u8s("ghost"), record), 0);
    EXPECT_EQ(record.flags, 0x101u);

    // A deletion in a complete listing removes the record.
    cache.signal_system_event(url("/d"), deletion_of("b"), false, false);
    EXPECT_EQ(take_events(*queue).size(), 1u);
    EXPECT_EQ(lookup("/d")->records.nb_elem(), 1u);

    // In an incomplete listing a deletion leaves a deleted record behind.
    cache.signal_system_event(url("/p"), listed("x"), true, false);
    cache.signal_system_event(url("/p"), deletion_of("x"), false, false);
    ASSERT_EQ(cache.get_item_metadata(url("/p"), u8s("x"), record), 0);
    EXPECT_TRUE(record.is_deleted());
    // The count stays at one because the record is replaced by its deleted form. Without a full
    // listing, simply dropping it would turn "deleted" into "not known".
    EXPECT_EQ(lookup("/p")->records.nb_elem(), 1u);

    // No entry and no create: nothing at all; with create the entry is made.
    cache.signal_system_event(url("/none"), listed("x"), false, false);
    // The lookup does not create entries either, so null proves that the signal made none.
    EXPECT_EQ(lookup("/none"), nullptr);
    cache.signal_system_event(url("/made"), listed("x"), true, false);
    ASSERT_NE(lookup("/made"), nullptr);
    EXPECT_FALSE(lookup("/made")->is_complete());

    // A new folder record with complete: its own entry, known empty.
    cache.signal_system_event(url("/d"), listed("sub", -1, true), false, true);
    // A folder reported as new and complete is known to be empty, so any name inside it can be
    // answered as deleted without listing it.
    ASSERT_NE(lookup("/d/sub"), nullptr);
    EXPECT_TRUE(lookup("/d/sub")->is_complete());
    EXPECT_EQ(cache.get_item_metadata(url("/d/sub"), u8s("anything"), record), 0);
    EXPECT_TRUE(record.deleted);
    // Without complete, or for a file, no entry.
    cache.signal_system_event(url("/d"), listed("sub2", -1, true), false, false);
    cache.signal_system_event(url("/d"), listed("file", 1, false), false, true);
    EXPECT_EQ(lookup("/d/sub2"), nullptr);
    EXPECT_EQ(lookup("/d/file"), nullptr);
}

// Removing a folder's record must also remove the entry of the folder itself, though watchers are
// still attached to it and to an item inside it.
TEST_F(CacheFixture, DeletingAListedFolderDetachesItsWatchers)
{
    merge("/d", {listed("sub", -1, true)});
    merge("/d/sub", {listed("inner")});
    auto inner_item = watch("/d/sub/inner", false, &tag_a);
    auto inner_folder = watch("/d/sub", true, &tag_b);
    auto parent = watch("/d", true, &tag_a);

    // Only the watcher of "/d" hears of the deletion. The two watchers inside "/d/sub" lose their
    // entry and get no event, so exactly one is queued.
    cache.signal_system_event(url("/d"), deletion_of("sub"), false, false);
    EXPECT_EQ(lookup("/d/sub"), nullptr);
    const auto events = take_events(*queue);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].folder, "/d");
    EXPECT_EQ(events[0].name, "sub");

    // Their tokens were cut off: releasing them touches nothing.
    inner_item.empty();
    inner_folder.empty();
    parent.empty();
}

TEST_F(CacheFixture, AFolderNamedLikeItsOwnParentIsNeverRemovedFromUnderTheEvent)
{
    // The listing holds a record named "." whose deletion is signalled next. Deleting a folder's
    // record can remove an entry as well, as the test above shows, but the entry of "/d" itself
    // must survive while the signal works on it.
    merge("/d", {listed("x"), listed(".")});
    CacheRecord dot = deletion_of(".");
    cache.signal_system_event(url("/d"), dot, false, false);
    EXPECT_NE(lookup("/d"), nullptr);
}

TEST_F(CacheFixture, ComparisonModes)
{
    for (const int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        // Reset also empties the cache. In the second round "/d" still holds the names of the
        // first, so the null lookup checks this.
        cache.reset(mode);
        EXPECT_EQ(lookup("/d"), nullptr);
        cache.signal_system_event(url("/d"), listed("A.txt"), true, false);
        cache.signal_system_event(url("/d"), listed("a.txt"), true, false);
        EXPECT_EQ(lookup("/d")->records.nb_elem(), mode == 1 ? 1u : 2u);
        EXPECT_EQ(lookup("/d")->mode(), mode);
        CacheRecord record;
        // Under mode 0 "A.TXT" equals neither record, and the incomplete folder cannot tell if it
        // exists, hence 1124. Under mode 1 it finds the single record.
        EXPECT_EQ(cache.get_item_metadata(url("/d"), u8s("A.TXT"), record),
                  mode == 1 ? 0 : 1124);
    }
}

TEST_F(CacheFixture, MergingAPrivateCacheMovesEveryFolder)
{
    // The listing of "/b" with "old" is its first and sends nothing, so all events read later come
    // from merge_from.
    auto watcher = watch("/b", true, &tag_a);
    merge("/b", {listed("old")});
    ZPFSCache job;
    // The job's records are put straight into its folders, with no merge_listing. merge_from is
    // what turns them into complete listings of the target cache.
    job.get_folder(url("/a"), false, false).folder->records.insert(listed("x"));
    job.get_folder(url("/b"), false, false).folder->records.insert(listed("y"));
    cache.merge_from(job);
    // The folders leave the job's cache, so neither of them can be found there afterwards.
    EXPECT_EQ(job.get_folder(url("/a"), true, false).folder, nullptr);
    EXPECT_EQ(job.get_folder(url("/b"), true, false).folder, nullptr);
    ASSERT_NE(lookup("/a"), nullptr);
    EXPECT_TRUE(lookup("/a")->is_complete());
    // One date serves all folders of a merge, hence the exact comparison of two doubles.
    EXPECT_EQ(lookup("/a")->listing_date.to_double(), lookup("/b")->listing_date.to_double());
    // "/b" was listed before: "old" went, "y" came.
    const auto events = take_events(*queue);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "old");
    EXPECT_TRUE(events[0].deleted);
    EXPECT_EQ(events[1].name, "y");
}

TEST_F(CacheFixture, DroppingUnwatchedFoldersKeepsTheWatchedOnes)
{
    merge("/plain", {listed("a")});
    auto live = watch("/watched", true, nullptr);
    auto released = watch("/released", true, nullptr);
    // Watching one item keeps the entry of its parent, so "/items" must survive although nobody
    // watches that folder as a whole.
    auto item = watch("/items/one", false, nullptr);
    // Released before the clean-up, so its folder counts as unwatched and goes the way of
    // "/plain".
    released.empty();
    cache.drop_unwatched();
    EXPECT_EQ(lookup("/plain"), nullptr);
    EXPECT_EQ(lookup("/released"), nullptr);
    EXPECT_NE(lookup("/watched"), nullptr);
    EXPECT_NE(lookup("/items"), nullptr);
    cache.clear();
    // clear takes the watched folders too, unlike drop_unwatched.
    EXPECT_EQ(lookup("/watched"), nullptr);
    live.empty(); // detached by clear: nothing happens
}

TEST_F(CacheFixture, RemovingOneTagsEvents)
{
    auto first = watch("/d", true, &tag_a);
    auto second = watch("/d", true, &tag_b);
    // Two signals for two watchers queue four events. Removing those of tag_a leaves the two of
    // tag_b, for "x" and "y".
    cache.signal_system_event(url("/d"), listed("x"), true, false);
    cache.signal_system_event(url("/d"), listed("y"), true, false);
    queue->remove_events_of(&tag_a);
    const auto events = take_events(*queue);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].tag, &tag_b);
    EXPECT_EQ(events[1].tag, &tag_b);
}

TEST_F(CacheFixture, FillingContentsFollowsTheNameOrder)
{
    // Merged as c, a, b and expected back as a, b, c: the order comes from the record tree, not
    // from the listing.
    merge("/d", {listed("c"), listed("a"), listed("b")});
    IZPDCFolderContents contents;
    lookup("/d")->fill_contents(contents);
    ASSERT_EQ(contents.count(), 3);
    EXPECT_EQ(str8(contents.item(0).path), "a");
    EXPECT_EQ(str8(contents.item(2).path), "c");
}

TEST_F(CacheFixture, TheCacheDyingBeforeItsTokensLeavesThemHarmless)
{
    ZubSmartPtr<IZPDCFileSystem::KeepAlive> token;
    {
        // The local cache ends with this block while its token lives on. Releasing the token
        // afterwards must not reach into the destroyed cache.
        ZPFSCache local;
        token = watch("/d", true, nullptr, &local);
    }
    token.empty();
}

// A python3 reference: a real folder listed by os.scandir, changed at random, listed again;
// the set differences of the sorted names and the changed stat fields give the events that
// the second merge must send.
TEST_F(CacheFixture, SecondListingMatchesAPythonReference)
{
    // The seed fixes which files are touched, and names are sorted before sampling because the
    // order of a Python set may differ between runs. The 25 changed files are drawn from survivors
    // of the first listing, so no name falls into two groups. Appending "more" adds four bytes, so
    // a change shows in the size even if the time stamp stayed the same.
    const std::string script = R"PY(
import os, random, tempfile
random.seed(62)
root = tempfile.mkdtemp()
for i in range(300):
    with open(os.path.join(root, "f%03d" % i), "w") as f:
        f.write("x" * random.randint(0, 50))
def listing():
    return {e.name: (e.stat().st_size, e.stat().st_mtime_ns) for e in os.scandir(root)}
first = listing()
names = sorted(first)
for name in random.sample(names, 20):
    os.remove(os.path.join(root, name))
for i in range(15):
    with open(os.path.join(root, "new%02d" % i), "w") as f:
        f.write("y")
for name in random.sample(sorted(set(names) & set(os.listdir(root))), 25):
    with open(os.path.join(root, name), "a") as f:
        f.write("more")
second = listing()
for label, entries in (("A", first), ("B", second)):
    for name in sorted(entries):
        print(label, name, entries[name][0], entries[name][1])
for name in sorted(set(first) - set(second)):
    print("E", name, "deleted")
for name in sorted(set(second) - set(first)):
    print("E", name, "created")
for name in sorted(set(first) & set(second)):
    if first[name] != second[name]:
        print("E", name, "changed")
import shutil; shutil.rmtree(root)
)PY";
    std::istringstream lines(run("python3 -c " + shell_quoted(script)));
    std::vector<CacheRecord> first, second;
    std::set<std::string> expected;
    // Dates as day numbers since 1899-12-30, as the file systems record them.
    const auto day_of = [](const std::string& ns) { return std::stod(ns) / 86400e9 + 25569.0; };
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string label, name, value, time;
        // The lines labelled "E" have no fourth field, so `time` stays empty there and is read
        // only for "A" and "B". "E f003 deleted" is kept as "f003 deleted".
        fields >> label >> name >> value >> time;
        if (label == "A")
            first.push_back(listed(name, std::stod(value), false, day_of(time)));
        else if (label == "B")
            second.push_back(listed(name, std::stod(value), false, day_of(time)));
        else
            expected.insert(name + " " + value);
    }
    // Stops the test here if python3 did not run or its output was cut short; otherwise empty
    // listings could match each other.
    ASSERT_EQ(first.size(), 300u);
    // 20 removed, 15 created and 25 changed make 60.
    ASSERT_EQ(expected.size(), 60u);

    const auto token = watch("/real", true, nullptr);
    merge("/real", first);
    EXPECT_TRUE(take_events(*queue).empty());
    merge("/real", second);
    std::set<std::string> seen;
    // An event tells whether an item is deleted but not whether it is new. Names of the first
    // listing separate "changed" from "created".
    std::set<std::string> before;
    for (const CacheRecord& record : first)
        before.insert(str8(record.path));
    for (const SeenEvent& event : take_events(*queue))
        seen.insert(event.name + " " +
                    (event.deleted ? "deleted" : before.count(event.name) ? "changed" : "created"));
    EXPECT_EQ(seen, expected);
}
