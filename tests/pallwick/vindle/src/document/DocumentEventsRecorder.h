// Records the document handlers it receives, by name, over any document-events interface;
// tests derive from it to record the handlers their interface adds.
#pragma once

#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"

#include <string>
#include <vector>

namespace vindle_test
{
template <class Events>
class DocumentEventsRecorder : public Events
{
public:
    std::vector<std::string> calls;

    void vdde_document_was_saved(ZubWatcherBase*, ZubTriState state) override
    {
        calls.push_back("saved:" + std::to_string(state));
    }
    void vdde_document_being_closed(ZubWatcherBase*) override { calls.push_back("closed"); }
    void vdde_document_reload(ZubWatcherBase*, const ZubWatcherEvent& event) override
    {
        calls.push_back("reload:" + std::to_string(event.get_id()));
    }
    void vdde_snapshots_invalidated(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("snapshots");
    }
    void vdde_replaced_with_unrelated_data(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("replaced");
    }
    void object_property_changed(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("property");
    }
    void vw_destroyed(ZubWatcherBase*) override { calls.push_back("destroyed"); }
};
} // namespace vindle_test
