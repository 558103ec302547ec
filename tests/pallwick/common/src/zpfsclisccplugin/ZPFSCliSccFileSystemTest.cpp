// The source-control file system: composition under the protected steps, binding from the
// cache, capabilities and refusals, the jobs that operations hand over (kept pending by the
// test switch), source-control actions with their comment, and a listing job of a real
// Subversion repository run through the tool.
#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccRepositories.h"
#include "tests/pallwick/common/src/zpfsclisccplugin/CliSccSiteFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace vindle_test;
using Job = SccSites::Job;
using Plugin = ZPFSCliSccFileSystemPlugin;

namespace
{
// The application whose plug-in configuration the comment dialog reads.
struct ConfiguredApp : FakeApp
{
    ZPConfig configuration;
    // Hands out the address of its own member, so the test can look at the same configuration that
    // the code under test uses.
    const ZPConfig* get_plugin_config() const override { return &configuration; }
};
} // namespace

TEST(CliSccFileSystem, CompositionStaysBelowTheProtectedSteps)
{
    SccSites sites;
    ZubSmartPtr<ZPFSCliSccUrl> a = SccSites::url("svn://h/repo/a");
    // Going up from /repo/a is allowed because /repo remains. This site protects the first step,
    // so that is as far as it goes.
    ZubSmartPtr<ZPFSCliSccUrl> repo = SccSites::child(*a, "..");
    EXPECT_EQ("/repo", str(repo->path_text()));
    // Composing a path keeps the same site object, so the new URL shares its cache and its tool
    // with the old one.
    EXPECT_EQ(a->site().pointer(), repo->site().pointer());
    // From /repo/a the steps run up to /repo, down to b, stay there for the dot, and down to c.
    EXPECT_EQ("/repo/b/c", str(SccSites::child(*a, "../b/./c")->path_text()));
    // A slash at the end adds no step and does not appear in the result.
    EXPECT_EQ("/repo/a/x", str(SccSites::child(*a, "x/")->path_text()));
    ZPUrlPtr out;
    // Called directly, because the child() helper would not give the code. The message names both
    // the steps and the path they were applied to.
    EXPECT_EQ(1042, repo->site()->append_path(*repo, u8(".."), out));
    EXPECT_EQ("could not compose steps .. to path /repo, leading to wrong path.", SccSites::message());
    // The path is refused as a whole, not cut off at /repo, where the first of the two steps would
    // lead.
    EXPECT_EQ(1042, a->site()->append_path(*a, u8("../.."), out));
    // Without protected steps only the root is kept.
    ZubSmartPtr<ZPFSCliSccUrl> git = SccSites::url("git+file://h/repo");
    EXPECT_EQ("/", str(SccSites::child(*git, "..")->path_text()));
    // One step up from /repo reaches the root; the second would go above it.
    EXPECT_EQ(1042, git->site()->append_path(*git, u8("../.."), out));
}

TEST(CliSccFileSystem, BindingReadsTheCache)
{
    SccSites sites;
    ZubSmartPtr<ZPFSCliSccUrl> root = SccSites::url("svn://h/");
    // The root is known to be a folder without any listing, so it binds with an empty cache.
    ZubSmartPtr<IZPDCFileSystemItem> item = root->site()->bind_url(*root);
    ASSERT_TRUE(item);
    EXPECT_EQ(1, item->is_object_folder());
    EXPECT_TRUE(SccSites::jobs().empty());

    ZubSmartPtr<ZPFSCliSccUrl> dir = SccSites::child(*root, "dir");
    // The marks describe the cached items: a slash at the end makes a folder, a minus in front an
    // item noted as deleted.
    SccSites::cache_listing(*dir, {"file", "sub/", "-gone"});
    // is_object_folder() answers 0 for a file, 1 for a folder and 2 when it is not known.
    EXPECT_EQ(0, root->site()->bind_url(*SccSites::child(*dir, "file"))->is_object_folder());
    EXPECT_EQ(1, root->site()->bind_url(*SccSites::child(*dir, "sub"))->is_object_folder());
    // A deleted item and a name missing from a cached listing have the same outcome, a null item,
    // because the listing is taken as complete.
    EXPECT_FALSE(root->site()->bind_url(*SccSites::child(*dir, "gone")));
    EXPECT_FALSE(root->site()->bind_url(*SccSites::child(*dir, "absent")));
    // An uncached parent is bound first; an item below a deleted one binds to nothing.
    EXPECT_EQ(2, root->site()->bind_url(*SccSites::child(*dir, "sub/deeper"))->is_object_folder());
    EXPECT_FALSE(root->site()->bind_url(*SccSites::child(*dir, "gone/below")));
    // Binding uses the cache alone; even the unknown item does not start a job.
    EXPECT_TRUE(SccSites::jobs().empty());

}

TEST(CliSccFileSystem, CapabilitiesAndRefusals)
{
    // The two masks differ by 16384, and that single bit turns case_handling() from 0 to 1. The
    // source-control capabilities stay 3 in both runs.
    for (const auto& [capabilities, case_handling] :
         {std::pair<const char*, int>{"7", 0}, {"16391", 1}})
    {
        SccSites sites(site_document(capabilities));
        SccSites::activate_tools();
        ZubSmartPtr<ZPFSCliSccUrl> url = SccSites::url("svn://h/repo/f");
        EXPECT_EQ(std::stoul(capabilities), url->site()->get_capabilities());
        EXPECT_EQ(3u, url->site()->get_scc_capabilities());
        EXPECT_EQ(case_handling, url->site()->case_handling());
    }
    SccSites sites;
    SccSites::activate_tools();
    ZubSmartPtr<ZPFSCliSccUrl> url = SccSites::url("svn://h/repo/f");
    ZPFSCliSccFileSystem& fs = *url->site();
    EXPECT_EQ(3, fs.get_parallel_connections_count());
    // No tool serves this scheme. The site still exists, but it offers nothing.
    EXPECT_EQ(0u, SccSites::url("cvs://h/x")->site()->get_capabilities());

    StoppingUserInterface ui;
    ZubSmartPtr<ZubRunnable> runnable;
    ZubSmartPtr<IZPDCFileStream> stream;
    const CZUBFileName local(u8("/tmp/x"));
    // The three creating calls report the refusal by throwing 1091, while move, copy_file and put
    // return it. Callers have to be ready for both ways.
    EXPECT_EQ(1091, SccSites::thrown([&] { fs.create_file(*url, kWrite, false, &ui, stream, nullptr); }));
    EXPECT_EQ(1091, SccSites::thrown([&] { fs.create_folder(*url, 0, false, &ui); }));
    // The overload with a runnable is called through the interface.
    EXPECT_EQ(1091, SccSites::thrown([&] { static_cast<IZPDCFileSystem&>(fs).create_folder(*url, 0, false, &ui, runnable); }));
    EXPECT_EQ(1091, fs.move(*url, *url, true, &ui, runnable));
    EXPECT_EQ(1091, fs.copy_file(*url, *url, &ui, runnable));
    EXPECT_EQ(1091, fs.put(local, *url, &ui, runnable));
    ZubSmartPtr<IZPDCFileSystemItem> item = fs.bind_url(*url);
    SNQUserSettings answers;
    EXPECT_EQ(1091, item->set_dates(&ui, nullptr, nullptr, nullptr));
    EXPECT_EQ(1091, item->remove(false, answers, 0, &ui));
    EXPECT_EQ(1091, item->change_access_rights(1, 1, nullptr));
    // Starts at a value other than 0, which shows that the call writes its result and does not
    // merely succeed.
    std::uint32_t rights = 5;
    EXPECT_EQ(0, fs.get_changeable_access_rights(*url, rights));
    EXPECT_EQ(0u, rights);
    // A refused operation must leave nothing behind that a worker could pick up.
    EXPECT_TRUE(SccSites::jobs().empty());

    // URLs of another file system are refused with the operation named.
    ZPUrlPtr other = IZPDCFileSystemPlugin::make_temporary_url();
    // Each action has to name the operation in its message. get() reports get_or_put.
    const struct
    {
        std::function<void()> action;
        const char* text;
    } wrong[] = {
        {[&] { fs.bind_url(*other); }, "ZPFSCliSccFileSystem::bind_url called with wrong URL"},
        {[&] { fs.get(*other, local, &ui, runnable); }, "ZPFSCliSccFileSystem::get_or_put called with wrong URL"},
        {[&] {
             ZubSmartPtr<IZPDCFileSystem::KeepAlive> keep;
             fs.watch_item(other, ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue>(), IZPDCFileSystem::watch_folder,
                           keep, nullptr);
         },
         "ZPFSCliSccFileSystem::watch_item called with wrong URL"},
        {[&] { fs.scc_do(scc_update, *other, ZubDescStr(), &ui, &answers, runnable); },
         "ZPFSCliSccFileSystem::scc_do called with wrong URL"},
        {[&] {
             // The URL has the right type here but no tool behind its site, and it is refused with
             // the same words as a foreign URL.
             ZubSmartPtr<ZPFSCliSccUrl> toolless = SccSites::url("cvs://h/x");
             toolless->site()->scc_do(scc_update, *toolless, ZubDescStr(), &ui, &answers, runnable);
         },
         "ZPFSCliSccFileSystem::scc_do called with wrong URL"},
    };
    for (const auto& w : wrong)
    {
        std::string text;
        EXPECT_EQ(1003, SccSites::thrown(w.action, &text));
        EXPECT_EQ(w.text, text);
    }
    ZPUrlPtr out;
    EXPECT_EQ(1003, fs.append_path(*other, u8("x"), out));
}

TEST(CliSccFileSystem, OperationsHandJobsOver)
{
    SccSites sites;
    SccSites::activate_tools();
    StoppingUserInterface ui;
    ZubSmartPtr<ZPFSCliSccUrl> dir = SccSites::url("svn://h/repo/dir");
    ZubSmartPtr<IZPDCFileSystemItem> folder = dir->site()->bind_url(*dir);

    // A fresh cached listing answers at once; an old one or none makes a job.
    SccSites::cache_listing(*dir, {"a", "b/"});
    ZubSmartPtr<ZubRunnable> runnable;
    // An empty date sets no demand on age, so the cached listing is good enough: two entries at
    // once, no runnable and no job.
    ZubSmartPtr<IZPDCFolderContents> contents =
        folder->get_folder_interface()->get_contents(ZubDate(), &ui, runnable, false);
    EXPECT_FALSE(runnable);
    EXPECT_EQ(2, contents->count());
    EXPECT_TRUE(SccSites::jobs().empty());
    // Dates count in days, and 1/1440 of a day is one minute. A listing cached just now is older
    // than that moment and therefore has to be fetched again.
    const ZubDate later = ZubDate::now() + 1.0 / 1440;
    contents = folder->get_folder_interface()->get_contents(later, &ui, runnable, false);
    ASSERT_TRUE(runnable);
    // The contents come back at once and empty. They are the same object that the job holds, which
    // is how the caller's listing can be filled later.
    EXPECT_EQ(0, contents->count());
    ASSERT_EQ(1u, SccSites::jobs().size());
    EXPECT_EQ(Plugin::job_list_folder, SccSites::jobs()[0]->command_kind);
    EXPECT_EQ(Plugin::no_action, SccSites::jobs()[0]->scc_action);
    EXPECT_EQ(contents.pointer(), SccSites::jobs()[0]->contents.pointer());
    // Jobs are kept pending in this test, so nothing carries this one out.
    EXPECT_FALSE(runnable->is_task_finished());
    // Clearing after each step lets the next one expect exactly one job.
    SccSites::plugin().clear_pending_jobs();

    // The local path travels as the job's argument with its blank unchanged, and the remote item
    // as the job's URL.
    ASSERT_EQ(0, dir->site()->get(*SccSites::child(*dir, "a"), CZUBFileName(u8("/tmp/local a")), &ui, runnable));
    ASSERT_EQ(1u, SccSites::jobs().size());
    EXPECT_EQ(Plugin::job_download, SccSites::jobs()[0]->command_kind);
    EXPECT_EQ("/tmp/local a", str(SccSites::jobs()[0]->argument));
    EXPECT_EQ("/repo/dir/a", str(SccSites::jobs()[0]->url->get_path()));
    SccSites::plugin().clear_pending_jobs();

    // The folder test: at once for a protected URL, else a query_item job.
    bool is_folder = false;
    ZubSmartPtr<ZPFSCliSccUrl> repo = SccSites::url("svn://h/repo");
    // The protected path must be a folder, so the answer is given without asking the server.
    EXPECT_EQ(0, repo->site()->bind_url(*repo)->is_object_folder_safe(is_folder, &ui, true));
    EXPECT_TRUE(is_folder);
    EXPECT_TRUE(SccSites::jobs().empty());
    // "b" is known as a folder but its contents are not cached, so "c" below it is undecided and
    // the test needs a query.
    ZubSmartPtr<IZPDCFileSystemItem> unknown = dir->site()->bind_url(*SccSites::child(*dir, "b/c"));
    EXPECT_EQ(2, unknown->is_object_folder());
    // The job has been handed over but stays pending, so the waiting ends with 1004 and no answer.
    EXPECT_EQ(1004, unknown->is_object_folder_safe(is_folder, &ui, false));
    ASSERT_EQ(1u, SccSites::jobs().size());
    EXPECT_EQ(Plugin::job_query_item, SccSites::jobs()[0]->command_kind);
    SccSites::plugin().clear_pending_jobs();

    // Once threading is off nothing is handed over.
    SccSites::plugin().disable_any_threading();
    // The operation reports 1004, the same code as a stopped one.
    EXPECT_EQ(1004, dir->site()->get(*dir, CZUBFileName(u8("/tmp/x")), &ui, runnable));
}

TEST(CliSccFileSystem, ActionsTakeTheirComment)
{
    SccSites sites;
    ConfiguredApp app;
    // This application takes over the resources folder of the first one, so that the same tool
    // descriptions are found through it.
    app.resources = sites.app.resources;
    SccSites::activate_tools();
    ZubSmartPtr<ZPFSCliSccUrl> url = SccSites::url("svn://h/repo/f");
    ZPFSCliSccFileSystem& fs = *url->site();
    ZubSmartPtr<ZubRunnable> runnable;

    // Without a comment flag the job carries the action and its argument.
    StoppingUserInterface ui;
    SNQUserSettings answers;
    // The update operation has no comment flag, so neither a prompt nor a dialog appears and the
    // argument passes through unchanged.
    ASSERT_EQ(0, fs.scc_do(scc_update, *url, u8("arg"), &ui, &answers, runnable));
    ASSERT_EQ(1u, SccSites::jobs().size());
    EXPECT_EQ(Plugin::job_action, SccSites::jobs()[0]->command_kind);
    EXPECT_EQ(scc_update, SccSites::jobs()[0]->scc_action);
    EXPECT_EQ("arg", str(SccSites::jobs()[0]->argument));
    EXPECT_TRUE(ui.prompts.empty());
    SccSites::plugin().clear_pending_jobs();

    // A command-line run asks through prompt_text; no answer queues nothing.
    EXPECT_EQ(1004, fs.scc_do(scc_checkin, *url, ZubDescStr(), &ui, &answers, runnable));
    EXPECT_TRUE(SccSites::jobs().empty());
    ui.answer = "typed";
    ASSERT_EQ(0, fs.scc_do(scc_checkin, *url, ZubDescStr(), &ui, &answers, runnable));
    // Two identical prompts, one from the call that got no answer and one from the call that did.
    ASSERT_EQ(std::vector<std::string>({"Comment for svn://h/repo/f", "Comment for svn://h/repo/f"}),
              ui.prompts);
    EXPECT_EQ("typed", str(SccSites::jobs().back()->comment));
    SccSites::plugin().clear_pending_jobs();

    // A stored answer is the comment without asking.
    ZubVariant stored;
    stored.set_string(u8("stored comment"));
    // 1000 is the number under which the comment is looked up in the stored answers.
    answers.set_value(1000, stored);
    ui.prompts.clear();
    ASSERT_EQ(0, fs.scc_do(scc_checkin, *url, ZubDescStr(), &ui, &answers, runnable));
    EXPECT_TRUE(ui.prompts.empty());
    EXPECT_EQ("stored comment", str(SccSites::jobs().back()->comment));
    SccSites::plugin().clear_pending_jobs();

    // With a window the dialog asks; "do not ask again" stores the comment, a cancelled
    // dialog gives 1004, and used comments go first in the configuration's history.
    int asked = 0;
    std::vector<std::string> titles;
    bool accept = true;
    std::string answer;
    // Stands in for the dialog. It captures local variables by reference, so it has to be taken
    // out again before the test ends.
    Plugin::dialog_hooks().ask_comment = [&](wxWindow*, const ZubDescStr& title,
                                             const CZUBList<ZubDescStr>&, ZubDescStr& comment,
                                             bool& dont_ask)
    {
        ++asked;
        titles.push_back(str(title));
        comment = u8(answer);
        // Only the text "keep" ticks "do not ask again", which leaves the choice to the answer set
        // before each call.
        dont_ask = answer == "keep";
        return accept;
    };
    // Any address other than null will do: it only makes the code choose the dialog over
    // prompt_text, and the hook never touches the window.
    ui.window = reinterpret_cast<wxWindow*>(&ui);
    SNQUserSettings dialog_answers;
    ZPFSCliSccGlobalOptions::Ptr options = ZPFSCliSccGlobalOptions::get_or_create(app.configuration);
    // Twenty-two different comments fill the history to its limit. The newest stands first, so
    // "comment 21" is in front and the oldest ones drop out.
    for (int i = 0; i < 22; ++i)
    {
        answer = "comment " + std::to_string(i);
        ASSERT_EQ(0, fs.scc_do(scc_checkin, *url, ZubDescStr(), &ui, &dialog_answers, runnable));
    }
    EXPECT_EQ(ZPFSCliSccGlobalOptions::history_size, options->comments_mru.Count());
    EXPECT_EQ("comment 21", str(*options->comments_mru.Begin()));
    // Using a comment again puts it in front without a second copy. The length stays at the limit
    // and the count below finds it exactly once.
    answer = "comment 5";
    ASSERT_EQ(0, fs.scc_do(scc_checkin, *url, ZubDescStr(), &ui, &dialog_answers, runnable));
    EXPECT_EQ("comment 5", str(*options->comments_mru.Begin()));
    EXPECT_EQ(ZPFSCliSccGlobalOptions::history_size, options->comments_mru.Count());
    int fives = 0;
    for (auto it = options->comments_mru.Begin(); it != options->comments_mru.End(); ++it)
        fives += str(*it) == "comment 5";
    EXPECT_EQ(1, fives);

    answer = "keep";
    asked = 0;
    ASSERT_EQ(0, fs.scc_do(scc_checkin, *url, ZubDescStr(), &ui, &dialog_answers, runnable));
    // The first call stored the comment, so the second finds it among the answers and the dialog
    // is opened only once.
    ASSERT_EQ(0, fs.scc_do(scc_checkin, *url, ZubDescStr(), &ui, &dialog_answers, runnable));
    EXPECT_EQ(1, asked);
    EXPECT_EQ("keep", str(SccSites::jobs().back()->comment));
    EXPECT_EQ("Comment for svn://h/repo/f", titles.back());

    SccSites::plugin().clear_pending_jobs();
    accept = false;
    // The earlier answers now hold "keep" and would settle the comment without a dialog, so a
    // cancelled one can be seen only with fresh settings.
    SNQUserSettings fresh;
    EXPECT_EQ(1004, fs.scc_do(scc_checkin, *url, ZubDescStr(), &ui, &fresh, runnable));
    EXPECT_TRUE(SccSites::jobs().empty());
    // Without a hook the call ends like a cancelled dialog. This also removes the lambda before
    // its captured variables disappear.
    Plugin::dialog_hooks().ask_comment = nullptr;
    EXPECT_EQ(1004, fs.scc_do(scc_checkin, *url, ZubDescStr(), &ui, &fresh, runnable));
}

TEST(CliSccFileSystem, CommandLinePromptReadsOneLine)
{
    SccSites sites;
    SccSites::activate_tools();
    ZubSmartPtr<ZPFSCliSccUrl> url = SccSites::url("svn://h/repo/f");
    // Standard input is a pipe holding two lines; the prompt takes the first only.
    int pipe_ends[2];
    ASSERT_EQ(0, ::pipe(pipe_ends));
    // The blanks around the first line are to be trimmed, and the second line shows how much was
    // read.
    const std::string input = "  the comment \nrest\n";
    // The whole input is written before anyone reads. It is small enough for the pipe's buffer, so
    // the single thread does not block.
    ASSERT_EQ(ssize_t(input.size()), ::write(pipe_ends[1], input.data(), input.size()));
    ::close(pipe_ends[1]);
    // Standard input belongs to the whole process, so the old one is kept and put back at the end
    // for the tests that follow.
    const int saved = ::dup(0);
    ::dup2(pipe_ends[0], 0);
    ::close(pipe_ends[0]);
    ZubSmartPtr<ZubRunnable> runnable;
    SNQUserSettings answers;
    {
        NQCmdLineUserInterface ui;
        ZubDescStr value;
        // With prompts off the call must fail without reading. Had it taken a line, the comment
        // below would be "rest".
        ui.set_prompts_enabled(false);
        EXPECT_FALSE(ui.prompt_text(u8("m"), value, u8("t"), ZubDescStr()));
        ui.set_prompts_enabled(true);
        ASSERT_EQ(0, url->site()->scc_do(scc_checkin, *url, ZubDescStr(), &ui, &answers, runnable));
        EXPECT_EQ("the comment", str(SccSites::jobs().back()->comment));
    }
    char rest[16] = {};
    // Exactly the five bytes of the second line are still in the pipe. The prompt must not read
    // ahead into a buffer, or later readers of standard input would lose text.
    EXPECT_EQ(5, ::read(0, rest, sizeof rest));
    EXPECT_EQ("rest\n", std::string(rest));
    ::dup2(saved, 0);
    ::close(saved);
}

TEST(CliSccFileSystem, ListingJobOfARealRepository)
{
    // The tool prints folders with a slash at the end. The pattern's first group takes the name
    // without it, and specific_lines recognises the folders by it: "sub dir/" gives the name "sub
    // dir" and marks a folder.
    const std::string svn_listing =
        operation("list-dir", {{{"construction", "list $(commandurl)"},
                                {"accepted_lines", "^(.*?)(/?)$"},
                                {"field_order_name", "1"},
                                {"specific_lines", "/$"},
                                {"decode_names", "0"}}},
                  false, "0",
                  "<stdout_encoding system_encoding=\"0\" encoding=\"UTF-8\"/>");
    ToolBehaviour svn;
    svn.tool_id = "svn";
    svn.operations = svn_listing;
    svn.paths = path_item("svn+file", "file", {{"protected_path_steps", "0"}}, {}, {{"fs_capabilities", "7"}});
    SccSites sites(document(scheme_item("svn+file", "Subversion", "svn"), tool_item("svn", "Subversion", "5"),
                            svn.xml()));
    SccSites::activate_tools();

    const TempDir dir;
    const std::string work = dir.file("work");
    // Both names contain a blank, so the listing must take a line as one name and not split it
    // into words.
    std::filesystem::create_directories(work + "/sub dir");
    write_file(work + "/a b.txt", "a\n");
    write_file(work + "/sub dir/f.txt", "f\n");
    const std::string repository = dir.file("repo");
    make_svn_repository(work, repository);

    ZubSmartPtr<ZPFSCliSccUrl> root = SccSites::url("svn+file://" + repository);
    StoppingUserInterface ui;
    ZubSmartPtr<ZubRunnable> runnable;
    ZubSmartPtr<IZPDCFolderContents> contents =
        root->site()->bind_url(*root)->get_folder_interface()->get_contents(ZubDate(), &ui, runnable, false);
    ASSERT_EQ(1u, SccSites::jobs().size());
    // Holds the job itself, so it stays valid whatever happens to the list of pending jobs.
    ZubSmartPtr<Job> job = SccSites::jobs()[0];

    // What the working thread does with the job: command lines, processes, parsing.
    ZPFSCliSccRemoteSiteOptions site = root->get_site_uri();
    job->site_options = &site;
    // The temporary cache must compare names the way the site does, or merging it could confuse
    // names that differ only in case.
    ZPFSCache listing(root->site()->case_handling() == 1 ? 1 : 0);
    job->listing_cache = &listing;
    bool sequence = false;
    const IZPFSCliScc::ToolIds active = SccSites::plugin().active_tools();
    // Turns the job into process holders, which are appended to the job itself and then started
    // here.
    ASSERT_EQ(0, root->site()->tool()->get_command_lines(*job, job->holders, sequence, &active, {}).code())
        << SccSites::message();
    // Each process is started and waited for before the next one begins. The output may be parsed
    // only when all of them have ended.
    for (auto it = job->holders.Begin(); it != job->holders.End(); ++it)
    {
        ASSERT_EQ(0, (*it)->start().code()) << SccSites::message();
        while (!(*it)->poll_for_termination())
            fnSleepMilliseconds(5);
    }
    ASSERT_EQ(0, root->site()->tool()->parse_output(*job, job->holders).code()) << SccSites::message();
    // The parser wrote into the job's own cache. Only this step makes the listing visible to the
    // site.
    root->site()->cache().merge_from(listing);

    // The site's cache now answers the listing and the binding.
    contents = root->site()->bind_url(*root)->get_folder_interface()->get_contents(ZubDate(), &ui, runnable, false);
    // The runnable from the first call is cleared, which tells the caller that the contents are
    // complete and there is nothing to wait for.
    EXPECT_FALSE(runnable);
    EXPECT_EQ(2, contents->count());
    EXPECT_EQ(0, root->site()->bind_url(*SccSites::child(*root, "a b.txt"))->is_object_folder());
    EXPECT_EQ(1, root->site()->bind_url(*SccSites::child(*root, "sub dir"))->is_object_folder());
    // With a complete listing in the cache an unknown name is known not to exist, so it binds to
    // null and not to an undecided item.
    EXPECT_FALSE(root->site()->bind_url(*SccSites::child(*root, "absent")));
}
