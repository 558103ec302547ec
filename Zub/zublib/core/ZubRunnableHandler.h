// ZubRunnableHandler: whatever accepts runnables and sees to it that they are run.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"

class ZubRunnable;

// Takes runnables to run them (the application, runnable lists, thread pools). Not owned
// through this interface; implementations say on which threads `add_runnable` may be called.
class ZubRunnableHandler
{
public:
    // Takes a holder's reference to `runnable` and sees to it that it is run (an
    // implementation may drop one that has already finished).
    virtual void add_runnable(const ZubSmartPtr<ZubRunnable>& runnable) = 0;

protected:
    virtual ~ZubRunnableHandler() = default;
};
