// ZubFileSystem: attribute words and metadata against GNU stat, folder creation, moves,
// recursive removal that never leaves its tree, absolute paths, links and temporary files.
#include "Zub/zublin/platform/ZubFileSystem.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublin/platform/ALFindFileData.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using vindle_test::bytes_of;
using vindle_test::run;
using vindle_test::shell_quoted;
using vindle_test::utf8;

std::string pending_message()
{
    return utf8_text(ZubError::get_thread_description().message);
}

bool exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

void write_file(const std::string& path, const std::string& content, mode_t mode = 0644)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(static_cast<ssize_t>(content.size()), write(fd, content.data(), content.size()));
    close(fd);
    chmod(path.c_str(), mode);
}

// A breaker that answers a fixed value and counts the questions.
class CountingBreaker : public ZubRunnableBreaker
{
public:
    explicit CountingBreaker(bool answer) : m_answer(answer) {}
    bool vrb_yield() override
    {
        ++questions;
        return m_answer;
    }
    int questions = 0;

private:
    bool m_answer;
};

// Each test in a fresh temporary folder, removed with rm -r afterwards.
class ZubFileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zubfs-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
    }
    void TearDown() override
    {
        chmod(root.c_str(), 0700);
        vindle_test::run_command("rm -rf " + shell_quoted(root));
    }
    std::string at(const std::string& name) const { return root + "/" + name; }

    std::string root;
};

TEST_F(ZubFileSystemTest, MissingItemGivesNotFoundAndDefaultRecord)
{
    ALFindFileData data;
    data.attributes = 7;
    data.size = 99;
    const std::string path = at("missing.txt");
    EXPECT_EQ(1064, ZubFileSystem::get_item_metadata(utf8(path), data).code());
    EXPECT_EQ("System error (File system item not found) for item " + path, pending_message());
    EXPECT_EQ("missing.txt", bytes_of(data.name));
    EXPECT_EQ(0u, data.attributes);
    EXPECT_EQ(0u, data.size);
    EXPECT_EQ(25569.0, data.modification_date.to_double());
    EXPECT_EQ(25569.0, data.creation_date.to_double());
    EXPECT_EQ(25569.0, data.access_date.to_double());

    // Other failures leave the record as it was: a component below a file (ENOTDIR).
    write_file(at("file"), "x");
    ALFindFileData untouched;
    untouched.size = 5;
    EXPECT_EQ(1040, ZubFileSystem::get_item_metadata(utf8(at("file/below")), untouched).code());
    EXPECT_EQ(5u, untouched.size);
    EXPECT_TRUE(untouched.name.is_empty());

    bool folder = true;
    EXPECT_EQ(1064, ZubFileSystem::is_folder(utf8(path), &folder).code());
    std::uint64_t size = 7;
    EXPECT_EQ(1064, ZubFileSystem::get_size(utf8(path), size).code());
    EXPECT_EQ(7u, size);
}

TEST_F(ZubFileSystemTest, AttributeWordsAndDatesMatchStat)
{
    write_file(at("plain"), "hello", 0644);
    write_file(at(".x"), "", 0600);
    write_file(at("a.b"), "", 04755);
    ASSERT_EQ(0, mkdir(at("dir").c_str(), 0755));
    chmod(at("dir").c_str(), 0755);

    struct Case
    {
        const char* name;
        std::uint32_t word;
    };
    const Case cases[] = {
        {"plain", 0x6900000},
        {"dir", 0x7B40010},
        {".x", (0600u << 18) | 0x2},
        {"a.b", 04755u << 18},
    };
    for (const Case& c : cases)
    {
        const std::string path = at(c.name);
        std::uint32_t word = 0;
        ASSERT_EQ(0, ZubFileSystem::get_attributes(utf8(path), word).code()) << c.name;
        EXPECT_EQ(c.word, word) << c.name;

        ALFindFileData data;
        ASSERT_EQ(0, ZubFileSystem::get_item_metadata(utf8(path), data).code()) << c.name;
        EXPECT_EQ(c.word, data.attributes) << c.name;
        EXPECT_EQ(c.name, bytes_of(data.name));
        // GNU stat: permissions in octal, size, access, modification and change seconds.
        std::istringstream peer(run("stat -c '%a %s %X %Y %Z' " + shell_quoted(path)));
        std::string octal;
        std::uint64_t size = 0;
        std::int64_t access = 0, modification = 0, change = 0;
        peer >> octal >> size >> access >> modification >> change;
        EXPECT_EQ(std::stoul(octal, nullptr, 8), (data.attributes & 0x3FFC0000) >> 18) << c.name;
        if (!(data.attributes & 0x10))
        {
            EXPECT_EQ(size, data.size) << c.name;
        }
        // stat prints whole seconds; the record may keep the fraction and round differently.
        constexpr double one_second = 1.0 / 86400;
        EXPECT_NEAR(access / 86400.0 + 25569, data.access_date.to_double(), one_second) << c.name;
        EXPECT_NEAR(modification / 86400.0 + 25569, data.modification_date.to_double(), one_second)
            << c.name;
        EXPECT_NEAR(change / 86400.0 + 25569, data.creation_date.to_double(), one_second) << c.name;
    }

    std::uint32_t mask = 0;
    EXPECT_EQ(0, ZubFileSystem::get_changeable_attributes(mask).code());
    EXPECT_EQ(0x3FFC0000u, mask);
    std::uint64_t size = 0;
    EXPECT_EQ(0, ZubFileSystem::get_size(utf8(at("plain")), size).code());
    EXPECT_EQ(5u, size);
}

TEST_F(ZubFileSystemTest, LinksDanglingAndLive)
{
    ASSERT_EQ(0, symlink(at("nowhere").c_str(), at("dangling").c_str()));
    ASSERT_EQ(0, mkdir(at("target").c_str(), 0755));
    ASSERT_EQ(0, symlink("target", at("live").c_str()));

    ALFindFileData data;
    ASSERT_EQ(0, ZubFileSystem::get_item_metadata(utf8(at("dangling")), data).code());
    EXPECT_EQ(0x40000000u, data.attributes & 0x40000000u);
    EXPECT_EQ(0u, data.attributes & 0x10u);
    EXPECT_EQ(0u, data.size);
    EXPECT_EQ("dangling", bytes_of(data.name));

    ALFindFileData target;
    ASSERT_EQ(0, ZubFileSystem::get_item_metadata(utf8(at("target")), target).code());
    ASSERT_EQ(0, ZubFileSystem::get_item_metadata(utf8(at("live")), data).code());
    EXPECT_EQ(0x10u, data.attributes & 0x10u);
    EXPECT_EQ(0u, data.attributes & 0x40000000u);
    EXPECT_EQ(target.modification_date.to_double(), data.modification_date.to_double());
    EXPECT_EQ(target.creation_date.to_double(), data.creation_date.to_double());
    EXPECT_EQ("live", bytes_of(data.name));

    bool folder = false;
    EXPECT_EQ(0, ZubFileSystem::is_folder(utf8(at("live")), &folder).code());
    EXPECT_TRUE(folder);
    // get_attributes follows links and fails on a dangling one.
    std::uint32_t word = 0;
    EXPECT_EQ(1064, ZubFileSystem::get_attributes(utf8(at("dangling")), word).code());
}

TEST_F(ZubFileSystemTest, SetFileAttributesChangesPermissionsAndAlwaysCallsChmod)
{
    const std::string path = at("f");
    write_file(path, "x", 0644);
    EXPECT_EQ(0, ZubFileSystem::set_file_attributes(utf8(path), 0x3FFC0000, 0600u << 18).code());
    EXPECT_EQ("600", run("stat -c %a " + shell_quoted(path)));

    // Only the masked bits change: owner execute on.
    EXPECT_EQ(0, ZubFileSystem::set_file_attributes(utf8(path), 0100u << 18, 0xFFFFFFFF).code());
    EXPECT_EQ("700", run("stat -c %a " + shell_quoted(path)));

    // Mask 0: permissions stay, yet chmod runs (its change time moves on).
    struct stat before;
    ASSERT_EQ(0, stat(path.c_str(), &before));
    usleep(30000);
    EXPECT_EQ(0, ZubFileSystem::set_file_attributes(utf8(path), 0, 0).code());
    struct stat after;
    ASSERT_EQ(0, stat(path.c_str(), &after));
    EXPECT_EQ(before.st_mode, after.st_mode);
    EXPECT_TRUE(after.st_ctim.tv_sec > before.st_ctim.tv_sec ||
                (after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                 after.st_ctim.tv_nsec > before.st_ctim.tv_nsec));

    EXPECT_EQ(1064, ZubFileSystem::set_file_attributes(utf8(at("none")), 0, 0).code());
}

TEST_F(ZubFileSystemTest, CreateFolderWithParents)
{
    ASSERT_EQ(0, mkdir(at("a").c_str(), 0755));
    EXPECT_EQ(0, ZubFileSystem::create_folder(utf8(at("a/b/c")), true, true).code());
    EXPECT_EQ("a\na/b\na/b/c",
              run("cd " + shell_quoted(root) + " && find a -type d | LC_ALL=C sort"));
    // Existing folders are accepted all the way, a trailing separator included.
    EXPECT_EQ(0, ZubFileSystem::create_folder(utf8(at("a/b/c/")), true, true).code());
    EXPECT_EQ(0, ZubFileSystem::create_folder(utf8(at("x/y/z")), true, false).code());
    EXPECT_TRUE(exists(at("x/y/z")));

    // An ancestor that is a file: 1036 and nothing made.
    ASSERT_EQ(0, mkdir(at("p").c_str(), 0755));
    write_file(at("p/q"), "");
    EXPECT_EQ(1036, ZubFileSystem::create_folder(utf8(at("p/q/r/s")), true, true).code());
    EXPECT_EQ("p\np/q", run("cd " + shell_quoted(root) + " && find p | LC_ALL=C sort"));

    // Without accepting existing folders.
    EXPECT_EQ(1049, ZubFileSystem::create_folder(utf8(at("a")), false, false).code());
    EXPECT_EQ("System error (File or folder already exists) for item " + at("a"),
              pending_message());
    EXPECT_EQ(1049, ZubFileSystem::create_folder(utf8(at("a/b/c")), true, false).code());
    EXPECT_EQ(0, ZubFileSystem::create_folder(utf8(at("a")), false, true).code());
    // An existing file is no folder, accepted or not.
    EXPECT_EQ(1049, ZubFileSystem::create_folder(utf8(at("p/q")), false, true).code());
    // Without parents a missing parent fails.
    EXPECT_EQ(1064, ZubFileSystem::create_folder(utf8(at("m/n")), false, true).code());
    EXPECT_FALSE(exists(at("m")));
}

TEST_F(ZubFileSystemTest, MoveRefusesExistingDestinationWithoutOverwrite)
{
    write_file(at("src"), "source");
    write_file(at("file"), "kept");
    ASSERT_EQ(0, mkdir(at("dir").c_str(), 0755));
    ASSERT_EQ(0, symlink("nowhere", at("dangling").c_str()));
    for (const char* destination : {"file", "dir", "dangling"})
    {
        const std::string to = at(destination);
        EXPECT_EQ(1049, ZubFileSystem::move(utf8(at("src")), utf8(to), false).code())
            << destination;
        EXPECT_EQ("Move of " + at("src") + " to " + to +
                      " failed because of system error (File or folder already exists).",
                  pending_message());
        EXPECT_TRUE(exists(at("src")));
    }
    EXPECT_EQ("kept", run("cat " + shell_quoted(at("file"))));

    // Overwriting replaces; a plain move to a new name.
    EXPECT_EQ(0, ZubFileSystem::move(utf8(at("src")), utf8(at("file")), true).code());
    EXPECT_EQ("source", run("cat " + shell_quoted(at("file"))));
    EXPECT_FALSE(exists(at("src")));
    EXPECT_EQ(0, ZubFileSystem::move(utf8(at("dir")), utf8(at("dir2")), false).code());
    EXPECT_TRUE(exists(at("dir2")));

    EXPECT_EQ(1064, ZubFileSystem::move(utf8(at("gone")), utf8(at("new")), false).code());
    EXPECT_EQ("Move of " + at("gone") + " to " + at("new") +
                  " failed because of system error (File system item not found).",
              pending_message());
}

TEST_F(ZubFileSystemTest, MoveAcrossFileSystemsCopiesTheFile)
{
    // /dev/shm is a tmpfs on Linux; skip when it shares the device of the temporary folder.
    struct stat shm;
    struct stat tmp;
    if (stat("/dev/shm", &shm) != 0 || stat(root.c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second file system";
    char pattern[] = "/dev/shm/zubfs-XXXXXX";
    if (!mkdtemp(pattern))
        GTEST_SKIP() << "cannot write /dev/shm";
    const std::string other = pattern;
    write_file(at("src"), "moved bytes", 0640);
    write_file(other + "/existing", "old");
    EXPECT_EQ(1049, ZubFileSystem::move(utf8(at("src")), utf8(other + "/existing"), false).code());
    EXPECT_EQ(0, ZubFileSystem::move(utf8(at("src")), utf8(other + "/dst"), false).code());
    EXPECT_FALSE(exists(at("src")));
    EXPECT_EQ("moved bytes", run("cat " + shell_quoted(other + "/dst")));
    EXPECT_EQ("640", run("stat -c %a " + shell_quoted(other + "/dst")));
    EXPECT_EQ("dst\nexisting", run("ls -A " + shell_quoted(other)));
    vindle_test::run_command("rm -rf " + shell_quoted(other));
}

TEST_F(ZubFileSystemTest, RecursiveRemoveNeverLeavesItsTree)
{
    // Outside: a populated folder and a file; inside: links to both, a non-UTF-8 name and
    // nested folders, a link to the outside folder one level down too.
    ASSERT_EQ(0, mkdir(at("outside").c_str(), 0755));
    write_file(at("outside/precious"), "p");
    ASSERT_EQ(0, mkdir(at("outside/sub").c_str(), 0755));
    write_file(at("outside/sub/deep"), "d");
    write_file(at("outside-file"), "f");
    ASSERT_EQ(0, mkdir(at("tree").c_str(), 0755));
    ASSERT_EQ(0, mkdir(at("tree/nested").c_str(), 0755));
    ASSERT_EQ(0, mkdir(at("tree/nested/more").c_str(), 0700));
    write_file(at("tree/nested/more/x"), "x");
    write_file(at("tree/caf\xE9"), "latin-1 name");
    write_file(at("tree/.hidden"), "");
    ASSERT_EQ(0, symlink(at("outside").c_str(), at("tree/to-folder").c_str()));
    ASSERT_EQ(0, symlink("../../outside", at("tree/nested/up").c_str()));
    ASSERT_EQ(0, symlink(at("outside-file").c_str(), at("tree/to-file").c_str()));
    const std::string before =
        run("cd " + shell_quoted(root) + " && find outside outside-file | LC_ALL=C sort");

    // A refusing breaker stops at the first entry with nothing removed.
    CountingBreaker refuse(false);
    EXPECT_EQ(1004, ZubFileSystem::remove(utf8(at("tree")), true, true, &refuse).code());
    EXPECT_EQ(1, refuse.questions);
    EXPECT_EQ("9", run("find " + shell_quoted(at("tree")) + " | wc -l"));

    CountingBreaker allow(true);
    EXPECT_EQ(0, ZubFileSystem::remove(utf8(at("tree")), true, true, &allow).code());
    EXPECT_FALSE(exists(at("tree")));
    EXPECT_EQ(8, allow.questions); // every entry of every listed folder, links not entered
    EXPECT_EQ(before,
              run("cd " + shell_quoted(root) + " && find outside outside-file | LC_ALL=C sort"));

    // The path itself a link to a folder (with or without a trailing separator): the link goes.
    ASSERT_EQ(0, symlink(at("outside").c_str(), at("link").c_str()));
    EXPECT_EQ(0, ZubFileSystem::remove(utf8(at("link/")), true, true).code());
    EXPECT_FALSE(exists(at("link")));
    EXPECT_EQ(before,
              run("cd " + shell_quoted(root) + " && find outside outside-file | LC_ALL=C sort"));
}

TEST_F(ZubFileSystemTest, RemoveSingleItems)
{
    ASSERT_EQ(0, mkdir(at("full").c_str(), 0755));
    write_file(at("full/f"), "");
    // Non-recursive removal of a non-empty folder: unlink of a folder gives EISDIR.
    EXPECT_EQ(1040, ZubFileSystem::remove(utf8(at("full")), true, false).code());
    EXPECT_EQ("System error (File system item has wrong or unexpected type for operation) for "
              "item " +
                  at("full"),
              pending_message());
    EXPECT_TRUE(exists(at("full/f")));
    // A folder given as a file.
    ASSERT_EQ(0, mkdir(at("empty").c_str(), 0755));
    EXPECT_EQ(1040, ZubFileSystem::remove(utf8(at("empty")), false, true).code());
    EXPECT_EQ(0, ZubFileSystem::remove(utf8(at("empty")), true, false).code());
    EXPECT_FALSE(exists(at("empty")));

    // A name that is not UTF-8 is reached byte for byte.
    const std::string latin = at("caf\xE9");
    write_file(latin, "abc");
    ALFindFileData data;
    EXPECT_EQ(0, ZubFileSystem::get_item_metadata(utf8(latin), data).code());
    EXPECT_EQ(3u, data.size);
    EXPECT_EQ("caf\xE9", bytes_of(data.name));
    EXPECT_EQ(ZubEnc::utf8, data.name.get_encoding());
    EXPECT_EQ(0, ZubFileSystem::remove(utf8(latin), false, false).code());
    EXPECT_FALSE(exists(latin));

    EXPECT_EQ(1064, ZubFileSystem::remove(utf8(at("gone")), false, false).code());
    EXPECT_EQ(1064, ZubFileSystem::remove(utf8(at("gone")), true, true).code());

    // A folder that cannot be listed is still removed when empty... and reports otherwise.
    if (geteuid() != 0)
    {
        ASSERT_EQ(0, mkdir(at("locked").c_str(), 0755));
        write_file(at("locked/f"), "");
        chmod(at("locked").c_str(), 0500);
        EXPECT_TRUE(ZubFileSystem::remove(utf8(at("locked")), true, true).is_failure());
        chmod(at("locked").c_str(), 0755);
    }
}

TEST_F(ZubFileSystemTest, MakeAbsoluteAgainstRealpath)
{
    const char* saved_home = std::getenv("HOME");
    const std::string home = saved_home ? saved_home : "";
    setenv("HOME", root.c_str(), 1);
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    const std::string working = cwd;

    struct Case
    {
        const char* path;
        std::string expected;
    };
    const Case cases[] = {
        {"~/x", root + "/x"},
        {"~", root},
        {"~/a/../b/./c", root + "/b/c"},
        {"~x/y", working + "/~x/y"},
        {"/x", "/x"},
        {"/x/../y", "/x/../y"}, // absolute paths are left alone
        {"a\\b/c", working + "/a\\b/c"},
    };
    for (const Case& c : cases)
    {
        CZUBFileName path(utf8(c.path));
        EXPECT_EQ(0, ZubFileSystem::make_absolute(path).code()) << c.path;
        EXPECT_EQ(c.expected, bytes_of(path)) << c.path;
    }
    // Relative paths resolve as realpath -m -s does.
    for (const char* relative : {"x", "./x/../y", "../z", "a//b/", "."})
    {
        CZUBFileName path(utf8(relative));
        EXPECT_EQ(0, ZubFileSystem::make_absolute(path).code()) << relative;
        EXPECT_EQ(run(std::string("realpath -m -s ") + shell_quoted(relative)), bytes_of(path))
            << relative;
    }
    // Climbing above the root.
    std::string above;
    for (char c : working)
        if (c == '/')
            above += "../";
    above += "..";
    CZUBFileName climbing(utf8(above));
    EXPECT_EQ(1042, ZubFileSystem::make_absolute(climbing).code());
    EXPECT_EQ(above, bytes_of(climbing));
    CZUBFileName home_climbing(utf8("~/../../../../../../../../../../../../../../.."));
    EXPECT_EQ(1042, ZubFileSystem::make_absolute(home_climbing).code());

    if (saved_home)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(ZubFileSystemTest, ResolveLinkRootsAndTemporaryFiles)
{
    ASSERT_EQ(0, symlink("../t", at("link").c_str()));
    CZUBFileName link(utf8(at("link")));
    EXPECT_EQ(0, ZubFileSystem::resolve_link(link).code());
    EXPECT_EQ("../t", bytes_of(link));

    const std::string long_target(1500, 'q');
    ASSERT_EQ(0, symlink(long_target.c_str(), at("long").c_str()));
    CZUBFileName long_link(utf8(at("long")));
    EXPECT_EQ(0, ZubFileSystem::resolve_link(long_link).code());
    EXPECT_EQ(long_target, bytes_of(long_link));

    write_file(at("plain"), "");
    CZUBFileName plain(utf8(at("plain")));
    EXPECT_EQ(0, ZubFileSystem::resolve_link(plain).code());
    EXPECT_EQ(at("plain"), bytes_of(plain));
    CZUBFileName relative(utf8("no-such-item"));
    CZUBFileName expected(relative);
    ZubFileSystem::make_absolute(expected);
    EXPECT_EQ(0, ZubFileSystem::resolve_link(relative).code());
    EXPECT_EQ(bytes_of(expected), bytes_of(relative));

    CZUBList<ZubDescStr> roots;
    roots.AddTail(utf8("old"));
    EXPECT_EQ(0, ZubFileSystem::get_roots(roots).code());
    ASSERT_EQ(1, roots.Count());
    EXPECT_EQ("/", bytes_of(*roots.Begin()));
    EXPECT_EQ("/", bytes_of(ZubFileSystem::get_path_separator_string()));
    EXPECT_EQ(std::uint32_t('/'), ZubFileSystem::get_path_separator());

    const ZubDescStr first = ZubFileSystem::get_temporary_file_name();
    const ZubDescStr second = ZubFileSystem::get_temporary_file_name();
    for (const ZubDescStr& name : {first, second})
    {
        const std::string path = bytes_of(name);
        struct stat status;
        ASSERT_EQ(0, stat(path.c_str(), &status)) << path;
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(0, status.st_size);
        EXPECT_EQ('/', path.front());
        EXPECT_EQ(0u, path.substr(path.rfind('/') + 1).find("zub")) << path;
        unlink(path.c_str());
    }
    EXPECT_NE(bytes_of(first), bytes_of(second));
}

TEST_F(ZubFileSystemTest, PathsInOtherEncodings)
{
    // A UTF-16 path is converted; a name with a zero byte is refused, never cut short.
    write_file(at("\xC3\xA9t\xC3\xA9"), "utf");
    ZubDescStr wide = utf8(at("\xC3\xA9t\xC3\xA9"));
    ASSERT_LT(wide.convert_to(ZubEnc::utf16_le, true), 1000);
    std::uint64_t size = 0;
    EXPECT_EQ(0, ZubFileSystem::get_size(wide, size).code());
    EXPECT_EQ(3u, size);

    write_file(at("cut"), "");
    const std::string with_zero = at("cut") + std::string(1, '\0') + "tail";
    EXPECT_EQ(1023, ZubFileSystem::remove(utf8(with_zero), false, false).code());
    EXPECT_TRUE(exists(at("cut")));
}
} // namespace
