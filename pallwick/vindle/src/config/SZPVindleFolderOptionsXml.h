// The XML forms of the folder comparison's option records: display, criteria (with the
// filters and the two rules sets), filters, name filters and reports.
//
// Every record is one element `name` under parent (an empty name: parent itself; a null
// parent: the document). Writers leave out, in storage mode (0), an attribute equal to its
// writing default; attributes without one are written in every mode. Readers give 1116 with
// nothing changed when the element is absent; inside it an absent attribute is mandatory
// (1090, pending description cleared), takes its reading default, or keeps the member, as
// each record says below. A member is assigned only when read or defaulted; what was read
// before a failure stays. Results are ZubError codes (0 or the first failure).
#pragma once

#include "pallwick/vindle/src/config/SZPVindleFolderOptions.h"

// Display: use_font (writes/reads default yes), font (kept), synchronize_selections
// (mandatory), show_marker (yes), show_size, show_date (mandatory), show_oldestnewest,
// show_date_text (yes), show_mime, show_diffcount (mandatory), indent_non_left_trees (no),
// compare_all, asynchronous (mandatory), enter_orphaned_folders (no), sort_ascending (yes),
// multi_role_sort (always written; reads 2), folders_grouping (1), high_order_role (0),
// sort_column_id (1).
int SaveFoldersDisplayOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name,
                                   const SZPVindleFolderDisplayOptions& options, int mode);
int LoadFoldersDisplayOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                     const ZubDescStr& name,
                                     SZPVindleFolderDisplayOptions& options);

// Criteria: use_size, date_diff (unsigned seconds), compensate_fs_precision_loss, use_crc32,
// use_md5 (mandatory), relax_different_size_rule_for_encoding, equal_size_mean_equal_files
// (no), the three date rules (always written; read with the default of "use_date", itself
// never written and read with default yes), compare_contents_if_unsure (yes),
// date_comparison_method (mandatory), the child "filters_options" (mandatory) and the rules
// sets "two_way_rules" and "three_way_rules" (an empty set writes nothing; an absent one
// reads as empty). time_shifts and case_sensitive_names are not part of this form.
int SaveFoldersDiffOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                const ZubDescStr& name,
                                const SZPVindleFolderComparisonOptions& options, int mode);
int LoadFoldersDiffOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                  const ZubDescStr& name,
                                  SZPVindleFolderComparisonOptions& options);

// Filters: the child "names_filters" first (written and closed before the attributes; kept
// when absent), then ignore_missing_in_source and _target (mandatory), _ancestor and
// _result (no), the four ignore_present_in_* (no), display_identical, display_different
// (mandatory), display_conflicts (yes), the three hide_identical_* (no), ignore_hidden
// (mandatory), hide_empty_identical_folders, show_hidden_items, use_date_filter (no),
// date_filter_exclude_files_before (yes), date_filter_use_calendar (no), days_number (signed;
// 10), day_cutoff (date-time; kept) and date_filter_if_all_sources (yes). The reader first
// reads the legacy children "two_way" and "three_way" (never written; kept when absent).
int SaveFoldersFiltersOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name,
                                   const SZPVindleFoldersFiltersOptions& options, int mode);
int LoadFoldersFiltersOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                     const ZubDescStr& name,
                                     SZPVindleFoldersFiltersOptions& options);

// Name filters: "include_list" then "exclude_list", always written; both mandatory when the
// element is present.
int SaveFileNameFiltersToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                             const ZubDescStr& name, const ZubDescStr& include_list,
                             const ZubDescStr& exclude_list, int mode);
int LoadFileNameFiltersFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                               const ZubDescStr& name, ZubDescStr& include_list,
                               ZubDescStr& exclude_list);

// Reports: "summary", "details", "generate_binary_files_reports", "generate_identical",
// "generate_orphans", "generate_different", "generate_conflicts": always written, all
// mandatory.
int SaveFoldersReportsOptionsToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                   const ZubDescStr& name,
                                   const SZPVindleFoldersReportsOptions& options, int mode);
int LoadFoldersReportsOptionsFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                     const ZubDescStr& name,
                                     SZPVindleFoldersReportsOptions& options);
