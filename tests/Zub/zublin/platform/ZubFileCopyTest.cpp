/*
 * Checks the copying of files and folders, the setting and comparing of file dates and two path
 * queries. The copy tests build a small source and destination tree, run the copy and judge the
 * result mostly with outside commands such as cmp, diff and stat. To break a copy half-way, a test
 * starts this same program as a child with a filter for a single test and hands it both paths in
 * an environment variable. However such a copy ends, an old destination must keep its content
 * until a complete one replaces it.
 */
#include "Zub/zublin/platform/ZubFileCopy.h"

#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/string.h>

using vindle_test::run;
using vindle_test::shell_quoted;

namespace
{
using vindle_test::write_file;
using vindle_test::read_file;

ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.c_str(), text.size(), ZubEnc::utf8);
}

// lstat does not follow links, so a dangling link counts as existing too.
bool exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// A scratch folder holding "src" (a.txt, sub/b.txt dated 2001-02-03 04:05:06 UTC) and an
// existing "dst" with a file of its own.
struct CopyFixture : ::testing::Test
{
    std::string root;
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it cannot be a constant string.
        char name[] = "/tmp/vindle-copy-XXXXXX";
        root = mkdtemp(name);
        run("mkdir -p " + shell_quoted(root + "/src/sub") + " " + shell_quoted(root + "/dst"));
        write_file(root + "/src/a.txt", "alpha");
        write_file(root + "/src/sub/b.txt", "beta");
        write_file(root + "/dst/keep.txt", "keep");
        // A date long past tells a preserved modification time from the moment of the copy.
        run("touch -d '2001-02-03 04:05:06 UTC' " + shell_quoted(root + "/src/sub/b.txt"));
    }
    void TearDown() override { run("rm -rf " + shell_quoted(root)); }
    std::string path(const std::string& relative) const { return root + "/" + relative; }
};

// The names in a folder that the copy may leave: its scratch files begin with ".zub".
std::vector<std::string> scratch_files(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* listing = opendir(folder.c_str()))
    {
        // rfind with position 0 can match only at the very start, which makes it a test for the
        // prefix. A folder that cannot be opened gives an empty list.
        while (const dirent* entry = readdir(listing))
            if (std::string(entry->d_name).rfind(".zub", 0) == 0)
                names.push_back(entry->d_name);
        closedir(listing);
    }
    return names;
}

std::string random_bytes(std::size_t size, unsigned seed)
{
    // The generator's sequence is fixed by the standard, so one seed gives the same bytes in every
    // run and a failure can be repeated.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// This test program's own path, to run a copy in a child process.
std::string self_path()
{
    char self[4096];
    // readlink adds no terminating zero, so the length it returns sets the end of the string. On
    // failure the path is empty.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return std::string(self, length > 0 ? static_cast<std::size_t>(length) : 0);
}

constexpr const char* child_variable = "ZUBFILECOPY_CHILD";
// Has to match the name of the CopyChild test below. If that test is renamed alone, the child runs
// nothing and prints no code.
constexpr const char* child_filter = "--gtest_filter=CopyChild.CopiesWhatTheParentAsks";

// The command line of a child that copies `source` over `destination` (overwrite set),
// run through `runner` (such as prlimit with its options).
std::string child_command(const std::string& source, const std::string& destination,
                          const std::string& runner = "")
{
    // The assignment stands before the runner, so prlimit inherits the variable and passes it on
    // to this program. Quoting keeps the newline between the two paths intact. An empty runner
    // just leaves extra spaces.
    return std::string(child_variable) + "=" + shell_quoted(source + "\n" + destination) + " " +
           runner + " " + shell_quoted(self_path()) + " " + child_filter;
}

class RefusingBreaker final : public ZubRunnableBreaker
{
public:
    // Refuses at the first question, which the folder copy must report as 1004.
    bool vrb_yield() override { return false; }
};

} // namespace

// Run in a child process by the tests below: copies the file named on the first line of
// the variable over the one on the second and prints the code. Does nothing otherwise.
TEST(CopyChild, CopiesWhatTheParentAsks)
{
    // In an ordinary run the variable is not set and the test passes without doing anything.
    const char* job = std::getenv(child_variable);
    if (job == nullptr)
        return;
    const std::string text = job;
    // The first newline divides source from destination, so the source path must not contain one.
    const std::size_t line = text.find('\n');
    const int code = ZubCopyFileSystemItem(u8(text.substr(0, line)), u8(text.substr(line + 1)),
                                           true, false, 0, nullptr)
                         .code();
    // The parent picks this line out of the test program's other output with grep '^code'.
    std::printf("code %d\n", code);
    std::fflush(stdout);
}

TEST_F(CopyFixture, CopiesAreByteIdenticalWithTheSourcesModeAndDate)
{
    // The sizes run from an empty file over one just below 4096 bytes and one of exactly 1 MiB to
    // others that are no round multiple, so a last partial block is covered. The modes include a
    // read-only source and one with the set-user-ID bit.
    struct Case
    {
        std::size_t size;
        const char* mode;
        bool existing; // an older destination is there to be replaced
    } cases[] = {
        {0, "644", false},         {1, "600", true},         {4095, "755", false},
        {1 << 20, "444", true},    {(1 << 20) + 3, "640", false}, {5'000'001, "4755", true},
    };
    // Raised for each case, so content left over from an earlier case cannot pass for the new
    // copy.
    unsigned seed = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        const std::string source = path("src/file");
        const std::string destination = path("dst/file");
        write_file(source, random_bytes(c.size, seed++));
        run("chmod " + std::string(c.mode) + " " + shell_quoted(source) +
            " && touch -d '2003-04-05 06:07:08.123456789 UTC' " + shell_quoted(source));
        // Clears away the previous case's copy, so that the existing flag alone decides whether
        // there is something to replace.
        run("rm -f " + shell_quoted(destination));
        if (c.existing)
            write_file(destination, "older content");
        ASSERT_EQ(ZubCopyFileSystemItem(u8(source), u8(destination), true, false, 0, nullptr).code(),
                  0);
        EXPECT_EQ(run("cmp " + shell_quoted(source) + " " + shell_quoted(destination) +
                      " && echo same"),
                  "same");
        // %y prints fractions of a second, so the nanoseconds set by touch have to be preserved as
        // well.
        EXPECT_EQ(run("stat -c '%a %y' " + shell_quoted(destination)),
                  run("stat -c '%a %y' " + shell_quoted(source)));
        EXPECT_TRUE(scratch_files(path("dst")).empty());
        // A source left at mode 444 could not be rewritten by an ordinary user in the next case.
        run("chmod 644 " + shell_quoted(source));
    }
    // A file that tells no size has its content read all the same.
    ASSERT_EQ(
        ZubCopyFileSystemItem(u8("/proc/version"), u8(path("dst/version")), true, false, 0, nullptr)
            .code(),
        0);
    EXPECT_EQ(read_file(path("dst/version")), read_file("/proc/version"));
    // Rules out that the comparison before it passed with two empty texts.
    EXPECT_FALSE(read_file("/proc/version").empty());
}

TEST_F(CopyFixture, FailedCopyKeepsTheOldDestinationAndLeavesNoScratchFile)
{
    // Keeps a process that is itself a child from starting further children.
    if (std::getenv(child_variable) != nullptr)
        GTEST_SKIP();
    const std::string source = path("src/big");
    const std::string destination = path("dst/old");
    // 3 MiB is well above the 1 MiB limit set below, so the copy is bound to fail after part of it
    // has been written.
    write_file(source, random_bytes(3 << 20, 7));
    const std::string old = random_bytes(1000, 8);
    write_file(destination, old);
    // A mode other than the usual default makes a change to the old file's permissions visible.
    run("chmod 640 " + shell_quoted(destination));
    // The copy may write 1 MiB only: with SIGXFSZ ignored the write fails (EFBIG).
    const std::string failing = run("trap '' XFSZ; " +
                                    child_command(source, destination, "prlimit --fsize=1048576") +
                                    " | grep '^code'");
    // An ignored signal stays ignored in the programs that the shell starts. The child therefore
    // lives on after the failed write and can return its code and tidy up.
    EXPECT_EQ(failing, "code 1001");
    EXPECT_EQ(read_file(destination), old);
    EXPECT_EQ(run("stat -c %a " + shell_quoted(destination)), "640");
    EXPECT_TRUE(scratch_files(path("dst")).empty());
    // A new destination that fails half-way is removed.
    EXPECT_EQ(run("trap '' XFSZ; " +
                  child_command(source, path("dst/new"), "prlimit --fsize=1048576") +
                  " | grep '^code'"),
              "code 1001");
    EXPECT_FALSE(exists(path("dst/new")));

    // With SIGXFSZ in force the child is killed in mid-copy: the old destination stays.
    int status = 0;
    // Without the trap the signal ends the child at once, and none of its clean-up code runs. The
    // old file can survive this only if the new content was being written somewhere else.
    vindle_test::run_command(child_command(source, destination, "prlimit --fsize=1048576") +
                                 " >/dev/null 2>&1",
                             &status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(read_file(destination), old);

    // Without a limit the same copy replaces it.
    EXPECT_EQ(run(child_command(source, destination) + " | grep '^code'"), "code 0");
    // The same command without prlimit succeeds, which shows that the limit caused the failures
    // above.
    EXPECT_EQ(run("cmp " + shell_quoted(source) + " " + shell_quoted(destination) + " && echo same"),
              "same");
}

TEST_F(CopyFixture, KilledCopyKeepsTheOldDestination)
{
    if (std::getenv(child_variable) != nullptr)
        GTEST_SKIP();
    // The source is a pipe: the child copies what the test writes into it and waits for
    // more, so it is killed surely in mid-copy.
    const std::string source = path("src/pipe");
    const std::string destination = path("dst/old");
    ASSERT_EQ(mkfifo(source.c_str(), 0644), 0);
    const std::string old = random_bytes(5000, 9);
    write_file(destination, old);
    const std::string self = self_path();
    const std::string job = source + "\n" + destination;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child only sets the variable and replaces itself with a new run of this program. If
        // execl fails, _exit ends it without running the parent's test clean-up, which would
        // delete the shared folder.
        setenv(child_variable, job.c_str(), 1);
        execl(self.c_str(), self.c_str(), child_filter, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Opening a pipe for writing waits until the child has opened it for reading, so the copy has
    // begun when this returns.
    const int pipe = open(source.c_str(), O_WRONLY);
    ASSERT_GE(pipe, 0);
    const std::string sent = random_bytes(100000, 10);
    // 100000 bytes are more than a Linux pipe holds by default (65536), so the write finishes only
    // after the child has read a part of them.
    ASSERT_EQ(write(pipe, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    // Wait until the child's scratch file holds what was sent.
    bool in_mid_copy = false;
    // Polls every 5 milliseconds up to 2000 times, so it gives up after about ten seconds.
    for (int attempt = 0; attempt < 2000 && !in_mid_copy; ++attempt)
    {
        for (const std::string& name : scratch_files(path("dst")))
        {
            struct stat status;
            // A scratch file as large as what was sent proves that the child has written
            // everything so far and is now waiting for more.
            in_mid_copy |= stat(path("dst/" + name).c_str(), &status) == 0 &&
                           status.st_size == static_cast<off_t>(sent.size());
        }
        if (!in_mid_copy)
            usleep(5000);
    }
    // SIGKILL cannot be caught, so the child gets no chance to clean up. The pipe must stay open
    // until it is dead: closing it first would look like the end of the file and let the copy
    // complete.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipe);
    EXPECT_TRUE(in_mid_copy);
    // Proves that the signal ended the child and that it had not finished by itself.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_file(destination), old);
}

TEST_F(CopyFixture, FolderMergeKeepsTheDestinationsOtherFilesAndOverwriteWithoutMergeRemovesThem)
{
    ASSERT_EQ(
        ZubCopyFileSystemItem(u8(path("src")), u8(path("dst")), true, true, 2, nullptr).code(), 0);
    EXPECT_TRUE(exists(path("dst/keep.txt")));
    EXPECT_EQ(run("diff -r " + shell_quoted(path("src")) + " " + shell_quoted(path("dst")) +
                  " >/dev/null; echo $?"),
              "1"); // only keep.txt differs
    EXPECT_EQ(read_file(path("dst/sub/b.txt")), "beta");

    // The second copy starts from the merged folder. With overwrite but no merge the destination
    // is replaced as a whole, so keep.txt goes and both trees are equal.
    ASSERT_EQ(
        ZubCopyFileSystemItem(u8(path("src")), u8(path("dst")), true, false, 1, nullptr).code(), 0);
    EXPECT_FALSE(exists(path("dst/keep.txt")));
    EXPECT_EQ(run("diff -r " + shell_quoted(path("src")) + " " + shell_quoted(path("dst")) +
                  " && echo same"),
              "same");
}

TEST_F(CopyFixture, CopiedFileKeepsTheSourceModificationTime)
{
    ASSERT_EQ(
        ZubCopyFileSystemItem(u8(path("src")), u8(path("copy")), false, false, 1, nullptr).code(),
        0);
    EXPECT_EQ(run("stat -c %Y " + shell_quoted(path("copy/sub/b.txt"))),
              run("stat -c %Y " + shell_quoted(path("src/sub/b.txt"))));
    // The absolute number is the fixture's date in seconds since 1970. It makes sure that the
    // comparison above did not match two equally wrong times.
    EXPECT_EQ(run("stat -c %Y " + shell_quoted(path("copy/sub/b.txt"))), "981173106");
}

TEST_F(CopyFixture, FileOntoExistingFileWithoutOverwriteFailsDescribedForTheDestination)
{
    write_file(path("dst/a.txt"), "old");
    const ZubError code = ZubCopyFileSystemItem(u8(path("src/a.txt")), u8(path("dst/a.txt")), false,
                                                false, 0, nullptr);
    // The general code 1001 is returned, while the particular reason, the text of 1049, and the
    // destination path are found only in the thread's description.
    EXPECT_EQ(code.code(), 1001);
    const wxString description = ZubError::get_thread_description().message.to_wx();
    EXPECT_NE(description.Find(wxString::FromUTF8(path("dst/a.txt"))), wxNOT_FOUND) << description;
    EXPECT_NE(description.Find(ZubError::get_message(1049).to_wx()), wxNOT_FOUND) << description;
    EXPECT_TRUE(scratch_files(path("dst")).empty());
    EXPECT_EQ(read_file(path("dst/a.txt")), "old");

    // The same call with overwrite set succeeds, so the existing file was the only obstacle.
    EXPECT_EQ(
        ZubCopyFileSystemItem(u8(path("src/a.txt")), u8(path("dst/a.txt")), true, false, 0, nullptr)
            .code(),
        0);
    EXPECT_EQ(read_file(path("dst/a.txt")), "alpha");
}

TEST_F(CopyFixture, WorkerThreadCapturesItsOwnLogMessages)
{
    write_file(path("dst/a.txt"), "old");
    int code = 0;
    bool described = false;
    // Descriptions are kept per thread, so the worker has to read its own before it ends. The main
    // thread would see a different one.
    std::thread worker(
        [&]
        {
            code = ZubCopyFileSystemItem(u8(path("src/a.txt")), u8(path("dst/a.txt")), false, false,
                                         0, nullptr)
                       .code();
            described = !ZubError::get_thread_description().message.is_empty();
        });
    // Joining makes the worker's results visible here; reading them earlier would be a data race.
    worker.join();
    EXPECT_EQ(code, 1001);
    EXPECT_TRUE(described);
}

TEST_F(CopyFixture, RefusingBreakerCancelsTheFolderCopy)
{
    RefusingBreaker breaker;
    EXPECT_EQ(
        ZubCopyFileSystemItem(u8(path("src")), u8(path("copy")), false, false, 1, &breaker).code(),
        1004);
    EXPECT_FALSE(exists(path("copy/a.txt")));
}

TEST_F(CopyFixture, OverlappingSourceAndDestinationAreRefusedBeforeAnythingIsRemoved)
{
    // With this link, one place can be reached by two different paths, so comparing the path texts
    // is not enough to find an overlap.
    run("ln -s src " + shell_quoted(path("alias")));
    // The pairs cover the same folder, a destination inside the source and a source inside the
    // destination, spelled plainly, through the link or with dots. As overwrite is set without
    // merge, going ahead could delete the source before it is read.
    const std::string cases[][2] = {
        {"src", "src"},   {"src", "src/sub/inner"}, {"src/sub", "src"},
        {"src", "alias"}, {"src", "./src/../src"},  {"alias/sub", "src"},
    };
    for (const auto& pair : cases)
    {
        SCOPED_TRACE(pair[0] + std::string(" -> ") + pair[1]);
        EXPECT_EQ(
            ZubCopyFileSystemItem(u8(path(pair[0])), u8(path(pair[1])), true, false, 2, nullptr)
                .code(),
            1014);
    }
    EXPECT_EQ(read_file(path("src/sub/b.txt")), "beta");
    // "srcx" begins with the same letters as "src" but is a separate folder, so a bare prefix
    // comparison would refuse it wrongly.
    EXPECT_EQ(
        ZubCopyFileSystemItem(u8(path("src")), u8(path("srcx")), true, false, 2, nullptr).code(),
        0);
}

TEST_F(CopyFixture, SettingOneDateLeavesTheOtherUnchanged)
{
    // access 2005-01-01, modification 2001-02-03 04:05:06 (UTC), as touch sets them.
    const std::string file = path("src/sub/b.txt");
    const ZubDate date = ZubDate::from_time_t(1'200'000'000, true);
    const struct
    {
        bool access;
        bool modification;
        const char* expected; // "%X %Y" of stat
    } cases[] = {
        {false, true, "1104537600 1200000000"},
        {true, false, "1200000000 981173106"},
        {true, true, "1200000000 1200000000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Both dates are set back on each turn, so a value written by the case before cannot hide
        // a missing or unwanted change.
        run("touch -m -d '2001-02-03 04:05:06 UTC' " + shell_quoted(file) +
            " && touch -a -d '2005-01-01 00:00:00 UTC' " + shell_quoted(file));
        // A null pointer means that this date is to stay as it is. The first of the three is null
        // in all cases.
        EXPECT_EQ(ZubSetFileDates(u8(file), nullptr, c.modification ? &date : nullptr,
                                  c.access ? &date : nullptr)
                      .code(),
                  0);
        EXPECT_EQ(run("stat -c '%X %Y' " + shell_quoted(file)), c.expected);
    }
    // The last case left the access date at 1200000000. It is moved away first, so that a call
    // which also changed the access date would show.
    run("touch -a -d '2005-01-01 00:00:00 UTC' " + shell_quoted(file));
    EXPECT_EQ(ZubSetModificationDate(u8(file), date).code(), 0);
    EXPECT_EQ(run("stat -c '%X %Y' " + shell_quoted(file)), "1104537600 1200000000");
    EXPECT_NE(ZubSetModificationDate(u8(path("missing")), date).code(), 0);
}

TEST(ZubCompareDates, TolerancesAndMethods)
{
    const ZubDate base = ZubDate::from_time_t(1'000'000'000, true);
    // Adding a number to a date moves it by days, hence the division by the 86400 seconds of a
    // day.
    auto later = [&](double seconds) { return base + seconds / 86400.0; };
    // A fixed difference of 3600 excuses exactly one hour, not 3601 seconds. Any multiple also
    // excuses 7200, yet two days, 48 times 3600, still differ, so that method has an upper bound.
    // With n at 0 neither method excuses anything. The coarse flag lets one second pass as equal.
    struct Case
    {
        double apart;
        EDateComparisonMethod method;
        std::uint32_t n;
        bool coarse;
        int expected;
    } cases[] = {
        {1, date_comparison_default, 0, true, 0},
        {1, date_comparison_default, 0, false, -1},
        {3600, date_comparison_fixed_diff, 3600, false, 0},
        {3601, date_comparison_fixed_diff, 3600, false, -1},
        {7200, date_comparison_any_multiple, 3600, false, 0},
        {2 * 86400, date_comparison_any_multiple, 3600, false, -1},
        {3600, date_comparison_fixed_diff, 0, false, -1},
        {7200, date_comparison_any_multiple, 0, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.apart);
        EXPECT_EQ(ZubCompareDates(base, later(c.apart), c.method, c.n, 0, 0, c.coarse), c.expected);
        // Swapping the two dates must turn the sign round, and equal dates must stay equal.
        EXPECT_EQ(ZubCompareDates(later(c.apart), base, c.method, c.n, 0, 0, c.coarse),
                  -c.expected);
    }
    // With 60 as the fifth argument, a date one minute later than the base compares as equal even
    // without the coarse flag.
    EXPECT_EQ(ZubCompareDates(base, later(60), date_comparison_default, 0, 60, 0, false), 0);
}

TEST(ZubCompareDates, MethodNames)
{
    // The position in this array is the numeric value of the method, so the order must follow the
    // enum.
    const char* names[] = {"", "exact", "fixed-diff", "any-multiple-diff"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(fnEDateComparisonMethod_to_name(i).to_wx(), wxString(names[i]));
        EDateComparisonMethod value = date_comparison_default;
        EXPECT_TRUE(fnEDateComparisonMethod_from_name(u8(names[i]), value));
        EXPECT_EQ(value, i);
    }
    // A number outside the known methods gives an empty text.
    EXPECT_EQ(fnEDateComparisonMethod_to_name(7).to_wx(), wxString());
    EDateComparisonMethod value = date_comparison_exact;
    // Names are matched with their letter case, and a failed lookup leaves the caller's value as
    // it was.
    EXPECT_FALSE(fnEDateComparisonMethod_from_name(u8("Exact"), value));
    EXPECT_EQ(value, date_comparison_exact);
}

TEST(ZubPathQueries, TemporaryFolderAndExecutable)
{
    const ZubDescStr folder = ZubGetTemporaryFolder();
    const std::string text = folder.to_wx().ToStdString();
    EXPECT_FALSE(text.empty());
    // The folder comes without a closing slash, so a caller has to add one before a file name.
    EXPECT_NE(text.back(), '/');
    EXPECT_EQ(run("test -d " + shell_quoted(text) + " && echo folder"), "folder");
    ZubDescStr path;
    ASSERT_EQ(ZubGetExecutablePath(path).code(), 0);
    // Ties the test to the name of the built program; renaming that program means changing this
    // text too.
    EXPECT_NE(path.to_wx().Find("zublin_platform_tests"), wxNOT_FOUND);
}
