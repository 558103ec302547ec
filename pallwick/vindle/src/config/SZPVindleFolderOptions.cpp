// Folder-comparison option records: equality, rules presets, time shifts, the legacy name
// filters, the item exclusion test, columns and report selection.
#include "pallwick/vindle/src/config/SZPVindleFolderOptions.h"

#include <algorithm>
#include <ctime>

namespace
{
using Set = SZPVindleRulesSet;
using Rule = SZPVindleRulesSet::SRule;

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Joined by ";", the empty ones left out.
ZubDescStr join(const ZubDescStr& a, const ZubDescStr& b)
{
    if (a.is_empty())
        return b;
    if (b.is_empty())
        return a;
    return a + utf8(";") + b;
}

// Two unset dates count as equal without reaching the comparison, so two filter records that never
// had a calendar day set still compare equal.
bool same_date(const ZubDate& a, const ZubDate& b)
{
    return (a.is_null() && b.is_null()) || ZubDate::compare(a, b) == 0;
}
} // namespace

// ---- Filters -----------------------------------------------------------------------

bool SZPVindleFoldersFiltersOptions::operator==(const SZPVindleFoldersFiltersOptions& o) const
{
    if (names_include.compare(o.names_include) != 0 || names_exclude.compare(o.names_exclude) != 0)
        return false;
    if (!std::equal(ignore_missing, ignore_missing + 4, o.ignore_missing) ||
        !std::equal(ignore_present, ignore_present + 4, o.ignore_present))
        return false;
    if (ignore_hidden != o.ignore_hidden ||
        hide_empty_identical_folders != o.hide_empty_identical_folders ||
        show_hidden_items != o.show_hidden_items || display_identical != o.display_identical ||
        display_different != o.display_different || display_conflicts != o.display_conflicts ||
        hide_identical_source_target != o.hide_identical_source_target ||
        hide_identical_source_ancestor != o.hide_identical_source_ancestor ||
        hide_identical_target_ancestor != o.hide_identical_target_ancestor)
        return false;
    if (use_date_filter != o.use_date_filter ||
        date_filter_exclude_files_before != o.date_filter_exclude_files_before ||
        date_filter_use_calendar != o.date_filter_use_calendar ||
        date_filter_if_all_sources != o.date_filter_if_all_sources)
        return false;
    // Only the value that the chosen mode reads is compared: with the calendar off, records with
    // different day_cutoff values but the same days_number are equal. This applies even while
    // use_date_filter is off, so a changed but inactive date setting still makes the records
    // differ.
    return date_filter_use_calendar ? same_date(day_cutoff, o.day_cutoff)
                                    : days_number == o.days_number;
}

// The three display flags are read first, the three hide_identical flags only when all display
// flags are set.
bool SZPVindleFoldersFiltersOptions::filters_by_status() const
{
    const bool all = display_identical && display_different && display_conflicts;
    const bool none = !display_identical && !display_different && !display_conflicts;
    // With all three display flags off nothing would be left to show, so this state counts as no
    // status filter, whatever the hide_identical flags say.
    if (none)
        return false;
    if (!all)
        return true;
    return hide_identical_source_target || hide_identical_source_ancestor ||
           hide_identical_target_ancestor;
}

void SZPVindleFoldersFiltersOptions::join_legacy_name_filters()
{
    // One filled current list is enough to keep both as they are, so old lists never mix with
    // newer ones. With both empty, old includes "*.c" and "*.h" become "*.c;*.h".
    if (!names_include.is_empty() || !names_exclude.is_empty())
        return;
    names_include = join(legacy_two_way_include, legacy_three_way_include);
    names_exclude = join(legacy_two_way_exclude, legacy_three_way_exclude);
}

ZubDate SZPVindleFoldersFiltersOptions::relative_cutoff(const ZubDate& now) const
{
    const std::time_t seconds = static_cast<std::time_t>(now.to_time_t(false));
    std::tm day{};
    localtime_r(&seconds, &day);
    // Clearing the time of day makes the cut-off the same for every instant of a given local day.
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    // Today counts as the first day: with days_number 10 and now on 15 March, 9 days are taken off
    // and the cut-off is 6 March at 00:00. Values of 1 or less give today's midnight. The day may
    // become zero or negative here; mktime carries it into the previous month, so 3 March gives
    // day -6, which is 22 February in a non-leap year.
    day.tm_mday -= std::max(days_number - 1, 0);
    // The target day can lie on the other side of a daylight-saving change. The negative value
    // makes mktime work out the setting for that day; keeping today's could move the result off
    // midnight by an hour.
    day.tm_isdst = -1;
    return ZubDate::from_time_t(std::mktime(&day), false);
}

bool SZPVindleFoldersFiltersOptions::is_item_excluded(const SFileMetaData (&entries)[4],
                                                      const bool (&in_use)[4],
                                                      const std::int32_t* shifts,
                                                      const ZubDate* now) const
{
    // Only pointers to the caller's records are gathered, so both overloads share one set of rules
    // and no metadata is copied.
    const SFileMetaData* const records[4] = {&entries[0], &entries[1], &entries[2], &entries[3]};
    return is_item_excluded(records, in_use, shifts, now);
}

// The tests run from the cheapest to the date filter, and the first that decides ends the call:
// presence, hidden state, the per-role missing and present switches, then dates. The date filter
// excludes only when every date it looks at is beyond the cut-off; any doubt keeps the item.
bool SZPVindleFoldersFiltersOptions::is_item_excluded(const SFileMetaData* const (&entries)[4],
                                                      const bool (&in_use)[4],
                                                      const std::int32_t* shifts,
                                                      const ZubDate* now) const
{
    bool present[4];
    // A role is absent when its record is marked deleted. All four pointers are dereferenced, so
    // an unused role needs a valid record too.
    for (int role = 0; role < 4; ++role)
        present[role] = !entries[role]->is_deleted();
    if (!present[0] && !present[1] && !present[2] && !present[3])
        return true;
    if (ignore_hidden)
    {
        // A single visible entry in a used role clears the flag. It also stays true when no used
        // role has an entry, so an item present only in unused roles is excluded here.
        bool all_hidden = true;
        for (int role = 0; role < 4; ++role)
            if (present[role] && in_use[role] && !entries[role]->is_hidden())
                all_hidden = false;
        if (all_hidden)
            return true;
    }
    for (int role = 0; role < 4; ++role)
    {
        // Absence counts only for roles in use, and for folders as well as files. The test below
        // differs on both points: it leaves folders alone and does not look at in_use.
        if (in_use[role] && !present[role] && ignore_missing[role])
            return true;
        if (present[role] && !entries[role]->is_a_folder() && ignore_present[role])
            return true;
    }
    if (!use_date_filter)
        return false;
    const std::uint32_t dated = SFileMetaData::present_modification_date;
    // This pass looks for reasons to keep the item before a cut-off is worked out. The result
    // role, index 3, takes no part in the date filter.
    for (int role = 0; role < 3; ++role)
    {
        if (!in_use[role])
            continue;
        if (!present[role])
        {
            // When all sources must satisfy the filter, a used role without an entry cannot, so
            // the item stays. Otherwise the missing role is passed over and the others decide.
            if (date_filter_if_all_sources)
                return false;
            continue;
        }
        if (!entries[role]->has(dated) || entries[role]->is_a_folder())
            return false;
    }
    // Without a given instant the clock is read anew for each item. Passing the same one for a
    // whole run keeps a single cut-off even if midnight passes meanwhile.
    const ZubDate cutoff = date_filter_use_calendar ? day_cutoff
                                                    : relative_cutoff(now ? *now : ZubDate::now());
    bool any = false;
    for (int role = 0; role < 3; ++role)
    {
        if (!present[role])
            continue;
        // A present entry without a date or that is a folder keeps the item (unused roles
        // are not checked above).
        if (!entries[role]->has(dated) || entries[role]->is_a_folder())
            return false;
        ZubDate date = entries[role]->modification_date;
        // The shifts are in seconds while date arithmetic counts in days: a shift of 3600 adds
        // 3600 / 86400, or 1/24 of a day.
        if (shifts)
            date += shifts[role] / 86400.0;
        const int order = ZubDate::compare(date, cutoff);
        // Strict: a date equal to the cut-off never excludes.
        const bool beyond = date_filter_exclude_files_before ? order < 0 : order > 0;
        // One entry on the near side of the cut-off is enough to keep the item. With a cut-off of
        // 6 March and older files excluded, dates of 1 and 8 March keep it, while 1 and 2 March
        // exclude it.
        if (!beyond)
            return false;
        any = true;
    }
    // Still false when none of the first three roles has an entry, so an item found only in the
    // result role is not excluded by date.
    return any;
}

// ---- Comparison criteria -----------------------------------------------------------

SZPVindleFolderComparisonOptions::SZPVindleFolderComparisonOptions()
{
    // Only the situations listed here are preset; others keep what a newly made rules set holds.
    // The three-way set also covers added, removed and mergeable items.
    two_way_rules->set_rule(Set::situation_identical, Rule(Set::action_keep, 5));
    two_way_rules->set_rule(Set::situation_absent, Rule(Set::action_ignore, 5));
    three_way_rules->set_rule(Set::situation_added, Rule(Set::action_keep, 5));
    three_way_rules->set_rule(Set::situation_removed, Rule(Set::action_delete, 5));
    three_way_rules->set_rule(Set::situation_diff_merge_able, Rule(Set::action_auto_merge, 5));
    three_way_rules->set_rule(Set::situation_identical, Rule(Set::action_keep, 5));
    three_way_rules->set_rule(Set::situation_absent, Rule(Set::action_ignore, 5));
}

// The presets of the default constructor are not applied here. The members take their declared
// initial values, and the assignment then fills the rules sets, which must already exist by then.
SZPVindleFolderComparisonOptions::SZPVindleFolderComparisonOptions(
    const SZPVindleFolderComparisonOptions& other)
{
    *this = other;
}

SZPVindleFolderComparisonOptions& SZPVindleFolderComparisonOptions::operator=(
    const SZPVindleFolderComparisonOptions& other)
{
    if (this == &other)
        return *this;
    use_size = other.use_size;
    date_comparison_method = other.date_comparison_method;
    date_diff = other.date_diff;
    std::copy(other.time_shifts, other.time_shifts + 4, time_shifts);
    compensate_fs_precision_loss = other.compensate_fs_precision_loss;
    use_crc32 = other.use_crc32;
    use_md5 = other.use_md5;
    filters_options = other.filters_options;
    // Rules are copied into this record's own sets, so the two records share none and later
    // changes to one do not reach the other.
    two_way_rules->copy_rules(*other.two_way_rules);
    three_way_rules->copy_rules(*other.three_way_rules);
    relax_different_size_rule_for_encoding = other.relax_different_size_rule_for_encoding;
    equal_size_mean_equal_files = other.equal_size_mean_equal_files;
    different_date_mean_different_files = other.different_date_mean_different_files;
    equal_date_mean_equal_files = other.equal_date_mean_equal_files;
    equal_date_and_size_mean_equal_files = other.equal_date_and_size_mean_equal_files;
    compare_contents_if_unsure = other.compare_contents_if_unsure;
    case_sensitive_names = other.case_sensitive_names;
    return *this;
}

bool SZPVindleFolderComparisonOptions::criteria_equal(
    const SZPVindleFolderComparisonOptions& o) const
{
    if (use_size != o.use_size ||
        relax_different_size_rule_for_encoding != o.relax_different_size_rule_for_encoding ||
        equal_size_mean_equal_files != o.equal_size_mean_equal_files ||
        different_date_mean_different_files != o.different_date_mean_different_files ||
        equal_date_mean_equal_files != o.equal_date_mean_equal_files ||
        equal_date_and_size_mean_equal_files != o.equal_date_and_size_mean_equal_files ||
        date_comparison_method != o.date_comparison_method || date_diff != o.date_diff ||
        compensate_fs_precision_loss != o.compensate_fs_precision_loss ||
        use_crc32 != o.use_crc32 || use_md5 != o.use_md5)
        return false;
    // The two date flags were found equal above, so testing this record's flags gives the same
    // answer whichever record is asked. With both off, shifts of 0 and 3600 for a role still count
    // as equal criteria.
    if (different_date_mean_different_files || equal_date_mean_equal_files)
        return std::equal(time_shifts, time_shifts + 4, o.time_shifts);
    return true;
}

bool SZPVindleFolderComparisonOptions::equals(const SZPVindleFolderComparisonOptions& o) const
{
    // The shifts are compared here on their own because criteria_equal passes over them when both
    // date flags are off. A new member has to be added here or in criteria_equal, or a change to
    // it goes unnoticed.
    return std::equal(time_shifts, time_shifts + 4, o.time_shifts) && criteria_equal(o) &&
           filters_options == o.filters_options &&
           two_way_rules->rules_equal(*o.two_way_rules) &&
           three_way_rules->rules_equal(*o.three_way_rules) &&
           case_sensitive_names == o.case_sensitive_names &&
           compare_contents_if_unsure == o.compare_contents_if_unsure;
}

// Both roles index time_shifts unchecked and must be 0 to 3. Their order matters: shift_a belongs
// to the date of role_a, so the dates must be given in the same order.
SZPDateComparison SZPVindleFolderComparisonOptions::get_date_comparison(int role_a,
                                                                        int role_b) const
{
    SZPDateComparison c;
    c.method = static_cast<EDateComparisonMethod>(date_comparison_method);
    c.n_seconds = date_diff;
    c.shift_a = time_shifts[role_a];
    c.shift_b = time_shifts[role_b];
    c.coarse = compensate_fs_precision_loss;
    return c;
}

// The items carry no role, so their position is the only link to it and all four are written,
// zeros included. Codes from 1000 up count as errors and go straight back to the caller.
int SaveTimeShiftsToXML(XmlSerializer& serializer, XmlSerializer::Element element,
                        const std::int32_t (&shifts)[4])
{
    XmlSerializer::Element list = nullptr;
    int code = serializer.AddElement(element, utf8("time_shifts"), list);
    if (code >= 1000)
        return code;
    for (std::int32_t shift : shifts)
    {
        XmlSerializer::Element item = nullptr;
        code = serializer.AddElement(list, utf8("item"), item);
        if (code >= 1000)
            return code;
        // Written whatever the mode: mode 1 passes no default.
        code = serializer.WriteInt(item, ZubDescStr(), shift, 1);
        if (code >= 1000)
            return code;
    }
    serializer.CloseElement(list);
    return 0;
}

int LoadTimeShiftsFromXML(XmlSerializer& serializer, XmlSerializer::Element element,
                          std::int32_t (&shifts)[4])
{
    XmlSerializer::Element list = nullptr;
    int code = serializer.GetElement(element, utf8("time_shifts"), list);
    // An absent list is a normal case, so the error text recorded for this thread is cleared;
    // otherwise it could be taken for a real failure later.
    if (code == 1116)
    {
        ZubError::clear_thread_description();
        return 0;
    }
    if (code >= 1000)
        return code;
    // One cursor serves the whole loop, so each search carries on from the item found before
    // rather than starting again at the first.
    XmlSerializer::Cursor cursor{};
    for (std::int32_t& shift : shifts)
    {
        XmlSerializer::Element item = nullptr;
        // A short list is accepted: shifts already read stay and the rest keep their values. With
        // items 3600 and 0 read over {0, 0, 60, 0}, the result is {3600, 0, 60, 0}.
        if (serializer.FindElement(list, utf8("item"), item, &cursor) != 0)
        {
            ZubError::clear_thread_description();
            return 0;
        }
        // Reading into a local leaves the current shift alone when the item is not a number.
        // Shifts from earlier items have already been replaced by then, so a failed load can leave
        // a partly updated array.
        std::int32_t value = 0;
        code = serializer.ReadInt(item, ZubDescStr(), value);
        if (code >= 1000)
            return code;
        shift = value;
    }
    return 0;
}

// ---- Display and reports -----------------------------------------------------------

bool SZPVindleFolderDisplayOptions::operator==(const SZPVindleFolderDisplayOptions& o) const
{
    return synchronize_selections == o.synchronize_selections && show_marker == o.show_marker &&
           show_size == o.show_size && show_date == o.show_date && show_mime == o.show_mime &&
           show_diffcount == o.show_diffcount && show_oldestnewest == o.show_oldestnewest &&
           show_date_text == o.show_date_text &&
           indent_non_left_trees == o.indent_non_left_trees && same_sorting(o) &&
           font.compare(o.font) == 0 && use_font == o.use_font && compare_all == o.compare_all &&
           enter_orphaned_folders == o.enter_orphaned_folders && asynchronous == o.asynchronous;
}

// Kept apart from operator== so that a caller can tell a change of sort order from other display
// changes; operator== relies on it for these five members.
bool SZPVindleFolderDisplayOptions::same_sorting(const SZPVindleFolderDisplayOptions& o) const
{
    return sort_ascending == o.sort_ascending && multi_role_sort == o.multi_role_sort &&
           folders_grouping == o.folders_grouping && high_order_role == o.high_order_role &&
           sort_column_id == o.sort_column_id;
}

// The flag is stored whether or not a comparison is shown; fnIsFolderColumnShown applies that
// condition, so the choice for the change count survives while the column cannot appear.
void SZPVindleFolderDisplayOptions::set_column_shown(std::int32_t kind, bool shown)
{
    switch (kind)
    {
    case column_marker: show_marker = shown; break;
    case column_size: show_size = shown; break;
    case column_date: show_date = shown; break;
    case column_mime: show_mime = shown; break;
    case column_change_count: show_diffcount = shown; break;
    default: break;
    }
}

// Must agree with the two other column switches: a kind allowed here needs a flag in
// set_column_shown and a test of it in fnIsFolderColumnShown. The name, result and
// remaining-actions columns have no flag and are refused, as are unknown kinds.
bool SZPVindleFolderDisplayOptions::can_hide_column(std::int32_t kind, bool is_comparison)
{
    switch (kind)
    {
    case column_marker:
    case column_size:
    case column_date:
    case column_mime: return true;
    case column_change_count: return is_comparison;
    default: return false;
    }
}

bool fnIsFolderColumnShown(const SZPVindleFolderDisplayOptions& display, std::int32_t kind,
                           bool is_comparison)
{
    using D = SZPVindleFolderDisplayOptions;
    switch (kind)
    {
    case D::column_name:
    case D::column_result:
    case D::column_remaining_actions: return true;
    case D::column_marker: return display.show_marker;
    case D::column_size: return display.show_size;
    case D::column_date: return display.show_date;
    case D::column_mime: return display.show_mime;
    case D::column_change_count: return display.show_diffcount && is_comparison;
    default: return false;
    }
}

// The binary and orphan switches can only rule an item out; passing them leaves the decision to
// the item's status. With the default options a differing orphan is left out although
// generate_different is set.
bool SZPVindleFoldersReportsOptions::is_item_reported(bool is_different, bool is_conflict,
                                                      bool is_orphan, bool is_binary) const
{
    if (is_binary && !generate_binary_files_reports)
        return false;
    if (is_orphan && !generate_orphans)
        return false;
    // Conflict is tested before difference, so an item that is both follows generate_conflicts
    // alone: with that off it is not reported, even with generate_different on.
    if (is_conflict)
        return generate_conflicts;
    if (is_different)
        return generate_different;
    return generate_identical;
}
