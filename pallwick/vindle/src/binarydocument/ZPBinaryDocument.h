// ZPBinaryDocument: the document of one binary file, whose bytes it presents as a text
// editor of one-byte characters (65568) through one facade, ZPBinaryDocument::ProxyEditor,
// that lives as long as the document and survives every reload. Files below 1,000,000 bytes
// are read whole into a gap-buffer editor; larger ones stay on disk behind a patching editor
// over the open stream, read in blocks of 16,384 bytes. The document also keeps the user's
// bookmarks on the bytes. It is never written: it cannot be saved, serialised or made read
// only, and never counts as modified.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/dynamic/CoordinateSegmentation.h"
#include "Zub/zublib/sequence/SRange1.h"
#include "Zub/zublib/text/GapBufferTextEditor.h"
#include "Zub/zublib/text/ITextEditorWatcher.h"
#include "Zub/zublib/text/PatchingTextEditor.h"
#include "Zub/zublib/text/TextEditor.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"
#include "pallwick/vindle/src/document/ZPBaseDocument.h"

#include <cstdint>

// Events to the document's watchers (IZPBinaryDocumentEvents): 2004 first in every load,
// 2002 and 2003 around the reloads of `refresh` and `reload`, 2106 when a bookmark is added or
// removed; 0 when it dies. The facade's watchers get 85 (TextEditorSplicedEvent) at the end of
// every load, as (0, length last announced) -> new length (a failed load announces 0, and
// nothing when 0 was announced already), and after every edit made through the facade; 0
// when the facade dies.
//
// Positions and lengths are unsigned 64-bit byte counts. Ownership: reference counted
// (ZubSmartPtr, atomic). Threads: main thread, like every document; in on-disk mode every
// read of the file holds the stream's own lock.
class ZPBinaryDocument : public ZPCountedDocument<ZPBaseDocument>
{
    wxDECLARE_DYNAMIC_CLASS(ZPBinaryDocument);

public:
    class ProxyEditor;
    using Range = Zub::SRange1<unsigned long long>;

    // Files of this many bytes or more are read from disk.
    static constexpr std::uint64_t in_memory_limit = 1000000;
    // The block size of on-disk reads.
    static constexpr std::uint32_t disk_block_size = 16384;
    // `goto_next_bookmark`'s answer when there is none.
    static constexpr std::uint64_t no_bookmark = ~std::uint64_t(0);

    // Not loaded, no content, no bookmark; the facade is made here.
    ZPBinaryDocument();
    ~ZPBinaryDocument() override;

    // The binary document type that `get_document_type` and `resolve_document_type` answer
    // (not owned; null until the type registers itself).
    static void set_binary_document_type(const ZPVindleDocumentType* type);
    static const ZPVindleDocumentType* get_binary_document_type();

    // ---- ZPVDDocument ----------------------------------------------------------------------
    void mark_as_saved() override {}
    const ZPVindleDocumentType* get_document_type() const override;
    // `caches` becomes one entry, the document's own source cache (borrowed).
    const ZPVindleDocumentType*
    resolve_document_type(const IZPConfigurationObject* options, NQUserInterface* ui,
                          CZUBList<SSourceCachedInformation*>& caches) override;
    // 1002, pending description cleared.
    ZubError serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                              const STargetDescription& target, std::int32_t output_index,
                              NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                              SNQUserSettings* settings, int flags) override;
    // Whether the bytes are read from disk; only then `url` receives the effective URL of the
    // source (converted, else local copy, else described). `kind` is ignored.
    bool on_disk_document(ZPUrlPtr& url, int kind) override;
    // False before any load, `error` untouched; else true with the load error when `filter`
    // keeps it, success otherwise.
    bool get_completeness_error(ZubDescriptiveError& error, CompletenessFilter filter) override;
    // Loads once: 0 at once while loaded (whatever the last load gave); else the load's code,
    // recorded with its description, the loaded flag set even on failure.
    ZubError load(NQUserInterface* ui) override;
    // 1002, pending description cleared: a content document never becomes read only.
    ZubError set_read_only_mode(bool read_only, NQUserInterface* ui) override;
    bool must_be_saved() const override { return false; }
    void set_modified_state(bool, int) override {}
    // The output-writing and import operations: 1002, pending description cleared.
    ZubError get_output_targets(bool saving, std::int32_t format,
                                CZUBList<STargetDescription>& targets,
                                ZPVindleDocumentExportOptions* options) override;
    ZubError prepare_load_or_save(bool saving, int flags, std::int32_t format,
                                  SNQUserSettings* settings, NQUserInterface* ui,
                                  std::int32_t& effective_format,
                                  ZPVindleDocumentExportOptions* options, bool& handled) override;
    ZubError find_document_for_format(bool saving, std::int32_t format, SNQUserSettings* settings,
                                      NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                                      ZubSmartPtr<ZPVDDocument>& document) override;
    // With `check` and a successful last load, reloads only when the file changed on disk
    // (a failing check is answered without reloading); otherwise always reloads, between
    // 2002 and 2003. The reload's own code is only recorded.
    ZubError refresh(bool check, NQUserInterface* ui) override;
    ZubDescStr get_output_display_name(bool, std::int32_t) const override { return ZubDescStr(); }

    // ---- ZPBaseDocument --------------------------------------------------------------------
    // A new memory stream at offset 0 holding the first bytes of the content, as many as the
    // largest header length of the configured file types (0 without application); loads
    // first when needed. Fails only when no memory stream can be made.
    ZubError get_content_stream(NQUserInterface* ui, ZubSmartPtr<IZPDCFileStream>& stream) override;
    // 2002, a new load (its code only recorded), 2003; answers 0.
    ZubError reload(NQUserInterface* ui) override;
    bool is_loaded() const override { return m_loaded; }
    bool is_loaded_without_error() const override { return m_loaded && m_load_error.code() < 1000; }

    // ---- Own operations ------------------------------------------------------------------
    // An equal description changes nothing. Another one replaces the description, resets the
    // source cache and drops the content; a loaded document then loads again at once (2004
    // and the facade's 85, no reload events). Answers 0.
    ZubError set_source_description(const SSourceDescription& description, NQUserInterface* ui);
    // `load` (its code ignored: a failed load leaves an empty content), then the facade.
    ZubSmartPtr<ProxyEditor> get_editor(NQUserInterface* ui);
    // The facade without loading.
    const ZubSmartPtr<ProxyEditor>& get_facade() const { return m_facade; }
    // The last load's code and description (success before any load).
    const ZubDescriptiveError& get_load_error() const { return m_load_error; }

    // ---- Bookmarks -------------------------------------------------------------------------
    // At most one per byte; kept in memory only, across reloads, and moved by the edits made
    // through the facade (bookmarks contracted onto one byte become one). Positions are not
    // checked against the content length. Adding or removing one sends 2106 [p, p + 1).
    // Positions beyond the signed 64-bit range are never bookmarked.
    void add_bookmark(std::uint64_t position);
    void delete_bookmark(std::uint64_t position);
    // Pushes the bookmarks of [range.start, range.end] (both included), ascending.
    void get_bookmarks_list(const Range& range, ICollectionPush<unsigned long long>& out) const;
    // The first bookmark at or after `position` (direction >= 0) or the last one strictly
    // before it (direction < 0); `no_bookmark` when there is none.
    std::uint64_t goto_next_bookmark(std::int32_t direction, std::uint64_t position) const;
    // Removes every bookmark, without event.
    void clear_all_bookmarks();

private:
    using BookmarkRegistry =
        Zub::CoordinateSegmentation<long long, Zub::BaseCoordTraits<long long>>;
    // A bookmark: its registered position and the list node that owns it.
    struct SBookmark : BookmarkRegistry::Position
    {
        CZUBListNode<SBookmark>* node = nullptr;
    };

    // Reads the source: in memory below `limit` bytes, else from disk; ends with the facade's
    // notification. The content stays empty on failure.
    ZubError load_content(std::uint64_t limit, NQUserInterface* ui);
    ZubError read_into_memory(const ZubSmartPtr<IZPDCFileStream>& stream, std::uint64_t length);
    void present_from_disk(const ZubSmartPtr<IZPDCFileStream>& stream);
    // No editor, no stream, memory mode; the facade stops following the editor. A stream
    // held for on-disk reading is also dropped from the source cache, so the next load opens
    // the file again (a file replaced on disk is read anew).
    void reset_content_state();
    // A reload between 2002 and 2003.
    void reload_between_events(NQUserInterface* ui);
    // The registered bookmark at `position`, or null.
    SBookmark* find_bookmark(std::uint64_t position) const;
    // The first registered position at or after `position` (the end when none).
    BookmarkRegistry::iterator first_at_or_after(std::uint64_t position) const;
    void remove_bookmark(SBookmark* bookmark);
    // An edit replaced `range` by `inserted` bytes: bookmarks after it shift, those inside
    // it contract onto its start and merge there.
    void move_bookmarks(const Zub::TextEditor::Range& range, std::uint64_t inserted);
    void notify_presentation_changed(std::uint64_t position);

    // Content state.
    bool m_on_disk = false;
    ZubSmartPtr<IZPDCFileStream> m_stream;
    Zub::TextEditor* m_current = nullptr;
    ZubSmartPtr<Zub::PatchingTextEditor> m_patching;
    ZubSmartPtr<Zub::GapBufferTextEditor> m_gap_buffer;
    ZubSmartPtr<ProxyEditor> m_facade;
    // Bookmarks: the registry is destroyed (detaching every position) before the nodes.
    CZUBList<SBookmark> m_bookmark_nodes;
    BookmarkRegistry m_bookmark_registry;
    bool m_loaded = false;
    ZubDescriptiveError m_load_error;
};

// The facade through which every reader reaches the document's bytes: each read goes to the
// document's current editor at the time of the call; with none (never loaded, failed load,
// or the document gone) it reads as empty: no data, length 0, block factor 4096. It always
// reports encoding 65568. Once a load has filled an editor the facade follows it and relays
// every later splice to its own watchers (the document's bookmarks move first).
//
// Ownership: reference counted through its enumerator side; holds a plain pointer to its
// document, which clears it when it dies. Main thread.
class ZPBinaryDocument::ProxyEditor : public ZubWatchableForwarder<Zub::TextEditor>,
                                      public ZubTextEnumerator,
                                      public Zub::ITextEditorWatcher
{
public:
    explicit ProxyEditor(ZPBinaryDocument* document) : m_document(document) {}
    // Its watchers receive 0.
    ~ProxyEditor() override;

    // ---- TextEditor ----
    ZubTextEnumerator& get_enumerator() override { return *this; }
    const ZubTextEnumerator& get_enumerator() const override { return *this; }
    // The current editor's splice; without one ZubError 1003, pending description cleared.
    std::uint64_t splice(const Range& range, const ZubDescStr& text) override;

    // ---- ZubTextEnumerator ----
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;
    std::uint32_t get_approximate_block_factor() override;
    std::uint64_t get_length() override;
    EEncoding get_encoding() override { return ZubEnc::raw_bytes; }

    // ---- Zub::ITextEditorWatcher: the followed editor's splices ----
    void tew_spliced(ZubWatcher<Zub::TextEditor>& watcher, const Range& range,
                     std::uint64_t inserted_length) override;

    // The content length last announced to the watchers.
    std::uint64_t get_announced_length() const { return m_announced; }

private:
    friend class ZPBinaryDocument;

    Zub::TextEditor* current() const { return m_document ? m_document->m_current : nullptr; }
    // Follows `editor` (null: none).
    void follow(Zub::TextEditor* editor) { m_editor_watcher.set_watched_object(editor); }
    // Sends 85 (0, announced length) -> `length` and records `length` as announced.
    void announce(std::uint64_t length);

    ZPBinaryDocument* m_document;
    std::uint64_t m_announced = 0;
    ZubWatcher<Zub::TextEditor> m_editor_watcher{this};
};
