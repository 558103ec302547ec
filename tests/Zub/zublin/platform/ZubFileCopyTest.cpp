#include "Zub/zublin/platform/ZubFileCopy.h"

#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "tests/support/TestProcess.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <wx/string.h>

using vindle_test::run;
using vindle_test::shell_quoted;

namespace
{

ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.c_str(), text.size(), ZubEnc::utf8);
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
        char name[] = "/tmp/vindle-copy-XXXXXX";
        root = mkdtemp(name);
        run("mkdir -p " + shell_quoted(root + "/src/sub") + " " + shell_quoted(root + "/dst"));
        write_file(root + "/src/a.txt", "alpha");
        write_file(root + "/src/sub/b.txt", "beta");
        write_file(root + "/dst/keep.txt", "keep");
        run("touch -d '2001-02-03 04:05:06 UTC' " + shell_quoted(root + "/src/sub/b.txt"));
    }
    void TearDown() override { run("rm -rf " + shell_quoted(root)); }
    std::string path(const std::string& relative) const { return root + "/" + relative; }
};

class RefusingBreaker final : public ZubRunnableBreaker
{
public:
    bool vrb_yield() override { return false; }
};

} // namespace

TEST_F(CopyFixture, FolderMergeKeepsTheDestinationsOtherFilesAndOverwriteWithoutMergeRemovesThem)
{
    ASSERT_EQ(
        ZubCopyFileSystemItem(u8(path("src")), u8(path("dst")), true, true, 2, nullptr).code(), 0);
    EXPECT_TRUE(exists(path("dst/keep.txt")));
    EXPECT_EQ(run("diff -r " + shell_quoted(path("src")) + " " + shell_quoted(path("dst")) +
                  " >/dev/null; echo $?"),
              "1"); // only keep.txt differs
    EXPECT_EQ(read_file(path("dst/sub/b.txt")), "beta");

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
    EXPECT_EQ(run("stat -c %Y " + shell_quoted(path("copy/sub/b.txt"))), "981173106");
}

TEST_F(CopyFixture, FileOntoExistingFileWithoutOverwriteFailsWithTheToolkitsMessage)
{
    write_file(path("dst/a.txt"), "old");
    const ZubError code = ZubCopyFileSystemItem(u8(path("src/a.txt")), u8(path("dst/a.txt")), false,
                                                false, 0, nullptr);
    EXPECT_EQ(code.code(), 1001);
    EXPECT_FALSE(ZubError::get_thread_description().message.is_empty());
    EXPECT_EQ(read_file(path("dst/a.txt")), "old");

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
    std::thread worker(
        [&]
        {
            code = ZubCopyFileSystemItem(u8(path("src/a.txt")), u8(path("dst/a.txt")), false, false,
                                         0, nullptr)
                       .code();
            described = !ZubError::get_thread_description().message.is_empty();
        });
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
    run("ln -s src " + shell_quoted(path("alias")));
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
        run("touch -m -d '2001-02-03 04:05:06 UTC' " + shell_quoted(file) +
            " && touch -a -d '2005-01-01 00:00:00 UTC' " + shell_quoted(file));
        EXPECT_EQ(ZubSetFileDates(u8(file), nullptr, c.modification ? &date : nullptr,
                                  c.access ? &date : nullptr)
                      .code(),
                  0);
        EXPECT_EQ(run("stat -c '%X %Y' " + shell_quoted(file)), c.expected);
    }
    run("touch -a -d '2005-01-01 00:00:00 UTC' " + shell_quoted(file));
    EXPECT_EQ(ZubSetModificationDate(u8(file), date).code(), 0);
    EXPECT_EQ(run("stat -c '%X %Y' " + shell_quoted(file)), "1104537600 1200000000");
    EXPECT_NE(ZubSetModificationDate(u8(path("missing")), date).code(), 0);
}

TEST(ZubCompareDates, TolerancesAndMethods)
{
    const ZubDate base = ZubDate::from_time_t(1'000'000'000, true);
    auto later = [&](double seconds) { return base + seconds / 86400.0; };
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
        EXPECT_EQ(ZubCompareDates(later(c.apart), base, c.method, c.n, 0, 0, c.coarse),
                  -c.expected);
    }
    EXPECT_EQ(ZubCompareDates(base, later(60), date_comparison_default, 0, 60, 0, false), 0);
}

TEST(ZubCompareDates, MethodNames)
{
    const char* names[] = {"", "exact", "fixed-diff", "any-multiple-diff"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(fnEDateComparisonMethod_to_name(i).to_wx(), wxString(names[i]));
        EDateComparisonMethod value = date_comparison_default;
        EXPECT_TRUE(fnEDateComparisonMethod_from_name(u8(names[i]), value));
        EXPECT_EQ(value, i);
    }
    EXPECT_EQ(fnEDateComparisonMethod_to_name(7).to_wx(), wxString());
    EDateComparisonMethod value = date_comparison_exact;
    EXPECT_FALSE(fnEDateComparisonMethod_from_name(u8("Exact"), value));
    EXPECT_EQ(value, date_comparison_exact);
}

TEST(ZubPathQueries, TemporaryFolderAndExecutable)
{
    const ZubDescStr folder = ZubGetTemporaryFolder();
    const std::string text = folder.to_wx().ToStdString();
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '/');
    EXPECT_EQ(run("test -d " + shell_quoted(text) + " && echo folder"), "folder");
    ZubDescStr path;
    ASSERT_EQ(ZubGetExecutablePath(path).code(), 0);
    EXPECT_NE(path.to_wx().Find("zublin_platform_tests"), wxNOT_FOUND);
}
