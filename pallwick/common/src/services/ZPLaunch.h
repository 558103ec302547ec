// ZPLaunch: the POSIX launch layer under the process objects: splits a command line, starts a
// child from an argument vector (never through a shell) as the leader of its own process
// group with three close-on-exec pipes, reaps it with waitpid on its own pid, and stops its
// group with SIGTERM, then SIGKILL after a grace period.
//
// Texts are UTF-8 bytes (the file-system encoding). Children are tracked in a process-wide
// registry guarded by one mutex; every reap of a child happens under it, so each child is
// reaped exactly once whichever thread notices its end. Children started elsewhere (the
// toolkit's wxExecute) are never touched. Nothing here needs an event loop.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZPLaunch
{
// Grace period between SIGTERM and SIGKILL, in milliseconds.
inline constexpr int kill_grace_ms = 2000;

// Splits `line` into arguments as the toolkit's Unix command-line splitting does: blanks and
// tabs separate; single or double quotes group (the quote characters are dropped, the other
// kind of quote is literal inside); a backslash takes the next character literally, inside
// quotes too, and a trailing backslash is dropped. Quotes may join parts ("a"'b'c is one
// argument). Works on bytes: the special characters are ASCII, so UTF-8 passes unchanged.
std::vector<std::string> split_command_line(std::string_view line);

// One word of a split line: its text, whether quotes or backslashes took part in it, and the
// runs (offset in `text`, length) that an atom rule kept as they stand.
struct SWord
{
    std::string text;
    bool quoted = false;
    std::vector<std::pair<std::size_t, std::size_t>> atoms;
};
// The length of the run of ordinary characters that starts at a position of the line outside
// any escape (0: none there); such a run joins the word unchanged, blanks and quotes included.
using AtomLength = std::function<std::size_t(std::string_view line, std::size_t position)>;
// The splitting of split_command_line, word by word, with the atoms of `atom_length`.
std::vector<SWord> split_words(std::string_view line, const AtomLength& atom_length = {});

// A started child: its pid and the parent's ends of its standard streams (non-blocking,
// close-on-exec; -1 once closed).
struct SChild
{
    int pid = -1;
    int input = -1;  // writes to the child's standard input
    int output = -1; // reads its standard output
    int error = -1;  // reads its standard error
};

// Starts `argv` (at least one element; argv[0] is looked up in the program's own PATH) with
// the environment `envp` ("NAME=value" entries, exactly those; null: the program's own),
// in the program's current folder. True with `child` filled and the child registered; false
// when the layer itself failed (pipe, fork), the reason logged with wxLogError and nothing
// left open. A program that cannot be executed is a started child: it writes
// "execvp(<args joined by ", ">) failed with error <errno>!\n" to its standard error and
// exits with status 255; that line shows `shown_argv` in place of `argv` when it is given (a
// vector whose secrets are masked). Any thread.
bool start(const std::vector<std::string>& argv, const std::vector<std::string>* envp,
           SChild& child, const std::vector<std::string>* shown_argv = nullptr);

// The exit code in the toolkit's form of a waitpid status: the exit status as a signed 8-bit
// value (255 reads -1), or minus the signal number.
int exit_code_of_status(int status);

// Whether the registered child `pid` has ended, reaping it when it has (once; later calls
// answer from the record); `exit_code` receives the code. Also sends SIGKILL to its group when
// its grace period is over. False for a child still running or not registered.
bool has_ended(int pid, int& exit_code);
// Like has_ended, but only one caller ever gets true for a child: that caller delivers its
// end, and the record is dropped.
bool claim_end(int pid, int& exit_code);
// Reaps every registered child that has ended, claims those not claimed yet and returns
// their pids and codes; also sends SIGKILL to groups whose grace period is over.
std::vector<std::pair<int, int>> claim_ended_children();

// Sends SIGTERM to the group of the registered, not yet reaped child `pid` and sets its
// SIGKILL deadline (kill_grace_ms later) unless one is set. Returns at once. False when the
// child is not registered or already reaped.
bool stop_group(int pid);

// Closes a descriptor of a child when it is open and sets it to -1.
void close_fd(int& fd);

// Test hook: makes the next launches fail in the layer itself.
enum EFailure
{
    fail_none = 0,
    fail_pipe = 1,
    fail_fork = 2
};
void set_failure_injection(EFailure failure);

// UTF-8 bytes of a text (converted when it is in another encoding), and a UTF-8 text.
std::string utf8_bytes(const ZubDescStr& text);
ZubDescStr utf8_text(std::string_view bytes);
} // namespace ZPLaunch
