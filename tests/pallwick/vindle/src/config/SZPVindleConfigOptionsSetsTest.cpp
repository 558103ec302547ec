// The configuration's options sets: naming, renaming, storing, adding and finding sets, and
// replacing the shared documents options and the user file types.
#include "pallwick/vindle/src/config/SZPVindleConfig.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// Builds a file type whose pattern follows from its label: "c" gives "*.c". The tests pass the new
// object straight to set_member and never delete it themselves.
SZPVindleFileTypesOptions* file_type(const char* label, bool active)
{
    auto* t = new SZPVindleFileTypesOptions;
    t->label = u8(label);
    t->patterns = u8("*." + std::string(label));
    t->active = active;
    return t;
}
} // namespace

TEST(SZPVindleConfigOptionsSets, Naming)
{
    // The wanted name is used when free; otherwise the first free number from 1 is added. With
    // "Work" and "Work 1" stored, "Work" becomes "Work 2". A number already at the end is dropped
    // first, so a taken "Work 3" gives "Work 1". An empty name counts as "unnamed" and gets a
    // number even when nothing is stored.
    struct Case
    {
        std::vector<const char*> stored;
        const char* preferred;
        const char* expected;
    } cases[] = {
        {{}, "", "unnamed 1"},
        {{"unnamed 1"}, "", "unnamed 2"},
        {{"Work", "Work 1"}, "Work", "Work 2"},
        {{"Work 3"}, "Work 3", "Work 1"},
        {{}, "C# rules", "C# rules"},
        {{"C# rules"}, "C# rules", "C# rules 1"},
        {{"Work"}, "Other", "Other"},
    };
    for (const auto& c : cases)
    {
        // A new configuration for each case, so keys stored by one case cannot take names in the
        // next.
        SZPVindleConfig config;
        for (const char* key : c.stored)
            config.store_options_set(u8(key), nullptr);
        SZPVindleAllDocumentsOptions set;
        set.preferred_name = u8(c.preferred);
        EXPECT_EQ(c.expected, str(config.make_options_set_name(set))) << c.preferred;
    }

    // A stored identifier gives its key.
    SZPVindleConfig config;
    config.store_options_set(u8("Mine"), nullptr);
    // The copy keeps the identifier of the stored set, and that is looked up before the preferred
    // name. The answer is therefore "Mine", although "Other" is free.
    SZPVindleAllDocumentsOptions copy(*config.get_options_set(u8("Mine"), false));
    copy.preferred_name = u8("Other");
    EXPECT_EQ("Mine", str(config.make_options_set_name(copy)));
}

TEST(SZPVindleConfigOptionsSets, RenameAndTemporary)
{
    SZPVindleConfig config;
    // Supplies the default set "-", which the first rename needs.
    config.complete_options_sets();
    config.store_options_set(u8("Work"), nullptr);
    ASSERT_EQ(0, config.rename_options_set(u8("-"), u8("Default")).code());
    // Renaming the default set must also move default_session_name, or it would point to a key
    // that no longer exists. The set's preferred_name is left at "-".
    EXPECT_EQ("Default", str(config.default_session_name));
    EXPECT_EQ("-", str(config.get_options_set(u8("Default"), false)->preferred_name));

    // Cleared first so that the message read below can only come from the refused rename.
    ZubError::clear_thread_description();
    EXPECT_EQ(1023, config.rename_options_set(u8("Work"), u8("Default")).code());
    EXPECT_EQ("This name is already used for another options set.",
              str(ZubError::get_thread_description().message));
    EXPECT_NE(nullptr, config.get_options_set(u8("Work"), false));
    // The refused rename changed nothing: "Work" and "Default" are both still there, and "-" is
    // gone since the first rename.
    EXPECT_EQ(2, config.sessions.count());
    EXPECT_FALSE(config.sessions.has_member(u8("-")));
    // An unknown source name has its own code, 1003, distinct from 1023 for a name already in use.
    EXPECT_EQ(1003, config.rename_options_set(u8("None"), u8("Other")).code());

    EXPECT_FALSE(config.is_options_set_temporary(u8("Work")));
    // An unknown name throws instead of returning false, so callers must know that the set exists.
    EXPECT_THROW(config.is_options_set_temporary(u8("None")), ZubError);
}

TEST(SZPVindleConfigOptionsSets, CompleteAddAndFind)
{
    SZPVindleConfig config;
    // Put straight into sessions instead of going through store_options_set. After completion it
    // must have an identifier, and its key as preferred name.
    config.sessions.set_member(u8("Blank"), new SZPVindleAllDocumentsOptions);
    config.complete_options_sets();
    // The test never stored "-"; complete_options_sets has to add it.
    for (const char* key : {"-", "Blank"})
    {
        const auto* set = config.get_options_set(u8(key), false);
        ASSERT_NE(nullptr, set) << key;
        EXPECT_FALSE(set->unique_id == ZubGuid()) << key;
        EXPECT_EQ(key, str(set->preferred_name));
    }

    // add_options_set: a new identity, a new name, temporary, both isolated.
    SZPVindleAllDocumentsOptions set(*config.get_default_options_set());
    // Saved beforehand because add_options_set changes the caller's object as well as storing a
    // set. A fresh identifier matters: make_options_set_name answers a known identifier with the
    // key of the set that already has it.
    const ZubGuid old_id = set.unique_id;
    // "Blank" is taken, so the added set becomes "Blank 1".
    set.preferred_name = u8("Blank");
    const ZubDescStr key = config.add_options_set(set);
    EXPECT_EQ("Blank 1", str(key));
    EXPECT_FALSE(set.unique_id == old_id);
    EXPECT_EQ("Blank 1", str(set.preferred_name));
    EXPECT_TRUE(config.is_options_set_temporary(key));
    const auto* added = config.get_options_set(key, false);
    EXPECT_TRUE(added->shared_options_isolation.file_types_options);
    EXPECT_TRUE(added->shared_options_isolation.filters);
    EXPECT_TRUE(added->unique_id == set.unique_id);
    // Temporary sets are left out of the configuration's XML.
    XmlSerializer xml;
    ASSERT_EQ(0, config.sessions.save_to_xml(xml, u8("sessions"), nullptr, 0));
    const std::string saved = peer_dump(str(xml.GetXML()));
    // The line break in the search text keeps "Blank 1" from matching in place of "Blank".
    EXPECT_NE(std::string::npos, saved.find("name=Blank\n"));
    EXPECT_EQ(std::string::npos, saved.find("name=Blank 1"));

    // With this option off, an added set goes on sharing its filters.
    config.options_handling.disconnect_isolates_conv_filetype = false;
    SZPVindleAllDocumentsOptions plain;
    config.add_options_set(plain);
    EXPECT_FALSE(plain.shared_options_isolation.filters);

    // find_or_add: an equal stored set gives its key, a changed one is added.
    const SZPVindleAllDocumentsOptions stored(*config.get_options_set(u8("Blank"), false));
    // The set equals the stored "Blank", so the wanted name is ignored and nothing is added,
    // whichever value the flag has.
    EXPECT_EQ("Blank", str(config.find_or_add_options_set(stored, false, u8("Wanted"))));
    EXPECT_EQ("Blank", str(config.find_or_add_options_set(stored, true, u8("Wanted"))));
    SZPVindleAllDocumentsOptions changed(stored);
    // One changed option is enough to make the set count as different, even though it still
    // carries the identifier of "Blank".
    changed.reports_options.legend = false;
    const ZubDescStr other = config.find_or_add_options_set(changed, false, u8("Wanted"));
    EXPECT_EQ("Wanted", str(other));
    EXPECT_TRUE(config.is_options_set_temporary(other));
    EXPECT_FALSE(config.get_options_set(other, false)->reports_options.legend);
}

TEST(SZPVindleConfigOptionsSets, SharedOptionsAndFileTypes)
{
    SZPVindleConfig config;
    config.complete_options_sets();
    config.store_options_set(u8("Work"), nullptr);
    auto* isolated = config.get_options_set(u8("Work"), false);
    // Isolation is switched on before the shared options are replaced, so this set's cache must
    // stay empty while the default set's cache receives the file type.
    isolated->shared_options_isolation.file_types_options = true;

    SZPVindleSharedDocumentsOptions master;
    ZubGuid guid;
    guid.generate();
    // Stored under a GUID chosen here, so that the same file type can be found again later in the
    // master copy and in a cache.
    master.file_types_options.set_member(u8("0"), file_type("c", true), guid);
    config.set_shared_documents_options(master);
    EXPECT_EQ(1, config.get_default_options_set()->shared_options_cache.file_types_options.count());
    EXPECT_EQ(0, isolated->shared_options_cache.file_types_options.count());

    // A shared file type by GUID: a changed master copy, every set refreshed.
    SZPVindleFileTypeId id;
    id.file_type = guid;
    auto* found = dynamic_cast<SZPVindleFileTypesOptions*>(config.get_file_type_options(id).pointer());
    ASSERT_NE(nullptr, found);
    // Works on a copy, so the stored file type can change only through set_file_type_options.
    SZPVindleFileTypesOptions replacement(*found);
    replacement.patterns = u8("*.cc");
    config.set_file_type_options(id, replacement);
    EXPECT_EQ("*.cc", str(dynamic_cast<SZPVindleFileTypesOptions*>(
                              config.get_file_type_options(id).pointer())
                              ->patterns));
    // Looks in the default set's cache too, since changing the master copy alone would leave the
    // sets with the old patterns.
    auto* cached = dynamic_cast<SZPVindleFileTypesOptions*>(
        config.get_default_options_set()->shared_options_cache.file_types_options.get_member_by_guid(guid)
            .pointer());
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ("*.cc", str(cached->patterns));

    // Unknown GUID or options set: nothing changes, nothing is found.
    SZPVindleFileTypeId unknown;
    unknown.file_type.generate();
    config.set_file_type_options(unknown, replacement);
    EXPECT_EQ(nullptr, config.get_file_type_options(unknown).pointer());
    SZPVindleFileTypeId no_set;
    no_set.document_type = u8("texts");
    no_set.options_set.generate();
    EXPECT_EQ(nullptr, config.get_file_type_options(no_set).pointer());

    // The default identifier: the default file type of the set its options-set GUID names.
    isolated->default_file_types_options->set_member_class(u8("texts"),
                                                           wxCLASSINFO(SZPVindleFileTypesOptions));
    // file_type stays unset here, so the document type and the options set decide which file type
    // is meant.
    SZPVindleFileTypeId default_id;
    default_id.document_type = u8("texts");
    default_id.options_set = isolated->unique_id;
    config.set_file_type_options(default_id, replacement);
    auto* assigned = dynamic_cast<SZPVindleFileTypesOptions*>(
        isolated->default_file_types_options->get_member(u8("texts"), false).pointer());
    ASSERT_NE(nullptr, assigned);
    EXPECT_EQ("*.cc", str(assigned->patterns));
    // Compares addresses: the lookup returns the object held by the set, not a copy of it.
    EXPECT_EQ(assigned, config.get_file_type_options(default_id).pointer());

    // gather: the sets' caches merged into the master copy (an isolated set's own file type
    // added inactive), every set refreshed.
    isolated->shared_options_cache.file_types_options.set_member(u8("0"), file_type("h", true));
    config.gather_shared_documents_options();
    EXPECT_EQ(2, config.shared_documents_options.file_types_options.count());
    EXPECT_EQ(2, config.get_default_options_set()->shared_options_cache.file_types_options.count());
}
