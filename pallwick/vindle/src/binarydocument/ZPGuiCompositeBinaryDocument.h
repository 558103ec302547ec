// ZPGuiCompositeBinaryDocument: the side document of one role of a binary comparison. It holds
// the binary content documents that make up the side, in order, and presents them as one text,
// its Editor, whose characters are the concatenation of the parts' bytes (encoding 65568). It
// relays its parts' events with positions shifted into the concatenation, translates
// bookmarks to and from its parts, creates and refreshes its part through the application,
// exchanges its whole content with another side for a role swap, and holds the fields that
// scripts compute for the side. In the program's own use a side holds at most one part; the
// content map and the translations work for several.
#pragma once

#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/dynamic/CoordinateSegmentation.h"
#include "Zub/zublib/text/ITextEditorWatcher.h"
#include "Zub/zublib/text/TextEditor.h"
#include "Zub/zublib/text/ZubTextEnumerator.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/vindle/src/binarydocument/IZPBinaryDocumentEvents.h"
#include "pallwick/vindle/src/binarydocument/IZPBookmarkHandler.h"
#include "pallwick/vindle/src/binarydocument/ZPBinaryDocument.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/document/ZPGuiCompositeDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Events to the side's watchers: 2004 then 2005 around every change of the parts (with one
// 85 on the editor between them for the whole change); a part's 2002 and 2003 while the side
// is loaded, its 2004 always, its 2106 shifted by the part's start; 2002 and 2003 around a
// refresh. The editor's watchers get 85 for every splice of a part, shifted by its start.
//
// Positions and lengths are unsigned 64-bit byte counts of the concatenation. Ownership:
// reference counted (atomic), parts held counted. Threads: main thread, like every document;
// comparison tasks read the editor on workers, which the splice guard lets the comparison stop.
class ZPGuiCompositeBinaryDocument : public ZPCountedDocument<ZPGuiCompositeDocument>,
                                     public IZPBinaryDocumentEvents,
                                     public IZPBookmarkHandler
{
    wxDECLARE_DYNAMIC_CLASS(ZPGuiCompositeBinaryDocument);

public:
    class Editor;
    using Part = ZubSmartPtr<ZPBinaryDocument>;
    using Parts = std::vector<Part>;
    using TDynamicFields = ZPConstrainedConfig<ZPVDBinaryFileTypeOptions::SField>;
    using Segmentation = Zub::CoordinateSegmentation<long long, Zub::BaseCoordTraits<long long>>;
    // Called with the side before a splice through the editor reaches a part; what it throws
    // stops the splice.
    using SpliceGuard = std::function<void(ZPGuiCompositeBinaryDocument&)>;

    // No editor until `set_application`, no part, empty dynamic fields.
    ZPGuiCompositeBinaryDocument();
    ~ZPGuiCompositeBinaryDocument() override;

    // ---- ZPVDDocument ----------------------------------------------------------------------
    // Stores the application and the flag, then makes the editor (once).
    void set_application(ZPVindleApp* app, bool flag) override;
    ZPCommandProcessor* get_command_processor() override { return nullptr; }
    void document_was_updated(bool) override {}
    void mark_as_saved() override {}
    void set_modified_state(bool, int) override {}
    // The binary document type.
    const ZPVindleDocumentType* get_document_type() const override;
    // `caches` becomes the side's source cache (borrowed).
    const ZPVindleDocumentType*
    resolve_document_type(const IZPConfigurationObject* options, NQUserInterface* ui,
                          CZUBList<SSourceCachedInformation*>& caches) override;
    // This and the three output operations below: 1002, pending description cleared.
    ZubError serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                              const STargetDescription& target, std::int32_t output_index,
                              NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                              SNQUserSettings* settings, int flags) override;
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
    // Asks the parts in order: false at the first that answers false; true once `error`
    // holds a failure, or when every part answered true.
    bool get_completeness_error(ZubDescriptiveError& error, CompletenessFilter filter) override;
    // Sets the loaded flag, then loads the parts in order up to the first failure; answers the
    // last part's code (0 without parts).
    ZubError load(NQUserInterface* ui) override;
    bool must_be_saved() const override;
    void release_cached_streams() override;
    // 2002; each part is kept when `check` is set and it was loaded without error and is
    // unchanged on disk, else replaced by the application's refreshed document; the first
    // failure stops the walk and is answered; replaced parts change the parts list as a
    // whole; 2003.
    ZubError refresh(bool check, NQUserInterface* ui) override;
    ZubDescStr get_output_display_name(bool, std::int32_t) const override { return ZubDescStr(); }

    // ---- ZPGuiCompositeDocument ----------------------------------------------------------
    // Throws 1003 "more than one source in document" with several parts; the part's
    // description with one; a default description without parts.
    const SSourceDescription& get_source_description() const override;
    // The first part's cache, else the side's own.
    SSourceCachedInformation& get_source_cache() override;
    // Nothing without part and URL, or when the one part has an equal description; else a
    // new part from the application for a URL (its error answered, the parts unchanged), or
    // no part without URL.
    ZubError initialize_composite(const SSourceDescription& description,
                                  const SSourceCachedInformation* cache,
                                  NQUserInterface* ui) override;
    void clear_source_caches() override;
    // The first part's header stream; empty without parts.
    ZubSmartPtr<IZPDCFileStream> get_binary_header_stream(NQUserInterface* ui) override;
    // With another composite binary side: 2004 to both, parts, loaded flags and file-type
    // options swapped, both maps rebuilt, 2005 to both. Another kind: 1029.
    void exchange_content(ZPGuiCompositeDocument& other) override;

    // ---- Own operations ------------------------------------------------------------------
    // Whether the side holds fewer than two parts.
    bool has_at_most_one_source() const { return m_parts.size() < 2; }
    const Parts& get_parts() const { return m_parts; }
    // Replaces the parts list: 2004, the parts re-watched, loaded when the side is, the map
    // rebuilt (one 85), 2005.
    void replace_parts(Parts parts, NQUserInterface* ui);
    // The editor (null before `set_application`).
    const ZubSmartPtr<Editor>& get_editor() const { return m_editor; }
    // The part holding `position` and its start (the last part for the total length); null
    // when none does.
    ZPBinaryDocument* find_part(std::uint64_t position, std::uint64_t& start,
                                std::size_t* index = nullptr) const;
    Segmentation& get_segmentation() { return m_segmentation; }
    const ZubSmartPtr<TDynamicFields>& get_dynamic_fields() const { return m_dynamic_fields; }
    // Deep assignment of the whole configuration.
    void set_dynamic_fields(const ZPConfig& fields) { *m_dynamic_fields = fields; }
    void set_splice_guard(SpliceGuard guard) { m_splice_guard = std::move(guard); }

    // ---- IZPBookmarkHandler (positions of the concatenation) -------------------------------
    std::uint64_t goto_next_bookmark(std::int32_t direction, std::uint64_t position) override;
    void clear_all_bookmarks() override;
    void add_bookmark(std::uint64_t position) override;
    void delete_bookmark(std::uint64_t position) override;
    void get_bookmarks_list(const Range& range, ICollectionPush<unsigned long long>& out) override;

    // ---- IZPBinaryDocumentEvents (the parts' events) ---------------------------------------
    void vdde_document_reload(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override;
    void vdde_snapshots_invalidated(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override;
    void bide_presentation_data_changed(ZubWatcherBase* watcher,
                                        const ZPBinaryPresentationDataEvent& event) override;

private:
    friend class Editor;

    void rewatch_parts();
    void rebuild_map();
    // The start of part `index` in the concatenation (0 without editor).
    std::uint64_t part_start(std::size_t index) const;
    // What the application's side-document calls are given.
    const SZPVindleSharedDocumentsOptions& shared_options() const;
    // A new part over `description` from the application; a ZubError when none can be made.
    Part create_part(const SSourceDescription& description, const SSourceCachedInformation* cache,
                     NQUserInterface* ui);
    static Part as_part(ZubSmartPtr<ZPBaseDocument> document);

    Segmentation m_segmentation;
    ZubSmartPtr<Editor> m_editor;
    Parts m_parts;
    std::vector<std::unique_ptr<ZubWatcher<ZPVDDocument>>> m_part_watchers;
    ZubSmartValue<TDynamicFields> m_dynamic_fields;
    SpliceGuard m_splice_guard;
};

// The concatenation of a side's parts as one byte text. Its content map holds one entry per
// part (start, length, a watcher on the part's facade); reads and splices go to the part whose
// range holds the position, at the position minus its start. Block factor 16384, encoding
// 65568.
//
// Ownership: reference counted through its enumerator side; holds a plain pointer to its
// side, which outlives it or clears it. Main thread.
class ZPGuiCompositeBinaryDocument::Editor : public ZubWatchableForwarder<Zub::TextEditor>,
                                             public ZubTextEnumerator,
                                             public Zub::ITextEditorWatcher
{
public:
    // A range of the concatenation.
    struct SContent
    {
        std::uint64_t start = 0;
        std::uint64_t length = 0;
        ZubWatcher<Zub::TextEditor> watcher;
    };

    explicit Editor(ZPGuiCompositeBinaryDocument* document) : m_document(document) {}
    // Unchains the entries, then its watchers receive 0.
    ~Editor() override;

    // ---- TextEditor ----
    ZubTextEnumerator& get_enumerator() override { return *this; }
    const ZubTextEnumerator& get_enumerator() const override { return *this; }
    // The side's splice guard first; then the part holding the range's start, in its own
    // positions. A range reaching beyond that part (not the last) or no part: ZubError 1003.
    std::uint64_t splice(const Range& range, const ZubDescStr& text) override;

    // ---- ZubTextEnumerator ----
    // Reads across parts until `count` bytes or the end.
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;
    ZubSmartPtr<ZubTextEnumerator> get_snapshot_enumerator() override
    {
        return ZubSmartPtr<ZubTextEnumerator>(this);
    }
    std::uint32_t get_approximate_block_factor() override { return 0x4000; }
    std::uint64_t get_length() override;
    EEncoding get_encoding() override { return ZubEnc::raw_bytes; }

    // ---- ITextEditorWatcher: a part's splice ----
    void tew_spliced(ZubWatcher<Zub::TextEditor>& watcher, const Range& range,
                     std::uint64_t inserted_length) override;

    const std::vector<std::unique_ptr<SContent>>& get_content_map() const { return m_map; }

private:
    friend class ZPGuiCompositeBinaryDocument;

    ZPGuiCompositeBinaryDocument* m_document;
    std::vector<std::unique_ptr<SContent>> m_map;
};
