// Remote transfers on the working thread against real servers started here on 127.0.0.1:
// vsftpd (anonymous) and pyftpdlib (password logins, throttled, cut or stalled data
// channels). Whole files both ways through get, put and the local streams; names that
// need escaping; uploads through a hidden name; scheduling per site; answers from the
// cache; credentials; reconnection; cancellation, new options and the end of threading;
// failures. Peers: vsftpd, pyftpdlib, curl (what each URL reaches), cmp.
#include "Zub/zublin/platform/CZUBFile.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/pallwick/common/src/remote/RemotePluginsFixture.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestServers.h"

#include <chrono>
#include <dirent.h>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace vindle_test;
using Job = ZPFSCUrlFileSystemPlugin::Job;
using Record = IZPDCFileSystemItem::SFileMetaData;

namespace
{
std::string random_bytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = char(random());
    return out;
}
long file_size(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}
std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> out;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                out.push_back(entry->d_name);
        closedir(dir);
    }
    return out;
}
bool same_files(const std::string& a, const std::string& b)
{
    int status = -1;
    run_command("cmp -s " + shell_quoted(a) + " " + shell_quoted(b), &status);
    return status == 0;
}
template <class Predicate>
bool eventually(Predicate predicate, int milliseconds = 20000)
{
    for (int waited = 0; waited < milliseconds; waited += 5)
    {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return predicate();
}
// Times of the data channels a pyftpdlib server opened, and the most open at once.
struct Channels
{
    std::vector<double> opened, closed;
    int most = 0;
};
Channels channels_of(const std::string& events)
{
    Channels out;
    std::istringstream lines(events);
    std::string kind;
    while (lines >> kind)
    {
        double at = 0;
        lines >> at;
        if (kind == "open")
        {
            int active = 0;
            lines >> active;
            out.opened.push_back(at);
            out.most = std::max(out.most, active);
        }
        else
            out.closed.push_back(at);
    }
    return out;
}

// A user interface with a window: the token reaches the dialog hooks, which never read it.
class WindowUserInterface : public FakeUserInterface
{
public:
    wxWindow* ui_get_scope() const override
    {
        return reinterpret_cast<wxWindow*>(const_cast<WindowUserInterface*>(this));
    }
};

class RemoteTransfers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        register_remote_test_plugins();
        ZPFSCUrlFileSystemPlugin::set_keep_jobs_pending(false);
        ZPFSCUrlFileSystemPlugin::set_stall_seconds(120);
        ZPFSCUrlFileSystemPlugin::set_serve_hook({});
        ZPFSCUrlFileSystemPlugin::dialog_hooks() = {};
    }
    void TearDown() override
    {
        IZPDCFileSystemPlugin::uninstall_all();
        ZPFSCUrlFileSystemPlugin::set_serve_hook({});
        ZPFSCUrlFileSystemPlugin::dialog_hooks() = {};
    }

    static ZPFSCUrlFileSystemPlugin& plugin() { return *ZPFSCUrlFileSystemPlugin::get_instance(); }
    static ZubSmartPtr<ZPFSCUrlUrl> remote(const std::string& text)
    {
        ZubSmartPtr<ZPFSCUrlUrl> url = remote_url(text);
        EXPECT_TRUE(url) << text;
        return url;
    }
    ZubSmartPtr<ZubRunnable> start_get(const ZPFSCUrlUrl& url, const std::string& local,
                                       NQUserInterface* ui = nullptr)
    {
        ZubSmartPtr<ZubRunnable> runnable;
        EXPECT_EQ(0, url.site()->get(url, CZUBFileName(u8s(local)), ui ? ui : &cli, runnable));
        return runnable;
    }
    ZubSmartPtr<ZubRunnable> start_put(const std::string& local, const ZPFSCUrlUrl& url)
    {
        ZubSmartPtr<ZubRunnable> runnable;
        EXPECT_EQ(0, url.site()->put(CZUBFileName(u8s(local)), url, &cli, runnable));
        return runnable;
    }
    int wait(const ZubSmartPtr<ZubRunnable>& runnable, NQUserInterface* ui = nullptr)
    {
        return IZPDCFileSystem::wait_for_runnable(runnable, ui ? ui : &cli, -1);
    }
    int get(const ZPFSCUrlUrl& url, const std::string& local) { return wait(start_get(url, local)); }
    int put(const std::string& local, const ZPFSCUrlUrl& url) { return wait(start_put(local, url)); }
    // New plug-in options, taken over by the working thread.
    void set_options(const std::function<void(ZPFSCUrlRemoteSiteOptions&)>& change)
    {
        ZubSmartPtr<ZPConfig> config(new ZPConfig());
        plugin().save_configuration(*config);
        ZPFSCUrlRemoteSiteOptions::Ptr stored = ZPFSCUrlRemoteSiteOptions::get_or_create_in_config(*config);
        change(*stored);
        plugin().load_configuration(*config, &cli);
    }
    static std::string message_of(const ZubSmartPtr<ZubRunnable>& runnable)
    {
        ZubError::clear_thread_description();
        (void)runnable->get_completion_state();
        return str8(ZubError::get_thread_description().message);
    }

    NQCmdLineUserInterface cli;
    WindowUserInterface window_ui;
    TempDir local;
};

} // namespace

TEST_F(RemoteTransfers, WholeFilesComeBackByteIdenticalFromBothServers)
{
    VsftpdServer vsftpd;
    START_OR_SKIP(vsftpd);
    PyftpdServer pyftpd;
    START_OR_SKIP(pyftpd);
    const struct
    {
        std::string root_url, served;
    } servers[] = {{vsftpd.url(), vsftpd.root}, {pyftpd.url(), pyftpd.root}};
    const std::size_t sizes[] = {0, 1, 1 << 20, 64 << 20};
    for (const auto& server : servers)
    {
        ZubSmartPtr<ZPFSCUrlUrl> root = remote(server.root_url);
        for (std::size_t size : sizes)
        {
            SCOPED_TRACE(server.root_url + " " + std::to_string(size));
            const std::string name = "f" + std::to_string(size) + ".bin";
            const std::string sent = local.path + "/sent-" + name;
            write_file(sent, random_bytes(size, unsigned(size)));
            ZubSmartPtr<ZPFSCUrlUrl> url = url_on_site(*root, "/" + name);
            ZubSmartPtr<ZubRunnable> up = start_put(sent, *url);
            ASSERT_EQ(0, wait(up));
            EXPECT_EQ(size, up->get_progress_object()->get_value());
            EXPECT_TRUE(same_files(sent, server.served + "/" + name));
            // The cache knows the new file and its size without any listing.
            {
                ZPFSCache::SFolderAccess access =
                    root->site()->cache().get_folder(ZPUrlPtr(root.pointer()), true, true);
                ASSERT_NE(nullptr, access.folder);
                EXPECT_FALSE(access.folder->is_complete());
                bool found = false;
                for (auto it = access.folder->records.Begin(); it != access.folder->records.End(); ++it)
                    if (str8(it->path) == name)
                    {
                        found = true;
                        EXPECT_FALSE(it->is_deleted());
                        EXPECT_FALSE(it->is_a_folder());
                        EXPECT_EQ(double(size), it->size);
                    }
                EXPECT_TRUE(found);
            }
            const std::string back = local.path + "/back-" + name;
            ZubSmartPtr<ZubRunnable> down = start_get(*url, back);
            ASSERT_EQ(0, wait(down));
            EXPECT_EQ(size, down->get_progress_object()->get_value());
            EXPECT_TRUE(same_files(sent, back));
        }
        // The local streams read and write through the same transfers.
        ZubSmartPtr<ZPFSCUrlUrl> url = url_on_site(*root, "/stream.bin");
        const std::string bytes = random_bytes(300000, 7);
        ZubSmartPtr<IZPDCFileStream> out;
        (void)root->site()->create_file(*url, kWrite | kCreateAlways, false, &cli, out, nullptr);
        ASSERT_TRUE(out);
        ASSERT_LT(out->WriteExactly(bytes.data(), bytes.size()).code(), 1000);
        ASSERT_EQ(0, out->Close().code());
        EXPECT_TRUE(bytes == read_file(server.served + "/stream.bin"));
        ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url);
        ASSERT_TRUE(item && item->get_file_interface());
        ZubSmartPtr<IZPDCFileStream> in = item->get_file_interface()->open(kRead | kOpenExisting, &cli, nullptr);
        std::string read(bytes.size(), '\0');
        ASSERT_LT(in->ReadExactly(read.data(), read.size()).code(), 1000);
        EXPECT_TRUE(bytes == read);
        (void)in->Close();
    }
}

TEST_F(RemoteTransfers, NamesThatNeedEscapingReachTheirOwnFiles)
{
    VsftpdServer vsftpd;
    START_OR_SKIP(vsftpd);
    const std::vector<std::string> names = {"a#b.txt", "50%41.txt", "sp ace.txt", "\xc3\xa9.txt",
                                            "q?x.txt", "a", "50A.txt"};
    for (std::size_t i = 0; i < names.size(); ++i)
        write_file(vsftpd.root + "/" + names[i], "old bytes of " + names[i] + "\n");
    ZubSmartPtr<ZPFSCUrlUrl> root = remote(vsftpd.url());
    for (std::size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string back = local.path + "/back" + std::to_string(i);
        ZubSmartPtr<ZPFSCUrlUrl> url = url_on_site(*root, "/" + names[i]);
        ASSERT_EQ(0, get(*url, back));
        EXPECT_EQ("old bytes of " + names[i] + "\n", read_file(back));
        // curl reaches the same file through the address written the same way.
        const std::string escaped = str8(zp_escape_remote_path(u8s("/" + names[i])));
        EXPECT_EQ(read_file(back), run_command("curl -s " + shell_quoted(vsftpd.url(escaped))));
    }
    for (std::size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string sent = local.path + "/sent" + std::to_string(i);
        write_file(sent, "new bytes of " + names[i] + "\n");
        ASSERT_EQ(0, put(sent, *url_on_site(*root, "/" + names[i])));
        for (std::size_t j = 0; j < names.size(); ++j)
            EXPECT_EQ((j <= i ? "new" : "old") + std::string(" bytes of ") + names[j] + "\n",
                      read_file(vsftpd.root + "/" + names[j]))
                << names[j];
    }
    EXPECT_EQ(names.size(), names_in(vsftpd.root).size());
}

TEST_F(RemoteTransfers, UploadsOverAFileGoThroughAHiddenName)
{
    PyftpdServer pyftpd;
    pyftpd.options.read_pause_ms = 40;
    START_OR_SKIP(pyftpd);
    set_options([](ZPFSCUrlRemoteSiteOptions& o) { o.automatic_reconnection_after = -11; });
    const std::string target = pyftpd.root + "/target.bin";
    const std::string old_bytes = random_bytes(5000, 1);
    write_file(target, old_bytes);
    const std::string sent = local.path + "/sent";
    write_file(sent, random_bytes(1 << 20, 2));
    ZubSmartPtr<ZPFSCUrlUrl> url = url_on_site(*remote(pyftpd.url()), "/target.bin");

    const auto started = std::chrono::steady_clock::now();
    ZubSmartPtr<ZubRunnable> up = start_put(sent, *url);
    std::string hidden;
    long seen = 0;
    bool grew = false;
    while (!up->is_task_finished())
    {
        for (const std::string& name : names_in(pyftpd.root))
            if (name.rfind(".target.bin.", 0) == 0)
                hidden = name;
        if (!hidden.empty())
        {
            const long size = file_size(pyftpd.root + "/" + hidden);
            grew = grew || (seen > 0 && size > seen);
            seen = std::max(seen, size);
            // While the hidden name is there, the target has its old bytes.
            const bool old_target = read_file(target) == old_bytes;
            if (file_size(pyftpd.root + "/" + hidden) >= 0)
            {
                EXPECT_TRUE(old_target);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(0, up->get_completion_state().code());
    EXPECT_TRUE(grew) << hidden << " after "
                      << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(".target.bin.", hidden.substr(0, 12));
    EXPECT_TRUE(same_files(sent, target));
    EXPECT_EQ(std::vector<std::string>{"target.bin"}, names_in(pyftpd.root));

    // A server killed mid-upload leaves the target as it was.
    write_file(target, old_bytes);
    up = start_put(sent, *url);
    ASSERT_TRUE(eventually([&] {
        for (const std::string& name : names_in(pyftpd.root))
            if (name.rfind(".target.bin.", 0) == 0 && file_size(pyftpd.root + "/" + name) > 0)
                return true;
        return false;
    }));
    pyftpd.process.kill_now();
    EXPECT_GE(wait(up), 1000);
    EXPECT_TRUE(old_bytes == read_file(target));
}

TEST_F(RemoteTransfers, SchedulingLimitsConnectionsPerSiteAndKeepsUploadsApart)
{
    PyftpdServer first, second;
    first.options.throttle = second.options.throttle = 128 * 1024;
    START_OR_SKIP(first);
    START_OR_SKIP(second);
    // Three seconds a file on the first site, so that the third download starts well after the
    // other site's, even on a loaded machine under ThreadSanitizer.
    for (const char* name : {"1", "2", "3"})
        write_file(first.root + "/" + name, random_bytes(3 * 128 * 1024, 3));
    write_file(second.root + "/other", random_bytes(128 * 1024, 4));
    ZubSmartPtr<ZPFSCUrlUrl> root = remote(first.url());
    std::vector<ZubSmartPtr<ZubRunnable>> jobs;
    for (const char* name : {"1", "2", "3"})
        jobs.push_back(start_get(*url_on_site(*root, std::string("/") + name), local.path + "/d" + name));
    ZubSmartPtr<ZubRunnable> elsewhere = start_get(*remote(second.url("/other")), local.path + "/other");
    for (const auto& job : jobs)
        EXPECT_EQ(0, wait(job));
    EXPECT_EQ(0, wait(elsewhere));
    Channels at_first = channels_of(first.events());
    Channels at_second = channels_of(second.events());
    ASSERT_EQ(3u, at_first.opened.size());
    ASSERT_EQ(1u, at_second.opened.size());
    EXPECT_EQ(2, at_first.most);
    // The other site's download did not wait for the first site's third one.
    EXPECT_LT(at_second.opened[0], at_first.opened[2]);

    // Two uploads to one URL never overlap.
    write_file(first.events_path, "");
    const std::string sent = local.path + "/sent";
    write_file(sent, random_bytes(128 * 1024, 5));
    ZubSmartPtr<ZPFSCUrlUrl> target = url_on_site(*root, "/up.bin");
    ZubSmartPtr<ZubRunnable> up1 = start_put(sent, *target);
    ZubSmartPtr<ZubRunnable> up2 = start_put(sent, *url_on_site(*root, "/up.bin"));
    EXPECT_EQ(0, wait(up1));
    EXPECT_EQ(0, wait(up2));
    EXPECT_EQ(2u, channels_of(first.events()).opened.size());
    EXPECT_EQ(1, channels_of(first.events()).most);

    // A definition that allows no connection at all runs its jobs one at a time.
    write_file(first.events_path, "");
    ZubSmartPtr<ZPFSCUrlUrl> single = remote(first.url());
    SRemoteSiteDefinition definition = single->site()->site_definition();
    definition.max_connections = 0;
    single->site()->set_site_definition(definition);
    jobs.clear();
    for (const char* name : {"1", "2", "3"})
        jobs.push_back(start_get(*url_on_site(*single, std::string("/") + name), local.path + "/s" + name));
    for (const auto& job : jobs)
        EXPECT_EQ(0, wait(job));
    EXPECT_EQ(3u, channels_of(first.events()).opened.size());
    EXPECT_EQ(1, channels_of(first.events()).most);
}

TEST_F(RemoteTransfers, CachedKnowledgeAnswersWithoutTheServer)
{
    VsftpdServer vsftpd;
    START_OR_SKIP(vsftpd);
    ZubSmartPtr<ZPFSCUrlUrl> root = remote(vsftpd.url());
    const ZubDate listed = ZubDate::now();
    {
        ZPFSCache::RecordTree tree(ZPFSCache::MetadataComparator{0});
        for (const char* name : {"d", "f.txt"})
        {
            Record record;
            record.path = u8s(name);
            record.is_folder = std::string(name) == "d";
            record.flags = Record::present_path | Record::present_folder | Record::present_deleted;
            tree.insert(record);
        }
        ZPFSCache::SFolderAccess access = root->site()->cache().get_folder(ZPUrlPtr(root.pointer()), false, true);
        access.folder->merge_listing(listed, tree);
    }
    ZubSmartPtr<Job> listing = root->site()->make_job(job_list_folder, *root, &cli);
    listing->date = listed + (-1.0 / 86400);
    listing->contents = new IZPDCFolderContents();
    EXPECT_EQ(0, plugin().submit_job_and_wait(listing, &cli));
    EXPECT_EQ(2, listing->contents->count());

    ZubSmartPtr<ZubRunnable> runnable;
    root->site()->create_folder(*url_on_site(*root, "/d"), 0, false, &cli, runnable);
    EXPECT_EQ(1049, wait(runnable));
    ZubSmartPtr<Job> removal = root->site()->make_job(job_remove_folder, *url_on_site(*root, "/gone"), &cli);
    EXPECT_EQ(1064, plugin().submit_job_and_wait(removal, &cli));
    EXPECT_EQ(std::string::npos, vsftpd.log().find("FTP command")) << vsftpd.log();
}

TEST_F(RemoteTransfers, RefusedCredentialsAskOnlyWithAWindowAndOnce)
{
    PyftpdServer pyftpd;
    START_OR_SKIP(pyftpd);
    write_file(pyftpd.root + "/f.txt", "content\n");
    const std::string wrong = "ftp://joe:wrong@127.0.0.1:" + std::to_string(pyftpd.port) + "/f.txt";
    int asked = 0;
    std::string shown;
    ZPFSCUrlFileSystemPlugin::dialog_hooks().edit_site_credentials =
        [&](wxWindow* parent, SRemoteSiteDefinition& definition, const wxString& transcript) {
            EXPECT_EQ(static_cast<const void*>(&window_ui), static_cast<const void*>(parent));
            ++asked;
            shown = transcript.utf8_string();
            definition.set_user_info(u8s("joe"), u8s("secret"));
            return true;
        };

    // A command-line run gets no dialog.
    ZubSmartPtr<ZubRunnable> job = start_get(*remote(wrong), local.path + "/cli");
    EXPECT_EQ(1095, wait(job));
    EXPECT_EQ("Authentication failed", message_of(job));
    EXPECT_EQ(0, asked);

    // With a window the hook gives the right password.
    ZubSmartPtr<ZPFSCUrlUrl> url = remote(wrong);
    job = start_get(*url, local.path + "/gui", &window_ui);
    EXPECT_EQ(0, wait(job, &window_ui));
    EXPECT_EQ(1, asked);
    EXPECT_EQ(1, url->site()->credentials_prompt_count.load());
    EXPECT_EQ("content\n", read_file(local.path + "/gui"));
    // The dialog shows the refused login, its password hidden.
    EXPECT_NE(std::string::npos, shown.find("FTP [127.0.0.1]: > PASS -------")) << shown;
    EXPECT_NE(std::string::npos, shown.find("FTP [127.0.0.1]: < 530")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("wrong")) << shown;

    // A cancelled dialog stops the site's folder tests until the next user action.
    ZPFSCUrlFileSystemPlugin::dialog_hooks().edit_site_credentials =
        [&](wxWindow*, SRemoteSiteDefinition&, const wxString&) {
            ++asked;
            return false;
        };
    url = remote(wrong);
    job = start_get(*url, local.path + "/cancelled", &window_ui);
    EXPECT_EQ(1095, wait(job, &window_ui));
    EXPECT_EQ(2, asked);
    const auto sessions = [&] {
        const std::string log = pyftpd.log();
        std::size_t count = 0;
        for (std::size_t at = log.find("session opened"); at != std::string::npos;
             at = log.find("session opened", at + 1))
            ++count;
        return count;
    };
    const std::size_t sessions_before = sessions();
    ZubSmartPtr<IZPDCFileSystemItem> item = IZPDCVFSUrl::bind(*url_on_site(*url, "/elsewhere"));
    bool folder = false;
    EXPECT_EQ(1095, item->is_object_folder_safe(folder, &window_ui, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a connection would be logged by now
    EXPECT_EQ(sessions_before, sessions());
    // After a user action the server is asked again (and refuses the same password).
    url->site()->notify_new_user_volunteer_action();
    EXPECT_EQ(1095, item->is_object_folder_safe(folder, &window_ui, true));
    EXPECT_LT(sessions_before, sessions());

    // A second job of the site that needs credentials while the first one asks ends at once.
    url = remote(wrong);
    ZubSmartPtr<ZubRunnable> other = start_get(*url_on_site(*url, "/f.txt"), local.path + "/other", &window_ui);
    int other_code = -1;
    ZPFSCUrlFileSystemPlugin::dialog_hooks().edit_site_credentials =
        [&](wxWindow*, SRemoteSiteDefinition& definition, const wxString&) {
            EXPECT_TRUE(eventually([&] { return other->is_task_finished(); }));
            other_code = other->get_completion_state().code();
            definition.set_user_info(u8s("joe"), u8s("secret"));
            return true;
        };
    job = start_get(*url, local.path + "/first", &window_ui);
    EXPECT_EQ(0, wait(job, &window_ui));
    EXPECT_EQ(1095, other_code);
}

TEST_F(RemoteTransfers, CutDownloadsResumeAndReconnectionsAreSpacedAndBounded)
{
    const std::string bytes = random_bytes(256 * 1024, 9);
    {
        PyftpdServer once;
        once.options.cut_after = 64 * 1024;
        once.options.cuts = 1;
        START_OR_SKIP(once);
        write_file(once.root + "/f.bin", bytes);
        ASSERT_EQ(0, get(*remote(once.url("/f.bin")), local.path + "/once"));
        EXPECT_TRUE(bytes == read_file(local.path + "/once"));
        const Channels data = channels_of(once.events());
        ASSERT_EQ(2u, data.opened.size());
        EXPECT_LT(data.opened[1] - data.closed[0], 0.5); // handed over again at once
        EXPECT_NE(std::string::npos, once.log().find("REST ")) << once.log();
    }
    PyftpdServer always;
    always.options.cut_after = 64 * 1024;
    always.options.cuts = -1;
    START_OR_SKIP(always);
    write_file(always.root + "/f.bin", bytes);
    set_options([](ZPFSCUrlRemoteSiteOptions& o) {
        o.automatic_reconnection_after = 1;
        o.max_reconnection_count = 3;
    });
    ZubSmartPtr<ZubRunnable> job = start_get(*remote(always.url("/f.bin")), local.path + "/always");
    EXPECT_EQ(1060, wait(job));
    EXPECT_EQ("The connection with the server was lost", message_of(job));
    Channels data = channels_of(always.events());
    ASSERT_EQ(4u, data.opened.size());
    EXPECT_LT(data.opened[1] - data.opened[0], 0.7);
    EXPECT_GT(data.opened[2] - data.opened[1], 0.8);
    EXPECT_GT(data.opened[3] - data.opened[2], 0.8);

    write_file(always.events_path, "");
    set_options([](ZPFSCUrlRemoteSiteOptions& o) { o.automatic_reconnection_after = -11; });
    EXPECT_EQ(1060, get(*remote(always.url("/f.bin")), local.path + "/off"));
    EXPECT_EQ(1u, channels_of(always.events()).opened.size());

    // A server that stops sending ends the transfer after the stall time.
    PyftpdServer stalled;
    stalled.options.stall_after = 64 * 1024;
    START_OR_SKIP(stalled);
    write_file(stalled.root + "/f.bin", bytes);
    ZPFSCUrlFileSystemPlugin::set_stall_seconds(1);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(1060, get(*remote(stalled.url("/f.bin")), local.path + "/stalled"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST_F(RemoteTransfers, CancellingNewOptionsAndTheEndOfThreading)
{
    PyftpdServer pyftpd;
    pyftpd.options.throttle = 256 * 1024;
    START_OR_SKIP(pyftpd);
    const std::string bytes = random_bytes(512 * 1024, 11);
    write_file(pyftpd.root + "/f.bin", bytes);

    // A cancelled job answers at once; its transfer runs to the end.
    ZubSmartPtr<ZubRunnable> job = start_get(*remote(pyftpd.url("/f.bin")), local.path + "/cancelled");
    job->cancel();
    EXPECT_TRUE(job->is_task_finished());
    EXPECT_EQ(1004, job->get_completion_state().code());
    EXPECT_TRUE(eventually([&] { return channels_of(pyftpd.events()).closed.size() == 1; }));
    EXPECT_NE(std::string::npos, pyftpd.log().find("RETR")) << pyftpd.log();

    // New proxy settings stop the running transfer, which is handed over again and ends.
    write_file(pyftpd.events_path, "");
    job = start_get(*remote(pyftpd.url("/f.bin")), local.path + "/moved");
    ASSERT_TRUE(eventually([&] { return !channels_of(pyftpd.events()).opened.empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    set_options([](ZPFSCUrlRemoteSiteOptions& o) {
        o.use_proxy = true;
        o.use_no_proxy_mask = true;
        o.no_proxy_mask = u8s("127.0.0.1");
        o.http_proxy = NQUri(u8s("http://127.0.0.1:9/"));
    });
    EXPECT_EQ(0, wait(job));
    EXPECT_TRUE(bytes == read_file(local.path + "/moved"));
    EXPECT_EQ(2u, channels_of(pyftpd.events()).opened.size());

    plugin().disable_any_threading();
    EXPECT_FALSE(plugin().has_working_thread());
    ZubSmartPtr<ZubRunnable> refused;
    ZubSmartPtr<ZPFSCUrlUrl> url = remote(pyftpd.url("/f.bin"));
    EXPECT_EQ(1004, url->site()->get(*url, CZUBFileName(u8s(local.path + "/late")), &cli, refused));
}

TEST_F(RemoteTransfers, FailuresCompleteTheirJobOnly)
{
    VsftpdServer vsftpd;
    START_OR_SKIP(vsftpd);
    mkdir((vsftpd.root + "/pub").c_str(), 0755);
    write_file(vsftpd.root + "/pub/f.txt", "f\n");
    ZubSmartPtr<ZubRunnable> job = start_get(*remote(vsftpd.url("/pub/nope.txt")), local.path + "/nope");
    EXPECT_EQ(1001, wait(job));
    EXPECT_EQ("Remote file not found (" + vsftpd.url("/pub/nope.txt") + ")", message_of(job));

    const std::string unwritable = local.path + "/no/such/folder/f.txt";
    CZUBFile oracle(u8s(unwritable));
    const int expected = oracle.Open(kWrite | kCreateAlways).code();
    ASSERT_GE(expected, 1000);
    EXPECT_EQ(expected, get(*remote(vsftpd.url("/pub/f.txt")), unwritable));

    int served = 0;
    ZPFSCUrlFileSystemPlugin::set_serve_hook([&](Job&) {
        if (served++ == 0)
            throw std::runtime_error("broken");
    });
    EXPECT_EQ(1001, get(*remote(vsftpd.url("/pub/f.txt")), local.path + "/broken"));
    EXPECT_EQ(0, get(*remote(vsftpd.url("/pub/f.txt")), local.path + "/next"));
    EXPECT_EQ("f\n", read_file(local.path + "/next"));
}
