// The patch import options: defaults, XML keys in order and required, copies, the reading of
// a patch, the resolution of its file names (checked against lsdiff), the existence of patch
// sides, the rejection output and concurrent appends of rejected texts.
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchImportOptions.h"

#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"
#include "pallwick/common/src/vfs/local/FileSystemDataCollector.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPVindleConfigurationScript.h"
#include "pallwick/vindle/src/document/ZPVDDocument.h"
#include "tests/pallwick/common/src/config/ConfigScriptHost.h"
#include "tests/pallwick/common/src/config/ConfigTestSupport.h"
#include "tests/pallwick/vindle/src/document/ZPVDOutputsTestSupport.h"
#include "tests/pallwick/vindle/src/document/ZPVDTestDocument.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vindle_test;

namespace
{
using Options = ZPVindleDocumentUnixPatchImportOptions;

// The EXPECT here only records a failed save and goes on, so the returned dump may then be
// incomplete. The element name has to match the one that loaded() asks for.
std::string saved(const Options& options)
{
    XmlSerializer xml;
    EXPECT_EQ(0, options.save_to_xml(xml, u8("unixpatch_import"), nullptr, 0));
    return peer_dump(str(xml.GetXML()));
}

// Returns the load's own code instead of checking it, because the callers expect both 0 and the
// refusal 1116. Only the parsing of the text has to succeed.
int loaded(Options& options, const std::string& text)
{
    XmlSerializer xml;
    EXPECT_EQ(0, xml.Parse(u8(text)));
    return options.load_from_xml(xml, u8("unixpatch_import"), nullptr);
}

struct PatchImportFiles : testing::Test
{
    TempDir dir;
    RecordingUi ui;
    ZubSmartPtr<ZPVDTestDocument> document{new ZPVDTestDocument()};
    PatchImportFiles()
    {
        // url() goes through a static function of the plugin class, so the local file system is
        // registered before a test body runs. The two functions passed are the pair that creates
        // and destroys the plugin.
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
    }
    ~PatchImportFiles() override
    {
        // The hooks are global state that tests overwrite, in one case with a lambda that refers
        // to a local variable. Putting back default-constructed hooks keeps such a lambda from
        // being called once its test has ended.
        ZPVDDocument::desktop_hooks() = ZPVDDocument::SDesktopHooks();
        IZPDCFileSystemPlugin::uninstall_all();
    }
    ZPUrlPtr url(const std::string& path) { return IZPDCFileSystemPlugin::make_url(u8(path)); }

    // read_import_data from a patch text in a file (access mode 0).
    ZubError read(Options& options, const std::string& patch,
                  ZubSmartPtr<ZPDocumentImportExportData>& data,
                  ZubSmartPtr<ZPDocumentImportExportState>& state)
    {
        // Each call overwrites the same file, so in.patch holds the text read last. The comparison
        // with lsdiff runs the tool on this very path.
        const std::string path = dir.path + "/in.patch";
        write_file(path, patch);
        SSourceDescription where;
        where.url = url(path);
        // The 0 is the access mode, so a mode that a test has set before is replaced along with
        // the location. ReadingThePatch depends on that after its clipboard cases.
        options.location.set(0, where);
        return options.read_import_data(false, 3, *document, nullptr,
                                        &ui, data, state);
    }
};

// A patch entry that creates a file: the old side is /dev/null with a date at the epoch and an
// empty old range. Resolving side 0 of it gives an entry without URL that does not exist.
const char* const created_file = "--- /dev/null\t1970-01-01 00:00:00.000000000 +0000\n"
                                 "+++ b/new.c\t2024-03-01 10:00:00.000000000 +0000\n"
                                 "@@ -0,0 +1 @@\n+x\n";
} // namespace

TEST(ZPVindleDocumentUnixPatchImportOptionsTest, DefaultsXmlOrderAndCopies)
{
    Options options;
    EXPECT_EQ(3, options.unique_format);
    EXPECT_TRUE(options.handles_import());
    EXPECT_EQ(15, options.import_usage);
    EXPECT_EQ(5, options.source);
    EXPECT_EQ(5, options.target);
    EXPECT_EQ(1, options.reject_aside);
    EXPECT_EQ(65535, options.patch_forced_encoding);
    // Three states are kept in one integer. 2 is the unset state, which a script reads as
    // undefined; setting false from a script stores 0.
    EXPECT_EQ(2, options.reversed);
    EXPECT_EQ(2, options.patching_may_remove);
    EXPECT_TRUE(options.preview);
    EXPECT_FALSE(options.from_clipboard);
    EXPECT_TRUE(options.partial_application_allowed);
    EXPECT_TRUE(options.reject_to_file);
    EXPECT_TRUE(options.reject_remain_to_clipboard);
    EXPECT_EQ("rej", str(options.reject_extension));
    EXPECT_EQ(-1, options.context_lines);
    EXPECT_EQ(-1, options.max_line_moves);
    EXPECT_EQ(0, options.path_steps_to_remove);
    EXPECT_TRUE(options.mark_patched_items);

    // Every value set here differs from its default, so a key that is not written or not read
    // shows up in the comparisons below. The import usage is changed too, to prove that it stays
    // out of the XML.
    options.source = 1;
    options.target = 0;
    options.reversed = 1;
    options.context_lines = 2;
    options.reject_extension = u8("orig");
    options.import_usage = 3;
    // Finding the text at position 0 means that the dump starts with it, which fixes the order of
    // the keys as well as their values. Whatever follows the word location is left open.
    EXPECT_EQ(0u, saved(options).find(
                      "unixpatch_import unique_format=3 tree_subset_scope=0 source=1 target=0 "
                      "reject_aside=1 patch_forced_encoding=65535 context_lines=2 "
                      "max_line_moves=-1 path_steps_to_remove=0 reversed=1 patching_may_remove=2 "
                      "preview=yes partial_application_allowed=yes from_clipboard=no "
                      "reject_to_file=yes reject_remain_to_clipboard=yes reject_extension=orig "
                      "mark_patched_items=yes\n  input_options access_mode=0\n    location"))
        << saved(options);

    // Read back from unique_format 9; the import usage is not stored.
    XmlSerializer xml;
    ASSERT_EQ(0, options.save_to_xml(xml, u8("unixpatch_import"), nullptr, 0));
    std::string text = str(xml.GetXML());
    // The stored attribute unique_format="3" is 17 characters long, the count given to replace()
    // below. The raw XML is edited here, since the dump made by saved() is not what the parser
    // takes.
    const std::size_t at = text.find("unique_format=\"3\"");
    ASSERT_NE(std::string::npos, at);
    text.replace(at, 17, "unique_format=\"9\"");
    Options back;
    EXPECT_EQ(0, loaded(back, text));
    // The 9 in the text neither fails the load nor replaces the object's own format: the number
    // belongs to the class and not to the stored data.
    EXPECT_EQ(3, back.unique_format);
    EXPECT_EQ(15, back.import_usage);
    EXPECT_TRUE(back == options) << "the import usage is not compared";
    EXPECT_EQ("orig", str(back.reject_extension));

    // Every key required: without "reversed" the earlier keys are read, the later kept.
    std::string cut = str(xml.GetXML());
    // The leading space belongs to the removed piece: one space, eight letters, the equals sign
    // and three characters for the quoted 1 make 13. The neighbouring attributes stay separated by
    // a single space.
    const std::size_t r = cut.find(" reversed=\"1\"");
    ASSERT_NE(std::string::npos, r);
    cut.erase(r, 13);
    Options partial;
    // Loading is not all or nothing. context_lines comes before the missing key and has become 2,
    // while reversed keeps its default 2 although 1 was saved, and reject_extension stays rej
    // although the text says orig. A caller that gets 1116 holds a half-loaded object.
    EXPECT_EQ(1116, loaded(partial, cut));
    EXPECT_EQ(2, partial.context_lines);
    EXPECT_EQ(2, partial.reversed);
    EXPECT_EQ("rej", str(partial.reject_extension));

    // operator= copies the usage, the transfer does not; the forced encoding is compared.
    Options copy;
    // A format number that no source object has, so that the check after the assignment can tell a
    // kept value from a copied one.
    copy.unique_format = 9;
    // The cast selects the assignment from the configuration base class; without it the class's
    // own copy assignment could be chosen and the base version would go untested.
    copy = static_cast<const IZPConfigurationObject&>(options);
    EXPECT_EQ(9, copy.unique_format);
    EXPECT_EQ(3, copy.import_usage);
    Options transferred;
    transferred.doc_to_doc_transfer(static_cast<const ZPVindleDocumentExportOptions&>(options));
    EXPECT_EQ(15, transferred.import_usage);
    // The two still differ in the import usage, 15 against 3, which the comparison ignores.
    // Changing the forced encoding alone is then enough to make them unequal.
    EXPECT_TRUE(transferred == options);
    transferred.patch_forced_encoding = 1252;
    EXPECT_FALSE(transferred == options);
    EXPECT_EQ(3, static_cast<Options&>(*options.clone()).import_usage);

    CZUBList<STargetDescription> targets;
    // These options serve the import only: target descriptions and embedded file reports are
    // refused with a code, and format 3 is accepted just with the flag false.
    EXPECT_EQ(1007, options.get_target_descriptions(true, 3, targets).code());
    EXPECT_TRUE(options.handles_format(false, 3));
    EXPECT_FALSE(options.handles_format(true, 3));
    EXPECT_EQ(1091, options.set_embed_file_reports(false).code());

    SZPVindleAllDocumentsOptions set;
    ZubSmartPtr<ZPVindleDocumentExportOptions> found;
    ASSERT_EQ(0, ZPVindleDocumentExportOptions::find_or_create_options(set.export_options, false,
                                                                      3, found, true)
                     .code());
    // The lookup returns a pointer to the general options type. The cast proves that format 3 with
    // the flag false leads to this class.
    EXPECT_NE(nullptr, dynamic_cast<Options*>(found.pointer()));
}

TEST(ZPVindleDocumentUnixPatchImportOptionsTest, ScriptMembers)
{
    ConfigScriptHost host;
    ASSERT_EQ(0, ZPVindleConfigurationScript::install(host.env));
    ZubSmartPtr<Options> options(new Options);
    host.set("p", options.pointer());
    // The script names are not all the C++ names: fuzzyness is context_lines, so its -1 turns into
    // 2 there. Access mode 0 reads as url. from_clipboard gives undefined although the C++ member
    // is false by default, so a script does not see it.
    EXPECT_EQ("undefined\nfalse\n-1\n2\nleft\nurl\nrej\nundefined\n",
              host.lines("out(p.reversed);\n"
                         "p.reversed = false; out(p.reversed);\n"
                         "out(p.fuzzyness);\n"
                         "p.fuzzyness = 2; out(p.fuzzyness);\n"
                         "p.source = 'left'; out(p.source);\n"
                         "out(p['from.access_mode']);\n"
                         "out(p.reject_extension);\n"
                         "out(p.from_clipboard);\n"));
    // Read from the C++ object, to show that the script wrote to the object itself and not to a
    // copy.
    EXPECT_EQ(0, options->reversed);
    EXPECT_EQ(2, options->context_lines);
}

TEST_F(PatchImportFiles, ReadingThePatch)
{
    Options options;
    ZubSmartPtr<ZPDocumentImportExportData> data;
    ZubSmartPtr<ZPDocumentImportExportState> state;

    // Access mode 2: an empty patch, a warning, data and state all the same.
    options.location.access_mode = 2;
    ASSERT_EQ(0, options.read_import_data(false, 3, *document, nullptr,
                                          &ui, data, state)
                     .code());
    ASSERT_TRUE(data);
    ASSERT_TRUE(state);
    EXPECT_TRUE(static_cast<Options::PatchData&>(*data).patches.is_empty());
    // The argument of lines() selects the level of the message: this class's warnings are looked
    // up at 2, its errors at 1 and the note about the filled clipboard at 5.
    EXPECT_EQ(std::vector<std::string>{"Warning: patch to apply is empty"}, ui.lines(2));

    // The clipboard cannot open without windows.
    options.location.access_mode = 1;
    const ZubError closed = options.read_import_data(
        false, 3, *document, nullptr, &ui, data, state);
    EXPECT_EQ(1007, closed.code());
    EXPECT_EQ("could not open the clipboard", str(ZubError::get_thread_description().message));
    // data still held the empty patch of the call before, so a null pointer here shows that a
    // failed read clears its outputs.
    EXPECT_FALSE(data);
    // A clipboard that offers a patch.
    ZPVDDocument::desktop_hooks().get_clipboard_text = [](wxString& text, bool& has_text)
    {
        // A patch in the plain diff style, without file headers. It is detected as format 0, the
        // context diff further down as format 1.
        text = "1c1\n< a\n---\n> b\n";
        has_text = true;
        return ZubError();
    };
    ASSERT_EQ(0, options.read_import_data(false, 3, *document, nullptr,
                                          &ui, data, state)
                     .code());
    EXPECT_EQ(0, static_cast<Options::PatchData&>(*data).writer_options.format);

    // The detected format and context reach the data.
    ASSERT_EQ(0, read(options, "*** a\t2024-01-01 00:00:00\n--- b\t2024-01-01 00:00:00\n"
                               "***************\n*** 1,2 ****\n  k\n! a\n--- 1,2 ----\n  k\n! b\n",
                      data, state)
                     .code());
    const auto& context = static_cast<Options::PatchData&>(*data);
    EXPECT_EQ(1, context.writer_options.format);
    // The hunk has one unchanged line, k, beside the changed one, and the context length is
    // derived from that.
    EXPECT_EQ(1, context.writer_options.context_lines);
    EXPECT_EQ(1, context.patches.Count());
    EXPECT_EQ(&options, context.options);

    // A patch that does not parse: its error, no data.
    const ZubError broken = read(options, "--- a\n+++ b\n@@ -1,2 +1,2 @@\n-a\n", data, state);
    EXPECT_GE(broken.code(), 1000);
    EXPECT_EQ(0u, str(ZubError::get_thread_description().message).find("Patch parsing error"));
    EXPECT_FALSE(data);
    EXPECT_FALSE(state);
}

TEST_F(PatchImportFiles, NamesAreConfinedToTheBase)
{
    Options options;
    const ZPUrlPtr base = url(dir.path);
    struct Case
    {
        std::int32_t steps;
        std::string name;
        int code;
        std::string path; // under the base; empty: no URL
    };
    const Case cases[] = {
        {1, "a/src/x.c", 0, "src/x.c"},
        {0, "src/x.c", 0, "src/x.c"},
        {2, "a//src/x.c", 0, "x.c"},
        {0, "/etc/x", 1023, ""},
        {0, "../x", 1023, ""},
        {1, "a/../../x", 1023, ""},
        {2, "a/x", 1023, ""},
        {1, "/dev/null", 0, ""},
    };
    for (const Case& c : cases)
    {
        options.path_steps_to_remove = c.steps;
        // Null before each call, so a URL found in it comes from that call. An empty path in the
        // table covers two outcomes, refusal and /dev/null, which only the code tells apart.
        ZPUrlPtr out;
        const ZubError code = options.resolve_item_url(base, u8(c.name), out);
        EXPECT_EQ(c.code, code.code()) << c.name;
        if (c.path.empty())
        {
            EXPECT_FALSE(out) << c.name;
            continue;
        }
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(dir.path + "/" + c.path, str(out->get_path())) << c.name;
    }
    // Both refusals carry 1023. Only the message in the thread's error description tells a name
    // that was stripped away entirely from one that leaves the base, and it is read before another
    // call can replace it.
    options.path_steps_to_remove = 2;
    ZPUrlPtr out;
    (void)options.resolve_item_url(base, u8("a/x"), out);
    EXPECT_EQ("number of steps (2) to remove too large for 'a/x', name totally removed",
              str(ZubError::get_thread_description().message));
    options.path_steps_to_remove = 0;
    (void)options.resolve_item_url(base, u8("../x"), out);
    EXPECT_EQ("invalid file name '../x' in patch", str(ZubError::get_thread_description().message));

    // A link inside the base that leads out of it.
    ASSERT_EQ(0, ::symlink("/tmp", (dir.path + "/out").c_str()));
    // The name out/x.c looks harmless as text. It is refused because out is a link to /tmp, so the
    // check has to follow links on disk and not just look for dots.
    EXPECT_EQ(1023, options.resolve_item_url(base, u8("out/x.c"), out).code());
    // No base: no URL, nothing checked.
    EXPECT_EQ(0, options.resolve_item_url(ZPUrlPtr(), u8("../x"), out).code());
    EXPECT_FALSE(out);

    // The sides of a data: side 2 is refused; a refused name keeps the entries before it.
    ZubSmartPtr<ZPDocumentImportExportData> data;
    ZubSmartPtr<ZPDocumentImportExportState> state;
    // The reading accepts the entry with ../evil; names are judged when they are resolved.
    // path_steps_to_remove is 0 from above, which is why the first entry keeps its a/ directory
    // below.
    ASSERT_EQ(0, read(options,
                      std::string("--- a/ok.c\n+++ b/ok.c\n@@ -1 +1 @@\n-a\n+b\n") + created_file +
                          "--- ../evil\n+++ ../evil\n@@ -1 +1 @@\n-a\n+b\n",
                      data, state)
                     .code());
    const auto& patches = static_cast<Options::PatchData&>(*data);
    CZUBList<Options::SPatchItemSource> sources;
    EXPECT_EQ(1003, patches.resolve_item_sources(base, sources, 2).code());
    EXPECT_EQ(1023, patches.resolve_item_sources(base, sources, 0).code());
    ASSERT_EQ(3, sources.Count()) << "the two resolved entries and the refused one";
    auto it = sources.Begin();
    EXPECT_EQ(dir.path + "/a/ok.c", str(it->url->get_path()));
    // No file a/ok.c has been written to the directory. Existence is what the patch header says
    // about a side, and a header without date counts as existing.
    EXPECT_TRUE(it->exists);
    ++it;
    EXPECT_FALSE(it->url) << "/dev/null";
    EXPECT_FALSE(it->exists);
    // The entry points at the patch element inside data, here the second one, so the list of
    // sources is usable only as long as data lives.
    EXPECT_EQ(&*++patches.patches.Begin(), it->patch);
}

TEST_F(PatchImportFiles, StrippedNamesAgreeWithLsdiff)
{
    // Three entries mix unified and context format, with and without dates and with a diff command
    // line between them, so that names have to be found in each kind of header.
    const std::string patch = "--- a/src/x.c\n+++ b/src/x.c\n@@ -1 +1 @@\n-a\n+b\n"
                              "diff -u old/deep/er/y.h new/deep/er/y.h\n"
                              "--- old/deep/er/y.h\t2024-01-01 00:00:00\n"
                              "+++ new/deep/er/y.h\t2024-01-01 00:00:00\n@@ -1 +1 @@\n-a\n+b\n"
                              "*** c/z.txt\n--- d/z.txt\n***************\n*** 1 ****\n! a\n"
                              "--- 1 ----\n! b\n";
    Options options;
    ZubSmartPtr<ZPDocumentImportExportData> data;
    ZubSmartPtr<ZPDocumentImportExportState> state;
    ASSERT_EQ(0, read(options, patch, data, state).code());
    const std::string path = dir.path + "/in.patch";
    // The patch is read once and resolved twice: the number of steps is taken from the options at
    // resolution, not at reading. With 0 the first name is a/src/x.c, with 1 it is src/x.c.
    for (std::int32_t steps : {0, 1})
    {
        options.path_steps_to_remove = steps;
        std::string ours;
        CZUBList<Options::SPatchItemSource> sources;
        ASSERT_EQ(0, static_cast<Options::PatchData&>(*data)
                         .resolve_item_sources(url(dir.path), sources, 0)
                         .code());
        // Cuts the base directory and its slash off again and puts each name on a line of its own,
        // the form in which lsdiff prints them.
        for (auto it = sources.Begin(); it != sources.End(); ++it)
            ours += str(it->url->get_path()).substr(dir.path.size() + 1) + "\n";
        EXPECT_EQ(run_command("lsdiff --strip=" + std::to_string(steps) + " " +
                              shell_quoted(path)),
                  ours)
            << steps;
    }
}

TEST(ZPVindleDocumentUnixPatchImportOptionsTest, SideExistence)
{
    struct Case
    {
        ZubDate date;
        bool exists;
    };
    // The limit is one day after the epoch and belongs to the absent side: 86400 seconds still
    // mean no file, 86401 mean a file. A date that was not set means that the side exists.
    const Case cases[] = {
        {ZubDate(), true},
        {ZubDate::from_time_t(0, true), false},
        {ZubDate::from_time_t(86400, true), false},
        {ZubDate::from_time_t(86401, true), true},
        {ZubDate::from_time_t(1700000000, true), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.exists, fnPatchSideExists(c.date)) << c.date.to_time_t(true);
}

TEST_F(PatchImportFiles, RejectionOutput)
{
    Options options;
    ZubSmartPtr<ZPVDDocument> created;
    EXPECT_EQ(1003, options.create_import_document(false, 3, *document, nullptr, &ui, created).code())
        << "not a comparison document";
    // Runs before a clipboard hook is installed and still returns 0 without a message, so an empty
    // text ends the call before the clipboard is tried.
    EXPECT_EQ(0, options.output_rejections(&ui, u8("")).code());
    EXPECT_TRUE(ui.logged.empty());

    std::string clipboard;
    // The lambda writes to a local variable by reference. It is taken out again below, and the
    // fixture's destructor would do so too if the test ended early.
    ZPVDDocument::desktop_hooks().set_clipboard_text = [&](const wxString& text)
    {
        clipboard = text.utf8_string();
        return ZubError();
    };
    EXPECT_EQ(0, options.output_rejections(&ui, u8("@@ -1 +1 @@\n")).code());
    EXPECT_EQ("@@ -1 +1 @@\n", clipboard);
    EXPECT_EQ(std::vector<std::string>{"rejected patch put in clipboard"}, ui.lines(5));

    // Headless: the clipboard's failure is logged with the text and returned.
    ZPVDDocument::desktop_hooks().set_clipboard_text = nullptr;
    ui.logged.clear();
    EXPECT_EQ(1001, options.output_rejections(&ui, u8("hunk\n")).code());
    // The reason comes first and then the rejected text itself, so the user can still recover the
    // hunk from the log although the clipboard did not take it.
    EXPECT_EQ((std::vector<std::string>{"could not put rejected patch in clipboard because of "
                                        "following error: could not gain access to the clipboard",
                                        "hunk\n"}),
              ui.lines(1));

    options.reject_remain_to_clipboard = false;
    ui.logged.clear();
    // With the clipboard switched off the text is still logged, now as a warning, and the call
    // succeeds: discarding is a chosen outcome, not a failure.
    EXPECT_EQ(0, options.output_rejections(&ui, u8("hunk\n")).code());
    EXPECT_EQ((std::vector<std::string>{"Warning: discarded some patch elements", "hunk\n"}),
              ui.lines(2));
}

// Whether a side exists, from its header's date as the parser reads it (the zone offset
// applied), in unified and context headers.
TEST_F(PatchImportFiles, SideDatesFromHeaders)
{
    struct Case
    {
        std::string date; // empty: no date
        bool exists;
    };
    // The offset is subtracted before the comparison with 86400. Second 86401 at +0100 is 82801,
    // so the side is absent; 01:00:00 on the second day at +0100 is 90000 - 3600 = 86400, still
    // absent; 23:00:01 on the first day at -0100 is 82801 + 3600 = 86401, so it exists.
    const Case cases[] = {
        {"1970-01-01 00:00:00.000000000 +0000", false},
        {"1970-01-02 00:00:00.000000000 +0000", false},
        {"1970-01-02 00:00:01.000000000 +0000", true},
        {"1970-01-02 00:00:01.000000000 +0100", false},
        {"1970-01-02 01:00:00.000000000 +0100", false},
        {"1970-01-01 23:00:01.000000000 -0100", true},
        {"2024-03-01 10:00:00.000000000 +0000", true},
        {"", true},
    };
    Options options;
    for (const Case& c : cases)
    {
        // The tab goes away together with the date, so the header of the last case ends right
        // after the name.
        const std::string dated = c.date.empty() ? "" : "\t" + c.date;
        for (const std::string& patch :
             {"--- a/new.c" + dated + "\n+++ b/new.c\t2024-03-01 10:00:00\n@@ -0,0 +1 @@\n+x\n",
              "*** a/new.c" + dated + "\n--- b/new.c\t2024-03-01 10:00:00\n***************\n"
                                      "*** 0 ****\n--- 1 ----\n+ x\n"})
        {
            ZubSmartPtr<ZPDocumentImportExportData> data;
            ZubSmartPtr<ZPDocumentImportExportState> state;
            ASSERT_EQ(0, read(options, patch, data, state).code()) << patch;
            CZUBList<Options::SPatchItemSource> sides[2];
            for (std::int32_t side : {0, 1})
                ASSERT_EQ(0, static_cast<Options::PatchData&>(*data)
                                 .resolve_item_sources(url(dir.path), sides[side], side)
                                 .code());
            ASSERT_EQ(1, sides[0].Count());
            EXPECT_EQ(c.exists, sides[0].Begin()->exists) << patch;
            // The URL is resolved even where the side does not exist. Only the name /dev/null
            // leaves it out; an early date changes nothing but the flag.
            EXPECT_EQ(dir.path + "/a/new.c", str(sides[0].Begin()->url->get_path()));
            // The new side is dated 2024 in both formats, so it exists in every case. This would
            // catch a date of one side being applied to the other.
            EXPECT_TRUE(sides[1].Begin()->exists) << patch;
        }
    }
}
