/* corvalen-ext-send PATH...: hands the paths a file manager's "Open With" passes to the
 * running main program through its per-user socket, starting the program first when nothing
 * answers. One request, then the end; problems go to standard output, nothing is shown.
 *
 * The program is "../../bin/vindle" from this program's own location. Relative paths are made
 * absolute lexically; empty ones are skipped; "file://" texts are sent as given. The socket
 * folder must belong to this user with mode 0700, and the listener's credentials must name this
 * user, else nothing is sent. Connections are tried every 100 ms until the time limit (30 s
 * from the start) has run out. */
#define _GNU_SOURCE
#include "finder/shellext/VindleShellExt.h"

#include <errno.h>
#include <libgen.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum
{
    kNotRunning = -600,
    kRetryMilliseconds = 100
};

static long long now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* "../../bin/vindle" beside this program's real location. */
static char* program_path(void)
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return NULL;
    self[n] = '\0';
    char* path = NULL;
    return asprintf(&path, "%s/../../bin/vindle", dirname(self)) < 0 ? NULL : path;
}

static void start_program(void)
{
    char* program = program_path();
    if (!program) {
        fputs("could not find the program beside this one", stdout);
        return;
    }
    /* A session of its own, so that it outlives this helper and the file manager's group. */
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* argv[] = {program, NULL};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program, NULL, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed)
        printf("could not start %s: %s", program, strerror(failed));
    free(program);
}

/* The folder may hold our socket: a folder of this user, mode 0700. A missing folder is a
 * program not running (1); a refused one is reported (-1); 0 when usable. */
static int check_folder(const char* folder)
{
    struct stat status;
    if (lstat(folder, &status) != 0)
        return errno == ENOENT ? 1 : -1;
    if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() || (status.st_mode & 07777) != 0700)
        return -1;
    return 0;
}

/* One attempt: 0 sent, 1 not running, -1 refused or failed (reported). */
static int try_send(const char* folder, const char* message, size_t length)
{
    const int usable = check_folder(folder);
    if (usable < 0) {
        printf("refused socket folder %s", folder);
        return -1;
    }
    if (usable > 0)
        return 1;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (snprintf(address.sun_path, sizeof address.sun_path, "%s/odoc", folder) >= (int)sizeof address.sun_path) {
        printf("socket path too long in %s", folder);
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        printf("could not make a socket: %s", strerror(errno));
        return -1;
    }
    if (connect(fd, (struct sockaddr*)&address, sizeof address) != 0) {
        const int error = errno;
        close(fd);
        if (error == ENOENT || error == ECONNREFUSED)
            return 1;
        printf("could not connect to %s: %s", address.sun_path, strerror(error));
        return -1;
    }
    struct ucred credentials;
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != getuid()) {
        close(fd);
        printf("refused listener of another user at %s", address.sun_path);
        return -1;
    }
    for (size_t sent = 0; sent < length;) {
        const ssize_t n = send(fd, message + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            printf("could not send to %s: %s", address.sun_path, strerror(errno));
            close(fd);
            return -1;
        }
        sent += (size_t)n;
    }
    close(fd);
    return 0;
}

int main(int argc, char** argv)
{
    const long long start = now_ms();
    long long limit = 30000;
    int at = 1;
    /* Hidden: a shorter time limit for tests. */
    if (at < argc && strncmp(argv[at], "--time-limit-ms=", 16) == 0) {
        limit = atoll(argv[at] + 16);
        ++at;
    }

    const char** paths = calloc((size_t)(argc > at ? argc - at : 1), sizeof *paths);
    if (!paths)
        return 0;
    int count = 0;
    for (int i = at; i < argc; ++i) {
        if (argv[i][0] == '\0')
            continue;
        const char* path = strncmp(argv[i], "file://", 7) == 0 ? strdup(argv[i]) : fnMakeAbsolutePath(argv[i]);
        if (!path) {
            printf("could not make %s absolute: %s", argv[i], strerror(errno));
            continue;
        }
        paths[count++] = path;
    }

    size_t length = 0;
    char* message = fnBuildHandOverMessage(paths, count, &length);
    char* folder = fnGetHandOverSocketFolder();
    if (!message) {
        if (errno == E2BIG)
            fputs("too many files for one hand-over", stdout);
    } else if (folder) {
        int outcome = try_send(folder, message, length);
        if (outcome > 0) {
            start_program();
            while (outcome > 0 && now_ms() - start < limit) {
                const struct timespec pause = {0, kRetryMilliseconds * 1000000L};
                nanosleep(&pause, NULL);
                outcome = try_send(folder, message, length);
            }
        }
        if (outcome > 0) {
            char* text = fnJoinStrings(paths, count, " ");
            printf("AESendMessage failed with err %d, text was: odoc%s%s", kNotRunning, count ? " " : "",
                   text ? text : "");
            free(text);
        }
    }
    free(folder);
    free(message);
    for (int i = 0; i < count; ++i)
        free((char*)paths[i]);
    free(paths);
    return 0;
}
