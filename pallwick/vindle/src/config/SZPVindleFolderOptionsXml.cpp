// The XML forms of the folder comparison's option records, each from one member list.
#include "pallwick/vindle/src/config/SZPVindleFolderOptionsXml.h"

#include "pallwick/vindle/src/config/ZPXmlMembers.h"

using ZPXmlItem::utf8;
using ZPXmlMembers::EDefault;
using ZPXmlMembers::kept;
using Element = XmlSerializer::Element;

namespace
{
// The same list runs for both directions: the save hands it a const record, the load a changeable
// one, which is why both parameters are auto&. The strings are the stored names, so renaming a
// field leaves saved records readable, while changing a string does not. Give a new member a
// reading default, or records saved without it stop loading with 1090.
constexpr auto display_members = [](auto& io, auto& o)
{
    // Each member sits in its own lambda so that it runs only when chain reaches it; as plain
    // arguments they would all be evaluated before a failure could stop the rest. The order of the
    // steps therefore decides which members already hold new values when a later one fails.
    return ZPXmlItem::chain(
        [&] { return io.flag("use_font", o.use_font, true); },
        [&] { return io.text("font", o.font, kept); },
        [&] { return io.flag("synchronize_selections", o.synchronize_selections); },
        [&] { return io.flag("show_marker", o.show_marker, true); },
        [&] { return io.flag("show_size", o.show_size); },
        [&] { return io.flag("show_date", o.show_date); },
        [&] { return io.flag("show_oldestnewest", o.show_oldestnewest, true); },
        [&] { return io.flag("show_date_text", o.show_date_text, true); },
        [&] { return io.flag("show_mime", o.show_mime); },
        [&] { return io.flag("show_diffcount", o.show_diffcount); },
        [&] { return io.flag("indent_non_left_trees", o.indent_non_left_trees, false); },
        [&] { return io.flag("compare_all", o.compare_all); },
        [&] { return io.flag("asynchronous", o.asynchronous); },
        [&] { return io.flag("enter_orphaned_folders", o.enter_orphaned_folders, false); },
        [&] { return io.flag("sort_ascending", o.sort_ascending, true); },
        [&] { return io.number("multi_role_sort", o.multi_role_sort, 2, EDefault::reading_only); },
        [&]
        { return io.number("folders_grouping", o.folders_grouping, 1, EDefault::reading_only); },
        [&] { return io.number("high_order_role", o.high_order_role, 0, EDefault::reading_only); },
        [&] { return io.number("sort_column_id", o.sort_column_id, 1); });
};

// The reader reads "use_date" (never written) after the first member; the three date rules
// default to its value.
constexpr auto criteria_members = [](auto& io, auto& o)
{
    // Shared by the steps below through capture by reference. On writing it stays true, and the
    // date rules pass it as a reading_only default so that a rule equal to true is still written.
    bool use_date = true;
    // The use_date step has to stay ahead of the three date rules, since each rule looks at the
    // variable when its own step runs. With use_date stored as no and equal_date_mean_equal_files
    // absent, that rule becomes false; read before use_date, it would become true.
    return ZPXmlItem::chain(
        [&] { return io.flag("use_size", o.use_size); },
        [&] { return io.reading_only_flag("use_date", use_date, true); },
        [&] { return io.unsigned_number("date_diff", o.date_diff); },
        [&] { return io.flag("compensate_fs_precision_loss", o.compensate_fs_precision_loss); },
        [&] { return io.flag("use_crc32", o.use_crc32); },
        [&] { return io.flag("use_md5", o.use_md5); },
        [&]
        {
            return io.flag("relax_different_size_rule_for_encoding",
                           o.relax_different_size_rule_for_encoding, false);
        },
        [&]
        { return io.flag("equal_size_mean_equal_files", o.equal_size_mean_equal_files, false); },
        [&]
        {
            // A stored rule wins over use_date: with use_date no and this attribute yes, the
            // member becomes true.
            return io.flag("different_date_mean_different_files",
                           o.different_date_mean_different_files, use_date, EDefault::reading_only);
        },
        [&]
        {
            return io.flag("equal_date_mean_equal_files", o.equal_date_mean_equal_files, use_date,
                           EDefault::reading_only);
        },
        [&]
        {
            return io.flag("equal_date_and_size_mean_equal_files",
                           o.equal_date_and_size_mean_equal_files, use_date,
                           EDefault::reading_only);
        },
        [&] { return io.flag("compare_contents_if_unsure", o.compare_contents_if_unsure, true); },
        [&] { return io.number("date_comparison_method", o.date_comparison_method); });
};

// ignore_missing and ignore_present share one index order: 0 source, 1 target, 2 ancestor, 3
// result. Only the strings tie an index to its side, so exchanging two indexes would swap the
// settings of saved records without any error code.
constexpr auto filters_members = [](auto& io, auto& o)
{
    return ZPXmlItem::chain(
        [&] { return io.flag("ignore_missing_in_source", o.ignore_missing[0]); },
        [&] { return io.flag("ignore_missing_in_target", o.ignore_missing[1]); },
        [&] { return io.flag("ignore_missing_in_ancestor", o.ignore_missing[2], false); },
        [&] { return io.flag("ignore_missing_in_result", o.ignore_missing[3], false); },
        [&] { return io.flag("ignore_present_in_source", o.ignore_present[0], false); },
        [&] { return io.flag("ignore_present_in_target", o.ignore_present[1], false); },
        [&] { return io.flag("ignore_present_in_ancestor", o.ignore_present[2], false); },
        [&] { return io.flag("ignore_present_in_result", o.ignore_present[3], false); },
        [&] { return io.flag("display_identical", o.display_identical); },
        [&] { return io.flag("display_different", o.display_different); },
        [&] { return io.flag("display_conflicts", o.display_conflicts, true); },
        [&]
        { return io.flag("hide_identical_source_target", o.hide_identical_source_target, false); },
        [&] {
            return io.flag("hide_identical_source_ancestor", o.hide_identical_source_ancestor,
                           false);
        },
        [&] {
            return io.flag("hide_identical_target_ancestor", o.hide_identical_target_ancestor,
                           false);
        },
        [&] { return io.flag("ignore_hidden", o.ignore_hidden); },
        [&]
        { return io.flag("hide_empty_identical_folders", o.hide_empty_identical_folders, false); },
        [&] { return io.flag("show_hidden_items", o.show_hidden_items, false); },
        [&] { return io.flag("use_date_filter", o.use_date_filter, false); },
        [&] {
            // The default is part of the stored form: in mode 0 a true value is left out, so
            // changing the default to false would flip those saved records on their next load. The
            // same goes for days_number, where 10 is left out and read back as 10.
            return io.flag("date_filter_exclude_files_before", o.date_filter_exclude_files_before,
                           true);
        },
        [&] { return io.flag("date_filter_use_calendar", o.date_filter_use_calendar, false); },
        [&] { return io.number("days_number", o.days_number, 10); },
        [&] { return io.date("day_cutoff", o.day_cutoff, kept); },
        [&] { return io.flag("date_filter_if_all_sources", o.date_filter_if_all_sources, true); });
};

// No member here has a default, so one missing attribute fails the load part way. Without
// generate_orphans, for example, the first four members already have their stored values, the last
// three keep what they had, and the result is 1090.
constexpr auto reports_members = [](auto& io, auto& o)
{
    return ZPXmlItem::chain(
        [&] { return io.flag("summary", o.summary); },
        [&] { return io.flag("details", o.details); },
        [&] { return io.flag("generate_binary_files_reports", o.generate_binary_files_reports); },
        [&] { return io.flag("generate_identical", o.generate_identical); },
        [&] { return io.flag("generate_orphans", o.generate_orphans); },
        [&] { return io.flag("generate_different", o.generate_different); },
        [&] { return io.flag("generate_conflicts", o.generate_conflicts); });
};

} // namespace

int SaveFoldersDisplayOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                   const SZPVindleFolderDisplayOptions& options, int mode)
{
    return ZPXmlMembers::save(s, parent, name, options, mode, display_members);
}

int LoadFoldersDisplayOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                     SZPVindleFolderDisplayOptions& options)
{
    return ZPXmlMembers::load(s, parent, name, options, display_members);
}

int SaveFoldersDiffOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                const SZPVindleFolderComparisonOptions& options, int mode)
{
    // The criteria attributes and the three children all go into the one element e, which is why
    // the record is opened here and the member list is only one step of the chain.
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // Both rules sets are reached through ->, so the record must already hold them when it
            // is saved or loaded.
            return ZPXmlItem::chain(
                [&] { return ZPXmlMembers::write(s, e, options, mode, criteria_members); },
                [&] {
                    return options.filters_options.save_to_xml(s, utf8("filters_options"), e, mode);
                },
                [&]
                { return options.two_way_rules->save_to_xml(s, utf8("two_way_rules"), e, mode); },
                [&] {
                    return options.three_way_rules->save_to_xml(s, utf8("three_way_rules"), e,
                                                                mode);
                });
        });
}

int LoadFoldersDiffOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                  SZPVindleFolderComparisonOptions& options)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // Nothing is rolled back: if filters_options fails, the criteria already hold their
            // new values and both rules sets are left as they were.
            return ZPXmlItem::chain(
                [&] { return ZPXmlMembers::read(s, e, options, criteria_members); },
                [&]
                {
                    // The child's own load reports 1116 when it is absent, the code that tells a
                    // caller the whole record is absent and unchanged, so required has to replace
                    // it. The call must go through load_from_xml and not the free function,
                    // because only the member function joins the legacy name lists.
                    return ZPXmlItem::required(
                        options.filters_options.load_from_xml(s, utf8("filters_options"), e));
                },
                [&] { return options.two_way_rules->load_from_xml(s, utf8("two_way_rules"), e); },
                [&]
                { return options.three_way_rules->load_from_xml(s, utf8("three_way_rules"), e); });
        });
}

int SaveFoldersFiltersOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                   const SZPVindleFoldersFiltersOptions& options, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // The legacy lists are not written, so a save does not carry over what they hold
            // unless it also stands in names_include or names_exclude.
            return ZPXmlItem::chain(
                [&]
                {
                    return SaveFileNameFiltersToXML(s, e, utf8("names_filters"),
                                                    options.names_include, options.names_exclude,
                                                    mode);
                },
                [&] { return ZPXmlMembers::write(s, e, options, mode, filters_members); });
        });
}

int LoadFoldersFiltersOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                     SZPVindleFoldersFiltersOptions& options)
{
    using ZPXmlItem::optional;
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&]
                {
                    // optional turns the 1116 of an absent element into a result that lets the
                    // chain go on; without it a record with no two_way child would stop here,
                    // before names_filters and the attributes are read.
                    return optional(LoadFileNameFiltersFromXML(s, e, utf8("two_way"),
                                                               options.legacy_two_way_include,
                                                               options.legacy_two_way_exclude));
                },
                [&]
                {
                    return optional(LoadFileNameFiltersFromXML(s, e, utf8("three_way"),
                                                               options.legacy_three_way_include,
                                                               options.legacy_three_way_exclude));
                },
                [&]
                {
                    return optional(LoadFileNameFiltersFromXML(
                        s, e, utf8("names_filters"), options.names_include, options.names_exclude));
                },
                [&] { return ZPXmlMembers::read(s, e, options, filters_members); });
        });
}

int SZPVindleFoldersFiltersOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name,
                                                Element parent, int mode) const
{
    return SaveFoldersFiltersOptionsToXML(s, parent, name, *this, mode);
}

// Use this load when the name lists matter: LoadFoldersFiltersOptionsFromXML only fills the legacy
// fields and leaves them unjoined.
int SZPVindleFoldersFiltersOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                  Element parent)
{
    const int code = LoadFoldersFiltersOptionsFromXML(s, parent, name, *this);
    // Codes below 1000 count as success, warnings included. After 1116 or another failure the join
    // is skipped, and the code goes back unchanged so that the criteria load can still recognise
    // an absent child.
    if (code < 1000)
        join_legacy_name_filters();
    return code;
}

int SaveFileNameFiltersToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                             const ZubDescStr& include_list, const ZubDescStr& exclude_list,
                             int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            // No default is passed, so an empty list is written too; the load demands both
            // attributes and would reject an element holding only one.
            return ZPXmlItem::chain(
                [&] { return s.WriteString(e, utf8("include_list"), include_list, mode); },
                [&] { return s.WriteString(e, utf8("exclude_list"), exclude_list, mode); });
        });
}

int LoadFileNameFiltersFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                               ZubDescStr& include_list, ZubDescStr& exclude_list)
{
    using ZPXmlItem::required;
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // A missing element and a missing list are different cases: the first gives 1116,
            // which the filters load passes through optional, the second 1090. With only
            // include_list stored, the caller's include_list has already been replaced when
            // exclude_list fails.
            return ZPXmlItem::chain(
                [&] { return required(s.ReadString(e, utf8("include_list"), include_list)); },
                [&] { return required(s.ReadString(e, utf8("exclude_list"), exclude_list)); });
        });
}

int SaveFoldersReportsOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                   const SZPVindleFoldersReportsOptions& options, int mode)
{
    // The mode does not change which attributes appear, since no entry of this list has a default
    // that could be left out.
    return ZPXmlMembers::save(s, parent, name, options, mode, reports_members);
}

int LoadFoldersReportsOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                     SZPVindleFoldersReportsOptions& options)
{
    return ZPXmlMembers::load(s, parent, name, options, reports_members);
}
