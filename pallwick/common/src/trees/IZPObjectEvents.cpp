// Dispatch of an object's events by code.
#include "pallwick/common/src/trees/IZPObjectEvents.h"

void IZPObjectEvents::vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event)
{
    if (event.get_id() == ZubWatcherEvent::EIdDestroyed)
        vw_destroyed(watcher);
    else if (event.get_id() == vdde_property_changed)
        object_property_changed(watcher, event);
}

void IZPObjectEvents::object_property_changed(ZubWatcherBase* watcher, const ZubWatcherEvent& event)
{
    if (auto* changed = dynamic_cast<const ZPObjectPropertyChangedEvent*>(&event))
        object_property_changed(watcher, changed->get_property_class());
}

void IZPObjectEvents::object_property_changed(ZubWatcherBase*, EFOPropertyClass) {}
