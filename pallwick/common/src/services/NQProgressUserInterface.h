// NQProgressUserInterface: the user interface of GUI runs. Nested progress zones with a tree
// of scales, a progress dialog shown only when work lasts, paced refreshes and event
// processing, cancellation through `yield`, log flushing into the dialog's log view or the
// log window, and the GUI forms of messages, questions, prompts and choices.
//
// The logic here is headless: every window it touches is reached through the small
// interfaces below (`INQProgressDialog`, `INQLogWindow`, `INQProgressView`), which the GUI
// library implements over the real windows and tests replace with fakes.
#pragma once

#include "Zub/zublib/core/ZubTree.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "pallwick/common/src/services/NQUserInterface.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The progress dialog as the progress user interface drives it (the progress dialog widget
// implements it). Main thread only; the dialog reports its destruction to watchers chained on
// `get_watchable`, after which it is never touched again.
class INQProgressDialog
{
public:
    virtual ZubWatchable* get_watchable() = 0;
    // Shows `value` (0 .. the maximum, in dialog units) and, when not empty, `message`.
    // True once the user asked to stop (the dialog's own update answers false then).
    virtual bool update(std::int64_t value, const wxString& message) = 0;
    // The maximum, in dialog units (fits 31 bits).
    virtual void set_range(std::int64_t maximum) = 0;
    // The progress-dialog style bits given at creation and added since.
    virtual int get_style() const = 0;
    // Adds style bits after creation; the time rows they name are shown from then on.
    virtual void add_style(int bits) = 0;
    // The window title.
    virtual void set_label(const wxString& label) = 0;
    virtual bool is_shown() const = 0;
    // Destroys the window (later, as the toolkit destroys top-level windows).
    virtual void destroy() = 0;
    // True when the dialog has no log view, or has the automatic-close box ticked and
    // received no error or warning in its log view.
    virtual bool can_close_at_once() const = 0;
    // The automatic-close check box (false, and nothing set, without it).
    virtual bool get_auto_close() const = 0;
    virtual void set_auto_close(bool on) = 0;
    // Moves the log's pending entries into the dialog's log view; false (nothing taken) when
    // the dialog has none.
    virtual bool flush_into_log_view(NQUILog& log) = 0;

protected:
    ~INQProgressDialog() = default;
};

// The log window as the progress user interface uses it (the log window widget implements
// it). Main thread only; its destruction is reported to watchers of `get_watchable`.
class INQLogWindow
{
public:
    virtual ZubWatchable* get_watchable() = 0;
    // Takes every pending entry of `log`, freezing its display while more than one is pending.
    virtual void flush_ui_log(NQUILog& log) = 0;
    // Whether the window and its parent window are both shown.
    virtual bool is_visible() const = 0;

protected:
    ~INQLogWindow() = default;
};

// Everything else of the toolkit that the interface needs. Every operation but
// `post_to_main_thread` and `sleep_ms` is called on the main thread only (the GUI
// implementation asserts it).
class INQProgressView
{
public:
    virtual ~INQProgressView() = default;

    // A new progress dialog: `title` and `message`, maximum `range` (dialog units), parent
    // `parent` (may be null), progress-dialog `style`. Null when none can be made.
    virtual INQProgressDialog* create_dialog(const wxString& title, const wxString& message,
                                             std::int64_t range, wxWindow* parent, int style) = 0;
    // Lets the toolkit process pending events, only if some are pending.
    virtual void process_events() = 0;
    // Whether the application's main loop runs.
    virtual bool main_loop_running() const = 0;
    // One pass of waiting for the user: process events, then sleep a short while.
    virtual void wait_for_user() = 0;
    // Sleeps `milliseconds`. Any thread.
    virtual void sleep_ms(int milliseconds) = 0;
    // Runs `work` on the main thread later, from its event loop or `run_posted_work`. Any
    // thread.
    virtual void post_to_main_thread(std::function<void()> work) = 0;
    // Runs the work posted so far (main thread), so a main thread that waits for a worker
    // serves the worker's questions and updates meanwhile.
    virtual void run_posted_work() = 0;

    // The GUI forms of asking and telling; `parent` is the scope window (may be null).
    // The program's message box; the toolkit's button flag.
    virtual int show_message_box(const wxString& text, const wxString& caption, int style,
                                 wxWindow* parent) = 0;
    // The text in the first status-bar field of the first frame above `scope`, if any.
    virtual void show_in_status_bar(const wxString& text, wxWindow* scope) = 0;
    // The question box of the user settings (`SNQUserSettings::ask_question`).
    virtual ZubError ask_question(const wxString& text, const wxString& caption,
                                  const STriStateQuestionAnswers& answers,
                                  ZubTriState default_answer, ZubTriState& answer,
                                  std::int32_t help_section, bool* remember, long style,
                                  wxWindow* parent) = 0;
    // The toolkit's text-entry dialog, centred; the entered text, empty when cancelled.
    virtual wxString get_text_from_user(const wxString& message, const wxString& caption,
                                        const wxString& default_value, wxWindow* parent) = 0;
    // A choice with a typed answer allowed: `text` receives the chosen or typed text. 0, or
    // 1004 (no pending details, `text` unchanged) when cancelled.
    virtual ZubError ask_choice_with_text(const wxString& message, const wxArrayString& choices,
                                          const wxString& caption, int initial_selection,
                                          wxString& text, wxWindow* parent) = 0;
    // The toolkit's single-choice dialog, 200 by 150, first item selected; the chosen
    // 0-based index, -1 when cancelled.
    virtual int get_single_choice_index(const wxString& message, const wxString& caption,
                                        const wxArrayString& choices, wxWindow* parent) = 0;
};

// Threads: everything is meant for the main thread. A worker may call `setup_progress`,
// `set_work_type_title`, `report_current_work`, `yield` and `ask_question`: their window work
// is posted to the main thread (progress refreshes coalesced, the latest value wins) and they
// return at once with their usual results; `ask_question` waits until the main thread has
// answered. The scale tree is guarded by its own lock; `zone_depth` and `no_progress_depth`
// may be read from any thread.
//
// A settings object keeps its lock while its question is open: the main thread must never ask
// through a settings object that a worker waiting for an answer holds, or both wait forever.
class NQProgressUserInterface : public NQUserInterface, private IZubWatcher
{
public:
    // One node of the scale tree; positions in the scale's own units.
    struct SScale
    {
        std::int64_t origin = 0; // where the scale starts, in its parent's units
        std::int64_t extent = 1; // parent units the whole scale covers
        std::int64_t count = 1;  // the scale's own number of units
        std::int64_t position = 0;
        ZubSmartPtr<Zub::INoLockProgress> progress_object; // added to `position` when set
        int handle = 0;
    };
    using ScaleTree = ZubTree<SScale>;

    // Hooks into the application object (process-wide; null: nothing / false).
    struct SApplicationHooks
    {
        bool (*get_bool_global_option)(int index) = nullptr;
        void (*set_bool_global_option)(int index, bool value) = nullptr;
        void (*process_asynchronous_tasks)() = nullptr;
    };
    // Installs the hooks; returns the previous ones.
    static SApplicationHooks set_application_hooks(const SApplicationHooks& hooks);

    // The interface owns `view`.
    explicit NQProgressUserInterface(std::unique_ptr<INQProgressView> view);
    // Closes an open zone, then frees the tree and the links.
    ~NQProgressUserInterface() override;

    // ---- Overrides of NQUserInterface -----------------------------------------------------
    ZubError ask_question(const ZubDescStr& text, const STriStateQuestionAnswers& answers,
                          ZubTriState default_answer, bool* remember, ZubTriState& answer,
                          std::int32_t help_section) override;
    bool yield() override;
    void invalidate_translations() override;
    int message(const wxString& text, const wxString& caption, int style,
                bool unused) const override;
    void set_status_message(const wxString& text, bool log) override;
    bool prompt_text(const ZubDescStr& message, ZubDescStr& value, const ZubDescStr& caption,
                     const ZubDescStr& default_value) override;
    ZubError ask_choice(const ZubDescStr& message, const wxArrayString& choices, int& selection,
                        const ZubDescStr& caption, int initial_selection,
                        ZubDescStr* text) override;
    void flush_logs() override;
    using NQUserInterface::enter_progress_zone;
    void enter_progress_zone(int type) override;
    void leave_progress_zone() override;
    void probably_leaving_progress_zone_soon() override;
    // Scale 0 only: divisor := total / 2147483647 + 1, range := total / divisor (at least 1);
    // a negative total counts as 0.
    void setup_progress(int scale, std::int64_t total) override;
    void report_progress(int scale, std::int64_t value) override;
    int enter_progress_scale(int parent_scale, std::int64_t size, std::int64_t reserved,
                             std::int64_t origin) override;
    void leave_progress_scale(int scale) override;
    void set_progress_scale_object(int scale, ZubSmartPtr<Zub::INoLockProgress> object) override;
    void set_work_type_title(const ZubDescStr& title) override;
    void report_current_work(const ZubDescStr& text) override;
    void no_progress_zone(bool enter) override;
    void no_log_zone(bool enter) override;
    bool ui_is_logging() const override;

    // Waits for `predicate(data)`: polls it, yields, runs the application's asynchronous
    // tasks (and, on the main thread, the work workers posted) and sleeps 1 ms between polls;
    // `max_polls` bounds the polls (0: false at once unless the predicate holds; -1 (0xFFFFFFFF):
    // no limit). False when the polls ran out or the user cancelled.
    bool vrb_wait_until(bool (*predicate)(void* data), void* data, int32_t max_polls) override;
    // Log entries went into a window the user cannot see. Nothing here.
    virtual void ui_flushed_logs_hidden();

    // ---- Non-virtual operations -----------------------------------------------------------
    // Where flushed entries go when there is no dialog log view; null only lets go.
    void set_log_window(INQLogWindow* window);
    // Starts a zone (outermost only): tidies up, resets the scales and gates, shows the dialog
    // at once for types 1 and 3, captures the log target.
    void begin_progress_zone(const ZubDescStr& title, int type);
    // Ends a zone: gives the log target back, flushes, closes the dialog (waiting for the user
    // when it must stay open), clears `cancelled`.
    void close_progress_zone();
    // Creates the dialog unless inside a no-progress stretch or already creating one.
    void show_progress_dialog();
    // Updates the dialog with `progress_value` and `text`; true when the user asked to stop,
    // false without a dialog.
    bool update_progress_dialog(const wxString& text);
    bool yield_in_zone();
    // Position of a scale in its parent's units, children included.
    std::int64_t scale_position(int scale);
    // The root's position in dialog units, at most range - 1.
    std::int64_t progress_value();

    // ---- State (tests and the idle loop) --------------------------------------------------
    int get_zone_depth() const { return zone_depth.load(std::memory_order_relaxed); }
    int get_no_progress_depth() const { return no_progress_depth.load(std::memory_order_relaxed); }
    std::int64_t get_range() const { return range.load(std::memory_order_relaxed); }
    std::int64_t get_divisor() const { return divisor.load(std::memory_order_relaxed); }
    bool get_has_total() const { return has_total.load(std::memory_order_relaxed); }
    bool is_cancelled() const { return cancelled.load(std::memory_order_relaxed); }
    int get_zone_type() const { return zone_type; }
    ZubDescStr get_work_title() const;
    // The dialog of the current zone, null when there is none (destroyed by the user too).
    INQProgressDialog* get_progress_dialog() const;
    INQLogWindow* get_log_window() const;
    INQProgressView& get_view() const { return *m_view; }

    NQUserInterface::YieldModerator refresh_gate{1000, 200};
    NQUserInterface::YieldModerator log_flush_gate{5000, 5000};

private:
    void vw_destroyed(ZubWatcherBase* watcher) override;
    // Runs `work` now on the main thread, else posts it there (dropped if this interface is
    // gone by then).
    void on_main_thread(std::function<void()> work);
    ScaleTree::Iterator get_progress_iterator(int scale);
    std::int64_t position_of(ScaleTree::Iterator it);
    void forget_handles(ScaleTree::Iterator it);
    void apply_total_to_dialog(bool add_bits);
    void refresh_from_worker();
    bool gate_due(NQUserInterface::YieldModerator& gate);

    std::unique_ptr<INQProgressView> m_view;
    ZubWatcherBase m_dialog_link;
    ZubWatcherBase m_log_window_link;
    INQProgressDialog* m_dialog = nullptr;
    INQLogWindow* m_log_window = nullptr;

    std::atomic<bool> cancelled{false};
    mutable std::mutex m_text_lock; // work_title and the pending current-work text
    ZubDescStr work_title;
    wxString m_pending_work_text;
    ZubDescStr default_work_title;
    std::atomic<int> no_progress_depth{0};
    std::atomic<bool> has_total{false};
    std::atomic<std::int64_t> range{100};
    std::atomic<std::int64_t> divisor{1};
    std::atomic<int> zone_depth{0};
    std::atomic<int> no_log_depth{0};
    int zone_type = 0;

    std::mutex m_tree_lock;
    ScaleTree progress_tree;
    std::map<int, ScaleTree::Iterator> m_scales;
    int m_next_handle = 1;

    std::mutex m_gate_lock;
    std::atomic<bool> m_refresh_posted{false};
    std::atomic<bool> m_work_text_posted{false};
    std::atomic<std::int64_t> m_posted_value{0};
    // Posted work holds a weak reference; it does nothing once the interface is gone.
    std::shared_ptr<NQProgressUserInterface*> m_alive;
};

// The progress user interface bound to one window, given by its creator and not owned.
class NQAttachedProgressUserInterface : public NQProgressUserInterface
{
public:
    NQAttachedProgressUserInterface(std::unique_ptr<INQProgressView> view, wxWindow* scope)
        : NQProgressUserInterface(std::move(view)), scope(scope)
    {
    }
    wxWindow* ui_get_scope() const override { return scope; }

    wxWindow* scope;
};
