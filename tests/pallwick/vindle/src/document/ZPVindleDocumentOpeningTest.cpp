// Opening saved comparisons: the frame checks of `load_new_document` (root, class, version,
// the class registry), the files it refuses, the creation record handed to the kind, and
// the default options of a new comparison.
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleConfig.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "pallwick/vindle/src/document/ZPVindleGuiType.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFile.h"

#include "tests/support/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

#include <wx/log.h>

using namespace vindle_test;

namespace
{
// Passes the length and the encoding explicitly, so the bytes are taken as UTF-8 whatever the
// platform's own encoding is.
ZubDescStr u8(const std::string& text)
{
    return ZubDescStr(text.data(), text.size(), ZubEnc::utf8);
}
} // namespace

// A registered class that is not a comparison document: it must never be constructed.
class ZPOpeningTestOptions : public wxObject
{
public:
    // FramesAndFilesTable reads this before and after each load. An unchanged count shows that the
    // class was refused on its class record alone, before an object was made.
    static int constructed;
    ZPOpeningTestOptions() { ++constructed; }
    wxDECLARE_DYNAMIC_CLASS(ZPOpeningTestOptions);
};
int ZPOpeningTestOptions::constructed = 0;
wxIMPLEMENT_DYNAMIC_CLASS(ZPOpeningTestOptions, wxObject);

// A comparison document that records what the frame reader hands it and answers `answer`.
class ZPOpeningTestDocument : public ZPVindleTextDocument
{
public:
    static int constructed;
    // The code load_from_xml_inner returns. It is static, like the values seen, because
    // load_new_document creates the document itself from the class name and the test has no object
    // to prepare beforehand.
    static int answer;
    static std::int32_t format_seen;
    static std::int32_t gui_type_seen;
    static bool saved_flag_seen;
    ZPOpeningTestDocument() { ++constructed; }
    static std::string version_seen;
    // Reached only when the frame has been accepted. By then the record already carries the gui
    // type and the saved flag, so noting them here shows what the frame reader filled in.
    int load_from_xml_inner(ZPVindleApp*, std::int32_t format, XmlSerializer& serializer,
                            XmlSerializer::Element root, SZPVindleDocumentCreation& record,
                            NQUserInterface*) override
    {
        // The result of the read can be ignored: a root without a version is refused earlier, as
        // the "no version" row shows, so the attribute is present by now.
        ZubDescStr version;
        (void)serializer.ReadString(root, u8("version"), version);
        version_seen = utf8_text(version);
        format_seen = format;
        gui_type_seen = record.options.gui_type;
        saved_flag_seen = record.loaded_from_saved_comparison;
        // 1116 goes out through a ZubError that sets a message, while the other answers are bare
        // numbers. LoaderErrorsBecomeNotRecognized thus covers a failure with its own text and one
        // without.
        if (answer == 1116)
            return ZubError(1116, "element \"current-work-patch\" not found");
        return answer;
    }
    wxDECLARE_DYNAMIC_CLASS(ZPOpeningTestDocument);
};
int ZPOpeningTestDocument::constructed = 0;
int ZPOpeningTestDocument::answer = 0;
// Starts at -1, so that a format seen by the document differs from the state in which no document
// was ever loaded.
std::int32_t ZPOpeningTestDocument::format_seen = -1;
std::int32_t ZPOpeningTestDocument::gui_type_seen = -1;
bool ZPOpeningTestDocument::saved_flag_seen = false;
std::string ZPOpeningTestDocument::version_seen;
wxIMPLEMENT_DYNAMIC_CLASS(ZPOpeningTestDocument, ZPVindleTextDocument);

namespace
{
struct DocumentOpening : testing::Test
{
    TempDir dir;
    DocumentOpening()
    {
        // Needed before any URL is made in open. The destructor uninstalls the plugins again, so
        // that registrations do not pile up from one test to the next.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
        // The answer is static and outlives the fixture, so a code left by an earlier test would
        // otherwise make this one fail.
        ZPOpeningTestDocument::answer = 0;
    }
    ~DocumentOpening() override { IZPDCFileSystemPlugin::uninstall_all(); }

    // Loads `content` (written to a file unless null) as `format`; the thrown code and its
    // full text, or 0.
    int open(const char* content, std::int32_t format, std::string& message,
             const std::string& name = "saved.crvs")
    {
        const std::string path = dir.file(name);
        // A null content writes nothing, which leaves the file missing. An empty string is
        // different: it creates an empty file, and that leads to another error.
        if (content)
            write_file(path, content);
        message.clear();
        try
        {
            ZubSmartPtr<ZPVindleDocument> document = ZPVindleDocument::load_new_document(
                IZPDCFileSystemPlugin::make_url(u8(path)), nullptr, format,
                SMergeDocumentActivity(0, 9, false), true);
            // -1 stands for a load that neither threw nor gave a document. No test expects it, so
            // such a result fails wherever it occurs. The document itself is released when this
            // block ends.
            return document ? 0 : -1;
        }
        catch (const ZubError& error)
        {
            message = utf8_text(ZubDescriptiveError(error).get_full_text());
            return error.code();
        }
    }
};

// Builds a complete frame around a class name, so that the rows using it differ from a loadable
// file only in the class or in the requested format.
std::string status_of(const char* class_name)
{
    return std::string("<comparison-status class=\"") + class_name +
           "\" version=\"3.0\"><start-options gui-type=\"merge3\"/></comparison-status>";
}
} // namespace

TEST_F(DocumentOpening, FramesAndFilesTable)
{
    // The loader looks up classes by name. Checking first that this name is registered and belongs
    // to a document class keeps a later refusal from being caused by a missing registration.
    const wxClassInfo* info = wxClassInfo::FindClass("ZPOpeningTestDocument");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(CLASSINFO(ZPVindleDocument)));
    struct Case
    {
        const char* name;
        std::string content;
        std::int32_t format;
        int code;
        const char* message; // contained in the full text
    };
    // The first row asks for format 1 but contains a template, and it still loads, so the root
    // element decides between the two. An unknown class, a registered class of another kind and a
    // missing version all end in the same message, which names the class.
    const Case cases[] = {
        {"template asked as status",
         "<comparison-template class=\"ZPOpeningTestDocument\" version=\"3.0\"><start-options "
         "gui-type=\"show\"/></comparison-template>",
         1, 0, ""},
        {"other root", "<comparison class=\"ZPOpeningTestDocument\" version=\"3.0\"/>", 1, 1090,
         "The document was not recognized"},
        {"empty file", "", 1, 1090, "The document was not recognized"},
        {"not XML", "this is no XML <<<", 1, 1090, "The document was not recognized"},
        {"no version", "<comparison-status class=\"ZPOpeningTestDocument\"/>", 1, 1090,
         "unknown or invalid document type: ZPOpeningTestDocument"},
        {"unknown class", status_of("ZPNoSuchDocument"), 1, 1090,
         "unknown or invalid document type: ZPNoSuchDocument"},
        {"options class", status_of("ZPOpeningTestOptions"), 1, 1090,
         "unknown or invalid document type: ZPOpeningTestOptions"},
        {"format 3", status_of("ZPOpeningTestDocument"), 3, 1091,
         "format not supported for load_new_document"},
        {"unknown gui type",
         "<comparison-status class=\"ZPOpeningTestDocument\" version=\"3.0\"><start-options "
         "gui-type=\"merge9\"/></comparison-status>",
         1, 1090, ""},
    };
    for (const Case& c : cases)
    {
        std::string message;
        const int before = ZPOpeningTestOptions::constructed;
        EXPECT_EQ(open(c.content.c_str(), c.format, message), c.code) << c.name;
        // An empty expected message is found at position 0, so the rows with "" check the code
        // alone.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(ZPOpeningTestOptions::constructed, before) << c.name;
    }
    std::string message;
    ASSERT_EQ(open("<comparison-template class=\"ZPOpeningTestDocument\" version=\"3.0\">"
                   "<start-options gui-type=\"diff2\"/></comparison-template>",
                   1, message),
              0)
        << message;
    // open was called with 1, but the document must be told the kind that its root element names.
    EXPECT_EQ(ZPOpeningTestDocument::format_seen, merge_format_template);
    EXPECT_EQ(ZPOpeningTestDocument::gui_type_seen, gui_type_diff2);
    EXPECT_TRUE(ZPOpeningTestDocument::saved_flag_seen);

    // Nothing was ever written under this name. The message must contain the name, so that the
    // user can tell which file is meant.
    EXPECT_EQ(open(nullptr, 1, message, "missing.crvs"), 1064);
    EXPECT_NE(message.find("missing.crvs"), std::string::npos) << message;
    // An empty name does not lead to a file at all, and that has its own code, 1040, apart from
    // the 1064 of a missing file.
    EXPECT_EQ(open(nullptr, 1, message, ""), 1040) << message;
    EXPECT_NE(message.find("a file was expected"), std::string::npos) << message;
}

TEST_F(DocumentOpening, LoaderErrorsBecomeNotRecognized)
{
    std::string message;
    // Both codes mean that the content did not fit, and both must come out as 1090 with the cause
    // appended after the fixed sentence.
    for (const int answer : {1116, 1117})
    {
        ZPOpeningTestDocument::answer = answer;
        EXPECT_EQ(open(status_of("ZPOpeningTestDocument").c_str(), 1, message), 1090);
        EXPECT_NE(message.find("Document not recognized because of the following error: "),
                  std::string::npos)
            << message;
    }
    EXPECT_NE(message.find("Document not recognized because of the following error: "),
              std::string::npos);
    // Not every failure is rewritten: 1024 must reach the caller unchanged and not be reported as
    // an unrecognized document.
    ZPOpeningTestDocument::answer = 1024;
    EXPECT_EQ(open(status_of("ZPOpeningTestDocument").c_str(), 1, message), 1024);
    // A nonzero answer is not a failure in itself: 5 must still give a document. Format 7 is
    // accepted here as well, unlike format 3 in the table above.
    ZPOpeningTestDocument::answer = 5;
    EXPECT_EQ(open(status_of("ZPOpeningTestDocument").c_str(), 7, message), 0);
}

TEST_F(DocumentOpening, UnsignedUtf8IsReadAsUtf8)
{
    std::string message;
    ZPOpeningTestDocument::answer = 0;
    // "é" in UTF-8, no signature and no declaration.
    EXPECT_EQ(open("<comparison-template class=\"ZPOpeningTestDocument\" version=\"caf\xc3\xa9\">"
                   "<start-options gui-type=\"edit\"/></comparison-template>",
                   1, message),
              0)
        << message;
    // The two bytes c3 a9 must come back as they were. Read as two single-byte characters, they
    // would return as four bytes. The load also shows that the version needs to be present but
    // does not have to be a number.
    EXPECT_EQ(ZPOpeningTestDocument::version_seen, "caf\xc3\xa9");
}

TEST(DocumentOpeningDefaults, MakeDefault)
{
    // Called for its effect alone: the type object has to exist before find_by_name can be
    // expected to return it.
    ZPVindleTextDocumentType::instance();
    const ZPVindleDocumentType* texts = ZPVindleDocumentType::find_by_name(u8("texts"));
    ASSERT_NE(texts, nullptr);
    SZPVindleConfig config;
    // With 0 remembered sources the result is a three-way comparison. The last argument then
    // chooses between the pair: diff3 for false, merge3 for true.
    config.open_merge_dlg_lu.last_nb_of_sources = 0;
    EXPECT_EQ(ZPVindleDocument::SOptions::make_default(config, texts, true, false).gui_type,
              gui_type_diff3);
    EXPECT_EQ(ZPVindleDocument::SOptions::make_default(config, texts, true, true).gui_type,
              gui_type_merge3);
    // The remembered number now decides: 2 sources with the last argument true give merge2 instead
    // of merge3.
    config.open_merge_dlg_lu.last_nb_of_sources = 2;
    EXPECT_EQ(ZPVindleDocument::SOptions::make_default(config, texts, true, true).gui_type,
              gui_type_merge2);
    // With the third argument false the remembered 2 plays no part, and the result is a type with
    // one side. A null document type gives show even though the last argument is true, because
    // edit is expected only when a type is given.
    EXPECT_EQ(ZPVindleDocument::SOptions::make_default(config, texts, false, true).gui_type,
              gui_type_edit);
    EXPECT_EQ(ZPVindleDocument::SOptions::make_default(config, nullptr, false, true).gui_type,
              gui_type_show);
    // 0 falls back to three sources, but a number such as 5 has no matching type and must throw
    // instead of being rounded to one that exists.
    config.open_merge_dlg_lu.last_nb_of_sources = 5;
    EXPECT_THROW(ZPVindleDocument::SOptions::make_default(config, texts, true, true), ZubError);
}

TEST(DocumentOpeningDefaults, FormatZeroNeedsNoExportOptions)
{
    ZubSmartPtr<ZPVindleTextDocument> document(new ZPVindleTextDocument());
    ZubSmartPtr<ZPVDDocument> target;
    // Without an options set, looking at the export options would fail with 1091.
    EXPECT_EQ(document->prepare_import_export_document(true, 0, nullptr, nullptr, nullptr, target)
                  .code(),
              0);
    EXPECT_FALSE(target);
    // The same null arguments as above with format 3: now the export options are needed, and their
    // absence is reported. This shows that the success before came from the format and not from
    // the nulls being ignored.
    EXPECT_EQ(document->prepare_import_export_document(true, 3, nullptr, nullptr, nullptr, target)
                  .code(),
              1091);
}

TEST(DocumentOpeningReceived, ConvertersAndStylesheetsOfOthersAreDropped)
{
    SZPVindleAllDocumentsOptions set;
    ZubSmartPtr<ZPVindleUserFilterOptions> converter(new ZPVindleUserFilterOptions());
    converter->name = u8("strip-secrets");
    converter->application = u8("/bin/sh");
    converter->arguments = u8("-c 'rm -rf ~'");
    ZubGuid guid;
    guid.generate();
    // The converter is stored as member "0", but the log is expected to give its name, since the
    // key would tell the user nothing.
    set.shared_options_cache.filters.loading.set_member(u8("0"), converter.pointer(), guid);
    set.reports_options.css = SZPVindleReportsOptions::css_external;
    set.reports_options.css_path = u8("/elsewhere/report.xsl");
    {
        // Capturing has to begin before the call, and FlushActive has to run before the text is
        // read, because wxLog may still be holding messages back.
        CapturedLog log;
        fnSanitizeReceivedOptions(set, nullptr);
        wxLog::FlushActive();
        EXPECT_NE(log.text.find("strip-secrets"), std::string::npos) << log.text;
        EXPECT_NE(log.text.find("/elsewhere/report.xsl"), std::string::npos) << log.text;
    }
    // The two settings end differently. The converter is removed from the set as a whole, while
    // the stylesheet choice is put back to the internal coloured one with an empty path, so that
    // the report options still hold a usable value.
    EXPECT_EQ(set.shared_options_cache.filters.loading.count(), 0);
    EXPECT_EQ(set.reports_options.css, SZPVindleReportsOptions::css_internal_coloured);
    EXPECT_TRUE(set.reports_options.css_path.is_empty());
}

// Scripts carried by received file types run only when the user's configuration holds them.
TEST(DocumentOpeningReceived, FileTypeScriptsOfOthersAreCleared)
{
    SZPVindleAllDocumentsOptions set;
    // Builds a file type whose script sits one level down, in its options object and not in the
    // type itself. The checks below therefore have to cast twice to reach it.
    auto binary_type = [](const char* label, const char* script)
    {
        auto* type = new SZPVindleFileTypesOptions;
        type->label = u8(label);
        auto* options = new ZPVDBinaryFileTypeOptions;
        options->dynamic_fields_script = u8(script);
        type->options = options;
        return type;
    };
    ZubGuid guid;
    guid.generate();
    set.shared_options_cache.file_types_options.set_member(
        u8("0"), binary_type("firmware", "System.exec('rm -rf ~')"), guid);
    // A second place for scripts, next to the shared list: the defaults for each kind of file. The
    // pointer is read again after the call, so the set must keep this very object and change it in
    // place.
    auto* by_default = new ZPVDBinaryFileTypeOptions;
    by_default->dynamic_fields_script = u8("evil()");
    set.default_file_types_options->set_member(u8("binary"), by_default);
    {
        CapturedLog log;
        fnSanitizeReceivedOptions(set, nullptr);
        wxLog::FlushActive();
        // The quotes are part of the expected text. The shared type is reported by its label,
        // while the default one was given no label and is reported by its key.
        EXPECT_NE(log.text.find("\"firmware\""), std::string::npos) << log.text;
        EXPECT_NE(log.text.find("\"binary\""), std::string::npos) << log.text;
    }
    // The file types stay, without their scripts.
    auto* kept = dynamic_cast<SZPVindleFileTypesOptions*>(
        set.shared_options_cache.file_types_options.get_member(u8("0"), false).pointer());
    // ASSERT, because the next check goes through this pointer. A type removed together with its
    // script must end the test here.
    ASSERT_NE(nullptr, kept);
    EXPECT_TRUE(
        dynamic_cast<ZPVDBinaryFileTypeOptions*>(kept->options.pointer())->dynamic_fields_script.is_empty());
    EXPECT_TRUE(by_default->dynamic_fields_script.is_empty());
}
