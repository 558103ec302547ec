// NQCmdLineUserInterface: the user interface of command-line runs. Messages, questions and
// log entries go to the standard error stream, answers come from standard input, and the
// run is never cancelled through `yield`.
#pragma once

#include "pallwick/common/src/services/NQUserInterface.h"

#include <functional>
#include <wx/log.h>

// Output: every text is written in UTF-8 to the C library's `stderr` stream and flushed at
// once; the library's records take the same stream through `stderr_log`, so both keep
// their order. Nothing is printed off the main thread (`NQUserInterface::is_main_thread`).
//
// Input: a question reads one line from file descriptor 0, byte by byte up to its line
// feed, so that nothing after that line is consumed (a later reader of standard input
// gets the rest).
//
// Threads: built, used and destroyed on the main thread; worker threads may call `yield`
// (see there), `log_with_date` and the library's logging, and get the default answer and
// 16 for questions and messages.
class NQCmdLineUserInterface : public NQUserInterface
{
public:
    // The application's `process_asynchronous_tasks`: runs the main-thread runnable list on
    // the calling thread until it is empty. Empty: nothing to run.
    using AsynchronousTasksHook = std::function<void()>;

    explicit NQCmdLineUserInterface(AsynchronousTasksHook process_asynchronous_tasks = {});
    // Prints the pending log entries first (`flush_logs`).
    ~NQCmdLineUserInterface() override;

    // Without prompts, or off the main thread: answer := default, *remember := true, 0,
    // nothing printed or read. Otherwise prints the text and the answer set's hint
    // ("(N/Y/C) [Y]") without a line feed and reads one line; up to three times while a
    // non-empty line matches no key. The line, trimmed, is compared ignoring case with the
    // keys as the user sees them (`SNQUserSettings::answer_key`), in the order answer 1, 0, 2:
    // 1 or 0 gives that answer and 0, *remember := the line equals the key exactly; 2 gives
    // answer 2, 1004. An empty line gives the default answer, *remember := false (1004 when
    // the default is 2). End of input or a read error with no match: answer 2, 1001. Three
    // lines without a match: answer 2, 1002 "ZUDevEroDuraZovoza::ask_question". `remember`
    // is written only when given; failures leave it false.
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers& answers,
                          ZubTriState default_answer, bool* remember, ZubTriState& answer,
                          std::int32_t help_section) override;
    // Without prompts, or off the main thread: false, nothing printed or read. Otherwise
    // prints the message and reads one line as `ask_question` does; the line, trimmed, is
    // the value (an empty line the default). False when the input ends, fails or the line
    // is too long, or when the value would be empty.
    bool prompt_text(const ZubDescStr& message, ZubDescStr& value, const ZubDescStr& caption,
                     const ZubDescStr& default_value) override;
    // Lets the toolkit process pending events (only on the main thread, and only if not
    // already yielding), then runs the asynchronous-tasks hook on the calling thread (meant
    // for the main thread); always true.
    bool yield() override;
    // Off (`messages_enabled` false) or off the main thread: nothing. Otherwise prints the
    // text and a line feed. Always 16 (wxCANCEL).
    int message(const wxString& text, const wxString& caption, int style,
                bool unused) const override;
    // With `log`: an information entry with the current local time and no origin.
    void set_status_message(const wxString& text, bool log) override;
    // Prints the pending entries of the log, each as `NQUILog::format_entry` gives it. On
    // another thread than the main one nothing happens and the entries stay pending.
    void flush_logs() override;
    wxWindow* ui_get_scope() const override;
    // The outermost zone makes this interface the library's active log target; the type is
    // not used.
    using NQUserInterface::enter_progress_zone;
    void enter_progress_zone(int type) override;
    void leave_progress_zone() override;
    void set_work_type_title(const ZubDescStr& title) override;
    void no_log_zone(bool enter) override;
    // True outside every `no_log_zone`.
    bool ui_is_logging() const override;

    int get_zone_depth() const { return m_zone_depth; }
    int get_no_log_depth() const { return m_no_log_depth; }

protected:
    // The record goes to standard error in the library's standard form, then, when its level
    // is at or below the library's global level, to the chained log. It is not kept in this
    // interface's log.
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override;

private:
    AsynchronousTasksHook m_process_asynchronous_tasks;
    int m_zone_depth = 0;
    int m_no_log_depth = 0;
    // The library's standard-error target, writing UTF-8.
    wxLogStderr m_stderr_log;
};
