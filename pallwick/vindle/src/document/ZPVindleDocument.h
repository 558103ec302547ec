// ZPVindleDocument: the base of every comparison document (text, binary, image, equality
// test, folders): up to four roles (0 left, 1 right, 2 ancestor, 3 result) with their source
// descriptions and caches, the activity it serves, the coordinators of the windows showing
// it, its modified state, per-role filter side effects, the script objects that show it,
// titles and names, the output URL, its events and the reload that restores a view state.
// Also its options (SOptions), output options (SOutputOptions) and the sources proxies.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/ZPSourcesCache.h"
#include "pallwick/vindle/src/document/EMergeDocumentFormat.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/SSourceCachedInformation.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/STargetDescription.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentEvents.h"
#include "pallwick/vindle/src/document/ZPVindleFilterOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"

#include <atomic>
#include <cstdint>
#include <functional>

class IZPDCFileStream;
class IZPStatusBarFields;
class NQUserInterface;
class SZPVindleAllDocumentsOptions;
class SCachedSourcesForDetection;
class ZPCommandProcessor;
class IZPVindleMenu;
class ZPDiffCoordinator;
class ZPGuiCompositeDocument;
class ZPMainFrame;
class ZPDocumentImportExportData;
class ZPDocumentImportExportState;
class ZPVindleApp;
class ZPVindleDocumentExportOptions;
class ZPVindleDocumentXmlExportOptions;
class ZPVindleDocumentType;
class ZPVisualState;
class ZubInterpretHeap;
class ZubScriptableObject;
class wxMenu;
class wxObject;
class wxWindow;
struct SNQUserSettings;

// Role values used throughout (E3WayDifferentiationRole): 0 to 3 are the document's roles,
// 5 ("undefined") stands for no particular role or the first role with a setting.
constexpr std::int32_t kRoleCount = 4;
constexpr std::int32_t kRoleResult = 3;
constexpr std::int32_t kRoleUndefined = 5;

class SZPVindleConfig;
struct SZPVindleDocumentCreation;

// Keeps `id` when `config` has an options set of that identifier and, with a document type
// given, it is the default set's or holds options for that type; else `id` becomes the
// default set's identifier.
void fnKeepValidOptionsSetId(ZubGuid& id, const SZPVindleConfig& config,
                             const ZPVindleDocumentType* type);

struct SFindMRUEntry;
// A find entry's text as a pattern: as it is for a regular expression, else with every
// character that is special in a pattern escaped (Zub::RegularExpression::escape). Walking
// errors of the text are thrown.
ZubDescStr fnPatternFromSearchText(const SFindMRUEntry& entry);

// Load errors that keep a document from being saved: 1000 and above, except 1064 (item
// missing) and 1068.
bool fnIsBlockingLoadError(std::int32_t code);

// The source caches of a comparison walked by index, writable; caches may be null.
class ISourcesCachePointersProxy : public SSourcesCachePointersProxyConst
{
public:
    virtual SSourceCachedInformation* get_source_cache_w(std::uint32_t i) const = 0;
    const SSourceCachedInformation* get_source_cache(std::uint32_t i) const override
    {
        return get_source_cache_w(i);
    }
};

class ZPVindleDocument : public ZPVDDocument
{
public:
    // ---- Options ------------------------------------------------------------------------

    struct SOutputOptions;

    // The identity of a comparison (also the key under which the application finds an open
    // document): the presentation, the document type and one description per role (index =
    // role). Copies copy the descriptions by value and share the attached export options.
    struct SOptions
    {
        std::int32_t gui_type = gui_type_none; // EZPVindleGuiType
        // Registered type, not owned; null until chosen.
        const ZPVindleDocumentType* document_type = nullptr;
        ZubSmartValue<SSourceDescription> sources[kRoleCount];
        // The container of a sub-document, not owned; null for a top-level document.
        ZPVDDocument* container_document = nullptr;
        // Attached export options (counted) and their two companion values, copied with
        // the options and not interpreted here.
        ZubSmartPtr<ZPVindleDocumentExportOptions> export_options;
        std::int32_t export_values[2] = {0, 0};

        explicit SOptions(std::int32_t gui = gui_type_none) : gui_type(gui) {}
        SOptions(const SOptions&) = default;
        // Assigns each description in place: source caches point at these objects, so an
        // assignment (or reset) never replaces them.
        SOptions& operator=(const SOptions& other);
        virtual ~SOptions() = default;

        // Role 0 to 3, not checked.
        const SSourceDescription& get_source(std::int32_t role) const { return *sources[role]; }
        SSourceDescription& get_source_w(std::int32_t role) { return *sources[role]; }

        // GUI type none, no document type, default descriptions, no attachment.
        void reset();
        // The options of a new comparison of `type` (ZPVindleDocumentOpening.cpp): as a diff,
        // the sides remembered by the open dialog (3 when none; the configuration's MRU
        // record of the type is made when absent) in the diff or merge GUI type; otherwise
        // edit for texts and show for other kinds. Throws ZubError 1003 for a remembered
        // count other than 1 to 3.
        static SOptions make_default(SZPVindleConfig& config, const ZPVindleDocumentType* type,
                                     bool as_diff, bool as_merge);
        // Exchanges the descriptions of two roles.
        virtual void swap_sources(std::int32_t role_a, std::int32_t role_b);

        // Comparisons, transfers and the options element (ZPVindleDocumentOptions.cpp).
        bool equals(const SOptions& other) const;
        bool same_sources(const SOptions& other) const;
        unsigned hash() const;
        void transfer_from(const SOptions& other);
        void set_output_options(const SOutputOptions& output);
        // The document type for these options' sources: the type they name when it accepts
        // `activity` (not proposed by detection); otherwise the type detection chooses from
        // `sources` (ZPVindleDocumentType::detect_document_type), null when none. Failures of
        // the detection are thrown as ZubError (SCachedSourcesForDetection.cpp).
        const ZPVindleDocumentType* find_document_type(
            SCachedSourcesForDetection& sources, const SZPVindleAllDocumentsOptions* options_set,
            const SMergeDocumentActivity& activity) const;
        int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                        XmlSerializer::Element parent, int mode, const ISourcesCachePointersProxy* caches) const;
        int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                          XmlSerializer::Element parent, const ISourcesCachePointersProxy* caches);
    };

    // The output side of the options, built from the options and the source caches.
    struct SOutputOptions
    {
        bool output[kRoleCount] = {false, false, false, false};
        bool writable[kRoleCount] = {false, false, false, false};
        SSourceDescription result;
        ZubSmartPtr<ZPVindleDocumentExportOptions> export_options;
        std::int32_t export_values[2] = {0, 0};

        // Every role with the output flag has a usable place (the result's URL writable, the
        // other roles writable), and at least one role has the flag.
        bool are_output_places_well_defined() const;
        // Equal results, the same attachment and equal flags (ZPVindleDocumentOptions.cpp).
        bool operator==(const SOutputOptions& other) const;
    };

    // What the document holds of its options: the SOptions and the options set in force.
    // Scripts see it as "Document.Parameters" (ZPVindleDocumentScript.cpp): the four role
    // descriptions, "document_type", "gui_type" and "settings". Counted; main thread.
    struct SFullDocOptions : public ZPCounted<IZPConfigurationObject>
    {
        SOptions options;
        ZubSmartPtr<SZPVindleAllDocumentsOptions> alldocs_options;

        SFullDocOptions();
        // Copies `given` and shares `set`.
        SFullDocOptions(const SOptions& given, const ZubSmartPtr<SZPVindleAllDocumentsOptions>& set);
        SFullDocOptions(const SFullDocOptions& other);
        ~SFullDocOptions() override;

        ZubDescStr get_class() const override;
        // "options" (the SOptions, no source caches) then "settings" (the options set); the
        // load stops at the first failure.
        int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                        int mode) const override;
        int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                          Element parent) override;
        // Equal SOptions and equal options sets; assignment copies both (1029 for another
        // class).
        bool operator==(const IZPConfigurationObject& other) const override;
        IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override;
        const ZubInterpreter::SNativeTypeDesc* get_native_type_description() const override;
        void* get_native_type_ptr() const override { return const_cast<SFullDocOptions*>(this); }

        wxDECLARE_DYNAMIC_CLASS(SFullDocOptions);
    };

    // ---- Construction -------------------------------------------------------------------

    // The activity {unknown, none, sub-document} until `initialize_document`. `app` may be
    // null (set later by `set_application`).
    explicit ZPVindleDocument(ZPVindleApp* app = nullptr);
    // Frees the coordinator list (never the coordinators) and the side-effect lists.
    ~ZPVindleDocument() override;

    // ---- ZPDocument / ZubWatchable ------------------------------------------------------

    void notify_watchers(const ZubWatcherEvent& event) override;
    void notify_watchers_async(ZubRunnableHandler* handler, const ZubWatcherEvent& event) override;
    void kill_watchable() override;
    void chain_watcher(ZubWatcherBase* watcher, ZubWatchable* watchable) override;
    void unchain_watcher(ZubWatcherBase* watcher) override;

    // Atomic count; the tag is ignored. `release` deletes the document when the count
    // reaches 0 and answers true then only. Any thread.
    void add_ref(int n = 0) override;
    bool release(int n = 0) override;
    std::int32_t get_ref_count() const override;
    // None by default.
    ZPCommandProcessor* get_command_processor() override { return nullptr; }
    // Commits the command processor's open transactions and marks it saved, then clears
    // both modified flags (telling the coordinators).
    void mark_as_saved() override;

    // ---- Common set-up ------------------------------------------------------------------

    // The first step of every initialize_document: the application, the sub-document flag
    // and the activity.
    void setup_document(ZPVindleApp* application, const SMergeDocumentActivity& activity,
                        bool sub_document);
    // Whether a command-line run that wrote this document's output ends as for differing
    // sources (exit code 1), as comparisons of pictures do. Base: false.
    virtual bool written_output_ends_as_different() { return false; }
    // The set-up the application gives a new document of a kind it does not know (one that
    // lives in a program module): the kind's initialize_document with `options`, `caches`, the
    // options set and the activity. Base: 1091 "no initialisation for this document class".
    virtual ZubError initialize_new_document(ZPVindleApp* application, const SOptions& options,
                                             ZPSourcesCache* caches,
                                             const SZPVindleAllDocumentsOptions* set,
                                             const SMergeDocumentActivity& activity,
                                             NQUserInterface* ui);

    // ---- Modified state -----------------------------------------------------------------

    // Kind 0 clears the options-modified flag, 1 sets it, 2 keeps it. Does nothing when
    // nothing changes; else stores and tells every coordinator (notification 5 with
    // `modified || options-modified`).
    void set_modified_state(bool modified, int kind) override;
    // Content or options modified / content modified.
    bool must_be_saved() const override { return m_modified || m_modified_mode; }
    bool content_must_be_saved() const override { return m_modified; }
    // 7 unless the content must be saved; then 1 for a collection, else 0.
    std::int32_t get_format_to_save_on_close() const override;

    // ---- Roles, options, names ----------------------------------------------------------

    // The full options (SOptions and options set); kinds keep them.
    virtual const ZubSmartPtr<SFullDocOptions>& get_full_document_options() const = 0;
    const SOptions& get_document_options() const;
    SOptions& get_document_options_w();
    // The options set in force (may be null).
    virtual const SZPVindleAllDocumentsOptions* get_document_alldocs_options_ro() const;
    // The identifier of the options set in force (the null GUID without one).
    virtual ZubGuid get_optionsset_id() const;

    std::int32_t get_gui_type_value() const { return get_document_options().gui_type; }
    // Show, diff2 or diff3 / show or edit.
    bool is_read_only() const override;
    bool is_mono_file() const override;
    // The container recorded in the options.
    ZPVDDocument* get_container_document() const override;
    const SMergeDocumentActivity& get_activity() const { return m_activity; }

    // Roles 0..3 whose description holds a URL; false for other values.
    virtual bool has_role(std::int32_t role) const;
    // Whether the presentation has the role: left always; nothing else for a one-file
    // document; right always; the ancestor for diff3 and merge3; the result unless read-only.
    virtual bool has_side(std::int32_t role) const;
    // Whether role 0..3 is loaded; `error` its load error. Kinds; base: loaded, no error.
    virtual bool get_side_load_error(std::int32_t role, ZubDescriptiveError& error) const;
    // Every role loaded; `error` the first role error (non-zero, accepted by `filter`).
    bool get_completeness_error(ZubDescriptiveError& error, CompletenessFilter filter) override;
    // Whether a role's source can be compared as it stands; base: always (0).
    virtual ZubError check_role_source(std::int32_t role, NQUserInterface* ui)
    {
        (void)role, (void)ui;
        return ZubError();
    }
    // `check_role_source` of roles 0 to 3; false when one refuses (1000 or more). `first`
    // keeps the first refusal that `filter` accepts.
    bool check_sources(ZubDescriptiveError& first, CompletenessFilter filter, NQUserInterface* ui);
    // Complete for the document base, or every role loaded without a blocking error
    // (fnIsBlockingLoadError) while a window shows the document or setting 8
    // ("save-even-if-missing") answers yes; `error` the first blocking error.
    bool is_complete_enough(SNQUserSettings* settings, NQUserInterface* ui,
                            ZubDescriptiveError& error) override;
    // Detaches a sub-document from its container (0 for another document); with `ui`,
    // question 2 is asked first (never remembered) and any answer but yes gives 1004.
    ZubError detach_from_container(NQUserInterface* ui) override;
    // Applies new options to the open document: the same document type and container
    // (else 1023), each role's source change, the GUI type's read-only and three-way
    // switches (1023 between one file and a comparison), then the options set (through the
    // application with `options_set_flag`, else set_diff_options_from_application).
    virtual ZubError change_options(const SFullDocOptions& options, NQUserInterface* ui,
                                    bool application_flag, bool options_set_flag);
    // The kind's per-role source change (its code) and two-way/three-way switch; nothing
    // here (0).
    virtual ZubError change_source(std::int32_t role, const SSourceDescription& description,
                                   NQUserInterface* ui);
    virtual void change_gui_type(std::int32_t gui_type, bool flag);
    // The document type's name, the file type in use of the role's cache (the null
    // identifier without cache) and the options set's identifier.
    SZPVindleFileTypeId get_role_options_key(std::int32_t role) const;

    // ---- Languages menu ---------------------------------------------------------------

    // The first language item's id; item i of the favourite languages has id + i.
    static constexpr int kFirstLanguageId = 6000;
    // Replaces the leading language items (up to and with the first separator, when the menu
    // has more than one item and a separator) by one check item per favourite language of
    // the application's configuration and a separator, then uncheck_languages_menu. Null
    // menu: nothing. 0.
    virtual ZubError fill_languages_menu(IZPVindleMenu* menu);
    // Unchecks the items of ids 6000 to 6000 + (item count - 3); kinds that know their
    // language check it afterwards. 0.
    virtual ZubError uncheck_languages_menu(IZPVindleMenu* menu);
    // The favourite languages of the application's configuration (none without one).
    virtual CZUBList<ZubDescStr> get_favourite_languages() const;
    virtual bool is_usable(std::int32_t role) const { return has_role(role); }
    virtual bool is_folder() const { return false; }
    bool is_collection() const override { return is_folder(); }
    virtual bool is_able_to_merge() const { return true; }
    virtual bool is_able_to_merge_inclusively() const { return false; }
    virtual bool uses_dynamic_diff_algorithm() const { return is_collection(); }
    bool is_in_fully_solved_state(SNQUserSettings*, NQUserInterface*) override { return false; }
    virtual bool is_loaded() const { return false; }

    // A copy of the loading (true) or saving encoding properties of a role; role 5: the
    // first role 0..3 whose encoding is set, else role 0's saving properties.
    SEncodingProperties get_encoding_properties(bool loading, std::int32_t role) const;

    // The output flags, writability and result of the options with the document's caches.
    SOutputOptions get_output_options() const;
    static SOutputOptions make_output_options(const SOptions& options,
                                              const ISourcesCachePointersProxy& caches);
    // Where the merge result goes (format-7 export targets of a comparison), or null.
    ZPUrlPtr get_output_url() const override;
    // The output URL's last path component without extension, else the options set's name.
    ZubDescStr get_document_name() const;
    // The window title (Algorithms of the title); format 9 for the plain title.
    virtual ZubDescStr get_title(bool full_path, std::int32_t format) const;
    // The places to write: format 0 the roles with the output flag (extra value -1), other
    // formats the export options' targets (created when missing).
    ZubError get_output_targets(bool saving, std::int32_t format,
                                CZUBList<STargetDescription>& list,
                                ZPVindleDocumentExportOptions* options) override;

    // The export (`saving`) or import options of a format in the options set; 1091 when
    // absent (and not created).
    ZubError find_or_create_inout_options(bool saving, std::int32_t format,
                                          ZubSmartPtr<ZPVindleDocumentExportOptions>& out,
                                          bool create) override;
    ZubError find_inout_options(bool saving, std::int32_t format,
                                ZubSmartPtr<ZPVindleDocumentExportOptions>& out) override;
    // The report options an XML or HTML export of `format` uses: `given` when it is report
    // options, else the options set's own for the format (held in `found`); null for none.
    ZPVindleDocumentXmlExportOptions* get_report_options(
        std::int32_t format, ZPVindleDocumentExportOptions* given,
        ZubSmartPtr<ZPVindleDocumentExportOptions>& found);

    // ---- Saving, outputs and comparison results (ZPVindleDocumentSaving.cpp) -----------

    // The comparison statistics: members addressed by group base + item (10000 x couple,
    // 100000 the whole comparison), set or unset (ZPVindleComparisonResults.h).
    using SComparisonSummary = ZubDataSet;
    // Fills `summary` along the document type's statistics profile. Base: 1091.
    virtual ZubError get_comparison_summary(SComparisonSummary& summary, NQUserInterface* ui);
    // Where to write (the output location): a merge result (format 0, or 1 and 7 for a
    // single-file document that is not a folder comparison) from the output options or the
    // save-file selector; formats 1, 2, 7 through the export options' `ensure_location`;
    // formats 3, 4, 5, 8 through the reports dialog when `flags` (the interaction: 0 never
    // asks, 1 always, other values when needed) allows. `effective_format` receives the
    // format to use (0 for a merge result); `handled` is set when the reports dialog
    // exported already. Loading: nothing (0).
    ZubError prepare_load_or_save(bool saving, int flags, std::int32_t format,
                                  SNQUserSettings* settings, NQUserInterface* ui,
                                  std::int32_t& effective_format,
                                  ZPVindleDocumentExportOptions* options, bool& handled) override;
    // The base writer: formats 1, 2, 4, 5 as the XML frame (UTF-8, streamed, without the
    // declaration when `flags` suppresses the prologue); format 3 as one untranslated
    // sentence ("Files $0 and $1 are identical" ...); other formats 1091 "in
    // ZPVindleDocument::serialize_output". Kinds override it for the formats they write.
    ZubError serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                              const STargetDescription& target, std::int32_t output_index,
                              NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                              SNQUserSettings* settings, int flags) override;
    // ---- Opening saved comparisons (ZPVindleDocumentOpening.cpp) --------------------------

    // Opens a status (".crvs") or template (".crvt") file: the root element decides the
    // format actually used (`format`, 1, 2, 7 or 9, is only the caller's wish); the class
    // named in the file is created only when it is a comparison document. A status file
    // that does not start a new comparison (`from_template` false) becomes the document's
    // status location. Throws ZubError: 1064, 1040, 1091, 1090 and the loader's failures.
    static ZubSmartPtr<ZPVindleDocument> load_new_document(const ZPUrlPtr& url,
                                                           ZPVindleApp* application,
                                                           std::int32_t format,
                                                           const SMergeDocumentActivity& activity,
                                                           bool from_template);
    // The kind's content of a saved comparison under `parent` (the frame read already into
    // `record`). Base: 1091.
    virtual int load_from_xml_inner(ZPVindleApp* application, std::int32_t format,
                                    XmlSerializer& serializer, XmlSerializer::Element parent,
                                    SZPVindleDocumentCreation& record, NQUserInterface* ui);
    // The document that performs an import (`saving` false) or export of `format` when this
    // one cannot: `target` receives it (emptied first); 0 with `target` empty means this
    // document performs it. 1007 when no document can.
    ZubError prepare_import_export_document(bool saving, std::int32_t format,
                                            SNQUserSettings* settings, NQUserInterface* ui,
                                            ZPVindleDocumentExportOptions* options,
                                            ZubSmartPtr<ZPVDDocument>& target);

    // The kind's content inside the XML frame of `serialize_output` (after the options
    // element), under `root`. Base: nothing, 0.
    virtual int write_frame_content(std::int32_t format, XmlSerializer& serializer,
                                    XmlSerializer::Element root, const STargetDescription& target,
                                    NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                                    bool suppress_prologue);

    // ---- Events, sources, reload --------------------------------------------------------

    // Refreshes the coordinators' saved state when the document has an output URL (unless
    // `keep_modified_state`), re-gathers the watched URLs for 2007, then tells the watchers.
    void notify_document_event(const ZubWatcherEvent& event, bool keep_modified_state);
    // Changes one role's description: in place (2007 sent) for a new title or output flag
    // and for the result role; otherwise sets `reload_needed` (and, with `reload`, offers to
    // save first). 0, or the save offer's failure.
    virtual int update_source_description(std::int32_t role, const SSourceDescription& description,
                                          bool reload, NQUserInterface* ui, bool& reload_needed);
    // Reloads, refreshes the coordinators, gives the first one `state`, sends 2006 (1, 0, 0).
    virtual int reload_with_visual_state(NQUserInterface* ui, const ZPVisualState* state);
    // The load when loaded or shown by a coordinator; else 0.
    virtual ZubError reload(NQUserInterface* ui);
    // Whether the kind is loaded even when no window shows it; false here.
    virtual bool must_always_load() const { return false; }
    // The load when the kind must always load or a coordinator is registered; else 0.
    virtual ZubError load_if_shown(NQUserInterface* ui);
    // The output options changed; kinds apply them.
    virtual void change_output_options(const SOutputOptions& options, NQUserInterface* ui,
                                       bool flag_a, bool flag_b);
    // Kinds; 1091 here.
    virtual ZubError refresh(bool flag, std::int32_t role, NQUserInterface* ui);
    // The three-argument refresh with role 5.
    ZubError refresh(bool flag, NQUserInterface* ui) override
    {
        return refresh(flag, kRoleUndefined, ui);
    }

    // ---- Coordinators -------------------------------------------------------------------

    void register_coordinator(ZPDiffCoordinator* coordinator);
    // Removes the coordinator (nothing when absent), detaches a sub-document from its
    // container without asking, and when none remains runs last_coordinator_unregistered.
    void unregister_coordinator(ZPDiffCoordinator* coordinator);
    const CZUBList<ZPDiffCoordinator*>& get_coordinators() const { return m_coordinators; }
    // Every coordinator's before-load / after-load step, in registration order.
    void coordinators_before_load();
    void reload_coordinators();
    // The first coordinator's visual state / frame; null when none.
    ZubSmartPtr<ZPVisualState> save_visual_state() const;
    ZPMainFrame* get_first_coordinator_frame() const;
    // Gives every coordinator the options set in force, in registration order.
    virtual void apply_options_to_coordinators();
    virtual void last_coordinator_unregistered() {}

    // ---- Sources caches -----------------------------------------------------------------

    // The caches of the roles; null without caches.
    virtual ZPSourcesCache* get_sources_cache() const { return nullptr; }
    // The document type able to serve `activity` from this document's sources: find_document_type
    // on a copy of its options (descriptions and GUI type; its own type only while it serves a
    // view) with its options set, over `storage`, refilled with copies of its caches (over its
    // own descriptions: `storage` must not outlive the document). Converters run on the
    // copies. Null when none; failures are thrown as ZubError.
    virtual const ZPVindleDocumentType* find_document_type_for_usage(
        const SMergeDocumentActivity& activity, NQUserInterface* ui, ZPSourcesCache& storage);
    // The composite sub-document holding the source of `role` (0 to 3); empty here (kinds
    // built from side documents answer theirs).
    virtual ZubSmartPtr<ZPGuiCompositeDocument> get_composite_document(std::int32_t role) const;
    // Element `role` of get_sources_cache; null when there is none.
    virtual SSourceCachedInformation* get_side_source_cache(std::int32_t role) const;
    // The file type recorded in the role's cache; the null GUID without cache.
    virtual ZubGuid get_side_file_type_id(std::int32_t role) const;
    // Drops the open stream of every source cache.
    void release_cached_streams() override;

    // ---- Operations a kind may not support (1091) ---------------------------------------

    // `state`: the import's state; `coordinator`: the window the import is shown in (both
    // may be null).
    virtual int do_specific_import_usage(std::int32_t usage, std::int32_t format,
                                         SNQUserSettings* settings, NQUserInterface* ui,
                                         ZPVindleDocumentExportOptions* options,
                                         ZPDocumentImportExportData* data,
                                         ZPDocumentImportExportState* state = nullptr,
                                         ZPDiffCoordinator* coordinator = nullptr);
    virtual int detach_sub_document(ZPVindleDocument* document);
    virtual int paste_source(std::int32_t role, NQUserInterface* ui);
    virtual int import_source_data(std::int32_t role, NQUserInterface* ui,
                                   std::int32_t data_format, wxObject* data);
    virtual int test_conversion(std::int32_t role, const SEncodingProperties& properties);
    virtual void execute_command(std::int32_t command, NQUserInterface* ui);
    virtual const char* get_document_export_menu_name() const { return "fnNoExportMenu"; }
    // The window's toolbar and options menu resources; none here.
    virtual const char* get_toolbar_name() const { return ""; }
    virtual const char* get_document_options_menu_name() const { return ""; }
    // Fills the document's fields of the main window's status bar: from `first` up to, not
    // including, the bar's last `trailing` fields, which are the window's. `coordinator` is
    // the current frame's (may be null). 0; the base owns no field.
    virtual int get_status_text(IZPStatusBarFields& bar, int first, int trailing,
                                ZPDiffCoordinator* coordinator)
    {
        (void)bar, (void)first, (void)trailing, (void)coordinator;
        return 0;
    }
    // Converts a role's content to `properties`; success without effect here.
    virtual ZubError convert_content(std::int32_t role, const SEncodingProperties& properties,
                                     NQUserInterface* ui)
    {
        (void)role, (void)properties, (void)ui;
        return ZubError();
    }
    // The stream of a role's binary header; none here.
    virtual ZubSmartPtr<IZPDCFileStream> get_side_binary_header_stream(std::int32_t role,
                                                                       NQUserInterface* ui)
    {
        (void)role, (void)ui;
        return {};
    }
    // Forwards to set_diff_options_from_application.
    virtual bool set_document_alldocs_options(const SZPVindleAllDocumentsOptions* options,
                                              std::int32_t flags_a, std::int32_t flags_b,
                                              NQUserInterface* ui);
    // Base of every kind's override: true and nothing changed when the shared documents
    // options equal the document's; else the document holds a copy of `options` from now on
    // (the caller's set may live anywhere) and the file type in use of every source cache is
    // cleared (false).
    virtual bool set_diff_options_from_application(const SZPVindleAllDocumentsOptions* options,
                                                   std::int32_t flags_a, std::int32_t flags_b,
                                                   NQUserInterface* ui);

    // ---- Script objects -----------------------------------------------------------------

    // The per-role script objects, made on first request and kept (on the script heap).
    ZubScriptableObject* get_content_scripter(std::int32_t role);
    ZubScriptableObject* get_info_scripter(std::int32_t role);
    virtual ZubScriptableObject* get_new_content_scripter(std::int32_t role);
    virtual ZubScriptableObject* get_new_info_scripter(std::int32_t role);
    // Marks every non-null script object of the document, then the script base.
    void gc_mark_used(ZubInterpretHeap& heap) const override;
    // The members "content", "parameters" and "information" before the ordinary ones
    // (ZPVindleDocumentScript.cpp): "content" ignores writes, "parameters" takes only a
    // Document.Parameters and reopens the document with it; none of the three is deleted.
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    RuntimeError set_state(const SZubSOI& id, ZubInterpretStack& stack,
                           const ZubVariant& value) override;
    bool delete_member(const SZubSOI& id, ZubInterpretHeap& heap) override;
    // On a heap the document is counted once and takes the prototype of its class; a
    // release by the heap drops that count (the count alone owns the document).
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override;
    // Forgets every cached script object (the heap frees those it no longer reaches once
    // the document left it). Kinds with caches of their own extend it.
    virtual void forget_script_objects();

    // The content and information collection scripters (made by the script layer).
    ZubScriptableObject* content_collection_scripter = nullptr;
    ZubScriptableObject* info_collection_scripter = nullptr;

    // Per role, what the pre-comparison filters left behind (references released with the
    // document).
    SFiltersSideEffectsByRole side_effects;

    // ---- Application services --------------------------------------------------------

    // What the documents ask of the application; replaceable (tests install fakes). Main
    // thread.
    struct SApplicationHooks
    {
        // Applies an options set to one document, without its prior question (the
        // application's apply_options_set). Built-in: 1091.
        std::function<ZubError(ZPVindleApp* app,
                               const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options,
                               ZPVindleDocument& document, bool flag)>
            apply_options_set;
        // The options-sets dialog, run modally for the document (GUI seam; null headless:
        // nothing is shown). `page` is the page to open, -1 for the remembered one.
        std::function<void(ZPVindleApp* app, ZPVindleDocument& document, NQUserInterface* ui,
                           int page)>
            run_options_sets_dialog;
        // Refreshes the main frame after the options sets changed; null without one.
        std::function<void(ZPVindleApp* app)> refresh_main_frame;
    };
    static SApplicationHooks& application_hooks();
    // Asks the application to apply `options` to this document alone (its apply_options_set,
    // without the prior question, `flag` passed on). Its messages to the user are the only
    // feedback: nothing is returned.
    void apply_options_set(const ZubSmartPtr<SZPVindleAllDocumentsOptions>& options, bool flag);
    // Runs the options-sets dialog for this document (hook run_options_sets_dialog), then
    // lets the application store the document's options into its set
    // (save_document_options_set, no settings) and refreshes the main frame. Always 0.
    virtual ZubError edit_options_sets(NQUserInterface* ui, int page);
    // Lets the application store the document's options into its set (`settings` answer its
    // questions; null: fresh ones), then the key under which the configuration holds the set
    // of the document's options-set identifier; empty without application or such a set.
    ZubDescStr save_options_to_options_set(SNQUserSettings* settings);

    // ---- Workspaces store ---------------------------------------------------------------

    std::int32_t get_gui_type() const override { return get_gui_type_value(); }
    const SSourceDescription& get_source(int role) const override
    {
        return get_document_options().get_source(role);
    }
    ZubDescStr get_document_type_name() const override;
    ZubDescStr get_options_set_name() const override;
    ZubDescStr make_sources_title() const override { return get_title(false, merge_format_none); }

protected:
    // The title from the options alone.
    static ZubDescStr title_from_options(const SOptions& options, bool full_path);

    bool m_modified = false;
    bool m_modified_mode = false;
    SMergeDocumentActivity m_activity;
    CZUBList<ZPDiffCoordinator*> m_coordinators;
    ZubScriptableObject* m_content_scripters[kRoleCount] = {};
    ZubScriptableObject* m_info_scripters[kRoleCount] = {};

private:
    std::atomic<std::int32_t> m_ref_count{0};
    ZubWatched m_watched;
    // The script heap holds one count while the document is on it.
    bool m_script_counted = false;

    wxDECLARE_ABSTRACT_CLASS(ZPVindleDocument);
};

// 2007: the document was reopened on other sources; carries the options before the change.
class ZPVindleDocumentReopenedEvent : public ZubWatcherEvent
{
public:
    explicit ZPVindleDocumentReopenedEvent(const ZPVindleDocument::SOptions& previous)
        : ZubWatcherEvent(event_doc_reopened), previous_options(previous)
    {
    }
    ZubWatcherEvent* clone() const override { return new ZPVindleDocumentReopenedEvent(*this); }

    ZPVindleDocument::SOptions previous_options;

protected:
    ZPVindleDocumentReopenedEvent(const ZPVindleDocumentReopenedEvent&) = default;
};

// Proxy over a document: 4 sources, cache i = the document's get_side_source_cache (i); null
// without document.
class SDocSourcesCachePointersProxyConst : public ISourcesCachePointersProxy
{
public:
    explicit SDocSourcesCachePointersProxyConst(const ZPVindleDocument* document)
        : m_document(document)
    {
    }
    std::uint32_t get_sources_count() const override { return kRoleCount; }
    SSourceCachedInformation* get_source_cache_w(std::uint32_t i) const override
    {
        return m_document ? m_document->get_side_source_cache(static_cast<std::int32_t>(i))
                          : nullptr;
    }

private:
    const ZPVindleDocument* m_document;
};

// Proxy over a cache array: its element count (0 without array), element i.
class SSourcesCachePointersProxy : public ISourcesCachePointersProxy
{
public:
    explicit SSourcesCachePointersProxy(ZPSourcesCache* cache) : m_cache(cache) {}
    std::uint32_t get_sources_count() const override;
    SSourceCachedInformation* get_source_cache_w(std::uint32_t i) const override;

private:
    ZPSourcesCache* m_cache;
};

// Proxy over one cache: count 1, that cache whatever the index.
class SSingleSourceCachePointerProxy : public ISourcesCachePointersProxy
{
public:
    explicit SSingleSourceCachePointerProxy(SSourceCachedInformation* cache) : m_cache(cache) {}
    std::uint32_t get_sources_count() const override { return 1; }
    SSourceCachedInformation* get_source_cache_w(std::uint32_t) const override { return m_cache; }

private:
    SSourceCachedInformation* m_cache;
};
