// The application as the watcher of comparison documents: real text documents' events reach
// the handlers, a watched document's closing fixes the exit code, and the documents a run
// that is not a command-line run starts with (workspace, default document, pending rule).
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/vindle/src/app/ZPVindleCmdLine.h"
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"
#include "pallwick/vindle/src/document/IZPMergeDocumentEvents.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"

#include <wx/cmdline.h>

#include <algorithm>
#include <filesystem>

using namespace vindle_test;

namespace
{
using Options = ZPVindleDocument::SOptions;
using DocumentPtr = ZubSmartPtr<ZPVindleDocument>;

// Records the comparison-document handlers it receives, by name.
class Recorder : public IZPMergeDocumentEvents
{
public:
    std::vector<std::string> calls;
    ZubWatcher<ZPVindleDocument> link{this};

    void vw_destroyed(ZubWatcherBase*) override { calls.push_back("destroyed"); }
    void vdde_document_being_closed(ZubWatcherBase*) override { calls.push_back("closed"); }
    void mde_options_changed(ZubWatcherBase*, const ZPVindleDocumentDocOptionsChangedEvent&) override
    {
        calls.push_back("options");
    }
    void mde_document_reopened(ZubWatcherBase*, const ZPVindleDocumentReopenedEvent&) override
    {
        calls.push_back("reopened");
    }
    void mde_display_options_changed(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("display");
    }
    void mde_new_differentiation(ZubWatcherBase*, const ZubWatcherEvent&) override
    {
        calls.push_back("new");
    }
    bool saw(const char* call) const
    {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

class AppEventsTest : public AppDocumentsFixture
{
protected:
    void TearDown() override
    {
        ZPVindleApp::hooks() = ZPVindleApp::SHooks();
        AppDocumentsFixture::TearDown();
    }
    // A registered text comparison of `gui` over files with these contents (left, right,
    // ancestor).
    DocumentPtr text_document(std::int32_t gui, const std::vector<std::string>& contents)
    {
        Options options(gui);
        for (std::size_t role = 0; role < contents.size(); ++role)
            options.get_source_w(std::int32_t(role)).url =
                url(file("side" + std::to_string(role) + ".txt", contents[role]));
        return app->create_document(options, view_usage(), &ui, true);
    }
    // A fresh core: of the GUI shell (no display needed: its progress view is inert), or of
    // the console shell when `headless`.
    void make_core(bool headless = false)
    {
        app.reset();
        app = std::make_unique<ZPVindleApp>(shell, headless,
                                            std::make_unique<ZPVindleInertProgressView>());
        IZPDCFileSystemPlugin::uninstall_all();
        IZPDCFileSystemPlugin::register_plugin(&fnCreateLocalFileSystemPlugin,
                                               &fnDestroyLocalFileSystemPlugin);
    }
    // A workspace of single text files with these names.
    SZPVindleWorkspace workspace(const char* name, const std::vector<std::string>& files)
    {
        SZPVindleWorkspace made;
        made.name = text8(name);
        for (const std::string& f : files)
        {
            SZPVindleWorkspaceEntry entry;
            entry.source->url = url(file(f, f + "\n"));
            entry.document_type_id = text8("texts");
            made.entries.AddTail(entry);
        }
        return made;
    }
    // OnCmdLineParsed on an empty command line parsed with the program's table (the
    // option processing is the `apply_command_line` hook).
    bool parsed()
    {
        wxCmdLineParser parser(fnGetCommandLineDescription());
        parser.SetCmdLine("");
        return parser.Parse(false) == 0 && app->OnCmdLineParsed(parser);
    }
    int registered()
    {
        CZUBList<DocumentPtr> all;
        app->get_documents(all);
        return all.Count();
    }
};
} // namespace

// What the text document sends (2010 on comparing, 2008 and 2006 for display options, 2007
// on reopening, 2001 on closing, 0 when it dies) reaches the handlers; the application keeps
// its registry through the same events.
TEST_F(AppEventsTest, TextDocumentEventsReachTheHandlers)
{
    DocumentPtr document = text_document(gui_type_diff2, {"a\nb\n", "a\nB\n"});
    ASSERT_TRUE(document);
    auto* text = dynamic_cast<ZPVindleTextDocument*>(document.pointer());
    ASSERT_NE(nullptr, text);
    Recorder recorder;
    recorder.link.set_watched_object(document.pointer());

    ASSERT_LT(document->load(&ui).code(), 1000);
    EXPECT_TRUE(recorder.saw("new"));

    recorder.calls.clear();
    SZPVindleAllDocumentsOptions display(*document->get_document_alldocs_options_ro());
    fnGetTextDiffOptions(display)->reports.summary = false;
    fnGetTextDiffOptions(display)->display.inserted_text_decorations.do_colour_text = true;
    document->set_diff_options_from_application(&display, true, false, nullptr);
    EXPECT_EQ((std::vector<std::string>{"display", "options"}), recorder.calls);

    recorder.calls.clear();
    SEncodingProperties latin9;
    latin9.encoding = 28605;
    latin9.use_signature = false;
    EXPECT_EQ(0, text->change_encoding(true, kRoleUndefined, latin9, nullptr));
    EXPECT_TRUE(recorder.saw("reopened"));
    // Moved to its key again, once.
    EXPECT_EQ(document.pointer(),
              app->find_open_document(document->get_full_document_options()->options).pointer());
    EXPECT_EQ(1, registered());

    recorder.calls.clear();
    EXPECT_LT(document->close_document(nullptr, &ui, false).code(), 1000);
    EXPECT_EQ((std::vector<std::string>{"closed"}), recorder.calls);

    recorder.calls.clear();
    document = DocumentPtr();
    EXPECT_EQ((std::vector<std::string>{"destroyed"}), recorder.calls);
    EXPECT_FALSE(recorder.link.is_chained());
    EXPECT_EQ(0, registered());
}

// A watched text merge that closes fixes the exit code from its state, once: 0 without
// conflict, 1 with one, -1 (logged) when a side could not be read.
TEST_F(AppEventsTest, ClosingAWatchedMergeFixesTheExitCode)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> contents; // left, right, ancestor; "" for a missing side
        int code;
    };
    const Row rows[] = {
        {"merged", {"a\nL\nc\n", "a\nb\nc\n", "a\nb\nc\n"}, 0},
        {"conflict", {"a\nL\nc\n", "a\nR\nc\n", "a\nb\nc\n"}, 1},
        {"unreadable side", {"a\n", "", "a\n"}, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        make_core();
        Options options(gui_type_merge3);
        for (std::int32_t role = 0; role < 3; ++role)
        {
            const std::string name = row.name + std::string("-") + std::to_string(role);
            options.get_source_w(role).url =
                url(row.contents[role].empty() ? path(name) : file(name, row.contents[role]));
        }
        DocumentPtr document = app->create_document(options, view_usage(), &ui, true);
        ASSERT_TRUE(document);
        (void)document->load(&ui);
        app->watch_merge = true;
        app->watched_document.set_watched_object(document.pointer());
        (void)document->close_document(nullptr, &ui, false);
        EXPECT_EQ(row.code, app->exit_code);
        EXPECT_TRUE(app->exit_code_fixed);
        EXPECT_FALSE(app->watched_document.is_chained());
    }
}

// The documents a run starts with when the command line gave none and the run is not a
// command-line one.
TEST_F(AppEventsTest, StartingDocuments)
{
    struct Row
    {
        const char* name;
        int workspace_content;
        const char* current; // current workspace before the start
        bool script, quiet, headless, given;
        // Expected: pending documents, which one is the command-line document ("last"
        // pending, "default", "given" or "none"), current workspace after.
        int pending;
        const char* command_line;
        const char* current_after;
    };
    const Row rows[] = {
        {"first workspace", 1, "", false, false, false, false, 2, "last", "w1"},
        {"current workspace", 1, "w2", false, false, false, false, 1, "last", "w2"},
        {"empty workspace", 1, "empty", false, false, false, false, 1, "default", "empty"},
        {"script", 1, "", true, false, false, false, 1, "default", ""},
        {"no workspace asked", 2, "", false, false, false, false, 1, "default", ""},
        {"given", 1, "", false, false, false, true, 1, "given", ""},
        {"command-line run", 1, "", false, true, false, false, 0, "none", ""},
        {"console", 1, "", false, false, true, false, 0, "none", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        make_core(row.headless);
        SZPVindleAppOptions& options = app->config->app_options;
        options.default_workspace_content = row.workspace_content;
        options.default_view_id = text8("texts");
        ZPVindleWorkspacesSessions& store = app->get_workspaces_sessions();
        store.workspaces.Empty(); // the factory's
        store.workspaces.AddTail(workspace("w1", {"one.txt", "two.txt"}));
        store.workspaces.AddTail(workspace("w2", {"three.txt"}));
        store.workspaces.AddTail(workspace("empty", {}));
        store.current_workspace = text8(row.current);
        DocumentPtr given;
        if (row.given)
            given = text_document(gui_type_diff2, {"x\n", "y\n"});
        ZPVindleApp::hooks().apply_command_line = [&](ZPVindleApp& a, wxCmdLineParser&) {
            a.command_line_only = false; // the command line is applied
            a.quiet = row.quiet;
            if (row.script)
                a.script_text = text8("1;");
            a.command_line_document = given;
            return ZubError(0);
        };
        ASSERT_TRUE(parsed());

        EXPECT_EQ(row.pending, app->pending_documents.Count());
        EXPECT_EQ(row.current_after, utf8_text(store.current_workspace));
        const std::string kind = row.command_line;
        if (kind == "none")
        {
            EXPECT_FALSE(app->command_line_document);
            continue;
        }
        ASSERT_TRUE(app->command_line_document);
        // Whichever it is, the command-line document is the last one to open.
        EXPECT_EQ(app->command_line_document.pointer(), app->pending_documents.Last()->pointer());
        ZPVindleDocument& document = *app->command_line_document;
        const Options& made = document.get_full_document_options()->options;
        if (kind == "given")
        {
            EXPECT_EQ(given.pointer(), &document);
        }
        if (kind == "last")
        {
            EXPECT_EQ(row.pending == 2 ? "two.txt" : "three.txt",
                      std::filesystem::path(utf8_text(made.get_source(0).url->get_path()))
                          .filename()
                          .string());
        }
        if (kind == "default")
        {
            // A new comparison as the application options ask: three-way merge of nothing,
            // viewed, registered.
            EXPECT_EQ(gui_type_merge3, made.gui_type);
            for (std::int32_t role = 0; role < 3; ++role)
                EXPECT_FALSE(made.get_source(role).url) << role;
            EXPECT_EQ(SMergeDocumentActivity::kind_view, document.get_activity().kind);
            EXPECT_EQ(merge_format_none, document.get_activity().format);
            EXPECT_FALSE(document.get_activity().as_sub_doc);
            EXPECT_EQ(1, registered());
        }
    }
}

// Without a type named by "default_view_id" no default document can be made: the start goes
// on without one.
TEST_F(AppEventsTest, NoDefaultDocumentWithoutItsType)
{
    make_core();
    app->config->app_options.default_workspace_content = 0;
    app->config->app_options.default_view_id = text8("no-such-type");
    ZPVindleApp::hooks().apply_command_line = [](ZPVindleApp& a, wxCmdLineParser&) {
        a.command_line_only = false;
        return ZubError(0);
    };
    ASSERT_TRUE(parsed());
    EXPECT_FALSE(app->command_line_document);
    EXPECT_TRUE(app->pending_documents.is_empty());
}

// Start-up takes the command-line document and the pending documents out of the
// application; clean-up releases what is still held.
TEST_F(AppEventsTest, StartUpTakesTheDocumentsAndCleanUpReleasesThem)
{
    int destroyed = 0;
    auto held = [&](std::int32_t gui) {
        auto* document = new FakeDocument(Options(gui));
        document->destroyed = &destroyed;
        return DocumentPtr(document);
    };
    app->command_line_document = held(gui_type_diff2);
    app->pending_documents.AddTail(held(gui_type_diff3));
    app->pending_documents.AddTail(app->command_line_document);
    app->CleanUp();
    EXPECT_FALSE(app->command_line_document);
    EXPECT_TRUE(app->pending_documents.is_empty());
    EXPECT_EQ(2, destroyed);

    make_core(true);
    ZPVindleApp::hooks().apply_command_line = [&](ZPVindleApp& a, wxCmdLineParser&) {
        a.quiet = true;
        a.command_line_document = held(gui_type_diff2);
        return ZubError(0);
    };
    ASSERT_TRUE(parsed());
    EXPECT_EQ(1, app->pending_documents.Count());
    ASSERT_TRUE(app->OnInit());
    EXPECT_FALSE(app->command_line_document);
    EXPECT_TRUE(app->pending_documents.is_empty());
    // Watched by the quiet run, released by start-up's end: the link emptied with it.
    EXPECT_EQ(3, destroyed);
    EXPECT_FALSE(app->watched_document.is_chained());
}
