// Safe replacement of files: backup names, missing targets, commit and rollback with both
// strategies, names already taken, and the list's all-or-nothing ending; on the failing
// memory file system and on real files (checked with cmp and find).
#include "pallwick/common/src/vfs/IZPDCReplacement.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/common/src/vfs/local/IZPFileSystemDCFileSystemItem.h"
#include "tests/pallwick/common/src/vfs/ZPTestFailingFileSystem.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <regex>

using namespace vindle_test;

namespace
{
using Replacement = ZubSmartPtr<IZPDCReplacement>;

// Function-local static, built on first use, so the returned reference stays valid for every
// replacement that is given it. The same six characters are spelled out in backups_in and in the
// expected names below, so change them together.
const ZubDescStr& nqbak()
{
    static const ZubDescStr suffix(".nqbak", ZUB_STR_END, ZubEnc::utf8);
    return suffix;
}

// Writes `bytes` to `url` through its file system as a save does; the stream's outcome.
int write_through(const ZPUrlPtr& url, const std::string& bytes, NQUserInterface* ui)
{
    // Success and failure both come back as a plain code: a ZubError thrown by any step is caught
    // below and its code returned. The result is 0 only if both Write and Validate succeed.
    try
    {
        ZubSmartPtr<IZPDCFileStream> stream;
        url->get_file_system()->create_file(*url, kWrite | kCreateAlways | kAutoAbort, false, ui,
                                            stream, nullptr);
        const ZubError written = stream->Write(bytes.data(), bytes.size(), nullptr);
        // The stream is aborted instead of validated, and the result of Abort is dropped so that
        // the caller sees the code of the failed write.
        if (written.is_failure())
        {
            (void)stream->Abort();
            return written.code();
        }
        return stream->Validate().code();
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
}

// Paths of the backups present in the memory file system, in node order. The size test comes first
// so that the compare offset cannot underflow for short paths; a path that is nothing but the
// suffix is not counted.
std::vector<std::string> backups_in(const MemoryFileSystem& fs)
{
    std::vector<std::string> found;
    for (const auto& [path, node] : fs.nodes)
        if (path.size() > 6 && path.compare(path.size() - 6, 6, ".nqbak") == 0)
            found.push_back(path);
    return found;
}

class Replacements : public ::testing::Test
{
protected:
    // The random source is static and outlives the fixture, so a source set by one test would
    // otherwise fix the names drawn in the next.
    void TearDown() override { IZPDCReplacement::set_random_source(nullptr); }

    // The strategy is a plain int so that tests can loop over 0 and 1 or pass a value that is no
    // strategy at all, such as 7.
    Replacement make(const std::string& path, bool tolerate, int strategy)
    {
        return Replacement(new IZPDCReplacement(&ui, fs->url(path), tolerate, strategy, nqbak()));
    }

    NQNoUserInterface ui;
    ZubSmartPtr<FailingMemoryFileSystem> fs{new FailingMemoryFileSystem()};
};

// Repeats 5, 5, 6. With the name for 5 taken, one construction uses three draws: two collisions,
// then the free 6. The index is static, so the next construction starts again at 5 only if the
// previous one used exactly three.
std::uint32_t next_number()
{
    static std::uint32_t numbers[] = {5, 5, 6};
    static int index = 0;
    return numbers[index++ % 3];
}
std::uint32_t always_five()
{
    return 5;
}
} // namespace

TEST_F(Replacements, MissingTargetsAndBadArguments)
{
    fs->add_folder("/f");
    // A tolerated missing target is a success without a backup; commit and rollback then return 0
    // and must not create the file.
    const Replacement tolerated = make("/f/none.txt", true, IZPDCReplacement::copy_aside);
    EXPECT_EQ(0, tolerated->last_error.code());
    EXPECT_FALSE(tolerated->get_backup());
    EXPECT_EQ(0, tolerated->commit());
    EXPECT_EQ(0, tolerated->rollback());
    EXPECT_FALSE(fs->has("/f/none.txt"));
    EXPECT_TRUE(backups_in(*fs).empty());

    for (int strategy : {0, 1})
        EXPECT_EQ(1064, make("/f/none.txt", false, strategy)->last_error.code()) << strategy;

    // The target now exists and missing ones are tolerated, so the 1023 for the null interface
    // comes from that argument and not from the file.
    fs->add_file("/f/a.txt", "old");
    EXPECT_EQ(1023, IZPDCReplacement(nullptr, fs->url("/f/a.txt"), true, 1, nqbak())
                        .last_error.code());
    EXPECT_EQ(1023, IZPDCReplacement(&ui, ZPUrlPtr(), true, 1, nqbak()).last_error.code());
    EXPECT_TRUE(backups_in(*fs).empty());
}

TEST_F(Replacements, BackupNamesAreRandomSiblings)
{
    fs->add_folder("/f");
    fs->add_file("/f/report.txt", "old");
    // Both replacements are alive at once and copy the same file, which stays in place for the
    // second, so their names must differ.
    const Replacement first = make("/f/report.txt", true, IZPDCReplacement::copy_aside);
    const Replacement second = make("/f/report.txt", true, IZPDCReplacement::copy_aside);
    ASSERT_EQ(0, first->last_error.code());
    ASSERT_EQ(0, second->last_error.code());
    const std::regex name(R"(/f/report\.txt\.[0-9A-Z]{1,7}\.nqbak)");
    const std::string a = str8(first->get_backup()->get_path());
    const std::string b = str8(second->get_backup()->get_path());
    EXPECT_TRUE(std::regex_match(a, name)) << a;
    EXPECT_TRUE(std::regex_match(b, name)) << b;
    EXPECT_NE(a, b);
    EXPECT_EQ("old", fs->nodes[a].data);

    // The number is written in base 36 with capital letters and no padding. The largest 32-bit
    // value, 4294967295, gives 1Z141Z3, hence at most seven characters in the pattern above; zero
    // gives a single 0.
    IZPDCReplacement::set_random_source([] { return std::uint32_t(0xFFFFFFFF); });
    EXPECT_EQ("/f/report.txt.1Z141Z3.nqbak",
              str8(make("/f/report.txt", true, 1)->get_backup()->get_path()));
    IZPDCReplacement::set_random_source([] { return std::uint32_t(0); });
    EXPECT_EQ("/f/report.txt.0.nqbak", str8(make("/f/report.txt", true, 1)->get_backup()->get_path()));
}

TEST_F(Replacements, TakenNamesAreLeftAloneAndAnotherIsDrawn)
{
    fs->add_folder("/f");
    fs->add_file("/f/a.txt", "old");
    fs->add_file("/f/a.txt.5.nqbak", "left by a crash");
    IZPDCReplacement::set_random_source(&next_number);
    for (int strategy : {0, 1})
    {
        const Replacement r = make("/f/a.txt", true, strategy);
        ASSERT_EQ(0, r->last_error.code()) << strategy;
        EXPECT_EQ("/f/a.txt.6.nqbak", str8(r->get_backup()->get_path()));
        EXPECT_EQ("left by a crash", fs->nodes["/f/a.txt.5.nqbak"].data);
        EXPECT_EQ("old", fs->nodes["/f/a.txt.6.nqbak"].data);
        // Rolling back also removes the .6 backup, which frees that name for the second pass of
        // the loop.
        EXPECT_EQ(0, r->rollback());
        EXPECT_EQ("old", fs->nodes["/f/a.txt"].data);
        EXPECT_FALSE(fs->has("/f/a.txt.6.nqbak"));
    }

    // Every draw taken: 1049, nothing changed.
    IZPDCReplacement::set_random_source(&always_five);
    for (int strategy : {0, 1})
    {
        const Replacement r = make("/f/a.txt", true, strategy);
        EXPECT_EQ(1049, r->last_error.code());
        // Without a backup the target must be untouched, since nothing could bring it back.
        EXPECT_FALSE(r->get_backup());
        EXPECT_EQ("old", fs->nodes["/f/a.txt"].data);
        EXPECT_EQ("left by a crash", fs->nodes["/f/a.txt.5.nqbak"].data);
    }
}

TEST_F(Replacements, CopyStrategyRestoresWhenTheListDies)
{
    fs->add_folder("/f");
    fs->add_file("/f/a.txt", "old content");
    {
        ZPReplacementList list;
        list.add(make("/f/a.txt", true, IZPDCReplacement::copy_aside));
        // Set after the backup has been made, so it is the write of the new content that fails and
        // not the copy aside.
        fs->fail_after = 3;
        ASSERT_EQ(1039, write_through(fs->url("/f/a.txt"), "new content", &ui));
        // Puts known damaged bytes in the target, so the check after the scope does not depend on
        // what the failed write left there.
        fs->nodes["/f/a.txt"].data = "cut";
        // Must come before the list dies: its destructor copies the old bytes back, and that copy
        // would fail as well with the limit still set.
        fs->fail_after = -1;
    }
    EXPECT_EQ("old content", fs->nodes["/f/a.txt"].data);
    EXPECT_TRUE(backups_in(*fs).empty());

    // A copy-back that fails too keeps the backup: the old bytes are never lost.
    const Replacement r = make("/f/a.txt", true, IZPDCReplacement::copy_aside);
    fs->fail_after = 3;
    fs->nodes["/f/a.txt"].data = "cut";
    EXPECT_EQ(1039, r->rollback());
    // ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(1u, backups_in(*fs).size());
    EXPECT_EQ("old content", fs->nodes[backups_in(*fs)[0]].data);
}

TEST_F(Replacements, MoveStrategyRollsBackOverWhatTheWriteLeft)
{
    fs->add_folder("/f");
    fs->add_file("/f/a.txt", "old");
    fs->add_file("/f/b.txt", "other");
    ZPReplacementList list;
    list.add(make("/f/a.txt", true, IZPDCReplacement::move_aside));
    list.add(make("/f/b.txt", true, IZPDCReplacement::move_aside));
    // Moving aside leaves no file under the target name until the caller writes one.
    EXPECT_FALSE(fs->has("/f/a.txt"));
    EXPECT_EQ(2u, backups_in(*fs).size());
    // Only a.txt gets a partial new file, so the rollback has to replace an existing file for
    // a.txt and fill an empty place for b.txt.
    fs->add_file("/f/a.txt", "half");
    EXPECT_EQ(0, list.rollback_all());
    EXPECT_TRUE(list.is_empty());
    EXPECT_EQ("old", fs->nodes["/f/a.txt"].data);
    EXPECT_EQ("other", fs->nodes["/f/b.txt"].data);
    EXPECT_TRUE(backups_in(*fs).empty());
}

TEST_F(Replacements, RollingBackTwiceRestoresOnce)
{
    fs->add_folder("/f");
    fs->add_file("/f/a.txt", "old");
    const Replacement r = make("/f/a.txt", true, IZPDCReplacement::copy_aside);
    fs->nodes["/f/a.txt"].data = "new";
    EXPECT_EQ(0, r->rollback());
    EXPECT_EQ("old", fs->nodes["/f/a.txt"].data);
    // Once rolled back, the replacement is finished: a further rollback or commit returns 0 and
    // leaves later changes to the target alone.
    fs->nodes["/f/a.txt"].data = "newer";
    EXPECT_EQ(0, r->rollback());
    EXPECT_EQ(0, r->commit());
    EXPECT_EQ("newer", fs->nodes["/f/a.txt"].data);
}

TEST_F(Replacements, CommitAllDropsEveryBackup)
{
    fs->add_folder("/f");
    fs->add_file("/f/a.txt", "a");
    fs->add_file("/f/b.txt", "b");
    {
        ZPReplacementList list;
        list.add(make("/f/a.txt", true, IZPDCReplacement::copy_aside));
        list.add(make("/f/b.txt", true, IZPDCReplacement::copy_aside));
        // c.txt does not exist, so this entry adds no backup: three entries, two backups, and the
        // commit still returns 0.
        list.add(make("/f/c.txt", true, IZPDCReplacement::copy_aside));
        EXPECT_EQ(2u, backups_in(*fs).size());
        fs->nodes["/f/a.txt"].data = "A";
        EXPECT_EQ(0, list.commit_all());
        EXPECT_TRUE(list.is_empty());
    }
    // Checked after the list is gone: had its destructor still rolled back committed entries,
    // a.txt would hold "a" again.
    EXPECT_TRUE(backups_in(*fs).empty());
    EXPECT_EQ("A", fs->nodes["/f/a.txt"].data);
}

TEST_F(Replacements, UnknownStrategyMakesNoBackupAndRollbackThrows)
{
    fs->add_folder("/f");
    fs->add_file("/f/a.txt", "a");
    // The constructor reports no error for an unknown strategy. The target exists, so this differs
    // from the tolerated missing file: here rollback throws 1003 instead of returning 0.
    const Replacement r = make("/f/a.txt", true, 7);
    EXPECT_EQ(0, r->last_error.code());
    EXPECT_TRUE(backups_in(*fs).empty());
    try
    {
        (void)r->rollback();
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
    }
}

TEST_F(Replacements, ThePendingDescriptionSurvivesTheCleanUp)
{
    fs->add_folder("/f");
    fs->add_file("/f/a.txt", "a");
    {
        // Constructing a ZubError with a text sets the thread's pending description. The list dies
        // after that, and the rollback in its destructor must leave the text as it was.
        ZPReplacementList list;
        list.add(make("/f/a.txt", true, IZPDCReplacement::copy_aside));
        (void)ZubError(1039, "the caller's error");
    }
    EXPECT_EQ("the caller's error", str8(ZubError::get_thread_description().message));
}

// ---- Real files -------------------------------------------------------------------------

namespace
{
// Runs replacements against a real temporary folder. The target's name has a space, so paths given
// to shell commands need quoting, and "copy" holds the original bytes for cmp to compare with.
class LocalReplacements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        folder = dir.path;
        target = folder + "/my file.txt";
        write_file(target, "original bytes\n");
        write_file(folder + "/copy", "original bytes\n");
    }
    void TearDown() override
    {
        // The failure limit is static, so it is cleared here too in case a test ends before doing
        // so itself.
        IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
        IZPDCFileSystemPlugin::uninstall_all();
    }
    static ZPUrlPtr url(const std::string& path)
    {
        return IZPDCFileSystemPlugin::make_url(u8s(path));
    }
    // Lists whatever is in the folder besides the target and the reference copy; an empty result
    // means no backup or other stray file remains.
    std::string leftovers() const
    {
        return run("find " + shell_quoted(folder) + " -mindepth 1 -not -name copy -not -name " +
                   shell_quoted("my file.txt"));
    }

    NQNoUserInterface ui;
    TempDir dir;
    std::string folder, target;
};
} // namespace

TEST_F(LocalReplacements, AFailedWriteGetsTheOldBytesBack)
{
    for (int strategy : {0, 1})
    {
        {
            // Declared before r, so it is destroyed last and its destructor does the restoring.
            // Each pass needs the previous one to have put the target back.
            ZPReplacementList list;
            const Replacement r(new IZPDCReplacement(&ui, url(target), true, strategy, nqbak()));
            ASSERT_EQ(0, r->last_error.code());
            list.add(r);
            EXPECT_EQ("original bytes\n", read_file(str8(r->get_backup()->get_path())));
            // The text is 22 bytes long, so the write breaks off partway. The limit is lifted
            // before the scope ends, as restoring may have to write the 15 original bytes.
            IZPFileSystemDCFileStream::set_failure_after_bytes(4);
            EXPECT_GE(write_through(url(target), "replacement that fails", &ui), 1000);
            IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
        }
        // cmp prints nothing when the files are identical.
        EXPECT_EQ("", run("cmp " + shell_quoted(target) + " " + shell_quoted(folder + "/copy")))
            << strategy;
        EXPECT_EQ("", leftovers()) << strategy;
    }
}

TEST_F(LocalReplacements, CommitKeepsTheNewBytesAndNoBackup)
{
    ZPReplacementList list;
    list.add(Replacement(new IZPDCReplacement(&ui, url(target), true, 1, nqbak())));
    ASSERT_EQ(0, write_through(url(target), "new bytes\n", &ui));
    // Has to run before the list goes out of scope, which would otherwise bring back the original
    // bytes.
    EXPECT_EQ(0, list.commit_all());
    EXPECT_EQ("new bytes\n", read_file(target));
    EXPECT_EQ("", run("find " + shell_quoted(folder) + " -name '*.nqbak'"));
}
