// IZubRunnableWatcher: the receiver of the events of watched runnables.
#pragma once

#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"

class ZubRunnable;

// Receives id 50 (running conditions changed) from runnables watched through a
// ZubWatcher<ZubRunnable> and ignores every other id, the destruction event 0 included:
// a runnable watcher learns of the end of the runnable through its own means. Same
// ownership and thread rules as IZubWatcher.
class IZubRunnableWatcher : public IZubWatcher
{
public:
    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override
    {
        if (event.get_id() != ZubWatcherEvent::EIdRunningConditionsChanged)
            return;
        auto* runnable_watcher = static_cast<ZubWatcher<ZubRunnable>*>(watcher);
        // An id-50 event built as a plain ZubWatcherEvent is not a ZubRunnableEvent; the
        // class has no further fields, so a fresh one stands in for it.
        if (const auto* runnable_event = dynamic_cast<const ZubRunnableEvent*>(&event))
            vrw_running_conditions_changed(runnable_watcher, *runnable_event);
        else
            vrw_running_conditions_changed(runnable_watcher, ZubRunnableEvent());
    }
    void vw_destroyed(ZubWatcherBase* watcher) override { (void)watcher; }
    // The running conditions of the runnable watched through `watcher` changed. Base:
    // nothing. Exceptions thrown here are swallowed by the delivery.
    virtual void vrw_running_conditions_changed(ZubWatcher<ZubRunnable>* watcher,
                                                const ZubRunnableEvent& event)
    {
        (void)watcher;
        (void)event;
    }
};
