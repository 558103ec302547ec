// Document types: registry, recogniser list and MIME chain, values, command tables and
// identifiers, statistics profile, script conversion and installation, file-type comparison.
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include "Zub/zublib/script/ZubNativeBinding.h"
#include "Zub/zublib/text/ZubMimeAnyFileRecognizer.h"
#include "Zub/zublib/text/ZubMimeFolderRecognizer.h"
#include "Zub/zublib/text/ZubMimeSimpleTextRecognizer.h"
#include "Zub/zublib/text/ZubMimeSystemRecognizer.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTypeFakes.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <wx/defs.h>

using namespace vindle_test;

namespace
{
// Joins the names with commas in list order, so one string comparison checks members, order and
// count together. An empty list gives "".
std::string names_of(const ZPVindleDocumentType::Recognizers& list)
{
    std::string out;
    for (auto it = list.Begin(); it != list.End(); ++it)
        out += (out.empty() ? "" : ",") + str(it->type->get_name());
    return out;
}

// FiveTypes registers binaries first and folders last, while their orders are 1000000 and 0; the
// expected text can therefore come only from sorting by order.
TEST_F(DocumentTypeRegistry, RecognizersFollowTheOrderNotTheRegistration)
{
    FiveTypes types;
    EXPECT_EQ("folders,images,texts,binaries,equality-test",
              names_of(ZPVindleDocumentType::get_document_recognizers()));

    const ZubMime::Chain& chain = ZPVindleDocumentType::get_mime_recognizers();
    // Five recognisers from the document types and one system recogniser at the end.
    ASSERT_EQ(6, chain.Count());
    // Walks the document list in step with the chain below.
    auto recognizers = ZPVindleDocumentType::get_document_recognizers().Begin();
    int n = 0;
    // Comparing pointers shows that the chain holds the very recogniser objects of the document
    // list, not a second set made by the factories. The n < 5 test also keeps the document
    // iterator from being read past its end when the loop reaches the sixth entry.
    for (auto it = chain.Begin(); it != chain.End(); ++it, ++n)
        if (n < 5)
        {
            EXPECT_EQ(it->pointer(), recognizers->recognizer.pointer()) << n;
            ++recognizers;
        }
        else
            EXPECT_NE(nullptr, dynamic_cast<ZubMime::SystemRecognizer*>(it->pointer()));
    // Built once: the same list on the next request.
    EXPECT_EQ(&chain, &ZPVindleDocumentType::get_mime_recognizers());
}

// Covers two ways to miss the recogniser list: an order that is already taken, and registration
// after the list has been built. A type left out of the list can still be found by its name.
TEST_F(DocumentTypeRegistry, OneTypePerOrderAndNoneAfterTheFirstRequest)
{
    // texts takes order 1000 here, before rival asks for the same one.
    FiveTypes types;
    // Same order as texts, registered later: takes no part.
    ZPVindleDocumentType rival(fake_definition("rival", 1000, &make_any_file));
    // This first request builds the list, so it has to come before late is constructed.
    EXPECT_EQ("folders,images,texts,binaries,equality-test",
              names_of(ZPVindleDocumentType::get_document_recognizers()));
    // Order 1 would place late between folders (0) and images (100) if the list were built again.
    ZPVindleDocumentType late(fake_definition("late", 1, &make_any_file));
    EXPECT_EQ("folders,images,texts,binaries,equality-test",
              names_of(ZPVindleDocumentType::get_document_recognizers()));
    EXPECT_EQ(&late, ZPVindleDocumentType::find_by_name(u8("late")));

    // Clean-up forgets the lists; types made afterwards make the next ones.
    ZPVindleDocumentType::release_registry();
    // The type objects above still exist at this point, but the registry no longer knows them.
    EXPECT_EQ(0, ZPVindleDocumentType::get_handled_document_types().Count());
    ZPVindleDocumentType again(fake_definition("again", 5, &make_any_file));
    EXPECT_EQ("again", names_of(ZPVindleDocumentType::get_document_recognizers()));
    // One recogniser from again plus the system recogniser.
    EXPECT_EQ(2, ZPVindleDocumentType::get_mime_recognizers().Count());
}

// The two useless types have lower orders than any, so an entry for either would show up in front
// of it.
TEST_F(DocumentTypeRegistry, TypeWithoutFactoryOrRecognizerTakesNoPart)
{
    ZPVindleDocumentType none(fake_definition("none", 3, nullptr));
    // The cast gives the lambda the return type of the other factories; a bare nullptr would make
    // it return nullptr_t. Unlike the type above, this one has a factory that can be called but
    // yields nothing.
    ZPVindleDocumentType empty(
        fake_definition("empty", 4, [] { return (ZubMime::Recognizer*)nullptr; }));
    ZPVindleDocumentType any(fake_definition("any", 5, &make_any_file));
    EXPECT_EQ("any", names_of(ZPVindleDocumentType::get_document_recognizers()));
}

// Looks types up by index, name and MIME type, then uses the mask with a type that the registry
// doesn't hold.
TEST_F(DocumentTypeRegistry, LookupsAndMask)
{
    FiveTypes types;
    // Valid indexes are 0 to 4 for five types; one step outside at either end gives null.
    EXPECT_EQ(nullptr, ZPVindleDocumentType::get_by_index(-1));
    EXPECT_EQ(nullptr, ZPVindleDocumentType::get_by_index(5));
    EXPECT_EQ(&types.binaries, ZPVindleDocumentType::get_by_index(0));
    EXPECT_EQ(&types.folders, ZPVindleDocumentType::get_by_index(4));
    // Names are matched with their case, so "Texts" doesn't find texts.
    EXPECT_EQ(nullptr, ZPVindleDocumentType::find_by_name(u8("Texts")));
    EXPECT_EQ(&types.texts, ZPVindleDocumentType::find_by_name(u8("texts")));
    EXPECT_EQ(&types.texts, ZPVindleDocumentType::find_by_mime_type(u8("text/xml")));
    EXPECT_EQ(&types.images, ZPVindleDocumentType::find_by_mime_type(u8("image/png")));
    // binaries and equality-test both have this pattern, and binaries is the one returned.
    EXPECT_EQ(&types.binaries,
              ZPVindleDocumentType::find_by_mime_type(u8("application/octet-stream")));
    // No pattern covers audio, and the octet-stream types don't act as a fallback for unmatched
    // types.
    EXPECT_EQ(nullptr, ZPVindleDocumentType::find_by_mime_type(u8("audio/ogg")));

    ZPVindleDocumentType stranger_source(fake_definition("stranger", 7, nullptr));
    const ZPVindleDocumentType* stranger = &stranger_source;
    ZPVindleDocumentType::release_registry(); // no longer handled
    ZPVindleDocumentTypesMask mask;
    // A type without a registry index gets 31, the highest bit of the 32-bit mask: 1u << 31 is
    // 0x80000000. It can be added, tested and removed like a registered one.
    EXPECT_EQ(31, ZPVindleDocumentTypesMask::index_of(stranger));
    mask.add(stranger);
    EXPECT_EQ(0x80000000u, mask.get_bits());
    EXPECT_TRUE(mask.contains(stranger));
    mask.remove(stranger);
    EXPECT_EQ(0u, mask.get_bits());
}

// The bits follow the order of registration, not the recogniser order.
TEST_F(DocumentTypeRegistry, MaskBitsAreRegistryIndexes)
{
    FiveTypes types;
    ZPVindleDocumentTypesMask mask;
    mask.add(&types.images);
    mask.add(&types.folders);
    // images is index 2 and folders index 4, so the bits are 4 + 16 = 20. Their recogniser orders,
    // 100 and 0, play no part.
    EXPECT_EQ((1u << 2) | (1u << 4), mask.get_bits());
    EXPECT_TRUE(mask.contains(&types.images));
    EXPECT_FALSE(mask.contains(&types.texts));
}

// Pins what a type answers when no subclass overrides anything, since derived types inherit these
// results.
TEST_F(DocumentTypeRegistry, BaseOperations)
{
    ZPVindleDocumentType base(fake_definition("base", 1, nullptr));
    EXPECT_EQ(600, base.get_type_code());
    EXPECT_FALSE(base.supports_joining());
    EXPECT_TRUE(base.supports_merging());
    EXPECT_FALSE(base.get_options_panel_provider());
    EXPECT_EQ(nullptr, base.get_pasting_dropping_data_object());
    // Of the five kinds, 3 is the one the base type turns down.
    for (int kind = 0; kind <= 4; ++kind)
    {
        // Starts as true so that the check below proves the call writes false; a value left
        // untouched would fail. Even the refusal of kind 3 isn't for good.
        bool refuse_for_good = true;
        const SMergeDocumentActivity activity{kind, merge_format_none, false};
        EXPECT_EQ(kind != 3, base.accepts_activity(true, activity, nullptr, refuse_for_good))
            << kind;
        EXPECT_FALSE(refuse_for_good);
    }
    SSourceDescription source;
    // The base type has no source to fill in, so it answers with an error code instead of 0.
    EXPECT_EQ(1091, base.fill_paste_drop_source(nullptr, nullptr, source).code());
}

// The refused list is the memory between calls and belongs to the caller; a new list would make
// try_accept ask the type again.
TEST_F(DocumentTypeRegistry, TryAcceptRemembersRefusalsForGood)
{
    RefusingType picky(fake_definition("picky", 1, nullptr));
    CZUBList<const ZPVindleDocumentType*> refused;
    const SMergeDocumentActivity view{0, merge_format_none, false};
    // The first call asks the type, which refuses for good, and the type is put in the list.
    EXPECT_FALSE(ZPVindleDocumentType::try_accept(picky, true, view, nullptr, refused));
    EXPECT_EQ(1, picky.asked);
    ASSERT_EQ(1, refused.Count());
    // The type is found in the list this time, so the answer is still false while the counter
    // stays at 1.
    EXPECT_FALSE(ZPVindleDocumentType::try_accept(picky, true, view, nullptr, refused));
    EXPECT_EQ(1, picky.asked); // not asked again
}

// ---- Commands ------------------------------------------------------------------------------

TEST(DocumentTypeCommands, CommonTable)
{
    int count = 0;
    const ZPVindleDocumentType::SCommandEntry* table =
        ZPVindleDocumentType::get_common_command_table(count);
    // The fixed row numbers below depend on the table's layout, so a row added or moved means that
    // this count and those numbers change as well.
    ASSERT_EQ(50, count);
    struct Row
    {
        int index;
        const char* resource;
        const char* name;
        const char* shortcuts;
        const char* image;
    };
    // Samples three rows with all their texts. Alternative shortcuts for one command are separated
    // by semicolons, as in "F7;Alt+DOWN".
    for (const Row& row :
         {Row{3, "ID_FILE_SAVE", "file_save", "Ctrl+S", "save"},
          Row{25, "ID_GOTO_NEXT_DIFF", "goto_next_diff", "F7;Alt+DOWN", "next-diff"},
          Row{39, "ID_MERGE_RESOLVE_CONFLICT_L", "resolve_left", "Ctrl+1;Ctrl+KP_1",
              "resolve-conflict-left"}})
    {
        const auto& entry = table[row.index];
        EXPECT_STREQ(row.resource, entry.resource);
        EXPECT_STREQ(row.name, entry.name);
        EXPECT_STREQ(row.shortcuts, entry.shortcuts);
        EXPECT_STREQ(row.image, entry.image);
    }
    // Rows 13 to 18 have no resource name and take their ids from wxWidgets, in exactly this
    // order: row 13 is wxID_UNDO and row 18 is wxID_SELECTALL.
    const int standard[] = {wxID_UNDO, wxID_REDO, wxID_COPY, wxID_CUT, wxID_PASTE, wxID_SELECTALL};
    for (int i = 13; i <= 18; ++i)
    {
        EXPECT_EQ(nullptr, table[i].resource) << i;
        EXPECT_EQ(standard[i - 13], table[i].get_id()) << i;
    }
    const auto& common = ZPVindleDocumentType::get_common_commands();
    // The dictionary is one shared object, so repeated calls return the same address.
    EXPECT_EQ(&common, &ZPVindleDocumentType::get_common_commands());
    // Checks each table row against the dictionary in both directions: the id must be known there,
    // and the name must lead back to the same id.
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(0, table[i].group) << i;
        // Receives the group, but only the true or false result is checked here; the table's own
        // group value is checked above.
        int group = -1;
        EXPECT_TRUE(common.get_command_group(table[i].get_id(), group)) << i;
        EXPECT_EQ(table[i].get_id(), common.get_command_id(u8(table[i].name))) << i;
    }
}

// An id is first_id plus the position of its name, so putting a name in the middle of the list
// shifts the ids after it.
TEST(DocumentTypeCommands, ResourceIdentifiersAreDistinctStableAndInTheirBlock)
{
    std::set<int> seen;
    for (int i = 0; i < ZPVindleCommandIds::count(); ++i)
    {
        const char* name = ZPVindleCommandIds::name_at(i);
        const int id = ZPVindleCommandIds::get(name);
        // A second request for the same name must not hand out a new id.
        EXPECT_EQ(id, ZPVindleCommandIds::get(name)) << name;
        EXPECT_EQ(ZPVindleCommandIds::first_id + i, id) << name;
        // insert reports false in second when the id was already in the set, which catches two
        // names that share an id.
        EXPECT_TRUE(seen.insert(id).second) << name;
        EXPECT_GE(id, 20000);
        EXPECT_LT(id, 32000);
        // These three ranges all end below 20000, so the lower bound already excludes them. The
        // checks gain weight of their own if the block is ever moved down.
        EXPECT_FALSE(id >= 6000 && id <= 6199);
        EXPECT_FALSE(id >= 6249 && id <= 9146);
        EXPECT_FALSE(id >= 15999 && id <= 16049);
    }
    // The position just past the end gives null rather than a name.
    EXPECT_EQ(nullptr, ZPVindleCommandIds::name_at(ZPVindleCommandIds::count()));
    // An unknown name and a null name get the same answer, unknown_id, and no new id is made for
    // them.
    EXPECT_EQ(ZPVindleCommandIds::unknown_id, ZPVindleCommandIds::get("ID_NOT_A_COMMAND"));
    EXPECT_EQ(ZPVindleCommandIds::unknown_id, ZPVindleCommandIds::get(nullptr));
    // Every resource of the common table is known.
    int count = 0;
    const auto* table = ZPVindleDocumentType::get_common_command_table(count);
    for (int i = 0; i < count; ++i)
    {
        // Rows without a resource use the wxWidgets ids and have nothing to look up.
        if (table[i].resource)
        {
            EXPECT_NE(ZPVindleCommandIds::unknown_id, table[i].get_id()) << table[i].resource;
        }
    }
}

// A type's own commands and the common ones are kept apart, and the queries differ in which they
// consult: groups come from the own dictionary, while finding and testing a command also reach the
// common one.
TEST_F(DocumentTypeRegistry, OwnAndCommonDictionaries)
{
    // The third value of a row is its group. The last row has no name and just gives group 10 to a
    // command that the common table lists in group 0. The array is static, and the definition
    // stores a pointer to it.
    static const ZPVindleDocumentType::SCommandEntry own[] = {
        {"ID_EDIT_GOTO_LINE", 0, 0, "edit_goto_line", "Ctrl-G", nullptr},
        {"ID_OPTIONS_IGNORE_CASE", 0, 17, "options_toggle_ignore_text_case", nullptr, nullptr},
        {"ID_MERGE_RESOLVE_CONFLICT_L", 0, 10, nullptr, nullptr, nullptr},
    };
    auto definition = fake_definition("texts", 1000, nullptr);
    definition.commands = own;
    // Must equal the number of rows in own.
    definition.command_count = 3;
    ZPVindleDocumentType texts(definition);
    // Has no commands of its own, so whatever it answers comes from the common table.
    ZPVindleDocumentType bare(fake_definition("bare", 1, nullptr));

    const int save = ZPVindleCommandIds::get("ID_FILE_SAVE");
    const int goto_line = ZPVindleCommandIds::get("ID_EDIT_GOTO_LINE");
    const int ignore_case = ZPVindleCommandIds::get("ID_OPTIONS_IGNORE_CASE");
    const int resolve_left = ZPVindleCommandIds::get("ID_MERGE_RESOLVE_CONFLICT_L");

    EXPECT_EQ(-1, texts.get_command_group(save)); // common only: not consulted
    EXPECT_EQ(17, texts.get_command_group(ignore_case));
    // 10 is the group from the own row; the common table has 0 for the same id.
    EXPECT_EQ(10, texts.get_command_group(resolve_left));
    EXPECT_EQ(-1, texts.find_command_id(u8("no_such_command")));
    // file_save isn't among the own rows, so this result comes from the common table.
    EXPECT_EQ(save, texts.find_command_id(u8("file_save")));
    EXPECT_EQ(goto_line, texts.find_command_id(u8("edit_goto_line")));
    // The same name as ASCII text instead of UTF-8 must give the same id.
    EXPECT_EQ(save, texts.find_command_id(ZubDescStr("file_save", ZUB_STR_END, ZubEnc::us_ascii)));
    EXPECT_TRUE(texts.has_command(save));
    EXPECT_TRUE(texts.has_command(goto_line));
    EXPECT_FALSE(texts.has_command(12345));
    EXPECT_TRUE(bare.has_command(save));
    EXPECT_FALSE(bare.has_command(goto_line));
    // One registered type with the command is enough: texts has it although bare doesn't.
    EXPECT_TRUE(ZPVindleDocumentType::any_has_command(goto_line));
    EXPECT_FALSE(ZPVindleDocumentType::any_has_command(12345));

    // Starts empty and is filled with the commands of the registered types.
    NQMacroCommandDictionary all;
    ZPVindleDocumentType::gather_all_commands(all);
    EXPECT_EQ(goto_line, all.get_command_id(u8("edit_goto_line")));
    EXPECT_EQ(-1, all.get_command_id(u8("file_save"))); // own dictionaries only
}

// ---- Statistics ----------------------------------------------------------------------------

TEST_F(DocumentTypeRegistry, StatisticsProfileOfTheTextTables)
{
    auto definition = fake_definition("texts", 1000, nullptr);
    definition.extra_base_statistics = text_base_statistics();
    definition.extra_document_statistics = text_document_statistics();
    ZPVindleDocumentType texts(definition);
    // Four built-in per-pair members and the twelve of the text type.
    EXPECT_EQ(4u + 12u, texts.get_base_statistics_profile()->get_member_count());
    // Seven built-in document members and the two of the text type.
    EXPECT_EQ(7u + 2u, texts.get_document_statistics_profile()->get_member_count());

    const ZubSmartPtr<ZubDataSetProfile>& profile = texts.get_statistics_profile();
    // Both calls return the same profile object, so it is built once per type.
    EXPECT_EQ(profile.pointer(), texts.get_statistics_profile().pointer());
    struct Row
    {
        const char* name;
        int id; // -1: not in the profile
    };
    // The pair '0,1' adds 0, '0,2' adds 10000 and '1,2' adds 20000; the conflicts group and the
    // whole-document members add 100000. Thus 1030 for '1,2' becomes 21030, and 1040 for '0,2'
    // under conflicts becomes 100000 + 10000 + 1040 = 111040.
    for (const Row& row : {
             Row{"all/pair[@roles='1,2']/granularity[@type='blocks']/@changed", 21030},
             Row{"all/pair[@roles='0,1']/granularity[@type='files']/@changed", 1},
             Row{"all/pair[@roles='0,2']/granularity[@type='lines']/@ignored", 11040},
             Row{"conflicts/pair[@roles='0,2']/granularity[@type='lines']/@ignored", 111040},
             Row{"conflicts/pair[@roles='0,1']/granularity[@type='blocks']/@changed", 101030},
             Row{"all/granularity[@type='blocks']/@conflict", 101035},
             Row{"all/granularity[@type='files']/@unknown", 100007},
             // Ids the "all/" group holds already.
             Row{"conflicts/pair[@roles='0,1']/granularity[@type='files']/@changed", -1},
             Row{"conflicts/pair[@roles='0,1']/granularity[@type='files']/@deleted", -1},
         })
    {
        // A null result is the expected one for the rows with -1, where another member has already
        // taken the id.
        const auto* member = profile->find_member(u8(row.name));
        EXPECT_EQ(row.id >= 0, member != nullptr) << row.name;
        if (member && row.id >= 0)
        {
            EXPECT_EQ(std::uint32_t(row.id), member->id) << row.name;
        }
    }
    // Ids where the groups meet: 100001 could be the whole-document member or the changed files of
    // '0,1' under conflicts, 100000 + 1. The whole-document name has to be the one kept.
    for (std::uint32_t id : {100001u, 100003u, 100004u, 100005u})
    {
        const auto* member = profile->find_member_by_id(id);
        ASSERT_NE(nullptr, member) << id;
        // rfind with start position 0 can match only at the beginning, so 0 means that the name
        // starts with this prefix.
        EXPECT_EQ(0, str(member->name).rfind("all/granularity[@type='files']/", 0)) << id;
    }
    // Members are ordered by id without repeats.
    for (std::uint32_t i = 1; i < profile->get_member_count(); ++i)
        EXPECT_LT(profile->get_member(i - 1).id, profile->get_member(i).id);
}

// ---- File types ----------------------------------------------------------------------------

TEST_F(DocumentTypeRegistry, FileTypesDiffer)
{
    FiveTypes types;
    struct Row
    {
        const char* what;
        std::vector<const char*> a; // "patterns|type", or "" for an empty position
        std::vector<const char*> b;
        bool differ;
    };
    // The last row has two filled positions on each side, 0 and 2 against 0 and 1, so comparing
    // the number of entries isn't enough: the positions themselves must be compared.
    const Row rows[] = {
        {"same", {"*.c|texts", "*.png|images"}, {"*.c|texts", "*.png|images"}, false},
        {"both empty", {}, {}, false},
        {"count", {"*.c|texts"}, {"*.c|texts", "*.png|images"}, true},
        {"patterns", {"*.c|texts"}, {"*.h|texts"}, true},
        {"document type", {"*.c|texts"}, {"*.c|binaries"}, true},
        {"filled in one set only",
         {"*.c|texts", "", "*.h|texts"},
         {"*.c|texts", "*.h|texts", ""},
         true},
    };
    for (const Row& row : rows)
    {
        // New option sets for each row, so nothing carries over from the one before.
        SZPVindleAllDocumentsOptions a;
        SZPVindleAllDocumentsOptions b;
        fill_file_types(a, row.a);
        fill_file_types(b, row.b);
        EXPECT_EQ(row.differ, ZPVindleDocumentType::file_types_differ(a, b)) << row.what;
        // Asked both ways round, because a position filled on one side only must be noticed
        // whichever set comes first.
        EXPECT_EQ(row.differ, ZPVindleDocumentType::file_types_differ(b, a)) << row.what;
    }
}

// ---- Scripts -------------------------------------------------------------------------------

// `as_type(value)`: the value converted to a type and back; `probe()` and `document_probe()`
// come from the installed modules.
RuntimeError as_type(ZubScriptableObject*, std::uint32_t argc, ZubInterpretStack& stack,
                     ZubVariant& result, std::uint32_t, bool)
{
    // A value no conversion gives, to see whether the setter stored anything.
    static const char sentinel = 0;
    // The address serves purely as a marker to compare with and must not be dereferenced, since no
    // document type lives there.
    const auto* unchanged = reinterpret_cast<const ZPVindleDocumentType*>(&sentinel);
    const ZPVindleDocumentType* type = unchanged;
    const auto& description = ZPVindleDocumentType::native_type_description();
    // A conversion error is passed on to the script, where it arrives as an exception that tryit
    // can catch.
    if (const RuntimeError error = description.set(stack, type, stack.get_parameter(0, argc)))
        return error;
    // Reached when the setter reports success but leaves the variable alone; the text makes that
    // visible in the output.
    if (type == unchanged)
        return ZubInterpreter::set_utf8_string(u8("<unchanged>"), result);
    return description.get(stack, type, result);
}

// Returns the selector it was registered with, so one function can serve both modules and the
// printed number tells which module's entry was called.
RuntimeError probe(ZubScriptableObject*, std::uint32_t, ZubInterpretStack&, ZubVariant& result,
                   std::uint32_t selector, bool)
{
    result.set_number(selector);
    return 0;
}

// The value after the name is the selector passed to the function. It is 7 for type_probe and 8
// for document_probe below, the numbers the script test expects.
const ZubInterpreter::SObjectDesc as_type_object[] = {{zub_static_str("as_type"), 1, 15, as_type,
                                                       nullptr, 1, zub_static_str(""), nullptr,
                                                       nullptr, 0, nullptr, 0, nullptr}};
const ZubInterpreter::SModuleDesc as_type_module = {as_type_object, 1, nullptr, 0};
const ZubInterpreter::SObjectDesc type_probe[] = {{zub_static_str("type_probe"), 7, 15, probe,
                                                   nullptr, 0, zub_static_str(""), nullptr, nullptr,
                                                   0, nullptr, 0, nullptr}};
const ZubInterpreter::SModuleDesc type_module = {type_probe, 1, nullptr, 0};
const ZubInterpreter::SObjectDesc document_probe[] = {{zub_static_str("document_probe"), 8, 15,
                                                       probe, nullptr, 0, zub_static_str(""),
                                                       nullptr, nullptr, 0, nullptr, 0, nullptr}};
const ZubInterpreter::SModuleDesc document_module = {document_probe, 1, nullptr, 0};

struct ScriptApp : ZPApp
{
    // Null until the test sets it, which stands for an application without scripting.
    SZubJavaScriptEnvironment* environment = nullptr;
    // Discards messages, so the test needs no log window or file.
    void log_message(const ZubDescriptiveError&, bool, const wxString&) override {}
    SZubJavaScriptEnvironment* get_scripting_environment() override { return environment; }
};

// Installs the scripts in steps: first without an environment, then with one, and at last calls
// the installed functions from a script.
TEST_F(DocumentTypeRegistry, ScriptConversionAndInstallation)
{
    auto definition = fake_definition("texts", 1000, &make_any_file);
    // Must be set before the type is constructed from the definition.
    definition.script_module = &type_module;
    ZPVindleDocumentType texts(definition);
    ConfigScriptHost host;

    ScriptApp app;
    // A missing environment counts as success and installs nothing, as the next line confirms from
    // inside the script host.
    EXPECT_EQ(0, ZPVindleDocumentType::register_scripting(app).code()); // no environment
    EXPECT_EQ("undefined\n", host.lines("out(typeof type_probe);"));

    app.environment = &host.env;
    // This module is static state shared by all document types, so it is set just for the call
    // below and reset right after.
    ZPVindleDocumentType::set_document_script_module(&document_module);
    EXPECT_EQ(0, ZPVindleDocumentType::register_scripting(app).code());
    // Resetting doesn't undo the installation: document_probe still answers 8 further down.
    ZPVindleDocumentType::set_document_script_module(nullptr);
    auto* global = dynamic_cast<ZubInterpretObject*>(host.env.get_global_object());
    // as_type belongs to the test, so it is registered directly on the global object and not
    // through a document type.
    ASSERT_EQ(0, host.env.register_module(as_type_module, global));

    EXPECT_EQ("7\n8\n", host.lines("out(type_probe()); out(document_probe());"));
    // The blank second line shows that the empty text is accepted, does store a value and reads
    // back as empty. If the setter had stored nothing, "<unchanged>" would appear there. "Texts"
    // fails because of its capital letter.
    EXPECT_EQ("texts\n\nError: unknown document type 'Texts'\n",
              host.lines("out(as_type('texts')); out(as_type(''));"
                         "out(tryit(function() { return as_type('Texts'); }));"));
}
} // namespace
