/* The file-manager actions of the comparison tool: the remembered items of shellext.ini, the
 * actions a selection gets, their titles in five languages and the arguments that start the
 * main program. Plain C with explicit ownership: every text or array a function returns is a
 * new malloc allocation that the caller frees. Lengths are bytes of UTF-8 texts. Diagnostics go
 * to standard error. Nothing is shared between calls; callers call one function at a time. */
#ifndef VINDLE_SHELL_EXT_H
#define VINDLE_SHELL_EXT_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Lists ---- */

/* A singly linked list of file paths; each node owns its path (UTF-8). */
typedef struct FileNameList
{
    char* str;
    struct FileNameList* next;
} FileNameList;

/* A node holding a copy of `path`, `next` null. */
FileNameList* FileNameList_alloc(const char* path);
/* A copy of every node, in the same order. */
FileNameList* FileNameList_copy(const FileNameList* list);
/* Sets the node's `next` to `list` and returns the node. */
FileNameList* FileNameList_prepend(FileNameList* node, FileNameList* list);
void FileNameList_free(FileNameList* list);
int FileNameList_count(const FileNameList* list);

/* ---- Texts ---- */

/* The value of HOME, or "" when unset; not a copy. */
const char* fnGetHome(void);
/* `format` with "$0".."$9" replaced by params[d] (a null param is empty, d >= count gives
 * "(invalid parameter index)") and "$$" by "$"; substituted texts are not scanned again. Any
 * other "$" is a programming error that stops the process. */
char* fnParameterizeString(const char* format, const char* const* params, int count);
char* fnParameterizeString1(const char* format, const char* param);
/* The values joined by `separator`; null values and a null separator count as "". */
char* fnJoinStrings(const char* const* values, int count, const char* separator);
/* A display form of `path` of at most `max` bytes: "file://" dropped, HOME shown as "~", the
 * middle replaced by "..." when too long (may cut inside a UTF-8 character). */
char* fnShortenFileName(const char* path, int max);
/* Spaces preceded by a backslash; a null or empty text gives "\"\"". */
char* fnEscapeForCommandLine(const char* text);

/* ---- Paths and hand-overs ---- */

/* `name` made absolute against the current folder, with ".", ".." and repeated "/" removed
 * lexically (links kept, as the file manager shows them); null when the current folder is
 * unknown or memory runs out. */
char* fnMakeAbsolutePath(const char* name);

/* The limits the running program applies to a hand-over message. */
enum
{
    kHandOverMaxPaths = 4096,
    kHandOverMaxBytes = 1 << 20
};
/* "odoc", NUL, each path followed by NUL, then one more NUL; `*length` its size. Null with
 * errno E2BIG beyond the limits above (more paths, or more bytes in all). */
char* fnBuildHandOverMessage(const char* const* paths, int count, size_t* length);
/* Where the running program listens: "$XDG_RUNTIME_DIR/com.nordtafel.vindle", or
 * "com.nordtafel.vindle-<uid>" in TMPDIR (else "/tmp") when the variable is unset or not
 * absolute. Its socket is "odoc" in it. */
char* fnGetHandOverSocketFolder(void);

/* ---- Remembered items ---- */

enum
{
    kMemorizedLeft = 0,
    kMemorizedAncestor = 1,
    kMemorizedProgram = 2,
    kMemorizedCount = 3
};

/* "$HOME/.config/Nordtafel/Pallwick/shellext.ini", newly allocated. */
char* fnVDShellExtIniPath(void);
/* Sets values[0..2] (left, ancestor, program path) from shellext.ini, each owned or null. */
void fnVDShellExtLoadMemorizedFiles(char* values[kMemorizedCount]);
/* Rewrites shellext.ini from the three values: a sibling created exclusively at 0600, synced
 * and renamed over the file; the folder is not created. A value holding CR or LF is written
 * empty. */
void fnVDShellExtSaveMemorizedFiles(char* const values[kMemorizedCount]);
void fnFreeMemorizedFiles(char* values[kMemorizedCount]);

/* ---- Languages ---- */

typedef struct SLocalizedString
{
    int code;
    const char* text;
} SLocalizedString;

typedef struct SLanguageEntry
{
    int main_code;
    int sub_code;
    const SLocalizedString* strings;
    int count;
} SLanguageEntry;

typedef struct SIsoCode
{
    char letters[3];
    int code;
} SIsoCode;

/* The language that LANG asks for, the neutral (English) entry by default; never null. */
const SLanguageEntry* fnGetLocale(void);
/* The language's text of `code`, else the English one, else "(invalid string code)". */
const char* fnFindString(const SLanguageEntry* language, int code);
/* The first entry of main code `main` and sub code `sub` (any sub code when -1), or null. */
const SLanguageEntry* find_language(const SLanguageEntry* table, int count, int main, int sub);
/* The language's own text of `code`, or null. */
const char* find_string(const SLanguageEntry* language, int code);
/* The codes of a locale name "ll" or "ll_RR" (before any "."); *sub is -1 for "ll". */
bool map_locale_to_language_codes(const char* locale, int* main, int* sub);
int fnGetCodeFromTable(char first, char second, const SIsoCode* table, int count);

/* ---- Actions ---- */

typedef struct SVDShellExtAction
{
    char* title;
    char* help;
    int code;
} SVDShellExtAction;

enum
{
    kMaxVDShellExtActions = 5
};

/* Fills `actions` (room for five) with what the selection `items` gets, in menu order. */
void fnGetAvailableVDShellExtActions(char* const values[kMemorizedCount], const FileNameList* items,
                                     const SLanguageEntry* language, SVDShellExtAction* actions,
                                     int* count);
void SVDShellExtAction_free(SVDShellExtAction* action);
void SVDShellExtAction_free_array_elements(SVDShellExtAction* actions, int count);

/* The keyword of a code from 0 to 5 (the caller keeps in range), not a copy. */
const char* fnGetVDShellExtActionStringByCode(int code);
/* The code of a keyword, -1 when none matches. */
int fnGetVDShellExtActionCodeByString(const char* keyword);
/* True for 0 and 1, with the index of the remembered value to set. */
bool fnIsVDShellExtMemorizingCode(int code, int* index);
/* Appends new copies of the action's arguments to argv (room for four) and sets *argc. */
void fnBuildVDShellExtActionParametersArgv(int code, char* const values[kMemorizedCount],
                                           const FileNameList* items, int capacity, char** argv,
                                           int* argc);
/* The same arguments escaped and joined by " ". */
char* fnBuildVDShellExtActionParameters(int code, char* const values[kMemorizedCount],
                                        const FileNameList* items);

#ifdef __cplusplus
}
#endif

#endif
