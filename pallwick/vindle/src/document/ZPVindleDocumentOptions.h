// The identity of a comparison and the output side of it: ZPVindleDocumentOptions (the
// comparison document's SOptions: presentation, document type, one source description per
// role, the container document it serves) and ZPVindleDocumentOutputOptions (its
// SOutputOptions: per-role output and writable flags, the result description, the container).
// The comparison document names them ZPVindleDocument::SOptions and
// ZPVindleDocument::SOutputOptions.
//
// Roles are indexes 0 to 3: left, right, ancestor, result. Main thread, like the document.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/vindle/src/config/ZPSourcesCache.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include <cstdint>

class ZPVindleDocumentType;
struct ZPVindleDocumentOutputOptions;

// "left", "right", "ancestor", "result" for roles 0 to 3 (static UTF-8 texts); null for any
// other value.
const char* fnRoleElementName(std::int32_t role) noexcept;

class ZPVindleDocumentOptions
{
public:
    static constexpr std::int32_t role_count = 4;

    // An EMergeDocumentGuiType.
    std::int32_t gui_type = gui_type_none;
    // The registered document type; null until chosen. Not owned (types live as long as
    // the program).
    const ZPVindleDocumentType* document_type = nullptr;
    // One description per role, index = role; each object keeps its address for the life of
    // the options (source caches point at them).
    ZubSmartValue<SSourceDescription> sources[role_count];

    explicit ZPVindleDocumentOptions(std::int32_t type = gui_type_none) : gui_type(type) {}
    // Copies each description by value and watches the same container document.
    ZPVindleDocumentOptions(const ZPVindleDocumentOptions& other) = default;
    ZPVindleDocumentOptions& operator=(const ZPVindleDocumentOptions& other) = default;
    virtual ~ZPVindleDocumentOptions() = default;

    // Exchanges the descriptions of two roles (0 to 3).
    virtual void swap_sources(std::int32_t a, std::int32_t b);

    const SSourceDescription& get_source(std::int32_t role) const { return *sources[role]; }
    SSourceDescription& get_source_w(std::int32_t role) { return *sources[role]; }

    // The document that receives this comparison's output when it is a sub-document (watched,
    // not owned; null for ordinary comparisons and once that document is gone).
    ZubWatchable* get_container_document() const { return m_container.get_watchable(); }
    void set_container_document(ZubWatchable* container)
    {
        m_container.set_watched_object(container);
    }

    // GUI type none, no document type, default descriptions, no container.
    void reset();

    // The four descriptions `equals`, same GUI type, same document type and the same
    // container document (identity).
    bool equals(const ZPVindleDocumentOptions& other) const;
    // Both GUI types imply the same number of sides, and the left, right and ancestor URLs
    // are pairwise the same object or equal; the result role, titles and encodings do not
    // count.
    bool same_sources(const ZPVindleDocumentOptions& other) const;
    // The side count XOR the URL hashes of left, right and ancestor (roles without URL
    // skipped): equal whenever `same_sources` holds. The key hash of the open documents.
    unsigned hash() const;
    // Takes GUI type and document type from `other`, then each role's description settings
    // (SSourceDescription::doc_to_doc_transfer).
    void transfer_from(const ZPVindleDocumentOptions& other);
    // Each role's output flag from the record's flags, the result description assigned from
    // the record's, and the container document the record's.
    void set_output_options(const ZPVindleDocumentOutputOptions& output);

    // The options element `name` under parent: attribute "gui-type" (its name), then one
    // child per role whose description has a URL, named after the role, holding the
    // description and, when `caches` gives a cache for the role, its "mime-type" and
    // "last-metadata". Mode as XmlSerializer's (0 storage, 1 report). Returns the first
    // failure, else 0.
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                    XmlSerializer::Element parent, int mode,
                    const SSourcesCachePointersProxyConst* caches) const;
    // Reads that element (absent: 1116); "gui-type" is required and a name outside the table
    // is 1090. A missing role element leaves the role's description as it is; a present one
    // is read into it and, when `caches` (may be null) has an element for the role, its
    // "mime-type" and "last-metadata" into that cache. Returns the first failure, else 0.
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                      XmlSerializer::Element parent, ZPSourcesCache* caches);

private:
    ZubWatcher<ZubWatchable> m_container;
};

struct ZPVindleDocumentOutputOptions
{
    // Per role: the role's description has the output flag.
    bool output[ZPVindleDocumentOptions::role_count] = {false, false, false, false};
    // Per role: the role's place may be written.
    bool writable[ZPVindleDocumentOptions::role_count] = {false, false, false, false};
    SSourceDescription result;
    // The container document (identity only; not owned).
    ZubWatchable* container_document = nullptr;

    // `equals` results, the same container, and equal flags.
    bool operator==(const ZPVindleDocumentOutputOptions& other) const;
    bool operator!=(const ZPVindleDocumentOutputOptions& other) const { return !(*this == other); }
};

// The "mime-type" attribute (always written, also empty) and the "last-metadata" child of a
// role element.
int fnSaveSourceCacheToXML(XmlSerializer& serializer, XmlSerializer::Element element,
                           const SSourceCachedInformation& cache, int mode);
// Reads them: an absent "mime-type" keeps the MIME type; an absent "last-metadata" clears the
// metadata's presence flags; one holding no field is 1090.
int fnLoadSourceCacheFromXML(XmlSerializer& serializer, XmlSerializer::Element element,
                             SSourceCachedInformation& cache);
