// ZubContinuation: step decisions, the innermost wait-for list and the wait for its runnables.
#include "Zub/zublib/core/ZubContinuation.h"

#include "Zub/zublib/core/ZubRunnableBreaker.h"

#include <wx/utils.h>

wxIMPLEMENT_ABSTRACT_CLASS(ZubContinuation, wxObject);

void ZubContinuation::add_ref(int n)
{
    (void)n;
    m_ref_count.fetch_add(1, std::memory_order_relaxed);
}

bool ZubContinuation::release(int n)
{
    (void)n;
    // Acquire-release ordering makes what other threads wrote before their own release visible to
    // the thread that deletes the object.
    if (m_ref_count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        return false;
    delete this;
    return true;
}

bool ZubContinuation::should_do_step(int32_t step)
{
    return m_step < step;
}

ZubError ZubContinuation::get_completion_state()
{
    const RunnableList& runnables = get_wait_for();
    for (auto it = runnables.Begin(); it != runnables.End(); ++it)
    {
        if (!*it)
            continue;
        ZubError state = (*it)->get_completion_state();
        if (state.is_failure())
            return state;
    }
    return ZubError(0);
}

ZubError ZubContinuation::enter_step(int32_t step, bool& do_it)
{
    // With the base should_do_step and m_step at 2, step 1 is skipped, step 2 reports the state of
    // its runnables and step 3 is entered. m_step starts at 0, so a fresh continuation reports
    // step 0 instead of entering it.
    do_it = step != m_step && should_do_step(step);
    if (step == m_step)
        return get_completion_state();
    if (do_it)
    {
        m_step = step;
        // Once the nested continuation is gone, get_wait_for yields this object's own list, which
        // must not still hold the previous step's runnables.
        m_nested.empty();
        m_wait_for.Empty();
    }
    return ZubError(0);
}

ZubContinuation::RunnableList& ZubContinuation::get_wait_for()
{
    ZubContinuation* innermost = this;
    while (innermost->m_nested)
        innermost = innermost->m_nested.pointer();
    return innermost->m_wait_for;
}

bool ZubContinuation::is_over(const ZubSmartPtr<ZubContinuation>& continuation)
{
    return !continuation || continuation->m_step == -1;
}

bool ZubContinuation::tasks_finished(ZubContinuation& continuation)
{
    const RunnableList& runnables = continuation.get_wait_for();
    for (auto it = runnables.Begin(); it != runnables.End(); ++it)
    {
        if (*it && !(*it)->is_task_finished())
            return false;
    }
    return true;
}

bool ZubContinuation::wait_for_tasks(const ZubSmartPtr<ZubContinuation>& continuation,
                                     ZubRunnableBreaker* breaker, int& code)
{
    code = 0;
    if (is_over(continuation))
        return false;
    while (!tasks_finished(*continuation))
    {
        // The breaker is asked only while a runnable is unfinished, so a finished step gives true
        // even with a null breaker. Failures of the runnables are not reported here; enter_step
        // returns them when called for the current step.
        if (!breaker || !breaker->vrb_yield())
        {
            ZubError::clear_thread_description();
            code = 1004;
            return false;
        }
        wxMilliSleep(1);
    }
    return true;
}
