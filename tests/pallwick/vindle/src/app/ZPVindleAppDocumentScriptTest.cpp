// The Document and TextDocument script modules in the application's environment: parameters,
// opening comparisons, the role collections, contents, selections and line differences, and
// what kept objects do after a new comparison or the document's death.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "Zub/zublib/text/ZubDescStrTextEnumerator.h"
#include "pallwick/vindle/src/config/ZPClientConfiguration.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextDocument.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"
#include "tests/pallwick/vindle/src/textdocument/ZPVindleTextEditingFakes.h"
#include "tests/support/TestProcess.h"

#include <filesystem>
#include <fstream>

#include <string>

using namespace vindle_test;

namespace
{
// The scripts of one test run in one environment: a global such as `p`, `d` or `c` set by one
// run() is there for the next. Many checks below depend on this, so the order of the run() calls
// matters.
class AppScriptingDocumentTest : public AppScriptingFixture
{
protected:
    // Gives the script's last value as text. An exception does not end the test: it comes back as
    // "failed " followed by the error's type and message, which is how the tables below expect
    // errors.
    std::string run(const std::string& source) { return run_script(source); }

    // Defines `d`, a diff2 comparison of two files.
    void open_texts(const std::string& left, const std::string& right)
    {
        // Calling this again rewrites the same two files and replaces `p` and `d`, so script
        // objects taken before still belong to the earlier document. The paths go into
        // single-quoted script strings and must not contain a quote or a backslash.
        const std::string a = file("a.txt", left);
        const std::string b = file("b.txt", right);
        ASSERT_EQ("object", run("var p = Document.Parameters(); p.gui_type = 'diff2';"
                                "p.left.url = '" + a + "'; p.right.url = '" + b + "';"
                                "var d = Document(p); typeof d"));
    }

    // The document the global `name` holds, or null.
    template <class Document = ZPVindleDocument>
    Document* global_document(const char* name)
    {
        // Evaluates the name as a script of its own. The outcome may still be a reference to the
        // variable, so it is dereferenced before the object is taken out.
        ZubVariant value;
        const SZubInterpretResult result = env->evaluate_text(
            nullptr, text8(name), env->scope_chain, env->global_object, &value, true, nullptr);
        // The object is first asked for as the base class and then cast, so a document of another
        // kind than the template names gives null, just as a missing or non-document value does.
        ZPVindleDocument* document = nullptr;
        if (result.status != 0 || env->heap->dereference(env->stack, value) != 0 ||
            !value.as_object(document))
            return nullptr;
        return dynamic_cast<Document*>(document);
    }

};

TEST_F(AppScriptingDocumentTest, ParametersAndTheirChecks)
{
    // Parameters works with and without `new`.
    EXPECT_EQ("object", run("var p = Document.Parameters(), q = new Document.Parameters(); typeof p.settings"));
    // The settings of new parameters start under the name "script".
    EXPECT_EQ("script", run("p.settings.preferred_name"));
    // The GUID shows in the saved form only.
    EXPECT_EQ("true", run("var guid = /unique_id=\"(\\w+)\"/;"
                          "String(p).match(guid)[1] != String(q).match(guid)[1]"));
    // String(p) is the saved XML form, in which the isolation of the shared options is visible.
    EXPECT_EQ("true", run("String(p).indexOf('<shared_options_isolation file_types_options=\"yes\" "
                          "filters=\"yes\" />') > 0"));
    // Each row gets new parameters from the loop below, so an assignment in one row does not reach
    // the next. Unknown names for the GUI type, the document type or the activity are refused with
    // an exception, while an empty GUI type is accepted and reads back as "none".
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        {"p.gui_type = 'merge3'; p.gui_type", "merge3"},
        {"p.gui_type = ''; p.gui_type", "none"},
        {"p.gui_type = 'banana'", "failed Error: invalid GUI type 'banana'"},
        {"p.document_type = 'Texts'", "failed Error: unknown document type 'Texts'"},
        {"p.document_type = 'texts'; p.document_type", "texts"},
        {"p.left.title = 'mine'; p.left.title", "mine"},
        {"Document(5)", "failed TypeError: expected Document.Parameters object"},
        {"Document(p, 'export')", "failed Error: invalid activity string 'export'"},
        {"TextDocument()", "failed Error:  | Error class: Function not implemented"},
        {"new TextDocument()", "failed Error:  | Error class: Function not implemented"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(std::string("var p = Document.Parameters();") + c.script))
            << c.script;
}

TEST_F(AppScriptingDocumentTest, CollectionsAndContents)
{
    // The left text has 4 + 4 + 6 = 14 characters and the right one 4 + 2 + 6 = 12; the lengths
    // and positions in the table follow from these.
    open_texts("one\ntwo\nthree\n", "one\n2\nthree\n");
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        {"d.content.left === d.content.left", "true"},
        {"var c = d.content; d.content = 4; d.content === c", "true"},
        {"d.content.middle", "undefined"},
        {"'middle' in d.content", "false"},
        {"typeof d.information.left.file_type", "object"},
        {"d.information.left.syntax_colouring_language", ""},
        {"var i = d.information.left; i.syntax_colouring_language = 'cpp';"
         " i.syntax_colouring_language + '|' + (d.information.left === i)",
         "|true"},
        {"d.parameters.gui_type", "diff2"},
        {"d.parameters = 3", "failed TypeError: expected Document.Parameters"},
        {"var c = d.content.left; (c.toString() == c.get_text()) + ' ' + "
         "(c.get_text() == c.get_text(undefined))",
         "true true"},
        {"d.content.left.toString()", "one\ntwo\nthree\n"},
        // A content is a text that RegExp searches in place.
        {"d.content.left.length + ' ' + d.content.right.length", "14 12"},
        {"var m = /t(w|h)/g.exec(d.content.left); m.index + ' ' + m[0] + ' ' + m[1]", "4 tw w"},
        {"/2\\n/.test(d.content.right) + ' ' + /2/.test(d.content.left)", "true false"},
        {"var s = TextDocument.Selection(d.content.left, new LinearRange(4, -4)); "
         "d.content.left.get_text(s)",
         "one\n"},
        {"var s = TextDocument.Selection(d.content.right, new LinearRange(6, 100)); "
         "d.content.right.get_text(s)",
         "three\n"},
        {"d.content.left.get_text(3)", "failed TypeError: expected a TextDocument.Selection as parameter 0"},
        {"var c = d.content.left; c.position_from_line(3) + ' ' + c.position_from_line(1) + ' ' + "
         "c.line_from_position(5)",
         "14 4 1"},
        {"d.content.left.set_text(undefined, 'x')", "failed Error: The functionality is not supported"},
        // Without coordinator there is no editor to group edits in.
        {"d.transaction(function () {})", "failed Error:  | Error class: The functionality is not supported"},
        {"var s = TextDocument.Selection(d.content.left); s.range.start + ' ' + s.range.length",
         "0 14"},
        {"var s = TextDocument.Selection(d.content.left); s.empty(); s.is_empty()", "true"},
        {"var s = TextDocument.Selection(d.content.left); s.range = 3",
         "failed TypeError: range can only be set with a LinearRange"},
        {"TextDocument.Selection(5)", "failed TypeError: parameter 0 should be a TextDocument.Content"},
    };
    for (const auto& c : cases)
    {
        // All rows share the one document from open_texts; they read it or make assignments that
        // leave it as it is.
        const std::string got = run(c.script);
        EXPECT_EQ(c.expected, got) << c.script;
    }
}

TEST_F(AppScriptingDocumentTest, LineDifferences)
{
    open_texts("one\ntwo\nthree\nfour\n", "one\ntwo\nthree\nfour\n");
    EXPECT_EQ("0", run("d.differences('left-right').length"));
    open_texts("one\ntwo\nthree\nfour\n", "one\nTWO\nthree\nfour\n");
    // `ld` and, from the next check, `x` are kept on purpose: they are the old objects used after
    // the reload further down.
    EXPECT_EQ("1", run("var ld = d.differences('left-right'); ld.length"));
    // Lines count from 0, so the changed second line is start 1 with length 1 on both sides.
    EXPECT_EQ("1 1 1 1", run("var x = ld[0], s = x.lines('source'), t = x.lines('target');"
                             "s.start + ' ' + s.length + ' ' + t.start + ' ' + t.length"));
    EXPECT_EQ("failed Error: expected 'source' or 'target' for parameter 0, got 'both'",
              run("x.lines('both')"));
    // Reading the inline differences twice gives the same script object, so a script may compare
    // them by identity.
    EXPECT_EQ("false true", run("x.ignored + ' ' + (x.inline_differences === x.inline_differences)"));
    EXPECT_EQ("true", run("x.inline_differences.length > 0"));
    // A couple that names the ancestor is accepted even though this comparison has none, whereas
    // an unknown couple in the next check throws.
    EXPECT_EQ("object", run("typeof d.differences('ancestor-left')"));
    EXPECT_EQ("failed Error: invalid value 'middle'", run("d.differences('middle')"));

    // A new comparison detaches what was taken before; a new request is live.
    EXPECT_EQ("0", run("d.reload(false); gc(); ld.length"));
    // The document `d` is still alive here. The message is what a difference says once the
    // comparison it was taken from has been replaced.
    EXPECT_EQ("failed TypeError: TextDocument does not exist anymore", run("x.lines('source')"));
    EXPECT_EQ("failed TypeError: TextDocument does not exist anymore", run("var v = x.ignored"));
    // The list asked for again has the one difference and is a new object, so the old list is not
    // revived.
    EXPECT_EQ("1 false", run("var fresh = d.differences('left-right');"
                             "fresh.length + ' ' + (fresh === ld)"));
}

TEST_F(AppScriptingDocumentTest, Conflicts)
{
    // Both sides change the second line in different ways, which makes one conflict.
    const std::string o = file("o.txt", "a\nb\nc\n");
    const std::string l = file("l.txt", "a\nL\nc\n");
    const std::string r = file("r.txt", "a\nR\nc\n");
    // The conflict `c` is fetched once and used by all the rows below, then once more after the
    // reload to see it detached.
    ASSERT_EQ("1", run("var p = Document.Parameters(); p.gui_type = 'diff3'; p.ancestor.url = '" +
                       o + "'; p.left.url = '" + l + "'; p.right.url = '" + r +
                       "'; var d = Document(p), c = d.conflicts[0]; d.conflicts.length"));
    // Two kinds of range appear here. differences() gives positions in the list of differences of
    // a couple, so the first and only one is "0 1"; lines() gives lines of a text, so the second
    // line is "1 1". A solution that takes both sides puts their lines one after the other.
    // Without a coordinator, reading `solution` gives undefined but setting it throws.
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        {"var x = c.differences('ancestor-left'); x.start + ' ' + x.length", "0 1"},
        {"var x = c.differences('ancestor-right'); x.start + ' ' + x.length", "0 1"},
        {"c.differences('left-right')",
         "failed Error: invalid couple 'left-right' for this type of comparison"},
        {"var x = c.lines('left'); x.start + ' ' + x.length", "1 1"},
        {"var x = c.lines('ancestor'); x.start + ' ' + x.length", "1 1"},
        {"c.get_solution_text('line-left')", "L\n"},
        {"c.get_solution_text('line-left-then-right')", "L\nR\n"},
        {"c.get_solution_text('bogus')", "failed Error: invalid value 'bogus'"},
        // Resolutions are the coordinator's: without one they are absent.
        {"('solution' in c) + ' ' + c.solution", "false undefined"},
        {"c.solution = 'line-left'", "failed Error:  | Error class: Function not implemented"},
        {"d.conflicts === d.conflicts", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;

    // A new comparison detaches the conflicts taken before; the next request is live.
    EXPECT_EQ("0", run("var old = d.conflicts; d.reload(false); gc(); old.length"));
    // Every access to a detached conflict throws, while the old list in the check above merely
    // becomes empty.
    EXPECT_EQ("failed TypeError: TextDocument does not exist anymore", run("c.lines('left')"));
    EXPECT_EQ("failed TypeError: TextDocument does not exist anymore",
              run("c.get_solution_text('line-left')"));
    EXPECT_EQ("1 false", run("d.conflicts.length + ' ' + (d.conflicts === old)"));

    open_texts("a\nb\n", "a\nB\n");
    // The conditional keeps an empty list from raising an unrelated error: without a conflict the
    // script would answer 'none', and the comparison would fail with that word. The two-way
    // document is therefore expected to have at least one conflict, which has no ancestor side to
    // ask for.
    EXPECT_EQ("failed Error: role ancestor unexpected for this document",
              run("d.conflicts.length > 0 ? d.conflicts[0].lines('ancestor') : 'none'"));
    EXPECT_EQ("failed Error: invalid couple 'ancestor-left' for this type of comparison",
              run("d.conflicts.length > 0 ? d.conflicts[0].differences('ancestor-left') : 'none'"));
}

// The script objects' classes are known to the toolkit's registry by their qualified names,
// and none can be created by name.
TEST(DocumentScriptClasses, RegisteredUnderTheirQualifiedNames)
{
    for (const char* name :
         {"ZPVindleDocument::SFullDocOptions", "ZPVindleDocument::RuntimeSourceInfoScripter",
          "ZPVindleDocument::ContentCollectionScripter", "ZPVindleDocument::RuntimeInfoScripter",
          "ZPVindleTextDocument::ContentScripter", "ZPVindleTextDocument::SelectionScripter",
          "ZPVindleTextDocument::LineDifferencesScripter",
          "ZPVindleTextDocument::LineDifferenceScripter",
          "ZPVindleTextDocument::InlineDifferencesScripter",
          "ZPVindleTextDocument::InlineDifferenceScripter",
          "ZPVindleTextDocument::ConflictsScripter", "ZPVindleTextDocument::ConflictScripter",
          "ZPVindleTextDocument::TextRuntimeSourceInfoScripter"})
    {
        // The registry of wxWidgets finds a class by the name it was declared with, so the nested
        // class's full name is needed.
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        // Has to stop the test, since the pointer is used on the next lines.
        ASSERT_NE(nullptr, info) << name;
        // IsDynamic tells whether the registry can create an object of the class. It is expected
        // to be true for SFullDocOptions and false for all the other names.
        EXPECT_EQ(std::string(name) == "ZPVindleDocument::SFullDocOptions", info->IsDynamic())
            << name;
        EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(ZubScriptableObject))) << name;
    }
}

TEST_F(AppScriptingDocumentTest, KeptObjectsAfterTheDocumentDied)
{
    open_texts("a\n", "b\n");
    // Takes one object of each kind while the document lives. None of them may keep it alive, or
    // the errors expected below would not come.
    ASSERT_EQ("a\n", run("var content = d.content, left = d.content.left,"
                         "info = d.information, ld = d.differences('left-right');"
                         "left.toString()"));
    // The registry and the script variable `d` both hold the document. Both have to let go, and
    // the collector has to run, before it dies.
    app->get_document_registry().clear();
    EXPECT_EQ("undefined", run("d = undefined; gc(); undefined"));
    EXPECT_EQ("failed Error: document does not exist any more", run("var v = content.left"));
    EXPECT_EQ("failed Error: document does not exist any more", run("var v = info.left"));
    // A content has a message of its own, different from that of the collections above, and the
    // list of differences gives no error but is simply empty.
    EXPECT_EQ("failed Error: no more document", run("left.toString()"));
    EXPECT_EQ("0", run("ld.length"));
}

TEST_F(AppScriptingDocumentTest, ActivitiesReloadsAndFolderInformation)
{
    open_texts("a\n", "b\n");
    // The second argument is the activity: the part before the colon gives the kind and the part
    // after it the format, as the checks on `e` show.
    EXPECT_EQ("object", run("var e = Document(d.parameters, 'export:xml'); typeof e"));
    const ZPVindleDocument* exported = global_document("e");
    // Stops here when `e` holds no document, because the pointer is used below.
    ASSERT_NE(nullptr, exported);
    EXPECT_EQ(SMergeDocumentActivity::kind_export, exported->get_activity().kind);
    EXPECT_EQ(merge_format_xml, exported->get_activity().format);
    EXPECT_FALSE(exported->get_activity().as_sub_doc);

    // reload() takes the sides whose files changed, and only those: the left file's bytes
    // change behind a kept date and size; reload(false) takes every side.
    const auto left_date = std::filesystem::last_write_time(path("a.txt"));
    // The temporary stream is closed at the end of the statement, so the new bytes are in the file
    // before its date is put back. "a\n" and "X\n" have the same two bytes in length, so neither
    // size nor date shows the change.
    std::ofstream(path("a.txt"), std::ios::trunc) << "X\n";
    std::filesystem::last_write_time(path("a.txt"), left_date);
    std::ofstream(path("b.txt"), std::ios::trunc) << "B\n";
    // The date is moved 5 s ahead so that it differs from the old one even where the file system
    // keeps coarse times.
    std::filesystem::last_write_time(path("b.txt"), std::filesystem::file_time_type::clock::now() +
                                                        std::chrono::seconds(5));
    // The left side still shows the loaded "a", since nothing visible about its file changed; the
    // right one is read again.
    EXPECT_EQ("a\n|B\n", run("d.reload(); d.content.left + '|' + d.content.right"));
    // With false the dates and sizes are not consulted, and the left side's hidden change comes
    // in.
    EXPECT_EQ("X\n|B\n", run("d.reload(false); d.content.left + '|' + d.content.right"));
    std::ofstream(path("a.txt"), std::ios::trunc) << "A\n";
    std::filesystem::last_write_time(path("a.txt"), std::filesystem::file_time_type::clock::now() +
                                                        std::chrono::seconds(5));
    // A role as second argument limits the reload to that side.
    EXPECT_EQ("A\n|B\n", run("d.reload(true, 'left'); d.content.left + '|' + d.content.right"));
    EXPECT_EQ("failed Error: invalid value 'middle'", run("d.reload(true, 'middle')"));

    // A folder comparison has no file type per role.
    std::filesystem::create_directories(path("l"));
    std::filesystem::create_directories(path("r"));
    // The `in` operator shows that the member is absent, which a plain read giving undefined would
    // not tell.
    EXPECT_EQ("false false", run("var p = Document.Parameters(); p.gui_type = 'diff2';"
                                 "p.left.url = '" + path("l") + "'; p.right.url = '" + path("r") +
                                 "'; var f = Document(p); ('file_type' in f.information.left) +"
                                 " ' ' + ('file_type' in f.information.right)"));
}

TEST_F(AppScriptingDocumentTest, StatisticsAndOptionsSynchronisation)
{
    // The second line is changed and a fourth is added, so diff prints the commands "2c2" and
    // "3a4": one changed block, one inserted and none deleted.
    open_texts("one\ntwo\nthree\n", "one\n2\nthree\nfour\n");
    // The members are the names of the type's statistics profile.
    EXPECT_EQ("object true", run("var s = d.get_statistics(), names = [];"
                                 "for (var k in s) names.push(k);"
                                 "typeof s + ' ' + (names.length > 0)"));
    // A member may also be undefined, so that is allowed beside numbers and strings.
    EXPECT_EQ("true", run("var numbers = true; for (var k in s)"
                          " if (s[k] !== undefined && typeof s[k] != 'number' &&"
                          " typeof s[k] != 'string') numbers = false; numbers"));
    // Asking again for the statistics of an unchanged document must give the same values, name by
    // name.
    EXPECT_EQ("true", run("var again = d.get_statistics(), same = true;"
                          " for (var k in s) if (s[k] !== again[k]) same = false; same"));
    // The members are read-only: writing one is ignored and raises no error. `names` is still
    // there from the first script.
    EXPECT_EQ("undefined", run("var k0 = names[0], before = s[k0]; s[k0] = 'x';"
                               " s[k0] === before ? undefined : 'written'"));

    // The block counts are GNU diff's change commands by kind, and the statistics save as
    // XML along their member paths.
    const std::string commands =
        run_command("cd " + dir.path + " && diff a.txt b.txt | grep '^[0-9]'");
    auto count = [&](char kind)
    {
        int n = 0;
        for (std::size_t at = 0; (at = commands.find(kind, at)) != std::string::npos; ++at)
            ++n;
        return std::to_string(n);
    };
    // The expected numbers come from diff and are not written down here, so changing the two texts
    // keeps the check valid.
    EXPECT_EQ(count('c') + " " + count('a') + " " + count('d'),
              run("var b = \"all/pair[@roles='1,2']/granularity[@type='blocks']/@\";"
                  " s[b + 'changed'] + ' ' + s[b + 'inserted'] + ' ' + s[b + 'deleted']"));
    // The saved form goes to a file so that xmllint, as an independent reader, can look up the
    // value.
    file("s.xml", run("String(s)"));
    int status = -1;
    // The path is the member's name from the check above, set under "/object". xmllint ends its
    // answer with a line break, hence the one added to the expected text.
    EXPECT_EQ(count('c') + "\n",
              run_command("xmllint --xpath \"string(/object/all/pair[@roles='1,2']"
                          "/granularity[@type='blocks']/@changed)\" " + path("s.xml"),
                          &status));
    EXPECT_EQ(0, status);

    // synchronize_options presets the answer to "replace the document's settings with the
    // application's": yes takes the application's set back, no keeps the document's under a
    // set of its own; the application's stays as it was either way.
    ZPClientConfiguration* config = app->get_config(0);
    // The lambda below works on this pointer, so the test stops when there is no configuration.
    ASSERT_NE(nullptr, config);
    auto name_under = [&](const char* key)
    {
        // A name that is not stored gives "none", so that a missing set shows in the comparison.
        const SZPVindleAllDocumentsOptions* set = config->get_options_set(text8(key), false);
        return set ? utf8_text(set->preferred_name) : std::string("none");
    };
    auto rename = [](const std::string& name)
    {
        // This only builds script text; the callers join it with further statements and run the
        // whole. The changed parameters have to be assigned back to the document, as the last
        // statement does.
        return "var q = d.parameters; q.settings.preferred_name = '" + name +
               "'; d.parameters = q;";
    };
    // The first synchronisation stores the set; the second asks whether to replace it.
    EXPECT_EQ("undefined", run(rename("first") + "d.synchronize_options(true);" +
                               rename("first-changed") + "d.synchronize_options(false)"));
    // The application's set was stored by the first call under "first". The later name
    // "first-changed" must not have reached it.
    EXPECT_EQ("first", name_under("first"));
    // The answer was no, so the document did not take back the application's name.
    EXPECT_EQ("true", run("d.parameters.settings.preferred_name != 'first'"));
    // A new document, so that the second round does not start from the settings left by the first.
    open_texts("one\n", "two\n");
    EXPECT_EQ("undefined", run(rename("second") + "d.synchronize_options(true);" +
                               rename("second-changed") + "d.synchronize_options(true)"));
    EXPECT_EQ("second", name_under("second"));
    // The answer was yes: "second-changed" is gone and the stored "second" is back in the
    // document.
    EXPECT_EQ("second", run("d.parameters.settings.preferred_name"));
}

// With a window's coordinator and an editor for the editing role: text edits through the
// editor, transactions as one undo step, and the resolutions of conflicts.
TEST_F(AppScriptingDocumentTest, EditingAndResolutionsWithACoordinator)
{
    using namespace text_editing_test;
    const std::string o = file("o.txt", "a\nb\nc\n");
    const std::string l = file("l.txt", "a\nL\nc\n");
    const std::string r = file("r.txt", "a\nR\nc\n");
    // The same three texts as in the Conflicts test, but as a merge, so there is a result role to
    // edit. `d` and `c` are used through the whole test.
    ASSERT_EQ("1", run("var p = Document.Parameters(); p.gui_type = 'merge3'; p.ancestor.url = '" +
                       o + "'; p.left.url = '" + l + "'; p.right.url = '" + r +
                       "'; var d = Document(p), c = d.conflicts[0]; d.conflicts.length"));
    auto* document = global_document<ZPVindleTextDocument>("d");
    // The cast gives null for anything but a text document, and the C++ side needs it to attach
    // the coordinator.
    ASSERT_NE(nullptr, document);
    // Without coordinator the result's lines are those of the engine's merged output, where
    // an unresolved conflict has none.
    EXPECT_EQ("1 0 false", run("var x = c.lines('result'); x.start + ' ' + x.length + ' ' +"
                               " ('solution' in c)"));
    FakeTextCoordinator coordinator;
    FakeEditor editor;
    // The editor has to take the document's editing role, which for a merge is the result; it
    // would not count as the editor otherwise.
    editor.role = document->get_editing_role();
    ASSERT_EQ(kRoleResult, editor.role);
    // The editor shows both sides of the conflict one after the other. The saved state below
    // describes them: start 1 and length 2 are the lines "L" and "R". Text and state must agree,
    // because the result text is read from those lines.
    editor.text = "a\nL\nR\nc\n";
    STextConflictSavedState group;
    group.start = 1;
    group.length = 2;
    coordinator.states.AddTail(group);
    // A coordinator without an editor for the editing role: no transaction, the result text
    // keeps its value, and contents read the loaded text.
    coordinator.attach(*document);
    EXPECT_EQ("failed Error:  | Error class: The functionality is not supported",
              run("d.transaction(function () {})"));
    // With a coordinator the conflict has a solution, but without an editor there are no result
    // lines to read.
    EXPECT_EQ("unresolved undefined", run("c.solution + ' ' + c.result_text"));
    EXPECT_EQ("true", run("d.content.result.toString() == d.content.result.get_text()"));
    // From here on there is an editor for the result, so edits and transactions become possible.
    coordinator.show(editor);

    // The rows run in order, and the last one sets `e`, the result's content, which the rest of
    // the test uses. The result's lines now come from the coordinator's state, "1 2", where they
    // were "1 0" before. Setting a solution or the conflicting flag is refused even with an
    // editor, and so is editing the left side, which is not the editing role.
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        {"c.solution + ' ' + c.conflicting", "unresolved true"},
        {"c.result_text", "L\nR\n"},
        {"var x = c.lines('result'); x.start + ' ' + x.length", "1 2"},
        {"c.solution = 'line-left'", "failed Error:  | Error class: Function not implemented"},
        {"c.conflicting = false", "failed Error:  | Error class: Function not implemented"},
        {"d.transaction(function () {}, 2)", "failed Error: only 1 parameter expected"},
        {"d.transaction()", "failed Error: only 1 parameter expected"},
        {"d.transaction(3)", "failed TypeError: expected a function as parameter 0"},
        {"d.content.left.set_text(undefined, 'x')",
         "failed Error: The functionality is not supported"},
        {"var e = d.content.result; e.get_text() == e.toString()", "true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;
    EXPECT_EQ("a\nL\nR\nc\n", run("e.toString()"));
    // The content reads the view as it is now.
    editor.text = "a\nL\nR\nc\nextra\n";
    // The text grew from the 8 characters of "a\nL\nR\nc\n" by the 6 of "extra\n", which makes 14
    // with the match at 8. `e` was taken before the change, so it does not keep a copy of its own.
    EXPECT_EQ("14 8", run("e.length + ' ' + /extra/.exec(e).index"));
    // A view with a live text is read through it.
    struct LiveEditor : FakeEditor
    {
        // Counts the requests for the live text, so the test can tell that the view was read
        // through it and not in another way.
        int reads = 0;
        ZubSmartPtr<ZubTextEnumerator> get_text_enumerator() override
        {
            ++reads;
            return ZubSmartPtr<ZubTextEnumerator>(
                new ZubDescStrTextEnumerator(ZubDescStr(text.data(), text.size(), ZubEnc::utf8)));
        }
    } left;
    // Role 0 is the left side, where the loaded text is "a\nL\nc\n"; the different text here shows
    // where a read comes from.
    left.role = 0;
    left.text = "live left\n";
    coordinator.show(left);
    // "live left\n" has 10 characters and "left" starts at 5.
    EXPECT_EQ("10 5", run("d.content.left.length + ' ' + /left/.exec(d.content.left).index"));
    EXPECT_GT(left.reads, 0);
    // Takes the left view away again, so that later reads do not go through it.
    coordinator.viewers.erase(0);

    // A resolved group.
    coordinator.states.Empty();
    // The same group as before, now resolved and one line long, replaces the old entry in the
    // emptied list.
    group.set_state(ETextConflictLineLeft);
    group.length = 1;
    coordinator.states.AddTail(group);
    editor.text = "a\nL\nc\n";
    EXPECT_EQ("line-left false L\n", run("c.solution + ' ' + c.conflicting + ' ' + c.result_text"));

    // A transaction whose function edits and then throws: the edit stays as one undo step
    // and the exception reaches the caller.
    const std::size_t steps = editor.current;
    // The selection covers the first character. The first edit puts "A" there and the second
    // replaces that same range, so the text starts with "AA".
    EXPECT_EQ("failed Error: stop | ", run("d.transaction(function (doc) {"
                                        " var s = TextDocument.Selection(e, new LinearRange(0, 1));"
                                        " e.set_text(s, 'A'); e.set_text(s, 'AA');"
                                        " throw new Error('stop'); })"));
    EXPECT_EQ("AA\nL\nc\n", editor.text);
    // Both counters must be back at 0 although the function threw, or the editor would stay frozen
    // with its undo group open.
    EXPECT_EQ(0, editor.frozen);
    EXPECT_EQ(0, editor.group_depth);
    // Two edits, one step: the transaction groups them.
    EXPECT_EQ(steps + 1, editor.current);
    // One undo therefore takes back both edits.
    document->get_command_processor()->Undo();
    EXPECT_EQ("a\nL\nc\n", editor.text);

    // The function's value comes back; the whole text replaced returns the end.
    EXPECT_EQ("1 x", run("var n = d.transaction(function (doc) {"
                         " return doc.content.result === e ? e.set_text(undefined, 'x') : -1; });"
                         " n + ' ' + e"));
    // The text now has one character, which puts the start 5 of the next range beyond its end.
    EXPECT_EQ("x", editor.text);
    // A start beyond the end.
    EXPECT_EQ("failed Error: The range starts beyond the end of the text",
              run("e.set_text(TextDocument.Selection(e, new LinearRange(5, 1)), 'y')"));
    coordinator.states.Empty();
    // The script variable `d` outlives this function while the coordinator and the editors are
    // local to it, so the document must forget the coordinator before they are destroyed.
    document->unregister_coordinator(&coordinator);
}
} // namespace
