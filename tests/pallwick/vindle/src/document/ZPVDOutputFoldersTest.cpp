// Creating output folders: outermost first with one log line each, the tally's refusals and
// remembered states, simulate mode, and a path without any existing ancestor; on real
// folders and on the memory file system.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/pallwick/vindle/src/document/ZPVDOutputsTestSupport.h"
#include "tests/support/TempFile.h"

#include <gtest/gtest.h>

#include <filesystem>

// The memory URL class is registered once in this program, by the load-and-save tests.
using namespace vindle_test;


namespace
{
// Drives the creation of missing folders and checks four results of it: the returned code, the
// folders on the file system, the level 5 log lines and the tally. Every test starts with a fresh
// user interface, settings and memory file system. The on-disk test instead registers the local
// plug-in and uninstalls it again. A tally is passed by pointer and keeps its folder states from
// call to call, so the order of calls within a test matters: a refusal gives 1015 the first time
// and 1064 the next.
class OutputFolders : public ::testing::Test
{
protected:
    // With names_file true the last path component is taken as a file and only the folders above
    // it are made; with false the URL itself becomes a folder. The skip result is dropped here, so
    // tests see the code alone.
    int ensure(const ZPUrlPtr& url, bool names_file, bool simulate, SFolderOperationTally* tally)
    {
        bool skip = false;
        return ZPVDDocumentOutputs::ensure_path_to_url_exists(url, false, skip, settings, &ui,
                                                              names_file, simulate, tally);
    }
    std::string description() const { return str8(ZubError::get_thread_description().message); }

    RecordingUi ui;
    SNQUserSettings settings;
    ZubSmartPtr<FailingMemoryFileSystem> fs{new FailingMemoryFileSystem()};
};
} // namespace

TEST_F(OutputFolders, ThreeMissingFoldersOnDiskOutermostFirst)
{
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    {
        // The inner block destroys the URLs and the temporary folder before the plug-in that made
        // the URLs is uninstalled.
        TempDir dir;
        const ZPUrlPtr file = IZPDCFileSystemPlugin::make_url(u8s(dir.path + "/a/b/c/out.txt"));
        ASSERT_EQ(0, ensure(file, true, false, nullptr));
        EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/a/b/c"));
        EXPECT_FALSE(std::filesystem::exists(dir.path + "/a/b/c/out.txt"));
        const std::vector<std::string> expected = {"Creating folder " + dir.path + "/a",
                                                   "Creating folder " + dir.path + "/a/b",
                                                   "Creating folder " + dir.path + "/a/b/c"};
        EXPECT_EQ(expected, ui.lines(5));

        // The parent exists: nothing created, nothing logged.
        ui.logged.clear();
        ASSERT_EQ(0, ensure(file, true, false, nullptr));
        EXPECT_TRUE(ui.logged.empty());

        // A folder URL is created itself.
        const ZPUrlPtr folder = IZPDCFileSystemPlugin::make_url(u8s(dir.path + "/x/y"));
        // Both /x and /x/y are missing, so this also shows that the parent of a folder URL is
        // created along with it.
        ASSERT_EQ(0, ensure(folder, false, false, nullptr));
        EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/x/y"));
    }
    IZPDCFileSystemPlugin::uninstall_all();
}

TEST_F(OutputFolders, SimulateLogsAndCountsButCreatesNothing)
{
    SFolderOperationTally tally;
    ASSERT_EQ(0, ensure(fs->url("/a/b/out.txt"), true, true, &tally));
    EXPECT_FALSE(fs->has("/a"));
    EXPECT_EQ(2u, ui.lines(5).size());
    // Of /a/b/out.txt the folders /a and /a/b are missing, which gives two log lines and a count
    // of 2. A simulated creation is recorded as created, as if it had happened.
    EXPECT_EQ(2u, tally.kinds[SFolderOperationTally::folder_creations].count);
    EXPECT_EQ(std::uint32_t(SFolderOperationTally::folder_created),
              tally.get_folder_state(fs->url("/a/b")));
}

TEST_F(OutputFolders, AForbiddingTallyRefusesOnceAndRemembers)
{
    SFolderOperationTally tally;
    tally.kinds[SFolderOperationTally::folder_creations].allowed = false;
    EXPECT_EQ(1015, ensure(fs->url("/a/one.txt"), true, false, &tally));
    EXPECT_FALSE(fs->has("/a"));
    EXPECT_TRUE(ui.logged.empty());
    EXPECT_EQ(std::uint32_t(SFolderOperationTally::folder_not_created),
              tally.get_folder_state(fs->url("/a")));

    // The second file lies in the same folder. Its state was recorded by the first call, so the
    // answer is now 1064 with a description naming the folder, not 1015.
    EXPECT_EQ(1064, ensure(fs->url("/a/two.txt"), true, false, &tally));
    EXPECT_EQ("Folder /a was not created", description());
    EXPECT_FALSE(fs->has("/a"));
}

TEST_F(OutputFolders, TheTallysParentStateDecidesFirst)
{
    SFolderOperationTally tally;
    tally.set_folder_created(fs->url("/locked"), true);
    tally.set_folder_locked(fs->url("/locked"), true);
    // The folder is recorded both as created and as locked. The lock wins, with 1025.
    EXPECT_EQ(1025, ensure(fs->url("/locked/out.txt"), true, false, &tally));
    EXPECT_EQ("Folder /locked is locked", description());

    // Recorded as created: nothing more is looked at.
    tally.set_folder_created(fs->url("/made"), true);
    EXPECT_EQ(0, ensure(fs->url("/made/out.txt"), true, false, &tally));
    EXPECT_FALSE(fs->has("/made"));
    // Recording explicitly that the folder is not locked must leave the result as it was.
    tally.set_folder_locked(fs->url("/made"), false);
    EXPECT_EQ(0, ensure(fs->url("/made/out.txt"), true, false, &tally));

    // The default state word applies to folders not listed.
    tally.default_folder_state = SFolderOperationTally::folder_not_created;
    EXPECT_EQ(1064, ensure(fs->url("/other/out.txt"), true, false, &tally));
}

TEST_F(OutputFolders, NoExistingAncestorGives1080)
{
    // Without the root node the search upwards from /a/b finds no existing folder to start from.
    fs->nodes.erase("/");
    EXPECT_EQ(1080, ensure(fs->url("/a/b/out.txt"), true, false, nullptr));
    EXPECT_EQ("The volume for this path does not exist, cannot create directories under it",
              description());
}

TEST_F(OutputFolders, AFailedCreationIsRecordedAndStopsTheRest)
{
    fs->fail_create = true;
    SFolderOperationTally tally;
    EXPECT_EQ(1039, ensure(fs->url("/a/b/out.txt"), true, false, &tally));
    EXPECT_FALSE(fs->has("/a"));
    // Creating /a fails, so /a/b can't be made either. Both get the state, which lets a later call
    // below either of them be refused.
    for (const char* folder : {"/a", "/a/b"})
        EXPECT_EQ(std::uint32_t(SFolderOperationTally::folder_not_created),
                  tally.get_folder_state(fs->url(folder)))
            << folder;
    // The injected failure is still on, so a new attempt would give 1039 again. The 1064 shows
    // that the recorded state answered first.
    EXPECT_EQ(1064, ensure(fs->url("/a/b/c.txt"), true, false, &tally));
}

TEST_F(OutputFolders, ACreationThatGoesOnElsewhereIsWaitedFor)
{
    fs->async_folders = true;
    // The casts give both list elements one type; without them the loop could not deduce the type
    // of its list. The second pass covers a caller without a user interface, which the fixture's
    // ensure() can't express.
    for (NQUserInterface* user_interface : {static_cast<NQUserInterface*>(&ui),
                                            static_cast<NQUserInterface*>(nullptr)})
    {
        fs->nodes.erase("/a");
        SFolderOperationTally tally;
        ui.logged.clear();
        bool skip = false;
        EXPECT_EQ(0, ZPVDDocumentOutputs::ensure_path_to_url_exists(
                         fs->url("/a/out.txt"), false, skip, settings, user_interface, true,
                         false, &tally));
        EXPECT_TRUE(fs->has("/a"));
        // Each call of the resumable step records and logs the folder again.
        EXPECT_EQ(2u, tally.kinds[SFolderOperationTally::folder_creations].count);
        EXPECT_EQ(user_interface ? 2u : 0u, ui.lines(5).size());
    }

    // A creation that fails elsewhere is recorded as not created.
    fs->nodes.erase("/a");
    fs->async_outcome = 1039;
    SFolderOperationTally tally;
    // The file system still finishes its folders elsewhere, so the 1039 becomes known only while
    // the call waits. It must reach both the returned code and the tally.
    EXPECT_EQ(1039, ZPVDDocumentOutputs::create_folder_synchronously(fs->url("/a"), &ui, 16, 0,
                                                                     false, &tally));
    EXPECT_EQ(std::uint32_t(SFolderOperationTally::folder_not_created),
              tally.get_folder_state(fs->url("/a")));
}
