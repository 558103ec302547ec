// The binary content document: loading in memory or from disk, reloads and their events,
// the header stream and the operations a content document refuses.
#include "pallwick/vindle/src/binarydocument/ZPBinaryDocument.h"

#include "Zub/zublib/core/ZubLocker.h"
#include "Zub/zublib/text/ZubIODescTextEnumerator.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"

#include <algorithm>

// Content is loaded through `load_content`, which drops the old editor, opens the source, fills a
// gap-buffer editor or puts a patching editor over the open stream, and then lets the facade
// follow the result and announce its length. Readers hold the facade, so the editor behind it can
// be replaced under them. `m_current` is a plain pointer to the editor in use and is cleared
// before that editor is released. `m_loaded` makes `load` a no-op, so every reload clears it
// first. Edits return through `tew_spliced`, which moves the bookmarks and then tells the
// watchers.
wxIMPLEMENT_DYNAMIC_CLASS(ZPBinaryDocument, ZPBaseDocument);

namespace
{
const ZPVindleDocumentType* g_binary_type = nullptr;

// kRead | kOpenExisting | kShareRead.
constexpr int kReadExisting = 0x221;

ZubError not_implemented()
{
    // The description belongs to the thread, so one left by an earlier error would otherwise seem
    // to describe this one.
    ZubError::clear_thread_description();
    return ZubError(1002);
}
} // namespace

ZPBinaryDocument::ZPBinaryDocument() : m_facade(new ProxyEditor(this)) {}

ZPBinaryDocument::~ZPBinaryDocument()
{
    // Comes first, while the content, bookmarks and facade are all still in place.
    kill_before_destruction();
    m_load_error = ZubDescriptiveError();
    clear_all_bookmarks();
    // A facade still held elsewhere reads as empty from now on.
    m_facade->follow(nullptr);
    m_facade->m_document = nullptr;
    m_facade.empty();
    m_current = nullptr;
    // The editors before the stream: the on-disk enumerator borrows its descriptor.
    m_gap_buffer.empty();
    m_patching.empty();
    m_stream.empty();
}

void ZPBinaryDocument::set_binary_document_type(const ZPVindleDocumentType* type)
{
    g_binary_type = type;
}

const ZPVindleDocumentType* ZPBinaryDocument::get_binary_document_type()
{
    return g_binary_type;
}

const ZPVindleDocumentType* ZPBinaryDocument::get_document_type() const
{
    return g_binary_type;
}

const ZPVindleDocumentType*
ZPBinaryDocument::resolve_document_type(const IZPConfigurationObject*, NQUserInterface*,
                                        CZUBList<SSourceCachedInformation*>& caches)
{
    caches.Empty();
    caches.AddTail(&get_source_cache());
    return g_binary_type;
}

ZubError ZPBinaryDocument::serialize_output(ZubByteStreamIter&, std::int32_t,
                                            const STargetDescription&, std::int32_t,
                                            NQUserInterface*, ZPVindleDocumentExportOptions*,
                                            SNQUserSettings*, int)
{
    return not_implemented();
}

ZubError ZPBinaryDocument::set_read_only_mode(bool, NQUserInterface*)
{
    return not_implemented();
}

ZubError ZPBinaryDocument::get_output_targets(bool, std::int32_t, CZUBList<STargetDescription>&,
                                              ZPVindleDocumentExportOptions*)
{
    return not_implemented();
}

ZubError ZPBinaryDocument::prepare_load_or_save(bool, int, std::int32_t, SNQUserSettings*,
                                                NQUserInterface*, std::int32_t&,
                                                ZPVindleDocumentExportOptions*, bool&)
{
    return not_implemented();
}

ZubError ZPBinaryDocument::find_document_for_format(bool, std::int32_t, SNQUserSettings*,
                                                    NQUserInterface*,
                                                    ZPVindleDocumentExportOptions*,
                                                    ZubSmartPtr<ZPVDDocument>&)
{
    return not_implemented();
}

bool ZPBinaryDocument::on_disk_document(ZPUrlPtr& url, int)
{
    if (m_on_disk)
        url = get_source_cache().get_effective_url();
    return m_on_disk;
}

bool ZPBinaryDocument::get_completeness_error(ZubDescriptiveError& error, CompletenessFilter filter)
{
    if (!m_loaded)
        return false;
    // Without a filter the answer is success even after a failed load, just as with a filter that
    // rejects the code.
    error = filter && filter(m_load_error.code()) ? m_load_error : ZubDescriptiveError();
    return true;
}

ZubError ZPBinaryDocument::load(NQUserInterface* ui)
{
    if (m_loaded)
        return ZubError();
    const ZubError code = load_content(in_memory_limit, ui);
    m_load_error = ZubDescriptiveError(code);
    // Set after a failure too, so repeated `get_editor` calls do not retry the open each time; a
    // reload or a new source description clears it.
    m_loaded = true;
    return code;
}

ZubSmartPtr<ZPBinaryDocument::ProxyEditor> ZPBinaryDocument::get_editor(NQUserInterface* ui)
{
    (void)load(ui);
    return m_facade;
}

// ---- Loading ----------------------------------------------------------------------------

void ZPBinaryDocument::reset_content_state()
{
    // The facade lets go before the editors are released, so its watcher never points at a dead
    // one.
    m_facade->follow(nullptr);
    m_current = nullptr;
    m_patching.empty();
    m_gap_buffer.empty();
    m_on_disk = false;
    SSourceCachedInformation& cache = get_source_cache();
    // In memory mode `m_stream` is null and the cache is left alone. In disk mode its stream is
    // dropped only if it is the very one held here.
    if (m_stream && cache.stream == m_stream)
        cache.release_stream();
    m_stream.empty();
}

ZubError ZPBinaryDocument::load_content(std::uint64_t limit, NQUserInterface* ui)
{
    // Sent before the teardown, so watchers can still read the old content while handling it.
    notify_watchers(ZPVDDocumentSnapshotsEvent());
    reset_content_state();
    ZubError code;
    try
    {
        SSourceCachedInformation& cache = get_source_cache();
        // Without a URL the length stays 0 and no error arises, so the document loads as an empty
        // in-memory one.
        const ZPUrlPtr url = cache.get_effective_url();
        ZubSmartPtr<IZPDCFileStream> stream;
        std::uint64_t length = 0;
        if (url)
        {
            code =
                cache.open_url_stream(url, stream, get_application(), ui, nullptr, kReadExisting);
            // Codes below 1000 are not failures: the stream is usable and loading goes on.
            if (code.code() < 1000)
                length = stream->Length();
        }
        if (code.code() < 1000)
        {
            // With the usual limit, 999,999 bytes go to memory and 1,000,000 stay on disk.
            if (url && length >= limit)
                present_from_disk(stream);
            else
                code = read_into_memory(stream, length);
        }
    }
    catch (const ZubError& error)
    {
        code = error;
    }
    // The facade follows what the load filled: nothing after a failed open, an empty editor
    // after a failed read.
    m_facade->follow(m_current);
    if (code.code() >= 1000)
    {
        // Holders adjust their lengths by the notified difference: tell them it is gone.
        const ZubError::Description description = ZubError::get_thread_description();
        // The description is saved above and put back below because watchers run here and may
        // replace it, while `load` still has to record it with the code.
        if (m_facade->get_announced_length() != 0)
            m_facade->announce(0);
        ZubError::set_thread_description(description);
        return code;
    }
    m_facade->announce(m_facade->get_length());
    return ZubError();
}

ZubError ZPBinaryDocument::read_into_memory(const ZubSmartPtr<IZPDCFileStream>& stream,
                                            std::uint64_t length)
{
    // The editor becomes current before anything is read, so a failed read leaves an empty editor
    // rather than none.
    m_gap_buffer = new Zub::GapBufferTextEditor(ZubEnc::raw_bytes);
    m_current = m_gap_buffer.pointer();
    ZubDescStr text(ZubEnc::raw_bytes);
    std::uint8_t* buffer = nullptr;
    // The length is tested before the cast, which would otherwise cut a size above 32 bits down to
    // a smaller one.
    if (length > 0xFFFFFFFFu || !text.get_buffer(buffer, 0, std::uint32_t(length)))
    {
        ZubError::clear_thread_description();
        return ZubError(1024);
    }
    if (length > 0)
    {
        const ZubError read = stream->ReadExactly(buffer, length);
        if (read.code() >= 1000)
            return read;
    }
    // The facade follows no editor at this point, so this splice is not relayed and moves no
    // bookmark; watchers hear of the content once, from the announcement that ends the load.
    m_gap_buffer->splice(Zub::TextEditor::Range{0, 0}, text);
    // A file held in memory is not kept open.
    get_source_cache().release_stream();
    return ZubError();
}

void ZPBinaryDocument::present_from_disk(const ZubSmartPtr<IZPDCFileStream>& stream)
{
    m_on_disk = true;
    m_stream = stream;
    // Later reads never call back into the interface used for opening.
    (void)m_stream->set_breaker(nullptr);
    m_patching = new Zub::PatchingTextEditor(nullptr);
    m_current = m_patching.pointer();
    // The enumerator gets a bare pointer; `m_stream` is what keeps the stream alive for it.
    m_patching->set_base(new ZubIODescTextEnumerator(m_stream.pointer(), disk_block_size));
}

void ZPBinaryDocument::reload_between_events(NQUserInterface* ui)
{
    notify_watchers(ZPVDDocumentReloadEvent(vdde_reload_start));
    // Without this `load` would return at once and nothing would be read again.
    m_loaded = false;
    (void)load(ui);
    notify_watchers(ZPVDDocumentReloadEvent(vdde_reload_end));
}

ZubError ZPBinaryDocument::refresh(bool check, NQUserInterface* ui)
{
    // Stays true when no check is asked for or the last load failed, so both cases reload.
    bool changed = true;
    ZubError answer;
    if (check && is_loaded_without_error())
    {
        answer = get_source_cache().is_modified_on_disk(true, false, ui, changed);
        if (answer.code() >= 1000)
            return answer;
    }
    if (changed)
    {
        if (const ZPUrlPtr& url = get_source_description().url)
            url->notify_new_user_volunteer_action();
        reload_between_events(ui);
    }
    return answer;
}

ZubError ZPBinaryDocument::reload(NQUserInterface* ui)
{
    reload_between_events(ui);
    return ZubError();
}

ZubError ZPBinaryDocument::set_source_description(const SSourceDescription& description,
                                                  NQUserInterface* ui)
{
    if (description.equals(get_source_description()))
        return ZubError();
    get_source_description().assign(description);
    get_source_cache().reset();
    reset_content_state();
    // A document not loaded yet only keeps the new description; its first `load` opens the source.
    if (m_loaded)
    {
        m_loaded = false;
        (void)load(ui);
    }
    return ZubError();
}

ZubError ZPBinaryDocument::get_content_stream(NQUserInterface* ui,
                                              ZubSmartPtr<IZPDCFileStream>& stream)
{
    try
    {
        stream = fnNewMemoryStream();
    }
    catch (const ZubError& error)
    {
        stream.empty();
        return error;
    }
    if (!stream)
        return ZubError(1003, "no memory stream");
    const std::uint64_t wanted =
        get_application() ? get_application()->get_binary_header_maximal_length() : 0;
    ZubSmartPtr<ProxyEditor> facade = get_editor(ui);
    // With 512 bytes wanted and a content of 200, 200 are copied; after a failed load the length
    // is 0 and the stream stays empty.
    const std::uint64_t end = std::min(wanted, facade->get_length());
    try
    {
        if (end > 0)
        {
            const ZubDescStr header = facade->get_text(0, end);
            (void)stream->Write(header.get_data(), header.get_byte_length());
        }
    }
    catch (const ZubError&)
    {
        // A read failure leaves what was written; the caller takes what the stream holds.
    }
    (void)stream->Seek(0, CFileSeekFromStart);
    return ZubError();
}

// ---- Facade -----------------------------------------------------------------------------

ZPBinaryDocument::ProxyEditor::~ProxyEditor()
{
    // Detached first, so no splice of the editor can arrive while the facade's own watchers are
    // being told of its end.
    m_editor_watcher.detach();
    kill_watchable();
}

std::uint64_t ZPBinaryDocument::ProxyEditor::splice(const Range& range, const ZubDescStr& text)
{
    Zub::TextEditor* editor = current();
    if (!editor)
    {
        ZubError::clear_thread_description();
        throw ZubError(1003);
    }
    // The editor reports the splice back through `tew_spliced`, so bookmarks and the announced
    // length are not updated here.
    return editor->splice(range, text);
}

void ZPBinaryDocument::ProxyEditor::get_data_at_position(std::uint64_t position, void* buffer,
                                                         std::uint32_t count, std::uint32_t& read)
{
    // Zeroed up front, so a caller sees no data when there is no editor.
    read = 0;
    if (Zub::TextEditor* editor = current())
        editor->get_enumerator().get_data_at_position(position, buffer, count, read);
}

std::uint32_t ZPBinaryDocument::ProxyEditor::get_approximate_block_factor()
{
    Zub::TextEditor* editor = current();
    return editor ? editor->get_enumerator().get_approximate_block_factor() : 4096;
}

std::uint64_t ZPBinaryDocument::ProxyEditor::get_length()
{
    Zub::TextEditor* editor = current();
    return editor ? editor->get_enumerator().get_length() : 0;
}

void ZPBinaryDocument::ProxyEditor::tew_spliced(ZubWatcher<Zub::TextEditor>&, const Range& range,
                                                std::uint64_t inserted_length)
{
    // Bookmarks move first, so a watcher asking for them during the event finds them at their new
    // positions.
    if (m_document)
        m_document->move_bookmarks(range, inserted_length);
    // 100 bytes announced, 10 replaced by 4, gives 94.
    m_announced = m_announced - range.length + inserted_length;
    notify_watchers(Zub::TextEditorSplicedEvent(range, inserted_length));
}

void ZPBinaryDocument::ProxyEditor::announce(std::uint64_t length)
{
    // After 300 bytes were announced, a load of 500 sends (0, 300) -> 500. Unlike an edit, this
    // moves no bookmarks, so they keep their offsets across a reload.
    const std::uint64_t previous = m_announced;
    m_announced = length;
    notify_watchers(Zub::TextEditorSplicedEvent(Range{0, previous}, length));
}
