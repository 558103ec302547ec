// The vocabularies that travel with saved comparisons: GUI types, format extensions, the
// status-file test and the activity texts.
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

TEST(ZPVindleGuiType, Table)
{
    struct Row
    {
        const char* name;
        int sides;
        bool view_only;
        const char* roles; // left, right, ancestor, result
    };
    // A row's position is the GUI type's value, so the order must follow the enumeration. The side
    // count can't be worked out from the roles: "none" has 0 sides and "open" has 1, yet both have
    // left, right and result.
    const Row rows[] = {
        {"none", 0, false, "LR-O"},   {"show", 1, true, "L---"},  {"edit", 1, false, "L---"},
        {"diff2", 2, true, "LR--"},   {"diff3", 3, true, "LRA-"}, {"merge2", 2, false, "LR-O"},
        {"merge3", 3, false, "LRAO"}, {"open", 1, false, "LR-O"},
    };
    for (std::int32_t type = 0; type < 8; ++type)
    {
        const Row& row = rows[type];
        EXPECT_STREQ(row.name, fnGetGuiTypeName(type));
        std::int32_t found = -1;
        ASSERT_TRUE(fnFindGuiTypeByName(u8(row.name), found));
        EXPECT_EQ(type, found);
        EXPECT_EQ(row.sides, fnGuiTypeSideCount(type)) << row.name;
        EXPECT_EQ(row.view_only, fnGuiTypeIsViewOnly(type)) << row.name;
        bool roles[4];
        fnRolesOfGuiType(type, roles);
        for (int role = 0; role < 4; ++role)
            EXPECT_EQ(row.roles[role] != '-', roles[role]) << row.name << " role " << role;
    }
    // A failed lookup must leave the output as it was, here 3. Names match in full and by case, so
    // neither "Diff2" nor the bare "merge" is found.
    std::int32_t untouched = 3;
    EXPECT_FALSE(fnFindGuiTypeByName(u8("Diff2"), untouched));
    EXPECT_FALSE(fnFindGuiTypeByName(u8("merge"), untouched));
    EXPECT_EQ(3, untouched);
    // One past the last type falls back to "none". Likewise role 4 is refused even for merge3,
    // which has all four valid roles.
    EXPECT_STREQ("none", fnGetGuiTypeName(8));
    EXPECT_FALSE(fnGuiTypeHasRole(4, gui_type_merge3));
}

TEST(ZPVindleGuiType, TwinsAndSideCounts)
{
    EXPECT_EQ(gui_type_none, fnGuiTypeFor(0, true));
    EXPECT_EQ(gui_type_show, fnGuiTypeFor(1, true));
    EXPECT_EQ(gui_type_edit, fnGuiTypeFor(1, false));
    EXPECT_EQ(gui_type_diff2, fnGuiTypeFor(2, true));
    EXPECT_EQ(gui_type_merge2, fnGuiTypeFor(2, false));
    EXPECT_EQ(gui_type_diff3, fnGuiTypeFor(3, true));
    EXPECT_EQ(gui_type_merge3, fnGuiTypeFor(3, false));
    // Values on both sides of the valid range 0 to 3. They throw code 1003 instead of falling back
    // to a default type.
    for (const int sides : {4, -1})
    {
        try
        {
            fnGuiTypeFor(sides, true);
            ADD_FAILURE() << sides;
        }
        catch (const ZubError& e)
        {
            EXPECT_EQ(1003, e.code());
        }
    }
    // The switch keeps the side count and changes only the mode: diff2 and merge2 both have 2
    // sides. It can't always be undone, since open becomes show, and show goes back to edit, not
    // open.
    EXPECT_EQ(gui_type_merge2, fnChangeGuiTypeMode(gui_type_diff2, false));
    EXPECT_EQ(gui_type_diff3, fnChangeGuiTypeMode(gui_type_merge3, true));
    EXPECT_EQ(gui_type_show, fnChangeGuiTypeMode(gui_type_open, true));
    EXPECT_EQ(gui_type_edit, fnChangeGuiTypeMode(gui_type_show, false));
}

TEST(EMergeDocumentFormat, ExtensionsAndStatusFiles)
{
    const char* const extensions[] = {"",      ".crvs", ".crvt", ".patch", ".xml",
                                      ".html", "",      "",      "",       ""};
    for (int format = 0; format < 10; ++format)
    {
        const ZubDescStr extension = fnGetMergeDocumentFormatExtension(format);
        EXPECT_EQ(extensions[format], str(extension)) << format;
        // 65001 is the UTF-8 code page. It is expected for the empty extensions too, so callers
        // can join the result to a path without a special case.
        EXPECT_EQ(65001, int(extension.get_encoding())) << format;
    }
    EXPECT_EQ("", str(fnGetMergeDocumentFormatExtension(-1)));

    struct Case
    {
        const char* path;
        bool status_or_template;
    };
    // Only the exact, lower-case ending counts. A bare "crvs" has no dot, "/a.crvs/x" has the
    // extension on a folder, and "x.crvs.bak" ends in something else, so all three are refused.
    const Case cases[] = {
        {"x.crvs", true}, {"/a/b.c/x.crvt", true}, {"x.CRVS", false}, {"x.crvs.bak", false},
        {"crvs", false},  {"/a.crvs/x", false},    {"x.crv", false},  {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.status_or_template, fnIsStatusOrTemplateFile(u8(c.path))) << c.path;
}

TEST(SMergeDocumentActivity, PrintsAndParses)
{
    struct Printed
    {
        SMergeDocumentActivity activity;
        const char* text;
    };
    // The format is printed for export and import only, so an unknown kind such as 7 gives just
    // "unknown". A default-made activity prints the sub-document suffix, so its flag starts as
    // true.
    const Printed printed[] = {
        {{1, 9, false}, "merge"},          {{0, 9, true}, "view;as-sub-doc:yes"},
        {{2, 4, false}, "export:xml"},     {{3, 3, true}, "import:unixpatch;as-sub-doc:yes"},
        {{2, 6, false}, "export:unknown"}, {{7, 9, false}, "unknown"},
        {{}, "unknown;as-sub-doc:yes"},
    };
    for (const Printed& p : printed)
        EXPECT_EQ(p.text, str(fnActivityToString(p.activity)));

    struct Parsed
    {
        const char* text;
        bool ok;
        SMergeDocumentActivity expected; // checked when ok; as_sub_doc starts false
    };
    // Export and import need a known format, while merge ignores one: "merge:xml" gives format 9.
    // An unknown kind such as "fly" is still accepted, as kind 4. The separators are strict, with
    // ";" before the flag's name and ":" before its value, and a value like "maybe" leaves the
    // flag false.
    const Parsed parsed[] = {
        {"export", false, {}},
        {"import", false, {}},
        {"export:word", false, {}},
        {"merge:xml", true, {1, 9, false}},
        {"merge", true, {1, 9, false}},
        {"export:xml;as-sub-doc:no", true, {2, 4, false}},
        {"import:status;as-sub-doc:yes", true, {3, 1, true}},
        {"export:xml:as-sub-doc:yes", false, {}},
        {"view;as-sub-doc:yes", true, {0, 9, true}},
        {"view:as-sub-doc:yes", false, {}},
        {"view;as-sub-doc;yes", false, {}},
        {"view;sub-doc:yes", false, {}},
        {"view;as-sub-doc:maybe", true, {0, 9, false}},
        {"fly", true, {4, 9, false}},
        {"export:xml;as-sub-doc:yes;x", false, {}},
        {"", false, {}},
    };
    for (const Parsed& p : parsed)
    {
        // Starts from values unlike most expected results, so a parse that returned true without
        // writing would be noticed. After a refusal the contents are not checked.
        SMergeDocumentActivity activity(1, 1, false);
        EXPECT_EQ(p.ok, fnParseActivity(u8(p.text), activity)) << p.text;
        if (p.ok)
        {
            EXPECT_TRUE(activity == p.expected)
                << p.text << " gives " << str(fnActivityToString(activity));
        }
    }
    // With fewer than three parts the flag keeps its value.
    SMergeDocumentActivity kept(0, 9, true);
    // The text has two parts and no flag, so the kind and format become 2 and 5 while the flag
    // stays true from the start value.
    ASSERT_TRUE(fnParseActivity(u8("export:html"), kept));
    EXPECT_TRUE(kept == SMergeDocumentActivity(2, 5, true));

    // The lookup heeds case, so "VIEW" gives 4, the same value as for an unknown word. Names are
    // looked up without a range error: 4 and -1 both give "unknown".
    EXPECT_EQ(4, fnFindActivityKind(u8("VIEW")));
    EXPECT_EQ(3, fnFindActivityKind(u8("import")));
    EXPECT_EQ("unknown", str(fnActivityKindName(4)));
    EXPECT_EQ("unknown", str(fnActivityKindName(-1)));
}
