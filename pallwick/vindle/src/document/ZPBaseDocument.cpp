// The single-source document base and its identification.
#include "pallwick/vindle/src/document/ZPBaseDocument.h"

// Holds the state of a single-source document and the key that identifies it. The constructor ties
// the source cache to the document's own description; after that set_application resets the
// description, while initialise_base_document fills description, identification and cache
// together. The key's equality and hash must agree, so a change to one needs a look at the other.
wxIMPLEMENT_ABSTRACT_CLASS(ZPBaseDocument, ZPVDDocument);

ZPBaseDocument::SIdentification::SIdentification(const ZPVindleDocumentType* type,
                                                 const SSourceDescription& description)
    : document_type(type), url(description.url), loading_encoding(*description.loading_encoding)
{
    id.generate();
}

bool ZPBaseDocument::SIdentification::Equality::operator()(const SIdentification& a,
                                                           const SIdentification& b) const
{
    const SEncodingProperties& x = a.loading_encoding;
    const SEncodingProperties& y = b.loading_encoding;
    // URLs are compared by object, not by value, so equal addresses in two URL objects give
    // different keys.
    return a.document_type == b.document_type && a.url.pointer() == b.url.pointer() &&
           x.encoding == y.encoding && x.line_delimiter == y.line_delimiter &&
           x.use_signature == y.use_signature &&
           x.allow_approximations == y.allow_approximations && a.id == b.id;
}

std::uint32_t ZPBaseDocument::SIdentification::Hashing::operator()(
    const SIdentification& key) const
{
    const auto type = reinterpret_cast<std::uintptr_t>(key.document_type);
    // Widening to 64 bits first keeps the shift by 32 defined where pointers have 32 bits. For
    // example, 0x140002000 folds to 0x40002000 XOR 1, which is 0x40002001.
    const std::uint32_t folded =
        static_cast<std::uint32_t>(type) ^ static_cast<std::uint32_t>(std::uint64_t(type) >> 32);
    const std::uint32_t url_hash = key.url ? key.url->hash() : 0;
    // The encoding properties are left out, which is allowed: equal keys still hash alike.
    return folded ^ url_hash ^ key.id.hash();
}

ZPBaseDocument::ZPBaseDocument() : ZPVDDocument(nullptr)
{
    // Later changes assign into the described object instead of replacing it, so this pointer
    // stays valid.
    m_source_cache.description = m_description.pointer();
}

ZPBaseDocument::~ZPBaseDocument() = default;

ZPCommandProcessor* ZPBaseDocument::get_command_processor()
{
    return m_read_only ? nullptr : &m_command_processor;
}

void ZPBaseDocument::set_application(ZPVindleApp* app, bool flag)
{
    ZPVDDocument::set_application(app, flag);
    *m_description = SSourceDescription();
}

void ZPBaseDocument::release_cached_streams()
{
    m_source_cache.release_stream();
}

void ZPBaseDocument::initialise_base_document(ZPVindleApp* app,
                                              const SSourceDescription& description,
                                              const SIdentification& identification, bool flag,
                                              const SSourceCachedInformation* cache)
{
    // The qualified call bypasses this class's override, which would reset the description.
    ZPVDDocument::set_application(app, flag);
    *m_description = description;
    m_identification = identification;
    if (cache)
        m_source_cache.assign(*cache);
}
