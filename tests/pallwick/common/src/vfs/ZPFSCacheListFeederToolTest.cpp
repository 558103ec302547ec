// The listing feeder: records built from listing entries, moving through the tree by path,
// ancestor registration, and the failures of a feeder without a current folder.
#include "pallwick/common/src/vfs/ZPFSCacheListFeederTool.h"

#include "Zub/zublib/core/ZubFtpListingEntry.h"
#include "tests/pallwick/common/src/vfs/ZPFSCacheSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using Meta = IZPDCFileSystemItem::SFileMetaData;

namespace
{
// Holds one memory file system and one cache for each test. The URLs are built directly on the
// file system, so no plug-in has to be registered. The members are destroyed in reverse order, the
// cache before the file system.
struct FeederFixture : ::testing::Test
{
    ZubSmartPtr<MemoryFileSystem> fs{new MemoryFileSystem()};
    ZPFSCache cache;

    ZPUrlPtr url(const std::string& path) { return fs->url(path); }
    // Looks up without creating: a folder that is not cached gives null. The tests rely on this to
    // prove absence, which a lookup that added the folder would spoil.
    ZPFSCache::Folder* lookup(const std::string& folder)
    {
        return cache.get_folder(url(folder), true, false).folder;
    }
    CacheRecord record_of(const std::string& folder, const std::string& name)
    {
        CacheRecord record;
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a record. After a failure the caller goes on with a default record.
        EXPECT_EQ(cache.get_item_metadata(url(folder), u8s(name), record), 0) << folder << name;
        return record;
    }
};

ALFindFileData entry(const std::string& name, std::uint32_t attributes, std::uint64_t size,
                     double modified)
{
    ALFindFileData data;
    data.reset();
    data.name = u8s(name);
    data.attributes = attributes;
    data.size = size;
    // A value of 0 stands for "no date" and leaves the field as reset() set it.
    if (modified > 0)
        data.modification_date = ZubDate(modified);
    return data;
}
} // namespace

TEST_F(FeederFixture, RecordsOfListingEntries)
{
    ZPFSCache::ListFeederTool feeder(url("/base"), &cache, false);
    ASSERT_NE(feeder.get_current_folder(), nullptr);

    struct Case
    {
        const char* name;
        std::uint32_t attributes;
        std::uint64_t size;
        double modified;
        bool rights_known;
        std::uint32_t flags;
        bool is_folder;
        double expected_size;
    };
    const std::uint64_t none = ~std::uint64_t(0);
    // The flags add up from what an entry knows. For "file" they are 0x101 and 0x8, plus 0x4 for
    // known rights, 0x2 for the modification date and 0x80 for the size, together 0x18F. The size
    // of "dir" is the all-ones value for unknown, so 0x80 is missing and the record says -1.
    // "odd", with attributes 0x2, does not get 0x8.
    const Case cases[] = {
        {"dir", 0x10, none, 0, false, 0x109, true, -1},
        {"file", 0x80, 12, 45000.5, true, 0x10F | 0x80, false, 12},
        {"link", 0x40000000, 0, 0, false, 0x189, false, 0},
        {"odd", 0x2, 5, 0, true, 0x185, false, 5},
    };
    for (const Case& c : cases)
        feeder.add_entry(entry(c.name, c.attributes, c.size, c.modified), c.rights_known);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CacheRecord record = record_of("/base", c.name);
        EXPECT_EQ(record.flags, c.flags);
        EXPECT_EQ(record.is_folder, c.is_folder);
        EXPECT_EQ(record.size, c.expected_size);
        EXPECT_EQ(record.access_rights, c.attributes);
        EXPECT_FALSE(record.deleted);
    }
    EXPECT_EQ(record_of("/base", "file").modification_date.to_double(), 45000.5);

    // Access and creation dates carry their own bits.
    ALFindFileData dated = entry("dated", 0x80, none, 0);
    dated.access_date = ZubDate(45001.0);
    dated.creation_date = ZubDate(45002.0);
    feeder.add_entry(dated, false);
    EXPECT_EQ(record_of("/base", "dated").flags, 0x101u | 0x8 | 0x800 | 0x1000);

    // A second entry of a name keeps the first record.
    feeder.add_entry(entry("file", 0x80, 999, 0), false);
    EXPECT_EQ(record_of("/base", "file").size, 12);
}

TEST_F(FeederFixture, FtpListingEntriesAreFedAsTheyAre)
{
    ZPFSCache::ListFeederTool feeder(url("/base"), &cache, false);
    ZubFtpListingEntry line;
    line.reset();
    line.name = u8s("readme");
    // The permission bits share one word with the type bit, hence the shift. The word must reach
    // access_rights unchanged, so a reader of the record needs to know which kind of listing it
    // came from.
    line.attributes = ZubFtpListingEntry::PLAIN_FILE | (0644u << ZubFtpListingEntry::PERMISSION_SHIFT);
    line.size = 42;
    line.permissions_known = true;
    feeder.add_entry(line, line.permissions_known);
    const CacheRecord record = record_of("/base", "readme");
    EXPECT_EQ(record.flags, 0x105u | 0x8 | 0x80);
    EXPECT_EQ(record.access_rights, line.attributes);
}

TEST_F(FeederFixture, MovingThroughTheTree)
{
    // The last argument true postpones the choice of a folder: there is no current one until the
    // first move, and even /base is not entered in the cache. With false the feeder starts in its
    // base folder.
    ZPFSCache::ListFeederTool feeder(url("/base"), &cache, true);
    EXPECT_EQ(feeder.get_current_folder(), nullptr);
    feeder.add_entry(entry("lost", 0x80, 1, 0), false); // no current folder: ignored
    EXPECT_EQ(lookup("/base"), nullptr);

    struct Step
    {
        char op; // 's' set_folder, 'd' go_down, 'u' go_up
        const char* argument;
        const char* path;
        const char* folder;
    };
    // set_folder() counts from the base and go_down() from the current folder. A leading slash
    // does not make a name absolute, so "/b" below a gives a/b, and the slash kept in "x/" is not
    // doubled by the next step. Going up from the base stays there and still returns 0.
    const Step steps[] = {
        {'d', "a", "a", "/base/a"},
        {'d', "/b", "a/b", "/base/a/b"},
        {'s', "x/", "x/", "/base/x"},
        {'d', "y", "x/y", "/base/x/y"},
        {'u', "", "x", "/base/x"},
        {'u', "", "", "/base"},
        {'u', "", "", "/base"},
        {'d', "/top", "top", "/base/top"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(1, step.op) + step.argument);
        const int code = step.op == 's'   ? feeder.set_folder(u8s(step.argument), false)
                         : step.op == 'd' ? feeder.go_down(u8s(step.argument))
                                          : feeder.go_up();
        EXPECT_EQ(code, 0);
        EXPECT_EQ(str8(feeder.get_path()), step.path);
        // Comparing pointers shows that the feeder stands on the very folder object that the cache
        // returns for the path.
        EXPECT_EQ(feeder.get_current_folder(), lookup(step.folder));
    }
}

TEST_F(FeederFixture, AncestorsOfADeepNewFolderAreRegistered)
{
    ZPFSCache::ListFeederTool feeder(url("/base"), &cache, false);
    // The argument true asks for each new folder to be recorded in its parent. Without these
    // records a cached /base/a/b/c could not be reached by listing /base.
    ASSERT_EQ(feeder.set_folder(u8s("a/b/c"), true), 0);
    for (const auto& [folder, name] : std::vector<std::pair<std::string, std::string>>{
             {"/base/a/b", "c"}, {"/base/a", "b"}, {"/base", "a"}})
    {
        SCOPED_TRACE(folder);
        ASSERT_NE(lookup(folder), nullptr);
        EXPECT_EQ(lookup(folder)->records.nb_elem(), 1u);
        const CacheRecord record = record_of(folder, name);
        // 0x309 is the 0x109 of a listed folder of unknown size plus 0x200, which marks a record
        // made from the path alone. It knows no size, rights or date, as the checks below confirm.
        EXPECT_EQ(record.flags, 0x309u);
        EXPECT_TRUE(record.is_folder);
        EXPECT_FALSE(record.deleted);
        EXPECT_EQ(record.size, -1);
        EXPECT_EQ(record.access_rights, 0u);
        EXPECT_TRUE(record.modification_date.is_null());
    }
    EXPECT_EQ(lookup("/"), nullptr); // nothing above the base

    // The walk stops at the first ancestor already cached, which still gets the record.
    ASSERT_EQ(feeder.set_folder(u8s("p/q/r"), true), 0);
    // /base/a/b is already cached, so it receives the record of s and the walk ends there. /base/a
    // therefore keeps its single record.
    ASSERT_EQ(feeder.set_folder(u8s("a/b/s/t"), true), 0);
    EXPECT_EQ(record_of("/base/a/b/s", "t").flags, 0x309u);
    EXPECT_EQ(record_of("/base/a/b", "s").flags, 0x309u);
    EXPECT_EQ(lookup("/base/a/b")->records.nb_elem(), 2u);
    EXPECT_EQ(lookup("/base/a")->records.nb_elem(), 1u);

    // An existing record of the name stays as it is.
    feeder.set_folder(u8s(""), false);
    feeder.add_entry(entry("n", 0x10, 0, 0), true);
    // A listed record knows more than one made from a path, so 0x18D must survive and not turn
    // into 0x309.
    ASSERT_EQ(feeder.set_folder(u8s("n/m"), true), 0);
    EXPECT_EQ(record_of("/base", "n").flags, 0x18Du);

    // Without the base in the way the walk ends at the root, which has no parent.
    ZPFSCache other;
    ZPFSCache::ListFeederTool deep(url("/elsewhere"), &other, true);
    // The step up leaves the base, so the walk never meets /elsewhere. It records v in /u and u in
    // the root, and stops there.
    ASSERT_EQ(deep.set_folder(u8s("../u/v"), true), 0);
    CacheRecord record;
    EXPECT_EQ(other.get_item_metadata(url("/u"), u8s("v"), record), 0);
    EXPECT_EQ(other.get_item_metadata(url("/"), u8s("u"), record), 0);
}

TEST_F(FeederFixture, FailuresLeaveNoCurrentFolder)
{
    ZPFSCache::ListFeederTool feeder(url("/"), &cache, false);
    // Above the root: the file system's failure, as it is.
    EXPECT_EQ(feeder.set_folder(u8s(".."), false), 1042);
    EXPECT_EQ(feeder.get_current_folder(), nullptr);

    // A base URL without file system: 1001 with the handler's description.
    ZPFSCache::ListFeederTool orphan(ZPUrlPtr(new MemoryUrl(nullptr, "/x")), &cache, true);
    EXPECT_EQ(orphan.set_folder(u8s("a"), false), 1001);
    EXPECT_EQ(str8(ZubError::get_thread_description().message),
              "in ZPFSCUrlFileSystemPlugin::ListHandler");
    EXPECT_EQ(orphan.get_current_folder(), nullptr);
}

TEST_F(FeederFixture, AFedPrivateCacheJoinsTheSharedOneWithoutEvents)
{
    // A job fills a cache of its own, so nobody sees a half-read listing, and merges it at the
    // end.
    ZPFSCache job;
    ZPFSCache::ListFeederTool feeder(url("/site"), &job, false);
    feeder.add_entry(entry("one", 0x80, 1, 0), false);
    feeder.go_down(u8s("sub"));
    feeder.add_entry(entry("two", 0x80, 2, 0), false);
    EventQueuePtr queue(new EventQueue());
    ZubSmartPtr<IZPDCFileSystem::KeepAlive> token;
    // The watch is set on the shared cache before the merge, otherwise an empty queue would prove
    // nothing. The token has to stay in scope, as it keeps the watch alive.
    ASSERT_EQ(cache.watch_item(url("/site"), queue, IZPDCFileSystem::watch_folder, token, nullptr), 0);
    cache.merge_from(job);
    EXPECT_TRUE(take_events(*queue).empty());
    EXPECT_EQ(record_of("/site/sub", "two").size, 2);
    // The merge moves the folders over: the job's cache no longer holds /site, so it must not be
    // read for them afterwards.
    EXPECT_EQ(job.get_folder(url("/site"), true, false).folder, nullptr);
}
