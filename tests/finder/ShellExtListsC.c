/* The lists and argument vectors used from C, as the front uses them: each returned node, text
 * and argument freed by the caller. Returns 0, or the line of the first failed check. */
#include "finder/shellext/VindleShellExt.h"

#include <stdlib.h>
#include <string.h>

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            failed = __LINE__;                                                                     \
            goto done;                                                                             \
        }                                                                                          \
    } while (0)

int shell_ext_lists_from_c(void)
{
    int failed = 0;
    FileNameList* list = NULL;
    FileNameList* copy = NULL;
    char* argv[4] = {NULL, NULL, NULL, NULL};
    int argc = 0;
    char left[] = "/l", ancestor[] = "/a", program[] = "/p";
    char* values[kMemorizedCount] = {left, ancestor, program};

    CHECK(FileNameList_count(NULL) == 0);
    const char* names[] = {"/one", "/two", "/three", "/four"};
    for (int i = 0; i < 4; ++i)
        list = FileNameList_prepend(FileNameList_alloc(names[i]), list);
    CHECK(FileNameList_count(list) == 4);
    copy = FileNameList_copy(list);
    CHECK(FileNameList_count(copy) == 4);
    CHECK(copy->str != list->str && strcmp(copy->str, "/four") == 0);
    CHECK(strcmp(copy->next->next->next->str, "/one") == 0);

    /* At most three items are taken from the head of the list. */
    fnBuildVDShellExtActionParametersArgv(4, values, copy, 4, argv, &argc);
    CHECK(argc == 4);
    CHECK(strcmp(argv[0], "/four") == 0 && strcmp(argv[2], "/two") == 0);
    CHECK(strcmp(argv[3], "--reorder") == 0);
    for (int i = 0; i < argc; ++i) {
        free(argv[i]);
        argv[i] = NULL;
    }
    fnBuildVDShellExtActionParametersArgv(0, values, copy, 4, argv, &argc);
    CHECK(argc == 0);
    fnBuildVDShellExtActionParametersArgv(-1, values, copy, 4, argv, &argc);
    CHECK(argc == 0);
done:
    for (int i = 0; i < 4; ++i)
        free(argv[i]);
    FileNameList_free(list);
    FileNameList_free(copy);
    return failed;
}
