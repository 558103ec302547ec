// The application's scripting: the environment's modules on the main thread and on a worker,
// the Application object and its methods, the globals and Machine additions, the exit code
// a script fixes, the crash method, and the configuration objects' environment hook in a
// real start of the core.
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpretObject.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "pallwick/common/src/config/ZPConfigurationScript.h"
#include "pallwick/common/src/services/NQProgramLocation.h"
#include "pallwick/common/src/services/NQUILog.h"
#include "pallwick/vindle/src/app/ZPVindleConsoleShell.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"
#include "pallwick/vindle/src/config/SZPVindleFileTypesOptions.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPProcessedFilters.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocumentType.h"
#include "tests/support/TestProcess.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/services/SNQMacroCommandUIInfosWithDocTypes.h"

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <wx/app.h>
#include <wx/utils.h>

using namespace vindle_test;

namespace
{
// A document frame the fake main window shows.
class FakeDocumentFrame : public IZPVindleDocumentFrame
{
public:
    ZPVindleIdleCoordinator* get_coordinator() override { return nullptr; }
    wxWindow* get_window() override { return nullptr; }
};

// A main window that records close requests and may refuse them.
class FakeMainFrame : public ZubWatchableForwarder<IZPVindleMainFrame>
{
public:
    // Tests give the address of a local FakeMainFrame to app->main_frame_watcher, and that local
    // dies at the end of the test body, while the app belongs to the fixture and lives on. Ending
    // the watch here keeps the app from holding a dead window.
    ~FakeMainFrame() override { kill_watchable(); }
    wxWindow* get_window() override { return nullptr; }
    ZPMainFrame* get_frame_interface() override { return nullptr; }
    void show_logs_warning() override {}
    IZPVindleDocumentFrame* get_current_document_frame() override { return current; }
    bool is_empty_start() override { return false; }
    void open_startup_documents(const CZUBList<ZubSmartPtr<ZPVindleDocument>>&, ZPVindleDocument*,
                                int) override
    {
    }
    int open_urls(const CZUBList<ZPUrlPtr>&) override { return 0; }
    void open_comparison_wizard(bool) override {}
    INQLogWindow* get_log_view() override { return nullptr; }
    void show_as_top_window() override {}
    bool close(bool force) override
    {
        // The request is recorded before the answer, so a refused close shows up in `closes` too,
        // with the force flag it was asked with.
        closes.push_back(force);
        return accept_close;
    }

    // Commands by name; running one gives its identifier as value and records it.
    int find_command_id(const ZubDescStr& name) override
    {
        // With `commands` left empty each name gives -1, the answer for a name that is no command
        // of the window.
        const auto found = commands.find(utf8_text(name));
        return found == commands.end() ? -1 : found->second;
    }
    void execute_command(int id, ZubInterpretStack&, ZubVariant& result) override
    {
        // The identifier is also the script's result, so a test can tell from the value alone that
        // the command ran and not a macro of the same name.
        executed.push_back(id);
        result.set_integer(id);
    }

    // Not owned. Null stands for a main window that shows no document.
    IZPVindleDocumentFrame* current = nullptr;
    bool accept_close = true;
    std::vector<bool> closes;
    std::map<std::string, int> commands;
    std::vector<int> executed;
};

// Script helpers on top of the fixture. Successive runs in one test share the main environment, so
// a global set by one run can be read by the next; many tests below rely on that.
class AppScriptingTest : public AppScriptingFixture
{
protected:
    // Runs `source` in the main environment: its completion value as text, or, when the
    // run failed, "failed <status>: <exception text>".
    std::string run(const std::string& source)
    {
        // A failed run is turned into text as well, so one string comparison covers both outcomes.
        // A script stopped by exit, for instance, gives "failed 2006: " with nothing after the
        // colon, as there is no exception text.
        RuntimeError status = 0;
        const std::string shown = evaluate(source, status);
        return status != 0 ? "failed " + std::to_string(status) + ": " + shown : shown;
    }
    // The message of what `source` throws, "name: message", or "no error".
    std::string thrown(const std::string& source)
    {
        // The source is placed inside a function's try block, so it must be a statement or an
        // expression. A `var` in it stays local to that function, while an assignment without
        // `var` reaches the global object. A source that does not compile breaks the whole wrapper
        // and gives a "failed" text.
        return run("(function () { try { " + source +
                   "; return 'no error'; } catch (e) { return e.name + ': ' + e.message; } })()");
    }

};

TEST_F(AppScriptingTest, MainEnvironmentHoldsTheProgramsModulesInOrder)
{
    // Standard objects, configuration classes and constructors, globals. (The file-system
    // module goes only to the first environment of the process, which another test may
    // have built.)
    EXPECT_EQ("object object object function function function function function function",
              run("[typeof Machine, typeof System.Console, typeof I18N, typeof OptionsSet,"
                  " typeof SourceDescription, typeof EncodingProperties, typeof UserFileType,"
                  " typeof gc, typeof log].join(' ')"));
    // The constructed objects reach the "ConfigurationObject" prototype of this environment.
    EXPECT_EQ("function script", run("var o = OptionsSet(); [typeof o.clone, o.preferred_name]"
                                     ".join(' ')"));
    EXPECT_EQ("a\\ b\\\\c\\'d", run("Machine.escape_for_command_line(\"a b\\\\c'd\")"));
    // The process module comes last.
    EXPECT_EQ("function function function",
              run("[typeof System.Process.launch, typeof System.Synchronization.Waitable.wait,"
                  " typeof System.Synchronization.sleep].join(' ')"));
    // Without a GUI host nothing of the window module is installed.
    EXPECT_EQ("undefined undefined", run("[typeof System.Windows, typeof System.Clock].join(' ')"));
}

TEST_F(AppScriptingTest, WhichSearchesThePathFoldersInOrder)
{
    // bin1 comes first in the path but holds only `other`; bin2 holds `tool`. Finding `tool`
    // therefore needs the search to go on past a folder without a match.
    const std::string first = dir.path + "/bin1";
    const std::string second = dir.path + "/bin2";
    file("bin2/tool", "#!/bin/sh\n");
    file("bin1/other", "x");
    wxString saved;
    // The return value tells an unset PATH from an empty one, so that the end of the test can
    // restore either state exactly.
    const bool had_path = wxGetEnv("PATH", &saved);
    // Both ':' and ';' separate folders here, and the middle folder does not exist. The search
    // must split on either character and pass over the missing folder to reach bin2.
    wxSetEnv("PATH", first + ":" + dir.path + "/missing;" + second);
    EXPECT_EQ(second + "/tool", run("Machine.which('tool')"));
    EXPECT_EQ(first + "/other", run("Machine.which('other')"));
    EXPECT_EQ("undefined", run("typeof Machine.which('absent-tool')"));
    EXPECT_EQ("undefined", run("typeof Machine.which('')"));
    // A name that ends in a slash has an empty last component, so it finds nothing, just like the
    // empty name, although the folder bin1 exists.
    EXPECT_EQ("undefined", run("typeof Machine.which('bin1/')"));
    // An absolute name is searched by its last component.
    EXPECT_EQ(second + "/tool", run("Machine.which('/elsewhere/tool')"));
    // The checks above are EXPECT, which do not leave the test, so this point is reached even when
    // one fails. An ASSERT among them would leave the changed PATH to the later tests of the
    // process.
    if (had_path)
        wxSetEnv("PATH", saved);
    else
        wxUnsetEnv("PATH");
}

TEST_F(AppScriptingTest, ApplicationPropertiesAndScopeChain)
{
    EXPECT_EQ("2.5.205", run("Application.version"));
    wxString executable;
    // ASSERT, since the next comparison means nothing without a path.
    ASSERT_EQ(0, fnGetExecutablePath(executable).code());
    EXPECT_EQ(executable.utf8_string(), run("Application.executable_path"));
    EXPECT_EQ(fnGetResourcesDir().utf8_string(), run("Application.resources_dir"));
    // The property does not exist until a language is set and the properties are defined again, as
    // the end of this test does.
    EXPECT_EQ("undefined", run("typeof Application.ui_language"));
    // Read-only, hidden from enumeration, and reached without the prefix.
    EXPECT_EQ("2.5.205", run("Application.version = 'x'; version"));
    // A for-in loop over Application yields no name, so the joined list is the empty text.
    EXPECT_EQ("", run("(function () { var names = []; for (var k in Application)"
                      " names.push(k); return names.join(); })()"));
    // Application is part of the scope chain, so its methods can be called as if they were
    // globals.
    EXPECT_EQ("function", run("typeof get_options_sets_names"));
    // The built-in toString gives "[object Application]". Cutting 8 characters in front and one at
    // the end leaves the class name.
    EXPECT_EQ("Application", run("Object.prototype.toString.call(Application).slice(8, -1)"));
    // Methods run only on Application and never as constructors.
    EXPECT_EQ("TypeError", run("(function () { try { var f = Application.exit; f.call({}, 4);"
                               " } catch (e) { return e.name; } })()"));
    EXPECT_EQ("TypeError", run("(function () { try { new Application.clone_options_set('x');"
                               " } catch (e) { return e.name; } })()"));
    // The call with a foreign `this` carried the argument 4. It must be refused before the code is
    // touched, or the run would end with 4.
    EXPECT_FALSE(app->exit_code_fixed);
    EXPECT_EQ("1 0", run("[Application.exit.length, get_options_sets_names.length].join(' ')"));

    // Setting the language alone does not reach scripts: define_application_properties copies it
    // to the Application object and has to run afterwards.
    app->set_ui_language(text8("fr"));
    app->define_application_properties();
    EXPECT_EQ("string", run("typeof Application.ui_language"));
}

TEST_F(AppScriptingTest, ComputedMembersAndMacros)
{
    // Without a main window current_frame is null rather than undefined, and the generation counts
    // from 0 before the first reload.
    EXPECT_EQ("null 0", run("[String(current_frame), scripts_generation].join(' ')"));
    // The assignments and the delete raise no error but have no effect: the values read back are
    // still 0 and null, since both members are computed on reading.
    EXPECT_EQ("0 null", run("scripts_generation = 5; Application.current_frame = 1;"
                            " delete Application.current_frame;"
                            " Application.scripts_generation + ' ' + current_frame"));
    EXPECT_EQ("true 0", run("[macros instanceof Array, macros.length].join(' ')"));
    // An object that merely looks like an array, with a length of its own, is refused; only a real
    // Array may take the place of `macros`.
    EXPECT_EQ("TypeError: macros can be only a native Array object",
              thrown("Application.macros = {length: 0}"));
    EXPECT_EQ("1", run("Application.macros = [function () {}]; Application.macros.length"));

    // Listed only when every member is asked for.
    CombStorage<SZubSOI> all;
    // The two lists come from the same call with a different last argument: true also lists
    // members hidden from enumeration, false leaves them out.
    CombStorage<SZubSOI> enumerable;
    ASSERT_NE(nullptr, app->get_scripter());
    ZubScriptableObject* scripter = app->scripter_holder.value.get_object();
    // The computed members have to show up in this full list although no stored property stands
    // behind them.
    ASSERT_EQ(0, scripter->fill_members_map(env->stack, all, true, true));
    ASSERT_EQ(0, scripter->fill_members_map(env->stack, enumerable, true, false));
    auto has = [](CombStorage<SZubSOI>& list, const char* name)
    {
        for (std::uint32_t i = 0; i < list.nb_elem(); ++i)
            if (utf8_text(list[i].get_name()) == name)
                return true;
        return false;
    };
    EXPECT_TRUE(has(all, "current_frame"));
    EXPECT_TRUE(has(all, "scripts_generation"));
    EXPECT_FALSE(has(enumerable, "current_frame"));

    FakeMainFrame main;
    FakeDocumentFrame frame;
    app->main_frame_watcher.set_watched_object(&main);
    // A main window alone is not enough: its current document frame is still null here.
    EXPECT_EQ("null", run("String(current_frame)"));
    main.current = &frame;
    EXPECT_EQ("null", run("String(current_frame)")); // no script face
    ZubVariant face;
    // A plain script object plays the face of the frame. The hook below hands out its raw pointer,
    // so the value is also tied to the interpreter's stack for as long as the test needs it.
    ASSERT_EQ(0, env->heap->create_object(face));
    ZubScriptableObject* face_object = face.get_object();
    ZubIGCVariant kept(&env->stack, face);
    // Only the one known frame gets a face. Another frame would give null, so the check below also
    // proves that the right frame was passed.
    ZPVindleApp::scripting_hooks().frame_script_object = [&](IZPVindleDocumentFrame& f)
    { return &f == &frame ? face_object : nullptr; };
    // The mark written through one reading is found through the next, so each reading gives the
    // same object and not a fresh wrapper.
    EXPECT_EQ("true", run("current_frame.marked = 1; current_frame === current_frame &&"
                          " current_frame.marked == 1"));
}

TEST_F(AppScriptingTest, OptionsSetsAreListedInMixedNumberOrderAndClonedDetached)
{
    SZPVindleConfig& configuration = *app->get_config(0);
    SZPVindleAllDocumentsOptions set;
    // One local set is stored under three keys. The stored set takes its key as preferred_name,
    // which is what the clone below shows.
    configuration.store_options_set(text8("set 10"), &set);
    configuration.store_options_set(text8("set 2"), &set);
    configuration.store_options_set(text8("Set 3"), &set);
    CZUBList<ZubDescStr> keys;
    configuration.get_options_set_keys(keys);
    const std::string names = run("get_options_sets_names().join('|')");
    // Digits are compared as numbers and capitals come before small letters: "Set 3" leads through
    // its S, then 2 stands before 10. A plain character comparison would put "set 10" before "set
    // 2". Searching for a part of the list leaves room for sets the configuration already has.
    EXPECT_NE(std::string::npos, names.find("Set 3|set 2|set 10")) << names;
    // The count is compared with the configuration's own keys and not with 3, as the configuration
    // may hold other sets.
    EXPECT_EQ(std::to_string(keys.Count()), run("get_options_sets_names().length"));

    // An unknown name is no error: the script gets null.
    EXPECT_EQ("null", run("String(clone_options_set('absent'))"));
    // The clone starts with the stored name and accepts a new one. The check that follows reads
    // the stored set again to show that the change stayed in the clone.
    EXPECT_EQ("set 2 other", run("var c = clone_options_set('set 2'); var was = c.preferred_name;"
                                 " c.preferred_name = 'other'; was + ' ' + c.preferred_name"));
    EXPECT_EQ("set 2",
              utf8_text(configuration.get_options_set(text8("set 2"), false)->preferred_name));
}

TEST_F(AppScriptingTest, SharedOptionsAreClonedAndReplaced)
{
    SZPVindleConfig& configuration = *app->get_config(0);
    // Taken before the change and read again after it: the new shared options must arrive in this
    // very object.
    const SZPVindleAllDocumentsOptions* stored = configuration.get_default_options_set();
    auto* texts = new SZPVindleFileTypesOptions;
    texts->set_document_type(ZPVindleTextDocumentType::instance());
    texts->label = text8("Texts");
    // The entry is first written straight into the master copy. Passing the master to its own
    // setter afterwards is what brings the entry to the stored sets.
    configuration.shared_documents_options.file_types_options.set_member(text8("texts"), texts);
    configuration.set_shared_documents_options(configuration.shared_documents_options);
    // A number and a full OptionsSet are refused with the same message. Only the restricted kind
    // that clone_shared_options returns is accepted, so a script cannot replace the shared part
    // with a whole set.
    EXPECT_EQ("TypeError: expected a restricted OptionsSet", thrown("set_shared_options(5)"));
    EXPECT_EQ("TypeError: expected a restricted OptionsSet",
              thrown("set_shared_options(OptionsSet())"));
    // The script renames a label in its clone and takes a second clone. If that one already shows
    // 'renamed', the first was no real copy and the result is 'leak'. Otherwise the clone is set
    // and a third one must show the new label. `first_key` is assigned without `var`, so later
    // runs can use it.
    EXPECT_EQ("renamed",
              run("var s = clone_shared_options(); var first;"
                  " for (var k in s.file_types) { first = k; break; }"
                  " s.file_types[first].label = 'renamed'; first_key = first;"
                  " String(clone_shared_options().file_types[first].label) == 'renamed' ? 'leak'"
                  " : (set_shared_options(s), clone_shared_options().file_types[first].label)"));
    // Every stored set follows the new master copy.
    const std::string key = run("first_key");
    // The cast gives null both for a missing entry and for one of another class; the ASSERT stops
    // the test before the label is read.
    auto* type = dynamic_cast<SZPVindleFileTypesOptions*>(
        stored->shared_options_cache.file_types_options.get_member(text8(key), false).pointer());
    ASSERT_NE(nullptr, type);
    EXPECT_EQ("renamed", utf8_text(type->label));

    // The document of the current frame takes its set again; other documents keep theirs.
    ZPVindleApp::document_hooks().questions_interface = [this] { return &ui; };
    // Creates a two-way comparison of two small files. The prefix keeps the files of the two
    // documents apart.
    auto open = [&](const std::string& prefix)
    {
        ZPVindleDocument::SOptions options(gui_type_diff2);
        options.get_source_w(0).url = url(file(prefix + "-left.txt", "a\n"));
        options.get_source_w(1).url = url(file(prefix + "-right.txt", "b\n"));
        return app->create_document(options, view_usage(), &ui, true);
    };
    auto shown = open("shown");
    auto hidden = open("hidden");
    ASSERT_TRUE(shown && hidden);
    // Reads the label in the document's own copy of the options, not in the configuration. "none"
    // stands for a missing entry, so a failed comparison shows what went wrong.
    auto label_in = [&](ZPVindleDocument& document)
    {
        auto* copy = dynamic_cast<SZPVindleFileTypesOptions*>(
            document.get_document_alldocs_options_ro()
                ->shared_options_cache.file_types_options.get_member(text8(key), false)
                .pointer());
        return copy != nullptr ? utf8_text(copy->label) : std::string("none");
    };
    // The starting point: a new document takes the shared options as they are when it is created.
    ASSERT_EQ("renamed", label_in(*shown));
    FakeMainFrame main;
    FakeDocumentFrame frame;
    main.current = &frame;
    app->main_frame_watcher.set_watched_object(&main);
    // Links the fake frame to the document `shown`. The document `hidden` has no frame, which is
    // the only difference between the two.
    ZPVindleApp::scripting_hooks().frame_document = [&](IZPVindleDocumentFrame& f)
    { return &f == &frame ? shown.pointer() : nullptr; };
    // The script ends with a constant, so a result other than 'again' means that it failed on the
    // way.
    EXPECT_EQ("again",
              run("var s = clone_shared_options(); s.file_types[first_key].label = 'again';"
                  " set_shared_options(s); 'again'"));
    EXPECT_EQ("again", label_in(*shown));
    EXPECT_EQ("renamed", label_in(*hidden));
}

TEST_F(AppScriptingTest, AddFrameChecksInTheirOrder)
{
    FakeDocument document{ZPVindleDocument::SOptions()};
    ZubVariant marker;
    ASSERT_EQ(0, env->heap->create_object(marker));
    ZubIGCVariant kept(&env->stack, marker);
    ZubScriptableObject* marker_object = marker.get_object();
    // Puts the marker into the global object as `doc`, so scripts can name it. The hooks recognise
    // it by its address.
    ASSERT_EQ(0, ZubScriptableObject::put_member(
                     env->get_global_object(),
                     []
                     {
                         SZubSOI id;
                         id.assign(text8("doc"));
                         return id;
                     }(),
                     env->stack, marker));

    // In a command-line run add_frame is refused before it looks at its argument, so none of the
    // checks below would be reached.
    app->command_line_only = false;
    // While no document_of hook is set, no object counts as a document, not even the marker.
    EXPECT_EQ("TypeError: expected a document", thrown("add_frame(doc)"));

    auto& hooks = ZPVindleApp::scripting_hooks();
    hooks.document_of = [&](ZubScriptableObject* object) -> ZPVindleDocument*
    { return object == marker_object ? &document : nullptr; };
    EXPECT_EQ("TypeError: expected a document", thrown("add_frame({})"));
    // The argument is now accepted, and the call fails at a later check because no main window is
    // watched.
    EXPECT_NE(std::string::npos, thrown("add_frame(doc)").find("no main frame"))
        << thrown("add_frame(doc)");
    // There is still no main window, yet the message is now about the second view. So the order
    // is: document, already shown, main window.
    hooks.has_frame = [](ZPVindleDocument&) { return true; };
    EXPECT_EQ("Error: cannot view a document more than once", thrown("add_frame(doc)"));
    hooks.has_frame = nullptr;

    FakeMainFrame main;
    app->main_frame_watcher.set_watched_object(&main);
    // With the checks passed but no add_view hook, the result is null and not an error.
    EXPECT_EQ("null", run("String(add_frame(doc))")); // no window can show it yet
    std::vector<bool> activations;
    hooks.add_view = [&](IZPVindleMainFrame& m, ZPVindleDocument& d, bool activate)
    {
        // True is stored only when the view is asked for with activation and with the expected
        // window and document. A wrong window or document would turn the second entry into false.
        activations.push_back(activate && &m == &main && &d == &document);
        return marker_object;
    };
    // The first call passes false, the second leaves the argument out and is recorded as true:
    // activation is the default. Both return the object the hook gave.
    EXPECT_EQ("true", run("add_frame(doc, false) === doc && add_frame(doc) === doc"));
    EXPECT_EQ((std::vector<bool>{false, true}), activations);
}

TEST_F(AppScriptingTest, AddFrameIsRefusedWithCodeInCommandLineRuns)
{
    app->command_line_only = true;
    // The text of an error may contain a description kept for the thread. Clearing it first keeps
    // leftovers of earlier failures out of the two texts compared below.
    ZubError::clear_thread_description();
    // The argument is no document, but the refusal for command-line runs comes first; otherwise
    // this would be the TypeError of the test above.
    const std::string refused = thrown("add_frame({})");
    const std::string expected = utf8_text(ZubDescriptiveError(1015, nullptr).get_full_text());
    EXPECT_EQ("Error: " + expected, refused);
}

TEST_F(AppScriptingTest, ExitFixesTheCodeAndStopsTheScript)
{
    // 3.7 is cut to 3. The script ends with status 2006 and without exception text, and `after`
    // stays 0 because nothing behind the exit call runs.
    EXPECT_EQ("failed 2006: ", run("after = 0; exit(3.7); after = 1"));
    EXPECT_EQ("0", run("after"));
    EXPECT_TRUE(app->exit_code_fixed);
    EXPECT_EQ(3, app->exit_code);
    // A run result other than 0 would normally decide the exit code. With the code fixed by the
    // script, settling must leave the 3 alone.
    app->run_result = 1088;
    app->settle_command_line_exit_code();
    EXPECT_EQ(3, app->exit_code);

    // A main window that refuses to close keeps the script and the code as they were.
    app->exit_code_fixed = false;
    // The flag and the code are set back, as the first exit fixed them for good. The value 1
    // differs from the 9 asked for next, so an unwanted change would be seen.
    app->exit_code = 1;
    FakeMainFrame main;
    main.accept_close = false;
    app->main_frame_watcher.set_watched_object(&main);
    // When the window refuses, exit returns to the script like an ordinary call and the next
    // statement gives the completion value.
    EXPECT_EQ("went on", run("exit(9); 'went on'"));
    // The window is asked exactly once and without force, so it is free to refuse.
    EXPECT_EQ(std::vector<bool>{false}, main.closes);
    EXPECT_FALSE(app->exit_code_fixed);
    EXPECT_EQ(1, app->exit_code);
    main.accept_close = true;
    // Once the window agrees, exit stops the script as it does without a window. A negative code
    // is kept with its sign.
    EXPECT_EQ("failed 2006: ", run("exit(-2)"));
    EXPECT_EQ(-2, app->exit_code);
}

TEST_F(AppScriptingTest, GcCollectsAndLogWritesToTheInterface)
{
    // The 200 objects hang on one array, and dropping the array makes them unreachable together.
    run("var junk = []; for (var i = 0; i < 200; ++i) junk.push({}); junk = null");
    const std::uint32_t before = env->heap->object_count();
    EXPECT_EQ("undefined", run("typeof gc()"));
    // At least 151 objects must be gone: with 1000 before, fewer than 850 may remain. The gap to
    // 200 leaves room for objects that the runs themselves create.
    EXPECT_LT(env->heap->object_count() + 150, before);

    NQUserInterface* ui = app->get_user_interface();
    ZubSmartPtr<NQUILog> log = ui->get_log();
    // Reading an entry takes it off the pending list, so this empty loop removes what was logged
    // earlier.
    while (log->next_pending() != nullptr)
    {
    }
    run("log('first', 'warning'); log('second', 'Warning'); log('third')");
    std::vector<std::pair<int, std::string>> entries;
    while (const NQUILog::SLogEntry* entry = log->next_pending())
        entries.emplace_back(entry->level, entry->message.utf8_string());
    // Level names are matched with their case: 'warning' is level 2, while 'Warning' is unknown
    // and gets level 5, the same as a call without a level.
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "first"}, {5, "second"}, {5, "third"}};
    EXPECT_EQ(expected, entries);
}

TEST_F(AppScriptingTest, WorkerThreadSeesAPlainApplication)
{
    // The worker reports through this text alone. The main thread reads it after the join, so the
    // two never use it at the same time.
    std::string seen;
    std::thread worker(
        [&]
        {
            // Asked on another thread, the application must give that thread an environment of its
            // own. Sharing the main one would let two threads run in one heap.
            SZubJavaScriptEnvironment* own = app->get_scripting_environment();
            if (own == nullptr || own == env)
            {
                seen = "no own environment";
                return;
            }
            ZubVariant completion;
            // `typeof` gives "undefined" for a missing name instead of throwing, so the absent
            // exit and macros can be listed next to the members that do exist.
            const ZubDescStr text(
                "[Application.version, typeof Application.exit, typeof Application.macros,"
                " typeof OptionsSet, typeof Machine.which, typeof System.Process.launch].join(' ')",
                ZUB_STR_END, ZubEnc::us_ascii);
            SZubInterpretResult result = own->evaluate_text(
                nullptr, text, own->scope_chain, own->global_object, &completion, true, nullptr);
            ZubDescStr shown;
            if (result.status == 0 && own->heap->to_string(own->stack, completion, shown) == 0)
                seen = utf8_text(shown);
            else
                seen = "failed";
            // The environment belongs to the thread that asked for it, so it has to be released on
            // this thread, before the thread ends.
            SZubJavaScriptEnvironment::release_thread_environment();
        });
    worker.join();
    EXPECT_EQ("2.5.205 undefined undefined function function function", seen);
}

TEST_F(AppScriptingTest, ReleaseLeavesNoEnvironmentBehind)
{
    // Leaves a configuration object reachable from a global, so the release has to cope with
    // objects that are still in use.
    run("var kept = OptionsSet()");
    app->release_scripting();
    EXPECT_EQ(nullptr, app->get_scripter());
    // The slot itself exists for the thread in any case; it is its content that must be null after
    // the release.
    void** slot = SZubJavaScriptEnvironment::get_thread_slot();
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(nullptr, *slot);
    EXPECT_EQ(nullptr, IZPSerializableObject::get_scripting_environment());
}

// The configuration objects find the application's environment in a real start of the core.
TEST_F(AppDocumentsFixture, StartInstallsTheEnvironmentHookAndCleanUpRemovesIt)
{
    // The hooks are shared by the whole process, so the test begins with an empty set; the check
    // that follows confirms that none is installed before the start.
    ZPVindleApp::scripting_hooks() = ZPVindleApp::SScriptingHooks();
    EXPECT_EQ(nullptr, IZPSerializableObject::get_scripting_environment());
    app->command_line_only = true;
    ASSERT_TRUE(app->OnInit());
    SZubJavaScriptEnvironment* env = IZPSerializableObject::get_scripting_environment();
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(env, app->get_scripting_environment());

    // The read-only walk reaches the description's encodings through the environment.
    ZubSmartPtr<SSourceDescription> description(new SSourceDescription);
    description->set_read_only(true, true);
    // set_read_only was called on the description only. That the encodings changed too shows that
    // the walk went down into its members.
    EXPECT_TRUE(description->loading_encoding->is_read_only());
    EXPECT_TRUE(description->saving_encoding->is_read_only());
    description->set_read_only(false, true);
    EXPECT_FALSE(description->saving_encoding->is_read_only());

    // An object a script sees for the first time takes the prototype of its class.
    ZubVariant value;
    ZPConfigurationScript::make_value(env->stack, description.pointer(), value);
    EXPECT_NE(nullptr, description->get_prototype(env->stack));
    // One reference is held by `description`, the other by the script value.
    EXPECT_EQ(2, description->get_ref_count());
    // Drops the script's reference while the environment still exists, as CleanUp takes the
    // environment away.
    value = ZubVariant();

    app->CleanUp();
    EXPECT_EQ(nullptr, IZPSerializableObject::get_scripting_environment());
    // Without the environment the walk does nothing.
    description->set_read_only(true, true);
    // The call asked for read-only, yet the encoding stays writable as the earlier call with false
    // left it: the walk no longer reaches the members.
    EXPECT_FALSE(description->loading_encoding->is_read_only());
}

// A start that runs no script builds no environment, and its clean-up builds none either.
TEST_F(AppDocumentsFixture, StartWithoutScriptBuildsNoEnvironment)
{
    ZPVindleApp::scripting_hooks() = ZPVindleApp::SScriptingHooks();
    app->command_line_only = true;
    ASSERT_TRUE(app->OnInit());
    // The test looks into the thread's slot instead of asking for the environment, because the
    // asking would build one and spoil the check.
    void** slot = SZubJavaScriptEnvironment::get_thread_slot();
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(nullptr, *slot);
    EXPECT_EQ(nullptr, app->get_scripter());
    app->CleanUp();
    // Clean-up may ask for the environment on its way; it must not create one just to release it
    // again.
    EXPECT_EQ(nullptr, *slot);
    EXPECT_EQ(nullptr, IZPSerializableObject::get_scripting_environment());
    EXPECT_EQ(nullptr, app->get_scripter());
}

// The first that asks after the start gets the main environment whole: the Application
// object in the scope chain, with the properties the start settled.
TEST_F(AppDocumentsFixture, FirstAskAfterTheStartBuildsTheMainEnvironment)
{
    ZPVindleApp::scripting_hooks() = ZPVindleApp::SScriptingHooks();
    app->command_line_only = true;
    ASSERT_TRUE(app->OnInit());
    // This call does the building. The checks after it show that the Application object and the
    // hook of the configuration objects come with it.
    SZubJavaScriptEnvironment* env = app->get_scripting_environment();
    ASSERT_NE(nullptr, env);
    EXPECT_NE(nullptr, app->get_scripter());
    EXPECT_EQ(env, IZPSerializableObject::get_scripting_environment());
    ZubVariant completion;
    // `exit` and `get_options_sets_names` are named without prefix, so they are found only if
    // Application is in the scope chain. The `in` test shows that the start had settled a language
    // before the environment was built.
    const SZubInterpretResult result = env->evaluate_text(
        nullptr,
        ZubDescStr("[Application.version, 'ui_language' in Application, typeof exit,"
                   " typeof get_options_sets_names, typeof OptionsSet].join(' ')",
                   ZUB_STR_END, ZubEnc::us_ascii),
        env->scope_chain, env->global_object, &completion, true, nullptr);
    ASSERT_EQ(0, result.status) << utf8_text(result.exception_text);
    ZubDescStr shown;
    ASSERT_EQ(0, env->heap->to_string(env->stack, completion, shown));
    EXPECT_EQ("2.5.205 true function function function", utf8_text(shown));
    app->CleanUp();
    EXPECT_EQ(nullptr, *SZubJavaScriptEnvironment::get_thread_slot());
}

// A start-up script's exit(3) is the command-line run's exit code, whatever the run's result.
TEST_F(AppDocumentsFixture, StartUpScriptExitFixesTheCommandLineExitCode)
{
    app->command_line_only = true;
    app->output_format = 0; // an output asked for without document: result 1001, code -1
    std::string ran;
    // The hook below captures `ran` by reference. Declared after `ran`, this object is destroyed
    // first, so the hook is gone before the variable is, also when an ASSERT leaves the test
    // early.
    struct SReset
    {
        ~SReset() { ZPVindleApp::window_hooks() = ZPVindleApp::SWindowHooks(); }
    } reset;
    ZPVindleApp::window_hooks().run_script_option = [&](ZPVindleApp& core, ZPVindleDocument*)
    {
        SZubJavaScriptEnvironment* env = core.get_scripting_environment();
        // The environment is asked for inside the start, so this also covers building it while
        // OnInit is still running.
        const SZubInterpretResult result = env->evaluate_text(
            nullptr, ZubDescStr("exit(3); ran = true", ZUB_STR_END, ZubEnc::us_ascii),
            env->scope_chain, env->global_object, nullptr, false, nullptr);
        ran = std::to_string(result.status);
        return true;
    };
    ASSERT_TRUE(app->OnInit());
    // 2006 is the status of a script ended by exit. Had the script gone on, `ran = true` would
    // have run and the status would be 0.
    EXPECT_EQ("2006", ran);
    EXPECT_EQ(1001, app->run_result);
    // The run still fails with 1001, which alone would give -1; the 3 of the script wins.
    EXPECT_EQ(3, app->OnRun());
    app->CleanUp();
}

// What the log of the application's interface received since the last call, one entry a line.
std::string drain_log(ZPVindleApp& app)
{
    // Reading takes the entries off the pending list, so a call made only for its effect empties
    // the log before a step whose messages matter.
    std::string text;
    ZubSmartPtr<NQUILog> log = app.get_user_interface()->get_log();
    while (const NQUILog::SLogEntry* entry = log->next_pending())
        text += entry->message.utf8_string() + "\n";
    return text;
}

TEST_F(AppScriptingTest, MacroReloadsLoadEachFolderOnce)
{
    // Each macro file appends its name to the global `loaded`, so the text records which folders
    // were loaded, in what order and how often. This one also starts the list when it does not
    // exist yet.
    const std::string resources = file("res/macros/r.js", "loaded = (typeof loaded == 'undefined'"
                                                         " ? [] : loaded).concat(['res']);");
    fnSetResourcesDirOverride(wxString::FromUTF8(dir.path + "/res"));
    struct SReset
    {
        // The empty path lifts the override. It is process-wide, so it must not outlive the test's
        // folder.
        ~SReset() { fnSetResourcesDirOverride(wxString()); }
    } reset;
    const std::string settings = utf8_text(app->get_settings_folder());
    // file() takes a path relative to the test folder, so that folder and the slash behind it are
    // cut off the settings path. This needs the settings folder to lie inside the test folder.
    file(settings.substr(dir.path.size() + 1) + "/macros/s.js",
         "loaded.push('settings'); macros.push(function () { return 's'; });"
         " urls = (typeof urls == 'undefined' ? [] : urls).concat([script_url.path]);");
    // Keeps the array from before the reload, to show that a reload puts a new one in its place
    // rather than refilling it.
    run("old = macros");
    app->reload_macros();
    EXPECT_EQ("res,settings 1 1 true", run("[loaded, scripts_generation, macros.length,"
                                           " macros !== old].join(' ')"));
    // The loaded file could read `script_url`, as `urls` proves, but the name is gone once loading
    // is over.
    EXPECT_EQ("undefined", run("typeof script_url"));
    EXPECT_EQ(settings + "/macros/s.js", run("urls[0]"));
    run("old = macros");
    app->reload_macros();
    // `loaded` is an ordinary global and grows with the second reload, while `macros` begins empty
    // again: it holds one function and not two.
    EXPECT_EQ("res,settings,res,settings 2 1 true",
              run("[loaded, scripts_generation, macros.length, macros !== old].join(' ')"));
    (void)resources;
}

TEST_F(AppScriptingTest, MacroDescriptionsCommandIdsAndRuns)
{
    // The macros are named members, not array elements, and two of them are no functions. The
    // first has its full set of properties, the second only an empty list of document types.
    run("macros = []; var f = function () { return this === Application ? 'with this' : 'other this'; };"
        " f.label = 'Label'; f.toolbar_rank = 3; f.shortcut = 'Ctrl+K';"
        " f.available_for_document_types = 'texts;nope'; f.icon_url = '/tmp/icon.png';"
        " macros.first = f; var g = function () {}; g.available_for_document_types = '';"
        " macros.second = g; macros.third = 5; macros.fourth = {};");
    CZUBDictionary<ZubDescStr, int> ids(-1);
    // Identifiers are handed out in the order of the members, from 8378 on. Members that are no
    // functions use one up too, so `third` gets 8380. The dictionary answers -1 for a name that
    // was not entered.
    app->get_macro_command_ids(8378, ids);
    EXPECT_EQ(8378, ids[text8("first")]);
    EXPECT_EQ(8379, ids[text8("second")]);
    EXPECT_EQ(8380, ids[text8("third")]);
    EXPECT_EQ(8381, ids[text8("fourth")]);

    // Removes earlier messages, so the search below sees only what reading the description logs.
    drain_log(*app);
    SNQMacroCommandUIInfosWithDocTypes infos;
    // Set to 0 so that the mask found afterwards must come from the macro and not from an earlier
    // value.
    infos.available_for_document_types = 0;
    ASSERT_EQ(0, app->get_macro_ui_infos(text8("first"), infos).code());
    EXPECT_EQ("first", utf8_text(infos.name));
    EXPECT_EQ("Label", utf8_text(infos.label));
    EXPECT_EQ("Ctrl+K", utf8_text(infos.shortcut));
    EXPECT_EQ(3.0, infos.toolbar_rank);
    EXPECT_TRUE(infos.icon_url);
    ZPVindleDocumentTypesMask texts;
    texts.add(&ZPVindleTextDocumentType::instance());
    // Only the known type of 'texts;nope' enters the mask. The unknown one is logged and skipped
    // and does not make the call fail.
    EXPECT_EQ(std::int32_t(texts.get_bits()), infos.available_for_document_types);
    EXPECT_NE(std::string::npos, drain_log(*app).find("document type identifier nope unknown"));

    infos.available_for_document_types = 0;
    // The same structure is used again, so the checks also show that the label, icon and rank of
    // the first macro are replaced and not left standing.
    ASSERT_EQ(0, app->get_macro_ui_infos(text8("second"), infos).code());
    EXPECT_EQ(-1.0, infos.toolbar_rank);
    EXPECT_FALSE(infos.icon_url);
    EXPECT_TRUE(infos.label.is_empty());
    // An empty list of types means no restriction: -1 has all the bits of the mask set.
    EXPECT_EQ(-1, infos.available_for_document_types);

    // A number, a plain object and a name that does not exist all end in the same error, so a
    // caller cannot tell a wrong member from a missing one.
    for (const char* name : {"third", "fourth", "absent"})
    {
        const ZubDescriptiveError error(app->get_macro_ui_infos(text8(name), infos));
        EXPECT_EQ(1023, error.code()) << name;
        EXPECT_NE(std::string::npos, utf8_text(error.get_full_text())
                                         .find(std::string("macro ") + name + " not found"));
    }

    ZubIGCVariant value(&env->stack);
    // The macro is called with Application as `this`, which the function itself reports.
    ASSERT_EQ(0, app->run_macro(text8("first"), &value.value));
    ZubDescStr returned;
    ASSERT_EQ(0, env->heap->to_string(env->stack, value.value, returned));
    EXPECT_EQ("with this", utf8_text(returned));
    // run_macro returns a plain status. The text that belongs to it is kept on the interpreter's
    // stack and has to be taken from there.
    const RuntimeError refused = app->run_macro(text8("third"), &value.value);
    EXPECT_NE(std::string::npos, utf8_text(ZubDescriptiveError(env->stack.take_error(refused))
                                               .get_full_text())
                                     .find("macro third not a function"));
}

// A core that shows windows: macros and pop-up menus are offered.
TEST_F(AppScriptingTest, ExecuteMacroAndPopupMenuWithWindows)
{
    // The fixture's core gives up its environment first: the new core is constructed before the
    // assignment destroys the old one, and both use the same thread's slot.
    app->release_scripting();
    app = std::make_unique<ZPVindleApp>(shell, false, std::make_unique<ZPVindleInertProgressView>());
    app->command_line_only = false;
    app->setup_scripting();
    // `env` still pointed to the released environment, and this test uses it to run scripts, so it
    // must be fetched again.
    env = app->get_scripting_environment();
    ASSERT_NE(nullptr, env);
    FakeMainFrame main;
    main.commands = {{"ID_SAVE", 5001}};
    app->main_frame_watcher.set_watched_object(&main);
    run("macros.ID_SAVE = function () { return 'macro'; }; macros.mine = function () {"
        " return 'mine'; }");
    // A main-window command of that name wins over the macro.
    EXPECT_EQ("5001 mine", run("[execute_macro('ID_SAVE'), execute_macro('mine')].join(' ')"));
    EXPECT_EQ(std::vector<int>{5001}, main.executed);

    EXPECT_EQ("TypeError: parameter 0 should be an object", thrown("popup_menu(1)"));
    // The argument is accepted now, but without a popup_menu hook the call still fails, with a
    // plain Error instead of a TypeError.
    EXPECT_NE(std::string::npos, thrown("popup_menu({})").find("Error: ")) << thrown("popup_menu({})");
    ZubScriptableObject* shown = nullptr;
    ZPVindleApp::scripting_hooks().popup_menu =
        [&](IZPVindleMainFrame* owner, ZubScriptableObject* description, ZubInterpretStack&,
            ZubVariant& result)
    {
        // Recorded only if the hook was given the watched main window, so the check at the end
        // covers the owner too.
        shown = owner == &main ? description : nullptr;
        result.set_integer(8634);
        return RuntimeError(0);
    };
    EXPECT_EQ("8634 true", run("var d = {}; [popup_menu(d), d.touched === undefined].join(' ')"));
    EXPECT_NE(nullptr, shown);
}

TEST_F(AppScriptingTest, MacrosAndPopupMenusAreRefusedInCommandLineRuns)
{
    app->command_line_only = true;
    // popup_menu(1) has a wrong argument, yet it gets the same message as the others: the
    // command-line check comes before the arguments are looked at.
    for (const char* call : {"execute_macro('x')", "popup_menu({})", "popup_menu(1)"})
        EXPECT_EQ("Error: feature unavailable in command line", thrown(call)) << call;
}

TEST_F(AppScriptingTest, DialogMethodsOnTheConsole)
{
    // The fallbacks without a dialog are -1 for no choice, false for confirm, an empty text for
    // prompt (hence the two blanks in a row) and undefined for prompt_with_choices. The default
    // text 'd' is not returned.
    EXPECT_EQ("-1 -1 false  true", run("[choose('q', ['a', 'b', 'c']), choose('q', 'a', 'b'),"
                                       " confirm('q'), prompt('q', 'd'),"
                                       " prompt_with_choices('q', ['a']) === undefined].join(' ')"));
    EXPECT_EQ("2 2", run("[choose.length, prompt_with_choices.length].join(' ')"));
    // A length no dialog could show gives the fallback before anything is read.
    EXPECT_EQ("-1 true", run("var a = []; a.length = 4294967295;"
                             " [choose('q', a), prompt_with_choices('q', a) === undefined].join(' ')"));
}

TEST_F(AppScriptingTest, ScriptSettingsLoadAndSave)
{
    app->command_line_only = false;
    SZPVindleConfig& configuration = *app->get_config(0);
    // The key has no quotes, so the stored text is read as a script literal and not as strict
    // JSON.
    configuration.scripts_settings = text8("{a:1}");
    app->load_scripts_settings();
    EXPECT_EQ("object 1", run("[typeof scripts_settings, scripts_settings.a].join(' ')"));
    run("scripts_settings.b = 'two'");
    // Until this call the new member exists only in the script object; saving turns the object
    // back into text in the configuration.
    app->save_scripts_settings();
    const std::string saved = utf8_text(configuration.scripts_settings);
    EXPECT_NE(std::string::npos, saved.find("b")) << saved;
    // Loading builds the object again from the saved text, so finding both members proves the
    // whole round trip.
    app->load_scripts_settings();
    EXPECT_EQ("1 two", run("[scripts_settings.a, scripts_settings.b].join(' ')"));

    // An empty text is completed to "{}": an empty object.
    configuration.scripts_settings = ZubDescStr();
    configuration.complete_with_defaults(ZubDescStr());
    app->load_scripts_settings();
    EXPECT_EQ("object 0", run("var n = 0; for (var k in scripts_settings) ++n;"
                              " [typeof scripts_settings, n].join(' ')"));

    // A syntax error is shown once and leaves the member undefined; every save reports
    // it and keeps the stored text.
    configuration.scripts_settings = text8("{a:");
    testing::internal::CaptureStderr();
    app->load_scripts_settings();
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, shown.find("SyntaxError")) << shown;
    // The second search starts one character after the first hit and must find nothing, so the
    // error was printed only once.
    EXPECT_EQ(std::string::npos, shown.find("SyntaxError", shown.find("SyntaxError") + 1));
    EXPECT_EQ("undefined", run("typeof Application.scripts_settings"));
    // Saving twice shows that the report is repeated. The stored text must survive, since writing
    // the undefined member over it would lose what the user has to correct.
    for (int save = 0; save < 2; ++save)
    {
        testing::internal::CaptureStderr();
        app->save_scripts_settings();
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
        EXPECT_EQ("{a:", utf8_text(configuration.scripts_settings));
    }
}

TEST_F(AppScriptingTest, StartUpScriptGlobals)
{
    FakeDocument document{ZPVindleDocument::SOptions()};
    ZubIGCVariant face(&env->stack);
    ASSERT_EQ(0, env->heap->create_object(face.value));
    ZubScriptableObject* face_object = face.value.get_object();
    // The document gets the prepared object as its script face, so a mark set by the start-up
    // script can be found on that object.
    ZPVindleApp::scripting_hooks().document_script_object = [&](ZPVindleDocument& d)
    { return &d == &document ? face_object : nullptr; };
    app->script_text = text8("face = initial_document; face.seen = 1");
    // The result tells whether there was a script to run; the empty text further down gives false.
    EXPECT_TRUE(app->run_script_option(&document));
    // `initial_document` exists only while the start-up script runs. The script's own global
    // `face` keeps the object, mark included, beyond that.
    EXPECT_EQ("true undefined", run("[face.seen === 1 && face !== null, typeof initial_document]"
                                    ".join(' ')"));
    app->script_text = text8("without = initial_document");
    EXPECT_TRUE(app->run_script_option(nullptr));
    // Without a document the name is still defined during the run, with the value null, so a
    // script can test it without an error.
    EXPECT_EQ("null undefined", run("[String(without), typeof initial_document].join(' ')"));
    app->script_text = ZubDescStr();
    EXPECT_FALSE(app->run_script_option(nullptr));

    // A failure other than exit is kept for the exit code of a command-line run.
    app->command_line_only = true;
    app->script_text = text8("exit(2)");
    app->run_script_option(nullptr);
    // exit ends a script with a status other than 0, but it is a wanted end and is not recorded as
    // a failure.
    EXPECT_EQ(0, app->startup_script_failure);
    // The code fixed by exit(2) would win when the exit code is settled, so the flag is cleared
    // before the failing script runs.
    app->exit_code_fixed = false;
    app->script_text = text8("throw 1");
    testing::internal::CaptureStderr();
    app->run_script_option(nullptr);
    (void)testing::internal::GetCapturedStderr();
    EXPECT_GE(app->startup_script_failure, 1000);
    app->run_result = 0;
    app->settle_command_line_exit_code();
    // The run itself succeeded with 0; the -1 comes only from the recorded script failure.
    EXPECT_EQ(-1, app->exit_code);
}

TEST_F(AppScriptingTest, ConverterDetectionCallsTheScriptFunction)
{
    // Creates an empty macro folder, so no file can define the detection function when the macros
    // are loaded.
    file("res/macros/.keep", "");
    fnSetResourcesDirOverride(wxString::FromUTF8(dir.path + "/res"));
    struct SReset
    {
        ~SReset() { fnSetResourcesDirOverride(wxString()); }
    } reset;
    app->reload_macros();
    testing::internal::CaptureStderr();
    app->detect_converters();
    const std::string missing = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos,
              missing.find("Converters auto-detection function object 'nq_detect_converters' is"
                           " not an ECMAScript function"))
        << missing;

    // Defines the function as a global and counts its calls, keeping the argument of the latest
    // one.
    run("function nq_detect_converters(options) { seen = options; calls = (typeof calls =="
        " 'undefined' ? 0 : calls) + 1; }");
    testing::internal::CaptureStderr();
    app->detect_converters();
    // Both ways of starting the detection end in one call of the function, so the counter must be
    // 2. The null passed here reaches the script as null.
    app->run_converters_detection(nullptr);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("2 null", run("[calls, String(seen)].join(' ')"));

    // The function is looked up by name at each detection, so the replacement takes effect without
    // a reload. Its exception is reported on stderr and does not leave detect_converters.
    run("nq_detect_converters = function (options) { throw new Error('detection broke'); }");
    testing::internal::CaptureStderr();
    app->detect_converters();
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("detection broke"));
}

// Converters in scripts: the class and its properties, then the activation and output-name
// scripts run by the converter in the main environment.
TEST_F(AppScriptingTest, UserProcessFilterIsADefaultConverterWithFifteenProperties)
{
    // The two separators at the end stand before empty values: the name and the document type are
    // both empty texts, not undefined.
    EXPECT_EQ("*.*|true|true|0|false|false||", run("var c = new UserProcessFilter();"
                                                   " [c.activation_pattern, c.activate_by_pattern,"
                                                   " c.fixed_output_extension, c.success_exit_code,"
                                                   " c.activate_as_sub_doc, c.check_exit_code,"
                                                   " c.name, c.activation_document_type].join('|')"));
    // Each property keeps what is written to it.
    EXPECT_EQ("a|b|c|d|e|f|g|false|true|true|true|false|7|true|texts",
              run("var c = new UserProcessFilter(); c.name = 'a'; c.application_path = 'b';"
                  " c.arguments = 'c'; c.activation_pattern = 'd'; c.script_for_activation = 'e';"
                  " c.output_extension = 'f'; c.script_for_output_filename = 'g';"
                  " c.activate_by_pattern = false; c.activate_as_sub_doc = true;"
                  " c.check_exit_code = true; c.output_is_folder = true;"
                  " c.fixed_output_extension = false; c.success_exit_code = 7; c.active = true;"
                  " c.activation_document_type = 'texts';"
                  " [c.name, c.application_path, c.arguments, c.activation_pattern,"
                  " c.script_for_activation, c.output_extension, c.script_for_output_filename,"
                  " c.activate_by_pattern, c.activate_as_sub_doc, c.check_exit_code,"
                  " c.output_is_folder, c.fixed_output_extension, c.success_exit_code, c.active,"
                  " c.activation_document_type].join('|')"));
    // This property accepts only the identifiers of known document types and throws on others,
    // where the text properties above take what they are given.
    EXPECT_EQ("Error: unknown document type 'banana'",
              thrown("new UserProcessFilter().activation_document_type = 'banana'"));
    // The member table is sorted by name.
    ZubSmartPtr<ZPVindleUserFilterOptions> converter(new ZPVindleUserFilterOptions);
    const ZubInterpreter::SNativeTypeDesc* description = converter->get_native_type_description();
    ASSERT_EQ(15u, description->member_count);
    std::vector<std::string> names;
    // The length is passed along, as each name is given as text with a byte length and need not
    // end with a zero byte.
    for (std::uint32_t i = 0; i < description->member_count; ++i)
        names.emplace_back(static_cast<const char*>(description->members[i].name.text),
                           description->members[i].name.byte_length);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ("UserProcessFilter", utf8_text(converter->get_class()));
}

TEST_F(AppScriptingTest, ConverterScriptsDecideAndNameInTheMainEnvironment)
{
    NQUserInterface* ui = app->get_user_interface();
    ZubSmartPtr<NQUILog> log = ui->get_log();
    // Returns the entries logged since the last call and takes them off the list, so each check
    // below sees only its own messages.
    auto entries = [&]
    {
        std::vector<std::pair<int, std::string>> found;
        while (const NQUILog::SLogEntry* entry = log->next_pending())
            found.emplace_back(entry->level, entry->message.utf8_string());
        return found;
    };
    (void)entries();
    ZubSmartPtr<ZPVindleUserFilterOptions> converter(new ZPVindleUserFilterOptions);
    converter->set_program(text8("/bin/true"), text8(""));
    SSourceDescription source;
    source.url = url(dir.path + "/a.txt.mine");
    SFiltersSideEffectsByRole side_effects;
    // Activates by script and not by pattern, then asks the converter. The script is a function
    // body, so it answers with `return`. Passing the application makes it run in the main
    // environment, where `seen` can be read afterwards.
    auto applies = [&](const std::string& script, const ZPVindleFilterOptions::SApplicationCtxt& context)
    {
        converter->set_activation(false, text8(""), nullptr, text8(script), false, true);
        return converter->should_apply(app.get(), source, nullptr, ZubMime::SHints(), context,
                                       E3WayUndefined, side_effects);
    };

    // The four parameters, in order; "expects" is empty without an expected type.
    const ZPVindleFilterOptions::SApplicationCtxt texts{&ZPVindleTextDocumentType::instance(), true};
    EXPECT_TRUE(applies("seen = [filename, expects, child, undecorated_filename].join('|');"
                        " return true;", texts));
    // undecorated_filename is the file name without its last extension: a.txt.mine becomes a.txt.
    EXPECT_EQ(dir.path + "/a.txt.mine|texts|true|" + dir.path + "/a.txt", run("seen"));
    EXPECT_TRUE(applies("seen = expects + '|' + child; return 1;", {}));
    EXPECT_EQ("|false", run("seen"));

    // The answer is the value's truth, as Node.js computes it.
    const std::vector<std::string> values = {"null", "undefined", "0", "NaN", "''", "'0'", "{}"};
    std::string ours;
    for (const std::string& value : values)
        ours += std::string(ours.empty() ? "" : ",") + (applies("return " + value, {}) ? "true" : "false");
    int status = -1;
    std::string list;
    for (const std::string& value : values)
        list += (list.empty() ? "" : ",") + value;
    // The program stands in double quotes for the shell, so the values in the list may contain
    // only single quotes.
    const std::string peer = run_command(
        "/usr/bin/node -e \"console.log([" + list + "].map(Boolean).join(','))\"", &status);
    EXPECT_EQ(0, status);
    // console.log ends its line with a newline, which has to be added to our own list.
    EXPECT_EQ(peer, ours + "\n");
    EXPECT_TRUE(entries().empty());

    // A script that throws, or that does not compile: one entry each, and no.
    EXPECT_FALSE(applies("throw new Error('activation broke')", {}));
    auto logged = entries();
    ASSERT_EQ(1u, logged.size());
    EXPECT_EQ(1, logged[0].first);
    EXPECT_NE(std::string::npos, logged[0].second.find("activation broke")) << logged[0].second;
    // The body breaks off inside an expression, so it already fails when it is compiled and no
    // statement runs.
    EXPECT_FALSE(applies("return (", {}));
    logged = entries();
    ASSERT_EQ(1u, logged.size());
    EXPECT_NE(std::string::npos, logged[0].second.find("SyntaxError")) << logged[0].second;

    // Output names: the script's two parameters; undefined gives no URL; a throw its failure.
    ZPUrlPtr named;
    converter->set_output_naming(false, text8(""),
                                 text8("return filename + '|' + undecorated_filename + '.out';"));
    // The returned text is used as a path unchanged, including the '|' between the two parts:
    // b.doc.mine as given, then b.doc with '.out' added.
    EXPECT_EQ(0, converter->compute_output_url(text8(dir.path + "/b.doc.mine"), named));
    ASSERT_TRUE(named);
    EXPECT_EQ(dir.path + "/b.doc.mine|" + dir.path + "/b.doc.out",
              utf8_text(ZubDescStr(named->get_path())));
    converter->set_output_naming(false, text8(""), text8("return undefined;"));
    ZPUrlPtr none;
    EXPECT_EQ(0, converter->compute_output_url(text8("/x"), none));
    EXPECT_FALSE(none);
    converter->set_output_naming(false, text8(""), text8("throw new Error('naming broke')"));
    // A status of at least 1000 tells a failed script from the undefined above, which also gives
    // no URL but returns 0.
    EXPECT_LE(1000, converter->compute_output_url(text8("/x"), none));
    EXPECT_FALSE(none);

    // No URL (remote file systems are not built: every URL is local here): the chain logs it
    // and converts nothing.
    converter->set_activation(true, text8("*.txt"), nullptr, text8(""), false, false);
    converter->set_name(text8("remote"));
    converter->set_output_naming(false, text8(""), text8("return undefined;"));
    ZPConfig filters(true, true);
    // The chain takes its converters from the members of a configuration object; this one holds a
    // single converter under the key "0".
    filters.set_member(text8("0"), converter.pointer());
    SSourceDescription plain;
    plain.url = url(file("c.txt", "c\n"));
    SSourceCachedInformation cache;
    cache.description = &plain;
    ZPProcessedFilters chain(text8("c.txt"), &filters, ui, app.get(), &cache, {});
    // An empty command line means that there is no task to run: without an output URL the
    // converter must not be started.
    EXPECT_TRUE(chain.get_next_task().command_line.is_empty());
    EXPECT_FALSE(cache.converted_url);
    logged = entries();
    ASSERT_EQ(1u, logged.size());
    // A position of 0 means that the message begins with this heading, which names the converter;
    // the reason follows further on.
    EXPECT_EQ(0u, logged[0].second.find("Evaluating filter 'remote' output file name:\n"))
        << logged[0].second;
    EXPECT_NE(std::string::npos, logged[0].second.find("Invalid output URL, empty or not local"));
}

// provoque_crash ends the run through the fatal-exception path (in a child: the flag stays).
TEST(AppScriptingCrashTest, ProvoqueCrashReachesTheFatalExceptionReport)
{
    // The crash has to happen in a process of its own: it ends that process and sets a flag that
    // is not cleared. The parent judges only the exit code.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // Never deleted, as each path of the child ends in _exit.
        static ZPVindleConsoleShell* shell = new ZPVindleConsoleShell();
        wxApp::SetInstance(shell);
        // Replaces the report with an exit code: 42 when the run has no windows and the
        // fatal-exception flag is set, 43 when either is wrong. _exit leaves at once, without the
        // exit handlers and buffers copied from the parent.
        ZPVindleApp::hooks().fatal_exception_report = [](bool with_windows)
        { _exit(!with_windows && ZPVindleApp::fatal_exception_happened() ? 42 : 43); };
        // Taken off and put on again, so the handler is freshly installed in the child whatever
        // state it inherited.
        wxHandleFatalExceptions(false);
        wxHandleFatalExceptions(true);
        ZPVindleApp& core = shell->core();
        core.setup_scripting();
        SZubJavaScriptEnvironment* env = core.get_scripting_environment();
        if (env == nullptr)
            _exit(45);
        (void)env->evaluate_text(nullptr,
                                 ZubDescStr("provoque_crash()", ZUB_STR_END, ZubEnc::us_ascii),
                                 env->scope_chain, env->global_object, nullptr, false, nullptr);
        // Reached only if the script call comes back, that is when the crash did not happen; 45
        // above means that there was no environment to run it in.
        _exit(44);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    // False when a signal killed the child, which means that the crash never reached the report
    // hook.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(42, WEXITSTATUS(status));
}
} // namespace
