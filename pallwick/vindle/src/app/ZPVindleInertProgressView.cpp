// The console host's progress view.
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"

#include <wx/utils.h>

void ZPVindleInertProgressView::sleep_ms(int milliseconds)
{
    // Negative values become 0, because the cast to unsigned would turn -1 into 4294967295 ms, a
    // sleep of about 49 days.
    wxMilliSleep(milliseconds > 0 ? unsigned(milliseconds) : 0);
}

void ZPVindleInertProgressView::post_to_main_thread(std::function<void()> work)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_posted.push_back(std::move(work));
}

void ZPVindleInertProgressView::run_posted_work()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The work is taken out under the lock and run without it, so a work item may post again
        // without a deadlock. What it posts waits for the next call.
        work.swap(m_posted);
    }
    for (std::function<void()>& w : work)
        w();
}
