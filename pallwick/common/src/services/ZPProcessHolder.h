// ZPProcessHolder and ZPRedirectedProcessHolder: a runnable that launches one external
// command without waiting for it; whoever waits asks `is_task_finished` repeatedly, and each
// question of a redirected holder also moves data through the pipes.
//
// The command is either a command line, split once into arguments (ZPLaunch rules), or a
// ready argument vector (`arguments`, run as it stands; `command` is then only the text shown
// and logged). Values from outside go inside single arguments after splitting, never into a
// line to be split. No shell is ever involved.
//
// Threads: started and polled on one thread at a time (the main thread's runnable list, a
// worker, a script's wait loop); the child's end is delivered by fnDispatchProcessTerminations
// on the main thread or noticed by a poll. `terminated` and `exit_code` are written by the
// process object through atomic references. Destroyed on the thread that polls it.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "pallwick/common/src/services/SZPEnvironmentOptions.h"
#include "pallwick/common/src/services/ZPProcess.h"

#include <atomic>
#include <cstdint>

class ZPProcessHolder : public ZubWatchableForwarder<ZubRunnable>
{
public:
    ZPProcessHolder() = default;
    // reset (a running child gets SIGTERM, then SIGKILL, and is detached), then the watchers
    // are told.
    ~ZPProcessHolder() override;

    // Launches the command: 0, or 1001 "Error while launching the following command: $0.
    // Please see below for details.\n$1" ($0 the message command, $1 the launcher's log
    // text). An empty command or argument vector is a launch failure. Creates a plain
    // ZPProcess when the derived class made none.
    virtual ZubError start();
    // True once the child has ended or its launch failed.
    virtual bool poll_for_termination();
    // 1007 "process was not started" before start; 1001 (as in start, with `error_text` as
    // details) when the launch failed, when the program could not be executed (exit code -1
    // and details beginning "execvp("), or when the exit code is checked and differs; else 0.
    virtual ZubError termination_state();

    // Sends SIGTERM to the child's process group (SIGKILL follows 2 s later when the child
    // still lives); returns at once.
    void kill_process();
    // Marks a failed launch ended; otherwise nothing (the end arrives through the process).
    void check_termination(bool blocking);
    // kill_process, detach the process object, mark the runnable not started. `pid`,
    // `terminated` and `exit_code` keep their values.
    void reset();

    // The text shown in messages: `display_command`, else `command`.
    const ZubDescStr& message_command() const;
    bool is_terminated() const;
    std::int32_t get_exit_code() const;

    // ZubRunnable.
    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    bool is_threadable() const override { return false; }
    bool is_started() const override { return pid != -2; }
    bool is_task_finished() const override;
    ZubError get_completion_state() const override;
    void cancel() override;
    // Counter 0 counts users: its first reference also takes one of counter 1, and its
    // reaching 0 cancels the child and releases that reference. Counter 1 reaching 0 deletes.
    void add_ref(int n) override;
    bool release(int n) override;
    std::int32_t get_ref_count(int n) const override;

    // Filled by the creator before the run.
    ZubDescStr command;
    ZubDescStr display_command;
    CZUBList<ZubDescStr> arguments;
    // With `arguments`: the same vector as shown to users (secrets masked), which the
    // launcher's failure line then shows; empty: `arguments` are shown.
    CZUBList<ZubDescStr> display_arguments;
    ZPProcesses::SZPEnvironmentOptions environment;
    bool check_exit_code = false;
    std::int32_t expected_exit_code = 0;

    // State, read by the creator.
    bool terminated = false;
    std::int32_t exit_code = 0;
    ZPProcess* process = nullptr;
    // -2 never started, -1 launch failed, else the child's pid.
    std::int32_t pid = -2;
    ZubDescStr error_text;

protected:
    // The argument vector to run (UTF-8); empty for an empty command.
    std::vector<std::string> argument_vector() const;

private:
    std::atomic<std::int32_t> m_refs[2] = {0, 0};
};

class ZPRedirectedProcessHolder : public ZPProcessHolder
{
public:
    ZPRedirectedProcessHolder() = default;
    ~ZPRedirectedProcessHolder() override;

    // reset, then the stream positions at the starts of the streams, a ZPRedirectedProcess,
    // and the base start.
    ZubError start() override;
    // The base answer, computed before this poll moves data (and maybe notices the end).
    bool poll_for_termination() override;
    // `error_text` becomes the text of `error_stream` (signature first, else the locale's
    // encoding), then the base version.
    ZubError termination_state() override;

    bool redirect_input = false;
    bool capture_output = false;
    bool capture_error = false;
    ZubByteStream input_stream;
    ZubByteStream output_stream;
    ZubByteStream error_stream;

private:
    ZubByteStreamConstIter m_input_position;
    ZubByteStreamIter m_output_position;
    ZubByteStreamIter m_error_position;
};
