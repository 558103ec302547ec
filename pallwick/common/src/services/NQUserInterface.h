// NQUserInterface: the one object through which long or interactive work talks to the user
// (questions, messages, prompts, dated log entries, progress zones, yielding and cancelling),
// and the logging library's log target while work is under way. The base does nothing
// visible; the GUI, command-line and silent interfaces derive from it.
#pragma once

#include "Zub/zublib/core/CZUBIODesc.h"
#include "Zub/zublib/core/INoLockProgress.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/common/src/services/NQUILog.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"

#include <cstdint>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/string.h>

class wxWindow;
class ZPMainFrame;

// The log level of an outcome code: 1 (error) for 1000 and above, 2 (warning) for any other
// non-zero code, 5 (information) for 0.
int fnLogLevelFromError(int code);

// Operations receive a pointer to an interface and never know which implementation they talk
// to. Results are `ZubError` codes; 1004 means the user cancelled and is never reported as an
// error. Texts given as `ZubDescStr` may be in any encoding; `wxString` texts are Unicode.
//
// Threads: used from the main thread as a rule; worker threads may call the progress
// operations, `yield` and logging. The log has its own lock; the flags, the chained log and
// the zone counters of implementations are not locked.
//
// Log targets: while an implementation's outermost progress zone is open the interface is the
// logging library's active target (`capture_log_target`), keeping the previous target as its
// chained log and giving it back at the end (`release_log_target`). Captures of several
// interfaces may overlap and end in any order: the captured targets form a chain through the
// interfaces' chained logs, and a release unlinks the interface wherever it stands in it.
// An interface deletes a chained log only when it owns it: one handed in from outside
// (`set_chained_log`, the extra log) or a captured target that is not a user interface (the
// toolkit's default target). A captured user interface is never deleted. An interface
// destroyed while in the chain first unlinks itself, so no destroyed interface stays a target.
class NQUserInterface : public SNQUserSettings::UserInterface,
                        public CZUBIODesc::Breaker,
                        public ZubRunnableBreaker,
                        public wxLog,
                        public IZubScriptUserInterface
{
public:
    // Spaces out costly work: due once more than `first_delay` milliseconds passed since
    // `reset`, then each time more than `interval` milliseconds passed since it was last due.
    // Time is `NQUserInterface::now_millis` (local wall-clock milliseconds).
    class YieldModerator
    {
    public:
        YieldModerator(std::int64_t first_delay, std::int64_t interval)
            : first_delay(first_delay), interval(interval)
        {
        }
        // first := true, last := now.
        void reset();
        // Whether the gate is due now (strictly more than the delay passed); when it is, last
        // := now and first is cleared.
        bool is_due();

        bool first = true;
        std::int64_t last = 0;
        std::int64_t first_delay;
        std::int64_t interval;
    };

    // ---- Seams (process-wide; tests install fakes, later interfaces use them) ------------
    using ClockFunction = std::int64_t (*)();
    using MainThreadTest = bool (*)();
    // Local wall-clock time in milliseconds (UTC milliseconds minus the zone offset).
    static std::int64_t now_millis();
    // Whether the caller runs on the main thread.
    static bool is_main_thread();
    // Install a clock or a main-thread test (null: the real one); return the previous one.
    static ClockFunction set_clock(ClockFunction clock);
    static MainThreadTest set_main_thread_test(MainThreadTest test);

    // Bases in order, a new default formatter for the log-target part; members as declared.
    NQUserInterface();
    NQUserInterface(const NQUserInterface&) = delete;
    NQUserInterface& operator=(const NQUserInterface&) = delete;
    // Unlinks the interface from the log-target chain (when it is the active target, its
    // chained log, or none, becomes active again), deletes an owned chained log and releases
    // the log reference.
    ~NQUserInterface() override;

    // ---- Virtual operations, in slot order ---------------------------------------------
    // Slot 0, `ask_question`, is inherited: answer := default, *remember := true, result 0.
    using SNQUserSettings::UserInterface::ask_question;

    // Lets pending events and main-thread work run; false means the user asked to stop.
    // Base: true.
    bool yield() override;
    // Forget cached translated texts after a change of language. Base: nothing.
    virtual void invalidate_translations();
    // Shows a message. `style`: the toolkit's message-box bits and 0x40000000 (status line
    // instead of a box). Result: the button pressed as the toolkit's flag (wxOK 4, wxYES 2,
    // wxNO 8, wxCANCEL 16), 16 when nothing was shown. The bool is not used.
    virtual int message(const wxString& text, const wxString& caption, int style,
                        bool unused) const = 0;
    // A transient status text; with `log` an implementation may also log it. Base: nothing.
    virtual void set_status_message(const wxString& text, bool log);
    // Asks for a line of text into `value`; true when a non-empty text was obtained. Base:
    // false, `value` unchanged.
    virtual bool prompt_text(const ZubDescStr& message, ZubDescStr& value,
                             const ZubDescStr& caption, const ZubDescStr& default_value);
    // Asks to pick one of `choices` (0-based index into `selection`; with `text`, a typed
    // text too). 1004 when cancelled. Base: 1091 with no pending details.
    virtual ZubError ask_choice(const ZubDescStr& message, const wxArrayString& choices,
                                int& selection, const ZubDescStr& caption, int initial_selection,
                                ZubDescStr* text);
    // Records a message: kept in the log when `ui_is_logging`, and in every case forwarded at
    // level 5 without the origin to an installed, enabled chained log, stamped with `date`
    // in seconds (-1 for an invalid date). `level`: 1 error, 2 warning, 5 information.
    virtual void log_with_date(int level, const wxString& message, const wxString& origin,
                               const wxDateTime& date);
    // Script code that nobody called directly failed: `log_with_date` at the code's level
    // (`fnLogLevelFromError`), empty origin, now.
    void log_script_error(int code, const ZubDescStr& text) override;
    // Shares another interface's log: `flush_logs`, then log := `log`.
    virtual void set_log(ZubSmartPtr<NQUILog> log);
    // The interface's log, made on first need.
    virtual ZubSmartPtr<NQUILog> get_log();
    // Delivers pending entries to where this interface shows them. Base: nothing.
    virtual void flush_logs();
    // The window to use as parent of dialogs; null for none.
    virtual wxWindow* ui_get_scope() const = 0;
    // Progress zones, nestable; `type` chooses how progress is shown. Base: nothing.
    virtual void enter_progress_zone(int type);
    void leave_progress_zone() override;
    virtual void probably_leaving_progress_zone_soon();
    // Scale 0 is the zone's main scale; totals and values in the caller's units.
    virtual void setup_progress(int scale, std::int64_t total);
    virtual void report_progress(int scale, std::int64_t value);
    // A new sub-scale's handle, -1 when none could be made. Base: 0.
    virtual int enter_progress_scale(int parent_scale, std::int64_t size, std::int64_t reserved,
                                     std::int64_t origin);
    virtual void leave_progress_scale(int scale);
    virtual void set_progress_scale_object(int scale, ZubSmartPtr<Zub::INoLockProgress> object);
    virtual void set_work_type_title(const ZubDescStr& title);
    virtual void report_current_work(const ZubDescStr& text);
    // Stretches (nested by count) in which no progress window appears / nothing is logged.
    virtual void no_progress_zone(bool enter);
    virtual void no_log_zone(bool enter);
    // Whether `log_with_date` keeps entries now. Base: false.
    virtual bool ui_is_logging() const;
    // Switches forwarding to the chained log.
    virtual void do_chain_logging(bool on);
    // Installs `log` (null allowed) as the chained log, deleting the current one when this
    // interface owns it; sets `chained_log_installed`; returns `log`. The interface owns
    // `log` unless it is a user interface.
    virtual wxLog* set_chained_log(wxLog* log);
    // The main window that shows this interface's work. Base: null.
    virtual ZPMainFrame* ui_get_frame() const;
    // The I/O breaker: `yield`, and `report_progress` on scale 0 (a byte position).
    bool viod_yield() override;
    void viod_report_progress(std::int64_t position) override;
    // The runnable breaker: `yield`.
    bool vrb_yield() override;

    // ---- The interpreter's user interface ----------------------------------------------
    // A script's zone of `kind` (the value is not used).
    void enter_progress_zone(int kind, double value) override;
    ZubRunnableBreaker* get_breaker() override;

    // ---- Non-virtual operations ---------------------------------------------------------
    // The log, made empty on first use; the interface keeps the reference.
    NQUILog* get_or_create_log();
    // Makes this interface the library's active log target and installs the previous one
    // (flushed by the library) as the chained log. Nothing when it is already active.
    void capture_log_target();
    // When `chained_log_installed`: unlinks this interface from the target chain (when it is
    // the active target, its chained log becomes active; when another interface chains to it,
    // that one takes its chained log over), then chained log := null, not installed; nothing
    // is deleted. Otherwise nothing.
    void release_log_target();
    // Passes the record to the chained log when it is installed, not null and forwarding is
    // on; otherwise nothing.
    void forward_to_chained_log(wxLogLevel level, const wxString& message,
                                const wxLogRecordInfo& info);

    // State, readable by implementations and tests.
    bool get_messages_enabled() const { return messages_enabled; }
    bool get_prompts_enabled() const { return prompts_enabled; }
    void set_messages_enabled(bool on) { messages_enabled = on; }
    void set_prompts_enabled(bool on) { prompts_enabled = on; }
    bool get_chain_logging() const { return chain_logging; }
    wxLog* get_chained_log() const { return chained_log; }
    bool is_chained_log_installed() const { return chained_log_installed; }
    bool owns_chained_log() const { return m_owns_chained_log; }

protected:
    // The library's log-target operation: `log_with_date` with an empty origin and the
    // record's time stamp (whole seconds; -1 gives the invalid date).
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override;

    ZubSmartPtr<NQUILog> log;
    bool messages_enabled = true;
    bool prompts_enabled = true;
    bool chain_logging = false;
    wxLog* chained_log = nullptr;
    bool chained_log_installed = false;

private:
    // Takes this interface out of the target chain, handing its chained log (or none) to
    // whoever held this interface. False when it is not in the chain.
    bool unlink_from_target_chain();

    bool m_owns_chained_log = false;
};

// Progress zone 0 of `ui` for a scope, left on every way out; nothing without an interface.
class NQProgressZoneScope
{
public:
    explicit NQProgressZoneScope(NQUserInterface* ui) : m_ui(ui)
    {
        if (m_ui)
            m_ui->enter_progress_zone(0);
    }
    ~NQProgressZoneScope()
    {
        if (m_ui)
            m_ui->leave_progress_zone();
    }
    NQProgressZoneScope(const NQProgressZoneScope&) = delete;
    NQProgressZoneScope& operator=(const NQProgressZoneScope&) = delete;

private:
    NQUserInterface* m_ui;
};
