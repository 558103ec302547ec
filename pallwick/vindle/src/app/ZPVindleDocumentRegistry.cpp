/*
 * Keeps, for each comparison key, a list of watcher records that follow open documents without
 * owning them, so that a document can be found again by its sources. Registration appends a record
 * under the document's current key, and lookups walk or search the same dictionary. A dying
 * document is removed by its record, a reopened one by its previous key, after which it is
 * registered anew. An entry whose list becomes empty is removed with its last record. The methods
 * that touch the dictionary first take the shared lock, which must be recursive because some of
 * them call each other while holding it.
 */
#include "pallwick/vindle/src/app/ZPVindleDocumentRegistry.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubLocker.h"

#include <wx/log.h>

namespace
{
[[noreturn]] void throw_not_referenced()
{
    throw ZubError(1003, "document not referenced from application, not possible");
}

bool has_any_url(const ZPVindleDocument::SOptions& options)
{
    // Roles 0 to 2 are left, right and ancestor. The result, role 3, is not looked at because its
    // URL is no part of the key.
    for (std::int32_t role = 0; role < 3; ++role)
        if (options.get_source(role).url)
            return true;
    return false;
}
} // namespace

ZPVindleDocumentRegistry::ZPVindleDocumentRegistry(ZubCriticalSection& lock,
                                                   IZubWatcher& receiver)
    : m_lock(lock), m_receiver(receiver)
{
}

ZPVindleDocumentRegistry::~ZPVindleDocumentRegistry()
{
    clear();
}

template <class Visit>
void ZPVindleDocumentRegistry::for_each_record(Visit&& visit)
{
    for (auto it = m_entries.Begin(); it != m_entries.End(); ++it)
        if (*it)
            for (const auto& record : **it)
                visit(*record);
}

void ZPVindleDocumentRegistry::register_document(ZPVindleDocument& document)
{
    ZubLocker locker(&m_lock);
    (void)locker.lock(-1, 0);
    const Options& key = document.get_full_document_options()->options;
    std::shared_ptr<Records>& records = m_entries[key];
    // A key seen for the first time gets the dictionary's default value, a null pointer, so its
    // list is made here.
    if (!records)
        records = std::make_shared<Records>();
    auto record = std::make_unique<Record>(&m_receiver);
    // The tag is set before the record starts to watch, because record_destroyed ignores records
    // with another tag.
    record->set_tag(record_kind);
    record->set_watched_object(&document);
    records->push_back(std::move(record));
}

void ZPVindleDocumentRegistry::unregister_document(const Options& options,
                                                   const ZPVindleDocument* document)
{
    ZubLocker locker(&m_lock);
    (void)locker.lock(-1, 0);
    auto entry = m_entries.Find(options);
    if (entry == m_entries.End() || !*entry)
        throw_not_referenced();
    Records& records = **entry;
    for (auto it = records.begin(); it != records.end(); ++it)
        if ((*it)->get_watched_object() == document)
        {
            // Keep the record alive until it is out of the list: its destructor unchains it.
            std::unique_ptr<Record> removed = std::move(*it);
            records.erase(it);
            // Removing the entry lets go of the list that `records` and `it` refer to, so neither
            // may be used afterwards.
            if (records.empty())
                m_entries.Remove(entry);
            return;
        }
    throw_not_referenced();
}

ZubSmartPtr<ZPVindleDocument> ZPVindleDocumentRegistry::find_open_document(const Options& options)
{
    // Comparisons without any URL and with the same side count share one key. Without this test a
    // new empty comparison would be taken for one that is already open.
    if (!has_any_url(options))
        return {};
    ZubLocker locker(&m_lock);
    (void)locker.lock(-1, 0);
    auto entry = m_entries.Find(options);
    if (entry == m_entries.End() || !*entry || (*entry)->empty())
        return {};
    return ZubSmartPtr<ZPVindleDocument>((*entry)->front()->get_watched_object());
}

void ZPVindleDocumentRegistry::get_documents(DocumentList& list)
{
    ZubLocker locker(&m_lock);
    (void)locker.lock(-1, 0);
    for_each_record([&](Record& record) {
        if (ZPVindleDocument* document = record.get_watched_object())
            list.AddTail(ZubSmartPtr<ZPVindleDocument>(document));
    });
}

void ZPVindleDocumentRegistry::get_documents_using_options_set(const ZubGuid& guid,
                                                               DocumentList& list)
{
    ZubLocker locker(&m_lock);
    (void)locker.lock(-1, 0);
    for_each_record([&](Record& record) {
        ZPVindleDocument* document = record.get_watched_object();
        if (!document)
            return;
        const SZPVindleAllDocumentsOptions* set = document->get_document_alldocs_options_ro();
        if (set && set->unique_id == guid)
            list.AddTail(ZubSmartPtr<ZPVindleDocument>(document));
    });
}

void ZPVindleDocumentRegistry::clear()
{
    ZubLocker locker(&m_lock);
    (void)locker.lock(-1, 0);
    m_entries.Empty();
}

void ZPVindleDocumentRegistry::record_destroyed(ZubWatcherBase* watcher)
{
    if (watcher->get_tag() != record_kind)
        return;
    try
    {
        ZubLocker locker(&m_lock);
        (void)locker.lock(-1, 0);
        for (auto entry = m_entries.Begin(); entry != m_entries.End(); ++entry)
        {
            // An entry can hold a null pointer, the dictionary's default value, and has no records
            // to search then.
            if (!*entry)
                continue;
            Records& records = **entry;
            for (auto it = records.begin(); it != records.end(); ++it)
                if (it->get() == watcher)
                {
                    std::unique_ptr<Record> removed = std::move(*it);
                    records.erase(it);
                    if (records.empty())
                        m_entries.Remove(entry);
                    return;
                }
        }
        wxLogDebug("document not referenced from application, not possible");
    }
    catch (...)
    {
        // Runs inside the dying document's teardown: nothing may escape.
    }
}

void ZPVindleDocumentRegistry::document_reopened(ZubWatcherBase* watcher,
                                                 const Options& previous)
{
    auto* document = static_cast<ZPVindleDocument*>(watcher->get_watchable());
    if (!document)
        return;
    // The two calls below lock again, which the recursive lock allows. Holding it across both
    // keeps other threads from seeing the document under neither key.
    ZubLocker locker(&m_lock);
    (void)locker.lock(-1, 0);
    try
    {
        unregister_document(previous, document);
    }
    catch (const ZubError&)
    {
        if (!document->get_coordinators().is_empty())
            throw;
        return;
    }
    // The new key is read from the document itself, so its options must already be the new ones
    // when this event arrives.
    register_document(*document);
}
