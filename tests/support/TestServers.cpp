// Test servers on 127.0.0.1: free ports, processes in their own group, vsftpd and pyftpdlib.
#include "tests/support/TestServers.h"
#include "tests/support/TestProcess.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <chrono>
#include <pwd.h>
#include <unistd.h>

namespace vindle_test
{
namespace
{
// Port and address are stored in network byte order. Port 0 is allowed: bind then picks a free
// one, which free_local_port relies on.
sockaddr_in local_address(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The script takes its 13 arguments by position, in the order PyftpdServer::start passes them.
// `cuts` is shared by all data channels: with 2, the first two downloads to reach `cut_after` are
// closed, the count gets to 0 and later ones run through; -1 is never counted down, so it goes on
// cutting. A stalled channel leaves the event loop but keeps its socket open, so the client sees
// silence and no end. `_counted` keeps a second close() from lowering the active count twice.
const char pyftpd_script[] = R"PY(
import logging, sys, time
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

port, root, user, password, log_path, events_path = sys.argv[1:7]
throttle, cut_after, cuts, stall_after, lifetime, read_pause = (int(v) for v in sys.argv[7:13])
removed = [c for c in sys.argv[13].split(",") if c]
logging.basicConfig(filename=log_path, level=logging.DEBUG, format="%(asctime)s %(message)s")
events = open(events_path, "a", buffering=1)
state = {"active": 0, "cuts": cuts}

class Data(ThrottledDTPHandler):
    read_limit = throttle
    write_limit = throttle
    def __init__(self, sock, cmd_channel):
        super().__init__(sock, cmd_channel)
        state["active"] += 1
        events.write("open %.3f %d\n" % (time.time(), state["active"]))
        self._counted = True
        self._stalled = False
    def handle_read(self):
        super().handle_read()
        if read_pause and self.file_obj is not None and not self.file_obj.closed:
            self.file_obj.flush()
            time.sleep(read_pause / 1000.0)
    handle_read_event = handle_read  # the base binds its own handle_read to the event
    def send(self, data):
        if self._stalled:
            return 0
        sent = super().send(data)
        if cut_after and self.tot_bytes_sent >= cut_after and state["cuts"] != 0:
            if state["cuts"] > 0:
                state["cuts"] -= 1
            self.handle_close()
        elif stall_after and self.tot_bytes_sent >= stall_after:
            self._stalled = True
            self.del_channel()
        return sent
    def close(self):
        if self._counted:
            self._counted = False
            state["active"] -= 1
            events.write("close %.3f\n" % time.time())
        super().close()

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
class Handler(FTPHandler):
    proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items()
                  if k not in removed and k.split(" ")[0] not in removed}
Handler.authorizer = authorizer
Handler.dtp_handler = Data
Handler.passive_ports = None
Handler.permit_foreign_addresses = False
Handler.auth_failed_timeout = 0.1
server = FTPServer(("127.0.0.1", int(port)), Handler)
end = time.time() + lifetime
while time.time() < end:
    server.serve_forever(timeout=0.2, blocking=False)
server.close_all()
)PY";

// Tries `attempt` with new free ports until it starts (a port taken in between gives
// "address in use"); the last failure otherwise.
template <class Attempt>
std::string with_free_port(int& port, Attempt attempt)
{
    std::string failure;
    // A failed attempt is repeated whatever its cause, so a server that runs but never answers
    // costs the full wait of ServerProcess::start five times before the test hears of it.
    for (int tries = 0; tries < 5; ++tries)
    {
        // `port` is the server object's own member: it must be set before `attempt` runs, because
        // the attempt writes it into the configuration or arguments.
        port = free_local_port();
        if (port <= 0)
            return "no free port on 127.0.0.1";
        failure = attempt();
        if (failure.empty())
            return failure;
    }
    return failure;
}
} // namespace

int free_local_port()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address = local_address(0);
    socklen_t length = sizeof address;
    int port = -1;
    // bind to port 0 makes the kernel choose, and getsockname reads the choice back into
    // `address`. If either fails, `port` stays -1, which with_free_port takes as no port.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    // Closing gives the port up so that the server can bind it. Another process may bind it first,
    // which is why callers go through with_free_port.
    close(fd);
    return port;
}

// A real connection is made and dropped at once, so a server being probed sees a client that sends
// nothing.
bool local_port_answers(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address = local_address(port);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

bool ServerProcess::start(const std::vector<std::string>& argv, int port,
                          const std::string& output_file)
{
    // Ends an earlier process of this object first; its pid would otherwise be overwritten and the
    // process never reaped.
    stop();
    std::vector<char*> args;
    // execv wants char* but doesn't change the strings. The pointers belong to `argv`, which
    // outlives the call, and the array is built before the fork so that the child needn't allocate
    // memory.
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Taken before the fork so that the child can tell whether its parent is still the one that
    // started it.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
    {
        // Makes the child leader of a new group whose id equals its pid; stop() and kill_now()
        // reach the server's own children by signalling -m_pid.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal is sent only for a parent that dies after prctl. If it died before, the
        // child already has another parent and must leave by itself.
        if (getppid() != parent)
            _exit(127);
        // Appending keeps the messages of earlier attempts when with_free_port starts the server
        // again with the same file.
        const int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out >= 0)
        {
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0)
            dup2(in, 0);
        // execv doesn't search PATH, so argv[0] has to be a full path.
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers
        // copied from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    m_pid = pid;
    // 1000 rounds of 10 ms make the 10 s limit. Each round looks at the port first, then whether
    // the server has already ended, so a bad configuration fails at once and not after the whole
    // wait.
    for (int i = 0; i < 1000; ++i)
    {
        if (local_port_answers(port))
            return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            // waitpid has reaped the child, so its pid may be given to another process; clearing
            // it keeps stop() from signalling a stranger.
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop();
    return false;
}

// The server's session processes (vsftpd's, sshd's) share its process group and may outlive
// it for a moment, still writing in the test's folder: the whole group is stopped, and waited
// for until none of it is left, before the folder may go.
void ServerProcess::stop()
{
    // The guard matters beyond saving work: with m_pid at -1, kill(m_pid, ...) would signal every
    // process the user may signal.
    if (m_pid <= 0)
        return;
    // The group doesn't exist until the child has run setpgid; the second kill, to the pid alone,
    // covers that moment.
    kill(-m_pid, SIGTERM);
    kill(m_pid, SIGTERM);
    // 200 rounds of 10 ms give the server 2 s to end by itself before kill_now().
    for (int i = 0; i < 200; ++i)
    {
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            // m_pid is cleared once the leader is reaped, but the group can live on under the same
            // id, so the id is kept for the calls below.
            const pid_t group = m_pid;
            m_pid = -1;
            // Signal 0 sends nothing and only tests whether the group still has a member. The wait
            // ends as soon as kill fails, or after another 2 s.
            for (int k = 0; k < 200 && kill(-group, 0) == 0; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Ends members that ignored SIGTERM; when the group is already empty the call just
            // fails.
            kill(-group, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill_now();
}

// Gives the server no chance to tidy up or finish a transfer, so a test can use it to play a
// crash. A later stop() or the destructor finds m_pid at -1 and does nothing.
void ServerProcess::kill_now()
{
    if (m_pid <= 0)
        return;
    const pid_t group = m_pid;
    kill(-group, SIGKILL);
    kill(m_pid, SIGKILL);
    // This wait may block without a limit of its own because SIGKILL can't be caught or ignored.
    int status = 0;
    (void)waitpid(m_pid, &status, 0);
    m_pid = -1;
    // The group's other members are not our children: wait until the kernel has removed them.
    for (int k = 0; k < 200 && kill(-group, 0) == 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// `process` is declared after `dir` and so destroyed before it: the server is stopped before its
// folder is removed. The other server structs here keep the same order, and it must stay so.
std::string VsftpdServer::start()
{
    if (access("/usr/sbin/vsftpd", X_OK) != 0)
        return "vsftpd is not installed (package vsftpd)";
    // Without this check an empty path would turn "/root" below into the system's own folder of
    // that name.
    if (dir.path.empty())
        return "no temporary folder";
    root = dir.path + "/root";
    log_path = dir.path + "/vsftpd.log";
    mkdir(root.c_str(), 0755);
    // mkdir's mode is reduced by the umask, chmod's isn't; the served folder has to be writable
    // for anonymous uploads whatever the umask.
    chmod(root.c_str(), 0777);
    const std::string config = dir.path + "/vsftpd.conf";
    // The configuration is written anew on each attempt because it contains the port just chosen.
    return with_free_port(port, [&]() -> std::string {
        // Only the first passive port is known to have been free. With 40000 the range is 40000 to
        // 40020, which leaves the server others to choose from.
        const int pasv = free_local_port();
        // background=NO keeps vsftpd the very process that was forked, so that m_pid stays valid.
        // `extra_config` comes last so that a test can override the lines before it.
        write_file(config, "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                           "listen_port=" + std::to_string(port) + "\n"
                           "background=NO\nrun_as_launching_user=YES\nseccomp_sandbox=NO\n"
                           "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
                           "anon_root=" + root + "\n"
                           "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                           "anon_other_write_enable=YES\nanon_world_readable_only=NO\n"
                           "anon_umask=022\nconnect_from_port_20=NO\npasv_enable=YES\n"
                           "pasv_address=127.0.0.1\npasv_min_port=" + std::to_string(pasv) +
                           "\npasv_max_port=" + std::to_string(pasv + 20) + "\n"
                           "log_ftp_protocol=YES\nxferlog_enable=YES\nxferlog_std_format=NO\n"
                           "vsftpd_log_file=" + log_path + "\nsyslog_enable=NO\n"
                           "max_per_ip=0\nmax_clients=0\nidle_session_timeout=120\n" + extra_config);
        if (process.start({"/usr/sbin/vsftpd", config}, port, dir.path + "/vsftpd.out"))
            return "";
        return "vsftpd did not start: " + read_file(dir.path + "/vsftpd.out");
    });
}

std::string VsftpdServer::url(const std::string& path, const std::string& scheme) const
{
    return scheme + "://127.0.0.1:" + std::to_string(port) + path;
}

std::string PyftpdServer::start()
{
    if (dir.path.empty())
        return "no temporary folder";
    int status = -1;
    (void)status;
    // Tries the import with the same interpreter that will run the server, so a missing package
    // gives a reason to skip at once and not five failed starts.
    if (system("/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null") != 0)
        return "pyftpdlib is not installed for /usr/bin/python3 (package python3-pyftpdlib)";
    root = dir.path + "/root";
    log_path = dir.path + "/pyftpd.log";
    events_path = dir.path + "/events";
    mkdir(root.c_str(), 0755);
    const std::string script = dir.path + "/server.py";
    // Written once, outside the attempts: the port and all options reach the script as arguments,
    // so a new attempt changes only those.
    write_file(script, pyftpd_script);
    return with_free_port(port, [&]() -> std::string {
        const Options& o = options;
        // The order must match the script's sys.argv slices. The options are read here, so
        // changing them later has no effect on a running server. The comma added to
        // `removed_commands` leaves an empty last item, which the script drops: "SIZE" becomes
        // "SIZE," and yields just SIZE.
        if (process.start({"/usr/bin/python3", script, std::to_string(port), root, o.user,
                           o.password, log_path, events_path, std::to_string(o.throttle),
                           std::to_string(o.cut_after), std::to_string(o.cuts),
                           std::to_string(o.stall_after), std::to_string(o.lifetime),
                           std::to_string(o.read_pause_ms), o.removed_commands + ","},
                          port, dir.path + "/pyftpd.out"))
            return "";
        return "pyftpdlib did not start: " + read_file(dir.path + "/pyftpd.out");
    });
}

std::string PyftpdServer::url(const std::string& path, bool with_credentials) const
{
    return "ftp://" + (with_credentials ? options.user + ":" + options.password + "@" : std::string())
           + "127.0.0.1:" + std::to_string(port) + path;
}
std::string NginxServer::start()
{
    if (access("/usr/sbin/nginx", X_OK) != 0)
        return "nginx is not installed (package nginx-light)";
    if (dir.path.empty())
        return "no temporary folder";
    root = dir.path + "/root";
    access_log_path = dir.path + "/access.log";
    certificate_path = dir.path + "/cert.pem";
    mkdir(root.c_str(), 0755);
    mkdir((root + "/dav").c_str(), 0777);
    mkdir((root + "/protected").c_str(), 0755);
    // Parent of the temporary paths named in the configuration; it has to exist before nginx
    // starts, as nginx makes only the last folder of each.
    mkdir((dir.path + "/temp").c_str(), 0700);
    const std::string key = dir.path + "/key.pem";
    // -nodes leaves the key without a pass phrase, which nginx would otherwise ask for at start.
    // The subjectAltName carries the address because clients check an IP address against that
    // entry.
    const std::string make_certificate =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " + shell_quoted(key) + " -out " +
        shell_quoted(certificate_path) + " >/dev/null 2>&1";
    if (system(make_certificate.c_str()) != 0)
        return "openssl req failed (package openssl)";
    const std::string hash =
        run_command("openssl passwd -apr1 " + shell_quoted(password));
    // openssl ends the hash with a newline, which is cut off so that the entry stays one
    // "user:hash" line.
    write_file(dir.path + "/htpasswd", user + ":" + hash.substr(0, hash.find('\n')) + "\n");
    const std::string config = dir.path + "/nginx.conf";
    const std::string temp = dir.path + "/temp";
    return with_free_port(port, [&]() -> std::string {
        // Chosen again on each attempt like `port`, so a clash on either one is cured by the next
        // try.
        tls_port = free_local_port();
        // With no daemon and no master process, the forked process is the one that serves, so
        // stopping m_pid stops nginx. The log format starts with the connection's serial number,
        // which shows whether two requests shared a connection.
        write_file(config,
                   "daemon off;\nmaster_process off;\npid " + dir.path + "/nginx.pid;\n"
                   "error_log " + dir.path + "/error.log info;\n"
                   "events { worker_connections 64; }\n"
                   "http {\n"
                   "  log_format conn '$connection $request_method $uri $status';\n"
                   "  access_log " + access_log_path + " conn;\n"
                   "  client_body_temp_path " + temp + "/body;\n"
                   "  proxy_temp_path " + temp + "/proxy;\n"
                   "  fastcgi_temp_path " + temp + "/fastcgi;\n"
                   "  uwsgi_temp_path " + temp + "/uwsgi;\n"
                   "  scgi_temp_path " + temp + "/scgi;\n"
                   "  server {\n"
                   "    listen 127.0.0.1:" + std::to_string(port) + ";\n"
                   "    listen 127.0.0.1:" + std::to_string(tls_port) + " ssl;\n"
                   "    ssl_certificate " + certificate_path + ";\n"
                   "    ssl_certificate_key " + key + ";\n"
                   "    root " + root + ";\n"
                   "    location /dav/ { dav_methods PUT; create_full_put_path on; }\n"
                   "    location /protected/ { auth_basic \"test\"; auth_basic_user_file " +
                       dir.path + "/htpasswd; }\n"
                   "  }\n"
                   "}\n");
        // -e names the error log for the time before the configuration is read, so even a syntax
        // error ends up in the text returned below. Only the plain port is probed; `tls_port` is
        // opened by the same process.
        if (!process.start({"/usr/sbin/nginx", "-e", dir.path + "/error.log", "-p", dir.path,
                            "-c", config},
                           port, dir.path + "/nginx.out"))
            return "nginx did not start: " + read_file(dir.path + "/nginx.out") +
                   read_file(dir.path + "/error.log");
        // The readiness probe's connection is no request; the log starts empty.
        return "";
    });
}

std::string NginxServer::url(const std::string& path, bool tls) const
{
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" +
           std::to_string(tls ? tls_port : port) + path;
}

std::string SshdServer::start()
{
    if (access("/usr/sbin/sshd", X_OK) != 0 || access("/usr/bin/ssh-keygen", X_OK) != 0)
        return "sshd is not installed (package openssh-server)";
    if (dir.path.empty())
        return "no temporary folder";
    // getpwuid returns a pointer to static storage that a later call may overwrite; the name is
    // copied into `user` straight away.
    const struct passwd* account = getpwuid(geteuid());
    if (!account)
        return "no user name";
    user = account->pw_name;
    root = dir.path + "/root";
    mkdir(root.c_str(), 0755);
    host_key = dir.path + "/host_key";
    client_key = dir.path + "/client_key";
    log_path = dir.path + "/sshd.log";
    sftp_log_path = dir.path + "/sftp.log";
    int status = -1;
    // The && makes the status nonzero when either key fails. Both keys get an empty pass phrase so
    // that neither sshd nor a client has to ask.
    run_command("ssh-keygen -q -t ed25519 -N '' -f " + shell_quoted(host_key) + " && ssh-keygen -q -t "
                    "ed25519 -N '' -f " + shell_quoted(client_key) + " 2>&1",
                &status);
    if (status != 0)
        return "ssh-keygen failed";
    write_file(dir.path + "/authorized_keys", read_file(client_key + ".pub"));
    const std::string config = dir.path + "/sshd_config";
    return with_free_port(port, [&]() -> std::string {
        // StrictModes no lets sshd accept the key file whatever the modes of the temporary folders
        // above it. The redirection in the Subsystem line works because sshd runs that command
        // through the user's shell.
        write_file(config, "ListenAddress 127.0.0.1\nPort " + std::to_string(port) + "\n"
                           "HostKey " + host_key + "\nPidFile none\n"
                           "AuthorizedKeysFile " + dir.path + "/authorized_keys\n"
                           "StrictModes no\nUsePAM no\nPermitRootLogin prohibit-password\n"
                           "PasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                           "LogLevel VERBOSE\n"
                           // sshd's SFTP server, its VERBOSE log on stderr kept in a file.
                           "Subsystem sftp /usr/lib/openssh/sftp-server -e -l VERBOSE 2>>" + sftp_log_path + "\n");
        // The same command in two forms: this quoted string for the shell used as root, and the
        // vector below for a direct execv.
        const std::string sshd = "/usr/sbin/sshd -D -e -f " + shell_quoted(config);
        std::vector<std::string> argv = {"/usr/sbin/sshd", "-D", "-e", "-f", config};
        // The tmpfs hides /run only inside the new mount namespace. Each step depends on the one
        // before, so sshd isn't started if the mount fails, and exec replaces the shell so that
        // m_pid is sshd itself.
        if (geteuid() == 0)
            argv = {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                    "mount -t tmpfs tmpfs /run && mkdir -p /run/sshd && chmod 755 /run/sshd && exec " + sshd};
        // -e sends sshd's log to standard error, so the output file is the log that log() and the
        // failure text read.
        if (process.start(argv, port, log_path))
            return "";
        return "sshd did not start: " + read_file(log_path);
    });
}

std::string SshdServer::host_key_md5() const
{
    std::string line = run_command("ssh-keygen -l -E md5 -f " + shell_quoted(host_key + ".pub"));
    const std::size_t at = line.find("MD5:");
    std::string out;
    // For a line such as "256 MD5:0a:1b:... name (ED25519)" the loop starts behind "MD5:", drops
    // the colons and ends at the next space, giving "0a1b...". Without "MD5:" it starts at the end
    // of the line and the result is empty.
    for (std::size_t i = at == std::string::npos ? line.size() : at + 4; i < line.size() && line[i] != ' '; ++i)
        if (line[i] != ':')
            out += line[i];
    return out;
}

std::string SshdServer::url(const std::string& path) const
{
    return "sftp://" + user + "@127.0.0.1:" + std::to_string(port) + path;
}

std::string TinyproxyServer::start()
{
    if (access("/usr/bin/tinyproxy", X_OK) != 0)
        return "tinyproxy is not installed (package tinyproxy)";
    if (dir.path.empty())
        return "no temporary folder";
    log_path = dir.path + "/tinyproxy.log";
    const std::string config = dir.path + "/tinyproxy.conf";
    return with_free_port(port, [&]() -> std::string {
        std::string text = "Port " + std::to_string(port) + "\nListen 127.0.0.1\nTimeout 60\n"
                           "LogFile \"" + log_path + "\"\nLogLevel Info\nMaxClients 20\n"
                           "Allow 127.0.0.1\nBasicAuth " + user + " " + password + "\n";
        // The ports are read only while the configuration is written, so a test has to fill
        // `connect_ports` before start().
        for (int connect_port : connect_ports)
            text += "ConnectPort " + std::to_string(connect_port) + "\n";
        write_file(config, text);
        // -d keeps tinyproxy in the foreground; if it went to the background, m_pid would name a
        // process that has already ended.
        if (process.start({"/usr/bin/tinyproxy", "-d", "-c", config}, port, dir.path + "/tinyproxy.out"))
            return "";
        return "tinyproxy did not start: " + read_file(dir.path + "/tinyproxy.out");
    });
}

std::string TinyproxyServer::url(bool with_credentials) const
{
    return "http://" + (with_credentials ? user + ":" + password + "@" : std::string()) + "127.0.0.1:" +
           std::to_string(port);
}

std::string SshAgent::start(const std::string& key)
{
    if (dir.path.empty())
        return "no temporary folder";
    const std::string socket = dir.path + "/agent.sock";
    int status = -1;
    // -s asks for Bourne shell syntax whatever $SHELL is, which the search below depends on. The
    // agent puts itself in the background, so the command returns while it goes on running.
    const std::string told = run_command("ssh-agent -s -a " + shell_quoted(socket), &status);
    const std::size_t at = told.find("SSH_AGENT_PID=");
    if (status != 0 || at == std::string::npos)
        return "ssh-agent did not start: " + told;
    const std::size_t end = told.find(';', at);
    // 14 is the length of "SSH_AGENT_PID=". With that text at 40 and the ";" at 58, the pid is the
    // 58 - 40 - 14 = 4 characters from 54.
    pid = told.substr(at + 14, end == std::string::npos ? std::string::npos : end - at - 14);
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
        return "ssh-agent told no pid: " + told;
    // Must come before ssh-add, which finds the agent through this variable, inherited from the
    // test's process.
    setenv("SSH_AUTH_SOCK", socket.c_str(), 1);
    // If the key is refused the agent still runs; `pid` is already set, so the destructor ends it.
    const std::string added = run_command("ssh-add " + shell_quoted(key) + " 2>&1", &status);
    return status == 0 ? std::string() : "ssh-add failed: " + added;
}

SshAgent::~SshAgent()
{
    if (!pid.empty())
    {
        // The agent removes its socket as it ends: its folder goes only after that.
        const pid_t agent = pid_t(std::stol(pid));
        // The agent isn't a child of this process, so waitpid can't be used; signal 0 is polled
        // for up to 2 s. `dir` is destroyed only after this body.
        kill(agent, SIGTERM);
        for (int i = 0; i < 200 && kill(agent, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unsetenv("SSH_AUTH_SOCK");
}

} // namespace vindle_test
