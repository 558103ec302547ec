// HTTP and HTTPS sites against nginx started here on 127.0.0.1: whole files both ways and
// byte-identical, one connection per request (nginx's $connection), answers outside 2xx
// never saved as content, item queries by HEAD, basic authentication, and the operations
// web sites do not have. Peers: nginx's access log, the served folder.
#include "pallwick/common/src/remote/ZPFSCUrlFileSystem.h"
#include "pallwick/common/src/services/NQCmdLineUserInterface.h"
#include "pallwick/common/src/services/ZPApp.h"
#include "tests/pallwick/common/src/remote/RemotePluginsFixture.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestServers.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace vindle_test;
using Job = ZPFSCUrlFileSystemPlugin::Job;
using Record = IZPDCFileSystemItem::SFileMetaData;

namespace
{
// The application as the transfers see it: only its resources folder.
class ResourcesApp : public ZPApp
{
public:
    void log_message(const ZubDescriptiveError&, bool, const wxString&) override {}
    wxString get_resources_dir() const override { return folder; }
    wxString folder;
};

// GoogleTest builds a new fixture for each test, so the two temporary folders and the application
// object start fresh, while the static server and its folder live on from test to test. Files
// served and log lines written by one test are still there for the next.
class HttpSites : public RemoteSitesTest
{
protected:
    void SetUp() override
    {
        RemoteSitesTest::SetUp();
        // The server starts with the first test that needs it; a failed start leaves it not
        // running, so the next test tries again. The skip returns from SetUp at once, before an
        // application is registered, and GoogleTest still calls TearDown.
        if (!nginx.process.running())
        {
            const std::string failure = nginx.start();
            if (!failure.empty())
                GTEST_SKIP() << failure;
        }
        // The test certificate is the only authority the transfers trust.
        write_file(resources.path + "/ca-bundle.crt", read_file(nginx.certificate_path));
        // The certificate bundle and the folder name are in place before the application is
        // registered, so a transfer that asks for the resources finds them complete.
        app.folder = wxString::FromUTF8(resources.path);
        IZPDCFileSystemPlugin::set_application(nullptr, &app);
    }
    void TearDown() override
    {
        // The base class tears down while the application is still registered. The pointer is
        // withdrawn afterwards because it refers to a member of this fixture, which is about to be
        // destroyed.
        RemoteSitesTest::TearDown();
        IZPDCFileSystemPlugin::set_application(nullptr, nullptr);
    }

    // The shared forms, on the URL a text makes.
    using RemoteSitesTest::get;
    using RemoteSitesTest::put;
    using RemoteSitesTest::query;
    using RemoteSitesTest::run;
    // The temporary that remote() returns lives until the whole return expression is done, so the
    // URL object outlasts the call. The result is a code, a space, then the file's bytes or the
    // error text: "0 served" style on success, "1001 ..." on failure.
    std::string get(const std::string& url, const std::string& local) { return get(*remote(url), local); }
    int put(const std::string& local, const std::string& url) { return put(local, *remote(url)); }
    int run(EJobKind kind, const std::string& url) { return run(kind, *remote(url)); }
    std::string query(const std::string& url) { return query(*remote(url)); }

    // Shared by the whole test case, so checks on its access log must allow for lines of earlier
    // requests.
    static NginxServer nginx;
    TempDir resources;
    TempDir local;
    ResourcesApp app;
};
NginxServer HttpSites::nginx;

// Builds 300 x 256 = 76800 bytes holding each byte value, zero, CR and LF included, so a text
// conversion or a cut at a zero byte shows up in the comparison.
std::string all_bytes()
{
    std::string bytes;
    for (int round = 0; round < 300; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
    return bytes;
}
} // namespace

TEST_F(HttpSites, WholeFilesOverBothSchemesEachOnItsOwnConnection)
{
    const std::string bytes = all_bytes();
    write_file(nginx.root + "/a.bin", bytes);
    // The log's length at this point marks where this test's own lines begin; the substr below
    // drops what came before.
    const std::string before = nginx.access_log();
    for (bool tls : {false, true})
    {
        SCOPED_TRACE(tls ? "https" : "http");
        // The second round asks for the same file under the same scheme, which is where a kept
        // connection could be reused. It also overwrites the copy left by the first.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ("0 " + bytes, get(nginx.url("/a.bin", tls), local.path + "/copy"));
    }
    // Four requests, four connections.
    std::istringstream lines(nginx.access_log().substr(before.size()));
    // A set drops duplicates: four requests over three connections would still count 4 below but
    // leave 3 entries here.
    std::set<std::string> connections;
    std::string line;
    int requests = 0;
    while (std::getline(lines, line))
        if (line.find(" /a.bin 200") != std::string::npos)
        {
            ++requests;
            // The connection number is the text before the first space, so a line beginning "17 "
            // adds "17".
            connections.insert(line.substr(0, line.find(' ')));
        }
    EXPECT_EQ(4, requests) << nginx.access_log();
    EXPECT_EQ(4u, connections.size()) << nginx.access_log();

    write_file(local.path + "/up.bin", bytes);
    EXPECT_EQ(0, put(local.path + "/up.bin", nginx.url("/dav/up.bin"))) << message();
    EXPECT_EQ(bytes, read_file(nginx.root + "/dav/up.bin"));
}

TEST_F(HttpSites, AnswersOutside2xxAreFailuresNeverContent)
{
    write_file(nginx.root + "/a.txt", "served\n");
    // The result is not checked, since the shared server folder may already hold this directory.
    mkdir((nginx.root + "/dir").c_str(), 0755);
    write_file(nginx.root + "/protected/p.txt", "guarded\n");
    const std::string nope = nginx.url("/nope.txt");
    // Each row pairs a URL with the exact text get() must return. No credentials and a wrong
    // password end in the same 1095, and the last row shows that the right ones open the same
    // file.
    const struct
    {
        std::string url, expected;
    } cases[] = {
        {nope, "1001 HTTP response code said error (" + nope + ")"},
        {nginx.url("/nope.txt", true), "1001 HTTP response code said error (" + nginx.url("/nope.txt", true) + ")"},
        // nginx answers 301 for a folder without its slash.
        {nginx.url("/dir"), "1001 HTTP response code said error (" + nginx.url("/dir") + ")"},
        {nginx.url("/protected/p.txt"), "1095 Authentication failed"},
        {"http://" + nginx.user + ":wrong@127.0.0.1:" + std::to_string(nginx.port) + "/protected/p.txt",
         "1095 Authentication failed"},
        {"http://" + nginx.user + ":" + nginx.password + "@127.0.0.1:" + std::to_string(nginx.port)
             + "/protected/p.txt",
         "0 guarded\n"},
    };
    int n = 0;
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.url);
        // Each row gets its own target, copy1 to copy6, so a file found there can't come from
        // another row.
        const std::string target = local.path + "/copy" + std::to_string(++n);
        EXPECT_EQ(row.expected, get(row.url, target));
        // Success is code 0 and the failures expected here start with 1, so the first character
        // tells the rows apart.
        if (row.expected[0] != '0')
        {
            // The caller's local file (a temporary beside the real target) holds no page.
            EXPECT_EQ("", read_file(target)) << "an answer page became the local copy";
        }
    }
}

TEST_F(HttpSites, QueriesAreHeadRequestsAndOtherOperationsAre1091)
{
    write_file(nginx.root + "/a.txt", "12345");
    // The answer is the item's kind and its size: "12345" is five bytes, hence "f 5". A HEAD
    // answer has no body, so the size has to come from its headers.
    EXPECT_EQ("f 5", query(nginx.url("/a.txt")));
    EXPECT_EQ("f 5", query(nginx.url("/a.txt", true)));
    // A missing item has its own code in a query, 1064, where fetching the same path gives 1001.
    EXPECT_EQ("1064", query(nginx.url("/nope.txt")));
    EXPECT_NE(std::string::npos, nginx.access_log().find(" HEAD /a.txt 200")) << nginx.access_log();

    ZubSmartPtr<ZPFSCUrlUrl> root = remote(nginx.url("/"));
    ZubSmartPtr<IZPDCFolderContents> contents(new IZPDCFolderContents());
    ZubSmartPtr<ZubRunnable> runnable;
    int code = root->site()->list_folder(ZPUrlPtr(root.pointer()), ZubDate::now(), &cli, contents,
                                         false, runnable);
    // The refusal may come straight from the call or from the job it hands back. A code below 1000
    // with a job means the outcome is still to come, so it is waited for.
    if (code < 1000 && runnable)
        code = wait(runnable);
    EXPECT_EQ(1091, code);
    // The path lies under /dav, where the first test's upload succeeds, so the 1091 can't be put
    // down to a folder that refuses writing.
    for (EJobKind kind : {job_create_folder, job_remove_folder, job_remove_file, job_set_dates})
        EXPECT_EQ(1091, run(kind, nginx.url("/dav/x"))) << kind;
    struct stat st;
    // A non-zero result means that the path does not exist, so the refused folder creation left
    // nothing on the server.
    EXPECT_NE(0, stat((nginx.root + "/dav/x").c_str(), &st));
    EXPECT_EQ("12345", read_file(nginx.root + "/a.txt"));
}

TEST_F(HttpSites, RequestsAreLoggedWithTheirAuthorisationHidden)
{
    write_file(nginx.root + "/protected/p.txt", "guarded\n");
    KeptLogInterface ui;
    ASSERT_LT(apply_remote_options(ui, [](ZPFSCUrlRemoteSiteOptions& options) { options.log_cmds = true; }),
              1000);
    ZubSmartPtr<ZPFSCUrlUrl> file = remote("https://" + nginx.user + ":" + nginx.password + "@127.0.0.1:"
                                           + std::to_string(nginx.tls_port) + "/protected/p.txt");
    ZubSmartPtr<ZubRunnable> runnable;
    // The transfer is started by hand because the log is read back from this interface, so it has
    // to be the one passed to both get() and the wait.
    ASSERT_EQ(0, file->site()->get(*file, CZUBFileName(u8s(local.path + "/p")), &ui, runnable));
    ASSERT_EQ(0, IZPDCFileSystem::wait_for_runnable(runnable, &ui, -1)) << message();
    const std::string text = logged_text(ui.get_log());
    EXPECT_NE(std::string::npos, text.find("HTTPS [127.0.0.1]: > GET /protected/p.txt HTTP/1.1")) << text;
    // The line breaks on both sides pin the whole header value: a mask that left the scheme or
    // part of the credentials in place would not match.
    EXPECT_NE(std::string::npos, text.find("\nAuthorization: -------\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("HTTPS [127.0.0.1]: < HTTP/1.1 200 OK")) << text;
    EXPECT_EQ(std::string::npos, text.find(nginx.password)) << text;
    // Basic authentication sends user and password in Base64, where the plain password does not
    // appear, so the encoded form needs a search of its own.
    EXPECT_EQ(std::string::npos, text.find("Basic d2")) << text;
    // The log holds the headers of the exchange, not the content of the file.
    EXPECT_EQ(std::string::npos, text.find("guarded")) << text;
}

TEST_F(HttpSites, ProxiesWithAndWithoutTheirCredentials)
{
    TinyproxyServer proxy;
    // HTTPS passes the proxy through a CONNECT tunnel, and tinyproxy limits those to the ports it
    // is given. The list has to be set before the proxy starts.
    proxy.connect_ports = {nginx.tls_port};
    START_OR_SKIP(proxy);
    write_file(nginx.root + "/p.txt", "proxied\n");
    const auto through = [&](const std::string& proxy_url, const std::string& mask) {
        EXPECT_LT(apply_remote_options(cli, [&](ZPFSCUrlRemoteSiteOptions& options) {
                      options.use_proxy = true;
                      options.http_proxy = NQUri(u8s(proxy_url));
                      options.use_no_proxy_mask = !mask.empty();
                      options.no_proxy_mask = u8s(mask);
                  }),
                  1000);
    };
    // Counts the requests in the proxy's log so far. The log is cumulative, so callers compare two
    // counts; searching on from at + 1 moves past the hit just counted.
    const auto requests = [&] {
        const std::string log = proxy.log();
        std::size_t count = 0;
        for (std::size_t at = log.find("Request (file descriptor"); at != std::string::npos;
             at = log.find("Request (file descriptor", at + 1))
            ++count;
        return count;
    };
    through(proxy.url(true), "");
    EXPECT_EQ("0 proxied\n", get(nginx.url("/p.txt"), local.path + "/1"));
    EXPECT_EQ("0 proxied\n", get(nginx.url("/p.txt", true), local.path + "/2"));
    const std::size_t used = requests();
    // Both files would also arrive if the proxy were ignored, so this count is the proof that it
    // was used. It is a lower bound, leaving room for extra requests in one transfer.
    EXPECT_LE(2u, used) << proxy.log() << read_file(proxy.dir.path + "/tinyproxy.out");

    // The proxy's credentials are hidden in the transfer log.
    {
        KeptLogInterface ui;
        // The change touches one field, so the proxy with its credentials set above stays in force
        // for this transfer.
        ASSERT_LT(apply_remote_options(ui, [](ZPFSCUrlRemoteSiteOptions& options) { options.log_cmds = true; }),
                  1000);
        ZubSmartPtr<ZPFSCUrlUrl> file = remote(nginx.url("/p.txt"));
        ZubSmartPtr<ZubRunnable> runnable;
        ASSERT_EQ(0, file->site()->get(*file, CZUBFileName(u8s(local.path + "/logged")), &ui, runnable));
        ASSERT_EQ(0, IZPDCFileSystem::wait_for_runnable(runnable, &ui, -1)) << message();
        const std::string text = logged_text(ui.get_log());
        EXPECT_NE(std::string::npos, text.find("\nProxy-Authorization: -------\r\n")) << text;
        EXPECT_EQ(std::string::npos, text.find(proxy.password)) << text;
        ASSERT_LT(apply_remote_options(ui, [](ZPFSCUrlRemoteSiteOptions& options) { options.log_cmds = false; }),
                  1000);
    }

    // Without its credentials the proxy answers 407: plain requests and tunnels alike ask.
    through(proxy.url(false), "");
    EXPECT_EQ("1095", get(nginx.url("/p.txt"), local.path + "/3").substr(0, 4));
    // Code 1095 is shared with a site's own refusal; the detail 100 marks the proxy's. It is read
    // from this thread's last error, so it must be checked before the next transfer.
    EXPECT_EQ(100u, ZubError::get_thread_description().sub_code);
    const std::string tunnel = get(nginx.url("/p.txt", true), local.path + "/4");
    EXPECT_EQ("1095", tunnel.substr(0, 4)) << tunnel;
    EXPECT_EQ(100u, ZubError::get_thread_description().sub_code);

    // A mask matching the server goes direct.
    through(proxy.url(false), "127.0.0.1");
    // The proxy set here has no credentials, so a mask that was ignored would fail with 1095. The
    // unchanged count shows that the request did not reach the proxy at all.
    const std::size_t before = requests();
    EXPECT_EQ("0 proxied\n", get(nginx.url("/p.txt"), local.path + "/5"));
    EXPECT_EQ(before, requests()) << proxy.log();
}

namespace
{
// A command-line interface with a window token: the dialog hooks get it and never read it.
class WindowInterface : public NQCmdLineUserInterface
{
public:
    wxWindow* ui_get_scope() const override
    {
        // The object's own address serves as a non-null window. It is not a wxWindow, so a hook
        // that dereferenced it would have undefined behaviour; the hooks in these tests leave that
        // parameter unnamed.
        return reinterpret_cast<wxWindow*>(const_cast<WindowInterface*>(this));
    }
};
} // namespace

// The proxy's 407 is a credentials request of its own (detail 100): without a window it
// fails; with one, the proxy hook's answer is stored by an options job and the transfer goes on.
TEST_F(HttpSites, ProxyCredentialsFromTheHookAreStoredInTheOptions)
{
    TinyproxyServer proxy;
    START_OR_SKIP(proxy);
    write_file(nginx.root + "/h.txt", "hooked\n");
    ASSERT_LT(apply_remote_options(cli, [&](ZPFSCUrlRemoteSiteOptions& options) {
                  options.use_proxy = true;
                  options.http_proxy = NQUri(u8s(proxy.url(false)));
              }),
              1000);
    int asked = 0;
    std::string shown;
    // The hook answers through its reference parameter and accepts by returning true. It captures
    // local variables by reference, so it must not outlive this test.
    ZPFSCUrlFileSystemPlugin::dialog_hooks().edit_proxy = [&](wxWindow*, NQUri& uri, const wxString& transcript) {
        ++asked;
        shown = transcript.utf8_string();
        uri = NQUri(u8s(proxy.url(true)));
        return true;
    };
    // A failed ASSERT returns early, so a destructor clears the hooks on each way out. Being
    // declared after the variables the hook captures, it is destroyed before them.
    struct Unhook
    {
        ~Unhook() { ZPFSCUrlFileSystemPlugin::dialog_hooks() = {}; }
    } unhook;

    EXPECT_EQ("1095", get(nginx.url("/h.txt"), local.path + "/cli").substr(0, 4));
    EXPECT_EQ(100u, ZubError::get_thread_description().sub_code);
    // Without a window the hook is not consulted, and the stored proxy address stays as it was.
    EXPECT_EQ(0, asked);
    EXPECT_TRUE(plugin().options_copy().http_proxy == NQUri(u8s(proxy.url(false))));

    WindowInterface window;
    ZubSmartPtr<ZPFSCUrlUrl> url = remote(nginx.url("/h.txt"));
    ZubSmartPtr<ZubRunnable> runnable;
    ASSERT_EQ(0, url->site()->get(*url, CZUBFileName(u8s(local.path + "/gui")), &window, runnable));
    EXPECT_EQ(0, IZPDCFileSystem::wait_for_runnable(runnable, &window, -1)) << message();
    // Exactly one question: the transfer resumed with the first answer, and the check below finds
    // that answer, credentials included, in the plugin's options.
    EXPECT_EQ(1, asked);
    EXPECT_EQ("hooked\n", read_file(local.path + "/gui"));
    EXPECT_TRUE(plugin().options_copy().http_proxy == NQUri(u8s(proxy.url(true))));
    // The transcript handed to the hook shows the proxy's refusal, so the user can see why the
    // question is asked.
    EXPECT_NE(std::string::npos, shown.find("407")) << shown;
    EXPECT_EQ(std::string::npos, shown.find(proxy.password)) << shown;
}

// The protected location refuses a command-line run; with a window, the site hook's user and
// password are kept in the site and the file comes.
TEST_F(HttpSites, SiteCredentialsFromTheHookOpenTheProtectedLocation)
{
    write_file(nginx.root + "/protected/s.txt", "guarded\n");
    int asked = 0;
    // The hook fills in the site definition it is given. The URL below carries no user, so the
    // credentials that open the file can come from nowhere else.
    ZPFSCUrlFileSystemPlugin::dialog_hooks().edit_site_credentials =
        [&](wxWindow*, SRemoteSiteDefinition& definition, const wxString&) {
            ++asked;
            definition.authentication_kind = ezpcurl_auth_password;
            definition.set_user_info(u8s(nginx.user), u8s(nginx.password));
            // Calls one to four accept and the fifth returns false, so a server that kept refusing
            // would end in a failed check instead of a hanging test.
            return asked < 5; // a refused answer asks again; never for ever
        };
    struct Unhook
    {
        ~Unhook() { ZPFSCUrlFileSystemPlugin::dialog_hooks() = {}; }
    } unhook;
    EXPECT_EQ("1095", get(nginx.url("/protected/s.txt"), local.path + "/cli").substr(0, 4));
    EXPECT_EQ(0, asked);

    WindowInterface window;
    ZubSmartPtr<ZPFSCUrlUrl> url = remote(nginx.url("/protected/s.txt"));
    ZubSmartPtr<ZubRunnable> runnable;
    ASSERT_EQ(0, url->site()->get(*url, CZUBFileName(u8s(local.path + "/gui")), &window, runnable));
    EXPECT_EQ(0, IZPDCFileSystem::wait_for_runnable(runnable, &window, -1)) << message();
    // One call means that the first answer was accepted and used for the repeated request.
    EXPECT_EQ(1, asked);
    EXPECT_EQ("guarded\n", read_file(local.path + "/gui"));
}
