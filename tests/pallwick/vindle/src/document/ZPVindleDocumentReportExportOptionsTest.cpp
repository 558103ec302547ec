// The XML, HTML and status export options: extensions, report settings, the XML keys with
// their required and optional parts, and the status save dialog with its formats.
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentStatusExportOptions.h"

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using doc_test::local_url;
using doc_test::str;
using doc_test::u8;

// Calls return a code and leave the text in the thread's error description, so read the text right
// after the failing call, before another call can replace it.
std::string pending_message()
{
    return str(ZubError::get_thread_description().message);
}

// The status dialog's hooks replaced for one test.
struct SDialogFake
{
    // The path the fake chooser returns; an empty string plays the cancelled dialog.
    wxString answer;
    wxString title, extension, filter;
    // Starts true so that a later false proves the chooser ran and was given no starting URL.
    bool had_initial = true;
    ZPUrlMru recent;

    SDialogFake()
    {
        auto& hooks = ZPVindleDocumentStatusExportOptions::hooks();
        // The hooks capture this object by address, so it has to stay where it is until the
        // destructor clears them.
        hooks.choose_file = [this](const wxString& t, const wxString& e, const wxString& f,
                                   const ZPUrlPtr& initial, wxWindow*)
        {
            title = t;
            extension = e;
            filter = f;
            had_initial = bool(initial);
            return answer;
        };
        hooks.recent_comparisons = [this] { return &recent; };
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
    }
    ~SDialogFake()
    {
        // Both hooks go back to their empty default, not to what was installed before, so two of
        // these fakes must not overlap.
        ZPVindleDocumentStatusExportOptions::hooks() = {};
        IZPDCFileSystemPlugin::uninstall_all();
    }
};
} // namespace

// Each settings change is read back through a getter, because the getters combine several fields
// instead of returning one.
TEST(ZPVindleDocumentReportExportOptions, ExtensionsAndReportSettings)
{
    ZPVindleDocumentHtmlExportOptions html;
    EXPECT_EQ(5, html.unique_format);
    EXPECT_EQ(".html", str(html.get_file_extension(5)));
    EXPECT_EQ("$(app_path)/$(language)/report.xsl", str(html.get_stylesheet()));
    // A natural extension, once set, replaces the built-in .html for the same format.
    html.natural_extension = u8(".htm");
    EXPECT_EQ(".htm", str(html.get_file_extension(5)));
    ZPVindleDocumentXmlExportOptions xml;
    EXPECT_EQ(".xml", str(xml.get_file_extension(4)));
    // Only the pairing of true with the options' own format is accepted; changing either the flag
    // or the format is refused.
    EXPECT_TRUE(xml.handles_format(true, 4));
    EXPECT_FALSE(xml.handles_format(false, 4));
    EXPECT_FALSE(xml.handles_format(true, 5));

    xml.folder_report_title = u8("folders");
    xml.file_report_title = u8("files");
    // The 5 is accepted here, yet after the switch to files the getter answers 9, so the value set
    // is not always the value read.
    EXPECT_EQ(0, xml.set_sub_reports_format(5).code());
    EXPECT_EQ("folders", str(xml.get_report_title()));
    // This switch decides which of the two titles get_report_title returns: "folders" before it,
    // "files" after it.
    xml.set_for_files(true);
    EXPECT_EQ("files", str(xml.get_report_title()));
    EXPECT_EQ(9, xml.get_sub_reports_format());

    // HTML options count as XML options when compared; clones are XML options.
    ZPVindleDocumentXmlExportOptions five(5);
    // The stylesheet and the extension are the fields in which the HTML object differs from plain
    // XML options of format 5; once copied, the two compare equal despite their different classes.
    five.post_process_with_xsl = html.post_process_with_xsl;
    five.natural_extension = html.natural_extension;
    EXPECT_TRUE(five == html);
    const auto copy = html.clone();
    // typeid of the dereferenced pointer gives the dynamic type, so this fails if clone ever
    // returns an HTML object.
    EXPECT_EQ(&typeid(ZPVindleDocumentXmlExportOptions), &typeid(*copy));
    EXPECT_TRUE(*copy == html);
}

TEST(ZPVindleDocumentReportExportOptions, KeysRequiredAndOptional)
{
    ZPVindleDocumentHtmlExportOptions saved;
    saved.file_report_title = u8("T");
    saved.embed_file_reports = true;
    // Set so that its absence from the written XML means the key is left out on purpose, not that
    // the flag was unset.
    saved.statistics_only = true;
    XmlSerializer s;
    ASSERT_EQ(0, saved.save_to_xml(s, u8("html_export"), nullptr, 0));
    const std::string xml = str(s.GetXML());
    EXPECT_EQ(std::string::npos, xml.find("statistics_only"));
    for (const char* key : {"output_options", "folder_report_title", "file_report_title",
                            "for_folders", "sub_reports_format", "embed_file_reports",
                            "post_process_with_xsl", "natural_extension", "generate_artwork"})
        EXPECT_NE(std::string::npos, xml.find(key)) << key;

    // Without "embed_file_reports": false, and the later keys still read.
    XmlSerializer partial;
    ASSERT_EQ(0, partial.Parse(u8(
                     "<x unique_format=\"5\" tree_subset_scope=\"0\" folder_report_title=\"\" "
                     "file_report_title=\"F\" for_folders=\"no\" sub_reports_format=\"5\" "
                     "natural_extension=\"htm\"><output_options access_mode=\"1\"/></x>")));
    ZPVindleDocumentHtmlExportOptions loaded;
    // Both flags start opposite to the expected result, so a load that merely left them alone
    // would be noticed.
    loaded.embed_file_reports = true;
    loaded.statistics_only = true;
    EXPECT_EQ(0, loaded.load_from_xml(partial, u8("x"), nullptr));
    EXPECT_FALSE(loaded.embed_file_reports);
    EXPECT_EQ("htm", str(loaded.natural_extension));
    // The input has no stylesheet key either, and the value from the constructor stays.
    EXPECT_EQ("$(app_path)/$(language)/report.xsl", str(loaded.post_process_with_xsl));
    // No key carries this flag, so a complete load resets it to false by itself.
    EXPECT_FALSE(loaded.statistics_only);
    EXPECT_EQ(1, loaded.location.access_mode);

    // A missing required key stops the load; what follows keeps its value.
    XmlSerializer missing;
    // Both for_folders and sub_reports_format are absent, while embed_file_reports, which is read
    // after them, says yes.
    ASSERT_EQ(0, missing.Parse(u8("<x unique_format=\"4\" tree_subset_scope=\"0\" "
                                  "folder_report_title=\"\" file_report_title=\"F\" "
                                  "embed_file_reports=\"yes\"><output_options "
                                  "access_mode=\"0\"/></x>")));
    ZPVindleDocumentXmlExportOptions incomplete;
    incomplete.statistics_only = true;
    EXPECT_EQ(1116, incomplete.load_from_xml(missing, u8("x"), nullptr));
    // Still the default false although the input says yes, because the load stopped earlier; the
    // reset of statistics_only seen in the complete load is not reached either.
    EXPECT_FALSE(incomplete.embed_file_reports);
    EXPECT_TRUE(incomplete.statistics_only);
}

TEST(ZPVindleDocumentStatusExportOptions, EnsureLocationByExtension)
{
    ZPVindleDocumentStatusExportOptions options;
    // Starts at a value that is no format, so the first successful call has to write it.
    std::int32_t format = -1;
    // Interaction 0 forbids asking, so options without a URL fail with 1007 instead of opening a
    // dialog.
    EXPECT_EQ(1007, options.ensure_location(true, 0, 7, nullptr, nullptr, nullptr, nullptr,
                                            format)
                        .code());
    EXPECT_EQ("output locations not well specified", pending_message());
    // The requested 7 is replaced by a format taken from the path. The match is case-sensitive:
    // a.crvt gives 2, while a.CRVT falls back to 1 just like a path with no extension.
    for (const auto& [path, expected] : std::vector<std::pair<const char*, int>>{
             {"/tmp/a.crvt", 2}, {"/tmp/a.CRVT", 1}, {"/tmp/a.crvs", 1}, {"/tmp/noext", 1}})
    {
        options.location->url = local_url(path);
        EXPECT_EQ(0, options.ensure_location(true, 0, 7, nullptr, nullptr, nullptr, nullptr,
                                             format)
                         .code());
        EXPECT_EQ(expected, format) << path;
    }
    CZUBList<std::int32_t> formats;
    options.get_status_formats(formats);
    ASSERT_EQ(3, int(formats.Count()));
    EXPECT_EQ(1, *formats.Begin());
    EXPECT_EQ(1091, options.set_embed_file_reports(true).code());
    CZUBList<STargetDescription> targets;
    // The same options fail for the non-export direction and give a target for export; that target
    // has index -1.
    EXPECT_EQ(1007, options.get_target_descriptions(false, 1, targets).code());
    EXPECT_EQ(0, options.get_target_descriptions(true, 1, targets).code());
    EXPECT_EQ(-1, targets.Begin()->output_index);
}

TEST(ZPVindleDocumentStatusExportOptions, SaveDialog)
{
    SDialogFake fake;
    ZPVindleDocumentStatusExportOptions options;
    options.location->url = local_url("/tmp/earlier.crvs");
    std::int32_t format = -1;

    // An extension that fits neither filter is refused with 1091, and the location set above must
    // survive the refusal.
    fake.answer = wxT("/tmp/chosen.txt");
    EXPECT_EQ(1091, options.ensure_location(true, 1, 7, nullptr, nullptr, nullptr, nullptr,
                                            format)
                        .code());
    EXPECT_EQ("output format not supported", pending_message());
    EXPECT_EQ(wxT("Save comparison..."), fake.title);
    EXPECT_EQ(wxT("Merge Status Files (*.crvs)|*.crvs|Merge Template Files (*.crvt)|*.crvt"),
              fake.filter);
    // For format 7 the dialog gets no starting URL even though the location already has one.
    EXPECT_FALSE(fake.had_initial);
    EXPECT_EQ("/tmp/earlier.crvs", str(options.location->url->get_path()));

    fake.answer = wxT("/tmp/chosen.crvt");
    // An accepted choice has four effects: the extension sets the format to 2, the URL is stored,
    // the location is marked as output and the path enters the recent list. The list holds one
    // entry, so the refused .txt was not added.
    EXPECT_EQ(0, options.ensure_location(true, 1, 7, nullptr, nullptr, nullptr, nullptr, format)
                     .code());
    EXPECT_EQ(2, format);
    EXPECT_EQ("/tmp/chosen.crvt", str(options.location->url->get_path()));
    EXPECT_TRUE(options.location->output);
    ASSERT_EQ(1, int(fake.recent.Count()));
    EXPECT_EQ("/tmp/chosen.crvt", str(fake.recent.Begin()->url->get_path()));

    // Format 1 starts from the location; a cancel leaves it.
    fake.answer.clear();
    // An empty answer is reported as 1004, and the .crvt location from the previous step stays in
    // place.
    EXPECT_EQ(1004, options.show_options_box(true, 1, nullptr, nullptr, format).code());
    EXPECT_TRUE(fake.had_initial);
    EXPECT_EQ(wxT("Save comparison status..."), fake.title);
    EXPECT_EQ(wxT("crvs"), fake.extension);
    EXPECT_EQ("/tmp/chosen.crvt", str(options.location->url->get_path()));
}

TEST(ZPVindleDocumentReportExportOptions, ScriptMembers)
{
    vindle_test::ConfigScriptHost host;
    ASSERT_EQ(0, ZPVindleConfigurationScript::install(host.env));
    ZubSmartPtr<ZPVindleDocumentHtmlExportOptions> options(new ZPVindleDocumentHtmlExportOptions);
    // The script works on this very object through the raw pointer, so its assignments can be
    // checked in the C++ fields afterwards.
    host.set("r", options.pointer());
    // Scripts see names where the fields hold numbers: sub_reports_format 5 reads as html and
    // 'xml' stores 4, while the subset 'selection' stores 2. The key 'to.access_mode' is a single
    // member name containing a dot, hence the brackets.
    EXPECT_EQ("html\nxml\n$(app_path)/$(language)/report.xsl\nall\nurl\nfalse\n",
              host.lines("out(r.sub_reports_format);\n"
                         "r.sub_reports_format = 'xml'; out(r.sub_reports_format);\n"
                         "out(r.xsl);\n"
                         "out(r.subset);\n"
                         "out(r['to.access_mode']);\n"
                         "out(r.embed_file_reports);\n"
                         "r.files_title = 'T'; r.folders_title = 'F'; r.subset = 'selection';\n"
                         "r.statistics_only = true;\n"));
    EXPECT_EQ(4, options->sub_reports_format);
    EXPECT_EQ("T", str(options->file_report_title));
    EXPECT_EQ("F", str(options->folder_report_title));
    EXPECT_EQ(2, options->tree_subset_scope);
    EXPECT_TRUE(options->statistics_only);
    // The field exists in C++ but is not offered to scripts, so reading it gives undefined, not an
    // error.
    EXPECT_EQ("undefined\n", host.lines("out(r.natural_extension);\n"));

    ZubSmartPtr<ZPVindleDocumentStatusExportOptions> status(new ZPVindleDocumentStatusExportOptions);
    host.set("s", status.pointer());
    EXPECT_EQ("object\n", host.lines("out(typeof s.location);\n"));
}
