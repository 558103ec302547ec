// Loading and saving a document through its single entry: questions, events, access modes,
// the error-reporting wrapper, saving on close, the sub-document scope and the clipboard.
#include "pallwick/vindle/src/document/ZPVDDocument.h"

#include "Zub/zublin/platform/ZubFileSystem.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/config/ZPVindleDocumentType.h"
#include "pallwick/vindle/src/document/ZPVDDocumentEvents.h"
#include "tests/pallwick/vindle/src/document/ZPVDDocumentTestSupport.h"
#include "tests/pallwick/vindle/src/document/ZPVDTestDocument.h"

#include "tests/support/DocumentTypeDefinition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// Gives the in-memory url class the wxWidgets runtime class information that lets it be created by
// class name. The macro defines static members, so it must appear in a single source file and
// outside the unnamed namespace below.
wxIMPLEMENT_DYNAMIC_CLASS(vindle_test::MemoryUrl, IZPDCVFSUrl);

using namespace vindle_test;

namespace
{
constexpr ZubTriState no = 0;
// Besides these two the tests also meet the value 2, which the saved event carries after an
// ordinary save.
constexpr ZubTriState yes = 1;

// Counts the saved events and remembers their states.
class SavedWatcher : public IZPVDDocumentEvents
{
public:
    // One entry for each saved event, so the size counts the events and the entries give their
    // states. Tests that save several times clear it between the steps.
    std::vector<ZubTriState> saved;
    int closed = 0;
    void vdde_document_was_saved(ZubWatcherBase*, ZubTriState state) override
    {
        saved.push_back(state);
    }
    void vdde_document_being_closed(ZubWatcherBase*) override { ++closed; }
};

// The framework builds a new fixture for each test, so documents, files and recorded desktop calls
// do not leak from one test to another. Inside a test they do persist, which is why the table
// loops reset what the previous row changed.
class LoadSave : public ::testing::Test
{
protected:
    LoadSave()
    {
        registry.fs().add_folder("/out");
        document = new ZPVDTestDocument();
        // This single output target is where the plain saves below end up; written() looks at the
        // same path by default.
        document->targets.AddTail(target("/out/result.txt"));
        watcher.set_watched_object(document.pointer());
    }

    STargetDescription target(const std::string& path)
    {
        STargetDescription t;
        t.url = registry.fs().url(path);
        t.output = true;
        return t;
    }
    // Asks the in-memory file system only whether the path exists. A file left by an earlier step
    // would count as well, so loops erase it before each new attempt.
    bool written(const std::string& path = "/out/result.txt")
    {
        return registry.fs().has(path);
    }
    // The access mode decides where the output goes: in the tests below 0 writes to the target, 1
    // fills the clipboard and 2 writes a temporary file and opens it.
    ZubSmartPtr<ZPVDTestExportOptions> options(std::int32_t access_mode)
    {
        ZubSmartPtr<ZPVDTestExportOptions> o(new ZPVDTestExportOptions());
        o->access_mode = access_mode;
        return o;
    }

    // Members are destroyed in reverse order, so the document reference is released first, while
    // the watcher, its receiver, the desktop recorder and the file registry still exist. Moving
    // the document up would break that order.
    MemoryRegistry registry;
    RecordedDesktop desktop;
    SavedWatcher events;
    // Takes the address of events, which must therefore be declared before it.
    ZubWatcher<ZPVDDocument> watcher{&events};
    ZubSmartPtr<ZPVDTestDocument> document;
};
} // namespace

TEST_F(LoadSave, UnresolvedConflictsAskQuestionFiveOnce)
{
    struct Row
    {
        const char* name;
        bool with_ui;
        const char* preset; // an answers string, or null
        // Each scripted reply is an answer plus an error code. {no, 0} is a plain refusal, while
        // {no, 1004} is a cancelled dialog whose code has to come back to the caller.
        std::deque<ScriptedUserInterface::SScripted> script;
        int code;
        int questions;
    };
    // A refusal ends in 1088 whether it was clicked, preset or implied by the lack of an
    // interface. A cancel keeps its own 1004, and only a yes lets the save go on. Presets answer
    // without showing a question.
    const Row rows[] = {
        {"skip", true, nullptr, {{no, 0}}, 1088, 1},
        {"yes", true, nullptr, {{yes, 0}}, 0, 1},
        {"cancel", true, nullptr, {{no, 1004}}, 1004, 1},
        {"preset yes", true, "yes=inclusive-merge", {}, 0, 0},
        {"preset no", true, "no=inclusive-merge", {}, 1088, 0},
        {"no interface", false, nullptr, {}, 1088, 0},
    };
    for (const Row& row : rows)
    {
        // The "yes" rows leave a file behind, which would make the next refused row look as if it
        // had written.
        registry.fs().nodes.erase("/out/result.txt");
        document->fully_solved = false;
        ScriptedUserInterface ui;
        ui.script = row.script;
        SNQUserSettings settings;
        if (row.preset)
        {
            // The preset string names the question by a word; the check of answer 5 further down
            // shows that the word and the number mean the same question.
            ASSERT_EQ(0, settings.set_answers_from_string(u8s(row.preset)).code());
        }
        const ZubError code = document->load_or_save(true, 0, 0, &settings,
                                                     row.with_ui ? &ui : nullptr, nullptr);
        EXPECT_EQ(row.code, code.code()) << row.name;
        EXPECT_EQ(row.questions, int(ui.questions.size())) << row.name;
        // A refused or cancelled save must leave no file at all, not even a partial one.
        EXPECT_EQ(row.code == 0, written()) << row.name;
        // The count of open zones returns to zero on the failing paths as well.
        EXPECT_EQ(0, ui.zones) << row.name;
        if (row.code == 0)
        {
            // The yes ends up in the settings even when the user clicked it, and the "preset yes"
            // row shows that a stored yes is enough to skip the question.
            EXPECT_EQ(yes, settings.get_answer(5)) << row.name;
        }
    }
}

TEST_F(LoadSave, SolvedDocumentsAskNothingAndLoadingOnesFailFirst)
{
    ScriptedUserInterface ui;
    EXPECT_EQ(0, document->load_or_save(true, 0, 0, nullptr, &ui, nullptr).code());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ("content\n", registry.fs().nodes["/out/result.txt"].data);
    // One zone was open at the peak and none remains, so the save entered a zone once and did not
    // nest it.
    EXPECT_EQ(1, ui.max_zones);
    EXPECT_EQ(0, ui.zones);

    // Both obstacles are present at once. Unresolved conflicts alone would lead to the question,
    // so 1007 with no question proves that the loading check comes first.
    document->fully_solved = false;
    document->all_loaded = false;
    const ZubError code = document->load_or_save(true, 0, 0, nullptr, &ui, nullptr);
    EXPECT_EQ(1007, code.code());
    EXPECT_EQ("Document not yet loaded completely", pending_message());
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(LoadSave, ReadOnlySingleFileAlwaysAsksAndLoadingWithoutOptionsFails)
{
    document->read_only = true;
    document->mono_file = true;
    EXPECT_EQ(0, document->load_or_save(true, 2, 0, nullptr, nullptr, nullptr).code());
    EXPECT_EQ(0, document->load_or_save(true, 0, 0, nullptr, nullptr, nullptr).code());
    document->read_only = false;
    EXPECT_EQ(0, document->load_or_save(true, 2, 0, nullptr, nullptr, nullptr).code());
    // The three calls passed flags 2, 0 and 2. For the read-only single file the 2 reached the
    // preparation as 1 and the 0 stayed 0; once the document was writable, the 2 passed unchanged.
    EXPECT_EQ((std::vector<int>{1, 0, 2}), document->prepare_flags);

    // Building an error with a text leaves that text pending. The load must drop it, or "stale"
    // would be taken for the explanation of the 1091 that follows.
    ZubError(1064, "stale");
    EXPECT_EQ(1091, document->load_or_save(false, 0, 0, nullptr, nullptr, nullptr).code());
    EXPECT_EQ("", pending_message());
    // The missing options are noticed before the import step is reached.
    EXPECT_EQ(0, document->imports);
}

TEST_F(LoadSave, PreparationAndDelegation)
{
    // A handled request ends with the step's code; a failure too.
    document->prepare_handles = true;
    // Code 5 is nonzero, yet the request counts as handled: the code is passed on as it is and no
    // writing follows.
    document->prepare_code = ZubError(5);
    EXPECT_EQ(5, document->load_or_save(true, 0, 0, nullptr, nullptr, nullptr).code());
    document->prepare_handles = false;
    document->prepare_code = ZubError(1064);
    EXPECT_EQ(1064, document->load_or_save(true, 0, 0, nullptr, nullptr, nullptr).code());
    EXPECT_FALSE(written());

    // Another document carries out the request with flags 0 and no options; the format
    // the preparation chose is the one passed on.
    document->prepare_code = ZubError();
    // The caller asks for format 0 and the preparation replaces it with 3, so the 3 seen by the
    // other document below can only come from the preparation.
    document->prepare_format = 3;
    ZubSmartPtr<ZPVDTestDocument> other(new ZPVDTestDocument());
    other->targets.AddTail(target("/out/other.patch"));
    // The delegate has to bring its own options, because none are handed over. Mode 0 makes it
    // write to its own target.
    other->inout_options = options(0);
    document->delegate = other;
    EXPECT_EQ(0, document->load_or_save(true, 2, 0, nullptr, nullptr, nullptr).code());
    // The caller's flags were 2, but the delegate's preparation sees 0.
    EXPECT_EQ(std::vector<int>{0}, other->prepare_flags);
    EXPECT_EQ(std::vector<std::int32_t>{3}, other->serialized_formats);
    EXPECT_TRUE(written("/out/other.patch"));
    // The first document only forwards the request; it writes nothing itself.
    EXPECT_TRUE(document->serialized_formats.empty());
}

TEST_F(LoadSave, SavedEventAndMarksByFormat)
{
    // The two types differ in their name and in the last argument, and format 2 counts as a save
    // only for the one with true.
    ZPVindleDocumentType collection(
        vindle_test::document_type_definition("test-folders", "", nullptr, nullptr, true));
    ZPVindleDocumentType single(
        vindle_test::document_type_definition("test-texts", "", nullptr, nullptr, false));
    struct Row
    {
        std::int32_t format;
        const ZPVindleDocumentType* type;
        int events;
        int marks;
        std::vector<std::pair<bool, int>> modified;
    };
    // Formats 0 and 1 count as saves of the document, 3 and 4 as exports that leave its state
    // alone. Format 2 depends on the type: with the collection type it sends the event and sets
    // the mark, with the single type it sends nothing but records the modified state {true, 0}.
    const Row rows[] = {
        {0, &single, 1, 1, {}},
        {1, &single, 1, 1, {}},
        {2, &collection, 1, 1, {}},
        {2, &single, 0, 0, {{true, 0}}},
        {3, &single, 0, 0, {}},
        {4, &single, 0, 0, {}},
    };
    for (const Row& row : rows)
    {
        // The event list, the mark counter and the modified states pile up over calls, so each row
        // starts them from nothing and the expected numbers stay per save.
        events.saved.clear();
        document->saved_marks = 0;
        document->modified_states.clear();
        document->type = row.type;
        document->content_must_save = true;
        document->inout_options = options(0);
        EXPECT_EQ(0, document->load_or_save(true, 0, row.format, nullptr, nullptr, nullptr).code())
            << row.format;
        EXPECT_EQ(row.events, int(events.saved.size())) << row.format;
        if (row.events)
        {
            // Guarded by the row, because the list is empty for exports and indexing it would be
            // undefined.
            EXPECT_EQ(2u, events.saved[0]);
        }
        EXPECT_EQ(row.marks, document->saved_marks) << row.format;
        EXPECT_EQ(row.modified, document->modified_states) << row.format;
    }
    // A failed write sends nothing.
    events.saved.clear();
    // Format 0 did send the event in the first row, so its absence here is due to the failed write
    // alone.
    document->serialize_code = ZubError(1064, "cannot write");
    EXPECT_EQ(1064, document->load_or_save(true, 0, 0, nullptr, nullptr, nullptr).code());
    EXPECT_TRUE(events.saved.empty());
}

TEST_F(LoadSave, PreviewWritesATemporaryFileAndOpensIt)
{
    std::vector<std::string> lookups;
    // The lambda holds a reference to the local lookups, so the hook must not outlive this test;
    // the last line clears it.
    ZPVDDocument::desktop_hooks().default_application_command =
        [&](const ZubDescStr& path, ZubDescStr& command, const ZubDescStr& actions,
            const ZubDescStr&) {
            lookups.push_back(str8(actions));
            // The hook returns one command line, which is split into separate arguments before the
            // start: "viewer", "--show" and the path, checked below as three entries.
            command = u8s("viewer --show " + str8(path));
            return ZubError();
        };
    const std::string folder = str8(ZubFileSystem::get_private_temporary_folder()) + "/";
    // Mode 2 sends the output to a private temporary file instead of the target.
    document->inout_options = options(2);

    // An HTML report is browser content.
    EXPECT_EQ(0, document->load_or_save(true, 0, 5, nullptr, nullptr, nullptr).code());
    ASSERT_EQ(1u, desktop.browsed.size());
    const std::string report = desktop.browsed[0].first;
    EXPECT_FALSE(desktop.browsed[0].second);
    // The folder may stand anywhere in this string, whereas the path given to the viewer below has
    // to begin with it.
    EXPECT_NE(std::string::npos, report.find(folder)) << report;
    EXPECT_EQ(".html", report.substr(report.size() - 5));
    // The report format is written as XML (stylesheets come with the real writer).
    EXPECT_EQ(std::vector<std::int32_t>{4}, document->serialized_formats);
    EXPECT_TRUE(desktop.started.empty());

    // A patch goes to the application that opens ".patch" files.
    EXPECT_EQ(0, document->load_or_save(true, 0, 3, nullptr, nullptr, nullptr).code());
    ASSERT_EQ(1u, desktop.started.size());
    // The reference is used only until the next start, which may move the vector's elements; the
    // later check indexes desktop.started afresh.
    const std::vector<std::string>& argv = desktop.started[0];
    ASSERT_EQ(3u, argv.size());
    EXPECT_EQ("viewer", argv[0]);
    EXPECT_EQ("--show", argv[1]);
    const std::string path = argv[2];
    EXPECT_EQ(0u, path.rfind(folder, 0)) << path;
    EXPECT_EQ(".patch", path.substr(path.size() - 6));
    EXPECT_EQ("content\n", read_file(path));
    // One lookup after two previews: the HTML report went to the browser without asking for an
    // application.
    EXPECT_EQ(std::vector<std::string>{"open;edit"}, lookups);
    // A preview is not a save, so watchers hear nothing even though a file was written.
    EXPECT_TRUE(events.saved.empty());

    // An application that cannot start makes the export fail, the file written all the same.
    desktop.start_result = ZubError(1001);
    const ZubError code = document->load_or_save(true, 0, 3, nullptr, nullptr, nullptr);
    EXPECT_EQ(1001, code.code());
    // Only the beginning is compared, because the rest of the message is the path of the temporary
    // file.
    EXPECT_EQ(0u, pending_message().rfind("Could not execute command: viewer --show ", 0))
        << pending_message();
    ASSERT_EQ(2u, desktop.started.size());
    // The start was attempted and recorded before it failed, so its arguments still lead to the
    // written file.
    EXPECT_EQ("content\n", read_file(desktop.started[1][2]));
    ZPVDDocument::desktop_hooks().default_application_command = nullptr;
}

TEST_F(LoadSave, WrapperShowsFailuresOnce)
{
    struct Row
    {
        bool saving;
        int failure; // the code the document's step fails with
        const char* expected; // null: no message
    };
    // 1004 stands for the user's own cancel: the code is returned but not shown. Other failures
    // get a heading that depends on the direction, followed by the step's own text on a new line.
    const Row rows[] = {
        {true, 1064, "Could not save the document because of the following error:\ncannot write"},
        {false, 1090,
         "Could not load/import the document because of the following error:\ncannot read"},
        {true, 1004, nullptr},
        {true, 0, nullptr},
    };
    for (const Row& row : rows)
    {
        ScriptedUserInterface ui;
        auto o = options(0);
        // The failure is planted in the step that the direction uses: the document's serializing
        // for a save, the options' reading for a load. The other step is reset so that an earlier
        // row cannot interfere.
        document->serialize_code = row.saving ? ZubError(row.failure, "cannot write") : ZubError();
        o->read_code = row.saving ? ZubError() : ZubError(row.failure, "cannot read");
        const ZubError code = ZPVDDocument::load_or_save_reporting_errors(
            *document, row.saving, 0, row.saving ? 0 : 3, nullptr, &ui, o.pointer());
        // The wrapper only adds the message; the caller still receives the original code.
        EXPECT_EQ(row.failure, code.code());
        if (!row.expected)
        {
            EXPECT_TRUE(ui.messages.empty()) << row.failure;
            // With no message recorded, messages[0] below would not exist.
            continue;
        }
        ASSERT_EQ(1u, ui.messages.size()) << row.failure;
        EXPECT_EQ(row.expected, ui.messages[0].text);
        EXPECT_EQ("Error", ui.messages[0].caption);
        EXPECT_EQ(516, ui.messages[0].style);
    }
}

TEST_F(LoadSave, SaveOnCloseAndClosing)
{
    struct Row
    {
        const char* name;
        bool modified;
        bool with_ui;
        std::deque<ScriptedUserInterface::SScripted> script;
        bool locked_read_only;
        int code;
        int questions;
        bool saves;
        int closed_events;
    };
    // Without an interface a modified document is saved unasked, since nobody can decide
    // otherwise. In the last row the document is modified too, but being read-only while the
    // interface is locked, it closes with neither question nor save.
    const Row rows[] = {
        {"unmodified", false, true, {}, false, 0, 0, false, 1},
        {"save", true, true, {{yes, 0}}, false, 0, 1, true, 1},
        {"without saving", true, true, {{no, 0}}, false, 0, 1, false, 1},
        {"cancel", true, true, {{no, 1004}}, false, 1004, 1, false, 0},
        {"no interface", true, false, {}, false, 0, 0, true, 1},
        {"locked read-only", true, true, {}, true, 0, 0, false, 1},
    };
    for (const Row& row : rows)
    {
        // The file, the event count and the flags are left over from the row before and would
        // distort the checks.
        registry.fs().nodes.erase("/out/result.txt");
        events.closed = 0;
        document->prepare_flags.clear();
        document->must_save = row.modified;
        // One column drives the document's two read-only settings and the desktop lock, so the
        // last row tests them together and not one by one.
        document->read_only = row.locked_read_only;
        document->mono_file = row.locked_read_only;
        desktop.ui_locked = row.locked_read_only;
        ScriptedUserInterface ui;
        ui.script = row.script;
        const ZubError code =
            document->close_document(nullptr, row.with_ui ? &ui : nullptr, false);
        EXPECT_EQ(row.code, code.code()) << row.name;
        EXPECT_EQ(row.questions, int(ui.questions.size())) << row.name;
        if (row.questions)
        {
            // The question shows just the file name from the target /out/result.txt, not the
            // folder.
            EXPECT_EQ("'result.txt' was modified.\nDo you want to save it, close without saving "
                      "or continue editing?",
                      ui.questions[0])
                << row.name;
        }
        EXPECT_EQ(row.saves, written()) << row.name;
        if (row.saves)
        {
            // Exactly one preparation with flags 2, so the close went through the ordinary save
            // once.
            EXPECT_EQ(std::vector<int>{2}, document->prepare_flags) << row.name;
        }
        // The being-closed event follows only a close that really happens; a cancel gives 1004 and
        // zero events.
        EXPECT_EQ(row.closed_events, events.closed) << row.name;
    }

    // Content only: never the being-closed event.
    events.closed = 0;
    // With nothing to save, the last argument is the only reason why no event is sent.
    document->must_save = false;
    EXPECT_EQ(0, document->close_document(nullptr, nullptr, true).code());
    EXPECT_EQ(0, events.closed);

    // A failed save on close is reported once and keeps the document open.
    desktop.ui_locked = false;
    // The last table row left the document read-only and the interface locked. Kept that way, the
    // close would skip the save, and the planted failure would never occur.
    document->read_only = false;
    ScriptedUserInterface ui;
    ui.script = {{yes, 0}};
    document->must_save = true;
    document->serialize_code = ZubError(1064, "disk full");
    EXPECT_EQ(1064, document->close_document(nullptr, &ui, false).code());
    // The close itself shows the error, so its caller gets 1064 back and need not show it a second
    // time.
    EXPECT_EQ(1u, ui.messages.size());
    EXPECT_EQ(0, events.closed);
}

TEST_F(LoadSave, SubDocumentScopeEndsWithFalse)
{
    // Lives on the stack while the fixture's document holds its address, so the pointer is cleared
    // at the end of the test.
    ZPVDTestDocument container;
    document->container = &container;
    EXPECT_EQ(0, document->load_or_save(true, 0, 0, nullptr, nullptr, nullptr).code());
    // A good save ends the scope with 1 and then once more with 0. The failing save below goes
    // from "begin" straight to "end:0", so the closing 0 arrives on both paths.
    EXPECT_EQ((std::vector<std::string>{"begin", "end:1", "end:0"}), container.sub_outputs);

    container.sub_outputs.clear();
    document->serialize_code = ZubError(1064, "cannot write");
    EXPECT_EQ(1064, document->load_or_save(true, 0, 0, nullptr, nullptr, nullptr).code());
    EXPECT_EQ((std::vector<std::string>{"begin", "end:0"}), container.sub_outputs);

    // Exports do not open the scope.
    container.sub_outputs.clear();
    // Removes the planted failure, so that the empty list below is due to export format 3 and not
    // to an early error.
    document->serialize_code = ZubError();
    document->inout_options = options(0);
    EXPECT_EQ(0, document->load_or_save(true, 0, 3, nullptr, nullptr, nullptr).code());
    EXPECT_TRUE(container.sub_outputs.empty());
    document->container = nullptr;
}

TEST_F(LoadSave, ClipboardOutput)
{
    document->content = "--- a\n+++ b\n";
    document->inout_options = options(1);
    // All three formats yield the same text, because the test document serializes its content
    // unchanged. What counts is that each call adds one clipboard entry and that no file appears.
    for (std::int32_t format : {3, 4, 5})
        EXPECT_EQ(0, document->load_or_save(true, 0, format, nullptr, nullptr, nullptr).code());
    EXPECT_EQ((std::vector<std::string>(3, "--- a\n+++ b\n")), desktop.clipboard);
    EXPECT_FALSE(written());

    // Format 1 is refused with its own code and message, although the clipboard is available at
    // this point.
    EXPECT_EQ(1091, document->load_or_save(true, 0, 1, nullptr, nullptr, nullptr).code());
    EXPECT_EQ("this format cannot be output to clipboard yet)", pending_message());

    // Without a clipboard (no windows) the output fails at once.
    ZPVDDocument::desktop_hooks().set_clipboard_text = nullptr;
    // The same call succeeded in the loop above; only the missing hook makes it fail now.
    EXPECT_EQ(1001, document->load_or_save(true, 0, 3, nullptr, nullptr, nullptr).code());
    EXPECT_EQ("could not gain access to the clipboard", pending_message());
}

// The plain-text entry goes through the same hook and returns its code unchanged; headless it
// fails at once.
TEST_F(LoadSave, CopyTextToClipboard)
{
    // Accented letters show that the text survives the way through wxString and back to UTF-8
    // without loss.
    EXPECT_EQ(0, ZPVDDocument::fnCopyTextToClipboard(wxString::FromUTF8("r\u00e9sum\u00e9")).code());
    ASSERT_EQ(1u, desktop.clipboard.size());
    EXPECT_EQ("r\u00e9sum\u00e9", desktop.clipboard[0]);

    // Replaces the recording hook by one that fails, so the code returned below comes from the
    // hook itself.
    ZPVDDocument::desktop_hooks().set_clipboard_text = [](const wxString&)
    { return ZubError(1001); };
    EXPECT_EQ(1001, document->set_clipboard_data(wxS("x")).code());

    ZPVDDocument::desktop_hooks().set_clipboard_text = nullptr;
    // Having no hook gives 1001 as well, so callers cannot tell a missing clipboard from a hook
    // that failed with this code.
    EXPECT_EQ(1001, ZPVDDocument::fnCopyTextToClipboard(wxS("x")).code());
    EXPECT_EQ(1001, ZPVDDocument::fnSetClipboardData(wxS("x")).code());
}

TEST_F(LoadSave, ImportsAndTheirUsages)
{
    auto o = options(0);
    // Usage 2 asks for a save after the import, which is why the plain target file exists after a
    // load.
    o->import_usage = 2;
    EXPECT_EQ(0, document->load_or_save(false, 0, 3, nullptr, nullptr, o.pointer()).code());
    EXPECT_EQ(1, document->imports);
    EXPECT_TRUE(written()) << "usage 2 saves the document";

    struct Row
    {
        std::int32_t usage;
        bool simulate;
        bool saves;
        std::vector<std::int32_t> successes;
    };
    // Usage 2 saves unless the run is simulated. 3 and 12 save nothing but report success to the
    // options with their own number. 13, 15 and 1 do neither and still return 0.
    const Row rows[] = {
        {2, false, true, {}}, {2, true, false, {}},  {3, false, false, {3}},
        {12, false, false, {12}}, {13, false, false, {}}, {15, false, false, {}},
        {1, false, false, {}},
    };
    for (const Row& row : rows)
    {
        registry.fs().nodes.erase("/out/result.txt");
        // The same options object serves all rows, so successes from the row before have to go.
        o->import_successes.clear();
        SNQUserSettings settings;
        // A yes to question 45 is what marks a run as simulated; the settings are new for each
        // row, so it does not carry over.
        if (row.simulate)
            settings.set_answer(45, yes);
        // Calls the follow-up step directly, without reading or importing, so the results depend
        // on the usage and the settings alone.
        EXPECT_EQ(0, document->apply_import_usage(row.usage, 3, &settings, nullptr, o.pointer(),
                                                  nullptr)
                         .code())
            << row.usage;
        EXPECT_EQ(row.saves, written()) << row.usage;
        EXPECT_EQ(row.successes, o->import_successes) << row.usage;
    }

    // A failing read step or import stops the load.
    o->read_code = ZubError(1090, "bad patch");
    EXPECT_EQ(1090, document->load_or_save(false, 0, 3, nullptr, nullptr, o.pointer()).code());
    // The read step has to succeed again, or the load would stop there and never reach the import
    // whose failure is tested next.
    o->read_code = ZubError();
    document->import_code = ZubError(1064, "gone");
    EXPECT_EQ(1064, document->load_or_save(false, 0, 3, nullptr, nullptr, o.pointer()).code());
}
