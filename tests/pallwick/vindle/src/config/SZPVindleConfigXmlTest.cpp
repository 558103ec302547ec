// The configuration's members in the root element: absence rules, storage-mode omissions,
// the failure order of version and layout, checked with xmllint and ElementTree.
#include "pallwick/vindle/src/config/SZPVindleConfig.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
using Key = ZubDescStrE<65001>;

int load(SZPVindleConfig& config, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return LoadVindleConfigFromXML(xml, nullptr, u8("configuration"), config);
}

std::string saved(const SZPVindleConfig& config, int mode = 0)
{
    XmlSerializer xml;
    EXPECT_EQ(0, SaveVindleConfigToXML(xml, nullptr, u8("configuration"), config, mode));
    return str(xml.GetXML());
}

// The attributes of the root element, in document order, by ElementTree.
std::string root_attributes(const std::string& document)
{
    TempFile file(document);
    return run("python3 -c \"import sys, xml.etree.ElementTree as E; "
               "print(' '.join(E.parse(sys.argv[1]).getroot().attrib))\" " +
               file.path);
}

// The root's tag and its children's tags, one a line, by ElementTree.
std::string children(const std::string& document)
{
    TempFile file(document);
    return run("python3 -c \"import sys, xml.etree.ElementTree as E\n"
               "r = E.parse(sys.argv[1]).getroot()\nprint(r.tag)\n"
               "for c in r: print('  ' + c.tag)\" " +
               file.path);
}

std::string xpath(const std::string& document, const std::string& expression)
{
    TempFile file(document);
    return run("xmllint --xpath " + shell_quoted(expression) + " " + file.path);
}

void fill(SZPVindleConfig& config)
{
    config.version = 5;
    config.scripts_settings = u8("{a:1}");
    config.filter_lines_mru.AddTail(u8("^x"));
    config.ignore_columns_mru.AddTail(u8("1-4"));
    config.ignore_line_changes_covered_mru.AddTail(u8("c"));
    config.layout.per_doc_type_perspectives.Add(Key(u8("texts")), u8("p1"));
}
} // namespace

TEST(SZPVindleConfigXml, RootWithoutMembersLoads)
{
    SZPVindleConfig config;
    fill(config);
    config.default_session_name = u8("work");
    config.guid = u8("G");
    ASSERT_EQ(0, load(config, "<configuration/>"));
    EXPECT_EQ(1, config.version);
    EXPECT_EQ("{}", str(config.scripts_settings));
    for (const auto* list :
         {&config.ignore_line_changes_matching_mru, &config.ignore_line_changes_covered_mru,
          &config.filter_lines_mru, &config.ignore_columns_mru})
        EXPECT_TRUE(list->is_empty());
    EXPECT_TRUE(config.patch_import_mru.is_empty());
    EXPECT_TRUE(config.crv_mru.is_empty());
    EXPECT_EQ("work", str(config.default_session_name));
    EXPECT_EQ("G", str(config.guid));
    ASSERT_EQ(1, config.layout.per_doc_type_perspectives.Count());
    EXPECT_EQ(1116, load(config, "<other/>"));
}

TEST(SZPVindleConfigXml, StorageModeOmitsOnlyTheDefaultedScalars)
{
    SZPVindleConfig config;
    config.version = 1;
    config.scripts_settings = u8("{}");
    config.default_session_name = u8("");
    config.ignore_line_changes_matching_mru.Empty();
    std::string document = saved(config);
    peer_dump(document);
    EXPECT_EQ("default_session_name file_types_last_dir converters_last_dir guid",
              root_attributes(document));
    EXPECT_NE(std::string::npos, document.find("default_session_name=\"\""));
    for (const char* list :
         {"ignore_line_changes_matching_mru", "patch_import_mru", "crv_mru", "filter_lines_mru"})
        EXPECT_EQ("0", xpath(document, std::string("count(//") + list + ")")) << list;
    // Every other mode writes the defaults too.
    EXPECT_EQ("version default_session_name file_types_last_dir converters_last_dir guid "
              "scripts_settings",
              root_attributes(saved(config, 2)));

    SZPVindleConfig read;
    read.default_session_name = u8("x");
    ASSERT_EQ(0, load(read, document));
    EXPECT_EQ("", str(read.default_session_name));
    EXPECT_EQ(1, read.version);

    fill(config);
    document = saved(config);
    EXPECT_EQ("version default_session_name file_types_last_dir converters_last_dir guid "
              "scripts_settings",
              root_attributes(document));
    // Children in table order; the window record shares the "layout" element.
    EXPECT_EQ("configuration\n"
              "  environment_options\n"
              "  languages_options\n"
              "  app_options\n"
              "  options_handling\n"
              "  shared_documents_options\n"
              "  open_merge_dlg_lu\n"
              "  ignore_line_changes_covered_mru\n"
              "  filter_lines_mru\n"
              "  ignore_columns_mru\n"
              "  layout",
              children(document));
    EXPECT_EQ("1", xpath(document, "count(/configuration/layout/per_doc_type_perspectives/"
                                   "item[@doc-type='texts' and @perspective='p1'])"));
    EXPECT_EQ("1", xpath(document, "count(/configuration/layout/@help_settings)"));

    SZPVindleConfig back;
    back.layout.per_doc_type_perspectives.Empty();
    ASSERT_EQ(0, load(back, document));
    EXPECT_EQ(5, back.version);
    EXPECT_EQ("{a:1}", str(back.scripts_settings));
    EXPECT_EQ("^x", joined(back.filter_lines_mru));
    EXPECT_EQ("1-4", joined(back.ignore_columns_mru));
    // Emptied before saving: read back empty, not as the constructor's patterns.
    EXPECT_EQ("", joined(back.ignore_line_changes_matching_mru));
    EXPECT_EQ(str(config.guid), str(back.guid));
    const auto perspective = back.layout.per_doc_type_perspectives.Find(Key(u8("texts")));
    ASSERT_TRUE(perspective != back.layout.per_doc_type_perspectives.End());
    EXPECT_EQ("p1", str(*perspective));
}

TEST(SZPVindleConfigXml, FailuresEndTheLoadInTableOrder)
{
    // A version that is no number fails before anything else is read.
    SZPVindleConfig config;
    config.default_session_name = u8("kept");
    config.filter_lines_mru.AddTail(u8("kept"));
    EXPECT_EQ(1090, load(config, R"(<configuration version="six" default_session_name="new"/>)"));
    EXPECT_EQ("kept", str(config.default_session_name));
    EXPECT_EQ("kept", joined(config.filter_lines_mru));

    // A repeated perspective key fails at "layout": members before it are read, the one
    // after is not.
    SZPVindleConfig partial;
    partial.scripts_settings = u8("before");
    EXPECT_EQ(1003, load(partial, R"(<configuration version="6" guid="NEW" scripts_settings="s">)"
                                  R"(<filter_lines_mru><item>f</item></filter_lines_mru>)"
                                  R"(<layout><per_doc_type_perspectives>)"
                                  R"(<item doc-type="texts" perspective="a"/>)"
                                  R"(<item doc-type="texts" perspective="b"/>)"
                                  R"(</per_doc_type_perspectives></layout></configuration>)"));
    EXPECT_EQ(6, partial.version);
    EXPECT_EQ("NEW", str(partial.guid));
    EXPECT_EQ("f", joined(partial.filter_lines_mru));
    EXPECT_EQ("before", str(partial.scripts_settings));

    // A required member missing inside a present record fails; absent records are kept.
    SZPVindleConfig app;
    app.app_options.ui_language = u8("fr");
    EXPECT_EQ(1090, load(app, R"(<configuration><app_options ui_language="de"/></configuration>)"));
    EXPECT_EQ(0, load(app, R"(<configuration><app_options maximize_at_startup="yes" )"
                           R"(ui_language="de"/></configuration>)"));
    EXPECT_EQ("de", str(app.app_options.ui_language));
    EXPECT_TRUE(app.app_options.maximize_at_startup);
}

TEST(SZPVindleConfigXml, PresentLayoutReplacesThePerspectives)
{
    SZPVindleConfig config;
    config.layout.per_doc_type_perspectives.Add(Key(u8("texts")), u8("old"));
    config.layout.frame_x = 40;
    ASSERT_EQ(0, load(config, R"(<configuration><layout frame_x="7"/></configuration>)"));
    EXPECT_EQ(0, config.layout.per_doc_type_perspectives.Count());
    EXPECT_EQ(7, config.layout.frame_x);

    // An empty favourite-languages element is completed with the default labels.
    config.languages_options.favourite_languages.Empty();
    ASSERT_EQ(0, load(config, R"(<configuration><languages_options/></configuration>)"));
    EXPECT_FALSE(config.languages_options.favourite_languages.is_empty());
}
