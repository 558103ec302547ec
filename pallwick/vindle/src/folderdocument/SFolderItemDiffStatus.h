// SFolderItemDiffStatus: the record of one compared path of a folder comparison (what the
// comparison found, what the user or the rules decided, what was written), its resolution
// (situation, evaluation, prescribed and concrete action), and the narrow view of the folder
// document that the records need.
//
// Records are values: copied into saved states and commands, so descriptions are shared and
// the statistics sets stay without profile until used. Main thread only.
#pragma once

#include "Zub/zublib/core/CZUBFileName.h"
#include "Zub/zublib/core/IZubRunnableWatcher.h"
#include "Zub/zublib/core/ZubDataSet.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/vindle/src/config/SZPVindleRulesSet.h"
#include "pallwick/vindle/src/folderdocument/SFolderItemComparisonState.h"

#include <cstdint>

class SFolderItemDiffStatus;
class ZPVDFoldersDiffOptions;

// What the item records ask of their folder document.
class IZPVindleFolderItemsDocument
{
public:
    // GUI type diff3 or merge3.
    virtual bool is_three_way() const = 0;
    virtual std::int32_t get_gui_type() const = 0;
    virtual bool is_read_only() const = 0;
    // The folder options in force.
    virtual const ZPVDFoldersDiffOptions& folders_options_ro() const = 0;
    // Whether `role` (0-3) is an output of the document.
    virtual bool is_output_role(int role) const = 0;
    // Every item is compared in the background.
    virtual bool is_visiting_all_items() const = 0;
    // An item job is running.
    virtual bool is_item_job_running() const = 0;
    // The listing filters leave `item` out.
    virtual bool is_excluded_by_display_filter(const SFolderItemDiffStatus& item) const = 0;
    // Enters `item` in the pending work (by its path, at most once, moved to the end); true
    // when it was not already waiting for a summary recomputation.
    virtual bool add_pending_work(SFolderItemDiffStatus& item, bool recompute_summary,
                                  bool refresh_display) = 0;

protected:
    ~IZPVindleFolderItemsDocument() = default;
};

// The evaluation of an item's resolution.
struct SItemResolutionEvaluation
{
    bool need_two_way_merge = false;
    bool need_three_way_merge = false;
    bool auto_merge_success = false;
    bool delete_or_keep = false;
    bool choose_which_to_keep = false;
    std::int32_t delete_or_keep_role = 0;
    SZPVindleRulesSet::SRule action;

    // The first four flags together, the fifth, the role and the action.
    bool operator==(const SItemResolutionEvaluation& other) const;
    // In conflict: a two-way merge, a presence or a choice is needed, or a three-way merge
    // without automatic success.
    bool is_unresolved() const
    {
        return need_two_way_merge || delete_or_keep || choose_which_to_keep ||
               (need_three_way_merge && !auto_merge_success);
    }
};

// The members of a record, in declaration order (the record adds its watchers).
struct SFolderItemDiffStatusFields
{
    using SRule = SZPVindleRulesSet::SRule;
    using SMeta = IZPDCFileSystemItem::SFileMetaData;

    bool marked = false;
    CZUBFileName path; // relative to the compared folders, "/" separators; empty for the root
    ZubWatcherBase object_link; // the watch on the item's tree object; detached when null
    bool content_comparison_disabled = false;
    bool comparison_withdrawn = false;
    bool lazy_content_comparison = true;
    std::int32_t item_class = SZPVindleRulesSet::situation_unknown;
    SRule resolution_action;
    SZPVindleRulesSet rules;
    bool ignored_by_user = false;
    bool displayed = false;
    bool displayed_when_counted = false;
    bool summary_out_of_date = false;
    bool children_complete = false;
    std::int32_t pending_work_count = 0;
    SRule result_action;
    std::uint64_t serial = 0;
    SMeta metadata[4];
    SFolderItemComparisonState identities;
    ZubDescStr mime_types[4];
    ZubDataSet content_statistics;
    SFolderItemComparisonState counted_identities;
    SItemResolutionEvaluation counted_prescribed_actions;
    std::int32_t counted_error = 0;
    bool counted_listing_settled = false;
    bool counted_folder = false;
    ZubDataSet pending_content_statistics;
    std::int32_t error_code = 0;
    ZubDescriptiveError::DescriptionPtr error_description;
    // The result action was read from a status file with the sides' metadata: attaching a
    // side whose metadata is the saved one keeps it (cleared at the first side that differs).
    bool restored_written_state = false;
};

class SFolderItemDiffStatus : public ZubWatchableForwarder<ZubWatchable>,
                              public IZubRunnableWatcher,
                              public SFolderItemDiffStatusFields
{
public:
    // Error kinds of set_error_state.
    enum EErrorKind
    {
        error_none = 0,
        error_summary = 2,
        error_detailed = 3,
        error_writing = 4,
        error_listing = 5
    };

    SFolderItemDiffStatus() = default;
    // Every member; a linked source makes the copy a second watcher of the same object.
    SFolderItemDiffStatus(const SFolderItemDiffStatus& other);
    SFolderItemDiffStatus& operator=(const SFolderItemDiffStatus& other);
    // Watchers receive the destroyed event; the watch on the tree object is dropped.
    ~SFolderItemDiffStatus() override;

    void vrw_running_conditions_changed(ZubWatcher<ZubRunnable>*, const ZubRunnableEvent&) override
    {
    }

    // Orders siblings: linked records first (by the identity of their objects), then
    // detached ones by the exact last component of their paths.
    struct NameOrdering
    {
        int operator()(const SFolderItemDiffStatus& a, const SFolderItemDiffStatus& b) const;
    };

    // The store node of the record among its siblings, set by the item tree that holds it,
    // so that finding the record's node asks no comparison. A copy starts without it and
    // assigning keeps the target's own.
    struct SOwnNode
    {
        void* node = nullptr;
        SOwnNode() = default;
        SOwnNode(const SOwnNode&) {}
        SOwnNode& operator=(const SOwnNode&) { return *this; }
    } own_node;

    bool is_linked() const { return object_link.get_watchable() != nullptr; }
    // The role's metadata says folder.
    bool is_folder() const;

    // Whether roles a and b hold the same content, from the block in force; an item absent
    // from a or b is identical only when absent from both. Throws ZubError 1003 before any
    // identities were computed.
    bool are_items_identical(int a, int b) const;

    // Below 1000 clears the error. Otherwise kinds 2-5 replace the code by 1112-1115 and the
    // description becomes "<code's message>, because the following error occured: <full
    // text of error> (<role label>)", the role part absent for role 5.
    void set_error_state(const ZubDescriptiveError& error, int kind, int role);
    void reset_error_state() { set_error_state(ZubDescriptiveError(), error_none, folder_no_role); }
    bool has_comparison_failure() const { return error_code == 1112 || error_code == 1113; }

    // Copies the identities, sets the error state from the statistics (100006 not 0: kind 3
    // with 1001; else reset), recomputes the situation, and on a first known situation
    // without resolution action takes the rules' rule for it. Then updates the summary with
    // the statistics (without them: a file with an empty set, a folder with none).
    void set_identities(IZPVindleFolderItemsDocument& document,
                        const SFolderItemComparisonState& state, const ZubDataSet* statistics);
    void invalidate_differences_summary(IZPVindleFolderItemsDocument& document)
    {
        set_identities(document, SFolderItemComparisonState(), nullptr);
    }
    // Marks the summary out of date and enters the item as pending work: with statistics
    // (moved into pending_content_statistics) always, the item entered when it was not out of
    // date yet; without them only when the identities in force, evaluation, error, listing
    // state or folder state differ from the counted ones or the summary is not up to date.
    void update_differences_summary(IZPVindleFolderItemsDocument& document,
                                    ZubDataSet* statistics);
    // Linked, listing not complete, neither filtered out nor hidden.
    bool is_listing_pending(const IZPVindleFolderItemsDocument& document) const;
    // The listing state a contribution counts: only a folder has a listing to wait for.
    bool is_listing_settled(const IZPVindleFolderItemsDocument& document) const
    {
        return !is_folder() || !is_listing_pending(document);
    }

    // Merges (or, forced, replaces) the offered rules into the own rules, then, when the
    // offer applies, takes the resolution action for the situation, the ignored flag and a
    // reset result action. True when something visible changed.
    bool apply_rules(const SZPVindleRulesSet& offered, bool ignored, std::uint64_t offer_serial,
                     bool keep_user_action, bool keep_result_action, bool allow_on_ignored,
                     bool force);
    bool is_rules_offer_applicable(std::uint64_t offer_serial, bool keep_user_action,
                                   bool keep_result_action, bool allow_on_ignored,
                                   bool force) const;

    bool needs_content_comparison(const IZPVindleFolderItemsDocument& document) const;
    // Fills `block` from a comparison's statistics. role_map: per comparison role (0-2) the
    // folder role, 5 when not mapped. Returns the block's `complete`.
    static bool identities_from_statistics(SSidesEqualityMatrix& block, const ZubDataSet& statistics,
                                           bool assume_equal, const std::int32_t (&role_map)[4],
                                           const bool (&present)[4]);
    bool is_summary_up_to_date() const
    {
        return displayed == displayed_when_counted && !(summary_out_of_date && displayed);
    }
    bool is_summary_computed(const IZPVindleFolderItemsDocument& document) const;

    // ---- Saved state (ZPVindleFoldersDocumentSavedState.cpp) ----------------------------

    // The action the own rules prescribe for the item's class ("always" when set).
    SRule saved_prescribed_action() const;
    // Writes the element `name` under `parent` when the item carries something its parent
    // does not give it (a mark, another ignored flag or other rules, a resolution other than
    // the prescribed one, with results a result action); with results also the result action
    // and the metadata of every side not deleted there. Nothing written is 0.
    int save_to_xml(bool with_results, const SFolderItemDiffStatus& parent_state,
                    XmlSerializer& serializer, const ZubDescStr& name,
                    XmlSerializer::Element parent) const;
    // Reads an element that save_to_xml wrote into this record; `folder` tells whether the
    // item is a folder ("folder", else its metadata). 1090 for an unknown item class or a
    // path that is absolute, longer than 4096 bytes or holds an empty, "." or ".." step;
    // the first failure of a required part otherwise, what was read before it kept.
    int load_from_xml(XmlSerializer& serializer, XmlSerializer::Element element, bool& folder);

    // ---- Resolution ---------------------------------------------------------------------

    // The situation (0-8) from the identities; 12 when not compared.
    std::int32_t get_situation(bool three_way) const;
    // The evaluation of the rule for the item (own resolution action, else the document's
    // default rules; those alone when forced), its action made concrete.
    SItemResolutionEvaluation get_prescribed_action(const IZPVindleFolderItemsDocument& document,
                                                    bool force_default_rules) const;
    // False in conflict; else true with the concrete action.
    bool get_action(const IZPVindleFolderItemsDocument& document, SRule& action) const;
    bool is_ignored_action(const IZPVindleFolderItemsDocument& document) const;
    bool is_hidden(const IZPVindleFolderItemsDocument& document) const;
    // 2 in conflict, 1 resolved by the own action, 0 by default rules or automatically.
    int get_resolution_state(const IZPVindleFolderItemsDocument& document) const;

private:
    // The automatic evaluation over the block in force; false when not compared.
    bool evaluate(const IZPVindleFolderItemsDocument& document, bool automatic,
                  SItemResolutionEvaluation& evaluation) const;
    SRule concrete_action(const IZPVindleFolderItemsDocument& document, const SRule& action,
                          bool folder_case) const;
};

// The write action of each role for an item: its error code (without overwrite), 1088 in
// conflict, else 0 with `action` the result or prescribed action and `per_role` the actions
// on the document's outputs. Throws ZubError 1003 for a resolved item without action.
ZubError determine_write_actions(const IZPVindleFolderItemsDocument& document,
                                 const SFolderItemDiffStatus& item,
                                 SZPVindleRulesSet::SRule (&per_role)[4], bool overwrite,
                                 SZPVindleRulesSet::SRule& action);
// The same from a given evaluation of the item (its prescribed action).
ZubError determine_write_actions(const IZPVindleFolderItemsDocument& document,
                                 const SFolderItemDiffStatus& item,
                                 const SItemResolutionEvaluation& evaluation,
                                 SZPVindleRulesSet::SRule (&per_role)[4], bool overwrite,
                                 SZPVindleRulesSet::SRule& action);
// The per-role actions of a concrete action (copy, merge or delete) over the roles flagged in
// `outputs`: a copy skips its own source and, without `overwrite` or between two folders, a
// role the block in force finds identical (or a result role that holds the item); a deletion
// reaches the roles holding the item.
void fnRoleWriteActions(const SFolderItemDiffStatus& item, const SZPVindleRulesSet::SRule& concrete,
                        const bool (&outputs)[4], bool overwrite,
                        SZPVindleRulesSet::SRule (&per_role)[4]);
