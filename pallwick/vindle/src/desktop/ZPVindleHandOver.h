// Files handed over by the file-manager helpers: a per-user local stream socket
// "<runtime folder>/com.nordtafel.vindle/odoc", served by the run with windows and watched
// through the event loop. A message is "odoc", NUL, each path in UTF-8 followed by NUL, and
// an empty record; at most 1 MiB and 4096 paths. Peers of another user are closed unread.
#pragma once

#include "Zub/zublib/core/ZubError.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>
#include <wx/arrstr.h>

class ZPVindleHandOverReceiver
{
public:
    static constexpr std::size_t max_message_bytes = 1 << 20;
    static constexpr std::size_t max_paths = 4096;
    using Deliver = std::function<void(const wxArrayString&)>;

    // `uid`: the user whose peers are accepted (the process's own outside tests).
    explicit ZPVindleHandOverReceiver(Deliver deliver, uid_t uid);
    ~ZPVindleHandOverReceiver();
    ZPVindleHandOverReceiver(const ZPVindleHandOverReceiver&) = delete;
    ZPVindleHandOverReceiver& operator=(const ZPVindleHandOverReceiver&) = delete;

    // Makes the folder (0700, owned by the user) and the socket, replacing a stale socket
    // with no listener. 0 also when another instance already listens (this one then does
    // not serve); else the failure.
    ZubError start();
    bool is_serving() const { return m_listener >= 0; }

    // "$XDG_RUNTIME_DIR/com.nordtafel.vindle", or "com.nordtafel.vindle-<uid>" in the
    // system's temporary folder when the variable is unset.
    static std::string socket_folder();
    // The paths of a whole message; false for anything else (no tag, no final empty
    // record, too large, too many paths).
    static bool parse_message(const std::string& message, std::vector<std::string>& paths);
    // Whether a peer of `peer_uid` may speak to a receiver of `own_uid`.
    static bool peer_allowed(uid_t peer_uid, uid_t own_uid) { return peer_uid == own_uid; }

    // Event-loop entries: a connection waiting, data on connection `fd`.
    void accept_waiting();
    void read_waiting(int fd);

private:
    struct SConnection;
    void close_connection(int fd);

    Deliver m_deliver;
    uid_t m_uid;
    int m_listener = -1;
    std::string m_path;
    std::unique_ptr<class wxEventLoopSourceHandler> m_listen_handler;
    class wxEventLoopSource* m_listen_source = nullptr;
    std::vector<std::unique_ptr<SConnection>> m_connections;
};
