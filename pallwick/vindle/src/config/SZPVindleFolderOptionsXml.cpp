// The XML forms of the folder comparison's option records, each from one table.
#include "pallwick/vindle/src/config/SZPVindleFolderOptionsXml.h"

#include "pallwick/vindle/src/config/ZPXmlAttributeTable.h"

#include <iterator>

using ZPXmlAttributeTable::EAbsent;
using ZPXmlAttributeTable::EType;
using ZPXmlItem::utf8;
using Element = XmlSerializer::Element;

namespace
{
using Display = SZPVindleFolderDisplayOptions;
using Criteria = SZPVindleFolderComparisonOptions;
using Filters = SZPVindleFoldersFiltersOptions;
using Reports = SZPVindleFoldersReportsOptions;

constexpr EType flag = EType::flag;
constexpr EType number = EType::number;
constexpr EType unsigned_number = EType::unsigned_number;
constexpr EType text = EType::text;
constexpr EType date = EType::date;
constexpr EAbsent mandatory = EAbsent::mandatory;
constexpr EAbsent defaulted = EAbsent::defaulted;
constexpr EAbsent kept = EAbsent::kept;
constexpr EAbsent use_date = EAbsent::context;

const ZPXmlAttributeTable::SAttribute<Display> display_table[] = {
    {"use_font", flag, ZP_XML_MEMBER(Display, use_font), true, 1, defaulted},
    {"font", text, ZP_XML_MEMBER(Display, font), false, 0, kept},
    {"synchronize_selections", flag, ZP_XML_MEMBER(Display, synchronize_selections), false, 0,
     mandatory},
    {"show_marker", flag, ZP_XML_MEMBER(Display, show_marker), true, 1, defaulted},
    {"show_size", flag, ZP_XML_MEMBER(Display, show_size), false, 0, mandatory},
    {"show_date", flag, ZP_XML_MEMBER(Display, show_date), false, 0, mandatory},
    {"show_oldestnewest", flag, ZP_XML_MEMBER(Display, show_oldestnewest), true, 1, defaulted},
    {"show_date_text", flag, ZP_XML_MEMBER(Display, show_date_text), true, 1, defaulted},
    {"show_mime", flag, ZP_XML_MEMBER(Display, show_mime), false, 0, mandatory},
    {"show_diffcount", flag, ZP_XML_MEMBER(Display, show_diffcount), false, 0, mandatory},
    {"indent_non_left_trees", flag, ZP_XML_MEMBER(Display, indent_non_left_trees), true, 0,
     defaulted},
    {"compare_all", flag, ZP_XML_MEMBER(Display, compare_all), false, 0, mandatory},
    {"asynchronous", flag, ZP_XML_MEMBER(Display, asynchronous), false, 0, mandatory},
    {"enter_orphaned_folders", flag, ZP_XML_MEMBER(Display, enter_orphaned_folders), true, 0,
     defaulted},
    {"sort_ascending", flag, ZP_XML_MEMBER(Display, sort_ascending), true, 1, defaulted},
    {"multi_role_sort", number, ZP_XML_MEMBER(Display, multi_role_sort), false, 2, defaulted},
    {"folders_grouping", number, ZP_XML_MEMBER(Display, folders_grouping), false, 1, defaulted},
    {"high_order_role", number, ZP_XML_MEMBER(Display, high_order_role), false, 0, defaulted},
    {"sort_column_id", number, ZP_XML_MEMBER(Display, sort_column_id), true, 1, defaulted},
};

// The reader reads "use_date" (never written) after the first entry; the three date rules
// default to its value.
const ZPXmlAttributeTable::SAttribute<Criteria> criteria_table[] = {
    {"use_size", flag, ZP_XML_MEMBER(Criteria, use_size), false, 0, mandatory},
    {"date_diff", unsigned_number, ZP_XML_MEMBER(Criteria, date_diff), false, 0, mandatory},
    {"compensate_fs_precision_loss", flag, ZP_XML_MEMBER(Criteria, compensate_fs_precision_loss),
     false, 0, mandatory},
    {"use_crc32", flag, ZP_XML_MEMBER(Criteria, use_crc32), false, 0, mandatory},
    {"use_md5", flag, ZP_XML_MEMBER(Criteria, use_md5), false, 0, mandatory},
    {"relax_different_size_rule_for_encoding", flag,
     ZP_XML_MEMBER(Criteria, relax_different_size_rule_for_encoding), true, 0, defaulted},
    {"equal_size_mean_equal_files", flag, ZP_XML_MEMBER(Criteria, equal_size_mean_equal_files),
     true, 0, defaulted},
    {"different_date_mean_different_files", flag,
     ZP_XML_MEMBER(Criteria, different_date_mean_different_files), false, 0, use_date},
    {"equal_date_mean_equal_files", flag, ZP_XML_MEMBER(Criteria, equal_date_mean_equal_files),
     false, 0, use_date},
    {"equal_date_and_size_mean_equal_files", flag,
     ZP_XML_MEMBER(Criteria, equal_date_and_size_mean_equal_files), false, 0, use_date},
    {"compare_contents_if_unsure", flag, ZP_XML_MEMBER(Criteria, compare_contents_if_unsure), true,
     1, defaulted},
    {"date_comparison_method", number, ZP_XML_MEMBER(Criteria, date_comparison_method), false, 0,
     mandatory},
};

// days_number is the record's signed integer.
const ZPXmlAttributeTable::SAttribute<Filters> filters_table[] = {
    {"ignore_missing_in_source", flag, ZP_XML_MEMBER(Filters, ignore_missing[0]), false, 0,
     mandatory},
    {"ignore_missing_in_target", flag, ZP_XML_MEMBER(Filters, ignore_missing[1]), false, 0,
     mandatory},
    {"ignore_missing_in_ancestor", flag, ZP_XML_MEMBER(Filters, ignore_missing[2]), true, 0,
     defaulted},
    {"ignore_missing_in_result", flag, ZP_XML_MEMBER(Filters, ignore_missing[3]), true, 0,
     defaulted},
    {"ignore_present_in_source", flag, ZP_XML_MEMBER(Filters, ignore_present[0]), true, 0,
     defaulted},
    {"ignore_present_in_target", flag, ZP_XML_MEMBER(Filters, ignore_present[1]), true, 0,
     defaulted},
    {"ignore_present_in_ancestor", flag, ZP_XML_MEMBER(Filters, ignore_present[2]), true, 0,
     defaulted},
    {"ignore_present_in_result", flag, ZP_XML_MEMBER(Filters, ignore_present[3]), true, 0,
     defaulted},
    {"display_identical", flag, ZP_XML_MEMBER(Filters, display_identical), false, 0, mandatory},
    {"display_different", flag, ZP_XML_MEMBER(Filters, display_different), false, 0, mandatory},
    {"display_conflicts", flag, ZP_XML_MEMBER(Filters, display_conflicts), true, 1, defaulted},
    {"hide_identical_source_target", flag, ZP_XML_MEMBER(Filters, hide_identical_source_target),
     true, 0, defaulted},
    {"hide_identical_source_ancestor", flag, ZP_XML_MEMBER(Filters, hide_identical_source_ancestor),
     true, 0, defaulted},
    {"hide_identical_target_ancestor", flag, ZP_XML_MEMBER(Filters, hide_identical_target_ancestor),
     true, 0, defaulted},
    {"ignore_hidden", flag, ZP_XML_MEMBER(Filters, ignore_hidden), false, 0, mandatory},
    {"hide_empty_identical_folders", flag, ZP_XML_MEMBER(Filters, hide_empty_identical_folders),
     true, 0, defaulted},
    {"show_hidden_items", flag, ZP_XML_MEMBER(Filters, show_hidden_items), true, 0, defaulted},
    {"use_date_filter", flag, ZP_XML_MEMBER(Filters, use_date_filter), true, 0, defaulted},
    {"date_filter_exclude_files_before", flag,
     ZP_XML_MEMBER(Filters, date_filter_exclude_files_before), true, 1, defaulted},
    {"date_filter_use_calendar", flag, ZP_XML_MEMBER(Filters, date_filter_use_calendar), true, 0,
     defaulted},
    {"days_number", number, ZP_XML_MEMBER(Filters, days_number), true, 10, defaulted},
    {"day_cutoff", date, ZP_XML_MEMBER(Filters, day_cutoff), false, 0, kept},
    {"date_filter_if_all_sources", flag, ZP_XML_MEMBER(Filters, date_filter_if_all_sources), true,
     1, defaulted},
};

const ZPXmlAttributeTable::SAttribute<Reports> reports_table[] = {
    {"summary", flag, ZP_XML_MEMBER(Reports, summary), false, 0, mandatory},
    {"details", flag, ZP_XML_MEMBER(Reports, details), false, 0, mandatory},
    {"generate_binary_files_reports", flag, ZP_XML_MEMBER(Reports, generate_binary_files_reports),
     false, 0, mandatory},
    {"generate_identical", flag, ZP_XML_MEMBER(Reports, generate_identical), false, 0, mandatory},
    {"generate_orphans", flag, ZP_XML_MEMBER(Reports, generate_orphans), false, 0, mandatory},
    {"generate_different", flag, ZP_XML_MEMBER(Reports, generate_different), false, 0, mandatory},
    {"generate_conflicts", flag, ZP_XML_MEMBER(Reports, generate_conflicts), false, 0, mandatory},
};

// The whole table of a flat record.
template <class R, std::size_t N>
int save_table(XmlSerializer& s, Element parent, const ZubDescStr& name, const R& record,
               const ZPXmlAttributeTable::SAttribute<R> (&table)[N], int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        { return ZPXmlAttributeTable::write(s, e, record, table, table + N, mode); });
}

template <class R, std::size_t N>
int load_table(XmlSerializer& s, Element parent, const ZubDescStr& name, R& record,
               const ZPXmlAttributeTable::SAttribute<R> (&table)[N])
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e) { return ZPXmlAttributeTable::read(s, e, record, table, table + N); });
}
} // namespace

int SaveFoldersDisplayOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                   const SZPVindleFolderDisplayOptions& options, int mode)
{
    return save_table(s, parent, name, options, display_table, mode);
}

int LoadFoldersDisplayOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                     SZPVindleFolderDisplayOptions& options)
{
    return load_table(s, parent, name, options, display_table);
}

int SaveFoldersDiffOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                const SZPVindleFolderComparisonOptions& options, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&]
                {
                    return ZPXmlAttributeTable::write(s, e, options, std::begin(criteria_table),
                                                      std::end(criteria_table), mode);
                },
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
            const auto* first = std::begin(criteria_table);
            bool use_date_value = true;
            const bool use_date_default = true;
            return ZPXmlItem::chain(
                [&] { return ZPXmlAttributeTable::read(s, e, options, first, first + 1); },
                [&] { return s.ReadBool(e, utf8("use_date"), use_date_value, &use_date_default); },
                [&]
                {
                    return ZPXmlAttributeTable::read(s, e, options, first + 1,
                                                     std::end(criteria_table), use_date_value);
                },
                [&]
                {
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
            return ZPXmlItem::chain(
                [&]
                {
                    return SaveFileNameFiltersToXML(s, e, utf8("names_filters"),
                                                    options.names_include, options.names_exclude,
                                                    mode);
                },
                [&]
                {
                    return ZPXmlAttributeTable::write(s, e, options, std::begin(filters_table),
                                                      std::end(filters_table), mode);
                });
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
                [&]
                {
                    return ZPXmlAttributeTable::read(s, e, options, std::begin(filters_table),
                                                     std::end(filters_table));
                });
        });
}

int SZPVindleFoldersFiltersOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name,
                                                Element parent, int mode) const
{
    return SaveFoldersFiltersOptionsToXML(s, parent, name, *this, mode);
}

int SZPVindleFoldersFiltersOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                                  Element parent)
{
    const int code = LoadFoldersFiltersOptionsFromXML(s, parent, name, *this);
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
            return ZPXmlItem::chain(
                [&] { return required(s.ReadString(e, utf8("include_list"), include_list)); },
                [&] { return required(s.ReadString(e, utf8("exclude_list"), exclude_list)); });
        });
}

int SaveFoldersReportsOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                   const SZPVindleFoldersReportsOptions& options, int mode)
{
    return save_table(s, parent, name, options, reports_table, mode);
}

int LoadFoldersReportsOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                     SZPVindleFoldersReportsOptions& options)
{
    return load_table(s, parent, name, options, reports_table);
}
