// ZubThreadHelper: joinable worker threads with a polled stop request and the end-of-thread
// clean-up.
#include "Zub/zublib/core/ZubThreadHelper.h"

#include "Zub/zublib/core/ZubError.h"

#include <chrono>
#include <cstdint>
#include <new>

ZubThreadHelper::ZubThreadHelper() : wxThreadHelper(wxTHREAD_JOINABLE) {}

ZubThreadHelper::~ZubThreadHelper()
{
    // Leaves the base nothing to kill.
    finish_thread(nullptr);
}

wxThreadError ZubThreadHelper::create_thread(unsigned int stack_size)
{
    finish_thread(nullptr);
    m_stop_requested.store(false, std::memory_order_release);
    m_ended.store(false, std::memory_order_release);
    m_skip_body.store(false, std::memory_order_release);

    auto* thread = new (std::nothrow) wxThreadHelperThread(*this, wxTHREAD_JOINABLE);
    if (!thread)
        return wxTHREAD_NO_RESOURCE;
    wxThreadError error = thread->Create(stack_size);
    if (error != wxTHREAD_NO_ERROR)
    {
        // No system thread exists, so the object can go at once.
        delete thread;
        return error;
    }
    {
        wxCriticalSectionLocker locker(m_critSection);
        m_kind = wxTHREAD_JOINABLE;
        m_thread = thread;
    }
    m_thread_id.store(thread->GetId(), std::memory_order_release);
    return wxTHREAD_NO_ERROR;
}

bool ZubThreadHelper::should_stop()
{
    if (m_stop_requested.load(std::memory_order_acquire))
        return true;
    // TestDestroy may only be asked on the thread itself.
    wxThread* thread = GetThread();
    return thread && thread == wxThread::This() && thread->TestDestroy();
}

bool ZubThreadHelper::wait_thread_end(std::int32_t polls, std::int32_t* exit_code)
{
    wxThread* thread = GetThread();
    if (!thread || !thread->IsAlive())
    {
        // No thread, one that was never run, or one that has already left its entry:
        // nothing to wait for; the object is reaped so that no system thread is left.
        finish_thread(exit_code);
        m_stop_requested.store(false, std::memory_order_release);
        m_ended.store(false, std::memory_order_release);
        return true;
    }

    m_stop_requested.store(true, std::memory_order_release);
    for (;;)
    {
        if (m_ended.load(std::memory_order_acquire))
        {
            if (polls == 0)
                return false;
            // The body has returned; joining waits only for the clean-up and the exit.
            finish_thread(exit_code);
            m_stop_requested.store(false, std::memory_order_release);
            m_ended.store(false, std::memory_order_release);
            return true;
        }
        if (polls == 0)
            return false;
        {
            std::unique_lock<std::mutex> lock(m_end_mutex);
            m_end_signal.wait_for(lock, std::chrono::milliseconds(1), [this] {
                return m_ended.load(std::memory_order_acquire);
            });
        }
        if (polls > 0)
            --polls;
    }
}

wxThreadIdType ZubThreadHelper::thread_id() const
{
    return m_thread_id.load(std::memory_order_acquire);
}

void* ZubThreadHelper::Entry()
{
    if (m_skip_body.load(std::memory_order_acquire))
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
    std::int32_t code = 1001;
    try
    {
        code = thread_body();
    }
    catch (const ZubError& error)
    {
        code = error.code();
    }
    catch (...)
    {
        code = 1001;
    }
    {
        // The owner joins the thread before it destroys this object, so the signal outlives
        // the notification.
        std::lock_guard<std::mutex> lock(m_end_mutex);
        m_ended.store(true, std::memory_order_release);
    }
    m_end_signal.notify_all();
    zub_release_thread_data();
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(code));
}

void ZubThreadHelper::finish_thread(std::int32_t* exit_code)
{
    wxThread* thread;
    {
        wxCriticalSectionLocker locker(m_critSection);
        thread = m_thread;
    }
    std::int32_t code = -1;
    if (thread)
    {
        const bool alive = thread->IsAlive();
        const bool ran = alive || m_ended.load(std::memory_order_acquire);
        if (alive)
        {
            m_stop_requested.store(true, std::memory_order_release);
            if (thread->IsPaused())
                thread->Resume();
        }
        else if (!ran)
        {
            // Created but never run: the system thread waits to be run. It is run with the
            // body skipped, so that it can be joined.
            m_skip_body.store(true, std::memory_order_release);
            thread->Run();
        }
        // The lock is not held here: the thread takes it on its way out.
        wxThread::ExitCode result = thread->Wait();
        if (ran)
            code = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(result));
        {
            wxCriticalSectionLocker locker(m_critSection);
            m_thread = nullptr;
        }
        delete thread;
    }
    if (exit_code)
        *exit_code = code;
}

int zub_error_from_thread_error(wxThreadError error)
{
    switch (error)
    {
    case wxTHREAD_NO_ERROR:
        return 0;
    case wxTHREAD_NO_RESOURCE:
        return 1110;
    case wxTHREAD_RUNNING:
        return 1119;
    default:
        return 1001;
    }
}
