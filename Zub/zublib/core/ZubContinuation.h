// ZubContinuation: the state of a multi-step main-thread operation that waits for runnables
// between its calls.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <atomic>
#include <cstdint>
#include <wx/object.h>

class ZubRunnableBreaker;

// An operation numbers its steps and calls `enter_step` for each of them in order on every
// call: steps already done are skipped, the current one reports its outcome (from its
// runnables), and the first later one is entered; the operation then starts that step's
// runnables, adds them to `get_wait_for` and returns to the event loop. An operation that
// calls another continuation-based operation keeps the inner continuation as `nested`;
// waiting always concerns the innermost one. Step -1 means the operation is over.
//
// Reference counted (one atomic counter for every index; start 0; the last `release`
// deletes it); hold it through `ZubSmartPtr`. Destroying it drops the nested continuation and
// releases the waited-for runnables without cancelling them.
//
// Threads: main thread; only the reference count is atomic. The runnables may run anywhere;
// only their finished flags and completion states are read.
class ZubContinuation : public wxObject
{
    wxDECLARE_ABSTRACT_CLASS(ZubContinuation);

public:
    using RunnableList = CZUBList<ZubSmartPtr<ZubRunnable>>;

    // Step 0, auxiliary 0, no nested continuation, nothing to wait for.
    ZubContinuation() = default;
    ZubContinuation(const ZubContinuation&) = delete;
    ZubContinuation& operator=(const ZubContinuation&) = delete;
    ~ZubContinuation() override = default;

    virtual void add_ref(int n);
    // True when this was the last holder and the continuation was deleted.
    virtual bool release(int n);
    // Whether step `step` is still to be done; base: the current step is lower.
    virtual bool should_do_step(int32_t step);
    // The first completion state of 1000 or more among the runnables of `get_wait_for`, in
    // list order (that runnable's description becomes the pending one); else code 0.
    virtual ZubError get_completion_state();

    int32_t get_ref_count() const { return m_ref_count.load(std::memory_order_acquire); }

    // Decides about step `step`. `do_it` becomes true when the step differs from the current
    // one and `should_do_step` agrees. For the current step: returns `get_completion_state`
    // (nothing changes). When `do_it` is true: the current step becomes `step`, the nested
    // continuation is dropped and the wait-for list emptied; returns 0. Else returns 0.
    ZubError enter_step(int32_t step, bool& do_it);

    // The wait-for list of the innermost continuation (following `nested` to the end).
    RunnableList& get_wait_for();

    // The step being worked on (-1: over), the derived classes' auxiliary value and the
    // continuation of a called operation (may be empty).
    int32_t get_step() const { return m_step; }
    void set_step(int32_t step) { m_step = step; }
    int32_t get_auxiliary() const { return m_auxiliary; }
    void set_auxiliary(int32_t auxiliary) { m_auxiliary = auxiliary; }
    const ZubSmartPtr<ZubContinuation>& get_nested() const { return m_nested; }
    void set_nested(const ZubSmartPtr<ZubContinuation>& nested) { m_nested = nested; }

    // True when `continuation` is empty or its step is -1.
    static bool is_over(const ZubSmartPtr<ZubContinuation>& continuation);
    // True when every runnable of `continuation`'s `get_wait_for` has finished (an empty
    // list counts as finished). `continuation` must not be null.
    static bool tasks_finished(ZubContinuation& continuation);
    // Waits until the current step's runnables have all finished, asking `breaker` between
    // 1 ms sleeps. `code` is set to 0 first. False with code 0 when `is_over`; false with
    // code 1004 (pending description cleared) when the breaker refuses or is null while a
    // runnable is unfinished; true when all have finished.
    static bool wait_for_tasks(const ZubSmartPtr<ZubContinuation>& continuation,
                               ZubRunnableBreaker* breaker, int& code);

private:
    std::atomic<int32_t> m_ref_count{0};
    int32_t m_step = 0;
    int32_t m_auxiliary = 0;
    ZubSmartPtr<ZubContinuation> m_nested;
    RunnableList m_wait_for;
};
