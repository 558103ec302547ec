// The folder window's option toggles and numbered display commands as changes of a copy of
// the folder options: the field each toggle inverts (and nothing else), ticks and
// availability, column visibility by GUI type, sort and grouping settings.
#include "pallwick/vindle/src/folderdocument/ZPVDFolderOptionCommands.h"

#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace Commands = ZPVDFolderOptionCommands;

namespace
{
using O = ZPVDFoldersDiffOptions;

// Turns a resource name into its command number, so that the toggle cases can be written by name.
// The first test checks the result against unknown_id before relying on it.
int id(const char* resource)
{
    return ZPVindleCommandIds::get(resource);
}
} // namespace

// Inverts each toggle on a copy, puts that single field back by hand and compares the whole
// options. Anything else the toggle had changed would remain different, so the final equality
// proves that one field was touched.
TEST(ZPVDFolderOptionCommands, EachToggleInvertsExactlyItsField)
{
    struct SCase
    {
        const char* resource;
        // Returns a reference, so the same lambda serves to set the starting value, to read the
        // result and to put the field back.
        std::function<bool&(O&)> field;
        // True for the toggles worded as the opposite of their field.
        // ID_OPTIONS_HIDE_IDENTICAL_FILES works on display_identical, so it shows a tick while
        // that field is false.
        bool ticked_when_clear;
    } cases[] = {
        {"ID_OPTIONS_CHECK_FILE_SIZES", [](O& o) -> bool& { return o.comparison.use_size; }, false},
        {"ID_OPTIONS_DIFFERENT_DATE_MEAN_DIFFERENT_FILES", [](O& o) -> bool& { return o.comparison.different_date_mean_different_files; }, false},
        {"ID_OPTIONS_EQUAL_DATE_MEAN_EQUAL_FILES", [](O& o) -> bool& { return o.comparison.equal_date_mean_equal_files; }, false},
        {"ID_OPTIONS_EQUAL_DATE_AND_SIZE_MEAN_EQUAL_FILES", [](O& o) -> bool& { return o.comparison.equal_date_and_size_mean_equal_files; }, false},
        {"ID_OPTIONS_CRC32", [](O& o) -> bool& { return o.comparison.use_crc32; }, false},
        {"ID_OPTIONS_MD5", [](O& o) -> bool& { return o.comparison.use_md5; }, false},
        {"ID_OPTIONS_IGNORE_MISSING_SOURCE", [](O& o) -> bool& { return o.comparison.filters_options.ignore_missing[0]; }, false},
        {"ID_OPTIONS_IGNORE_MISSING_TARGET", [](O& o) -> bool& { return o.comparison.filters_options.ignore_missing[1]; }, false},
        {"ID_OPTIONS_IGNORE_MISSING_ANCESTOR", [](O& o) -> bool& { return o.comparison.filters_options.ignore_missing[2]; }, false},
        {"ID_OPTIONS_IGNORE_MISSING_RESULT", [](O& o) -> bool& { return o.comparison.filters_options.ignore_missing[3]; }, false},
        {"ID_OPTIONS_IGNORE_PRESENT_SOURCE", [](O& o) -> bool& { return o.comparison.filters_options.ignore_present[0]; }, false},
        {"ID_OPTIONS_IGNORE_PRESENT_TARGET", [](O& o) -> bool& { return o.comparison.filters_options.ignore_present[1]; }, false},
        {"ID_OPTIONS_IGNORE_PRESENT_ANCESTOR", [](O& o) -> bool& { return o.comparison.filters_options.ignore_present[2]; }, false},
        {"ID_OPTIONS_IGNORE_PRESENT_RESULT", [](O& o) -> bool& { return o.comparison.filters_options.ignore_present[3]; }, false},
        {"ID_OPTIONS_HIDE_IDENTICAL_FILES", [](O& o) -> bool& { return o.comparison.filters_options.display_identical; }, true},
        {"ID_OPTIONS_HIDE_IDENTICAL_LEFT_RIGHT_FILES", [](O& o) -> bool& { return o.comparison.filters_options.hide_identical_source_target; }, false},
        {"ID_OPTIONS_HIDE_IDENTICAL_LEFT_ANCESTOR_FILES", [](O& o) -> bool& { return o.comparison.filters_options.hide_identical_source_ancestor; }, false},
        {"ID_OPTIONS_HIDE_IDENTICAL_ANCESTOR_RIGHT_FILES", [](O& o) -> bool& { return o.comparison.filters_options.hide_identical_target_ancestor; }, false},
        {"ID_OPTIONS_HIDE_DIFFERENT_FILES", [](O& o) -> bool& { return o.comparison.filters_options.display_different; }, true},
        {"ID_OPTIONS_HIDE_CONFLICTING_FILES", [](O& o) -> bool& { return o.comparison.filters_options.display_conflicts; }, true},
        {"ID_OPTIONS_IGNORE_SYSTEM_HIDDEN_FILES", [](O& o) -> bool& { return o.comparison.filters_options.ignore_hidden; }, false},
        {"ID_OPTIONS_SHOW_HIDDEN_ITEMS", [](O& o) -> bool& { return o.comparison.filters_options.show_hidden_items; }, false},
    };
    // Asserted first, because the loop below indexes cases up to toggle_count and would read past
    // the array if the table were longer. The comparison is by position, so a new toggle needs its
    // case at the same place here as in the command table.
    ASSERT_EQ(Commands::toggle_count, int(std::size(cases)));
    for (int i = 0; i < Commands::toggle_count; ++i)
        EXPECT_STREQ(cases[i].resource, Commands::toggle_resource(i));
    // An index just past the last toggle gives null and no name.
    EXPECT_EQ(nullptr, Commands::toggle_resource(Commands::toggle_count));

    for (const SCase& c : cases)
    {
        const int command = id(c.resource);
        ASSERT_NE(ZPVindleCommandIds::unknown_id, command) << c.resource;
        // From both values of the field: the copy differs in that field only.
        for (bool start : {false, true})
        {
            O before;
            c.field(before) = start;
            O after(before);
            ASSERT_TRUE(Commands::invert_toggle(after, command)) << c.resource;
            EXPECT_EQ(!start, c.field(after)) << c.resource;
            // With the inverted field back at its starting value, the copy must equal the
            // untouched original again.
            c.field(after) = start;
            EXPECT_TRUE(after == before) << c.resource << " changed another field";

            bool ticked = false;
            bool available = false;
            ASSERT_TRUE(Commands::get_toggle_state(before, command, ticked, available));
            // The inequality acts as an exclusive or. For the file size toggle, start true gives
            // true != false, a tick; for the hide identical toggle, start true gives true != true,
            // no tick, and start false gives one.
            EXPECT_EQ(start != c.ticked_when_clear, ticked) << c.resource << " " << start;
        }
    }
}

TEST(ZPVDFolderOptionCommands, UnknownIdsChangeNothingAndEqualDateAndSizeNeedsEqualDate)
{
    // The ids cover zero, a negative number, a display command that belongs to the other set of
    // functions, and two named options commands that are not in the toggle table.
    for (int command : {0, -1, 9402, id("ID_OPTIONS_COMPARE_CONTENTS_IF_UNSURE"),
                        id("ID_OPTIONS_EDIT_NAME_FILTERS")})
    {
        O options;
        EXPECT_FALSE(Commands::invert_toggle(options, command)) << command;
        EXPECT_TRUE(options == O()) << command;
        // Both outputs start with values that a careless write would disturb: a refused id must
        // return false and leave them exactly as the caller set them.
        bool ticked = true;
        bool available = false;
        EXPECT_FALSE(Commands::get_toggle_state(options, command, ticked, available));
        EXPECT_TRUE(ticked);
        EXPECT_FALSE(available);
    }

    const int rule = id("ID_OPTIONS_EQUAL_DATE_AND_SIZE_MEAN_EQUAL_FILES");
    const int other = id("ID_OPTIONS_CHECK_FILE_SIZES");
    for (bool equal_date : {true, false})
    {
        O options;
        options.comparison.equal_date_mean_equal_files = equal_date;
        bool ticked = false;
        // Starts as the opposite of the expected answer, so the check passes only if the call
        // really writes availability.
        bool available = !equal_date;
        ASSERT_TRUE(Commands::get_toggle_state(options, rule, ticked, available));
        EXPECT_EQ(equal_date, available);
        // The tick comes from the rule's own field, which is set by default. Turning the equal
        // date rule off makes the command unavailable but does not remove its tick.
        EXPECT_TRUE(ticked);
        ASSERT_TRUE(Commands::get_toggle_state(options, other, ticked, available));
        EXPECT_TRUE(available);
    }
}

TEST(ZPVDFolderOptionCommands, DisplayCommands)
{
    using D = SZPVindleFolderDisplayOptions;
    struct SCase
    {
        int command;
        // Matters for 9409, which is run with six types. The stored show_diffcount starts as true:
        // the diff and merge types turn it to false, while show and none end with true, because
        // there the inversion starts from hidden.
        std::int32_t gui_type;
        std::function<void(D&)> expected; // the change, from the defaults
    } cases[] = {
        {9402, gui_type_diff2, [](D& d) { d.show_marker = false; }},
        {9404, gui_type_diff2, [](D& d) { d.show_size = false; }},
        {9405, gui_type_merge3, [](D& d) { d.show_date = false; }},
        {9406, gui_type_diff3, [](D& d) { d.show_mime = true; }},
        {9409, gui_type_diff2, [](D& d) { d.show_diffcount = false; }},
        {9409, gui_type_diff3, [](D& d) { d.show_diffcount = false; }},
        {9409, gui_type_merge2, [](D& d) { d.show_diffcount = false; }},
        {9409, gui_type_merge3, [](D& d) { d.show_diffcount = false; }},
        // Outside a comparison column 7 is hidden: inverting it shows it.
        {9409, gui_type_show, [](D& d) { d.show_diffcount = true; }},
        {9409, gui_type_none, [](D& d) { d.show_diffcount = true; }},
        {9403, gui_type_diff2, [](D&) {}},
        {9407, gui_type_diff2, [](D&) {}},
        {9408, gui_type_diff2, [](D&) {}},
        {9410, gui_type_diff2, [](D&) {}},
        {9421, gui_type_diff2, [](D&) {}},
        {9423, gui_type_diff2, [](D& d) { d.multi_role_sort = 0; }},
        {9424, gui_type_diff2, [](D& d) { d.multi_role_sort = 1; }},
        {9425, gui_type_diff2, [](D& d) { d.multi_role_sort = 2; }},
        {9426, gui_type_diff2, [](D& d) { d.folders_grouping = 0; }},
        {9427, gui_type_diff2, [](D& d) { d.folders_grouping = 1; }},
        {9428, gui_type_diff2, [](D& d) { d.folders_grouping = 2; }},
    };
    for (const SCase& c : cases)
    {
        D display;
        // Sort and grouping start at 1 and 2 instead of their defaults 2 and 1, so commands that
        // choose another value make a visible change. 9424 and 9428 choose the value already
        // present and must leave it, which shows that these commands set a value and do not flip
        // it.
        display.multi_role_sort = 1;
        display.folders_grouping = 2;
        D expected = display;
        c.expected(expected);
        EXPECT_TRUE(Commands::is_display_command(c.command));
        // The return value tells whether the number was accepted, not whether something changed:
        // 9403, 9407, 9408, 9410 and 9421 return true and leave the options equal to the starting
        // copy.
        ASSERT_TRUE(Commands::apply_display_command(display, c.command, c.gui_type)) << c.command;
        EXPECT_TRUE(display == expected) << c.command << " " << c.gui_type;
    }
    // The marker column goes back on with a second inversion.
    D display;
    Commands::apply_display_command(display, 9402, gui_type_diff2);
    Commands::apply_display_command(display, 9402, gui_type_diff2);
    EXPECT_TRUE(display.show_marker);
    // 9401 and 9429 lie just outside the accepted numbers and 9422 is a gap between 9421 and 9423.
    // Both functions must agree on refusing them, and the options must stay at their defaults.
    for (int command : {9401, 9422, 9429, 9146, 0})
    {
        D untouched;
        EXPECT_FALSE(Commands::is_display_command(command)) << command;
        EXPECT_FALSE(Commands::apply_display_command(untouched, command, gui_type_diff2));
        EXPECT_TRUE(untouched == D()) << command;
    }
}
