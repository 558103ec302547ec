// The side document of a binary comparison: its parts, their events and bookmarks in the
// concatenation's positions, and the editor that reads the concatenation through the map.
#include "pallwick/vindle/src/binarydocument/ZPGuiCompositeBinaryDocument.h"

#include "Zub/zublib/core/CollectionPushAdaptor.h"
#include "Zub/zublib/core/CombStorage.h"
#include "pallwick/vindle/src/app/ZPVindleApp.h"
#include "pallwick/vindle/src/config/SZPVindleConfig.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"

#include <algorithm>
#include <utility>

// wxWidgets can create this class at run time through its default constructor, so a new object
// starts without an application, an editor or parts. set_application supplies the editor.
wxIMPLEMENT_DYNAMIC_CLASS(ZPGuiCompositeBinaryDocument, ZPGuiCompositeDocument);

namespace
{
ZubError not_implemented()
{
    // The description is kept per thread, so one left by an earlier error would otherwise seem to
    // belong to this code.
    ZubError::clear_thread_description();
    return ZubError(1002);
}
} // namespace

ZPGuiCompositeBinaryDocument::ZPGuiCompositeBinaryDocument() = default;

ZPGuiCompositeBinaryDocument::~ZPGuiCompositeBinaryDocument()
{
    // The watchers go before the parts they observe. The editor is held by a smart pointer and may
    // outlive this object, so its back pointer is cleared before the reference is dropped. From
    // then on its reads return zero bytes and its splice throws 1003.
    kill_before_destruction();
    m_dynamic_fields.empty();
    m_part_watchers.clear();
    m_parts.clear();
    if (m_editor)
        m_editor->m_document = nullptr;
    m_editor.empty();
}

void ZPGuiCompositeBinaryDocument::set_application(ZPVindleApp* app, bool flag)
{
    ZPGuiCompositeDocument::set_application(app, flag);
    // The editor is made once and kept on later calls, so holders of it keep a valid object. Until
    // it exists, rebuild_map does nothing and find_part finds no part.
    if (!m_editor)
        m_editor = new Editor(this);
}

const ZPVindleDocumentType* ZPGuiCompositeBinaryDocument::get_document_type() const
{
    return ZPBinaryDocument::get_binary_document_type();
}

const ZPVindleDocumentType*
ZPGuiCompositeBinaryDocument::resolve_document_type(const IZPConfigurationObject*,
                                                    NQUserInterface*,
                                                    CZUBList<SSourceCachedInformation*>& caches)
{
    // The type is fixed, so the configuration and the user interface play no role. The list is
    // emptied first and ends up with one borrowed pointer, to the first part's cache or, without
    // parts, to the base class's.
    caches.Empty();
    caches.AddTail(&get_source_cache());
    return get_document_type();
}

ZubError ZPGuiCompositeBinaryDocument::serialize_output(ZubByteStreamIter&, std::int32_t,
                                                        const STargetDescription&, std::int32_t,
                                                        NQUserInterface*,
                                                        ZPVindleDocumentExportOptions*,
                                                        SNQUserSettings*, int)
{
    return not_implemented();
}

ZubError ZPGuiCompositeBinaryDocument::get_output_targets(bool, std::int32_t,
                                                          CZUBList<STargetDescription>&,
                                                          ZPVindleDocumentExportOptions*)
{
    return not_implemented();
}

ZubError ZPGuiCompositeBinaryDocument::prepare_load_or_save(bool, int, std::int32_t,
                                                            SNQUserSettings*, NQUserInterface*,
                                                            std::int32_t&,
                                                            ZPVindleDocumentExportOptions*, bool&)
{
    return not_implemented();
}

ZubError ZPGuiCompositeBinaryDocument::find_document_for_format(bool, std::int32_t,
                                                                SNQUserSettings*,
                                                                NQUserInterface*,
                                                                ZPVindleDocumentExportOptions*,
                                                                ZubSmartPtr<ZPVDDocument>&)
{
    return not_implemented();
}

// Asks the parts in order and stops at the first one that returns false or sets a code of 1000 or
// more, so the error is that part's. Without parts it returns true and leaves the error as it was.
bool ZPGuiCompositeBinaryDocument::get_completeness_error(ZubDescriptiveError& error,
                                                          CompletenessFilter filter)
{
    for (const Part& part : m_parts)
    {
        if (!part->get_completeness_error(error, filter))
            return false;
        if (error.code() >= 1000)
            return true;
    }
    return true;
}

ZubError ZPGuiCompositeBinaryDocument::load(NQUserInterface* ui)
{
    // Set before the parts are tried and left set when one fails, so replace_parts also loads the
    // parts that come in later.
    m_loaded = true;
    ZubError last;
    for (const Part& part : m_parts)
    {
        last = part->load(ui);
        // Codes from 1000 up count as failures: the parts after the failing one are not loaded.
        // Lower codes let the loop go on, and the next part's result then takes their place.
        if (last.code() > 999)
            break;
    }
    return last;
}

bool ZPGuiCompositeBinaryDocument::must_be_saved() const
{
    return std::any_of(m_parts.begin(), m_parts.end(),
                       [](const Part& part) { return part->must_be_saved(); });
}

void ZPGuiCompositeBinaryDocument::release_cached_streams()
{
    for (const Part& part : m_parts)
        part->release_cached_streams();
}

// ---- Source --------------------------------------------------------------------------------

const SSourceDescription& ZPGuiCompositeBinaryDocument::get_source_description() const
{
    // One description cannot stand for several parts, so callers must expect this exception once a
    // second part is there.
    if (m_parts.size() > 1)
        throw ZubError(1003, "more than one source in document");
    if (m_parts.size() == 1)
        return m_parts.front()->get_source_description();
    // Static because the function returns a reference, which must stay valid after the call when
    // there is no part to take it from.
    static const SSourceDescription none;
    return none;
}

SSourceCachedInformation& ZPGuiCompositeBinaryDocument::get_source_cache()
{
    // With several parts this is the first one's cache, where get_source_description would throw.
    return m_parts.empty() ? ZPGuiCompositeDocument::get_source_cache()
                           : m_parts.front()->get_source_cache();
}

const SZPVindleSharedDocumentsOptions& ZPGuiCompositeBinaryDocument::shared_options() const
{
    // Options set on this side win over the application's. Without them an application is
    // required, which create_part and refresh check before they call this.
    if (m_shared_options)
        return *m_shared_options;
    return get_application()->get_config(0)->shared_documents_options;
}

ZPGuiCompositeBinaryDocument::Part
ZPGuiCompositeBinaryDocument::as_part(ZubSmartPtr<ZPBaseDocument> document)
{
    // The cast gives null for a null document as well as for one of another type, so both end in
    // the exception and a Part returned from here can be used without a check.
    Part part(dynamic_cast<ZPBinaryDocument*>(document.pointer()));
    if (!part)
        throw ZubError(1003, "the side document is not a binary document");
    return part;
}

ZPGuiCompositeBinaryDocument::Part
ZPGuiCompositeBinaryDocument::create_part(const SSourceDescription& description,
                                          const SSourceCachedInformation* cache,
                                          NQUserInterface* ui)
{
    ZPVindleApp* app = get_application();
    if (!app)
        throw ZubError(1003, "no application");
    return as_part(app->create_side_document(get_document_type(), description, cache,
                                             m_as_sub_document, ui, shared_options(), false));
}

ZubError ZPGuiCompositeBinaryDocument::initialize_composite(const SSourceDescription& description,
                                                            const SSourceCachedInformation* cache,
                                                            NQUserInterface* ui)
{
    // Two cases need no work: no parts and no url, or a single part that already has this
    // description. Returning here keeps that part's document, with its bookmarks and edits, and
    // sends no events.
    if (m_parts.empty() && !description.url)
        return ZubError();
    if (m_parts.size() == 1 && m_parts.front()->get_source_description().equals(description))
        return ZubError();
    // The new part is built in a local list, so a failure to create it returns with the current
    // parts untouched. Without a url the list stays empty and the current parts are removed.
    Parts parts;
    if (description.url)
    {
        try
        {
            parts.push_back(create_part(description, cache, ui));
        }
        catch (const ZubError& error)
        {
            return error;
        }
    }
    replace_parts(std::move(parts), ui);
    return ZubError();
}

void ZPGuiCompositeBinaryDocument::clear_source_caches()
{
    if (m_parts.empty())
        ZPGuiCompositeDocument::clear_source_caches();
    for (const Part& part : m_parts)
        part->get_source_cache().unload();
}

ZubSmartPtr<IZPDCFileStream> ZPGuiCompositeBinaryDocument::get_binary_header_stream(
    NQUserInterface* ui)
{
    ZubSmartPtr<IZPDCFileStream> stream;
    // The result code is dropped, so callers have to judge by the stream, which stays empty when
    // there are no parts.
    if (!m_parts.empty())
        (void)m_parts.front()->get_content_stream(ui, stream);
    return stream;
}

// ---- Parts ---------------------------------------------------------------------------------

void ZPGuiCompositeBinaryDocument::rewatch_parts()
{
    // Each tag is an index into m_parts, so the watchers are rebuilt whenever that list is
    // replaced or swapped. An old tag would shift events by the start of the wrong part.
    m_part_watchers.clear();
    for (std::size_t i = 0; i < m_parts.size(); ++i)
    {
        auto watcher = std::make_unique<ZubWatcher<ZPVDDocument>>(
            static_cast<IZPBinaryDocumentEvents*>(this));
        // The tag is set before watching begins, so an event cannot arrive without its part index.
        watcher->set_tag(intptr_t(i));
        watcher->set_watched_object(m_parts[i].pointer());
        m_part_watchers.push_back(std::move(watcher));
    }
}

void ZPGuiCompositeBinaryDocument::rebuild_map()
{
    if (!m_editor)
        return;
    Editor& editor = *m_editor;
    // The old length has to be read before the map is cleared, because the event at the end
    // reports the whole old text as replaced. Going from 8 bytes to parts of 10 and 5 gives starts
    // 0 and 10, and a splice of range 0, 8 with 15 inserted.
    const std::uint64_t old_length = editor.get_length();
    editor.m_map.clear();
    std::uint64_t total = 0;
    for (const Part& part : m_parts)
    {
        auto entry = std::make_unique<Editor::SContent>();
        entry->start = total;
        entry->watcher.set_receiver(static_cast<Zub::ITextEditorWatcher*>(&editor));
        // The entry's address serves as its tag in tew_spliced. Entries are held by unique_ptr, so
        // the address stays the same when the vector grows.
        entry->watcher.set_tag(reinterpret_cast<intptr_t>(entry.get()));
        entry->watcher.set_watched_object(part->get_facade().pointer());
        entry->length = part->get_facade()->get_length();
        total += entry->length;
        editor.m_map.push_back(std::move(entry));
    }
    editor.notify_watchers(Zub::TextEditorSplicedEvent(Zub::TextEditor::Range{0, old_length}, total));
}

void ZPGuiCompositeBinaryDocument::replace_parts(Parts parts, NQUserInterface* ui)
{
    // The order matters. Watchers are told to drop snapshots while the old parts are still held.
    // Loading comes before rebuild_map, so that the map takes the lengths of the loaded parts, and
    // the last event goes out when the parts, watchers and map agree again.
    notify_watchers(ZPVDDocumentSnapshotsEvent());
    m_parts = std::move(parts);
    rewatch_parts();
    if (m_loaded)
        (void)load(ui);
    rebuild_map();
    notify_watchers(ZPVDDocumentUnrelatedDataEvent());
}

ZubError ZPGuiCompositeBinaryDocument::refresh(bool check, NQUserInterface* ui)
{
    notify_watchers(ZPVDDocumentReloadEvent(vdde_reload_start));
    // Works on a copy of the list, so m_parts and the map stay consistent while documents are
    // being recreated. The copy is installed after the loop, if at least one part changed.
    Parts parts = m_parts;
    bool replaced = false;
    ZubError result;
    ZPVindleApp* app = get_application();
    for (Part& part : parts)
    {
        try
        {
            // The application always makes a new document; an unchanged part is kept here so
            // that the comparison and the side's bookmarks survive.
            if (check && part->is_loaded_without_error())
            {
                // A failed check is thrown as an error and handled like a failed reload, so it is
                // not taken for an unchanged file.
                bool changed = true;
                if (const ZubError code =
                        part->get_source_cache().is_modified_on_disk(true, false, ui, changed);
                    code.code() >= 1000)
                    throw code;
                if (!changed)
                    continue;
            }
            if (!app)
                throw ZubError(1003, "no application");
            Part fresh = as_part(app->refresh_side_document(check, *part, m_as_sub_document,
                                                            false, ui, shared_options()));
            // The application may hand back the same document. Then there is nothing to install,
            // and the map and watchers can stay.
            if (fresh.pointer() != part.pointer())
            {
                part = fresh;
                replaced = true;
            }
        }
        catch (const ZubError& error)
        {
            // The first failure ends the loop, but parts already replaced are still installed
            // below. If the third of three parts fails, the first two are new, the third stays the
            // old one, and the error is returned.
            result = error;
            break;
        }
    }
    if (replaced)
    {
        // replace_parts may load the parts and so overwrite the thread's error description. It is
        // saved and put back so that it still matches the result returned here.
        const ZubError::Description description = ZubError::get_thread_description();
        replace_parts(std::move(parts), ui);
        ZubError::set_thread_description(description);
    }
    // Also sent when a part failed, so that watchers which saw the start event get its end.
    notify_watchers(ZPVDDocumentReloadEvent(vdde_reload_end));
    return result;
}

void ZPGuiCompositeBinaryDocument::exchange_content(ZPGuiCompositeDocument& base_other)
{
    auto* other = dynamic_cast<ZPGuiCompositeBinaryDocument*>(&base_other);
    if (!other)
        throw ZubError(1029);
    if (other == this)
        return;
    // Both sides announce the loss of their snapshots before either list is swapped. The editors
    // are not swapped: each stays with its side and gets a new map, so those holding an editor see
    // a splice of its whole content.
    notify_watchers(ZPVDDocumentSnapshotsEvent());
    other->notify_watchers(ZPVDDocumentSnapshotsEvent());
    std::swap(m_parts, other->m_parts);
    std::swap(m_loaded, other->m_loaded);
    std::swap(m_file_type_options, other->m_file_type_options);
    // Both maps are rebuilt, loaded or not: a map left over the other side's parts would
    // read and translate through parts the side no longer holds.
    for (ZPGuiCompositeBinaryDocument* side : {this, other})
    {
        side->rewatch_parts();
        side->rebuild_map();
    }
    notify_watchers(ZPVDDocumentUnrelatedDataEvent());
    other->notify_watchers(ZPVDDocumentUnrelatedDataEvent());
}

// ---- Part lookup ---------------------------------------------------------------------------

std::uint64_t ZPGuiCompositeBinaryDocument::part_start(std::size_t index) const
{
    // Zero is returned for an index the map does not have, for instance when a part sends an event
    // before the map is built.
    if (!m_editor || index >= m_editor->m_map.size())
        return 0;
    return m_editor->m_map[index]->start;
}

ZPBinaryDocument* ZPGuiCompositeBinaryDocument::find_part(std::uint64_t position,
                                                          std::uint64_t& start,
                                                          std::size_t* index) const
{
    if (!m_editor)
        return nullptr;
    const auto& map = m_editor->m_map;
    // The map and the parts are changed one after the other, so their sizes can differ for a
    // while. The smaller count keeps both indexes valid.
    const std::size_t count = std::min(map.size(), m_parts.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        const Editor::SContent& entry = *map[i];
        const bool last = i + 1 == count;
        // A position on a boundary belongs to the following part, and the last part also owns its
        // end. With lengths 10 and 5, position 9 is in the first part, 10 is local 0 of the
        // second, 15 is its local 5, and 16 finds nothing. The first comparison keeps the unsigned
        // subtraction from wrapping. On failure, start and index are left untouched.
        if (position >= entry.start &&
            (position - entry.start < entry.length || (last && position - entry.start == entry.length)))
        {
            start = entry.start;
            if (index)
                *index = i;
            return m_parts[i].pointer();
        }
    }
    return nullptr;
}

// ---- Bookmarks -----------------------------------------------------------------------------

void ZPGuiCompositeBinaryDocument::add_bookmark(std::uint64_t position)
{
    std::uint64_t start = 0;
    // The bookmark is stored in the part, in its own positions. The part's event then comes back
    // through bide_presentation_data_changed, which shifts it for this side's watchers.
    if (ZPBinaryDocument* part = find_part(position, start))
        part->add_bookmark(position - start);
}

void ZPGuiCompositeBinaryDocument::delete_bookmark(std::uint64_t position)
{
    std::uint64_t start = 0;
    if (ZPBinaryDocument* part = find_part(position, start))
        part->delete_bookmark(position - start);
}

void ZPGuiCompositeBinaryDocument::clear_all_bookmarks()
{
    for (const Part& part : m_parts)
        part->clear_all_bookmarks();
}

std::uint64_t ZPGuiCompositeBinaryDocument::goto_next_bookmark(std::int32_t direction,
                                                               std::uint64_t position)
{
    std::uint64_t start = 0;
    std::size_t index = 0;
    // A position outside the parts yields no bookmark. Success also proves that m_editor is set,
    // which the next line relies on.
    if (!find_part(position, start, &index))
        return no_bookmark;
    const auto& map = m_editor->m_map;
    const bool forward = direction >= 0;
    std::uint64_t local = position - start;
    for (;;)
    {
        const Editor::SContent& entry = *map[index];
        const bool last = index + 1 == map.size();
        // The part's own range: a bookmark past it (never made through the side) is not
        // the side's.
        const std::uint64_t span = last ? entry.length + 1 : entry.length;
        // A forward search includes the position itself, a backward one does not. With lengths 10
        // and 5 and a single bookmark at local 2 of the second part, going forward from 4 finds
        // nothing in the first part, then 2 in the second, and returns 12.
        const std::uint64_t found = m_parts[index]->goto_next_bookmark(direction, local);
        if (found != no_bookmark && found < span)
            return entry.start + found;
        if (forward ? last : index == 0)
            return no_bookmark;
        index = forward ? index + 1 : index - 1;
        // The index has already moved. Going backward starts at the length of the previous part,
        // and as the search is strict, its last byte is the first candidate.
        local = forward ? 0 : map[index]->length;
    }
}

void ZPGuiCompositeBinaryDocument::get_bookmarks_list(const Range& range,
                                                      ICollectionPush<unsigned long long>& out)
{
    std::uint64_t start = 0;
    std::size_t index = 0;
    // The start must lie within the parts, or the list stays empty. The end may lie beyond them,
    // since it is clamped for each part.
    if (range.end < range.start || !find_part(range.start, start, &index))
        return;
    const auto& map = m_editor->m_map;
    std::vector<unsigned long long> positions;
    for (; index < map.size(); ++index)
    {
        const Editor::SContent& entry = *map[index];
        const bool last = index + 1 == map.size();
        if (range.end < entry.start)
            break;
        // An empty part before the last one owns no position, and taking 1 from its length below
        // would wrap.
        if (entry.length == 0 && !last)
            continue;
        // Both ends included, in the part's positions.
        const std::uint64_t part_end = last ? entry.length : entry.length - 1;
        // Clips the range to this part. For 8 to 12 over lengths 10 and 5, the first part is asked
        // for 8 to 9 and the second for 0 to 2.
        const std::uint64_t from = range.start > entry.start ? range.start - entry.start : 0;
        const std::uint64_t to = std::min<std::uint64_t>(range.end - entry.start, part_end);
        CombStorage<unsigned long long> local;
        CollectionPushAdaptor<unsigned long long, CombStorage<unsigned long long>> push(&local);
        m_parts[index]->get_bookmarks_list(Range(from, to), push);
        for (std::uint32_t i = 0; i < local.nb_elem(); ++i)
            positions.push_back(entry.start + local[i]);
    }
    // The output is filled after the parts have been read, so an exception while reading them
    // leaves it unchanged.
    for (unsigned long long p : positions)
        out.push(p);
}

// ---- Events of the parts -------------------------------------------------------------------

void ZPGuiCompositeBinaryDocument::vdde_document_reload(ZubWatcherBase*,
                                                        const ZubWatcherEvent& event)
{
    notify_if_loaded(event);
}

void ZPGuiCompositeBinaryDocument::vdde_snapshots_invalidated(ZubWatcherBase*,
                                                              const ZubWatcherEvent& event)
{
    notify_watchers(event);
}

void ZPGuiCompositeBinaryDocument::bide_presentation_data_changed(
    ZubWatcherBase* watcher, const ZPBinaryPresentationDataEvent& event)
{
    // The tag is the part's index from rewatch_parts. For a part starting at 10, a change at 2 to
    // 3 is passed on as 12 to 13.
    const std::uint64_t shift = part_start(std::size_t(watcher->get_tag()));
    notify_watchers(ZPBinaryPresentationDataEvent(event.get_start() + shift, event.get_end() + shift));
}

// ---- Editor --------------------------------------------------------------------------------

ZPGuiCompositeBinaryDocument::Editor::~Editor()
{
    m_map.clear();
    kill_watchable();
}

std::uint64_t ZPGuiCompositeBinaryDocument::Editor::get_length()
{
    // Entries are contiguous, so the end of the last one is the total length.
    return m_map.empty() ? 0 : m_map.back()->start + m_map.back()->length;
}

void ZPGuiCompositeBinaryDocument::Editor::get_data_at_position(std::uint64_t position,
                                                                void* buffer, std::uint32_t count,
                                                                std::uint32_t& read)
{
    // Set first, so each early return leaves a valid count. A result smaller than the request
    // means that the end was reached or a part gave no more data.
    read = 0;
    if (!m_document)
        return;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (read < count)
    {
        std::uint64_t start = 0;
        std::size_t index = 0;
        if (!m_document->find_part(position, start, &index))
            return;
        const std::uint64_t local = position - start;
        // At the very end of the last part find_part still succeeds, but nothing is left, and the
        // loop ends here. Reading 6 bytes at 8 over lengths 10 and 5 takes 2 from the first part
        // and 4 from the second.
        const std::uint64_t left = m_map[index]->length - std::min(local, m_map[index]->length);
        if (left == 0)
            return;
        const std::uint32_t want = std::uint32_t(std::min<std::uint64_t>(count - read, left));
        std::uint32_t got = 0;
        m_document->m_parts[index]->get_facade()->get_data_at_position(local, out + read, want, got);
        // Without this exit, a part that delivers nothing would keep the loop running forever at
        // the same position.
        if (got == 0)
            return;
        read += got;
        position += got;
    }
}

std::uint64_t ZPGuiCompositeBinaryDocument::Editor::splice(const Range& range,
                                                           const ZubDescStr& text)
{
    std::uint64_t start = 0;
    std::size_t index = 0;
    ZPBinaryDocument* part = m_document ? m_document->find_part(range.start, start, &index) : nullptr;
    // An edit must stay within one part. With lengths 10 and 5, replacing 4 bytes at 8 would reach
    // 12 and throws, while an insertion at 10 goes to the start of the second part. For the last
    // part, a range past the end is left to its facade.
    if (!part || (index + 1 < m_map.size() && range.start + range.length > start + m_map[index]->length))
    {
        ZubError::clear_thread_description();
        throw ZubError(1003);
    }
    // The guard runs once the range is accepted and before any byte changes.
    if (m_document->m_splice_guard)
        m_document->m_splice_guard(*m_document);
    // The map is not touched here. It follows in tew_spliced when the part's facade reports the
    // edit, which also covers edits made directly on the part.
    return part->get_facade()->splice(Range{range.start - start, range.length}, text);
}

void ZPGuiCompositeBinaryDocument::Editor::tew_spliced(ZubWatcher<Zub::TextEditor>& watcher,
                                                       const Range& range,
                                                       std::uint64_t inserted_length)
{
    auto* entry = reinterpret_cast<SContent*>(watcher.get_tag());
    // The tag is compared as an address and not dereferenced until it is found in the current map,
    // so an entry that is no longer there is ignored.
    auto at = std::find_if(m_map.begin(), m_map.end(),
                           [entry](const std::unique_ptr<SContent>& e) { return e.get() == entry; });
    if (at == m_map.end())
        return;
    // Keeps the entries contiguous: the ones after the spliced part move with it.
    const std::uint64_t start = entry->start;
    // Replacing 2 bytes by 5 in a part of 10 makes it 13 long, and a following part that started
    // at 10 moves to 13.
    entry->length = entry->length - range.length + inserted_length;
    for (auto next = at + 1; next != m_map.end(); ++next)
        (*next)->start = (*(next - 1))->start + (*(next - 1))->length;
    // Sent after the map is updated, so watchers that read the length or data in response see the
    // new layout. The range is moved from the part's positions to those of the whole.
    notify_watchers(Zub::TextEditorSplicedEvent(Range{start + range.start, range.length}, inserted_length));
}
