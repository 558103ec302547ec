// Reading "user-dirs.dirs" as xdg-user-dir does: a table of file texts, each checked against
// the peer itself.
#include "pallwick/common/src/services/NQUserDirs.h"

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

// The expected value comes from running the tool on the same file, so a row needs only its text
// and no written answer. Both sides find the file and the home directory through the environment,
// which is why it is set before the loop.
TEST(NQUserDirsTest, DesktopAsXdgUserDirNamesIt)
{
    const char* const texts[] = {
        "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n",
        "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/A\"\n"
        "XDG_DESKTOP_DIR=\"$HOME/B\"\n",
        "XDG_DESKTOP_DIR=\"/srv/desk\"\n",
        "XDG_DESKTOP_DIR=\"$HOME\"\n",
        "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
        "#XDG_DESKTOP_DIR=\"$HOME/No\"\n",
        "XDG_DESKTOP_DIR=\"$HOME/Bureau\"", // no final line end
        "  XDG_DESKTOP_DIR=\"$HOME/Indented\"\n",
        nullptr, // no file
    };
    vindle_test::TempDir root;
    const std::string home = root.file("home");
    const std::string config = root.file("config");
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const char* saved = std::getenv("HOME");
    // Copied before HOME is set below, because that call may invalidate the pointer getenv
    // returned.
    const std::string previous = saved ? saved : "";
    setenv("HOME", home.c_str(), 1);
    for (const char* text : texts)
    {
        // Clears the text of the row before, so that the null row really runs without a file.
        // Removing a file that does not exist, as on the first pass, is no error.
        std::filesystem::remove(config + "/user-dirs.dirs");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // either reader opens the file.
        if (text)
            std::ofstream(config + "/user-dirs.dirs") << text;
        EXPECT_EQ(vindle_test::run("xdg-user-dir DESKTOP"), fnGetXdgDesktopFolder().utf8_string())
            << (text ? text : "(no file)");
    }
    previous.empty() ? unsetenv("HOME") : setenv("HOME", previous.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
}

TEST(NQUserDirsTest, MissingKeyLeavesTheValue)
{
    wxString value = "kept";
    // A text without the wanted key answers false and leaves the caller's value, so a default can
    // be put there beforehand.
    EXPECT_FALSE(
        fnParseUserDirsEntry("XDG_MUSIC_DIR=\"$HOME/M\"\n", "XDG_DESKTOP_DIR", "/h", value));
    EXPECT_EQ("kept", value);
    // An empty quoted value counts as found: it answers true and overwrites "kept", so true does
    // not mean a non-empty value.
    EXPECT_TRUE(fnParseUserDirsEntry("XDG_DESKTOP_DIR=\"\"\n", "XDG_DESKTOP_DIR", "/h", value));
    EXPECT_EQ("", value);
}
