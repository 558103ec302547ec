// ZPRequestEvent: the event that requests send to their watchers (codes 1001 to 1005).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"
#include "pallwick/common/src/trees/IZPRequestEvents.h"
#include "pallwick/common/src/trees/ZPObject.h"
#include "pallwick/common/src/trees/ZPWatchedPtr.h"

#include <cstdint>

// A code (EZPRequestEventId) with the object added, removed or changed and, for a renewal,
// the full new content. The event holds its own references: its pointers keep the objects
// alive for as long as the event (or a clone) exists. Main thread.
class ZPRequestEvent : public ZubWatcherEvent
{
public:
    explicit ZPRequestEvent(std::int32_t code) : ZubWatcherEvent(code) {}
    ZPRequestEvent(std::int32_t code, const ZPObjectPtr& changed) : ZubWatcherEvent(code),
        object(changed)
    {
    }
    ZPRequestEvent(std::int32_t code, const CZUBList<ZPObjectPtr>& content)
        : ZubWatcherEvent(code), objects(content)
    {
    }

    // A deep copy, owned by the caller: the same code, `object` on the same object (its link
    // chained anew with the same receiver and user data) and `objects` copied element by
    // element. Throws std::bad_alloc when memory runs out.
    ZubWatcherEvent* clone() const override { return new ZPRequestEvent(*this); }

    // The object added, removed or changed (codes 1001, 1002, 1004).
    ZPObjectPtr object;
    // The new content, for a renewal (1003).
    CZUBList<ZPObjectPtr> objects;

protected:
    ZPRequestEvent(const ZPRequestEvent&) = default;
};
