// ZPBaseDocument: a document over one single source (the side documents that a binary
// comparison opens for each of its files), with its own undo/redo processor, its own source
// description, an identification by which the application reuses it, and one source cache.
#pragma once

#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include <cstdint>

// Abstract. Main thread, like every document.
class ZPBaseDocument : public ZPVDDocument
{
    wxDECLARE_ABSTRACT_CLASS(ZPBaseDocument);

public:
    // What identifies an open single-source document: its type (not owned), its URL, the
    // loading encoding properties and an identifier of its own.
    struct SIdentification
    {
        const ZPVindleDocumentType* document_type = nullptr;
        ZPUrlPtr url;
        SEncodingProperties loading_encoding;
        // The null identifier (all zeros) until built from a description.
        ZubGuid id = ZubGuid(ZubGuid::EZero);

        SIdentification() = default;
        // The type, the description's URL, a copy of its loading encoding properties and a
        // new random identifier: two identifications built alike are never equal.
        SIdentification(const ZPVindleDocumentType* type, const SSourceDescription& description);

        // Same type pointer, same URL object, equal encoding, line delimiter, signature use
        // and approximation setting, equal identifiers.
        struct Equality
        {
            bool operator()(const SIdentification& a, const SIdentification& b) const;
        };
        // The type pointer folded to 32 bits (low XOR high) XOR the URL's hash XOR the four
        // words of the identifier.
        struct Hashing
        {
            std::uint32_t operator()(const SIdentification& key) const;
        };
    };

    // No application yet (`set_application` or `initialise_base_document` gives it).
    ZPBaseDocument();
    ~ZPBaseDocument() override;

    // ---- Overrides -------------------------------------------------------------------------
    // None while read only, else the document's own processor.
    ZPCommandProcessor* get_command_processor() override;
    // Stores both and resets the source description to the defaults.
    void set_application(ZPVindleApp* app, bool flag) override;
    // 0: the document's own content.
    std::int32_t get_format_to_save_on_close() const override { return 0; }
    bool is_read_only() const override { return m_read_only; }
    bool is_mono_file() const override { return true; }
    // Drops the stream of its source cache.
    void release_cached_streams() override;

    // ---- Added virtual operations ------------------------------------------------------
    // Stores the application and the flag (without the reset of `set_application`), copies
    // the description, the identification and, when given, the cache (its description
    // pointer stays on this document's own description).
    virtual void initialise_base_document(ZPVindleApp* app, const SSourceDescription& description,
                                          const SIdentification& identification, bool flag,
                                          const SSourceCachedInformation* cache);
    // A stream holding the document's content.
    virtual ZubError get_content_stream(NQUserInterface* ui,
                                        ZubSmartPtr<IZPDCFileStream>& stream) = 0;
    // Sends the reload events 2002 and 2003 around a new `load`.
    virtual ZubError reload(NQUserInterface* ui) = 0;
    virtual bool is_loaded() const = 0;
    virtual bool is_loaded_without_error() const = 0;

    // ---- Members' access -----------------------------------------------------------------
    const SSourceDescription& get_source_description() const { return *m_description; }
    SSourceDescription& get_source_description() { return *m_description; }
    const SIdentification& get_identification() const { return m_identification; }
    SSourceCachedInformation& get_source_cache() { return m_source_cache; }
    const SSourceCachedInformation& get_source_cache() const { return m_source_cache; }

private:
    // Unlimited history, no transaction open at first.
    ZPCommandProcessor m_command_processor;
    ZubSmartValue<SSourceDescription> m_description;
    SIdentification m_identification;
    SSourceCachedInformation m_source_cache;
    // No operation makes a single-source document read only.
    bool m_read_only = false;
};
