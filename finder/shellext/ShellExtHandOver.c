/* Paths as the helpers pass them on, and the hand-over message the running program reads. */
#define _GNU_SOURCE
#include "finder/shellext/VindleShellExt.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Prepares what a helper hands to the running program: absolute paths, one byte block that lists
   them, and the folder of the socket. The path function joins a relative name to the current
   folder, then copies the result piece by piece into a second buffer, so links are not resolved
   and the file need not exist. Successful results are malloc memory for the caller to free. An
   empty name yields the current folder itself. */
char* fnMakeAbsolutePath(const char* name)
{
    char* cwd = NULL;
    if (name[0] != '/') {
        cwd = getcwd(NULL, 0);
        if (!cwd)
            return NULL;
    }
    const size_t length = (cwd ? strlen(cwd) + 1 : 0) + strlen(name);
    char* joined = malloc(length + 1);
    char* out = malloc(length + 2);
    if (!joined || !out) {
        free(cwd);
        free(joined);
        free(out);
        return NULL;
    }
    snprintf(joined, length + 1, "%s%s%s", cwd ? cwd : "", cwd ? "/" : "", name);
    free(cwd);

    size_t used = 0;
    for (const char* at = joined; *at;) {
        while (*at == '/')
            ++at;
        const char* end = strchrnul(at, '/');
        const size_t piece = (size_t)(end - at);
        if (piece == 0 || (piece == 1 && at[0] == '.')) {
            /* nothing */
        } else if (piece == 2 && at[0] == '.' && at[1] == '.') {
            /* Drops the last kept piece and then its slash, so "/a/b" becomes "/a". With nothing
               kept, used stays 0 and "/../x" gives "/x". */
            while (used > 0 && out[used - 1] != '/')
                --used;
            if (used > 0)
                --used;
        } else {
            out[used++] = '/';
            memcpy(out + used, at, piece);
            used += piece;
        }
        at = end;
    }
    if (used == 0)
        out[used++] = '/';
    out[used] = '\0';
    free(joined);
    return out;
}

char* fnBuildHandOverMessage(const char* const* paths, int count, size_t* length)
{
    if (count < 0 || count > kHandOverMaxPaths) {
        errno = E2BIG;
        return NULL;
    }
    size_t total = sizeof "odoc"; /* the tag and its NUL */
    for (int i = 0; i < count; ++i) {
        total += strlen(paths[i]) + 1;
        /* Tested after each path, with 1 added for the closing NUL, so an oversized list fails
           before anything is allocated. One path "/a" needs 5 + 3 + 1 = 9 bytes. */
        if (total + 1 > kHandOverMaxBytes) {
            errno = E2BIG;
            return NULL;
        }
    }
    total += 1;
    char* message = malloc(total);
    if (!message)
        return NULL;
    memcpy(message, "odoc", sizeof "odoc");
    size_t used = sizeof "odoc";
    for (int i = 0; i < count; ++i) {
        const size_t size = strlen(paths[i]) + 1;
        memcpy(message + used, paths[i], size);
        used += size;
    }
    message[used++] = '\0';
    *length = used;
    return message;
}

char* fnGetHandOverSocketFolder(void)
{
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    char* folder = NULL;
    int made = -1;
    if (runtime && runtime[0] == '/') {
        made = asprintf(&folder, "%s/com.nordtafel.vindle", runtime);
    } else {
        const char* temporary = getenv("TMPDIR");
        made = asprintf(&folder, "%s/com.nordtafel.vindle-%u",
                        temporary && temporary[0] == '/' ? temporary : "/tmp", (unsigned)getuid());
    }
    /* asprintf leaves folder undefined when it fails, so its return value decides, not the
       pointer. */
    return made < 0 ? NULL : folder;
}
