/*
 * Receives lists of file paths from other processes over a local stream socket and passes them to
 * a callback. start() claims the socket and registers it with the wxWidgets event loop. From then
 * on accept_waiting() turns each admitted peer into an SConnection, and read_waiting() gathers its
 * bytes until the peer closes, parses them and delivers the paths. The descriptor is the key by
 * which a connection is found in m_connections and released by close_connection().
 */
#include "pallwick/vindle/src/desktop/ZPVindleHandOver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

namespace
{
class SListenHandler : public wxEventLoopSourceHandler
{
public:
    explicit SListenHandler(ZPVindleHandOverReceiver& owner) : m_owner(owner) {}
    void OnReadWaiting() override { m_owner.accept_waiting(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override { m_owner.accept_waiting(); }

private:
    ZPVindleHandOverReceiver& m_owner;
};

// The folder must be a real folder of the user with mode 0700.
bool folder_is_private(const std::string& folder, uid_t uid)
{
    // lstat does not follow a symbolic link, so a link to a private folder fails S_ISDIR. The mask
    // 07777 also covers the set-id and sticky bits: mode 02700 is refused.
    struct stat status {};
    return lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == uid
           && (status.st_mode & 07777) == 0700;
}
} // namespace

// One accepted peer: the handler of its events and the buffer of its message. The event source
// keeps a raw pointer to this object, so it must stay at one address and outlive `source`; the
// unique_ptr in m_connections allows the vector to grow without moving it.
struct ZPVindleHandOverReceiver::SConnection : wxEventLoopSourceHandler
{
    SConnection(ZPVindleHandOverReceiver& owner, int fd) : owner(owner), fd(fd) {}
    void OnReadWaiting() override { owner.read_waiting(fd); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override { owner.read_waiting(fd); }

    ZPVindleHandOverReceiver& owner;
    int fd;
    std::string message;
    wxEventLoopSource* source = nullptr;
};

ZPVindleHandOverReceiver::ZPVindleHandOverReceiver(Deliver deliver, uid_t uid)
    : m_deliver(std::move(deliver)), m_uid(uid)
{
}

ZPVindleHandOverReceiver::~ZPVindleHandOverReceiver()
{
    while (!m_connections.empty())
        close_connection(m_connections.back()->fd);
    // The source goes before its handler: m_listen_handler is a member, destroyed after this body.
    delete m_listen_source;
    // A run that found another listener has m_path set but m_listener at -1, and so leaves the
    // other's socket file alone.
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(m_path.c_str());
    }
}

std::string ZPVindleHandOverReceiver::socket_folder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/')
        return std::string(runtime) + "/com.nordtafel.vindle";
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary != nullptr && *temporary == '/' ? temporary : "/tmp";
    return base + "/com.nordtafel.vindle-" + std::to_string(getuid());
}

ZubError ZPVindleHandOverReceiver::start()
{
    const std::string folder = socket_folder();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return ZubError(1001);
    if (!folder_is_private(folder, getuid()))
        return ZubError(1001);
    m_path = folder + "/odoc";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too: "/run/user/1000/com.nordtafel.vindle/odoc" is 40
    // characters and needs 41 bytes.
    if (m_path.size() >= sizeof address.sun_path)
        return ZubError(1001);
    std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ZubError(1001);
    // A listener there is another instance, which stays the receiver; a socket file
    // without one is stale.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ::close(fd);
        // The probe sent nothing, so the other instance reads an empty message, which
        // parse_message() rejects.
        return ZubError(0);
    }
    struct stat status {};
    // Only a socket is removed. Anything else at this path stays, and bind() then fails with 1001.
    if (lstat(m_path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode))
        ::unlink(m_path.c_str());
    ::close(fd);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0)
        return ZubError(1001);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0) {
        ::close(m_listener);
        // Back to -1, so that is_serving() is false and the destructor does not close the
        // descriptor again.
        m_listener = -1;
        return ZubError(1001);
    }
    m_listen_handler = std::make_unique<SListenHandler>(*this);
    m_listen_source = wxEventLoopBase::AddSourceForFD(m_listener, m_listen_handler.get(), wxEVENT_SOURCE_INPUT);
    return ZubError(0);
}

void ZPVindleHandOverReceiver::accept_waiting()
{
    while (true) {
        // One event may stand for several waiting peers. The listener is non-blocking, so the loop
        // ends when none is left.
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        ucred credentials {};
        socklen_t length = sizeof credentials;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
            || !peer_allowed(credentials.uid, m_uid)) {
            ::close(fd);
            continue;
        }
        auto connection = std::make_unique<SConnection>(*this, fd);
        connection->source = wxEventLoopBase::AddSourceForFD(fd, connection.get(), wxEVENT_SOURCE_INPUT);
        if (connection->source == nullptr) {
            ::close(fd);
            continue;
        }
        m_connections.push_back(std::move(connection));
    }
}

void ZPVindleHandOverReceiver::read_waiting(int fd)
{
    SConnection* connection = nullptr;
    for (const auto& c : m_connections)
        if (c->fd == fd)
            connection = c.get();
    if (connection == nullptr)
        return;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            connection->message.append(buffer, std::size_t(n));
            // Checked after each chunk, so a peer that never stops sending cannot grow the buffer
            // beyond the limit by more than one chunk.
            if (connection->message.size() > max_message_bytes) {
                close_connection(fd);
                return;
            }
            continue;
        }
        // Nothing more for now: the connection keeps its partial message until the next event.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        break;
    }
    // The peer closed its side (or failed): the message is whole.
    std::vector<std::string> paths;
    const bool valid = parse_message(connection->message, paths);
    // This destroys the SConnection whose handler is running; `connection` is dangling from here
    // on, hence the parse before it.
    close_connection(fd);
    if (!valid)
        return;
    wxArrayString list;
    for (const std::string& path : paths)
        list.Add(wxString::FromUTF8(path.data(), path.size()));
    m_deliver(list);
}

void ZPVindleHandOverReceiver::close_connection(int fd)
{
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if ((*it)->fd != fd)
            continue;
        delete (*it)->source;
        ::close(fd);
        m_connections.erase(it);
        return;
    }
}

bool ZPVindleHandOverReceiver::parse_message(const std::string& message, std::vector<std::string>& paths)
{
    paths.clear();
    static const std::string tag("odoc\0", 5);
    if (message.size() > max_message_bytes || message.compare(0, tag.size(), tag) != 0)
        return false;
    std::size_t at = tag.size();
    while (true) {
        const std::size_t end = message.find('\0', at);
        if (end == std::string::npos)
            return false;
        // An empty record must be the last byte. "odoc", NUL, "/a", NUL, NUL has 9 bytes: "/a"
        // ends at 7, the empty record is at 8, and 8 + 1 is the size. A message without paths is
        // valid too and gives an empty list.
        if (end == at)
            return end + 1 == message.size();
        if (paths.size() == max_paths)
            return false;
        paths.push_back(message.substr(at, end - at));
        at = end + 1;
    }
}
