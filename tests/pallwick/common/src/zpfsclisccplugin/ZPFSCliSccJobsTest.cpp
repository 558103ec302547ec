// Source-control jobs on the working thread: listings, fetches and folder tests of real git
// repositories (git itself the oracle, cmp for fetched files), the command lines of a job
// run one after another by the process-list child that records its start and end, failures,
// scheduling by site, cancellation with the processes' end seen in /proc, new options,
// inactive tools, the end of threading, unused sites and steps that throw.
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "pallwick/common/src/vfs/ZPVFSLocalStream.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccRepositories.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccSiteFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>

using namespace vindle_test;
using Plugin = ZPFSCliSccFileSystemPlugin;
using Job = Plugin::Job;
using Record = IZPDCFileSystemItem::SFileMetaData;

namespace
{
// Runs listings, fetches and folder tests through the plug-in's working thread and compares them
// with what git, svn, hg and cmp say, or with marker files written by a child program. A test
// describes its tools in an XML document, and load installs it and assigns the programs; this has
// to come before the first URL is made. Handing a job over yields a runnable, and the test waits
// for that before it looks at contents or files. The plug-in, its step hook and its pending-jobs
// switch are shared by the tests, so load and TearDown set them back.
const std::string utf8_stdout = "<stdout_encoding system_encoding=\"0\" encoding=\"UTF-8\"/>";

// git's listing of a tree: "<mode> <type> <object>\t<name>", trees as folders.
std::string git_operations(bool with_is_dir)
{
    // For the line "040000 tree 1f2e<tab>sub" the second group gives the name "sub" and the
    // specific pattern marks it as a folder; a "100644 blob" line stays a file. Quoting is off so
    // that names outside ASCII arrive unescaped, and the path loses its leading separator because
    // git expects HEAD:sub and not HEAD:/sub.
    std::string out = operation("list-dir",
                                {{{"construction", "-C $(database) -c core.quotepath=off ls-tree HEAD:$(:noleadsep:path:)"},
                                  {"accepted_lines", "^\\d+ (\\w+) \\w+\\t(.*)$"},
                                  {"field_order_name", "2"},
                                  {"specific_lines", "^\\d+ tree "},
                                  {"decode_names", "0"}}},
                                false, "0", utf8_stdout) +
                      operation("get", {{{"construction", "-C $(database) show HEAD:$(:noleadsep:path:)"}}});
    // git prints the object's type, so "tree" means folder. Tools built without this operation
    // take the other route, through the parent's listing.
    if (with_is_dir)
        out += operation("is-dir", {{{"construction", "-C $(database) cat-file -t HEAD:$(:noleadsep:path:)"},
                                     {"is_dir_matches", "^tree"}}});
    return out;
}

// One tool `id` for the scheme "<id>+file": a database keeping its leading "/", no
// protected step, whole-file streams (0x400).
std::string tool_part(const std::string& id, const std::string& operations,
                      const std::string& max_connections = "2", const std::string& capabilities = "1027")
{
    // The id serves as tool id and, with "+file" behind it, as scheme, so tools with different ids
    // never compete for a URL.
    ToolBehaviour tool;
    tool.tool_id = id;
    tool.operations = operations;
    tool.paths = path_construction(id + "+file", {}, {{"fs_capabilities", capabilities}},
                                   {{"tool_id", id}, {"revision", ""}, {"max_connections", max_connections}}, "",
                                   {{"protected_path_steps", "0"}, {"db_without_lead_path_sep", "no"}});
    return tool.xml();
}

// The child's command lines: each runs the process-list child with these arguments, a
// marker per listed path.
std::string task_commands(const std::vector<std::string>& arguments)
{
    // The order of the arguments becomes the order of the commands, which the tests of sequence
    // and of early failure rely on.
    std::vector<Attributes> commands;
    for (const std::string& args : arguments)
        commands.push_back({{"construction", args}, {"accepted_lines", ""}});
    return operation("list-dir", commands);
}

// The values stay strings because they are pasted into the XML as they are. Trailing fields can be
// left out, and a tool then has two connections.
struct ToolSpec
{
    std::string id;
    std::string operations;
    std::string max_connections = "2";
    std::string capabilities = "1027";
};

std::string jobs_document(const std::vector<ToolSpec>& tools)
{
    // Three sections are built side by side and must agree on the id: the scheme, the tool item
    // and the tool's behaviour. The id goes into the markup unescaped, so it has to be plain
    // letters.
    std::string schemes, items, behaviours;
    for (const ToolSpec& tool : tools)
    {
        schemes += scheme_item(tool.id + "+file", tool.id, tool.id);
        items += "<item tool_id=\"" + tool.id + "\" label=\"" + tool.id + "\" priority=\"5\" auto_detection_script=\"\"/>";
        behaviours += tool_part(tool.id, tool.operations, tool.max_connections, tool.capabilities);
    }
    return document(schemes, items, behaviours);
}

// The start and end (µs) of the runs of the child that wrote `marker`.
struct ChildRun
{
    // -1 stands for a time that was not recorded; a run that has begun but not finished keeps it
    // as its end.
    long long start = -1;
    long long end = -1;
};
std::vector<ChildRun> runs_of(const std::string& marker)
{
    // "start 100 end 250" gives one run from 100 to 250. An end is credited to the latest start,
    // so runs that may overlap need markers of their own. A marker file that does not exist gives
    // an empty list, which is how the tests show that a command never ran.
    std::vector<ChildRun> out;
    std::ifstream in(marker);
    std::string word;
    long long at = 0;
    while (in >> word)
    {
        if (word == "start" && in >> at)
            out.push_back({at, -1});
        else if (word == "end" && in >> at && !out.empty())
            out.back().end = at;
        else
            in.ignore(1 << 20, '\n');
    }
    return out;
}

bool process_gone(int pid)
{
    // A missing stat entry means the process has been reaped. A zombie counts as gone too, since
    // it has ended and only waits for its parent.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string line;
    std::getline(stat, line);
    // The command name stands in parentheses and may contain some itself, so the state letter is
    // looked for two places behind the last one: in "42 (a) b) Z 1" that is Z.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

template <class Condition>
bool eventually(Condition condition, int milliseconds = 10000)
{
    // Uses the steady clock, so a change of the system time cannot shorten or stretch the wait.
    // The condition is tested before the deadline, hence at least once even with a limit of 0.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Sites on the registered plug-in, with its jobs served by the working thread.
class CliSccJobs : public ::testing::Test
{
protected:
    void load(const std::string& description,
              const std::vector<std::pair<std::string, std::string>>& programs)
    {
        sites = std::make_unique<SccSites>(description);
        // Lets the working thread take the jobs. With the switch left on by an earlier test, jobs
        // would stay queued and waiting for them would not end.
        Plugin::set_keep_jobs_pending(false);
        // Constructed only after the description is in place, because new options take one record
        // for each described tool. Ids that are not described are skipped, and tools without an
        // entry in programs keep an empty path.
        ZPFSCliSccGlobalOptions options;
        for (const auto& [id, program] : programs)
            if (ZubSmartPtr<ZPFSCliSccGlobalOptions::STool> tool = options.get_tool(u8(id)))
                tool->app_path = u8(program);
        plugin().apply_options(options);
    }
    void TearDown() override
    {
        // The hook is static and would otherwise run in the next test's jobs, so it goes before
        // the sites do.
        Plugin::set_step_hook({});
        sites.reset();
    }
    static Plugin& plugin() { return *Plugin::get_instance(); }
    static ZubSmartPtr<ZPFSCliSccUrl> url(const std::string& text)
    {
        ZPUrlPtr made = IZPDCFileSystemPlugin::make_url(u8(text));
        // A URL of another class records a failure but does not stop the test; the caller then
        // gets a null pointer.
        ZubSmartPtr<ZPFSCliSccUrl> scc(dynamic_cast<ZPFSCliSccUrl*>(made.pointer()));
        EXPECT_TRUE(scc) << text;
        return scc;
    }
    int wait(const ZubSmartPtr<ZubRunnable>& runnable)
    {
        return IZPDCFileSystem::wait_for_runnable(runnable, &cli, -1);
    }
    // A listing job of `folder`, given as the runnable; 0 or the hand-over code.
    int list(const ZubSmartPtr<ZPFSCliSccUrl>& folder, ZubSmartPtr<ZubRunnable>& runnable,
             const ZubSmartPtr<IZPDCFolderContents>& contents = {})
    {
        return folder->site()->list_folder(ZPUrlPtr(folder.pointer()), ZubDate::now(), &cli, contents, runnable);
    }
    // "0" or the code and its text, after the whole listing.
    std::string listed(const ZubSmartPtr<ZPFSCliSccUrl>& folder)
    {
        ZubSmartPtr<ZubRunnable> runnable;
        int code = list(folder, runnable);
        // Codes from 1000 up are failures, and after a failed hand-over there is nothing to wait
        // for. A success without a runnable means the answer was ready at once.
        if (code < 1000 && runnable)
            code = wait(runnable);
        return code >= 1000 ? std::to_string(code) + " " + SccSites::message() : "0";
    }
    // The names of a listing, a "/" after folders, sorted.
    static std::string names(const IZPDCFolderContents& contents)
    {
        std::vector<std::string> out;
        for (long i = 0; i < contents.count(); ++i)
        {
            const Record record = contents.item(i);
            // The slash keeps a folder apart from a file of the same name, and the sorting below
            // removes the tool's own order, so two listings can be compared as one string.
            out.push_back(str(record.path) + (record.is_folder ? "/" : ""));
        }
        std::sort(out.begin(), out.end());
        std::string joined;
        for (const std::string& name : out)
            joined += name + "\n";
        return joined;
    }
    // The folder test, asked again of the tool: "d", "f" or the code.
    std::string folder_test(const ZubSmartPtr<ZPFSCliSccUrl>& item_url)
    {
        ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*item_url);
        if (!item)
            return "unbound";
        // Filled in only when the call succeeds, so the code is examined before the flag.
        bool folder = false;
        const int code = item->is_object_folder_safe(folder, &cli, true);
        return code >= 1000 ? std::to_string(code) : folder ? "d" : "f";
    }

    // Held by pointer so that load can create it with the test's own description and TearDown can
    // destroy it while cli and dir still exist.
    std::unique_ptr<SccSites> sites;
    NQCmdLineUserInterface cli;
    TempDir dir;
};

// git's own view of a tree: the names, a "/" after trees, sorted.
std::string git_names(const std::string& repository, const std::string& tree)
{
    std::istringstream lines(run_command("git -C " + shell_quoted(repository) +
                                         " -c core.quotepath=off ls-tree " + shell_quoted(tree)));
    std::vector<std::string> out;
    std::string line;
    while (std::getline(lines, line))
    {
        // The name is everything behind the tab, so spaces in it survive. A line without a tab
        // would be kept whole, since npos + 1 is 0.
        const std::size_t tab = line.find('\t');
        out.push_back(line.substr(tab + 1) + (line.find(" tree ") != std::string::npos ? "/" : ""));
    }
    std::sort(out.begin(), out.end());
    std::string joined;
    for (const std::string& name : out)
        joined += name + "\n";
    return joined;
}
} // namespace

TEST_F(CliSccJobs, ListsFetchesAndTestsARealGitRepository)
{
    // Both tools run the same git and differ only in the "is-dir" operation, so the two ways of
    // testing for a folder can be held against one repository.
    load(jobs_document({{"git", git_operations(true)}, {"gitnd", git_operations(false)}}),
         {{"git", "/usr/bin/git"}, {"gitnd", "/usr/bin/git"}});
    const std::string work = dir.file("work");
    std::filesystem::create_directories(work + "/sub/deeper");
    write_file(work + "/a b.txt", "a\n");
    write_file(work + "/sub/c.txt", "c\n");
    write_file(work + "/sub/deeper/d.txt", "d\n");
    std::string binary;
    // 7 and 256 have no common factor, so the bytes run through all 256 values, zeros and line
    // ends included, and any text conversion would show. 70000 bytes are also more than a Linux
    // pipe holds by default, so the output must be drained while git is still running.
    for (int i = 0; i < 70000; ++i)
        binary += char(i * 7 % 256);
    write_file(work + "/sub/bytes.bin", binary);
    const std::string repository = dir.file("repo");
    make_git_repository(work, repository);
    // ";type=db" marks where the repository ends; what follows it is the path inside.
    const std::string base = "git+file://" + repository + ";type=db";

    // Listings as git lists them; a second one of the same age from the site's cache.
    ZubSmartPtr<ZPFSCliSccUrl> root = url(base);
    ZubSmartPtr<ZubRunnable> runnable;
    ZubSmartPtr<IZPDCFolderContents> contents =
        IZPDCVFSUrl::bind(*root)->get_folder_interface()->get_contents(ZubDate(), &cli, runnable, false);
    ASSERT_TRUE(runnable);
    ASSERT_EQ(0, wait(runnable)) << SccSites::message();
    EXPECT_EQ(git_names(repository, "HEAD"), names(*contents));
    ZubSmartPtr<ZPFSCliSccUrl> sub = SccSites::child(*root, "sub");
    contents = IZPDCVFSUrl::bind(*sub)->get_folder_interface()->get_contents(ZubDate(), &cli, runnable, false);
    ASSERT_TRUE(runnable);
    ASSERT_EQ(0, wait(runnable)) << SccSites::message();
    EXPECT_EQ(git_names(repository, "HEAD:sub"), names(*contents));
    contents = IZPDCVFSUrl::bind(*sub)->get_folder_interface()->get_contents(ZubDate(), &cli, runnable, false);
    // No runnable comes back because the contents are complete already. A caller must therefore
    // not take an empty runnable for a failure.
    EXPECT_FALSE(runnable);
    EXPECT_EQ(git_names(repository, "HEAD:sub"), names(*contents));
    EXPECT_EQ(1, IZPDCVFSUrl::bind(*SccSites::child(*sub, "deeper"))->is_object_folder());

    // Fetched files are byte for byte what git shows.
    for (const char* path : {"a b.txt", "sub/bytes.bin", "sub/deeper/d.txt"})
    {
        // The local name is the same in each round, so later fetches also have to replace a file
        // that exists.
        const std::string local = dir.file("fetched");
        const std::string oracle = dir.file("oracle");
        ASSERT_EQ(0, root->site()->get(*SccSites::child(*root, path), CZUBFileName(u8(local)), &cli, runnable));
        ASSERT_EQ(0, wait(runnable)) << SccSites::message();
        run("git -C " + shell_quoted(repository) + " show " + shell_quoted(std::string("HEAD:") + path) +
            " > " + shell_quoted(oracle));
        int status = -1;
        run_command("cmp " + shell_quoted(local) + " " + shell_quoted(oracle), &status);
        EXPECT_EQ(0, status) << path;
    }

    // The folder test through "is-dir", and through a listing of the parent for a tool
    // without it; git cat-file is the oracle.
    for (const char* scheme : {"git+file://", "gitnd+file://"})
        for (const char* path : {"sub", "a b.txt", "sub/deeper", "sub/c.txt"})
        {
            // A new URL object for each case; the expected answer compares with "tree\n" because
            // the command's output keeps its line end.
            ZubSmartPtr<ZPFSCliSccUrl> fresh = url(scheme + repository + ";type=db/" + path);
            const std::string type =
                run_command("git -C " + shell_quoted(repository) + " cat-file -t " +
                            shell_quoted(std::string("HEAD:") + path));
            EXPECT_EQ(type == "tree\n" ? "d" : "f", folder_test(fresh)) << scheme << path;
        }
    // An empty parent listing, or a failed one, reports an existing file.
    const std::string empty = dir.file("empty");
    // The empty commit gives the repository a HEAD with an empty tree. Without a commit ls-tree
    // would fail, which is the other case. The identity is passed on the command line so that no
    // git configuration is needed.
    run("git init -q " + shell_quoted(empty) + " && git -C " + shell_quoted(empty) +
        " -c user.name=t -c user.email=t@t commit -q --allow-empty -m m");
    EXPECT_EQ("f", folder_test(url("gitnd+file://" + empty + ";type=db/x")));
    EXPECT_EQ("f", folder_test(url("gitnd+file://" + repository + ";type=db/a b.txt/x")));
    // The same kind of path that passed as a file just above is an error here: with "is-dir" the
    // tool's failure is reported, while the route through the parent's listing swallows it.
    EXPECT_EQ("1001", folder_test(url("git+file://" + repository + ";type=db/a b.txt/x")));

    // The local stream reads the same bytes.
    ZPVFSLocalStream stream;
    ZubSmartPtr<ZPFSCliSccUrl> file = SccSites::child(*root, "sub/bytes.bin");
    ASSERT_EQ(0, stream.open(*file, IZPDCVFSUrl::bind(*file), kRead | kOpenExisting, &cli, true))
        << SccSites::message();
    // Ten bytes longer than the file, so a stream that delivers too much shows up in the count and
    // is not hidden by a full buffer.
    std::string read(binary.size() + 10, '\0');
    std::uint64_t got = 0;
    ASSERT_EQ(0, stream.Read(read.data(), read.size(), &got).code()) << SccSites::message();
    read.resize(got);
    EXPECT_EQ(binary, read);
    EXPECT_EQ(0, stream.Close().code());
}

// Subversion lists, tests and fetches through its file URLs; Mercurial fetches from its
// working copy's repository. The tools themselves are the oracles.
TEST_F(CliSccJobs, SubversionAndMercurialRepositories)
{
    ToolBehaviour svn;
    svn.tool_id = "svnf";
    // svn ends folder names with a slash. The lazy first group splits "sub dir/" into "sub dir"
    // and "/", so the name is stored without it, and the specific pattern still sees the slash on
    // the whole line.
    svn.operations = operation("list-dir", {{{"construction", "list $(commandurl)"},
                                             {"accepted_lines", "^(.*?)(/?)$"},
                                             {"field_order_name", "1"},
                                             {"specific_lines", "/$"},
                                             {"decode_names", "0"}}},
                               false, "0", utf8_stdout) +
                     operation("get", {{{"construction", "cat $(commandurl)"}}});
    svn.paths = path_item("svnf+file", "file", {{"protected_path_steps", "0"}},
                          {{"tool_id", "svnf"}, {"revision", ""}}, {{"fs_capabilities", "1027"}});
    ToolBehaviour hg;
    hg.tool_id = "hgf";
    // The file is named by its full path, the database followed by the path inside: "/x/hg" and
    // "/sub dir/f.txt" give "/x/hg/sub dir/f.txt". This tool has no listing, so it is used for
    // fetching only.
    hg.operations = operation("get", {{{"construction", "-R $(database) cat -r tip $(database)$(path)"}}});
    hg.paths = path_construction("hgf+file", {}, {{"fs_capabilities", "1027"}},
                                 {{"tool_id", "hgf"}, {"revision", ""}}, "",
                                 {{"protected_path_steps", "0"}, {"db_without_lead_path_sep", "no"}});
    load(document(scheme_item("svnf+file", "Subversion", "svnf") + scheme_item("hgf+file", "Mercurial", "hgf"),
                  "<item tool_id=\"svnf\" label=\"svn\" priority=\"5\" auto_detection_script=\"\"/>"
                  "<item tool_id=\"hgf\" label=\"hg\" priority=\"5\" auto_detection_script=\"\"/>",
                  svn.xml() + hg.xml()),
         {{"svnf", "/usr/bin/svn"}, {"hgf", "/usr/bin/hg"}});
    const std::string work = dir.file("work");
    std::filesystem::create_directories(work + "/sub dir");
    write_file(work + "/a b.txt", "a\n");
    write_file(work + "/sub dir/f.txt", "f\n");
    const std::string svn_repository = dir.file("svn");
    make_svn_repository(work, svn_repository);
    const std::string hg_repository = dir.file("hg");
    make_hg_repository(work, hg_repository);

    ZubSmartPtr<ZPFSCliSccUrl> root = url("svnf+file://" + svn_repository);
    ZubSmartPtr<ZubRunnable> runnable;
    ZubSmartPtr<IZPDCFolderContents> contents =
        IZPDCVFSUrl::bind(*root)->get_folder_interface()->get_contents(ZubDate(), &cli, runnable, false);
    ASSERT_TRUE(runnable);
    ASSERT_EQ(0, wait(runnable)) << SccSites::message();
    // svn's own listing already carries the slash after folders, so its lines can be compared with
    // names() after sorting alone.
    std::istringstream listing(run_command("svn list " + shell_quoted("file://" + svn_repository)));
    std::vector<std::string> expected;
    for (std::string line; std::getline(listing, line);)
        expected.push_back(line);
    std::sort(expected.begin(), expected.end());
    std::string joined;
    for (const std::string& name : expected)
        joined += name + "\n";
    EXPECT_EQ(joined, names(*contents));
    EXPECT_EQ("d", folder_test(url("svnf+file://" + svn_repository + "/sub dir")));
    EXPECT_EQ("f", folder_test(url("svnf+file://" + svn_repository + "/a b.txt")));

    const struct
    {
        std::string url;
        std::string oracle;
    } fetches[] = {
        {"svnf+file://" + svn_repository + "/sub dir/f.txt",
         "svn cat " + shell_quoted("file://" + svn_repository + "/sub%20dir/f.txt")},
        {"hgf+file://" + hg_repository + ";type=db/sub dir/f.txt",
         "hg -R " + shell_quoted(hg_repository) + " cat -r tip " + shell_quoted(hg_repository + "/sub dir/f.txt")},
    };
    for (const auto& fetch : fetches)
    {
        const std::string local = dir.file("fetched");
        const std::string oracle = dir.file("oracle");
        ZubSmartPtr<ZPFSCliSccUrl> file = url(fetch.url);
        ASSERT_EQ(0, file->site()->get(*file, CZUBFileName(u8(local)), &cli, runnable)) << fetch.url;
        ASSERT_EQ(0, wait(runnable)) << SccSites::message();
        run(fetch.oracle + " > " + shell_quoted(oracle));
        int status = -1;
        run_command("cmp " + shell_quoted(local) + " " + shell_quoted(oracle), &status);
        EXPECT_EQ(0, status) << fetch.url;
        // Comparing the two files is not enough on its own: two empty files would be equal as
        // well.
        EXPECT_EQ("f\n", read_file(local));
    }
}

TEST_F(CliSccJobs, CommandLinesRunOneAfterAnother)
{
    const std::string child = VINDLE_TASK_CHILD;
    const std::string m = dir.file("m");
    // The pauses of 150 ms are there so that commands started side by side would overlap visibly
    // in the recorded times. The other tools stand for a failing command, a program that does not
    // exist and an operation without commands.
    load(jobs_document({{"task", task_commands({"--task-marker=" + m + "1 --task-sleep=150",
                                                "--task-marker=" + m + "2 --task-sleep=150",
                                                "--task-marker=" + m + "3"})},
                        {"fails", task_commands({"--task-marker=" + m + "f1 --task-exit=3",
                                                 "--task-marker=" + m + "f2"})},
                        {"missing", task_commands({"--task-marker=" + m + "x"})},
                        {"none", operation("list-dir", {})}}),
         {{"task", child}, {"fails", child}, {"missing", "/nonexistent/scc-tool"}, {"none", child}});
    ZubSmartPtr<ZPFSCliSccUrl> folder = url("task+file:///r;type=db/dir");
    EXPECT_EQ("0", listed(folder));
    const std::vector<ChildRun> first = runs_of(m + "1"), second = runs_of(m + "2"), third = runs_of(m + "3");
    ASSERT_EQ(1u, first.size());
    ASSERT_EQ(1u, second.size());
    ASSERT_EQ(1u, third.size());
    // Each start must not lie before the end of the command ahead of it, not merely behind its
    // start.
    EXPECT_GE(second[0].start, first[0].end);
    EXPECT_GE(third[0].start, second[0].end);

    // The first failure ends the job: nothing after it starts, nothing is parsed.
    ZubSmartPtr<ZPFSCliSccUrl> failing = url("fails+file:///r;type=db/dir");
    const std::string failed = listed(failing);
    EXPECT_EQ("1001", failed.substr(0, 4)) << failed;
    EXPECT_EQ(1u, runs_of(m + "f1").size());
    EXPECT_TRUE(runs_of(m + "f2").empty());
    // The cache shows whether output of the failed job was taken in: either there is no entry for
    // the folder or it is not complete.
    ZPFSCache::SFolderAccess access = failing->site()->cache().get_folder(ZPUrlPtr(failing.pointer()), true, true);
    EXPECT_TRUE(!access.folder || !access.folder->is_complete());
    // Assigning an empty access gives up the one still held before further jobs run.
    access = ZPFSCache::SFolderAccess();

    const std::string missing = listed(url("missing+file:///r;type=db/dir"));
    EXPECT_EQ("1001", missing.substr(0, 4));
    EXPECT_NE(std::string::npos, missing.find("/nonexistent/scc-tool")) << missing;
    EXPECT_EQ("1003 no command line to execute (CliScc plugin job::run)",
              listed(url("none+file:///r;type=db/dir")));
    // A site whose scheme no tool describes any more.
    ZubSmartPtr<ZPFSCliSccUrl> orphan = url("task+file:///r;type=db/dir");
    ZPFSCliSccRemoteSiteOptions options = orphan->site()->site_definition();
    // The cast assigns only the URI part, so the other site options stay as they were. The scheme
    // is looked up when the job runs, hence a site that worked before now fails; this comes last
    // because the site is unusable afterwards.
    static_cast<NQUri&>(options) = NQUri(u8("gone+file:///"));
    orphan->site()->set_site_definition(options);
    EXPECT_EQ("1064 plugin not found", listed(orphan));
}

TEST_F(CliSccJobs, JobsAreScheduledBySite)
{
    const std::string child = VINDLE_TASK_CHILD;
    const std::string m = dir.file("m");
    // The path becomes part of the marker's name, so each listed folder records its run in its own
    // file: "a0" writes to a marker ending in "a0".
    const std::string slow = "--task-marker=" + m + "$(:noleadsep:path:) --task-sleep=400";
    load(jobs_document({{"task", task_commands({slow})}, {"one", task_commands({slow}), "0"}}),
         {{"task", child}, {"one", child}});

    // Two at once on a site of two connections; another site's job starts at once.
    ZubSmartPtr<ZPFSCliSccUrl> root = url("task+file:///r;type=db");
    std::vector<ZubSmartPtr<ZubRunnable>> runnables(4);
    // Three jobs for two connections: the third cannot start before one of the others has ended.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(0, list(SccSites::child(*root, ("a" + std::to_string(i)).c_str()), runnables[i]));
    ASSERT_EQ(0, list(url("task+file:///r;type=db/b"), runnables[3]));
    for (const auto& runnable : runnables)
        EXPECT_EQ(0, wait(runnable)) << SccSites::message();
    std::vector<ChildRun> a;
    for (int i = 0; i < 3; ++i)
    {
        const std::vector<ChildRun> runs = runs_of(m + "a" + std::to_string(i));
        ASSERT_EQ(1u, runs.size());
        a.push_back(runs[0]);
    }
    const std::vector<ChildRun> b = runs_of(m + "b");
    ASSERT_EQ(1u, b.size());
    // Jobs need not start in the order they were handed over, so they are put in order of their
    // start before the overlaps are judged.
    std::sort(a.begin(), a.end(), [](const ChildRun& x, const ChildRun& y) { return x.start < y.start; });
    // With runs 0 to 400 and 5 to 405, the third may begin from 400 on. The next expectation makes
    // sure that the first two really overlapped, as strictly serial runs would pass this one too.
    EXPECT_GE(a[2].start, std::min(a[0].end, a[1].end));
    EXPECT_LT(a[1].start, a[0].end);
    EXPECT_LT(b[0].start, a[0].end);

    // A limit of 0 counts as 1: one at a time.
    ZubSmartPtr<ZPFSCliSccUrl> single = url("one+file:///r;type=db");
    ASSERT_EQ(0, list(SccSites::child(*single, "c0"), runnables[0]));
    ASSERT_EQ(0, list(SccSites::child(*single, "c1"), runnables[1]));
    EXPECT_EQ(0, wait(runnables[0]));
    EXPECT_EQ(0, wait(runnables[1]));
    const std::vector<ChildRun> c0 = runs_of(m + "c0"), c1 = runs_of(m + "c1");
    ASSERT_EQ(1u, c0.size());
    ASSERT_EQ(1u, c1.size());
    // Either job may go first; what counts is that one has ended before the other begins.
    EXPECT_TRUE(c1[0].start >= c0[0].end || c0[0].start >= c1[0].end);
}

TEST_F(CliSccJobs, CancellingAnswersAtOnceAndTheLastReferenceEndsTheProcesses)
{
    const std::string child = VINDLE_TASK_CHILD;
    const std::string g = dir.file("g");
    load(jobs_document({{"task", task_commands({"--task-grandchild=" + g + " --task-sleep=20000"})},
                        {"quick", task_commands({"--task-exit=0"})}}),
         {{"task", child}, {"quick", child}});
    ZubSmartPtr<ZPFSCliSccUrl> folder = url("task+file:///r;type=db/dir");
    ZubSmartPtr<ZubRunnable> runnable;
    ASSERT_EQ(0, list(folder, runnable));
    int grandchild = 0;
    // The file can exist before the number is in it. A failed read leaves 0, so only a positive
    // number ends the wait.
    ASSERT_TRUE(eventually([&] { return (std::ifstream(g) >> grandchild) && grandchild > 0; }));
    EXPECT_FALSE(runnable->is_task_finished());
    runnable->cancel();
    // The runnable is finished with 1004 at once, although the processes are still there; the
    // count of running jobs falls a little later, on the working thread, and so is polled.
    EXPECT_TRUE(runnable->is_task_finished());
    EXPECT_EQ(1004, runnable->get_completion_state().code());
    ASSERT_TRUE(eventually([&] { return plugin().running_job_count(*folder->site()) == 0; }));
    // Cancelling stops nothing: the processes end with the job's last reference.
    EXPECT_FALSE(process_gone(grandchild));
    // This was the last reference. Code that keeps a cancelled runnable therefore keeps its
    // processes alive too.
    runnable = ZubSmartPtr<ZubRunnable>();
    EXPECT_TRUE(eventually([&] { return process_gone(grandchild); }));

    // A finished job stays as it ended.
    ASSERT_EQ(0, list(url("quick+file:///r;type=db/dir"), runnable));
    EXPECT_EQ(0, wait(runnable));
    // Cancelling after the end must not overwrite the result, so a late cancel cannot turn a
    // success into 1004.
    runnable->cancel();
    EXPECT_EQ(0, runnable->get_completion_state().code());
}

TEST_F(CliSccJobs, NewOptionsReplaceTheToolsAndTheCaseHandling)
{
    const std::string child = VINDLE_TASK_CHILD;
    load(jobs_document({{"task", task_commands({""}), "2", "16391"},
                        {"other", task_commands({""})},
                        {"third", task_commands({""})}}),
         {});
    // No active tool yet: the site cannot know how it compares.
    ZubSmartPtr<ZPFSCliSccUrl> folder = url("task+file:///r;type=db/dir");
    EXPECT_EQ(ZPFSCliSccFileSystem::case_unknown, folder->site()->case_handling());

    ZubSmartPtr<Job> wrong(new Job(Plugin::job_apply_options, Plugin::no_action, &cli));
    // A tool record is a configuration object too, so it fits the field; the job itself has to
    // refuse it with 1003.
    wrong->options = new ZPFSCliSccGlobalOptions::STool();
    EXPECT_EQ(1003, plugin().submit_job_and_wait(wrong, &cli));
    EXPECT_EQ("invalid option structure type", SccSites::message());

    ZubSmartPtr<ZPFSCliSccGlobalOptions> options(new ZPFSCliSccGlobalOptions());
    for (const char* id : {"third", "task", "other"})
        options->get_tool(u8(id))->app_path = u8(child);
    // This tool has a program but is switched off, so it must be missing from the active ones: a
    // path alone is not enough.
    options->get_tool(u8("other"))->active = false;
    ZubSmartPtr<Job> apply(new Job(Plugin::job_apply_options, Plugin::no_action, &cli));
    apply->options = options.pointer();
    EXPECT_EQ(0, plugin().submit_job_and_wait(apply, &cli));
    IZPFSCliScc::ToolIds expected;
    CZUBList<ZubDescStr> keys;
    options->tools.get_keys(keys);
    // Follows the key order of the options, so the comparison covers the order of the active tools
    // as well as which ones they are.
    for (auto key = keys.Begin(); key != keys.End(); ++key)
        if (str(*key) != "other")
            expected.AddTail(*key);
    const IZPFSCliScc::ToolIds active = plugin().active_tools();
    std::vector<std::string> got, wanted;
    for (auto it = active.Begin(); it != active.End(); ++it)
        got.push_back(str(*it));
    for (auto it = expected.Begin(); it != expected.End(); ++it)
        wanted.push_back(str(*it));
    EXPECT_EQ(wanted, got);
    EXPECT_EQ(2u, got.size());
    EXPECT_TRUE(*plugin().options_copy() == *options);
    // The same site answered case_unknown before the options came, so that answer must not be kept
    // once a tool is active.
    EXPECT_EQ(ZPFSCliSccFileSystem::case_ignored, folder->site()->case_handling());
}

// Run under strace by AnInactiveToolRunsNothing: the saved URL of an inactive tool, then
// the same tool active again, whose one run shows that the trace sees the tool.
TEST_F(CliSccJobs, InactiveToolStraceSubject)
{
    // In an ordinary run the variable is not set and the test is skipped; only the run under
    // strace carries it out.
    if (std::getenv("VINDLE_SCC_STRACE_SUBJECT") == nullptr)
        GTEST_SKIP() << "run by AnInactiveToolRunsNothing";
    const std::string child = VINDLE_TASK_CHILD;
    const std::string m = dir.file("m");
    load(jobs_document({{"task", task_commands({"--task-marker=" + m})}}), {{"task", child}});
    ZubSmartPtr<ZPFSCliSccUrl> saved = url("task+file:///r;type=db/dir");
    XmlSerializer xml;
    ASSERT_EQ(0, saved->save_to_xml(xml, u8("r"), nullptr, 0));

    // The comparison is opened again once the tool has been switched off.
    const ZubSmartPtr<ZPFSCliSccGlobalOptions> active = plugin().options_copy();
    // A copy, so the options held by active still have the tool switched on when they are applied
    // again at the end.
    ZPFSCliSccGlobalOptions options = *active;
    options.get_tool(u8("task"))->active = false;
    plugin().apply_options(options);
    ZubSmartPtr<ZPFSCliSccUrl> loaded(new ZPFSCliSccUrl());
    XmlSerializer reading;
    ASSERT_EQ(0, reading.Parse(xml.GetXML()));
    ASSERT_EQ(0, loaded->load_from_xml(reading, u8("r"), nullptr));
    EXPECT_EQ("1001 tool inactive or no path defined", listed(loaded));
    ZubSmartPtr<ZubRunnable> runnable;
    // The fetch is accepted although the tool is inactive; the failure comes from the running job,
    // as 1001.
    ASSERT_EQ(0, loaded->site()->get(*loaded, CZUBFileName(u8(dir.file("f"))), &cli, runnable));
    EXPECT_EQ(1001, wait(runnable));
    EXPECT_TRUE(runs_of(m).empty());

    plugin().apply_options(*active);
    // Another folder than before, listed with the tool active again. It leaves one run in the
    // marker, which proves that the earlier absence was not due to a broken child.
    EXPECT_EQ("0", listed(SccSites::child(*loaded, "again")));
    EXPECT_EQ(1u, runs_of(m).size());
}

TEST_F(CliSccJobs, AnInactiveToolRunsNothing)
{
    const std::string trace = dir.file("trace");
    int status = -1;
    // Traces this very program, following its children. The link /proc/self/exe is resolved here,
    // because inside the shell command it would name a different process.
    const std::string output = run_command(
        "VINDLE_SCC_STRACE_SUBJECT=1 strace -f -qq -s 4096 -e trace=execve -o " + shell_quoted(trace) + " " +
            shell_quoted(std::filesystem::read_symlink("/proc/self/exe").string()) +
            " --gtest_filter=CliSccJobs.InactiveToolStraceSubject 2>&1",
        &status);
    ASSERT_EQ(0, status) << output;
    std::vector<std::string> started;
    std::istringstream lines(read_file(trace));
    for (std::string line; std::getline(lines, line);)
        if (line.find("execve(") != std::string::npos && line.find("= -1") == std::string::npos)
            started.push_back(line);
    // The test program, then the tool once: only when it was active again.
    ASSERT_EQ(2u, started.size()) << read_file(trace);
    EXPECT_NE(std::string::npos, started[1].find(std::string("execve(\"") + VINDLE_TASK_CHILD + "\"")) << started[1];
}

TEST_F(CliSccJobs, ThreadingEndsUnusedSitesGoAndThrowingStepsEndTheirJob)
{
    const std::string child = VINDLE_TASK_CHILD;
    load(jobs_document({{"task", task_commands({"--task-exit=0"})}}), {{"task", child}});

    // A step that throws ends its own job; the next one runs.
    Plugin::set_step_hook([](Job& job)
                          {
                              // Throws for one path only, so the same hook can stay in place while
                              // the next job shows that the working thread has outlived the
                              // exception.
                              if (str(job.url->get_path()) == "/throw")
                                  throw ZubError(1042, "thrown by a step");
                          });
    ZubSmartPtr<ZPFSCliSccUrl> root = url("task+file:///r;type=db");
    EXPECT_EQ("1042 thrown by a step", listed(SccSites::child(*root, "throw")));
    EXPECT_EQ("0", listed(SccSites::child(*root, "fine")));
    Plugin::set_step_hook({});

    // A site that nothing holds goes at the next scheduling.
    const std::size_t before = plugin().site_count();
    {
        ZubSmartPtr<ZPFSCliSccUrl> passing = url("task+file:///elsewhere;type=db");
        // Making the URL is enough to create its site, before any job is handed over.
        EXPECT_EQ(before + 1, plugin().site_count());
    }
    // Dropping the URL does not remove the site by itself. This listing makes the plug-in schedule
    // again, and the unheld site goes then; root keeps its own site alive, so the count returns to
    // its former value.
    EXPECT_EQ("0", listed(SccSites::child(*root, "again")));
    EXPECT_EQ(before, plugin().site_count());

    plugin().disable_any_threading();
    EXPECT_FALSE(plugin().has_working_thread());
    ZubSmartPtr<Job> job = root->site()->make_job(Plugin::job_list_folder, Plugin::no_action, *root, &cli);
    // Without a working thread a job is turned down with 1004 and not queued, since nothing would
    // ever take it out. This part comes last because the plug-in runs no more jobs afterwards.
    EXPECT_EQ(1004, plugin().submit_job(job));
    EXPECT_TRUE(plugin().pending_jobs().is_empty());
    ZubSmartPtr<ZubRunnable> runnable;
    EXPECT_EQ(1004, root->site()->get(*root, CZUBFileName(u8(dir.file("f"))), &cli, runnable));
    EXPECT_EQ("1004", listed(SccSites::child(*root, "late")).substr(0, 4));
}

TEST_F(CliSccJobs, CleaningUpEmptiesTheQueueTheSitesAndTheirCaches)
{
    load(jobs_document({{"task", task_commands({"--task-exit=0"})}}), {});
    // Has to follow load, which switches this off. The job handed over below then stays in the
    // queue and can be found there.
    Plugin::set_keep_jobs_pending(true);
    ZubSmartPtr<ZPFSCliSccUrl> folder = url("task+file:///r;type=db/dir");
    SccSites::cache_listing(*folder, {"a", "b/"});
    ZubSmartPtr<ZubRunnable> runnable;
    ASSERT_EQ(0, list(SccSites::child(*folder, "sub"), runnable));
    ASSERT_EQ(1u, SccSites::jobs().size());
    plugin().clean_plugin_up();
    EXPECT_TRUE(SccSites::jobs().empty());
    // The queued job is ended with 1004 and not just dropped, so whoever waits for it gets an
    // answer.
    EXPECT_EQ(1004, runnable->get_completion_state().code());
    EXPECT_EQ(0u, plugin().site_count());
    // The URL still holds its site although the plug-in no longer counts it, so the site can be
    // used here to show that its cache has been emptied.
    ZPFSCache::SFolderAccess access = folder->site()->cache().get_folder(ZPUrlPtr(folder.pointer()), true, true);
    EXPECT_EQ(nullptr, access.folder);
}
