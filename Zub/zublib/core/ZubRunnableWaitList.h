// ZubRunnableWaitList: holds runnables until they become ready, then hands each to a handler.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubRunnable.h"
#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

// A signaler registered on each waiting runnable; when a runnable signals it, the runnable
// leaves the list and goes to the handler's `add_runnable`. Waiting runnables are held
// strongly, keyed by their address. Reference counted through the signaler count (start 0;
// hold it through `ZubSmartPtr`); its last release drops the runnables still waiting without
// running them. All operations may be called from any thread; the handler is called without
// the list's lock.
class ZubRunnableWaitList : public ZubRunnable::Signaler
{
public:
    // Pointer to the member of ZubRunnable that registers a receiver (add_ready_signaler).
    using Registration = void (ZubRunnable::*)(const ZubRunnable::WeakSignaler&);

    // `handler` is borrowed and may be null (nothing is handed on until one is set).
    explicit ZubRunnableWaitList(ZubRunnableHandler* handler = nullptr);
    ~ZubRunnableWaitList() override;

    // Replaces the handler (borrowed, may be null).
    void set_handler(ZubRunnableHandler* handler);
    ZubRunnableHandler* get_handler() const;

    // Keeps `runnable` (replacing its own earlier entry) until it signals, then registers
    // this list on it through `registration`. A runnable that is already ready reaches the
    // handler during this call. A null runnable or registration does nothing. The caller
    // must hold a reference to this list.
    void wait_for(const ZubSmartPtr<ZubRunnable>& runnable,
                  Registration registration = &ZubRunnable::add_ready_signaler);

    // Hands `runnable` to the handler when it is waiting here and a handler is set; else
    // nothing happens and the entry stays. Exceptions from the handler propagate.
    void signal(ZubRunnable* runnable) override;

    // Forgets every waiting runnable and calls `cancel` on each. The entries are taken out
    // first and `cancel` runs without the list's lock, so a runnable that becomes ready
    // while cancelled is not handed on, and `cancel` may call back into this list.
    void cancel_all();

    // Number of waiting runnables.
    int count() const;

private:
    mutable ZubCriticalSection m_lock;
    CZUBDictionary<ZubRunnable*, ZubSmartPtr<ZubRunnable>> m_waiting;
    ZubRunnableHandler* m_handler;
};
