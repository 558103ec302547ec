// SFTP sites against OpenSSH's sshd started here on 127.0.0.1: listings equal to `ls -A`,
// whole files byte-identical both ways, folders, removals and renames on names with blanks
// and double quotes (sshd's sftp-server log shows what was received), item queries through the
// parent's listing, key logins, and server keys checked by MD5 fingerprint or known hosts.
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "tests/pallwick/common/src/remote/RemotePluginsFixture.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestServers.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <dirent.h>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vindle_test;
using Job = ZPFSCUrlFileSystemPlugin::Job;
using Record = IZPDCFileSystemItem::SFileMetaData;

namespace
{
class SftpSites : public RemoteSitesTest
{
protected:
    void SetUp() override
    {
        RemoteSitesTest::SetUp();
        if (!sshd.process.running())
        {
            const std::string failure = sshd.start();
            if (!failure.empty())
                GTEST_SKIP() << failure;
        }
    }
    // A site on the served folder logging in with the test's key and checking `md5`.
    ZubSmartPtr<ZPFSCUrlUrl> site(const std::string& md5)
    {
        ZubSmartPtr<ZPFSCUrlUrl> url = remote_url(sshd.url(sshd.root));
        EXPECT_TRUE(url);
        SRemoteSiteDefinition definition = url->site()->site_definition();
        definition.authentication_kind = ezpcurl_auth_private_key;
        definition.private_key_file_path = u8s(sshd.client_key);
        definition.ssh_verify_server_pubkey_md5 = true;
        definition.ssh_server_pubkey_md5 = u8s(md5);
        url->site()->set_site_definition(definition);
        return url;
    }
    ZubSmartPtr<ZPFSCUrlUrl> at(const ZPFSCUrlUrl& root, const std::string& name)
    {
        return url_on_site(root, sshd.root + "/" + name);
    }
    int list(const ZPFSCUrlUrl& url, Listing& out)
    {
        ZubSmartPtr<IZPDCFolderContents> contents(new IZPDCFolderContents());
        ZubSmartPtr<ZubRunnable> runnable;
        int code = url.site()->list_folder(ZPUrlPtr(const_cast<ZPFSCUrlUrl*>(&url)), ZubDate::now(), &cli,
                                           contents, false, runnable);
        if (code < 1000 && runnable)
            code = wait(runnable);
        for (long i = 0; i < contents->count(); ++i)
        {
            const Record record = contents->item(i);
            out[str8(record.path)] = record.is_a_folder() ? "d"
                                     : record.has(Record::present_size) ? std::to_string(long(record.size))
                                                                        : "?";
        }
        return code;
    }
    int move(const ZPFSCUrlUrl& from, const ZPFSCUrlUrl& to)
    {
        ZubSmartPtr<ZubRunnable> runnable;
        const int code = from.site()->move(from, to, false, &cli, runnable);
        return code >= 1000 || !runnable ? code : wait(runnable);
    }

    static SshdServer sshd;
    TempDir local;
};
SshdServer SftpSites::sshd;

std::string random_bytes(std::size_t size)
{
    std::mt19937 random(7);
    std::string out(size, '\0');
    for (char& c : out)
        c = char(random());
    return out;
}
} // namespace

TEST_F(SftpSites, FilesListingsAndFolderOperations)
{
    const std::string bytes = random_bytes(1 << 20);
    write_file(sshd.root + "/a b", bytes);
    write_file(sshd.root + "/q\"x", "quote");
    write_file(sshd.root + "/\xc3\xa9", "accent");
    write_file(sshd.root + "/-x", "dash");
    mkdir((sshd.root + "/sub").c_str(), 0755);
    ZubSmartPtr<ZPFSCUrlUrl> root = site(sshd.host_key_md5());

    EXPECT_EQ("0 " + bytes, get(*at(*root, "a b"), local.path + "/copy"));
    Listing got;
    ASSERT_EQ(0, list(*root, got)) << message();
    EXPECT_EQ(served(sshd.root), got);

    // Uploads replace an existing target only once whole.
    write_file(local.path + "/up", random_bytes(300000));
    EXPECT_EQ(0, put(local.path + "/up", *at(*root, "a b"))) << message();
    EXPECT_EQ(read_file(local.path + "/up"), read_file(sshd.root + "/a b"));
    EXPECT_EQ(0, put(local.path + "/up", *at(*root, "new.bin"))) << message();
    EXPECT_EQ(read_file(local.path + "/up"), read_file(sshd.root + "/new.bin"));

    EXPECT_EQ(0, run(job_create_folder, *at(*root, "two words"))) << message();
    struct stat st;
    EXPECT_EQ(0, stat((sshd.root + "/two words").c_str(), &st));
    EXPECT_EQ(0, move(*at(*root, "q\"x"), *at(*root, "sub/q\"y"))) << message();
    EXPECT_EQ("quote", read_file(sshd.root + "/sub/q\"y"));
    EXPECT_EQ(0, run(job_remove_file, *at(*root, "sub/q\"y"))) << message();
    EXPECT_EQ(0, run(job_remove_folder, *at(*root, "two words"))) << message();
    EXPECT_NE(0, stat((sshd.root + "/two words").c_str(), &st));
    EXPECT_EQ(1091, run(job_set_dates, *at(*root, "-x")));
    // The server received the names whole, blanks and double quotes included.
    const std::string served_log = sshd.sftp_log();
    for (const std::string& request :
         {"mkdir name \"" + sshd.root + "/two words\"", "rename old \"" + sshd.root + "/q\"x\" new \"" + sshd.root + "/sub/q\"y\"",
          "remove name \"" + sshd.root + "/sub/q\"y\"", "rmdir name \"" + sshd.root + "/two words\""})
        EXPECT_NE(std::string::npos, served_log.find(request)) << request << "\n" << served_log;

    // Each on a new site: one listing of the parent answers, and fills the cache.
    EXPECT_EQ("f 4", query(*at(*site(sshd.host_key_md5()), "-x")));
    EXPECT_EQ("d", query(*at(*site(sshd.host_key_md5()), "sub")));
    EXPECT_EQ("1064", query(*at(*site(sshd.host_key_md5()), "missing")));
    ZubSmartPtr<ZPFSCUrlUrl> listed = site(sshd.host_key_md5());
    EXPECT_EQ("f 4", query(*at(*listed, "-x")));
    EXPECT_FALSE(IZPDCVFSUrl::bind(*at(*listed, "missing"))) << "the listing told the cache";
    ZubError::clear_thread_description();
}

TEST_F(SftpSites, ServerKeysAreChecked)
{
    write_file(sshd.root + "/k.txt", "key");
    const std::string refused = "1001 SSL peer certificate or SSH remote key was not OK";
    const struct
    {
        std::string md5, expected;
    } cases[] = {
        {sshd.host_key_md5(), "0 key"},
        {std::string(32, 'f'), refused},
        {"abc", refused},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.md5);
        EXPECT_EQ(row.expected, get(*at(*site(row.md5), "k.txt"), local.path + "/k").substr(0, row.expected.size()));
    }

    // No fingerprint: the known-hosts file decides.
    const std::string scanned = local.path + "/known_hosts", empty = local.path + "/empty";
    write_file(scanned, run_command("ssh-keyscan -p " + std::to_string(sshd.port) + " 127.0.0.1 2>/dev/null"));
    write_file(empty, "");
    for (const auto& [file, expected] : {std::pair{scanned, std::string("0 key")}, std::pair{empty, refused}})
    {
        SCOPED_TRACE(file);
        ASSERT_LT(apply_remote_options(cli, [&](ZPFSCUrlRemoteSiteOptions& options) {
                      options.ssh_known_hosts_path = u8s(file);
                  }),
                  1000);
        const std::string got = get(*at(*site(""), "k.txt"), local.path + "/k");
        EXPECT_EQ(expected, got.substr(0, expected.size())) << got;
        if (file == empty)
        {
            // The refusal names the key's fingerprint for the user to check.
            EXPECT_NE(std::string::npos, got.find(sshd.host_key_md5())) << got;
        }
    }
}

TEST_F(SftpSites, LoginsByKeyPassPhraseAgentAndRefusedPassword)
{
    write_file(sshd.root + "/l.txt", "login");
    const std::string phrase_key = local.path + "/phrase_key";
    int status = -1;
    run_command("ssh-keygen -q -t ed25519 -N 'pass phrase' -f " + shell_quoted(phrase_key), &status);
    ASSERT_EQ(0, status);
    const std::string authorized = sshd.dir.path + "/authorized_keys";
    write_file(authorized, read_file(authorized) + read_file(phrase_key + ".pub"));
    SshAgent agent;
    const std::string failure = agent.start(sshd.client_key);
    ASSERT_TRUE(failure.empty()) << failure;

    const auto login = [&](const std::function<void(SRemoteSiteDefinition&)>& change) {
        ZubSmartPtr<ZPFSCUrlUrl> root = site(sshd.host_key_md5());
        SRemoteSiteDefinition definition = root->site()->site_definition();
        change(definition);
        root->site()->set_site_definition(definition);
        const std::string got = get(*at(*root, "l.txt"), local.path + "/l");
        return got.substr(0, got.find(' ') == std::string::npos ? got.size() : got.find(' '));
    };
    EXPECT_EQ("0", login([&](SRemoteSiteDefinition& d) {
                  d.private_key_file_path = u8s(phrase_key);
                  d.private_key_passphrase = u8s("pass phrase");
              }));
    EXPECT_EQ("0", login([&](SRemoteSiteDefinition& d) { d.authentication_kind = ezpcurl_auth_agent; }));
    EXPECT_EQ("1095", login([&](SRemoteSiteDefinition& d) {
                  d.authentication_kind = ezpcurl_auth_password;
                  d.set_user_info(u8s(sshd.user), u8s("not-the-password"));
              }));
    unsetenv("SSH_AUTH_SOCK");
    EXPECT_EQ("1095", login([&](SRemoteSiteDefinition& d) { d.authentication_kind = ezpcurl_auth_agent; }));

    // No key file on the site: the options' one.
    ASSERT_LT(apply_remote_options(cli, [&](ZPFSCUrlRemoteSiteOptions& options) {
                  options.ssh_private_key_path = u8s(sshd.client_key);
              }),
              1000);
    EXPECT_EQ("0", login([&](SRemoteSiteDefinition& d) { d.private_key_file_path = ZubDescStr(); }));
}

namespace
{
// SIGKILL to every descendant of `root` (sshd's session processes: the connection drops while
// the listener stays); how many were killed.
int kill_descendants(pid_t root)
{
    std::map<pid_t, pid_t> parent_of;
    if (DIR* proc = opendir("/proc"))
    {
        while (const dirent* entry = readdir(proc))
        {
            const pid_t pid = pid_t(std::atol(entry->d_name));
            if (pid <= 0)
                continue;
            const std::string stat = read_file("/proc/" + std::string(entry->d_name) + "/stat");
            const std::size_t end = stat.rfind(')');
            if (end != std::string::npos && end + 4 < stat.size())
                parent_of[pid] = pid_t(std::atol(stat.c_str() + end + 4)); // ") S <ppid>"
        }
        closedir(proc);
    }
    std::set<pid_t> tree{root};
    for (std::size_t before = 0; before != tree.size();)
    {
        before = tree.size();
        for (const auto& [pid, parent] : parent_of)
            if (tree.count(parent))
                tree.insert(pid);
    }
    int killed = 0;
    for (const pid_t pid : tree)
        if (pid != root && kill(pid, SIGKILL) == 0)
            ++killed;
    return killed;
}
} // namespace

// Uploads go to a scratch name renamed over the target once whole: a connection cut mid-way
// leaves the old target byte for byte, a completed upload replaces it.
TEST_F(SftpSites, AnUploadCutMidWayLeavesTheTargetIntact)
{
    const std::string old_bytes(5000, 'o'), new_bytes = random_bytes(64 << 20);
    write_file(sshd.root + "/target", old_bytes);
    write_file(local.path + "/big", new_bytes);
    ASSERT_LT(apply_remote_options(cli, [](ZPFSCUrlRemoteSiteOptions& options) { options.max_reconnection_count = 0; }),
              1000);
    ZubSmartPtr<ZPFSCUrlUrl> root = site(sshd.host_key_md5());
    ZubSmartPtr<ZubRunnable> runnable;
    ASSERT_EQ(0, root->site()->put(CZUBFileName(u8s(local.path + "/big")), *at(*root, "target"), &cli, runnable));
    ASSERT_TRUE(runnable);
    // Cut once a scratch sibling holds a MiB.
    bool cut = false;
    for (int i = 0; i < 20000 && !cut; ++i)
    {
        for (const auto& [name, size] : served(sshd.root))
            if (name != "target" && size != "d" && std::stol(size) > (1 << 20))
                cut = kill_descendants(sshd.process.pid()) > 0;
        if (!cut)
            usleep(500);
    }
    ASSERT_TRUE(cut) << "the upload was never seen under way";
    EXPECT_LE(1000, wait(runnable));
    EXPECT_TRUE(read_file(sshd.root + "/target") == old_bytes);

    ASSERT_LT(apply_remote_options(cli, [](ZPFSCUrlRemoteSiteOptions& options) { options.max_reconnection_count = 20; }),
              1000);
    EXPECT_EQ(0, put(local.path + "/big", *at(*site(sshd.host_key_md5()), "target"))) << message();
    EXPECT_TRUE(read_file(sshd.root + "/target") == new_bytes);
}
