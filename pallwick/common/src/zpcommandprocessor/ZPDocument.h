// ZPDocument: the root of every document (watchable, reference counted, a plain script
// object); ZPDocumentImportExportData and ZPDocumentImportExportState, the reference-counted
// results of an import's read step that the documents pass on unchanged.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatchable.h"
#include "Zub/zublib/script/ZubInterpretObject.h"

#include <cstdint>
#include <wx/object.h>

class ZPCommandProcessor;

// The primary base is ZubWatchable, so views, coordinators, frames and the application
// watch documents; the second base makes every document a plain script object. Abstract:
// a concrete document implements the watcher operations (usually over a ZubWatched member,
// see ZubWatchableForwarder) and the count.
//
// Ownership: documents are held through ZubSmartPtr; watchers never hold a reference.
// Threads: main thread, except the count, which runnables on worker threads change.
class ZPDocument : public ZubWatchable, public ZubInterpretObject
{
    wxDECLARE_ABSTRACT_CLASS(ZPDocument);

public:
    ZPDocument() = default;
    ZPDocument(const ZPDocument&) = delete;
    ZPDocument& operator=(const ZPDocument&) = delete;
    ~ZPDocument() override = default;

    // One more holder; atomic.
    virtual void add_ref(int n = 0) = 0;
    // One holder less; at zero the document is deleted and true is returned. Atomic.
    virtual bool release(int n = 0) = 0;
    virtual std::int32_t get_ref_count() const = 0;
    // The undo/redo processor, or null.
    virtual ZPCommandProcessor* get_command_processor() = 0;
    // The command processor tells the document whether it now differs from what was saved.
    virtual void document_was_updated(bool modified) = 0;
};

// Abstract document options object.
class ZPDocumentOptions : public wxObject
{
    wxDECLARE_ABSTRACT_CLASS(ZPDocumentOptions);
};

// Data handed to an import (`import_data`); importers derive their data from it. Counted
// atomically (ZubRefCounted), deleted with its last holder.
class ZPDocumentImportExportData : public ZubRefCounted, public wxObject
{
    wxDECLARE_ABSTRACT_CLASS(ZPDocumentImportExportData);
};

// The state of one import or export run.
class ZPDocumentImportExportState : public ZubRefCounted, public wxObject
{
    wxDECLARE_ABSTRACT_CLASS(ZPDocumentImportExportState);
};
