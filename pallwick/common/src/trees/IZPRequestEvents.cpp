// Dispatch of request events by code.
#include "pallwick/common/src/trees/IZPRequestEvents.h"

#include "pallwick/common/src/trees/ZPRequestEvent.h"

void IZPRequestEvents::vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event)
{
    const std::int32_t code = event.get_id();
    if (code == zpre_completion_reached)
    {
        rq_completion_reached(watcher);
        return;
    }
    if (code < zpre_object_added || code > zpre_dependency_changed)
    {
        IZPObjectEvents::vw_process_event(watcher, event);
        return;
    }
    auto* request_event = dynamic_cast<const ZPRequestEvent*>(&event);
    if (!request_event)
        return;
    switch (code)
    {
    case zpre_object_added:
    case zpre_object_removed:
        rq_object_increment(watcher, request_event->object, code == zpre_object_added);
        break;
    case zpre_renewed:
        rq_renewed(watcher, request_event->objects);
        break;
    default:
        rq_dependency_changed(watcher, request_event->object);
        break;
    }
}

void IZPRequestEvents::rq_object_increment(ZubWatcherBase*, const ZPObjectPtr&, bool) {}

void IZPRequestEvents::rq_dependency_changed(ZubWatcherBase*, const ZPObjectPtr&) {}

void IZPRequestEvents::rq_renewed(ZubWatcherBase*, const CZUBList<ZPObjectPtr>&) {}

void IZPRequestEvents::rq_completion_reached(ZubWatcherBase*) {}
