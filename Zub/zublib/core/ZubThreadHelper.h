// ZubThreadHelper: the base of every worker thread the library starts itself.
#pragma once

#include "Zub/zublib/core/ZubThreadData.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <wx/thread.h>

// Owns at most one joinable wxWidgets thread whose body is `thread_body`. Use:
// construct, `create_thread`, `GetThread ()->Run ()` (convert both results with
// `zub_error_from_thread_error`); the body polls `should_stop`; the owner calls
// `wait_thread_end` and may then create the next thread or destroy the object.
//
// When the body returns or throws, the thread sets the ended flag and runs
// `zub_release_thread_data` (its pending error description, interpreter heap and collector
// heap).
//
// Threads: `create_thread`, `wait_thread_end` and destruction belong to the owner thread;
// `should_stop` to the thread body. The thread pointer (`m_thread` of the base) is read and
// written under the base's recursive critical section, which is never held while waiting.
//
// Destruction: sets the stop request and waits without limit for a running thread (as
// `wait_thread_end (-1)`); it never kills the thread. A derived class whose body uses its
// own members must call `wait_thread_end (-1)` in its own destructor, since those members
// are gone by the time this destructor runs.
class ZubThreadHelper : public wxThreadHelper
{
public:
    ZubThreadHelper();
    ~ZubThreadHelper() override;

    ZubThreadHelper(const ZubThreadHelper&) = delete;
    ZubThreadHelper& operator=(const ZubThreadHelper&) = delete;

    // Creates a new joinable thread bound to this object, not yet started. `stack_size` in
    // bytes, 0 for the platform default. A thread left over from an earlier cycle is first
    // asked to stop and waited for without limit, then deleted. A wxWidgets error from
    // `Create` is returned unchanged (the failed thread object is deleted); else
    // wxTHREAD_NO_ERROR and the new thread's id is recorded.
    wxThreadError create_thread(unsigned int stack_size = 0);

    // Called by the thread body: true when the stop request is set or when wxWidgets asks
    // the thread to end (`TestDestroy`). Lock-free apart from the base's critical section.
    bool should_stop();

    // Sets the stop request and polls for the end of the body: each poll waits up to 1 ms
    // for the body's end signal, so the wait ends as soon as the body has returned.
    // `polls`: the maximum number of polls, -1 without limit, 0 only checks once.
    // `exit_code` (may be null): receives the body's exit code, or -1 when there was no
    // started thread.
    // Returns true when there is no thread (or it never ran), or when the body has ended:
    // the thread is then joined and deleted and the stop request and ended flag are cleared,
    // so that `create_thread` may start a new cycle. Returns false when the polls ran out
    // (0 polls gives false even if the body has just ended); the stop request stays set.
    bool wait_thread_end(std::int32_t polls, std::int32_t* exit_code = nullptr);

    // The system id of the last created thread (0 before the first one). Any thread.
    wxThreadIdType thread_id() const;

    // True once the current thread's body has returned or thrown, until `wait_thread_end`
    // has observed it.
    bool thread_ended() const { return m_ended.load(std::memory_order_acquire); }

protected:
    // The thread's work; runs on the new thread. Returns its exit code. A `ZubError` that
    // leaves it becomes the exit code, any other exception 1001.
    virtual std::int32_t thread_body() = 0;

private:
    // wxWidgets' entry point on the new thread: runs the body, then sets the ended flag and
    // calls `zub_release_thread_data`.
    void* Entry() final;

    // Takes the thread object out of this object (under the lock) and, when there was one,
    // stops it, joins it and deletes it. Writes the exit code (-1 when it never ran).
    void finish_thread(std::int32_t* exit_code);

    std::atomic<bool> m_stop_requested{false};
    // Set (under m_end_mutex, then m_end_signal notified) when the body has ended.
    std::atomic<bool> m_ended{false};
    std::mutex m_end_mutex;
    std::condition_variable m_end_signal;
    // Set to run a thread that was created but never run only so that it can be joined.
    std::atomic<bool> m_skip_body{false};
    std::atomic<wxThreadIdType> m_thread_id{0};
};

// Library code of a wxWidgets thread error: none 0, no resource 1110, already running 1119,
// anything else 1001.
int zub_error_from_thread_error(wxThreadError error);
