// Fakes for the user-interface tests: a concrete interface that captures the log target
// around its outermost zone, and a log target that records what reaches it.
#pragma once

#include "pallwick/common/src/services/NQUserInterface.h"

#include <string>
#include <vector>

namespace vindle_test
{

// Records every record it receives; sets *deleted (when given) on destruction.
class RecordingLog : public wxLog
{
public:
    explicit RecordingLog(bool* deleted = nullptr) : m_deleted(deleted) {}
    ~RecordingLog() override
    {
        if (m_deleted)
            *m_deleted = true;
    }

    struct SRecord
    {
        wxLogLevel level;
        std::string message;
        wxLongLong_t timestamp_ms;
    };
    std::vector<SRecord> records;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message,
                     const wxLogRecordInfo& info) override
    {
        records.push_back({level, message.utf8_string(), info.timestampMS});
    }

private:
    bool* m_deleted;
};

// The base's behaviour, with the two pure operations filled, a zone counter that captures
// the log target around the outermost zone, and recorded progress.
class FakeUserInterface : public NQUserInterface
{
public:
    explicit FakeUserInterface(bool* deleted = nullptr) : m_deleted(deleted) {}
    ~FakeUserInterface() override
    {
        if (m_deleted)
            *m_deleted = true;
    }

    int message(const wxString&, const wxString&, int, bool) const override { return 16; }
    wxWindow* ui_get_scope() const override { return nullptr; }
    bool ui_is_logging() const override { return logging; }

    using NQUserInterface::enter_progress_zone;
    void enter_progress_zone(int) override
    {
        if (zones++ == 0)
            capture_log_target();
    }
    void leave_progress_zone() override
    {
        if (--zones == 0)
            release_log_target();
    }
    void report_progress(int scale, std::int64_t value) override
    {
        progress.push_back({scale, value});
    }

    bool logging = false;
    int zones = 0;
    std::vector<std::pair<int, std::int64_t>> progress;

private:
    bool* m_deleted;
};

// Makes `target` the library's active target for the scope, then restores the one before;
// whatever is active at the end (a user interface excepted) is deleted then, unless the test
// took it with `take_last`.
class ScopedActiveTarget
{
public:
    explicit ScopedActiveTarget(wxLog* target) : m_saved(wxLog::SetActiveTarget(target)) {}
    ~ScopedActiveTarget()
    {
        wxLog* const last = take_last();
        if (dynamic_cast<NQUserInterface*>(last) == nullptr)
            delete last;
    }
    // Restores the saved target once and returns the one active until then (owned by the
    // caller); later calls return null.
    wxLog* take_last()
    {
        if (m_restored)
            return nullptr;
        m_restored = true;
        return wxLog::SetActiveTarget(m_saved);
    }
    static wxLog* active()
    {
        wxLog* const target = wxLog::SetActiveTarget(nullptr);
        wxLog::SetActiveTarget(target);
        return target;
    }

private:
    wxLog* m_saved;
    bool m_restored = false;
};

} // namespace vindle_test
