// The documents the application holds: the open-document registry, opening and creating
// comparisons (over the "texts" type), sessions, workspaces and the reporting form.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "Zub/zublib/core/CombStorage.h"
#include "pallwick/common/src/services/NQUILog.h"
#include "pallwick/vindle/src/config/ZPVindleWorkspacesSessions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"

#include <filesystem>

using namespace vindle_test;

namespace
{
using Options = ZPVindleDocument::SOptions;

// Builds options for one, two or three sources: source 0 is left, 1 is right, 2 is the ancestor. A
// null pointer leaves its slot without a URL, so show and edit cases pass {} for right, and
// two-sided ones omit the ancestor.
Options two_way(std::int32_t gui, const ZPUrlPtr& left, const ZPUrlPtr& right,
                const ZPUrlPtr& ancestor = {})
{
    Options options(gui);
    options.get_source_w(0).url = left;
    options.get_source_w(1).url = right;
    options.get_source_w(2).url = ancestor;
    return options;
}

class AppDocumentsTest : public AppDocumentsFixture
{
};
} // namespace

// Each case registers a document under one set of options and looks it up with another. The table
// fixes what counts as the same key: show matches edit, diff2 matches merge2 and diff3 matches
// merge3, but diff2 never matches diff3, even with the same two files. Source order counts too: a
// document registered for (a, b) is not found when (b, a) is asked.
TEST_F(AppDocumentsTest, RegistryKeysGroupGuiTypesAndIgnoreSwappedIdentity)
{
    const ZPUrlPtr a = url(file("a.txt", "a\n"));
    const ZPUrlPtr b = url(file("b.txt", "b\n"));
    const ZPUrlPtr c = url(file("c.txt", "c\n"));
    // A second URL object for the same path. The assertion below proves the pointers differ, so
    // the case that looks up with a_again can only succeed if keys compare the URLs' content.
    const ZPUrlPtr a_again = url(path("a.txt"));
    ASSERT_NE(a.pointer(), a_again.pointer());
    struct Case
    {
        Options registered;
        Options asked;
        // Whether looking up asked must return the document registered under registered. The last
        // case is false although both options are equal: without any source URL there is nothing
        // to match on.
        bool found;
    } cases[] = {
        {two_way(gui_type_show, a, {}), two_way(gui_type_edit, a, {}), true},
        {two_way(gui_type_edit, a, {}), two_way(gui_type_show, a_again, {}), true},
        {two_way(gui_type_diff2, a, b), two_way(gui_type_merge2, a, b), true},
        {two_way(gui_type_diff3, a, b, c), two_way(gui_type_merge3, a, b, c), true},
        {two_way(gui_type_diff2, a, b), two_way(gui_type_diff3, a, b, c), false},
        {two_way(gui_type_diff2, a, b), two_way(gui_type_diff3, a, b), false},
        {two_way(gui_type_diff2, a, b), two_way(gui_type_diff2, b, a), false},
        {Options(gui_type_edit), Options(gui_type_edit), false},
    };
    int index = 0;
    // Inside the loop c is the case and hides the URL of the same name, which the table has
    // already used.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index++);
        ZubSmartPtr<FakeDocument> held(new FakeDocument(c.registered));
        FakeDocument& document = *held;
        app->register_document(document);
        const auto found = app->find_open_document(c.asked);
        // The first check ties the result to this very document. The second also rules out, for
        // the false cases, that some other document is returned.
        EXPECT_EQ(c.found, found.pointer() == &document);
        EXPECT_EQ(c.found, bool(found));
        // Removal uses the registered options, not the asked ones, so that the next case starts
        // without this document.
        app->unregister_document(c.registered, &document);
    }
}

TEST_F(AppDocumentsTest, RegistrationsAreCountedAndUnknownOnesThrow)
{
    const Options options = two_way(gui_type_diff2, url(file("a", "")), url(file("b", "")));
    ZubSmartPtr<FakeDocument> held(new FakeDocument(options));
    FakeDocument& document = *held;
    app->register_document(document);
    app->register_document(document);
    CZUBList<ZubSmartPtr<ZPVindleDocument>> all;
    app->get_documents(all);
    // Registering the same document twice yields two entries in the list, not one.
    EXPECT_EQ(2, all.Count());
    // The first removal takes back one of the two registrations, so the lookup still succeeds;
    // only the second makes the key unknown.
    app->unregister_document(options, &document);
    EXPECT_TRUE(app->find_open_document(options));
    app->unregister_document(options, &document);
    EXPECT_FALSE(app->find_open_document(options));
    try
    {
        // The count is already at zero here. The error object carries the code 1003, while the
        // text is read separately through pending_message().
        app->unregister_document(options, &document);
        FAIL() << "a third unregistration must throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
        EXPECT_EQ("document not referenced from application, not possible", pending_message());
    }
}

TEST_F(AppDocumentsTest, DyingAndReopenedDocumentsFollowTheirKeys)
{
    const ZPUrlPtr a = url(file("a", "")), b = url(file("b", "")), c = url(file("c", ""));
    // A dying document leaves the registry, even when its key changed without event.
    {
        // The inner scope ends the document's life. Its options go from (a, b) to (a, c) after
        // registration, so removal by its current options would miss the entry stored under (a,
        // b). Both the full list and the old key are checked afterwards.
        ZubSmartPtr<FakeDocument> document(new FakeDocument(two_way(gui_type_diff2, a, b)));
        app->register_document(*document);
        document->full->options = two_way(gui_type_diff2, a, c);
    }
    CZUBList<ZubSmartPtr<ZPVindleDocument>> all;
    app->get_documents(all);
    EXPECT_TRUE(all.is_empty());
    EXPECT_FALSE(app->find_open_document(two_way(gui_type_diff2, a, b)));

    // A reopen moves it to its new key.
    ZubSmartPtr<FakeDocument> held(new FakeDocument(two_way(gui_type_diff2, a, b)));
    FakeDocument& document = *held;
    app->register_document(document);
    // Copied before the options are overwritten, because the event has to name the key the
    // document was registered under.
    const Options previous = document.full->options;
    document.full->options = two_way(gui_type_diff2, a, c);
    // The event carries only the previous options, so the new ones must already be in the document
    // when the watchers are told.
    document.notify_watchers(ZPVindleDocumentReopenedEvent(previous));
    EXPECT_FALSE(app->find_open_document(previous));
    EXPECT_EQ(&document, app->find_open_document(document.full->options).pointer());
    // The registration now sits under (a, c), so it must be removed with the current options and
    // not with previous.
    app->unregister_document(document.full->options, &document);
}

TEST_F(AppDocumentsTest, DocumentsUsingAnOptionsSet)
{
    ZubSmartPtr<FakeDocument> held(new FakeDocument(two_way(gui_type_diff2, url(file("a", "")), url(file("b", "")))));
    FakeDocument& document = *held;
    document.full->alldocs_options = new SZPVindleAllDocumentsOptions();
    // Gives the set its unique_id before the lookup below searches by it.
    document.full->alldocs_options->ensure_identity();
    app->register_document(document);
    CZUBList<ZubSmartPtr<ZPVindleDocument>> list;
    // A freshly generated id belongs to no open document, so the list must stay empty. The same
    // list is then reused and must hold exactly the one match.
    ZubGuid unused;
    unused.generate();
    app->get_documents_using_options_set(unused, list);
    EXPECT_TRUE(list.is_empty());
    app->get_documents_using_options_set(document.full->alldocs_options->unique_id, list);
    EXPECT_EQ(1, list.Count());
    EXPECT_FALSE(app->is_options_set_used(text8("no such set")));
    app->unregister_document(document.full->options, &document);
}

TEST_F(AppDocumentsTest, ReuseAsksQuestionOneOnlyWithTheFlag)
{
    const Options options = two_way(gui_type_diff2, url(file("a", "x\n")), url(file("b", "y\n")));
    bool found = false;
    // The third argument is the reuse flag. With it off and nothing open yet, a new document is
    // made, found stays false, and the document is registered for the calls below to match.
    auto first = app->open_document(options, view_usage(), false, found, &ui, true);
    ASSERT_TRUE(first);
    EXPECT_FALSE(found);

    // The scripted answers differ only in their first number: 1 returns the document already open,
    // 0 further down declines it and creates another.
    ui.script.push_back({1, 0});
    auto again = app->open_document(options, view_usage(), true, found, &ui, true);
    EXPECT_EQ(first.pointer(), again.pointer());
    EXPECT_TRUE(found);
    ASSERT_EQ(1u, ui.questions.size());
    EXPECT_NE(std::string::npos, ui.questions[0].find("Another document viewing the same files"));

    ui.script.push_back({0, 0});
    // Reset so that the true expected below can only come from this call. The flag reports that a
    // matching document existed, even when the answer was not to reuse it.
    found = false;
    auto second = app->open_document(options, view_usage(), true, found, &ui, true);
    EXPECT_NE(first.pointer(), second.pointer());
    EXPECT_TRUE(found);
    CZUBList<ZubSmartPtr<ZPVindleDocument>> all;
    app->get_documents(all);
    // Two documents with the same key can be registered side by side: first, and the one created
    // after the refusal.
    EXPECT_EQ(2, all.Count());

    // Without the reuse flag no question is put, although matches are open. The count stays at 2,
    // one for each earlier call with the flag.
    auto third = app->open_document(options, view_usage(), false, found, &ui, false);
    EXPECT_EQ(2u, ui.questions.size());
    EXPECT_NE(first.pointer(), third.pointer());
}

TEST_F(AppDocumentsTest, CreateDocumentTypesAndErrors)
{
    // The none type gives a null document rather than an error.
    EXPECT_FALSE(app->create_document(Options(gui_type_none), view_usage(), &ui, true));
    std::filesystem::create_directories(path("folder"));
    std::filesystem::create_directories(path("other"));
    struct Case
    {
        Options options;
        int code;
        const char* message;
    } cases[] = {
        {two_way(gui_type_diff2, url(path("folder")), url(file("f", "x\n"))), 1040,
         "mixed objects types (folders and files) or no document type can handle these sources"},
        // A missing item is neutral: no source is left to choose by.
        {two_way(gui_type_show, url(path("missing")), {}), 1023,
         "object type could not be determined from single source"},
    };
    for (const Case& c : cases)
    {
        try
        {
            (void)app->create_document(c.options, view_usage(), &ui, true);
            // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test.
            ADD_FAILURE() << c.code;
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(c.code, error.code());
            EXPECT_EQ(c.message, pending_message());
        }
    }
    // A creation that throws must leave no document registered and ui.zones at 0.
    CZUBList<ZubSmartPtr<ZPVindleDocument>> all;
    app->get_documents(all);
    EXPECT_TRUE(all.is_empty());
    EXPECT_EQ(0, ui.zones);

    // Two folders, or one folder shown, choose the folder type: its document by class name.
    const Options folders[] = {two_way(gui_type_diff2, url(path("folder")), url(path("other"))),
                               two_way(gui_type_show, url(path("folder")), {})};
    for (const Options& options : folders)
    {
        const auto document = app->create_document(options, view_usage(), &ui, false);
        ASSERT_TRUE(document);
        // The cast gives null for any unrelated class, so this checks the concrete class that was
        // created.
        EXPECT_NE(nullptr, dynamic_cast<ZPVindleFoldersDocument*>(document.pointer()));
        EXPECT_EQ(options.gui_type, document->get_gui_type_value());
    }
}

TEST_F(AppDocumentsTest, CreateDocumentFillsDefaultEncodings)
{
    SZPVindleAllDocumentsOptions* set = app->get_default_options_set(0);
    // text_type points to the text options of the application's default set, so each change made
    // through it below affects the next create_document call.
    ZPVDTextFileTypeOptions* text_type = fnGetTextFileTypeOptions(*set);
    ASSERT_TRUE(text_type);
    const ZPUrlPtr a = url(file("a", "x\n")), b = url(file("b", "y\n"));
    // An encoding given on a source wins, then the type's default, then 1252 when both are 0xffff.
    // In the third case the left side keeps its own 28591 while the right, which has none, takes
    // the default 65001.
    struct Case
    {
        EEncoding type_default;
        EEncoding explicit_left;
        EEncoding left;
        EEncoding right;
    } cases[] = {
        {65001, 0xffff, 65001, 65001},
        {0xffff, 0xffff, 1252, 1252},
        {65001, 28591, 28591, 65001},
    };
    for (const Case& c : cases)
    {
        text_type->edition.default_encoding = c.type_default;
        Options options = two_way(gui_type_diff2, a, b);
        options.get_source_w(0).loading_encoding->encoding = c.explicit_left;
        auto document = app->create_document(options, view_usage(), &ui, false);
        ASSERT_TRUE(document);
        EXPECT_EQ(c.left, document->get_document_options().get_source(0).loading_encoding->encoding);
        EXPECT_EQ(c.right, document->get_document_options().get_source(1).loading_encoding->encoding);
    }
    // A new, empty comparison takes the default saving encoding on its left side.
    text_type->edition.default_saving_encoding->encoding = 1200;
    Options empty(gui_type_diff2);
    // With no sources there is nothing to choose a type by, so it is named explicitly.
    empty.document_type = ZPVindleDocumentType::find_by_name(text8("texts"));
    auto document = app->create_document(empty, view_usage(), &ui, false);
    ASSERT_TRUE(document);
    EXPECT_EQ(1200, document->get_document_options().get_source(0).saving_encoding->encoding);
}

TEST_F(AppDocumentsTest, SavedComparisonsGoThroughTheLoaderAndAreRegistered)
{
    const ZPUrlPtr saved = url(file("s.crv", "<x/>"));
    Options open(gui_type_open);
    open.get_source_w(0).url = saved;
    // Until the loader is there: 1091.
    try
    {
        (void)app->create_document(open, view_usage(), &ui, false);
        ADD_FAILURE();
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1091, error.code());
    }
    // Records what the loader receives: the path, the load kind and the session flag.
    std::vector<std::tuple<std::string, int, bool>> calls;
    const Options loaded = two_way(gui_type_diff2, url(file("a", "")), url(file("b", "")));
    ZubSmartPtr<FakeDocument> made(new FakeDocument(loaded));
    // The lambda refers to the local variables calls and made, so it must not be called once this
    // test has returned.
    ZPVindleApp::document_hooks().load_new_document =
        [&](const ZPUrlPtr& u, ZPVindleApp&, std::int32_t kind, const SMergeDocumentActivity&,
            bool session) -> ZubSmartPtr<ZPVindleDocument> {
        calls.emplace_back(utf8_text(u->get_path()), kind, session);
        return ZubSmartPtr<ZPVindleDocument>(made.pointer());
    };
    auto document = app->create_document(open, view_usage(), &ui, false);
    EXPECT_EQ(made.pointer(), document.pointer());
    ASSERT_EQ(1u, calls.size());
    // Opening a saved comparison uses load kind 9 without the session flag, whereas a session is
    // loaded with kind 2 and the flag set.
    EXPECT_EQ(9, std::get<1>(calls[0]));
    EXPECT_FALSE(std::get<2>(calls[0]));
    // The loaded document is registered under its own options, not under the open request that led
    // to it.
    EXPECT_EQ(made.pointer(), app->find_open_document(loaded).pointer());
    app->unregister_document(loaded, made.pointer());
}

TEST_F(AppDocumentsTest, SessionsAndWorkspaces)
{
    // An unknown session key: a warning, no document.
    ZubGuid key;
    key.generate();
    // A 16-byte key takes 32 hexadecimal digits, plus one place for the terminating zero.
    char digits[33] = {};
    key.to_hex(digits);
    EXPECT_FALSE(app->open_session(key));
    CombStorage<NQUILog::SLogEntry> entries;
    app->get_user_interface()->get_log()->copy_pending(entries);
    // Stops the test when the log is empty, since the checks below index the last entry. The last
    // one is used because earlier messages may precede it.
    ASSERT_GE(entries.nb_elem(), 1u);
    EXPECT_EQ(2, entries[entries.nb_elem() - 1].level);
    EXPECT_EQ(std::string("Session with key '") + digits + "' was already recycled",
              entries[entries.nb_elem() - 1].message.utf8_string());

    // A known one loads its template with load kind 2 and the session flag.
    ZPVindleWorkspacesSessions& store = app->get_workspaces_sessions();
    store.set_configuration_folder(text8(dir.path));
    SZPVindleSessionMetadata session;
    session.session_key = key;
    session.file_key.generate();
    session.last_use = ZubDate::now();
    store.sessions.add(session);
    std::vector<std::pair<int, bool>> loads;
    ZPVindleApp::document_hooks().load_new_document =
        [&](const ZPUrlPtr& u, ZPVindleApp&, std::int32_t kind, const SMergeDocumentActivity&,
            bool from_template) -> ZubSmartPtr<ZPVindleDocument> {
        loads.emplace_back(kind, from_template);
        // This loader also serves the workspace part below. The session's template path contains
        // ".crvt" and gets a document, while "broken.crv" does not and throws 1001, which makes
        // the second workspace entry fail.
        if (utf8_text(u->get_path()).find(".crvt") == std::string::npos)
            throw ZubError(1001);
        return ZubSmartPtr<ZPVindleDocument>(
            new FakeDocument(two_way(gui_type_diff2, url(path("a")), url(path("b")))));
    };
    auto document = app->open_session(key);
    ASSERT_TRUE(document);
    ASSERT_EQ(1u, loads.size());
    EXPECT_EQ(std::make_pair(2, true), loads[0]);

    // A workspace whose second entry fails still yields the first and third, in order.
    SZPVindleWorkspace workspace;
    workspace.name = text8("w");
    // The entries come in two kinds: first and third name a source and a document type, while
    // second names only a saved comparison and so goes through the loader.
    SZPVindleWorkspaceEntry first, second, third;
    first.source->url = url(file("one.txt", "1\n"));
    first.document_type_id = text8("texts");
    second.crv = url(file("broken.crv", ""));
    third.source->url = url(file("three.txt", "3\n"));
    workspace.entries.AddTail(first);
    workspace.entries.AddTail(second);
    workspace.entries.AddTail(third);
    store.workspaces.AddTail(workspace);
    CZUBList<ZubSmartPtr<ZPVindleDocument>> list;
    // An unknown name opens nothing and must not change current_workspace, which is still empty.
    app->open_workspace(text8("nothing"), list);
    EXPECT_TRUE(list.is_empty());
    EXPECT_TRUE(store.current_workspace.is_empty());
    app->open_workspace(text8("w"), list);
    ASSERT_EQ(2, list.Count());
    auto it = list.Begin();
    // Comparing pointers shows that the document uses the entry's own URL object, and with it
    // which entry produced which document.
    EXPECT_EQ(first.source->url.pointer(), (*it)->get_document_options().get_source(0).url.pointer());
    ++it;
    EXPECT_EQ(third.source->url.pointer(), (*it)->get_document_options().get_source(0).url.pointer());
    // The workspace becomes the current one even though one of its entries failed to open.
    EXPECT_EQ("w", utf8_text(store.current_workspace));
}

TEST_F(AppDocumentsTest, ReportingFormAndCommandLineInvocation)
{
    ZubSmartPtr<ZPVindleDocument> slot(
        new FakeDocument(two_way(gui_type_diff2, url(path("a")), url(path("b")))));
    // A slot that already holds a document is left alone: the call below reports code 0 and the
    // slot keeps the same pointer.
    ZPVindleDocument* held = slot.pointer();
    // Capturing starts before messages are enabled, so that a box printed by the console interface
    // ends up in the text searched below.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    app->get_user_interface()->set_messages_enabled(true);
    EXPECT_EQ(0, app->open_document_reporting(Options(gui_type_diff2), slot, false).code());
    EXPECT_EQ(held, slot.pointer());

    ZubSmartPtr<ZPVindleDocument> empty;
    std::filesystem::create_directories(path("folder"));
    const Options bad = two_way(gui_type_diff2, url(path("folder")), url(file("f", "x\n")));
    // create_document throws 1040 for this mix of folder and file; here the same code comes back
    // as the return value and the slot stays null.
    EXPECT_EQ(1040, app->open_document_reporting(bad, empty, false).code());
    const std::string shown =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_FALSE(empty);
    const std::string message =
        "mixed objects types (folders and files) or no document type can handle these sources";
    // One report: a box (printed by the console interface) or, off the main thread, a log entry.
    CombStorage<NQUILog::SLogEntry> entries;
    app->get_user_interface()->get_log()->copy_pending(entries);
    // Joins the printed output and the log entries, so the count below covers both ways of
    // reporting.
    std::string reported = shown;
    for (std::uint32_t i = 0; i < entries.nb_elem(); ++i)
        reported += entries[i].message.utf8_string() + "\n";
    // The second search starts one character after the first hit, so a repeated report would be
    // found. If there is no hit at all, at + 1 wraps to 0 and only the first expectation fails.
    const auto at = reported.find(message);
    EXPECT_NE(std::string::npos, at) << reported;
    EXPECT_EQ(std::string::npos, reported.find(message, at + 1)) << reported;

    // The program name is the return value, and its arguments are written to this parameter.
    ZubDescStr arguments;
    EXPECT_EQ("corvalen", utf8_text(ZPVindleApp::get_command_line_invocation(arguments)));
    EXPECT_EQ("--cli", utf8_text(arguments));
}
