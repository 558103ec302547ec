// Source-control URLs: paths, databases and version selectors read from texts (held against
// python3's urllib), the texts users edit parsing back, identity under the site's case
// handling, XML (checked by xmllint) and script objects, resolution, and the scheme's
// spelling.
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "pallwick/common/src/config/IZPSerializableObject.h"
#include "tests/pallwick/common/src/vfs/ZPVFSScriptHost.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccSiteFixtures.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace vindle_test;

namespace
{
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

TEST(CliSccUrl, PathsDatabasesAndVersionsAgreeWithPythonUrllib)
{
    SccSites sites;
    const struct
    {
        const char* text;
        const char* path;
        const char* database;
        const char* label;
        const char* revision;
        bool peer = true;
    } cases[] = {
        {"svn://h/db;type=db/dir/file", "/dir/file", "/db", "", ""},
        {"git+file://h/db;type=db/dir/file", "/dir/file", "db", "", ""},
        {"svn://h/db;type=db", "/", "/db", "", ""},
        {"svn://h/dir/file.c;x", "/dir/file.c", "", "", ""},
        {"svn://h/a;b/file.c", "/a;b/file.c", "", "", ""},
        {"svn://h/dir/", "/dir", "", "", ""},
        {"svn://h/", "/", "", "", ""},
        {"svn://h", "/", "", "", ""},
        {"svn://h:3690/a%20b/c", "/a b/c", "", "", ""},
        {"svn://h/f;revision=42;label=V1", "/f", "", "V1", "42"},
        {"svn://h/f;label=V%201;colour=red;revision=42", "/f", "", "V 1", "42"},
        // Dot steps are resolved (the URI parser does it for plain ones, urllib does not).
        {"svn://h/a/./b/../c", "/a/c", "", "", "", false},
        {"svn://h/%2E%2E/%2E%2E/x", "/x", "", "", ""},
        // Control characters stay escaped.
        {"svn://h/a%01b%00c;label=L%0A", "/a%01b%00c", "", "L%0A", "", false},
    };
    std::ostringstream script;
    script << "from urllib.parse import urlsplit, unquote\nimport sys\n";
    for (const auto& c : cases)
        script << "s = urlsplit('" << c.text << "')\n"
               << "sys.stdout.write('%s|%s|%s|%s\\n' % (s.scheme, s.hostname, s.port or '',"
                  " unquote(s.path)))\n";
    std::istringstream peer(run("/usr/bin/python3 -c " + shell_quoted(script.str())));
    for (const auto& c : cases)
    {
        ZubSmartPtr<ZPFSCliSccUrl> url = SccSites::url(c.text);
        const ZPFSCliSccRemoteSiteOptions& site = url->get_site_uri();
        EXPECT_EQ(c.path, str(url->path_text())) << c.text;
        EXPECT_EQ(c.database, str(site.database)) << c.text;
        EXPECT_EQ(c.label, str(site.label)) << c.text;
        EXPECT_EQ(c.revision, str(site.revision)) << c.text;
        std::string line;
        ASSERT_TRUE(std::getline(peer, line)) << c.text;
        if (c.peer)
        {
            EXPECT_EQ(line, str(site.scheme()) + "|" + str(site.server()) + "|" + str(site.port()) + "|" +
                                str(NQUri::unescape(NQUri(u8(c.text)).path())))
                << c.text;
        }
    }
}

TEST(CliSccUrl, EditableTextsParseBackWithoutUserInformation)
{
    SccSites sites;
    ZubSmartPtr<ZPFSCliSccUrl> url =
        SccSites::url("svn://joe:pw@h:3690/db;type=db/dir/f;label=V%201;revision=42");
    const std::string editable = str(url->get_editable_path());
    EXPECT_EQ("svn://h:3690/db;type=db/dir/f;label=V 1;revision=42", editable);
    ZubSmartPtr<ZPFSCliSccUrl> again = SccSites::url(editable);
    EXPECT_EQ("/dir/f", str(again->path_text()));
    EXPECT_TRUE(again->get_site_uri().same_version(url->get_site_uri()));
    EXPECT_EQ("joe", str(url->get_site_uri().user()));

    // Names that would read as escapes, queries, fragments or parameters name themselves.
    ZubSmartPtr<ZPFSCliSccUrl> folder = SccSites::url("svn://h/d");
    for (const char* name : {"a%b", "50%41", "x#y", "why?", "p;q", "r;type=db", "t;label=L"})
    {
        ZubSmartPtr<ZPFSCliSccUrl> item = SccSites::child(*folder, name);
        ZubSmartPtr<ZPFSCliSccUrl> parsed = SccSites::url(str(item->get_editable_path()));
        EXPECT_EQ("/d/" + std::string(name), str(parsed->path_text())) << str(item->get_editable_path());
        EXPECT_TRUE(parsed->get_site_uri().database.is_empty()) << name;
    }

    // A user typed escaped is held plain and shown escaped; the password is never shown.
    ZubSmartPtr<ZPFSCliSccUrl> corp = SccSites::url("svn://joe%40corp:s3cret@h/x");
    EXPECT_EQ("joe@corp", str(corp->get_site_uri().user()));
    EXPECT_EQ("s3cret", str(corp->get_site_uri().password()));
    EXPECT_EQ("svn://joe%40corp@h/x", str(corp->get_url_text()));
    EXPECT_EQ("svn://h/x", str(corp->get_editable_path()));

    // Once the description is gone the URL still compares, hashes and saves.
    const unsigned hash = url->hash();
    std::filesystem::remove(sites.description_file());
    fnReleaseCliSccFamilies();
    EXPECT_EQ("SCC definition not available any more", str(url->get_editable_path()));
    EXPECT_TRUE(url->compare_values(*url->clone()));
    EXPECT_EQ(hash, url->hash());
    EXPECT_NE(std::string::npos, saved_checked_text(*url, 1).find("SCC definition not available any more"));
}

TEST(CliSccUrl, IdentityFollowsTheSiteCaseHandling)
{
    const struct
    {
        const char* capabilities;
        bool activate;
        std::int32_t case_handling;
        bool equal;
    } cases[] = {{"16391", true, 1, true}, {"7", true, 0, false}, {"16391", false, 200, false}};
    for (const auto& c : cases)
    {
        SccSites sites(site_document(c.capabilities));
        if (c.activate)
            SccSites::activate_tools();
        ZubSmartPtr<ZPFSCliSccUrl> root = SccSites::url("svn://h/");
        EXPECT_EQ(c.case_handling, root->site()->case_handling());
        ZubSmartPtr<ZPFSCliSccUrl> upper = SccSites::child(*root, "Dir/File");
        ZubSmartPtr<ZPFSCliSccUrl> lower = SccSites::child(*root, "dir/file");
        EXPECT_EQ(c.equal, upper->compare_values(*lower)) << c.capabilities;
        EXPECT_EQ(c.equal, upper->get_identifying_path().compare(lower->get_identifying_path()) == 0);
        // Equal or not, they hash alike unless the site compares exactly.
        EXPECT_EQ(c.case_handling != 0, upper->hash() == lower->hash()) << c.capabilities;
    }

    SccSites sites;
    ZubSmartPtr<ZPFSCliSccUrl> a = SccSites::url("svn://h/x");
    ZubSmartPtr<ZPFSCliSccUrl> b = SccSites::url("svn://h/x");
    EXPECT_FALSE(a->compare_values(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_TRUE(a->compare_values(*a->clone()));
    EXPECT_FALSE(a->contains(*a, false));
    EXPECT_TRUE(a->contains(*a, true));
    EXPECT_TRUE(a->contains(*SccSites::child(*a, "y"), false));
    EXPECT_TRUE(a->contains(*SccSites::url("svn://h/x/y/z"), false));
    EXPECT_FALSE(a->contains(*SccSites::url("svn://h/xy"), false));
    EXPECT_FALSE(a->contains(*SccSites::url("svn://h:1/x/y"), false));
    EXPECT_TRUE(SccSites::url("svn://h/")->contains(*a, false));
}

TEST(CliSccUrl, XmlKeepsPathFlagsAndSiteAndNeverReadsTheText)
{
    SccSites sites;
    ZubSmartPtr<ZPFSCliSccUrl> url(new ZPFSCliSccUrl(
        u8("svn://joe@h:3690/db;type=db/dir/a b;label=V1"), IZPDCVFSUrl::SFlags(IZPDCVFSUrl::no_mru), nullptr));
    const std::string stored = saved_checked_text(*url, 0);
    EXPECT_EQ(std::string::npos, stored.find("url=")) << stored;
    const std::string report = saved_checked_text(*url, 1);
    EXPECT_NE(std::string::npos, report.find("url=\"svn://h:3690/db;type=db/dir/a b;label=V1\""))
        << report;

    for (const std::string& text : {stored, replaced(stored, "<r ", "<r url=\"svn://elsewhere/x\" ")})
    {
        ZPFSCliSccUrl loaded;
        ASSERT_EQ(0, loaded_text(loaded, text)) << text;
        ASSERT_TRUE(loaded.site());
        EXPECT_NE(url->site().pointer(), loaded.site().pointer());
        EXPECT_EQ("/dir/a b", str(loaded.path_text()));
        EXPECT_EQ(std::uint32_t(IZPDCVFSUrl::no_mru), loaded.get_flags());
        EXPECT_TRUE(loaded.get_site_uri() == url->get_site_uri());
        EXPECT_EQ(str(url->get_editable_path()), str(loaded.get_editable_path()));
    }

    // An empty authority stays one.
    ZubSmartPtr<ZPFSCliSccUrl> local = SccSites::url("git+file:///srv/repo/x");
    ZPFSCliSccUrl loaded_local;
    ASSERT_EQ(0, loaded_text(loaded_local, saved_checked_text(*local, 0)));
    EXPECT_EQ("git+file:///srv/repo/x", str(loaded_local.get_editable_path()));
    EXPECT_TRUE(loaded_local.get_site_uri() == local->get_site_uri());

    const std::string without_site = stored.substr(0, stored.find("<site_definition")) + "</r>";
    ZPFSCliSccUrl bare;
    EXPECT_EQ(1116, loaded_text(bare, without_site)) << without_site;
    EXPECT_FALSE(bare.site());
}

TEST(CliSccUrl, ScriptObjectsSetTheSiteAndReadItsMembers)
{
    SccSites sites;
    VfsScriptHost& h = vfs_script_host();
    ASSERT_EQ(0, h.registration);
    h.output.clear();
    const SZubInterpretResult result = h.run(
        "function show(u) { var p = u.properties;\n"
        "  return [p.branch, p.database, p.label, p.revision, p.recursive_only_for, p.compress,"
        " p.encrypt, p.restrict_recursive, p.try_recursive, p.max_connections, p.repository_path,"
        " '[' + p.password + ']', p.user, p.path].join('|'); }\n"
        "out(show(new URL('svn://bob:pw@h/x/y', {branch: 'b', database: '/d', label: 'L',"
        " revision: '7', user: 'bob', recursive_only_for: '*.c', compress: true, encrypt: true,"
        " restrict_recursive: true, try_recursive: false, max_connections: 5,"
        " repository_path: '/other/place'})));\n"
        "out(new URL('svn://h/x', {date: '2014-03-01,10:20:30'}).editable_path);\n"
        "out(new URL('svn://h/x', {date: new Date(2014, 2, 1, 10, 20, 30)}).editable_path);\n");
    ASSERT_EQ(0, result.status) << script_test::utf8(result.exception_text);
    EXPECT_EQ("b|/d|L|7|*.c|true|true|true|false|5|/other/place|[]|bob|/other/place\n"
              "svn://h/x;date=2014-03-01,10:20:30\n"
              "svn://h/x;date=2014-03-01,10:20:30\n",
              h.output);

    // The members come in their order.
    struct Recorder : ZubInterpretObject
    {
        using ZubInterpretObject::ZubInterpretObject;
        RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                               const ZubVariant& value) override
        {
            ZubDescStr text;
            (void)stack.get_heap()->to_string(stack, value, text);
            order += str(id.get_name()) + "=" + str(text) + ",";
            return 0;
        }
        std::string order;
    };
    Recorder recorder;
    SccSites::url("svn://bob:pw@h/a/b;revision=3")->get_properties(h.env.stack, recorder);
    // Without active tools the scheme's defaults are not taken: two connections.
    EXPECT_EQ("branch=,compress=false,database=,encrypt=false,label=,max_connections=2,"
              "recursive_only_for=,restrict_recursive=false,revision=3,try_recursive=true,"
              "repository_path=/a/b,scheme=svn,server=h,port=,path=,query=,fragment=,password=,"
              "user=bob,path=/a/b,",
              recorder.order);
}

TEST(CliSccUrl, ModifyUrlKeepsTheSiteOrCarriesItsSettings)
{
    SccSites sites;
    ZubSmartPtr<ZPFSCliSccUrl> base = SccSites::url("svn://h/base;label=V1");
    ZPFSCliSccRemoteSiteOptions options = base->get_site_uri();
    options.tool_id = u8("svn");
    options.try_recursive = false;
    options.max_connections = 7;
    base->site()->set_site_definition(options);

    ZPUrlPtr out;
    ASSERT_EQ(0, base->modify_url(ZPUrlPtr(SccSites::url("svn://h/other;label=V1").pointer()), out));
    auto* same = dynamic_cast<ZPFSCliSccUrl*>(out.pointer());
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(base->site().pointer(), same->site().pointer());
    EXPECT_EQ("/other", str(same->path_text()));

    ZubSmartPtr<ZPFSCliSccUrl> relabelled = SccSites::url("svn://h/other;label=V2");
    ASSERT_EQ(0, base->modify_url(ZPUrlPtr(relabelled.pointer()), out));
    EXPECT_EQ(relabelled.pointer(), out.pointer());
    const ZPFSCliSccRemoteSiteOptions& carried = relabelled->get_site_uri();
    EXPECT_EQ("V2", str(carried.label));
    EXPECT_FALSE(carried.try_recursive);
    EXPECT_EQ(7, carried.max_connections);
    EXPECT_EQ("svn", str(carried.tool_id));

    ZPUrlPtr kept;
    EXPECT_EQ(1003, base->modify_url(ZPUrlPtr(), kept));
    EXPECT_EQ("URL not supported by this file system", SccSites::message());
}

TEST(CliSccUrl, SchemesTakeTheDescribedSpelling)
{
    SccSites sites;
    SccSites::activate_tools();
    ZPUrlPtr made = IZPDCFileSystemPlugin::make_url(u8("SVN://h/x/"));
    auto* url = dynamic_cast<ZPFSCliSccUrl*>(made.pointer());
    ASSERT_NE(nullptr, url);
    EXPECT_EQ("/x", str(url->path_text()));
    EXPECT_EQ("svn", str(url->get_site_uri().scheme()));
    EXPECT_EQ("svn", str(url->get_site_uri().tool_id));
    ASSERT_NE(nullptr, url->site()->tool());
    EXPECT_EQ(7u, url->site()->get_capabilities());
    EXPECT_EQ("svn://h/x", str(url->get_editable_path()));

    // Its command lines build.
    ZubSmartPtr<SccSites::Job> job(new SccSites::Job(1, 13, nullptr));
    job->url = made;
    ZPFSCliSccRemoteSiteOptions site = url->get_site_uri();
    job->site_options = &site;
    IZPFSCliScc::ProcessHolders holders;
    bool sequence = false;
    const IZPFSCliScc::ToolIds active = SccSites::plugin().active_tools();
    ASSERT_EQ(0, url->site()->tool()->get_command_lines(*job, holders, sequence, &active, {}).code())
        << SccSites::message();
    ASSERT_EQ(1, holders.Count());

    // Texts of other schemes, without ":" or temporary are declined.
    ZubError error;
    for (const char* text : {"cvs://h/x", "svn", ""})
        EXPECT_FALSE(SccSites::plugin().handles_url(u8(text), IZPDCVFSUrl::SFlags(), error, nullptr, nullptr))
            << text;
    EXPECT_FALSE(SccSites::plugin().handles_url(u8("svn://h/x"), IZPDCVFSUrl::SFlags(IZPDCVFSUrl::auto_delete),
                                                error, nullptr, nullptr));
}
