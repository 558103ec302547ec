// XML of the environment commands, the favourite languages and the application options:
// required members, reading defaults, kept members and storage-mode omissions, checked by
// xmllint and ElementTree.
#include "pallwick/vindle/src/config/SZPVindleAppOptions.h"

#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// Four different letters, so a test can tell a member that was kept from one that was cleared or
// mixed up with another.
SZPEnvironmentOptions filled_environment()
{
    SZPEnvironmentOptions o;
    o.gui_terminal_command = u8("t");
    o.xsltproc_command = u8("x");
    o.htmlbrowser_command = u8("h");
    o.localbrowser_command = u8("l");
    return o;
}
} // namespace

TEST(SZPVindleAppOptions, Environment)
{
    const SZPEnvironmentOptions fresh;
    EXPECT_EQ("xterm -e sh -c \"$0\"", str(fresh.gui_terminal_command));
    // The quotes and the $0 count as plain characters: 5 + 1 + 2 + 1 + 2 + 1 + 2 + 1 + 4 = 19
    // bytes, so no terminator is included.
    EXPECT_EQ(19u, fresh.gui_terminal_command.get_byte_length());

    SZPEnvironmentOptions o = filled_environment();
    // The terminal command is the one attribute that must be present. The other three are optional
    // and become empty when absent, so old values like "x" don't survive a successful load.
    EXPECT_EQ(0, loaded_record(LoadEnvironmentOptionsFromXML, o,
                               R"(<r gui_terminal_command="konsole -e"/>)"));
    EXPECT_EQ("konsole -e", str(o.gui_terminal_command));
    EXPECT_EQ("", str(o.xsltproc_command));
    EXPECT_EQ("", str(o.htmlbrowser_command));
    EXPECT_EQ("", str(o.localbrowser_command));

    // Without the terminal command the load fails before it takes anything over: the "y" given for
    // xsltproc_command is not used and the old "x" stays.
    o = filled_environment();
    EXPECT_EQ(1090,
              loaded_record(LoadEnvironmentOptionsFromXML, o, R"(<r xsltproc_command="y"/>)"));
    EXPECT_EQ("t", str(o.gui_terminal_command));
    EXPECT_EQ("x", str(o.xsltproc_command));

    SZPEnvironmentOptions blank;
    // In storage mode an empty optional command is left out, which loads back as empty. The
    // terminal command is written even when empty, because loading requires it. Mode 1 writes the
    // four of them regardless.
    blank.gui_terminal_command = u8("");
    EXPECT_EQ("r gui_terminal_command=", saved_record(SaveEnvironmentOptionsToXML, blank, 0));
    EXPECT_EQ("r gui_terminal_command= xsltproc_command= htmlbrowser_command= "
              "localbrowser_command=",
              saved_record(SaveEnvironmentOptionsToXML, blank, 1));

    // Each command is filled in, so each one is written and a pair swapped between saving and
    // loading would show up in the joined text.
    XmlSerializer xml;
    ASSERT_EQ(0, SaveEnvironmentOptionsToXML(xml, nullptr, u8("r"), filled_environment(), 0));
    SZPEnvironmentOptions back;
    ASSERT_EQ(0, LoadEnvironmentOptionsFromXML(xml, nullptr, u8("r"), back));
    EXPECT_EQ("t x h l", str(back.gui_terminal_command) + " " + str(back.xsltproc_command) + " " +
                             str(back.htmlbrowser_command) + " " + str(back.localbrowser_command));
}

TEST(SZPVindleAppOptions, AbsentElementLeavesRecords)
{
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<r/>")));
    // Each record starts with values that are not its defaults, so the checks show that a missing
    // element neither clears a record nor resets it.
    SZPEnvironmentOptions environment = filled_environment();
    EXPECT_EQ(1116, LoadEnvironmentOptionsFromXML(xml, nullptr, u8("missing"), environment));
    EXPECT_EQ("x", str(environment.xsltproc_command));
    SZPVindleLanguagesOptions languages;
    // The list stays as it was. An element that is present but has no favourites would have
    // replaced it with the four default languages.
    languages.favourite_languages.AddTail(u8("Perl"));
    EXPECT_EQ(1116, LoadLanguagesOptionsFromXML(xml, nullptr, u8("missing"), languages));
    EXPECT_EQ("Perl", joined(languages.favourite_languages));
    SZPVindleAppOptions app;
    app.icon_size = 48;
    EXPECT_EQ(1116, LoadAppOptionsFromXML(xml, nullptr, u8("missing"), app));
    EXPECT_EQ(48, app.icon_size);
}

TEST(SZPVindleAppOptions, Languages)
{
    // An absent list and an empty one both give the default languages. Children with a name other
    // than "item" are skipped without failing the load, so "Perl" and "C#" remain in the last
    // case.
    const struct
    {
        const char* xml;
        const char* expected;
    } cases[] = {
        {"<r/>", "C / C++|Java|Text|XML"},
        {"<r><favourite_languages/></r>", "C / C++|Java|Text|XML"},
        {"<r><favourite_languages><item>Perl</item></favourite_languages></r>", "Perl"},
        {"<r><favourite_languages><item>Perl</item><other>x</other><item>C#</item>"
         "</favourite_languages></r>",
         "Perl|C#"},
    };
    for (const auto& c : cases)
    {
        SZPVindleLanguagesOptions o;
        // The entry from before the load must not be in the result, which shows that loading
        // replaces the list and doesn't add to it.
        o.favourite_languages.AddTail(u8("old"));
        EXPECT_EQ(0, loaded_record(LoadLanguagesOptionsFromXML, o, c.xml)) << c.xml;
        EXPECT_EQ(c.expected, joined(o.favourite_languages)) << c.xml;
    }

    // An empty list writes no element at all. Loading that form gives the default languages, so an
    // emptied list doesn't survive a save and a load.
    SZPVindleLanguagesOptions empty;
    EXPECT_EQ("r", saved_record(SaveLanguagesOptionsToXML, empty, 0));
    SZPVindleLanguagesOptions two;
    // Java comes first on purpose: the items must be saved in the order of the list and not sorted
    // by name.
    two.favourite_languages.AddTail(u8("Java"));
    two.favourite_languages.AddTail(u8("C / C++"));
    EXPECT_EQ("r\n  favourite_languages\n    item \"Java\"\n    item \"C / C++\"",
              saved_record(SaveLanguagesOptionsToXML, two, 0));
}

TEST(SZPVindleAppOptions, OnlyMaximizeAtStartup)
{
    // The members are moved away from the values expected after the load, so each check below can
    // tell a member that was reset from one that was kept.
    SZPVindleAppOptions o;
    o.ui_language = u8("fr");
    o.icon_size = 48;
    o.comparison_threads = 3;
    o.default_view_id = u8("folders");
    o.default_view_as_diff = false;
    o.start_comparisons_as_merge = false;
    o.software_update.software_check_period = 7;
    o.open_diff_on_drag = 5;
    o.continue_above_open_limit = 6;
    o.open_limit = 40;
    o.show_tip = false;
    o.show_logs = true;
    o.dont_show_open_box_presentation = true;
    o.dont_show_open_box_wizard = true;
    o.last_tip = 9;
    o.default_workspace_content = 2;
    o.auto_run_folders_actions = true;
    o.auto_close_log_progress_if_no_error_warning = true;
    o.enable_shell_extensions = false;
    o.enabled_shell_extensions.AddTail(u8("compare"));
    o.want_home_dir_corvalen = false;
    o.shortcuts.AddTail(SNQKeyboardShortcut{u8("m"), u8("F5")});

    // maximize_at_startup is the one required attribute, so this is the smallest element that
    // loads. What the other members become depends on whether an absent attribute has a reading
    // default.
    ASSERT_EQ(0, loaded_record(LoadAppOptionsFromXML, o, R"(<r maximize_at_startup="no"/>)"));
    EXPECT_FALSE(o.maximize_at_startup);
    EXPECT_EQ("", str(o.ui_language));
    EXPECT_EQ(24, o.icon_size);
    EXPECT_EQ(0, o.comparison_threads);
    EXPECT_TRUE(o.start_comparisons_as_merge);
    EXPECT_TRUE(o.show_tip);
    EXPECT_FALSE(o.dont_show_open_box_presentation);
    EXPECT_FALSE(o.dont_show_open_box_wizard);
    EXPECT_EQ(0, o.last_tip);
    EXPECT_TRUE(o.shortcuts.is_empty());
    EXPECT_FALSE(o.show_logs);
    // The reading default differs from the value of a new object: a fresh object has 2, as its
    // saved form in SavedForms shows, but an absent attribute gives 0.
    EXPECT_EQ(0, o.default_workspace_content);
    EXPECT_FALSE(o.auto_run_folders_actions);
    EXPECT_FALSE(o.auto_close_log_progress_if_no_error_warning);
    EXPECT_TRUE(o.enable_shell_extensions);
    EXPECT_TRUE(o.enabled_shell_extensions.is_empty());
    EXPECT_TRUE(o.want_home_dir_corvalen);
    // Kept.
    EXPECT_EQ("folders", str(o.default_view_id));
    EXPECT_FALSE(o.default_view_as_diff);
    // The kept members are ones that storage mode writes even for a fresh object, so a file saved
    // in that mode has them. Their absence means "not given" and leaves the caller's value.
    EXPECT_EQ(7, o.software_update.software_check_period);
    EXPECT_EQ(5, o.open_diff_on_drag);
    EXPECT_EQ(6, o.continue_above_open_limit);
    EXPECT_EQ(40, o.open_limit);
}

TEST(SZPVindleAppOptions, Failures)
{
    // These attributes are well formed, so the failures below come from maximize_at_startup alone.
    // It is missing from the first text, and the second has "true", while the accepted words are
    // "yes" and "no".
    const char* const all_but_first =
        R"(ui_language="de" icon_size="32" comparison_threads="2" default_view_id="texts" )"
        R"(default_view_as_diff="no" open_limit="3" show_tip="no" last_tip="4")";
    for (const std::string& text :
         {std::string("<r ") + all_but_first + "/>",
          std::string("<r maximize_at_startup=\"true\" ") + all_but_first + "/>"})
    {
        SZPVindleAppOptions o;
        // Set to true because a new object has false; a failed load must not put it back.
        o.maximize_at_startup = true;
        EXPECT_EQ(1090, loaded_record(LoadAppOptionsFromXML, o, text)) << text;
        EXPECT_TRUE(o.maximize_at_startup);
        EXPECT_EQ("", str(o.ui_language));
        // The text gives 32 and 3, but the values of a new object, 24 and 16, are still there:
        // nothing after the failed first attribute is read.
        EXPECT_EQ(24, o.icon_size);
        EXPECT_EQ(16, o.open_limit);
    }

    // Reading goes in a fixed order and stops at the first bad value. The language "it" comes
    // before the malformed icon size and is taken; the 7 for comparison_threads comes after it and
    // is not.
    SZPVindleAppOptions o;
    EXPECT_EQ(1090,
              loaded_record(LoadAppOptionsFromXML, o,
                            R"(<r maximize_at_startup="yes" ui_language="it" icon_size="large" )"
                            R"(comparison_threads="7"/>)"));
    EXPECT_TRUE(o.maximize_at_startup);
    EXPECT_EQ("it", str(o.ui_language));
    EXPECT_EQ(24, o.icon_size);
    EXPECT_EQ(0, o.comparison_threads);

    EXPECT_EQ(1090, loaded_record(LoadAppOptionsFromXML, o,
                                  R"(<r maximize_at_startup="no" comparison_threads="four"/>)"));
    // The same object loads well after a failure, so a failed load leaves nothing behind that
    // blocks the next one.
    EXPECT_EQ(0, loaded_record(LoadAppOptionsFromXML, o,
                               R"(<r maximize_at_startup="no" comparison_threads="4"/>)"));
    EXPECT_EQ(4, o.comparison_threads);

    // Malformed kept integers leave the member as it was; a bad shortcut item fails too.
    o.open_diff_on_drag = 1;
    EXPECT_EQ(1090, loaded_record(LoadAppOptionsFromXML, o,
                                  R"(<r maximize_at_startup="no" open_diff_on_drag="x"/>)"));
    EXPECT_EQ(1, o.open_diff_on_drag);
    // The shortcut item has keys but no macro_name, which a saved item has as well. One incomplete
    // item fails the whole load.
    EXPECT_EQ(1090,
              loaded_record(
                  LoadAppOptionsFromXML, o,
                  R"(<r maximize_at_startup="no"><shortcuts><item keys="F1"/></shortcuts></r>)"));
    // A malformed number is treated differently from an absent one: the 2 stays, where an absent
    // attribute would have given 0.
    o.default_workspace_content = 2;
    EXPECT_EQ(1090,
              loaded_record(LoadAppOptionsFromXML, o,
                            R"(<r maximize_at_startup="no" default_workspace_content="many"/>)"));
    EXPECT_EQ(2, o.default_workspace_content);
    // A broken update element leaves the update settings as they were.
    o.software_update.software_check_period = 5;
    // The element lacks last_software_check, which the saved form has. Its two readable attributes
    // are not taken over either, so the period stays 5 and not 9: the update settings change
    // together or not at all.
    EXPECT_EQ(1090,
              loaded_record(LoadAppOptionsFromXML, o,
                            R"(<r maximize_at_startup="no"><software_update )"
                            R"(prompt_software_check="yes" software_check_period="9"/></r>)"));
    EXPECT_EQ(5, o.software_update.software_check_period);
    EXPECT_FALSE(o.software_update.prompt_software_check);
}

TEST(SZPVindleAppOptions, SavedForms)
{
    // Storage mode leaves out a member whose value equals its reading default, such as icon size
    // 24 or no comparison threads. Members without such a default are written even when they are
    // untouched.
    const SZPVindleAppOptions fresh;
    EXPECT_EQ("r maximize_at_startup=no default_view_id= default_view_as_diff=yes "
              "open_diff_on_drag=2 continue_above_open_limit=2 open_limit=16 "
              "default_workspace_content=2\n"
              "  software_update prompt_software_check=no last_software_check=FFFFFFFFFFFFFFFF",
              saved_record(SaveAppOptionsToXML, fresh, 0));

    // The optional members get values other than their reading defaults, so each has to show up in
    // the saved form checked at the end.
    SZPVindleAppOptions o;
    o.maximize_at_startup = true;
    o.ui_language = u8("fr");
    o.icon_size = 16;
    // A negative thread count must keep its sign through saving and loading.
    o.comparison_threads = -1;
    o.default_view_id = u8("binaries");
    o.start_comparisons_as_merge = false;
    o.open_limit = 3;
    o.show_tip = false;
    o.dont_show_open_box_presentation = true;
    o.dont_show_open_box_wizard = true;
    o.last_tip = 12;
    o.shortcuts.AddTail(SNQKeyboardShortcut{u8("tidy"), u8("Ctrl+T")});
    o.shortcuts.AddTail(SNQKeyboardShortcut{u8("sort"), u8("Ctrl+S")});
    o.show_logs = true;
    o.default_workspace_content = 1;
    o.auto_run_folders_actions = true;
    o.auto_close_log_progress_if_no_error_warning = true;
    o.enable_shell_extensions = false;
    o.enabled_shell_extensions.AddTail(u8("a"));
    o.enabled_shell_extensions.AddTail(u8("b"));
    o.want_home_dir_corvalen = false;

    // Storage mode round trip (other modes write the update date as readable text).
    {
        const int mode = 0;
        XmlSerializer xml;
        ASSERT_EQ(0, SaveAppOptionsToXML(xml, nullptr, u8("app_options"), o, mode));
        SZPVindleAppOptions back;
        ASSERT_EQ(0, LoadAppOptionsFromXML(xml, nullptr, u8("app_options"), back));
        // Saving the loaded object again and comparing the two texts covers the saved members
        // without an equality operator: a value lost or changed by the load would change the
        // second text.
        XmlSerializer again;
        ASSERT_EQ(0, SaveAppOptionsToXML(again, nullptr, u8("app_options"), back, mode));
        EXPECT_EQ(str(xml.GetXML()), str(again.GetXML()));
        // These checks look at the loaded object itself, since two equal texts alone would not
        // show a member that both saves left out.
        EXPECT_EQ(-1, back.comparison_threads);
        EXPECT_EQ(2, back.shortcuts.Count());
        // "b" was added last, so finding it at the end shows that loading keeps the order of the
        // list.
        EXPECT_EQ("b", str(*back.enabled_shell_extensions.Last()));
    }
    // The attributes come in a fixed order, followed by the child elements. Values that were not
    // set above, such as open_diff_on_drag=2, are there as well because storage mode doesn't omit
    // them.
    EXPECT_EQ("r maximize_at_startup=yes ui_language=fr icon_size=16 comparison_threads=-1 "
              "default_view_id=binaries default_view_as_diff=yes start_comparisons_as_merge=no "
              "open_diff_on_drag=2 continue_above_open_limit=2 open_limit=3 show_tip=no "
              "dont_show_open_box_presentation=yes dont_show_open_box_wizard=yes last_tip=12 "
              "show_logs=yes default_workspace_content=1 auto_run_folders_actions=yes "
              "auto_close_log_progress_if_no_error_warning=yes enable_shell_extensions=no "
              "want_home_dir_corvalen=no\n"
              "  software_update prompt_software_check=no last_software_check=FFFFFFFFFFFFFFFF\n"
              "  shortcuts\n"
              "    item macro_name=tidy keys=Ctrl+T\n"
              "    item macro_name=sort keys=Ctrl+S\n"
              "  enabled_shell_extensions\n"
              "    item \"a\"\n"
              "    item \"b\"",
              saved_record(SaveAppOptionsToXML, o, 0));
}
