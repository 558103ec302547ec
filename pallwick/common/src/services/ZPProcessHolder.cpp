/*
 * Launches one external command and reports its end through members that a separate process object
 * writes. The start step makes sure such an object sits in `process`, launches through it, and
 * records the outcome in `pid`; later questions read the flag, the exit code and `error_text`,
 * from which the final ZubError is built. The object clears `process` when it goes away, so that
 * pointer can turn null between two calls. The redirected variant installs its own object before
 * the common start, and its polls also move the pipe data.
 */
#include "pallwick/common/src/services/ZPProcessHolder.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "Zub/zublib/text/ZubSystemEncoding.h"
#include "Zub/zublib/text/ZubTextStreamReader.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/services/wxLogCatcher.h"

namespace
{
const char* const launch_failure_message =
    "Error while launching the following command: $0. Please see below for details.\n$1";

ZubError launch_failure(const ZubDescStr& message_command, const ZubDescStr& details)
{
    return ZubError(1001, zub_translate(launch_failure_message), message_command, details);
}

// Every copy of `command` in `text` replaced by the message command.
void mask_command(ZubDescStr& text, const ZubDescStr& command, const ZubDescStr& message_command)
{
    if (!command.is_empty() && !text.is_empty())
        text.replace(command, message_command);
}
} // namespace

// ---- ZPProcessHolder ---------------------------------------------------------------------

ZPProcessHolder::~ZPProcessHolder()
{
    // The process object holds the addresses of `terminated` and `exit_code`, so it must be
    // detached before these members go away.
    reset();
    kill_watchable();
}

const ZubDescStr& ZPProcessHolder::message_command() const
{
    return display_command.is_empty() ? command : display_command;
}

bool ZPProcessHolder::is_terminated() const
{
    // atomic_ref needs a non-const object, hence the cast; the acquire load pairs with the release
    // store the process object may make on another thread.
    return std::atomic_ref<bool>(const_cast<bool&>(terminated)).load(std::memory_order_acquire);
}

std::int32_t ZPProcessHolder::get_exit_code() const
{
    return std::atomic_ref<std::int32_t>(const_cast<std::int32_t&>(exit_code))
        .load(std::memory_order_acquire);
}

std::vector<std::string> ZPProcessHolder::argument_vector() const
{
    if (arguments.is_empty())
        return ZPLaunch::split_command_line(ZPLaunch::utf8_bytes(command));
    std::vector<std::string> argv;
    for (auto it = arguments.Begin(); it != arguments.End(); ++it)
        argv.push_back(ZPLaunch::utf8_bytes(*it));
    return argv;
}

ZubError ZPProcessHolder::start()
{
    const ZubDescStr launched_command = ZPLaunch::utf8_text(ZPLaunch::utf8_bytes(command));
    // Cleared before the launch: a dispatch on another thread may report the new child's end at
    // once, and clearing later would wipe that out.
    std::atomic_ref<bool>(terminated).store(false, std::memory_order_release);

    // Started again while a child of the last start still runs: that child is stopped and
    // its object detached, so that one object never serves two children.
    if (process && process->get_pid() > 0)
        reset();

    // Must exist before the launch, since the failure text is read back from its buffer below.
    wxLogCatcher catcher;
    std::vector<std::string> envp;
    if (environment.changes_environment())
        envp = environment.build_environment();
    // The constructor stores the new object in `process`, so the result of `new` is not needed. An
    // object already put there by a derived class is kept.
    if (!process)
        new ZPProcess(&terminated, &exit_code, &process);
    const std::vector<std::string> argv = argument_vector();
    std::vector<std::string> shown;
    if (!arguments.is_empty())
        for (auto it = display_arguments.Begin(); it != display_arguments.End(); ++it)
            shown.push_back(ZPLaunch::utf8_bytes(*it));
    int child = 0;
    if (argv.empty())
        wxLogError("The command to run is empty.");
    else
        child = process->launch(argv, environment.changes_environment() ? &envp : nullptr,
                                shown.empty() ? nullptr : &shown);
    set_started();
    if (child != 0)
    {
        // Taken from the local value, because a child that ended quickly may already have had its
        // process object deleted.
        pid = child;
        return ZubError(0);
    }

    // Without a child no termination will ever arrive to delete the object, so it is deleted here.
    delete process;
    process = nullptr;
    pid = -1;
    std::atomic_ref<bool>(terminated).store(true, std::memory_order_release);
    wxString logged = catcher.GetBuffer();
    logged.Trim();
    error_text = ZubDescStr(logged, ZubEnc::utf8);
    mask_command(error_text, launched_command, message_command());
    return launch_failure(message_command(), error_text);
}

bool ZPProcessHolder::poll_for_termination()
{
    // An empty command ends as a launch failure, so `terminated` alone decides.
    return is_terminated();
}

ZubError ZPProcessHolder::termination_state()
{
    if (pid == -2)
        return ZubError(1007, "process was not started");
    mask_command(error_text, command, message_command());
    static const ZubDescStr execvp_prefix = ZPLaunch::utf8_text("execvp(");
    const std::int32_t code = get_exit_code();
    // Exit code -1 alone is not enough, as the text must also begin with the seven characters
    // "execvp(". With -1 and "execvp(" the result is 1001 even when `check_exit_code` is false;
    // with -1 and other text, `check_exit_code` decides.
    const bool exec_failed =
        code == -1 &&
        ZPLaunch::utf8_bytes(error_text).compare(0, 7, ZPLaunch::utf8_bytes(execvp_prefix)) == 0;
    if (pid == -1 || exec_failed || (check_exit_code && code != expected_exit_code))
        return launch_failure(message_command(), error_text);
    return ZubError(0);
}

void ZPProcessHolder::kill_process()
{
    // A null `process` means the object is gone or detached, so no signal goes to a pid the system
    // may have given to another process.
    if (process && pid != -1 && pid != -2)
        ZPLaunch::stop_group(pid);
    check_termination(false);
}

void ZPProcessHolder::check_termination(bool blocking)
{
    if (is_terminated() || pid == -2)
        return;
    if (pid == -1)
    {
        exit_code = -1;
        std::atomic_ref<bool>(terminated).store(true, std::memory_order_release);
        return;
    }
    fnWaitForChild(pid, &exit_code, &terminated, blocking);
}

void ZPProcessHolder::reset()
{
    // The kill comes first because detaching clears `process`, without which no signal is sent.
    kill_process();
    fnDetachProcess(&process);
    set_started(false);
}

void ZPProcessHolder::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    (void)threaded;
    (void)breaker;
    again = false;
    // The returned error is dropped here; a failed launch leaves `pid` at -1, from which
    // get_completion_state builds the error again.
    start();
}

bool ZPProcessHolder::is_task_finished() const
{
    return const_cast<ZPProcessHolder*>(this)->poll_for_termination();
}

ZubError ZPProcessHolder::get_completion_state() const
{
    return const_cast<ZPProcessHolder*>(this)->termination_state();
}

void ZPProcessHolder::cancel()
{
    // In a redirected holder this moves pending data and may notice the child's end, which clears
    // `process` and spares the signal.
    poll_for_termination();
    kill_process();
}

// Two add_ref(0) calls leave the counters at 2 and 1. The first release(0) returns false; the
// second cancels the child, takes counter 1 to 0 and deletes the holder, unless another reference
// on counter 1 keeps it.
void ZPProcessHolder::add_ref(int n)
{
    if (m_refs[n].fetch_add(1, std::memory_order_acq_rel) == 0 && n == 0)
        m_refs[1].fetch_add(1, std::memory_order_acq_rel);
}

bool ZPProcessHolder::release(int n)
{
    if (m_refs[n].fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    if (n == 0)
    {
        cancel();
        return release(1);
    }
    delete this;
    return true;
}

std::int32_t ZPProcessHolder::get_ref_count(int n) const
{
    return m_refs[n].load(std::memory_order_acquire);
}

// ---- ZPRedirectedProcessHolder -----------------------------------------------------------

ZPRedirectedProcessHolder::~ZPRedirectedProcessHolder()
{
    // Detach while the streams the process object writes into still exist.
    reset();
}

ZubError ZPRedirectedProcessHolder::start()
{
    // Detaches an earlier object before the positions it writes through are replaced.
    reset();
    m_input_position = ZubByteStreamConstIter(&input_stream, 0);
    m_output_position = ZubByteStreamIter(&output_stream, 0);
    m_error_position = ZubByteStreamIter(&error_stream, 0);
    // Standard error gets a destination in every case, because termination_state looks there for
    // the "execvp(" line.
    new ZPRedirectedProcess(&terminated, &exit_code, redirect_input ? &m_input_position : nullptr,
                            capture_output ? &m_output_position : nullptr, &m_error_position,
                            &process);
    return ZPProcessHolder::start();
}

bool ZPRedirectedProcessHolder::poll_for_termination()
{
    const bool finished = ZPProcessHolder::poll_for_termination();
    // An end noticed here is reported by the next call: this one still returns false, after the
    // last data was drained.
    fnPollProcess(&process);
    return finished;
}

ZubError ZPRedirectedProcessHolder::termination_state()
{
    // Read before the base version runs, since that one tests and masks `error_text`.
    ZubTextStreamReader reader(&error_stream, 0, ZubSystemEncoding::get_locale_encoding(), true);
    ZubDescStr text;
    reader.read_text(text);
    error_text = text;
    return ZPProcessHolder::termination_state();
}
