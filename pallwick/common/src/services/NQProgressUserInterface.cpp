/*
 * Runs the progress side of a GUI session: a counter of nested zones decides when a dialog may
 * exist, a tree of scales yields one position, and paced yields turn that position into dialog
 * updates, log flushes and cancellation. Window work goes through on_main_thread, which runs it
 * directly on the main thread and posts it from a worker. Workers leave their latest value or text
 * in shared members and post at most one pending callback of each kind, which reads those members
 * when it runs. Three mutexes guard texts, tree and gates separately; none is recursive, so a
 * method must release its lock before calling one that takes it again. Questions and prompts
 * suspend the dialog while their own box is open.
 */
#include "pallwick/common/src/services/NQProgressUserInterface.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubTranslate.h"

#include <future>
#include <limits>

namespace
{

NQProgressUserInterface::SApplicationHooks g_hooks;
std::mutex g_hooks_lock;

// Returns a copy, so callers invoke the function pointers after the lock is released and a hook
// may itself install other hooks.
NQProgressUserInterface::SApplicationHooks hooks()
{
    std::lock_guard<std::mutex> guard(g_hooks_lock);
    return g_hooks;
}

// One process-wide guard against creating two dialogs at once (creation runs events).
bool g_showing_dialog = false;

// Largest maximum a dialog accepts, 2^31 - 1; setup_progress picks its divisor so that the range
// stays within it.
constexpr std::int64_t max_dialog_range = 2147483647;
constexpr int style_times = 0x50;    // estimated and remaining time
constexpr int style_base = 0xb;      // can abort, application-modal, elapsed time
// Contains the style_times bits and differs from style_type_3 only by 0x800, the automatic-close
// box.
constexpr int style_type_1 = 0xd50;  // log view, save button, automatic-close box, times
constexpr int style_type_3 = 0x550;  // log view, save button, times
constexpr int auto_close_option = 0; // "auto_close_log_progress_if_no_error_warning"

// A stretch in which no progress dialog may appear, left on every path.
class NoProgressStretch
{
public:
    // Stretches are counted, not flagged, so one may open inside another. The interface must
    // outlive this object.
    explicit NoProgressStretch(NQUserInterface& ui) : m_ui(ui) { m_ui.no_progress_zone(true); }
    ~NoProgressStretch() { m_ui.no_progress_zone(false); }
    NoProgressStretch(const NoProgressStretch&) = delete;
    NoProgressStretch& operator=(const NoProgressStretch&) = delete;

private:
    NQUserInterface& m_ui;
};

wxString translated(const char* id, const char* domain = nullptr)
{
    return wxString::FromUTF8(zub_translate_c(id, domain));
}

} // namespace

// Returning the old set lets a caller install hooks for a while and then put the previous ones
// back.
NQProgressUserInterface::SApplicationHooks
NQProgressUserInterface::set_application_hooks(const SApplicationHooks& new_hooks)
{
    std::lock_guard<std::mutex> guard(g_hooks_lock);
    const SApplicationHooks previous = g_hooks;
    g_hooks = new_hooks;
    return previous;
}

// ---- Life cycle --------------------------------------------------------------------------

NQProgressUserInterface::NQProgressUserInterface(std::unique_ptr<INQProgressView> view)
    : m_view(std::move(view)), m_alive(std::make_shared<NQProgressUserInterface*>(this))
{
    // The receivers must be set before a window is linked, because vw_destroyed is what clears
    // m_dialog and m_log_window when a window goes away.
    m_dialog_link.set_receiver(this);
    m_log_window_link.set_receiver(this);
    refresh_gate.reset();
    log_flush_gate.reset();
}

NQProgressUserInterface::~NQProgressUserInterface()
{
    // Reset first, so work still queued for the main thread finds its weak reference expired and
    // does nothing. When destruction happens on the main thread, close_progress_zone still runs
    // directly, while m_view exists.
    m_alive.reset();
    close_progress_zone();
    m_dialog_link.detach();
    m_log_window_link.detach();
}

void NQProgressUserInterface::vw_destroyed(ZubWatcherBase* watcher)
{
    if (watcher == &m_dialog_link)
        m_dialog = nullptr;
    else if (watcher == &m_log_window_link)
        m_log_window = nullptr;
}

INQProgressDialog* NQProgressUserInterface::get_progress_dialog() const
{
    // The link decides, not the pointer: once the link is detached or its window destroyed,
    // callers get null even if m_dialog still holds an address.
    return m_dialog_link.is_chained() ? m_dialog : nullptr;
}

INQLogWindow* NQProgressUserInterface::get_log_window() const
{
    return m_log_window_link.is_chained() ? m_log_window : nullptr;
}

void NQProgressUserInterface::set_log_window(INQLogWindow* window)
{
    // Let go of the old window first, so that its later destruction cannot clear the pointer to
    // the new one.
    m_log_window_link.detach();
    m_log_window = window;
    if (window)
        m_log_window_link.set_watched_object(window->get_watchable());
}

void NQProgressUserInterface::on_main_thread(std::function<void()> work)
{
    if (is_main_thread())
    {
        work();
        return;
    }
    // The posted closure holds only a weak reference, so it does not keep the token alive; an
    // expired one means that the `this` captured in `work` must not be used.
    std::weak_ptr<NQProgressUserInterface*> alive = m_alive;
    m_view->post_to_main_thread(
        [alive, work = std::move(work)]
        {
            if (alive.lock())
                work();
        });
}

bool NQProgressUserInterface::gate_due(NQUserInterface::YieldModerator& gate)
{
    // Worker and main thread both consult the gates, so checking and resetting them share one
    // lock.
    std::lock_guard<std::mutex> guard(m_gate_lock);
    return gate.is_due();
}

ZubDescStr NQProgressUserInterface::get_work_title() const
{
    std::lock_guard<std::mutex> guard(m_text_lock);
    return work_title;
}

// ---- Zones -------------------------------------------------------------------------------

void NQProgressUserInterface::enter_progress_zone(int type)
{
    // Translated on first use and kept; invalidate_translations empties it, so the next zone
    // fetches the title in the new language.
    if (default_work_title.is_empty())
        default_work_title = ZubDescStr(translated("Working..."));
    begin_progress_zone(default_work_title, type);
}

void NQProgressUserInterface::leave_progress_zone()
{
    if (zone_depth.load() <= 0)
        return;
    // fetch_sub returns the depth before the decrement: leaving at depth 2 gives 2 and only
    // counts, leaving at depth 1 gives 1 and closes the zone. The check above ignores a surplus
    // leave, which would otherwise make the depth negative.
    if (zone_depth.fetch_sub(1) == 1)
        close_progress_zone();
}

void NQProgressUserInterface::probably_leaving_progress_zone_soon()
{
    std::lock_guard<std::mutex> guard(m_gate_lock);
    refresh_gate.reset();
}

void NQProgressUserInterface::begin_progress_zone(const ZubDescStr& title, int type)
{
    // A nested zone only raises the depth; the title and type of the outermost zone stay in force.
    if (zone_depth.fetch_add(1) > 0)
        return;
    // Must come before zone_type is overwritten, since closing a leftover dialog uses the old type
    // to decide whether its automatic-close box is stored.
    close_progress_zone();
    divisor = 1;
    has_total = false;
    range = 100;
    {
        std::lock_guard<std::mutex> guard(m_tree_lock);
        // Scales left over by an earlier zone no longer count.
        ScaleTree::Iterator root = progress_tree.Root();
        progress_tree.RemoveChildren(root);
        m_scales.clear();
        *root = SScale();
        // With origin 0 and extent and count 1, a fresh root evaluates to 1, so a new zone starts
        // at 1 of 100.
        root->position = 1;
    }
    zone_type = type;
    {
        std::lock_guard<std::mutex> guard(m_text_lock);
        work_title = title;
    }
    probably_leaving_progress_zone_soon();
    // Types 1 and 3 carry a log view and appear at once; other types get their dialog from the
    // first due yield. Type and title are already set, because show_progress_dialog reads both.
    if (type == 1 || type == 3)
        on_main_thread([this] { show_progress_dialog(); });
    capture_log_target();
}

void NQProgressUserInterface::close_progress_zone()
{
    release_log_target();
    // Flushed while the dialog is still linked, so the last entries can reach its log view.
    flush_logs();
    on_main_thread(
        [this]
        {
            INQProgressDialog* const dialog = get_progress_dialog();
            if (!dialog)
                return;
            // From here get_progress_dialog returns null, so events handled during the wait below
            // cannot update or close this dialog a second time.
            m_dialog_link.detach();
            // The dialog may destroy itself while the user dismisses it: watch it meanwhile.
            ZubWatcher<ZubWatchable> alive;
            alive.set_watched_object(dialog->get_watchable());
            if (!dialog->can_close_at_once())
            {
                // The only place that shows the full range: progress_value stops at range - 1, so
                // a full bar means that the work has ended.
                dialog->update(range.load(), wxString());
                // is_chained is tested first because handling events may have destroyed the
                // dialog, and then is_shown must not be called on it.
                while (alive.is_chained() && m_view->main_loop_running() && dialog->is_shown())
                {
                    if (dialog->update(progress_value(), wxString()))
                        break;
                    m_view->wait_for_user();
                }
            }
            if (!alive.is_chained())
                return;
            // Read before destroy, and only for type 1, whose style is the one with the
            // automatic-close box.
            if (zone_type == 1)
                if (auto set = hooks().set_bool_global_option)
                    set(auto_close_option, dialog->get_auto_close());
            alive.detach();
            dialog->destroy();
            m_dialog = nullptr;
        });
    // A stop request belongs to one zone; left set, it would make the first yield of the next zone
    // report cancellation.
    cancelled = false;
}

void NQProgressUserInterface::show_progress_dialog()
{
    if (no_progress_depth.load() > 0 || g_showing_dialog)
        return;
    // Creating a dialog can run events that yield and come back here. The flag turns such a call
    // away, and Reset clears it on every return, also when no dialog could be made.
    g_showing_dialog = true;
    struct Reset
    {
        ~Reset() { g_showing_dialog = false; }
    } reset;

    // Together with style_base this gives 0xd5b for type 1, 0x55b for type 3, and otherwise 0x5b
    // with a known total or 0xb without. In the last case setup_progress adds the time rows once a
    // total arrives.
    int style = zone_type == 1     ? style_type_1
                : zone_type == 3   ? style_type_3
                : has_total.load() ? style_times
                                   : 0;
    style |= style_base;
    INQProgressDialog* const dialog =
        m_view->create_dialog(translated("Work in progress"), get_work_title().to_wx(),
                              range.load(), ui_get_scope(), style);
    if (!dialog)
        return;
    m_dialog_link.detach();
    m_dialog = dialog;
    m_dialog_link.set_watched_object(dialog->get_watchable());
    if (zone_type == 1)
    {
        const auto get = hooks().get_bool_global_option;
        dialog->set_auto_close(get ? get(auto_close_option) : false);
    }
}

bool NQProgressUserInterface::update_progress_dialog(const wxString& text)
{
    // False covers both a missing dialog and a user who has not asked to stop, so it never proves
    // that a dialog exists.
    INQProgressDialog* const dialog = get_progress_dialog();
    if (!dialog)
        return false;
    return dialog->update(progress_value(), text);
}

bool NQProgressUserInterface::yield()
{
    // True means go on; outside a zone nothing can be cancelled.
    if (zone_depth.load() == 0)
        return true;
    return yield_in_zone();
}

bool NQProgressUserInterface::yield_in_zone()
{
    // Between due refreshes a yield costs only the gate check and a flag read, so tight loops may
    // call it often.
    if (!gate_due(refresh_gate))
        return !cancelled.load();
    if (!is_main_thread())
    {
        refresh_from_worker();
        return !cancelled.load();
    }
    if (no_progress_depth.load() == 0)
    {
        // A dialog the user destroyed, or one that could not be created earlier, is made anew at
        // the next due refresh.
        if (!get_progress_dialog())
            show_progress_dialog();
        if (gate_due(log_flush_gate))
            flush_logs();
    }
    // Events run before the update so that a click on the stop button is seen in this same yield.
    // They may also destroy the dialog, which is why update_progress_dialog fetches it again.
    m_view->process_events();
    // Sticky: a dialog the user destroyed after cancelling must not resume the work.
    if (update_progress_dialog(wxString()))
        cancelled = true;
    return !cancelled.load();
}

// The worker owns the tree: it computes the value, the main thread shows the latest one.
void NQProgressUserInterface::refresh_from_worker()
{
    // Stored before the flag is tested: if a callback is already queued, it will pick up this
    // newer value and no second one is needed.
    m_posted_value = progress_value();
    if (m_refresh_posted.exchange(true))
        return;
    const bool flush = gate_due(log_flush_gate);
    on_main_thread(
        [this, flush]
        {
            // Cleared before the value is read, so a worker that stores a newer value afterwards
            // posts again and its update is not lost.
            m_refresh_posted = false;
            // The zone may have ended while this was queued; going on would open a dialog for
            // finished work.
            if (zone_depth.load() == 0)
                return;
            if (no_progress_depth.load() == 0)
            {
                if (!get_progress_dialog())
                    show_progress_dialog();
                if (flush)
                    flush_logs();
            }
            if (INQProgressDialog* dialog = get_progress_dialog())
                if (dialog->update(m_posted_value.load(), wxString()))
                    cancelled = true;
        });
}

void NQProgressUserInterface::no_progress_zone(bool enter)
{
    if (enter)
    {
        ++no_progress_depth;
        return;
    }
    --no_progress_depth;
    // Restarts the refresh pacing, so the time spent in the stretch does not count towards the
    // next refresh.
    probably_leaving_progress_zone_soon();
}

void NQProgressUserInterface::no_log_zone(bool enter)
{
    if (enter)
        ++no_log_depth;
    else
        --no_log_depth;
}

bool NQProgressUserInterface::ui_is_logging() const
{
    // While this is false, flush_logs returns early and the entries stay pending in the log.
    return no_log_depth.load() == 0;
}

void NQProgressUserInterface::invalidate_translations()
{
    default_work_title = ZubDescStr();
}

void NQProgressUserInterface::set_status_message(const wxString&, bool) {}

void NQProgressUserInterface::ui_flushed_logs_hidden() {}

// ---- Progress values ---------------------------------------------------------------------

void NQProgressUserInterface::setup_progress(int scale, std::int64_t total)
{
    // Only the root maps to dialog units; other scales get their size in enter_progress_scale.
    if (scale != 0)
        return;
    if (total < 0)
        total = 0;
    // Keeps the range within 31 bits. A total of 5000000000 gives 5000000000 / 2147483647 + 1 = 3
    // and a range of 1666666666; a total of 0 gives divisor 1 and a range raised to 1.
    const std::int64_t new_divisor = total / max_dialog_range + 1;
    std::int64_t new_range = total / new_divisor;
    if (new_range == 0)
        new_range = 1;
    divisor = new_divisor;
    range = new_range;
    // exchange returns the previous state, so the time rows are added with the first total of a
    // zone only. If no dialog exists yet, show_progress_dialog reads has_total later.
    const bool add_bits = !has_total.exchange(true);
    on_main_thread([this, add_bits] { apply_total_to_dialog(add_bits); });
}

void NQProgressUserInterface::apply_total_to_dialog(bool add_bits)
{
    INQProgressDialog* const dialog = get_progress_dialog();
    if (!dialog)
        return;
    if (add_bits)
        dialog->add_style(style_times);
    dialog->set_range(range.load());
}

// The caller holds m_tree_lock. An unknown handle, including -1, gives an end iterator, so reports
// to a scale that was left or never created are ignored.
NQProgressUserInterface::ScaleTree::Iterator
NQProgressUserInterface::get_progress_iterator(int scale)
{
    if (scale == 0)
        return progress_tree.Root();
    const auto found = m_scales.find(scale);
    return found == m_scales.end() ? ScaleTree::Iterator() : found->second;
}

void NQProgressUserInterface::report_progress(int scale, std::int64_t value)
{
    // The value is absolute and replaces the last one; it is not an increment.
    std::lock_guard<std::mutex> guard(m_tree_lock);
    ScaleTree::Iterator it = get_progress_iterator(scale);
    if (!it.IsEnd())
        it->position = value;
}

int NQProgressUserInterface::enter_progress_scale(int parent_scale, std::int64_t size, std::int64_t,
                                                  std::int64_t origin)
{
    std::lock_guard<std::mutex> guard(m_tree_lock);
    const ScaleTree::Iterator parent = get_progress_iterator(parent_scale);
    if (parent.IsEnd())
        return -1;
    SScale scale;
    scale.origin = origin;
    scale.extent = size;
    // Equal extent and count make one unit of the scale worth one unit of its parent.
    scale.count = size;
    scale.handle = m_next_handle;
    const ScaleTree::Iterator added = progress_tree.AddNode(parent, scale);
    if (added.IsEnd())
        return -1;
    m_scales[scale.handle] = added;
    // Handles stay positive and unique; 0 is the root and -1 no scale.
    m_next_handle = m_next_handle == std::numeric_limits<int>::max() ? 1 : m_next_handle + 1;
    return scale.handle;
}

// Erases the handles of this node and of its whole subtree. The caller holds m_tree_lock and must
// do this before removing the nodes, or m_scales would keep iterators to nodes that are gone.
void NQProgressUserInterface::forget_handles(ScaleTree::Iterator it)
{
    ScaleTree::Iterator walk = it;
    do
        m_scales.erase(walk->handle);
    while (walk.DepthMove(true, &it));
}

void NQProgressUserInterface::leave_progress_scale(int scale)
{
    if (scale == 0 || scale == -1)
        return;
    std::lock_guard<std::mutex> guard(m_tree_lock);
    ScaleTree::Iterator it = get_progress_iterator(scale);
    if (it.IsEnd())
        return;
    forget_handles(it);
    // The scale's share disappears with its node, so the parent's own position must be reported to
    // cover the finished part, or the total drops back.
    progress_tree.Substract(it);
}

void NQProgressUserInterface::set_progress_scale_object(int scale,
                                                        ZubSmartPtr<Zub::INoLockProgress> object)
{
    std::lock_guard<std::mutex> guard(m_tree_lock);
    ScaleTree::Iterator it = get_progress_iterator(scale);
    if (!it.IsEnd())
        it->progress_object = std::move(object);
}

// Own position scaled to parent units, plus origin, plus the children. A child with origin 300,
// size 200 and position 50 gives 300 + 50 * 200 / 200 = 350. Child results are added unscaled,
// which fits because extent equals count in each scale built here. The caller holds m_tree_lock.
std::int64_t NQProgressUserInterface::position_of(ScaleTree::Iterator it)
{
    const SScale& scale = *it;
    std::int64_t own = scale.position;
    if (scale.progress_object)
        own += std::int64_t(scale.progress_object->get_value());
    // A 128-bit product keeps large positions exact; an empty scale contributes its origin.
    std::int64_t result = scale.origin;
    if (scale.count != 0)
        result += std::int64_t(__int128(own) * scale.extent / scale.count);
    for (ScaleTree::Iterator child = progress_tree.FirstSonIterator(it); !child.IsEnd(); ++child)
        result += position_of(child);
    return result;
}

std::int64_t NQProgressUserInterface::scale_position(int scale)
{
    // Locked here and not in position_of, which calls itself and would block on a non-recursive
    // mutex.
    std::lock_guard<std::mutex> guard(m_tree_lock);
    ScaleTree::Iterator it = get_progress_iterator(scale);
    return it.IsEnd() ? 0 : position_of(it);
}

std::int64_t NQProgressUserInterface::progress_value()
{
    // With a total of 5000000000 (divisor 3, range 1666666666), position 3000000000 shows as
    // 1000000000, while the final position is held at 1666666665.
    const std::int64_t value = scale_position(0) / divisor.load();
    const std::int64_t last = range.load() - 1;
    return value > last ? last : value;
}

// ---- Titles and current work -------------------------------------------------------------

void NQProgressUserInterface::set_work_type_title(const ZubDescStr& title)
{
    {
        // The inner block releases the lock before on_main_thread: on the main thread the closure
        // runs at once, and get_work_title takes the same mutex.
        std::lock_guard<std::mutex> guard(m_text_lock);
        work_title = title;
    }
    on_main_thread(
        [this]
        {
            if (INQProgressDialog* dialog = get_progress_dialog())
                dialog->set_label(get_work_title().to_wx());
        });
}

void NQProgressUserInterface::report_current_work(const ZubDescStr& text)
{
    if (is_main_thread())
    {
        update_progress_dialog(text.to_wx());
        return;
    }
    {
        // Same scheme as refresh_from_worker: text and value are stored first, then the flag
        // decides whether a callback must be posted, so of several quick reports only the latest
        // text may be shown.
        std::lock_guard<std::mutex> guard(m_text_lock);
        m_pending_work_text = text.to_wx();
    }
    m_posted_value = progress_value();
    if (m_work_text_posted.exchange(true))
        return;
    on_main_thread(
        [this]
        {
            m_work_text_posted = false;
            wxString latest;
            {
                std::lock_guard<std::mutex> guard(m_text_lock);
                latest = m_pending_work_text;
            }
            if (INQProgressDialog* dialog = get_progress_dialog())
                dialog->update(m_posted_value.load(), latest);
        });
}

// ---- Logs --------------------------------------------------------------------------------

void NQProgressUserInterface::flush_logs()
{
    if (!is_main_thread())
    {
        on_main_thread([this] { flush_logs(); });
        return;
    }
    INQProgressDialog* const dialog = get_progress_dialog();
    INQLogWindow* const window = get_log_window();
    // Each of these exits leaves the entries in the log for a later flush. get_or_create_log runs
    // before the lines below use `log` directly.
    if ((!dialog && !window) || !ui_is_logging() || !get_or_create_log()->has_pending())
        return;
    // The dialog's log view has precedence; false means that it took nothing, and the log window
    // gets the entries instead.
    if (dialog && dialog->flush_into_log_view(*log))
        return;
    if (!window)
        return;
    window->flush_ui_log(*log);
    if (!window->is_visible())
        ui_flushed_logs_hidden();
}

// ---- Waiting -----------------------------------------------------------------------------

bool NQProgressUserInterface::vrb_wait_until(bool (*predicate)(void* data), void* data,
                                             int32_t max_polls)
{
    // -1 becomes 0xFFFFFFFF, which the loop never decrements, so the wait has no limit. With 0 the
    // predicate is tested once and a miss returns false.
    std::uint32_t count = std::uint32_t(max_polls);
    while (!predicate(data))
    {
        if (count == 0)
            return false;
        if (!vrb_yield())
            return false;
        if (auto tasks = hooks().process_asynchronous_tasks)
            tasks();
        // A worker blocked in ask_question is served here; without this, a main thread waiting for
        // that worker would never let it finish.
        if (is_main_thread())
            m_view->run_posted_work();
        // Tested again before sleeping, because the tasks just run may have met the condition. The
        // predicate can thus run twice in one round and must tolerate that.
        if (predicate(data))
            return true;
        // One millisecond: a shorter sleep keeps a core busy for the whole wait.
        m_view->sleep_ms(1);
        if (count != 0xFFFFFFFFu)
            --count;
    }
    return true;
}

// ---- Asking and telling ------------------------------------------------------------------

int NQProgressUserInterface::message(const wxString& text, const wxString& caption, int style,
                                     bool) const
{
    if (!messages_enabled)
        return 16;
    // Bit 30 sends the text to the status bar instead of a box; the mask in the last line keeps
    // the top two bits from reaching the toolkit.
    if (style & 0x40000000)
    {
        m_view->show_in_status_bar(text, ui_get_scope());
        return 16;
    }
    // Showing a box is a no-progress stretch of this (logically unchanged) interface.
    auto& self = const_cast<NQProgressUserInterface&>(*this);
    NoProgressStretch stretch(self);
    return m_view->show_message_box(text, caption, style & 0x3fffffff, ui_get_scope());
}

ZubError NQProgressUserInterface::ask_question(const ZubDescStr& text,
                                               const STriStateQuestionAnswers& answers,
                                               ZubTriState default_answer, bool* remember,
                                               ZubTriState& answer, std::int32_t help_section)
{
    if (!prompts_enabled)
    {
        // With prompts off the default counts as a remembered answer and the call succeeds, so the
        // caller goes on without asking.
        answer = default_answer;
        if (remember)
            *remember = true;
        return ZubError();
    }
    if (!is_main_thread())
    {
        // The main thread shows the dialog; this worker waits for the answer (keeping its
        // settings object locked, as its caller holds it).
        // The outcome crosses threads with its description.
        struct SResult
        {
            ZubDescriptiveError error;
            ZubTriState answer;
            bool remember = false;
        };
        // Shared because std::function needs a copyable closure and std::promise can only be
        // moved.
        auto promise = std::make_shared<std::promise<SResult>>();
        std::future<SResult> future = promise->get_future();
        const ZubTriState initial = answer;
        const bool initial_remember = remember ? *remember : false;
        std::weak_ptr<NQProgressUserInterface*> alive = m_alive;
        // `answers` may be captured by reference because this worker stays blocked in future.get
        // until the promise is set. `this` is used only after the liveness check.
        m_view->post_to_main_thread(
            [this, alive, promise, text, &answers, default_answer, initial, initial_remember,
             help_section, with_remember = remember != nullptr]
            {
                SResult result;
                result.answer = initial;
                result.remember = initial_remember;
                if (!alive.lock())
                {
                    // The interface went while the question waited: nobody was asked.
                    result.error = ZubDescriptiveError(1004, nullptr);
                    promise->set_value(result);
                    return;
                }
                try
                {
                    // Now on the main thread, the same method takes its direct path and shows the
                    // box.
                    result.error = ZubDescriptiveError(ask_question(
                        text, answers, default_answer, with_remember ? &result.remember : nullptr,
                        result.answer, help_section));
                }
                catch (...)
                {
                    // Thrown again on the worker, as if it had asked itself.
                    promise->set_exception(std::current_exception());
                    return;
                }
                promise->set_value(result);
            });
        // Blocks until the main thread has run the posted work, and rethrows an exception stored
        // there; in that case `answer` and `remember` keep their old values.
        SResult result = future.get();
        answer = result.answer;
        if (remember)
            *remember = result.remember;
        return ZubError(result.error);
    }
    NoProgressStretch stretch(*this);
    return m_view->ask_question(text.to_wx(), translated("Nordtafel"), answers, default_answer,
                                answer, help_section, remember, 1024, ui_get_scope());
}

bool NQProgressUserInterface::prompt_text(const ZubDescStr& message, ZubDescStr& value,
                                          const ZubDescStr& caption,
                                          const ZubDescStr& default_value)
{
    if (!prompts_enabled)
        return false;
    NoProgressStretch stretch(*this);
    const wxString shown_caption = caption.is_empty() ? translated("Input text") : caption.to_wx();
    const wxString entered = m_view->get_text_from_user(message.to_wx(), shown_caption,
                                                        default_value.to_wx(), ui_get_scope());
    // Cancelling yields an empty text, so `value` is emptied and the result is false, just as for
    // an empty entry. With prompts off `value` stays as it was.
    value = ZubDescStr(entered);
    return !value.is_empty();
}

ZubError NQProgressUserInterface::ask_choice(const ZubDescStr& message,
                                             const wxArrayString& choices, int& selection,
                                             const ZubDescStr& caption, int initial_selection,
                                             ZubDescStr* text)
{
    if (!prompts_enabled)
    {
        // Cleared first, so that a description left by an earlier error on this thread does not go
        // with this code.
        ZubError::clear_thread_description();
        return ZubError(1015);
    }
    NoProgressStretch stretch(*this);
    if (text)
    {
        wxString value = text->to_wx();
        const ZubError result = m_view->ask_choice_with_text(
            message.to_wx(), choices, caption.to_wx(), initial_selection, value, ui_get_scope());
        // With `text` given, `selection` is left alone, and `text` changes only on success.
        if (int(result) == 0)
            *text = ZubDescStr(value);
        return result;
    }
    selection =
        m_view->get_single_choice_index(message.to_wx(), caption.to_wx(), choices, ui_get_scope());
    // On cancel `selection` itself holds -1, so callers must check the error before using it as an
    // index.
    if (selection == -1)
    {
        ZubError::clear_thread_description();
        return ZubError(1004);
    }
    return ZubError();
}
