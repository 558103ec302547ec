// ZubDummyRunnable: a finished runnable carrying an outcome.
#include "Zub/zublib/core/ZubDummyRunnable.h"

ZubDummyRunnable::ZubDummyRunnable(const ZubDescriptiveError& outcome) : m_outcome(outcome)
{
    set_started();
    set_task_finished();
}

ZubDummyRunnable::~ZubDummyRunnable()
{
    // Done here, while m_outcome still exists.
    m_watched.kill_watchable();
}

void ZubDummyRunnable::run(bool threaded, bool& again, ZubRunnableBreaker* breaker)
{
    (void)threaded;
    (void)breaker;
    again = false;
}

ZubError ZubDummyRunnable::get_completion_state() const
{
    // With no description, code 0 leaves the thread's pending details alone, while a non-zero code
    // clears them.
    return m_outcome.as_error();
}
