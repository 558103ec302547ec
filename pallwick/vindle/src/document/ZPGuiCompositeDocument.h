// ZPGuiCompositeDocument: the document of one side of a dynamic comparison, presenting one
// source as a whole made of parts. Until the composite documents land this holds what the
// dynamic file-based document uses of it (the single source's description and cache, the
// options and initialisation operations, the role-level forwards); the composite document
// subsystem replaces it under this name.
//
// Main thread only. Reference counted through its concrete class, like every document.
#pragma once

#include "pallwick/common/src/vfs/IZPDCFileStream.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"

class SZPVindleSharedDocumentsOptions;

class ZPGuiCompositeDocument : public ZPVDDocument
{
public:
    // Created without application (set_application gives one).
    ZPGuiCompositeDocument();
    ~ZPGuiCompositeDocument() override;

    // ---- Fixed answers -------------------------------------------------------------------
    std::int32_t get_format_to_save_on_close() const override { return 0; }
    bool is_read_only() const override { return false; }
    bool is_mono_file() const override { return true; }

    // ---- The single source ---------------------------------------------------------------
    const SSourceDescription& get_source_description() const { return m_description; }
    SSourceCachedInformation& get_source_cache() { return m_cache; }

    // The shared documents options the side works with (borrowed, may be null) and whether it
    // serves a sub-document.
    virtual void set_composite_options(const SZPVindleSharedDocumentsOptions* shared,
                                       bool as_sub_document);
    // Takes `description` as its source; with `cache`, that cache's state too (the cache's
    // description pointer stays this document's). Kinds load from there.
    virtual ZubError initialize_composite(const SSourceDescription& description,
                                          const SSourceCachedInformation* cache,
                                          NQUserInterface* ui);
    // Drops what the cache holds of the source (stream, local copy, conversion).
    virtual void clear_source_caches() { m_cache.unload(); }
    // The stream of the source's header; none in the base.
    virtual ZubSmartPtr<IZPDCFileStream> get_binary_header_stream(NQUserInterface*) { return {}; }
    // Exchanges source and content with `other` (another side of the same comparison).
    virtual void exchange_content(ZPGuiCompositeDocument& other);

protected:
    SSourceDescription m_description;
    SSourceCachedInformation m_cache;
    const SZPVindleSharedDocumentsOptions* m_shared_options = nullptr;
    bool m_as_sub_document = false;

private:
    wxDECLARE_ABSTRACT_CLASS(ZPGuiCompositeDocument);
};
