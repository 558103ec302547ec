// NQUILog: the buffer of dated log entries of a user interface, filled by any thread and
// emptied by one consumer, with a message repeated in a row folded into one entry.
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <cstdint>
#include <wx/datetime.h>
#include <wx/string.h>

// Reference counted (held through `ZubSmartPtr<NQUILog>`; a new log has count 0) and shared
// by the interfaces that show one window's log.
//
// Threads: producers on any thread; every operation takes the one process-wide UI-log lock
// (`get_lock`), so each is atomic against the others, for all logs at once. A log has exactly
// one consumer: the entry `next_pending` returns is read outside the lock until the next
// call.
//
// Failure: nothing throws; an entry that cannot be stored (memory exhausted) is dropped.
class NQUILog : public ZubRefCounted
{
public:
    struct SLogEntry
    {
        // The logging library's level: 1 error, 2 warning, 5 information; 0 when cleared.
        int level = 0;
        // Occurrences folded into the entry: 1 for a new one, 0 when cleared.
        int count = 0;
        // Times of the first and the last occurrence (invalid when cleared).
        wxDateTime first_time;
        wxDateTime last_time;
        // Context shown before the message (may be empty), and the message.
        wxString origin;
        wxString message;
    };

    NQUILog() = default;
    NQUILog(const NQUILog&) = delete;
    NQUILog& operator=(const NQUILog&) = delete;

    // Records one occurrence. While the newest entry is still pending and holds the same
    // message and origin (exact comparisons), it is folded in: its count rises and its last
    // time becomes `date`; its level stays that of the first occurrence. Otherwise a new entry
    // {level, 1, date, date, origin, message} is appended.
    void add_entry(int level, const wxDateTime& date, const wxString& message,
                   const wxString& origin);
    // The next pending entry, or null when none is left; the log is then empty and keeps its
    // storage for reuse. The entry handed out by the previous call is cleared (consumed)
    // first. The pointer stays valid until the next call (one consumer only).
    SLogEntry* next_pending();
    // Appends copies of the pending entries to `target` without consuming them; entries that
    // `target` cannot take are skipped.
    void copy_pending(CombStorage<SLogEntry>& target) const;
    // Removes every entry and frees their storage; `cursor` := 0.
    void clear();
    // True while some entry has not been handed to the consumer.
    bool has_pending() const;

    // Entries handed to the consumer since the log was last emptied, and the entries held
    // (consumed and pending); for tests and diagnostics.
    std::uint32_t get_cursor() const;
    std::uint32_t get_count() const;
    // Entries the storage holds without growing.
    std::uint32_t get_capacity() const;

    // The entry as console text: "<first time>: [<origin>: ]<message>\n", the times in the
    // locale's time of day (strftime "%X"); with count 2 the same line again with the last
    // time; with a count above 2 the line, then "Previous message was repeated <count> times,
    // until <last time>\n" (translated when the catalogue's text keeps exactly one %d
    // followed by one %s).
    static wxString format_entry(const SLogEntry& entry);

    // The process-wide recursive UI-log lock. Made before the program's main code runs and
    // never destroyed, so that static code may log at any time.
    static ZubCriticalSection& get_lock();

private:
    // Entries [0, cursor) were handed out, the rest are pending. Blocks of 16.
    std::uint32_t m_cursor = 0;
    CombStorage<SLogEntry> m_entries;
};
