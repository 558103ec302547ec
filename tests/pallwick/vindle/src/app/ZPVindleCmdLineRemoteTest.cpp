// Command-line runs of the built program on remote files: FTP sites on vsftpd (anonymous, plain
// and implicit TLS) and pyftpdlib (a password login), web files on nginx and SFTP files on
// sshd, started here on 127.0.0.1. Patches and merges are checked against GNU diff and diff3
// on the same bytes fetched by curl, the XML report by xmllint. Every run gets a fresh HOME and no display.
#include "tests/pallwick/vindle/src/app/ProgramRunSupport.h"
#include "tests/support/TestServers.h"

#include <gtest/gtest.h>

#include <string>

using namespace vindle_test;

namespace
{
// The hunks of a unified patch: everything from its first "@@".
std::string hunks_of(const std::string& patch)
{
    const std::size_t at = patch.find("@@");
    return at == std::string::npos ? std::string() : patch.substr(at);
}

class ZPVindleCmdLineRemoteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        write_file(dir.path + "/b.txt", "one\nTWO\nthree\nfour\n");
        for (int i = 1; i <= 12; ++i)
            base += "line number " + std::to_string(i) + " of the base text\n";
        write_file(dir.path + "/l.txt", replaced(base, "number 2 ", "NUMBER 2 "));
        write_file(dir.path + "/r.txt", replaced(base, "number 9 ", "Number 9 "));
    }
    static std::string replaced(std::string text, const std::string& from, const std::string& to)
    {
        return text.replace(text.find(from), from.size(), to);
    }
    SProgramRun run(const std::string& args) { return run_vindle(dir.path, args); }
    std::string shell_out(const std::string& command) { return run_command("cd " + dir.path + " && " + command); }

    TempDir dir;
    std::string base;
};
} // namespace

TEST_F(ZPVindleCmdLineRemoteTest, RemoteFilesAreComparedAndMerged)
{
    VsftpdServer vsftpd;
    START_OR_SKIP(vsftpd);
    PyftpdServer pyftpd;
    pyftpd.options.user = "bob";
    pyftpd.options.password = "s3cret";
    START_OR_SKIP(pyftpd);
    write_file(vsftpd.root + "/a.txt", "one\ntwo\nthree\n");
    write_file(vsftpd.root + "/base.txt", base);
    write_file(pyftpd.root + "/a.txt", "one\ntwo\nthree\n");
    const std::string anonymous = vsftpd.url("/a.txt");
    const std::string with_password = pyftpd.url("/a.txt");
    const std::string port = std::to_string(pyftpd.port);
    shell_out("curl -s " + shell_quoted(anonymous) + " -o fetched.txt");
    const std::string first = hunks_of(shell_out("diff -u fetched.txt b.txt"));
    const std::string second = hunks_of(shell_out("diff -u b.txt fetched.txt"));
    ASSERT_FALSE(first.empty());

    const struct
    {
        std::string args;
        int status;
        std::string hunks;     // of standard output, when not empty
        std::string in_error;  // in standard error, when not empty
    } cases[] = {
        {"--cli -u " + anonymous + " b.txt", 0, first, ""},
        {"--cli -u b.txt " + anonymous, 0, second, ""},
        {"--cli -u " + with_password + " b.txt", 0, first, ""},
        {"--cli -u ftp://bob:wrong@127.0.0.1:" + port + "/a.txt b.txt", 255, "", "Authentication failed"},
        {"--cli -u " + vsftpd.url("/missing.txt") + " b.txt", 255, "", vsftpd.url("/missing.txt")},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.args);
        const SProgramRun result = run(row.args);
        EXPECT_EQ(row.status, result.status) << result.err;
        if (!row.hunks.empty())
        {
            EXPECT_EQ(row.hunks, hunks_of(result.out)) << result.out;
        }
        if (!row.in_error.empty())
        {
            EXPECT_NE(std::string::npos, result.err.find(row.in_error)) << result.err;
        }
    }

    const SProgramRun merged = run("--cli -q --mode merge3 " + vsftpd.url("/base.txt") + " l.txt r.txt -o out.txt");
    EXPECT_EQ(0, merged.status) << merged.err;
    EXPECT_EQ(shell_out("diff3 -m l.txt " + shell_quoted(vsftpd.root + "/base.txt") + " r.txt"),
              read_file(dir.path + "/out.txt"));

    const SProgramRun xml = run("--cli -X xml " + with_password + " b.txt");
    EXPECT_EQ(0, xml.status) << xml.err;
    write_file(dir.path + "/report.xml", xml.out);
    int status = -1;
    run_command("xmllint --noout " + shell_quoted(dir.path + "/report.xml"), &status);
    EXPECT_EQ(0, status);
    // The source: its address for editing (no user information) and its site's user.
    EXPECT_NE(std::string::npos, xml.out.find("url=\"ftp://127.0.0.1:" + port + "/a.txt\"")) << xml.out;
    EXPECT_NE(std::string::npos, xml.out.find("username=\"bob\" server=\"127.0.0.1\" port=\"" + port + "\""));
    EXPECT_EQ(std::string::npos, xml.out.find(" password="));
    EXPECT_EQ(std::string::npos, xml.out.find("s3cret"));
}

TEST_F(ZPVindleCmdLineRemoteTest, SelfSignedServersAreRefusedWithoutABundle)
{
    int status = -1;
    const std::string stem = dir.path + "/server";
    run_command("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout " + stem + ".key -out " + stem
                    + ".crt -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null",
                &status);
    if (status != 0)
        GTEST_SKIP() << "openssl req failed (package openssl)";
    VsftpdServer vsftpd;
    vsftpd.extra_config = "ssl_enable=YES\nallow_anon_ssl=YES\nimplicit_ssl=YES\nrequire_ssl_reuse=NO\n"
                          "rsa_cert_file=" + stem + ".crt\nrsa_private_key_file=" + stem + ".key\n";
    START_OR_SKIP(vsftpd);
    write_file(vsftpd.root + "/a.txt", "one\ntwo\nthree\n");
    const SProgramRun result = run("--cli -u " + vsftpd.url("/a.txt", "ftps") + " b.txt");
    EXPECT_EQ(255, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("SSL peer certificate or SSH remote key was not OK"))
        << result.err;
}

TEST_F(ZPVindleCmdLineRemoteTest, WebFilesAreCompared)
{
    NginxServer nginx;
    START_OR_SKIP(nginx);
    write_file(nginx.root + "/a.txt", "one\ntwo\nthree\n");
    write_file(nginx.root + "/protected/a.txt", "one\ntwo\nthree\n");
    shell_out("curl -s " + shell_quoted(nginx.url("/a.txt")) + " -o fetched.txt");
    const std::string hunks = hunks_of(shell_out("diff -u fetched.txt b.txt"));
    ASSERT_FALSE(hunks.empty());
    const struct
    {
        std::string args;
        int status;
        std::string hunks;
        std::string in_error;
    } cases[] = {
        {"--cli -u " + nginx.url("/a.txt") + " b.txt", 0, hunks, ""},
        // The folder test's HEAD request finds no such item.
        {"--cli -u " + nginx.url("/nope.txt") + " b.txt", 255, "", nginx.url("/nope.txt") + " missing"},
        // The test's self-signed certificate, and no bundle in the resources folder.
        {"--cli -u " + nginx.url("/a.txt", true) + " b.txt", 255, "",
         "SSL peer certificate or SSH remote key was not OK"},
        {"--cli -u " + nginx.url("/protected/a.txt") + " b.txt", 255, "", "Authentication failed"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.args);
        const SProgramRun result = run(row.args);
        EXPECT_EQ(row.status, result.status) << result.err;
        if (!row.hunks.empty())
        {
            EXPECT_EQ(row.hunks, hunks_of(result.out)) << result.out;
        }
        if (!row.in_error.empty())
        {
            EXPECT_NE(std::string::npos, result.err.find(row.in_error)) << result.err;
        }
    }
}

TEST_F(ZPVindleCmdLineRemoteTest, SftpFilesNeedAKnownServerKey)
{
    SshdServer sshd;
    START_OR_SKIP(sshd);
    SshAgent agent;
    const std::string failure = agent.start(sshd.client_key);
    ASSERT_TRUE(failure.empty()) << failure;
    write_file(sshd.root + "/a.txt", "one\ntwo\nthree\n");
    const std::string hunks = hunks_of(shell_out("diff -u " + shell_quoted(sshd.root + "/a.txt") + " b.txt"));
    ASSERT_FALSE(hunks.empty());
    const std::string args = "--cli -u " + sshd.url(sshd.root + "/a.txt") + " b.txt";
    // The address for users carries no user name.
    const std::string refused = "SSL peer certificate or SSH remote key was not OK (sftp://127.0.0.1:" +
                                std::to_string(sshd.port) + sshd.root + "/a.txt)";

    // A new site checks the server key and knows no fingerprint: HOME's known_hosts decides.
    SProgramRun result = run(args);
    EXPECT_EQ(255, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(refused)) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(sshd.host_key_md5())) << result.err;

    const std::string ssh_dir = dir.path + "/home/.ssh";
    shell_out("mkdir -p " + shell_quoted(ssh_dir));
    const std::string scanned = run_command("ssh-keyscan -p " + std::to_string(sshd.port) + " 127.0.0.1 2>/dev/null");
    ASSERT_NE(std::string::npos, scanned.find("ssh-ed25519")) << scanned;
    write_file(ssh_dir + "/known_hosts", scanned);
    result = run(args);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(hunks, hunks_of(result.out)) << result.out;

    // The host listed with another key.
    const std::string other = read_file(sshd.client_key + ".pub");
    write_file(ssh_dir + "/known_hosts", scanned.substr(0, scanned.find(' ')) + " " + other);
    result = run(args);
    EXPECT_EQ(255, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(refused)) << result.err;
}
