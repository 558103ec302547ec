// Real servers for tests: vsftpd and pyftpdlib, started by the test on 127.0.0.1 on a free
// port, each with a throw-away configuration in its own temporary folder, stopped by pid.
#pragma once

#include "tests/support/TempFile.h"

#include <string>
#include <sys/types.h>
#include <vector>

// A test server started, or the test skipped with the reason it could not start.
#define START_OR_SKIP(server)                                                                      \
    do                                                                                             \
    {                                                                                              \
        const std::string failure = (server).start();                                             \
        if (!failure.empty())                                                                      \
            GTEST_SKIP() << failure;                                                               \
    } while (0)

namespace vindle_test
{
// A port of 127.0.0.1 that was free a moment ago (bound to port 0, then closed).
int free_local_port();
// Whether something accepts connections on 127.0.0.1:`port`.
bool local_port_answers(int port);

// One server process: an argument vector started in its own process group, ended with the
// test's process (PR_SET_PDEATHSIG) and stopped by pid.
class ServerProcess
{
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { stop(); }

    // Starts `argv` (standard output and errors to `output_file`) and waits up to 10 s until
    // `port` answers; false (and stopped) when it did not.
    bool start(const std::vector<std::string>& argv, int port, const std::string& output_file);
    // SIGTERM, then SIGKILL after 2 s; reaps the process. Nothing when not running.
    void stop();
    // SIGKILL at once, reaped.
    void kill_now();
    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// vsftpd as the test's own process: anonymous logins into `root` with uploads, folders,
// renames and removals allowed, passive ports from a narrow range; the protocol dialogue in
// `log_path`.
struct VsftpdServer
{
    // Lines added to the configuration (later settings win).
    std::string extra_config;
    TempDir dir;
    std::string root; // served folder
    std::string log_path;
    int port = 0;
    ServerProcess process;
    // Empty on success, else why it could not start (tests skip with it).
    std::string start();
    // `scheme` "ftps" for implicit TLS.
    std::string url(const std::string& path = "/", const std::string& scheme = "ftp") const;
    std::string log() const { return read_file(log_path); }
};

// pyftpdlib with Debian's python3: one user with a password, the data channel optionally
// throttled, cut, stalled or slowed on uploads (the pause stops the whole server); one line per data channel opened and closed in `events_path`
// ("open <seconds> <active channels>", "close <seconds>"), the protocol in `log_path`.
struct PyftpdServer
{
    struct Options
    {
        std::string user = "joe";
        std::string password = "secret";
        long throttle = 0;   // bytes per second both ways, 0 none
        long cut_after = 0;  // downloads: the data channel is cut after this many bytes
        int cuts = 0;        // how many downloads are cut (-1 every one)
        long stall_after = 0; // downloads: sending stops (socket open) after these bytes
        int lifetime = 600;  // the server ends after this many seconds
        int read_pause_ms = 0; // uploads: a pause after each chunk stored, flushed first
        std::string removed_commands; // commands the server no longer knows, "," separated
    };
    TempDir dir;
    std::string root;
    std::string log_path;
    std::string events_path;
    int port = 0;
    Options options;
    ServerProcess process;
    std::string start();
    std::string url(const std::string& path = "/", bool with_credentials = true) const;
    std::string log() const { return read_file(log_path); }
    std::string events() const { return read_file(events_path); }
};
// nginx as the test's own process (`daemon off; master_process off;`), everything in its
// temporary folder: `root` served on `port` and with TLS (a self-signed certificate for
// 127.0.0.1 made by `openssl req`) on `tls_port`; "/dav/" takes PUT, "/protected/" asks for
// `user` and `password` (basic authentication, `openssl passwd -apr1`). The access log has
// one line per request: "<connection> <method> <uri> <status>".
struct NginxServer
{
    std::string user = "web";
    std::string password = "w3b-pass";
    TempDir dir;
    std::string root;
    std::string access_log_path;
    std::string certificate_path;
    int port = 0;
    int tls_port = 0;
    ServerProcess process;
    std::string start();
    std::string url(const std::string& path = "/", bool tls = false) const;
    std::string access_log() const { return read_file(access_log_path); }
};

// OpenSSH's sshd on 127.0.0.1 with a throw-away ed25519 host key, admitting the test's user
// by `client_key` (no pass phrase) through its own authorized_keys; its log in `log_path`,
// and SFTP by sshd's sftp-server, whose VERBOSE log of each request is in `sftp_log_path`.
// As root it runs in its own mount namespace with a
// tmpfs on /run (its privilege-separation folder), so nothing outside changes.
struct SshdServer
{
    TempDir dir;
    std::string root; // a folder for the test's files
    std::string user;
    std::string host_key;   // private; ".pub" beside it
    std::string client_key; // private; ".pub" beside it
    std::string log_path;
    std::string sftp_log_path;
    int port = 0;
    ServerProcess process;
    std::string start();
    // The 32 hexadecimal digits of the host key's MD5 fingerprint (ssh-keygen -E md5).
    std::string host_key_md5() const;
    std::string url(const std::string& path) const;
    std::string log() const { return read_file(log_path); }
    std::string sftp_log() const { return read_file(sftp_log_path); }
};

// tinyproxy in the foreground (`-d -c <file>`) on 127.0.0.1, asking for `user` and
// `password` (BasicAuth); CONNECT allowed to `connect_ports`; its log in `log_path`.
struct TinyproxyServer
{
    std::string user = "px";
    std::string password = "px-pass";
    std::vector<int> connect_ports;
    TempDir dir;
    std::string log_path;
    int port = 0;
    ServerProcess process;
    std::string start();
    // "http://[user:password@]127.0.0.1:<port>".
    std::string url(bool with_credentials) const;
    std::string log() const { return read_file(log_path); }
};

// An ssh-agent of the test's own holding one key; SSH_AUTH_SOCK names it while it lives
// (the test's process and the programs it starts), and it is ended by pid.
struct SshAgent
{
    TempDir dir;
    std::string pid;
    SshAgent() = default;
    SshAgent(const SshAgent&) = delete;
    SshAgent& operator=(const SshAgent&) = delete;
    ~SshAgent();
    // Empty on success, else why not.
    std::string start(const std::string& key);
};

} // namespace vindle_test
