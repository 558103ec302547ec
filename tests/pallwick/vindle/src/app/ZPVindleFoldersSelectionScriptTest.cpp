// Folder selections and the folder document's script methods, run by the interpreter in the
// application's environment on real folders: selections and their rules, enumeration by
// script functions, the item operations over selections with preset answers, the rules-set
// constructor and the runtime information. The files the scripts change are checked on disk
// (diff -r, find, rsync -rn -i --delete as peers).
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/pallwick/vindle/src/app/ProgramRunSupport.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"
#include "tests/support/TestProcess.h"

#include <cstring>
#include <filesystem>
#include <string>

using namespace vindle_test;

namespace
{
// Shared ground for the selection tests: tree writes the files, open makes a comparison in a
// script variable, define_helpers adds the script functions, and item yields expressions that call
// them. The usual order is therefore tree, open, define_helpers, and after that the scripts of the
// test. document gives native access to the same objects, and close ends one of them while the
// script may still hold its items.
class FoldersSelections : public AppScriptingFixture
{
protected:
    // As in a command-line run without --prompt: questions take their defaults.
    void SetUp() override
    {
        // The base class has to be set up first, because app is used right after it.
        AppScriptingFixture::SetUp();
        app->get_user_interface()->set_prompts_enabled(false);
    }
    std::string run(const std::string& source) { return run_script(source); }

    // The comparison of L and R (with M as the result folder for a merge mode) as the
    // script's variable `name`.
    void open(const std::string& name = "d", const std::string& gui = "diff2",
              const std::string& left = "L", const std::string& right = "R")
    {
        // Some tests open folders that hold no files yet. Folders already there are left as they
        // are.
        std::filesystem::create_directories(path(left));
        std::filesystem::create_directories(path(right));
        // p is made anew at each call, so a second document under another name does not inherit
        // settings from the first.
        std::string script = "var p = Document.Parameters(); p.gui_type = '" + gui +
                             "';"
                             "p.left.url = '" +
                             path(left) + "'; p.right.url = '" + path(right) + "';";
        if (gui == "merge2")
        {
            // The result folder starts empty, which the merge test relies on when it checks that a
            // simulation wrote nothing.
            std::filesystem::create_directories(path("M"));
            script += "p.result.url = '" + path("M") + "'; p.result.output = true;";
        }
        // The name is pasted in as the variable, so it has to be a valid script identifier.
        ASSERT_EQ("object", run(script + "var " + name + " = Document(p); typeof " + name));
    }
    // A tree with unique names: a/ (x1, x2), b1, c1 (right only), d/e/f1 (left only).
    void tree()
    {
        // x1 has 8 bytes on the left and 16 on the right, b1 is equal on both sides, and the other
        // files exist on one side. Names are unique because items are searched by bare name. Many
        // expected strings depend on exactly these entries, so a change here affects most tests
        // below.
        file("L/a/x1", "left x1\n");
        file("R/a/x1", "right x1 longer\n");
        file("L/a/x2", "x2\n");
        file("L/b1", "same\n");
        file("R/b1", "same\n");
        file("R/c1", "right only\n");
        file("L/d/e/f1", "deep\n");
    }
    // Reads the named script variable and unwraps it to the folder document, or returns null if
    // the evaluation fails or the value is something else. The caller gets no hold on it, so the
    // pointer must not be used after close.
    ZPVindleFoldersDocument* document(const std::string& name = "d")
    {
        ZubVariant value;
        const SZubInterpretResult result = env->evaluate_text(
            nullptr, text8(name), env->scope_chain, env->global_object, &value, true, nullptr);
        ZPVindleDocument* found = nullptr;
        if (result.status != 0 || env->heap->dereference(env->stack, value) != 0 ||
            !value.as_object(found))
            return nullptr;
        return dynamic_cast<ZPVindleFoldersDocument*>(found);
    }
    // The document leaves the application and the script (it dies once collected).
    void close(const std::string& name)
    {
        // The native pointer is needed for the registry, so it is fetched before the variable is
        // cleared. It dangles once the collection has run.
        ZPVindleFoldersDocument* closing = document(name);
        ASSERT_NE(nullptr, closing);
        app->get_document_registry().unregister_document(closing->get_document_options(), closing);
        ASSERT_EQ("undefined", run(name + " = undefined; gc(); undefined"));
    }
    // A script expression: the item named `name` anywhere below the root of `doc`.
    static std::string item(const std::string& name, const std::string& doc = "d")
    {
        // Just the text of a call: it works once define_helpers has run, and each use searches the
        // tree again.
        return "find_item(" + doc + ".root, '" + name + "')";
    }
    void define_helpers()
    {
        // find_item searches depth first and lists each folder it enters, one level at a time, so
        // using it changes which children lists are filled. It compares a name before going below
        // it, and returns undefined if nothing matches. walk records the visited names, with "/"
        // for the root, whose own name is empty, and passes on the answer function's value, which
        // steers the visit. Arguments left out arrive as undefined, so the defaults of for_each
        // apply.
        ASSERT_EQ("undefined",
                  run("function find_item(at, name) { at.children.fill(false);"
                      " var c = at.children; for (var i = 0; i < c.length; i++) {"
                      "  if (c[i].name == name) return c[i];"
                      "  var f = find_item(c[i], name); if (f) return f; } }"
                      "function walk(s, answer, forward, breadth) { var seen = [];"
                      " s.for_each(function (i) { seen.push(i === d.root ? '/' : i.name);"
                      "  return answer(i); }, forward, breadth); return seen.join(' '); }"
                      "undefined"));
    }
    std::string shell(const std::string& command)
    {
        // The appended 2>&1 puts error text into the returned string, so a failing command shows
        // in the comparison instead of passing as empty output.
        return run_command("cd " + shell_quoted(dir.path) + " && " + command + " 2>&1");
    }
};

// Covers the constructor with and without new, its second argument that selects the whole tree,
// the type checks on its arguments, and how adding and removing work together.
TEST_F(FoldersSelections, ConstructorAddAndRemove)
{
    tree();
    open();
    define_helpers();
    // Each row that needs a selection builds its own, so none depends on the one before. Removing
    // x1 from a selected with its sub-items leaves "a x2": the exception touches one child and
    // neither the folder nor its other child.
    const struct
    {
        std::string script;
        const char* expected;
    } cases[] = {
        {"FolderDocument.Selection(d).is_empty()", "true"},
        {"new FolderDocument.Selection(d, true).is_empty()", "false"},
        {"Object.prototype.toString.call(FolderDocument.Selection(d))",
         "[object FolderDocument.Selection]"},
        {"FolderDocument.Selection(d) instanceof FolderDocument.Selection", "true"},
        {"FolderDocument.Selection(42)",
         "failed TypeError: expected FolderDocument as parameter 0"},
        {"FolderDocument.Selection()", "failed TypeError: expected FolderDocument as parameter 0"},
        {"FolderDocument.Selection(d).add(5)",
         "failed TypeError: expected FolderDocument.Item as parameter 0"},
        {"FolderDocument.Selection(d).remove(d)",
         "failed TypeError: expected FolderDocument.Item as parameter 0"},
        // A folder with its sub-items, one child taken out alone: the folder and the other
        // child stay.
        {"var s = FolderDocument.Selection(d); s.add(" + item("a") + ", true); s.remove(" +
             item("x1") + "); s.is_empty() + ' ' + walk(s, function () { return true; })",
         "false a x2"},
        {"var s = FolderDocument.Selection(d); s.add(" + item("a") + "); s.add(" + item("b1") +
             "); walk(s, function () { return true; })",
         "a b1"},
        {"var s = FolderDocument.Selection(d, true); s.remove(d.root, true); s.is_empty()", "true"},
        {"var s = FolderDocument.Selection(d, true); s.empty(); s.is_empty()", "true"},
        {"var s = FolderDocument.Selection(d); typeof s.add(" + item("b1") + ")", "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;
}

// Runs the same calls against a selection and an item of another document, first while that
// document lives and then after it died. The error differs by what is dead: an item reports that
// it has no document any more, while a selection reports that its document is gone.
TEST_F(FoldersSelections, DeadDocumentsAndForeignItems)
{
    tree();
    open();
    // Both documents compare the same two folders, so b1 exists in each and the items differ by
    // nothing but their owner.
    open("e", "diff2", "L", "R");
    define_helpers();
    // All four values are taken while both documents live, since neither items nor selections
    // could be made from e later.
    ASSERT_EQ("undefined", run("var s = FolderDocument.Selection(d, true);"
                               "var foreign = " +
                               item("b1", "e") +
                               "; var se ="
                               " FolderDocument.Selection(e, true); var mine = " +
                               item("b1") + "; undefined"));
    // An item of another document is refused: its node would outlive that document.
    EXPECT_EQ("failed Error: selection not for this document", run("s.add(foreign)"));
    // A selection is bound to its document in the same way as an item, even where both documents
    // show the same files.
    EXPECT_EQ("failed Error: selection not for this document", run("d.compare(se)"));
    // foreign and se are still held by the script here, yet e dies: neither keeps its document
    // alive.
    close("e");
    EXPECT_EQ("failed ReferenceError: no more item/document", run("s.add(foreign, true)"));
    EXPECT_EQ("failed ReferenceError: no more item/document", run("s.remove(foreign)"));
    // A selection of a closed document.
    for (const char* call : {"se.add(mine)", "se.remove(mine)", "se.for_each(function () {})",
                             "se.filter(function () {})", "se.empty()", "se.is_empty()"})
        EXPECT_EQ("failed ReferenceError: document does not exist any more", run(call)) << call;
    // Even with its document dead, se is still recognised as a selection, so the message is the
    // one for a wrong document and not the type error of the next lines.
    EXPECT_EQ("failed Error: selection not for this document", run("d.compare(se)"));
    EXPECT_EQ("failed TypeError: expected selection as parameter 0", run("d.compare(5)"));
    EXPECT_EQ("failed TypeError: expected selection as parameter 0", run("d.merge(d)"));
}

// The arguments after the function choose the direction and the order by level. The function's
// answer decides whether the visit goes below an item.
TEST_F(FoldersSelections, ForEachOrders)
{
    tree();
    open();
    define_helpers();
    // Siblings come with folders first, here a and d before b1 and c1. Backwards reverses the
    // siblings but still names a folder before its contents, as in "d e f1 a x2 x1". By level,
    // everything directly under the root comes before x1, x2 and e, and f1 is last.
    const struct
    {
        std::string script;
        const char* expected;
    } cases[] = {
        {"walk(FolderDocument.Selection(d, true), function () { return true; })",
         "/ a x1 x2 d e f1 b1 c1"},
        {"walk(FolderDocument.Selection(d, true), function () { return true; }, false)",
         "/ c1 b1 d e f1 a x2 x1"},
        {"walk(FolderDocument.Selection(d, true), function () { return true; }, true, true)",
         "/ a d b1 c1 x1 x2 e f1"},
        // No answer: each selected entry, never below it.
        {"walk(FolderDocument.Selection(d, true), function () {})", "/"},
        {"var s = FolderDocument.Selection(d); s.add(" + item("a") + ", true); s.add(" + item("d") +
             ", true); walk(s, function () {})",
         "a d"},
        // False prunes what it answers for, in both orders.
        {"walk(FolderDocument.Selection(d, true), function (i) { return i.name != 'a'; })",
         "/ a d e f1 b1 c1"},
        {"walk(FolderDocument.Selection(d, true), function (i) {"
         " return i.name != 'a' && i.name != 'd'; }, true, true)",
         "/ a d b1 c1"},
        // The walk answers undefined; the selection is `this`.
        {"var s = FolderDocument.Selection(d, true), t; var r = s.for_each(function () {"
         " t = this; return false; }); typeof r + ' ' + (t === s)",
         "undefined true"},
        {"walk(FolderDocument.Selection(d), function () { return true; }, false, true)", ""},
        // A number visits nothing on an empty selection and fails once an item is visited.
        {"typeof FolderDocument.Selection(d).for_each(5)", "undefined"},
        {"FolderDocument.Selection(d, true).for_each(5)",
         "failed TypeError: function object expected as parameter 0"},
        {"FolderDocument.Selection(d, true).for_each({})",
         "failed TypeError: trying to call non-functional object"},
    };
    // The script is shown on failure, as it alone tells which row went wrong.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;
}

// An exception thrown inside the callback ends the visit and arrives in the calling script as the
// same value, whether it is an object, a number or an error of the interpreter itself.
TEST_F(FoldersSelections, ExceptionsOfTheFunctionReachTheCaller)
{
    tree();
    open();
    define_helpers();
    // The first row compares by identity, so a copied or wrapped exception would fail it. Its
    // count of 3 shows that no further item was visited after the throw.
    const struct
    {
        std::string script;
        const char* expected;
    } cases[] = {
        {"var thrown = {}, n = 0; try { FolderDocument.Selection(d, true).for_each(function () {"
         " n++; if (n == 3) throw thrown; return true; }); 'no' } catch (e) {"
         " (e === thrown) + ' ' + n }",
         "true 3"},
        {"try { FolderDocument.Selection(d, true).filter(function () { throw 42; }) }"
         " catch (e) { typeof e + ' ' + e }",
         "number 42"},
        {"try { FolderDocument.Selection(d, true).for_each(function () { var v = undefined_name; "
         "}) }"
         " catch (e) { e instanceof ReferenceError }",
         "true"},
        {"FolderDocument.Selection(d, true).for_each(function () { throw new RangeError('r'); })",
         "failed RangeError: r | "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;
}

// For a filter, an undefined answer and false mean different things: undefined drops the one item
// and goes on below it, while false drops the item with all that lies under it. True keeps the
// item.
TEST_F(FoldersSelections, FilterRemovesWhatTheFunctionRefuses)
{
    tree();
    open();
    define_helpers();
    // Put in front of each row so that filtering starts from a fresh selection of a, x1 and x2 and
    // not from what the previous row left.
    const std::string select_a =
        "var s = FolderDocument.Selection(d); s.add(" + item("a") + ", true); ";
    // The rows record what the function was asked about as well as what remains. With false for a,
    // the visited names are just "a", so x1 and x2 were dropped without being asked about.
    const struct
    {
        std::string script;
        const char* expected;
    } cases[] = {
        // Undefined for the folder: the folder alone goes, its sub-items are visited.
        {select_a + "var seen = []; s.filter(function (i) { seen.push(i.name);"
                    " if (i.name != 'a') return true; }); seen.join(' ') + ' | ' +"
                    " walk(s, function () { return true; })",
         "a x1 x2 | x1 x2"},
        // False: the folder with its sub-items, which are skipped.
        {select_a + "var seen = []; s.filter(function (i) { seen.push(i.name);"
                    " return i.name != 'a'; }); seen.join(' ') + ' | ' + s.is_empty()",
         "a | true"},
        {select_a + "s.filter(function () { return true; }); walk(s, function () {"
                    " return true; })",
         "a x1 x2"},
        // One file refused: the others stay.
        {select_a + "s.filter(function (i) { return i.name != 'x2'; }); walk(s, function () {"
                    " return true; })",
         "a x1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;
}

// A folder selected with its sub-items before they were listed covers them once they are.
TEST_F(FoldersSelections, SelectionsAreRulesNotLists)
{
    tree();
    open();
    define_helpers();
    // Finding a does not list it, because find_item returns on the name before it fills that
    // folder's children. The 0 confirms this starting point; had a been listed already, the test
    // would prove nothing about later listing.
    ASSERT_EQ("0", run("d.root.children.fill(false); var a = " + item("a") +
                       "; var s = FolderDocument.Selection(d); s.add(a, true);"
                       " a.children.is_filled ? -1 : 0"));
    // The visit has to list a to go below it, and the rule stored for a then covers both new
    // children.
    EXPECT_EQ("a x1 x2", run("walk(s, function () { return true; })"));
    // Confirms that the list was filled by the visit itself, as no script asked for it.
    EXPECT_EQ("true 2", run("a.children.is_filled + ' ' + a.children.length"));
}

// An answers string is a series of answer=keywords parts separated by semicolons, with commas
// between keywords. A keyword may be given once over the whole string, so yes=simulate;no=simulate
// is refused as a repetition.
TEST_F(FoldersSelections, AnswersStrings)
{
    tree();
    open();
    const struct
    {
        const char* answers;
        const char* expected;
    } cases[] = {
        {"yes=simulate;no=fm-mkdir", "undefined"},
        {"simulate", "failed Error: missing equal sign in simulate"},
        {"yes=frobnicate", "failed Error: unknown setting keyword frobnicate"},
        {"yes=simulate;no=simulate", "failed Error: setting keyword simulate repeated"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run("typeof d.recompare(FolderDocument.Selection(d, true), '" +
                                  std::string(c.answers) + "')"))
            << c.answers;
    // The selection is empty here and in the next check, yet the call fails: the string is parsed
    // whether or not there is anything to work on.
    EXPECT_EQ("failed Error: missing equal sign in x",
              run("d.remove(FolderDocument.Selection(d), 'right', 'x')"));
    EXPECT_EQ("failed Error: unknown setting keyword nothing",
              run("d.generic_copy(FolderDocument.Selection(d), 'left', 'right', 'copy',"
                  " 'no=nothing')"));
}

// A coordinator that shows nothing: the document has a window.
class SilentCoordinator : public ZPDiffCoordinator
{
public:
    void before_load(ZPVDDocument&) override {}
    void after_load() override {}
    ZubSmartPtr<ZPVisualState> save_visual_state() override { return {}; }
    // No frame stands behind this coordinator. Registering it is enough for the document to count
    // as having a window, which is what the undo test needs.
    ZPMainFrame* ui_get_frame() const override { return nullptr; }
    void set_options_from_app(const SZPVindleAllDocumentsOptions*) override {}
    void restore_visual_state(const ZPVisualState*) override {}
    void document_notification(std::int32_t, bool) override {}
};

// Follows one merge comparison through compare, resolve, merge, reset and recompare. Each stage
// starts from the state the one before it left, so the blocks cannot be reordered or run alone.
TEST_F(FoldersSelections, ItemOperationsOverSelections)
{
    tree();
    // The merge mode provides the result folder M, which the merge writes to and the shell checks
    // read.
    open("d", "merge2");
    define_helpers();
    ZPVindleFoldersDocument* folders = document();
    ASSERT_NE(nullptr, folders);
    // states lists the items in visiting order with a question mark behind each one that has no
    // summary yet. The root's name is empty, so its entry is a bare "?" at first and an empty
    // string later, which explains the leading space in the last expected text.
    ASSERT_EQ("undefined", run("var all = FolderDocument.Selection(d, true);"
                               "function states() { var out = [];"
                               " all.for_each(function (i) { out.push(i.name + (i.summary_computed"
                               " ? '' : '?')); return true; }); return out.join(' '); }"
                               "undefined"));
    // Looks the item up again at each call and returns a reference to its live record, so the
    // checks see the state after the latest script. The check inside is non-fatal because a fatal
    // one cannot be used in a function that returns a value.
    const auto record = [&](const std::string& relative) -> SFolderItemDiffStatus&
    {
        const auto object = folder_item_at(*folders, relative, &ui);
        EXPECT_TRUE(object);
        return folders->get_item_status_of(*object);
    };

    // Every selected item gets its summary, by either kind of comparison.
    EXPECT_EQ("? a? x1? x2? d? e? f1? b1? c1?", run("states()"));
    // Only the two files present on both sides are selected. The next check shows that their
    // summaries come in while the folder a and the other items stay without one.
    EXPECT_EQ("undefined", run("var pairs = FolderDocument.Selection(d); pairs.add(" +
                               item("x1") + "); pairs.add(" + item("b1") +
                               "); typeof d.compare_content(pairs)"));
    EXPECT_EQ("? a? x1 x2? d? e? f1? b1 c1?", run("states()"));
    // The general comparison takes folders and one-sided items too, so no question mark is left
    // afterwards.
    EXPECT_EQ("undefined", run("typeof d.compare(all)"));
    EXPECT_EQ(" a x1 x2 d e f1 b1 c1", run("states()"));

    // A rule for every item; the undo history is emptied.
    EXPECT_EQ("undefined",
              run("typeof d.resolve(all, FolderDocument.MergeRulesSet('mimic:left'))"));
    // One file deep in the tree stands for the rest: the rule reached it through the selection of
    // the whole tree.
    EXPECT_EQ(SZPVindleRulesSet::action_mimic, record("a/x1").rules.get_rule(0).action);
    EXPECT_FALSE(folders->get_command_processor()->CanUndo());
    // The rules have to be a rules-set object; a plain value is refused before anything is
    // resolved.
    EXPECT_EQ("failed TypeError: expected FolderDocument.MergeRulesSet as parameter 1",
              run("d.resolve(all, 1)"));

    // A simulation writes nothing; the merge writes what the rules say.
    EXPECT_EQ("undefined", run("typeof d.merge(all, 'yes=simulate')"));
    // find prints nothing for an empty M, so any file or folder made by the simulation would
    // appear here.
    EXPECT_EQ("", shell("find M -mindepth 1"));
    EXPECT_EQ("undefined", run("typeof d.merge(all)"));
    // Mimicking the left means M gets the left x1, and that c1, which the left lacks, must not be
    // in it. A recursive diff covers both.
    EXPECT_EQ("", shell("diff -r L M"));
    // The record remembers what was written, which the reset below then has to take back.
    EXPECT_NE(SZPVindleRulesSet::action_none, record("a/x1").result_action.action);

    // The written state goes.
    EXPECT_EQ("undefined", run("typeof d.reset_written_state(all)"));
    EXPECT_EQ(SZPVindleRulesSet::action_none, record("a/x1").result_action.action);
    // The serial goes back to zero along with the action, so the record looks as it did before the
    // merge.
    EXPECT_EQ(0u, record("a/x1").serial);

    // Written and resolved items are reset without a question and compared again.
    ASSERT_EQ("undefined", run("d.merge(all); undefined"));
    // Makes sure that there is written state to lose; otherwise the recompare below would have
    // nothing to reset.
    ASSERT_NE(SZPVindleRulesSet::action_none, record("b1").result_action.action);
    // The list may hold entries from the operations above, and the final check is about the
    // recompare alone.
    ui.questions.clear();
    EXPECT_EQ("undefined", run("typeof d.recompare(all)"));
    EXPECT_EQ(SZPVindleRulesSet::action_none, record("b1").result_action.action);
    // The recompare drops the resolution made by the rules as well as the written result.
    EXPECT_EQ(SZPVindleRulesSet::action_none, record("a/x1").resolution_action.action);
    EXPECT_TRUE(ui.questions.empty());
}

// The last argument of resolve asks to keep the undo history. The same kind of call is made
// without a window, with one, and with one but without the flag; the history survives only in the
// second case.
TEST_F(FoldersSelections, ResolveKeepsTheHistoryOnlyWithAWindow)
{
    tree();
    open("d", "merge2");
    ZPVindleFoldersDocument* folders = document();
    ASSERT_NE(nullptr, folders);
    // A comparison runs before this in the first script, so the items are compared when the rule
    // is applied to them.
    const std::string resolve =
        "d.resolve(FolderDocument.Selection(d, true), FolderDocument.MergeRulesSet('keep'), true);"
        "undefined";
    // Without a window the flag is not read: nobody could undo.
    ASSERT_EQ("undefined", run("d.compare(FolderDocument.Selection(d, true)); " + resolve));
    EXPECT_FALSE(folders->get_command_processor()->CanUndo());
    // Lives on the stack while the document holds its address, so it has to be unregistered before
    // the test returns.
    SilentCoordinator window;
    folders->register_coordinator(&window);
    // The rule differs from the 'keep' set earlier, so there is a real change for the history to
    // record.
    ASSERT_EQ("undefined", run("d.resolve(FolderDocument.Selection(d, true),"
                               " FolderDocument.MergeRulesSet('copy:left'), true); undefined"));
    EXPECT_TRUE(folders->get_command_processor()->CanUndo());
    ASSERT_EQ("undefined", run("d.resolve(FolderDocument.Selection(d, true),"
                               " FolderDocument.MergeRulesSet('mimic:left')); undefined"));
    // The window is still registered, so it is the missing flag that empties the history,
    // including the command kept just before.
    EXPECT_FALSE(folders->get_command_processor()->CanUndo());
    folders->unregister_coordinator(&window);
}

// Removal works on one side of the comparison. The two refused calls differ: result is a known
// side without a folder in a two-way comparison, while Right is no side at all, as the names are
// case-sensitive.
TEST_F(FoldersSelections, RemoveDeletesTheSelectedItemsOfASide)
{
    tree();
    open();
    define_helpers();
    EXPECT_EQ("failed Error: expected a role with a set base folder as parameter 1",
              run("d.remove(FolderDocument.Selection(d, true), 'result')"));
    EXPECT_EQ("failed Error: invalid value 'Right'",
              run("d.remove(FolderDocument.Selection(d, true), 'Right')"));
    // The three removal keywords are needed because prompts are off and the default answer keeps
    // the files. On the right a holds just x1; x2 is selected too but does not exist there, which
    // is no error.
    EXPECT_EQ("undefined", run("var s = FolderDocument.Selection(d); s.add(" + item("c1") +
                               "); s.add(" + item("a") +
                               ", true); typeof d.remove(s, 'right',"
                               " 'yes=fm-rm-file,fm-rm-folder,fm-rm-f-folder')"));
    // The file c1 and the folder a are gone, and b1, which was not selected, is still there.
    EXPECT_EQ("R\nR/b1\n", shell("find R | LC_ALL=C sort"));
    EXPECT_EQ("", shell("diff -r L/a L/a && test -f L/a/x1 && echo -n"));
}

TEST_F(FoldersSelections, ItemsByUrlStatisticsAndBookmarks)
{
    tree();
    open();
    define_helpers();
    // Some rows pass a side that does not match this folder, to show that the path itself decides
    // which role the item is found by.
    const std::string right = path("R");
    // The get_item rows look up absolute paths: a path outside both bases and a missing name
    // inside one both give undefined, not an error. The last row leaves a and b1 marked; a brings
    // x1 and x2 with it, so the result is "a x1 x2 b1".
    const struct
    {
        std::string script;
        const char* expected;
    } cases[] = {
        // Inside the right base with the side "left": the right role answers.
        {"var i = d.get_item('" + right + "/a/x1', 'left'); i.name + ' ' + i.any_folder",
         "x1 false"},
        {"d.get_item('" + right + "/a/x1') === " + item("x1"), "true"},
        {"d.get_item('" + path("L") + "/d/e/f1', 'right').name", "f1"},
        {"typeof d.get_item('" + path("elsewhere") + "/x')", "undefined"},
        {"typeof d.get_item('" + right + "/none')", "undefined"},
        {"d.get_item('" + right + "/c1', 'Left')", "failed Error: invalid value 'Left'"},
        // Statistics of the selection only.
        {"var s = FolderDocument.Selection(d); s.add(" + item("c1") +
             ");"
             "var t = d.get_statistics(s); Object.prototype.toString.call(t)",
         "[object Statistics]"},
        {"d.get_statistics(5)", "failed TypeError: expected selection as parameter 0"},
        // Marked items, each with its sub-items.
        {"d.get_bookmarks_selection().is_empty()", "true"},
        {item("a") + ".marked = true; " + item("b1") +
             ".marked = true;"
             "walk(d.get_bookmarks_selection(), function () { return true; })",
         "a x1 x2 b1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;
    // The members are the profile's names; only the selection is counted.
    const std::string inserted = "\"all/granularity[@type='files']/@inserted\"";
    // The member names contain single quotes, so they are written as double-quoted script strings,
    // with the quotes already part of the text.
    const std::string deleted = "\"all/granularity[@type='files']/@deleted\"";
    // Comparing the whole tree first gives each item the summary from which the counts are taken.
    ASSERT_EQ("undefined", run("d.compare(FolderDocument.Selection(d, true));"
                               "function counts(s) { var t = d.get_statistics(s);"
                               " return t[" +
                               inserted + "] + ' ' + t[" + deleted +
                               "]; }"
                               "undefined"));
    // c1 exists on one side, which counts once in both numbers.
    EXPECT_EQ("1 1",
              run("var s = FolderDocument.Selection(d); s.add(" + item("c1") + "); counts(s)"));
    // d, e and f1 are all on the left alone, which makes 3. Over the whole tree c1 and x2 join
    // them for 5, while a, x1 and b1 exist on both sides and add nothing.
    EXPECT_EQ("3 3", run("var s = FolderDocument.Selection(d); s.add(" + item("d") +
                         ", true); counts(s)"));
    // The whole tree: the document's own summary.
    EXPECT_EQ("5 5", run("counts(FolderDocument.Selection(d, true))"));
    // Calls the general document method without a selection; it has to agree with the count over a
    // selection of the whole tree.
    EXPECT_EQ("5", run("Document.prototype.get_statistics.call(d)[" + inserted + "]"));
}

// Generic copies from the left onto the right, predicted by rsync -rn -i (--delete) and
// checked with diff -r and find.
class FoldersScriptCopies : public FoldersSelections
{
protected:
    // The tree with every date the same, so that sizes alone tell the files apart (as
    // rsync's quick check does); r/old only on the right; q.tmp masked on the left.
    void dated_tree()
    {
        tree();
        file("R/r/old", "old\n");
        file("L/q.tmp", "masked\n");
        // Has to come after all files are written, as writing sets a new date. With equal dates x1
        // still differs by 8 against 16 bytes, and b1 counts as unchanged.
        shell("find L R -exec touch -d '2020-01-01 00:00:00' {} +");
    }
    std::string sets(const std::string& arguments)
    {
        // The source directory macro is joined to its neighbours as a string literal. The script
        // runs in the temporary folder, so the relative names in its arguments refer to the test's
        // own trees.
        return shell("/usr/bin/python3 " VINDLE_SOURCE_DIR
                     "/tests/data/folderdocument/copy_path_sets.py " +
                     arguments);
    }
    // What `rsync <options> -n -i L/ R/` would change in R; R's state is recorded first.
    std::string rsync_plan(const std::string& options)
    {
        // Has to be called before the copy, because changes later compares R with this snapshot.
        // rsync itself runs with -n and alters nothing. Its exclusion of *.tmp mirrors the mask in
        // open_masked; if one changes, the other must follow.
        sets("snapshot R before.json");
        return shell("rsync " + options +
                     " -n -i --exclude='*.tmp' L/ R/ | /usr/bin/python3 " VINDLE_SOURCE_DIR
                     "/tests/data/folderdocument/copy_path_sets.py rsync");
    }
    // Needs the before.json of an earlier snapshot, and has to describe changes in the same form
    // as the rsync plan, since the two texts are compared directly.
    std::string changes() { return sets("changes before.json R"); }
    // `name`.generic_copy over the whole tree of `name` with the mode and answers given.
    std::string copy(const std::string& mode, const std::string& answers,
                     const std::string& name = "d")
    {
        // mode and answers are pasted in as script source, so strings need their own quotes, as in
        // "'mirror'", while a bare undefined stands for an argument not given.
        return run(name + ".generic_copy(FolderDocument.Selection(" + name +
                   ", true), 'left',"
                   " 'right', " +
                   mode + ", " + answers + ")");
    }
    // The comparison with "*.tmp" masked.
    void open_masked()
    {
        // Builds the document without open, because the filter has to be in the parameters before
        // Document(p) is called.
        ASSERT_EQ("object",
                  run("var p = Document.Parameters(); p.gui_type = 'diff2';"
                      "p.left.url = '" +
                      path("L") + "'; p.right.url = '" + path("R") +
                      "'; p.settings.typed.folders['comparison.filters_options.names_filters"
                      ".exclude_list'] = '*.tmp'; var d = Document(p);"
                      " typeof d"));
    }
};

TEST_F(FoldersScriptCopies, MirrorWithTheRemovalAnswersMakesTheRightEqual)
{
    dated_tree();
    // The plan is made from the untouched trees; after the copy rsync would find nothing left to
    // do.
    const std::string expected = rsync_plan("-r --delete");
    // An empty plan would let a copy that does nothing pass the comparison below.
    ASSERT_NE("", expected);
    open_masked();
    EXPECT_EQ("undefined", copy("'mirror'", "'yes=fm-rm-file,fm-rm-folder,fm-rm-f-folder'"));
    EXPECT_EQ(expected, changes());
    // The masked file is the one difference left: it is neither copied to the right nor removed
    // from the left.
    EXPECT_EQ("Only in L: q.tmp\n", shell("diff -r L R"));
}

TEST_F(FoldersScriptCopies, RemovalsTakeTheDefaultWithoutAnswers)
{
    dated_tree();
    open_masked();
    // With no answers and prompts off, each question takes its default, which for removals is to
    // leave the item alone.
    EXPECT_EQ("undefined", copy("'mirror'", "undefined"));
    // Copies and creations are made, right-only items stay.
    EXPECT_EQ("Only in R: c1\nOnly in L: q.tmp\nOnly in R: r\n", shell("diff -r L R"));
}

TEST_F(FoldersScriptCopies, ModesAndAnswers)
{
    // Each row pairs a mode and answers with the rsync options that should have the same effect.
    // Custom with the two creation keywords matches --ignore-existing: x2, d and what is in it are
    // made, but the existing x1 keeps its right version.
    const struct
    {
        const char* mode;
        const char* answers;
        const char* rsync; // null: nothing changes
    } cases[] = {
        {"undefined", "undefined", "-r"},
        {"''", "undefined", "-r"},
        {"'copy'", "undefined", "-r"},
        {"'binary-copy'", "undefined", "-r"},
        // Only files the right holds, older there: none here (same dates).
        {"'update'", "undefined", nullptr},
        // Nothing wanted but what the answers want.
        {"'custom'", "undefined", nullptr},
        {"'custom'", "'yes=fm-mkdir,fm-mkfile'", "-r --ignore-existing"},
        {"'copy'", "'yes=simulate'", nullptr},
        // Without folder creations the new folder d (and what is in it) is not made.
        {"'copy'", "'no=fm-mkdir'", "-r --exclude=d"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mode) + " " + c.answers);
        // The previous row changed R, so both trees are made anew; otherwise later rows would find
        // the copies already there.
        std::filesystem::remove_all(path("L"));
        std::filesystem::remove_all(path("R"));
        dated_tree();
        // The comma expression takes the snapshot even where nothing should change, since changes
        // reads it in either case.
        const std::string expected =
            c.rsync ? rsync_plan(c.rsync) : (sets("snapshot R before.json"), "");
        open_masked();
        EXPECT_EQ("undefined", copy(c.mode, c.answers));
        EXPECT_EQ(expected, changes());
        // Ends the document before its folders are deleted and rebuilt for the next row.
        close("d");
    }
    // Rewrites the files, so the right x1 has its own version again; the calls below work on one
    // newly opened comparison.
    dated_tree();
    open_masked();
    EXPECT_EQ("failed Error: unexpected mode parameter duplicate",
              copy("'duplicate'", "undefined"));
    EXPECT_EQ("failed Error: invalid value 'up'", run("d.generic_copy(FolderDocument.Selection(d),"
                                                      " 'up', 'right')"));
    EXPECT_EQ("failed TypeError: expected selection as parameter 0",
              run("d.generic_copy(1, 'left', 'right')"));
    // Masked items only when operations on them are wanted.
    EXPECT_EQ("undefined", copy("'copy'", "'yes=fm-handle-masked'"));
    // The mask still applies to the comparison, but the answer lets the copy handle masked items,
    // so q.tmp now reaches the right.
    EXPECT_EQ("masked\n", read_file(path("R/q.tmp")));
}

// Checks how a rules set is built from a short text, and that the information object reads the
// document's live state and fails once that is gone.
TEST_F(FoldersSelections, RulesSetsAndRuntimeInformation)
{
    tree();
    open();
    // A text given to the constructor sets the "always" rule and leaves the other eight at none.
    // copy needs a side behind the colon, while keep must not have one. Enumerating d.information
    // lists the four sides but not the two flags, which can still be read by name.
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        {"var r = FolderDocument.MergeRulesSet(), o = []; for (var k in r) o.push(k + '=' + r[k]);"
         " o.join()",
         "always=none,source-only=none,target-only=none,diff-non-merge-able=none,added=none,"
         "removed=none,diff-merge-able=none,identical=none,absent=none"},
        {"var r = new FolderDocument.MergeRulesSet('keep'), o = []; for (var k in r)"
         " o.push(k + '=' + r[k]); o.join()",
         "always=keep,source-only=none,target-only=none,diff-non-merge-able=none,added=none,"
         "removed=none,diff-merge-able=none,identical=none,absent=none"},
        {"FolderDocument.MergeRulesSet('copy:left').always", "copy:left"},
        {"Object.prototype.toString.call(FolderDocument.MergeRulesSet('mimic:right'))",
         "[object FolderDocument.MergeRulesSet]"},
        {"FolderDocument.MergeRulesSet('copy')", "failed Error: invalid value 'copy'"},
        {"FolderDocument.MergeRulesSet('copy:nowhere')",
         "failed Error: invalid value 'copy:nowhere'"},
        {"FolderDocument.MergeRulesSet('keep:left')", "failed Error: invalid value 'keep:left'"},
        {"d.information.background_content_diff", "true"},
        {"d.information.visiting_sub_folders", "false"},
        {"typeof d.information.left", "object"},
        {"var k = []; for (var n in d.information) k.push(n); k.join()",
         "left,right,ancestor,result"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;
    ZPVindleFoldersDocument* folders = document();
    ASSERT_NE(nullptr, folders);
    // As the compare-contents command does.
    folders->background_scheduler().set_scheduler_running(false);
    EXPECT_EQ("false", run("d.information.background_content_diff"));
    // info is taken while the document lives and outlasts it, so the reads below reach the object
    // and fail there. The folders pointer is not used again after the close.
    ASSERT_EQ("undefined", run("var info = d.information; undefined"));
    close("d");
    EXPECT_EQ("failed Error: document does not exist any more",
              run("var v = info.background_content_diff"));
    EXPECT_EQ("failed Error: document does not exist any more",
              run("var v = info.visiting_sub_folders"));
}
} // namespace

// A start-up script opens two folders and mirrors the left onto the right without windows.
TEST(FoldersScriptRun, CommandLineMirror)
{
    TempDir dir;
    // c.txt is on both sides, d.bin and top are on the left alone, and e/f and gone are on the
    // right alone. The mirror thus has to overwrite, create and remove both a file and a filled
    // folder.
    for (const char* name : {"L/a/b/c.txt", "L/a/d.bin", "L/top", "R/a/b/c.txt", "R/e/f", "R/gone"})
    {
        std::filesystem::create_directories(
            std::filesystem::path(dir.path + "/" + name).parent_path());
        // Each side its own sizes: the pair in both differs by its metadata.
        write_file(dir.path + "/" + name,
                   std::string(std::strlen(name) * (name[0] == 'L' ? 3 : 2), name[0]));
    }
    // The script names its folders by absolute path and opens them itself, so the command line
    // carries no folders. The marker is written after the copy and shows that the script got to
    // its end.
    write_file(dir.path + "/mirror.js",
               "var p = Document.Parameters(); p.gui_type = 'diff2';"
               "p.left.url = '" +
                   dir.path + "/L'; p.right.url = '" + dir.path +
                   "/R';"
                   "var d = Document(p);"
                   "d.generic_copy(FolderDocument.Selection(d, true), 'left', 'right', 'mirror',"
                   " 'yes=fm-rm-file,fm-rm-folder,fm-rm-f-folder');"
                   "System.Console.write('mirrored\\n');");
    const SProgramRun run = run_vindle(dir.path, "--cli --script mirror.js");
    EXPECT_EQ(0, run.status) << run.err;
    // The exit status alone would not tell whether the script ran through; the marker does, and
    // both output streams are shown if it is absent.
    EXPECT_NE(std::string::npos, run.out.find("mirrored\n")) << run.out << run.err;
    EXPECT_EQ("", run_command("cd " + shell_quoted(dir.path) + " && diff -r L R 2>&1"));
    // Prints a word only if the file is still there, so empty output means that the right-only
    // file was removed.
    EXPECT_EQ("", run_command("cd " + shell_quoted(dir.path) + " && test -e R/gone && echo left"));
}
