// The folder options as scripts see them: the member tables of ZPVDFoldersDiffOptions and
// its three parts, under the script names of the folder document (which differ from the
// record fields: "different_size_mean_different_files" is use_size, "sort_column" is
// sort_column_id ...), with the sort and grouping settings exchanged by name.
#include "Zub/zublib/script/ZubNativeBinding.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

using ZubInterpreter::native_offset;
using ZubInterpreter::SNativeMemberDesc;
using ZubInterpreter::SNativeTypeDesc;
using ZubInterpreter::SNativeTypeRegistration;
using ZPVindleConfigurationScript::class_description;
using ZPVindleConfigurationScript::member;
using ZPVindleConfigurationScript::named_type;
using ZPVindleConfigurationScript::record_description;

namespace
{
// Row i names the value i.
constexpr const char* sort_column_names[] = {"marker", "filename",    "size",      "date",
                                             "mime-type", "result",   "action",    "changeCount",
                                             "dateLabel", "path"};
// The position is the stored value, so "min" is 1 and "max" is 2. The display commands use the
// same numbers: command 9424 is 9423 + 1 and sets "min". Reordering the names would change what
// existing scripts set.
constexpr const char* multi_role_sort_names[] = {"none", "min", "max"};
// Numbered the same way: command 9428 is 9426 + 2 and sets the value named "bottom".
constexpr const char* folders_grouping_names[] = {"none", "top", "bottom"};

// The row count is given by hand and has to follow the array. With 10 rows the named values run
// from 0, "marker", to 9, "path"; a new sort column needs both a row at its own number and a
// higher count.
const SNativeTypeDesc sort_column_type = named_type<sort_column_names, 10>();
const SNativeTypeDesc multi_role_sort_type = named_type<multi_role_sort_names, 3>();
const SNativeTypeDesc folders_grouping_type = named_type<folders_grouping_names, 3>();

// Short names for the shared descriptions of plain types. Just their addresses are taken, so it
// does not matter whether the objects behind them are initialised before or after this file's
// tables.
const SNativeTypeDesc* const bool_type = &ZubInterpreter::native_type_bool;
const SNativeTypeDesc* const int32_type = &ZubInterpreter::native_type_int32;
const SNativeTypeDesc* const uint32_type = &ZubInterpreter::native_type_uint32;
const SNativeTypeDesc* const text_type = &ZubInterpreter::native_type_text;
const SNativeTypeDesc* const object_type = &ZPConfigurationScript::native_type_configuration_object;

// Every static table is sorted by name.

using D = SZPVindleFolderDisplayOptions;
// A new row has to go to its sorted place, not to the end: "show_date" stands before
// "show_date_text", and "sort_ascending" before "sort_column". Each row pairs a script name with a
// field's offset and type, so one table serves every record, whatever its address. The type must
// fit the field, since the offset alone says nothing about what is stored there.
const SNativeMemberDesc display_members[] = {
    member(zub_static_str("enter_orphaned_folders"), native_offset(&D::enter_orphaned_folders), bool_type),
    member(zub_static_str("folders_grouping"), native_offset(&D::folders_grouping), &folders_grouping_type),
    member(zub_static_str("font"), native_offset(&D::font), text_type),
    member(zub_static_str("high_order_role"), native_offset(&D::high_order_role), &ZPVindleConfigurationScript::native_type_role),
    member(zub_static_str("indent_non_left_trees"), native_offset(&D::indent_non_left_trees), bool_type),
    member(zub_static_str("multi_role_sort"), native_offset(&D::multi_role_sort), &multi_role_sort_type),
    member(zub_static_str("show_date"), native_offset(&D::show_date), bool_type),
    member(zub_static_str("show_date_text"), native_offset(&D::show_date_text), bool_type),
    member(zub_static_str("show_diffcount"), native_offset(&D::show_diffcount), bool_type),
    member(zub_static_str("show_marker"), native_offset(&D::show_marker), bool_type),
    member(zub_static_str("show_mime"), native_offset(&D::show_mime), bool_type),
    member(zub_static_str("show_oldestnewest"), native_offset(&D::show_oldestnewest), bool_type),
    member(zub_static_str("show_size"), native_offset(&D::show_size), bool_type),
    member(zub_static_str("sort_ascending"), native_offset(&D::sort_ascending), bool_type),
    member(zub_static_str("sort_column"), native_offset(&D::sort_column_id), &sort_column_type),
    member(zub_static_str("use_font"), native_offset(&D::use_font), bool_type),
};
// Static objects of one source file are initialised in the order they are defined. The member
// table therefore comes first, then its description, then the registration that uses the
// description; the groups below keep the same order.
const SNativeTypeDesc display_description = record_description(display_members);
const SNativeTypeRegistration display_registration("SZPVindleFolderDisplayOptions",
                                                   display_description);

using R = SZPVindleFoldersReportsOptions;
// Here the script names equal the field names, so renaming a field does not by itself require a
// new script name, and changing a string changes what scripts must write.
const SNativeMemberDesc reports_members[] = {
    member(zub_static_str("details"), native_offset(&R::details), bool_type),
    member(zub_static_str("generate_binary_files_reports"), native_offset(&R::generate_binary_files_reports), bool_type),
    member(zub_static_str("generate_conflicts"), native_offset(&R::generate_conflicts), bool_type),
    member(zub_static_str("generate_different"), native_offset(&R::generate_different), bool_type),
    member(zub_static_str("generate_identical"), native_offset(&R::generate_identical), bool_type),
    member(zub_static_str("generate_orphans"), native_offset(&R::generate_orphans), bool_type),
    member(zub_static_str("summary"), native_offset(&R::summary), bool_type),
};
const SNativeTypeDesc reports_description = record_description(reports_members);
const SNativeTypeRegistration reports_registration("SZPVindleFoldersReportsOptions",
                                                   reports_description);

// The name lists in use are two fields of the filters record; their structure is laid over
// the first, names_include, with names_exclude at its distance from it.
using F = SZPVindleFoldersFiltersOptions;
std::uint32_t exclude_from_include()
{
    // The distance is unsigned, so names_exclude has to lie behind names_include in the record. If
    // names_include were at offset 40 and names_exclude at 48, the result would be 8.
    return native_offset(&F::names_exclude) - native_offset(&F::names_include);
}
// These offsets count from names_include, not from the start of the filters record. The
// "names_filters" row below supplies the rest: with the offsets 40 and 48, include_list is at 40 +
// 0 and exclude_list at 40 + 8. Laid over any other address, this description would reach the
// wrong fields.
const SNativeMemberDesc names_members[] = {
    member(zub_static_str("exclude_list"), exclude_from_include(), text_type),
    member(zub_static_str("include_list"), 0, text_type),
};
const SNativeTypeDesc names_description = record_description(names_members);
// The structure exists just for scripts and has no C++ record of its own, so its name joins the
// record that holds it and the script member.
const SNativeTypeRegistration names_registration("SZPVindleFoldersFiltersOptions.names_filters",
                                                 names_description);

std::uint32_t missing(int role)
{
    // Treats ignore_missing as consecutive flags, one per role: 0 source, 1 target, 2 ancestor, 3
    // result, as the rows below use them. With a bool of one byte, missing(3) lies three bytes
    // behind the first flag.
    return native_offset(&F::ignore_missing) + std::uint32_t(role) * sizeof(bool);
}
std::uint32_t present(int role)
{
    // Uses the same role numbers as missing(), counted from the first flag of ignore_present.
    return native_offset(&F::ignore_present) + std::uint32_t(role) * sizeof(bool);
}
// Sorting by script name puts the roles in the order 2, 3, 0, 1, so the number passed to missing()
// or present() must be checked against the name, not the position. Some names differ from their
// fields: "hide_system_hidden" is ignore_hidden, and the missing and present flags are elements of
// two arrays. "names_filters" starts at names_include but carries its own description, which
// covers names_exclude too.
const SNativeMemberDesc filters_members[] = {
    member(zub_static_str("date_filter_exclude_files_before"), native_offset(&F::date_filter_exclude_files_before), bool_type),
    member(zub_static_str("date_filter_if_all_sources"), native_offset(&F::date_filter_if_all_sources), bool_type),
    member(zub_static_str("date_filter_use_calendar"), native_offset(&F::date_filter_use_calendar), bool_type),
    member(zub_static_str("day_cutoff"), native_offset(&F::day_cutoff), &ZubInterpreter::native_type_date),
    member(zub_static_str("days_number"), native_offset(&F::days_number), int32_type),
    member(zub_static_str("display_conflicts"), native_offset(&F::display_conflicts), bool_type),
    member(zub_static_str("display_different"), native_offset(&F::display_different), bool_type),
    member(zub_static_str("display_identical"), native_offset(&F::display_identical), bool_type),
    member(zub_static_str("hide_empty_identical_folders"), native_offset(&F::hide_empty_identical_folders), bool_type),
    member(zub_static_str("hide_identical_source_ancestor"), native_offset(&F::hide_identical_source_ancestor), bool_type),
    member(zub_static_str("hide_identical_source_target"), native_offset(&F::hide_identical_source_target), bool_type),
    member(zub_static_str("hide_identical_target_ancestor"), native_offset(&F::hide_identical_target_ancestor), bool_type),
    member(zub_static_str("hide_missing_in_ancestor"), missing(2), bool_type),
    member(zub_static_str("hide_missing_in_result"), missing(3), bool_type),
    member(zub_static_str("hide_missing_in_source"), missing(0), bool_type),
    member(zub_static_str("hide_missing_in_target"), missing(1), bool_type),
    member(zub_static_str("hide_present_in_ancestor"), present(2), bool_type),
    member(zub_static_str("hide_present_in_result"), present(3), bool_type),
    member(zub_static_str("hide_present_in_source"), present(0), bool_type),
    member(zub_static_str("hide_present_in_target"), present(1), bool_type),
    member(zub_static_str("hide_system_hidden"), native_offset(&F::ignore_hidden), bool_type),
    member(zub_static_str("names_filters"), native_offset(&F::names_include), &names_description),
    member(zub_static_str("show_hidden_items"), native_offset(&F::show_hidden_items), bool_type),
    member(zub_static_str("use_date_filter"), native_offset(&F::use_date_filter), bool_type),
};
const SNativeTypeDesc filters_description = record_description(filters_members);
const SNativeTypeRegistration filters_registration("SZPVindleFoldersFiltersOptions",
                                                   filters_description);

using C = SZPVindleFolderComparisonOptions;
std::uint32_t shift(int role)
{
    // Counts from the start of time_shifts, four bytes per role: shift(0) is 0 and shift(3) is 12.
    // The offset of time_shifts itself is added by its row in the comparison table.
    return std::uint32_t(role) * sizeof(std::int32_t);
}
// Roles 0 and 1 are called left and right here, but source and target in the filters table; the
// numbers mean the same positions in both naming schemes for ancestor, 2, and result, 3.
const SNativeMemberDesc shifts_members[] = {
    member(zub_static_str("ancestor"), shift(2), int32_type),
    member(zub_static_str("left"), shift(0), int32_type),
    member(zub_static_str("result"), shift(3), int32_type),
    member(zub_static_str("right"), shift(1), int32_type),
};
const SNativeTypeDesc shifts_description = record_description(shifts_members);
const SNativeTypeRegistration shifts_registration("SZPVindleFolderComparisonOptions.time_shifts",
                                                  shifts_description);

// Several script names differ from the fields: "background_comparison" is
// compare_contents_if_unsure, "compare_names_sensitively" is case_sensitive_names. The filters and
// the time shifts lie inside the record and are described by offsets, whereas the two rules sets
// are typed as configuration objects. date_diff is the one unsigned number in this table, so it
// takes uint32_type and not the signed type of the shifts.
const SNativeMemberDesc comparison_members[] = {
    member(zub_static_str("background_comparison"), native_offset(&C::compare_contents_if_unsure), bool_type),
    member(zub_static_str("compare_names_sensitively"), native_offset(&C::case_sensitive_names), bool_type),
    member(zub_static_str("compensate_fs_precision_loss"), native_offset(&C::compensate_fs_precision_loss), bool_type),
    member(zub_static_str("date_diff"), native_offset(&C::date_diff), uint32_type),
    member(zub_static_str("different_date_mean_different_files"), native_offset(&C::different_date_mean_different_files), bool_type),
    member(zub_static_str("different_size_mean_different_files"), native_offset(&C::use_size), bool_type),
    member(zub_static_str("equal_date_and_size_mean_equal_files"), native_offset(&C::equal_date_and_size_mean_equal_files), bool_type),
    member(zub_static_str("equal_date_mean_equal_files"), native_offset(&C::equal_date_mean_equal_files), bool_type),
    member(zub_static_str("equal_size_mean_equal_files"), native_offset(&C::equal_size_mean_equal_files), bool_type),
    member(zub_static_str("filters_options"), native_offset(&C::filters_options), &filters_description),
    member(zub_static_str("three_way_rules"), native_offset(&C::three_way_rules), object_type, false, true),
    member(zub_static_str("time_shifts"), native_offset(&C::time_shifts), &shifts_description),
    member(zub_static_str("two_way_rules"), native_offset(&C::two_way_rules), object_type, false, true),
};
const SNativeTypeDesc comparison_description = record_description(comparison_members);
const SNativeTypeRegistration comparison_registration("SZPVindleFolderComparisonOptions",
                                                      comparison_description);

using T = ZPVDFoldersDiffOptions;
const SNativeMemberDesc diff_options_members[] = {
    member(zub_static_str("comparison"), native_offset(&T::comparison), &comparison_description),
    member(zub_static_str("display"), native_offset(&T::display), &display_description),
    member(zub_static_str("reports"), native_offset(&T::reports), &reports_description),
};
// The options object is a class of its own and not a plain record inside another, so it takes
// class_description where the parts above take record_description.
const SNativeTypeDesc diff_options_description = class_description(diff_options_members);
const SNativeTypeRegistration diff_options_registration("ZPVDFoldersDiffOptions",
                                                        diff_options_description);
} // namespace

const SNativeTypeDesc* ZPVDFoldersDiffOptions::get_native_type_description() const
{
    // All objects share this one static description, so the caller must not delete it; the parts'
    // tables are reached through its rows.
    return &diff_options_description;
}
