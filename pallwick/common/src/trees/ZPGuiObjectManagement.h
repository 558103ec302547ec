// ZPGuiObjectManagement: the model between trees of objects and the views that show them.
// This header holds what tree objects, feeders and rules already speak of: the usage
// context that says who asks.
#pragma once

#include "pallwick/common/src/trees/IZPRequestEvents.h"

// Watches the requests and tree objects it presents (through its IZPRequestEvents face).
// Main thread.
class ZPGuiObjectManagement : public IZPRequestEvents
{
public:
    // The listener interface of the views.
    class Events;

    // Who asks: the asking view's role and listener. Passed by constant reference.
    struct SUsageContext
    {
        // The E3WayDifferentiationRole of the asking view: 0 left, 1 right, 2 ancestor,
        // 3 result, 5 undefined; tree objects answer per-side questions for it (a plain
        // tree-list view asks with 0).
        int role = 0;
        // The asking view's listener; null when the caller is not a view. Not owned.
        Events* listener = nullptr;
    };

protected:
    ZPGuiObjectManagement() = default;
    ZPGuiObjectManagement(const ZPGuiObjectManagement&) = delete;
    ZPGuiObjectManagement& operator=(const ZPGuiObjectManagement&) = delete;
    ~ZPGuiObjectManagement() override = default;
};
