// Preparing output targets: the walk's questions, log lines, tally counts and disabled steps,
// checkouts, unprotection with retries, removals of items of the wrong kind, simulate mode;
// on the failing memory file system.
#include "pallwick/vindle/src/document/ZPVDDocumentOutputs.h"

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/pallwick/vindle/src/document/ZPVDOutputsTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace vindle_test;
using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;
using Tally = SFolderOperationTally;

namespace
{
// Maps a checkout of the listed paths to the same path on the test file system.
FailingMemoryFileSystem* scc_fs = nullptr;
// At file level, like the pointer above, because the plug-in is made by a plain factory function
// that knows no fixture. SetUp empties the set, so a test lists its own paths.
std::set<std::string> scc_paths;

class SccPlugin : public MemoryPlugin
{
public:
    // Answers for checkouts of listed paths only. For another action, an unlisted path or no
    // current file system it returns false and leaves out unchanged, and the item counts as not
    // under source control.
    bool handles_scc_mapped_operation(EVFSSCCAction action, const CZUBFileName& local,
                                      ZPUrlPtr& out) override
    {
        if (action != scc_checkout || !scc_fs || !scc_paths.count(str8(local)))
            return false;
        out = scc_fs->url(str8(local));
        return true;
    }
    // The static pointer holds the reference taken here. destroy() releases it and clears the
    // pointer, so a second destroy() does nothing.
    static IZPDCFileSystemPlugin* make(ZPVindleApp*)
    {
        plugin = new SccPlugin();
        plugin->add_ref();
        return plugin;
    }
    static void destroy()
    {
        if (plugin)
            plugin->release();
        plugin = nullptr;
    }
    static inline SccPlugin* plugin = nullptr;
};

// Both presence flags are set, so the deleted and folder values count as known. (false, false)
// asks for a file to be written, (true, false) for the item to be gone.
SFileMetaData expected_state(bool deleted, bool folder)
{
    SFileMetaData meta;
    meta.flags = SFileMetaData::present_deleted | SFileMetaData::present_folder;
    meta.deleted = deleted;
    meta.is_folder = folder;
    return meta;
}

// Holds what one walk over the targets needs. The tests look at the returned code, at skip, at the
// recorded questions and log lines, and at the nodes of the memory file system afterwards.
class Preparation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs->add_folder("/f");
        // A borrowed pointer: the fixture's smart pointer owns the file system, and TearDown
        // clears this one before the file system goes.
        scc_fs = fs.pointer();
        scc_paths.clear();
    }
    void TearDown() override
    {
        scc_fs = nullptr;
        IZPDCFileSystemPlugin::uninstall_all();
    }

    int prepare(const std::vector<std::string>& paths, bool may_skip,
                const SFileMetaData& expected = expected_state(false, false),
                bool confirm = false, bool simulate = false, Tally* tally = nullptr)
    {
        ZPTargetList targets;
        for (const std::string& path : paths)
        {
            STargetDescription target;
            target.url = fs->url(path);
            targets.AddTail(target);
        }
        // Set to true beforehand, so that a test expecting false proves that the call itself reset
        // it.
        skip = true;
        return ZPVDDocumentOutputs::prepare_targets_for_writing(
            targets, expected, may_skip, skip, settings, &ui, confirm, simulate, tally);
    }
    std::string description() const { return str8(ZubError::get_thread_description().message); }

    RecordingUi ui;
    SNQUserSettings settings;
    bool skip = false;
    ZubSmartPtr<FailingMemoryFileSystem> fs{new FailingMemoryFileSystem()};
};
} // namespace

TEST_F(Preparation, NothingToDo)
{
    EXPECT_EQ(0, prepare({}, false));
    EXPECT_FALSE(skip);

    fs->add_file("/f/old.txt", "old");
    EXPECT_EQ(0, prepare({"/f/new.txt", "/f/old.txt"}, false));
    EXPECT_FALSE(skip);
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_TRUE(ui.logged.empty());

    // Overwriting is confirmed only when asked for.
    EXPECT_EQ(0, prepare({"/f/old.txt"}, true, expected_state(false, false), true));
    // The same existing file raised no question above. With confirm set it raises question 14,
    // which the empty answer script answers with yes.
    EXPECT_EQ(std::vector<int>{14}, ui.asked_numbers());
}

TEST_F(Preparation, MissingFoldersAreCreated)
{
    EXPECT_EQ(0, prepare({"/f/a/b/out.txt"}, false));
    EXPECT_TRUE(fs->has("/f/a/b"));
    EXPECT_FALSE(fs->has("/f/a/b/out.txt"));
    EXPECT_EQ((std::vector<std::string>{"Creating folder /f/a", "Creating folder /f/a/b"}),
              ui.lines(5));
}

TEST_F(Preparation, WriteProtectedFileIsUnprotectedAfterAsking)
{
    for (bool may_skip : {false, true})
    {
        // Added anew in each round, since the round before left the file writable and there would
        // be nothing to ask.
        fs->add_file("/f/ro.txt", "old", false);
        ui.asked.clear();
        ui.logged.clear();
        EXPECT_EQ(0, prepare({"/f/ro.txt"}, may_skip));
        EXPECT_FALSE(skip);
        // The question depends on whether skipping is allowed: 11 without it, 12 with it.
        EXPECT_EQ(std::vector<int>{may_skip ? 12 : 11}, ui.asked_numbers());
        EXPECT_EQ(std::vector<std::string>{"Unlocking /f/ro.txt"}, ui.lines(5));
        EXPECT_TRUE(fs->nodes["/f/ro.txt"].writable);
        EXPECT_EQ("old", fs->nodes["/f/ro.txt"].data);
    }
}

TEST_F(Preparation, FailingUnprotectionAsksUntilTheUserStops)
{
    struct SCase
    {
        bool may_skip;
        // How many changes of rights fail before one succeeds.
        int failures;
        std::deque<int> answers;
        std::vector<int> asked;
        int attempts;
        bool writable;
    };
    // First row: yes to 11, the first attempt fails, yes to 15, the second fails, yes to 15, the
    // third succeeds. That makes three questions and three attempts. In the last row the no to the
    // first 15 ends it after one attempt, with the file still protected and the code still 0.
    const SCase cases[] = {
        {false, 2, {1, 1, 1}, {11, 15, 15}, 3, true},
        {true, 2, {1, 1, 1}, {12, 16, 16}, 3, true},
        {false, 5, {1, 0}, {11, 15}, 1, false},
    };
    for (const SCase& c : cases)
    {
        fs->add_file("/f/ro.txt", "old", false);
        fs->fail_rights = c.failures;
        fs->rights_attempts = 0;
        ui.asked.clear();
        ui.answers = c.answers;
        EXPECT_EQ(0, prepare({"/f/ro.txt"}, c.may_skip));
        EXPECT_EQ(c.asked, ui.asked_numbers());
        EXPECT_EQ(c.attempts, fs->rights_attempts);
        EXPECT_EQ(c.writable, fs->nodes["/f/ro.txt"].writable);
    }
    // The retry question's text carries the error and its class message.
    EXPECT_NE(std::string::npos, ui.asked.back().find("injected rights failure"));

    // A stored yes retries three times, then the item stays protected.
    fs->fail_rights = 100;
    fs->rights_attempts = 0;
    ui.asked.clear();
    ui.answers.clear();
    settings.set_answer(16, 1);
    EXPECT_EQ(0, prepare({"/f/ro.txt"}, true));
    // Question 12 is answered by the script's default yes. Question 16 never reaches the user
    // interface because its stored answer is used. The limit on attempts matters here: with a
    // stored yes, 100 failures would otherwise mean 100 attempts.
    EXPECT_EQ(std::vector<int>{12}, ui.asked_numbers());
    EXPECT_EQ(3, fs->rights_attempts);
    EXPECT_FALSE(fs->nodes["/f/ro.txt"].writable);

    // A failing question ends the walk with its code.
    ui.answers = {1, 1030};
    fs->fail_rights = 1;
    EXPECT_EQ(1030, prepare({"/f/ro.txt"}, false));
}

TEST_F(Preparation, CheckoutUnderSourceControl)
{
    IZPDCFileSystemPlugin::register_plugin(&SccPlugin::make, &SccPlugin::destroy);
    ASSERT_TRUE(IZPDCFileSystemPlugin::make_url(u8s("memory:///made"))); // the plug-in exists
    scc_paths.insert("/f/ro.txt");
    fs->add_file("/f/ro.txt", "old", false);
    EXPECT_EQ(0, prepare({"/f/ro.txt"}, false));
    EXPECT_EQ(std::vector<int>{1001}, ui.asked_numbers());
    EXPECT_EQ(std::vector<std::string>{"0 /f/ro.txt"}, fs->checkouts);
    EXPECT_TRUE(fs->nodes["/f/ro.txt"].writable);
    // A successful checkout has already made the file writable, so no separate unlocking is
    // logged.
    EXPECT_TRUE(ui.lines(5).empty());

    // Still protected after the checkout: no second checkout, unprotected as an unmapped file.
    fs->nodes["/f/ro.txt"].writable = false;
    fs->checkout_keeps_protection = true;
    fs->checkouts.clear();
    ui.asked.clear();
    EXPECT_EQ(0, prepare({"/f/ro.txt"}, false));
    // Question 1001 comes first and 11 follows, because the file is found protected again after
    // the checkout.
    EXPECT_EQ((std::vector<int>{1001, 11}), ui.asked_numbers());
    EXPECT_EQ(1u, fs->checkouts.size());
    EXPECT_TRUE(fs->nodes["/f/ro.txt"].writable);

    // Refused checkout: asked to unprotect instead.
    fs->nodes["/f/ro.txt"].writable = false;
    fs->checkouts.clear();
    ui.asked.clear();
    // The no belongs to question 1001 and the yes to question 11.
    ui.answers = {0, 1};
    EXPECT_EQ(0, prepare({"/f/ro.txt"}, false));
    EXPECT_EQ((std::vector<int>{1001, 11}), ui.asked_numbers());
    EXPECT_TRUE(fs->checkouts.empty());

    // Simulate: nothing asked, checked out, logged or changed.
    fs->nodes["/f/ro.txt"].writable = false;
    ui.asked.clear();
    ui.logged.clear();
    EXPECT_EQ(0, prepare({"/f/ro.txt"}, false, expected_state(false, false), false, true));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_TRUE(ui.logged.empty());
    EXPECT_TRUE(fs->checkouts.empty());
    EXPECT_FALSE(fs->nodes["/f/ro.txt"].writable);
}

TEST_F(Preparation, AFolderWhereAFileGoesIsRemovedAndTheOutputStillWritten)
{
    struct SCase
    {
        bool with_content;
        int question;
    };
    // An empty folder raises question 17 and one with content question 19.
    for (const SCase c : {SCase{false, 17}, SCase{true, 19}})
    {
        fs->add_folder("/f/out");
        if (c.with_content)
            fs->add_file("/f/out/inside.txt", "x");
        ui.asked.clear();
        ui.logged.clear();
        EXPECT_EQ(0, prepare({"/f/out"}, false));
        // The folder only made room for the output, so writing must go on. A requested deletion
        // sets skip instead, as the next test shows.
        EXPECT_FALSE(skip);
        EXPECT_EQ(std::vector<int>{c.question}, ui.asked_numbers());
        EXPECT_EQ(std::vector<std::string>{"Removing /f/out"}, ui.lines(5));
        EXPECT_FALSE(fs->has("/f/out"));
        // The content goes with its folder, covered by the same question and the one log line.
        EXPECT_FALSE(fs->has("/f/out/inside.txt"));
    }
}

TEST_F(Preparation, RequestedDeletionOfAProtectedFile)
{
    for (bool may_skip : {false, true})
    {
        fs->add_file("/f/ro.txt", "old", false);
        Tally tally;
        ui.asked.clear();
        ui.logged.clear();
        EXPECT_EQ(0, prepare({"/f/ro.txt"}, may_skip, expected_state(true, false), true, false,
                             &tally));
        // After a requested deletion there is nothing left to write, so skip is set although the
        // code is 0.
        EXPECT_TRUE(skip);
        // One question covers both steps, unlocking and removing, while the log and the tally list
        // them separately.
        EXPECT_EQ(std::vector<int>{may_skip ? 24 : 23}, ui.asked_numbers());
        EXPECT_EQ((std::vector<std::string>{"Unlocking /f/ro.txt", "Removing /f/ro.txt"}),
                  ui.lines(5));
        EXPECT_EQ(1u, tally.kinds[Tally::file_deletions].count);
        EXPECT_EQ(1u, tally.kinds[Tally::file_unlocks].count);
        EXPECT_FALSE(fs->has("/f/ro.txt"));
    }
}

TEST_F(Preparation, DisabledStepsSkipWithAWarning)
{
    struct SCase
    {
        bool writable;
        int disabled_kind;
        std::vector<std::string> warnings;
    };
    // In the first row the file is writable, so only the forbidden deletion stands in the way. In
    // the second it is protected, and the forbidden unlocking is met.
    const SCase cases[] = {
        {true, Tally::file_deletions, {"Deletion necessary to write to /f/a.txt but disabled. Skipping item"}},
        {false, Tally::file_unlocks, {"Unlocking necessary to write to /f/a.txt but disabled. Skipping item"}},
    };
    for (const SCase& c : cases)
    {
        fs->add_file("/f/a.txt", "old", c.writable);
        Tally tally;
        tally.kinds[c.disabled_kind].allowed = false;
        ui.asked.clear();
        ui.logged.clear();
        // Skipping is not allowed and confirmation is on, and still nothing is asked: a disabled
        // step sets skip and returns 0.
        EXPECT_EQ(0, prepare({"/f/a.txt", "/f/later.txt"}, false, expected_state(true, false),
                             true, false, &tally));
        EXPECT_TRUE(skip);
        EXPECT_TRUE(ui.asked.empty());
        EXPECT_EQ(c.warnings, ui.lines(2));
        EXPECT_TRUE(fs->has("/f/a.txt"));
    }
    // Both disabled: both warnings, unlocking first.
    Tally tally;
    tally.kinds[Tally::file_unlocks].allowed = false;
    tally.kinds[Tally::file_deletions].allowed = false;
    ui.logged.clear();
    // The protected file of the last round still exists, so both steps are needed and both are
    // forbidden.
    EXPECT_EQ(0, prepare({"/f/a.txt"}, false, expected_state(true, false), true, false, &tally));
    ASSERT_EQ(2u, ui.lines(2).size());
    // A position of 0 means the second warning begins with this word, which fixes the order of the
    // two.
    EXPECT_EQ(0u, ui.lines(2)[1].find("Deletion"));
}

TEST_F(Preparation, RefusalsAndBrokenMetadata)
{
    fs->add_file("/f/ro.txt", "old", false);
    ui.answers = {0};
    // The same no has two results: 1004 when skipping is not allowed, success with skip set when
    // it is.
    EXPECT_EQ(1004, prepare({"/f/ro.txt"}, false));
    ui.answers = {0};
    EXPECT_EQ(0, prepare({"/f/ro.txt"}, true));
    EXPECT_TRUE(skip);

    fs->drop_deleted_bit = true;
    // Metadata without the deletion flag is an error even though skipping is allowed here.
    EXPECT_EQ(1003, prepare({"/f/ro.txt"}, true));
    EXPECT_EQ("metadata of item memory:///f/ro.txt are wrong, 'has_deletion' flag not set",
              description());
    fs->drop_deleted_bit = false;

    fs->metadata_error = 1030;
    Tally tally;
    EXPECT_EQ(1030, prepare({"/f/ro.txt"}, false, expected_state(false, false), false, false, &tally));
    EXPECT_EQ("unreadable", description());
    EXPECT_EQ(0, prepare({"/f/ro.txt"}, true, expected_state(false, false), false, false, &tally));
    EXPECT_TRUE(skip);
    // Both calls share the tally. The unreadable item is counted whether the walk returned the
    // error or skipped the item.
    EXPECT_EQ(2u, tally.kinds[Tally::access_errors].count);
}

TEST_F(Preparation, SimulateDecidesLogsAndCountsButChangesNothing)
{
    fs->add_file("/f/ro.txt", "old", false);
    fs->add_folder("/f/dir");
    fs->add_file("/f/dir/x", "x");
    Tally tally;
    // Three targets cover the decisions in one walk: a protected file, a folder with content, and
    // a path whose parent folder is missing.
    EXPECT_EQ(0, prepare({"/f/ro.txt", "/f/dir", "/f/new/out.txt"}, true,
                         expected_state(true, false), true, true, &tally));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_TRUE(fs->has("/f/ro.txt"));
    EXPECT_FALSE(fs->nodes["/f/ro.txt"].writable);
    EXPECT_TRUE(fs->has("/f/dir/x"));
    EXPECT_FALSE(fs->has("/f/new"));
    EXPECT_EQ((std::vector<std::string>{"Unlocking /f/ro.txt", "Removing /f/ro.txt",
                                        "Removing /f/dir", "Creating folder /f/new"}),
              ui.lines(5));
    EXPECT_EQ(1u, tally.kinds[Tally::file_deletions].count);
    // The folder counts once. Its file x is not added to the file deletions, which stay at 1 for
    // ro.txt.
    EXPECT_EQ(1u, tally.kinds[Tally::folder_deletions].count);
}

// ---- A real file whose change of rights the kernel refuses ------------------------------

TEST_F(Preparation, UnprotectSubject)
{
    const char* path = std::getenv("VINDLE_UNPROTECT_SUBJECT");
    // Acts only in the child process started by the next test, which sets the variable. In an
    // ordinary run it is skipped.
    if (!path)
        GTEST_SKIP() << "run by RefusedChangeOfRightsOnDisk";
    IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                           &fnDestroyLocalFileSystemPlugin);
    ZPTargetList targets;
    STargetDescription target;
    target.url = IZPDCFileSystemPlugin::make_url(u8s(path));
    targets.AddTail(target);
    // Yes to unprotecting, yes to the first retry, no to the second.
    ui.answers = {1, 1, 0};
    const int code = ZPVDDocumentOutputs::prepare_targets_for_writing(
        targets, expected_state(false, false), false, skip, settings, &ui, false, false, nullptr);
    // The parent discards the child's standard output, so the code and the question numbers go to
    // a file beside the target.
    std::ofstream out(std::string(path) + ".asked");
    out << code;
    for (int number : ui.asked_numbers())
        out << " " << number;
    out << "\n";
}

TEST_F(Preparation, RefusedChangeOfRightsOnDisk)
{
    int status = -1;
    // A trial run first, since strace may be absent or not permitted to trace. In that case the
    // test is skipped, not failed.
    run_command("strace -o /dev/null true", &status);
    if (status != 0)
        GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    const std::string path = dir.path + "/protected.txt";
    write_file(path, "keep");
    ::chmod(path.c_str(), 0444);
    char self[PATH_MAX] = {};
    // readlink adds no terminating zero. The zeroed array and the one byte held back supply it.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // Both system calls return EPERM without being carried out, so the refusal comes from below
    // the file system code and also holds when the tests run as root.
    run_command("VINDLE_UNPROTECT_SUBJECT=" + shell_quoted(path) +
                    " strace -f -o /dev/null -e inject=chmod,fchmodat:error=EPERM " +
                    shell_quoted(self) + " --gtest_filter=Preparation.UnprotectSubject >/dev/null 2>&1",
                &status);
    EXPECT_EQ(0, status);
    // Asked to unprotect, then twice to retry; the item stays protected and the walk succeeds.
    EXPECT_EQ("0 11 15 15\n", read_file(path + ".asked"));
    EXPECT_EQ("444", run("stat -c %a " + shell_quoted(path)));
    EXPECT_EQ("keep", read_file(path));
}
