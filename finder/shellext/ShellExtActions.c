/* Lists, texts, the remembered items of shellext.ini and the action table. */
#define _GNU_SOURCE
#include "finder/shellext/VindleShellExt.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* ---- Lists ---- */

static char* copy_text(const char* text)
{
    return strdup(text ? text : "");
}

FileNameList* FileNameList_alloc(const char* path)
{
    FileNameList* node = malloc(sizeof *node);
    if (!node)
        return NULL;
    node->str = copy_text(path);
    node->next = NULL;
    return node;
}

FileNameList* FileNameList_copy(const FileNameList* list)
{
    FileNameList* head = NULL;
    FileNameList** tail = &head;
    for (; list; list = list->next) {
        *tail = FileNameList_alloc(list->str);
        if (!*tail)
            break;
        tail = &(*tail)->next;
    }
    return head;
}

FileNameList* FileNameList_prepend(FileNameList* node, FileNameList* list)
{
    node->next = list;
    return node;
}

void FileNameList_free(FileNameList* list)
{
    while (list) {
        FileNameList* next = list->next;
        free(list->str);
        free(list);
        list = next;
    }
}

int FileNameList_count(const FileNameList* list)
{
    int count = 0;
    for (; list; list = list->next)
        ++count;
    return count;
}

/* ---- Texts ---- */

const char* fnGetHome(void)
{
    const char* home = getenv("HOME");
    return home ? home : "";
}

/* One pass of the parameter substitution: counts the bytes when `out` is null. */
static size_t parameterize_pass(const char* format, const char* const* params, int count, char* out)
{
    static const char kInvalid[] = "(invalid parameter index)";
    size_t length = 0;
    for (const char* at = format; *at;) {
        const char* found_at = strchr(at, '$');
        const size_t plain = found_at ? (size_t)(found_at - at) : strlen(at);
        if (out)
            memcpy(out + length, at, plain);
        length += plain;
        if (!found_at)
            break;
        const char next = found_at[1];
        const char* piece;
        if (next >= '0' && next <= '9') {
            const int index = next - '0';
            piece = index < count ? (params[index] ? params[index] : "") : kInvalid;
        } else if (next == '$') {
            piece = "$";
        } else {
            fputs("isdigit(found_at[1]) || found_at[1] == '$'\n", stderr);
            abort();
        }
        const size_t piece_length = strlen(piece);
        if (out)
            memcpy(out + length, piece, piece_length);
        length += piece_length;
        at = found_at + 2;
    }
    return length;
}

char* fnParameterizeString(const char* format, const char* const* params, int count)
{
    const size_t length = parameterize_pass(format, params, count, NULL);
    char* text = malloc(length + 1);
    if (!text)
        return NULL;
    parameterize_pass(format, params, count, text);
    text[length] = '\0';
    return text;
}

char* fnParameterizeString1(const char* format, const char* param)
{
    return fnParameterizeString(format, &param, 1);
}

char* fnJoinStrings(const char* const* values, int count, const char* separator)
{
    const char* sep = separator ? separator : "";
    const size_t sep_length = strlen(sep);
    size_t length = 0;
    for (int i = 0; i < count; ++i)
        length += (values[i] ? strlen(values[i]) : 0) + (i ? sep_length : 0);
    char* text = malloc(length + 1);
    if (!text)
        return NULL;
    char* out = text;
    for (int i = 0; i < count; ++i) {
        if (i) {
            memcpy(out, sep, sep_length);
            out += sep_length;
        }
        const size_t value_length = values[i] ? strlen(values[i]) : 0;
        memcpy(out, values[i], value_length);
        out += value_length;
    }
    *out = '\0';
    return text;
}

char* fnShortenFileName(const char* path, int max)
{
    const char* rest = path ? path : "";
    if (strncmp(rest, "file://", 7) == 0)
        rest += 7;
    const char* home = fnGetHome();
    const size_t home_length = strlen(home);
    const bool home_relative = home_length && strncmp(rest, home, home_length) == 0;
    if (home_relative)
        rest += home_length;
    const size_t rest_length = strlen(rest);
    const size_t tilde = home_relative ? 1 : 0;
    if (max < 0 || rest_length <= (size_t)max) {
        char* text = malloc(tilde + rest_length + 1);
        if (!text)
            return NULL;
        memcpy(text, "~", tilde);
        memcpy(text + tilde, rest, rest_length + 1);
        return text;
    }
    const int room = max - 3 - (int)tilde;
    const size_t half = room > 0 ? (size_t)(room / 2) : 0;
    char* text = malloc(tilde + 2 * half + 3 + 1);
    if (!text)
        return NULL;
    char* out = text;
    memcpy(out, "~", tilde);
    out += tilde;
    memcpy(out, rest, half);
    out += half;
    memcpy(out, "...", 3);
    out += 3;
    memcpy(out, rest + rest_length - half, half);
    out[half] = '\0';
    return text;
}

char* fnEscapeForCommandLine(const char* text)
{
    if (!text || !*text)
        return strdup("\"\"");
    size_t length = 0;
    for (const char* at = text; *at; ++at)
        length += *at == ' ' ? 2 : 1;
    char* escaped = malloc(length + 1);
    if (!escaped)
        return NULL;
    char* out = escaped;
    for (const char* at = text; *at; ++at) {
        if (*at == ' ')
            *out++ = '\\';
        *out++ = *at;
    }
    *out = '\0';
    return escaped;
}

/* ---- Remembered items ---- */

static const char* const kMemorizedFilesIniEntries[kMemorizedCount] = {"\nleft=", "\nancestor=",
                                                                      "\ncorvalen="};
/* The key names as written, for messages. */
static const char* const kMemorizedFilesKeys[kMemorizedCount] = {"left", "ancestor", "corvalen"};

char* fnVDShellExtIniPath(void)
{
    const char* parts[2] = {fnGetHome(), "/.config/Nordtafel/Pallwick/shellext.ini"};
    return fnJoinStrings(parts, 2, "");
}

void fnVDShellExtLoadMemorizedFiles(char* values[kMemorizedCount])
{
    for (int i = 0; i < kMemorizedCount; ++i)
        values[i] = NULL;
    char* path = fnVDShellExtIniPath();
    if (!path)
        return;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "could not open %s for %s\n", path, "reading");
        free(path);
        return;
    }
    free(path);
    const off_t size = lseek(fd, 0, SEEK_END);
    if (size < 0 || lseek(fd, 0, SEEK_SET) < 0) {
        fprintf(stderr, "lssek failed, fd=%d, errno=%d\n", fd, errno);
        close(fd);
        return;
    }
    char* text = malloc((size_t)size + 1);
    if (!text) {
        close(fd);
        return;
    }
    /* Read what is there: a file that shrinks while read ends the text early. */
    size_t length = 0;
    while (length < (size_t)size) {
        const ssize_t got = read(fd, text + length, (size_t)size - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += (size_t)got;
    }
    text[length] = '\0';
    close(fd);

    int found = 0;
    for (int i = 0; i < kMemorizedCount; ++i) {
        const char* key = strstr(text, kMemorizedFilesIniEntries[i]);
        const char* value = key ? key + strlen(kMemorizedFilesIniEntries[i]) : NULL;
        const char* end = value ? strchr(value, '\n') : NULL;
        if (!end) {
            fprintf(stderr, "did not find %s\n", kMemorizedFilesIniEntries[i]);
            continue;
        }
        values[i] = strndup(value, (size_t)(end - value));
        ++found;
    }
    if (!found)
        fprintf(stderr, ".ini file length was: %ld\n.ini file content was: %s\n", (long)size, text);
    free(text);
}

static bool write_all(int fd, const char* text, size_t length)
{
    while (length) {
        const ssize_t put = write(fd, text, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        text += put;
        length -= (size_t)put;
    }
    return true;
}

void fnVDShellExtSaveMemorizedFiles(char* const values[kMemorizedCount])
{
    /* A line break in a value would add lines, a "corvalen=" line among them, that the next
     * reader takes for the program to start. */
    const char* written[kMemorizedCount];
    for (int i = 0; i < kMemorizedCount; ++i) {
        written[i] = values[i] ? values[i] : "";
        if (strpbrk(written[i], "\r\n")) {
            fprintf(stderr, "refused value with a line break for %s\n", kMemorizedFilesKeys[i]);
            written[i] = "";
        }
    }
    char* text = fnParameterizeString("[vindleshellext]\nleft=$0\nancestor=$1\ncorvalen=$2\n",
                                      written, kMemorizedCount);
    char* path = fnVDShellExtIniPath();
    const char* parts[2] = {path, ".XXXXXX"};
    char* scratch = path ? fnJoinStrings(parts, 2, "") : NULL;
    if (!text || !path || !scratch) {
        free(text);
        free(path);
        free(scratch);
        return;
    }
    /* mkstemp creates the sibling exclusively at 0600. */
    const int fd = mkostemp(scratch, O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "could not open %s for %s\n", path, "writing");
    } else {
        const bool ok = write_all(fd, text, strlen(text)) && fsync(fd) == 0;
        if (close(fd) != 0 || !ok || rename(scratch, path) != 0) {
            fprintf(stderr, "could not write %s: %s\n", path, strerror(errno));
            unlink(scratch);
        }
    }
    free(text);
    free(path);
    free(scratch);
}

void fnFreeMemorizedFiles(char* values[kMemorizedCount])
{
    for (int i = 0; i < kMemorizedCount; ++i) {
        free(values[i]);
        values[i] = NULL;
    }
}

/* ---- Actions ---- */

static const char* const kActionsStringsByCode[] = {
    "CorvalenExt::select_left",           "CorvalenExt::select_ancestor",
    "CorvalenExt::compare",               "CorvalenExt::compare_with_ancestor",
    "CorvalenExt::compare_selected",      "CorvalenExt::open_as_conflict",
};
enum
{
    kActionCodeCount = 6
};

const char* fnGetVDShellExtActionStringByCode(int code)
{
    return kActionsStringsByCode[code];
}

int fnGetVDShellExtActionCodeByString(const char* keyword)
{
    for (int code = 0; keyword && code < kActionCodeCount; ++code)
        if (strcmp(kActionsStringsByCode[code], keyword) == 0)
            return code;
    return -1;
}

bool fnIsVDShellExtMemorizingCode(int code, int* index)
{
    if (code != 0 && code != 1)
        return false;
    *index = code;
    return true;
}

static bool remembered(const char* value)
{
    return value && *value;
}

/* Appends one action; the title's "$0" is `shown` when given. */
static void add_action(SVDShellExtAction* actions, int* count, const SLanguageEntry* language,
                       int code, int title, int help, const char* shown)
{
    SVDShellExtAction* action = &actions[*count];
    const char* format = fnFindString(language, title);
    action->title = shown ? fnParameterizeString1(format, shown) : strdup(format);
    action->help = strdup(fnFindString(language, help));
    action->code = code;
    ++*count;
}

void fnGetAvailableVDShellExtActions(char* const values[kMemorizedCount], const FileNameList* items,
                                     const SLanguageEntry* language, SVDShellExtAction* actions,
                                     int* count)
{
    *count = 0;
    if (!remembered(values[kMemorizedProgram]))
        return;
    const int selected = FileNameList_count(items);
    if (selected == 2 || selected == 3) {
        add_action(actions, count, language, 4, 106, 110, NULL);
        return;
    }
    if (selected != 1)
        return;
    add_action(actions, count, language, 0, 101, 107, NULL);
    add_action(actions, count, language, 1, 102, 108, NULL);
    add_action(actions, count, language, 5, 114, 115, NULL);
    if (!remembered(values[kMemorizedLeft]))
        return;
    char* left = fnShortenFileName(values[kMemorizedLeft], 40);
    add_action(actions, count, language, 2, 111, 109, left ? left : "");
    free(left);
    if (!remembered(values[kMemorizedAncestor]))
        return;
    char* ancestor = fnShortenFileName(values[kMemorizedAncestor], 30);
    add_action(actions, count, language, 3, 112, 108, ancestor ? ancestor : "");
    free(ancestor);
}

void SVDShellExtAction_free(SVDShellExtAction* action)
{
    free(action->title);
    free(action->help);
    action->title = NULL;
    action->help = NULL;
}

void SVDShellExtAction_free_array_elements(SVDShellExtAction* actions, int count)
{
    for (int i = 0; i < count; ++i)
        SVDShellExtAction_free(&actions[i]);
}

void fnBuildVDShellExtActionParametersArgv(int code, char* const values[kMemorizedCount],
                                           const FileNameList* items, int capacity, char** argv,
                                           int* argc)
{
    (void)capacity;
    const char* item = items ? items->str : "";
    int n = 0;
    switch (code) {
    case 2:
        argv[n++] = copy_text(values[kMemorizedLeft]);
        argv[n++] = copy_text(item);
        argv[n++] = strdup("--reorder2");
        break;
    case 3:
        argv[n++] = copy_text(values[kMemorizedAncestor]);
        argv[n++] = copy_text(values[kMemorizedLeft]);
        argv[n++] = copy_text(item);
        argv[n++] = strdup("--reorder2");
        break;
    case 4:
        for (int taken = 0; items && taken < 3; items = items->next, ++taken)
            argv[n++] = copy_text(items->str);
        argv[n++] = strdup("--reorder");
        break;
    case 5:
        argv[n++] = copy_text(item);
        argv[n++] = strdup("--open-conflict");
        break;
    default:
        break;
    }
    *argc = n;
}

char* fnBuildVDShellExtActionParameters(int code, char* const values[kMemorizedCount],
                                        const FileNameList* items)
{
    char* argv[4];
    int argc = 0;
    fnBuildVDShellExtActionParametersArgv(code, values, items, 4, argv, &argc);
    const char* escaped[4] = {NULL, NULL, NULL, NULL};
    for (int i = 0; i < argc; ++i) {
        escaped[i] = fnEscapeForCommandLine(argv[i]);
        free(argv[i]);
    }
    char* text = fnJoinStrings(escaped, argc, " ");
    for (int i = 0; i < argc; ++i)
        free((char*)escaped[i]);
    return text;
}
