// Side documents of composite comparisons: one single-source document per side, prepared as
// a whole document is (its source cache, the active converters, an identification of its
// own). Main thread.
#include "pallwick/vindle/src/app/ZPVindleApp.h"

#include "pallwick/vindle/src/document/ZPProcessedFilters.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

// Makes the plain single-source documents that stand for one side of a comparison, and looks them
// up by identification. Creation copies the given cache or starts a bare one, runs the source
// filters over it, and initialises a new document from the result. A refresh first brings the old
// side's own cache up to date, then passes it through the same creation path, so it returns a new
// document rather than the one it was given. Lookup is separate: it reads m_side_documents and
// creates nothing.
ZubSmartPtr<ZPBaseDocument>
ZPVindleApp::create_side_document(const ZPVindleDocumentType* type,
                                  const SSourceDescription& description,
                                  const SSourceCachedInformation* cache, bool as_sub_document,
                                  NQUserInterface* ui, const SZPVindleSharedDocumentsOptions& shared,
                                  bool register_it)
{
    if (!type)
    {
        ZubError::clear_thread_description();
        throw ZubError(1003);
    }
    // The part of a side is a plain single-source document; the sub-document class is the
    // composite side itself.
    const wxClassInfo* side_class = type->get_plain_document_class();
    wxObject* made = side_class ? side_class->CreateObject() : nullptr;
    auto* side = dynamic_cast<ZPBaseDocument*>(made);
    if (!side)
    {
        // The class may have made an object of some other type, which is destroyed here before the
        // throw. When there was no class or no object the pointer is null and the delete does
        // nothing.
        delete made;
        throw ZubError(1003, "the document type has no side-document class");
    }
    ZubSmartPtr<ZPBaseDocument> held(side);

    SSourceDescription own(description);
    SSourceCachedInformation prepared;
    if (cache)
        prepared.assign(*cache);
    else
        prepared.load_error = ZubDescriptiveError();
    // Set after the copy, so that the cache points to this call's description whatever it held
    // before. The pointee is a local, so the pointer is good only until the function returns.
    prepared.description = &own;
    // A failed conversion stays recorded in the cache for the side to report when it loads.
    (void)fnApplySourceFilters(this, shared, SSingleSourceCachePointerProxy(&prepared), ui,
                               ZPVindleFilterOptions::SApplicationCtxt{type, as_sub_document});
    const ZPBaseDocument::SIdentification identification(type, own);
    side->initialise_base_document(this, own, identification, register_it, &prepared);
    return held;
}

ZubSmartPtr<ZPBaseDocument>
ZPVindleApp::refresh_side_document(bool check_disk, ZPBaseDocument& side, bool as_sub_document,
                                   bool register_it, NQUserInterface* ui,
                                   const SZPVindleSharedDocumentsOptions& shared)
{
    SSourceCachedInformation& cache = side.get_source_cache();
    // Starts as true so that an unchecked refresh, or a side that did not load properly, is
    // reloaded without asking the disk. Only the disk check below can turn it off.
    bool changed = true;
    if (check_disk && side.is_loaded_without_error())
    {
        // Codes from 1000 up are errors and are thrown; a lower code lets the answer in `changed`
        // decide.
        if (const ZubError code = cache.is_modified_on_disk(true, false, ui, changed);
            code.code() >= 1000)
            throw code;
    }
    if (changed)
    {
        cache.unload();
        if (const ZPUrlPtr& url = side.get_source_description().url)
            url->notify_new_user_volunteer_action();
        (void)fnApplySourceFilters(
            this, shared, SSingleSourceCachePointerProxy(&cache), ui,
            ZPVindleFilterOptions::SApplicationCtxt{side.get_identification().document_type,
                                                    as_sub_document});
    }
    return create_side_document(side.get_identification().document_type,
                                side.get_source_description(), &cache, as_sub_document, ui,
                                shared, register_it);
}

ZubSmartPtr<ZPBaseDocument> ZPVindleApp::find_or_create_side_document(
    const ZPVindleDocumentType* type, const SSourceDescription& description,
    const SSourceCachedInformation* cache, bool as_sub_document, bool register_it, bool& found,
    NQUserInterface* ui, const SZPVindleSharedDocumentsOptions& shared)
{
    found = false;
    return create_side_document(type, description, cache, as_sub_document, ui, shared,
                                register_it);
}

ZubSmartPtr<ZPBaseDocument>
ZPVindleApp::find_side_document(const ZPBaseDocument::SIdentification& id)
{
    // Only an identification with a URL and the zero GUID is looked up; the rest get an empty
    // pointer at once.
    if (!id.url || !(id.id == ZubGuid(ZubGuid::EZero)))
        return {};
    auto entry = m_side_documents.Find(id);
    if (entry == m_side_documents.End() || !*entry)
        return {};
    return ZubSmartPtr<ZPBaseDocument>(*entry);
}
