// Dispatch of document events by code.
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"

// Works from the numeric id, not the event's class, so the sender must pair the two correctly. A
// subclass with more codes handles its own first and passes the rest here, as
// IZPBaseDocumentEvents does.
void IZPVDDocumentEvents::vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event)
{
    switch (event.get_id())
    {
    case ZubWatcherEvent::EIdDestroyed:
    case vdde_property_changed:
        IZPObjectEvents::vw_process_event(watcher, event);
        break;
    // The id alone does not carry the tri-state, so the class is checked too. An event with id
    // 2000 but another class fails the cast and is dropped without a callback.
    case vdde_saved:
        // Only the document base sends 2000, always as this class.
        if (auto* saved = dynamic_cast<const ZPVindleDocumentSavedEvent*>(&event))
            vdde_document_was_saved(watcher, saved->get_saved_state());
        break;
    case vdde_being_closed:
        vdde_document_being_closed(watcher);
        break;
    // Both ends of a reload share one callback, which tells them apart by the event's id.
    case vdde_reload_start:
    case vdde_reload_end:
        vdde_document_reload(watcher, event);
        break;
    case vdde_snapshots_invalidated_id:
        vdde_snapshots_invalidated(watcher, event);
        break;
    case vdde_replaced_with_unrelated_data_id:
        vdde_replaced_with_unrelated_data(watcher, event);
        break;
    default:
        break;
    }
}

// Empty bodies rather than pure virtuals, so a watcher overrides just the callbacks it needs.
void IZPVDDocumentEvents::vdde_document_was_saved(ZubWatcherBase*, ZubTriState) {}
void IZPVDDocumentEvents::vdde_document_being_closed(ZubWatcherBase*) {}
void IZPVDDocumentEvents::vdde_document_reload(ZubWatcherBase*, const ZubWatcherEvent&) {}
void IZPVDDocumentEvents::vdde_snapshots_invalidated(ZubWatcherBase*, const ZubWatcherEvent&) {}
void IZPVDDocumentEvents::vdde_replaced_with_unrelated_data(ZubWatcherBase*,
                                                            const ZubWatcherEvent&)
{
}

void IZPBaseDocumentEvents::vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event)
{
    // Has to be caught before delegating: the parent's switch has no case for 2056 and would drop
    // it silently.
    if (event.get_id() == 2056)
        bde_document_reopened(watcher, event);
    else
        IZPVDDocumentEvents::vw_process_event(watcher, event);
}

void IZPBaseDocumentEvents::bde_document_reopened(ZubWatcherBase*, const ZubWatcherEvent&) {}
