// The help controller over the built help book: loaded once on the first request, a missing
// book told on every request, no context popups, and the window settings that survive a
// restart through the configuration's text; the GUI host's help and browser-failure dialog.
#include "pallwick/vindle/gui/app/ZPHelpController.h"

#include "pallwick/vindle/gui/app/ZPVindleUiResources.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/pallwick/vindle/gui/app/ZPVindleGuiShellFixture.h"
#include "tests/support/TempFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/html/helpfrm.h>

namespace
{
const wxString book = wxString(VINDLE_SHARE_DIR) + "/vindle_en";

class ZPHelpControllerTest : public testing::Test
{
protected:
    ZPHelpControllerTest() { fnEnsureArchiveFileSystemHandler(); }
    std::vector<std::string> dialogs;
    vindle_test::DialogAnswerer answerer{[this](wxDialog& dialog) {
        dialogs.push_back(dialog.GetTitle().utf8_string() + vindle_test::dialog_texts(&dialog));
    }};
};

TEST_F(ZPHelpControllerTest, TheBookLoadsOnceOnTheFirstRequest)
{
    ZPHelpController help;
    help.set_book_name(book);
    EXPECT_FALSE(help.is_loaded());
    EXPECT_TRUE(help.DisplaySection(2));
    EXPECT_TRUE(help.is_loaded());
    EXPECT_TRUE(help.DisplaySection(wxString("cmdline.htm")));
    EXPECT_TRUE(help.DisplayContents());
    EXPECT_EQ(1u, help.GetHelpData()->GetBookRecArray().size());
    EXPECT_NE(nullptr, help.GetFrame());
    // Context popups show nothing.
    EXPECT_FALSE(help.DisplayContextPopup(1));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(ZPHelpControllerTest, AMissingBookIsToldOnEveryRequest)
{
    vindle_test::TempDir folder;
    ZPHelpController help;
    help.set_book_name(folder.path + "/vindle_en");
    const std::string told = "Error|Cannot find help file " + folder.path + "/vindle_en.";
    EXPECT_FALSE(help.DisplaySection(1));
    EXPECT_FALSE(help.DisplaySection(wxString("index.htm")));
    EXPECT_FALSE(help.DisplayContextPopup(1));
    EXPECT_EQ(nullptr, help.GetFrameParameters());
    EXPECT_EQ(std::vector<std::string>(4, told), dialogs);
    EXPECT_FALSE(help.is_loaded());

    // Once the book is there the next request finds it.
    std::filesystem::copy_file(book.utf8_string() + ".zip", folder.path + "/vindle_en.zip");
    EXPECT_TRUE(help.DisplayContents());
    EXPECT_EQ(4u, dialogs.size());
}

TEST_F(ZPHelpControllerTest, WindowSettingsSurviveARestart)
{
    ZubDescStr saved;
    {
        ZPHelpController help;
        help.set_book_name(book);
        EXPECT_FALSE(help.has_settings());
        EXPECT_TRUE(help.save_settings().is_empty());
        help.restore_settings(ZubDescStr(wxString()));
        ASSERT_TRUE(help.DisplayContents());
        help.GetFrame()->SetSize(wxSize(612, 433));
        saved = help.save_settings();
    }
    const wxString text = saved.to_wx();
    EXPECT_NE(wxNOT_FOUND, text.Find("hcW=612")) << text;
    EXPECT_NE(wxNOT_FOUND, text.Find("hcH=433")) << text;

    ZPHelpController restarted;
    restarted.set_book_name(book);
    restarted.restore_settings(saved);
    ASSERT_TRUE(restarted.DisplayContents());
    EXPECT_EQ(wxSize(612, 433), restarted.GetFrame()->GetSize());
    // A closed window wrote its settings into the store: they come out again.
    restarted.GetFrame()->SetSize(wxSize(500, 400));
    restarted.GetFrame()->Close();
    EXPECT_NE(wxNOT_FOUND, restarted.save_settings().to_wx().Find("hcW=500"));
}

class ZPVindleGuiShellHelpTest : public ZPVindleGuiShellFixture
{
protected:
    std::vector<std::string> dialogs;
    vindle_test::DialogAnswerer answerer{[this](wxDialog& dialog) {
        dialogs.push_back(dialog.GetTitle().utf8_string() + vindle_test::dialog_texts(&dialog));
    }};
};

TEST_F(ZPVindleGuiShellHelpTest, HelpExistsOnlyOnceTheGuiServicesAreUp)
{
    ZPVindleApp& core = shell->core();
    ZubDescStr text;
    EXPECT_FALSE(core.show_help_section(1));
    EXPECT_FALSE(core.show_help_topic("index.htm"));
    EXPECT_FALSE(shell->save_help_settings(text));

    shell->init_gui_services(ZubDescStr(wxString("hcW=640\nhcH=480\n")));
    shell->set_help_book_name(book);
    EXPECT_TRUE(core.show_help_topic("cmdline.htm"));
    EXPECT_TRUE(core.show_help_section(1));
    EXPECT_EQ(wxSize(640, 480), shell->get_help_controller()->GetFrame()->GetSize());
    ASSERT_TRUE(shell->save_help_settings(text));
    EXPECT_NE(wxNOT_FOUND, text.to_wx().Find("hcW=640"));
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(ZPVindleGuiShellHelpTest, ABrowserThatCannotStartShowsTheAddressToCopy)
{
    ZPVindleApp& core = shell->core();
    core.config->environment_options.htmlbrowser_command =
        ZubDescStr(wxString("/nonexistent/browser $(inputurl)"));
    core.launch_browser("http://example.org/a b", false);
    EXPECT_EQ(std::vector<std::string>{"Nordtafel|Could not find or launch a default "
                                       "browser|http://example.org/a b"},
              dialogs);
}
} // namespace
