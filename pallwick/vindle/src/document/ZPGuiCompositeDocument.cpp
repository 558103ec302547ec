// The side document of a dynamic comparison: its source, the role-level operations and the
// content scripter.
#include "pallwick/vindle/src/document/ZPGuiCompositeDocument.h"

#include "Zub/zublib/script/ZubInterpretHeap.h"

#include <utility>

// Keeps the source description and cache of a side document, swaps them between two such
// documents, and creates the content scripter on demand. The cache holds a pointer to the
// description of its own document, and each operation that changes either must preserve that link.
wxIMPLEMENT_ABSTRACT_CLASS(ZPGuiCompositeDocument, ZPVDDocument);

ZPGuiCompositeDocument::ZPGuiCompositeDocument() : ZPVDDocument(nullptr)
{
    m_cache.description = &m_description;
}

ZPGuiCompositeDocument::~ZPGuiCompositeDocument() = default;

void ZPGuiCompositeDocument::set_composite_options(const SZPVindleSharedDocumentsOptions* shared,
                                                   bool as_sub_document)
{
    m_shared_options = shared;
    m_as_sub_document = as_sub_document;
}

ZubError ZPGuiCompositeDocument::initialize_composite(const SSourceDescription& description,
                                                      const SSourceCachedInformation* cache,
                                                      NQUserInterface*)
{
    m_description = description;
    if (cache)
        m_cache.assign(*cache);
    // Set again after the copy so that the cache refers to this document's description, whatever
    // the source cache pointed to.
    m_cache.description = &m_description;
    return 0;
}

void ZPGuiCompositeDocument::exchange_content(ZPGuiCompositeDocument& other)
{
    // Values are swapped through temporaries, so both description objects stay at their addresses;
    // options and content scripters are not exchanged.
    SSourceDescription description = m_description;
    m_description = other.m_description;
    other.m_description = description;
    SSourceCachedInformation cache;
    cache.assign(m_cache);
    m_cache.assign(other.m_cache);
    other.m_cache.assign(cache);
}

ZubScriptableObject* ZPGuiCompositeDocument::get_content_scripter()
{
    if (!m_content_scripter)
        m_content_scripter = get_new_content_scripter();
    return m_content_scripter;
}

void ZPGuiCompositeDocument::gc_mark_used(ZubInterpretHeap& heap) const
{
    // Marks the scripter only if one exists, without creating it; unmarked, it could be collected
    // while this document still points to it.
    if (m_content_scripter)
        heap.mark_used(m_content_scripter);
    ZPVDDocument::gc_mark_used(heap);
}
