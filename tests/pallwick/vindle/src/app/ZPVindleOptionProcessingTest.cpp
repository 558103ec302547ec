// Option processing on a headless application core: refusals, run modes, start modes, the
// switches reaching the options set, the output formats with their export options, and the
// command-line document (made by a fake through the creation hook).
#include "pallwick/vindle/src/app/ZPVindleOptionProcessing.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/remote/ZPFSCUrlFileSystemPlugin.h"
#include "pallwick/common/src/remote/ZPFSCUrlUrl.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"
#include "pallwick/common/src/zpfsclisccplugin/ZPFSCliSccFileSystemPlugin.h"
#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"
#include "pallwick/vindle/src/app/ZPVindleInertProgressView.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "tests/pallwick/vindle/src/app/AppTestShell.h"
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"
#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"
#include "tests/support/TempFile.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Export options of every format, recording what the command line sets.
class ZPVindleCmdLineTestExportOptions : public ZPVindleDocumentExportOptions
{
public:
    // Access mode is fixed at 0 and assignment copies nothing, so the values recorded here stay
    // with the object whose setters were called. A copy made by assignment would still show the
    // initial values.
    std::int32_t get_access_mode(std::int32_t) const override { return 0; }
    IZPConfigurationObject& operator=(const IZPConfigurationObject&) override { return *this; }
    ZubError set_sub_reports_format(std::int32_t format) override
    {
        sub_format = format;
        return 0;
    }
    ZubError set_embed_file_reports(bool value) override
    {
        embed = value;
        return 0;
    }
    void set_for_files(bool value) override { for_files = value; }
    ZubError set_location_information(std::int32_t mode, const SSourceDescription& where) override
    {
        location.set(mode, where);
        return 0;
    }
    // The initial values differ from those the tests expect: formats 3 and 4 for sub_format, and 0
    // or more for the four patch numbers. A field still at 9 or -1 therefore means that its setter
    // or hook did not run.
    int sub_format = 9;
    bool embed = false;
    bool for_files = false;
    int patch[4] = {-1, -1, -1, -1};
    std::string stylesheet, title;
    SInOutLocation location;
    // The options set is given this class as wxClassInfo, through CLASSINFO. That needs the
    // declare and implement macros as a pair, plus a default constructor, so that wxWidgets can
    // create objects from the class information alone.
    wxDECLARE_DYNAMIC_CLASS(ZPVindleCmdLineTestExportOptions);
};
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleCmdLineTestExportOptions, ZPVindleDocumentExportOptions);

namespace
{
using FakeShell = vindle_test::AppTestShell;


ZPVindleCmdLineTestExportOptions& fake(ZPVindleDocumentExportOptions& options)
{
    // The cast is to a reference, so options of another class throw std::bad_cast instead of
    // yielding null. Every set whose export options end up here must first have gone through
    // declare_fake_classes.
    return dynamic_cast<ZPVindleCmdLineTestExportOptions&>(options);
}

// A comparison document (a folder one when `collection`) that takes the working set as its
// own.
class FakeDocument : public doc_test::TestDocument
{
public:
    bool set_diff_options_from_application(const SZPVindleAllDocumentsOptions* set,
                                           std::int32_t, std::int32_t, NQUserInterface*) override
    {
        // Copies the working set into the document's own options, so the document holds its own
        // values instead of pointing at the caller's set. The indices and the user interface play
        // no part.
        full->alldocs_options->assign_all(*set);
        return true;
    }
};

std::string utf8_of(const ZubDescStr& text)
{
    return std::string(text.to_wx().utf8_str());
}

// Refusals leave their wording in the calling thread's error description. Most share code 1023, so
// the tests need this text to tell which check refused the line.
std::string pending_text()
{
    return utf8_of(ZubError::get_thread_description().message);
}

// The parser of `args` (split at spaces), parsed with the program's option table.
class Parsed
{
public:
    // Builds argv by hand without a shell: runs of spaces separate words and a tilde stands for a
    // space inside one. For example "--cli -T~R" gives "vindle", "--cli" and "-T R", so the title
    // is " R". Paths placed in args must contain neither a space nor a tilde. There is no quoting.
    explicit Parsed(const std::string& args)
    {
        words.push_back("vindle");
        std::string word;
        // The added space ends the last word, which would otherwise never be pushed.
        for (char c : args + " ") {
            if (c == ' ') {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
            } else
                word += c == '~' ? ' ' : c;
        }
        // The pointers are taken only once words is complete. A later push_back could reallocate
        // the vector and leave argv pointing at freed or moved characters, and for the same reason
        // a Parsed should not be copied.
        for (std::string& w : words)
            argv.push_back(w.data());
        parser = std::make_unique<wxCmdLineParser>(int(argv.size()), argv.data());
        fnSetupCommandLineParser(*parser);
        // The argument false keeps wxWidgets from showing the usage text on an error. Parse
        // returns 0 only when the line was accepted; a request for help gives -1 and a syntax
        // error a positive number.
        ok = parser->Parse(false) == 0;
    }
    std::vector<std::string> words;
    std::vector<char*> argv;
    std::unique_ptr<wxCmdLineParser> parser;
    bool ok = false;
};

// Tests go in by one of two ways. apply() runs the whole processing with a working set that the
// test sees only as the copy in set_at_creation. outputs() runs the later steps on set_holder,
// whose export options can be read back through exported(). In both, the document comes from the
// creation hook, which records what it was given.
class ZPVindleOptionProcessingTest : public testing::Test
{
protected:
    // Many tests call TearDown and SetUp themselves to get a fresh application for the next
    // command line. The temporary directory is a member and is not renewed, so files written
    // before such a restart survive it and the paths in a, b and c stay the same.
    void SetUp() override
    {
        // Both variables are set before the application is built, so configuration looked up
        // through them is found in the temporary directory and not in the settings of whoever runs
        // the tests.
        setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
        setenv("HOME", home.path.c_str(), 1);
        fnInstallCommandLineProcessing();
        app = std::make_unique<ZPVindleApp>(shell, true,
                                            std::make_unique<ZPVindleInertProgressView>());
        a = home.file("a.txt");
        b = home.file("b.txt");
        c = home.file("c.txt");
        for (const std::string& f : {a, b, c})
            std::ofstream(f) << "x\n";
        SZPVindleCmdLineHooks& hooks = fnCmdLineHooks();
        // Stands in for document creation. The options, the usage and the set are copied, because
        // the tests read them after the processing has returned. The lambda holds this fixture's
        // address, which is one reason why TearDown must clear the hooks.
        hooks.create_document = [this](ZPVindleApp&, const ZPVindleDocument::SOptions& options,
                                       const SZPVindleCmdLineUsage& use, NQUserInterface*,
                                       SZPVindleAllDocumentsOptions& set,
                                       ZubSmartPtr<ZPVindleDocument>& out) {
            created = std::make_unique<ZPVindleDocument::SOptions>(options);
            usage = use;
            set_at_creation.assign_all(set);
            if (make_document) {
                auto* document = new FakeDocument();
                // The flag is read at creation, so a test sets folder_document before it calls
                // apply() or outputs(). Changing it afterwards has no effect on the document
                // already made.
                document->collection = folder_document;
                out = document;
            }
            return ZubError(0);
        };
        hooks.set_patch_options = [](ZPVindleDocumentExportOptions& options, int source, int target,
                                     int kind, int lines) {
            int* p = fake(options).patch;
            p[0] = source, p[1] = target, p[2] = kind, p[3] = lines;
            return ZubError(0);
        };
        hooks.set_stylesheet = [](ZPVindleDocumentExportOptions& options, const ZubDescStr& path) {
            fake(options).stylesheet = utf8_of(path);
            return ZubError(0);
        };
        hooks.set_report_title = [](ZPVindleDocumentExportOptions& options, const ZubDescStr& t) {
            fake(options).title = utf8_of(t);
            return ZubError(0);
        };
        // The same function serves this hook and renew_set, so a set passed to either declares the
        // fake classes that fake() relies on.
        hooks.working_set_reset = &declare_fake_classes;
        renew_set();
    }
    void TearDown() override
    {
        // The application goes first, while the plug-ins, hooks and factories are still in place.
        // Those are shared by the whole process and would reach the next test if they were not
        // reset. The records of the creation hook and the flag folder_document are left alone: the
        // records last until the next creation, the flag until a test changes it.
        app.reset();
        IZPDCFileSystemPlugin::uninstall_all();
        ZPVindleApp::hooks() = ZPVindleApp::SHooks();
        ZPVindleApp::plugin_factories() = ZPVindleApp::SPluginFactories();
        fnSetStandardStreamUrlHook({});
        fnCmdLineHooks() = SZPVindleCmdLineHooks();
    }
    // A fresh working set whose export classes are the fake ones.
    void renew_set()
    {
        // The old set is destroyed here, and pointers obtained earlier from exported() must not be
        // used after it.
        set_holder = std::make_unique<SZPVindleAllDocumentsOptions>();
        declare_fake_classes(*set_holder);
    }
    static void declare_fake_classes(SZPVindleAllDocumentsOptions& target)
    {
        // These three keys cover the formats the tests read back: 3 for a patch, 4 for XML and 5
        // for HTML.
        for (const char* key : {"unixpatch_export", "xml_export", "html_export"})
            target.export_options.set_member_class(ZPXmlItem::utf8(key),
                                                   CLASSINFO(ZPVindleCmdLineTestExportOptions));
    }
    // The whole option processing; `files` are appended.
    ZubError apply(const std::string& args)
    {
        // The parser is kept in a member because a test may need its argv after the call. A line
        // that does not parse is reported through EXPECT, since gtest's ASSERT macros cannot be
        // used in a function that returns a value, and the processing still runs.
        parsed = std::make_unique<Parsed>(args);
        EXPECT_TRUE(parsed->ok) << args;
        return fnApplyCommandLine(*app, *parsed->parser);
    }
    // The steps from the file arguments on, with this fixture's set (whose export classes
    // are the fake ones).
    ZubError outputs(const std::string& args)
    {
        parsed = std::make_unique<Parsed>(args);
        EXPECT_TRUE(parsed->ok) << args;
        wxCmdLineParser& parser = *parsed->parser;
        // The run flags are set by hand because this path skips the steps before the file
        // arguments. The format starts at 0 for a quiet run and at 9 otherwise, so a 9 read
        // afterwards means that no format was chosen.
        app->quiet = parser.Found("q");
        app->command_line_only = parser.Found("cli");
        app->output_format = app->quiet ? 0 : 9;
        // Options and export location start empty on each call, but set_holder does not. Export
        // options made by one call are still there in the next unless renew_set() comes between
        // them.
        options = ZPVindleDocument::SOptions();
        export_location = SSourceDescription();
        SZPVindleFileArguments arguments;
        arguments.locked_ui = app->quiet;
        ZubError code = fnApplyFileArguments(parser, arguments, options, export_location);
        // Codes from 1000 up end the sequence and are handed to the test; lower codes let the
        // output stage go on.
        if (code >= 1000)
            return code;
        SZPVindleOutputStage stage;
        stage.options = &options;
        stage.set = set_holder.get();
        stage.export_location = &export_location;
        return fnApplyOutputModes(*app, parser, stage);
    }
    // Looks up the options of one format in set_holder and gives null when the search reports an
    // error, as it may for a format that was never asked for. The local smart pointer is gone on
    // return, so the result is valid only as long as the set keeps the object.
    ZPVindleCmdLineTestExportOptions* exported(int format)
    {
        ZubSmartPtr<ZPVindleDocumentExportOptions> out;
        if (ZPVindleDocumentExportOptions::find_options(set_holder->export_options, true, format, out) != 0)
            return nullptr;
        return &fake(*out);
    }
    // Reads the set as it was when the document was created, which is how a test sees the effect
    // of switches after apply(). It says nothing about set_holder.
    const ZPVDTextDiffOptions& text_options() const
    {
        return *fnGetTextDiffOptionsRo(set_at_creation);
    }

    vindle_test::TempDir home;
    // Declared before app, which is built on it, so that it is destroyed after the application.
    FakeShell shell;
    std::unique_ptr<ZPVindleApp> app;
    std::unique_ptr<Parsed> parsed;
    std::string a, b, c;
    bool make_document = true;
    bool folder_document = false;
    std::unique_ptr<ZPVindleDocument::SOptions> created;
    SZPVindleCmdLineUsage usage;
    std::unique_ptr<SZPVindleAllDocumentsOptions> set_holder;
    SZPVindleAllDocumentsOptions set_at_creation;
    ZPVindleDocument::SOptions options;
    SSourceDescription export_location;
};

TEST_F(ZPVindleOptionProcessingTest, RefusalsCarryTheirMessage)
{
    std::ofstream(home.file("s.xsl")) << "<x/>";
    const std::string ab = " " + a + " " + b;
    struct Row
    {
        std::string args;
        const char* message;
    };
    // Names are matched by case: Diff2 and Output are refused while diff2 and output are accepted.
    // In "output,,no_mru" the empty element is itself an unknown flag, hence the two spaces in the
    // message. 2147483648 is one more than a signed 32-bit integer can hold. The log target lies
    // below a.txt, a regular file, so it cannot be opened.
    const Row rows[] = {
        {"--cli", "invalid start mode type."},
        {"--cli --mode Diff2" + ab, "user interface mode Diff2 not handled"},
        {"--cli --flags1 Output" + ab, "unknown flag Output in parameter flags1"},
        {"--cli --flags1 output,,no_mru" + ab, "unknown flag  in parameter flags1"},
        {"--cli --to-flags read_only" + ab, "read_only flag forbidden for result"},
        {"--cli --to-flags output" + ab, "output flag redundant for result"},
        {"--cli" + ab + " " + c + " " + a, "too many file names (4)"},
        {"--cli --mode merge3" + ab, "not enough files names in input for requested mode merge3"},
        {"--cli --factory --default" + ab,
         "cannot specify more than one of --factory, --default, --options-set or --doc-settings"},
        {"--cli --options-set nope" + ab, "unknown options set nope"},
        {"--cli -Y replace-with-app-settings -N replace-with-app-settings" + ab,
         "setting keyword replace-with-app-settings repeated"},
        {"--cli -Y nope" + ab, "unknown setting keyword nope"},
        {"--cli --open-conflict --mode merge2 " + a, "cannot define both --open-conflict and mode"},
        {"--cli --doc-type nope" + ab, "invalid document type: nope"},
        {"--cli -u -c" + ab, "too many output modes specified"},
        {"--cli -X none -u" + ab, "too many output modes specified"},
        {"--cli -X bogus" + ab, "wrong value for export format"},
        {"--cli -E" + ab, "cannot set sub-report format when main format is not XML or HTML"},
        {"--cli --scope all" + ab,
         "cannot set scope when main format is not Unix patch, XML or HTML"},
        {"--cli -T t" + ab, "cannot set report title when main format is not XML or HTML"},
        {"--cli -X html -S " + home.file("s.xsl") + ab,
         "XSL stylesheet can be specified only for XML report"},
        {"--cli --context=-1" + ab, "wrong value for context lines"},
        {"--cli --unified=-1" + ab, "wrong value for context lines"},
        {"--cli -C 2147483648" + ab, "wrong value for context lines"},
        {"--cli --open-conflict", "missing input files (with --doc-settings or 2/3 files or "
                                  "directories).\nType merge --help for more help."},
        {"--cli --doc-settings=" + ab, "missing input files (with --doc-settings or 2/3 files or "
                                       "directories).\nType merge --help for more help."},
        {"--cli --log-to " + a + "/below" + ab, "invalid log URL"},
    };
    for (const Row& row : rows) {
        // gtest has already run SetUp once, so each row first takes that application down. Flags
        // and settings left by one refused line could otherwise change which check refuses the
        // next.
        TearDown();
        SetUp();
        const ZubError code = apply(row.args);
        // An unknown setting keyword is the one row with its own code, 1064; the others give 1023.
        // A new row with another code needs its own case here.
        const bool unknown = std::string(row.message) == "unknown setting keyword nope";
        EXPECT_EQ(unknown ? 1064 : 1023, int(code)) << row.args;
        EXPECT_EQ(row.message, pending_text()) << row.args;
    }
}

// The refusals that need export options or a document, on the fixture's set.
TEST_F(ZPVindleOptionProcessingTest, OutputRefusalsOnTheDocument)
{
    std::ofstream(home.file("s.xsl")) << "<x/>";
    const std::string ab = " " + a + " " + b;
    struct Row
    {
        std::string args;
        const char* message;
    };
    // folder_document is false, so the document made is not a folder comparison and sub-report
    // requests are refused once it exists. These lines would not fail in the same way with a
    // folder document.
    const Row rows[] = {
        {"--cli -X unixpatch" + ab, "sub-report format only valid with folder comparisons."},
        {"--cli -X xml -E -x xml" + ab, "-x and -E are exclusive"},
        {"--cli -X xml -E" + ab, "sub-report format only valid with folder comparisons."},
        {"--cli -u -S " + home.file("s.xsl") + ab,
         "XSL stylesheet can be specified only for XML report"},
    };
    for (const Row& row : rows) {
        // Export options made for one row would still be found by the next, so each row starts
        // from a fresh set.
        renew_set();
        const ZubError code = outputs(row.args);
        EXPECT_EQ(1023, int(code)) << row.args;
        EXPECT_EQ(row.message, pending_text()) << row.args;
    }
    // A location that cannot be written: no capability writable.
    renew_set();
    make_document = true;
    // The steps of outputs() are repeated by hand because that helper clears export_location. The
    // location under test is put in after fnApplyFileArguments, which receives the same variable
    // and could replace it.
    parsed = std::make_unique<Parsed>("--cli -X xml" + ab);
    options = ZPVindleDocument::SOptions();
    SZPVindleFileArguments arguments;
    ASSERT_EQ(0, int(fnApplyFileArguments(*parsed->parser, arguments, options, export_location)));
    IZPDCVFSUrl::SFlags read_only(0x4);
    export_location = fnMakeSourceDescription(ZubDescStr(a.c_str()), false, 0xffff, read_only);
    app->command_line_only = true;
    SZPVindleOutputStage stage{&options, set_holder.get(), &export_location, false};
    EXPECT_EQ(1023, int(fnApplyOutputModes(*app, *parsed->parser, stage)));
    EXPECT_EQ("you must specify a location where to save the document or the report.",
              pending_text());
}

TEST_F(ZPVindleOptionProcessingTest, OutputFormatsAndTheirExportOptions)
{
    const std::string ab = " " + a + " " + b;
    // A difference: XML post-processed with the text-report stylesheet, to standard output.
    ASSERT_EQ(0, int(outputs("--cli" + ab)));
    // Plain --cli and -X xml both end in format 4. What sets them apart is the stylesheet, which
    // is filled in here and empty for raw XML further down.
    EXPECT_EQ(4, app->output_format);
    // The path is stored with its $(...) variables still in place, so the comparison does not
    // depend on where the program is installed or on the language in use.
    EXPECT_EQ("$(app_path)/$(language)/text-report.xsl", exported(4)->stylesheet);
    EXPECT_EQ(0, exported(4)->location.access_mode);
    // The check stops the test before the next statement reads through a null URL.
    ASSERT_TRUE(exported(4)->location.location->url);
    EXPECT_NE(0u, exported(4)->location.location->url->get_capabilities()
                      & IZPDCFileSystem::cap_write);
    // usage was copied inside the creation hook, so this also shows that the format was already
    // settled when the document was made.
    EXPECT_TRUE(usage.export_kind);
    EXPECT_EQ(4, usage.format);

    struct Row
    {
        const char* args;
        int format;
        int kind;
        int lines;
    };
    // The kind is 2 for -u and -U, 1 for -c, -C and --context, and 0 for --normal. Without a
    // number the context is 3 lines. "-U 0" must arrive as 0 and not fall back to 3, and "-U5"
    // shows that the value may be attached to the switch.
    const Row patches[] = {{"--cli -u", 3, 2, 3},     {"--cli -U 0", 3, 2, 0},
                           {"--cli -U5", 3, 2, 5},    {"--cli -c", 3, 1, 3},
                           {"--cli -C 2", 3, 1, 2},   {"--cli --context=2", 3, 1, 2},
                           {"--cli --normal", 3, 0, 3}};
    for (const Row& row : patches) {
        renew_set();
        ASSERT_EQ(0, int(outputs(row.args + ab))) << row.args << pending_text();
        EXPECT_EQ(row.format, app->output_format) << row.args;
        // Source 0 and target 1 are the two compared files, so the patch leads from the first to
        // the second.
        const int* p = exported(3)->patch;
        EXPECT_EQ(0, p[0]);
        EXPECT_EQ(1, p[1]);
        EXPECT_EQ(row.kind, p[2]) << row.args;
        EXPECT_EQ(row.lines, p[3]) << row.args;
        // The default stylesheet is dropped.
        EXPECT_TRUE(exported(4) == nullptr || exported(4)->stylesheet.empty()) << row.args;
    }
    // Raw XML: no default stylesheet; -S names one.
    renew_set();
    ASSERT_EQ(0, int(outputs("--cli -X xml" + ab)));
    EXPECT_EQ(4, app->output_format);
    EXPECT_EQ("", exported(4)->stylesheet);
    renew_set();
    // The name reaches the options just as it was typed. No such file is made in this test, so the
    // option is recorded without one.
    ASSERT_EQ(0, int(outputs("--cli -X xml -S s.xsl" + ab)));
    EXPECT_EQ("s.xsl", exported(4)->stylesheet);
    // Nothing asked.
    renew_set();
    ASSERT_EQ(0, int(outputs("--cli -X none" + ab)));
    // 9 is the value outputs() started with: -X none left the format unset.
    EXPECT_EQ(9, app->output_format);
    EXPECT_FALSE(usage.export_kind);
    // A folder comparison takes sub-reports, scope and title.
    folder_document = true;
    renew_set();
    ASSERT_EQ(0, int(outputs("--cli -X html -x unixpatch --scope bookmarks -T~R" + ab)))
        << pending_text();
    EXPECT_EQ(5, app->output_format);
    // Sub-reports use the same numbers as the main formats, so unixpatch gives 3 here while the
    // report itself is 5.
    EXPECT_EQ(3, exported(5)->sub_format);
    EXPECT_EQ(1, exported(5)->tree_subset_scope);
    // The tilde became a space inside the argument, and the space in front of the title is kept.
    EXPECT_EQ(" R", exported(5)->title);
    renew_set();
    // A patch kind with a report makes patch sub-reports of existing report options.
    EXPECT_EQ(1091, int(outputs("--cli -X xml -E -u" + ab)));
    // The same line returned 1091 on the fresh set, which had no XML options yet. Creating them
    // for format 4 beforehand lets it pass, so the set must not be renewed between this step and
    // the next call.
    ZubSmartPtr<ZPVindleDocumentExportOptions> made;
    ASSERT_EQ(0, int(ZPVindleDocumentExportOptions::find_or_create_options(set_holder->export_options, true,
                                                                           4, made, true)));
    ASSERT_EQ(0, int(outputs("--cli -X xml -E -u" + ab))) << pending_text();
    EXPECT_EQ(4, exported(4)->sub_format);
    EXPECT_TRUE(exported(4)->embed);
    EXPECT_TRUE(exported(3)->for_files);
}

TEST_F(ZPVindleOptionProcessingTest, MergeNeedsAPlaceForItsResult)
{
    const std::string ab = " " + a + " " + b;
    // A merge writes a result, and a quiet run has no window in which to ask for its place. The
    // lines below show what satisfies the check: a source marked as output, a script, or -o.
    // Adding read_only to the output flag takes the place away again.
    EXPECT_EQ(1023, int(apply("-q --mode merge2" + ab)));
    EXPECT_EQ("missing file name to store result", pending_text());
    TearDown();
    SetUp();
    EXPECT_EQ(0, int(apply("-q --mode merge2 --flags1 output" + ab))) << pending_text();
    EXPECT_EQ(0, app->output_format);
    TearDown();
    SetUp();
    EXPECT_EQ(1023, int(apply("-q --mode merge2 --flags1 output,read_only" + ab)));
    EXPECT_EQ("missing file name to store result", pending_text());
    TearDown();
    SetUp();
    EXPECT_EQ(0, int(apply("-q --mode merge2 --pdl-script x.js" + ab))) << pending_text();
    TearDown();
    SetUp();
    EXPECT_EQ(0, int(apply("-q" + ab + " -o " + home.file("out.txt")))) << pending_text();
    // No mode was given, so -o by itself turned two files into a two-way merge. The named file
    // becomes source 3, marked as output.
    EXPECT_EQ(gui_type_merge2, created->gui_type);
    EXPECT_TRUE(created->get_source(3).output);
}

TEST_F(ZPVindleOptionProcessingTest, StartModes)
{
    const std::string ab = " " + a + " " + b;
    struct Row
    {
        std::string args;
        std::int32_t gui_type;
    };
    std::ofstream(home.file("x.crvs")) << "<x/>";
    // Runs with windows start as merges (the application option's default).
    const Row rows[] = {
        {"--cli" + ab, gui_type_diff2},
        {"--cli" + ab + " -o " + home.file("o.txt"), gui_type_merge2},
        {"--cli " + c + ab, gui_type_diff3},
        {"--cli " + c + ab + " -o " + home.file("o.txt"), gui_type_merge3},
        {ab, gui_type_merge2},
        {"--cli --mode diff2" + ab + " " + c, gui_type_diff2},
        {"--cli " + home.file("x.crvs"), gui_type_open},
        {"--mode edit " + home.file("x.crvs"), gui_type_edit},
        {"--cli --default" + ab, gui_type_diff2},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        ASSERT_EQ(0, int(apply(row.args))) << row.args << pending_text();
        ASSERT_TRUE(created) << row.args;
        EXPECT_EQ(row.gui_type, created->gui_type) << row.args;
    }
    // The first of three files is the ancestor; with diff2 the third is ignored.
    TearDown();
    SetUp();
    ASSERT_EQ(0, int(apply("--cli " + c + ab)));
    // The order on the command line is not the order of the sources. For "c a b" the first file
    // goes to source 2, the ancestor, and the other two to sources 0 and 1.
    EXPECT_EQ(c, utf8_of(created->get_source(2).url->get_path()));
    EXPECT_EQ(a, utf8_of(created->get_source(0).url->get_path()));
    EXPECT_EQ(b, utf8_of(created->get_source(1).url->get_path()));
    TearDown();
    SetUp();
    ASSERT_EQ(0, int(apply("--cli --mode diff2" + ab + " " + c)));
    EXPECT_FALSE(created->get_source(2).url);
    // A conflicted file fills the options through its hook; titles still apply.
    TearDown();
    SetUp();
    // Installed after SetUp, because TearDown clears every command-line hook. It fills in just the
    // mode and the result, so whatever else is found in the options afterwards came from the
    // switches.
    fnCmdLineHooks().detect_conflict_sources = [](ZPVindleApp&, const ZPUrlPtr& url,
                                                  NQUserInterface*,
                                                  ZPVindleDocument::SOptions& filled) {
        filled.gui_type = gui_type_merge3;
        filled.get_source_w(3).url = url;
        return ZubError(0);
    };
    ASSERT_EQ(0, int(apply("--open-conflict " + a + " --title0 T"))) << pending_text();
    EXPECT_EQ(gui_type_merge3, created->gui_type);
    // Title numbers are not source indices: --title0 belongs to the ancestor, source 2.
    EXPECT_EQ("T", utf8_of(created->get_source(2).title));
    // A locked interface on a folder comparison is unlocked.
    TearDown();
    SetUp();
    // The flag acts only through the document that the hook makes, so the unlocking depends on the
    // created document and not on the arguments, which are those of the unlocked-by-nothing case
    // below.
    folder_document = true;
    ASSERT_EQ(0, int(apply("--cli -l" + ab)));
    EXPECT_FALSE(app->locked_ui);
    TearDown();
    SetUp();
    // Put back by hand, since TearDown and SetUp leave the flag as it is.
    folder_document = false;
    ASSERT_EQ(0, int(apply("--cli -l" + ab)));
    EXPECT_TRUE(app->locked_ui);
    // Locked with windows and no place for the merge that the start makes.
    TearDown();
    SetUp();
    EXPECT_EQ(1023, int(apply("-l" + ab)));
    EXPECT_EQ("missing file name to store result", pending_text());
}

TEST_F(ZPVindleOptionProcessingTest, SwitchesReachTheOptionsSet)
{
    const std::string ab = " " + a + " " + b;
    ASSERT_EQ(0, int(apply("--cli -i" + ab)));
    EXPECT_FALSE(text_options().comparison.line_options.match_case);
    TearDown();
    SetUp();
    // A trailing minus negates a switch: -i turns case matching off and -i- turns it on.
    ASSERT_EQ(0, int(apply("--cli -i-" + ab)));
    EXPECT_TRUE(text_options().comparison.line_options.match_case);
    TearDown();
    SetUp();
    ASSERT_EQ(0, int(apply("--cli -w --ignore-eol" + ab)));
    // This refers into set_at_creation, which the next creation overwrites, so its fields are
    // checked before another line is applied.
    const ZubLCSTextInput::SOptions& line = text_options().comparison.line_options;
    EXPECT_FALSE(line.match_whitespaces_at_start);
    EXPECT_FALSE(line.match_whitespaces_in_middle);
    EXPECT_FALSE(line.match_whitespaces_at_end);
    EXPECT_FALSE(line.match_line_endings);
    TearDown();
    SetUp();
    int excluded = 0;
    fnCmdLineHooks().exclude_sub_folders = [&](SZPVindleAllDocumentsOptions&) { ++excluded; };
    ASSERT_EQ(0, int(apply("--cli -R" + ab)));
    // Both lines run on the same application with one counter. -R leaves it at 0, and -R- calls
    // the hook once and brings it to 1.
    EXPECT_EQ(0, excluded);
    ASSERT_EQ(0, int(apply("--cli -R-" + ab)));
    EXPECT_EQ(1, excluded);
    TearDown();
    SetUp();
    ASSERT_EQ(0, int(apply("--cli --encoding1 nonsense --encoding2 latin1 --title1~T" + ab)));
    // An unknown encoding name is not refused: the call returns 0 and the source keeps 0xffff. The
    // numbers count from the ancestor here too, so --encoding1 and --title1 belong to source 0 and
    // --encoding2 to source 1.
    EXPECT_EQ(0xffff, created->get_source(0).loading_encoding->encoding);
    EXPECT_NE(0xffff, created->get_source(1).loading_encoding->encoding);
    EXPECT_EQ(" T", utf8_of(created->get_source(0).title));
    TearDown();
    SetUp();
    ASSERT_EQ(0, int(apply("--cli -Y replace-with-app-settings" + ab)));
    EXPECT_EQ(1, int(app->user_settings.get_answer(6)));
    // No effect: the same options as without them.
    TearDown();
    SetUp();
    ASSERT_EQ(0, int(apply("--cli" + ab)));
    // Copies are needed because the second run overwrites both created and set_at_creation.
    const ZPVindleDocument::SOptions plain = *created;
    SZPVindleAllDocumentsOptions plain_set;
    plain_set.assign_all(set_at_creation);
    TearDown();
    SetUp();
    ASSERT_EQ(0, int(apply("--cli -F --threads 4 --reorder --reorder2" + ab)));
    EXPECT_TRUE(plain.equals(*created));
    EXPECT_EQ(*fnGetTextDiffOptionsRo(plain_set), *fnGetTextDiffOptionsRo(set_at_creation));
}

TEST_F(ZPVindleOptionProcessingTest, StdoutEncodingEvaluatesTheConsoleEncoding)
{
    std::vector<std::string> evaluated;
    auto record = [&](ZPVindleApp&, const ZubDescStr& text) { evaluated.push_back(utf8_of(text)); };
    const std::string ab = " " + a + " " + b;
    // The hook has to be set again after each restart, because TearDown replaces the hooks with
    // empty ones.
    fnCmdLineHooks().evaluate_text = record;
    ASSERT_EQ(0, int(apply("--cli --stdout-encoding nonsense" + ab)));
    EXPECT_EQ(0xffff, app->stdout_encoding);
    EXPECT_TRUE(evaluated.empty());
    TearDown();
    SetUp();
    fnCmdLineHooks().evaluate_text = record;
    ASSERT_EQ(0, int(apply("--cli --stdout-encoding latin1" + ab)));
    ASSERT_EQ(1u, evaluated.size());
    // The evaluated text carries the encoding's full name, ISO-8859-1, and not the alias latin1
    // that was typed.
    EXPECT_EQ("System.Console.output_encoding='ISO-8859-1'", evaluated[0]);
}

TEST_F(ZPVindleOptionProcessingTest, GuiTypeNames)
{
    std::int32_t type = 0;
    for (const char* name : {"view", "edit", "diff2", "diff3", "merge2", "merge3"}) {
        ASSERT_EQ(0, int(fnGuiTypeFromName(ZubDescStr(name), type)));
        ZubDescStr back;
        ASSERT_EQ(0, int(fnGuiTypeToName(type, back)));
        EXPECT_EQ(name, utf8_of(back));
    }
    // A default-constructed name is accepted and leaves the caller's value alone. The 4 is there
    // only so that a change would show.
    type = 4;
    EXPECT_EQ(0, int(fnGuiTypeFromName(ZubDescStr(), type)));
    EXPECT_EQ(4, type);
    ZubDescStr name;
    EXPECT_EQ(1023, int(fnGuiTypeToName(8, name)));
    EXPECT_EQ("numeric user interface mode 8 invalid", pending_text());
}

// The run host is the console exactly when option processing makes a command-line run.
TEST_F(ZPVindleOptionProcessingTest, ConsoleHostMatchesCommandLineRun)
{
    const std::string ab = " " + a + " " + b;
    // Each line must be accepted, as a refusal stops the test. That is why the quiet and the
    // locked line name a result with -o: both would start a merge with no place to store it.
    const std::string lines[] = {
        ab,
        "--cli" + ab,
        "-q" + ab + " -o " + home.file("o.txt"),
        "--sip" + ab + " -o " + home.file("o.txt"),
        "-l" + ab + " -o " + home.file("o.txt"),
        "--watch-merge" + ab,
        "--prompt" + ab,
        "-X xml" + ab + " -O -",
        "-X html" + ab + " -O -",
        "-X none" + ab,
        "-u" + ab + " -O -",
        "-c" + ab + " -O -",
        "--normal" + ab + " -O -",
        "-U 2" + ab + " -O -",
        "-C 1" + ab + " -O -",
        "--cli -u" + ab,
        "--cli -X xml" + ab,
        "--cli -X none" + ab,
        "-i" + ab,
        "-w-" + ab,
        "--ignore-eol" + ab,
        "-R-" + ab,
        "--factory" + ab,
        "--default" + ab,
        "--title1 t" + ab,
        "--encoding0 utf-8" + ab,
        "--to-flags no_mru" + ab,
        "--flags1 no_mru,read_only" + ab,
        "--mode diff2" + ab,
        "--mode merge2" + ab + " -o " + home.file("o.txt"),
        "-o " + home.file("o.txt") + ab,
        " " + c + ab,
        " " + c + ab + " -o " + home.file("o.txt"),
        "-L fr" + ab,
        "--no-macros" + ab,
        "-Y replace-with-app-settings" + ab,
        "--stdout-encoding utf-8" + ab,
        "--app-settings-file-read-only" + ab,
        "-F --reorder" + ab,
        "--threads 3" + ab,
    };
    // Without --cli the default export location comes before the format: "-O -" names it.
    for (const std::string& line : lines) {
        TearDown();
        SetUp();
        const ZubError code = apply(line);
        ASSERT_EQ(0, int(code)) << line << " " << pending_text();
        // fnChooseRunHost works from the raw arguments, while the application's answer comes after
        // full processing. Two separate decisions must therefore agree, and a new switch that
        // changes the kind of run has to be known to both and gain a line above.
        EXPECT_EQ(fnChooseRunHost(int(parsed->argv.size()), parsed->argv.data(), true)
                      == ERunHost::console,
                  app->is_command_line_run())
            << line;
    }
}

TEST_F(ZPVindleOptionProcessingTest, LogTargetIsCreatedOrAppended)
{
    const std::string log = home.file("log.txt");
    std::ofstream(log) << "old\n";
    ASSERT_EQ(0, int(fnOpenLogTarget(*app, true, ZubDescStr(log.c_str()))));
    EXPECT_TRUE(bool(app->log_stream));
    ASSERT_EQ(0, int(fnOpenLogTarget(*app, false, ZubDescStr((home.file("new.txt")).c_str()))));
    // log.txt is a regular file, so nothing can be created below it. The refusal leaves its
    // message just as the command-line form --log-to does.
    EXPECT_EQ(1023, int(fnOpenLogTarget(*app, false, ZubDescStr((log + "/x").c_str()))));
    EXPECT_EQ("invalid log URL", pending_text());
}
} // namespace

// The command line's plug-ins: the remote-site plug-in is the registry's second entry, so
// remote arguments become remote URLs, and the registry hands it the running application.
TEST_F(ZPVindleOptionProcessingTest, RemoteSitesAreTheSecondPlugin)
{
    CZUBList<IZPDCFileSystemPlugin::SPluginInstance*> registry = IZPDCFileSystemPlugin::get_registry();
    // The count is asserted before the iterator is moved, so that the step below stays inside the
    // list. The position itself is under test: inserting a plug-in before this one breaks it.
    ASSERT_EQ(4, registry.Count());
    auto second = registry.Begin();
    ++second;
    EXPECT_EQ(ZPFSCUrlFileSystemPlugin::get_instance(),
              IZPDCFileSystemPlugin::SPluginInstance::get_plugin(**second));
    // The cast gives a pointer to the ZPApp base, so that the same base subobject is compared on
    // both sides.
    EXPECT_EQ(static_cast<ZPApp*>(app.get()), IZPDCFileSystemPlugin::get_application_services());
    const ZPUrlPtr url = IZPDCFileSystemPlugin::make_url(
        ZubDescStr("sftp://h/a", ZUB_STR_END, ZubEnc::utf8));
    // The cast gives null if another plug-in had claimed the sftp text and made a URL of its own
    // class.
    EXPECT_NE(nullptr, dynamic_cast<ZPFSCUrlUrl*>(url.pointer()));
}

// The source-control plug-in is the registry's third entry, between remote sites and the
// special sources; without tool descriptions it takes no text.
TEST_F(ZPVindleOptionProcessingTest, SourceControlIsTheThirdPlugin)
{
    CZUBList<IZPDCFileSystemPlugin::SPluginInstance*> registry = IZPDCFileSystemPlugin::get_registry();
    ASSERT_EQ(4, registry.Count());
    auto third = registry.Begin();
    ++third;
    ++third;
    // The singleton is converted to the plug-in interface first, because the registry hands out
    // interface pointers.
    EXPECT_EQ(static_cast<IZPDCFileSystemPlugin*>(ZPFSCliSccFileSystemPlugin::get_instance()),
              IZPDCFileSystemPlugin::SPluginInstance::get_plugin(**third));
    ZubError error;
    EXPECT_FALSE(ZPFSCliSccFileSystemPlugin::get_instance()->handles_url(
        ZubDescStr("svn://h/a", ZUB_STR_END, ZubEnc::utf8), IZPDCVFSUrl::SFlags(), error, nullptr, nullptr));
}
