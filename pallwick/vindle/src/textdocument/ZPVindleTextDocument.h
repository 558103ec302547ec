// ZPVindleTextDocument: the comparison document of texts. One to four roles (0 left, 1 right,
// 2 ancestor, 3 result) are read as UTF-8 texts (ZPVindleTextLoading.h) and compared by the
// document's engine; the document keeps per role the text, the encoding found while reading,
// the text file-type options, the loaded flag and the load error, and reopens itself when
// its encodings, sources, GUI type or options change.
//
// Ownership: reference counted like every document; coordinators and viewers are not owned.
// Threads: main thread only; long operations poll the ui's breaker.
#pragma once

#include <exception>

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "Zub/zublib/diff/ZubTextDiffMerge.h"
#include "Zub/zublib/diff/ZubUnixDiff.h"
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"
#include "pallwick/vindle/src/document/ZPVindleFileBasedDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextSavedWork.h"

class IZPStatusBarFields;
class IZPTextViewer;
class SZPSyntaxColouringOptions;
class ZPVindleDocumentXmlExportOptions;
class ZPVindleTextDocument;
class ZubTextEnumerator;
class ZubTextFilter;
class ZubTextStreamIter;
class wxWindow;
namespace ZubInterpreter
{
struct SModuleDesc;
}

// The date and path a patch header shows for one side.
struct SPatchSideHeader
{
    ZubDate date;
    ZubDescStr path;
};

// The data of kind 1 handed to `import_source_data`: a pasted or dropped text.
class ZPVindleTextData : public wxObject
{
public:
    ZPVindleTextData() = default;
    explicit ZPVindleTextData(const ZubDescStr& data) : text(data) {}
    ZubDescStr text;
};

// What a text document asks of the coordinators showing it (the text coordinator implements
// it; other coordinators are not asked).
class IZPTextDocumentCoordinator
{
public:
    virtual ~IZPTextDocumentCoordinator() = default;
    // Whether resolved conflicts may be reset (mode 1: before the sides are exchanged);
    // false when the user refuses.
    virtual bool ask_reset_resolved_conflicts(int mode, NQUserInterface* ui) = 0;
    // Forgets the per-role view state (positions, selections).
    virtual void reset_role_view_state() = 0;
    // Every conflict of the result shown has a resolution.
    virtual bool are_all_conflicts_resolved() const = 0;

    // The view of `role` (0 to 3); null when the coordinator shows none.
    virtual IZPTextViewer* get_text_viewer(std::int32_t role) { (void)role; return nullptr; }
    // The view the user works in; null when none is current.
    virtual IZPTextViewer* get_current_text_viewer() { return nullptr; }
    // The conflict groups whose conflict flag is neither 0 nor 1 (each counted once).
    virtual std::int32_t count_conflicts() const { return 0; }
    // The left or right role whose view was current last, kept for the status summary;
    // only the document's status update writes it.
    virtual std::int32_t get_last_side_role() const { return kRoleUndefined; }
    virtual void set_last_side_role(std::int32_t role) { (void)role; }
    // The coordinator's own edit batches. Without `batch` both restart the document's
    // transaction, so that what follows is an undo step of its own.
    virtual void enter_edit_batch(bool batch) { (void)batch; }
    virtual void exit_edit_batch(bool batch) { (void)batch; }
    // Appends one state per conflict group, in conflict order, with its resolution and its
    // lines in the result view.
    virtual void write_conflict_saved_states(ZPTextConflictStates& states) { (void)states; }
    // The state of conflict group `index` (conflict order) as `write_conflict_saved_states`
    // gives it (start -1: no lines in the result view); false when there is no such group.
    // Base: through `write_conflict_saved_states`.
    virtual bool get_conflict_saved_state(std::int32_t index, STextConflictSavedState& state)
    {
        ZPTextConflictStates states;
        write_conflict_saved_states(states);
        for (auto it = states.Begin(); it != states.End(); ++it, --index)
            if (index == 0)
            {
                state = *it;
                return true;
            }
        return false;
    }
    // The window parenting the document's dialogs; null when none.
    virtual wxWindow* get_dialog_parent() const { return nullptr; }
};

// A side's text as its file stores it, which patches describe: the bytes read, signature
// included, before any conversion or filter.
struct STextStoredSide
{
    // Tagged 65568 (raw bytes); shares the read text's block when there is no signature.
    ZubDescStr bytes;
    // The encoding the text was read in, and the signature's length at the start of `bytes`.
    EEncoding encoding = ZubEnc::unknown;
    std::uint32_t signature_length = 0;
    // The loading filters changed the text (and its saving filters give the bytes back).
    bool filtered = false;
};

// What a text document holds besides its options (roles indexed 0 to 3).
struct STextDocState
{
    // Every side the GUI type needs has been read.
    bool loaded = false;
    // The engine's results are current.
    bool computed = false;
    // Loaded for a patch export, which compares the stored bytes itself: the engine's
    // comparison is computed on first use (`complete_pending_comparison`).
    bool comparison_pending = false;
    ZubTextDiffMerge engine;
    ZubSmartPtr<ZPVindleDocument::SFullDocOptions> full_options;
    // Exactly four elements, element i attached to the description of role i.
    ZPSourcesCache sources_cache;
    IZPDCFileSystemItem::SFileMetaData side_metadata[kRoleCount];
    // In the memory encoding (UTF-8); empty while not loaded.
    ZubDescStr side_texts[kRoleCount];
    // Found while reading; the defaults when nothing was decided or the role is unloaded.
    SEncodingProperties side_encodings[kRoleCount];
    ZubSmartPtr<ZPVDTextFileTypeOptions> side_file_type_options[kRoleCount];
    bool side_loaded[kRoleCount] = {false, false, false, false};
    ZubDescriptiveError side_errors[kRoleCount];
    // Empty while not loaded and for texts that come from no file.
    STextStoredSide side_stored[kRoleCount];
    // The filters of the XML reformatting commands.
    SZPVindleFilters edit_filters;

    STextDocState();
};

class ZPVindleTextDocument : public ZPVindleFileBasedDocument
{
public:
    // The document's undo history (unlimited levels); typing in the editor is mirrored into
    // it (ZPVDTDScintillaAction).
    class TextCommandProcessor : public ZPCommandProcessor
    {
    public:
        // The current command becomes the saved one, and the editor, when there is one,
        // counts its current text as saved.
        void MarkAsSaved() override;
    };

    ZPVindleTextDocument();
    ~ZPVindleTextDocument() override;

    // ---- Set-up ---------------------------------------------------------------------------

    // The common set-up, a copy of `options` (descriptions assigned, export options shared),
    // of `caches` element by element when given, the text type, then the options set
    // (set_diff_options_from_application with notify and `transfer`). Returns 0.
    int initialize_document(ZPVindleApp* application, const SOptions& options,
                            ZPSourcesCache* caches, const SZPVindleAllDocumentsOptions* set,
                            const SMergeDocumentActivity& activity, bool sub_document,
                            bool transfer, NQUserInterface* ui);

    // The languages of file names, for `get_language` (not owned; null: no languages).
    void set_syntax_colouring(const SZPSyntaxColouringOptions* options)
    {
        m_syntax_colouring = options;
    }

    // ---- Loading --------------------------------------------------------------------------

    // Nothing when the comparison is current. Otherwise checks the sources, reads role 0,
    // role 1 for diff2, diff3, merge2 and merge3, role 2 for diff3 and merge3 (a side that
    // fails keeps its error and the next is read; only 1079 ends the load), sets the loaded
    // flag, refreshes the result's file-type options and, for those GUI types, computes.
    ZubError load_content(NQUserInterface* ui);
    // Reads one role (the steps of the side reader); 0 or 1079, every other outcome being
    // kept as the role's load error.
    int load_side(std::int32_t role, NQUserInterface* ui);
    // One role's read in its three steps: `open_side` (the calling thread; 1079 when the
    // source changed, the read's error then being that), `decode_side` (any thread, one
    // role each: the text decoded and converted to the memory encoding), `finish_side`
    // (the calling thread: filters, then the text or the error kept, the stream released).
    struct SSideRead
    {
        ZubSmartPtr<IZPDCFileStream> stream; // null: nothing to read
        ZubDescStr text;
        STextStoredSide stored; // the side's bytes as its file stores them
        ZubDescriptiveError error;
        std::exception_ptr thrown; // what `decode_side` threw on another thread
    };
    int open_side(std::int32_t role, NQUserInterface* ui, SSideRead& read);
    void decode_side(std::int32_t role, SSideRead& read, ZubRunnableBreaker* breaker);
    void finish_side(std::int32_t role, NQUserInterface* ui, SSideRead& read);
    // The application's comparison threads (1 without an application).
    std::int32_t comparison_threads() const;
    // Sides whose lengths are known and add up to less than this many bytes are read and
    // converted one after the other on the loading thread: a worker's start and end cost
    // more than their conversion.
    static constexpr std::uint64_t parallel_decoding_bytes = 64 * 1024;
    // The threads that read and convert the first `opened` of `reads`: 1 for sides under
    // parallel_decoding_bytes together, else the comparison threads.
    std::int32_t decoding_threads(const std::vector<SSideRead>& reads, std::size_t opened) const;
    // 1079 when a source that is not in memory changed on disk after the comparison was
    // computed; else 0.
    int check_sources_unchanged(NQUserInterface* ui);
    // Every left, right or ancestor role with a source URL is loaded and the results are
    // current (or pending).
    bool is_comparison_current() const;
    // The results are computed or pending.
    bool has_comparison() const { return m_state.computed || m_state.comparison_pending; }
    // Computes a pending comparison (silently without `ui`); a failure leaves no context.
    void complete_pending_comparison(NQUserInterface* ui);
    // A single-file document is solved; else the first text coordinator's answer, and
    // without one: a comparing GUI type whose engine context holds no conflict.
    bool is_in_fully_solved_state(SNQUserSettings* settings, NQUserInterface* ui) override;
    // The comparison of the loaded sides (ZPVindleTextDifferences.cpp): nothing while the
    // computed flag is set; 1028 without `ui`; 1038 for a GUI type that compares nothing;
    // else event 2010 to the watchers, then a two-way multi-level comparison (diff2, merge2)
    // or a three-way merge (diff3, merge3) of the texts (a side that failed to load as an
    // empty text). A detected conflict is success (0, flag set); another failure clears the
    // flag and the engine's context and is returned. With `reload_coordinators` the
    // coordinators' after-load steps run after a success.
    ZubError compute_differences(NQUserInterface* ui, bool reload_coordinators) override;
    using ZPVindleFileBasedDocument::compute_differences;

    void unload_side(std::int32_t role, bool keep_comparison);
    void reset_results(bool keep_comparison);
    // The texts go, the results stay.
    void unload_input_files() override;
    void full_reset_document_state() override { reset_results(false); }
    bool is_source_loaded(std::int32_t role) const override { return m_state.side_loaded[role]; }
    void empty_content(std::int32_t role) override { unload_side(role, false); }
    void refresh_result_file_type_options();

    // ---- Sides ----------------------------------------------------------------------------

    // A copy of the role's text; empty when its load failed.
    ZubDescStr get_side_text(std::int32_t role) const;
    // The delimiter to write the role with: the saving one unless it is 100 (keep) and the
    // role is loaded; then the kind ending the text's first line (100 when it has none).
    std::int32_t get_side_line_delimiter(std::int32_t role) const;
    // The saving encoding of the role with its origin (0 loading, 1 saving, 2 the sides).
    SEncodingProperties get_saving_encoding_properties(std::int32_t role,
                                                       std::int32_t& origin) const;
    ZubDescStr get_saving_encoding_label(std::int32_t role) const;
    // True always; the record is the role's load error when the document has the role.
    bool get_side_load_error(std::int32_t role, ZubDescriptiveError& error) const override;
    // 3 for diff2, diff3, merge2 and merge3, else 0.
    std::int32_t get_editing_role() const;
    // The forced language, else the language most file names vote for (the first to reach
    // the top count in role order), else empty.
    ZubDescStr get_language() const;

    // ---- Options --------------------------------------------------------------------------

    // Flips one boolean of a copy of the options set and applies the copy.
    int toggle_option(const char* command);
    // Whether `proposed` compares differently from `current`.
    bool involves_new_differentiation(const SZPVindleAllDocumentsOptions& proposed,
                                      const SZPVindleAllDocumentsOptions& current) const override;
    // Recomputes, rereads or only stores the set; then 2008 and 2006 (0, 1, 0).
    void apply_application_options(const SZPVindleAllDocumentsOptions* set, bool notify,
                                   bool transfer, NQUserInterface* ui);
    // Copies the display record into the current text options and sends 2008.
    void set_display_options(const SZPVindleTextDocumentDisplayOptions& display);

    // ---- Reopening ------------------------------------------------------------------------

    // Without reload: the saving encodings of the role (5: all) and 2006 (0, 0, 1). With
    // reload: the loading encodings, the sides reread.
    int change_encoding(bool reload, std::int32_t role, const SEncodingProperties& properties,
                        NQUserInterface* ui);
    int change_gui_type(std::int32_t gui_type, NQUserInterface* ui);
    // The base's form: change_gui_type without user interface.
    void change_gui_type(std::int32_t gui_type, bool flag) override;
    ZubError change_source(std::int32_t role, const SSourceDescription& description,
                           NQUserInterface* ui) override;
    // Exchanges two of the left, right and ancestor roles (texts, encodings, errors,
    // metadata, descriptions and the engine's sides) after each coordinator agreed.
    void swap_sides(std::int32_t first, std::int32_t second, NQUserInterface* ui);

    // A text enumerator over the role's text (`get_side_text`); always 0. The live text of
    // an editor belongs to the viewer layer.
    int get_side_text_enumerator(std::int32_t role, ZubSmartPtr<ZubTextEnumerator>& out) const;
    // The role's load error.
    const ZubDescriptiveError& get_source_error(std::int32_t role) const
    {
        return m_state.side_errors[role];
    }
    // Fills `header`: a role below 4 with a URL gives its path and the recorded modification
    // date (1970-01-01 00:00 for a deleted file, now when unknown); else a role the document
    // has gives now and the role's label; else 1970-01-01 00:00 and the path unchanged.
    void get_patch_side_header(SPatchSideHeader& header, std::int32_t role) const;
    // Saves the document where it is (load_or_save: saving, ask when the place is not
    // defined, format 0).
    ZubError write_in_place(SNQUserSettings* settings, NQUserInterface* ui);
    // A new empty memory stream: texts have no binary header.
    ZubSmartPtr<IZPDCFileStream> get_side_binary_header_stream() const;

    // ---- Overrides ------------------------------------------------------------------------

    // "TextDocument".
    ZubDescStr get_class() const override;

    // ---- Script objects (ZPVindleTextDocumentScript.cpp) -----------------------------------

    // The "TextDocument" module of the text document type.
    static const ZubInterpreter::SModuleDesc& script_module();
    // "TextDocument.Content" of the role, watching the document; the role's information
    // object with "syntax_colouring_language".
    ZubScriptableObject* get_new_content_scripter(std::int32_t role) override;
    ZubScriptableObject* get_new_info_scripter(std::int32_t role) override;
    // The member "conflicts" besides the document's.
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    // Marks the cached collections, then the base's objects.
    void gc_mark_used(ZubInterpretHeap& heap) const override;
    void forget_script_objects() override;
    // The line-difference collections of couples 0 to 2 and the conflicts collection: made
    // on first request, dropped at every new comparison (event 2010) so that later requests
    // get live ones.
    ZubScriptableObject* script_differences[3] = {nullptr, nullptr, nullptr};
    ZubScriptableObject* script_conflicts = nullptr;
    // Between the viewing (show, diff2, diff3) and the editing twin of the GUI type; the
    // sides are read again and the view state kept. 0 when nothing changes.
    ZubError set_read_only_mode(bool read_only, NQUserInterface* ui) override;

    ZPCommandProcessor* get_command_processor() override { return &m_processor; }
    const ZPVindleDocumentType* get_document_type() const override;
    const ZPVindleDocumentType* resolve_document_type(const IZPConfigurationObject* options,
                                                      NQUserInterface* ui,
                                                      CZUBList<SSourceCachedInformation*>& caches) override;
    bool is_viewable() const override { return true; }
    bool is_able_to_merge_inclusively() const override { return true; }
    bool is_loaded() const override { return m_state.loaded; }
    ZubError load(NQUserInterface* ui) override { return load_content(ui); }
    // 0 when loaded; else load_content.
    ZubError ensure_serializable(std::int32_t format, NQUserInterface* ui) override;
    bool is_usable(std::int32_t role) const override;
    const ZubSmartPtr<SFullDocOptions>& get_full_document_options() const override
    {
        return m_state.full_options;
    }
    ZPSourcesCache* get_sources_cache() const override
    {
        return const_cast<ZPSourcesCache*>(&m_state.sources_cache);
    }
    // Kind 1 (a text) only: it becomes a temporary source for the role, reread; any other
    // kind: 1023 and nothing changes.
    int import_source_data(std::int32_t role, NQUserInterface* ui, std::int32_t data_format,
                           wxObject* data) override;
    const char* get_document_export_menu_name() const override { return "fnTextExportMenu"; }
    // The base's step (the source caches' file types are forgotten when the shared options
    // change), then apply_application_options. The base's answer.
    bool set_diff_options_from_application(const SZPVindleAllDocumentsOptions* options,
                                           std::int32_t notify, std::int32_t transfer,
                                           NQUserInterface* ui) override;
    void change_output_options(const SOutputOptions& options, NQUserInterface* ui, bool notify,
                               bool force) override;

    // ---- Result output and patches (ZPVindleTextResultOutput.cpp, ZPVindleTextPatchExport.cpp)

    // Format 0 (`serialize_result`) and 3 (a patch from the patch export options, or the
    // options set's when `options` is of another class or null) built whole in memory in
    // the saving encoding chosen for `target`, then written to `writer` at once; other
    // formats go to the base (its 1091 becomes "format not yet supported for this type of
    // documents"). `flags` not 0 suppresses the signature; `extra` only reaches the base.
    // Question 5 ("inclusive-merge") answered yes in `settings` lets format 0 write
    // unresolved conflicts. The first failure; else the stream's error state.
    ZubError serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                              const STargetDescription& target, std::int32_t extra,
                              NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                              SNQUserSettings* settings, int flags) override;
    // Writes the result text through `writer` (no explicit line ends): for diff2, diff3,
    // merge2 and merge3 (1091 when read-only) the result view with each unresolved conflict
    // in the configured markers (a first coordinator offering IZPTextResultView), else the
    // engine's merge with the default markers (1007 when not loaded), passed through the
    // result role's saving filters; for other GUI types the editing role's live or loaded
    // text, unfiltered. 1088 for an unresolved conflict without `allow_unresolved`. The
    // writer's conversion failure is returned; nothing is written before the text is whole.
    ZubError serialize_result(ZubTextStreamIter& writer, const SSourceDescription& description,
                              bool allow_unresolved, NQUserInterface* ui);
    // The text replacing conflict `conflict` (-1: the whole texts taken as one) for `roles`
    // (`count` 0 to 3; each role's lines in the given order, no marker lines), or for no
    // role the inclusive rendering with the default markers (left, ancestor in three-way
    // documents, right). `no_line_end` tells that the last line has none; with
    // `add_line_end` such a line gets the result role's delimiter (the saving encoding's
    // default while the kind is 100). `text` is in the wide encoding.
    ZubError build_resolution_text(NQUserInterface* ui, std::int32_t conflict,
                                   const std::int32_t* roles, std::int32_t count,
                                   ZubDescStr& text, bool& no_line_end, bool add_line_end);
    // Format 0 into a memory stream with `properties` as saving properties: the first
    // failure, e.g. 1096 for a character the encoding cannot hold. `role` is not used.
    int test_conversion(std::int32_t role, const SEncodingProperties& properties) override;

    // The patch turning `first`'s text into `second`'s (roles 0 to 3) in `options`' format,
    // appended to `lines`: the two texts as their files store them (`get_patch_text`),
    // compared line by line (a line ends at LF) under the options set's line switches, the
    // line ends compared as `line_ends` says: -1 the options set's switch, 1 compared, 0
    // ignored and a CR before LF left out of both texts (GNU diff's --strip-trailing-cr), 2
    // every white space ignored, line ends and CRs included (GNU diff's -w).
    // `encoding` 65568 keeps every line in its side's bytes; any other encoding converts
    // both texts to it, or to UTF-8 when it cannot hold them. Texts without differences,
    // and a role the document lacks, give no line at all (as GNU diff). Header: `get_patch_side_header`. The engine's 1003 for
    // roles of a couple of a document never compared; throws ZubError 1003 for an unexpected
    // couple.
    ZubError build_patch(std::int32_t first, std::int32_t second,
                         const ZubUnixDiff::SWriterOptions& options, std::int32_t encoding,
                         CZUBList<ZubDescStr>& lines, NQUserInterface* ui,
                         std::int32_t line_ends = -1);
    // The text of `role` as its file stores it; for a text from no file (the result, a
    // pasted text) its UTF-8 bytes; empty for a role the document lacks.
    STextStoredSide get_patch_text(std::int32_t role);
    // build_patch from the options' roles (5 read as left, then right), format, context and
    // line ends.
    ZubError build_patch_from_options(CZUBList<ZubDescStr>& lines, std::int32_t encoding,
                                      const ZPVindleDocumentExportOptions& options,
                                      NQUserInterface* ui);
    // Applies a patch import (format 3 with patch import data and options, else 1003;
    // ZPVindleTextPatchImport.cpp): the state's patch, else the data's first one, to the
    // text of the options' source role (5: left), with the options' direction and tolerance.
    // A dated patch side that contradicts the source's presence rejects the whole item. The
    // patched text goes to the open editor of a single-file document (one undoable edit), to
    // its text in memory without editor, or to the target role's file (a temporary file
    // without URL; nothing written under question 45 "simulate"), which is then reloaded.
    // Logs the outcome per item; the rejected hunks go to the options' rejection output
    // (whole data), or to a reject file "<name>.<extension>" beside the reference role's
    // file, else to the data's rejected texts (one patch of a folder).
    ZubError import_data(std::int32_t format, ZPDocumentImportExportData* data,
                         ZPVindleDocumentExportOptions* options, SNQUserSettings* settings,
                         NQUserInterface* ui, ZPDocumentImportExportState* state) override;
    // Replaces, in the editor of `role`, the part in which `after` differs from `before`
    // (the editor's text) by one edit.
    int replace_changed_part(std::int32_t role, const ZubDescStr& before, const ZubDescStr& after);
    ZubError prepare_load_or_save(bool saving, int flags, std::int32_t format,
                                  SNQUserSettings* settings, NQUserInterface* ui,
                                  std::int32_t& result, ZPVindleDocumentExportOptions* options,
                                  bool& handled) override;

    // ---- Reports (ZPVindleTextReport.cpp) ------------------------------------------------

    // The report under the frame's `root` (formats 4 XML and 5 HTML): "object-type", the
    // title or the statistics-only flag, then the root marked started and "options",
    // "content-info", "statistics" and the line-by-line "details" as the options and the
    // "reports" options ask, each element closed as soon as complete. 1091 "cannot generate
    // XML/HTML export for a single text file" for a GUI type other than diff2 to merge3
    // (nothing written); otherwise the first failure of the serializer, the statistics or
    // the layout. `extra` is the framework's and not read.
    virtual ZubError export_to_xml(std::int32_t format, XmlSerializer& serializer,
                                   XmlSerializer::Element root, void* extra, NQUserInterface* ui,
                                   ZPVindleDocumentXmlExportOptions* options);
    // export_to_xml (the report goes to no folder of its own).
    ZubError export_report(std::int32_t format, XmlSerializer& serializer,
                           XmlSerializer::Element root, const STargetDescription&,
                           NQUserInterface* ui, ZPVindleDocumentXmlExportOptions* options) override
    {
        return export_to_xml(format, serializer, root, nullptr, ui, options);
    }

    // ---- Commands, status and editor (ZPVindleTextCommands.cpp, ZPVindleTextStatus.cpp,
    // ZPVindleTextEditor.cpp) -------------------------------------------------------------

    // 6000 + i (i below 200) chooses favourite language i; the XML reformatting commands
    // run on the editor. Failures are not shown: they set the thread's details only.
    void execute_command(std::int32_t command, NQUserInterface* ui) override;
    // Pretty-prints (`compact` false) or compacts the editor's XML text as one undo step: 0,
    // 1004 when the options box was cancelled, 1091 for a document that is not single-file
    // or a filter that is no text filter, 1002 for a text filter that cannot edit, or the
    // filter's failure (its edits then taken back).
    int reformat_xml(bool compact, NQUserInterface* ui);
    // "fnMergeFileFrameToolbar" for diff2, diff3, merge2 and merge3, else "fnEditFrameToolbar".
    const char* get_toolbar_name() const override;
    // "fnTextComparisonOptionsMenu" for diff2, diff3, merge2 and merge3, else empty.
    const char* get_document_options_menu_name() const override;
    // Encoding, summary (merge GUI types), line and column; the bar's last field emptied.
    int get_status_text(IZPStatusBarFields& bar, int first, int trailing,
                        ZPDiffCoordinator* coordinator) override;
    // The summary markup of pair `pair` (0 ancestor/left, 1 ancestor/right, 2 left/right) of
    // `summary`, with `conflicts` shown when the GUI type is merge2 or merge3 and it is not 0.
    ZubDescStr build_summary_markup(const SComparisonSummary& summary, std::int32_t pair,
                                    std::int32_t conflicts) const;
    // "Line %d/%d" of the view's current line (1-based) and line count; empty without view.
    static ZubDescStr get_line_status_text(const IZPTextViewer* view);
    // "Col %d" of the caret's editor column (1-based); empty without view.
    static ZubDescStr get_column_status_text(const IZPTextViewer* view);
    // The clipboard's text as a temporary source of `role`; 0 and nothing changed when the
    // clipboard cannot open or holds no text.
    int paste_source(std::int32_t role, NQUserInterface* ui) override;

    // The first coordinator when it is a text coordinator; else null.
    IZPTextDocumentCoordinator* get_text_coordinator() const;
    // The first coordinator's view of the editing role; null when none.
    IZPTextViewer* get_editing_viewer() const;
    // The editor's lines without its placeholder lines, no line end added. Requires the
    // editor.
    ZubDescStr get_editor_text() const;
    // The text to output for the editing role: the editor's, else the role's loaded text
    // when loaded; else false and `text` untouched.
    bool get_edited_text(ZubDescStr& text) const;
    // Replaces `length` bytes of the editor's text from `start` (the end clamped to the
    // text's end) by `text`, `end` receiving the end of the inserted text: 0; 1023 when
    // `start` lies beyond the text (nothing changes); 1091 without editor or for another
    // role than the editing role.
    int replace_in_editor(std::int32_t role, std::uint32_t start, std::uint32_t length,
                          const ZubDescStr& text, std::uint64_t& end);
    // The editing role's text and the conflict states from the editor and the coordinator
    // into the document (nothing without editor or when read-only).
    void capture_editor_state();

    const STextDocState& get_state() const { return m_state; }
    STextDocState& get_state_w() { return m_state; }

    // ---- Differences and statistics (ZPVindleTextDifferences.cpp) ---------------------------

    // `fill_comparison_summary` (summary, ui, false).
    ZubError get_comparison_summary(SComparisonSummary& summary, NQUserInterface* ui) override;
    // Computes when needed, then replaces `summary` by the statistics of the text type's
    // profile: 100006 (a side failed other than 1064 and 1068), for diff3 and merge3 the
    // pairs ancestor/left and ancestor/right with their conflicts and the merge members
    // (stopping there with `three_way_part_only`), then the pair left/right (computed on
    // demand: 1028 without `ui` when it is still missing). 1077 without engine context.
    virtual ZubError fill_comparison_summary(SComparisonSummary& summary, NQUserInterface* ui,
                                             bool three_way_part_only);
    // The current text of `role`: 6 the merged text (`get_merged_text` (0)), 3 and any role
    // the document has its loaded text (empty after a failed load). Throws ZubError 1003
    // "get_text with invalid role $0" (the role's key) for another role.
    ZubDescStr get_text(std::int32_t role);
    // The engine's merged text of the comparison: lines keep their own ends, unresolved
    // blocks between the default markers. `selector` selects nothing yet (0). Throws the
    // engine's ZubError.
    ZubDescStr get_merged_text(std::int32_t selector);
    // The text of block `block` under resolution `kind` (the engine's conflict lines) with the
    // conflict markers of the comparison options, joined. Throws the engine's ZubError.
    ZubDescStr get_merged_text_with_markers(ZubRunnableBreaker* breaker, std::int32_t block,
                                            std::int32_t kind);

    // ---- Saved state and replayed work (ZPVindleTextSavedState.cpp) ------------------------

    // The content of status and template files (formats 1 and 2, from write_frame_content):
    // "session-options", then for a status of an editable comparison "current-work-patch"
    // and "conflicts". The first failure.
    int save_to_xml_inner(std::int32_t format, XmlSerializer& serializer,
                          XmlSerializer::Element root, NQUserInterface* ui) override;
    int load_from_xml_inner(ZPVindleApp* application, std::int32_t format,
                            XmlSerializer& serializer, XmlSerializer::Element parent,
                            SZPVindleDocumentCreation& record, NQUserInterface* ui) override;
    // Compares the current result text (side 1) with the default inclusive result text
    // (side 2) into `engine`, every resolved saved conflict's inclusive lines forced to
    // differ.
    int compute_current_work_diff(ZubTextDiffMerge& engine, NQUserInterface* ui);
    // The work as a unified patch (3 lines of context) from "current result text" to
    // "default inclusive result text".
    int build_current_work_patch(ZubUnixDiff::SPatch& patch, NQUserInterface* ui);
    // Replays `patch` onto the default inclusive text of the engine (fnReplayCurrentWork);
    // on success the restored work and `states` become the document's.
    int replay_current_work(ZPTextConflictStates& states, const ZubUnixDiff::SPatch& patch,
                            bool forced, ZubDescStr& report);
    // The conflict states when there is restored work (or a captured result text to
    // restore); null otherwise.
    ZPTextConflictStates* get_restored_work(NQUserInterface* ui);
    ZPTextConflictStates& get_conflict_states_w() { return m_conflict_states; }
    const STextRestoredWork& get_restored() const { return m_restored; }

private:
    // The replay steps of a load: exact, then after question 42 forced, then question 41.
    int replay_saved_work(ZPTextConflictStates& states, const ZubUnixDiff::SPatch& patch,
                          NQUserInterface* ui);
    bool is_comparing_gui_type() const;
    // Runs an editor-friendly text filter over the editor's text as one undo step.
    int apply_filter_to_editor(ZubTextFilter& filter);
    // The reopening steps.
    ZubError close_check(NQUserInterface* ui);
    void unload_roles(std::int32_t role);
    void send_reopened(const SOptions& snapshot);
    void reload_now(NQUserInterface* ui);
    ZPVDTextDiffOptions* current_text_options() const;
    // A copy of the text file-type options of the role's file type (the set's default text
    // file type when the source has none with text options); null without options set.
    ZubSmartPtr<ZPVDTextFileTypeOptions> resolve_file_type_options(std::int32_t role) const;

    STextDocState m_state;
    ZPTextConflictStates m_conflict_states;
    STextRestoredWork m_restored;
    TextCommandProcessor m_processor;
    const SZPSyntaxColouringOptions* m_syntax_colouring = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ZPVindleTextDocument);
};

// True when no load error of roles 0, 1 and 2 is a failure (codes below 1000, 1064 and 1068
// do not count).
bool fnNoSourceLoadFailed(const ZPVindleTextDocument& document);

// Clears the computed flag and the engine's results.
void fnResetComparisonState(STextDocState& state);

// The kind of a change: 5 ignored; with lines on the second side (`inserted`) 3 when the
// first side has lines too, else 0; else 1 when the first side has lines, else 3.
int fnGetTextChangeKind(const ZubLCSDiff::SChange& change);
