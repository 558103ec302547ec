// Report side files (where they go, one creation of their folder, unique names) and the
// statistics accumulator's reset and copies.
#include "pallwick/vindle/src/document/SReportFilesFolder.h"

#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentHelpers.h"
#include "tests/pallwick/vindle/src/document/ZPVDOutputsTestSupport.h"
#include "tests/support/TempFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vindle_test;

namespace
{
// A URL naming a stream: no path of its own.
class PathlessUrl : public MemoryUrl
{
public:
    using MemoryUrl::MemoryUrl;
    bool has_path() const override { return false; }
};

// Counts folder creations.
class CountingFs : public MemoryFileSystem
{
public:
    ZubSmartPtr<IZPDCFileSystemItem> create_folder(const IZPDCVFSUrl& url, int mode, bool parents,
                                                   NQUserInterface* ui) override
    {
        ++creations;
        modes.push_back(mode);
        if (fail)
            throw ZubError(1049, "refused");
        return MemoryFileSystem::create_folder(url, mode, parents, ui);
    }
    using IZPDCFileSystem::create_folder;
    int creations = 0;
    bool fail = false;
    std::vector<int> modes;
};

class SideFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        fs->add_folder("/out");
    }
    void TearDown() override { IZPDCFileSystemPlugin::uninstall_all(); }

    ZubSmartPtr<CountingFs> fs{new CountingFs()};
};

TEST_F(SideFiles, FolderBesideOrOwnOrTemporary)
{
    const ZPUrlPtr report = fs->url("/out/report.html");
    SReportFilesFolder own;
    own.setup(report, true);
    EXPECT_EQ("/out/report_files", str8(own.folder_url->get_path()));
    EXPECT_EQ("../report_files", str8(own.relative_path));
    EXPECT_EQ("report_files", str8(own.folder_name_prefix));
    EXPECT_FALSE(own.temporary);
    EXPECT_EQ("/out/report_files/x.png", str8(own.get_file_url(u8s("x.png"))->get_path()));

    SReportFilesFolder beside;
    beside.setup(report, false);
    EXPECT_EQ("/out", str8(beside.folder_url->get_path()));
    EXPECT_EQ("..", str8(beside.relative_path));
    EXPECT_EQ("", str8(beside.folder_name_prefix));

    // No path: a folder under a new temporary name, created on the local file system.
    SReportFilesFolder temporary;
    temporary.setup(ZPUrlPtr(new PathlessUrl(fs.pointer(), "/out/stream")), true);
    ASSERT_TRUE(temporary.temporary);
    const std::string folder = str8(temporary.folder_url->get_path());
    EXPECT_EQ(0, temporary.ensure_created(nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(str8(ZubFileSystem::get_private_temporary_folder()),
              std::filesystem::path(folder).parent_path().string());
}

TEST_F(SideFiles, FolderIsCreatedOnce)
{
    SReportFilesFolder files;
    files.setup(fs->url("/out/report.html"), true);
    fs->fail = true;
    EXPECT_EQ(1049, files.ensure_created(nullptr));
    EXPECT_FALSE(files.created);
    fs->fail = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, files.ensure_created(nullptr));
    EXPECT_TRUE(files.created);
    EXPECT_EQ(2, fs->creations);
    EXPECT_EQ((std::vector<int>{kOpenAlways, kOpenAlways}), fs->modes);
    EXPECT_TRUE(fs->nodes["/out/report_files"].folder);
}

TEST_F(SideFiles, UniqueNames)
{
    SReportFilesFolder files;
    struct Step
    {
        const char* requested;
        bool create;
        const char* name;
    } steps[] = {
        {"a/x.png", true, "x.png"},  {"b/X.PNG", true, "X.PNG_1"}, {"a/x.png", true, "x.png"},
        {"c/x.Png", false, ""},      {"b/X.PNG", false, "X.PNG_1"}, {"c/x.Png", true, "x.Png_2"},
        {"y.png", true, "y.png"},
    };
    for (const Step& step : steps)
        EXPECT_EQ(step.name, str8(files.get_unique_file_name(u8s(step.requested), step.create)))
            << step.requested;

    // A reserved report name is taken: the first side file of that name gets a suffix.
    SReportFilesFolder reserved;
    reserved.reserve_name(u8s("out/x.html"));
    EXPECT_EQ("x_1", str8(reserved.get_unique_file_name(u8s("img/x"), true)));
    EXPECT_EQ("x.html", str8(reserved.get_unique_file_name(u8s("x.html"), true)));
}

TEST(StatsAccumulation, ResetCopyAndDataSetReset)
{
    SStatsAccumulation stats(3);
    stats.set_all_wanted(true);
    EXPECT_EQ((std::vector<std::uint8_t>{1, 1, 1}), stats.wanted);
    stats.counts = {2, 100, 3};
    stats.sums = {10, 1000, 20};
    stats.items[ZPUrlPtr()] = true;
    ASSERT_EQ(1, stats.items.Count());

    SStatsAccumulation copy(3);
    copy.wanted = {0, 1, 0};
    copy.copy_values(stats);
    EXPECT_EQ(stats.counts, copy.counts);
    EXPECT_EQ(stats.sums, copy.sums);
    EXPECT_EQ((std::vector<std::uint8_t>{0, 1, 0}), copy.wanted);
    EXPECT_EQ(0, copy.items.Count());
    EXPECT_EQ(1000u, copy.sum_wanted_sums());

    stats.reset();
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0}), stats.wanted);
    EXPECT_EQ((std::vector<std::int32_t>{0, 0, 0}), stats.counts);
    EXPECT_EQ((std::vector<std::uint64_t>{0, 0, 0}), stats.sums);
    EXPECT_EQ(0, stats.items.Count());

    static const ZubDataSetProfile::SMemberTableEntry member[] = {
        {10, -1, "all/count", 9, ZubEnc::utf8, ZubDataSetProfile::TYPE_INT32}};
    ZubDataSet statistics(ZubSmartPtr<ZubDataSetProfile>(new ZubDataSetProfile({member, 1})));
    ASSERT_TRUE(statistics.set_value(10, 5));
    fnResetDataSet(statistics);
    std::uint64_t value = 0;
    EXPECT_FALSE(statistics.get_value(10, value));
    EXPECT_FALSE(statistics.get_profile());
}
} // namespace
