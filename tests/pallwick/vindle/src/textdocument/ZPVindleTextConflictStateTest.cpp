// Conflict resolution states: the sixteen-valued summary both ways, the XML list of saved
// states (written attributes, legacy and malformed items), and the rejections report.
#include "pallwick/vindle/src/textdocument/ZPVindleTextConflictState.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextRejections.h"

#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The size is taken from the std::string, so no terminator is searched for in the text.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}

// Goes through set_state, so the level, roles and merge flags are those the summary value stands
// for. Tests that need another combination overwrite single fields afterwards.
STextConflictSavedState saved(std::int32_t state, std::int64_t start, std::int64_t length,
                              std::int64_t inclusive_start, std::int64_t inclusive_length)
{
    STextConflictSavedState result;
    result.set_state(state);
    result.start = start;
    result.length = length;
    result.inclusive_start = inclusive_start;
    result.inclusive_length = inclusive_length;
    return result;
}

// Parses `xml` and loads the "conflicts" list under its root.
int load(const std::string& xml, ZPTextConflictStates& states)
{
    // Codes under 1000 are taken as success for the parser calls, while the load's own code goes
    // back to the caller to compare. The list is filled through the reference even when that code
    // is an error.
    XmlSerializer serializer;
    EXPECT_LT(serializer.Parse(u8(xml)), 1000);
    XmlSerializer::Element root = nullptr;
    EXPECT_LT(serializer.FindElement(nullptr, u8("root"), root), 1000);
    return fnLoadConflictStates(serializer, root, u8("conflicts"), states, u8("item"));
}
} // namespace

TEST(ZPVindleTextConflictState, SetAndGetStateRoundTripEveryValue)
{
    // Two conversions are checked with different results for 1 to 3. Through the state object they
    // collapse: 2 gives level 2 and reads back as 0. Through the names they survive: 2 turned into
    // a name and back is still 2.
    for (std::int32_t value = 0; value < 16; ++value)
    {
        SConflictResolutionState state;
        state.set_state(value);
        const std::int32_t expected = value >= 1 && value <= 3 ? 0 : value;
        EXPECT_EQ(state.get_state(), expected) << value;
        EXPECT_EQ(state.conflict_level, value < 4 ? 2 : 1) << value;
        ETextConflictState back = ETextConflictNone;
        // An assertion, because back keeps its initial value when the name isn't recognised and
        // the comparison after it would then mislead.
        ASSERT_TRUE(fnETextConflictState_from_name(fnETextConflictState_to_name(value), back));
        EXPECT_EQ(back, value);
    }
    EXPECT_EQ(utf8_text(fnETextConflictState_to_name(11)), "inline-inclusive");
    // 16 is the first value past the range and gives an empty name.
    EXPECT_TRUE(fnETextConflictState_to_name(16).is_empty());

    SConflictResolutionState inclusive;
    inclusive.set_state(ETextConflictInlineInclusive);
    EXPECT_TRUE(inclusive.merged_inline);
    EXPECT_TRUE(inclusive.merged_inclusively);
    EXPECT_EQ(inclusive.conflict_level, 1);

    // Resolved, first role undefined and no flag: "line-right".
    SConflictResolutionState bare;
    // Setting the level alone gives a resolved state without passing through set_state, which
    // shows how get_state settles a combination that has no role.
    bare.conflict_level = 1;
    EXPECT_EQ(bare.get_state(), ETextConflictLineRight);
}

TEST(ZPVindleTextConflictState, WrittenItemsCarryRolesOnlyWhenDefinedAndReadBack)
{
    // The three items cover one role, no role and two roles. The third starts at 40000000000,
    // above the 32-bit limit of about 4.29 billion, so a position cut to 32 bits would fail the
    // comparison after reading back.
    ZPTextConflictStates states;
    states.AddTail(saved(ETextConflictLineLeft, 2, 3, 4, 7));
    states.AddTail(saved(ETextConflictUnresolved, 10, 7, 11, 7));
    states.AddTail(saved(ETextConflictInlineRightThenLeft, 40000000000LL, 1, 40000000001LL, 2));
    XmlSerializer serializer;
    XmlSerializer::Element root = nullptr;
    ASSERT_LT(serializer.AddElement(nullptr, u8("root"), root), 1000);
    ASSERT_EQ(fnSaveConflictStates(serializer, root, u8("conflicts"), states, 0, u8("item")), 0);
    const std::string xml = utf8_text(serializer.GetXML());
    // The full text fixes the attribute order, and its end right after the first role shows that
    // no second role is written for a state that has just one.
    EXPECT_NE(xml.find("<item start=\"2\" length=\"3\" inclusive-start=\"4\" inclusive-length=\"7\" "
                       "hand-edited=\"no\" merged-inline=\"no\" merged-inclusively=\"no\" "
                       "conflict-level=\"1\" conflict-resolved-by=\"left\" />"),
              std::string::npos)
        << xml;
    // The element closes straight after the level, so the unresolved item has written no role
    // attribute.
    EXPECT_NE(xml.find("conflict-level=\"2\" />"), std::string::npos) << xml;
    EXPECT_NE(xml.find("conflict-resolved-by=\"right\" conflict-resolved-by-second=\"left\""),
              std::string::npos)
        << xml;

    ZPTextConflictStates back;
    ASSERT_EQ(load(xml, back), 0);
    // Must stop the test on a mismatch: the loop below checks the end of the first list alone and
    // would run past the end of the second.
    ASSERT_EQ(back.Count(), states.Count());
    for (auto a = back.Begin(), b = states.Begin(); a != back.End(); ++a, ++b)
        EXPECT_TRUE(*a == *b);

    // An empty list writes nothing, and reading without the element gives an empty list.
    XmlSerializer empty;
    ASSERT_LT(empty.AddElement(nullptr, u8("root"), root), 1000);
    ASSERT_EQ(fnSaveConflictStates(empty, root, u8("conflicts"), ZPTextConflictStates(), 0,
                                   u8("item")),
              0);
    EXPECT_EQ(utf8_text(empty.GetXML()).find("conflicts"), std::string::npos);
    // The list still holds the three items read before, so finding it empty proves that loading
    // clears it even when the element is missing.
    EXPECT_EQ(load("<root/>", back), 0);
    EXPECT_TRUE(back.is_empty());
}

TEST(ZPVindleTextConflictState, ItemsTable)
{
    // Leaves out merged-inclusively, the level and the roles, so that a row can add them or do
    // without.
    const std::string full = "start=\"1\" length=\"2\" inclusive-start=\"3\" inclusive-length=\"4\" "
                             "hand-edited=\"no\" merged-inline=\"yes\"";
    struct Case
    {
        const char* name;
        std::string attributes;
        // Result of the whole load: 1090 for a value that is malformed or not accepted, 1116 for a
        // required attribute that is absent.
        int code;
        std::int32_t state; // of the last item read
    };
    // The first two rows differ just in merged-inclusively. Without it, an inline left then right
    // is read as inclusive; with an explicit "no" it stays left then right.
    const Case cases[] = {
        {"legacy left then right inline", full +
             " conflict-level=\"1\" conflict-resolved-by=\"left\" conflict-resolved-by-second=\"right\"",
         0, ETextConflictInlineInclusive},
        {"explicit inline left then right", full +
             " merged-inclusively=\"no\" conflict-level=\"1\" conflict-resolved-by=\"left\" "
             "conflict-resolved-by-second=\"right\"",
         0, ETextConflictInlineLeftThenRight},
        {"no role keeps undefined", full + " merged-inclusively=\"no\" conflict-level=\"1\"", 0,
         ETextConflictInlineFavorRight},
        {"second without first", full +
             " merged-inclusively=\"no\" conflict-level=\"1\" conflict-resolved-by-second=\"right\"",
         1090, -1},
        {"level 4", full + " merged-inclusively=\"no\" conflict-level=\"4\"", 1090, -1},
        {"level -1", full + " merged-inclusively=\"no\" conflict-level=\"-1\"", 1090, -1},
        {"unused role", full +
             " merged-inclusively=\"no\" conflict-level=\"1\" conflict-resolved-by=\"-unused-\"",
         1090, -1},
        {"unknown role", full +
             " merged-inclusively=\"no\" conflict-level=\"1\" conflict-resolved-by=\"Left\"",
         1090, -1},
        {"missing length",
         "start=\"1\" inclusive-start=\"3\" inclusive-length=\"4\" hand-edited=\"no\" "
         "merged-inline=\"no\" conflict-level=\"2\"",
         1116, -1},
        {"malformed start",
         "start=\"x\" length=\"1\" inclusive-start=\"3\" inclusive-length=\"4\" "
         "hand-edited=\"no\" merged-inline=\"no\" conflict-level=\"2\"",
         1090, -1},
        {"missing level", full + " merged-inclusively=\"no\"", 1116, -1},
    };
    for (const Case& c : cases)
    {
        // A good item comes first, so a count of 2 shows both that it was kept and that the item
        // under test was added before its attributes were found wanting.
        ZPTextConflictStates states;
        const std::string xml = "<root><conflicts><item start=\"0\" length=\"1\" "
                                "inclusive-start=\"0\" inclusive-length=\"1\" hand-edited=\"no\" "
                                "merged-inline=\"no\" conflict-level=\"2\"/><item " +
                                c.attributes + "/></conflicts></root>";
        EXPECT_EQ(load(xml, states), c.code) << c.name;
        // A failing item stays in the list, after the good one.
        ASSERT_EQ(states.Count(), 2) << c.name;
        // Rows that fail carry -1, because the state of a partly read item isn't specified here.
        if (c.state >= 0)
        {
            EXPECT_EQ(states.Last()->get_state(), c.state) << c.name;
        }
    }
}

TEST(ZPVindleTextConflictState, RejectedConflictDescriptions)
{
    EXPECT_EQ(utf8_text(fnDescribeRejectedConflict(saved(ETextConflictUnresolved, 0, 2, 0, 5), 0)),
              "Conflict\noriginal line: 1, near actual line: 1\nStatus: unresolved\n");
    STextConflictSavedState right = saved(ETextConflictUnresolved, 9, 4, 12, 6);
    right.conflict_level = 1;
    right.resolved_by_second = 1;
    right.hand_edited = true;
    EXPECT_EQ(utf8_text(fnDescribeRejectedConflict(right, 5)),
              "Conflict\noriginal line: 10, near actual line: 15\n"
              "Status: solved with right, with 4 lines, modified by hand: yes\n");
    EXPECT_EQ(utf8_text(fnDescribeRejectedConflict(saved(ETextConflictLineLeftThenRight, 1, 2, 3, 4), 0)),
              "Conflict\noriginal line: 2, near actual line: 2\n"
              "Status: solved with left and right, with 2 lines, modified by hand: no\n");
    // An inclusive resolution is described as solved without naming a side.
    EXPECT_EQ(utf8_text(fnDescribeRejectedConflict(saved(ETextConflictLineInclusive, 1, 2, 3, 4), 0)),
              "Conflict\noriginal line: 2, near actual line: 2\n"
              "Status: solved, with 2 lines, modified by hand: no\n");
    STextConflictSavedState other = saved(ETextConflictUnresolved, 1, 2, 3, 4);
    // Level 3 is neither unresolved nor resolved for the description, so the status line is left
    // out altogether.
    other.conflict_level = 3;
    EXPECT_EQ(utf8_text(fnDescribeRejectedConflict(other, 0)),
              "Conflict\noriginal line: 2, near actual line: 2\n");
}

TEST(ZPVindleTextConflictState, RejectionsReportGroupsHunksWithTheirConflicts)
{
    // The report starts with some text so that the call with no conflicts and no hunks can be seen
    // to leave it as it was.
    ZubDescStr report = u8("untouched");
    ZubUnixDiff::SPatch patch;
    EXPECT_EQ(fnBuildRejectionsReport(ZPTextConflictStates(), patch, report), 0);
    EXPECT_EQ(utf8_text(report), "untouched");

    // Two hunks of one run (joined by the continuation flag), then a lone hunk.
    auto add = [&](std::int32_t old_start, std::int32_t new_start, const char* old_line,
                   const char* new_line, bool continues) {
        ZubUnixDiff::SPatchItem& item = *patch.items.new_top();
        item.sides[0].start = old_start;
        item.sides[0].count = 1;
        item.sides[0].lines.AddTail(u8(old_line));
        item.sides[1].start = new_start;
        item.sides[1].count = 1;
        item.sides[1].lines.AddTail(u8(new_line));
        item.continues_in_run = continues;
    };
    add(2, 2, "a\n", "A\n", true);
    add(6, 6, "b\n", "B\n", false);
    add(30, 30, "c\n", "C\n", false);
    // Conflicts must come out before the group they precede or fall into: 0 and 5 before the
    // first, 20 before the hunk at 30, and 50 after the last hunk.
    ZPTextConflictStates conflicts;
    conflicts.AddTail(saved(ETextConflictUnresolved, 0, 1, 0, 1));
    conflicts.AddTail(saved(ETextConflictLineRight, 5, 1, 5, 1)); // below the first group's end (7)
    conflicts.AddTail(saved(ETextConflictUnresolved, 20, 1, 20, 1));
    conflicts.AddTail(saved(ETextConflictUnresolved, 50, 1, 50, 1)); // after every group
    ASSERT_EQ(fnBuildRejectionsReport(conflicts, patch, report), 0);
    const std::string text = utf8_text(report);
    const std::string head =
        "Rejections descriptions\n\n(conflicts and hand typed portions in their context)\n\n";
    ASSERT_EQ(text.substr(0, head.size()), head) << text;
    const auto c1 = text.find("original line: 1,");
    const auto c2 = text.find("original line: 6,");
    // The joined pair prints under one header.
    const auto h1 = text.find("@@ -3,5 +3,5 @@");
    EXPECT_NE(text.find("-a\n+A\n-b\n+B\n"), std::string::npos);
    const auto h2 = text.find("-b\n");
    EXPECT_EQ(text.find("\n@@", h1) + 1, text.find("@@ -31"));
    const auto c3 = text.find("original line: 21,");
    const auto h3 = text.find("@@ -31");
    const auto c4 = text.find("original line: 51,");
    ASSERT_NE(c1, std::string::npos) << text;
    // Rising positions prove the print order: two conflicts, the joined hunks, the third conflict,
    // the lone hunk, the last conflict.
    EXPECT_LT(c1, c2);
    EXPECT_LT(c2, h1);
    EXPECT_LT(h1, h2);
    EXPECT_LT(h2, c3);
    EXPECT_LT(c3, h3);
    EXPECT_LT(h3, c4) << text;
    EXPECT_NE(text.find("Status: solved with right, with 1 lines"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}
