# A listener standing for the running program's hand-over socket: waits `delay` seconds, binds
# `path`, optionally takes another user's identity before listening (so that its credentials
# name that user), then records each connection's peer uid and bytes until no connection has
# come for `quiet` seconds (`first` seconds before the first one).
#   handover_listener.py PATH OUT DELAY UID FIRST QUIET
# OUT.state says "ready" once it listens; OUT.log gets "uid=N bytes=L" per connection, OUT.bin
# the bytes of all connections in order. The files are opened before the identity changes.
import os
import socket
import struct
import sys
import time

path, out = sys.argv[1], sys.argv[2]
delay, uid, first, quiet = float(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
time.sleep(delay)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
try:
    os.unlink(path)
except FileNotFoundError:
    pass
server.bind(path)
state = open(out + ".state", "w")
log_file = open(out + ".log.tmp", "w")
bin_file = open(out + ".bin", "wb")
if uid >= 0:
    os.chmod(path, 0o777)
    os.setgid(uid)
    os.setuid(uid)
server.listen(16)
state.write("ready\n")
state.flush()
log, data = [], b""
server.settimeout(first)
try:
    while True:
        connection, _ = server.accept()
        credentials = connection.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
        _, peer_uid, _ = struct.unpack("3i", credentials)
        connection.settimeout(10)
        received = b""
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                break
            received += chunk
        connection.close()
        log.append("uid=%d bytes=%d\n" % (peer_uid, len(received)))
        data += received
        server.settimeout(quiet)
except socket.timeout:
    pass
bin_file.write(data)
bin_file.close()
log_file.write("".join(log))
log_file.close()
state.write("done\n")
state.close()
