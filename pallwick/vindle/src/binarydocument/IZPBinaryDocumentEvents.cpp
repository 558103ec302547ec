// Dispatch of the events of binary content documents.
#include "pallwick/vindle/src/binarydocument/IZPBinaryDocumentEvents.h"

// Routes an event by its code: 2106 goes to the overridable handler after a class check, any other
// code to the base dispatcher. The handler's empty body lets a receiver override only what it
// needs.
void IZPBinaryDocumentEvents::vw_process_event(ZubWatcherBase* watcher,
                                               const ZubWatcherEvent& event)
{
    if (event.get_id() != bide_presentation_data_changed_id)
        IZPBaseDocumentEvents::vw_process_event(watcher, event);
    else if (auto* changed = dynamic_cast<const ZPBinaryPresentationDataEvent*>(&event))
        bide_presentation_data_changed(watcher, *changed);
}

void IZPBinaryDocumentEvents::bide_presentation_data_changed(ZubWatcherBase*,
                                                             const ZPBinaryPresentationDataEvent&)
{
}
