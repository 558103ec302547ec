// The text document type: registration values, command table, statistics members and the
// activities it serves.
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"

#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include <gtest/gtest.h>

namespace
{
// Works on a copy because convert_to changes the string it is called on, and the argument is
// const. The length is passed on, so a zero byte inside the text would not cut the result short.
std::string str(const ZubDescStr& text)
{
    ZubDescStr utf8 = text;
    utf8.convert_to(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_length());
}
} // namespace

TEST(ZPVindleTextDocumentType, RegistrationValues)
{
    ZPVindleTextDocumentType& type = ZPVindleTextDocumentType::instance();
    // Compares addresses, not contents: the lookup by name must give back the very object that
    // instance() returns, not an equal one.
    EXPECT_EQ(&type, ZPVindleDocumentType::find_by_name(ZubDescStr("texts", ZUB_STR_END, ZubEnc::utf8)));
    EXPECT_EQ("Text Document", str(type.get_label(true)));
    EXPECT_EQ("Text Editor", str(type.get_label(false)));
    EXPECT_EQ("text/*", str(type.get_mime_pattern()));
    EXPECT_EQ("ZPVindleTextDocument", type.get_document_class_name());
    EXPECT_EQ(wxCLASSINFO(ZPVindleTextDocument), type.get_plain_document_class());
    // Documents are made by class name.
    wxObject* made = wxCreateDynamicObject(type.get_document_class_name());
    EXPECT_NE(nullptr, dynamic_cast<ZPVindleTextDocument*>(made));
    ZubSmartPtr<ZPVindleTextDocument> owner(dynamic_cast<ZPVindleTextDocument*>(made));
    EXPECT_EQ(wxCLASSINFO(ZPVDTextDiffOptions), type.get_options_class());
    EXPECT_EQ(wxCLASSINFO(ZPVDTextFileTypeOptions), type.get_default_file_type_options_class());
    EXPECT_EQ(1000u, type.get_recognizer_order());
    // Fatal, because the next statement calls through this pointer.
    ASSERT_NE(nullptr, type.get_recognizer_factory());
    ZubSmartPtr<ZubMime::Recognizer> recognizer(type.get_recognizer_factory()());
    EXPECT_TRUE(recognizer);
    EXPECT_EQ(601, type.get_type_code());

    int count = 0;
    const ZPVindleDocumentType::SCommandEntry* table = ZPVindleTextDocumentType::get_command_table(count);
    // Fatal, because the loop below takes its bound from count: with 0 it would check nothing and
    // still pass.
    ASSERT_EQ(31, count);
    EXPECT_TRUE(type.has_command(ZPVindleCommandIds::get("ID_OPTIONS_IGNORE_CASE")));
    EXPECT_EQ(17, type.get_command_group(ZPVindleCommandIds::get("ID_OPTIONS_IGNORE_CASE")));
    EXPECT_EQ(10, type.get_command_group(ZPVindleCommandIds::get("ID_MERGE_RESOLVE_CONFLICT_LR")));
    EXPECT_EQ(ZPVindleCommandIds::get("ID_EDIT_GOTO_LINE"),
              type.find_command_id(ZubDescStr("edit_goto_line", ZUB_STR_END, ZubEnc::utf8)));
    // An entry whose command name is not known would carry unknown_id. The index is printed so
    // that a failure points at the table row.
    for (int i = 0; i < count; ++i)
        EXPECT_NE(ZPVindleCommandIds::unknown_id, table[i].get_id()) << i;
}

TEST(ZPVindleTextDocumentType, StatisticsMembers)
{
    const ZPVindleTextDocumentType& type = ZPVindleTextDocumentType::instance();
    const ZubDataSetProfile& pair = *type.get_base_statistics_profile();
    // These twelve ids are the "12u" of the member count below; the other four members are counted
    // but not looked up.
    for (std::uint32_t id : {1000u, 1030u, 1031u, 1032u, 1033u, 1034u, 1036u, 1037u, 1038u, 1039u,
                             1040u, 9900u})
        EXPECT_NE(nullptr, pair.find_member_by_id(id)) << id;
    // Both ids are missing from this profile but present in the document profile further down, so
    // this keeps the two member sets apart.
    for (std::uint32_t id : {1035u, 9901u})
        EXPECT_EQ(nullptr, pair.find_member_by_id(id)) << id;
    ASSERT_NE(nullptr, pair.find_member_by_id(1032));
    EXPECT_EQ("granularity[@type='blocks']/@deleted", str(pair.find_member_by_id(1032)->name));
    EXPECT_EQ(4u + 12u, pair.get_member_count());

    const ZubDataSetProfile& document = *type.get_document_statistics_profile();
    // Nine members in total, against sixteen in the profile above: the document profile is not
    // simply the other one with members added.
    EXPECT_EQ(7u + 2u, document.get_member_count());
    ASSERT_NE(nullptr, document.find_member_by_id(1035));
    EXPECT_EQ("granularity[@type='blocks']/@conflict", str(document.find_member_by_id(1035)->name));
    ASSERT_NE(nullptr, document.find_member_by_id(9901));
    EXPECT_TRUE(type.get_statistics_profile());
}

TEST(ZPVindleTextDocumentType, RefusesOnlyImportsOtherThanPatches)
{
    struct SCase
    {
        std::int32_t kind;
        std::int32_t format;
        // Only kind 3 depends on the format here: 3 is accepted, 4 and 9 are not. The row {2, 4}
        // shows that format 4 alone is no reason to refuse.
        bool accepted;
    } cases[] = {
        {0, 9, true}, {1, 9, true}, {2, 4, true}, {3, 3, true}, {3, 4, false}, {3, 9, false},
        {4, 9, true},
    };
    for (const SCase& c : cases)
    {
        // Starts as true so that the check below proves the call cleared it, for refused
        // activities as well as accepted ones.
        bool refuse_for_good = true;
        EXPECT_EQ(c.accepted,
                  ZPVindleTextDocumentType::instance().accepts_activity(
                      false, SMergeDocumentActivity(c.kind, c.format, false), nullptr,
                      refuse_for_good))
            << c.kind << " " << c.format;
        EXPECT_FALSE(refuse_for_good);
    }
}
