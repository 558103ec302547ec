// ZPGuiCompositeDocument: the base of the document of one side of a dynamic comparison,
// presenting one source as a whole made of parts, each handled by a document of its own. The
// base owns the single source's description and cache (kinds whose parts hold the source
// answer theirs instead), the side's file-type options, the loaded flag that gates the
// forwarding of change events, and the content scripter, made once.
//
// Main thread only. Reference counted through its concrete class, like every document.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/config/IZPConfigurationObject.h"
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
    // The base answers its own members; kinds whose parts carry the source answer theirs.
    virtual const SSourceDescription& get_source_description() const { return m_description; }
    virtual SSourceCachedInformation& get_source_cache() { return m_cache; }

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

    // The side's file-type options (shared, may be null).
    void set_file_type_options(const ZubSmartPtr<IZPConfigurationObject>& options)
    {
        m_file_type_options = options;
    }
    const ZubSmartPtr<IZPConfigurationObject>& get_file_type_options() const
    {
        return m_file_type_options;
    }
    // Whether the side was loaded (set by the kind's load); change events of the parts reach
    // the side's watchers only then.
    bool is_composite_loaded() const { return m_loaded; }

    // ---- Scripting -------------------------------------------------------------------------
    // The script object of the content: made by `get_new_content_scripter` on the first
    // call, the same object afterwards (null while the kind gives none). Owned by the heap,
    // kept alive by `gc_mark_used`.
    ZubScriptableObject* get_content_scripter();
    virtual ZubScriptableObject* get_new_content_scripter() { return nullptr; }
    void gc_mark_used(ZubInterpretHeap& heap) const override;

protected:
    // Sends `event` to the watchers when the side is loaded.
    void notify_if_loaded(const ZubWatcherEvent& event)
    {
        if (m_loaded)
            notify_watchers(event);
    }

    bool m_loaded = false;
    SSourceDescription m_description;
    SSourceCachedInformation m_cache;
    const SZPVindleSharedDocumentsOptions* m_shared_options = nullptr;
    bool m_as_sub_document = false;
    ZubSmartPtr<IZPConfigurationObject> m_file_type_options;

private:
    ZubScriptableObject* m_content_scripter = nullptr;
    wxDECLARE_ABSTRACT_CLASS(ZPGuiCompositeDocument);
};
