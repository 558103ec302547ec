/*
 * Gives a user interface its base behaviour and makes it a wxLog target. A library record enters
 * at DoLogRecord, gets a date and passes to log_with_date, which buffers it in the NQUILog when
 * the interface is logging and then forwards it to the chained log, the target that was active
 * before the capture. Capture, release and destruction splice the interface into and out of that
 * chain, moving ownership of the chained log with the pointer. The progress and status operations
 * do nothing here, and the clock and main-thread test can be replaced through atomics.
 */
#include "pallwick/common/src/services/NQUserInterface.h"

#include <atomic>
#include <wx/thread.h>
#include <wx/time.h>

namespace
{

std::int64_t real_clock()
{
    return wxGetLocalTimeMillis().GetValue();
}

bool real_main_thread_test()
{
    return wxThread::IsMain();
}

std::atomic<NQUserInterface::ClockFunction> g_clock{&real_clock};
std::atomic<NQUserInterface::MainThreadTest> g_main_thread_test{&real_main_thread_test};

// The library's active target, read without its creating one on demand.
wxLog* peek_active_target()
{
    // Setting null returns the current target, which the next line puts back.
    wxLog* const target = wxLog::SetActiveTarget(nullptr);
    wxLog::SetActiveTarget(target);
    return target;
}

// Seconds since the epoch rounded down; -1 (the library's "no date") for -1 ms as well.
std::int64_t floor_seconds(wxLongLong_t milliseconds)
{
    // Plain division would round toward zero: -1500 ms must give -2, and (1500 + 999) / 1000 = 2
    // does so.
    return milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
}

} // namespace

int fnLogLevelFromError(int code)
{
    // 1000 and above are errors, other non-zero codes, negative ones included, are warnings, and 0
    // is information.
    if (code >= 1000)
        return wxLOG_Error;
    return code != 0 ? wxLOG_Warning : wxLOG_Info;
}

// ---- YieldModerator ----------------------------------------------------------------------

void NQUserInterface::YieldModerator::reset()
{
    first = true;
    last = NQUserInterface::now_millis();
}

bool NQUserInterface::YieldModerator::is_due()
{
    const std::int64_t now = NQUserInterface::now_millis();
    const std::int64_t elapsed = now - last;
    // Strictly greater: with an interval of 100 and `last` at 1000, 1100 is not yet due and 1101
    // is. `last` moves only on a true answer, so frequent polling never postpones the next one.
    if (elapsed <= (first ? first_delay : interval))
        return false;
    first = false;
    last = now;
    return true;
}

// ---- Seams -------------------------------------------------------------------------------

std::int64_t NQUserInterface::now_millis()
{
    return g_clock.load(std::memory_order_acquire)();
}

bool NQUserInterface::is_main_thread()
{
    return g_main_thread_test.load(std::memory_order_acquire)();
}

NQUserInterface::ClockFunction NQUserInterface::set_clock(ClockFunction clock)
{
    // Returns the previous function so that a caller can restore it; null brings back the real
    // clock.
    return g_clock.exchange(clock ? clock : &real_clock, std::memory_order_acq_rel);
}

NQUserInterface::MainThreadTest NQUserInterface::set_main_thread_test(MainThreadTest test)
{
    return g_main_thread_test.exchange(test ? test : &real_main_thread_test,
                                       std::memory_order_acq_rel);
}

// ---- Life cycle --------------------------------------------------------------------------

// The log-target part gets its default formatter from wxLog's constructor.
NQUserInterface::NQUserInterface() = default;

NQUserInterface::~NQUserInterface()
{
    // In the chain, the chained log goes to whoever held this interface; otherwise it is
    // deleted when owned (an extra log attached outside a zone).
    unlink_from_target_chain();
    // A successful unlink has already cleared the ownership flag, so a log handed to another
    // holder is not deleted here.
    if (m_owns_chained_log)
        delete chained_log;
    chained_log = nullptr;
}

// ---- Virtual operations ------------------------------------------------------------------

void NQUserInterface::log_script_error(int code, const ZubDescStr& text)
{
    log_with_date(fnLogLevelFromError(code), text.to_wx(), wxString(), wxDateTime::Now());
}

bool NQUserInterface::yield()
{
    return true;
}

void NQUserInterface::invalidate_translations() {}

void NQUserInterface::set_status_message(const wxString&, bool) {}

bool NQUserInterface::prompt_text(const ZubDescStr&, ZubDescStr&, const ZubDescStr&,
                                  const ZubDescStr&)
{
    return false;
}

ZubError NQUserInterface::ask_choice(const ZubDescStr&, const wxArrayString&, int&,
                                     const ZubDescStr&, int, ZubDescStr*)
{
    // Nobody can be asked here, so the outputs stay untouched and the caller gets an error.
    ZubError::clear_thread_description();
    return ZubError(1091);
}

void NQUserInterface::log_with_date(int level, const wxString& message, const wxString& origin,
                                    const wxDateTime& date)
{
    if (ui_is_logging())
        get_or_create_log()->add_entry(level, date, message, origin);

    wxLogRecordInfo info;
    // GetTicks needs a valid date, hence -1 for "no date". It is sent as -1000 ms, which
    // DoLogRecord in a chained interface turns back into -1 and an invalid date.
    const std::int64_t seconds = date.IsValid() ? std::int64_t(date.GetTicks()) : -1;
    info.timestampMS = seconds * 1000;
#if WXWIN_COMPATIBILITY_3_0
    info.timestamp = time_t(seconds);
#endif
    forward_to_chained_log(wxLOG_Info, message, info);
}

void NQUserInterface::set_log(ZubSmartPtr<NQUILog> new_log)
{
    // Flushed before the swap, so an overriding flush_logs still sees the old log's pending
    // entries. A null `new_log` is allowed: get_or_create_log makes a fresh one when next needed.
    flush_logs();
    log = std::move(new_log);
}

ZubSmartPtr<NQUILog> NQUserInterface::get_log()
{
    return ZubSmartPtr<NQUILog>(get_or_create_log());
}

void NQUserInterface::flush_logs() {}

void NQUserInterface::enter_progress_zone(int) {}

void NQUserInterface::leave_progress_zone() {}

void NQUserInterface::probably_leaving_progress_zone_soon() {}

void NQUserInterface::setup_progress(int, std::int64_t) {}

void NQUserInterface::report_progress(int, std::int64_t) {}

int NQUserInterface::enter_progress_scale(int, std::int64_t, std::int64_t, std::int64_t)
{
    return 0;
}

void NQUserInterface::leave_progress_scale(int) {}

void NQUserInterface::set_progress_scale_object(int, ZubSmartPtr<Zub::INoLockProgress>) {}

void NQUserInterface::set_work_type_title(const ZubDescStr&) {}

void NQUserInterface::report_current_work(const ZubDescStr&) {}

void NQUserInterface::no_progress_zone(bool) {}

void NQUserInterface::no_log_zone(bool) {}

bool NQUserInterface::ui_is_logging() const
{
    return false;
}

void NQUserInterface::do_chain_logging(bool on)
{
    chain_logging = on;
}

wxLog* NQUserInterface::set_chained_log(wxLog* new_log)
{
    // Setting the same log again must not delete it, as it stays in use.
    if (m_owns_chained_log && chained_log != new_log)
        delete chained_log;
    chained_log = new_log;
    // An ordinary wxLog is owned from here on; another interface is only borrowed, since its life
    // is managed elsewhere.
    m_owns_chained_log = new_log != nullptr && dynamic_cast<NQUserInterface*>(new_log) == nullptr;
    // Set even for a null log, to tell a capture with no earlier target from no capture at all.
    chained_log_installed = true;
    return new_log;
}

ZPMainFrame* NQUserInterface::ui_get_frame() const
{
    return nullptr;
}

bool NQUserInterface::viod_yield()
{
    return yield();
}

void NQUserInterface::viod_report_progress(std::int64_t position)
{
    report_progress(0, position);
}

bool NQUserInterface::vrb_yield()
{
    return yield();
}

void NQUserInterface::enter_progress_zone(int kind, double)
{
    enter_progress_zone(kind);
}

ZubRunnableBreaker* NQUserInterface::get_breaker()
{
    return this;
}

void NQUserInterface::DoLogRecord(wxLogLevel level, const wxString& message,
                                  const wxLogRecordInfo& info)
{
    const std::int64_t seconds = floor_seconds(info.timestampMS);
    const wxDateTime date =
        seconds == -1 ? wxDefaultDateTime : wxDateTime(wxLongLong(seconds * 1000));
    log_with_date(int(level), message, wxString(), date);
}

// ---- Log targets -------------------------------------------------------------------------

NQUILog* NQUserInterface::get_or_create_log()
{
    if (!log)
        log = new NQUILog();
    return log.pointer();
}

void NQUserInterface::capture_log_target()
{
    // A second capture would otherwise chain the interface to itself and forward each record
    // without end.
    if (peek_active_target() == this)
        return;
    // Still held further down the chain (releases came out of order): leave that place first,
    // so the chain never loops back to this interface.
    if (chained_log_installed && unlink_from_target_chain())
        chained_log_installed = false;
    set_chained_log(wxLog::SetActiveTarget(this));
}

void NQUserInterface::release_log_target()
{
    if (!chained_log_installed)
        return;
    // When the interface is no longer in the chain, its chained log is made the active target
    // directly, so the pointer is cleared only afterwards.
    if (!unlink_from_target_chain())
        wxLog::SetActiveTarget(chained_log);
    chained_log = nullptr;
    chained_log_installed = false;
    m_owns_chained_log = false;
}

// Takes this interface out of the chain and joins its neighbours. With B over A over L, unlinking
// A leaves B over L. False means it was not found, and its fields are then unchanged for the
// caller to deal with.
bool NQUserInterface::unlink_from_target_chain()
{
    wxLog* const replacement = chained_log_installed ? chained_log : nullptr;
    const bool owned = chained_log_installed && m_owns_chained_log;
    wxLog* const active = peek_active_target();
    if (active == this)
    {
        wxLog::SetActiveTarget(replacement);
        if (chained_log_installed)
        {
            chained_log = nullptr;
            m_owns_chained_log = false;
        }
        return true;
    }
    // Walk the chain of capturing interfaces from the active target down.
    for (NQUserInterface* holder = dynamic_cast<NQUserInterface*>(active); holder != nullptr;
         holder = holder->chained_log_installed
                      ? dynamic_cast<NQUserInterface*>(holder->chained_log)
                      : nullptr)
    {
        if (holder->chained_log_installed && holder->chained_log == this)
        {
            holder->chained_log = replacement;
            // Ownership travels with the pointer, so L has one owner and is deleted at most once.
            holder->m_owns_chained_log = owned;
            if (chained_log_installed)
            {
                chained_log = nullptr;
                m_owns_chained_log = false;
            }
            return true;
        }
    }
    return false;
}

void NQUserInterface::forward_to_chained_log(wxLogLevel level, const wxString& message,
                                             const wxLogRecordInfo& info)
{
    // A chained interface receives the record in its own DoLogRecord, so it may buffer it too and
    // pass it further down.
    if (chained_log_installed && chained_log != nullptr && chain_logging)
        chained_log->LogRecord(level, message, info);
}
