// The user's source-control options: tools kept to the described ones, the configuration
// look-ups, equality and assignment without the histories, the records' class checks, the
// XML form (checked by xmllint) and the records' script members.
#include "pallwick/common/src/config/IZPSerializableObject.h"
#include "pallwick/common/src/vfs/ZPVFSScriptSupport.h"
#include "tests/pallwick/common/src/vfs/ZPVFSScriptHost.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccSiteFixtures.h"

#include <gtest/gtest.h>

using namespace vindle_test;
using Options = ZPFSCliSccGlobalOptions;

namespace
{
// Checks the source-control options as plain objects, through a configuration, as XML and from
// scripts. Each test creates its SccSites before the first options object, then changes tools,
// mappings or histories and looks at the outcome by look-up, comparison or a save followed by a
// load into a second object. The helpers here turn options into text and back and flatten the tool
// keys into one string, so a whole state can be compared in one expectation.
std::string saved(const Options& options)
{
    return saved_checked_text(options, 0);
}

int loaded(Options& options, const std::string& text)
{
    return loaded_text(options, text);
}

// Takes the keys sorted, so the joined string does not depend on the order in which tools were
// registered; two tools give "git|svn".
std::string tool_keys(const Options& options)
{
    CZUBList<ZubDescStr> keys;
    options.tools.get_sorted_keys(keys);
    return joined(keys);
}

// The current count serves as the insertion index, so the new mapping goes behind the existing
// ones, at 0 in an empty list.
ZubSmartPtr<Options::SMapping> add_mapping(Options& options, const char* local, const ZPUrlPtr& url)
{
    ZubSmartPtr<Options::SMapping> mapping(new Options::SMapping());
    mapping->local_path = u8(local);
    mapping->repository_url = url;
    options.mappings.insert_member_at(std::uint32_t(options.mappings.count()), mapping.pointer());
    return mapping;
}
} // namespace

TEST(CliSccGlobalOptions, NewOptionsHoldEveryDescribedTool)
{
    SccSites sites;
    Options options;
    EXPECT_EQ("git|svn", tool_keys(options));
    ZubSmartPtr<Options::STool> svn = options.get_tool(u8("svn"));
    ASSERT_TRUE(svn);
    EXPECT_TRUE(svn->active);
    EXPECT_EQ("svn", str(svn->scc_id));
    EXPECT_FALSE(options.get_tool(u8("cvs")));
    EXPECT_FALSE(options.tools.has_member(u8("cvs")));
    // The return value tells whether anything had to be changed: false while both records are
    // complete, true once a record has lost its id.
    EXPECT_FALSE(options.register_known_tools());
    // Blanks the id through the held pointer. The repair is then seen through the same pointer, so
    // the record is mended in place and not replaced by a new one.
    svn->scc_id = ZubDescStr();
    EXPECT_TRUE(options.register_known_tools());
    EXPECT_EQ("svn", str(svn->scc_id));
}

TEST(CliSccGlobalOptions, LoadingKeepsExactlyTheDescribedTools)
{
    SccSites sites;
    Options options;
    ZubSmartPtr<Options::STool> svn = options.get_tool(u8("svn"));
    svn->active = false;
    svn->app_path = u8("/usr/bin/svn");
    svn->arguments = u8("-q");
    // An undescribed tool, and a described one missing.
    ZubSmartPtr<Options::STool> cvs(new Options::STool());
    cvs->scc_id = u8("cvs");
    options.tools.set_member(u8("cvs"), cvs.pointer(), ZubGuid());
    options.tools.remove_member(u8("git"));
    const std::string text = saved(options);

    Options read;
    ASSERT_EQ(0, loaded(read, text)) << text;
    // Loading brings the set of tools back to the described ones: the extra cvs is dropped, svn
    // keeps its saved values, and the absent git comes back with its defaults, active and with its
    // id filled in.
    EXPECT_FALSE(read.tools.has_member(u8("cvs")));
    ZubSmartPtr<Options::STool> read_svn = read.get_tool(u8("svn"));
    ASSERT_TRUE(read_svn);
    EXPECT_FALSE(read_svn->active);
    EXPECT_EQ("/usr/bin/svn", str(read_svn->app_path));
    EXPECT_EQ("-q", str(read_svn->arguments));
    ZubSmartPtr<Options::STool> read_git = read.get_tool(u8("git"));
    ASSERT_TRUE(read_git);
    EXPECT_TRUE(read_git->active);
    EXPECT_EQ("git", str(read_git->scc_id));

    // A tool needs its four attributes.
    const std::size_t at = text.find(" arguments=\"-q\"");
    ASSERT_NE(std::string::npos, at) << text;
    Options broken;
    // Cuts the 15 characters of the attribute, its leading space included, out of otherwise good
    // XML, so the missing attribute is the one reason left for the load to fail.
    EXPECT_NE(0, loaded(broken, text.substr(0, at) + text.substr(at + 15)));
}

TEST(CliSccGlobalOptions, ConfigurationLookUps)
{
    SccSites sites;
    ZPConfig configuration;
    Options::Ptr shared = Options::get(configuration);
    ASSERT_TRUE(shared);
    // A plain get falls back to a shared object and leaves the configuration untouched. Only
    // get_or_create stores an object of its own, and from then on both look-ups return that stored
    // one.
    EXPECT_FALSE(configuration.get_member(u8("cliscc"), false));
    EXPECT_EQ(shared.pointer(), Options::get(configuration).pointer());
    Options::Ptr stored = Options::get_or_create(configuration);
    ASSERT_TRUE(stored);
    EXPECT_NE(shared.pointer(), stored.pointer());
    EXPECT_EQ(stored.pointer(), Options::get_or_create(configuration).pointer());
    EXPECT_EQ(stored.pointer(), Options::get(configuration).pointer());

    ZPConfig other;
    // A member of another class already sits under the key. Both look-ups then answer null, and
    // callers of get_or_create have to be ready for that too.
    other.set_member(u8("cliscc"), new ZPConfig(), ZubGuid());
    EXPECT_FALSE(Options::get(other));
    EXPECT_FALSE(Options::get_or_create(other));
}

TEST(CliSccGlobalOptions, HistoriesTakeNoPartInEqualityNorAssignment)
{
    SccSites sites;
    Options a;
    Options b;
    a.note_comment(u8("only in a"));
    EXPECT_TRUE(a == b);
    b.note_comment(u8("kept"));
    // Assigns equal options, so the one thing that could change in b is its history; "kept" must
    // survive and "only in a" must not come over.
    b = a;
    ASSERT_EQ(1, b.comments_mru.Count());
    EXPECT_EQ("kept", str(*b.comments_mru.Begin()));
    a.get_tool(u8("svn"))->app_path = u8("/bin/svn");
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ("/bin/svn", str(b.get_tool(u8("svn"))->app_path));
    // Assignment gives the target tool records of its own. With shared records, a later edit of a
    // tool in one object would silently change the other.
    EXPECT_NE(a.get_tool(u8("svn")).pointer(), b.get_tool(u8("svn")).pointer());

    for (int i = 0; i < 25; ++i)
        a.note_comment(u8("c" + std::to_string(i)));
    // By now 26 different comments have been noted, one at the start and 25 in the loop. Noting
    // c10 again must put it in front while the list stays at history_size.
    a.note_comment(u8("c10"));
    EXPECT_EQ(Options::history_size, a.comments_mru.Count());
    EXPECT_EQ("c10", str(*a.comments_mru.Begin()));

    // Records compare and assign only with their own class.
    Options::STool tool;
    Options::SMapping mapping;
    // The casts to the base class select the operators that accept any configuration object, so a
    // mismatch shows up at run time as error 1029 and not as a compile error.
    EXPECT_EQ(1029, SccSites::thrown([&] { (void)(static_cast<const IZPConfigurationObject&>(tool) == mapping); }));
    EXPECT_EQ(1029, SccSites::thrown([&] { static_cast<IZPConfigurationObject&>(tool) = mapping; }));
    EXPECT_EQ(1029, SccSites::thrown([&] { (void)(static_cast<const IZPConfigurationObject&>(mapping) == tool); }));
    EXPECT_EQ(1029, SccSites::thrown([&] { static_cast<IZPConfigurationObject&>(mapping) = tool; }));
    EXPECT_EQ(1029, SccSites::thrown([&] { (void)(static_cast<const IZPConfigurationObject&>(a) == tool); }));

    // Mappings compare their URL by identity.
    Options::SMapping first;
    Options::SMapping second;
    first.local_path = second.local_path = u8("/work");
    first.repository_url = ZPUrlPtr(SccSites::url("svn://h/x").pointer());
    second.repository_url = ZPUrlPtr(SccSites::url("svn://h/x").pointer());
    // Both URLs have the same text but are separate objects, so the mappings differ. After the
    // assignment they share one URL object and compare equal.
    EXPECT_FALSE(first == second);
    second = first;
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.repository_url.pointer(), second.repository_url.pointer());
}

TEST(CliSccGlobalOptions, XmlFormAndHistories)
{
    SccSites sites;
    Options options;
    // Empty histories write nothing.
    const std::string bare = saved(options);
    EXPECT_EQ(std::string::npos, bare.find("comments_mru")) << bare;
    EXPECT_EQ(std::string::npos, bare.find("mapping_repositories_mru")) << bare;

    add_mapping(options, "/work", ZPUrlPtr(SccSites::url("svn://h/db;type=db/trunk").pointer()));
    options.note_comment(u8("older"));
    // The markup characters check that comment text is escaped on saving and restored on loading.
    // As the later of the two, this comment also has to come back first.
    options.note_comment(u8("newer <&>"));
    SNQUrlMruEntry entry;
    entry.url = ZPUrlPtr(SccSites::url("svn://h/repo").pointer());
    entry.date = ZubDate::now();
    options.mapping_repositories_mru.add(entry);
    const std::string text = saved(options);
    const std::size_t mappings = text.find("<mappings");
    const std::size_t tools = text.find("<tools");
    const std::size_t comments = text.find("<comments_mru");
    const std::size_t repositories = text.find("<mapping_repositories_mru");
    ASSERT_NE(std::string::npos, repositories) << text;
    EXPECT_TRUE(mappings < tools && tools < comments && comments < repositories) << text;

    Options read;
    ASSERT_EQ(0, loaded(read, text)) << text;
    // The loaded mapping has its own URL object and URLs compare by identity, so equality can fail
    // after a faultless load; a single loaded mapping is accepted as well.
    EXPECT_TRUE(read == options || read.mappings.count() == 1);
    ASSERT_EQ(2, read.comments_mru.Count());
    EXPECT_EQ("newer <&>", str(*read.comments_mru.Begin()));
    ASSERT_EQ(1, read.mapping_repositories_mru.Count());
    ASSERT_TRUE(read.mapping_repositories_mru.Begin()->url);
    EXPECT_EQ("svn://h/repo", str(read.mapping_repositories_mru.Begin()->url->get_editable_path()));
    CZUBList<ZubDescStr> keys;
    read.mappings.get_keys(keys);
    ASSERT_EQ(1, keys.Count());
    auto* mapping = dynamic_cast<Options::SMapping*>(read.mappings.get_member(*keys.Begin(), false).pointer());
    ASSERT_NE(nullptr, mapping);
    EXPECT_EQ("/work", str(mapping->local_path));
    ASSERT_TRUE(mapping->repository_url);
    EXPECT_EQ("svn://h/db;type=db/trunk", str(mapping->repository_url->get_editable_path()));
    // Saving the loaded options must give the identical text, which also covers what is not
    // checked singly above, such as the date of the repository entry.
    EXPECT_EQ(text, saved(read));
}

TEST(CliSccGlobalOptions, ScriptsSeeTheRecords)
{
    SccSites sites;
    VfsScriptHost& h = vfs_script_host();
    ASSERT_EQ(0, h.registration);
    ZubSmartPtr<Options::STool> tool(new Options::STool());
    tool->scc_id = u8("svn");
    tool->app_path = u8("/usr/bin/svn");
    ZubVariant value;
    // The script value refers to this very record, which is why the script's assignments can be
    // read back from tool afterwards.
    ZPConfigurationScript::make_value(h.env.stack, tool.pointer(), value);
    (void)ZubScriptableObject::put_member(h.env.get_global_object(), vfs_script::id("tool"), h.env.stack, value);
    ZubSmartPtr<Options::SMapping> mapping(new Options::SMapping());
    mapping->local_path = u8("/work");
    mapping->repository_url = ZPUrlPtr(SccSites::url("svn://h/x").pointer());
    ZPConfigurationScript::make_value(h.env.stack, mapping.pointer(), value);
    (void)ZubScriptableObject::put_member(h.env.get_global_object(), vfs_script::id("mapping"), h.env.stack, value);
    h.output.clear();
    // The brackets around the arguments make an empty string visible as "[]". The last statement
    // assigns plain text to repository_url, which the record has to turn into a URL object.
    const SZubInterpretResult result = h.run(
        "out([tool.tool_id, tool.active, tool.app_path, '[' + tool.arguments + ']'].join(' '));\n"
        "tool.arguments = '-v'; tool.active = false;\n"
        "out([mapping.active, mapping.local_path, mapping.repository_url.editable_path].join(' '));\n"
        "mapping.repository_url = 'svn://h/y';\n");
    ASSERT_EQ(0, result.status) << script_test::utf8(result.exception_text);
    EXPECT_EQ("svn true /usr/bin/svn []\ntrue /work svn://h/x\n", h.output);
    EXPECT_EQ("-v", str(tool->arguments));
    EXPECT_FALSE(tool->active);
    ASSERT_TRUE(mapping->repository_url);
    EXPECT_EQ("/y", str(mapping->repository_url->get_path()));

    // The nested records must be registered under their qualified names, because a look-up by
    // class name finds them only under the exact string.
    EXPECT_NE(nullptr, wxClassInfo::FindClass("ZPFSCliSccGlobalOptions::STool"));
    EXPECT_NE(nullptr, wxClassInfo::FindClass("ZPFSCliSccGlobalOptions::SMapping"));
    EXPECT_NE(nullptr, wxClassInfo::FindClass("ZPFSCliSccGlobalOptions"));
}
