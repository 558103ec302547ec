// ZPVindleFoldersDocument: the comparison document of two or three folder trees (and the
// folder receiving the merge result): the roots of the roles, the item tree with one record
// per compared path, the two feeders that list the roles and match their children by name
// into folder diff tree objects, the object management that presents them, the folder
// comparison context, the undo history, and the item URLs and look-ups built on them.
//
// Created by class name ("ZPVindleFoldersDocument"), set up with `setup_document` and loaded
// with `load`; needs no window. Counted like every comparison document; main thread only.
#pragma once

#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"
#include "pallwick/common/src/trees/ZPFspTreeFeeder.h"
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagement.h"
#include "pallwick/common/src/trees/ZPTreePresenter.h"
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"
#include "Zub/zublib/script/ZubNativeArrayScripter.h"
#include "pallwick/vindle/src/config/ZPSourcesCache.h"
#include "pallwick/vindle/src/document/IZPMergeDocumentEvents.h"
#include "pallwick/vindle/src/document/SFolderOperationTally.h"
#include "pallwick/vindle/src/document/SReportFilesFolder.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentHelpers.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPFolderDiffContext.h"
#include "pallwick/vindle/src/folderdocument/ZPFolderDiffTreeObject.h"
#include "pallwick/vindle/src/folderdocument/SFolderItemReadOnlySavedState.h"
#include "pallwick/vindle/src/folderdocument/SZPVDFolderCellValue.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemTree.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class ZubContinuation;
class ZubRunnableHandler;
struct SNQUserSettings;
struct SZPVindleDisplayOptions;
struct SZPVindleFolderDisplayOptions;
class ZPVDFolderComparisonsScheduler;
class ZPVDItemComparisonTask;

// What the folder document leaves to the subsystems that complete it (the background
// comparisons). The defaults do nothing.
class IZPVDFolderDocumentServices
{
public:
    // The comparisons scheduler runs (true) or is suspended.
    virtual void set_scheduler_running(bool running) { (void)running; }
    // The last window closed: stop the running comparisons and forget the pending ones.
    virtual void forget_pending_comparisons() {}
    // The number of item comparisons waiting in the scheduler.
    virtual std::int64_t pending_comparisons_count() const { return 0; }

protected:
    ~IZPVDFolderDocumentServices() = default;
};

// The statistics a folder comparison counts. Per couple c (0 ancestor-left, 1 ancestor-right,
// 2 left-right) the identifiers c * 10000 + 1, 3, 4 and 5; over the whole comparison those
// from 100000. Files mark them (0 or 1), folders add them up.
enum EZPVDFolderStatistic : std::uint32_t
{
    fstat_couple_changed = 1,
    fstat_couple_unchanged = 3,
    fstat_couple_inserted = 4,
    fstat_couple_deleted = 5,
    fstat_couple_stride = 10000,
    fstat_changed = 100001,
    fstat_conflicting = 100002,
    fstat_unchanged = 100003,
    fstat_inserted = 100004,
    fstat_deleted = 100005,
    fstat_in_error = 100006,
    fstat_unknown = 100007,
    fstat_folders_to_list = 100012,
    fstat_folders = 100015
};

class ZPVindleFoldersDocument : public ZPVindleDocument,
                                public ZPTreePresenter,
                                public IZPMergeDocumentEvents,
                                public IZPVindleFolderItemsDocument
{
public:
    using ItemIterator = ZPGuiTemplatedObjectManagement::ItemIterator;
    using ItemPosition = ZPVDFolderItemTree::Position;
    // Per folder role (0-3), the comparison role (0-2) that shows it, 5 when none.
    using RoleMap = std::int32_t[kRoleCount];

    ZPVindleFoldersDocument();
    // Raises its own count, empties the item tree, tells its watchers it dies, clears the
    // context's document pointer; members then go in reverse order (role roots last).
    ~ZPVindleFoldersDocument() override;

    // ---- Set-up and loading -----------------------------------------------------------

    // The common set-up, the GUI type, flags, a copy of each source description and the
    // export options, a copy of each given cache, the folder diff context made on the
    // document's own options and applied at once, then `set` applied
    // (set_diff_options_from_application). 0.
    ZubError setup_document(ZPVindleApp* application, const SOptions& options,
                            ZPSourcesCache* caches, const SZPVindleAllDocumentsOptions* set,
                            const SMergeDocumentActivity& activity, bool sub_document,
                            NQUserInterface* ui);
    using ZPVindleDocument::setup_document;
    // Tells the coordinators, makes the root of every used role with a URL, registers the
    // diff rule (1) with a file-system rule (2) per fed role, creates the root request and
    // object, defers the role refreshes, sets the scheduler running by
    // "compare_contents_if_unsure", and gives the object management its rules. A thrown
    // failure is returned.
    ZubError load(NQUserInterface* ui) override;
    bool is_loaded() const override { return bool(m_root_object); }
    // One idle step (ZPVindleFoldersDocumentReloads.cpp): the base folders' metadata events,
    // the scheduler's next tasks, the diff feeder's queued refreshes (`refresh_all` and
    // `more` are its polling arguments), then one finished listing or one file-system
    // metadata event, else the paced processing of the pending work (first after 1000 ms,
    // then every 200 ms). True while there is more to do.
    virtual bool run_step(NQUserInterface* ui, bool refresh_all = false);

    // ---- Overrides ----------------------------------------------------------------------

    const ZPVindleDocumentType* get_document_type() const override;
    const ZPVindleDocumentType* resolve_document_type(const IZPConfigurationObject* options,
                                                      NQUserInterface* ui,
                                                      CZUBList<SSourceCachedInformation*>& caches) override;
    ZPCommandProcessor* get_command_processor() override { return &m_command_processor; }
    const ZubSmartPtr<SFullDocOptions>& get_full_document_options() const override
    {
        return m_full_options;
    }
    ZPSourcesCache* get_sources_cache() const override
    {
        return const_cast<ZPSourcesCache*>(&m_source_caches);
    }
    bool is_viewable() const override { return true; }
    bool is_folder() const override { return true; }
    bool is_able_to_merge_inclusively() const override { return true; }
    ZubDescStr get_class() const override;
    const char* get_toolbar_name() const override { return "fnMergeFolderFrameToolbar"; }
    // "fnFoldersComparisonOptionsMenu" for diff2 to merge3, else none.
    const char* get_document_options_menu_name() const override;
    const char* get_document_export_menu_name() const override { return "fnFoldersExportMenu"; }
    ZubError convert_content(std::int32_t, const SEncodingProperties&, NQUserInterface*) override
    {
        return ZubError();
    }
    ZubSmartPtr<IZPDCFileStream> get_side_binary_header_stream(std::int32_t,
                                                               NQUserInterface*) override
    {
        return {};
    }
    // Folders have no file type.
    virtual ZubDescStr get_actual_file_type() const { return ZubDescStr(); }
    // The URL of each source that has one.
    void gather_watched_urls(CZUBList<ZPUrlPtr>& urls) override;
    // Folder commands are executed by the coordinator.
    void execute_command(std::int32_t, NQUserInterface*) override {}
    void notify_sub_document_output(ZPVDDocument*) override {}
    // The role is enabled and (the document has it or it is the result).
    bool is_usable(std::int32_t role) const override;
    // Usable, not the result of an open document, and for merge2 and merge3 only the result.
    bool is_role_usable_for(std::int32_t gui_type, std::int32_t role) const;
    // Detaches a file comparison opened from an item: its result output drops the link to
    // this comparison; 1003 "trying to detach a document which is not linked to a folder
    // comparison." when it carries none.
    int detach_sub_document(ZPVindleDocument* document) override;
    // Closing the last window forgets the background comparisons.
    void last_coordinator_unregistered() override;
    // Processes the pending work, then gives the root record's statistics (settled when
    // displayed and up to date, else pending).
    ZubError get_comparison_summary(SComparisonSummary& summary, NQUserInterface* ui) override;
    // The base, then the new options through the folder diff context (with transfer).
    bool set_diff_options_from_application(const SZPVindleAllDocumentsOptions* options,
                                           std::int32_t flags_a, std::int32_t flags_b,
                                           NQUserInterface* ui) override;
    ZubDescStr get_output_display_name(bool mono_file, std::int32_t format) const override;
    ZubError find_document_for_format(bool saving, std::int32_t format, SNQUserSettings* settings,
                                      NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                                      ZubSmartPtr<ZPVDDocument>& document) override;

    // ---- IZPVindleFolderItemsDocument ---------------------------------------------------

    bool is_three_way() const override;
    std::int32_t get_gui_type() const override { return get_gui_type_value(); }
    bool is_read_only() const override { return ZPVindleDocument::is_read_only(); }
    const ZPVDFoldersDiffOptions& folders_options_ro() const override;
    bool is_output_role(int role) const override;
    bool is_visiting_all_items() const override { return visit_all; }
    bool is_item_job_running() const override { return item_job_running; }
    bool is_excluded_by_display_filter(const SFolderItemDiffStatus& item) const override;
    bool add_pending_work(SFolderItemDiffStatus& item, bool recompute_summary,
                          bool refresh_display) override;

    // ---- ZPTreePresenter ------------------------------------------------------------------

    // The result set for the result view (role 3), the source set for the others.
    const ZPGuiObjectManagement::Columns& get_columns(const SPContext& context) override;
    bool tp_is_object_for_rule(const SPContext&, const ZPTreeObjectPtr&) override { return true; }
    // The cell text of the item in the asking view's role (column_text); empty for a node
    // that is no folder item.
    ZubDescStr get_column_data(const SPContext& context, const ItemIterator& item,
                               int column_id) override;
    // Bit 0 bold (file name column only, merge2 and merge3 conflicts), bits 2-4 the
    // background colour index, bits 5-7 the foreground one (0 the view's own).
    std::uint8_t get_display_options(const SPContext& context, const ItemIterator& item,
                                     int column_id) override;
    // An index of `icon_indexes`, or -1. Throws ZubError 1003 for a row that is no folder
    // item.
    int get_icon_index(const SPContext& context, const ItemIterator& item, int column_id) override;
    // The colour of a colour index (colour_of_index over the document's display record).
    ZubColour get_background_colour(const SPContext& context, const ItemIterator& item,
                                    unsigned colour_class) override;
    // Unset (alpha 0: the view's own text colour) for index 0, else the background colour.
    ZubColour get_foreground_colour(const SPContext& context, const ItemIterator& item,
                                    unsigned colour_class) override;

    // ---- Cells (ZPVindleFoldersDocumentCells.cpp, ZPVindleFoldersDocumentPresentation.cpp)

    // Image-list indexes of the item icons, set by whoever fills the views' image list;
    // -1 shows no icon.
    struct SIconIndexes
    {
        int folder = -1;
        int folder_failed = -1;
        int file = -1;
        int missing = -1;
        int newest = -1;
        int oldest = -1;
        int written = -1;
        int partially_written = -1;
        int marker = -1;
    };
    SIconIndexes icon_indexes;

    // Builds the source set (kinds 0, 1, 2, 3, 4, 7) and the result set (0 to 6) of
    // columns; the File date column is 15 units wide with show_date_text, else 5.
    void setup_columns();
    // The value of the cell of `item` in `role` (0-3) and column `kind` (0-9, the folder
    // display options' column kinds, 8 the date label, 9 the path), in display form and/or
    // sort form. Never fails: errors become texts. Asking the name in display form moves the
    // item's waiting comparison to the head of the background queue.
    SZPVDFolderCellValue get_column_value(ZPFolderDiffTreeObject& item, std::int32_t role,
                                          std::int32_t kind, bool display, bool sort);
    // The display form rendered as the cell shows it.
    ZubDescStr column_text(ZPFolderDiffTreeObject& item, std::int32_t role, std::int32_t kind);
    // The item's record, its presence read first when it never was.
    SFolderItemDiffStatus& get_item_status_of(ZPFolderDiffTreeObject& item);
    // The "Result" text of a compared item, with its own action's label in parentheses.
    ZubDescStr result_text(const SFolderItemDiffStatus& item) const;
    // The "Remaining actions" text: what writing the item would still do.
    ZubDescStr remaining_actions_text(const SFolderItemDiffStatus& item) const;
    // Some output role still has a write action for the item.
    bool has_write_actions(const SFolderItemDiffStatus& item) const;
    // Index 1 changed, 2 deleted, 3 inserted, 4 the conflict marker's background, 5 black, 6
    // ignored, 7 grey, any other the unchanged background; always opaque.
    static ZubColour colour_of_index(const SZPVindleDisplayOptions& display, unsigned index);
    // Sibling order of the presentation rule (`document` is the document): folder grouping,
    // then the sort value (direction by sort_ascending), the names without case, and the
    // objects' creation order.
    static int static_visual_tree_item_compare(const SPContext& context, const ZPTreeObjectPtr& a,
                                               const ZPTreeObjectPtr& b, void* document);

    // ---- Items, URLs and sources --------------------------------------------------------

    // The base folder URL of a role: the cache's effective URL, else the description's URL;
    // null when none.
    ZPUrlPtr get_role_base_url(std::int32_t role) const;
    // The item's URL in a role: its file-system object's URL there, else the base URL with
    // the item's path appended. Throws 1003 "in get_item_url (root)" without base URL and
    // 1023 "item path '$0' is not under the base folder of its role" for a URL that is not
    // strictly under the base (the root object answers the base itself).
    ZPUrlPtr get_item_url(std::int32_t role, const ZPFolderDiffTreeObject& item) const;
    // The URL of a relative path in a role, confined the same way (an empty path: the base).
    ZPUrlPtr get_path_url(std::int32_t role, const ZubDescStr& path) const;
    // The sources of the comparison of an item: for each folder role the map shows as
    // comparison role k, source k takes the role's encodings and, when the document has the
    // role, the item's URL there and the role's output flag. Edit mode 2 becomes editing for
    // merge2 and merge3. False when a URL names a folder without `folders_allowed`, or none
    // of sources 0 to 2 has a URL.
    bool fill_item_sources(const ZPFolderDiffTreeObject& item, SOptions& options,
                           const RoleMap& role_map, bool folders_allowed, int edit_mode) const;

    // The record of an object (attached on first use, entered in the path index); with
    // `refresh_presence` its per-role presence, kinds and metadata are read from the role
    // objects first.
    ItemPosition get_item_status(ZPFolderDiffTreeObject& object, bool refresh_presence);
    // The object presented under a node key; empty for a null key.
    ZubSmartPtr<ZPFolderDiffTreeObject> get_item_tree_object(_CZUBTreeID_tag* key);
    // The object as a comparison item; 1003 "wrong type of object in
    // ZPFolderDiffCoordinator::get_diff_object" for any other.
    static ZPFolderDiffTreeObject& get_diff_object(ZPTreeObject* object);

    // The presented node of the item a URL names. `role`: the role whose base contains the
    // URL (the given one unless 5 or not containing, then the first other that does; given
    // back). False when no base contains it or the node cannot be found.
    bool find_item_by_url(const ZPUrlPtr& url, std::int32_t& role, bool create,
                          NQUserInterface* ui, ItemIterator& out);
    // The presented node of a key of a view.
    ItemIterator find_item_by_key(_CZUBTreeID_tag* key);
    // The presented node of a relative path in a role (5: every role), listing the nodes on
    // the way (mode 2). A ZubError code.
    ZubError find_item_by_path(const ZubDescStr& path, NQUserInterface* ui, std::int32_t role,
                               ItemIterator& out);
    // Sends the current date to the objects of the subtrees (all when null) for a role (5:
    // all), so that their listings are renewed. 0.
    ZubError refresh_objects(const CZUBList<SObjectListSelectionItem>* subtrees,
                             std::int32_t role, NQUserInterface* ui);
    // Refreshes the display state of the records below a position (direct children, or
    // every descendant with `descend`) and tells their objects.
    void update_descendants_display(const ItemPosition& position, bool descend);

    // ---- Statistics -----------------------------------------------------------------------

    // One item's own contribution to `set` (given the folder type's statistics profile when
    // it has none): a file marks each statistic it touches (set to 1 once), a folder adds 1.
    static void accumulate_item_statistics(bool folder, const SFolderItemComparisonState& identities,
                                           const SItemResolutionEvaluation& evaluation,
                                           std::int32_t error_code, bool listing_settled,
                                           bool three_way, ZubDataSet& set);
    // The part of couple `couple` (0-2): inserted or deleted when present in one role only,
    // changed or unchanged when present in both as files.
    static void accumulate_couple_statistics(bool folder, const SFolderItemComparisonState& identities,
                                             ZubDataSet& set, int couple);
    // Adds the item's counted statistics (its content statistics when a file or when
    // `with_contents`, and its counted contribution) to `target`; nothing for an item whose
    // contribution is not counted.
    static void add_item_statistics(const SFolderItemDiffStatus& item,
                                    const ZPVindleFoldersDocument& document, bool with_contents,
                                    ZubDataSet& target);
    // The statistics profiles of every handled document type merged (ids as they are), built
    // on first use and kept.
    static const ZubSmartPtr<ZubDataSetProfile>& get_all_types_statistics_profile();
    // The statistics of an item's content as readers see them: the working copy while the
    // item is out of date or not displayed, else the settled ones.
    static const ZubDataSet& item_content_statistics(const SFolderItemDiffStatus& item);
    // The summary in the status bar's label markup: the folders, and in a comparison or merge
    // mode the pending comparisons, changes, insertions, deletions, identical items and (not
    // read-only) conflicts, with their colours from `display`.
    static ZubDescStr format_summary(const ZPVindleFoldersDocument& document,
                                     const ZubDataSet& summary,
                                     const SZPVindleDisplayOptions& display);

    // ---- Pending work -----------------------------------------------------------------------

    // One waiting item, keyed by its path; it watches the record without owning it.
    struct SPendingWork
    {
        ZubDescStr path;
        bool recompute_summary = false;
        bool refresh_display = false;
        ZubWatcherBase status;

        SFolderItemDiffStatus* get_status() const
        {
            return static_cast<SFolderItemDiffStatus*>(status.get_watchable());
        }
    };
    using PendingWorkList = std::list<SPendingWork>;

    // Processes the whole queue in order (processing an item enters its parent at the end,
    // so every change reaches the root in one call); the watchers hear 2009 when anything
    // was done.
    void process_pending_work();
    const PendingWorkList& pending_work() const { return m_pending; }

    // ---- Filters and visibility ---------------------------------------------------------------

    // The listing filters' verdict: excluded by the masks (then no record is made), absent
    // from every role, or rejected by the folder filters over the item's metadata.
    bool is_filtered_out(ZPFolderDiffTreeObject& object);
    // The display filter. `final_verdict` (optional, starts true) says whether the verdict
    // can still change as comparisons and listings go on.
    bool is_item_displayed(ZPFolderDiffTreeObject& object, bool* final_verdict);
    // The roles' sources are single files rather than folders.
    bool compares_single_files() const;
    // The listing of the object's children (in `role`, 5: any) ended with a code of 1000 or
    // more.
    bool has_failed_listing(ZPFolderDiffTreeObject& object,
                            std::int32_t role = kRoleUndefined) const;
    // Visibility callback of the presentation rule: stores the display verdict in the record
    // (a change enters its contribution as pending work).
    static bool static_compute_visibility(const SPContext& context, const ItemIterator& item,
                                          void* document);
    // Stores the display verdict in the item's record (a change enters its contribution as
    // pending work) and gives it.
    bool evaluate_item_display(ZPFolderDiffTreeObject& object);
    // Children-completion callback: records whether the node's listing completed below 1000;
    // when it turns complete, the direct children's verdicts are brought up to date.
    static void static_item_children_completion_changed(const SPContext& context,
                                                        const ItemIterator& item, void* document);

    // ---- Feeding ------------------------------------------------------------------------

    static ZPDiffTreeObject* new_diff_tree_object(ZPDiffTreeFeeder* feeder,
                                                  ZPIntermediateDiffRequest* request, void* document);
    // The last path component of a file-system object or of an item's relative path.
    static bool static_get_file_object_local_id(const ZPTreeObjectPtr& object, ZubDescStr& id,
                                                void* document);
    // The local key in NFD, lower-cased unless names are compared case-sensitively.
    static bool static_get_file_object_assoc_id(const ZPTreeObjectPtr& object, ZubDescStr& id,
                                                void* document);

    // ---- What the tree objects and the context call -------------------------------------

    // An object dies: its record leaves the index and the tree.
    void remove_item_of(ZPFolderDiffTreeObject& object);
    // Every presented object tests its mask verdict again.
    void reset_mask_verdicts();
    void update_all_visibility();
    void sort_again();
    // The views' icons again (the views come with the window).
    void prepare_views_again() {}
    ZubRunnableHandler* get_runnable_handler() const;

    // ---- Item comparisons (ZPVindleFoldersDocumentComparisons.cpp) ------------------------

    // The task of an item, or none: level 2 only for an eligible item whose summary is not
    // computed; an automatic role map is filled; no sources, no task. A byte task when only
    // the comparison is asked, the document is not needed, and every mapped side is a local
    // file.
    void create_item_comparison_task(const ZubSmartPtr<ZPFolderDiffTreeObject>& object,
                                     ZubSmartPtr<ZPVDItemComparisonTask>& task, int level,
                                     const RoleMap& role_map,
                                     const CZUBList<SMergeDocumentActivity>& activities,
                                     bool needs_document);
    // A finished task's outcome on the item: its error of the level's kind, or its content
    // block from the summary. A byte task that found differences queues the item again at
    // the head, for a document.
    void record_item_comparison_result(const ZubSmartPtr<ZPFolderDiffTreeObject>& object,
                                       ZPVDItemComparisonTask& task, int level);
    // Re-reads presence and kinds when unknown (then refreshes), else requests a withdrawn
    // comparison again.
    void reevaluate_item(ZPFolderDiffTreeObject& object, bool request_comparison);
    void refresh_item(ZPFolderDiffTreeObject& object, bool force, bool open_at_once,
                      bool request_comparison, NQUserInterface* ui,
                      ZubSmartPtr<ZPVindleDocument>* comparison_document);
    // The metadata request mask of a refresh, from the folder options.
    std::uint32_t metadata_request_mask() const;
    // Reads each role's metadata; true when some role's record was stored.
    bool refresh_item_metadata(ZPFolderDiffTreeObject& object, std::uint32_t mask);
    void request_item_comparison(ZPFolderDiffTreeObject& object);
    void compare_item_now(ZPFolderDiffTreeObject& object, bool force, NQUserInterface* ui,
                          ZubSmartPtr<ZPVindleDocument>* comparison_document);
    ZubError open_item_document(ZPFolderDiffTreeObject& object, const RoleMap& role_map,
                                bool map_option, bool compute, bool source_option, int mode,
                                const ZPVindleDocumentType* type,
                                ZubSmartPtr<ZPVindleDocument>& document, NQUserInterface* ui);
    // Fills an automatic map (left 0, right 1, ancestor 2 three-way, result 3 unless
    // read-only); false when nothing is mapped.
    bool fill_default_role_map(RoleMap& map) const;
    // Resets every tree object of the subtree (children only with `descend`) with one new
    // serial.
    void reset_subtree(const ItemPosition& position, bool keep_user_action,
                       bool keep_result_action, bool descend);
    // The folder's children are no longer displayed: their comparisons wait (lazy).
    void folder_collapsed(const ItemIterator& folder);
    // Displayed again: their comparisons are requested anew when they were withdrawn.
    void folder_expanded(const ItemIterator& folder);

    // A comparison's summary into the item's content block (`sides`: per comparison role the
    // folder role), the situation recomputed; then, for an item needing a three-way merge
    // (and, `automatic`, unresolved), the merge outcome from statistic 100002.
    void store_comparison_summary(SFolderItemDiffStatus& status, const ZubDataSet& summary,
                                  const std::int32_t (&sides)[4], bool automatic);
    ZPVDFolderComparisonsScheduler& background_scheduler() { return *m_scheduler; }
    // Where queuing requests go; null: nowhere.
    ZPVDFolderComparisonsScheduler* current_scheduler = nullptr;
    // Gives an item document opened to compute, in a writable comparison and for a displayed
    // item, output options that send its saved result to the item's output place (by default
    // `static_link_item_output`; none: the document keeps its own).
    using ItemOutputHook = void (*)(ZPVindleFoldersDocument& folders, ZPVindleDocument& document,
                                    SFolderItemDiffStatus& item, NQUserInterface* ui);
    ItemOutputHook item_output_hook = &ZPVindleFoldersDocument::static_link_item_output;

    // ---- Item iterators (ZPVDFolderItemIterators.h, ZPVDFolderItemIterators.cpp) ----------

    class ItemCursor;
    class DocIterator;
    class VisualSelection;
    class SubtreeCursor;
    class SelectionIterator;
    class MarkerIterator;
    class BreadthFirstIterator;
    // A test of a presented position with its user data: visit limiters (true: go down into
    // the item's children) and job-end tests (true: the job ends at this item).
    using PositionTest = bool (*)(const ItemIterator& position, void* data);
    // No function: always go down.
    struct SVisitLimiter
    {
        PositionTest function = nullptr;
        void* data = nullptr;
        bool allows(const ItemIterator& position) const
        {
            return !function || function(position, data);
        }
    };
    // Scopes of make_item_iterator.
    enum EItemScope : std::int32_t
    {
        scope_document = 0,
        scope_marked = 1,
        scope_selection = 2
    };

    static bool visit_recursive_limit_none(const ItemIterator& position, void* data);
    static bool visit_recursive_limit_all(const ItemIterator& position, void* data);
    // The node holds a tree object and is not pending removal; the item is neither filtered
    // out nor hidden; and some side is a folder or its listing is unfinished or failed.
    static bool static_default_visit_limit(const ItemIterator& position, void* document);
    // The default, but never into an item whose resulting action is the deletion.
    static bool static_merge_visit_limit(const ItemIterator& position, void* document);
    // The default, and then (unless single files are compared or "enter_orphaned_folders" is
    // set) not into a folder that exactly one of left, right and ancestor holds.
    static bool static_automatic_visit_limit(const ItemIterator& position, void* document);
    static bool job_always_end(const ItemIterator& position, void* data);
    SVisitLimiter get_default_visit_limiter() { return {&static_default_visit_limit, this}; }
    // Forward, with the default limiter, every role: the whole tree from its root, the
    // marked items, or the first coordinator's selection (none without coordinator); none
    // for any other scope.
    static ZubSmartPtr<ItemCursor> make_item_iterator(ZPVindleFoldersDocument& document,
                                                      std::int32_t scope);
    // Walks a clone of `items`, not going down, for up to three items; `several` tells
    // whether a second item came. The code of the last call made (the first of 1000 or more
    // ends the calls).
    static ZubError has_several_items(const ItemCursor& items, NQUserInterface* ui, bool& several);
    // The next marked node after `start` (the root when null; never itself a candidate) in
    // pre-order (backward: its reverse), filling unexpanded nodes whose item records hold a
    // mark. Meeting `end` gives `end`; running out gives a null node and the code of the last
    // fill; a failing fill (1000 or more) is returned with `found` unchanged.
    ZubError find_next_marked_item(NQUserInterface* ui, const ItemIterator& start,
                                   const ItemIterator& end, bool forward, ItemIterator& found);
    // The folder diff tree object of a position; empty for a null node, no object or an
    // object of another class.
    static ZubSmartPtr<ZPFolderDiffTreeObject> get_tree_object(const ItemIterator& position);

    // ---- Item jobs (ZPVDFolderItemJobs.h, ZPVDFolderItemJobs.cpp) ------------------------

    struct SAsynchronousJob;
    class SAsynchronousJobs;
    // One item's job: called on the main thread with the slot's continuation, the walk
    // positioned at the item, the item (empty for another kind of object), a stop flag the
    // runner clears before each call, the run's answers, the user interface and the job's
    // context. A continuation left unfinished (step not -1) makes the item wait in its slot.
    // 1015 counts as success; another code of 1000 or more ends the run.
    using ItemJob = ZubError (*)(ZubSmartPtr<ZubContinuation>& continuation, ItemCursor& items,
                                 const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool& stop,
                                 SNQUserSettings& settings, NQUserInterface* ui, void* user);
    // The job slots of a run: the largest number of parallel connections of the sources'
    // file systems, plus one.
    std::uint32_t item_job_slots_count() const;
    // Runs `job` over the items of a copy of `items` (the walk only, without job), items
    // waiting in slots while the walk goes on. `position` receives the walk's current item;
    // without job it is the first item whose job-end test accepts it. `settings` may be null
    // (fresh answers for the run). The first failure ends the run; waiting items are
    // abandoned.
    ZubError run_items_job(ItemJob job, const ItemCursor& items, ItemIterator& position,
                           NQUserInterface* ui, SNQUserSettings* settings, void* user);
    // The same inside a progress zone titled `title`; a failure other than 1004 is shown
    // once, after the zone was left.
    ZubError run_items_job_with_progress(ItemJob job, const ZubDescStr& title,
                                         const ItemCursor& items, ItemIterator& position,
                                         NQUserInterface* ui, SNQUserSettings* settings,
                                         void* user);
    // Whether the resolution of `items` may change: false and false for no item, true and
    // true for one; for several, questions 36 (some resolved) and 37 (some written) when
    // asked for and concerned.
    ZubError check_items_resolved_and_written(NQUserInterface* ui, const ItemCursor& items,
                                              bool ask_resolved, bool ask_written,
                                              bool& change_resolved, bool& change_written);
    // Deletes each item of `items` (not going down: the caller's iterator keeps the limit
    // none) in `role`; "simulate" (45) answered yes deletes nothing.
    ZubError delete_items(ItemCursor& items, std::int32_t role, NQUserInterface* ui,
                          const SNQUserSettings* settings, bool with_progress);
    // The item job of delete_items: removes the item's file-system object in the job's role.
    static ZubError static_delete_document(ZubSmartPtr<ZubContinuation>& continuation,
                                           ItemCursor& items,
                                           const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                           bool& stop, SNQUserSettings& settings,
                                           NQUserInterface* ui, void* context);
    // The item job of check_items_resolved_and_written: accumulates the states.
    static ZubError static_check_item_resolved_and_written(
        ZubSmartPtr<ZubContinuation>& continuation, ItemCursor& items,
        const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool& stop, SNQUserSettings& settings,
        NQUserInterface* ui, void* context);

    // ---- Multi-pass jobs (ZPVindleFoldersDocumentJobs.cpp) --------------------------------

    // The statistics of a job, in label order.
    enum EJobStatistic : std::int32_t
    {
        jstat_folder_creations = 0,
        jstat_file_creations = 1,
        jstat_overwrite_older = 2,
        jstat_overwrite_newer = 3,
        jstat_overwrite_same_date = 4,
        jstat_overwrite_no_date = 5,
        jstat_folder_deletions = 6,
        jstat_file_deletions = 7,
        jstat_folder_unlocks = 8,
        jstat_file_unlocks = 9,
        jstat_access_errors = 10,
        jstat_text_recognitions = 11,
        jstat_content_comparisons = 12,
        jstat_metadata_comparisons = 13,
        jstat_text_conversions = 14,
        jstat_merge_result_writes = 15,
        jstat_masked_items = 16,
        jstat_unresolved_items = 17,
        jstat_comparison_errors = 18,
        jstat_report_generations = 19,
        job_statistics_count = 20
    };
    // The translated label of a job statistic; empty out of range.
    static ZubDescStr get_statistic_label(std::int32_t statistic);
    // The user question whose answer switches a statistic on or off (-1: none).
    static std::int32_t get_statistic_question(std::int32_t statistic);

    using JobTaskHook = bool (*)(ZPVDFolderComparisonsScheduler* scheduler,
                                 ZPVDItemComparisonTask* task, void* data);

    // One run of a multi-pass job: which passes run, the job's scheduler and what it
    // produces, and the statistics the job functions count. Owned by the caller.
    struct SMultiPassJobCtxt
    {
        using ProgressMeasure = std::uint64_t (*)(const SMultiPassJobCtxt& context, void* user);

        // 0 no listing pass; 1 listing that filters only; 2 listing that also re-evaluates
        // every item and requests its comparison.
        std::int32_t listing_mode = 2;
        ZubDescStr work_title;
        // True while estimating; job functions count instead of acting.
        bool estimating = true;
        bool estimate = true;
        bool work = false;
        bool spare = false;
        ProgressMeasure progress_measure = &default_progress_measure;
        // The working scheduler while the job runs; null otherwise.
        ZPVDFolderComparisonsScheduler* job_scheduler = nullptr;
        JobTaskHook task_hook = nullptr;
        CZUBList<SMergeDocumentActivity> activities;
        bool no_job_scheduler = false;
        SStatsAccumulation statistics{job_statistics_count};
        std::list<std::unique_ptr<ZPFolderDiffTreeObject::Writing>> writing;
        // What the framework's file operations of the job allow (the wanted statistics) and
        // count; each operation's counts are added to `statistics`. Its folder states belong
        // to one pass: `tally_pass` (-1 none yet, 1 estimating, 0 working) tells which.
        SFolderOperationTally tally;
        std::int8_t tally_pass = -1;
        // The writes of the working pass that failed (their items hold error 1114), and the
        // first one's cause.
        std::int32_t write_failures = 0;
        ZubDescriptiveError first_write_failure;
        std::int32_t first_role = kRoleUndefined;
        std::int32_t second_role = kRoleUndefined;

        SMultiPassJobCtxt() = default;
        // Reset, then the preset of copy kind `copy_kind` (ECopyKind).
        explicit SMultiPassJobCtxt(std::int32_t copy_kind);
        SMultiPassJobCtxt(const SMultiPassJobCtxt&) = delete;
        SMultiPassJobCtxt& operator=(const SMultiPassJobCtxt&) = delete;
        // Releases the writing list in order.
        ~SMultiPassJobCtxt();
        // Nothing wanted, no figures, both roles 5, not estimating.
        void reset();
        // The wanted flags, the roles and the estimating flag of `other`; the figures cleared.
        void copy_from(const SMultiPassJobCtxt& other);
        // Counts one item in a statistic.
        void count(std::int32_t statistic, std::uint64_t bytes);
        // The wanted statistics of a copy kind: every flag cleared (set for Mirror), then the
        // kind's own; Custom keeps the flags as they are. An unknown kind changes nothing.
        void apply_copy_preset(std::int32_t kind);
        // The first kind (0 to 4) whose preset wants what this context wants among statistics
        // 0 to 11; Custom when none does.
        std::int32_t get_copy_kind() const;
        bool wants(std::int32_t statistic) const
        {
            return statistic >= 0 && std::size_t(statistic) < statistics.size() &&
                   statistics.wanted[statistic] != 0;
        }
        // The wanted byte sums plus 2^20 per wanted count.
        static std::uint64_t default_progress_measure(const SMultiPassJobCtxt& context, void* user);
    };

    // The user data of the built-in job. Kinds: 1 filter the item only; 2 its status, or in
    // a working pass its comparison awaited; 3 the same for comparisons keeping their
    // documents.
    struct SBuiltinJobCtxt
    {
        ZPVindleFoldersDocument* document = nullptr;
        std::int32_t kind = 2;
        bool flag = false;
        SMultiPassJobCtxt* context = nullptr;
    };

    // Up to three walks of `items`: listing and filtering with a private scheduler (clone),
    // estimating (clone), working (with progress). Without job and with user data the
    // built-in job runs. The background scheduler is suspended for the outermost job; the
    // current scheduler and the item-job flag are restored on every way out. The first code
    // of 1000 or more ends the job.
    ZubError run_multi_pass_job(ItemJob job, const ItemCursor& items, SMultiPassJobCtxt& context,
                                void* user, NQUserInterface* ui, SNQUserSettings* settings);
    // The same; a failure other than 1004 is shown once outside the progress display.
    ZubError run_multi_pass_job_reporting_errors(ItemJob job, const ItemCursor& items,
                                                 SMultiPassJobCtxt& context, void* user,
                                                 NQUserInterface* ui, SNQUserSettings* settings);
    static ZubError static_builtin_job(ZubSmartPtr<ZubContinuation>& continuation,
                                       ItemCursor& items,
                                       const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool& stop,
                                       SNQUserSettings& settings, NQUserInterface* ui, void* user);
    // One kind of the built-in job on one item; views hear of a change of the item's
    // completeness, content comparison or write actions.
    ZubError run_builtin_job_on_item(std::int32_t kind,
                                     const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool force,
                                     bool flag, SNQUserSettings& settings, NQUserInterface* ui,
                                     SMultiPassJobCtxt* context);
    // The job scheduler's task hook: whether a finished task keeps its full document (writing
    // jobs only).
    static bool static_builtin_job_full_doc_needed(ZPVDFolderComparisonsScheduler* scheduler,
                                                   ZPVDItemComparisonTask* task, void* user);
    // Compares every item of `items` (kind 3 with `full_documents`, else 2) in a progress
    // zone; the failure is shown once.
    ZubError compare_items(const ItemCursor& items, bool full_documents, NQUserInterface* ui);
    // The pending events processed, a complete document, then no shown item left with a
    // conflict or a write action (an item already written without remaining action is
    // skipped). A code of 1000 or more of the walk is returned.
    ZubError is_fully_solved(const ItemCursor& items, NQUserInterface* ui, bool& solved);
    // Every item compared, then is_fully_solved over the whole document; false on errors.
    bool is_in_fully_solved_state(SNQUserSettings* settings, NQUserInterface* ui) override;
    // A role with a source is loaded; its error is the base folder check's.
    bool get_side_load_error(std::int32_t role, ZubDescriptiveError& error) const override;

    // ---- Writing merge results (ZPVindleFoldersDocumentWriting.cpp) ------------------------

    using SRule = SZPVindleRulesSet::SRule;
    using WriteActions = SRule[kRoleCount];
    // Where an item is written, per role (left, right, ancestor, result): the role's
    // description (its output flag and encodings); the item's place is its URL under the
    // role's base folder.
    struct SOutputLocations
    {
        SSourceDescription roles[kRoleCount];
    };
    // The document's own locations.
    SOutputLocations get_output_locations() const;

    // Writes the items of `items` (walked with the merge visit limit) as a multi-pass job
    // titled "Writing..." (listing mode 2, every statistic, an estimating pass and, unless
    // `estimate_only`, a working pass) of the built-in job kind 4. `context` may be null (a
    // context of its own); `settings` may be null (fresh answers).
    ZubError write_items(const ItemCursor& items, bool estimate_only, NQUserInterface* ui,
                         SMultiPassJobCtxt* context, SNQUserSettings* settings);
    // Job kind 4 on one item: the pre-write checks, its targets prepared (deletions done),
    // its copies or folder creations role by role, or its merged document written to every
    // merging role at once; in a working pass the write is recorded (result action, serial,
    // error 1114 with the cause and role when it failed). `settings` may be null; `context`
    // may be null (no job: `comparison_document` holds the merged document). 1004 when the
    // user stops; an item's own failure is logged and recorded, not returned.
    ZubError write_item(const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool force,
                        SNQUserSettings* settings, NQUserInterface* ui, SMultiPassJobCtxt* context,
                        ZPVindleDocument* comparison_document);
    // The pre-write checks (kind 4 only; other kinds 0 without skip): an item in error (not
    // 1114) asks question 9 (Retry compares it again), an unresolved one question 10 (Stop:
    // 1004); both only when not estimating, and skip it otherwise. A resolved item has its
    // targets prepared (prepare_item_writing).
    ZubError check_item_for_job(std::int32_t kind, const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                bool& skip, SNQUserSettings& settings, NQUserInterface* ui,
                                SMultiPassJobCtxt* context);
    // The write actions without overwrite, then prepare_write_targets with them.
    ZubError prepare_item_writing(ZPFolderDiffTreeObject& item, SFolderItemDiffStatus& status,
                                  bool& skip, SNQUserSettings& settings, NQUserInterface* ui,
                                  bool estimating, SFolderOperationTally* tally);
    // One target per role with an action (a deletion for "delete", a folder for a copy of a
    // folder) made ready by the framework: missing parents created, protected items
    // unlocked, deletions done, with questions 11 to 24. `skip`: nothing is to be written.
    ZubError prepare_write_targets(const SRule& action, const WriteActions& actions,
                                   const SOutputLocations& locations, ZPFolderDiffTreeObject& item,
                                   bool& skip, SNQUserSettings& settings, NQUserInterface* ui,
                                   bool estimating, SFolderOperationTally* tally);
    // Carries out the copies and folder creations role by role (left, right, ancestor,
    // result), or writes the merged document when every action is a merge. Returns 0 with
    // `continuation` still set when a copy waits for its runnables: wait, then call again;
    // the call resumes at the role it stopped at (`role` gives it out). `count` grows by one
    // per role written. Not while estimating: no continuation, everything simulated.
    ZubError apply_write_actions(ZubSmartPtr<ZubContinuation>& continuation,
                                 ZPFolderDiffTreeObject& item, SFolderItemDiffStatus& status,
                                 const SOutputLocations& locations, const WriteActions& actions,
                                 SNQUserSettings& settings, NQUserInterface* ui,
                                 SMultiPassJobCtxt* context, std::int32_t& role, int& count,
                                 ZPVindleDocument* comparison_document);
    // The merged document of the item (the job scheduler's task's, else
    // `comparison_document`) written to every merging role in one write of the framework,
    // with fresh answers. Estimating: counted, and the item's comparison queued in the job
    // scheduler so that the document is ready. 1007 "expected comparison task not found",
    // 1003 "no document at hand to save merge result!".
    ZubError write_merge_result(ZPFolderDiffTreeObject& item, SFolderItemDiffStatus& status,
                                const SOutputLocations& locations, const WriteActions& actions,
                                SNQUserSettings& settings, NQUserInterface* ui,
                                SMultiPassJobCtxt* context, std::int32_t& role, int& count,
                                ZPVindleDocument* comparison_document);
    // Shown (displayed, not hidden) with some output role's write action left.
    bool has_write_actions(ZPFolderDiffTreeObject& item, const SFolderItemDiffStatus& status);
    // The item a view shows: it has a side, the display filter keeps it and it is not hidden.
    bool is_item_shown(ZPFolderDiffTreeObject& item);
    // The editable path of the item's URL in its first role with a side; empty without one.
    ZubDescStr item_path_text(const ZPFolderDiffTreeObject& item) const;
    // A sub-document opened for an item finished writing its result into the item's output
    // place: the item counts as written by merge (result action merge, current serial), its
    // identities cleared, then re-evaluated.
    void notify_sub_document_output_end(ZPVDDocument* sub_document, bool success) override;
    // Links an item's computing document to the item's output place (the item output hook).
    // The document may outlive this comparison: it is followed, and its link dropped when
    // this comparison goes.
    static void static_link_item_output(ZPVindleFoldersDocument& folders, ZPVindleDocument& document,
                                        SFolderItemDiffStatus& item, NQUserInterface* ui);
    // Documents linked to an item's output place (main thread); gone ones are pruned as
    // others are linked.
    std::vector<std::unique_ptr<ZubWatcher<ZPVindleDocument>>> m_linked_documents;
    void detach_linked_documents();

    // ---- Generic copy between roles (ZPVindleFoldersDocumentGenericCopy.cpp) ------------------

    // The kinds of copy, each a preset of wanted statistics.
    enum ECopyKind : std::int32_t
    {
        copy_kind_copy = 0,
        copy_kind_update = 1,
        copy_kind_mirror = 2,
        copy_kind_custom = 3,
        copy_kind_binary = 4,
        copy_kinds_count = 5
    };
    // One run of a generic copy from the job's first role onto its second: every item made to
    // look in the target as it does in the source ("mimic" from the source).
    struct SGenericCopyCtxt
    {
        SRule copy_action{SZPVindleRulesSet::action_none, folder_no_role};
        // The document's descriptions of the roles; only the target is an output.
        SOutputLocations locations;
        ZPVindleFoldersDocument* document = nullptr;
        SMultiPassJobCtxt* job = nullptr;
        // The items this copy deleted (held, so that an address is never taken for another
        // item's): the walk does not go into them.
        std::unordered_map<const ZPFolderDiffTreeObject*, ZubSmartPtr<ZPFolderDiffTreeObject>>
            deleted;
        // The document serial the copied items are reset with.
        std::uint64_t serial = 0;

        SGenericCopyCtxt();
        // From the job's roles: their descriptions, the output flag on the second only, the
        // action "mimic" from the first, and the next document serial. Without `job` only the
        // defaults.
        SGenericCopyCtxt(ZPVindleFoldersDocument& document, SMultiPassJobCtxt* job);
        bool was_deleted(const ZPFolderDiffTreeObject& item) const;
    };

    // The copy's walk: never into an item it deleted; else into every folder while masked
    // items are wanted (statistic 16), else as the document's default limit says.
    static bool static_generic_copy_visit_limit(const ItemIterator& position, void* copy);
    static SVisitLimiter get_generic_copy_limiter(SGenericCopyCtxt& copy)
    {
        return {&static_generic_copy_visit_limit, &copy};
    }
    // Copies between `context`'s first and second roles over the items of `items`: a
    // multi-pass job titled "Working..." (listing that filters unless masked items are wanted,
    // an estimate, and a working pass unless `estimate_only`) without job scheduler, whose
    // wanted statistics are the kinds of operation allowed. `settings` may be null (fresh
    // answers).
    ZubError run_generic_copy(const ItemCursor& items, bool estimate_only, NQUserInterface* ui,
                              SMultiPassJobCtxt& context, SNQUserSettings* settings = nullptr);
    // The item job of the copy; `user` is the SGenericCopyCtxt.
    static ZubError static_generic_copy_job(ZubSmartPtr<ZubContinuation>& continuation,
                                            ItemCursor& items,
                                            const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                            bool& stop, SNQUserSettings& settings,
                                            NQUserInterface* ui, void* user);
    // One item: its content check (step 1), then its target prepared (deletions done) and
    // copied or created (step 3); a copy waiting for runnables leaves the continuation at
    // step 3 and 0 is returned, the runner calling again. Failures are logged and asked about
    // (question 9, Retry); 1004 when the user stops.
    ZubError generic_copy_item(ZubSmartPtr<ZubContinuation>& continuation,
                               const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                               SNQUserSettings& settings, NQUserInterface* ui,
                               SGenericCopyCtxt& copy);
    // The check before copying an item present (or absent) in both roles: metadata
    // comparisons counted (1015 in the work when not wanted), then, for a pair the metadata
    // leaves undecided, a content comparison counted and, in the work, run at once through a
    // two-role document (1015 when not wanted; 1002 for a continuation already in a step).
    ZubError compare_for_copy(ZubSmartPtr<ZubContinuation>& continuation,
                              ZPFolderDiffTreeObject& item, std::int32_t source,
                              std::int32_t target, NQUserInterface* ui, bool estimating,
                              SMultiPassJobCtxt& statistics);

    // ---- Saving (ZPVindleFoldersDocumentSaving.cpp) -----------------------------------------

    // Loads first when never loaded (its failure returned). Saving the merge result (format
    // 0 without export options): the result output prepared, every item written (simulated
    // when question 45 is answered yes), event 2000, then 0 when fully solved, else 1088; a
    // write that failed gives its cause instead (so the failure is never taken for an
    // unresolved item). Anything else is the base's.
    ZubError load_or_save(bool saving, int flags, std::int32_t format, SNQUserSettings* settings,
                          NQUserInterface* ui, ZPVindleDocumentExportOptions* options) override;
    // Writes nothing: 1002 when some role is an output and every output has a usable place,
    // else 1007 "Output folders not defined".
    ZubError save() const;
    // Readies the result before items are written: without usable output places the message
    // "Please choose where to write the merge result before saving it." and 1004; a result
    // output without root yet has its folder created and becomes the result root.
    ZubError prepare_result_output(SNQUserSettings* settings, NQUserInterface* ui);
    // An output result whose root was made while its folder was missing is placed anew
    // (set_result_output, forced).
    ZubError renew_result_root(NQUserInterface* ui);

    // ---- Status and template content (ZPVindleFoldersDocumentSavedState.cpp) ---------------

    // Formats 1 (status) and 2 (template): "session-options", then "items-tree" with one
    // streamed "item" per item worth saving, in depth-first pre-order (the root never).
    int save_to_xml_inner(std::int32_t format, XmlSerializer& serializer,
                          XmlSerializer::Element root, NQUserInterface* ui);
    // Sets the document up from a saved comparison: the options set ("session-options", or
    // the older "folder-differentiation-options"), with what the user's configuration does
    // not hold dropped and the mode's name filters in force; then one record per "item",
    // found or added by path before any listing, each with a new serial. 1091 "format not
    // supported in ZPVindleFoldersDocument::load_from_xml_inner" for formats other than 1
    // and 2; an unreadable item ends the load with its code, the records read before it kept.
    int load_from_xml_inner(ZPVindleApp* application, std::int32_t format,
                            XmlSerializer& serializer, XmlSerializer::Element parent,
                            SZPVindleDocumentCreation& record, NQUserInterface* ui) override;

    // ---- Report (ZPVindleFoldersDocumentReport.cpp) ---------------------------------------

    // A folder element open while the walk is inside it.
    struct SXmlFolderStackEntry
    {
        XmlSerializer::Element element;
        ItemIterator position;
    };
    // Formats 4 and 5: export_report with the report options; others the base's.
    int write_frame_content(std::int32_t format, XmlSerializer& serializer,
                            XmlSerializer::Element root, const STargetDescription& target,
                            NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                            bool suppress_prologue) override;
    // Some role is an output and every output role has a usable place.
    bool are_report_outputs_defined() const;

    // One report run (ZPVindleFoldersDocumentSubReports.cpp): where the side files and the
    // icons are, the formats and options of the report and of its items, and, while
    // sub-reports are embedded, the serializer and the open "sub-reports" element. Owned by
    // the export; the names registered by the sub-report job live as long as it does.
    struct SReportGenerationCtxt
    {
        SReportFilesFolder files;
        // Icons are referenced in place (the resources' "xsl-icons", absolute paths) rather
        // than copied beside the report.
        bool icons_in_place = false;
        // The prefix of every icon reference, ending with "/" (empty: beside the report).
        ZubDescStr icons_path;
        ZPVindleFoldersDocument* document = nullptr;
        // EMergeDocumentFormat of the report (4, 5) and of each item's output (4, 5; 9 none).
        std::int32_t report_format = merge_format_xml;
        std::int32_t item_format = merge_format_none;
        ZPVindleDocumentXmlExportOptions* export_options = nullptr;
        // The options each pair exports with (a copy made for files).
        ZubSmartPtr<ZPVindleDocumentExportOptions> item_options;
        SMultiPassJobCtxt* context = nullptr;
        // Set while sub-reports are embedded.
        XmlSerializer* serializer = nullptr;
        XmlSerializer::Element sub_reports = nullptr;
        bool embedding = false;
        // The report's output description (UTF-8 with a signature), given to embedded pairs.
        STargetDescription report_target;
        // Patches (report format 3): the common writer every pair appends its file patch to,
        // and the two folder roles the patch goes from and to.
        ZubByteStreamIter* patch_output = nullptr;
        std::int32_t patch_roles[2] = {0, 1};

        // The icon reference of one side: "folder16.png" for a folder, "file16.png" for a
        // file, after `icons_path`; empty when the item has no side in `role`.
        ZubDescStr get_side_icon_path(const ZPFolderDiffTreeObject& item, std::int32_t role) const;
        // The reference of a side file called `name`: absolute with icons in place (or side
        // files in a temporary folder), else relative to the report's folder.
        ZubDescStr side_file_reference(const ZubDescStr& name) const;
        // The sub-report name registered for the item's path (without extension); empty for
        // none.
        ZubDescStr registered_name(const ZPFolderDiffTreeObject& item);
    };

    // The report under `root`: "object-type" "folder", "title" or "statistics",
    // "output-defined" unless read-only; "options"; with the details option the "icons",
    // the sub-reports (embedded under "sub-reports" or as files of the side-files folder)
    // and every shown item of the export's scope (listed, filtered and compared first)
    // under "details", folders holding their children; with the summary option (or
    // statistics only), "statistics". `target` is where the report goes. 1003 "should not
    // call to generate XML/HTML export for a single folder." outside diff2 to merge3.
    ZubError export_report(std::int32_t format, XmlSerializer& serializer,
                           XmlSerializer::Element root, const STargetDescription& target,
                           NQUserInterface* ui, ZPVindleDocumentXmlExportOptions* options);
    // The statistics of the items of `scope` (0 the document, 1 the marked items, 2 the
    // selection), over `items` or, when null, the scope's own iterator; after a listing
    // pass when `list_first`. Scope 0 gives the document's summary; the others add up the
    // visited items and their subtrees. Absent counters the report shows read 0.
    ZubError compute_report_statistics(ZubDataSet& statistics, const ItemCursor* items,
                                       NQUserInterface* ui, SNQUserSettings* settings,
                                       std::int32_t scope, bool list_first);
    // The per-item job of sub-report generation (user data: the SReportGenerationCtxt): an
    // item's failure asks question 9 (retry, skip, cancel).
    static ZubError static_report_item_job(ZubSmartPtr<ZubContinuation>& continuation,
                                           ItemCursor& items,
                                           const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                           bool& stop, SNQUserSettings& settings,
                                           NQUserInterface* ui, void* user);
    // One "item" element under the folder on top of `stack` (or `details`), after closing the
    // folders the item is not in and opening its missing ancestors. `report` may be null (no
    // icons, no sub-reports).
    ZubError write_report_item(XmlSerializer& serializer, XmlSerializer::Element details,
                               const ItemIterator& node, std::vector<SXmlFolderStackEntry>& stack,
                               SReportGenerationCtxt* report);

    // ---- Patches (ZPVindleFoldersDocumentPatch.cpp) ------------------------------------------

    // Format 3: one patch of every compared file pair of the export's scope between its two
    // roles (their file patches in item order, behind the encoding's signature when the
    // target asks for one). Other formats are the base's, its 1091 reported as 1091 "format
    // not supported for this type of documents".
    ZubError serialize_output(ZubByteStreamIter& writer, std::int32_t format,
                              const STargetDescription& target, std::int32_t output_index,
                              NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                              SNQUserSettings* settings, int flags) override;

    // ---- Applying patches (ZPVindleFoldersDocumentPatchImport.cpp) --------------------------

    // Format 3 with patch data and patch import options (else 1003): every file patch is
    // applied to its item, read from the options' source role and written to their target
    // role (a role without source gets a new temporary folder), one pair comparison after
    // the other on the calling thread. Names are confined to the roles' folders: a refused
    // one is logged and skipped. Unless simulated ("simulate", 45, answered yes): the items
    // found are marked as asked, the patch state records 1 for an item whose target exists
    // and, for a removed one, whether removing was allowed; the rejected parts go to the
    // options' rejection output. Questions 21 and 22 take `patching_may_remove` for this
    // import only.
    ZubError import_data(std::int32_t format, ZPDocumentImportExportData* data,
                         ZPVindleDocumentExportOptions* options, SNQUserSettings* settings,
                         NQUserInterface* ui, ZPDocumentImportExportState* state) override;
    // Format 3 only (1091 otherwise). Usage 3 with a patch state and a coordinator with a
    // folder view: the items the state records 0 are resolved with the left version, then
    // those recorded 1 with the right one. Other usages: 0.
    int do_specific_import_usage(std::int32_t usage, std::int32_t format, SNQUserSettings* settings,
                                 NQUserInterface* ui, ZPVindleDocumentExportOptions* options,
                                 ZPDocumentImportExportData* data,
                                 ZPDocumentImportExportState* state,
                                 ZPDiffCoordinator* coordinator) override;

    // ---- Access ---------------------------------------------------------------------------

    ZPVDFolderItemTree& item_tree() { return m_items; }
    ZPGuiTemplatedObjectManagement& object_management() { return m_management; }
    ZPDiffTreeFeeder& diff_tree_feeder() { return m_diff_feeder; }
    ZPFspTreeFeeder& fsp_tree_feeder() { return m_fsp_feeder; }
    const ZPTreeObjectPtr& role_root(std::int32_t role) const { return m_role_roots[role]; }
    const ZPTreeObjectPtr& root_object() const { return m_root_object; }
    const ZubSmartPtr<ZPFolderDiffContext>& get_folder_diff_context() const { return m_context; }
    // Not owned; null restores the defaults.
    void set_services(IZPVDFolderDocumentServices* services);

    // ---- Script objects (ZPVindleFoldersDocumentScript.cpp) --------------------------------

    // The "FolderDocument" module the document type carries.
    static const ZubInterpreter::SModuleDesc& script_module();
    // The item object of a position (`ZPVindleFolderItemScripter`): the registered one of its
    // node while it lives, else a new one, registered and added to `heap` (when given).
    ZubScriptableObject* get_item_scripter(ZubInterpretHeap* heap, const ItemIterator& position);
    // "root" (not enumerable, read-only) before the common document members.
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    // Item objects by node, made on the first request (they unregister when collected).
    std::unique_ptr<ZubInterpreter::ObjectRegistry> script_items;

    // Set by the item jobs and the visit-all command.
    bool visit_all = false;
    bool item_job_running = false;
    std::uint64_t document_serial = 0;

    // ---- Reloads and reactions to new options (ZPVindleFoldersDocumentReloads.cpp) -------

    // Milliseconds of the pacing clock; null: the steady clock.
    std::function<std::int64_t()> pacing_clock;
    static constexpr std::int64_t first_refresh_interval = 1000;
    static constexpr std::int64_t refresh_interval = 200;

    // Applies the base folders' queued metadata events to the roots of their roles (the
    // later event of a role wins); dropped while the root is missing or being written.
    void process_base_folder_events();
    // The start of every reload: comparisons forgotten, pending work dropped, outcomes of
    // comparisons cleared, the presented tree emptied. `keep_records`: each record stays
    // by path with the user's marks, rules and actions, unlinked until the next listing;
    // else the item tree restarts from a new root and the undo history is cleared.
    void reset_item_states(bool keep_records);
    // Whether the subtree (children only unless `recursive`) holds an item with a
    // resolution action or one with a result action.
    bool has_work_in_progress(const ItemPosition& from, bool& resolutions, bool& results,
                              bool recursive);
    // Reloads the sources (role or 5 for all): a quick refresh whose source check passes
    // only renews the listings' freshness.
    ZubError refresh_sources(bool quick, std::int32_t role, NQUserInterface* ui);
    // The saving encoding of a role's source (5: all four), 2006 sent; with `reload` the
    // loading encoding and a reload keeping records.
    ZubError set_source_encodings(bool reload, std::int32_t role,
                                  const SEncodingProperties& properties, NQUserInterface* ui);
    // Exchanges two roles' sources and reloads; marks and ignore flags survive.
    ZubError swap_role_sources(std::int32_t first, std::int32_t second, NQUserInterface* ui);
    // Replaces one role's source; the same description changes nothing (0).
    ZubError set_role_source(std::int32_t role, const SSourceDescription& source,
                             NQUserInterface* ui);
    // A new comparison mode, keeping marks, ignore flags and the windows' visual state.
    ZubError set_gui_type(std::int32_t gui_type, NQUserInterface* ui);
    // Read-only or editing twin of the GUI type; work that would be lost is asked for
    // (default "no": 1004, nothing changed). The same mode changes nothing (0).
    ZubError set_read_only_mode(bool read_only, NQUserInterface* ui) override;
    // In tree order, every item that is marked or whose ignored flag differs from its
    // parent's.
    void collect_saved_states(std::vector<SFolderItemReadOnlySavedState>& states);
    void apply_saved_rules(const std::vector<SFolderItemReadOnlySavedState>& states);
    // What a new options set restarts, re-resolves and rebuilds; 2006 when the context
    // took a change.
    void apply_folders_options_change(const SZPVindleAllDocumentsOptions& options,
                                      std::int32_t notify, bool transfer, NQUserInterface* ui);
    // Applies a copy of the options set with the toggle's field inverted (an unknown id:
    // the unchanged copy).
    void toggle_option(int command_id);
    // New comparison criteria would discard resolutions or written states.
    bool is_work_lost_by_options(const SZPVindleAllDocumentsOptions& options, ZubDescStr& reason);
    // 0, 1023 when the role's file system cannot list folders, 1040 for a path that is no
    // folder, or the role's converter error.
    ZubError check_base_folder(std::int32_t role, NQUserInterface* ui);
    // A role without source passes; else check_base_folder.
    ZubError check_role_source(std::int32_t role, NQUserInterface* ui) override;
    // A new result place: the result root is made again from its URL and given to the root
    // item, listed (rule 2) when the result is an output, every coordinator refreshes its
    // result views (diff2 to merge3, writable), and 2006 is sent. The same output options
    // change nothing unless `force`.
    ZubError set_result_output(const SOutputOptions& output, bool force, NQUserInterface* ui);

private:
    bool m_first_refresh = true;
    std::int64_t m_last_refresh = -1;

public:
    // ---- Resolution (ZPVindleFoldersDocumentResolution.cpp) --------------------------------

    // The placeholder action of the "make visible again" rules set: each item takes its
    // parent item's own rules in its place. Never stored in an item's rules.
    static constexpr std::int32_t action_parent_rules = 10;
    // The rules set of a resolution command (`role`: the focused view's role, for
    // ID_EDIT_KEEP_SELECTED; `chosen`: the merge-rules dialog's set, for
    // ID_MERGE_ALGORITHMIC_SOLVE, null when none was chosen). `hide` is the ignored value the
    // command gives, `show` whether it applies to hidden items. False for any other command.
    static bool rules_set_for_resolution_command(int command_id, std::int32_t role,
                                                 const SZPVindleRulesSet* chosen,
                                                 SZPVindleRulesSet& rules, bool& hide, bool& show);
    // Resolves the items of `items` with `rules` as one undoable command (recursively into
    // the items the iterator's visit limit enters). `ask_resolved` and `ask_written`: 2 asks
    // questions 36 and 37 when several items are concerned, 1 changes such items, 0 skips
    // them. `stored` tells whether the command was kept (it changed something). A read-only
    // document refuses every set but the empty one and the placeholder set (0, not stored).
    // A question's failure (1004 for cancel) is returned and stores nothing.
    ZubError resolve_items(const ItemCursor& items, const SZPVindleRulesSet& rules, bool ignored,
                           int ask_resolved, int ask_written, bool allow_on_ignored,
                           NQUserInterface* ui, bool& stored);

    // What an item looked like before a resolution command changed it; for a recursive
    // item, one child per sub-item visited.
    struct SResolutionSavedState
    {
        ZubWatcherBase status;
        ZubDescStr path;
        bool recursive = false;
        SZPVindleRulesSet::SRule rules[SZPVindleRulesSet::rule_count];
        SZPVindleRulesSet::SRule resolution_action;
        // Given back with the rest: undoing a command must not forget that an item was
        // written.
        SZPVindleRulesSet::SRule result_action;
        bool ignored = false;
        std::vector<SResolutionSavedState> children;

        void save(const SFolderItemDiffStatus& item);
        void restore_rules(SZPVindleRulesSet& set) const;
    };
    // The switches of one resolution.
    struct SResolutionSwitches
    {
        bool keep_user_action = false;
        bool keep_result_action = false;
        bool allow_on_ignored = false;
        bool force = false;
    };
    // Resolves the item at `position` (and, `recursive`, every item below it) with `rules`,
    // recording the previous states into `saved` when given (its earlier children dropped).
    // A placeholder set gives each item its parent's own rules (the root keeps its own).
    // Items without tree object are skipped. The number of changed items. Throws ZubError
    // 1003 "invalid object in resolve_conflict" for a position without item.
    int resolve_item_recursively(const ItemPosition& position, const SZPVindleRulesSet& rules,
                                 bool ignored, const SResolutionSwitches& switches,
                                 std::uint64_t serial, bool recursive,
                                 SResolutionSavedState* saved);
    // After an item's resolution changed: its summary and display verdict again.
    void item_resolution_changed(ZPFolderDiffTreeObject& object);
    // The record a saved state names: its watched record, else the record of its path.
    SFolderItemDiffStatus* find_saved_item(const SResolutionSavedState& saved);

    // ---- Item commands (ZPVindleFoldersDocumentItemCommands.cpp) -----------------------------

    // Question 36 when `resolved` (items resolved by their own action were found) and 37 when
    // `written`, through `settings` (a stored answer is used without asking); each answer yes
    // sets its output, which is left as it was for a question not asked. The third answer
    // gives 1004; a question's failure is returned.
    static ZubError ask_change_resolved_or_written(SNQUserSettings& settings, NQUserInterface* ui,
                                                   bool resolved, bool written,
                                                   bool& change_resolved, bool& change_written);

    // Compares every entry's item (with its subtree for a recursive entry) again; questions
    // 36 and 37 are answered from `settings` (stored answers are not asked again). 0.
    ZubError compare_again(const CZUBList<SObjectListSelectionItem>& selection,
                           NQUserInterface* ui, SNQUserSettings& settings);
    // One item: when it (or, recursive, its subtree) holds resolved or written items, the
    // questions decide whether those are reset too; then the subtree is reset and compared
    // again. A question's failure is returned.
    ZubError compare_item_again(ZPFolderDiffTreeObject& item, bool recursive, NQUserInterface* ui,
                                SNQUserSettings& settings);
    // The coordinator's compare-again command: both questions asked once over the whole
    // selection (one item: yes without asking), then compare_again with those answers. A
    // question's failure is returned before anything changed.
    ZubError compare_again_command(const CZUBList<SObjectListSelectionItem>& selection,
                                   NQUserInterface* ui);
    // The written state (result action, serial) of every entry's item, with its subtree for a
    // recursive entry, cleared; records without tree object keep theirs. 0.
    ZubError remove_written_state(const CZUBList<SObjectListSelectionItem>& selection,
                                  NQUserInterface* ui);
    // Every item compared in the background, or only those of expanded folders: switched
    // off, the waiting comparisons of lazy items are withdrawn. The same value: nothing.
    void set_visit_all(bool visit);
    // The item's status computed first when a status filter is in effect, then its node shown
    // or hidden by the presentation's visibility test. 0 without item at the position.
    ZubError refresh_item_visibility(const ItemIterator& position, NQUserInterface* ui);

private:
    bool is_role_fed(std::int32_t role) const;
    SZPVDFolderCellValue side_value(ZPFolderDiffTreeObject& item, SFolderItemDiffStatus& status,
                                    std::int32_t role, std::int32_t kind, bool display);
    ZubDescStr recognise_mime_type(ZPFolderDiffTreeObject& item, std::int32_t role) const;
    SZPVDFolderCellValue change_count(const SFolderItemDiffStatus& item, std::int32_t role,
                                      bool display) const;
    // The newest or oldest icon of the role's date, or -1.
    int date_icon(const SFolderItemDiffStatus& item, std::int32_t role) const;
    // 1 when the role alone holds the most recent modification date (time shifts applied),
    // -1 when it alone holds the least recent one, else 0 (also with fewer than two dates).
    int date_rank(const SFolderItemDiffStatus& item, std::int32_t role) const;
    SZPVDFolderCellValue sort_value(ZPFolderDiffTreeObject& item,
                                    const SZPVindleFolderDisplayOptions& display);
    void set_children_lazy(const ItemIterator& folder, bool lazy);
    // Adds `delta` to the item's pending count and, while a count leaves or reaches 0, asks a
    // display refresh of that item and goes on with its parent.
    void propagate_pending_count(ItemPosition item, int delta);
    // Processes one item's differences summary against its parent; true when the parent's
    // statistics changed.
    bool process_differences_summary(ItemPosition item);
    static bool names_compared_sensitively(const ZPVindleFoldersDocument* document);
    // The item's element with its attributes and sides; a folder's stays open on `stack`.
    ZubError write_report_element(XmlSerializer& serializer, XmlSerializer::Element details,
                                  const ItemIterator& node, std::vector<SXmlFolderStackEntry>& stack,
                                  SReportGenerationCtxt* report);
    // The side-files folder, the icons (copied beside the report unless referenced in
    // place) and the item format and options of a report run.
    ZubError prepare_report_generation(SReportGenerationCtxt& report, std::int32_t format,
                                       const STargetDescription& target,
                                       ZPVindleDocumentXmlExportOptions* options,
                                       NQUserInterface* ui);
    // A per-item export job (sub-reports, patches): listing without filtering, a working
    // pass, the report statistics wanted, each item's document computed then exported in
    // `format`.
    static void prepare_item_export_job(SMultiPassJobCtxt& job, const ZubDescStr& title,
                                        std::int32_t format);
    // The sub-report job over a clone of `items`, under "sub-reports" of `root` when they
    // are embedded.
    ZubError generate_sub_reports(SReportGenerationCtxt& report, XmlSerializer& serializer,
                                  XmlSerializer::Element root, const ItemCursor& items,
                                  NQUserInterface* ui);
    // Scopes 1 and 2: every visited item whose folder holds one of the scope's top items
    // adds its statistics (with its subtree's, unless it is such a folder itself).
    ZubError add_scope_statistics(ZubDataSet& statistics, const ItemCursor& items,
                                  NQUserInterface* ui);
    // A local side that is binary: recognised as "application/octet-stream" or as no known
    // kind at all.
    bool is_binary_side(ZPFolderDiffTreeObject& item, std::int32_t role) const;
    // The patch work of static_report_item_job on one item (report format 3): skipped when
    // neither patch role has it; queued on the two patch roles while estimating; then the
    // pair's document appends its file patch to the report's patch output.
    ZubError generate_item_patch(const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                 SReportGenerationCtxt& report, SNQUserSettings& settings,
                                 NQUserInterface* ui);
    // The work of static_report_item_job on one item, once.
    ZubError generate_item_sub_report(const ZubSmartPtr<ZPFolderDiffTreeObject>& item,
                                      SReportGenerationCtxt& report, SNQUserSettings& settings,
                                      NQUserInterface* ui);

    // Destroyed in reverse order: the role roots last.
    ZPTreeObjectPtr m_role_roots[kRoleCount];
    ZPVDFolderItemTree m_items;
    ZubSmartPtr<SFullDocOptions> m_full_options;
    // The folder options last found in the options set, and the set and member revision
    // they were found under (read for every item sorted, filtered or compared).
    mutable const ZPVDFoldersDiffOptions* m_folders_options = nullptr;
    mutable const SZPVindleAllDocumentsOptions* m_folders_options_set = nullptr;
    mutable std::uint64_t m_folders_options_revision = 0;
    ZPSourcesCache m_source_caches;
    ZPTreeObjectPtr m_root_object;
    ZPRequestPtr m_root_request;
    ZPDiffTreeFeeder m_diff_feeder;
    ZPFspTreeFeeder m_fsp_feeder;
    ZPGuiTemplatedObjectManagement m_management;
    ZPGuiObjectManagement::Columns m_columns;
    ZPGuiObjectManagement::Columns m_result_columns;
    ZubSmartPtr<ZPFolderDiffContext> m_context;
    ZPCommandProcessor m_command_processor;
    std::unique_ptr<ZPVDFolderComparisonsScheduler> m_scheduler;
    // Where every scheduler of the document runs its tasks, and its byte-task limit.
    ZubRunnableHandler* m_scheduler_handler = nullptr;
    int m_scheduler_byte_limit = 4;
    IZPVDFolderDocumentServices* m_services;
    using PendingIndex =
        CZUBDictionary<ZubDescStr, PendingWorkList::iterator, ZPVDFolderItemTree::PathHash>;
    PendingWorkList m_pending;
    PendingIndex m_pending_index;
    // The entry being processed: add_pending_work leaves it in place.
    PendingWorkList::iterator m_processing;
    bool m_processing_work = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ZPVindleFoldersDocument);
};

// The colour index of an item in `role` (0 normal, 1 changed, 2 missing, 3 added, 6 ignored,
// 7 not compared) and, when the item is displayed and compared, its resolution state in
// `conflict_state` (2 conflict, 1 resolved by its own action, 0 otherwise; left as it was
// otherwise). True when the conflict state was set. Throws ZubError 1003 for an impossible
// difference type.
bool fnVindleColorIndexFrom3WayDifference(ZPVindleFoldersDocument& document,
                                          SFolderItemDiffStatus& item, std::int32_t role,
                                          int& conflict_state, int& colour_index);
