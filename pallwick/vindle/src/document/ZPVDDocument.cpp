// The document base: defaults of the virtual operations, closing, completeness, watched
// URLs and the memory streams of documents.
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/ZPSpecialFsPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"

wxIMPLEMENT_ABSTRACT_CLASS(ZPVDDocument, ZPDocument);

ZPVDDocument::ZPVDDocument(ZPVindleApp* app) : m_app(app) {}

ZPVDDocument::~ZPVDDocument()
{
    // The tokens first: ending the watches may still post to the queue.
    m_keep_alive.reset();
    m_watch_queue.empty();
}

ZubError ZPVDDocument::not_supported()
{
    // The pending description belongs to the thread, so text left by an earlier failure would
    // otherwise be reported as the reason for this 1091.
    ZubError::clear_thread_description();
    return ZubError(1091);
}

void ZPVDDocument::document_was_updated(bool modified)
{
    set_modified_state(modified, 2);
}

void ZPVDDocument::set_application(ZPVindleApp* app, bool flag)
{
    m_app = app;
    m_app_flag = flag;
}

bool ZPVDDocument::is_viewable() const
{
    // Every registered kind is shown in a document window.
    return get_document_type() != nullptr;
}

bool ZPVDDocument::is_collection() const
{
    const ZPVindleDocumentType* type = get_document_type();
    return type && type->is_collection();
}

ZubError ZPVDDocument::close_document(SNQUserSettings* settings, NQUserInterface* ui,
                                      bool content_only)
{
    // Saving comes first because it can still stop the close: a cancelled save gives 1004, which
    // is not below 1000, so the document stays attached and no watcher hears of a closing. With
    // `content_only` the save is all that happens.
    const ZubError code = save_on_close(settings, ui, content_only);
    if (code.code() < 1000 && !content_only)
    {
        // Whatever detaching answers, the document is being closed.
        const ZubError ignored = detach_from_container(nullptr);
        (void)ignored;
        notify_watchers(ZPVDDocumentBeingClosedEvent());
    }
    return code;
}

ZubError ZPVDDocument::detach_from_container(NQUserInterface*)
{
    return not_supported();
}

ZubError ZPVDDocument::import_data(std::int32_t, ZPDocumentImportExportData*,
                                   ZPVindleDocumentExportOptions*, SNQUserSettings*,
                                   NQUserInterface*, ZPDocumentImportExportState*)
{
    return not_supported();
}

bool ZPVDDocument::on_disk_document(ZPUrlPtr&, int)
{
    return false;
}

bool ZPVDDocument::is_complete_enough(SNQUserSettings*, NQUserInterface*,
                                      ZubDescriptiveError& error)
{
    // True here means only that loading has ended, not that it went well. With every source
    // loaded, a kept code of 0 gives true, while a kept 1003 gives false and stays in `error` for
    // the caller.
    if (get_completeness_error(error, &ZPVDDocument::completeness_error_any))
        return error.code() < 1000;
    // Replaces whatever the call above left in `error`, so a document still loading reports 1007
    // even if one source has already failed.
    error = ZubDescriptiveError(1007, zub_translate("Document not yet loaded completely"));
    return false;
}

ZubError ZPVDDocument::unload(NQUserInterface*)
{
    return not_supported();
}

ZubError ZPVDDocument::set_read_only_mode(bool, NQUserInterface*)
{
    // Success rather than 1091, so a caller can request the mode on any document; the base records
    // nothing, and `is_read_only` is answered by the concrete class.
    return ZubError();
}

bool ZPVDDocument::content_must_be_saved() const
{
    return must_be_saved();
}

ZubError ZPVDDocument::ensure_serializable(std::int32_t, NQUserInterface*)
{
    return ZubError();
}

bool ZPVDDocument::is_in_fully_solved_state(SNQUserSettings*, NQUserInterface*)
{
    return true;
}

ZPVDDocument* ZPVDDocument::get_container_document() const
{
    return nullptr;
}

bool ZPVDDocument::is_sub_document() const
{
    // Goes through the virtual getter, so a derived document that overrides
    // `get_container_document` needs no override here.
    return get_container_document() != nullptr;
}

void ZPVDDocument::notify_sub_document_output(ZPVDDocument*) {}

void ZPVDDocument::notify_sub_document_output_end(ZPVDDocument*, bool) {}

ZubError ZPVDDocument::find_or_create_inout_options(bool, std::int32_t,
                                                    ZubSmartPtr<ZPVindleDocumentExportOptions>&,
                                                    bool)
{
    return not_supported();
}

ZubError ZPVDDocument::find_inout_options(bool, std::int32_t,
                                          ZubSmartPtr<ZPVindleDocumentExportOptions>&)
{
    return not_supported();
}

ZubError ZPVDDocument::refresh(bool, NQUserInterface*)
{
    return not_supported();
}

void ZPVDDocument::gather_watched_urls(CZUBList<ZPUrlPtr>&) {}

// ---- What the workspaces store records ------------------------------------------------

std::int32_t ZPVDDocument::get_gui_type() const
{
    return 0;
}

const SSourceDescription& ZPVDDocument::get_source(int) const
{
    // One shared empty description for every role and document; being static, it keeps the
    // returned reference valid after the call.
    static const SSourceDescription none;
    return none;
}

ZPUrlPtr ZPVDDocument::get_output_url() const
{
    return ZPUrlPtr();
}

ZubDescStr ZPVDDocument::get_document_type_name() const
{
    const ZPVindleDocumentType* type = get_document_type();
    return type ? type->get_name() : ZubDescStr();
}

ZubDescStr ZPVDDocument::get_options_set_name() const
{
    return ZubDescStr();
}

ZubDescStr ZPVDDocument::make_sources_title() const
{
    return ZubDescStr();
}

ZubError ZPVDDocument::save_as_template(const ZubDescStr&)
{
    return not_supported();
}

// ---- Watched URLs -----------------------------------------------------------------------

void ZPVDDocument::update_watched_urls()
{
    CZUBList<ZPUrlPtr> urls;
    gather_watched_urls(urls);
    // The queue is made once and kept over later calls, because tokens carried over from the old
    // table still report to it.
    if (!m_watch_queue)
        m_watch_queue = ZubSmartPtr<IZPDCFileSystem::MetadataEventQueue>(
            new IZPDCFileSystem::MetadataEventQueue());
    // The new table is filled beside the old one. With A and B watched and B and C gathered, B's
    // token is shared into the new table, C asks its file system for a watch, and A's token goes
    // when the old table is replaced at the end.
    auto table = std::make_unique<KeepAliveTable>(ZubSmartPtr<IZPDCFileSystem::KeepAlive>(), 80);
    for (auto it = urls.Begin(); it != urls.End(); ++it)
    {
        const ZPUrlPtr& url = *it;
        if (!url)
            continue;
        // Indexing creates the entry at once, so a URL that ends up unwatched still has a key,
        // with an empty token. If it is listed again, the empty slot lets the watch be tried once
        // more.
        ZubSmartPtr<IZPDCFileSystem::KeepAlive>& slot = (*table)[url];
        if (slot)
            continue; // listed twice
        if (m_keep_alive)
        {
            auto old = m_keep_alive->Find(url);
            if (old != m_keep_alive->End() && (*old))
            {
                slot = (*old);
                continue;
            }
        }
        ZubSmartPtr<IZPDCFileSystem> file_system = url->get_file_system();
        if (!file_system)
            continue;
        try
        {
            // A URL whose watch fails is simply not watched.
            const int ignored = file_system->watch_item(url, m_watch_queue,
                                                        IZPDCFileSystem::watch_item_only, slot,
                                                        nullptr);
            (void)ignored;
        }
        catch (const ZubError&)
        {
            // Drops any token stored before the throw; the loop then goes on with the remaining
            // URLs.
            slot.empty();
        }
    }
    // Tokens of URLs no longer gathered go with the old table.
    m_keep_alive = std::move(table);
}

// Keeps the destructor's order, tokens before queue. The next `update_watched_urls` makes a new
// queue, so whoever reads events must fetch it again through `get_watch_queue`.
void ZPVDDocument::stop_watching_urls()
{
    m_keep_alive.reset();
    m_watch_queue.empty();
}

int ZPVDDocument::get_watched_url_count() const
{
    if (!m_keep_alive)
        return 0;
    // Empty tokens are skipped: three gathered URLs of which one could not be watched count as 2.
    int count = 0;
    for (auto it = m_keep_alive->Begin(); it != m_keep_alive->End(); ++it)
        if (*it)
            ++count;
    return count;
}

// Must run in the concrete destructor, while the derived overrides and the counter still exist.
// With `ZPCountedDocument` the count goes from 0 to 1 here; a watcher then takes it to 2 and back
// to 1, never reaching the zero that would run `delete this` again.
void ZPVDDocument::kill_before_destruction()
{
    // The extra reference keeps a watcher that takes and drops one from deleting the
    // document a second time.
    add_ref();
    kill_watchable();
}

ZubError ZPVDDocument::get_url_mime_type(const IZPDCVFSUrl& url, ZubDescStr& mime)
{
    // The application's recognisers are the process's: no application object is needed.
    return ZPVindleApp::get_mime_type(url.get_path(), mime);
}

ZubSmartPtr<IZPDCFileStream> fnNewMemoryStream()
{
    // The name is drawn when the URL is made, so this same URL has to serve both the creation and
    // the marking below; a second `make_url` would name another file.
    const ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(ZubDescStr("memory://"));
    ZubSmartPtr<IZPDCFileSystem> file_system = url ? url->get_file_system() : nullptr;
    if (!file_system)
        throw ZubError(1003, "no file system for memory files");
    NQNoUserInterface silent;
    ZubSmartPtr<IZPDCFileStream> stream;
    // The item is not needed: the stream keeps the file.
    (void)file_system->create_file(*url, kWrite | kCreateAlways, true, &silent, stream, nullptr);
    // The mark is what lets the file go with its stream; a file system of another class has no
    // such call and is left alone.
    if (auto* special = dynamic_cast<ZPSpecialFsPlugin*>(file_system.pointer()))
        special->mark_transient(*url);
    return stream;
}
