// ZPVindleDocumentRegistry: the application's registry of open comparison documents, keyed by
// the comparison's identity (the GUI type's side count and the URLs of left, right and
// ancestor; ZPVindleDocument::SOptions::hash and same_sources). It never owns a document: it
// follows each one through a watcher record, moves it to its new key when it is reopened and
// drops it when it dies.
//
// Every operation takes the application's recursive documents lock (unlimited wait, released
// on every path). The records' events go to the receiver given at construction (the
// application), which hands a dying or reopened document back here; those two run on the
// notifying thread, inside the document's notification.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

#include <functional>
#include <list>
#include <memory>

class ZPVindleDocumentRegistry
{
public:
    using Options = ZPVindleDocument::SOptions;
    using DocumentList = CZUBList<ZubSmartPtr<ZPVindleDocument>>;
    // The tag of a registry record (0 is the side documents').
    static constexpr intptr_t record_kind = 1;

    // `lock` (borrowed) guards the registry; `receiver` (borrowed) gets the events of every
    // registered document through its record (tagged `record_kind`). Both outlive it.
    ZPVindleDocumentRegistry(ZubCriticalSection& lock, IZubWatcher& receiver);
    ~ZPVindleDocumentRegistry();
    ZPVindleDocumentRegistry(const ZPVindleDocumentRegistry&) = delete;
    ZPVindleDocumentRegistry& operator=(const ZPVindleDocumentRegistry&) = delete;

    // Appends a record for `document` under its current key (get_full_document_options).
    void register_document(ZPVindleDocument& document);
    // Removes the first record of `document` under `options`; the entry goes with its last
    // record. Throws ZubError 1003 "document not referenced from application, not possible"
    // when there is none (nothing changed).
    void unregister_document(const Options& options, const ZPVindleDocument* document);
    // The document of the earliest record under a key equal to `options`; null when none, and
    // at once when `options` has no URL on left, right and ancestor.
    ZubSmartPtr<ZPVindleDocument> find_open_document(const Options& options);
    // Appends every registered document (a document registered twice: twice), entries in
    // dictionary order, each entry's records in registration order.
    void get_documents(DocumentList& list);
    // The same for the documents whose options set in force has the unique GUID `guid`.
    void get_documents_using_options_set(const ZubGuid& guid, DocumentList& list);
    // Drops every record (the application's clean-up).
    void clear();

    // ---- Events of the records (`record` is one of this registry's, tag `record_kind`) ----
    // The document of `record` dies: the record goes, wherever it is (found by record, never
    // through the dying document's virtual operations). Never throws.
    void record_destroyed(ZubWatcherBase* record);
    // The document of `record` was reopened: it moves from `previous` to its current key.
    // When it was not registered under `previous`, the 1003 is passed on when a window shows
    // the document; otherwise it is dropped and the document stays out of the registry.
    void document_reopened(ZubWatcherBase* record, const Options& previous);

private:
    using Record = ZubWatcher<ZPVindleDocument>;
    using Records = std::list<std::unique_ptr<Record>>;
    struct Hash
    {
        std::uint32_t operator()(const Options& key) const { return key.hash(); }
    };
    struct Equal
    {
        bool operator()(const Options& a, const Options& b) const { return a.same_sources(b); }
    };
    using Entries = CZUBDictionary<Options, std::shared_ptr<Records>, Hash, Equal>;

    template <class Visit>
    void for_each_record(Visit&& visit);

    ZubCriticalSection& m_lock;
    IZubWatcher& m_receiver;
    Entries m_entries{std::shared_ptr<Records>(), 80};
};
