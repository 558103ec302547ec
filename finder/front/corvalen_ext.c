/* corvalen-ext: the file manager's side of the comparison actions.
 *   corvalen-ext --list -- PATH...      the menu for a selection: a "submenu<TAB>title" line
 *                                       when more than one action is offered, then
 *                                       "code<TAB>title" per action
 *   corvalen-ext --run CODE -- PATH...  performs one offered action: remembers the item or
 *                                       starts the main program, without waiting for it
 * Selected names are taken relative to the current folder and made absolute lexically (links
 * are kept, as the file manager shows them). */
#define _GNU_SOURCE
#include "finder/shellext/VindleShellExt.h"

#include <errno.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

/* The selection as the module takes it: each name prepended in turn, so the list holds them
 * in reverse order. */
static FileNameList* selection_list(int count, char** names)
{
    FileNameList* list = NULL;
    for (int i = 0; i < count; ++i) {
        char* path = fnMakeAbsolutePath(names[i]);
        if (!path) {
            fprintf(stderr, "could not make %s absolute: %s\n", names[i], strerror(errno));
            continue;
        }
        FileNameList* node = FileNameList_alloc(path);
        free(path);
        if (node)
            list = FileNameList_prepend(node, list);
    }
    return list;
}

static int list_actions(char* values[kMemorizedCount], const FileNameList* items)
{
    const SLanguageEntry* language = fnGetLocale();
    SVDShellExtAction actions[kMaxVDShellExtActions];
    int count = 0;
    fnGetAvailableVDShellExtActions(values, items, language, actions, &count);
    if (count > 1) {
        const char* submenu = find_string(language, 104);
        printf("submenu\t%s\n", submenu ? submenu : fnFindString(language, 104));
    }
    for (int i = 0; i < count; ++i)
        printf("%d\t%s\n", actions[i].code, actions[i].title);
    SVDShellExtAction_free_array_elements(actions, count);
    return fflush(stdout) == 0 ? 0 : 1;
}

static bool offered(char* values[kMemorizedCount], const FileNameList* items, int code)
{
    SVDShellExtAction actions[kMaxVDShellExtActions];
    int count = 0;
    fnGetAvailableVDShellExtActions(values, items, fnGetLocale(), actions, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || actions[i].code == code;
    SVDShellExtAction_free_array_elements(actions, count);
    return found;
}

static int run_action(char* values[kMemorizedCount], const FileNameList* items, int code)
{
    /* Every script is in the menu whatever the selection: only what the menu would offer for
     * it is performed. */
    if (!offered(values, items, code)) {
        fprintf(stderr, "action %d not available for this selection\n", code);
        return 1;
    }
    int index = 0;
    if (fnIsVDShellExtMemorizingCode(code, &index)) {
        free(values[index]);
        values[index] = strdup(items->str);
        fnVDShellExtSaveMemorizedFiles(values);
        return 0;
    }
    char* argv[6] = {NULL};
    int argc = 0;
    argv[0] = values[kMemorizedProgram];
    fnBuildVDShellExtActionParametersArgv(code, values, items, 4, argv + 1, &argc);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], NULL, NULL, argv, environ);
    for (int i = 1; i <= argc; ++i)
        free(argv[i]);
    if (failed) {
        fprintf(stderr, "could not start %s: %s\n", values[kMemorizedProgram], strerror(failed));
        return 1;
    }
    return 0;
}

static int usage(void)
{
    fputs("usage: corvalen-ext --list -- PATH...\n"
          "       corvalen-ext --run CODE -- PATH...\n",
          stderr);
    return 2;
}

int main(int argc, char** argv)
{
    int at = 1;
    bool run = false;
    int code = -1;
    if (at < argc && strcmp(argv[at], "--list") == 0) {
        ++at;
    } else if (at + 1 < argc && strcmp(argv[at], "--run") == 0) {
        char* end = NULL;
        errno = 0;
        const long value = strtol(argv[at + 1], &end, 10);
        if (errno || end == argv[at + 1] || *end || value < 0 || value > INT_MAX)
            return usage();
        run = true;
        code = (int)value;
        at += 2;
    } else {
        return usage();
    }
    if (at >= argc || strcmp(argv[at], "--") != 0)
        return usage();
    ++at;

    char* values[kMemorizedCount];
    fnVDShellExtLoadMemorizedFiles(values);
    FileNameList* items = selection_list(argc - at, argv + at);
    const int status = run ? run_action(values, items, code) : list_actions(values, items);
    FileNameList_free(items);
    fnFreeMemorizedFiles(values);
    return status;
}
