// The folder comparison options as a configuration object: defaults, XML (checked with
// xmllint, through the configuration file in a fresh process too), equality and the
// criteria-only comparison, copy and transfer into the existing rules sets, the script
// members with their own names, and the accessors in an options set.
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include <wx/log.h>

using namespace vindle_test;

namespace
{
using Rule = SZPVindleRulesSet::SRule;

// each(list, f): f on every element in order (the interpreter's arrays have no forEach).
constexpr const char* each = "function each(a, f) { for (var i = 0; i < a.length; ++i) f(a[i]); }\n";

// Serialises an object under the given element name, which becomes the root that the XPath
// expressions below start from. A failing save is recorded as a test failure, but the text is
// still returned.
std::string saved(const IZPConfigurationObject& object, int mode, const char* name = "folders")
{
    XmlSerializer xml;
    EXPECT_EQ(0, object.save_to_xml(xml, u8(name), nullptr, mode));
    return str(xml.GetXML());
}

// Parses the text and returns the code of the load alone. A parse error is reported separately, so
// a code such as 1116 seen by a caller comes from the object's own loading and not from malformed
// XML.
int loaded(IZPConfigurationObject& object, const std::string& text, const char* name = "folders")
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text))) << text;
    return object.load_from_xml(xml, u8(name), nullptr);
}

// xmllint's answer for an XPath expression over the document, after its --noout check.
std::string xpath(const std::string& document, const std::string& expression)
{
    // Lives until the function returns, so both xmllint runs read the same file.
    TempFile file(document);
    int status = -1;
    const std::string complaints = run_command("xmllint --noout " + file.path + " 2>&1", &status);
    EXPECT_EQ(0, status) << complaints << document;
    // The expression goes into single quotes for the shell, so it must not contain one itself; the
    // callers use double quotes for XPath strings.
    return run("xmllint --xpath '" + expression + "' " + file.path);
}

// Gives the code of a thrown ZubError, or 0 when the function returns normally, so that a missing
// exception shows up as a wrong number. Exceptions of other types are not caught here and reach
// the test framework.
int thrown_code(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const ZubError& e)
    {
        return e.code();
    }
    return 0;
}

// Options that differ from the defaults in every part, time shifts and rules included.
void change(ZPVDFoldersDiffOptions& o)
{
    // Several tests rely on these values differing from the defaults, for instance 3 against a
    // default sort column of 1, since a part that was not copied or loaded would otherwise look
    // right. The configuration file test calls this function in two processes and needs the same
    // result in both, so it must not depend on anything outside the object.
    o.display.sort_column_id = 3;
    o.display.font = u8("Mono 9");
    o.display.show_mime = true;
    o.display.multi_role_sort = 0;
    o.comparison.use_size = true;
    o.comparison.date_diff = 2;
    o.comparison.time_shifts[1] = -3600;
    o.comparison.time_shifts[3] = 60;
    o.comparison.filters_options.names_include = u8("*.c;*.h");
    o.comparison.filters_options.ignore_missing[2] = true;
    // The rules are written through the pointers into the sets the object already holds; the sets
    // themselves are not exchanged.
    o.comparison.two_way_rules->set_rule(SZPVindleRulesSet::situation_added, Rule(2, 1));
    o.comparison.three_way_rules->set_rule(SZPVindleRulesSet::situation_absent, Rule(0, 5));
    o.reports.generate_orphans = true;
}
} // namespace

// Pins the values of freshly constructed options. Other tests depend on them, both as a starting
// point and as the sign that a load or a refused operation left an object alone.
TEST(ZPVDFoldersDiffOptions, Defaults)
{
    const ZPVDFoldersDiffOptions o;
    const SZPVindleFolderDisplayOptions& d = o.display;
    const SZPVindleFoldersReportsOptions& r = o.reports;
    struct SFlag
    {
        const char* name;
        bool value;
        bool expected;
    } flags[] = {
        {"synchronize_selections", d.synchronize_selections, true},
        {"show_marker", d.show_marker, true},
        {"show_size", d.show_size, true},
        {"show_date", d.show_date, true},
        {"show_diffcount", d.show_diffcount, true},
        {"show_oldestnewest", d.show_oldestnewest, true},
        {"show_date_text", d.show_date_text, true},
        {"sort_ascending", d.sort_ascending, true},
        {"asynchronous", d.asynchronous, true},
        {"show_mime", d.show_mime, false},
        {"indent_non_left_trees", d.indent_non_left_trees, false},
        {"use_font", d.use_font, false},
        {"compare_all", d.compare_all, false},
        {"enter_orphaned_folders", d.enter_orphaned_folders, false},
        {"summary", r.summary, true},
        {"details", r.details, true},
        {"generate_binary_files_reports", r.generate_binary_files_reports, true},
        {"generate_different", r.generate_different, true},
        {"generate_conflicts", r.generate_conflicts, true},
        {"generate_identical", r.generate_identical, false},
        {"generate_orphans", r.generate_orphans, false},
    };
    for (const SFlag& f : flags)
        EXPECT_EQ(f.expected, f.value) << f.name;
    // The script test further down shows what these numbers mean to a script: role sort 2 reads as
    // max, high order role 0 as left and sort column 1 as filename.
    EXPECT_EQ(2, d.multi_role_sort);
    EXPECT_EQ(1, d.folders_grouping);
    EXPECT_EQ(0, d.high_order_role);
    EXPECT_EQ(1, d.sort_column_id);
    EXPECT_TRUE(d.font.is_empty());
    // The comparison part is its record's own default.
    const SZPVindleFolderComparisonOptions record;
    // Ties the comparison part to a separately built record without repeating its values here, so
    // a changed default in that record needs no change in this test.
    EXPECT_TRUE(o.comparison.equals(record));
}

TEST(ZPVDFoldersDiffOptions, XmlChildOrderAndRoundTrip)
{
    ZPVDFoldersDiffOptions changed;
    change(changed);
    // Modes other than storage write dates as readable text, which is not read back.
    for (int mode : {0, 1, 2})
        for (const ZPVDFoldersDiffOptions* o : {new ZPVDFoldersDiffOptions, &changed})
        {
            // Each mode is run with a default and a changed object. The default one is allocated
            // anew for each mode, because the list is evaluated again on every pass of the outer
            // loop.
            const std::string xml = saved(*o, mode);
            // Checks names, order and number of the root's children in one string. The order is
            // the one in which loading reads the parts, as the next test shows.
            EXPECT_EQ("display comparison reports 3",
                      xpath(xml, "concat(name(/folders/*[1]),\" \",name(/folders/*[2]),\" \","
                                 "name(/folders/*[3]),\" \",count(/folders/*))"))
                << xml;
            // All four shifts are written even when they are zero, as they are in the default
            // object.
            EXPECT_EQ("4", xpath(xml, "count(/folders/comparison/time_shifts/item)"));
            ZPVDFoldersDiffOptions back;
            // Two fields are set to values that neither source has: details is true and the first
            // shift 0 in both. The comparison after loading therefore fails if the load leaves out
            // a value instead of overwriting it.
            back.reports.details = false;
            back.comparison.time_shifts[0] = 5;
            if (mode == 0)
            {
                EXPECT_EQ(0, loaded(back, xml)) << xml;
                EXPECT_TRUE(back == *o) << mode << " " << xml;
            }
            // Only the default object came from new; the changed one is a local variable and must
            // not be deleted.
            if (o != &changed)
                delete o;
        }
    // XPath counts from 1, so item[2] is time_shifts[1], which change() set to -3600.
    EXPECT_EQ("-3600", xpath(saved(changed, 0), "string(/folders/comparison/time_shifts/item[2])"));
}

// A failed load is not rolled back: parts read before the missing one stay in the object. Callers
// that need the old values after an error have to load into a separate object.
TEST(ZPVDFoldersDiffOptions, XmlLoadStopsAtTheFirstMissingPart)
{
    ZPVDFoldersDiffOptions source;
    change(source);
    const std::string xml = saved(source, 0);
    struct SCase
    {
        const char* what;
        const char* removed; // the element name taken out of the saved text
        bool display_read;
        bool comparison_read;
    } cases[] = {
        {"no display", "display", false, false},
        {"no comparison", "comparison", true, false},
        {"no reports", "reports", true, true},
    };
    for (const SCase& c : cases)
    {
        // The document without the part, through python3's ElementTree.
        TempFile file(xml);
        // The Python program stands inside double quotes for the shell, so its own strings use
        // single quotes. It removes one child of the root and prints the rest, which leaves the
        // other parts in their order.
        const std::string without =
            run("python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1])"
                ".getroot(); r.remove(r.find('" +
                std::string(c.removed) + "')); sys.stdout.write(E.tostring(r).decode())\" " +
                file.path);
        ZPVDFoldersDiffOptions target;
        EXPECT_EQ(1116, loaded(target, without)) << c.what;
        // The source's display part differs from the defaults, so equality here means that the
        // part was read. With comparison removed, for example, display is equal and comparison is
        // not.
        EXPECT_EQ(c.display_read, target.display == source.display) << c.what;
        EXPECT_EQ(c.comparison_read, target.comparison.equals(source.comparison)) << c.what;
        // Reports come last, so they are not read in the first two cases and are absent in the
        // third. The source has generate_orphans set, so a part that had been read would show.
        EXPECT_TRUE(target.reports == ZPVDFoldersDiffOptions().reports) << c.what;
    }
    ZPVDFoldersDiffOptions untouched;
    // A document whose root has another name gives the same code, and nothing in the object
    // changes.
    EXPECT_EQ(1116, loaded(untouched, "<other/>"));
    EXPECT_TRUE(untouched == ZPVDFoldersDiffOptions());
}

// Full equality must notice each single change, while the comparison with argument 1 must notice
// only those that belong to the comparison criteria. Rules, name filters, name case and
// compare_contents_if_unsure count for the first and not for the second.
TEST(ZPVDFoldersDiffOptions, EqualityAndCriteria)
{
    struct SCase
    {
        const char* what;
        std::function<void(ZPVDFoldersDiffOptions&)> change;
        // The expected answer of is_subpart_equal with argument 1 after this one change. The
        // use_crc32 case gives false, the font case true.
        bool criteria_equal;
    } cases[] = {
        {"font text", [](auto& o) { o.display.font = u8("Sans 10"); }, true},
        {"display flag", [](auto& o) { o.display.compare_all = true; }, true},
        {"one report flag", [](auto& o) { o.reports.generate_identical = true; }, true},
        {"one three-way rule",
         [](auto& o) { o.comparison.three_way_rules->set_rule(7, Rule(4, 5)); }, true},
        {"one two-way rule",
         [](auto& o) { o.comparison.two_way_rules->set_rule(0, Rule(6, 1)); }, true},
        {"filters", [](auto& o) { o.comparison.filters_options.names_exclude = u8("*.o"); }, true},
        {"compare_contents_if_unsure",
         [](auto& o) { o.comparison.compare_contents_if_unsure = false; }, true},
        {"compare_names_sensitively",
         [](auto& o) { o.comparison.case_sensitive_names = false; }, true},
        {"use_crc32", [](auto& o) { o.comparison.use_crc32 = false; }, false},
        {"date_diff", [](auto& o) { o.comparison.date_diff = 1; }, false},
        {"use_size", [](auto& o) { o.comparison.use_size = true; }, false},
        // The default has equal_date_mean_equal_files set, so the shifts count.
        {"time shift", [](auto& o) { o.comparison.time_shifts[2] = 1; }, false},
    };
    for (const SCase& c : cases)
    {
        const ZPVDFoldersDiffOptions base;
        ZPVDFoldersDiffOptions other;
        c.change(other);
        // Checked in both directions, so that equality cannot depend on which object stands on the
        // left.
        EXPECT_FALSE(other == base) << c.what;
        EXPECT_FALSE(base == other) << c.what;
        EXPECT_EQ(c.criteria_equal, base.is_subpart_equal(other, 1)) << c.what;
        EXPECT_FALSE(base.is_subpart_equal(other, 2)) << c.what;
    }
    const ZPVDFoldersDiffOptions a;
    EXPECT_TRUE(a.is_subpart_equal(ZPVDFoldersDiffOptions(), 1));
    // Argument 2 gives false even for two default objects, so the false answers in the loop above
    // say nothing about the change that was made.
    EXPECT_FALSE(a.is_subpart_equal(ZPVDFoldersDiffOptions(), 2));
}

// The time shifts are read only when the new options (this object) have a date rule set.
TEST(ZPVDFoldersDiffOptions, TimeShiftsCountOnlyWithADateRuleOfThisObject)
{
    // With both rules off, shifts of 0 and 3600 count as equal; with either one on, the same pair
    // counts as different.
    struct SCase
    {
        bool different_date, equal_date;
        bool expected;
    } cases[] = {
        {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const SCase& c : cases)
    {
        ZPVDFoldersDiffOptions self;
        self.comparison.different_date_mean_different_files = c.different_date;
        self.comparison.equal_date_mean_equal_files = c.equal_date;
        // Copied after the two rules are set, so the objects agree on them and the shift added
        // next is the only difference that can decide the result.
        ZPVDFoldersDiffOptions other(self);
        other.comparison.time_shifts[1] = 3600;
        EXPECT_EQ(c.expected, self.is_subpart_equal(other, 1))
            << c.different_date << c.equal_date;
    }
    // Not symmetric: the other object's rules are not read.
    ZPVDFoldersDiffOptions off;
    off.comparison.equal_date_mean_equal_files = false;
    ZPVDFoldersDiffOptions on_with_shift;
    on_with_shift.comparison.equal_date_mean_equal_files = false;
    on_with_shift.comparison.different_date_mean_different_files = true;
    on_with_shift.comparison.time_shifts[0] = 7;
    EXPECT_FALSE(off.is_subpart_equal(on_with_shift, 1)); // the date rule itself differs
    off.comparison.different_date_mean_different_files = true;
    on_with_shift.comparison.different_date_mean_different_files = false;
    EXPECT_FALSE(off.is_subpart_equal(on_with_shift, 1));
    ZPVDFoldersDiffOptions shifted_off;
    shifted_off.comparison.equal_date_mean_equal_files = false;
    // Taken before the shift of 9 is set, so the two objects differ in that shift alone. Neither
    // has a date rule on, and the answer is true from both sides.
    ZPVDFoldersDiffOptions plain_off(shifted_off);
    shifted_off.comparison.time_shifts[3] = 9;
    EXPECT_TRUE(plain_off.is_subpart_equal(shifted_off, 1));
    EXPECT_TRUE(shifted_off.is_subpart_equal(plain_off, 1));
}

// Runs the same checks for assignment and for transfer. Both must copy the rules into the sets the
// target already owns, so that a pointer to such a set obtained earlier still refers to the
// target's rules afterwards.
TEST(ZPVDFoldersDiffOptions, CopyGoesIntoTheExistingRulesSets)
{
    ZPVDFoldersDiffOptions source;
    change(source);
    for (bool transfer : {false, true})
    {
        ZPVDFoldersDiffOptions target;
        // Remembered before the copy, to tell a set that was filled from one that was replaced.
        SZPVindleRulesSet* two_way = target.comparison.two_way_rules.pointer();
        SZPVindleRulesSet* three_way = target.comparison.three_way_rules.pointer();
        // Seen through the base class, so that the operation has to work out the actual class of
        // the source itself.
        const IZPConfigurationObject& as_object = source;
        if (transfer)
            target.doc_to_doc_transfer(as_object);
        else
            static_cast<IZPConfigurationObject&>(target) = as_object;
        EXPECT_TRUE(target == source) << transfer;
        EXPECT_EQ(two_way, target.comparison.two_way_rules.pointer()) << transfer;
        EXPECT_EQ(three_way, target.comparison.three_way_rules.pointer()) << transfer;
        // The source keeps its own set: sharing it would let a later change of one object's rules
        // alter the other.
        EXPECT_NE(source.comparison.two_way_rules.pointer(), two_way);
        EXPECT_EQ(2, target.comparison.two_way_rules->get_rule(4).action) << transfer;
        EXPECT_EQ(-3600, target.comparison.time_shifts[1]) << transfer;
        EXPECT_EQ("Mono 9", str(target.display.font)) << transfer;
    }
}

// Comparison, assignment, transfer and the criteria check all raise code 1029 when the other
// object is of a different class.
TEST(ZPVDFoldersDiffOptions, AnotherClassIsRefusedAndChangesNothing)
{
    ZPVDFoldersDiffOptions options;
    change(options);
    const ZPVDFoldersDiffOptions before(options);
    const SZPVindleRulesSet other;
    // The base reference lets these calls accept an object of another class; the mismatch can then
    // be found only while the program runs.
    IZPConfigurationObject& self = options;
    EXPECT_EQ(1029, thrown_code([&] { (void)(self == other); }));
    EXPECT_EQ(1029, thrown_code([&] { self = other; }));
    EXPECT_EQ(1029, thrown_code([&] { self.doc_to_doc_transfer(other); }));
    EXPECT_EQ(1029, thrown_code([&] { (void)self.is_subpart_equal(other, 1); }));
    // Compared after all four calls, so it also covers assignment and transfer, which must refuse
    // before they write anything.
    EXPECT_TRUE(options == before);
}

// Scripts reach the options by names that partly differ from the C++ fields. Each case compares
// what the script prints, and the fields are then read directly to see where the writes arrived.
TEST(ZPVDFoldersDiffOptions, ScriptMembersAndNames)
{
    ConfigScriptHost host;
    ASSERT_EQ(0, ZPVindleConfigurationScript::install(host.env));
    ZubSmartPtr<ZPVDFoldersDiffOptions> options(new ZPVDFoldersDiffOptions);
    host.set("o", options.pointer());
    // The cases share one host and one object and run in order, so values carry over. The second
    // case still prints size after its refused Size because the first case set it; the names are
    // sensitive to case.
    struct SCase
    {
        const char* script;
        const char* out;
    } cases[] = {
        {"out(o['display.sort_column']); o['display.sort_column'] = 'size';"
         "out(o['display.sort_column']);",
         "filename\nsize\n"},
        {"out(tryit(function(){ o['display.sort_column'] = 'Size'; }));"
         "out(o['display.sort_column']);",
         "Error: invalid value 'Size'\nsize\n"},
        {"out(o['display.multi_role_sort']);"
         "each(['none', 'min', 'max'], function(n){ o['display.multi_role_sort'] = n;"
         " out(o['display.multi_role_sort']); });",
         "max\nnone\nmin\nmax\n"},
        {"each(['none', 'top', 'bottom'], function(n){ o['display.folders_grouping'] = n;"
         " out(o['display.folders_grouping']); });"
         "out(tryit(function(){ o['display.folders_grouping'] = 'Top'; }));",
         "none\ntop\nbottom\nError: invalid value 'Top'\n"},
        {"out(o['display.high_order_role']);"
         "each(['right', 'ancestor', 'result', 'left'], function(n){"
         " o['display.high_order_role'] = n; out(o['display.high_order_role']); });",
         "left\nright\nancestor\nresult\nleft\n"},
        {"o['comparison.different_size_mean_different_files'] = true;"
         "o['comparison.background_comparison'] = false;"
         "o['comparison.compare_names_sensitively'] = false;"
         "o['comparison.time_shifts.right'] = 3600;"
         "o['comparison.filters_options.names_filters.include_list'] = '*.c';"
         "o['comparison.filters_options.names_filters.exclude_list'] = '*.o';"
         "o['comparison.filters_options.hide_missing_in_ancestor'] = true;"
         "o['comparison.filters_options.hide_present_in_target'] = true;"
         "o['comparison.filters_options.hide_system_hidden'] = true;"
         "o['reports.generate_orphans'] = true; o['display.font'] = 'Mono 9';"
         "out(o['comparison.time_shifts.right'] + o['comparison.time_shifts.left']);",
         "3600\n"},
        {"each(['display.synchronize_selections', 'display.compare_all', 'display.asynchronous',"
         " 'display.sort_column_id', 'comparison.date_comparison_method',"
         " 'comparison.use_crc32', 'comparison.use_md5', 'comparison.use_size',"
         " 'comparison.relax_different_size_rule_for_encoding',"
         " 'comparison.compare_contents_if_unsure'], function(p){ out(o[p]); });",
         "undefined\nundefined\nundefined\nundefined\nundefined\nundefined\nundefined\n"
         "undefined\nundefined\nundefined\n"},
    };
    // The helper's text is put in front of each script, since several of them call each().
    for (const SCase& c : cases)
        EXPECT_EQ(c.out, host.lines(std::string(each) + c.script)) << c.script;
    const ZPVDFoldersDiffOptions& o = *options;
    // The last accepted values remain: size is column 2, left is role 0 and bottom is grouping 2.
    EXPECT_EQ(2, o.display.sort_column_id);
    EXPECT_EQ(0, o.display.high_order_role);
    EXPECT_EQ(2, o.display.folders_grouping);
    EXPECT_TRUE(o.comparison.use_size);
    // Written by the script under the name background_comparison. In the same way
    // different_size_mean_different_files reaches use_size, hide_missing_in_ancestor reaches
    // ignore_missing[2] and time_shifts.right reaches time_shifts[1].
    EXPECT_FALSE(o.comparison.compare_contents_if_unsure);
    EXPECT_FALSE(o.comparison.case_sensitive_names);
    EXPECT_EQ(3600, o.comparison.time_shifts[1]);
    EXPECT_EQ("*.c", str(o.comparison.filters_options.names_include));
    EXPECT_EQ("*.o", str(o.comparison.filters_options.names_exclude));
    EXPECT_TRUE(o.comparison.filters_options.ignore_missing[2]);
    EXPECT_TRUE(o.comparison.filters_options.ignore_present[1]);
    EXPECT_TRUE(o.comparison.filters_options.ignore_hidden);
    EXPECT_TRUE(o.reports.generate_orphans);
    EXPECT_EQ("Mono 9", str(o.display.font));
    // Members that are no script members kept their values.
    EXPECT_TRUE(o.display.synchronize_selections);
    EXPECT_TRUE(o.comparison.use_crc32);
}

// A rules set appears to a script as an object with one member for each situation. Writing a
// member changes the set inside the options, and assigning a whole set copies rules without
// exchanging the object.
TEST(ZPVDFoldersDiffOptions, ScriptRulesSets)
{
    ConfigScriptHost host;
    ASSERT_EQ(0, ZPVindleConfigurationScript::install(host.env));
    ZubSmartPtr<ZPVDFoldersDiffOptions> options(new ZPVDFoldersDiffOptions);
    ZubSmartPtr<SZPVindleRulesSet> mimic(new SZPVindleRulesSet);
    // One rule that differs from the defaults, so that the later assignment from this set can be
    // seen in the script's output.
    mimic->set_rule(SZPVindleRulesSet::situation_always, Rule(6, 1));
    host.set("o", options.pointer());
    host.set("m", mimic.pointer());
    // Fetched before any script runs; the checks below use it to prove that script writes land in
    // this very object.
    SZPVindleRulesSet* two_way = options->comparison.two_way_rules.pointer();
    // The nine situations are the members (listed here sorted).
    EXPECT_EQ("absent,added,always,diff-merge-able,diff-non-merge-able,identical,removed,"
              "source-only,target-only\n[object FolderDocument.MergeRulesSet]\n"
              "keep\nignore\nnone\nauto-merge\n",
              host.lines("var r = o['comparison.two_way_rules'];\n"
                         "var names = []; for (var p in r) names.push(p);\n"
                         "out(names.sort().join()); out(Object.prototype.toString.call(r));\n"
                         "out(r.identical); out(r.absent); out(r.always);\n"
                         "out(o['comparison.three_way_rules']['diff-merge-able']);\n"));
    // Names outside the nine are no members; a rule is written in its text form.
    EXPECT_EQ("undefined\nundefined\nundefined\ncopy:right\nError: invalid value 'copy'\n"
              "copy:right\n",
              host.lines("var r = o['comparison.two_way_rules'];\n"
                         "out(r.different); out(r.orphans); out(r.unknown);\n"
                         "r.added = 'copy:right'; out(r.added);\n"
                         "out(tryit(function(){ r.added = 'copy'; })); out(r.added);\n"));
    // The text copy:right is stored as action 2 with 1 as its second value. The incomplete text
    // copy was refused afterwards and left this rule in place.
    EXPECT_EQ(Rule(2, 1), two_way->get_rule(SZPVindleRulesSet::situation_added));
    // Assigning a rules set copies its rules into the same object; a number is refused.
    EXPECT_EQ("mimic:right\nTypeError\nmimic:right\n",
              host.lines("o['comparison.two_way_rules'] = m;\n"
                         "out(o['comparison.two_way_rules'].always);\n"
                         "out(tryname(function(){ o['comparison.two_way_rules'] = 3; }));\n"
                         "out(o['comparison.two_way_rules'].always);\n"));
    // Neither the accepted assignment nor the refused number replaced the set.
    EXPECT_EQ(two_way, options->comparison.two_way_rules.pointer());
    EXPECT_TRUE(two_way->rules_equal(*mimic));
}

// Every member of the folder options' tables is found by name (the binary search needs them
// sorted).
TEST(ZPVDFoldersDiffOptions, EveryScriptMemberIsFoundByName)
{
    (void)ZPVDFoldersDiffOptions().get_native_type_description();
    (void)SZPVindleRulesSet().get_native_type_description();
    // Each name has a space on both sides, and the search below adds them too, so a table is
    // chosen by its whole name and not by a part of a longer one.
    const std::string mine = " SZPVindleFolderDisplayOptions SZPVindleFoldersReportsOptions "
                             "SZPVindleFoldersFiltersOptions.names_filters "
                             "SZPVindleFoldersFiltersOptions "
                             "SZPVindleFolderComparisonOptions.time_shifts "
                             "SZPVindleFolderComparisonOptions ZPVDFoldersDiffOptions "
                             "SZPVindleRulesSet ";
    // Zero bytes for the structure: indirect members read a null pointer from it.
    alignas(16) static unsigned char zeros[sizeof(ZPVDFoldersDiffOptions)] = {};
    int tables = 0;
    for (auto* r = ZubInterpreter::SNativeTypeRegistration::first(); r; r = r->next)
    {
        // The list holds the registrations of other types as well; those are skipped.
        if (mine.find(std::string(" ") + r->name + " ") == std::string::npos)
            continue;
        ++tables;
        const ZubInterpreter::SNativeTypeDesc& d = *r->description;
        // Looks up each member under its own name in its own table. If an entry stood out of
        // order, the binary search could miss it, and the message would name the table and the
        // member.
        for (std::uint32_t i = 0; i < d.member_count; ++i)
        {
            ZubDescStr name;
            name = d.members[i].name;
            void* field = nullptr;
            const ZubInterpreter::SNativeTypeDesc* type = nullptr;
            bool opaque = false;
            bool found = false;
            ZubDescStr out;
            EXPECT_TRUE(ZubInterpreter::SNativeTypeDesc::find_static_member(
                d, zeros, name, field, type, opaque, out, 0, found))
                << r->name << "." << str(name);
        }
    }
    // Without this count, a renamed or unregistered table would simply be skipped and the test
    // would pass without having examined it.
    EXPECT_EQ(8, tables);
}

TEST(ZPVDFoldersDiffOptions, AccessorsInAnOptionsSet)
{
    ZPVindleFoldersDocumentType::instance();
    SZPVindleAllDocumentsOptions set;
    // A new set has either no folders member or one without an object, so the options found next
    // were made by the accessor.
    EXPECT_FALSE(set.document_types.has_member(u8("folders")) &&
                 set.document_types.get_member(u8("folders"), false));
    ZPVDFoldersDiffOptions* options = fnGetFoldersDiffOptions(set);
    ASSERT_NE(nullptr, options);
    EXPECT_TRUE(*options == ZPVDFoldersDiffOptions());
    options->display.show_mime = true;
    // Later calls must return the object created first, otherwise the show_mime change above would
    // be lost. The read-only accessor and the general lookup by name give the same pointer.
    EXPECT_EQ(options, fnGetFoldersDiffOptions(set));
    EXPECT_EQ(options, fnGetFoldersDiffOptionsRo(set));
    EXPECT_EQ(options, set.get_document_type_options(u8("folders"), false));
    IZPConfigurationObject* as_object = options;
    // The conversion from the base class returns the same object for folder options and null for a
    // null pointer.
    EXPECT_EQ(options, fnToFoldersDiffOptions(as_object));
    EXPECT_EQ(nullptr, fnToFoldersDiffOptions(static_cast<IZPConfigurationObject*>(nullptr)));

    SZPVindleAllDocumentsOptions copy(set);
    // show_mime is false by default, so true here can only have come through the copy. The next
    // check shows that the copied set holds an options object of its own.
    EXPECT_TRUE(fnGetFoldersDiffOptionsRo(copy)->display.show_mime);
    EXPECT_NE(options, fnGetFoldersDiffOptionsRo(copy));
}

// A member of another class under "folders" is replaced by default folder options: the
// programming error asserts and the replacement is logged.
TEST(ZPVDFoldersDiffOptions, AMemberOfAnotherClassIsReplaced)
{
    // Static because the handler is a plain function pointer: a lambda without captures can use a
    // static variable but not a local one. It is cleared at once since its content outlives one
    // run of the test.
    static std::vector<std::string> assertions;
    assertions.clear();
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString& cond, const wxString& msg)
        { assertions.push_back(cond.ToStdString() + "|" + msg.ToStdString()); });
    struct SLogged : wxLog
    {
        std::string text;
        void DoLogText(const wxString& message) override { text += message.ToStdString() + "\n"; }
    };
    SLogged* buffer = new SLogged;
    // Returns the previous target, which is kept so that it can be put back at the end.
    wxLog* old_log = wxLog::SetActiveTarget(buffer);

    // The accessor for reading replaces a member of the wrong class just as the other one does, so
    // it too can change the set.
    for (bool read_only : {false, true})
    {
        SZPVindleAllDocumentsOptions set;
        ZubSmartPtr<SZPVindleRulesSet> stranger(new SZPVindleRulesSet);
        set.document_types.set_member(u8("folders"), stranger.pointer());
        // Cleared again after the set is prepared, so the count below covers the accessor call
        // alone.
        assertions.clear();
        const ZPVDFoldersDiffOptions* options =
            read_only ? fnGetFoldersDiffOptionsRo(set) : fnGetFoldersDiffOptions(set);
        ASSERT_NE(nullptr, options);
        EXPECT_TRUE(*options == ZPVDFoldersDiffOptions());
        // The replacement is stored in the set and is not a temporary object, which is why the
        // following call can find it.
        EXPECT_EQ(options, set.get_document_type_options(u8("folders"), false));
        EXPECT_EQ(1u, assertions.size());
        // The next call finds the replacement without asserting again.
        EXPECT_EQ(options, fnGetFoldersDiffOptionsRo(set));
        EXPECT_EQ(1u, assertions.size());
    }
    // The conversion alone returns null for another class and replaces nothing. The temporary
    // smart pointer lasts until the end of the whole expression, so the object exists during the
    // call.
    EXPECT_EQ(nullptr, fnToFoldersDiffOptions(static_cast<IZPConfigurationObject*>(
                           ZubSmartPtr<SZPVindleRulesSet>(new SZPVindleRulesSet).pointer())));
    // Copied out because the buffer is deleted before the text is examined. The old target goes
    // back first, so that wxLog does not keep a pointer to a deleted object.
    const std::string logged = buffer->text;
    wxLog::SetActiveTarget(old_log);
    delete buffer;
    wxSetAssertHandler(previous);
    EXPECT_NE(std::string::npos, logged.find("SZPVindleRulesSet")) << logged;
    EXPECT_NE(std::string::npos, logged.find("replaced by the default folder options")) << logged;
}

// The configuration file carries a changed "folders" member: saved here, read back by the
// test executable run again (a fresh process), which compares it with the same changes.
TEST(ZPVDFoldersDiffOptions, ConfigurationFileRoundTrip)
{
    // The same test plays both roles. With the variable set it is the second process, which only
    // loads and compares; the return at the end of this branch keeps it from starting yet another
    // process.
    if (const char* path = std::getenv("VINDLE_FOLDERS_CONFIGURATION"))
    {
        ZPVindleFoldersDocumentType::instance();
        ZPClientConfiguration config;
        ASSERT_EQ(0, config.load(u8(path)).code());
        SZPVindleAllDocumentsOptions* set = config.get_options_set(u8("Work"), false);
        ASSERT_NE(nullptr, set);
        ZPVDFoldersDiffOptions expected;
        change(expected);
        const ZPVDFoldersDiffOptions* read = fnGetFoldersDiffOptionsRo(*set);
        ASSERT_NE(nullptr, read);
        // The expected object is built by the same change() that the first process applied before
        // saving, so the two sides share no state except the file.
        EXPECT_TRUE(*read == expected);
        return;
    }
    ZPVindleFoldersDocumentType::instance();
    TempDir dir;
    const std::string file = dir.path + "/vindleconfig.xml";
    {
        // The inner scope ends the configuration's life before the file is checked and read by the
        // second process.
        ZPClientConfiguration config;
        config.complete_options_sets();
        config.store_options_set(u8("Work"), nullptr);
        SZPVindleAllDocumentsOptions* set = config.get_options_set(u8("Work"), false);
        ASSERT_NE(nullptr, set);
        // The accessor returns the object held in the set, so the change is made in place and the
        // save below includes it.
        change(*fnGetFoldersDiffOptions(*set));
        ASSERT_EQ(0, config.save(u8(file)).code());
    }
    EXPECT_EQ("", run("xmllint --noout " + file + " 2>&1"));
    char self[4096] = {};
    // readlink writes no terminating zero. The array starts filled with zeros and one byte is held
    // back, so the path is terminated even at full length; a failed call returns -1 and stops the
    // test.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    int status = -1;
    // The variable is set for the started command alone, and the filter limits it to this test.
    // Both paths are quoted because they pass through a shell.
    const std::string out =
        run_command("VINDLE_FOLDERS_CONFIGURATION=" + shell_quoted(file) + " " +
                        shell_quoted(self) +
                        " --gtest_filter=ZPVDFoldersDiffOptions.ConfigurationFileRoundTrip 2>&1",
                    &status);
    EXPECT_EQ(0, status) << out;
    // An exit status of 0 is not enough, since a filter that matches no test can also end with 0;
    // the output must report one passed test.
    EXPECT_NE(std::string::npos, out.find("[  PASSED  ] 1 test")) << out;
}
