// Remote URLs, remote sites and their items, and the remote-site plug-in: recognition,
// texts, identity, XML, script properties, composition, binding from the cache, the jobs
// that operations hand over (kept pending by the test switch), failure state and refusals.
// Peers: python3's urllib.parse for paths and queries, `realpath -m -s` for composition.
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "tests/pallwick/common/src/vfs/ZPVFSScriptHost.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/pallwick/common/src/remote/RemotePluginsFixture.h"
#include "tests/pallwick/common/src/vfs/VfsTestHelpers.h"
#include "tests/support/TestProcess.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace vindle_test;
using Job = ZPFSCUrlFileSystemPlugin::Job;
using Record = IZPDCFileSystemItem::SFileMetaData;

namespace
{

// A user interface that stops every wait at once (1004), so a synchronous operation ends
// as soon as its job is queued.
class StoppingUserInterface : public FakeUserInterface
{
public:
    bool vrb_yield() override { return false; }
};

VfsScriptHost& host()
{
    return vfs_script_host();
}

class RemoteFs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        register_remote_test_plugins();
        ZPFSCUrlFileSystemPlugin::set_keep_jobs_pending(true);
    }
    void TearDown() override
    {
        ZPFSCUrlFileSystemPlugin::set_keep_jobs_pending(false);
        IZPDCFileSystemPlugin::uninstall_all();
    }

    static ZPFSCUrlFileSystemPlugin& plugin() { return *ZPFSCUrlFileSystemPlugin::get_instance(); }
    static ZubSmartPtr<ZPFSCUrlUrl> remote(const std::string& text, std::uint32_t flags = 0)
    {
        ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(u8s(text), IZPDCVFSUrl::SFlags(flags));
        auto* r = dynamic_cast<ZPFSCUrlUrl*>(url.pointer());
        EXPECT_NE(nullptr, r) << text;
        return ZubSmartPtr<ZPFSCUrlUrl>(r);
    }
    static ZPUrlPtr child(const ZPFSCUrlUrl& url, const char* steps)
    {
        ZPUrlPtr out;
        EXPECT_EQ(0, url.site()->append_path(url, u8s(steps), out));
        return out;
    }
    static std::vector<ZubSmartPtr<Job>> jobs()
    {
        std::vector<ZubSmartPtr<Job>> out;
        CZUBList<ZubSmartPtr<Job>> pending = plugin().pending_jobs();
        for (auto it = pending.Begin(); it != pending.End(); ++it)
            out.push_back(*it);
        return out;
    }
    // Caches the listing of `folder`: each name ending in "/" is a folder.
    static void cache_listing(const ZPUrlPtr& folder, const std::vector<std::string>& names)
    {
        cache_names(dynamic_cast<ZPFSCUrlUrl*>(folder.pointer())->site()->cache(), folder, names);
    }
    // The code thrown by `action`, 0 when nothing is thrown; its message into `text`.
    static int thrown(const std::function<void()>& action, std::string* text = nullptr)
    {
        return thrown_code(action, text);
    }
    static std::string message() { return str8(ZubError::get_thread_description().message); }

    StoppingUserInterface ui;
};
} // namespace

TEST_F(RemoteFs, RecognitionAndRootPaths)
{
    const struct
    {
        const char* text;
        bool taken;
        const char* path;
    } cases[] = {{"FTP://h/a", true, "/a"},        {"Sftp://h", true, "/"},
                 {"https://h/a/", true, "/a"},     {"ftp://h/", true, "/"},
                 {"ftp://h", true, "/"},           {"ftps://h/x/y", true, "/x/y"},
                 {"http://h/a/b/", true, "/a/b"},  {"ftpx://h", false, ""},
                 {"httpsx://h", false, ""},        {"file:///a", false, ""},
                 {"ftp:/h", false, ""}};
    for (const auto& c : cases)
    {
        ZubError error;
        ZPUrlPtr out;
        const bool taken =
            plugin().handles_url(u8s(c.text), IZPDCVFSUrl::SFlags(), error, &out, nullptr);
        EXPECT_EQ(c.taken, taken) << c.text;
        if (!taken)
            continue;
        auto* url = dynamic_cast<ZPFSCUrlUrl*>(out.pointer());
        ASSERT_NE(nullptr, url) << c.text;
        EXPECT_EQ(c.path, str8(url->path_text())) << c.text;
    }
    // A temporary request goes on to the default handler, which takes no remote text.
    ZubError error;
    ZPUrlPtr out;
    EXPECT_FALSE(plugin().handles_url(u8s("ftp://h/a"), IZPDCVFSUrl::SFlags(IZPDCVFSUrl::auto_delete),
                                      error, &out, nullptr));
    EXPECT_FALSE(dynamic_cast<ZPFSCUrlUrl*>(
        IZPDCFileSystemPlugin::make_url(u8s("ftp://h/a"),
                                        IZPDCVFSUrl::SFlags(IZPDCVFSUrl::auto_delete))
            .pointer()));
    out = ZPUrlPtr(remote("ftp://h/").pointer());
    EXPECT_FALSE(plugin().handles_url(ZubDescStr(), IZPDCVFSUrl::SFlags(), error, &out, nullptr));
    EXPECT_FALSE(out);
    // The registry's second entry is this plug-in.
    CZUBList<IZPDCFileSystemPlugin::SPluginInstance*> registry = IZPDCFileSystemPlugin::get_registry();
    auto second = registry.Begin();
    ++second;
    EXPECT_EQ(&plugin(), IZPDCFileSystemPlugin::SPluginInstance::get_plugin(**second));
}

TEST_F(RemoteFs, PathsQueriesAndTextsWithoutPasswords)
{
    ZubSmartPtr<ZPFSCUrlUrl> url = remote("ftp://bob:pw@h:2121/a%20b/c?x=%20y");
    EXPECT_EQ("/a b/c", str8(url->path_text()));
    EXPECT_EQ("x=%20y", str8(url->query()));
    const std::string text = str8(url->get_long_path());
    EXPECT_NE(std::string::npos, text.find("bob")) << text;
    EXPECT_EQ(std::string::npos, text.find("pw")) << text;
    EXPECT_EQ(text, str8(url->get_browser_path()));
    const std::string editable = str8(url->get_editable_path());
    EXPECT_EQ(std::string::npos, editable.find("bob")) << editable;
    EXPECT_EQ(std::string::npos, editable.find("pw")) << editable;
    EXPECT_EQ("ftp://h:2121/a b/c?x=%20y", editable);

    // Names with "%", "#" and "?" come back as the same path from both texts.
    for (const char* name : {"/50%41.txt", "/a#b.txt", "/q?.txt", "/100%"})
    {
        ZPUrlPtr made;
        ZubSmartPtr<ZPFSCUrlUrl> base = remote("ftp://u@h/");
        ASSERT_EQ(0, base->site()->append_path(*base, u8s(name + 1), made));
        auto* named = dynamic_cast<ZPFSCUrlUrl*>(made.pointer());
        EXPECT_EQ(name, str8(named->path_text()));
        for (const ZubDescStr& again : {named->get_url_text(), named->get_editable_path()})
        {
            ZubSmartPtr<ZPFSCUrlUrl> back = remote(str8(again));
            EXPECT_EQ(name, str8(back->path_text())) << str8(again);
            EXPECT_EQ("", str8(back->query())) << str8(again);
        }
    }

    // The user information is typed encoded and held plain; texts show it encoded again.
    ZubSmartPtr<ZPFSCUrlUrl> corp = remote("ftp://joe%40corp.example:p%40ss@h/");
    EXPECT_EQ("joe@corp.example", str8(corp->site()->site_definition().user()));
    EXPECT_EQ("p@ss", str8(corp->site()->site_definition().password()));
    EXPECT_EQ("ftp://joe%40corp.example@h/", str8(corp->get_url_text()));
    EXPECT_EQ("joe@corp.example", str8(remote(str8(corp->get_url_text()))->site()->site_definition().user()));
}

TEST_F(RemoteFs, PathsAndQueriesAgreeWithPythonUrllib)
{
    const char* texts[] = {"ftp://h/a%20b/c%2Fd?x=%20y&z",   "ftp://u:p@h:21/dir/",
                           "https://h:8443/%E2%82%AC/x?q=1", "sftp://h",
                           "http://h/a/b/?",                 "ftp://h/%7Euser/f.txt?a=b?c",
                           "ftps://joe%40x:pw@h/p%25q",      "http://h/a//b"};
    std::ostringstream script;
    script << "from urllib.parse import urlsplit, unquote\nimport sys\n";
    for (const char* text : texts)
        script << "s = urlsplit('" << text << "'); p = unquote(s.path or '/')\n"
               << "p = p[:-1] if len(p) > 1 and p.endswith('/') else p\n"
               << "sys.stdout.write(p + '\\t' + s.query + '\\n')\n";
    const std::string lines = run("/usr/bin/python3 -c " + shell_quoted(script.str()));
    std::istringstream in(lines);
    for (const char* text : texts)
    {
        std::string line;
        ASSERT_TRUE(std::getline(in, line)) << text;
        ZubSmartPtr<ZPFSCUrlUrl> url = remote(text);
        EXPECT_EQ(line, str8(url->path_text()) + "\t" + str8(url->query())) << text;
    }
}

TEST_F(RemoteFs, EqualityHashAndContainment)
{
    ZubSmartPtr<ZPFSCUrlUrl> a = remote("ftp://h/a");
    ZubSmartPtr<ZPFSCUrlUrl> b = remote("ftp://h/a");
    EXPECT_FALSE(a->compare_values(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_TRUE(a->compare_values(*a->clone()));
    ZPUrlPtr below = child(*a, "x");
    ZPUrlPtr parent;
    ASSERT_EQ(0, IZPDCVFSUrl::get_parent_url(*below, parent));
    EXPECT_TRUE(a->compare_values(*parent));
    EXPECT_EQ(a->hash(), parent->hash());

    EXPECT_TRUE(a->contains(*remote("ftp://h/a/b"), false));
    EXPECT_FALSE(a->contains(*remote("ftp://h/ab"), false));
    EXPECT_FALSE(a->contains(*b, false));
    EXPECT_TRUE(a->contains(*b, true));
    EXPECT_FALSE(a->contains(*remote("ftp://h:2121/a/b"), true));
    EXPECT_TRUE(a->contains(*remote("ftp://someone@h/a/b"), false));
    EXPECT_TRUE(remote("ftp://h/")->contains(*a, false));
    EXPECT_FALSE(a->contains(*IZPDCFileSystemPlugin::make_url(u8s("/a/b")), true));
}

TEST_F(RemoteFs, XmlFormLoadsOnNewSites)
{
    ZubSmartPtr<ZPFSCUrlUrl> url = remote("ftp://bob:pw@h/a%20b?q=1", IZPDCVFSUrl::no_mru);
    XmlSerializer storage;
    ASSERT_EQ(0, url->save_to_xml(storage, u8s("u"), nullptr, 0));
    const std::string stored = str8(storage.GetXML());
    EXPECT_EQ(std::string::npos, stored.find(" url=")) << stored;
    const std::size_t flags = stored.find("<flags"), path = stored.find("path=\"/a b\""),
                      query = stored.find("query_string=\"q=1\""), site = stored.find("<site_definition");
    EXPECT_TRUE(flags < site && path < site && query < site && path < query) << stored;
    XmlSerializer report;
    ASSERT_EQ(0, url->save_to_xml(report, u8s("u"), nullptr, 1));
    EXPECT_NE(std::string::npos, str8(report.GetXML()).find("url=\"ftp://h/a b?q=1\""));

    const std::size_t sites = plugin().site_count();
    ZubSmartPtr<ZPFSCUrlUrl> loaded(new ZPFSCUrlUrl());
    XmlSerializer reader;
    ASSERT_EQ(0, reader.Parse(storage.GetXML()));
    ASSERT_EQ(0, loaded->load_from_xml(reader, u8s("u"), nullptr));
    EXPECT_EQ("/a b", str8(loaded->path_text()));
    EXPECT_EQ("q=1", str8(loaded->query()));
    EXPECT_EQ(IZPDCVFSUrl::no_mru, loaded->get_flags());
    EXPECT_NE(url->site().pointer(), loaded->site().pointer());
    EXPECT_EQ(str8(url->site()->site_definition().user()),
              str8(loaded->site()->site_definition().user()));
    EXPECT_EQ(sites + 1, plugin().site_count());

    // Without "path": 1116 and no site; without "query_string": an empty query; "url" is
    // never read.
    const std::string site_xml = stored.substr(site, stored.find("</u>") - site);
    const struct
    {
        std::string xml;
        int code;
        const char* path;
    } cases[] = {{"<u query_string=\"q\">" + site_xml + "</u>", 1116, ""},
                 {"<u path=\"x\" url=\"ftp://other/y\">" + site_xml + "</u>", 0, "/x"}};
    for (const auto& c : cases)
    {
        ZubSmartPtr<ZPFSCUrlUrl> u(new ZPFSCUrlUrl());
        XmlSerializer r;
        ASSERT_EQ(0, r.Parse(u8s(c.xml))) << c.xml;
        EXPECT_EQ(c.code, u->load_from_xml(r, u8s("u"), nullptr)) << c.xml;
        EXPECT_EQ(c.code == 0, bool(u->site())) << c.xml;
        if (c.code == 0)
        {
            EXPECT_EQ(c.path, str8(u->path_text()));
            EXPECT_EQ("", str8(u->query()));
            EXPECT_EQ("h", str8(u->site()->site_definition().server()));
        }
        else
        {
            EXPECT_FALSE(u->get_file_system());
            EXPECT_EQ(1003, thrown([&] { IZPDCVFSUrl::bind(*u); }));
        }
    }
}

TEST_F(RemoteFs, ScriptPropertiesReachTheSiteAndComeBackWithoutSecrets)
{
    VfsScriptHost& h = host();
    ASSERT_EQ(0, h.registration);
    const SZubInterpretResult result = h.run(
        "function kind(t, o) { return new URL(t, o).properties.authentication_kind; }\n"
        "out([kind('ftp://u:p@h/a', {}), kind('sftp://h/a', {anonymous_connection: true}),"
        " kind('ftp://h/a', {anonymous_connection: true}),"
        " kind('ftp://h/a', {authentication_kind: 'private-key'})].join(' '));\n"
        "var u = new URL('ftp://bob:pw@h/a', {user: 'bob', password: 'pw', max_connections: 5,"
        " passive_mode: false, private_key_passphrase: 'secret'});\n"
        "var p = u.properties;\n"
        "out([p.max_connections, p.passive_mode, '[' + p.password + ']', p.path, p.user,"
        " p.private_key_passphrase, p.try_recursive, p.ssl_verify_peer].join(' '));\n");
    ASSERT_EQ(0, result.status) << script_test::utf8(result.exception_text);
    EXPECT_EQ("password agent anonymous private-key\n"
              "5 false [] /a bob  true true\n",
              h.output);
}

TEST_F(RemoteFs, PropertiesComeInTheirOrderAndPathLast)
{
    VfsScriptHost& h = host();
    ASSERT_EQ(0, h.registration);
    ZubSmartPtr<ZPFSCUrlUrl> url = remote("ftp://bob:pw@h/a/b");
    // Records the order of the writes.
    struct Recorder : ZubInterpretObject
    {
        using ZubInterpretObject::ZubInterpretObject;
        RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack, const ZubVariant& value) override
        {
            ZubDescStr text;
            (void)stack.get_heap()->to_string(stack, value, text);
            order += str8(id.get_name()) + "=" + str8(text) + ",";
            return 0;
        }
        std::string order;
    };
    Recorder recorder;
    url->get_properties(h.env.stack, recorder);
    EXPECT_EQ("anonymous_connection=false,authentication_kind=password,explicit_auth=false,"
              "max_connections=2,no_proxy=false,passive_mode=true,ssl_verify_host=true,"
              "ssl_verify_peer=true,try_recursive=true,ssh_verify_server_pubkey_md5=true,"
              "ssh_server_pubkey_md5=,private_key_file_path=,scheme=ftp,server=h,port=,path=,"
              "query=,fragment=,password=,user=bob,path=/a/b,",
              recorder.order);
}

TEST_F(RemoteFs, ModifyUrlKeepsTheSiteOrCarriesItsSettings)
{
    VfsScriptHost& h = host();
    ASSERT_EQ(0, h.registration);
    ZubVariant value;
    const SZubInterpretResult result =
        h.run("new URL('ftp://h/base', {max_connections: 5, passive_mode: false})", &value, true);
    ASSERT_EQ(0, result.status);
    ZPUrlPtr base_url;
    ASSERT_EQ(0, IZPDCVFSUrl::from_variant(h.env.stack, value, base_url));
    auto* base = dynamic_cast<ZPFSCUrlUrl*>(base_url.pointer());
    ASSERT_NE(nullptr, base);

    ZPUrlPtr out;
    ASSERT_EQ(0, base->modify_url(ZPUrlPtr(remote("ftp://h/other").pointer()), out));
    auto* same = dynamic_cast<ZPFSCUrlUrl*>(out.pointer());
    EXPECT_EQ(base->site().pointer(), same->site().pointer());
    EXPECT_EQ("/other", str8(same->path_text()));

    ZubSmartPtr<ZPFSCUrlUrl> elsewhere = remote("ftp://k/x");
    ASSERT_EQ(0, base->modify_url(ZPUrlPtr(elsewhere.pointer()), out));
    EXPECT_EQ(elsewhere.pointer(), out.pointer());
    const SRemoteSiteDefinition& d = elsewhere->site()->site_definition();
    EXPECT_EQ("k", str8(d.server()));
    EXPECT_FALSE(d.passive_mode);
    EXPECT_EQ(5, d.max_connections);
    EXPECT_EQ(1003, base->modify_url(IZPDCFileSystemPlugin::make_url(u8s("/tmp")), out));
    EXPECT_EQ("URL not supported by this file system", message());
}

TEST_F(RemoteFs, CompositionAgreesWithRealpath)
{
    ZubSmartPtr<ZPFSCUrlUrl> x = remote("ftp://h/x");
    ZPUrlPtr out;
    ASSERT_EQ(0, x->site()->append_path(*x, u8s("a/./b/.."), out));
    EXPECT_EQ("/x/a", str8(out->get_path()));
    ZubSmartPtr<ZPFSCUrlUrl> root = remote("ftp://h/");
    EXPECT_EQ(1042, root->site()->append_path(*root, u8s(".."), out));
    EXPECT_EQ("could not compose steps .. to path /, leading to wrong path.", message());
    EXPECT_EQ(1003, x->site()->append_path(*IZPDCFileSystemPlugin::make_url(u8s("/tmp")), u8s("a"), out));
    EXPECT_EQ("URL not supported by this file system", message());

    for (const char* steps : {"a/b/../c", "./a/./", "a/../x/y", "a//b/.", "x/y/z/../../..", "b/."})
        for (const char* base : {"/", "/x", "/x/y"})
        {
            const std::string expected =
                run("realpath -m -s " + shell_quoted(std::string(base) + "/" + steps));
            ZubSmartPtr<ZPFSCUrlUrl> url = remote(std::string("ftp://h") + base);
            ASSERT_EQ(0, url->site()->append_path(*url, u8s(steps), out)) << base << " " << steps;
            EXPECT_EQ(expected, str8(out->get_path()))
                << base << " " << steps;
        }
}

TEST_F(RemoteFs, BindingReadsOnlyTheCache)
{
    ZubSmartPtr<ZPFSCUrlUrl> root = remote("ftp://h/");
    ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*root);
    ASSERT_TRUE(item);
    EXPECT_EQ(1, item->is_object_folder());
    ZPUrlPtr dir = child(*root, "d");
    cache_listing(ZPUrlPtr(root.pointer()), {"f.txt", "d/"});
    const struct
    {
        const char* name;
        int folderity; // -1: nothing bound
    } cases[] = {{"f.txt", 0}, {"d", 1}, {"absent", -1}, {"d/inner", 2}};
    for (const auto& c : cases)
    {
        ZPUrlPtr url = child(*root, c.name);
        item = IZPDCVFSUrl::bind(*url);
        EXPECT_EQ(c.folderity >= 0, bool(item)) << c.name;
        if (!item)
            continue;
        EXPECT_EQ(c.folderity, item->is_object_folder()) << c.name;
        const Record record = item->get_metadata(0, false, nullptr);
        const std::uint32_t presence = Record::present_path | Record::present_deleted
                                       | (c.folderity != 2 ? std::uint32_t(Record::present_folder) : 0u);
        EXPECT_EQ(presence, record.flags & 0x109) << c.name;
        EXPECT_EQ(std::string("/") + c.name, str8(record.path));
        EXPECT_EQ(c.folderity != 1, item->get_file_interface() != nullptr) << c.name;
        EXPECT_EQ(c.folderity != 0, item->get_folder_interface() != nullptr) << c.name;
    }
    EXPECT_FALSE(IZPDCVFSUrl::bind(*child(*root, "absent/below")));
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(1003, thrown([&] { root->site()->bind_url(*IZPDCFileSystemPlugin::make_url(u8s("/tmp"))); }));
}

TEST_F(RemoteFs, OperationsBuildJobs)
{
    ZubSmartPtr<ZPFSCUrlUrl> root = remote("ftp://h/");
    ZubSmartPtr<IZPDCFileSystemItem> folder = IZPDCVFSUrl::bind(*root);
    IZPDCFolder* contents_of = folder->get_folder_interface();
    ZubSmartPtr<ZubRunnable> runnable;

    cache_listing(ZPUrlPtr(root.pointer()), {"f.txt"});
    ZubSmartPtr<IZPDCFolderContents> contents =
        contents_of->get_contents(ZubDate::now() + (-1.0), &ui, runnable, false);
    EXPECT_FALSE(runnable);
    EXPECT_EQ(1, contents->count());
    EXPECT_TRUE(jobs().empty());

    const ZubDate later = ZubDate::now() + 1.0;
    for (bool recursive : {false, true})
    {
        contents = contents_of->get_contents(later, &ui, runnable, recursive);
        ASSERT_EQ(1u, jobs().size());
        const ZubSmartPtr<Job> job = jobs()[0];
        EXPECT_EQ(runnable.pointer(), static_cast<ZubRunnable*>(job.pointer()));
        EXPECT_EQ(job_list_folder, job->kind);
        EXPECT_EQ(recursive, job->recursive);
        EXPECT_EQ(contents.pointer(), job->contents.pointer());
        EXPECT_EQ(0, ZubDate::compare(later, job->date));
        EXPECT_TRUE(job->url->compare_values(*root));
        plugin().clear_pending_jobs();
    }
    root->site()->set_refused_error(ZubDescriptiveError(ZubError(1025)));
    contents_of->refresh_contents(later, &ui, runnable, false);
    ASSERT_EQ(1u, jobs().size());
    EXPECT_FALSE(jobs()[0]->contents);
    EXPECT_EQ(0, root->site()->refused_error().code());
    plugin().clear_pending_jobs();

    ZPUrlPtr file_url = child(*root, "f.txt");
    ZubSmartPtr<IZPDCFileSystemItem> file = IZPDCVFSUrl::bind(*file_url);
    const ZubDate date = ZubDate::now();
    EXPECT_EQ(1002, file->set_dates(&ui, &date, &date, nullptr));
    EXPECT_TRUE(jobs().empty());
    EXPECT_EQ(1004, file->set_dates(&ui, nullptr, &date, nullptr));
    ASSERT_EQ(1u, jobs().size());
    EXPECT_EQ(job_set_dates, jobs()[0]->kind);
    plugin().clear_pending_jobs();

    IZPDCFileSystem& fs = *root->site();
    const CZUBFileName local(u8s("/tmp/local.bin"));
    ASSERT_EQ(0, fs.get(*file_url, local, &ui, runnable));
    ASSERT_EQ(0, fs.put(local, *file_url, &ui, runnable));
    ZPUrlPtr other = child(*root, "g.txt");
    ASSERT_EQ(0, fs.move(*file_url, *other, false, &ui, runnable));
    ASSERT_EQ(0, fs.copy_file(*file_url, *other, &ui, runnable));
    const std::vector<ZubSmartPtr<Job>> made = jobs();
    ASSERT_EQ(4u, made.size());
    const EJobKind kinds[] = {job_download, job_upload, job_move, job_copy};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(kinds[i], made[i]->kind);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ("/tmp/local.bin", str8(made[i]->local_file));
        ASSERT_TRUE(made[i]->get_progress_object());
        EXPECT_EQ(0u, made[i]->get_progress_object()->get_maximum());
    }
    EXPECT_FALSE(made[2]->overwrite);
    EXPECT_TRUE(made[3]->overwrite);
    EXPECT_TRUE(made[2]->url->compare_values(*other));
    EXPECT_TRUE(made[2]->source_url->compare_values(*file_url));
    plugin().clear_pending_jobs();

    runnable = ZubSmartPtr<ZubRunnable>();
    EXPECT_EQ(1091, fs.move(*file_url, *remote("ftp://h/g.txt"), true, &ui, runnable));
    EXPECT_EQ("cannot move from a site to another with a simple move", message());
    EXPECT_EQ(1091, fs.copy_file(*file_url, *remote("ftp://h/g.txt"), &ui, runnable));
    EXPECT_FALSE(runnable);
    EXPECT_TRUE(jobs().empty());
}

TEST_F(RemoteFs, RefusedCredentialsStopFolderTestsUntilANewAction)
{
    ZubSmartPtr<ZPFSCUrlUrl> url = remote("ftp://h/unknown");
    ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url);
    ASSERT_TRUE(item);
    url->site()->set_refused_error(ZubDescriptiveError(ZubError(1025)));
    bool folder = false;
    EXPECT_EQ(1025, item->is_object_folder_safe(folder, &ui, false));
    EXPECT_TRUE(jobs().empty());
    url->notify_new_user_volunteer_action();
    EXPECT_EQ(1004, item->is_object_folder_safe(folder, &ui, false));
    ASSERT_EQ(1u, jobs().size());
    EXPECT_EQ(job_query_item, jobs()[0]->kind);
    plugin().clear_pending_jobs();
    ZubSmartPtr<IZPDCFileSystemItem> root = IZPDCVFSUrl::bind(*remote("ftp://h/"));
    EXPECT_EQ(0, root->is_object_folder_safe(folder, &ui, true));
    EXPECT_TRUE(folder);
    EXPECT_TRUE(jobs().empty());
}

TEST_F(RemoteFs, CapabilitiesAndRefusals)
{
    const struct
    {
        const char* text;
        std::uint32_t caps;
    } cases[] = {{"ftp://h/a", 0x2403}, {"ftps://h/a", 0x2403}, {"sftp://h/a", 0x2403},
                 {"http://h/a", 0x400}, {"https://h/a", 0x400}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.caps, remote(c.text)->get_capabilities()) << c.text;
        EXPECT_EQ(c.caps & ~3u, remote(c.text, IZPDCVFSUrl::read_only)->get_capabilities()) << c.text;
    }
    ZubSmartPtr<ZPFSCUrlUrl> url = remote("ftp://h/a");
    std::uint32_t mask = 7;
    EXPECT_EQ(0, url->site()->get_changeable_access_rights(*url, mask));
    EXPECT_EQ(0u, mask);
    EXPECT_EQ(2, url->site()->get_parallel_connections_count());
    url->site()->connection_limit = 1;
    EXPECT_EQ(1, url->site()->get_parallel_connections_count());

    ZubSmartPtr<ZPFSCUrlUrl> web = remote("https://h/f.txt");
    ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*web);
    std::string text;
    EXPECT_EQ(1091, thrown([&] { item->get_file_interface()->open(kWrite | kCreateAlways, &ui, nullptr); },
                           &text));
    EXPECT_EQ("Write operations not supported on this file system (https://h/f.txt)", text);

    const ZPUrlPtr local = IZPDCFileSystemPlugin::make_url(u8s("/tmp/x"));
    ZPFSCUrlFileSystem& fs = *url->site();
    ZubSmartPtr<ZubRunnable> runnable;
    ZubSmartPtr<IZPDCFileStream> stream;
    ZubSmartPtr<IZPDCFileSystem::KeepAlive> keep;
    const struct
    {
        const char* name;
        std::function<void()> action;
    } refusals[] = {
        {"bind_url", [&] { fs.bind_url(*local); }},
        {"create_file", [&] { fs.create_file(*local, kWrite, false, &ui, stream, nullptr); }},
        {"create_folder", [&] { fs.create_folder(*local, 0, false, &ui, runnable); }},
        {"watch_item",
         [&] { fs.watch_item(local, ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue>(), IZPDCFileSystem::watch_item_only, keep, nullptr); }},
        {"move_or_copy", [&] { fs.move(*local, *url, false, &ui, runnable); }},
        {"get_or_put", [&] { fs.get(*local, CZUBFileName(u8s("/tmp/y")), &ui, runnable); }}};
    for (const auto& r : refusals)
    {
        EXPECT_EQ(1003, thrown(r.action, &text)) << r.name;
        EXPECT_EQ(std::string("ZPFSCUrlFileSystem::") + r.name + " called with wrong URL", text);
    }
    EXPECT_TRUE(jobs().empty());
}

TEST_F(RemoteFs, PluginMenuConfigurationAndCleanUp)
{
    const struct
    {
        bool files, folders;
        const char* text;
    } cases[] = {{true, false, "Select file (Web)..."},
                 {true, true, "Select file or directory (Web)..."},
                 {false, true, "Select directory (Web)..."},
                 {false, false, "Select directory (Web)..."}};
    for (const auto& c : cases)
    {
        CZUBList<IZPDCFileSystemPlugin::SMenuItemInfo> items;
        IZPDCFileSystemPlugin::SOpenUrlConstraints constraints;
        constraints.files = c.files;
        constraints.folders = c.folders;
        plugin().get_open_url_menu_item_info(constraints, items);
        ASSERT_EQ(1, items.Count());
        EXPECT_EQ(c.text, items.Begin()->text.ToStdString());
        EXPECT_EQ("ftp-16", items.Begin()->icon_name.ToStdString());
        EXPECT_EQ(0, items.Begin()->kind);
    }
    EXPECT_EQ("curl", str8(plugin().get_plugin_config_key()));
    EXPECT_FALSE(plugin().open_url_selector(nullptr, ZPUrlPtr(), ZPUrlPtr(), false, false, wxString(), nullptr));

    ZubSmartPtr<ZPConfig> config(new ZPConfig());
    plugin().save_configuration(*config);
    auto* stored = dynamic_cast<ZPFSCUrlRemoteSiteOptions*>(config->get_member(u8s("curl"), false).pointer());
    ASSERT_NE(nullptr, stored);
    EXPECT_TRUE(*stored == plugin().options_copy());
    plugin().load_configuration(*config, &ui);
    EXPECT_TRUE(jobs().empty());
    stored->ftp_passive = !stored->ftp_passive;
    plugin().load_configuration(*config, &ui);
    ASSERT_EQ(1u, jobs().size());
    EXPECT_EQ(job_apply_options, jobs()[0]->kind);
    plugin().clear_pending_jobs();

    EXPECT_EQ(1023, plugin().submit_job(ZubSmartPtr<Job>()));

    ZubSmartPtr<ZPFSCUrlUrl> root = remote("ftp://h/");
    cache_listing(ZPUrlPtr(root.pointer()), {"f.txt"});
    plugin().clean_plugin_up();
    Record record;
    EXPECT_EQ(1124, root->site()->cache().get_item_metadata(ZPUrlPtr(root.pointer()), u8s("f.txt"), record));
    ZubSmartPtr<ZubRunnable> runnable;
    ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*root);
    IZPDCFolder* folder = item->get_folder_interface();
    EXPECT_EQ(1004, thrown([&] { folder->get_contents(ZubDate::now(), &ui, runnable, false); }));
    EXPECT_EQ(1004, root->site()->get(*root, CZUBFileName(u8s("/tmp/x")), &ui, runnable));
    EXPECT_EQ(1004, root->site()->move(*child(*root, "a"), *child(*root, "b"), false, &ui, runnable));
    EXPECT_EQ(1004, thrown([&] { root->site()->create_folder(*child(*root, "a"), 0, false, &ui, runnable); }));
    EXPECT_FALSE(runnable);
    EXPECT_TRUE(jobs().empty());
}
