// The user-interface resources: the built archive's five files (unzip, xmllint), loading it,
// a corrupt file that stops the loading and a retry that loads all five; the tips.
#include "pallwick/vindle/gui/app/ZPVindleUiResources.h"

#include "tests/pallwick/vindle/gui/app/ZPVindleGuiShellFixture.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

namespace
{
using vindle_test::shell_quoted;

const std::string share = VINDLE_SHARE_DIR;

// A resource file holding one panel named `name`.
std::string resource_file(const std::string& name)
{
    return "<?xml version=\"1.0\"?>\n<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" "
           "version=\"2.5.3.0\">\n  <object class=\"wxPanel\" name=\"" +
           name + "\"/>\n</resource>\n";
}

class ZPVindleUiResourcesTest : public ZPVindleGuiShellFixture
{
protected:
    void SetUp() override { delete wxXmlResource::Set(new wxXmlResource()); }
    void TearDown() override
    {
        ZPVindleGuiShellFixture::TearDown();
        fnSetResourcesDirOverride(wxString());
    }
    // "<folder>/ui.zip" made by zip from the five files, the third `third` (a panel
    // "res<i>" in the others; `first` names the first one's).
    void write_archive(const std::string& folder, const std::string& third,
                       const std::string& first = "res0")
    {
        std::string names;
        for (int i = 0; i < 5; ++i)
        {
            const std::string name = kUiResourceFiles[i];
            vindle_test::write_file(
                folder + "/" + name,
                i == 2 ? third : resource_file(i == 0 ? first : "res" + std::to_string(i)));
            names += " " + shell_quoted(name);
        }
        // Written beside it and renamed over it, as an installation would replace it.
        vindle_test::run("cd " + shell_quoted(folder) + " && rm -f new.zip && zip -q new.zip" +
                         names + " && mv new.zip ui.zip");
    }
    static bool has(const char* name)
    {
        return wxXmlResource::Get()->GetResourceNode(name) != nullptr;
    }

};

TEST_F(ZPVindleUiResourcesTest, TheBuiltArchiveHoldsTheFiveWellFormedFilesInOrder)
{
    const std::string archive = shell_quoted(share + "/ui.zip");
    std::istringstream listing(vindle_test::run("unzip -Z1 " + archive));
    std::vector<std::string> members;
    for (std::string line; std::getline(listing, line);)
        members.push_back(line);
    EXPECT_EQ(std::vector<std::string>(std::begin(kUiResourceFiles), std::end(kUiResourceFiles)),
              members);
    for (const char* name : kUiResourceFiles)
    {
        int status = -1;
        const std::string out = vindle_test::run_command(
            "unzip -p " + archive + " " + shell_quoted(name) + " | xmllint --noout - 2>&1",
            &status);
        EXPECT_EQ(0, status) << name << ": " << out;
        // And the archive's copy is the tree's.
        EXPECT_EQ(vindle_test::read_file(std::string(VINDLE_UI_SOURCE_DIR) + "/" + name),
                  vindle_test::run("unzip -p " + archive + " " + shell_quoted(name)) + "\n")
            << name;
    }
}

TEST_F(ZPVindleUiResourcesTest, LoadingTheBuiltArchiveMakesThemAvailable)
{
    fnSetResourcesDirOverride(share);
    ZPVindleApp& core = shell->core();
    EXPECT_FALSE(core.resources_available);
    EXPECT_TRUE(core.ensure_resources_available());
    EXPECT_TRUE(core.resources_available);
    EXPECT_TRUE(wxXmlResource::Get()->GetFlags() & wxXRC_NO_RELOADING);
}

TEST_F(ZPVindleUiResourcesTest, ACorruptFileStopsTheLoadingAndARetryLoadsAllFive)
{
    vindle_test::TempDir folder;
    write_archive(folder.path, "<?xml version=\"1.0\"?>\n<resource><object class=\"wxPanel\"");
    fnSetResourcesDirOverride(folder.path);
    ZPVindleApp& core = shell->core();
    EXPECT_FALSE(core.ensure_resources_available());
    EXPECT_FALSE(core.resources_available);
    EXPECT_TRUE(has("res0"));
    EXPECT_TRUE(has("res1"));
    EXPECT_FALSE(has("res3"));
    EXPECT_FALSE(has("res4"));

    // Mended, with the first file changed too: the retry loads every file again.
    write_archive(folder.path, resource_file("res2"), "res0b");
    EXPECT_TRUE(core.ensure_resources_available());
    for (const char* name : {"res0b", "res1", "res2", "res3", "res4"})
        EXPECT_TRUE(has(name)) << name;
    EXPECT_FALSE(has("res0"));
    // Available now: no further loading.
    write_archive(folder.path, "corrupt");
    EXPECT_TRUE(core.ensure_resources_available());
}

TEST_F(ZPVindleUiResourcesTest, TipsAdvanceAndTheCheckBoxDecidesTheNextStart)
{
    std::vector<std::string> shown;
    bool clear_box = false;
    vindle_test::DialogAnswerer answerer(
        [&](wxDialog& dialog)
        {
            shown.push_back(dialog.GetTitle().utf8_string() + vindle_test::dialog_texts(&dialog));
            if (clear_box)
                vindle_test::untick_check_boxes(&dialog);
        });
    auto* parent = new wxFrame(nullptr, wxID_ANY, "main");
    parent->Show();
    // Tips are counted by line; comment lines are skipped, and the count wraps at the end.
    vindle_test::TempFile tips("# comment\nfirst tip\nsecond tip\n");

    bool show = true;
    std::int32_t next = 0;
    fnShowTips(parent, tips.path, show, next);
    EXPECT_TRUE(show);
    EXPECT_EQ(2, next);
    clear_box = true;
    fnShowTips(parent, tips.path, show, next);
    EXPECT_FALSE(show);
    EXPECT_EQ(3, next);
    fnShowTips(parent, tips.path, show, next);
    EXPECT_EQ(2, next);
    ASSERT_EQ(3u, shown.size());
    EXPECT_NE(std::string::npos, shown[0].find("Tip of the Day|Did you know...|first tip"))
        << shown[0];
    EXPECT_NE(std::string::npos, shown[1].find("|second tip")) << shown[1];
    EXPECT_NE(std::string::npos, shown[2].find("|first tip")) << shown[2];

    // A missing file: the provider's notice.
    fnShowTips(parent, tips.path + ".missing", show, next);
    ASSERT_EQ(4u, shown.size());
    EXPECT_NE(std::string::npos, shown[3].find("Tips not available")) << shown[3];
    parent->Destroy();
}
} // namespace
