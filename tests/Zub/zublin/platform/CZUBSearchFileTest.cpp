// CZUBSearchFile: listing sets against GNU find, special and hidden entries, links, names
// that are not UTF-8, vanished entries, metadata failures and the error codes.
#include "Zub/zublin/platform/CZUBSearchFile.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublin/platform/ALFindFileData.h"
#include "Zub/zublin/platform/ZubFileSystem.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using vindle_test::bytes_of;
using vindle_test::shell_quoted;
using vindle_test::utf8;

// Every entry of a listing, in the order given, until the first non-zero code.
struct Listing
{
    // What FindFirst returned. It equals end_code when the search failed or found nothing, since
    // the loop is then never entered.
    int first_code = 0;
    // The code that stopped the loop. Tests compare it with 1123, the end of the listing, because
    // another code would mean that the records are incomplete.
    int end_code = 0;
    std::vector<ALFindFileData> records;
};

// Runs one search from FindFirst to its end. The same record is filled again on every turn, so
// each result has to be copied into the vector before the next FindNext. The loop has no limit of
// its own and relies on FindNext giving a non-zero code in the end.
Listing list(const std::string& pattern)
{
    Listing listing;
    CZUBSearchFile search;
    ALFindFileData record;
    int code = search.FindFirst(CZUBFileName(utf8(pattern)), record);
    listing.first_code = code;
    while (code == 0)
    {
        listing.records.push_back(record);
        code = search.FindNext(record);
    }
    listing.end_code = code;
    return listing;
}

// The folder's order is not fixed, so names are compared as a multiset. Unlike a set, it still
// shows an entry that was listed twice.
std::multiset<std::string> names_of(const Listing& listing)
{
    std::multiset<std::string> names;
    for (const ALFindFileData& record : listing.records)
        names.insert(bytes_of(record.name));
    return names;
}

// Takes whole seconds, so the nanoseconds that stat also holds do not enter the comparisons.
ZubDate date_of(time_t seconds)
{
    return ZubDate::from_time_t(seconds, true);
}

// A failed ASSERT here leaves only this helper. The test is marked as failed but its body runs on.
// An existing file is emptied first.
void make_file(const std::string& path, const std::string& content = "")
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    // The content must go out in a single write; a short write counts as a failure.
    ASSERT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
    ::close(fd);
}

// A fresh temporary folder per test, removed with everything in it.
class CZUBSearchFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds
        // the real folder name.
        std::string pattern = ::testing::TempDir() + "zub-search-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { vindle_test::run_command("rm -rf " + shell_quoted(m_folder)); }

    // The name may itself hold a slash, as in "one/a", to reach into a subfolder.
    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    std::string m_folder;
};

// Code 1123 means that there are no more entries. One record, filled with marker values, is passed
// through all four masks, so a write in any of the passes would show in the checks after the loop.
TEST_F(CZUBSearchFileTest, EmptyFolderEndsAtOnceAndLeavesTheRecord)
{
    ALFindFileData record;
    record.attributes = 0x1234;
    record.size = 77;
    record.name = utf8("keep");
    record.modification_date = ZubDate(1.5);
    for (const std::string mask : {"*", "*.txt", "", "?"})
    {
        CZUBSearchFile search;
        EXPECT_EQ(search.FindFirst(CZUBFileName(utf8(m_folder + "/" + mask)), record).code(), 1123)
            << mask;
        // Reaching the end is an ordinary result, so it leaves no error description for the
        // thread.
        EXPECT_EQ(ZubError::get_thread_description().message.get_length(), 0u);
        // Asking again after the end repeats 1123. It does not turn into 1038, the answer of a
        // search that has no open folder.
        EXPECT_EQ(search.FindNext(record).code(), 1123);
    }
    EXPECT_EQ(record.attributes, 0x1234u);
    EXPECT_EQ(record.size, 77u);
    EXPECT_EQ(bytes_of(record.name), "keep");
    EXPECT_EQ(record.modification_date.to_double(), 1.5);
    EXPECT_TRUE(record.creation_date.is_null());
}

// The names listed for each mask are find's, hidden ones included.
TEST_F(CZUBSearchFileTest, MatchesTheSameNamesAsFind)
{
    // The names cover a leading dot, two leading dots, another letter case, a space, a newline, a
    // backslash and a byte that is not valid UTF-8. Each file gets five bytes so that its size can
    // be checked in the record.
    for (const std::string name :
         {"a.txt", ".hidden.txt", ".h", "b.TXT", "c.txt.bak", "x", "sp ace.txt", "\xE9.txt",
          "new\nline.txt", "q1.txt", "..dots.txt", "back\\slash.txt"})
        make_file(path(name), "12345");
    // This folder's name matches "*.txt", which shows that the mask applies to folders as well and
    // that only the attributes tell them from files.
    ASSERT_EQ(::mkdir(path("dir.txt").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(path(".hdir").c_str(), 0755), 0);

    // "*.TXT" matches b.TXT alone because letter case counts, and "nothing*" covers the search
    // without a result.
    for (const std::string mask :
         {"*", "*.txt", "?.txt", ".*", "q?.txt", "*.TXT", "*a*", "x", "nothing*", "?"})
    {
        SCOPED_TRACE(mask);
        int status = -1;
        // The depth limits leave out the folder itself and the contents of its subfolders. Names
        // are ended by a zero byte, since one of them contains a newline and lines could not be
        // told apart.
        const std::string found = vindle_test::run_command(
            "find " + shell_quoted(m_folder) + " -mindepth 1 -maxdepth 1 -name " +
                shell_quoted(mask) + " -printf '%f\\0'",
            &status);
        ASSERT_EQ(status, 0);
        std::multiset<std::string> expected;
        // Each name, the last one included, ends in a zero byte, so find always has a hit. For
        // "x\0.h\0", five bytes long, start goes 0, 2, 5 and the loop ends. Without the final
        // zero, end + 1 would wrap to 0 and the loop would never finish.
        for (std::size_t start = 0; start < found.size();)
        {
            const std::size_t end = found.find('\0', start);
            expected.insert(found.substr(start, end - start));
            start = end + 1;
        }

        const Listing listing = list(m_folder + "/" + mask);
        // With no match FindFirst itself returns 1123, so there is no successful start with an
        // empty result.
        EXPECT_EQ(listing.first_code, expected.empty() ? 1123 : 0);
        EXPECT_EQ(listing.end_code, 1123);
        EXPECT_EQ(names_of(listing), expected);
        for (const ALFindFileData& record : listing.records)
        {
            const std::string name = bytes_of(record.name);
            EXPECT_NE(name, ".");
            EXPECT_NE(name, "..");
            EXPECT_EQ(record.name.get_encoding(), ZubEnc::utf8);
            // Bit 0x2 marks a hidden entry, judged by the leading dot of its name, and bit 0x10
            // marks a folder. Both are checked in both directions, so a bit set wrongly also
            // fails.
            EXPECT_EQ((record.attributes & 0x2) != 0, name[0] == '.') << name;
            const bool folder = name == "dir.txt" || name == ".hdir";
            EXPECT_EQ((record.attributes & 0x10) != 0, folder) << name;
            if (!folder)
            {
                EXPECT_EQ(record.size, 5u) << name;
            }
        }
    }
}

// Each record is the item's metadata: compared with stat.
TEST_F(CZUBSearchFileTest, RecordsCarryTheItemsMetadata)
{
    make_file(path("f"), "hello");
    // The mode is set explicitly because the one given to open is reduced by the umask of the
    // process.
    ASSERT_EQ(::chmod(path("f").c_str(), 0640), 0);
    struct stat st = {};
    ASSERT_EQ(::stat(path("f").c_str(), &st), 0);

    const Listing listing = list(m_folder + "/*");
    ASSERT_EQ(listing.records.size(), 1u);
    const ALFindFileData& record = listing.records[0];
    EXPECT_EQ(bytes_of(record.name), "f");
    // The permission bits start at bit 18: octal 640 is 0x1A0, which gives 0x6800000. Comparing
    // the whole value also proves that no hidden, folder or link bit is set.
    EXPECT_EQ(record.attributes, 0640u << 18);
    EXPECT_EQ(record.size, 5u);
    EXPECT_EQ(ZubDate::compare(record.modification_date, date_of(st.st_mtime)), 0);
    // The creation date holds st_ctime, the time of the last inode change, and not a time of
    // birth.
    EXPECT_EQ(ZubDate::compare(record.creation_date, date_of(st.st_ctime)), 0);
    // The stat above stays valid here because listing reads the folder and not the content of the
    // file, so its access time does not move.
    EXPECT_EQ(ZubDate::compare(record.access_date, date_of(st.st_atime)), 0);
}

// A link to a folder is described by its target; a dangling link by itself.
TEST_F(CZUBSearchFileTest, LinksAreFollowedAndDanglingLinksFlagged)
{
    ASSERT_EQ(::mkdir(path("target").c_str(), 0755), 0);
    // A relative link target is resolved from the folder that holds the link, so the temporary
    // path need not appear in it.
    ASSERT_EQ(::symlink("target", path("to-folder").c_str()), 0);
    ASSERT_EQ(::symlink("missing", path("dangling").c_str()), 0);
    struct stat target = {};
    ASSERT_EQ(::stat(path("target").c_str(), &target), 0);

    const Listing listing = list(m_folder + "/*");
    EXPECT_EQ(listing.end_code, 1123);
    ASSERT_EQ(listing.records.size(), 3u);
    for (const ALFindFileData& record : listing.records)
    {
        const std::string name = bytes_of(record.name);
        if (name == "to-folder")
        {
            // The mask keeps two bits: 0x10 for a folder and 0x40000000 for a dangling link. A
            // link that resolves must show the first without the second, and it carries the
            // target's modification date.
            EXPECT_EQ(record.attributes & 0x40000010u, 0x10u);
            EXPECT_EQ(ZubDate::compare(record.modification_date, date_of(target.st_mtime)), 0);
        }
        else if (name == "dangling")
        {
            // The reverse case: the link bit without the folder bit. The size is 0, although lstat
            // would report 7, the length of the text "missing".
            EXPECT_EQ(record.attributes & 0x40000010u, 0x40000000u);
            EXPECT_EQ(record.size, 0u);
        }
        else
        {
            EXPECT_EQ(name, "target");
        }
    }
}

// A name that is not UTF-8 comes back byte for byte and reaches its item.
TEST_F(CZUBSearchFileTest, NonUtf8NameReachesItsItem)
{
    // 0xE9 followed by a hyphen is a broken UTF-8 sequence, and 0xFF never occurs in UTF-8 at all.
    const std::string name = "caf\xE9-\xFF.bin";
    make_file(path(name), "abc");

    const Listing listing = list(m_folder + "/caf*");
    ASSERT_EQ(listing.records.size(), 1u);
    const ZubDescStr listed = listing.records[0].name;
    EXPECT_EQ(bytes_of(listed), name);
    // The name is labelled UTF-8 even though its bytes are not valid UTF-8, so the label is no
    // promise that it can be decoded.
    EXPECT_EQ(listed.get_encoding(), ZubEnc::utf8);

    // Goes the way a caller would: the listed name is appended to the folder, and the resulting
    // path must still find and remove the item. A conversion anywhere on the way would change the
    // bytes and miss it.
    CZUBFileName item(utf8(m_folder));
    ASSERT_TRUE(item.Append(listed));
    EXPECT_EQ(bytes_of(item), path(name));
    ALFindFileData record;
    EXPECT_EQ(ZubFileSystem::get_item_metadata(item, record).code(), 0);
    EXPECT_EQ(record.size, 3u);
    EXPECT_EQ(ZubFileSystem::remove(item, false, false).code(), 0);
    // Asks the system directly with the raw bytes, so the result does not depend on the library's
    // own path handling.
    EXPECT_NE(::access(path(name).c_str(), F_OK), 0);
}

// Only "/" separates: a backslash is part of the mask.
TEST_F(CZUBSearchFileTest, BackslashIsAnOrdinaryCharacter)
{
    make_file(path("a\\b.txt"), "1");
    make_file(path("b.txt"), "1");
    // Read as a separator, the backslash would send the search to a folder "a" that does not
    // exist. Read as an escape sign, it would make the mask stand for "ab.txt", which matches
    // neither file.
    const Listing listing = list(m_folder + "/a\\b.txt");
    ASSERT_EQ(listing.records.size(), 1u);
    EXPECT_EQ(bytes_of(listing.records[0].name), "a\\b.txt");
    EXPECT_EQ(listing.records[0].size, 1u);
}

// A pattern in another encoding reaches the folder through its UTF-8 form.
TEST_F(CZUBSearchFileTest, PatternIsConvertedToUtf8)
{
    // The folder's name holds the two UTF-8 bytes C3 A9, while the pattern below spells the same
    // letter as the single byte E9 of code page 1252. Passed on unconverted, the pattern would
    // name no existing folder.
    ASSERT_EQ(::mkdir(path("caf\xC3\xA9").c_str(), 0755), 0);
    make_file(path("caf\xC3\xA9/inner"), "");
    const std::string latin1 = m_folder + "/caf\xE9/*";
    CZUBSearchFile search;
    ALFindFileData record;
    ASSERT_EQ(
        search.FindFirst(CZUBFileName(ZubDescStr(latin1.c_str(), latin1.size(), 1252)), record)
            .code(),
        0);
    EXPECT_EQ(bytes_of(record.name), "inner");
    EXPECT_EQ(search.FindNext(record).code(), 1123);
}

// Without a folder part the working directory is listed and entry paths stay relative.
TEST_F(CZUBSearchFileTest, PatternWithoutFolderListsTheWorkingDirectory)
{
    make_file(path("w.txt"), "1234");
    // A second file that the mask must leave out.
    make_file(path("v.dat"), "");
    char previous[4096];
    // The working directory belongs to the whole process, so it is remembered here and restored
    // before the checks on the listing, where a failed ASSERT would leave the test.
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(m_folder.c_str()), 0);
    const Listing listing = list("*.txt");
    ASSERT_EQ(::chdir(previous), 0);
    ASSERT_EQ(listing.records.size(), 1u);
    EXPECT_EQ(bytes_of(listing.records[0].name), "w.txt");
    // The size shows that the metadata was found too, which needs a path that resolves from the
    // working directory.
    EXPECT_EQ(listing.records[0].size, 4u);
}

// Entries removed after the folder was read still come, with default metadata.
TEST_F(CZUBSearchFileTest, VanishedEntriesCountWithDefaultMetadata)
{
    for (const char* name : {"one", "two", "three"})
        make_file(path(name), "xyz");
    CZUBSearchFile search;
    ALFindFileData record;
    // Which entry comes first is up to the file system, so its name is read from the record and
    // the other two are the ones deleted.
    ASSERT_EQ(search.FindFirst(CZUBFileName(utf8(m_folder + "/*")), record).code(), 0);
    const std::string first = bytes_of(record.name);
    std::set<std::string> rest = {"one", "two", "three"};
    rest.erase(first);
    for (const std::string& name : rest)
        ASSERT_EQ(::unlink(path(name).c_str()), 0);

    std::set<std::string> seen;
    for (int i = 0; i < 2; ++i)
    {
        // A fresh record on each turn keeps the values of the entry found first from being taken
        // for what FindNext wrote.
        record = ALFindFileData();
        ASSERT_EQ(search.FindNext(record).code(), 0);
        seen.insert(bytes_of(record.name));
        EXPECT_EQ(record.attributes, 0u);
        EXPECT_EQ(record.size, 0u);
        EXPECT_EQ(record.modification_date.to_double(), 25569.0);
        EXPECT_EQ(record.creation_date.to_double(), 25569.0);
        EXPECT_EQ(record.access_date.to_double(), 25569.0);
        // A vanished entry is no error: the code is 0 and no description is left behind.
        EXPECT_EQ(ZubError::get_thread_description().message.get_length(), 0u);
    }
    EXPECT_EQ(seen, rest);
    EXPECT_EQ(search.FindNext(record).code(), 1123);
}

// A metadata failure other than "not found" is returned and the listing goes on.
TEST_F(CZUBSearchFileTest, EntriesBeyondPathMaxAreInspectedThroughTheFolder)
{
    // A folder whose path nearly fills PATH_MAX: its long-named entry's full path is too
    // long for the system, yet the entry is inspected relative to the open folder.
    int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::string deep = m_folder;
    // Each turn adds a slash and at most 200 letters, so the path ends at 3950 or 3951 characters.
    // With "/a" it still fits into 4096, but with a slash and the 255-letter name it comes to over
    // 4200.
    while (deep.size() < 3950)
    {
        const std::string part(std::min<std::size_t>(200, 3950 - deep.size()), 'd');
        ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
        // The new folder is opened relative to the current one, so the old descriptor can be
        // closed only afterwards.
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        deep += "/" + part;
    }
    const std::string long_name(255, 'n');
    for (const std::string& name : {long_name, std::string("a")})
    {
        // The files are created through the folder's descriptor because open would refuse the full
        // path of the long name.
        const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
    }
    ::close(fd);

    CZUBSearchFile search;
    ALFindFileData record;
    std::vector<int> codes;
    std::vector<std::string> names;
    int code = search.FindFirst(CZUBFileName(utf8(deep + "/*")), record);
    // The loop stops at 1123 and not at the first non-zero code, so the code of a failing entry
    // would be collected and the listing would go on. The guard ends it after ten turns should
    // 1123 never come.
    for (int guard = 0; code != 1123 && guard < 10; ++guard)
    {
        codes.push_back(code);
        names.push_back(bytes_of(record.name));
        record = ALFindFileData();
        code = search.FindNext(record);
    }
    std::multiset<int> sorted(codes.begin(), codes.end());
    EXPECT_EQ(sorted, (std::multiset<int>{0, 0}));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", long_name}));
}

// A failed FindFirst must leave the record alone, describe the error with the full pattern and
// leave the search without an open folder. The cases are a missing folder, a file in the folder's
// place and a zero byte inside the path. The last needs the explicit length 6, since a plain
// literal would end at the zero.
TEST_F(CZUBSearchFileTest, FolderFailuresAreDescribedForThePattern)
{
    make_file(path("plain"), "");
    const struct
    {
        std::string pattern;
        int code;
    } cases[] = {
        {m_folder + "/missing/*", 1064},
        {m_folder + "/plain/*", 1040},
        {m_folder + std::string("/a\0b/*", 6), 1023},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        CZUBSearchFile search;
        ALFindFileData record;
        record.size = 9;
        EXPECT_EQ(search.FindFirst(CZUBFileName(utf8(c.pattern)), record).code(), c.code);
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
                  "System error (" + utf8_text(ZubError::get_message(c.code)) + ") for item " +
                      c.pattern);
        EXPECT_EQ(record.size, 9u);
        // No folder is open after a failed start.
        EXPECT_EQ(search.FindNext(record).code(), 1038);
    }
    // One text is spelled out, since the comparison in the loop takes both of its sides from
    // get_message and would pass with any wording.
    EXPECT_EQ(utf8_text(ZubError::get_message(1064)), "File system item not found");
}

// FindClose is tried in three states: before any search, with a folder open and after the end of
// the listing. It has to throw in each of them.
TEST_F(CZUBSearchFileTest, FindNextNeedsAnOpenFolderAndFindCloseAlwaysThrows)
{
    make_file(path("f"), "");
    CZUBSearchFile search;
    ALFindFileData record;
    EXPECT_EQ(search.FindNext(record).code(), 1038);
    // Unlike a failed FindFirst, this misuse is told by the code alone, with no description.
    EXPECT_EQ(ZubError::get_thread_description().message.get_length(), 0u);

    // Catches ZubError only, so an exception of another type would leave the lambda and fail the
    // test.
    const auto expect_close_throws = [&search]
    {
        try
        {
            search.FindClose();
            ADD_FAILURE() << "FindClose returned";
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(error.code(), 1091);
            EXPECT_EQ(utf8_text(ZubError::get_thread_description().message),
                      "CZUBSearchFile::FindClose");
        }
    };
    expect_close_throws();
    ASSERT_EQ(search.FindFirst(CZUBFileName(utf8(m_folder + "/*")), record).code(), 0);
    // The single entry has already been taken, so FindNext below must answer 1123. An answer of
    // 1038 would mean that the throw had closed the folder.
    expect_close_throws();
    // The search is still usable after the throw.
    EXPECT_EQ(search.FindNext(record).code(), 1123);
    expect_close_throws();
}

// A second FindFirst replaces the open folder; a moved search continues the listing.
TEST_F(CZUBSearchFileTest, RestartAndMove)
{
    // The first folder holds one entry and the second holds two, so an entry is still left to
    // fetch after the restart and the move.
    ASSERT_EQ(::mkdir(path("one").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(path("two").c_str(), 0755), 0);
    make_file(path("one/a"), "");
    make_file(path("two/b"), "");
    make_file(path("two/c"), "");

    CZUBSearchFile search;
    ALFindFileData record;
    ASSERT_EQ(search.FindFirst(CZUBFileName(utf8(path("one/*"))), record).code(), 0);
    EXPECT_EQ(bytes_of(record.name), "a");
    ASSERT_EQ(search.FindFirst(CZUBFileName(utf8(path("two/*"))), record).code(), 0);
    // Either "b" or "c" may come first, so the names are gathered in a set and compared once both
    // are there.
    std::set<std::string> names = {bytes_of(record.name)};

    // The open folder and the place reached in it go to the new object. The old one then answers
    // 1038, just like a search that was never started.
    CZUBSearchFile moved(std::move(search));
    EXPECT_EQ(search.FindNext(record).code(), 1038);
    ASSERT_EQ(moved.FindNext(record).code(), 0);
    names.insert(bytes_of(record.name));
    EXPECT_EQ(names, (std::set<std::string>{"b", "c"}));
    EXPECT_EQ(moved.FindNext(record).code(), 1123);
}
} // namespace
