// The option records of a folder comparison: the comparison criteria (with the filters and
// the two merge rules sets), the filters with the item exclusion test, the display settings
// with the column switches, and the report selection; and the equality of the text
// comparison's report options. Roles are indexed 0 left ("source"), 1 right ("target"),
// 2 ancestor, 3 result.
#pragma once

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubSmartPtr.h"
#include "Zub/zublib/xml/XmlSerializer.h"
#include "Zub/zublin/platform/ZubFileCopy.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemItem.h"
#include "pallwick/vindle/src/config/SZPVindleRulesSet.h"

#include <cstdint>


struct SZPVindleFoldersFiltersOptions
{
    using SFileMetaData = IZPDCFileSystemItem::SFileMetaData;

    // Read from older files ("two_way", "three_way"), never written.
    ZubDescStr legacy_two_way_include, legacy_two_way_exclude;
    ZubDescStr legacy_three_way_include, legacy_three_way_exclude;
    // The mask lists in use.
    ZubDescStr names_include, names_exclude;
    bool ignore_missing[4] = {false, false, false, false};
    bool ignore_present[4] = {false, false, false, false};
    bool ignore_hidden = false;
    bool hide_empty_identical_folders = false;
    bool show_hidden_items = false;
    bool display_identical = true;
    bool display_different = true;
    bool display_conflicts = true;
    bool hide_identical_source_target = false;
    bool hide_identical_source_ancestor = false;
    bool hide_identical_target_ancestor = false;
    bool use_date_filter = false;
    bool date_filter_exclude_files_before = true;
    bool date_filter_use_calendar = false;
    std::int32_t days_number = 10;
    // Unset by default.
    ZubDate day_cutoff;
    bool date_filter_if_all_sources = true;

    // Every member but the legacy lists; days_number only without the calendar, day_cutoff
    // only with it (two unset dates are equal).
    bool operator==(const SZPVindleFoldersFiltersOptions& other) const;
    // Whether the display flags filter items by status.
    bool filters_by_status() const;
    // When both names lists are empty they become the legacy two-way and three-way lists
    // joined by ";" (one alone when the other is empty). Called after the filters are read.
    void join_legacy_name_filters();
    // The element `name` (an empty name: parent itself) through
    // SaveFoldersFiltersOptionsToXML; loading through LoadFoldersFiltersOptionsFromXML, then,
    // when that succeeded, join_legacy_name_filters (SZPVindleFolderOptionsXml.h).
    int save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                    XmlSerializer::Element parent, int mode) const;
    int load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                      XmlSerializer::Element parent);
    // Whether the item is left out of the comparison tree. entries: the metadata of the four
    // roles; in_use: the roles the comparison uses; shifts: seconds per role added to the
    // dates (optional); now: the current instant (optional, the clock by default), whose
    // local day starts the relative date filter.
    bool is_item_excluded(const SFileMetaData (&entries)[4], const bool (&in_use)[4],
                          const std::int32_t* shifts = nullptr, const ZubDate* now = nullptr) const;
    // The same over records read in place.
    bool is_item_excluded(const SFileMetaData* const (&entries)[4], const bool (&in_use)[4],
                          const std::int32_t* shifts = nullptr, const ZubDate* now = nullptr) const;
    // The cut-off of the relative date filter: the start of the local day of `now` minus
    // max(days_number - 1, 0) calendar days.
    ZubDate relative_cutoff(const ZubDate& now) const;
};

// The arguments of ZubCompareDates besides the two dates, for two roles.
struct SZPDateComparison
{
    EDateComparisonMethod method = date_comparison_fixed_diff;
    std::uint32_t n_seconds = 0;
    std::int32_t shift_a = 0;
    std::int32_t shift_b = 0;
    bool coarse = true;
};

struct SZPVindleFolderComparisonOptions
{
    bool use_size = false;
    std::int32_t date_comparison_method = date_comparison_fixed_diff;
    std::uint32_t date_diff = 3600; // seconds
    std::int32_t time_shifts[4] = {0, 0, 0, 0}; // seconds per role
    bool compensate_fs_precision_loss = true;
    bool use_crc32 = true;
    bool use_md5 = true;
    SZPVindleFoldersFiltersOptions filters_options;
    ZubSmartValue<SZPVindleRulesSet> two_way_rules;
    ZubSmartValue<SZPVindleRulesSet> three_way_rules;
    bool relax_different_size_rule_for_encoding = false;
    bool equal_size_mean_equal_files = false;
    bool different_date_mean_different_files = false;
    bool equal_date_mean_equal_files = true;
    bool equal_date_and_size_mean_equal_files = true;
    bool compare_contents_if_unsure = true;
    // Not stored.
    bool case_sensitive_names = true;

    SZPVindleFolderComparisonOptions();
    SZPVindleFolderComparisonOptions(const SZPVindleFolderComparisonOptions& other);
    // Copies every member; the rules sets rule by rule into the existing sets.
    SZPVindleFolderComparisonOptions& operator=(const SZPVindleFolderComparisonOptions& other);

    bool equals(const SZPVindleFolderComparisonOptions& other) const;
    // The criteria only; the time shifts count only while this record has one of the two
    // date flags set.
    bool criteria_equal(const SZPVindleFolderComparisonOptions& other) const;
    SZPDateComparison get_date_comparison(int role_a, int role_b) const;
};

// "time_shifts" under element: four "item" children, the shifts in decimal, in every mode.
int SaveTimeShiftsToXML(XmlSerializer& serializer, XmlSerializer::Element element,
                        const std::int32_t (&shifts)[4]);
// Reads the "item" children of "time_shifts" into the shifts in role order, stopping at the
// first missing one (extra items are ignored); 1090 for a non-integer; an absent
// "time_shifts" keeps the shifts (0).
int LoadTimeShiftsFromXML(XmlSerializer& serializer, XmlSerializer::Element element,
                          std::int32_t (&shifts)[4]);

struct SZPVindleFolderDisplayOptions
{
    // Column kinds.
    enum EColumn : std::int32_t
    {
        column_marker = 0,
        column_name = 1,
        column_size = 2,
        column_date = 3,
        column_mime = 4,
        column_result = 5,
        column_remaining_actions = 6,
        column_change_count = 7
    };

    bool synchronize_selections = true;
    bool show_marker = true;
    bool show_size = true;
    bool show_date = true;
    bool show_mime = false;
    bool show_diffcount = true;
    bool show_oldestnewest = true;
    bool show_date_text = true;
    bool indent_non_left_trees = false;
    bool sort_ascending = true;
    std::int32_t multi_role_sort = 2;
    std::int32_t folders_grouping = 1;
    std::int32_t high_order_role = 0;
    std::int32_t sort_column_id = 1;
    ZubDescStr font;
    bool use_font = false;
    bool compare_all = false;
    bool enter_orphaned_folders = false;
    bool asynchronous = true;

    bool operator==(const SZPVindleFolderDisplayOptions& other) const;
    bool same_sorting(const SZPVindleFolderDisplayOptions& other) const;
    // Sets the flag of kind 0, 2, 3, 4 or 7; other kinds are ignored.
    void set_column_shown(std::int32_t kind, bool shown);
    // Kinds 0, 2, 3, 4, and 7 in a comparison.
    static bool can_hide_column(std::int32_t kind, bool is_comparison);
};

// Kinds 1, 5, 6 always; 0, 2, 3, 4 by their flags; 7 with show_diffcount in a comparison.
bool fnIsFolderColumnShown(const SZPVindleFolderDisplayOptions& display, std::int32_t kind,
                           bool is_comparison);

struct SZPVindleFoldersReportsOptions
{
    bool summary = true;
    bool details = true;
    bool generate_binary_files_reports = true;
    bool generate_identical = false;
    bool generate_orphans = false;
    bool generate_different = true;
    bool generate_conflicts = true;

    bool operator==(const SZPVindleFoldersReportsOptions& other) const = default;
    bool is_item_reported(bool is_different, bool is_conflict, bool is_orphan,
                          bool is_binary) const;
};

struct SZPVindleTextFilesReportsOptions
{
    bool summary = true;
    bool details = true;
    bool no_syntax_colouring = false;
    bool identical_parts_as_single_column = true;
    bool unchanged_of_interest = false;
    bool ignored_of_interest = false;
    bool difference_of_interest = true;
    bool conflict_of_interest = true;
    std::int32_t context_outside_of_interest = 3;
    std::int32_t unchanged_block_max_length = 5;
    std::int32_t inserted_block_max_length = 50;
    std::int32_t changed_block_max_length = 50;
    bool show_skipped_lines = true;

    bool operator==(const SZPVindleTextFilesReportsOptions& other) const = default;
};
