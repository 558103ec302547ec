// XML of the small application records: shortcuts, update checking, window layout and
// options handling; saved documents checked by xmllint and ElementTree.
#include "pallwick/vindle/src/config/ZPVindleAppRecords.h"

#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

TEST(ZPVindleAppRecords, KeyboardShortcut)
{
    SNQKeyboardShortcut shortcut;
    EXPECT_EQ("r macro_name= keys=", saved_record(SaveKeyboardShortcutToXML, shortcut, 0));
    SNQKeyboardShortcut back;
    EXPECT_EQ(0, loaded_record(LoadKeyboardShortcutFromXML, back,
                               R"(<r macro_name="tidy &amp; go" keys="Ctrl+Shift+T"/>)"));
    EXPECT_EQ("tidy & go", str(back.macro_name));
    EXPECT_EQ("Ctrl+Shift+T", str(back.keys));
    EXPECT_EQ(1090, loaded_record(LoadKeyboardShortcutFromXML, back, R"(<r macro_name="m"/>)"));
    EXPECT_EQ("m", str(back.macro_name));
    EXPECT_EQ("Ctrl+Shift+T", str(back.keys));
}

TEST(ZPVindleAppRecords, SoftwareUpdateChecking)
{
    SNQSoftwareUpdateChecking checking;
    EXPECT_EQ("r prompt_software_check=no last_software_check=FFFFFFFFFFFFFFFF",
              saved_record(SaveSoftwareUpdateCheckingToXML, checking, 0));
    checking.software_check_period = -3;
    checking.last_software_check = ZubDate(45000.5);
    XmlSerializer xml;
    EXPECT_EQ(0, SaveSoftwareUpdateCheckingToXML(xml, nullptr, u8("r"), checking, 0));
    EXPECT_NE(std::string::npos, str(xml.GetXML()).find(R"(software_check_period="-3")"));
    SNQSoftwareUpdateChecking back;
    EXPECT_EQ(0, LoadSoftwareUpdateCheckingFromXML(xml, nullptr, u8("r"), back));
    EXPECT_EQ(-3, back.software_check_period);
    EXPECT_EQ(checking.last_software_check.to_double(), back.last_software_check.to_double());
    EXPECT_EQ(0, loaded_record(
                     LoadSoftwareUpdateCheckingFromXML, back,
                     R"(<r prompt_software_check="yes" last_software_check="FFFFFFFFFFFFFFFF"/>)"));
    EXPECT_EQ(28, back.software_check_period);
    EXPECT_TRUE(back.prompt_software_check);
    EXPECT_TRUE(back.last_software_check.is_null());
    EXPECT_EQ(1090, loaded_record(LoadSoftwareUpdateCheckingFromXML, back,
                                  R"(<r prompt_software_check="yes"/>)"));
    EXPECT_EQ(1090, loaded_record(LoadSoftwareUpdateCheckingFromXML, back,
                                  R"(<r prompt_software_check="maybe" last_software_check="0"/>)"));
}

TEST(ZPVindleAppRecords, WindowLayout)
{
    SZPVindleAppLayoutMRU layout;
    EXPECT_EQ("r help_settings= launcher_columns= comments=",
              saved_record(SaveAppLayoutWindowToXML, layout, 0));
    EXPECT_EQ("r maximized=no frame_x=-1 frame_y=-1 frame_height=0 frame_width=0 "
              "panels_perspective= help_settings= launcher_columns= comments=",
              saved_record(SaveAppLayoutWindowToXML, layout, 1));
    layout.help_settings = u8("h");
    layout.launcher_columns = u8("c");
    layout.comments = u8("x");
    layout.frame_x = 40;
    EXPECT_EQ(0, loaded_record(LoadAppLayoutWindowFromXML, layout, R"(<r maximized="yes"/>)"));
    EXPECT_TRUE(layout.maximized);
    EXPECT_EQ(-1, layout.frame_x);
    EXPECT_EQ("h c x", str(layout.help_settings) + " " + str(layout.launcher_columns) + " " +
                           str(layout.comments));
    EXPECT_EQ(0, loaded_record(LoadAppLayoutWindowFromXML, layout,
                               R"(<r frame_width="800" panels_perspective="p" comments=""/>)"));
    EXPECT_EQ(800, layout.frame_width);
    EXPECT_EQ("p", str(layout.panels_perspective));
    EXPECT_TRUE(layout.comments.is_empty());
    EXPECT_EQ("h", str(layout.help_settings));
}

TEST(ZPVindleAppRecords, OptionsHandling)
{
    SZPVindleOptionsHandling handling;
    EXPECT_EQ("r max_sessions_count=256", saved_record(SaveOptionsHandlingToXML, handling, 0));
    handling.disconnect_isolates_conv_filetype = false;
    handling.crv_reload_accepts_changes = true;
    EXPECT_EQ(
        0, loaded_record(LoadOptionsHandlingFromXML, handling, R"(<r max_sessions_count="12"/>)"));
    EXPECT_TRUE(handling.disconnect_isolates_conv_filetype);
    EXPECT_FALSE(handling.crv_reload_accepts_changes);
    EXPECT_EQ(12, handling.max_sessions_count);
    EXPECT_EQ(1090, loaded_record(LoadOptionsHandlingFromXML, handling, R"(<r/>)"));
    EXPECT_EQ(1116, loaded_record(LoadOptionsHandlingFromXML, handling, R"(<other/>)"));
}
