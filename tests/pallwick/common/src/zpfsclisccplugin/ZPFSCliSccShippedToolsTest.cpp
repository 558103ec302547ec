// The tool descriptions shipped for git, Subversion, Mercurial and CVS, on repositories the
// tools make in the test's folder: loading and auto-detection, listings of two revisions,
// fetched files and folder tests (each tool's own listing, content and kind commands the
// oracles), a password-protected svnserve the test starts, and values that look like options.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "pallwick/common/src/vfs/ZPVFSScript.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccSiteFixtures.h"
#include "tests/support/TestServers.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <wx/log.h>

using namespace vindle_test;
using Plugin = ZPFSCliSccFileSystemPlugin;
using Options = ZPFSCliSccGlobalOptions;
using Record = IZPDCFileSystemItem::SFileMetaData;

namespace
{
const std::string shipped = VINDLE_SOURCE_DIR "/pallwick/vindle/resources/scc";
const char* const tools[] = {"git", "svn", "hg", "cvs"};

// The shipped descriptions in the resources folder of `sites`, read afresh.
void install_shipped(SccSites& sites)
{
    std::filesystem::remove(sites.description_file());
    for (const char* tool : tools)
        std::filesystem::copy_file(shipped + "/" + tool + ".xml",
                                   sites.dir.file(std::string("scc/") + tool + ".xml"));
    fnReleaseCliSccFamilies();
}

// The application with a scripting environment holding the System objects and "VFS".
struct ScriptingApp : FakeApp
{
    std::unique_ptr<SZubThreadScripting> scripting = std::make_unique<SZubThreadScripting>();

    ScriptingApp()
    {
        scripting->environment.install_builtins();
        (void)scripting->environment.install_system_module();
        (void)fnRegisterVfsScriptModule(scripting->environment);
    }
    ~ScriptingApp() override { scripting->environment.stack.clear_pending_exception(); }
    SZubJavaScriptEnvironment* get_scripting_environment() override { return &scripting->environment; }
};

// PATH for the time of a scope.
struct PathSetting
{
    std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    explicit PathSetting(const std::string& path) { setenv("PATH", path.c_str(), 1); }
    ~PathSetting() { setenv("PATH", saved.c_str(), 1); }
};

std::string sorted_lines(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// The names every repository holds: revision 1, then revision 2 changes "sub/deep/f.txt"
// and adds "a b.txt".
const char* const first_names[] = {"é.txt", "q\"x.txt", "-n.txt", "two  blanks.txt", "sub/deep/f.txt"};

void write_first(const std::string& work)
{
    std::filesystem::create_directories(work + "/sub/deep");
    for (const char* name : first_names)
        write_file(work + "/" + name, std::string("first ") + name + "\n");
}
void write_second(const std::string& work)
{
    write_file(work + "/sub/deep/f.txt", "second f\nwith two lines\n");
    write_file(work + "/a b.txt", "added\n");
}

// One repository of a tool: how its URLs begin, its two revisions, and its own answers.
struct Repository
{
    std::string tool;
    std::string base;  // URL up to the repository's root folder, no final "/"
    std::string first; // revision 1 as the URL names it
    // The tool's names in `folder` ("" the root) at `revision` ("" the head), "/" after
    // folders, sorted.
    std::function<std::string(const std::string& folder, const std::string& revision)> names;
    // The tool's content of `file` at `revision`.
    std::function<std::string(const std::string& file, const std::string& revision)> content;
};

std::string q(const std::string& text) { return shell_quoted(text); }

Repository git_repository(const std::string& dir)
{
    const std::string repo = dir + "/git", work = repo;
    run("git init -q " + q(repo));
    write_first(work);
    const std::string commit = " -c user.name=t -c user.email=t@t commit -q -m m";
    run("git -C " + q(repo) + " add -A && git -C " + q(repo) + commit);
    const std::string first = run_command("git -C " + q(repo) + " rev-parse HEAD");
    write_second(work);
    run("git -C " + q(repo) + " add -A && git -C " + q(repo) + commit);
    Repository r{"git", "git+file://" + repo + ";type=db", first.substr(0, first.size() - 1), {}, {}};
    r.names = [repo](const std::string& folder, const std::string& revision)
    {
        // NUL-ended records, so that no name comes quoted.
        const std::string listing = run_command("git -C " + q(repo) + " ls-tree -z " +
                                                q((revision.empty() ? "HEAD" : revision) + ":" + folder));
        std::vector<std::string> out;
        for (std::size_t at = 0, end; (end = listing.find('\0', at)) != std::string::npos; at = end + 1)
        {
            const std::string record = listing.substr(at, end - at);
            out.push_back(record.substr(record.find('\t') + 1) + (record.find(" tree ") != std::string::npos ? "/" : ""));
        }
        return sorted_lines(out);
    };
    r.content = [repo](const std::string& file, const std::string& revision)
    {
        return run_command("git -C " + q(repo) + " cat-file blob " + q((revision.empty() ? "HEAD" : revision) + ":" + file));
    };
    return r;
}

Repository svn_repository(const std::string& dir, const std::string& root)
{
    const std::string work = dir + "/svn-work";
    run("svnadmin create " + q(root) + " && svn mkdir -q -m m " + q("file://" + root + "/trunk") +
        " && svn checkout -q " + q("file://" + root + "/trunk") + " " + q(work));
    write_first(work);
    run("cd " + q(work) + " && svn add -q --force . && svn commit -q -m m");
    write_second(work);
    run("cd " + q(work) + " && svn add -q --force . && svn commit -q -m m");
    // Revision 1 made the trunk, so the files' first revision is 2.
    Repository r{"svn", "svn+file://" + root + ";type=db/trunk", "2", {}, {}};
    const std::string url = "file://" + root + "/trunk/";
    r.names = [url](const std::string& folder, const std::string& revision)
    {
        return sorted_lines(split_lines(run_command("svn list " + q(url + folder + "@" + (revision.empty() ? "HEAD" : revision)))));
    };
    r.content = [url](const std::string& file, const std::string& revision)
    {
        return run_command("svn cat " + q(url + file + "@" + (revision.empty() ? "HEAD" : revision)));
    };
    return r;
}

Repository hg_repository(const std::string& dir)
{
    const std::string repo = dir + "/hg";
    run("hg init " + q(repo));
    write_first(repo);
    run("hg -R " + q(repo) + " addremove -q && hg -R " + q(repo) + " commit -q -u t -m m");
    write_second(repo);
    run("hg -R " + q(repo) + " addremove -q && hg -R " + q(repo) + " commit -q -u t -m m");
    Repository r{"hg", "hg+file://" + repo + ";type=db", "0", {}, {}};
    r.names = [repo](const std::string& folder, const std::string& revision)
    {
        // The folder's children among the files of the revision, from the root.
        const std::string prefix = folder.empty() ? "" : folder + "/";
        std::vector<std::string> out;
        for (const std::string& path :
             split_lines(run_command("cd " + q(repo) + " && HGPLAIN=1 hg files -r " + q(revision.empty() ? "tip" : revision))))
        {
            if (path.compare(0, prefix.size(), prefix) != 0)
                continue;
            const std::string rest = path.substr(prefix.size());
            const std::size_t slash = rest.find('/');
            const std::string entry = slash == std::string::npos ? rest : rest.substr(0, slash + 1);
            if (std::find(out.begin(), out.end(), entry) == out.end())
                out.push_back(entry);
        }
        return sorted_lines(out);
    };
    r.content = [repo](const std::string& file, const std::string& revision)
    {
        return run_command("cd " + q(repo) + " && HGPLAIN=1 hg cat -r " + q(revision.empty() ? "tip" : revision) + " " + q("path:" + file));
    };
    return r;
}

Repository cvs_repository(const std::string& dir)
{
    const std::string root = dir + "/cvsroot", import = dir + "/cvs-import", work = dir + "/cvs-work";
    write_first(import);
    run("cvs -Q -d " + q(root) + " init && cd " + q(import) + " && cvs -Q -d " + q(root) +
        " import -m m mod vendor start && cvs -Q -d " + q(root) + " rtag v1 mod && cd " + q(dir) +
        " && cvs -Q -d " + q(root) + " checkout -d cvs-work mod");
    write_second(work);
    run("cd " + q(work) + " && cvs -Q add 'a b.txt' && cvs -Q commit -m m");
    Repository r{"cvs", "cvs+file://" + root + ";type=db/mod", "v1", {}, {}};
    r.names = [root](const std::string& folder, const std::string& revision)
    {
        // Plain names, and the kinds from the long listing of the same order.
        const std::string args = " -r " + q(revision.empty() ? "HEAD" : revision) + " " + q("mod" + (folder.empty() ? "" : "/" + folder));
        const std::vector<std::string> names = split_lines(run_command("cvs -Q -d " + q(root) + " rls" + args));
        const std::vector<std::string> kinds = split_lines(run_command("cvs -Q -d " + q(root) + " rls -l" + args));
        std::vector<std::string> out;
        for (std::size_t i = 0; i < names.size() && i < kinds.size(); ++i)
            out.push_back(names[i] + (kinds[i][0] == 'd' ? "/" : ""));
        return sorted_lines(out);
    };
    r.content = [root](const std::string& file, const std::string& revision)
    {
        return run_command("cvs -Q -d " + q(root) + " checkout -p -r " + q(revision.empty() ? "HEAD" : revision) + " " + q("mod/" + file));
    };
    return r;
}

// The registered plug-in on the shipped descriptions, its jobs served by the working thread,
// the tools found on PATH by their own detection scripts.
// Every message logged from any thread while it lives, debug messages included.
class CapturedLog : public wxLog
{
public:
    CapturedLog() : m_outer(wxLog::SetActiveTarget(this)), m_level(wxLog::GetLogLevel()) { wxLog::SetLogLevel(wxLOG_Max); }
    ~CapturedLog() override
    {
        wxLog::SetActiveTarget(m_outer);
        wxLog::SetLogLevel(m_level);
    }
    std::string text()
    {
        wxLog::FlushActive(); // messages of the working thread wait for the main thread
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += message.utf8_string() + "\n";
    }

private:
    wxLog* m_outer;
    wxLogLevel m_level;
    std::mutex m_mutex;
    std::string m_text;
};

class ShippedTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("LC_ALL", "C.UTF-8", 1);
        home = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", dir.file("home").c_str(), 1);
        std::filesystem::create_directories(dir.file("home"));
        sites = std::make_unique<SccSites>();
        install_shipped(*sites);
        app = std::make_unique<ScriptingApp>();
        app->resources = sites->app.resources;
        Plugin::set_keep_jobs_pending(false);
    }
    void TearDown() override
    {
        app.reset();
        sites.reset();
        setenv("HOME", home.c_str(), 1);
    }
    // Auto-detection into a fresh configuration, applied to the plug-in.
    Options::Ptr detect()
    {
        configuration = std::make_unique<ZPConfig>();
        StoppingUserInterface ui;
        EXPECT_TRUE(Plugin::get_instance()->run_auto_detection(*configuration, &ui));
        Options::Ptr options = Options::get(*configuration);
        if (options)
            Plugin::get_instance()->apply_options(*options);
        return options;
    }
    static ZubSmartPtr<ZPFSCliSccUrl> url(const std::string& text)
    {
        ZPUrlPtr made = IZPDCFileSystemPlugin::make_url(u8(text));
        ZubSmartPtr<ZPFSCliSccUrl> scc(dynamic_cast<ZPFSCliSccUrl*>(made.pointer()));
        EXPECT_TRUE(scc) << text;
        return scc;
    }
    // The names listed at `text`, "/" after folders, sorted; or the code and message.
    std::string listed(const std::string& text)
    {
        ZubSmartPtr<ZPFSCliSccUrl> folder = url(text);
        if (!folder)
            return "no url";
        ZubSmartPtr<ZubRunnable> runnable;
        ZubSmartPtr<IZPDCFileSystemItem> item;
        ZubSmartPtr<IZPDCFolderContents> contents;
        try
        {
            item = IZPDCVFSUrl::bind(*folder);
            if (!item || !item->get_folder_interface())
                return "not a folder";
            contents = item->get_folder_interface()->get_contents(ZubDate(), &cli, runnable, false);
        }
        catch (const ZubError& error)
        {
            return std::to_string(error.code()) + " " + SccSites::message();
        }
        int code = 0;
        if (runnable)
            code = IZPDCFileSystem::wait_for_runnable(runnable, &cli, -1);
        if (code >= 1000 || !contents)
            return std::to_string(code) + " " + SccSites::message();
        std::vector<std::string> out;
        for (long i = 0; i < contents->count(); ++i)
        {
            const Record record = contents->item(i);
            out.push_back(str(record.path) + (record.is_folder ? "/" : ""));
        }
        return sorted_lines(out);
    }
    // The fetched content of `text`, or the code and message after "!".
    std::string fetched(const std::string& text)
    {
        ZubSmartPtr<ZPFSCliSccUrl> file = url(text);
        if (!file)
            return "! no url";
        const std::string local = dir.file("fetched");
        std::filesystem::remove(local);
        ZubSmartPtr<ZubRunnable> runnable;
        int code = file->site()->get(*file, CZUBFileName(u8(local)), &cli, runnable);
        if (code < 1000 && runnable)
            code = IZPDCFileSystem::wait_for_runnable(runnable, &cli, -1);
        if (code >= 1000)
            return "! " + std::to_string(code) + " " + SccSites::message();
        return read_file(local);
    }
    // "file", "folder" or the code of the folder test.
    std::string kind(const std::string& text)
    {
        ZubSmartPtr<ZPFSCliSccUrl> item_url = url(text);
        if (!item_url)
            return "no url";
        try
        {
            ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*item_url);
            if (!item)
                return "1064";
            bool folder = false;
            const int code = item->is_object_folder_safe(folder, &cli, true);
            return code >= 1000 ? std::to_string(code) : folder ? "folder" : "file";
        }
        catch (const ZubError& error)
        {
            ZubError::clear_thread_description();
            return std::to_string(error.code());
        }
    }

    TempDir dir;
    std::string home;
    std::unique_ptr<SccSites> sites;
    std::unique_ptr<ScriptingApp> app;
    std::unique_ptr<ZPConfig> configuration;
    NQCmdLineUserInterface cli;
};
} // namespace

// One case, as the scripting environment's "VFS" is registered once a process: loading and
// detection, the two revisions of each repository, then a PATH without the programs.
TEST_F(ShippedTools, LoadDetectListFetchAndTestAsTheToolsDo)
{
    for (const char* tool : tools)
    {
        int status = -1;
        const std::string complaints = run_command("xmllint --noout " + q(shipped + "/" + tool + ".xml") + " 2>&1", &status);
        EXPECT_EQ(0, status) << tool << complaints;
    }
    Options::Ptr options = detect();
    ASSERT_TRUE(options);
    EXPECT_TRUE(app->logged.empty());
    EXPECT_TRUE(sites->app.logged.empty());
    for (const char* tool : tools)
    {
        ZubSmartPtr<Options::STool> settings = options->get_tool(u8(tool));
        ASSERT_TRUE(settings) << tool;
        EXPECT_TRUE(settings->active) << tool;
        EXPECT_EQ(run_command(std::string("command -v ") + tool), str(settings->app_path) + "\n") << tool;
    }
    // No scheme begins like one the other plug-ins take.
    const ZPCliSccFamilies& families = fnGetCliSccFamilies();
    ASSERT_EQ(1, families.Count());
    const IZPFSCliScc::SDescription& description = (*families.Begin())->get_description();
    std::vector<std::string> schemes;
    for (auto it = description.schemes.Begin(); it != description.schemes.End(); ++it)
        schemes.push_back(str(it->scheme));
    EXPECT_EQ("cvs+file\ngit+file\nhg+file\nsvn\nsvn+file\nsvn+http\nsvn+https\nsvn+ssh\n", sorted_lines(schemes));


    const std::vector<Repository> repositories = {git_repository(dir.path),
                                                  svn_repository(dir.path, dir.file("svnroot")),
                                                  hg_repository(dir.path), cvs_repository(dir.path)};
    for (const Repository& r : repositories)
        for (const std::string& revision : {std::string(), r.first})
        {
            const std::string selector = revision.empty() ? "" : ";revision=" + revision;
            for (const char* folder_name : {"", "sub/deep"})
            {
                const std::string folder = folder_name;
                const std::string text = r.base + "/" + folder + selector;
                const std::string own = r.names(folder, revision);
                EXPECT_NE("", own) << r.tool;
                EXPECT_EQ(own, listed(text)) << r.tool << " " << text;
            }
            for (const std::string& file : std::vector<std::string>{"a b.txt", "é.txt", "q\"x.txt", "-n.txt", "two  blanks.txt", "sub/deep/f.txt"})
            {
                if (file == "a b.txt" && !revision.empty())
                    continue;
                EXPECT_EQ(r.content(file, revision), fetched(r.base + "/" + file + selector)) << r.tool << " " << file;
            }
            EXPECT_EQ("file", kind(r.base + "/sub/deep/f.txt" + selector)) << r.tool;
            EXPECT_EQ("folder", kind(r.base + "/sub/deep" + selector)) << r.tool;
            const std::string missing = kind(r.base + "/sub/missing.txt" + selector);
            EXPECT_EQ("1064", missing) << r.tool << " " << SccSites::message();
            EXPECT_EQ("1064", kind(r.base + "/missing" + selector)) << r.tool;
        }

    // Values are never options: revisions that look like options fail with the tool's own
    // message, and no file that an option names appears; "-n.txt" was fetched above.
    const std::string planted = dir.file("planted");
    std::string escaped_planted; // "/" escaped, so that the value stays in its selector
    for (const char c : planted)
        escaped_planted += c == '/' ? std::string("%2F") : std::string(1, c);
    for (const Repository& r : repositories)
        for (const std::string& revision : {std::string("--help"), std::string("-r1"), "--output=" + escaped_planted})
        {
            const std::string got = fetched(r.base + "/sub/deep/f.txt;revision=" + revision);
            EXPECT_EQ(0u, got.rfind("! 1001 ", 0)) << r.tool << " " << revision << " " << got;
            // The tool's own message, after the launch line.
            const std::string own = got.substr(std::min(got.size(), got.find("details.") + 8));
            const std::vector<std::string> markers = r.tool == "hg" ? std::vector<std::string>{"abort: ", "hg: "}
                                                     : r.tool == "cvs" ? std::vector<std::string>{"cvs "}
                                                     : r.tool == "svn" ? std::vector<std::string>{"svn: E"}
                                                                       : std::vector<std::string>{"fatal: "};
            EXPECT_TRUE(std::any_of(markers.begin(), markers.end(),
                                    [&](const std::string& marker) { return own.find(marker) != std::string::npos; }))
                << r.tool << " " << revision << " " << got;
            EXPECT_FALSE(std::filesystem::exists(planted)) << r.tool << " " << revision;
            // A bad revision is no missing name: the folder test never answers 1064 for it.
            const std::string tested = kind(r.base + "/sub/missing.txt;revision=" + revision);
            EXPECT_NE("1064", tested) << r.tool << " " << revision;
            if (r.tool == "git" || r.tool == "svn")
            {
                EXPECT_EQ("1001", tested) << r.tool << " " << revision;
            }
        }

    // Through svnserve with a password: the listing works, a wrong password fails with
    // Subversion's own message, the commands logged show "******", and neither the log nor a
    // description ever holds a password.
    {
        const std::string root = dir.file("svnroot");
        write_file(root + "/conf/svnserve.conf", "[general]\nanon-access = none\nauth-access = read\npassword-db = passwd\n");
        write_file(root + "/conf/passwd", "[users]\nbob = s3cret\n");
        const int port = vindle_test::free_local_port();
        vindle_test::ServerProcess server;
        ASSERT_TRUE(server.start({"/usr/bin/svnserve", "-d", "--foreground", "--listen-host", "127.0.0.1", "--listen-port",
                                  std::to_string(port), "-r", dir.path},
                                 port, dir.file("svnserve.log")));
        CapturedLog log;
        const std::string served = "svn://bob:s3cret@127.0.0.1:" + std::to_string(port) + "/svnroot/trunk";
        EXPECT_EQ(repositories[1].names("sub/deep", ""), listed(served + "/sub/deep")) << log.text();
        const std::string wrong = "svn://bob:n0tIt@127.0.0.1:" + std::to_string(port) + "/svnroot/trunk";
        const std::string refused = listed(wrong + "/sub");
        EXPECT_EQ(0u, refused.rfind("1001 ", 0)) << refused;
        EXPECT_NE(std::string::npos, refused.find("svn: E")) << refused;
        EXPECT_NE(std::string::npos, refused.find("--password=******")) << refused;
        const std::string tested = kind(wrong + "/sub/missing.txt");
        EXPECT_EQ("1001", tested);
        const std::string logged = log.text();
        EXPECT_NE(std::string::npos, logged.find("--password=******")) << logged;
        for (const std::string& secret : {std::string("s3cret"), std::string("n0tIt")})
        {
            EXPECT_EQ(std::string::npos, logged.find(secret)) << logged;
            EXPECT_EQ(std::string::npos, refused.find(secret)) << refused;
        }
        server.stop();
    }

    // The descriptions' stable-output settings reach the tool: a test tool in each program's
    // place prints its arguments and its environment, which come back as the fetched content.
    {
        const std::string shown = dir.file("show-env");
        write_file(shown, "#!/bin/sh\nprintf '%s\\n' \"$@\"\nexec /usr/bin/env\n");
        std::filesystem::permissions(shown, std::filesystem::perms::owner_all);
        for (const char* tool : tools)
            options->get_tool(u8(tool))->app_path = u8(shown);
        Plugin::get_instance()->apply_options(*options);
        const std::map<std::string, std::vector<std::string>> expected = {
            {"git", {"LC_ALL=C", "GIT_PAGER=cat"}},
            {"svn", {"LC_ALL=C.UTF-8", "--non-interactive", "--no-auth-cache"}},
            {"hg", {"LC_ALL=C", "HGPLAIN=1"}},
            {"cvs", {"LC_ALL=C"}}};
        for (const Repository& r : repositories)
        {
            const std::string got = fetched(r.base + "/shown.txt");
            std::set<std::string> lines;
            std::istringstream in(got);
            for (std::string line; std::getline(in, line);)
                lines.insert(line);
            for (const std::string& setting : expected.at(r.tool))
                EXPECT_TRUE(lines.count(setting)) << r.tool << " " << setting << "\n" << got;
        }
    }

    // A PATH without the programs: the tools stay inactive and their URLs run nothing.
    TempDir empty;
    {
        PathSetting path(empty.path + ":relative/bin");
        options = detect();
        ASSERT_TRUE(options);
        for (const char* tool : tools)
            EXPECT_FALSE(options->get_tool(u8(tool))->active) << tool;
        const std::string listing = listed("git+file://" + dir.path + ";type=db/");
        EXPECT_EQ(0u, listing.rfind("1001 ", 0)) << listing;
        EXPECT_NE(std::string::npos, listing.find("tool inactive or no path defined")) << listing;
    }
}
