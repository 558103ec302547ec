// ZPVDDocument: a comparison document as the workspaces-and-sessions store sees it. Until
// the document framework lands this is the narrow interface the store records sessions
// and workspace entries through; the framework's document replaces it under this name.
#pragma once

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include <cstdint>

// Main thread only; the caller keeps the document alive during each call.
class ZPVDDocument
{
public:
    virtual ~ZPVDDocument() = default;

    // True when the document shows a single file rather than a comparison.
    virtual bool is_mono_file() const = 0;
    // The presentation (EZPVindleGuiType value).
    virtual std::int32_t get_gui_type() const = 0;
    // The source description of role 0 to 3 (its URL null when the role has no source).
    virtual const SSourceDescription& get_source(int role) const = 0;
    // The URL of the document's result location, or null.
    virtual ZPUrlPtr get_output_url() const = 0;
    // The name of the document type ("texts", "folders", ...).
    virtual ZubDescStr get_document_type_name() const = 0;
    // The preferred name (key) of the document's options set.
    virtual ZubDescStr get_options_set_name() const = 0;
    // The title built from the sources' titles or paths.
    virtual ZubDescStr make_sources_title() const = 0;
    // Saves the document as a template (format 2) at the local path, through a status
    // export whose output is that path, with a user interface that shows nothing.
    virtual ZubError save_as_template(const ZubDescStr& path) = 0;
};
