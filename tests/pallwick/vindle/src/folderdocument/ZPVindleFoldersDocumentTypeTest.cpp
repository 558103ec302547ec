// The folder document type: registration values, recognition through the folder recogniser
// and its place in the registry, activities, search propositions, the options panel
// provider, statistics members and the 133-entry command table.
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"

#include "Zub/zublib/core/CZUBIODummyDesc.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include <wx/defs.h>

using namespace vindle_test;

namespace
{
using Type = ZPVindleFoldersDocumentType;

// The text type's instance is asked for before the folder type's, so nothing in this function
// favours the folder type when the registry test finds it at the head of the recogniser list.
Type& folders()
{
    // The text type too, so that the registry holds two kinds of recognisers.
    ZPVindleTextDocumentType::instance();
    return Type::instance();
}

// Builds the hints of a source from a name and a kind. In the tests below kind 1 stands for a
// folder and kind 0 for a file, and the name itself says nothing of that: "/x" is used with both.
ZubMime::SHints hints(const char* name, int kind)
{
    ZubMime::SHints h;
    h.name = CZUBFileName(u8(name));
    h.kind = kind;
    return h;
}
} // namespace

TEST(ZPVindleFoldersDocumentType, RegistrationValues)
{
    Type& type = folders();
    // Both look-ups are compared by address, not by value: the name "folders" and the mime type
    // "folder" must lead to the one object that instance() returns. The two strings differ by a
    // letter and are not interchangeable here.
    EXPECT_EQ(&type, ZPVindleDocumentType::find_by_name(u8("folders")));
    EXPECT_EQ(&type, ZPVindleDocumentType::find_by_mime_type(u8("folder")));
    EXPECT_EQ("folders", str(type.get_name()));
    EXPECT_EQ("Folder Document", str(type.get_label(true)));
    EXPECT_EQ("Browser", str(type.get_label(false)));
    EXPECT_EQ("folder", str(type.get_mime_pattern()));
    EXPECT_EQ("ZPVindleFoldersDocument", type.get_document_class_name());
    EXPECT_EQ(wxCLASSINFO(ZPVDFoldersDiffOptions), type.get_options_class());
    EXPECT_EQ(nullptr, type.get_default_file_type_options_class());
    EXPECT_TRUE(type.is_shown());
    EXPECT_TRUE(type.has_no_file_types());
    EXPECT_TRUE(type.is_collection());
    EXPECT_FALSE(ZPVindleTextDocumentType::instance().is_collection());
    EXPECT_EQ(602, type.get_type_code());
    EXPECT_FALSE(type.supports_joining());
    EXPECT_TRUE(type.supports_merging());
    EXPECT_FALSE(type.get_file_type_panel_provider());
    // The order value 0 goes with the first place in the recogniser list, which the next test
    // checks.
    EXPECT_EQ(0u, type.get_recognizer_order());
    // The options class creates default folder options by name.
    wxObject* made = wxCreateDynamicObject(wxS("ZPVDFoldersDiffOptions"));
    // The smart pointer takes the created object over. If no class of that name is registered,
    // wxCreateDynamicObject returns null, and an object of another class makes the cast give null;
    // in both cases the assertion below stops the test before the options are dereferenced.
    ZubSmartPtr<ZPVDFoldersDiffOptions> options(dynamic_cast<ZPVDFoldersDiffOptions*>(made));
    ASSERT_TRUE(options);
    // An object made by name must equal one made by the default constructor, so options created
    // through the class information start from the same values as those created directly.
    EXPECT_TRUE(*options == ZPVDFoldersDiffOptions());
}

TEST(ZPVindleFoldersDocumentType, FolderRecognitionAndRegistryOrder)
{
    Type& type = folders();
    const ZPVindleDocumentType::Recognizers& list = ZPVindleDocumentType::get_document_recognizers();
    // This has to stop the test on failure, because the iterator below is dereferenced for two
    // entries without a check for the end.
    ASSERT_GE(list.Count(), 2);
    auto it = list.Begin();
    EXPECT_EQ(&type, it->type);
    ++it;
    EXPECT_EQ(&ZPVindleTextDocumentType::instance(), it->type);

    // The first pair of parentheses fetches the factory, the second calls it, so the test works on
    // a recogniser of its own.
    ZubSmartPtr<ZubMime::Recognizer> recognizer(type.get_recognizer_factory()());
    ASSERT_TRUE(recognizer);
    // Starting from NotRecognized shows that the value Certain, checked below, was written by the
    // call.
    ZubMime::Recognizer::EConfidence confidence = ZubMime::Recognizer::NotRecognized;
    ZubDescStr mime;
    EXPECT_EQ(0, recognizer->recognize_name(CZUBFileName(u8("/d")), hints("/d", 1), confidence, mime));
    EXPECT_EQ(ZubMime::Recognizer::Certain, confidence);
    EXPECT_EQ("folder", str(mime));
    // The confidence and the mime text still hold the results of the folder call here, so for a
    // refusal only the returned code, 1111, is compared.
    EXPECT_EQ(1111, recognizer->recognize_name(CZUBFileName(u8("/f.txt")), hints("/f.txt", 0),
                                               confidence, mime));

    // By content: a stream of known non-zero length is no folder; an empty one goes by name.
    struct SCase
    {
        const char* what;
        std::string content;
        int kind;
        int code;
    } cases[] = {
        {"content of a file", "data", 0, 1111},
        {"content said to be a folder", "data", 1, 1111},
        {"empty, named as a folder", "", 1, 0},
        {"empty, named as a file", "", 0, 1111},
    };
    // Each turn uses a new stream and a new mime text, so a "folder" found in one case cannot
    // satisfy the next. The second case is the telling one: with four bytes of content, even hints
    // of kind 1 end in 1111.
    for (const SCase& c : cases)
    {
        ZubByteStream stream;
        // The stream is given the bytes and the length of the string in the case table, which
        // outlives the stream. For the last two cases the length is 0.
        stream.attach_memory(c.content.data(), c.content.size());
        ZubDescStr found;
        EXPECT_EQ(c.code, recognizer->recognize_content(stream, hints("/x", c.kind), confidence, found))
            << c.what;
        if (c.code == 0)
        {
            EXPECT_EQ("folder", str(found)) << c.what;
        }
    }
    // A stream that cannot tell its length goes by name too.
    struct SUnseekable : CZUBIODummyDesc
    {
        // Not being seekable is what keeps the stream from telling its length. The assertion on
        // get_length below checks this precondition first, as otherwise the loop would test the
        // same path as the empty streams above.
        bool IsSeekable() const override { return false; }
    };
    for (int kind : {1, 0})
    {
        ZubByteStream stream;
        stream.attach_io(new SUnseekable, true);
        std::uint64_t length = 0;
        ASSERT_FALSE(stream.get_length(length));
        ZubDescStr found;
        EXPECT_EQ(kind == 1 ? 0 : 1111,
                  recognizer->recognize_content(stream, hints("/x", kind), confidence, found))
            << kind;
    }
    // The registry's test of one source: a folder by its hints, a file not.
    EXPECT_TRUE(ZPVindleDocumentType::source_recognized(*recognizer, hints("/d", 1), nullptr));
    EXPECT_FALSE(ZPVindleDocumentType::source_recognized(*recognizer, hints("/f", 0), nullptr));
}

// Runs through 5 kinds, 3 formats and 2 values of the sub-document flag, 30 combinations in all.
// The expected answer depends on the flag alone: kind and format must make no difference.
TEST(ZPVindleFoldersDocumentType, ActivitiesRefuseSubDocuments)
{
    const Type& type = folders();
    for (std::int32_t kind : {0, 1, 2, 3, 4})
        for (std::int32_t format : {0, 3, 9})
            for (bool sub_document : {false, true})
            {
                // Set to true beforehand, so that the check after the call proves that the method
                // clears it, for an accepted activity as well as for a refused one. A refusal is
                // therefore not a final one.
                bool refuse_for_good = true;
                EXPECT_EQ(!sub_document,
                          type.accepts_activity(true, SMergeDocumentActivity(kind, format, sub_document),
                                                nullptr, refuse_for_good))
                    << kind << " " << format << " " << sub_document;
                EXPECT_FALSE(refuse_for_good);
            }
}

TEST(ZPVindleFoldersDocumentType, SearchPropositionsForTheFirstFieldOnly)
{
    const Type& type = folders();
    CZUBList<ZubDescStr> propositions;
    CZUBList<ZubDescStr> second;
    // Both lists and both help numbers get recognisable values first. Only so can the test tell an
    // output left alone from one that was emptied or set.
    propositions.AddTail(u8("old"));
    second.AddTail(u8("old"));
    int help = 7;
    int help2 = 7;
    // Field 1 has no propositions: the call succeeds with code 0 and leaves all four outputs as
    // they were.
    EXPECT_EQ(0, type.get_search_propositions(1, propositions, help, second, help2).code());
    EXPECT_EQ("old", joined(propositions));
    EXPECT_EQ("old", joined(second));
    EXPECT_EQ(7, help);
    EXPECT_EQ(7, help2);

    // Field 0 replaces the contents instead of adding to them: "old" is gone from the first list,
    // which now holds three strings for each of the two wildcards. The second list is emptied and
    // its help number becomes -1.
    EXPECT_EQ(0, type.get_search_propositions(0, propositions, help, second, help2).code());
    EXPECT_EQ("?|$&?|Any single character|*|$&*|Zero or more of any character", joined(propositions));
    EXPECT_EQ(84562478, help);
    EXPECT_TRUE(second.is_empty());
    EXPECT_EQ(-1, help2);
}

namespace
{
struct FakePanelProvider : IZPPanelProvider
{
};
// Counts the calls of make_provider, which lets the test tell a provider made for each request
// from one that is made once and kept.
int made_providers = 0;
ZubSmartPtr<IZPPanelProvider> make_provider()
{
    ++made_providers;
    return ZubSmartPtr<IZPPanelProvider>(new FakePanelProvider);
}
} // namespace

TEST(ZPVindleFoldersDocumentType, OptionsPanelProviderComesFromTheRegisteredFactory)
{
    const Type& type = folders();
    // With no factory registered the type hands out a null provider, and this is no error.
    EXPECT_FALSE(type.get_options_panel_provider());
    Type::set_options_panel_factory(&make_provider);
    // Both providers stay held until the end of the test. Were the first one released early, the
    // second could be created at the same address and the comparison of the pointers would mean
    // nothing.
    const ZubSmartPtr<IZPPanelProvider> first = type.get_options_panel_provider();
    const ZubSmartPtr<IZPPanelProvider> second = type.get_options_panel_provider();
    // The factory is set through a static method and is shared by the whole process, so it is
    // taken out again. The providers already handed out stay valid without it, as the checks below
    // show.
    Type::set_options_panel_factory(nullptr);
    EXPECT_TRUE(first);
    EXPECT_NE(first.pointer(), second.pointer());
    EXPECT_EQ(2, made_providers);
    EXPECT_FALSE(type.get_options_panel_provider());
}

TEST(ZPVindleFoldersDocumentType, StatisticsMembers)
{
    const Type& type = folders();
    // The profile for one couple of sides has the member ids 1, 3, 4 and 5; the gap at 2 matters
    // for the combined profile below.
    const ZubDataSetProfile& couple = *type.get_base_statistics_profile();
    EXPECT_EQ(4u, couple.get_member_count());
    for (std::uint32_t id : {1u, 3u, 4u, 5u})
        EXPECT_NE(nullptr, couple.find_member_by_id(id)) << id;

    const ZubDataSetProfile& document = *type.get_document_statistics_profile();
    // Seven members have the ids 1 to 7 and the other two are 12 and 15, which exist but carry an
    // empty name.
    EXPECT_EQ(7u + 2u, document.get_member_count());
    for (std::uint32_t id = 1; id <= 7; ++id)
        EXPECT_NE(nullptr, document.find_member_by_id(id)) << id;
    for (std::uint32_t id : {12u, 15u})
    {
        const auto* member = document.find_member_by_id(id);
        ASSERT_NE(nullptr, member) << id;
        EXPECT_EQ("", str(member->name)) << id;
    }

    // The combined profile moves the ids apart by an offset. Couple c adds c x 10000, so member 3
    // of couple 2 becomes 20003, and the document's members add 100000, so member 12 becomes
    // 100012.
    const ZubDataSetProfile& all = *type.get_statistics_profile();
    for (std::uint32_t c : {0u, 1u, 2u})
        for (std::uint32_t id : {1u, 3u, 4u, 5u})
            EXPECT_NE(nullptr, all.find_member_by_id(c * 10000 + id)) << c << " " << id;
    // Ids that only the document profile has must not turn up in a couple's range: 20002 or 20012
    // would mean that the wrong profile was copied there.
    for (std::uint32_t id : {2u, 6u, 7u, 12u, 15u})
        EXPECT_EQ(nullptr, all.find_member_by_id(20000 + id)) << id;
    for (std::uint32_t id : {100001u, 100002u, 100003u, 100004u, 100005u, 100006u, 100007u,
                             100012u, 100015u})
        EXPECT_NE(nullptr, all.find_member_by_id(id)) << id;
}

TEST(ZPVindleFoldersDocumentType, CommandTable)
{
    const Type& type = folders();
    int count = 0;
    const ZPVindleDocumentType::SCommandEntry* table = Type::get_command_table(count);
    // The positions used below go up to 132, so a table of another length must end the test here,
    // before anything is read past its end.
    ASSERT_EQ(133, count);

    // The resource names: 72, each known to the identifier table, their identifiers distinct.
    std::set<int> resource_ids;
    int resources = 0;
    for (int i = 0; i < count; ++i)
        if (table[i].resource)
        {
            ++resources;
            // Entries with a resource name get their number from the identifier table, the others
            // carry it themselves. A name the table does not know would give unknown_id.
            const int id = ZPVindleCommandIds::get(table[i].resource);
            EXPECT_NE(ZPVindleCommandIds::unknown_id, id) << table[i].resource;
            resource_ids.insert(id);
        }
    EXPECT_EQ(72, resources);
    EXPECT_EQ(72u, resource_ids.size());

    // The order of the table, by position.
    struct SAt
    {
        // One expected row. The id is compared only when the resource is null; the 0 in rows with
        // a resource name is a filler. EXPECT_STREQ treats a null pointer as equal only to another
        // null pointer, so the empty name at position 17 is distinct from having no name.
        int index;
        const char* resource;
        int id;
        int group;
        const char* name;
        const char* icon;
    } rows[] = {
        {0, "ID_MERGE_RESOLVE_CONFLICT_L", 0, 3, nullptr, nullptr},
        {3, "ID_MERGE_RESOLVE_CONFLICT_MOST_RECENT", 0, 3, "resolve_lost_recent", "resolve-by-date-recent"},
        {10, "ID_FILE_WRITE_ALL_TO_RESULT", 0, 3, "file_write_all_to_result", "write-to-result"},
        {11, nullptr, 5038, 3, "resolve_with_removal", nullptr},
        {13, "ID_EDIT_REMOVE_WRITE_FLAG", 0, 3, "edit_remove_write_flag", nullptr},
        {14, "ID_BOOKMARK_SELECT", 0, 0, "bookmark_select", nullptr},
        {15, nullptr, 5037, 0, nullptr, nullptr},
        {16, nullptr, -1, 0, nullptr, nullptr},
        {17, "ID_EDIT_MERGE_DEFAULT", 0, 2, "", "merge-files"},
        {43, "ID_NEW_TEXT_FILE", 0, 0, "edit_new_file", nullptr},
        {44, "ID_GOTO_PREV_DIFF", 0, 2, nullptr, nullptr},
        {49, "ID_GOTO_NEXT_UNRESOLVED_CONFLICT", 0, 2, nullptr, nullptr},
        {50, nullptr, 9150, 0, nullptr, nullptr},
        {53, nullptr, 9147, 0, nullptr, nullptr},
        {61, nullptr, 9157, 0, nullptr, nullptr},
        {62, nullptr, 9402, 0, nullptr, nullptr},
        {81, nullptr, 9421, 0, nullptr, nullptr},
        {82, nullptr, 9429, 2, nullptr, nullptr},
        {101, nullptr, 9448, 2, nullptr, nullptr},
        {102, nullptr, 9423, 0, nullptr, nullptr},
        {107, nullptr, 9428, 0, nullptr, nullptr},
        {108, "ID_OPTIONS_CHECK_FILE_SIZES", 0, 6, "options_toggle_diff_size_diff_file", nullptr},
        {129, "ID_OPTIONS_SHOW_HIDDEN_ITEMS", 0, 6, "options_toggle_show_hidden", nullptr},
        {130, "ID_OPTIONS_EDIT_NAME_FILTERS", 0, 0, "options_edit_name_filters", nullptr},
        {132, "ID_OPTIONS_EDIT_DATE_FILTERS", 0, 0, "options_edit_date_filters", nullptr},
    };
    for (const SAt& row : rows)
    {
        const ZPVindleDocumentType::SCommandEntry& e = table[row.index];
        EXPECT_STREQ(row.resource, e.resource) << row.index;
        if (!row.resource)
        {
            EXPECT_EQ(row.id, e.get_id()) << row.index;
        }
        EXPECT_EQ(row.group, e.group) << row.index;
        EXPECT_STREQ(row.name, e.name) << row.index;
        EXPECT_STREQ(row.icon, e.image) << row.index;
        EXPECT_EQ(nullptr, e.shortcuts) << row.index;
    }
    // Groups: 3 for the fourteen resolution and writing entries, 6 for the 22 toggles.
    std::vector<int> groups(8, 0);
    // Using at() makes a group outside 0 to 7 throw instead of writing outside the vector; a
    // negative group becomes a huge index and throws as well.
    for (int i = 0; i < count; ++i)
        ++groups.at(std::size_t(table[i].group));
    // The totals and the two loops belong together: 14 entries of group 3 that fill positions 0 to
    // 13, and 22 of group 6 that fill 108 to 129, leave none of either group elsewhere in the
    // table.
    EXPECT_EQ(14, groups[3]);
    EXPECT_EQ(22, groups[6]);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(3, table[i].group) << i;
    for (int i = 108; i < 130; ++i)
        EXPECT_EQ(6, table[i].group) << i;
    // Copy commands: 9146 + source + 4 x target, never from a role to itself.
    std::set<int> copies;
    for (int i = 50; i < 62; ++i)
    {
        // The remainder by 4 is the source and the quotient is the target. For example, 9150 gives
        // offset 4, source 0 and target 1, while 9147 gives offset 1, source 1 and target 0. Four
        // roles with three other targets each make the 12 distinct commands.
        const int offset = table[i].get_id() - 9146;
        EXPECT_NE(offset % 4, offset / 4) << i;
        copies.insert(table[i].get_id());
    }
    EXPECT_EQ(12u, copies.size());

    // Lookups through the type's dictionary.
    EXPECT_EQ(ZPVindleCommandIds::get("ID_EDIT_DELETE_THIS"), type.find_command_id(u8("edit_delete")));
    // The look-up by name is case sensitive, and an unknown name gives -1.
    EXPECT_EQ(-1, type.find_command_id(u8("Edit_Delete")));
    EXPECT_EQ(ZPVindleCommandIds::get("ID_MERGE_RESOLVE_CONFLICT_MOST_RECENT"),
              type.find_command_id(u8("resolve_lost_recent")));
    // The entry at position 11 has no resource name but the number 5038, which is the toolkit's
    // stock identifier for deletion.
    EXPECT_EQ(wxID_DELETE, type.find_command_id(u8("resolve_with_removal")));
    // Entries without a name cannot be found by name, but they must still be known by their
    // number, both to the type and to its own dictionary.
    for (int id : {ZPVindleCommandIds::get("ID_MERGE_RESOLVE_CONFLICT_L"), 9150, 9402, 9429})
    {
        EXPECT_TRUE(type.has_command(id)) << id;
        int group = -1;
        EXPECT_TRUE(type.get_own_commands().get_command_group(id, group)) << id;
    }
    EXPECT_EQ(6, type.get_command_group(ZPVindleCommandIds::get("ID_OPTIONS_MD5")));
    EXPECT_EQ(3, type.get_command_group(ZPVindleCommandIds::get("ID_MERGE_RESOLVE_CONFLICT_L")));
    EXPECT_EQ(2, type.get_command_group(9448));
    // Only named entries reach the name dictionary: 133 minus the unnamed ones (the empty
    // name of ID_EDIT_MERGE_DEFAULT included).
    int named = 0;
    // The null test comes first, so the first character is read only where there is a name. A null
    // name and an empty one both count as unnamed.
    for (int i = 0; i < count; ++i)
        named += table[i].name && *table[i].name ? 1 : 0;
    EXPECT_EQ(named, type.get_own_commands().by_name().Count());
    const auto& by_name = type.get_own_commands().by_name();
    for (auto it = by_name.Begin(); it != by_name.End(); ++it)
        for (int unnamed : {ZPVindleCommandIds::get("ID_MERGE_RESOLVE_CONFLICT_L"), 9150, 9402})
            EXPECT_NE(unnamed, it->id) << str(it->name);
    // An empty name keeps an entry out of the name dictionary only: by its id it is still found,
    // together with its icon.
    const auto merge_default =
        type.get_own_commands().by_id().Find(ZPVindleCommandIds::get("ID_EDIT_MERGE_DEFAULT"));
    ASSERT_NE(type.get_own_commands().by_id().End(), merge_default);
    EXPECT_EQ("merge-files", str(merge_default->icon));
}
