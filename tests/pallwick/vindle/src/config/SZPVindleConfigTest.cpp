// The application configuration's defaults, copies, completion after loading, favourite
// languages and effective comparison threads (checked against getconf).
#include "pallwick/vindle/src/config/SZPVindleConfig.h"

#include "tests/support/DocumentTypeDefinition.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
// Restores the processor-count seam.
struct ProcessorCountSeam
{
    // Read when the object is created, so a test must declare it before it replaces the function.
    SZPVindleConfig::ProcessorCount saved = SZPVindleConfig::processor_count;
    // Runs on every way out of the test, so a replaced function cannot leak into later tests.
    ~ProcessorCountSeam() { SZPVindleConfig::processor_count = saved; }
};

struct Types
{
    ZPVindleDocumentType texts{vindle_test::document_type_definition("texts", "Text comparison", nullptr, nullptr, false)};
    ZPVindleDocumentType folders{vindle_test::document_type_definition("folders", "Folder comparison", nullptr, nullptr,
                                 true)};
    ~Types()
    {
    }
};
} // namespace

TEST(SZPVindleConfig, NewConfiguration)
{
    const SZPVindleConfig config;
    EXPECT_EQ("-", str(config.default_session_name));
    EXPECT_EQ(0, config.sessions.count());
    EXPECT_EQ(0, config.sites.count());
    EXPECT_EQ(0, config.plugins.count());
    EXPECT_EQ(3, config.version);
    const std::string guid = str(config.guid);
    EXPECT_EQ(32u, guid.size());
    EXPECT_EQ(std::string::npos, guid.find_first_not_of("0123456789ABCDEF")) << guid;
    // A second configuration must get another GUID, so the value is made for each object and is
    // not a fixed default.
    EXPECT_NE(guid, str(SZPVindleConfig().guid));
    EXPECT_EQ("^rem|^#|^'|^//", joined(config.ignore_line_changes_matching_mru));
    EXPECT_TRUE(config.options_handling.disconnect_isolates_conv_filetype);
    EXPECT_FALSE(config.options_handling.crv_reload_accepts_changes);
    EXPECT_EQ(256, config.options_handling.max_sessions_count);
    EXPECT_EQ("xterm -e sh -c \"$0\"", str(config.environment_options.gui_terminal_command));
    // Each escaped quote is one character, which makes 19 for the whole command. The length check
    // would reveal a stray byte that the text comparison might not show.
    EXPECT_EQ(19u, config.environment_options.gui_terminal_command.get_byte_length());
    // The languages and the script settings start empty and get their defaults only in
    // complete_with_defaults, so a loaded value can be told from a missing one.
    EXPECT_TRUE(config.languages_options.favourite_languages.is_empty());
    EXPECT_TRUE(config.scripts_settings.is_empty());
    EXPECT_EQ(24, config.app_options.icon_size);
    EXPECT_EQ(2, config.app_options.default_workspace_content);
    EXPECT_EQ("name", str(config.sessions.key_attribute()));
    EXPECT_EQ("options", str(config.sessions.value_element()));
    EXPECT_TRUE(config.sites.is_numbered());
    EXPECT_FALSE(config.plugins.is_numbered());
    EXPECT_EQ("order", str(config.sites.key_attribute()));
    EXPECT_EQ("site", str(config.sites.value_element()));
    EXPECT_TRUE(config.mrus.IsEmpty());
}

TEST(SZPVindleConfig, CompleteWithDefaults)
{
    // Nothing below reads this object, but its document types are the ones the expected view
    // identifiers name, so it is created before any configuration is completed.
    Types types;
    // The test puts nothing into this folder, which is why no shared file types are expected after
    // completion.
    TempDir factory;
    const struct
    {
        // An empty or unknown view identifier falls back to "texts", while one that names a
        // document type is kept.
        const char* view;
        const char* expected;
    } cases[] = {{"", "texts"}, {"unknown", "texts"}, {"folders", "folders"}, {"texts", "texts"}};
    for (const auto& c : cases)
    {
        SZPVindleConfig config;
        config.app_options.default_view_id = u8(c.view);
        config.complete_with_defaults(u8(factory.path));
        EXPECT_EQ(c.expected, str(config.app_options.default_view_id)) << c.view;
        EXPECT_EQ("{}", str(config.scripts_settings));
        EXPECT_EQ("C / C++|Java|Text|XML", joined(config.languages_options.favourite_languages));
        // A new configuration has no options sets, so this single "-" set comes from the
        // completion.
        ASSERT_EQ(1, config.sessions.count());
        const SZPVindleAllDocumentsOptions* set = config.get_options_set(u8("-"), false);
        ASSERT_NE(nullptr, set);
        EXPECT_EQ("-", str(set->preferred_name));
        EXPECT_NE(ZubGuid(ZubGuid::ENone), set->unique_id);
        EXPECT_EQ(0, config.shared_documents_options.file_types_options.count());
    }

    // Values already present win over the defaults. The factory folder does not exist here, and
    // the call must still return normally.
    SZPVindleConfig kept;
    kept.scripts_settings = u8("{a:1}");
    kept.languages_options.favourite_languages.AddTail(u8("Perl"));
    kept.complete_with_defaults(u8("/nonexistent-factory-folder"));
    EXPECT_EQ("{a:1}", str(kept.scripts_settings));
    EXPECT_EQ("Perl", joined(kept.languages_options.favourite_languages));
}

TEST(SZPVindleConfig, FavouriteLanguagesLoad)
{
    // Covers three cases that must stay distinct: a missing element, one with a list, and one that
    // is present but empty.
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<configuration><languages_options><favourite_languages>"
                              "<item>Perl</item></favourite_languages></languages_options>"
                              "<languages_options_empty/></configuration>")));
    XmlSerializer::Element root = nullptr;
    ASSERT_EQ(0, xml.GetElement(nullptr, u8("configuration"), root));
    SZPVindleConfig config;
    // A missing element gives 1116 and leaves the list alone; it does not bring in the default
    // languages.
    EXPECT_EQ(1116, config.load_languages_options(xml, u8("languages_options_absent"), root));
    EXPECT_TRUE(config.languages_options.favourite_languages.is_empty());
    EXPECT_EQ(0, config.load_languages_options(xml, u8("languages_options"), root));
    EXPECT_EQ("Perl", joined(config.languages_options.favourite_languages));
    // The list still holds "Perl" from the previous load. An empty element must drop it and put
    // the four defaults in its place.
    EXPECT_EQ(0, config.load_languages_options(xml, u8("languages_options_empty"), root));
    EXPECT_EQ("C / C++|Java|Text|XML", joined(config.languages_options.favourite_languages));
}

TEST(SZPVindleConfig, CopiesAreDeep)
{
    SZPVindleConfig source;
    source.store_options_set(u8("Work"), nullptr);
    auto* site = new SZPVindleSite;
    site->site_name = u8("host");
    source.sites.set_member(u8("0"), site);
    source.get_mru(u8("texts")).find_replace.replace_mru.add(u8("r"));
    source.app_options.open_limit = 5;
    source.environment_options.xsltproc_command = u8("xsltproc");
    // Differs from the initial version 3, so a copy that kept its own default would be noticed.
    source.version = 6;

    SZPVindleConfig copy(source);
    SZPVindleConfig assigned;
    assigned = source;
    // Runs the same checks on the copy constructor's result and on the assigned object, since
    // either could miss a member.
    for (SZPVindleConfig* c : {&copy, &assigned})
    {
        EXPECT_EQ(str(source.guid), str(c->guid));
        EXPECT_EQ(6, c->version);
        EXPECT_EQ(5, c->app_options.open_limit);
        EXPECT_EQ("xsltproc", str(c->environment_options.xsltproc_command));
        EXPECT_NE(nullptr, c->get_options_set(u8("Work"), false));
        // Different addresses show that each configuration holds its own options set.
        EXPECT_NE(source.get_options_set(u8("Work"), false), c->get_options_set(u8("Work"), false));
        EXPECT_EQ(1, c->sites.count());
        // The numbering mode and key name belong to the collection rather than to its members, so
        // they have to be copied as well.
        EXPECT_TRUE(c->sites.is_numbered());
        EXPECT_EQ("order", str(c->sites.key_attribute()));
        // Empties or removes the members in each copy; the checks after the loop then show that
        // the source lost nothing.
        c->get_mru(u8("texts")).find_replace.replace_mru.Empty();
        c->remove_options_set(u8("Work"));
        c->sites.remove_member(u8("0"));
    }
    EXPECT_EQ(1, source.get_mru(u8("texts")).find_replace.replace_mru.Count());
    EXPECT_NE(nullptr, source.get_options_set(u8("Work"), false));
    EXPECT_EQ(1, source.sites.count());
}

TEST(SZPVindleConfig, EffectiveComparisonThreads)
{
    ProcessorCountSeam seam;
    SZPVindleConfig config;
    // Runs while the real processor count is still in place, so the result can be compared with
    // what the system reports. The function is replaced only afterwards.
    const long online = std::stol(run("getconf _NPROCESSORS_ONLN"));
    config.app_options.comparison_threads = 0;
    EXPECT_EQ(online + 1, config.get_effective_comparison_threads());

    const struct
    {
        // A positive setting is used as it is, whatever the processor count. Otherwise the result
        // is the processor count plus one, so 0 with 4 processors gives 5. A count of 0 or -1 is
        // treated as one processor and gives 2.
        std::int32_t configured;
        long processors;
        std::int32_t expected;
    } cases[] = {
        {3, 8, 3}, {3, -1, 3}, {0, 4, 5}, {-1, 4, 5}, {0, -1, 2}, {0, 0, 2}, {-7, 1, 2},
    };
    // Static so that the lambda can read it without a capture and sees the value set for each
    // case.
    static long processors = 0;
    SZPVindleConfig::processor_count = [] { return processors; };
    for (const auto& c : cases)
    {
        processors = c.processors;
        config.app_options.comparison_threads = c.configured;
        EXPECT_EQ(c.expected, config.get_effective_comparison_threads())
            << c.configured << " " << c.processors;
    }
}
