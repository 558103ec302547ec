// The XML forms of the folder comparison's option records: the attribute lists checked by
// xmllint and ElementTree, the reading rules of each attribute driven by a python3 script
// that removes one attribute at a time, the legacy forms, and round trips of random records.
#include "pallwick/vindle/src/config/SZPVindleFolderOptionsXml.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace vindle_test;
using Element = XmlSerializer::Element;
using Display = SZPVindleFolderDisplayOptions;
using Criteria = SZPVindleFolderComparisonOptions;
using Filters = SZPVindleFoldersFiltersOptions;
using Reports = SZPVindleFoldersReportsOptions;

namespace
{
// Reads the whole file in binary mode, so the text is exactly what was stored, line ends included.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The document "<root>" with what `save` writes under it.
std::string saved(const std::function<int(XmlSerializer&, Element)>& save)
{
    XmlSerializer xml;
    Element root = nullptr;
    // The null parent makes this element the document's root, and loaded looks it up by the same
    // name.
    EXPECT_EQ(0, xml.CreateElement(nullptr, u8("root"), root));
    // EXPECT records a failed save and goes on, so the text is returned in either case and the
    // calling test can still print it.
    EXPECT_EQ(0, save(xml, root));
    return str(xml.GetXML());
}

// Parses the document and lets `load` read under its "root".
int loaded(const std::string& text, const std::function<int(XmlSerializer&, Element)>& load)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text))) << text;
    Element root = nullptr;
    EXPECT_EQ(0, xml.GetElement(nullptr, u8("root"), root));
    // The reader's code is returned rather than checked, because many callers expect a failure
    // such as 1090 or 1116.
    const int code = load(xml, root);
    // An expected failure may leave an error description on the thread; clearing it keeps one read
    // from affecting the next.
    ZubError::clear_thread_description();
    return code;
}

// The attribute names of the first element named `tag`, in document order (ElementTree).
std::string attribute_names(const std::string& document, const std::string& tag)
{
    TempFile file(document);
    int status = -1;
    // xmllint checks that the document is well formed before Python reads it, so a broken document
    // is reported with its text instead of as a Python error.
    run_command("xmllint --noout " + file.path, &status);
    EXPECT_EQ(0, status) << document;
    // The search path looks below the root, so the tag has to name a descendant of it.
    return run("python3 -c " +
               shell_quoted("import sys, xml.etree.ElementTree as E\n"
                            "e = E.parse(sys.argv[1]).getroot().find('.//" +
                            tag +
                            "')\n"
                            "print(' '.join(e.attrib))") +
               " " + file.path);
}

// One variant of the document per attribute of the first element named `tag`, without that
// attribute: lines "name<TAB>document" (ElementTree).
std::vector<std::pair<std::string, std::string>> without_each(const std::string& document,
                                                              const std::string& tag)
{
    // The script pops one attribute, prints the whole tree and puts the attribute back, which
    // moves it to the end. From a, b, c the variants carry b c, then c a, then a b. The order
    // therefore changes between variants, which suits readers that look attributes up by name. If
    // the tag is not found below the root, the root's own attributes are used.
    TempFile file(document);
    const std::string out = run(
        "python3 -c " +
        shell_quoted("import sys, xml.etree.ElementTree as E\n"
                     "tree = E.parse(sys.argv[1])\n"
                     "e = tree.getroot().find('.//" +
                     tag +
                     "')\n"
                     "if e is None: e = tree.getroot()\n"
                     "for name in list(e.attrib):\n"
                     "    value = e.attrib.pop(name)\n"
                     "    print(name + '\\t' + E.tostring(tree.getroot(), encoding='unicode'))\n"
                     "    e.attrib[name] = value\n") +
        " " + file.path);
    std::vector<std::pair<std::string, std::string>> variants;
    std::istringstream lines(out);
    std::string line;
    // Each variant has to fit on one line, because a line break inside the document would split it
    // into two entries here.
    while (std::getline(lines, line))
    {
        // An attribute name cannot contain a tab, so the first tab is the separator even if the
        // document has others.
        const auto tab = line.find('\t');
        variants.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return variants;
}

// What a reader does when an attribute is absent: 'M' mandatory (1090), 'D' its default,
// 'K' the member keeps its value.
template <class R>
struct SRule
{
    // This has to be the attribute name as written in the XML, since check_reading_matrix finds
    // the rule by it.
    const char* name;
    char absent;
    // Read for 'D' rules alone; the rows for 'M' and 'K' leave it empty.
    const char* value; // the default, as member_text gives it
    // Turning the member into text lets one table hold flags, numbers, strings and dates and
    // compare them all in the same way.
    std::function<std::string(const R&)> member_text;
};

std::string yn(bool value)
{
    // These are the words the XML uses for flags, so the defaults in the tables read like the
    // attributes.
    return value ? "yes" : "no";
}

// For each attribute of `written` (saved with every attribute present), the document
// without it is read into `before`: mandatory ones fail with 1090, the others succeed and
// the member holds the default or the value of `before`; every other member holds the
// written value.
template <class R>
void check_reading_matrix(const std::string& document, const std::string& tag, const R& written,
                          const R& before, const std::vector<SRule<R>>& rules,
                          const std::function<int(XmlSerializer&, Element, R&)>& load)
{
    const auto variants = without_each(document, tag);
    // The table has to cover every attribute. One that is written without a row, or a row whose
    // attribute is not written, changes the count and stops the test here. This is also why the
    // written record needs values that the writer does not leave out.
    ASSERT_EQ(rules.size(), variants.size()) << document;
    for (const auto& [name, text] : variants)
    {
        const SRule<R>* rule = nullptr;
        for (const SRule<R>& r : rules)
            if (name == r.name)
                rule = &r;
        ASSERT_TRUE(rule) << name;
        // Each variant starts again from before; otherwise a value read from an earlier variant
        // could pass for a default or a kept value.
        R record = before;
        const int code =
            loaded(text, [&](XmlSerializer& s, Element root) { return load(s, root, record); });
        if (rule->absent == 'M')
        {
            // For a mandatory attribute just the code is checked, because the record may be partly
            // filled by then.
            EXPECT_EQ(1090, code) << name;
            continue;
        }
        ASSERT_EQ(0, code) << name;
        for (const SRule<R>& r : rules)
        {
            // Rules are compared by address to find the row whose attribute was removed. That row
            // expects its default for 'D' and the earlier value for 'K'; the other rows expect
            // what was written. Without show_marker, for instance, that member has to be "yes"
            // while the flipped show_size stays as saved. This also shows that one missing
            // attribute does not disturb its neighbours.
            const std::string expected = &r != rule        ? r.member_text(written)
                                         : r.absent == 'D' ? std::string(r.value)
                                                           : r.member_text(before);
            EXPECT_EQ(expected, r.member_text(record)) << "without " << name << ": " << r.name;
        }
    }
}

// The member name is turned into the attribute name as well, so the macro fits where both are
// spelled the same. Array members such as ignore_missing need a row written out by hand.
#define FLAG(R, member, absent, value)                                                             \
    SRule<R>                                                                                       \
    {                                                                                              \
#member, absent, value, [](const R& r) { return yn(r.member); }                            \
    }
// Works like FLAG, for members that std::to_string accepts.
#define NUMBER(R, member, absent, value)                                                           \
    SRule<R>                                                                                       \
    {                                                                                              \
#member, absent, value, [](const R& r) { return std::to_string(r.member); }                \
    }

int load_display(XmlSerializer& s, Element root, Display& d)
{
    // The element name has to match the one in display_document, as the two are used as a pair in
    // round trips.
    return LoadFoldersDisplayOptionsFromXML(s, root, u8("display"), d);
}

std::string display_document(const Display& d, int mode)
{
    // Mode 0 is the storage form and mode 1 the report form. They differ in details such as
    // whether a use_font of yes is written out.
    return saved([&](XmlSerializer& s, Element root)
                 { return SaveFoldersDisplayOptionsToXML(s, root, u8("display"), d, mode); });
}

// Every member other than its default.
Display flipped_display()
{
    // use_font is not changed here; a test that needs it sets it on its own copy.
    Display d;
    d.synchronize_selections = !d.synchronize_selections;
    d.show_marker = !d.show_marker;
    d.show_size = !d.show_size;
    d.show_date = !d.show_date;
    d.show_mime = !d.show_mime;
    d.show_diffcount = !d.show_diffcount;
    d.show_oldestnewest = !d.show_oldestnewest;
    d.show_date_text = !d.show_date_text;
    d.indent_non_left_trees = !d.indent_non_left_trees;
    d.sort_ascending = !d.sort_ascending;
    // These four differ from 2, 1, 0 and 1, the values the reader falls back on, so a fallback
    // cannot be mistaken for the written number.
    d.multi_role_sort = 0;
    d.folders_grouping = 2;
    d.high_order_role = 3;
    d.sort_column_id = 7;
    d.font = u8("Mono 9");
    d.compare_all = !d.compare_all;
    d.enter_orphaned_folders = !d.enter_orphaned_folders;
    d.asynchronous = !d.asynchronous;
    return d;
}
} // namespace

TEST(FolderOptionsXml, DisplayAttributes)
{
    // A default record gives 12 of the 19 attributes. The other seven, show_marker and
    // sort_column_id among them, are left out while they hold the value that the reader assumes
    // when they are absent.
    const std::string document = display_document(Display(), 0);
    EXPECT_EQ("use_font font synchronize_selections show_size show_date show_mime show_diffcount "
              "compare_all asynchronous multi_role_sort folders_grouping high_order_role",
              attribute_names(document, "display"));
    // A use_font of no has to be written, because a missing attribute is read as yes.
    EXPECT_NE(std::string::npos, document.find("use_font=\"no\" font=\"\"")) << document;

    Display with_font;
    with_font.use_font = true;
    // The opposite case: in storage mode yes is expressed by leaving the attribute out, so the
    // count is 0. The report form below spells it out.
    TempFile stored(display_document(with_font, 0));
    EXPECT_EQ("0", run("xmllint --xpath 'count(//display/@use_font)' " + stored.path));
    TempFile report(display_document(with_font, 1));
    // xmllint prints an attribute with a space in front, which tr removes before the comparison.
    EXPECT_EQ("use_font=\"yes\"",
              run("xmllint --xpath '//display/@use_font' " + report.path + " | tr -d ' '"));
    // A new record has use_font off, so finding it on after the read shows that the absent
    // attribute was taken as yes and not simply skipped.
    Display read;
    ASSERT_EQ(0, loaded(read_text(stored.path),
                        [&](XmlSerializer& s, Element r) { return load_display(s, r, read); }));
    EXPECT_TRUE(read.use_font);
}

TEST(FolderOptionsXml, DisplayReading)
{
    const Display written = flipped_display();
    Display before;
    // The font is the one 'K' row in this table. It needs a value that differs from the written
    // "Mono 9" to show that a missing attribute leaves the member alone.
    before.font = u8("Sans 10");
    const std::vector<SRule<Display>> rules = {
        FLAG(Display, use_font, 'D', "yes"),
        SRule<Display>{"font", 'K', "", [](const Display& d) { return str(d.font); }},
        FLAG(Display, synchronize_selections, 'M', ""),
        FLAG(Display, show_marker, 'D', "yes"),
        FLAG(Display, show_size, 'M', ""),
        FLAG(Display, show_date, 'M', ""),
        FLAG(Display, show_oldestnewest, 'D', "yes"),
        FLAG(Display, show_date_text, 'D', "yes"),
        FLAG(Display, show_mime, 'M', ""),
        FLAG(Display, show_diffcount, 'M', ""),
        FLAG(Display, indent_non_left_trees, 'D', "no"),
        FLAG(Display, compare_all, 'M', ""),
        FLAG(Display, asynchronous, 'M', ""),
        FLAG(Display, enter_orphaned_folders, 'D', "no"),
        FLAG(Display, sort_ascending, 'D', "yes"),
        NUMBER(Display, multi_role_sort, 'D', "2"),
        NUMBER(Display, folders_grouping, 'D', "1"),
        NUMBER(Display, high_order_role, 'D', "0"),
        NUMBER(Display, sort_column_id, 'D', "1"),
    };
    Display written_with_font = written;
    written_with_font.use_font = false; // written in storage mode only when not yes
    check_reading_matrix<Display>(display_document(written_with_font, 0), "display",
                                  written_with_font, before, rules, load_display);

    // What was read before a missing mandatory attribute stays.
    Display partial;
    // The mandatory synchronize_selections is missing, so the read ends with 1090 after use_font
    // and font have been stored. A failed read can thus leave a mixture of old and new values, and
    // a caller cannot count on the record being unchanged.
    const int code =
        loaded("<root><display use_font=\"no\" font=\"X\" show_size=\"yes\"/></root>",
               [&](XmlSerializer& s, Element r) { return load_display(s, r, partial); });
    EXPECT_EQ(1090, code);
    EXPECT_FALSE(partial.use_font);
    EXPECT_EQ("X", str(partial.font));

    std::string malformed = display_document(Display(), 1);
    // The 15 is the length of show_size="yes". The reader knows yes and no; "true" gives the same
    // code 1090 as a missing attribute.
    malformed.replace(malformed.find("show_size=\"yes\""), 15, "show_size=\"true\"");
    Display d;
    EXPECT_EQ(1090, loaded(malformed,
                           [&](XmlSerializer& s, Element r) { return load_display(s, r, d); }));
}

namespace
{
int load_criteria(XmlSerializer& s, Element root, Criteria& c)
{
    return LoadFoldersDiffOptionsFromXML(s, root, u8("comparison"), c);
}

std::string criteria_document(const Criteria& c, int mode)
{
    return saved([&](XmlSerializer& s, Element root)
                 { return SaveFoldersDiffOptionsToXML(s, root, u8("comparison"), c, mode); });
}

int load_filters(XmlSerializer& s, Element root, Filters& f)
{
    // load_from_xml is the form that also joins the legacy name lists.
    // LoadFoldersFiltersOptionsFromXML, used in the legacy test, leaves them apart.
    return f.load_from_xml(s, u8("filters_options"), root);
}

std::string filters_document(const Filters& f, int mode)
{
    return saved([&](XmlSerializer& s, Element root)
                 { return f.save_to_xml(s, u8("filters_options"), root, mode); });
}

int load_reports(XmlSerializer& s, Element root, Reports& r)
{
    // Uses the same element name as reports_document, so either can be fed from the other.
    return LoadFoldersReportsOptionsFromXML(s, root, u8("reports"), r);
}

std::string reports_document(const Reports& r, int mode)
{
    return saved([&](XmlSerializer& s, Element root)
                 { return SaveFoldersReportsOptionsToXML(s, root, u8("reports"), r, mode); });
}

// The criteria element with the given attributes and a minimal filter element.
std::string criteria_text(const std::string& attributes)
{
    // The filter element is part of the minimum, since a comparison without it fails with 1090.
    // Its five attributes are the ones the filter reader insists on; the rest have defaults.
    return "<root><comparison " + attributes +
           "><filters_options ignore_missing_in_source=\"no\" ignore_missing_in_target=\"no\" "
           "display_identical=\"yes\" display_different=\"yes\" ignore_hidden=\"no\"/>"
           "</comparison></root>";
}
} // namespace

TEST(FolderOptionsXml, CriteriaReading)
{
    // The six optional rules get the opposite of their fallback, for example
    // relax_different_size_rule_for_encoding is on while its absence reads as no. That makes the
    // writer emit them and makes a fallback visible.
    Criteria written;
    written.use_size = true;
    written.date_diff = 7;
    written.compensate_fs_precision_loss = false;
    written.use_crc32 = false;
    written.use_md5 = false;
    written.relax_different_size_rule_for_encoding = true;
    written.equal_size_mean_equal_files = true;
    written.different_date_mean_different_files = false;
    written.equal_date_mean_equal_files = false;
    written.equal_date_and_size_mean_equal_files = false;
    written.compare_contents_if_unsure = false;
    written.date_comparison_method = 3;
    Criteria before;
    // 99 differs from both the written 7 and the default 3600, so the source of a date_diff can be
    // told from its value.
    before.date_diff = 99;
    const std::vector<SRule<Criteria>> rules = {
        FLAG(Criteria, use_size, 'M', ""),
        NUMBER(Criteria, date_diff, 'M', ""),
        FLAG(Criteria, compensate_fs_precision_loss, 'M', ""),
        FLAG(Criteria, use_crc32, 'M', ""),
        FLAG(Criteria, use_md5, 'M', ""),
        FLAG(Criteria, relax_different_size_rule_for_encoding, 'D', "no"),
        FLAG(Criteria, equal_size_mean_equal_files, 'D', "no"),
        FLAG(Criteria, different_date_mean_different_files, 'D', "yes"),
        FLAG(Criteria, equal_date_mean_equal_files, 'D', "yes"),
        FLAG(Criteria, equal_date_and_size_mean_equal_files, 'D', "yes"),
        FLAG(Criteria, compare_contents_if_unsure, 'D', "yes"),
        NUMBER(Criteria, date_comparison_method, 'M', ""),
    };
    const std::string document = criteria_document(written, 0);
    // The writer does not emit use_date, though the reader still accepts it, as the cases further
    // down show.
    EXPECT_EQ(std::string::npos, document.find("use_date=")) << document;
    check_reading_matrix<Criteria>(document, "comparison", written, before, rules, load_criteria);
    // A missing "date_diff" stops the read before it: the stored difference stays.
    for (const auto& [name, text] : without_each(document, "comparison"))
    {
        if (name != "date_diff")
            continue;
        // The copy holds 99 and the document lacks date_diff, so finding 99 afterwards means that
        // the failed read put nothing in its place.
        Criteria read = before;
        EXPECT_EQ(1090, loaded(text, [&](XmlSerializer& s, Element r)
                               { return load_criteria(s, r, read); }));
        EXPECT_EQ(99u, read.date_diff);
        EXPECT_TRUE(read.use_size);
    }

    // "use_date" is the default of the three date rules; a present rule keeps its own value.
    const std::string base = "use_size=\"no\" date_diff=\"5\" compensate_fs_precision_loss=\"no\" "
                             "use_crc32=\"no\" use_md5=\"no\" date_comparison_method=\"1\"";
    struct Case
    {
        const char* attributes;
        bool different, equal, equal_and_size;
    };
    // With use_date at no, the three rules fall to no; with yes, or with no use_date at all, they
    // become yes. In the fourth row equal_date_mean_equal_files is given as yes and stands, while
    // the other two take the no.
    const Case cases[] = {
        {" use_date=\"no\"", false, false, false},
        {"", true, true, true},
        {" use_date=\"yes\"", true, true, true},
        {" use_date=\"no\" equal_date_mean_equal_files=\"yes\"", false, true, false},
        {" use_date=\"yes\" different_date_mean_different_files=\"no\"", false, true, true},
    };
    for (const Case& c : cases)
    {
        Criteria read;
        // The three members start as the opposite of what is expected, so a reader that left one
        // of them untouched would fail the check.
        read.different_date_mean_different_files = !c.different;
        read.equal_date_mean_equal_files = !c.equal;
        read.equal_date_and_size_mean_equal_files = !c.equal_and_size;
        ASSERT_EQ(0, loaded(criteria_text(base + c.attributes),
                            [&](XmlSerializer& s, Element r) { return load_criteria(s, r, read); }))
            << c.attributes;
        EXPECT_EQ(c.different, read.different_date_mean_different_files) << c.attributes;
        EXPECT_EQ(c.equal, read.equal_date_mean_equal_files) << c.attributes;
        EXPECT_EQ(c.equal_and_size, read.equal_date_and_size_mean_equal_files) << c.attributes;
        // Absent rules sets read as empty.
        EXPECT_TRUE(read.two_way_rules->is_empty());
        // A new Criteria starts with preset rules, so an empty set here shows that the reader
        // cleared it rather than kept what was there.
        EXPECT_TRUE(read.three_way_rules->is_empty());
    }

    Criteria read;
    // All attributes are present, but the filters_options child is not, and that alone makes the
    // read fail.
    EXPECT_EQ(1090, loaded("<root><comparison " + base + "/></root>",
                           [&](XmlSerializer& s, Element r) { return load_criteria(s, r, read); }));
    std::string negative = criteria_text(base);
    // The 13 is the length of date_diff="5". A negative number has to be refused: taken as
    // unsigned, -1 would turn into a huge tolerance. The member keeps its default of 3600.
    negative.replace(negative.find("date_diff=\"5\""), 13, "date_diff=\"-1\"");
    Criteria unsigned_read;
    EXPECT_EQ(1090, loaded(negative, [&](XmlSerializer& s, Element r)
                           { return load_criteria(s, r, unsigned_read); }));
    EXPECT_EQ(3600u, unsigned_read.date_diff);

    // The rules sets: written when not empty, read back.
    Criteria with_rules;
    // Adds a rule to the preset ones, so the document has to carry more than the defaults.
    with_rules.two_way_rules->set_rule(SZPVindleRulesSet::situation_source_only,
                                       SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_copy, 1));
    const std::string rules_document = criteria_document(with_rules, 0);
    Criteria rules_read;
    // The target starts with empty sets. Otherwise its three-way preset would equal the saved one
    // without having been read.
    rules_read.two_way_rules->reset();
    rules_read.three_way_rules->reset();
    ASSERT_EQ(0, loaded(rules_document, [&](XmlSerializer& s, Element r)
                        { return load_criteria(s, r, rules_read); }));
    EXPECT_TRUE(rules_read.two_way_rules->rules_equal(*with_rules.two_way_rules));
    EXPECT_TRUE(rules_read.three_way_rules->rules_equal(*with_rules.three_way_rules));
    Criteria empty_rules;
    // An empty set leaves no element behind. As an absent element reads as empty, the two halves
    // fit together and nothing is lost.
    empty_rules.two_way_rules->reset();
    EXPECT_EQ(std::string::npos, criteria_document(empty_rules, 0).find("two_way_rules"));
}

TEST(FolderOptionsXml, FiltersReading)
{
    Filters written;
    // Every flag is set away from its fallback, which makes sure that the optional attributes are
    // written and can be removed one by one.
    for (bool& flag : written.ignore_missing)
        flag = true;
    for (bool& flag : written.ignore_present)
        flag = true;
    written.ignore_hidden = true;
    written.hide_empty_identical_folders = true;
    written.show_hidden_items = true;
    written.display_identical = false;
    written.display_different = false;
    written.display_conflicts = false;
    written.hide_identical_source_target = true;
    written.hide_identical_source_ancestor = true;
    written.hide_identical_target_ancestor = true;
    written.use_date_filter = true;
    written.date_filter_exclude_files_before = false;
    written.date_filter_use_calendar = true;
    // A negative count is stored as it is; relative_cutoff deals with it when the filter is used,
    // not the writer.
    written.days_number = -3;
    written.day_cutoff = ZubDate(41000.5);
    written.date_filter_if_all_sources = false;
    written.names_include = u8("*.c");
    Filters before;
    // 40000.25 and the written 41000.5 are exact in binary, so comparing them as text is not
    // disturbed by rounding.
    before.day_cutoff = ZubDate(40000.25);
    const auto day = [](const Filters& f)
    {
        // An unset date gets a word of its own, so it cannot be taken for a date whose number is
        // 0.
        return f.day_cutoff.is_null() ? std::string("unset")
                                      : std::to_string(f.day_cutoff.to_double());
    };
    // The first eight rows are written out because the attribute names a role while the member is
    // an array: source, target, ancestor and result are indexes 0 to 3. day_cutoff is the one row
    // that keeps its earlier value when absent.
    const std::vector<SRule<Filters>> rules = {
        SRule<Filters>{"ignore_missing_in_source", 'M', "",
                       [](const Filters& f) { return yn(f.ignore_missing[0]); }},
        SRule<Filters>{"ignore_missing_in_target", 'M', "",
                       [](const Filters& f) { return yn(f.ignore_missing[1]); }},
        SRule<Filters>{"ignore_missing_in_ancestor", 'D', "no",
                       [](const Filters& f) { return yn(f.ignore_missing[2]); }},
        SRule<Filters>{"ignore_missing_in_result", 'D', "no",
                       [](const Filters& f) { return yn(f.ignore_missing[3]); }},
        SRule<Filters>{"ignore_present_in_source", 'D', "no",
                       [](const Filters& f) { return yn(f.ignore_present[0]); }},
        SRule<Filters>{"ignore_present_in_target", 'D', "no",
                       [](const Filters& f) { return yn(f.ignore_present[1]); }},
        SRule<Filters>{"ignore_present_in_ancestor", 'D', "no",
                       [](const Filters& f) { return yn(f.ignore_present[2]); }},
        SRule<Filters>{"ignore_present_in_result", 'D', "no",
                       [](const Filters& f) { return yn(f.ignore_present[3]); }},
        FLAG(Filters, display_identical, 'M', ""),
        FLAG(Filters, display_different, 'M', ""),
        FLAG(Filters, display_conflicts, 'D', "yes"),
        FLAG(Filters, hide_identical_source_target, 'D', "no"),
        FLAG(Filters, hide_identical_source_ancestor, 'D', "no"),
        FLAG(Filters, hide_identical_target_ancestor, 'D', "no"),
        FLAG(Filters, ignore_hidden, 'M', ""),
        FLAG(Filters, hide_empty_identical_folders, 'D', "no"),
        FLAG(Filters, show_hidden_items, 'D', "no"),
        FLAG(Filters, use_date_filter, 'D', "no"),
        FLAG(Filters, date_filter_exclude_files_before, 'D', "yes"),
        FLAG(Filters, date_filter_use_calendar, 'D', "no"),
        NUMBER(Filters, days_number, 'D', "10"),
        SRule<Filters>{"day_cutoff", 'K', "", day},
        FLAG(Filters, date_filter_if_all_sources, 'D', "yes"),
    };
    const std::string document = filters_document(written, 0);
    EXPECT_NE(std::string::npos, document.find("days_number=\"-3\"")) << document;
    check_reading_matrix<Filters>(document, "filters_options", written, before, rules,
                                  load_filters);

    // "names_filters" is the first child, with both lists, even empty.
    EXPECT_NE(std::string::npos,
              document.find("<names_filters include_list=\"*.c\" exclude_list=\"\" />"))
        << document;

    // Unset cut-off: sixteen "F" in storage mode, read back unset.
    const std::string unset = filters_document(Filters(), 0);
    EXPECT_NE(std::string::npos, unset.find("day_cutoff=\"FFFFFFFFFFFFFFFF\"")) << unset;
    Filters unset_read;
    // A date is set beforehand because the sixteen F have to clear it. That is different from a
    // missing attribute, which would leave 41000 in place.
    unset_read.day_cutoff = ZubDate(41000.0);
    ASSERT_EQ(0, loaded(unset, [&](XmlSerializer& s, Element r)
                        { return load_filters(s, r, unset_read); }));
    EXPECT_TRUE(unset_read.day_cutoff.is_null());

    // Without "names_filters" the read succeeds; one without "exclude_list" fails.
    const std::string minimal =
        "ignore_missing_in_source=\"no\" ignore_missing_in_target=\"no\" "
        "display_identical=\"yes\" display_different=\"yes\" ignore_hidden=\"no\"";
    // The include list is filled beforehand to show that a missing names_filters leaves it alone,
    // while days_number goes to its fallback of 10.
    Filters kept;
    kept.names_include = u8("keep");
    ASSERT_EQ(0, loaded("<root><filters_options " + minimal + "/></root>",
                        [&](XmlSerializer& s, Element r) { return load_filters(s, r, kept); }));
    EXPECT_EQ("keep", str(kept.names_include));
    EXPECT_EQ(10, kept.days_number);
    Filters half;
    // The names_filters element may be left out, but once it is there both of its lists are
    // mandatory.
    EXPECT_EQ(1090, loaded("<root><filters_options " + minimal +
                               "><names_filters include_list=\"*.c\"/></filters_options></root>",
                           [&](XmlSerializer& s, Element r) { return load_filters(s, r, half); }));
}

TEST(FolderOptionsXml, LegacyNameFilters)
{
    const std::string minimal =
        "ignore_missing_in_source=\"no\" ignore_missing_in_target=\"no\" "
        "display_identical=\"yes\" display_different=\"yes\" ignore_hidden=\"no\"";
    struct Case
    {
        const char* children;
        const char* include;
        const char* exclude;
    };
    // The first three rows join the legacy elements, without a separator when one side is empty.
    // In the fourth, names_filters has just an exclude list, and that is enough to set both legacy
    // elements aside: the include list stays empty instead of becoming "A;B". The last row shows
    // that the order of the children does not matter.
    const Case cases[] = {
        {"<two_way include_list=\"A\" exclude_list=\"\"/><three_way include_list=\"B\" "
         "exclude_list=\"\"/>",
         "A;B", ""},
        {"<two_way include_list=\"A\" exclude_list=\"x\"/><three_way include_list=\"\" "
         "exclude_list=\"\"/>",
         "A", "x"},
        {"<two_way include_list=\"\" exclude_list=\"\"/><three_way include_list=\"B\" "
         "exclude_list=\"y\"/>",
         "B", "y"},
        {"<two_way include_list=\"A\" exclude_list=\"\"/><three_way include_list=\"B\" "
         "exclude_list=\"\"/>"
         "<names_filters include_list=\"\" exclude_list=\"N\"/>",
         "", "N"},
        {"<names_filters include_list=\"M\" exclude_list=\"\"/><two_way include_list=\"A\" "
         "exclude_list=\"\"/>",
         "M", ""},
    };
    for (const Case& c : cases)
    {
        Filters f;
        ASSERT_EQ(0, loaded("<root><filters_options " + minimal + ">" + c.children +
                                "</filters_options></root>",
                            [&](XmlSerializer& s, Element r) { return load_filters(s, r, f); }))
            << c.children;
        EXPECT_EQ(c.include, str(f.names_include)) << c.children;
        EXPECT_EQ(c.exclude, str(f.names_exclude)) << c.children;
    }
    // The record form reads them without joining.
    Filters plain;
    // The same document as the first case goes through the record reader. "A" stays in its legacy
    // member and names_include stays empty, so a caller of this function has to join the lists
    // itself.
    ASSERT_EQ(0, loaded("<root><filters_options " + minimal + ">" + cases[0].children +
                            "</filters_options></root>",
                        [&](XmlSerializer& s, Element r) {
                            return LoadFoldersFiltersOptionsFromXML(s, r, u8("filters_options"),
                                                                    plain);
                        }));
    EXPECT_EQ("", str(plain.names_include));
    EXPECT_EQ("A", str(plain.legacy_two_way_include));
}

TEST(FolderOptionsXml, Reports)
{
    Reports written;
    written.summary = false;
    written.generate_identical = true;
    // Unlike the display options, reports write all seven attributes in both modes, even those
    // that hold their default.
    for (int mode : {0, 1})
    {
        const std::string document = reports_document(Reports(), mode);
        EXPECT_EQ(
            "summary details generate_binary_files_reports generate_identical generate_orphans "
            "generate_different generate_conflicts",
            attribute_names(document, "reports"));
    }
    TempFile file(reports_document(Reports(), 0));
    EXPECT_EQ("7", run("xmllint --xpath 'count(//reports/@*)' " + file.path));
    // With every attribute mandatory, leaving one out would make the document unreadable, which is
    // why the writer omits none.
    const std::vector<SRule<Reports>> rules = {
        FLAG(Reports, summary, 'M', ""),
        FLAG(Reports, details, 'M', ""),
        FLAG(Reports, generate_binary_files_reports, 'M', ""),
        FLAG(Reports, generate_identical, 'M', ""),
        FLAG(Reports, generate_orphans, 'M', ""),
        FLAG(Reports, generate_different, 'M', ""),
        FLAG(Reports, generate_conflicts, 'M', ""),
    };
    // Since every row is 'M', the check ends at the code 1090 and the last record passed is just a
    // starting point for the reads.
    check_reading_matrix<Reports>(reports_document(written, 0), "reports", written, Reports(),
                                  rules, load_reports);
}

TEST(FolderOptionsXml, EmptyNameAndAbsentElement)
{
    // Each record under an empty name writes onto the caller's element and reads from it.
    const Display display = flipped_display();
    Reports reports;
    reports.details = false;
    // Three records share the attributes of one element. This works because their attribute names
    // do not overlap; a new attribute in any of them has to keep it so.
    const std::string document = saved(
        [&](XmlSerializer& s, Element root)
        {
            return ZPXmlItem::chain(
                [&] { return SaveFoldersDisplayOptionsToXML(s, root, ZubDescStr(), display, 0); },
                [&] { return SaveFoldersReportsOptionsToXML(s, root, ZubDescStr(), reports, 0); },
                [&] {
                    return SaveFileNameFiltersToXML(s, root, ZubDescStr(), u8("*.a"), u8("*.b"), 0);
                });
        });
    // Position 0 means that the text starts with the element itself, with no declaration in front,
    // and that the display attributes, saved first, lead the list.
    EXPECT_EQ(0u, document.find("<root use_font=\"no\" font=\"Mono 9\"")) << document;
    Display display_read;
    Reports reports_read;
    ZubDescStr include, exclude;
    ASSERT_EQ(0, loaded(document,
                        [&](XmlSerializer& s, Element root)
                        {
                            return ZPXmlItem::chain(
                                [&] {
                                    return LoadFoldersDisplayOptionsFromXML(s, root, ZubDescStr(),
                                                                            display_read);
                                },
                                [&] {
                                    return LoadFoldersReportsOptionsFromXML(s, root, ZubDescStr(),
                                                                            reports_read);
                                },
                                [&] {
                                    return LoadFileNameFiltersFromXML(s, root, ZubDescStr(),
                                                                      include, exclude);
                                });
                        }));
    // The saved display record is the flipped one, so a target left at its defaults would not
    // compare equal.
    EXPECT_TRUE(display_read == display);
    EXPECT_TRUE(reports_read == reports);
    EXPECT_EQ("*.a", str(include));
    EXPECT_EQ("*.b", str(exclude));

    // An absent element: 1116 and nothing changed.
    Display d = flipped_display();
    Criteria c;
    c.date_diff = 11;
    Filters f;
    f.days_number = 3;
    Reports r;
    r.summary = false;
    ZubDescStr in = u8("i"), ex = u8("e");
    const auto absent = [](const std::function<int(XmlSerializer&, Element)>& load)
    { return loaded("<root/>", load); };
    // A missing element has its own code, 1116, while a missing attribute or a bad value gives
    // 1090, so a caller can tell an absent record from a damaged one.
    EXPECT_EQ(1116, absent([&](XmlSerializer& s, Element e) { return load_display(s, e, d); }));
    EXPECT_EQ(1116, absent([&](XmlSerializer& s, Element e) { return load_criteria(s, e, c); }));
    EXPECT_EQ(1116, absent([&](XmlSerializer& s, Element e) { return load_filters(s, e, f); }));
    EXPECT_EQ(1116, absent([&](XmlSerializer& s, Element e) { return load_reports(s, e, r); }));
    EXPECT_EQ(1116, absent([&](XmlSerializer& s, Element e)
                           { return LoadFileNameFiltersFromXML(s, e, u8("n"), in, ex); }));
    EXPECT_TRUE(d == flipped_display());
    EXPECT_EQ(11u, c.date_diff);
    EXPECT_EQ(3, f.days_number);
    EXPECT_FALSE(r.summary);
    EXPECT_EQ("i", str(in));
}

TEST(FolderOptionsXml, RoundTripsOfRandomRecords)
{
    // The seed is fixed and the sequence of mt19937 is set by the C++ standard, so a failing round
    // comes back on every run. Adding or moving a draw changes all records after it.
    std::mt19937 random(47);
    const auto coin = [&] { return (random() & 1) != 0; };
    // The remainder lies in 0 to 2000 and is made signed before 1000 is taken off, which gives
    // -1000 to 1000 without unsigned wrap-around.
    const auto number = [&] { return static_cast<std::int32_t>(random() % 2001) - 1000; };
    const auto text = [&]
    { return u8("*." + std::to_string(random() % 1000) + "; a&b <c> \"d\" 'e'"); };
    // The text holds both kinds of quote, an ampersand and angle brackets, which need escaping in
    // XML, and a semicolon, which separates list entries.
    for (int round = 0; round < 20; ++round)
    {
        Display d;
        for (bool* b : {&d.synchronize_selections, &d.show_marker, &d.show_size, &d.show_date,
                        &d.show_mime, &d.show_diffcount, &d.show_oldestnewest, &d.show_date_text,
                        &d.indent_non_left_trees, &d.sort_ascending, &d.use_font, &d.compare_all,
                        &d.enter_orphaned_folders, &d.asynchronous})
            *b = coin();
        // Most of these numbers are no meaningful sort or grouping choice. The reader is expected
        // to return them as they are, without limiting them to a range.
        for (std::int32_t* n :
             {&d.multi_role_sort, &d.folders_grouping, &d.high_order_role, &d.sort_column_id})
            *n = number();
        d.font = text();

        Filters f;
        for (bool& b : f.ignore_missing)
            b = coin();
        for (bool& b : f.ignore_present)
            b = coin();
        for (bool* b : {&f.ignore_hidden, &f.hide_empty_identical_folders, &f.show_hidden_items,
                        &f.display_identical, &f.display_different, &f.display_conflicts,
                        &f.hide_identical_source_target, &f.hide_identical_source_ancestor,
                        &f.hide_identical_target_ancestor, &f.use_date_filter,
                        &f.date_filter_exclude_files_before, &f.date_filter_use_calendar,
                        &f.date_filter_if_all_sources})
            *b = coin();
        f.days_number = number();
        // The fraction 0.125 is exact in binary, so the date can be compared for strict equality
        // after the round trip. About half of the rounds leave it unset.
        f.day_cutoff = coin() ? ZubDate() : ZubDate(40000.0 + random() % 10000 + 0.125);
        f.names_include = text();
        f.names_exclude = coin() ? text() : ZubDescStr();

        Criteria c;
        for (bool* b : {&c.use_size, &c.compensate_fs_precision_loss, &c.use_crc32, &c.use_md5,
                        &c.relax_different_size_rule_for_encoding, &c.equal_size_mean_equal_files,
                        &c.different_date_mean_different_files, &c.equal_date_mean_equal_files,
                        &c.equal_date_and_size_mean_equal_files, &c.compare_contents_if_unsure})
            *b = coin();
        // The full 32-bit range is used, so values above 2147483647 have to survive as unsigned
        // numbers.
        c.date_diff = random();
        c.date_comparison_method = 1 + random() % 3;
        c.filters_options = f;
        // Some rounds save an empty three-way set, which covers the case where no element is
        // written and the reader has to clear the preset.
        if (coin())
            c.three_way_rules->reset();

        Reports r;
        for (bool* b :
             {&r.summary, &r.details, &r.generate_binary_files_reports, &r.generate_identical,
              &r.generate_orphans, &r.generate_different, &r.generate_conflicts})
            *b = coin();

        // Display and report options have to survive in both modes. Filters and criteria are read
        // back from the storage form alone, because the report form writes a set date as text.
        for (int mode : {0, 1})
        {
            Display d2;
            ASSERT_EQ(0, loaded(display_document(d, mode), [&](XmlSerializer& s, Element e)
                                { return load_display(s, e, d2); }));
            EXPECT_TRUE(d2 == d) << display_document(d, mode);
            Reports r2;
            ASSERT_EQ(0, loaded(reports_document(r, mode), [&](XmlSerializer& s, Element e)
                                { return load_reports(s, e, r2); }));
            EXPECT_TRUE(r2 == r);
        }
        Filters f2;
        ASSERT_EQ(0, loaded(filters_document(f, 0),
                            [&](XmlSerializer& s, Element e) { return load_filters(s, e, f2); }));
        EXPECT_TRUE(f2 == f) << filters_document(f, 0);
        // Equality of filters skips the cut-off or the number of days, depending on
        // date_filter_use_calendar. Both are therefore checked on their own here.
        EXPECT_EQ(f.days_number, f2.days_number);
        EXPECT_EQ(f.day_cutoff.is_null(), f2.day_cutoff.is_null());
        // The comparison runs just for a date that is set; the line above has already checked that
        // both sides agree on being unset.
        EXPECT_EQ(0, f.day_cutoff.is_null() ? 0 : ZubDate::compare(f.day_cutoff, f2.day_cutoff));
        Criteria c2;
        ASSERT_EQ(0, loaded(criteria_document(c, 0),
                            [&](XmlSerializer& s, Element e) { return load_criteria(s, e, c2); }));
        EXPECT_TRUE(c2.equals(c)) << criteria_document(c, 0);

        // In report mode a set cut-off is readable text, which the reader refuses.
        Filters dated = f;
        // The random record may have no cut-off, so one is set here to be sure that the readable
        // form is written.
        dated.day_cutoff = ZubDate(41000.5);
        Filters f3;
        EXPECT_EQ(1090, loaded(filters_document(dated, 1), [&](XmlSerializer& s, Element e)
                               { return load_filters(s, e, f3); }));
        Criteria dated_criteria = c;
        // The same filter inside a criteria record shows that a failure in the nested element
        // comes out of the outer reader with its code, 1090.
        dated_criteria.filters_options = dated;
        Criteria c3;
        EXPECT_EQ(1090,
                  loaded(criteria_document(dated_criteria, 1),
                         [&](XmlSerializer& s, Element e) { return load_criteria(s, e, c3); }));
    }
}
