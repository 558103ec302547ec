/*
 * Starts children with fork and exec and keeps a record of each, under one mutex, until its end is
 * handed out. A launch prepares everything before fork, registers the pid and returns the parent's
 * pipe ends. After that the callers drive all progress: the query, claim and stop functions pass
 * through one check that reaps an ended child and sends an overdue SIGKILL. No timer does this, so
 * a caller that has stopped a group must keep asking. A record goes away only when it is claimed;
 * merely asking whether a child has ended leaves it in place.
 */
#include "pallwick/common/src/services/ZPLaunch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/log.h>

namespace ZPLaunch
{
namespace
{
using Clock = std::chrono::steady_clock;

// A child's record. The deadline is empty until a stop is requested and again once SIGKILL has
// been sent; the exit code means something only after the child is reaped.
struct SEntry
{
    bool reaped = false;
    int exit_code = 0;
    std::optional<Clock::time_point> kill_deadline;
};

// The records by pid. Hold the mutex for every access to the map or to an entry in it.
struct SRegistry
{
    std::mutex mutex;
    std::map<int, SEntry> children;
};

// Never destroyed: children may still end while static objects go away at exit.
SRegistry& registry()
{
    static SRegistry* instance = new SRegistry;
    return *instance;
}

// Atomic because launches on other threads read it without the registry lock.
std::atomic<int> failure_injection{fail_none};

// Children still inside their grace period when the program exits are killed, so that no
// stopped converter lingers.
void kill_pending_children()
{
    SRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Reaped children are skipped because the system may have given their pid to another process.
    for (auto& [pid, entry] : r.children)
        if (!entry.reaped && entry.kill_deadline)
            ::kill(-pid, SIGKILL);
}

void set_up_once()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // EPIPE on a child's input must not stop the program.
                       struct sigaction current = {};
                       // Only the default action is replaced; a handler the program has installed
                       // for SIGPIPE stays.
                       if (::sigaction(SIGPIPE, nullptr, &current) == 0 &&
                           current.sa_handler == SIG_DFL)
                           ::signal(SIGPIPE, SIG_IGN);
                       std::atexit(kill_pending_children);
                   });
}

// Reaps the child when it has ended and enforces its kill deadline; the registry is locked.
void check_entry(int pid, SEntry& entry)
{
    if (entry.reaped)
        return;
    int status = 0;
    // WNOHANG keeps the check from blocking while the registry is locked; a result of 0 means the
    // child is still running.
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    if (result == pid)
    {
        entry.reaped = true;
        entry.exit_code = exit_code_of_status(status);
        return;
    }
    if (result < 0 && errno == ECHILD)
    {
        // Reaped behind our back: the status is lost.
        entry.reaped = true;
        entry.exit_code = -1;
        return;
    }
    if (entry.kill_deadline && Clock::now() >= *entry.kill_deadline)
    {
        // Clearing the deadline makes this a single SIGKILL. The child is not reaped here but by a
        // later check, once it has really ended.
        entry.kill_deadline.reset();
        if (::kill(-pid, SIGKILL) != 0)
            ::kill(pid, SIGKILL);
    }
}

// Moves a descriptor to 3 or above (close-on-exec), so that the child's dup2 onto 0, 1 and 2
// never overwrites another of its pipe ends.
bool raise_fd(int& fd)
{
    // A pipe end gets a number this low only when the program itself runs with a standard stream
    // closed.
    if (fd > 2)
        return true;
    const int raised = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (raised < 0)
        return false;
    ::close(fd);
    fd = raised;
    return true;
}

bool make_pipe(int fds[2])
{
    if (failure_injection.load() == fail_pipe)
    {
        // Sets errno as a real failure would, since the caller reports it.
        errno = EMFILE;
        return false;
    }
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    if (raise_fd(fds[0]) && raise_fd(fds[1]))
        return true;
    const int saved = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    errno = saved;
    return false;
}

void close_all(int (&pipes)[3][2])
{
    for (auto& pair : pipes)
        for (int& fd : pair)
            close_fd(fd);
}

void log_failure(const char* what, int error)
{
    wxLogError("Failed to %s for the child process: %s (error %d)", what, std::strerror(error),
               error);
}

// In the child after fork: only async-signal-safe calls.
[[noreturn]] void exec_child(char* const* argv, char* const* envp, int (&pipes)[3][2],
                             const std::string& failure_prefix)
{
    ::setsid();
    const int targets[3] = {0, 1, 2};
    const int ends[3] = {pipes[0][0], pipes[1][1], pipes[2][1]};
    // dup2 does not copy the close-on-exec flag, so descriptors 0, 1 and 2 survive exec while the
    // original pipe ends close by themselves.
    for (int i = 0; i < 3; ++i)
        ::dup2(ends[i], targets[i]);
    // An ignored signal stays ignored across exec, so without this the child would inherit the
    // program's SIGPIPE setting. The signal mask is inherited as well and is emptied below.
    struct sigaction dflt = {};
    dflt.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dflt, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    if (envp)
        ::execvpe(argv[0], argv, envp);
    else
        ::execvp(argv[0], argv);

    // Exec returns only on failure, and errno must be saved before the writes below can change it.
    int error = errno;
    char digits[16];
    int n = 0;
    do
    {
        // Digits fill the buffer from its end: error 13 puts '3' at index 15 and '1' at index 14,
        // and with n at 2 the write starts at index 14. The usual formatting functions are not
        // async-signal-safe.
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + error % 10);
        error /= 10;
    } while (error != 0 && n < 15);
    ssize_t ignored = ::write(2, failure_prefix.data(), failure_prefix.size());
    ignored = ::write(2, digits + sizeof digits - n, static_cast<size_t>(n));
    ignored = ::write(2, "!\n", 2);
    (void)ignored;
    ::_exit(255);
}
} // namespace

std::vector<SWord> split_words(std::string_view line, const AtomLength& atom_length)
{
    std::vector<SWord> words;
    std::size_t p = 0;
    const std::size_t end = line.size();
    for (;;)
    {
        // Blanks before a word are skipped without asking the atom rule, so an atom never makes a
        // word begin with one of them.
        while (p != end && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        if (p == end)
            break;

        SWord word;
        bool last_backslash = false;
        bool in_quotes = false;
        char delimiter = 0;
        for (; p != end; ++p)
        {
            const char ch = line[p];
            // The character after a backslash is taken as it stands, without asking the atom rule
            // or testing for quotes and blanks.
            if (last_backslash)
                last_backslash = false;
            else
            {
                // The atom rule is asked inside quotes too. Its answer is capped at the rest of
                // the line, and 0 falls through to the ordinary rules.
                if (atom_length)
                    if (const std::size_t length = std::min(atom_length(line, p), end - p))
                    {
                        word.atoms.emplace_back(word.text.size(), length);
                        word.text.append(line.substr(p, length));
                        // One less than the length, because the loop's own step adds the last one.
                        p += length - 1;
                        continue;
                    }
                if (in_quotes)
                {
                    if (ch == delimiter)
                    {
                        in_quotes = false;
                        continue;
                    }
                }
                else
                {
                    if (ch == '"' || ch == '\'')
                    {
                        in_quotes = true;
                        word.quoted = true;
                        delimiter = ch;
                        continue;
                    }
                    if (ch == ' ' || ch == '\t')
                        break;
                }
                last_backslash = ch == '\\';
                if (last_backslash)
                {
                    word.quoted = true;
                    continue;
                }
            }
            word.text += ch;
        }
        // A word is kept even when its text is empty, so a pair of quotes with nothing between
        // them gives an empty argument.
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<std::string> split_command_line(std::string_view line)
{
    std::vector<std::string> args;
    for (SWord& word : split_words(line))
        args.push_back(std::move(word.text));
    return args;
}

bool start(const std::vector<std::string>& argv, const std::vector<std::string>* envp,
           SChild& child, const std::vector<std::string>* shown_argv)
{
    child = SChild();
    if (argv.empty())
    {
        wxLogError("No program to run.");
        return false;
    }
    set_up_once();

    // Everything the child needs is prepared before fork.
    std::vector<char*> arg_pointers;
    // These pointers refer to the caller's strings, which must stay unchanged until fork has
    // copied them. Allocating after fork could deadlock in the child if another thread held the
    // allocator's lock.
    for (const std::string& arg : argv)
        arg_pointers.push_back(const_cast<char*>(arg.c_str()));
    arg_pointers.push_back(nullptr);
    std::vector<char*> env_pointers;
    if (envp)
    {
        for (const std::string& entry : *envp)
            env_pointers.push_back(const_cast<char*>(entry.c_str()));
        env_pointers.push_back(nullptr);
    }
    std::string failure_prefix = "execvp(";
    const std::vector<std::string>& shown = shown_argv ? *shown_argv : argv;
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        if (i != 0)
            failure_prefix += ", ";
        failure_prefix += shown[i];
    }
    failure_prefix += ") failed with error ";

    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    for (auto& pair : pipes)
        if (!make_pipe(pair))
        {
            const int error = errno;
            close_all(pipes);
            log_failure("create a pipe", error);
            return false;
        }

    SRegistry& r = registry();
    // The lock spans fork and registration, so no other thread can search the registry between the
    // child's birth and its record. The child inherits the locked mutex and must never touch the
    // registry.
    std::unique_lock<std::mutex> lock(r.mutex);
    pid_t pid = -1;
    if (failure_injection.load() == fail_fork)
        errno = EAGAIN;
    else
        pid = ::fork();
    if (pid < 0)
    {
        const int error = errno;
        lock.unlock();
        close_all(pipes);
        log_failure("fork", error);
        return false;
    }
    if (pid == 0)
        exec_child(arg_pointers.data(), envp ? env_pointers.data() : nullptr, pipes,
                   failure_prefix);

    r.children[pid] = SEntry();
    lock.unlock();

    // The parent must drop the child's ends: while it held a writing end itself, reading the
    // child's output would never reach end of file.
    close_fd(pipes[0][0]);
    close_fd(pipes[1][1]);
    close_fd(pipes[2][1]);
    child.pid = pid;
    child.input = pipes[0][1];
    child.output = pipes[1][0];
    child.error = pipes[2][0];
    // The two ends of a pipe have separate status flags, so the child's own streams stay blocking.
    for (int fd : {child.input, child.output, child.error})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return true;
}

int exit_code_of_status(int status)
{
    // The forms can overlap: exit status 247 reads as -9, and so does a death by SIGKILL (signal
    // 9).
    if (WIFEXITED(status))
        return static_cast<signed char>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return -WTERMSIG(status);
    return -1;
}

// The child's record, checked (reaped when it has ended); null when not registered. The
// registry is locked.
static SEntry* checked_entry(SRegistry& r, int pid)
{
    auto it = r.children.find(pid);
    if (it == r.children.end())
        return nullptr;
    check_entry(pid, it->second);
    return &it->second;
}

bool has_ended(int pid, int& exit_code)
{
    SRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const SEntry* entry = checked_entry(r, pid);
    // A registered child that is still running writes its initial code 0 here, so the code counts
    // only when the result is true.
    if (entry)
        exit_code = entry->exit_code;
    return entry && entry->reaped;
}

bool claim_end(int pid, int& exit_code)
{
    SRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const SEntry* entry = checked_entry(r, pid);
    // The test and the erase happen under one lock, which is what gives a child's end to a single
    // caller.
    if (!entry || !entry->reaped)
        return false;
    exit_code = entry->exit_code;
    r.children.erase(pid);
    return true;
}

std::vector<std::pair<int, int>> claim_ended_children()
{
    std::vector<std::pair<int, int>> ended;
    SRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.children.begin(); it != r.children.end();)
    {
        check_entry(it->first, it->second);
        if (it->second.reaped)
        {
            ended.emplace_back(it->first, it->second.exit_code);
            // Pid and code are copied out first, since erasing destroys the record; erase returns
            // the next position, so the loop must not step again.
            it = r.children.erase(it);
        }
        else
            ++it;
    }
    return ended;
}

bool stop_group(int pid)
{
    SRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    SEntry* entry = checked_entry(r, pid);
    // A reaped child's pid may already belong to another process, so it must not be signalled.
    if (!entry || entry->reaped)
        return false;
    // Before the child's setsid its group does not exist yet: signal the child itself.
    if (::kill(-pid, SIGTERM) != 0)
        ::kill(pid, SIGTERM);
    // Repeated stops send SIGTERM again but do not postpone the deadline set by the first.
    if (!entry->kill_deadline)
        entry->kill_deadline = Clock::now() + std::chrono::milliseconds(kill_grace_ms);
    return true;
}

void close_fd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // The -1 makes a second call on the same variable harmless; otherwise it could close an
    // unrelated descriptor that had received the number meanwhile.
    fd = -1;
}

void set_failure_injection(EFailure failure)
{
    failure_injection.store(failure);
}

std::string utf8_bytes(const ZubDescStr& text)
{
    ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

ZubDescStr utf8_text(std::string_view bytes)
{
    return ZubDescStr(bytes.data(), bytes.size(), ZubEnc::utf8);
}
} // namespace ZPLaunch
