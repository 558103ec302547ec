// Folder-comparison option records: defaults, equality, time shifts, legacy name filters,
// the item exclusion test (start of the local day checked against python's zoneinfo),
// columns and report selection.
#include "pallwick/vindle/src/config/SZPVindleFolderOptions.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

using namespace vindle_test;
using Set = SZPVindleRulesSet;
using Meta = IZPDCFileSystemItem::SFileMetaData;

namespace
{
// Walks the rules by situation index and writes each one that has an action as
// situation=action/source, parted by single spaces. A rule for "identical" with action keep and
// source 5 gives "identical=keep/5". The text therefore depends on index order, and an empty set
// gives an empty string.
std::string rules(const Set& set)
{
    std::string out;
    // Index 0 is skipped, so valid rule indexes here run from 1 to rule_count - 1.
    for (int i = 1; i < Set::rule_count; ++i)
    {
        const auto& r = set.get_rule(i);
        if (r.action != Set::action_none)
            out += (out.empty() ? "" : " ") + str(Set::situation_name(i)) + "=" +
                   str(Set::action_name(r.action)) + "/" + std::to_string(r.source);
    }
    return out;
}

// Runs `body` with TZ set to `zone`, then restores the previous zone.
template <class Body>
void in_zone(const char* zone, Body&& body)
{
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may overwrite or release the string that getenv returned.
    // After this line the old pointer serves just as a "was it set" flag.
    const std::string saved = old ? old : "";
    setenv("TZ", zone, 1);
    // The C library takes over a changed TZ when tzset runs, so it follows both the change and the
    // restore.
    tzset();
    body();
    // An unset TZ and an empty TZ mean different things, so a variable that was not there before
    // is removed again instead of being set to "".
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

ZubDate at_utc(std::int64_t seconds)
{
    // The same false is passed to to_time_t in the cut-off test, so seconds go in and come out by
    // one convention and can be compared directly.
    return ZubDate::from_time_t(seconds, false);
}

Meta file(std::int64_t seconds)
{
    Meta m;
    // The folder flag is set together with the date, so a test can turn this record into a folder
    // by changing is_folder alone.
    m.flags = Meta::present_modification_date | Meta::present_folder;
    m.modification_date = at_utc(seconds);
    return m;
}
Meta missing()
{
    // An absent side is expressed by the deleted member plus the flag that marks that member as
    // filled in; no date is given.
    Meta m;
    m.flags = Meta::present_deleted;
    m.deleted = true;
    return m;
}
} // namespace

TEST(SZPVindleFolderOptions, DefaultsAndRulesPresets)
{
    SZPVindleFolderComparisonOptions o;
    EXPECT_EQ("identical=keep/5 absent=ignore/5", rules(*o.two_way_rules));
    EXPECT_EQ("added=keep/5 removed=delete/5 diff-merge-able=auto-merge/5 identical=keep/5 "
              "absent=ignore/5",
              rules(*o.three_way_rules));
    EXPECT_EQ(2, o.date_comparison_method);
    EXPECT_EQ(3600u, o.date_diff);
    EXPECT_TRUE(o.filters_options.day_cutoff.is_null());
    EXPECT_EQ(10, o.filters_options.days_number);

    SZPVindleFolderComparisonOptions copy(o);
    EXPECT_TRUE(copy.equals(o));
    // The copy must own its rules sets. If the pointers were shared, the reset of the copy's
    // three-way rules below would empty those of o as well and the two would still compare equal.
    EXPECT_NE(copy.two_way_rules.pointer(), o.two_way_rules.pointer());
    copy.three_way_rules->reset();
    EXPECT_FALSE(copy.equals(o));
    // Rules say what to do with a difference, not how to find one, so criteria_equal leaves them
    // out while equals takes them in.
    EXPECT_TRUE(copy.criteria_equal(o));
    // Method 2 with a date_diff of 3600 becomes a fixed difference of 3600 seconds, marked coarse.
    const SZPDateComparison dc = o.get_date_comparison(0, 2);
    EXPECT_EQ(date_comparison_fixed_diff, dc.method);
    EXPECT_EQ(3600u, dc.n_seconds);
    EXPECT_TRUE(dc.coarse);
}

TEST(SZPVindleFolderOptions, CriteriaEqualityAndFilters)
{
    SZPVindleFolderComparisonOptions a, b;
    b.time_shifts[2] = 3600;
    EXPECT_FALSE(a.criteria_equal(b)); // equal_date_mean_equal_files is set by default
    // With this rule off in both records the one-hour shift no longer affects criteria_equal,
    // though equals still sees the different member.
    a.equal_date_mean_equal_files = b.equal_date_mean_equal_files = false;
    EXPECT_TRUE(a.criteria_equal(b));
    EXPECT_FALSE(a.equals(b));
    a.different_date_mean_different_files = true;
    EXPECT_FALSE(a.criteria_equal(b));

    SZPVindleFoldersFiltersOptions f, g;
    // The cut-off differs from the unset one in f, but it takes no part in equality until
    // date_filter_use_calendar is on.
    g.day_cutoff = at_utc(86400 * 1000);
    EXPECT_TRUE(f == g);
    f.date_filter_use_calendar = g.date_filter_use_calendar = true;
    EXPECT_FALSE(f == g);
    f.day_cutoff = g.day_cutoff;
    EXPECT_TRUE(f == g);
    SZPVindleFoldersFiltersOptions unset_a, unset_b;
    unset_a.date_filter_use_calendar = unset_b.date_filter_use_calendar = true;
    EXPECT_TRUE(unset_a == unset_b); // two unset dates are equal
    // With the calendar in use the fixed date decides, so a different number of days leaves the
    // records equal.
    g.days_number = 3;
    EXPECT_TRUE(f == g);
    // The legacy lists are outside the comparison too; they matter through
    // join_legacy_name_filters, which folds them into names_include.
    g.legacy_two_way_include = u8("*.x");
    EXPECT_TRUE(f == g);
}

TEST(SZPVindleFolderOptions, LegacyNameFilters)
{
    struct SCase
    {
        const char *two, *three, *names, *expected;
    };
    // Two filled lists are joined with a semicolon, and an empty one adds no separator. In the
    // last row names_include already holds "N", which wins over both legacy lists.
    const SCase cases[] = {
        {"A", "B", "", "A;B"}, {"A", "", "", "A"}, {"", "B", "", "B"}, {"A", "B", "N", "N"}};
    for (const SCase& c : cases)
    {
        SZPVindleFoldersFiltersOptions f;
        f.legacy_two_way_include = u8(c.two);
        f.legacy_three_way_include = u8(c.three);
        f.legacy_two_way_exclude = u8(c.two);
        f.names_include = u8(c.names);
        f.join_legacy_name_filters();
        EXPECT_EQ(c.expected, str(f.names_include)) << c.two << c.three << c.names;
    }
}

TEST(SZPVindleFolderOptions, TimeShiftsXml)
{
    for (int mode : {0, 1})
    {
        (void)mode;
        XmlSerializer xml;
        XmlSerializer::Element e = nullptr;
        ASSERT_EQ(0, xml.CreateElement(nullptr, u8("comparison"), e));
        const std::int32_t zero[4] = {0, 0, 0, 0};
        ASSERT_EQ(0, SaveTimeShiftsToXML(xml, e, zero));
        // Four zero shifts still give four items, so the element has a fixed length whatever the
        // values.
        EXPECT_EQ("comparison\n  time_shifts\n    item \"0\"\n    item \"0\"\n    item \"0\"\n"
                  "    item \"0\"",
                  peer_dump(str(xml.GetXML())));
    }
    struct SCase
    {
        const char* inner;
        int code;
        std::int32_t expected[4];
    };
    // The array starts as 7, 7, 7, 7, so a 7 in the expected values marks an entry the reader did
    // not touch. Two items fill two entries, a fifth item is ignored, and "x" fails with 1090
    // after the first entry has been stored. A missing time_shifts element is no error here.
    const SCase cases[] = {
        {"<time_shifts><item>1</item><item>-2</item></time_shifts>", 0, {1, -2, 7, 7}},
        {"<time_shifts><item>1</item><item>2</item><item>3</item><item>4</item><item>5</item>"
         "</time_shifts>",
         0,
         {1, 2, 3, 4}},
        {"<time_shifts><item>1</item><item>x</item></time_shifts>", 1090, {1, 7, 7, 7}},
        {"", 0, {7, 7, 7, 7}},
    };
    for (const SCase& c : cases)
    {
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(std::string("<comparison>") + c.inner + "</comparison>")));
        XmlSerializer::Element e = nullptr;
        ASSERT_EQ(0, xml.GetElement(nullptr, u8("comparison"), e));
        std::int32_t shifts[4] = {7, 7, 7, 7};
        EXPECT_EQ(c.code, LoadTimeShiftsFromXML(xml, e, shifts)) << c.inner;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], shifts[i]) << c.inner << " " << i;
    }
}

// The relative cut-off is the local start of the day, by the calendar, across DST changes.
TEST(SZPVindleFolderOptions, RelativeCutoffAgainstZoneinfo)
{
    struct SCase
    {
        const char* zone;
        const char* instant; // local ISO time
        std::int32_t days;
    };
    // Clocks in New York go forward on 2024-03-10 and back on 2024-11-03. At 15:30 on the first
    // date just 14.5 hours have passed since local midnight, so subtracting the clock time as
    // seconds would miss it. Counts of 0 and -3 act like 1, and 3 days from 2024-03-01 reach
    // 2024-02-28 across the leap day.
    const SCase cases[] = {
        {"America/New_York", "2024-03-10T15:30:00", 1}, {"America/New_York", "2024-03-11T01:00:00", 2},
        {"America/New_York", "2024-11-03T23:59:00", 1}, {"America/New_York", "2024-11-04T12:00:00", 2},
        {"UTC", "2024-06-01T00:00:00", 0},              {"UTC", "2024-06-01T13:00:00", -3},
        {"UTC", "2024-03-01T13:00:00", 3},
    };
    for (const SCase& c : cases)
    {
        // The script prints two epoch values on one line, the instant itself and the expected
        // cut-off. The cut-off is found by stepping back days - 1 calendar dates and taking
        // midnight in the zone, not by subtracting multiples of 86400.
        const std::string script =
            std::string("from datetime import datetime, timedelta\nfrom zoneinfo import ZoneInfo\n"
                        "z = ZoneInfo('") +
            c.zone + "')\nt = datetime.fromisoformat('" + c.instant +
            "').replace(tzinfo=z)\nd = t.date() - timedelta(days=max(" + std::to_string(c.days) +
            " - 1, 0))\nprint(int(t.timestamp()), int(datetime(d.year, d.month, d.day, "
            "tzinfo=z).timestamp()))\n";
        TempFile program(script);
        const std::string out = run("python3 " + program.path);
        const std::int64_t now = std::stoll(out.substr(0, out.find(' ')));
        const std::int64_t expected = std::stoll(out.substr(out.find(' ') + 1));
        // Both numbers are already epoch seconds, so the zone needs to be in force just for the
        // call under test.
        in_zone(c.zone,
                [&]
                {
                    SZPVindleFoldersFiltersOptions f;
                    f.days_number = c.days;
                    EXPECT_EQ(expected, f.relative_cutoff(at_utc(now)).to_time_t(false))
                        << c.zone << " " << c.instant << " " << c.days;
                });
    }
}

TEST(SZPVindleFolderOptions, ItemExclusion)
{
    // In UTC a multiple of 86400 is also the local midnight, which makes the cut-off exactly equal
    // to today.
    in_zone("UTC",
            [&]
            {
                const std::int64_t day = 86400;
                const std::int64_t today = 19875 * day; // midnight UTC
                const ZubDate now = at_utc(today + 12 * 3600);
                SZPVindleFoldersFiltersOptions f;
                f.use_date_filter = true;
                f.days_number = 1; // cut-off: start of today
                // The four positions are source, target, ancestor and result.
                const bool all3[4] = {true, true, true, false};
                const bool two[4] = {true, true, false, false};
                struct SCase
                {
                    const char* what;
                    Meta entries[4];
                    const bool* in_use;
                    bool if_all_sources;
                    bool excluded;
                };
                Meta folder = file(today - day);
                folder.is_folder = true;
                // The cut-off itself is not "before": a file dated exactly today is kept. With
                // if_all_sources on, one absent side that is in use is enough to keep the item;
                // with it off, that side is passed over and the older file decides.
                const SCase cases[] = {
                    {"no role present", {missing(), missing(), missing(), missing()}, two, true, true},
                    {"all older", {file(today - day), file(today - 5), missing(), missing()}, two, true, true},
                    {"one newer", {file(today - day), file(today + 5), missing(), missing()}, two, true, false},
                    {"equal to the cut-off", {file(today), file(today - 5), missing(), missing()}, two, true, false},
                    {"absent in use, all sources", {file(today - day), missing(), missing(), missing()}, two, true, false},
                    {"absent in use, present older", {file(today - day), missing(), missing(), missing()}, two, false, true},
                    {"absent ancestor in use", {file(today - day), file(today - day), missing(), missing()}, all3, true, false},
                    {"folder", {folder, folder, missing(), missing()}, two, true, false},
                    {"result never counts", {file(today - day), file(today - day), missing(), file(today + day)}, two, true, true},
                };
                for (const SCase& c : cases)
                {
                    // Each case works on its own copy of the filter, so its if_all_sources value
                    // does not reach the next case.
                    SZPVindleFoldersFiltersOptions g = f;
                    g.date_filter_if_all_sources = c.if_all_sources;
                    bool use[4];
                    std::copy(c.in_use, c.in_use + 4, use);
                    // Passing a fixed current time makes the result independent of the day the
                    // test runs.
                    EXPECT_EQ(c.excluded, g.is_item_excluded(c.entries, use, nullptr, &now)) << c.what;
                }
                // Shifts move the dates; newer files excluded instead.
                const Meta recent[4] = {file(today + 10), file(today + 20), missing(), missing()};
                bool use[4] = {true, true, false, false};
                EXPECT_FALSE(f.is_item_excluded(recent, use, nullptr, &now));
                // The files are 10 and 20 seconds past midnight. Moved back by 60 seconds they
                // fall 50 and 40 seconds before the cut-off, so both are now excluded.
                const std::int32_t back[4] = {-60, -60, 0, 0};
                EXPECT_TRUE(f.is_item_excluded(recent, use, back, &now));
                SZPVindleFoldersFiltersOptions newer = f;
                newer.date_filter_exclude_files_before = false;
                EXPECT_TRUE(newer.is_item_excluded(recent, use, nullptr, &now));
            });

    // Presence rules; a folder is never excluded by an ignore_present flag.
    SZPVindleFoldersFiltersOptions p;
    bool use[4] = {true, true, false, false};
    const Meta one_sided[4] = {file(0), missing(), missing(), missing()};
    EXPECT_FALSE(p.is_item_excluded(one_sided, use));
    // Index 1 is the side where one_sided has no file, so this flag excludes the item. The flag
    // tested on q looks at index 0, where the file exists.
    p.ignore_missing[1] = true;
    EXPECT_TRUE(p.is_item_excluded(one_sided, use));
    SZPVindleFoldersFiltersOptions q;
    q.ignore_present[0] = true;
    EXPECT_TRUE(q.is_item_excluded(one_sided, use));
    Meta folder = file(0);
    folder.is_folder = true;
    const Meta folder_sided[4] = {folder, missing(), missing(), missing()};
    EXPECT_FALSE(q.is_item_excluded(folder_sided, use));
    SZPVindleFoldersFiltersOptions hidden;
    hidden.ignore_hidden = true;
    Meta h = file(0);
    // The attributes count once their flag is set, so the bit is added to those that file() has
    // set.
    h.flags |= Meta::present_access_rights;
    h.access_rights = kFileAttrHidden;
    const Meta hidden_sided[4] = {h, missing(), missing(), missing()};
    EXPECT_TRUE(hidden.is_item_excluded(hidden_sided, use));
    // The same filter keeps one_sided, which carries no access rights at all.
    EXPECT_FALSE(hidden.is_item_excluded(one_sided, use));
}

TEST(SZPVindleFolderOptions, ColumnsStatusAndReports)
{
    SZPVindleFolderDisplayOptions d;
    EXPECT_FALSE(fnIsFolderColumnShown(d, 7, false));
    EXPECT_TRUE(fnIsFolderColumnShown(d, 7, true));
    // Kinds 1, 5 and 6 stay visible with these two switches off, while 2 and 8 are not shown even
    // when the last argument is true.
    d.show_size = d.show_marker = false;
    for (int kind : {1, 5, 6})
        EXPECT_TRUE(fnIsFolderColumnShown(d, kind, false)) << kind;
    EXPECT_FALSE(fnIsFolderColumnShown(d, 2, true));
    EXPECT_FALSE(fnIsFolderColumnShown(d, 8, true));
    SZPVindleFolderDisplayOptions before = d;
    // Kind 1 cannot be hidden, and the request is ignored without changing any member that
    // equality looks at.
    d.set_column_shown(1, false);
    EXPECT_TRUE(d == before);
    d.set_column_shown(7, false);
    EXPECT_FALSE(d.show_diffcount);
    for (int kind : {0, 2, 3, 4})
        EXPECT_TRUE(SZPVindleFolderDisplayOptions::can_hide_column(kind, false)) << kind;
    EXPECT_FALSE(SZPVindleFolderDisplayOptions::can_hide_column(7, false));
    EXPECT_TRUE(SZPVindleFolderDisplayOptions::can_hide_column(7, true));
    EXPECT_FALSE(SZPVindleFolderDisplayOptions::can_hide_column(1, true));
    d.sort_column_id = 3;
    EXPECT_FALSE(d.same_sorting(before));

    struct SCase
    {
        bool identical, different, conflicts, hide;
        bool expected;
    };
    // Showing all three states filters nothing, and showing none of them counts as no filter too.
    // A mix of shown and hidden states is a filter, and so is a hide option on its own.
    const SCase cases[] = {{true, true, true, false, false}, {false, false, false, false, false},
                           {true, true, true, true, true},   {true, false, true, false, true},
                           {false, false, true, false, true}};
    for (const SCase& c : cases)
    {
        SZPVindleFoldersFiltersOptions f;
        f.display_identical = c.identical;
        f.display_different = c.different;
        f.display_conflicts = c.conflicts;
        f.hide_identical_source_ancestor = c.hide;
        EXPECT_EQ(c.expected, f.filters_by_status());
    }

    SZPVindleFoldersReportsOptions r;
    r.generate_identical = true;
    r.generate_binary_files_reports = false;
    // The last argument marks a binary file: the same identical item is left out here and reported
    // on the next line, where that argument is false.
    EXPECT_FALSE(r.is_item_reported(false, false, false, true));
    EXPECT_TRUE(r.is_item_reported(false, false, false, false));
    EXPECT_FALSE(r.is_item_reported(true, false, true, false)); // orphans not generated
    EXPECT_TRUE(r.is_item_reported(false, true, false, false));

    SZPVindleTextFilesReportsOptions t, u;
    EXPECT_TRUE(t == u);
    EXPECT_EQ(3, t.context_outside_of_interest);
    EXPECT_EQ(50, t.changed_block_max_length);
    u.show_skipped_lines = false;
    EXPECT_FALSE(t == u);
}
