// The local file system against the real disk: URL recognition and composition, temporary
// items, folder creation, moves and copies with their change reports, items and their
// records (checked with GNU stat), streams and the safe replacement of existing files
// (checked with cmp, stopped writers with prlimit), listings through the cache and the pool.
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"

#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/common/src/vfs/local/IZPFileSystemDCFileSystemItem.h"
#include "tests/pallwick/common/src/vfs/ZPFSCacheSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vindle_test;
using Record = IZPDCFileSystemItem::SFileMetaData;

namespace
{
// Kept as a function-local static so that record_log, a plain function passed by pointer, has
// somewhere to append. The list outlives a single test, which is why SetUp clears it and tests
// clear it again before a new check.
std::vector<std::string>& log_lines()
{
    static std::vector<std::string> lines;
    return lines;
}
void record_log(const ZubDescStr& message)
{
    log_lines().push_back(str8(message));
}

// Reads the message of the calling thread's last error. Calls such as append_path and copy_file
// return a bare number, so the text has to be fetched here straight after the failing call, before
// another error replaces it.
std::string description()
{
    return str8(ZubError::get_thread_description().message);
}
// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask 07777 keeps
// the set-id and sticky bits beside the nine permission bits; a missing path gives -1, which no
// mode can equal.
int mode_of(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}
// Polls up to 2000 times with 5 ms between, about ten seconds in all, and then asks once more. A
// task that hangs therefore yields false and fails the caller's assertion instead of blocking the
// run.
bool wait_finished(const ZubSmartPtr<ZubRunnable>& runnable)
{
    for (int i = 0; i < 2000 && !runnable->is_task_finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return runnable->is_task_finished();
}

// Gives each test a fresh folder as root, with HOME and the working directory moved inside it, so
// that "~" and relative texts resolve to predictable paths. These two are state of the whole
// process, as are the plugin registration and the hooks, so TearDown has to put them back.
class LocalFs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The working directory comes back from the system with links resolved. If the temporary
        // folder were reached through a link, expected paths such as root + "/cwd/a" would differ
        // from the real ones, so the root is resolved first. With a null buffer realpath allocates
        // the result, hence the free below.
        char* resolved = ::realpath(dir.path.c_str(), nullptr);
        root = resolved;
        std::free(resolved);
        std::filesystem::create_directories(root + "/home");
        std::filesystem::create_directories(root + "/cwd");
        const char* home = std::getenv("HOME");
        // Copied into a string now, because the pointer from getenv may stop being valid once
        // setenv replaces HOME.
        old_home = home ? home : "";
        ::setenv("HOME", (root + "/home").c_str(), 1);
        old_cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(root + "/cwd");
        // The helpers url() and make_temporary_url() go through the plugin class, so the local
        // plugin is registered before a test body runs.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        FileSystemDataCollector::set_log_hook(&record_log);
        log_lines().clear();
    }
    void TearDown() override
    {
        IZPDCFileSystemPlugin::uninstall_all();
        FileSystemDataCollector::set_log_hook(nullptr);
        // Set back here as well as in the test that uses it, so that a test leaving early cannot
        // make later streams fail.
        IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
        // Leaves the temporary folder while it still exists: the member dir is destroyed after
        // TearDown has finished.
        std::filesystem::current_path(old_cwd);
        ::setenv("HOME", old_home.c_str(), 1);
    }

    static ZPUrlPtr url(const std::string& path) { return IZPDCFileSystemPlugin::make_url(u8s(path)); }
    static FileSystemDataCollector& fs() { return fnGetLocalFileSystemCollector(); }
    // Subscribes a new queue to one folder. The queue receives what the file system object reports
    // about that folder; the tests change the disk directly through std::filesystem at many places
    // and expect no event for that alone.
    ZubSmartPtr<EventQueue> watch(const std::string& folder)
    {
        ZubSmartPtr<EventQueue> queue(new EventQueue());
        ZubSmartPtr<IZPDCFileSystem::KeepAlive> keep;
        fs().watch_item(url(folder), queue, IZPDCFileSystem::watch_folder, keep, nullptr);
        // Stored in the fixture so that the KeepAlive handle outlives this function; dropped here,
        // it would be released before the test makes its first change.
        keeps.push_back(keep);
        return queue;
    }
    // Turns events into short texts in the order of arrival, for example "-a", "+c" for a move.
    // The plus sign stands for whatever is not a deletion, so an overwritten file shows as "+b"
    // just like a new one.
    static std::vector<std::string> names_of(const std::vector<SeenEvent>& events)
    {
        std::vector<std::string> names;
        for (const SeenEvent& e : events)
            names.push_back((e.deleted ? "-" : "+") + e.name);
        return names;
    }

    // Declared first and so destroyed last, after the KeepAlive handles in keeps.
    TempDir dir;
    std::string root, old_home, old_cwd;
    std::vector<ZubSmartPtr<IZPDCFileSystem::KeepAlive>> keeps;
};
} // namespace

TEST_F(LocalFs, RecognisesLocalTexts)
{
    const std::string cwd = root + "/cwd";
    // The expected expansion of "~" comes from Python under the same HOME. It is asked for "~/a"
    // while the case text is "~/a/", so the case also checks that the closing slash is dropped.
    const std::string home = run("HOME=" + shell_quoted(root + "/home") +
                                 " python3 -c 'import os; print(os.path.expanduser(\"~/a\"))'");
    struct SCase
    {
        const char* text;
        std::string path;
    };
    // The pairs mark the edges of recognition. "files/a" begins like the scheme but has no colon,
    // so it is a relative path. "%20" stays as it is, a backslash is part of the name, and an
    // empty rest after "file:" means the working directory. One closing slash is removed, so
    // "//x//" becomes "//x/", while "/" keeps its own.
    const SCase cases[] = {
        {"file:///Users/a", "/Users/a"}, {"FILE:/Users/a", "/Users/a"},
        {"file:a", cwd + "/a"},          {"files/a", cwd + "/files/a"},
        {"~/a/", home},                  {"/", "/"},
        {"a/../b", cwd + "/b"},          {"file:///d/a%20b", "/d/a%20b"},
        {"file://", cwd},                {"file:", cwd},
        {"a\\", cwd + "/a\\"},          {"//x//", "//x/"},
    };
    for (const SCase& c : cases)
    {
        ZubError error;
        ZPUrlPtr out;
        // ASSERT rather than EXPECT, because the next line dereferences out, which is not set to
        // this case's URL if the text was refused.
        ASSERT_TRUE(fs().handles_url(u8s(c.text), IZPDCVFSUrl::SFlags(), error, &out, nullptr)) << c.text;
        EXPECT_EQ(c.path, str8(out->get_path())) << c.text;
        EXPECT_EQ(0, error.code());
    }
    ZubError error;
    ZPUrlPtr out;
    // An empty text is the one input here that is refused.
    EXPECT_FALSE(fs().handles_url(u8s(""), IZPDCVFSUrl::SFlags(), error, &out, nullptr));
    // Even a text with a foreign scheme is accepted, in line with default_url_handler() being true
    // below. The output pointer may be null when the caller wants just the answer.
    EXPECT_TRUE(fs().handles_url(u8s("http://x"), IZPDCVFSUrl::SFlags(), error, nullptr, nullptr));
    // Names are bytes: an invalid UTF-8 name round-trips.
    const std::string odd = "/d/\xff\xfe";
    ASSERT_TRUE(fs().handles_url(u8s(odd), IZPDCVFSUrl::SFlags(), error, &out, nullptr));
    EXPECT_EQ(odd, str8(out->get_path()));
    EXPECT_TRUE(fs().default_url_handler());
}

TEST_F(LocalFs, UrlTextsCompositionAndComparison)
{
    EXPECT_EQ("file:///", str8(url("/")->get_browser_path()));
    EXPECT_EQ("file:///Users/a", str8(url("/Users/a")->get_browser_path()));
    EXPECT_EQ("/Users/a", str8(url("/Users/a")->get_editable_path()));

    ZPUrlPtr out;
    // Going up from the root has no result, so the call returns 1042 and describes both the steps
    // and the starting path.
    EXPECT_EQ(1042, fs().append_path(*url("/"), u8s(".."), out));
    EXPECT_EQ("could not compose steps .. to path /, leading to wrong path.", description());
    // Composition agrees with GNU realpath on the texts alone.
    for (const char* steps : {"a/./b/..", "a//b", "./x/../y/", "a/b/../../c"})
    {
        // From "/x" the four steps give "/x/a", "/x/a/b", "/x/y" and "/x/c". In the realpath call
        // -m accepts components that do not exist and -s leaves links unresolved, so both sides
        // work on the text without needing files on disk.
        ASSERT_EQ(0, fs().append_path(*url("/x"), u8s(steps), out)) << steps;
        EXPECT_EQ(run("realpath -m -s " + shell_quoted(std::string("/x/") + steps)),
                  str8(out->get_path()))
            << steps;
    }
    // Only "/" separates: a listed name "..\x" stays in its folder.
    ASSERT_EQ(0, fs().append_path(*url("/d"), u8s("..\\x"), out));
    EXPECT_EQ("/d/..\\x", str8(out->get_path()));
    // Empty steps return the path unchanged. Here "a\.." is a single name, so its dots must not be
    // taken as a step up to "/d".
    ASSERT_EQ(0, fs().append_path(*url("/d/a\\.."), u8s(""), out));
    EXPECT_EQ("/d/a\\..", str8(out->get_path()));
    // Containment needs a slash at the boundary: "/a/b" does not contain "/a/bc", though the text
    // is a prefix. The second argument decides whether a path counts as containing itself, and the
    // root follows the same rule.
    EXPECT_TRUE(url("/a")->contains(*url("/a/b"), false));
    EXPECT_TRUE(url("/")->contains(*url("/a"), false));
    EXPECT_FALSE(url("/")->contains(*url("/"), false));
    EXPECT_FALSE(url("/a/b")->contains(*url("/a/bc"), false));
    EXPECT_FALSE(url("/a")->contains(*url("/a"), false));
    EXPECT_TRUE(url("/a")->contains(*url("/a"), true));
    EXPECT_FALSE(url("/A")->compare_values(*url("/a")));
    EXPECT_NE(url("/A")->hash(), url("/a")->hash());
    EXPECT_TRUE(url("/a")->compare_values(*url("file:///a")));

    // A URL of another class whose path would be valid here. It must be refused for its type, with
    // 1003, and not be accepted because of its path.
    vindle_test::MemoryUrl special;
    special.path = "/a";
    EXPECT_EQ(1003, fs().append_path(special, u8s("b"), out));
    EXPECT_EQ("URL not supported by this file system", description());

    // XML: flags and the path only; a loaded URL is never temporary.
    const ZPUrlPtr temporary(new IZPFileSystemDCUrl(u8s("/t/x y"), IZPDCVFSUrl::SFlags(
                                                                   IZPDCVFSUrl::auto_delete |
                                                                   IZPDCVFSUrl::no_mru)));
    XmlSerializer xml;
    ASSERT_EQ(0, temporary->save_to_xml(xml, u8s("u"), nullptr, 0));
    const std::string text = str8(xml.GetXML());
    // The path is written plainly, with its space and without the scheme, so that loading needs no
    // parsing of URL text.
    EXPECT_EQ(std::string::npos, text.find("file://")) << text;
    EXPECT_NE(std::string::npos, text.find("url=\"/t/x y\"")) << text;
    IZPFileSystemDCUrl back;
    ASSERT_EQ(0, back.load_from_xml(xml, u8s("u"), nullptr));
    EXPECT_EQ("/t/x y", str8(back.get_path()));
    // The URL was saved with auto_delete and no_mru, and just no_mru comes back. If auto_delete
    // survived, a URL loaded from settings could delete the user's item when released.
    EXPECT_EQ(std::uint32_t(IZPDCVFSUrl::no_mru), back.get_flags());
    // The file system is not part of the saved data, so a loaded URL has to find it again by
    // itself.
    EXPECT_TRUE(back.get_file_system());
}

TEST_F(LocalFs, TemporaryItemsLiveAsLongAsTheirHolders)
{
    // Two names are involved: the file reserved on disk, created with mode 0600, and the returned
    // path, which is the reserved name plus ".txt". Cutting the last four characters gives the
    // reserved name back.
    ZPUrlPtr text = IZPDCFileSystemPlugin::make_temporary_url_with_suffix(u8s(".txt"));
    const std::string path = str8(text->get_path());
    const std::string reserved = path.substr(0, path.size() - 4);
    EXPECT_EQ(".txt", path.substr(path.size() - 4));
    EXPECT_EQ(0600, mode_of(reserved));
    write_file(path, "x");
    // Releases the last holder. Both the suffixed file, which the test wrote itself, and the
    // reserved one have to go.
    text.empty();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(reserved));

    // A folder: its content goes with it; URLs inside keep it; a link loses only itself.
    ZPUrlPtr folder = IZPDCFileSystemPlugin::make_temporary_item_url(true, ZubDescStr());
    const std::string folder_path = str8(folder->get_path());
    // Without a requested suffix a folder still gets the ending ".dir". Its mode 0700 keeps other
    // users out of the content.
    EXPECT_EQ(".dir", folder_path.substr(folder_path.size() - 4));
    EXPECT_EQ(0700, mode_of(folder_path));
    // A tree outside the temporary folder, reachable through a link inside it. If the deletion
    // followed the link, "keep" would be lost, which the last check of this block would show.
    std::filesystem::create_directories(root + "/outside/deep");
    write_file(root + "/outside/deep/keep", "k");
    std::filesystem::create_directory_symlink(root + "/outside", folder_path + "/link");
    ZPUrlPtr inside;
    // Composing a path needs no file on disk: "sub" is created further down. The result is not
    // temporary itself but holds on to the folder it was composed from.
    ASSERT_EQ(0, fs().append_path(*folder, u8s("sub/f"), inside));
    EXPECT_FALSE(inside->is_temporary());
    EXPECT_TRUE(inside->is_inside_temporary_object());
    // Replaces the original with its copy, so from here the copy alone carries the hold on the
    // folder.
    inside = inside->clone();
    EXPECT_TRUE(inside->is_inside_temporary_object()) << "a copy keeps the folder too";
    std::filesystem::create_directories(folder_path + "/sub");
    write_file(folder_path + "/sub/f", "f");
    // The folder's own URL is gone, but the one composed from it still counts as a holder, so
    // nothing may be deleted yet. The folder goes with the next release.
    folder.empty();
    EXPECT_TRUE(std::filesystem::exists(folder_path + "/sub/f"));
    inside.empty();
    EXPECT_FALSE(std::filesystem::exists(folder_path));
    EXPECT_EQ("k", read_file(root + "/outside/deep/keep"));

    // A clone keeps the item until both copies are gone.
    ZPUrlPtr first = IZPDCFileSystemPlugin::make_temporary_url();
    const std::string first_path = str8(first->get_path());
    ZPUrlPtr second = first->clone();
    // The copy does not call itself temporary, yet it shares the item: the file outlives first and
    // disappears with second.
    EXPECT_FALSE(second->is_temporary());
    first.empty();
    EXPECT_TRUE(std::filesystem::exists(first_path));
    second.empty();
    EXPECT_FALSE(std::filesystem::exists(first_path));
}

TEST_F(LocalFs, CreateFolderOpenModes)
{
    const std::string folder = root + "/f";
    struct SCase
    {
        // Passed to create_folder unchanged; each row runs against a folder that already exists
        // and holds a file.
        int mode;
        int thrown; // 0: succeeds
        bool emptied;
    };
    // An existing folder is a failure (1049) for kCreateNew, but also for 0 and 80. kOpenAlways
    // takes it as it is, kCreateAlways empties it, and kRead is rejected as a parameter with 1023
    // before the folder matters.
    const SCase cases[] = {
        {kCreateNew, 1049, false}, {0, 1049, false},         {kOpenAlways, 0, false},
        {80, 1049, false},         {kCreateAlways, 0, true}, {kRead, 1023, false},
    };
    for (const SCase& c : cases)
    {
        // Built anew for each row, because the kCreateAlways row removes the content that the
        // following row needs.
        std::filesystem::create_directories(folder);
        write_file(folder + "/x", "x");
        // create_folder reports failure by throwing a ZubError, unlike move and copy_file, which
        // return a code. Zero stands for no exception.
        int thrown = 0;
        try
        {
            const auto item = fs().create_folder(*url(folder), c.mode, false, nullptr);
            EXPECT_EQ(1, item->is_object_folder());
        }
        catch (const ZubError& error)
        {
            thrown = error.code();
            if (thrown == 1023)
            {
                EXPECT_EQ("FileSystemDataCollector::create_folder invalid open_mode parameter",
                          description());
            }
        }
        EXPECT_EQ(c.thrown, thrown) << c.mode;
        // The file has to survive whether the call succeeded or was refused; a refusal that had
        // already touched the content would show here.
        EXPECT_EQ(!c.emptied, std::filesystem::exists(folder + "/x")) << c.mode;
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
    // A new folder with its parents is reported to a watcher of its parent.
    const auto queue = watch(root);
    fs().create_folder(*url(root + "/n/m"), kCreateNew, true, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(root + "/n/m"));
    // The new folder "m" belongs to "n", which nobody watches. The parent "n", made on the way,
    // gives the watcher of root no event either.
    EXPECT_EQ(std::vector<std::string>{}, names_of(take_events(*queue)));
    fs().create_folder(*url(root + "/o"), kCreateNew, false, nullptr);
    EXPECT_EQ(std::vector<std::string>{"+o"}, names_of(take_events(*queue)));
}

// Checks return codes and events side by side. take_events is called after each step that may
// report, so that a list holds the events of that step and not of earlier ones.
TEST_F(LocalFs, MovesCopiesAndWrongUrls)
{
    write_file(root + "/a", "A");
    write_file(root + "/b", "B");
    const auto queue = watch(root);
    ZubSmartPtr<ZubRunnable> runnable;
    // Moving an item onto itself succeeds without doing anything, so no watcher may hear of it.
    EXPECT_EQ(0, fs().move(*url(root + "/a"), *url(root + "/a"), false, nullptr, runnable));
    EXPECT_TRUE(take_events(*queue).empty());
    // With the overwrite argument false an existing destination stops the move with 1049. The
    // source stays, which the next move relies on.
    EXPECT_EQ(1049, fs().move(*url(root + "/a"), *url(root + "/b"), false, nullptr, runnable));
    EXPECT_EQ(0, fs().move(*url(root + "/a"), *url(root + "/c"), false, nullptr, runnable));
    // A move is reported as a deletion followed by a new name, in that order.
    EXPECT_EQ((std::vector<std::string>{"-a", "+c"}), names_of(take_events(*queue)));

    vindle_test::MemoryUrl special;
    special.path = "/x";
    // A foreign source gives the code 1091, whereas a foreign destination two lines below throws.
    // A caller has to be ready for both.
    EXPECT_EQ(1091, fs().copy_file(special, *url(root + "/b"), nullptr, runnable));
    EXPECT_EQ("copy_file: source not valid or heterogeneous", description());
    EXPECT_THROW(fs().copy_file(*url(root + "/b"), special, nullptr, runnable), ZubError);
    // Unlike move, copy_file takes no overwrite flag and replaces the existing "b". The watcher
    // gets a single event, for the destination; the source is unchanged.
    EXPECT_EQ(0, fs().copy_file(*url(root + "/c"), *url(root + "/b"), nullptr, runnable));
    EXPECT_EQ("A", read_file(root + "/b"));
    EXPECT_EQ((std::vector<std::string>{"+b"}), names_of(take_events(*queue)));

    // Both transfers are refused although the paths are local and the source exists.
    EXPECT_EQ(1091, fs().get(*url(root + "/b"), u8s(root + "/z"), nullptr, runnable));
    EXPECT_EQ(1091, fs().put(u8s(root + "/b"), *url(root + "/z"), nullptr, runnable));
    // A missing item is an ordinary outcome and gives a null pointer; a URL of the wrong class is
    // a caller's mistake and throws 1003.
    EXPECT_FALSE(fs().bind_url(*url(root + "/missing")));
    try
    {
        fs().bind_url(special);
        ADD_FAILURE();
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
        EXPECT_EQ("FileSystemDataCollector::bind_url called with wrong URL", description());
    }
    ZubSmartPtr<IZPDCFileSystem::KeepAlive> keep;
    try
    {
        fs().watch_item(ZPUrlPtr(new vindle_test::MemoryUrl()), ZubSmartPtr<EventQueue>(new EventQueue()),
                        IZPDCFileSystem::watch_folder, keep, nullptr);
        ADD_FAILURE();
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
        EXPECT_EQ("FileSystemDataCollector::watch_item called with wrong URL", description());
    }
    std::uint32_t rights = 0;
    EXPECT_EQ(0, fs().get_changeable_access_rights(*url("/"), rights));
    // These are the twelve mode bits 07777 shifted left by 18, the place where records keep them:
    // 0xFFF << 18 is 0x3FFC0000.
    EXPECT_EQ(0x3FFC0000u, rights);
    EXPECT_EQ(0x2A83u, fs().get_capabilities());
}

// Compares what an item says about itself with GNU stat, then follows one whose file disappears
// while the item is still held.
TEST_F(LocalFs, ItemRecordsAgreeWithStat)
{
    write_file(root + "/file", "12345");
    ::chmod((root + "/file").c_str(), 0644);
    write_file(root + "/.x", "");
    std::filesystem::create_directory(root + "/dir");
    std::filesystem::create_directory_symlink(root + "/dir", root + "/live");
    std::filesystem::create_symlink(root + "/none", root + "/dangling");
    struct SCase
    {
        const char* name;
        // A row names the bits that must be set and says nothing about others, since the
        // comparison masks the record with them.
        std::uint32_t bits; // expected among the rights
        bool folder;
    };
    // For "file" the value is the mode: 0644 is 0x1A4, and shifted left by 18 it gives 0x6900000.
    // The live link shows 0x40000000 beside the 0x10 of a folder, so a link to a folder counts as
    // both.
    const SCase cases[] = {
        {"file", 0x6900000, false},  {".x", 0x2, false},
        {"dir", 0x10, true},         {"live", 0x40000010, true},
    };
    for (const SCase& c : cases)
    {
        const std::string path = root + "/" + c.name;
        const auto item = fs().bind_url(*url(path));
        ASSERT_TRUE(item) << c.name;
        const Record record = item->get_metadata(0x198E, false, nullptr);
        EXPECT_EQ(c.bits, record.access_rights & c.bits) << c.name;
        EXPECT_EQ(c.folder, record.is_folder) << c.name;
        // GNU stat (following links): mode, size, modification date in days.
        const std::string out = run("stat -L -c '%a %s %Y' " + shell_quoted(path));
        unsigned mode = 0;
        double size = 0, seconds = 0;
        // The mode is read as octal, as stat prints %a. Size and time go into doubles because the
        // record is compared as such.
        std::sscanf(out.c_str(), "%o %lf %lf", &mode, &size, &seconds);
        EXPECT_EQ(mode, (record.access_rights >> 18) & 07777) << c.name;
        EXPECT_EQ(size, record.size) << c.name;
        // The record counts days from 30 December 1899, and 25569 days lie between that date and
        // the Unix epoch. The tolerance is one second, as stat's %Y drops the fraction.
        EXPECT_NEAR(seconds / 86400 + 25569, record.modification_date.to_double(), 1.0 / 86400)
            << c.name;
    }
    // A dangling link is a link too; it binds as a file.
    const auto dangling = fs().bind_url(*url(root + "/dangling"));
    ASSERT_TRUE(dangling);
    // The link's target does not exist, so a status call that follows links would fail. The link
    // bit must come from the link itself.
    EXPECT_NE(0u, dangling->get_metadata(0x4, false, nullptr).access_rights & 0x40000000u);

    // Vanished: 0x101, deleted, its name; stored and reported.
    const auto queue = watch(root);
    // The name contains a backslash, which is not a separator, so the record must give it whole
    // and not just "slash".
    write_file(root + "/back\\slash", "");
    EXPECT_EQ("back\\slash",
              str8(fs().bind_url(*url(root + "/back\\slash"))->get_metadata(0x1, false, nullptr).path));
    std::filesystem::remove(root + "/back\\slash");
    // Bound while the file still exists, so the item already knows the size 5.
    const auto file = fs().bind_url(*url(root + "/file"));
    std::filesystem::remove(root + "/file");
    // Has to run before the forced re-read below. Asking for the size does not look at the disk
    // again, so the item still answers 5 for a removed file; after the re-read it answers -1.
    EXPECT_EQ(5.0, file->get_file_interface()->size()) << "the known size stays";
    // The second argument true makes the item read the disk again, and this is how it finds the
    // loss. The finding is stored in the item and sent to the watchers as "-file".
    const Record gone = file->get_metadata(0x80, true, nullptr);
    EXPECT_EQ(0x101u, gone.flags);
    EXPECT_TRUE(gone.deleted);
    EXPECT_EQ("file", str8(gone.path));
    EXPECT_EQ(-1.0, file->get_file_interface()->size());
    // Creating and removing "back\slash" on disk left no event, because no item read it again
    // after it was gone.
    EXPECT_EQ(std::vector<std::string>{"-file"}, names_of(take_events(*queue)));

    // Two re-reads with nothing changed report at most once.
    const auto dir = fs().bind_url(*url(root + "/dir"));
    dir->get_metadata(0x198E, true, nullptr);
    dir->get_metadata(0x198E, true, nullptr);
    // The first re-read may find something new to report compared with what was known; the second
    // cannot, so two events would mean that unchanged data is reported.
    EXPECT_LE(take_events(*queue).size(), 1u);
}

TEST_F(LocalFs, ItemChangesAndRemoval)
{
    write_file(root + "/f", "abc");
    std::filesystem::create_directories(root + "/full/sub");
    const auto queue = watch(root);
    ZPUrlPtr file_url = url(root + "/f");
    // Built directly and not through bind_url, so the item has read nothing from disk yet. The
    // checks on the path and on the dates depend on this.
    ZubSmartPtr<IZPDCFileSystemItem> item(new IZPFileSystemDCFile(file_url, nullptr));
    // The path alone reads nothing.
    std::filesystem::remove(root + "/f");
    // The file is gone, yet the item does not say so: asking for the path alone must answer from
    // the URL. The file is then written again for the steps that follow.
    EXPECT_FALSE(item->get_metadata(0x1, false, nullptr).deleted);
    write_file(root + "/f", "abc");

    // Dates never read stay unknown.
    const ZubDate date(45000.5);
    // Null pointers mean that the other dates are not to be changed.
    EXPECT_EQ(0, item->set_dates(nullptr, nullptr, &date, nullptr));
    EXPECT_EQ("2023-03-15 12:00:00", run("date -u -r " + shell_quoted(root + "/f") + " '+%F %T'"));
    // Setting one date must not make the record claim another that was neither read nor given.
    EXPECT_FALSE(item->get_metadata(0x1, false, nullptr).has(0x2));
    // Drops whatever the change of date reported, so that the next look at the queue covers just
    // the steps after it.
    take_events(*queue);

    // The first value says which bits may change, here the whole mode field, and the second gives
    // them, shifted to the same place as in the records.
    EXPECT_EQ(0, item->change_access_rights(0x3FFC0000, 0640u << 18, nullptr));
    EXPECT_EQ(0640, mode_of(root + "/f"));

    // A non-recursive removal of a full folder fails and reports nothing.
    const auto full = fs().bind_url(*url(root + "/full"));
    SNQUserSettings answers;
    EXPECT_GE(full->remove(false, answers, -1, nullptr), 1000);
    // The queue was last emptied before the change of rights, so this also shows that the change
    // of rights put nothing into it.
    EXPECT_TRUE(take_events(*queue).empty());
    EXPECT_EQ(0, item->remove(false, answers, -1, nullptr));
    EXPECT_EQ(std::vector<std::string>{"-f"}, names_of(take_events(*queue)));
}

TEST_F(LocalFs, StreamsReportWrittenFilesOnly)
{
    write_file(root + "/r", "read me");
    const auto queue = watch(root);
    const auto item = fs().bind_url(*url(root + "/r"));
    {
        // Opened for reading, so closing it must leave the watchers alone.
        auto stream = item->get_file_interface()->open(kRead | kOpenExisting, nullptr, nullptr);
        char buffer[16] = {};
        std::uint64_t read = 0;
        EXPECT_EQ(0, stream->Read(buffer, sizeof buffer, &read).code());
        EXPECT_EQ("read me", std::string(buffer, read));
        stream->Close();
    }
    EXPECT_TRUE(take_events(*queue).empty());
    {
        auto stream = item->get_file_interface()->open(kReadWrite | kOpenExisting, nullptr, nullptr);
        // Nothing is written, but the file was open for writing and that is enough: closing
        // reports it as "+r".
        stream->Close();
    }
    EXPECT_EQ(std::vector<std::string>{"+r"}, names_of(take_events(*queue)));
    vindle_test::MemoryUrl special;
    try
    {
        // The last argument is a URL whose attributes serve as a template. One of another class
        // cannot provide them, and open throws 1023.
        item->get_file_interface()->open(kRead, nullptr, &special);
        ADD_FAILURE();
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1023, error.code());
        EXPECT_EQ("in IZPFileSystemDCFile::open, bad attr template name", description());
    }

    // create_file reports the new file to the watchers.
    ZubSmartPtr<IZPDCFileStream> stream;
    fs().create_file(*url(root + "/new"), kWrite | kCreateNew, false, nullptr, stream, nullptr);
    ASSERT_TRUE(stream);
    stream->Write("n", 1, nullptr);
    EXPECT_EQ(0, stream->Validate().code());
    EXPECT_EQ("n", read_file(root + "/new"));
    const auto names = names_of(take_events(*queue));
    ASSERT_FALSE(names.empty());
    // Looks at the first event alone; writing and validating may add further ones for the same
    // file.
    EXPECT_EQ("+new", names.front());
}

TEST_F(LocalFs, ReplacementKeepsTheOldFileUntilValidated)
{
    const std::string target = root + "/big";
    // One mebibyte with a different letter at the start of neighbouring 4096-byte blocks. Uniform
    // content would hide blocks that were lost, swapped or left from another version.
    std::string old_bytes(1 << 20, 'o');
    for (std::size_t i = 0; i < old_bytes.size(); i += 4096)
        old_bytes[i] = char('a' + i % 26);
    write_file(target, old_bytes);
    write_file(root + "/copy-of-old", old_bytes);
    ::chmod(target.c_str(), 0640);
    std::filesystem::create_symlink(target, root + "/link");
    // Lists names beginning with a dot too, so a leftover sibling of the replaced file would show.
    // Sorting is needed because a directory iterator promises no order.
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(root))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = files();
    // With kAutoAbort a stream closed without Validate gives up its data. The first three blocks
    // below share this mode and differ in how they end: Abort, Close alone, and Validate.
    const int mode = kWrite | kCreateAlways | kAutoAbort;
    {
        ZubSmartPtr<IZPDCFileStream> stream;
        fs().create_file(*url(target), mode, false, nullptr, stream, nullptr);
        const std::string half(old_bytes.size() / 2, 'n');
        // Half of the new content is written before the abort, so the old file would be damaged by
        // now if the stream wrote into it.
        ASSERT_EQ(0, stream->Write(half.data(), half.size(), nullptr).code());
        stream->Abort();
    }
    // cmp prints nothing when the files are identical, so empty output means that each byte is in
    // place.
    EXPECT_EQ("", run("cmp " + shell_quoted(target) + " " + shell_quoted(root + "/copy-of-old")));
    EXPECT_EQ(before, files()) << "no sibling remains";
    {
        // Closing under kAutoAbort without Validate discards too.
        ZubSmartPtr<IZPDCFileStream> stream;
        // Opened through the link, so the replacement concerns the link's target. The check below
        // reads the target directly.
        fs().create_file(*url(root + "/link"), mode, false, nullptr, stream, nullptr);
        stream->Write("x", 1, nullptr);
        stream->Close();
    }
    EXPECT_EQ(old_bytes, read_file(target));
    EXPECT_EQ(before, files());
    {
        ZubSmartPtr<IZPDCFileStream> stream;
        fs().create_file(*url(root + "/link"), mode, false, nullptr, stream, nullptr);
        ASSERT_EQ(0, stream->Write("new", 3, nullptr).code());
        // The length is that of the new content, three bytes, and not of the old file that still
        // stands under the name.
        EXPECT_EQ(3u, stream->Length());
        EXPECT_EQ(0, stream->Validate().code());
    }
    EXPECT_EQ("new", read_file(target));
    // The new content arrives in another file, so the old mode 0640 has to be carried over. The
    // link must stay a link as well; replacing the link itself would leave the target with its old
    // bytes.
    EXPECT_EQ(0640, mode_of(target));
    EXPECT_TRUE(std::filesystem::is_symlink(root + "/link"));
    EXPECT_EQ(before, files());

    // A new name is written directly; Close under kAutoAbort without Validate removes it.
    {
        ZubSmartPtr<IZPDCFileStream> stream;
        fs().create_file(*url(root + "/fresh"), mode, false, nullptr, stream, nullptr);
        // With no old content to protect, the file appears under its own name at once.
        EXPECT_TRUE(std::filesystem::exists(root + "/fresh"));
        stream->Close();
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/fresh"));

    // A stream copy onto an existing file whose destination fails mid-way keeps it.
    write_file(root + "/source", std::string(300000, 's'));
    IZPFileSystemDCFileStream::set_failure_after_bytes(100000);
    // The source has 300000 bytes and the stream is told to fail after 100000, so the copy breaks
    // off with data already written. The destination must still hold its old bytes.
    EXPECT_GE(IZPDCFileSystem::copy_file(*url(root + "/source"), *url(root + "/copy-of-old"),
                                         IZPDCFileSystem::open_existing, false, nullptr, 0),
              1000);
    IZPFileSystemDCFileStream::set_failure_after_bytes(-1);
    EXPECT_EQ(old_bytes, read_file(root + "/copy-of-old"));
}

// The writer that the next test stops with a file-size limit: it replaces the file named by
// VINDLE_LOCAL_WRITER through a local stream, or copies onto it.
TEST_F(LocalFs, WriterSubject)
{
    // Set by the parent test for its child process. In an ordinary run the variable is missing and
    // this test skips itself. The target is an absolute path in the parent's folder, since the
    // child has a fixture folder of its own.
    const char* target = std::getenv("VINDLE_LOCAL_WRITER");
    if (!target)
        GTEST_SKIP() << "run by StoppedWritersLeaveTheTarget";
    if (std::getenv("VINDLE_LOCAL_COPY"))
    {
        ZubSmartPtr<ZubRunnable> runnable;
        fs().copy_file(*url(std::getenv("VINDLE_LOCAL_COPY")), *url(target), nullptr, runnable);
        return;
    }
    ZubSmartPtr<IZPDCFileStream> stream;
    fs().create_file(*url(target), kWrite | kCreateAlways, false, nullptr, stream, nullptr);
    const std::string block(65536, 'w');
    // Pauses 50 ms after each block, which stretches the 64 writes to more than three seconds and
    // leaves the parent time to kill the process midway.
    const bool slow = std::getenv("VINDLE_LOCAL_SLOW") != nullptr;
    for (int i = 0; i < 64; ++i)
    {
        // Leaves without Validate, so a write that failed cannot put incomplete content in the
        // target's place.
        if (stream->Write(block.data(), block.size(), nullptr).is_failure())
            return;
        if (slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The step that puts the new file in place. The parent's checks on stopped writers rest on it
    // not being reached.
    stream->Validate();
}

// Runs this same program again as a child, once per way of dying: a size limit while writing, the
// same limit while copying, and a kill. The target is compared after each, and a last run without
// hindrance shows that the writer does work.
TEST_F(LocalFs, StoppedWritersLeaveTheTarget)
{
    const std::string target = root + "/t";
    // Three mebibytes, while the writer and the copy source both have four. All are above the
    // limit of 1000000 bytes, so neither way can finish.
    const std::string original(3 << 20, 'o');
    write_file(target, original);
    write_file(root + "/src", std::string(4 << 20, 's'));
    // readlink adds no closing zero; the zeroed array and the size reduced by one provide it.
    char self[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // A limit of 1000000 bytes allows 15 blocks of 65536 (983040 bytes) and breaks the sixteenth.
    // The text starts with a variable assignment, so the copy run below can simply put one more in
    // front.
    const std::string writer = "VINDLE_LOCAL_WRITER=" + shell_quoted(target) +
                               " prlimit --fsize=1000000 " + shell_quoted(self) +
                               " --gtest_filter=LocalFs.WriterSubject >/dev/null 2>&1";
    // Filled in by run_command but not checked, since how the child ends depends on how it was
    // stopped. What counts is the state of the target.
    int status = 0;
    run_command(writer, &status);
    EXPECT_EQ(original, read_file(target));
    run_command("VINDLE_LOCAL_COPY=" + shell_quoted(root + "/src") + " " + writer, &status);
    EXPECT_EQ(original, read_file(target));
    // Killed in mid-write (once its sibling exists): the target stays, the sibling is left.
    run_command("VINDLE_LOCAL_SLOW=1 VINDLE_LOCAL_WRITER=" + shell_quoted(target) + " " +
                    shell_quoted(self) +
                    " --gtest_filter=LocalFs.WriterSubject >/dev/null 2>&1 & pid=$!; "
                    "for i in $(seq 500); do ls -A " + shell_quoted(root) +
                    " | grep -q '^\\.t\\.' && break; sleep 0.02; done; sleep 0.2; "
                    "kill -9 $pid; wait $pid",
                &status);
    // The script waits up to about ten seconds for a name starting with ".t." and kills 0.2
    // seconds after seeing it. The slow writer needs more than three seconds, so it is then still
    // in the middle of its blocks.
    EXPECT_EQ(original, read_file(target));
    // Proves that the kill hit a writer at work. Without it an untouched target could also mean a
    // child that had not started writing.
    bool sibling_left = false;
    for (const auto& e : std::filesystem::directory_iterator(root))
        sibling_left = sibling_left || e.path().filename().string().rfind(".t.", 0) == 0;
    EXPECT_TRUE(sibling_left) << "the writer was killed after it began";
    // Without the limit the writer replaces it.
    run_command("VINDLE_LOCAL_WRITER=" + shell_quoted(target) + " " + shell_quoted(self) +
                    " --gtest_filter=LocalFs.WriterSubject >/dev/null 2>&1",
                &status);
    // The writer's 64 blocks of 65536 bytes. The sibling left by the killed writer does not hinder
    // a new replacement.
    EXPECT_EQ(std::string(64 * 65536, 'w'), read_file(target));
}

TEST_F(LocalFs, ListingsThroughTheCacheAndThePool)
{
    std::filesystem::create_directories(root + "/l/sub");
    write_file(root + "/l/.hidden", "h");
    write_file(root + "/l/a", "a");
    const auto folder = fs().bind_url(*url(root + "/l"));
    IZPDCFolder* facet = folder->get_folder_interface();
    ASSERT_TRUE(facet);
    // Kept, because the tests below ask with the same date to hit the cache and with a later one
    // to pass it by.
    const ZubDate first = ZubDate::now();
    ZubSmartPtr<ZubRunnable> runnable;
    auto contents = facet->get_contents(first, nullptr, runnable, false);
    ASSERT_TRUE(runnable) << "the main thread's listing runs on the pool";
    // The contents object is returned at once and filled by the pool, so it may be read after the
    // runnable has finished.
    ASSERT_TRUE(wait_finished(runnable));
    EXPECT_EQ(0, runnable->get_completion_state().code());
    std::vector<std::string> names;
    for (long i = 0; i < contents->count(); ++i)
        names.push_back(str8(contents->item(i).path));
    // LC_ALL=C makes sort compare bytes, the order expected of the listing: ".hidden", "a", "sub".
    // The option -A includes hidden names but leaves out "." and "..".
    EXPECT_EQ(run("cd " + shell_quoted(root + "/l") + " && ls -A | LC_ALL=C sort"),
              names.empty() ? "" : [&] {
                  std::string joined;
                  for (const auto& n : names)
                      joined += (joined.empty() ? "" : "\n") + n;
                  return joined;
              }());
    EXPECT_EQ(std::vector<std::string>{"getting list of local files for " + root + "/l"},
              log_lines());

    // The same date again: from the cache, no runnable, no log line.
    log_lines().clear();
    // The runnable still holds the first listing's task here. An answer from the cache has to
    // clear it, which the next check relies on.
    contents = facet->get_contents(first, nullptr, runnable, false);
    EXPECT_FALSE(runnable);
    EXPECT_EQ(3, contents->count());
    EXPECT_TRUE(log_lines().empty());

    // A later date lists again and watchers see the difference.
    const auto queue = watch(root + "/l");
    std::filesystem::remove(root + "/l/a");
    // One added to a date is one day, so the stored listing counts as too old and the folder is
    // read again. The difference to the old listing is sent out as "-a", without events for the
    // two unchanged entries.
    contents = facet->get_contents(ZubDate(first.to_double() + 1), nullptr, runnable, false);
    ASSERT_TRUE(runnable && wait_finished(runnable));
    EXPECT_EQ(std::vector<std::string>{"-a"}, names_of(take_events(*queue)));

    // The roots.
    ZubSmartPtr<IZPDCFileSystemItem> roots(new IZPFileSystemDCFolder(
        ZPUrlPtr(new IZPFileSystemDCUrl(ZubDescStr())), nullptr));
    contents = roots->get_folder_interface()->get_contents(ZubDate(), nullptr, runnable, false);
    ASSERT_TRUE(runnable && wait_finished(runnable));
    ASSERT_EQ(1, contents->count());
    EXPECT_EQ("/", str8(contents->item(0).path));
    EXPECT_EQ(0x18Du, contents->item(0).flags);

    // After disable_any_threading the listing runs before get_contents returns; a missing
    // folder completes with the scan's failure.
    fs().disable_any_threading();
    ZubSmartPtr<IZPDCFileSystemItem> missing(
        new IZPFileSystemDCFolder(url(root + "/gone"), nullptr));
    contents = missing->get_folder_interface()->get_contents(ZubDate(), nullptr, runnable, false);
    // The runnable is handed out even though the work is already done, because it carries the
    // result: get_contents itself just returns an empty list, and 1064 is found in the completion
    // state.
    ASSERT_TRUE(runnable);
    EXPECT_TRUE(runnable->is_task_finished());
    EXPECT_EQ(1064, runnable->get_completion_state().code());
    EXPECT_EQ(0, contents->count());

    // A refresh of a folder nobody listed or watched changes nothing.
    std::filesystem::create_directories(root + "/other");
    const auto other = fs().bind_url(*url(root + "/other"));
    // Nobody has listed or watched "other", so there is nothing to bring up to date. The lookup
    // below checks that the refresh did not create a cache entry either.
    other->get_folder_interface()->refresh_contents(ZubDate(), nullptr, runnable, false);
    EXPECT_FALSE(fs().cache().get_folder(url(root + "/other"), true, true).folder);
}

TEST_F(LocalFs, ListingOffTheMainThreadRunsInline)
{
    std::filesystem::create_directories(root + "/in");
    write_file(root + "/in/w", "w");
    const auto folder = fs().bind_url(*url(root + "/in"));
    ZubSmartPtr<ZubRunnable> runnable;
    ZubSmartPtr<IZPDCFolderContents> contents;
    // Asks from a thread other than the main one. The work is then done within the call, so the
    // runnable is finished on return and no waiting is needed. The join comes before the results
    // are read, as they are filled through references.
    std::thread worker([&] {
        contents = folder->get_folder_interface()->get_contents(ZubDate::now(), nullptr, runnable,
                                                                false);
    });
    worker.join();
    ASSERT_TRUE(runnable);
    EXPECT_TRUE(runnable->is_task_finished());
    EXPECT_EQ(1, contents->count());
}

TEST_F(LocalFs, OpenUrlMenuEntries)
{
    IZPDCFileSystemPlugin::SOpenUrlConstraints both;
    both.files = both.folders = true;
    CZUBList<IZPDCFileSystemPlugin::SMenuItemInfo> items;
    fs().get_open_url_menu_item_info(both, items);
    // One entry for files and one for folders, in this order; kind is 0 for the file and 1 for the
    // folder.
    ASSERT_EQ(2, items.Count());
    EXPECT_EQ("Select file (Local)...", items.Begin()->text);
    EXPECT_EQ("open-file-16", items.Begin()->icon_name);
    EXPECT_EQ(0, items.Begin()->kind);
    EXPECT_EQ("Select directory (Local)...", items.Last()->text);
    EXPECT_EQ("open-16", items.Last()->icon_name);
    EXPECT_EQ(1, items.Last()->kind);

    // The selector goes through the graphical layer's hook.
    EXPECT_FALSE(fs().open_url_selector(nullptr, ZPUrlPtr(), ZPUrlPtr(), false, false, "", nullptr));
    // Static because the hook is a lambda without captures, which can still reach a static
    // variable.
    static std::string seen;
    FileSystemDataCollector::set_selector_hook(
        [](wxWindow*, bool folder, bool, const wxString& start, const wxString& name,
           const wxString&, int*) -> wxString {
            seen = std::string(start.utf8_str()) + "|" + std::string(name.utf8_str()) +
                   (folder ? "|d" : "|f");
            // The closing slash is deliberate: the text returned by the hook is made into a URL
            // like any other, so "/chosen" is expected below.
            return "/chosen/";
        });
    const ZPUrlPtr chosen =
        fs().open_url_selector(nullptr, url("/a/b.txt"), ZPUrlPtr(), false, true, "", nullptr);
    // Taken away before the assertions, so that an early return cannot leave the hook set for
    // later tests.
    FileSystemDataCollector::set_selector_hook(nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ("/chosen", str8(chosen->get_path()));
    // The preset URL "/a/b.txt" reaches the hook split into the start folder "/a" and the name
    // "b.txt", in file mode.
    EXPECT_EQ("/a|b.txt|f", seen);
}

// What the system-call test traces, in the folder VINDLE_LOCAL_STRACE: a listing and its
// cached repeat of "list", a replacement of "t", the deletion of a temporary folder
// holding a link to "outside".
TEST_F(LocalFs, StraceSubject)
{
    const char* folder = std::getenv("VINDLE_LOCAL_STRACE");
    if (!folder)
        GTEST_SKIP() << "run by SystemCallsOfListingReplacementAndRemoval";
    const std::string base = folder;
    // Without the pool each listing is complete when the call returns, so the steps appear in the
    // trace one after the other and nothing has to be waited for.
    fs().disable_any_threading();
    const auto list = fs().bind_url(*url(base + "/list"));
    ZubSmartPtr<ZubRunnable> runnable;
    const ZubDate date = ZubDate::now();
    list->get_folder_interface()->get_contents(date, nullptr, runnable, false);
    // Repeats the same date, so it must be served from the cache and add no status call to the
    // parent's count.
    list->get_folder_interface()->get_contents(date, nullptr, runnable, false);

    ZubSmartPtr<IZPDCFileStream> stream;
    fs().create_file(*url(base + "/t"), kWrite | kCreateAlways, false, nullptr, stream, nullptr);
    stream->Write("new", 3, nullptr);
    stream->Validate();
    stream.empty();

    ZPUrlPtr temporary = IZPDCFileSystemPlugin::make_temporary_item_url(true, ZubDescStr());
    // The name "tmplink" occurs nowhere else, so the parent can look for it in the trace.
    std::filesystem::create_directory_symlink(base + "/outside",
                                              str8(temporary->get_path()) + "/tmplink");
    temporary.empty();
}

TEST_F(LocalFs, SystemCallsOfListingReplacementAndRemoval)
{
    int status = -1;
    // Some environments forbid tracing even where strace is installed, so a trial on "true"
    // decides whether the test can run.
    run_command("strace -o /dev/null true", &status);
    if (status != 0)
        GTEST_SKIP() << "strace cannot trace here";
    constexpr int files = 300, links = 7;
    std::filesystem::create_directories(root + "/list/sub");
    for (int i = 0; i < files; ++i)
        write_file(root + "/list/entry-" + std::to_string(i), "e");
    // The links carry the same "entry-" beginning as the files, so that their status calls fall
    // into the same count.
    for (int i = 0; i < links; ++i)
        std::filesystem::create_symlink(root + "/list/entry-" + std::to_string(i),
                                        root + "/list/entry-link-" + std::to_string(i));
    std::filesystem::create_directories(root + "/outside/deep");
    write_file(root + "/outside/deep/keep", "k");
    write_file(root + "/t", "old");
    char self[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string trace = root + "/trace";
    // The option -f follows further threads and processes. The filter keeps calls that take a file
    // name and the stat family, which is all that the loop below examines.
    run_command("VINDLE_LOCAL_STRACE=" + shell_quoted(root) + " strace -f -o " +
                    shell_quoted(trace) + " -e trace=%file,%stat " + shell_quoted(self) +
                    " --gtest_filter=LocalFs.StraceSubject >/dev/null 2>&1",
                &status);
    ASSERT_EQ(0, status);
    std::ifstream in(trace);
    int entry_calls = 0;
    bool exclusive_sibling = false, renamed = false, through_link = false;
    for (std::string line; std::getline(in, line);)
    {
        // The opening quote belongs to the pattern: it matches a bare name given relative to an
        // open folder. A call with the full path would show a slash before "entry-" and not be
        // counted.
        if (line.find("\"entry-") != std::string::npos)
            ++entry_calls;
        // The sibling has to be created exclusively and with mode 0600, so that an existing file
        // is not reused and others cannot read the new content before it is in place.
        if (line.find("/.t.") != std::string::npos && line.find("O_CREAT|O_EXCL") != std::string::npos &&
            line.find("0600") != std::string::npos)
            exclusive_sibling = true;
        // The closing quote after "/t" makes sure that the name is the target itself and not
        // "/trace" or another longer one.
        if (line.find("rename") != std::string::npos && line.find("/.t.") != std::string::npos &&
            line.find(root + "/t\"") != std::string::npos)
            renamed = true;
        // A slash after the name means that a path went on beyond the link. Removing the link
        // itself names it without that slash.
        if (line.find("tmplink/") != std::string::npos)
            through_link = true;
    }
    // One status call per entry plus one per link, and none for the cached repeat.
    EXPECT_EQ(files + 2 * links, entry_calls);
    EXPECT_TRUE(exclusive_sibling);
    EXPECT_TRUE(renamed);
    EXPECT_FALSE(through_link);
    EXPECT_EQ("new", read_file(root + "/t"));
    // Adds the result on disk to the evidence of the trace: the content behind the link is still
    // there.
    EXPECT_EQ("k", read_file(root + "/outside/deep/keep"));
}

// Covers the removal requested by a user, as opposed to the release of a temporary folder. The
// tree holds a hidden file, a link to an outside folder and a link to nothing.
TEST_F(LocalFs, RecursiveRemovalNeverWalksThroughLinks)
{
    std::filesystem::create_directories(root + "/outside/deep");
    write_file(root + "/outside/deep/keep", "k");
    std::filesystem::create_directories(root + "/tree/sub");
    write_file(root + "/tree/sub/f", "f");
    write_file(root + "/tree/.hidden", "h");
    std::filesystem::create_directory_symlink(root + "/outside", root + "/tree/sub/link");
    // A check for existence that follows links would call this entry missing. Left in place, it
    // would keep its folder from being removed.
    std::filesystem::create_symlink(root + "/none", root + "/tree/dangling");
    const auto tree = fs().bind_url(*url(root + "/tree"));
    ASSERT_TRUE(tree);
    NQNoUserInterface ui;
    // No graphical event loop runs in this test, so the interface object is told not to process
    // events during the removal.
    ui.process_events = false;
    SNQUserSettings answers;
    EXPECT_EQ(0, tree->remove(true, answers, -1, &ui));
    EXPECT_FALSE(std::filesystem::exists(root + "/tree"));
    // The link went with the tree, but what it pointed to must be whole.
    EXPECT_EQ("k", read_file(root + "/outside/deep/keep"));
}
