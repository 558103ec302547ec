// The update-check address: its exact form, the platform table through the injected system
// information, and the request a loopback server receives from libcurl and from curl.
#include "pallwick/common/src/services/NQUpdateCheck.h"

#include "Zub/zublin/platform/ZubSystem.h"
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "tests/pallwick/common/src/services/ProcessTestSupport.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using vindle_test::str;
using vindle_test::u8;

namespace
{
std::uint32_t g_kind = ZubSystem::EOsLinux;
std::uint32_t g_major = 6;
std::uint32_t g_minor = 1;

void fake_os_version(std::uint32_t& kind, std::uint32_t& major, std::uint32_t& minor)
{
    kind = g_kind;
    major = g_major;
    minor = g_minor;
}

const char* const guid = "0123456789ABCDEF0123456789ABCDEF";

class UpdateCheckTest : public testing::Test
{
protected:
    vindle_test::TempDir folder;

    void SetUp() override
    {
        use_system(ZubSystem::EOsLinux, 6, 1);
        set_base("http://127.0.0.1:8000");
    }
    void TearDown() override
    {
        fnSetPlatformProbe(SNQPlatformProbe());
        fnSetUpdateServiceSettings(SNQUpdateServiceSettings());
    }

    // The injected system; markers are looked for in the test's folder.
    void use_system(std::uint32_t kind, std::uint32_t major, std::uint32_t minor)
    {
        g_kind = kind;
        g_major = major;
        g_minor = minor;
        SNQPlatformProbe probe;
        probe.os_version = &fake_os_version;
        probe.executable_folder = u8(folder.path);
        fnSetPlatformProbe(probe);
    }
    static void set_base(const std::string& base)
    {
        SNQUpdateServiceSettings settings;
        settings.base_address = u8(base);
        fnSetUpdateServiceSettings(settings);
    }
    static std::string build(const ZubDate& date = ZubDate::from_time_t(-1, false),
                             bool in_future = false)
    {
        return str(fnBuildUpdateCheckUrl(u8("VND"), u8("2"), u8("5"), u8("205"), u8(guid), date,
                                         u8("en"), in_future));
    }
};
} // namespace

TEST_F(UpdateCheckTest, AddressBesideTheRealExecutable)
{
    // The markers lie beside the real binary; this test alone writes them there.
    fnSetPlatformProbe(SNQPlatformProbe{&fake_os_version, ZubDescStr()});
    const std::string marker = fnGetExecutableFolder().utf8_string() + "/debian.packaging";
    std::ofstream(marker).put('\n');
    const std::string url = build();
    std::remove(marker.c_str());
    EXPECT_EQ("http://127.0.0.1:8000/Support/soft_updates.asp?SID=VND&vma=2&vmi=5&b=205"
              "&GUID=0123456789ABCDEF0123456789ABCDEF&install=&lg=en&PID=LINGTK2&PVer=6.1"
              "&TKVer=&in_future=no&packaging=deb",
              url);
}

TEST_F(UpdateCheckTest, PlatformRows)
{
    struct Row
    {
        std::uint32_t kind, major, minor;
        std::vector<const char*> markers;
        std::vector<const char*> expected; // pieces of the address
    };
    const Row rows[] = {
        {ZubSystem::EOsLinux,
         6,
         1,
         {"debian.packaging", "rpm.packaging"},
         {"&PID=LINGTK2&", "&packaging=deb"}},
        {ZubSystem::EOsLinux, 6, 1, {"rpm.packaging"}, {"&packaging=rpm"}},
        {ZubSystem::EOsLinux, 5, 10, {}, {"&PVer=5.10&", "&packaging=tbz"}},
        {ZubSystem::EOsMacOSX,
         10,
         8,
         {},
         {"&PID=MACX&", "&PVer=10.8&", "&TKVer=&", "&packaging=dmgapp"}},
        {ZubSystem::EOsWindowsNT, 10, 0, {}, {"&PID=WIN32&", "&packaging=innosetup"}},
        {ZubSystem::EOsWindows9x, 4, 10, {}, {"&PID=WIN32&", "&packaging=innosetup"}},
        {ZubSystem::EOsSolaris, 5, 11, {}, {"&PID=SOLGTK2&", "&packaging=pkg.bz2"}},
        {ZubSystem::EOsOther, 1, 2, {"debian.packaging"}, {"&PID=&PVer=1.2&", "&packaging="}},
        {ZubSystem::EOsBSD, 13, 0, {}, {"&PID=&", "&packaging="}},
    };
    for (const Row& row : rows)
    {
        use_system(row.kind, row.major, row.minor);
        for (const char* marker : row.markers)
            std::ofstream(folder.file(marker)).put('\n');
        const std::string url = build();
        for (const char* marker : row.markers)
            std::remove(folder.file(marker).c_str());
        for (const std::string piece : row.expected)
            if (piece.rfind("&packaging=", 0) == 0) // the last pair
                EXPECT_EQ(piece, url.substr(url.rfind('&'))) << row.kind << ": " << url;
            else
                EXPECT_NE(std::string::npos, url.find(piece)) << row.kind << ": " << url;
        EXPECT_EQ(0u, url.rfind("http://127.0.0.1:8000/Support/soft_updates.asp?SID=VND&", 0));
    }

    ZubDescStr platform = u8("kept"), packaging = u8("kept");
    std::uint32_t values[4] = {9, 9, 9, 9};
    use_system(ZubSystem::EOsOther, 3, 4);
    fnGetPlatformAndPackaging(platform, values[0], values[1], values[2], values[3], packaging);
    EXPECT_EQ("kept", str(platform));
    EXPECT_EQ("kept", str(packaging));
    EXPECT_EQ(3u, values[0]);
    EXPECT_EQ(4u, values[1]);
    EXPECT_EQ(0u, values[2]);
    EXPECT_EQ(0u, values[3]);
}

TEST_F(UpdateCheckTest, DateFlagAndEncoding)
{
    const ZubDate date = ZubDate::from_time_t(1704164645, false); // 2024-01-02 03:04:05 UTC
    const std::string url = build(date, true);
    EXPECT_NE(std::string::npos, url.find("&install=2024%2F01%2F02%2003%3A04%3A05&")) << url;
    EXPECT_NE(std::string::npos, url.find("&in_future=yes&")) << url;

    const std::string odd =
        str(fnBuildUpdateCheckUrl(u8("A&B"), u8("2"), u8("5"), u8("205"), u8("x y=z"),
                                  ZubDate::from_time_t(-1, false), u8("pt_BR\xC3\xA9~-."), false));
    EXPECT_NE(std::string::npos, odd.find("?SID=A%26B&")) << odd;
    EXPECT_NE(std::string::npos, odd.find("&GUID=x%20y%3Dz&")) << odd;
    EXPECT_NE(std::string::npos, odd.find("&lg=pt_BR%C3%A9~-.&")) << odd;
}

TEST_F(UpdateCheckTest, EmptyBaseAddressMeansNoCheck)
{
    fnSetUpdateServiceSettings(SNQUpdateServiceSettings());
    EXPECT_TRUE(fnGetUpdateServiceSettings().base_address.is_empty());
    EXPECT_EQ("", build());
}

namespace
{
// A loopback HTTP server on 127.0.0.1 that answers every request with an empty 200 and
// records each request line.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 8) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        close(m_socket);
    }
    // The request lines received so far; waits briefly for stragglers first.
    std::vector<std::string> requests()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.clear();
    }

    int port = 0;

private:
    void serve()
    {
        while (!m_stop)
        {
            pollfd item{m_socket, POLLIN, 0};
            if (poll(&item, 1, 50) <= 0)
                continue;
            const int client = accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t count = recv(client, buffer, sizeof buffer, 0);
                if (count <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(count));
            }
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_requests.push_back(request.substr(0, request.find("\r\n")));
            }
            const char reply[] =
                "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!send(client, reply, sizeof reply - 1, 0);
            close(client);
        }
    }

    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<std::string> m_requests;
};

std::size_t discard(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}
} // namespace

TEST_F(UpdateCheckTest, LoopbackServerReceivesOneGetFromLibcurlAndCurl)
{
    LoopbackServer server;
    ASSERT_NE(0, server.port);
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
    set_base(base);
    const std::string url = build();
    ASSERT_EQ(0u, url.rfind(base, 0));
    const std::string target = url.substr(base.size());
    const std::string expected_line = "GET " + target + " HTTP/1.1";

    CURL* curl = curl_easy_init();
    ASSERT_NE(nullptr, curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    EXPECT_EQ(CURLE_OK, curl_easy_perform(curl));
    curl_easy_cleanup(curl);
    EXPECT_EQ(std::vector<std::string>{expected_line}, server.requests());

    // The keys in the table's order.
    std::string keys;
    std::string query = target.substr(target.find('?') + 1);
    for (std::size_t start = 0; start <= query.size();)
    {
        const std::size_t end = std::min(query.find('&', start), query.size());
        keys += query.substr(start, query.find('=', start) - start) + ",";
        start = end + 1;
    }
    EXPECT_EQ("SID,vma,vmi,b,GUID,install,lg,PID,PVer,TKVer,in_future,packaging,", keys);

    server.clear();
    vindle_test::run("curl -s --noproxy '*' -o /dev/null " + vindle_test::shell_quoted(url));
    EXPECT_EQ(std::vector<std::string>{expected_line}, server.requests());
}
