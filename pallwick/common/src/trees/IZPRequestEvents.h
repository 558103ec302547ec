// IZPRequestEvents: the receiver of the events of requests (and of the objects they carry),
// and the codes 1001 to 1005 of those events.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "pallwick/common/src/trees/IZPObjectEvents.h"
#include "pallwick/common/src/trees/ZPWatchedPtr.h"

#include <cstdint>

// Codes of the request events (ZPRequestEvent).
enum EZPRequestEventId : std::int32_t
{
    zpre_object_added = 1001,      // `object` was added to the request's content
    zpre_object_removed = 1002,    // `object` was removed from it
    zpre_renewed = 1003,           // the content was replaced by `objects`
    zpre_dependency_changed = 1004, // `object`, on which the request depends, changed
    zpre_completion_reached = 1005  // the request reached completion
};

// `vw_process_event` dispatches: 0 to `vw_destroyed`, 1000 to `object_property_changed`
// (as IZPObjectEvents does), 1001 and 1002 to `rq_object_increment` with true and false,
// 1003 to `rq_renewed`, 1004 to `rq_dependency_changed`, 1005 to `rq_completion_reached`;
// other codes are ignored, and so are 1001 to 1004 when the event is not a ZPRequestEvent.
// Every operation takes the watcher through which the event arrived: its watched object is
// the request, its user data the receiver's own. The four request operations do nothing by
// default. Main thread; events arrive synchronously, newest watcher first.
class IZPRequestEvents : public IZPObjectEvents
{
public:
    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override;

    // `object` was added (`added`) or removed.
    virtual void rq_object_increment(ZubWatcherBase* watcher, const ZPObjectPtr& object,
                                     bool added);
    virtual void rq_dependency_changed(ZubWatcherBase* watcher, const ZPObjectPtr& object);
    // The whole content is now `objects`, in order.
    virtual void rq_renewed(ZubWatcherBase* watcher, const CZUBList<ZPObjectPtr>& objects);
    virtual void rq_completion_reached(ZubWatcherBase* watcher);

protected:
    IZPRequestEvents() = default;
    IZPRequestEvents(const IZPRequestEvents&) = default;
    IZPRequestEvents& operator=(const IZPRequestEvents&) = default;
    ~IZPRequestEvents() override = default;
};
