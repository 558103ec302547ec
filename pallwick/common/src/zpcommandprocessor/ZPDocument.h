// ZPDocument: the root of every document, watchable first and a plain script object second;
// with the other root class records of the framework (document options, import/export data
// and state), none of which can be created by name.
#pragma once

#include "Zub/zublib/core/ZubWatchable.h"
#include "Zub/zublib/script/ZubInterpretObject.h"

#include <atomic>
#include <cstdint>

class ZPCommandProcessor;

// Abstract: a concrete document counts its references atomically, owns its
// ZPCommandProcessor (or none) and forwards the watcher operations to a watchable member.
class ZPDocument : public ZubWatchable, public ZubInterpretObject
{
public:
    ~ZPDocument() override = default;

    // The tag is free for the implementation (ignored by the documents). `release` deletes
    // the document when the count reaches 0 and then answers true.
    virtual std::int32_t add_ref(std::intptr_t tag = 0) = 0;
    virtual bool release(std::intptr_t tag = 0) = 0;
    virtual std::int32_t get_ref_count(std::intptr_t tag = 0) const = 0;
    // The undo/redo history, or null when the document keeps none.
    virtual ZPCommandProcessor* get_command_processor() const = 0;
    // Told by the command processor whether the document now differs from what was saved.
    virtual void document_was_updated(bool modified) = 0;
    // The document now equals what was saved.
    virtual void mark_as_saved() = 0;

private:
    wxDECLARE_ABSTRACT_CLASS(ZPDocument);
};

// Abstract document options object.
class ZPDocumentOptions : public wxObject
{
private:
    wxDECLARE_ABSTRACT_CLASS(ZPDocumentOptions);
};

// Data handed to an import; counted atomically (0 at construction).
class ZPDocumentImportExportData : public wxObject
{
public:
    std::atomic<std::int32_t> ref_count{0};

private:
    wxDECLARE_ABSTRACT_CLASS(ZPDocumentImportExportData);
};

// State of one import or export run; counted atomically (0 at construction).
class ZPDocumentImportExportState : public wxObject
{
public:
    std::atomic<std::int32_t> ref_count{0};

private:
    wxDECLARE_ABSTRACT_CLASS(ZPDocumentImportExportState);
};
