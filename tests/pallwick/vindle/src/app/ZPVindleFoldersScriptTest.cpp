// The "FolderDocument" script module in the application's environment, on real folders:
// its classes and global object, item objects (identity, members, writes, methods), their
// children lists and metadata, the document's "root", and kept objects after the document
// died. What scripts collect is checked against python3's os.walk of the same trees.
#include "Zub/zublib/script/SZubJavaScriptEnvironment.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "pallwick/common/src/trees/IZPObjectEvents.h"
#include "tests/pallwick/vindle/src/app/ProgramRunSupport.h"
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"
#include "tests/support/TestProcess.h"

#include <utime.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace vindle_test;

namespace
{
// Scripts and native checks meet in one interpreter environment. open_folders leaves the
// comparison in the script variable d, child builds expressions that search d, and global_document
// fetches the same object for C++. So open_folders, or a script that sets d itself, has to run
// before the other two are of use.
class FoldersScript : public AppScriptingFixture
{
protected:
    std::string run(const std::string& source) { return run_script(source); }

    // L and R with a common file, one file on each side only, a sub-folder on both sides
    // and a different file in it; `d` is their comparison.
    void open_folders()
    {
        file("L/same.txt", "same\n");
        file("R/same.txt", "same\n");
        file("L/only_left.c", "left\n");
        file("R/only_right.h", "right\n");
        // The two versions differ in size, 4 bytes against 8, so the pair is unequal without a
        // look at the contents.
        file("L/sub/deep.txt", "one\n");
        file("R/sub/deep.txt", "two two\n");
        // The value of the last expression comes back as text, so the closing typeof doubles as
        // the check that a document was made. A fatal assertion leaves just this helper, not the
        // calling test, which would go on without d.
        ASSERT_EQ("object", run("var p = Document.Parameters(); p.gui_type = 'diff2';"
                                "p.left.url = '" + path("L") + "'; p.right.url = '" +
                                path("R") + "'; var d = Document(p); typeof d"));
    }
    // Evaluates the name d in the global scope and unwraps the result down to the native document.
    // Returns null if the evaluation fails, if d holds something other than a document, or if the
    // document is of another class. The pointer is a plain one: it must not be used once the
    // document has been closed and collected.
    ZPVindleFoldersDocument* global_document()
    {
        ZubVariant value;
        // Evaluating a bare variable name can yield a reference to the variable, which is why the
        // result goes through dereference before as_object looks at it.
        const SZubInterpretResult result = env->evaluate_text(
            nullptr, text8("d"), env->scope_chain, env->global_object, &value, true, nullptr);
        ZPVindleDocument* document = nullptr;
        if (result.status != 0 || env->heap->dereference(env->stack, value) != 0 ||
            !value.as_object(document))
            return nullptr;
        return dynamic_cast<ZPVindleFoldersDocument*>(document);
    }
    // The script's item whose name is `name` among the root's children.
    std::string child(const std::string& name)
    {
        // This is script text, not an item: each place it is pasted into searches again. Without a
        // match the function returns undefined, and a member access behind it throws. The name is
        // put between single quotes unescaped, so it must not hold a quote or a backslash.
        return "(function () { var c = d.root.children; for (var i = 0; i < c.length; i++)"
               " if (c[i].name == '" + name + "') return c[i]; })()";
    }
};

TEST_F(FoldersScript, ModuleClassesAndGlobalObject)
{
    open_folders();
    // The rows run in order in one environment, so variables such as n outlive their row and each
    // row sets its own start value.
    const struct
    {
        const char* script;
        const char* expected;
    } cases[] = {
        {"d.generic_copy.length + ' ' + d.remove.length + ' ' + d.get_bookmarks_selection.length",
         "3 2 0"},
        {"d instanceof Document", "true"},
        {"FolderDocument()", "failed Error:  | Error class: Function not implemented"},
        {"new FolderDocument()", "failed Error:  | Error class: Function not implemented"},
        {"typeof FolderDocument.Selection + typeof FolderDocument.MergeRulesSet + "
         "typeof FolderDocument.View",
         "functionfunctionfunction"},
        {"typeof d.root", "object"},
        {"Object.prototype.toString.call(d.root)", "[object FolderDocument.Item]"},
        {"d.root === d.root", "true"},
        {"typeof d.root.are_objects_identical + typeof d.root.children.fill", "functionfunction"},
        // Table members are not enumerable.
        {"var n = 0; for (var k in d.root) n++; n", "0"},
        {"var n = 0; for (var k in d) if (k == 'root') n++; n", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;

    // The classes are looked up by their registered names at run time, so a class missing from the
    // wx class table shows up here even though the test compiles.
    for (const char* name :
         {"ZPVindleFoldersDocument::ItemScripter", "ZPVindleFoldersDocument::ChildrenScripter",
          "ZPVindleFoldersDocument::ItemMetadataScripter"})
    {
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        // Fatal, because the next line calls through the pointer.
        ASSERT_NE(nullptr, info) << name;
        EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(ZubScriptableObject))) << name;
    }
}

TEST_F(FoldersScript, ItemsChildrenAndMembers)
{
    open_folders();
    // With true the listing goes down into the sub-folders as well; the row that reads the length
    // of sub's children relies on that.
    ASSERT_EQ("undefined", run("d.root.children.fill(true)"));
    // These three hold expressions that each row evaluates afresh; the item objects themselves are
    // not kept here.
    const std::string sub = child("sub");
    const std::string same = child("same.txt");
    const std::string left = child("only_left.c");
    // All rows share one document, so order matters: the row expecting "false false" for the
    // marked and ignored flags has to come before the writes, since the marking stays set
    // afterwards. The size 5 is that of "left\n", and the length 4 counts same.txt, only_left.c,
    // only_right.h and sub. A write to name is dropped silently, while one to the metadata throws.
    const struct
    {
        std::string script;
        const char* expected;
    } cases[] = {
        {"d.root.children.is_filled + ' ' + d.root.children.length", "true 4"},
        {"d.root.children[0] === d.root.children[0]", "true"},
        {"var c = d.root.children[0]; c.children !== d.root.children && c.children === c.children",
         "true"},
        {"var c = d.root.children; typeof c[c.length] + ' ' + typeof c[-1]",
         "undefined undefined"},
        {"var k = []; for (var i in d.root.children) k.push(i); k.join()", "0,1,2,3"},
        {sub + ".any_folder + ' ' + " + same + ".any_folder", "true false"},
        {sub + ".children.length + ' ' + " + sub + ".children[0].name", "1 deep.txt"},
        {left + ".name", "only_left.c"},
        {same + ".error_state", ""},
        {same + ".marked + ' ' + " + same + ".ignored_by_user", "false false"},
        {sub + ".complete", "true"},
        {"typeof " + same + ".action_class", "string"},
        {"typeof " + same + ".ignored", "boolean"},
        // Writes.
        {"var s = " + same + "; s.marked = true; s.marked", "true"},
        {"var s = " + same + "; s.name = 'x'; s.name", "same.txt"},
        {"var s = " + same + "; s.ignored_by_user = true; s.ignored_by_user", "true"},
        {"var s = " + same + "; s.ignored_by_user = false; s.ignored_by_user", "false"},
        // Metadata.
        {"var m = " + left + ".metadata; m.left.size + ' ' + m.right.present", "5 false"},
        {left + ".metadata === " + left + ".metadata", "true"},
        {"var m = " + left + ".metadata; m.left.size = 1",
         "failed Error: trying to modify read-only object"},
        // Methods.
        {left + ".get_url('right')", "null"},
        {"String(" + left + ".get_url('left').path).indexOf('/L/only_left.c') > 0", "true"},
        {left + ".get_url()", "failed Error: invalid side parameter"},
        {"var v = " + left + ".get_url('result')", "failed Error: in get_item_url (root)"},
        {left + ".get_url('Left')", "failed Error: invalid value 'Left'"},
        {same + ".are_objects_identical()", "failed Error: invalid side parameter"},
        {same + ".are_objects_identical('left', 'undefined')",
         "failed Error: invalid side parameter"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.script)) << c.script;
}

// Writes go through the script object and are read back from the document's own status record,
// which shows that the object forwards them and does not keep values of its own.
TEST_F(FoldersScript, WritesFollowTheItem)
{
    open_folders();
    auto* document = global_document();
    ASSERT_NE(nullptr, document);
    // The trailing undefined gives the script a fixed result whatever the statements before it
    // yield; s stays a global for the later scripts.
    ASSERT_EQ("undefined", run("d.root.children.fill(false); var s = " + child("same.txt") +
                               "; undefined"));
    const auto object = folder_item_at(*document, "same.txt", &ui);
    ASSERT_TRUE(object);
    PropertyEvents events;
    // Watching has to begin before the script writes, or the change event would pass unseen.
    events.link.set_watched_object(object.pointer());
    EXPECT_EQ("true", run("s.marked = true; s.marked = true; s.marked"));
    // Two writes of the same value give one event: the second finds the flag already set and
    // reports nothing.
    EXPECT_EQ(1, events.changes);
    EXPECT_TRUE(document->get_item_status_of(*object).marked);
    // The ignored flag is no undoable command.
    EXPECT_EQ("true", run("s.ignored_by_user = true; s.ignored_by_user"));
    EXPECT_TRUE(document->get_item_status_of(*object).ignored_by_user);
    // Checked after both kinds of write, so it also shows that marking the item left nothing to
    // undo.
    EXPECT_FALSE(document->get_command_processor()->CanUndo());
    EXPECT_EQ("false", run("s.ignored_by_user = false; s.ignored_by_user"));
}

// The metadata object is filled when it is first read and stays as it was, even if the file
// changes on disk and the document goes on working. As long as the script holds it, the item hands
// out that same object.
TEST_F(FoldersScript, MetadataIsACopy)
{
    open_folders();
    ASSERT_EQ("5", run("d.root.children.fill(false); var i = " + child("only_left.c") +
                       ", m = i.metadata; m.left.size"));
    // The file grows from 5 to 16 bytes, so a value read anew could not pass for the old one.
    file("L/only_left.c", "much longer now\n");
    // Taken from the kept object after the rewrite but before the file's date is changed; the
    // later comparison needs it as the old value.
    const std::string stamp = run("m.left.last_update.getTime()");
    // A fixed date far in the past differs from the stamp however fast the test runs, with no need
    // to wait for the clock to move on.
    utimbuf times{1000000000, 1000000000};
    ASSERT_EQ(0, utime(path("L/only_left.c").c_str(), &times));
    auto* document = global_document();
    ASSERT_NE(nullptr, document);
    // Gives the document a fixed number of turns for any pending work, so that the check below
    // does not pass merely because nothing ran.
    for (int i = 0; i < 50; ++i)
        document->run_step(&ui);
    EXPECT_EQ("5 " + stamp, run("m.left.size + ' ' + m.left.last_update.getTime()"));
    EXPECT_EQ("true", run("i.metadata === m"));
    // Once collected, the next read copies the records again.
    EXPECT_EQ("false", run("m = undefined; gc(); var k = i.metadata; k === undefined"));
}

// Item and children objects do not keep their document alive. Once it is gone they stay valid
// script values, but the reads, calls and writes tried here throw a ReferenceError.
TEST_F(FoldersScript, KeptItemsAfterTheDocumentDied)
{
    open_folders();
    // r and c are taken while the document lives and stay reachable through the collection, so the
    // errors below come from the objects and not from missing variables.
    ASSERT_EQ("undefined", run("var r = d.root, c = r.children; d.root.children.fill(false)"));
    // The registry and the variable d both refer to the document. Both have to let go before the
    // collection can end it, so the next line clears d and then collects.
    app->get_document_registry().clear();
    EXPECT_EQ("undefined", run("d = undefined; gc(); undefined"));
    EXPECT_EQ("failed ReferenceError: no more item/document", run("var v = r.name"));
    EXPECT_EQ("failed ReferenceError: no more item/document", run("var v = c.length"));
    EXPECT_EQ("failed ReferenceError: no more item/document", run("var v = c[0]"));
    EXPECT_EQ("failed ReferenceError: no more item/document", run("r.get_url('left')"));
    EXPECT_EQ("failed ReferenceError: no more item/document", run("c.fill(false)"));
    // Unlike the write to the read-only name of a living item, which is ignored, a write to a dead
    // item throws.
    EXPECT_EQ("failed ReferenceError: no more item/document", run("r.marked = true"));
}

// Makes far more item objects than there are items, collecting after each round, and then checks
// that the document's bookkeeping returns to zero.
TEST_F(FoldersScript, ManyItemObjectsComeAndGo)
{
    // Only f0 exists on both sides; the list still has 300 entries, because a pair of equal names
    // makes one item.
    for (int i = 0; i < 300; ++i)
        file("L/f" + std::to_string(i), "x");
    file("R/f0", "x");
    ASSERT_EQ("object", run("var p = Document.Parameters(); p.gui_type = 'diff2';"
                            "p.left.url = '" + path("L") + "'; p.right.url = '" + path("R") +
                            "'; var d = Document(p); typeof d"));
    // 100,200 item objects made and dropped.
    EXPECT_EQ("300", run("var c = d.root.children; c.fill(false);"
                         "for (var k = 0; k < 334; k++) { for (var i = 0; i < c.length; i++)"
                         " c[i].name; gc(); } c.length"));
    ZPVindleFoldersDocument* document = global_document();
    ASSERT_NE(nullptr, document);
    // Fatal, since the count below is read through this pointer.
    ASSERT_TRUE(document->script_items);
    // c still refers to the children list at this point, so holds must remain; without this check
    // the zero at the end could mean that none were ever taken.
    EXPECT_GT(document->object_management().get_hold_count(), 0);
    // Collected items leave the registry and release their holds.
    EXPECT_EQ("undefined", run("c = undefined; gc(); undefined"));
    // Both numbers are checked because an object could leave the registry and still keep its hold
    // on the item.
    EXPECT_EQ(0, document->script_items->count());
    EXPECT_EQ(0, document->object_management().get_hold_count());
}

TEST_F(FoldersScript, WalkMatchesPythonOsWalk)
{
    // Left and right c.txt have 3 and 4 bytes, so taking the wrong side's size would show. The
    // empty file top must still be listed, as f0, and e/f exists on the right alone and must not
    // appear.
    file("L/a/b/c.txt", "123");
    file("L/a/d.bin", std::string(1000, 'z'));
    file("L/top", "");
    file("R/a/b/c.txt", "1234");
    file("R/e/f", "ff");
    ASSERT_EQ("object", run("var p = Document.Parameters(); p.gui_type = 'diff2';"
                            "p.left.url = '" + path("L") + "'; p.right.url = '" + path("R") +
                            "'; var d = Document(p); typeof d"));
    // The walk calls itself for files too and ends there because their children lists are empty.
    // For the left tree it gives "a d", "a/b d", "a/b/c.txt f3", "a/d.bin f1000" and "top f0".
    const std::string walked = run(
        "d.root.children.fill(true); var out = [];"
        "function walk(item, prefix) { var c = item.children;"
        " for (var i = 0; i < c.length; i++) { var x = c[i], m = x.metadata.left;"
        "  if (m.present) out.push(prefix + x.name + ' ' + (x.any_folder && m.folder ? 'd' : 'f' + m.size));"
        "  walk(x, prefix + x.name + '/'); } }"
        "walk(d.root, ''); out.sort().join('\\n')");
    // Prints the same line format as the script. The end='' drops the final newline, which join
    // does not add on the other side either. Both sorts agree on these plain ASCII names.
    const std::string script = file(
        "walk.py", "import os,sys\nr=sys.argv[1]\nout=[]\n"
                   "for b,ds,fs in os.walk(r):\n rel=os.path.relpath(b,r)\n"
                   " p='' if rel=='.' else rel+'/'\n"
                   " out+=[p+x+' d' for x in ds]\n"
                   " out+=[p+x+' f'+str(os.path.getsize(os.path.join(b,x))) for x in fs]\n"
                   "print('\\n'.join(sorted(out)),end='')\n");
    const std::string python = run_command("/usr/bin/python3 " + script + " " + path("L"));
    EXPECT_EQ(python, walked);
}
} // namespace

// A start-up script walks the command line's comparison; what it collects is what find and
// stat say of the trees.
TEST(FoldersScriptRun, CommandLineWalkMatchesFind)
{
    TempDir dir;
    for (const char* name : {"L/a/b/c.txt", "L/a/d.bin", "L/top", "R/a/b/c.txt", "R/e/f"})
    {
        std::filesystem::create_directories(std::filesystem::path(dir.path + "/" + name).parent_path());
        // Sizes follow from the length of the name, such as 5 * 7 = 35 bytes for L/top and 11 * 7
        // = 77 for each c.txt.
        write_file(dir.path + "/" + name, std::string(std::strlen(name) * 7, 'q'));
    }
    // Both sides go into one list, so an entry present on both, such as the folder a, appears
    // twice. Right-only folders are reached in the left walk as well, but the present test keeps
    // them out of it.
    write_file(dir.path + "/walk.js",
               "var d = initial_document; d.root.children.fill(true); var out = [];"
               "function walk(item, prefix, side) { var c = item.children;"
               " for (var i = 0; i < c.length; i++) { var x = c[i], m = x.metadata[side];"
               "  if (m.present) out.push(prefix + x.name + (m.folder ? ' d' : ' f ' + m.size));"
               "  walk(x, prefix + x.name + '/', side); } }"
               "walk(d.root, '', 'left'); walk(d.root, '', 'right');"
               "System.Console.write('#walk\\n' + out.sort().join('\\n') + '\\n');");
    const SProgramRun run = run_vindle(dir.path, "--cli --script walk.js L R");
    ASSERT_EQ(0, run.status) << run.err;
    // Both listings are joined before the sort, as in the script. awk drops the size of folders,
    // which the script does not print, and -mindepth 1 leaves out the base folders. The C locale
    // sorts by bytes, which matches the script's sort for these names.
    const std::string listing = run_command(
        "cd " + shell_quoted(dir.path) + " && { (cd L && find . -mindepth 1 -printf '%P %y %s\\n');"
        " (cd R && find . -mindepth 1 -printf '%P %y %s\\n'); } |"
        " awk '{ print $2 == \"d\" ? $1 \" d\" : $1 \" f \" $3 }' | LC_ALL=C sort");
    // The marker separates the script's text from anything printed earlier. The 6 added below is
    // its length with the newline, and all output after it has to match.
    const std::size_t at = run.out.find("#walk\n");
    ASSERT_NE(std::string::npos, at) << run.out;
    const std::string shown = run.out.substr(at + 6);
    EXPECT_EQ(listing, shown);
}
