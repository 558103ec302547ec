// ZubSemaphoreRunnableEndSignalerT: a signaler that posts a semaphore, so that a thread can
// wait for a number of events.
#pragma once

#include "Zub/zublib/core/ZubSemaphore.h"
#include "Zub/zublib/core/ZubSignaler.h"

// Posts its semaphore once per `signal`, ignoring the subject (which may be a runnable in
// destruction). To learn that N runnables have ended, a thread creates one with initial
// count 0, registers it as end signaler of each, then waits N times on `semaphore()`.
// `Subject` documents the event's subject type; the traits decide how it is passed.
template <class Subject, class Traits = Zub::SignalerTraitsObj<Subject>>
class ZubSemaphoreRunnableEndSignalerT : public Zub::Signaler<Traits>
{
public:
    // Counts as `ZubSemaphore` takes them (maximum 0: no maximum).
    ZubSemaphoreRunnableEndSignalerT(int initial_count, int maximum_count)
        : m_semaphore(initial_count, maximum_count)
    {
    }

    // Posts the semaphore once; a post past the maximum is dropped.
    void signal(typename Traits::param_t) override { m_semaphore.unlock(); }

    // The semaphore to wait on (`lock` with a time-out, or through `ZubLocker`).
    ZubSemaphore& semaphore() { return m_semaphore; }

private:
    ZubSemaphore m_semaphore;
};
