// Source-control site options: reset state, XML form (with the unset date), equality, the
// version selectors of paths (dates checked against GNU date in local time) and the field
// table.
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccRemoteSiteOptions.h"

#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

using namespace vindle_test;

namespace
{
using Options = ZPFSCliSccRemoteSiteOptions;

// The date GNU date reads from the text, in the given zone, as local "%Y-%m-%d,%H:%M:%S".
ZubDate local_date(const char* zone, const std::string& text)
{
    const std::string seconds =
        run("TZ=" + std::string(zone) + " date -d " + shell_quoted(text) + " +%s");
    return ZubDate::from_time_t(std::stoll(seconds), false);
}

} // namespace

TEST(CliSccSiteOptions, ResetState)
{
    Options options;
    EXPECT_TRUE(options.try_recursive);
    EXPECT_EQ(2, options.max_connections);
    EXPECT_FALSE(options.encrypt || options.compress || options.restrict_recursive);
    EXPECT_TRUE(options.database.is_empty() && options.label.is_empty() &&
                options.branch.is_empty());
    EXPECT_TRUE(options.version_date.is_null());
    EXPECT_EQ(200, options.cached_indicator);
    EXPECT_TRUE(options.save_password);

    options.set_scheme(u8("svn"));
    options.set_user_info(u8("u"), u8("p"));
    options.tool_id = u8("subversion");
    options.restrict_recursive = true;
    options.recursive_only_for = u8("trunk/");
    options.revision = u8("42");
    options.encrypt = options.compress = true;
    options.try_recursive = false;
    options.max_connections = 7;
    options.database = options.label = options.branch = u8("x");
    options.version_date = ZubDate(41700.5);
    options.cached_indicator = 1;
    options.reset();
    EXPECT_EQ(0u, options.present());
    EXPECT_EQ("subversion", str(options.tool_id));
    EXPECT_TRUE(options.restrict_recursive);
    EXPECT_EQ("trunk/", str(options.recursive_only_for));
    EXPECT_EQ("42", str(options.revision));
    EXPECT_FALSE(options.encrypt || options.compress);
    EXPECT_TRUE(options.try_recursive);
    EXPECT_EQ(2, options.max_connections);
    EXPECT_TRUE(options.database.is_empty() && options.label.is_empty() &&
                options.branch.is_empty());
    EXPECT_TRUE(options.version_date.is_null());
    EXPECT_EQ(200, options.cached_indicator);
}

TEST(CliSccSiteOptions, XmlForm)
{
    Options options;
    options.set_scheme(u8("svn"));
    options.set_user_info(u8("ann"), u8("pw"));
    options.set_server(u8("repo"));
    options.tool_id = u8("subversion");
    options.revision = u8("42");
    options.label = u8("REL 1");
    options.cached_indicator = 1;
    std::string dump = saved_object(options, 0);
    const std::size_t at = dump.find("password=") + 9;
    dump.replace(at, dump.find(' ', at) - at, "*");
    EXPECT_EQ("r tool_id=subversion max_connections=2 try_recursive=yes restrict_recursive=no "
              "recursive_only_for= encrypt=no compress=no database= revision=42 label=REL 1 "
              "branch= version_date=FFFFFFFFFFFFFFFF\n"
              "  uri scheme=svn username=ann password=* server=repo",
              dump);

    XmlSerializer xml;
    ASSERT_EQ(0, options.save_to_xml(xml, u8("r"), nullptr, 0));
    Options back;
    ASSERT_EQ(0, loaded_object(back, str(xml.GetXML())));
    EXPECT_TRUE(back == options);
    EXPECT_TRUE(back.version_date.is_null());
    EXPECT_EQ(200, back.cached_indicator);
    EXPECT_EQ("pw", str(back.password()));

    options.version_date = ZubDate(41700.25);
    XmlSerializer dated;
    ASSERT_EQ(0, options.save_to_xml(dated, u8("r"), nullptr, 0));
    ASSERT_EQ(0, loaded_object(back, str(dated.GetXML())));
    EXPECT_EQ(41700.25, back.version_date.to_double());

    // Optional members read as off and empty; any other absent one ends the read.
    const std::string required = "tool_id=\"t\" max_connections=\"3\" try_recursive=\"no\" "
                                 "encrypt=\"yes\" compress=\"no\" database=\"d\" label=\"l\" "
                                 "branch=\"b\" version_date=\"FFFFFFFFFFFFFFFF\"";
    Options minimal;
    minimal.restrict_recursive = true;
    minimal.revision = u8("old");
    ASSERT_EQ(0, loaded_object(minimal, "<r " + required + "><uri/></r>"));
    EXPECT_FALSE(minimal.restrict_recursive);
    EXPECT_TRUE(minimal.revision.is_empty() && minimal.recursive_only_for.is_empty());
    EXPECT_EQ(3, minimal.max_connections);
    EXPECT_TRUE(minimal.encrypt);
    EXPECT_EQ(1116, loaded_object(minimal, "<r " + required + "/>"));
    for (const char* key : {"tool_id", "max_connections", "try_recursive", "encrypt", "compress",
                            "database", "label", "branch", "version_date"})
    {
        std::string text = required;
        const std::size_t from = text.find(key);
        text.erase(from, text.find('"', text.find('"', from) + 1) + 1 - from);
        Options o;
        EXPECT_EQ(1116, loaded_object(o, "<r " + text + "><uri/></r>")) << key;
    }
    EXPECT_EQ(1090, loaded_object(minimal, "<r tool_id=\"t\" max_connections=\"x\"><uri/></r>"));
}

TEST(CliSccSiteOptions, Equality)
{
    Options a;
    a.set_scheme(u8("git"));
    a.set_user_info(u8("u"), u8("p"));
    Options b = a;
    b.restrict_recursive = true;
    b.recursive_only_for = u8("*.c");
    b.cached_indicator = 0;
    EXPECT_TRUE(a == b);
    b.set_user_info(u8("u"), u8("q"));
    EXPECT_FALSE(a == b);
    b = a;
    b.revision = u8("1");
    EXPECT_FALSE(a == b);
    b = a;
    b.version_date = ZubDate(40000.0);
    EXPECT_FALSE(a == b);
    a.version_date = ZubDate(40000.0);
    EXPECT_TRUE(a == b);
    b.max_connections = 3;
    EXPECT_TRUE(a != b);
}

TEST(CliSccSiteOptions, VersionParameters)
{
    Options options;
    EXPECT_TRUE(options.get_version_parameters().is_empty());
    options.label = u8("REL 1");
    options.revision = u8("42");
    EXPECT_EQ(";label=REL 1;revision=42", str(options.get_version_parameters()));
    options.label = ZubDescStr();
    options.revision = ZubDescStr();
    options.branch = u8("a/b");
    EXPECT_EQ(";branch=a%2fb", str(options.get_version_parameters()));

    for (const char* zone : {"UTC", "Europe/Paris"})
    {
        ScopedTimeZone scope(zone);
        Options dated;
        dated.version_date = local_date(zone, "2014-03-01 10:20:30");
        EXPECT_EQ(";date=2014-03-01,10:20:30", str(dated.get_version_parameters())) << zone;

        Options parsed;
        parsed.branch = u8("old");
        parsed.revision = u8("9");
        parsed.parse_version_parameters(u8("/r/dir/file.c;label=V1;date=2014-03-01,10:20:30"),
                                        false);
        EXPECT_EQ("V1", str(parsed.label));
        EXPECT_EQ(dated.version_date.to_double(), parsed.version_date.to_double()) << zone;
        EXPECT_TRUE(parsed.branch.is_empty() && parsed.revision.is_empty());
        // The round trip of a summer date, and the general date reading.
        dated.version_date = local_date(zone, "2014-07-15 23:30:00");
        dated.label = u8("a;b/c d");
        parsed.parse_version_parameters(u8("x" + str(dated.get_version_parameters())), true);
        EXPECT_EQ(dated.version_date.to_double(), parsed.version_date.to_double()) << zone;
        EXPECT_EQ("a;b/c d", str(parsed.label));
        EXPECT_EQ(local_date(zone, "2014-07-15 23:30:00").to_double(),
                  Options::parse_version_date(u8("2014-07-15 23:30:00")).to_double());
    }

    const struct
    {
        const char* path;
        bool no_leading;
        const char* label;
        const char* branch;
        const char* revision;
        const char* database;
    } cases[] = {
        {"f;branch=dev;nosuch=1", false, "", "dev", "", ""},
        {"f;label", false, "", "", "", ""},
        {"a;label=x/f;revision=%34%32", false, "", "", "42", ""},
        {"f;label=A%20B;branch=x=y", false, "A B", "x=y", "", ""},
        {"/depot;type=dbx", false, "", "", "", ""},
        {"/depot;type=db/x", true, "", "", "", "depot"},
        {"/depot;type=db/x", false, "", "", "", "/depot"},
        {"depot;type=db", false, "", "", "", "/depot"},
        {"depot;type=db", true, "", "", "", "depot"},
        {"d%20b;type=db/f;label=L", true, "L", "", "", "d b"},
    };
    for (const auto& c : cases)
    {
        Options o;
        o.database = u8("old");
        o.parse_version_parameters(u8(c.path), c.no_leading);
        EXPECT_EQ(c.label, str(o.label)) << c.path;
        EXPECT_EQ(c.branch, str(o.branch)) << c.path;
        EXPECT_EQ(c.revision, str(o.revision)) << c.path;
        EXPECT_EQ(c.database, str(o.database)) << c.path;
        EXPECT_TRUE(o.version_date.is_null()) << c.path;
    }
    Options undated;
    undated.parse_version_parameters(u8("f;date=someday"), false);
    EXPECT_TRUE(undated.version_date.is_null());
}

TEST(CliSccSiteOptions, FieldTable)
{
    const char* names[] = {"server",    "database",    "label",   "branch",     "date",
                           "username",  "password",    "port",    "encrypt",    "compress",
                           "recursive", "connections", "exepath", "exeversion", "revision"};
    for (std::int32_t i = 0; i < 15; ++i)
    {
        EXPECT_EQ(names[i], str(Options::get_field_name(i)));
        EXPECT_EQ(i, Options::get_field_index(u8(names[i])));
    }
    EXPECT_EQ(12, Options::get_field_index(u8("exepath")));
    EXPECT_EQ(16, Options::get_field_index(u8("Server")));
    EXPECT_EQ(16, Options::get_field_index(u8("")));
    EXPECT_TRUE(Options::get_field_name(15).is_empty());
    EXPECT_TRUE(Options::get_field_name(-1).is_empty());
}
