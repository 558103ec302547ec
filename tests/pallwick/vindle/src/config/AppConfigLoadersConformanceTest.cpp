// Conformance of the loaders of the application options, reports options, options sets and
// sites: each member's absence rule (default, kept or mandatory) checked on fragments that
// python3's ElementTree derives from a full element by leaving one attribute out, plus rows
// for malformed values and nested records.
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/SZPVindleAppOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSite.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

using namespace vindle_test;

namespace
{
enum ERule
{
    given,     // absent: the default stored
    kept,      // absent: the value before the load stays
    mandatory, // absent: 1090, members before it read, the others untouched
};

struct SMember
{
    const char* name;
    const char* file_text; // the full element's value (differs from default and before)
    ERule rule;
    const char* default_text; // the stored default, for `given`
};

// The full element without each attribute in turn: "<name>\t<fragment>" lines by ElementTree.
std::vector<std::pair<std::string, std::string>> without_each_attribute(const std::string& full)
{
    TempFile file(full);
    TempFile program(R"(import sys, copy, xml.etree.ElementTree as E
root = E.parse(sys.argv[1]).getroot()
for name in list(root.attrib):
    fragment = copy.deepcopy(root)
    del fragment.attrib[name]
    print(name + '\t' + E.tostring(fragment, encoding='unicode'))
)");
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream lines(run("python3 " + program.path + " " + file.path));
    for (std::string line; std::getline(lines, line);)
    {
        const auto tab = line.find('\t');
        out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return out;
}

// The attributes of the record saved in write-everything mode (2).
template <class Record, class Save>
std::map<std::string, std::string> attributes(const Record& record, Save save)
{
    XmlSerializer xml;
    EXPECT_EQ(0, save(xml, nullptr, u8("r"), record, 2));
    TempFile file(str(xml.GetXML()));
    TempFile program(R"(import sys, xml.etree.ElementTree as E
for k, v in E.parse(sys.argv[1]).getroot().attrib.items(): print(k + '\t' + v)
)");
    std::map<std::string, std::string> out;
    std::istringstream lines(run("python3 " + program.path + " " + file.path));
    for (std::string line; std::getline(lines, line);)
    {
        const auto tab = line.find('\t');
        out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

// For each member left out of the full element: the code and, member by member, the value
// after the load (file, default or before) that the rules of the table give.
template <class Record, class Save, class Load>
void check_absence_rules(const std::vector<SMember>& members, const std::string& element,
                         const Record& before, Save save, Load load)
{
    std::string full = "<" + element;
    for (const SMember& m : members)
        full += std::string(" ") + m.name + "=\"" + m.file_text + "\"";
    full += "/>";
    const auto before_values = attributes(before, save);
    const auto fragments = without_each_attribute(full);
    ASSERT_EQ(members.size(), fragments.size());
    for (std::size_t left_out = 0; left_out < members.size(); ++left_out)
    {
        const SMember& absent = members[left_out];
        ASSERT_EQ(absent.name, fragments[left_out].first);
        Record record = before;
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(fragments[left_out].second)));
        const int code = load(xml, nullptr, u8(element), record);
        const bool fails = absent.rule == mandatory;
        EXPECT_EQ(fails ? 1090 : 0, code) << absent.name;
        const auto after = attributes(record, save);
        for (std::size_t i = 0; i < members.size(); ++i)
        {
            const SMember& m = members[i];
            std::string expected = m.file_text;
            if (fails && i >= left_out)
                expected = before_values.at(m.name);
            else if (i == left_out)
                expected = m.rule == kept ? before_values.at(m.name) : m.default_text;
            EXPECT_EQ(expected, after.at(m.name)) << absent.name << " left out: " << m.name;
        }
    }
}

int load_app_options(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                     SZPVindleAppOptions& options)
{
    return options.load_from_xml(s, name, parent);
}
} // namespace

TEST(AppOptionsLoader, AbsenceRules)
{
    const std::vector<SMember> members = {
        {"maximize_at_startup", "yes", mandatory, ""},
        {"ui_language", "de", given, ""},
        {"icon_size", "32", given, "24"},
        {"comparison_threads", "3", given, "0"},
        {"default_view_id", "folders", kept, ""},
        {"default_view_as_diff", "no", kept, ""},
        {"start_comparisons_as_merge", "no", given, "yes"},
        {"open_diff_on_drag", "77", kept, ""},
        {"continue_above_open_limit", "-5", kept, ""},
        {"open_limit", "8", kept, ""},
        {"show_tip", "no", given, "yes"},
        {"dont_show_open_box_presentation", "yes", given, "no"},
        {"dont_show_open_box_wizard", "yes", given, "no"},
        {"last_tip", "5", given, "0"},
        {"show_logs", "yes", given, "no"},
        {"default_workspace_content", "1", given, "0"},
        {"auto_run_folders_actions", "yes", given, "no"},
        {"auto_close_log_progress_if_no_error_warning", "yes", given, "no"},
        {"enable_shell_extensions", "no", given, "yes"},
        {"want_home_dir_corvalen", "no", given, "yes"},
    };
    // Before: kept members differ from the file, defaulted ones from their defaults.
    SZPVindleAppOptions before;
    before.ui_language = u8("fr");
    before.icon_size = 48;
    before.comparison_threads = 7;
    before.default_view_id = u8("images");
    before.open_diff_on_drag = 1;
    before.continue_above_open_limit = 0;
    before.open_limit = 99;
    before.start_comparisons_as_merge = false;
    before.show_tip = false;
    before.dont_show_open_box_presentation = true;
    before.dont_show_open_box_wizard = true;
    before.last_tip = 9;
    before.show_logs = true;
    before.auto_run_folders_actions = true;
    before.auto_close_log_progress_if_no_error_warning = true;
    before.enable_shell_extensions = false;
    before.want_home_dir_corvalen = false;
    check_absence_rules(members, "app_options", before, &SaveAppOptionsToXML, &load_app_options);
}

TEST(AppOptionsLoader, Rows)
{
    SZPVindleAppOptions before;
    before.default_view_id = u8("folders");
    before.default_view_as_diff = false;
    before.software_update.prompt_software_check = true;
    before.open_diff_on_drag = 1;
    before.continue_above_open_limit = 1;
    before.open_limit = 3;
    before.icon_size = 48;
    before.shortcuts.AddTail(SNQKeyboardShortcut{u8("m"), u8("Ctrl+M")});
    before.enabled_shell_extensions.AddTail(u8("x"));

    // Only maximize_at_startup: the defaults of the loader, the kept members as they were.
    SZPVindleAppOptions options = before;
    ASSERT_EQ(0, loaded_record(&load_app_options, options, R"(<r maximize_at_startup="no"/>)"));
    EXPECT_EQ("", str(options.ui_language));
    EXPECT_EQ(24, options.icon_size);
    EXPECT_EQ(0, options.comparison_threads);
    EXPECT_TRUE(options.start_comparisons_as_merge && options.show_tip);
    EXPECT_FALSE(options.dont_show_open_box_presentation || options.dont_show_open_box_wizard);
    EXPECT_EQ(0, options.last_tip);
    EXPECT_FALSE(options.show_logs);
    // The loader's default, not the constructor's 2.
    EXPECT_EQ(0, options.default_workspace_content);
    EXPECT_EQ(2, SZPVindleAppOptions().default_workspace_content);
    EXPECT_FALSE(options.auto_run_folders_actions ||
                 options.auto_close_log_progress_if_no_error_warning);
    EXPECT_TRUE(options.enable_shell_extensions && options.want_home_dir_corvalen);
    EXPECT_TRUE(options.shortcuts.is_empty() && options.enabled_shell_extensions.is_empty());
    EXPECT_EQ("folders", str(options.default_view_id));
    EXPECT_FALSE(options.default_view_as_diff);
    EXPECT_TRUE(options.software_update.prompt_software_check);
    EXPECT_EQ(1, options.open_diff_on_drag);
    EXPECT_EQ(1, options.continue_above_open_limit);
    EXPECT_EQ(3, options.open_limit);

    struct Row
    {
        const char* fragment;
        int code;
        const char* ui_language_after;
        bool maximize_after;
        int icon_size_after;
    } rows[] = {
        {R"(<r maximize_at_startup="true" ui_language="de"/>)", 1090, "", false, 48},
        {R"(<r maximize_at_startup="yes" ui_language="de" icon_size="large"/>)", 1090, "de", true,
         48},
        {R"(<r maximize_at_startup="yes" icon_size="99999999999"/>)", 1090, "", true, 48},
        {R"(<r maximize_at_startup="yes" show_tip="1"/>)", 1090, "", true, 24},
    };
    for (const Row& row : rows)
    {
        SZPVindleAppOptions record = before;
        EXPECT_EQ(row.code, loaded_record(&load_app_options, record, row.fragment)) << row.fragment;
        EXPECT_EQ(row.ui_language_after, str(record.ui_language)) << row.fragment;
        EXPECT_EQ(row.maximize_after, record.maximize_at_startup) << row.fragment;
        EXPECT_EQ(row.icon_size_after, record.icon_size) << row.fragment;
    }

    // The record's own load: 1116 for an absent element, the record untouched.
    SZPVindleAppOptions untouched = before;
    XmlSerializer xml;
    ASSERT_EQ(0, xml.Parse(u8("<x/>")));
    EXPECT_EQ(1116, untouched.load_from_xml(xml, u8("app_options"), nullptr));
    EXPECT_EQ(48, untouched.icon_size);
    EXPECT_EQ(1, untouched.shortcuts.Count());
}

TEST(ReportsOptionsLoader, AbsenceRules)
{
    const std::vector<SMember> members = {
        {"legend", "no", mandatory, ""},
        {"css", "2", mandatory, ""},
        {"css_path", "my.css", mandatory, ""},
        {"generate_subdocuments_in_subfolder", "no", mandatory, ""},
    };
    SZPVindleReportsOptions before;
    before.css = 1;
    before.css_path = u8("before.css");
    check_absence_rules(members, "reports_options", before, &SaveReportsOptionsToXML,
                        &LoadReportsOptionsFromXML);

    // Stored as read, without a range check.
    SZPVindleReportsOptions options;
    ASSERT_EQ(0, loaded_record(&LoadReportsOptionsFromXML, options,
                               R"(<r legend="yes" css="41" css_path="" )"
                               R"(generate_subdocuments_in_subfolder="yes"/>)"));
    EXPECT_EQ(41, options.css);
}

TEST(OptionsSetLoader, Rows)
{
    const std::string id = "00112233445566778899AABBCCDDEEFF";
    const std::string display = []
    {
        XmlSerializer xml;
        SaveDisplayOptionsToXML(xml, nullptr, u8("display_options"), SZPVindleDisplayOptions(), 0);
        return str(xml.GetXML());
    }();
    const std::string cache = "<shared_options_cache><filters/></shared_options_cache>";
    const std::string reports = R"(<reports_options legend="no" css="2" css_path="n.css" )"
                                R"(generate_subdocuments_in_subfolder="no"/>)";
    const std::string head = "<r unique_id='" + id + "' preferred_name='P'>";
    struct Row
    {
        std::string fragment;
        int code;
        bool identity_read; // unique_id and preferred_name
        bool reports_read;  // css_path read; else the set's own reports options stay
    } rows[] = {
        {head + display + reports + cache + "</r>", 0, true, true},
        {head + display + cache + "</r>", 0, true, false},
        {head + reports + cache + "</r>", 1090, true, false},
        {head + display + reports + "</r>", 1090, true, true},
        {"<r unique_id='" + id.substr(1) + "' preferred_name='P'>" + display + cache + "</r>", 1090,
         false, false},
        // No rollback: what the failing reports element held before its missing member stays.
        {head + display + R"(<reports_options legend="no" css="2" css_path="n.css"/>)" + cache +
             "</r>",
         1090, true, true},
    };
    ZubGuid expected;
    ASSERT_EQ(0, expected.set_from_text(u8(id)).code());
    for (const Row& row : rows)
    {
        SZPVindleAllDocumentsOptions set;
        const ZubGuid before_id = set.unique_id;
        set.preferred_name = u8("before");
        set.reports_options.css_path = u8("own.css");
        XmlSerializer xml;
        ASSERT_EQ(0, xml.Parse(u8(row.fragment)));
        // An empty name reads the parent element itself.
        XmlSerializer::Element parent = nullptr;
        ASSERT_EQ(0, xml.GetElement(nullptr, u8("r"), parent));
        EXPECT_EQ(row.code,
                  LoadAllDocumentsOptionsFromXML(xml, parent, ZubDescStr(ZubEnc::utf8), set))
            << row.fragment;
        EXPECT_EQ(row.identity_read, set.unique_id == expected) << row.fragment;
        EXPECT_EQ(row.identity_read, str(set.preferred_name) == "P") << row.fragment;
        if (!row.identity_read)
        {
            EXPECT_TRUE(set.unique_id == before_id) << row.fragment;
        }
        EXPECT_EQ(row.reports_read ? "n.css" : "own.css", str(set.reports_options.css_path))
            << row.fragment;
    }
}

TEST(SiteLoader, Rows)
{
    struct Row
    {
        const char* fragment;
        int code;
        const char* name_after;
        const char* url_after; // null: no URL
    } rows[] = {
        {R"(<r site_name="s"><base_url class="IZPFileSystemDCUrl" url="/p"/></r>)", 0, "s", "/p"},
        {R"(<r site_name="s"/>)", 0, "s", nullptr},
        {R"(<r site_name="s"><base_url path="/p"/></r>)", 0, "s", nullptr},
        {R"(<r><base_url class="IZPFileSystemDCUrl" url="/p"/></r>)", 1090, "before", "/before"},
        {R"(<r site_name="s"><base_url class="wxObject" path="/p"/></r>)", 1090, "s", "/before"},
    };
    for (const Row& row : rows)
    {
        SZPVindleSite site;
        site.site_name = u8("before");
        site.base_url = ZPUrlPtr(new IZPFileSystemDCUrl(u8("/before")));
        EXPECT_EQ(row.code, loaded_record(&LoadSiteFromXML, site, row.fragment)) << row.fragment;
        EXPECT_EQ(row.name_after, str(site.site_name)) << row.fragment;
        if (row.url_after)
        {
            ASSERT_TRUE(site.base_url) << row.fragment;
            EXPECT_EQ(row.url_after, str(site.base_url->get_path())) << row.fragment;
        }
        else
            EXPECT_FALSE(site.base_url) << row.fragment;
    }
}
