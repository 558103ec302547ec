// ZPTreePresenter: what presents the objects of a managed tree under a presentation rule.
// This header holds the context its calls and the rules' functions receive.
#pragma once

#include "pallwick/common/src/trees/ZPGuiObjectManagement.h"

struct STreePresentationRule;

// Implemented by the owners of managed trees (the folder comparison document, the
// launcher's history panel). Main thread.
class ZPTreePresenter
{
public:
    // Who asks, under which rule. Nothing in it is owned.
    struct SPContext
    {
        // The object management that presents the tree.
        ZPGuiObjectManagement* management = nullptr;
        // The presentation rule of the call.
        const STreePresentationRule* rule = nullptr;
        // The asking view's usage context; null when no view asks.
        const ZPGuiObjectManagement::SUsageContext* usage = nullptr;
    };

protected:
    ZPTreePresenter() = default;
    ZPTreePresenter(const ZPTreePresenter&) = default;
    ZPTreePresenter& operator=(const ZPTreePresenter&) = default;
    virtual ~ZPTreePresenter() = default;
};
