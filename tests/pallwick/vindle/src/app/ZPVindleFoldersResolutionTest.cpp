// Resolving folder items on real folders compared by the background scheduler: the rules
// sets of the commands, the undoable resolution command (questions 36 and 37, Undo and Redo,
// hiding and unhiding, read-only documents, failures) held to a python3 model, the Result
// texts of the whole tree after each command against a kept list, the item commands
// (compare again, written state, visit of every folder, visibility of one item), the
// coordinator's use of them through a fake coordinator, and a resolution then written with
// `diff -r` as the judge.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/document/ZPDiffCoordinator.h"
#include "pallwick/vindle/src/document/ZPVindleCommandIds.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/support/TestProcess.h"

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;
using ObjectPtr = ZubSmartPtr<ZPFolderDiffTreeObject>;
using CursorPtr = ZubSmartPtr<Document::ItemCursor>;
using Set = SZPVindleRulesSet;
using Rule = Set::SRule;
using Selection = CZUBList<SObjectListSelectionItem>;

// VINDLE_SOURCE_DIR is a macro the build must define. The kept result texts and the python3 model
// are both opened below this folder, so the tests that use them need the source tree at run time.
std::string source_dir()
{
    return VINDLE_SOURCE_DIR;
}

// Writes one "action:source " pair for each situation slot in index order, so a slot holding
// Rule(6, 0) prints as "6:0 ". Empty slots are printed too, which keeps positions fixed and makes
// two texts equal only when the sets agree slot by slot. The const_cast is there to call
// stored_rule on a const set; the rule is only read.
std::string rules_text(const Set& set)
{
    std::string out;
    for (int i = 0; i < Set::rule_count; ++i)
    {
        const Rule& rule = const_cast<Set&>(set).stored_rule(i);
        out += std::to_string(rule.action) + ":" + std::to_string(rule.source) + " ";
    }
    return out;
}

// What a resolution decides of an item: its actions and ignored flag.
std::string actions_of(const SFolderItemDiffStatus& item)
{
    // The item's own rules and its serial are left out, so a caller can tell whether the actions
    // moved even when the rules did. The first pair is the resolution action, the second the
    // result action.
    return std::to_string(item.resolution_action.action) + ":" +
           std::to_string(item.resolution_action.source) + " " +
           std::to_string(item.result_action.action) + ":" +
           std::to_string(item.result_action.source) + " ignored " +
           std::to_string(item.ignored_by_user);
}

// Everything a resolution may change of an item.
std::string state_of(const SFolderItemDiffStatus& item)
{
    // The serial and the comparison outcome are not part of this text, so equal states say nothing
    // about them. DoAndUndoMatchThePythonModel writes the same text into the file its script
    // reads, so the layout here and that script have to change together.
    return rules_text(item.rules) + "| " + actions_of(item);
}

// A coordinator whose view selects the rows it is given.
class FakeCoordinator : public ZPDiffCoordinator
{
public:
    // The coordinator interface has to be complete for the class to be instantiable. The tests
    // rely only on the selection, so the other overrides do nothing or return empty values.
    void before_load(ZPVDDocument&) override {}
    void after_load() override {}
    ZubSmartPtr<ZPVisualState> save_visual_state() override { return {}; }
    ZPMainFrame* ui_get_frame() const override { return nullptr; }
    void set_options_from_app(const SZPVindleAllDocumentsOptions*) override {}
    void restore_visual_state(const ZPVisualState*) override {}
    void document_notification(std::int32_t, bool) override {}
    // Appends the prepared rows to the caller's list without emptying it first. The document's
    // scope_selection iterator gets its rows through this call once the coordinator is registered.
    void get_current_selection(Selection& out) override
    {
        for (auto it = rows.Begin(); it != rows.End(); ++it)
            out.AddTail(*it);
    }
    // The test fills this before it asks for a scope_selection iterator. Each row is an item id
    // and a flag telling whether the subtree belongs to it.
    Selection rows;
};

// Set-up and searching go through `quiet`, while operations whose questions matter get the
// fixture's scripted `ui`. A question raised during set-up therefore never ends up in the list the
// tests compare.
class FolderResolution : public AppDocumentsFixture
{
protected:
    // L and R (and A three-way) compared by contents as a comparison, then taken into
    // `gui` (merge2 by default) with the result folder M as its output.
    DocumentPtr open(std::int32_t gui = gui_type_merge2,
                     const std::function<void(ZPVDFoldersDiffOptions&)>& adjust = {})
    {
        // wxWidgets creates the object from its registered class name and returns null for a name
        // it does not know. The cast to the document type then gives null as well, which the check
        // below reports.
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        DocumentPtr document(dynamic_cast<Document*>(made));
        EXPECT_TRUE(document);
        const bool three = gui == gui_type_merge3 || gui == gui_type_diff3;
        // The document is always set up as a comparison, two-way or three-way, even when a merge
        // is asked for. The requested type is put in only after everything is compared, at the end
        // of this function.
        ZPVindleDocument::SOptions options(three ? gui_type_diff3 : gui_type_diff2);
        options.get_source_w(0).url = url(path("L"));
        options.get_source_w(1).url = url(path("R"));
        if (three)
            options.get_source_w(2).url = url(path("A"));
        std::filesystem::create_directories(path("M"));
        // Slot 3 holds the output for two sources as well as for three. A two-way document simply
        // leaves slot 2, the place of A, unset.
        options.get_source_w(3).url = url(path("M"));
        options.get_source_w(3).output = true;
        SZPVindleAllDocumentsOptions set;
        ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
        folders->comparison.compare_contents_if_unsure = true;
        folder_criteria_content_only(folders->comparison);
        // Both default rules sets are emptied so that items start without a resolution of their
        // own. Tests that expect an untouched item to hold Rule() depend on this.
        folders->comparison.two_way_rules->reset();
        folders->comparison.three_way_rules->reset();
        // Runs after the defaults above so that a test can override them, as the visibility test
        // does when it lets file sizes decide. It has to come before setup_document, which is
        // handed these options.
        if (adjust)
            adjust(*folders);
        EXPECT_EQ(0, document->setup_document(app.get(), options, nullptr, &set,
                                              SMergeDocumentActivity(), false, &quiet)
                         .code());
        EXPECT_EQ(0, document->load(&quiet).code());
        compare_all(*document);
        // Switching the type last is what makes the document a merge or leaves it a comparison.
        // ReadOnlyDocumentAcceptsOnlyHidingAndShowing passes gui_type_diff2 here and gets a
        // read-only document.
        document->get_document_options_w().gui_type = gui;
        return document;
    }
    // Lists the tree from the root and then compares its items, so every status is known when it
    // returns. Tests call it again after forgetting outcomes or adding files, to get back to a
    // fully compared tree.
    void compare_all(Document& document)
    {
        // With this on, items marked for lazy comparison are compared too. Without it some items
        // could stay undecided and the expected actions would not be settled.
        document.visit_all = true;
        ZPGuiTemplatedObjectManagement& management = document.object_management();
        ZubDescriptiveError error;
        EXPECT_EQ(0, management.feed_node(management.root(), 2, &quiet, error, nullptr).code());
        EXPECT_EQ(0, management.apply_to_subtree(management.root(), 2, &quiet, error, nullptr).code());
        compare_folder_items(document, &quiet);
        // The member is assigned directly and not through set_visit_all(false), because that call
        // also withdraws queued comparisons of lazy items.
        document.visit_all = false;
    }
    // Left-only, right-only, changed and identical files; a folder on both sides with a
    // changed file and a left-only folder below it.
    void two_way_tree()
    {
        // The changed pairs differ in length as well as in content: "left" with its newline is 5
        // bytes and "right" is 6, while both same.txt files have 5. The tree therefore gives the
        // same classes when a test lets sizes decide.
        file("L/changed.txt", "left\n");
        file("R/changed.txt", "right\n");
        file("L/left.txt", "l\n");
        file("R/right.txt", "r\n");
        file("L/same.txt", "same\n");
        file("R/same.txt", "same\n");
        file("L/sub/a.txt", "left a\n");
        file("R/sub/a.txt", "right a\n");
        file("L/sub/deep/b.txt", "b\n");
    }
    // An empty path stands for the root, which is not looked up by name. A path that is not found
    // is reported as a test failure with its name, so a misspelt path shows up here and not in a
    // later check.
    Document::ItemIterator node(Document& document, const std::string& relative)
    {
        if (relative.empty())
            return document.object_management().root();
        Document::ItemIterator found;
        EXPECT_EQ(0, document.find_item_by_path(text8(relative), &quiet, kRoleUndefined, found).code())
            << relative;
        return found;
    }
    // Returns the document's own record and not a copy, so tests both read results from it and
    // write starting states into it. The reference is only good while the document and the item
    // exist, yet it does follow later changes such as a Redo.
    SFolderItemDiffStatus& status(Document& document, const std::string& relative)
    {
        const ObjectPtr object = Document::get_tree_object(node(document, relative));
        EXPECT_TRUE(object) << relative;
        return *document.get_item_status(*object, false);
    }
    // Turns paths into the id rows a view would deliver. Ids are looked up at the time of the
    // call, so the items must already be listed in the tree.
    Selection rows(Document& document, const std::vector<std::string>& paths, bool subtree)
    {
        Selection out;
        for (const std::string& p : paths)
            out.AddTail({ZPGuiTemplatedObjectManagement::id_of(node(document, p)), subtree});
        return out;
    }
    // The rows as an iterator; not recursive: the items alone.
    CursorPtr selected(Document& document, const std::vector<std::string>& paths, bool recursive)
    {
        // The rows go into a selection object that the iterator then shares through a smart
        // pointer, so the cursor can be used after this function returns. The same flag sets the
        // rows' subtree mark and the visit limit; the two must agree for a recursive selection to
        // descend.
        ZubSmartPtr<Document::VisualSelection> visual(new Document::VisualSelection(document));
        visual->add_items(rows(document, paths, recursive));
        // The recursive case takes the limit that enters every folder, not the default one, which
        // stops at hidden folders. Unhiding a folder through this cursor would otherwise not reach
        // the items below it.
        const Document::SVisitLimiter limit{recursive ? &Document::visit_recursive_limit_all
                                                      : &Document::visit_recursive_limit_none,
                                            nullptr};
        return CursorPtr(new Document::SelectionIterator(document, true, visual, recursive, limit,
                                                         nullptr, kRoleUndefined));
    }
    // Makes a new cursor on every call, starting with the root. A caller may give its cursor
    // another visit limit without affecting later ones.
    CursorPtr everything(Document& document)
    {
        return Document::make_item_iterator(document, Document::scope_document);
    }
    // Submits a resolution; 0 or the failure, with `stored` set.
    int resolve(Document& document, const Document::ItemCursor& items, const Set& rules,
                bool& stored, bool ignored = false, int ask_resolved = 2, int ask_written = 2,
                bool allow_on_ignored = false)
    {
        // For both ask arguments 0 leaves the items concerned alone, 1 changes them, and 2 puts
        // the question to the user. With 2 a selection of a single row is changed without a
        // question. Questions go to the scripted `ui`, so a test can supply the answers and
        // compare the texts.
        return document
            .resolve_items(items, rules, ignored, ask_resolved, ask_written, allow_on_ignored, &ui,
                           stored)
            .code();
    }
    // Builds a set whose only rule applies whatever the item's situation is; the remaining slots
    // stay empty. When it is offered to an item, rules the item holds for other situations are
    // kept.
    static Set always(const Rule& rule) { return Set::for_situation(Set::situation_always, rule); }
    // "path: <Result column of the result pane>" for every item, sorted; the root left out.
    std::vector<std::string> results(Document& document)
    {
        std::vector<std::string> out;
        ZPVDFolderItemTree::Position p = document.item_tree().root();
        // The start position is also the limit, so the walk stays below the root and ends when the
        // tree is exhausted. Moving before the first read is what leaves the root out.
        const ZPVDFolderItemTree::Position limit = p;
        // A record may exist without a tree object, as one made by find_or_add_item_by_path does.
        // Such records have no column text to ask for and are skipped.
        while (p.DepthMove(true, &limit))
            if (ZPFolderDiffTreeObject* object = fnAsFolderDiffTreeObject(
                    dynamic_cast<ZPObject*>(p->object_link.get_watchable())))
                out.push_back(str8(p->path) + ": " +
                              utf8_text(document.column_text(
                                  *object, 3, SZPVindleFolderDisplayOptions::column_result)));
        // Sorting makes the text independent of the order in which the tree holds its items, so it
        // can be compared with a file.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Takes a snapshot by path, with the root under the empty string. Unlike results(), it also
    // includes records without a tree object, so a change to any record shows when two snapshots
    // are compared.
    std::map<std::string, std::string> states(Document& document)
    {
        std::map<std::string, std::string> out;
        ZPVDFolderItemTree::Position p = document.item_tree().root();
        out[""] = state_of(*p);
        const ZPVDFolderItemTree::Position limit = p;
        while (p.DepthMove(true, &limit))
            out[str8(p->path)] = state_of(*p);
        return out;
    }
    static std::string str8(const CZUBFileName& name) { return utf8_text(ZubDescStr(name)); }
    // Counts the commands the processor holds, undone ones included: after an Undo the number
    // stays the same, because the command is still there to be redone.
    static size_t history(Document& document)
    {
        return size_t(document.get_command_processor()->GetCommands().Count());
    }

    NQNoUserInterface quiet;
};

// A mask of two flags. A test for zero means that neither part of the comparison is known, while a
// test for non-zero only means that at least one of them is.
constexpr std::uint32_t kCompared =
    SFolderItemComparisonState::flag_metadata | SFolderItemComparisonState::flag_content;

// This text and the next are compared word for word with what the scripted interface was asked,
// line break included. A change of wording in the program has to be made here too.
constexpr const char* kQuestion36 =
    "Some items were already resolved.\nDo you want to change their resolution action? or do you "
    "want to skip them?";
constexpr const char* kQuestion37 =
    "Some items were already written. Resetting their resolution action may produce unexpected "
    "results.\nDo you want to change their resolution action? or do you want to skip them?";
} // namespace

// Every resolution command's rules set; other situations hold (none, 5).
TEST(FolderResolutionRules, EachCommandGivesItsRulesSet)
{
    const auto id = [](const char* name) { return ZPVindleCommandIds::get(name); };
    // The default rule is what a slot must hold when a row does not name it, so each row lists
    // only the slots its command fills.
    const Rule none;
    struct SRow
    {
        int command;
        std::vector<std::pair<int, Rule>> rules;
        bool hide, show;
    } rows[] = {
        {id("ID_MERGE_RESOLVE_CONFLICT_L"), {{0, Rule(6, 0)}}, false, false},
        {id("ID_MERGE_RESOLVE_CONFLICT_R"), {{0, Rule(6, 1)}}, false, false},
        {id("ID_MERGE_RESOLVE_CONFLICT_O"), {{0, Rule(6, 2)}}, false, false},
        {id("ID_MERGE_RESOLVE_CONFLICT_MOST_RECENT"), {{3, Rule(7, 5)}, {6, Rule(7, 5)}}, false, false},
        {id("ID_MERGE_RESOLVE_CONFLICT_LEAST_RECENT"), {{3, Rule(8, 5)}, {6, Rule(8, 5)}}, false, false},
        {id("ID_MERGE_RESOLVE_CONFLICT_KEEP_ORPHANS"),
         {{1, Rule(1, 5)}, {2, Rule(1, 5)}, {4, Rule(1, 5)}, {5, Rule(1, 5)}}, false, false},
        {id("ID_MERGE_RESOLVE_CONFLICT_REMOVE_ORPHANS"),
         {{1, Rule(4, 5)}, {2, Rule(4, 5)}, {4, Rule(4, 5)}, {5, Rule(4, 5)}}, false, false},
        {id("ID_MERGE_RESOLVE_CONFLICT_NONE"), {}, false, false},
        {5038, {{0, Rule(4, 5)}}, false, false},
        {id("ID_EDIT_KEEP_SELECTED"), {{0, Rule(6, 1)}}, false, false},
        {id("ID_EDIT_IGNORE_CONFLICT"), {}, true, false},
        {id("ID_EDIT_UNIGNORE_CONFLICT"), {{0, Rule(10, 5)}}, false, true},
        {id("ID_MERGE_ALGORITHMIC_SOLVE"), {{7, Rule(2, 1)}}, false, false},
    };
    // Stands for the rules a user has picked for the algorithmic command. That command must hand
    // back exactly this set, which is why its row expects Rule(2, 1) in slot 7.
    Set chosen;
    chosen.set_rule(7, Rule(2, 1));
    for (const SRow& row : rows)
    {
        Set rules;
        rules.set_rule(2, Rule(9, 5)); // overwritten
        // Both outputs start as the opposite of what the row expects, so a command that leaves one
        // of them unwritten fails the check.
        bool hide = !row.hide, show = !row.show;
        // The second argument is the selected side. With 1, the keep-selected command must give
        // Rule(6, 1); the coordinator test below passes 0 and gets a rule for the left side.
        ASSERT_TRUE(Document::rules_set_for_resolution_command(row.command, 1, &chosen, rules,
                                                               hide, show))
            << row.command;
        for (int situation = 0; situation < Set::rule_count; ++situation)
        {
            // Starts from the empty rule and takes the row's rule if the slot is named. Slot 2 was
            // filled with Rule(9, 5) beforehand, so this also proves that leftovers are cleared,
            // for instance by the mirror commands, which name slot 0 only.
            Rule expected = none;
            for (const auto& [s, rule] : row.rules)
                if (s == situation)
                    expected = rule;
            EXPECT_EQ(expected, rules.stored_rule(situation)) << row.command << " " << situation;
        }
        EXPECT_EQ(row.hide, hide) << row.command;
        EXPECT_EQ(row.show, show) << row.command;
    }
    // Three refusals follow: the algorithmic command without a chosen set, a command that is no
    // resolution, and keep-selected with 5, which is not one of the sides. They are reported by
    // the return value, so callers must check it before using the set.
    Set rules;
    bool hide = false, show = false;
    EXPECT_FALSE(Document::rules_set_for_resolution_command(id("ID_MERGE_ALGORITHMIC_SOLVE"), 1,
                                                            nullptr, rules, hide, show));
    EXPECT_FALSE(Document::rules_set_for_resolution_command(id("ID_EDIT_COMPARE_AGAIN"), 1,
                                                            nullptr, rules, hide, show));
    EXPECT_FALSE(Document::rules_set_for_resolution_command(id("ID_EDIT_KEEP_SELECTED"), 5,
                                                            nullptr, rules, hide, show));
}

// Mirror-left over the whole tree, then the other commands in turn: after each one the
// Result texts of every item, sorted, are those of the kept list.
TEST_F(FolderResolution, CommandsGiveTheKeptResultTexts)
{
    two_way_tree();
    DocumentPtr document = open();
    // An own rule that mirror-left does not name stays.
    status(*document, "changed.txt").rules.set_rule(Set::situation_identical, Rule(1, 5));
    const auto id = [](const char* name) { return ZPVindleCommandIds::get(name); };
    std::ostringstream got;
    got << "initial\n";
    for (const std::string& line : results(*document))
        got << "  " << line << "\n";
    // Each command works on the state left by the one before it, so the order is part of the kept
    // list. Moving or inserting an entry changes the texts of the entries after it.
    const std::pair<const char*, int> commands[] = {
        {"mirror left", id("ID_MERGE_RESOLVE_CONFLICT_L")},
        {"mirror right", id("ID_MERGE_RESOLVE_CONFLICT_R")},
        {"remove orphans", id("ID_MERGE_RESOLVE_CONFLICT_REMOVE_ORPHANS")},
        {"none", id("ID_MERGE_RESOLVE_CONFLICT_NONE")},
        {"keep orphans", id("ID_MERGE_RESOLVE_CONFLICT_KEEP_ORPHANS")},
        {"delete", 5038},
        {"hide", id("ID_EDIT_IGNORE_CONFLICT")},
        {"unhide", id("ID_EDIT_UNIGNORE_CONFLICT")},
    };
    for (const auto& [label, command] : commands)
    {
        Set rules;
        bool hide = false, show = false, stored = false;
        ASSERT_TRUE(Document::rules_set_for_resolution_command(command, 0, nullptr, rules, hide, show));
        // Hidden folders are entered too, so that unhiding reaches every level.
        const CursorPtr whole = everything(*document);
        whole->set_visit_limit({&Document::visit_recursive_limit_all, nullptr});
        // Resolved items are changed without asking, since from the second command on most
        // selections would raise the question. No item is written in this test, so the value 2 for
        // written items raises no question either. The show flag lets the unhide command act on
        // hidden items.
        ASSERT_EQ(0, resolve(*document, *whole, rules, stored, hide, 1, hide ? 1 : 2, show)) << label;
        EXPECT_TRUE(stored) << label;
        got << label << "\n";
        for (const std::string& line : results(*document))
            got << "  " << line << "\n";
        // Checked right after the first command, because the next one puts its own rule in the
        // same slot. The item must hold the mirror rule and still keep the rule set by hand for
        // the identical situation.
        if (std::string(label) == "mirror left")
        {
            SFolderItemDiffStatus& changed = status(*document, "changed.txt");
            EXPECT_EQ(Rule(6, 0), changed.rules.stored_rule(Set::situation_always));
            EXPECT_EQ(Rule(1, 5), changed.rules.stored_rule(Set::situation_identical));
        }
    }
    const std::string kept = source_dir() + "/tests/data/folderdocument/resolution_results.txt";
    // With this variable set, the run records the current texts as the new kept list. The stream
    // is a temporary that closes at the end of the statement, so the file is complete when it is
    // read just below.
    if (std::getenv("VINDLE_WRITE_EXPECTED"))
        std::ofstream(kept) << got.str();
    EXPECT_EQ(read_file(kept), got.str());
}

// Mirror-left on a left-only, a right-only and a changed file.
TEST_F(FolderResolution, MirrorLeftCopiesDeletesAndCopies)
{
    two_way_tree();
    DocumentPtr document = open();
    bool stored = false;
    ASSERT_EQ(0, resolve(*document, *selected(*document, {"left.txt", "right.txt", "changed.txt"}, false),
                         always(Rule(6, 0)), stored, false, 1, 1));
    EXPECT_TRUE(stored);
    // The rule Rule(6, 0) is stored as it is, but the action worked out from it depends on the
    // files. Where the left side has the file, the outcome is Rule(2, 0); right.txt has no left
    // counterpart, so it becomes Rule(4, 0).
    struct SRow
    {
        const char* path;
        Rule action;
    } rows[] = {{"left.txt", Rule(2, 0)}, {"right.txt", Rule(4, 0)}, {"changed.txt", Rule(2, 0)}};
    for (const SRow& row : rows)
    {
        Rule action;
        ASSERT_TRUE(status(*document, row.path).get_action(*document, action)) << row.path;
        EXPECT_EQ(row.action, action) << row.path;
    }
    // Not selected, not changed.
    EXPECT_EQ(Rule(), status(*document, "sub/a.txt").resolution_action);
}

// Questions 36 and 37, one table.
TEST_F(FolderResolution, QuestionsBeforeChangingResolvedOrWrittenItems)
{
    struct SRow
    {
        const char* label;
        std::vector<std::string> selection;
        bool resolve_a_first, write_a;
        int ask;
        // Each answer is a pair of the choice and an error code: {0, 0} is no, {1, 0} is yes and
        // {2, 0} is cancel. {0, 1004} makes the question itself fail. Cancel and failure both come
        // back from the resolution as 1004.
        std::vector<ScriptedUi::SScripted> answers;
        std::vector<std::string> questions;
        int code;
        bool stored, a_changed;
    } rows[] = {
        {"one item resolved before", {"a.txt"}, true, false, 2, {}, {}, 0, true, true},
        {"several, one resolved: no", {"a.txt", "b.txt"}, true, false, 2, {{0, 0}}, {kQuestion36}, 0, true, false},
        {"several, one resolved: yes", {"a.txt", "b.txt"}, true, false, 2, {{1, 0}}, {kQuestion36}, 0, true, true},
        {"several, one written: no", {"a.txt", "b.txt"}, false, true, 2, {{0, 0}}, {kQuestion37}, 0, true, false},
        {"forced yes", {"a.txt", "b.txt"}, true, true, 1, {}, {}, 0, true, true},
        {"forced no", {"a.txt", "b.txt"}, true, true, 0, {}, {}, 0, true, false},
        {"cancelled", {"a.txt", "b.txt"}, true, false, 2, {{2, 0}}, {kQuestion36}, 1004, false, false},
        {"question fails", {"a.txt", "b.txt"}, false, true, 2, {{0, 1004}}, {kQuestion37}, 1004, false, false},
    };
    for (const SRow& row : rows)
    {
        // Each row gets new files and a new document, so no resolution or written mark from an
        // earlier row can cause a question.
        std::filesystem::remove_all(path("L"));
        std::filesystem::remove_all(path("R"));
        for (const char* name : {"a.txt", "b.txt"})
        {
            file(std::string("L/") + name, "left\n");
            file(std::string("R/") + name, "right\n");
        }
        DocumentPtr document = open();
        bool stored = false;
        if (row.resolve_a_first)
        {
            // A single item that has no resolution yet raises no question, so the default ask
            // values are fine here. The rule names side 0 and the tested one names side 1, so a
            // change of a.txt can be seen.
            ASSERT_EQ(0, resolve(*document, *selected(*document, {"a.txt"}, false),
                                 always(Rule(6, 0)), stored));
        }
        SFolderItemDiffStatus& a = status(*document, "a.txt");
        if (row.write_a)
        {
            // Imitates a written item without writing a file: a result action plus a serial taken
            // by advancing the document's counter, which makes it the newest so far.
            a.result_action = Rule(2, 0);
            a.serial = ++document->document_serial;
        }
        // The offer reaches a's own rules even when refused; its actions tell.
        const std::string before = actions_of(a);
        const size_t commands = history(*document);
        ui.questions.clear();
        ui.script.assign(row.answers.begin(), row.answers.end());
        EXPECT_EQ(row.code, resolve(*document, *selected(*document, row.selection, false),
                                    always(Rule(6, 1)), stored, false, row.ask, row.ask))
            << row.label;
        EXPECT_EQ(row.questions, ui.questions) << row.label;
        EXPECT_EQ(row.stored, stored) << row.label;
        // Refusing to change a.txt still leaves a command in the history, because b.txt was
        // changed. Cancelling or failing must add nothing to it.
        EXPECT_EQ(commands + (row.stored ? 1 : 0), history(*document)) << row.label;
        EXPECT_EQ(row.a_changed, actions_of(a) != before) << row.label;
        if (row.a_changed)
        {
            EXPECT_EQ(Rule(6, 1), a.resolution_action) << row.label;
        }
        if (row.stored && row.selection.size() > 1)
        {
            EXPECT_EQ(Rule(6, 1), status(*document, "b.txt").resolution_action) << row.label;
        }
    }
}

// Undo gives back every item's own rules, action and ignored flag exactly, sub-items of the
// recursive folder included; Redo records afresh; an item written meanwhile keeps its actions.
TEST_F(FolderResolution, UndoAndRedoRestoreEveryItemExactly)
{
    two_way_tree();
    DocumentPtr document = open();
    // The start is made uneven on purpose: an extra own rule, a folder with its own rule and
    // action, and a hidden file. Were everything at its default, an Undo that merely cleared the
    // items would pass as well.
    status(*document, "sub/a.txt").rules.set_rule(Set::situation_identical, Rule(1, 5));
    status(*document, "sub/deep").rules.set_rule(Set::situation_source_only, Rule(4, 5));
    status(*document, "sub/deep").resolution_action = Rule(4, 5);
    status(*document, "left.txt").ignored_by_user = true;
    const auto before = states(*document);
    bool stored = false;
    // The last argument allows the change on hidden items. Without it the hidden left.txt would
    // not be open to this resolution, and the restoring of its flag would not be tested.
    ASSERT_EQ(0, resolve(*document, *selected(*document, {"sub", "left.txt"}, true),
                         always(Rule(6, 1)), stored, false, 1, 1, true));
    ASSERT_TRUE(stored);
    ASSERT_EQ(1u, history(*document));
    const auto after = states(*document);
    EXPECT_NE(before.at("sub/deep/b.txt"), after.at("sub/deep/b.txt"));
    EXPECT_EQ(before.at("right.txt"), after.at("right.txt")); // not selected

    ZPCommandProcessor& processor = *document->get_command_processor();
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(before, states(*document));
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(after, states(*document));

    // The same command again changes nothing and is not kept.
    ASSERT_EQ(0, resolve(*document, *selected(*document, {"sub", "left.txt"}, true),
                         always(Rule(6, 1)), stored, false, 1, 1, true));
    EXPECT_FALSE(stored);
    EXPECT_EQ(1u, history(*document));

    // Undone, then an item is written: redone, its own rules follow the offer but its
    // actions stay (its serial is newer than the command's).
    ASSERT_TRUE(processor.Undo());
    SFolderItemDiffStatus& a = status(*document, "sub/a.txt");
    a.result_action = Rule(2, 0);
    a.resolution_action = Rule(2, 0);
    a.serial = ++document->document_serial;
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Rule(2, 0), a.result_action);
    EXPECT_EQ(Rule(2, 0), a.resolution_action);
    EXPECT_EQ(Rule(6, 1), a.rules.stored_rule(Set::situation_always));
    // The newer serial protects sub/a.txt alone; its neighbours under the same folder are redone
    // as before.
    EXPECT_EQ(after.at("sub/deep/b.txt"), states(*document).at("sub/deep/b.txt"));
}

// Hiding a folder recursively and making it visible again at every level; the root keeps
// its own rules.
TEST_F(FolderResolution, HideAndUnhide)
{
    two_way_tree();
    DocumentPtr document = open();
    // The root and the folder get different rules, side 1 and side 0. After unhiding, the rules
    // found in the folder therefore tell whether they came from the root or are its old ones.
    document->item_tree().root()->rules.copy_rules(always(Rule(6, 1)));
    status(*document, "sub").rules.copy_rules(always(Rule(6, 0)));
    status(*document, "sub/a.txt").rules.set_rule(Set::situation_diff_non_merge_able, Rule(1, 5));
    bool stored = false;
    Set rules;
    bool hide = false, show = false;
    ASSERT_TRUE(Document::rules_set_for_resolution_command(
        ZPVindleCommandIds::get("ID_EDIT_IGNORE_CONFLICT"), 0, nullptr, rules, hide, show));
    // The hide command's set is empty and its flag is true. Hiding therefore also drops the items'
    // own rules, which the loop below checks at every level.
    ASSERT_EQ(0, resolve(*document, *selected(*document, {"sub"}, true), rules, stored, hide, 1, 1,
                         show));
    ASSERT_TRUE(stored);
    for (const char* p : {"sub", "sub/a.txt", "sub/deep", "sub/deep/b.txt"})
    {
        SFolderItemDiffStatus& item = status(*document, p);
        EXPECT_TRUE(item.ignored_by_user) << p;
        EXPECT_TRUE(item.rules.is_empty()) << p;
        // Both outputs start at -1, a value the check cannot take for a real result. A hidden item
        // has to give colour 6.
        int conflict = -1, colour = -1;
        fnVindleColorIndexFrom3WayDifference(*document, item, 0, conflict, colour);
        EXPECT_EQ(6, colour) << p;
    }
    // By default a visit does not enter a hidden folder. Any command meant for the items below it
    // has to bring a wider limit.
    EXPECT_FALSE(Document::static_default_visit_limit(node(*document, "sub"), document.pointer()));

    ASSERT_TRUE(Document::rules_set_for_resolution_command(
        ZPVindleCommandIds::get("ID_EDIT_UNIGNORE_CONFLICT"), 0, nullptr, rules, hide, show));
    ASSERT_EQ(0, resolve(*document, *selected(*document, {"sub"}, true), rules, stored, hide, 1, 1,
                         show));
    ASSERT_TRUE(stored);
    const std::string root_rules = rules_text(document->item_tree().root()->rules);
    // The unhide rule is a placeholder that is replaced by the parent's rules. The folder takes
    // Rule(6, 1) from the root, and each level below ends up with the same set, so neither the old
    // Rule(6, 0) nor the extra rule of sub/a.txt comes back.
    for (const char* p : {"sub", "sub/a.txt", "sub/deep", "sub/deep/b.txt"})
    {
        SFolderItemDiffStatus& item = status(*document, p);
        EXPECT_FALSE(item.ignored_by_user) << p;
        EXPECT_EQ(root_rules, rules_text(item.rules)) << p;
        EXPECT_EQ(Rule(6, 1), item.resolution_action) << p;
    }
    EXPECT_TRUE(Document::static_default_visit_limit(node(*document, "sub"), document.pointer()));

    // The root has no parent: its rules stay, its ignored flag changes.
    SFolderItemDiffStatus& root = *document->item_tree().root();
    root.ignored_by_user = true;
    const CursorPtr top = everything(*document);
    // Restricts the cursor to the root itself, so the check concerns one item that has no parent
    // to copy from.
    top->set_visit_limit({&Document::visit_recursive_limit_none, nullptr});
    ASSERT_EQ(0, resolve(*document, *top, rules, stored, false, 1, 1, true));
    EXPECT_TRUE(stored);
    EXPECT_FALSE(root.ignored_by_user);
    EXPECT_EQ(root_rules, rules_text(root.rules));
    // The placeholder must not be stored in the root: with nothing above it, no parent's rules
    // could stand in for it.
    EXPECT_NE(Document::action_parent_rules, root.rules.stored_rule(0).action);
}

// A read-only document takes only the empty and the placeholder sets.
TEST_F(FolderResolution, ReadOnlyDocumentAcceptsOnlyHidingAndShowing)
{
    two_way_tree();
    DocumentPtr document = open(gui_type_diff2);
    ASSERT_TRUE(document->is_read_only());
    const auto before = states(*document);
    // Starts as true so that the refused call has to set it to false. The refusal is not an error:
    // the code is 0, and only this flag tells that nothing was done.
    bool stored = true;
    EXPECT_EQ(0, resolve(*document, *everything(*document), always(Rule(6, 0)), stored, false, 1, 1));
    EXPECT_FALSE(stored);
    EXPECT_EQ(before, states(*document));
    EXPECT_EQ(0u, history(*document));
    ASSERT_EQ(0, resolve(*document, *selected(*document, {"left.txt"}, false), Set(), stored, true, 1, 1));
    EXPECT_TRUE(stored);
    EXPECT_TRUE(status(*document, "left.txt").ignored_by_user);
    // This is the set the unhide command produces. It is accepted in a read-only document because
    // it changes what is shown and names no file action of its own.
    Set placeholder = always(Rule(Document::action_parent_rules, 5));
    ASSERT_EQ(0, resolve(*document, *selected(*document, {"left.txt"}, false), placeholder, stored,
                         false, 1, 1, true));
    EXPECT_TRUE(stored);
    EXPECT_FALSE(status(*document, "left.txt").ignored_by_user);
}

// Inconsistent calls.
TEST_F(FolderResolution, FailuresNameTheOperation)
{
    two_way_tree();
    DocumentPtr document = open();
    // An object created directly, without a place in the item tree. The calls below throw instead
    // of returning a code, so the checks need the try blocks, and a call that returns normally is
    // counted as a failure.
    ObjectPtr bare(static_cast<ZPFolderDiffTreeObject*>(
        Document::new_diff_tree_object(&document->diff_tree_feeder(), nullptr, document.pointer())));
    try
    {
        bare->resolve_conflict(Set(), false, 0, true, true, true, false);
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
        EXPECT_EQ("ZPFolderDiffTreeObject::resolve_conflict", pending_message());
    }
    try
    {
        // A default position refers to no item. The error code is the same 1003 as above, so the
        // message is what tells the two cases apart.
        document->resolve_item_recursively(ZPVDFolderItemTree::Position(), Set(), false, {}, 0,
                                           false, nullptr);
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(1003, error.code());
        EXPECT_EQ("invalid object in resolve_conflict", pending_message());
    }
}

// The rules and switches are plain data: a python3 transcription of the overlay and of the
// offer's test decides every item after Do and after Undo.
TEST_F(FolderResolution, DoAndUndoMatchThePythonModel)
{
    // Files with an index divisible by 4 exist on the left only, which gives 6 of the 24. Of the
    // 18 pairs, the 6 with an index divisible by 3 are identical (3, 6, 9, 15, 18 and 21) and 12
    // differ.
    for (int i = 0; i < 24; ++i)
    {
        file("L/f" + std::to_string(i), i % 3 ? "x\n" : "same\n");
        if (i % 4)
            file("R/f" + std::to_string(i), i % 3 ? "y\n" : "same\n");
    }
    DocumentPtr document = open();
    // The seed is fixed and the generator's sequence is defined by the C++ standard, so every run
    // makes the same cases. Adding or removing a draw shifts all cases after it.
    std::mt19937 random(130);
    const auto rule = [&]() {
        // Zero is drawn more often than other actions: one time in six directly, and one time in
        // ten otherwise, about a quarter of all draws. Only actions 2 and 6 get a source from 0 to
        // 2; the others carry 5.
        const int action = int(random() % 6) == 0 ? 0 : int(random() % 10);
        const int source = (action == 2 || action == 6) ? int(random() % 3) : 5;
        return Rule(action, source);
    };
    std::ostringstream dump;
    for (int round = 0; round < 40; ++round)
    {
        // The counter is put back to 100 each round, while item serials are drawn from 95 to 104.
        // Items thus fall on both sides of it, which exercises the rule that an item written later
        // keeps its actions.
        document->document_serial = 100;
        std::vector<std::string> names;
        for (int i = 0; i < 24; ++i)
        {
            const std::string name = "f" + std::to_string(i);
            SFolderItemDiffStatus& item = status(*document, name);
            for (int s = 0; s < Set::rule_count; ++s)
                item.rules.set_rule(s, random() % 3 ? Rule() : rule());
            item.resolution_action = random() % 2 ? Rule() : rule();
            item.result_action = random() % 3 ? Rule() : Rule(2, 0);
            item.ignored_by_user = random() % 4 == 0;
            item.serial = 95 + random() % 10;
            names.push_back(name);
        }
        Set offer;
        // One offer in five stays empty, the form hiding uses. In the others each slot is left
        // empty two times in three.
        if (random() % 5)
            for (int s = 0; s < Set::rule_count; ++s)
                offer.set_rule(s, random() % 3 ? Rule() : rule());
        const bool ignored = random() % 3 == 0;
        // Only 0 and 1 are drawn, because 2 would put questions to the scripted interface, which
        // has no answers prepared here.
        const int ask_resolved = int(random() % 2), ask_written = int(random() % 2);
        const bool allow = random() % 2;
        const auto before = states(*document);
        std::map<std::string, int> situations, serials;
        for (const std::string& name : names)
        {
            // The class and the serial are noted before the resolution, since the model needs the
            // input values and the state texts contain neither.
            situations[name] = status(*document, name).item_class;
            serials[name] = int(status(*document, name).serial);
        }
        bool stored = false;
        ASSERT_EQ(0, resolve(*document, *selected(*document, names, false), offer, stored, ignored,
                             ask_resolved, ask_written, allow));
        const auto done = states(*document);
        // A resolution that changed nothing keeps no command, so there is nothing to undo. The
        // third state is then the same as the second, and the stored flag in the round line tells
        // the model which case it is.
        if (stored)
        {
            ASSERT_TRUE(document->get_command_processor()->Undo());
        }
        const auto undone = states(*document);
        dump << "round " << rules_text(offer) << "| " << ignored << " " << ask_resolved << " "
             << ask_written << " " << allow << " " << stored << "\n";
        // Each line gives the item's class and serial, then its state before, after Do and after
        // Undo, parted by bars. With 40 rounds of 24 items that makes 960 lines.
        for (const std::string& name : names)
            dump << "item " << situations[name] << " " << serials[name] << " | " << before.at(name)
                 << " | " << done.at(name) << " | " << undone.at(name) << "\n";
        document->get_command_processor()->ClearCommands();
    }
    const std::string cases = path("resolution_cases.txt");
    std::ofstream(cases) << dump.str();
    // The script's errors are folded into its output, so a failing case or a script that does not
    // run shows its text in the failed comparison instead of a bare mismatch.
    EXPECT_EQ("ok", run("/usr/bin/python3 " + shell_quoted(source_dir() +
                                                             "/tests/data/folderdocument/resolution_model.py") +
                          " " + shell_quoted(cases) + " 2>&1"));
}

// ---- Item commands ------------------------------------------------------------------------

// Compare again: one item without question; 37 answered no keeps the written items; the
// recursive flag re-evaluates the subtree.
TEST_F(FolderResolution, CompareAgain)
{
    two_way_tree();
    DocumentPtr document = open();
    // Gives an item the marks of a written one. The serial is taken from the document's counter,
    // so successive calls give increasing values.
    const auto write = [&](const std::string& p) {
        SFolderItemDiffStatus& item = status(*document, p);
        item.result_action = Rule(2, 0);
        item.serial = ++document->document_serial;
    };
    write("changed.txt");
    ui.questions.clear();
    ASSERT_EQ(0, document->compare_again_command(rows(*document, {"changed.txt"}, false), &ui).code());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(Rule(), status(*document, "changed.txt").result_action);
    EXPECT_EQ(0, status(*document, "changed.txt").identities.flags & kCompared);

    compare_all(*document);
    write("changed.txt");
    ui.script.push_back({0, 0});
    // With two rows, one of them written, the question is put. The answer no protects only the
    // written changed.txt, which keeps its action and its comparison; left.txt still loses its
    // outcome.
    ASSERT_EQ(0, document->compare_again_command(rows(*document, {"changed.txt", "left.txt"}, false),
                                                 &ui)
                     .code());
    EXPECT_EQ(std::vector<std::string>{kQuestion37}, ui.questions);
    EXPECT_EQ(Rule(2, 0), status(*document, "changed.txt").result_action);
    EXPECT_NE(0, status(*document, "changed.txt").identities.flags & kCompared);
    EXPECT_EQ(0, status(*document, "left.txt").identities.flags & kCompared);

    // Recursive: every item of the folder forgets its outcome and is queued again.
    compare_all(*document);
    // No answers are preset here, so a question would reach the interface. None of the items below
    // the folder is resolved or written, and the written changed.txt is not selected.
    SNQUserSettings settings;
    ASSERT_EQ(0, document->compare_again(rows(*document, {"sub"}, true), &ui, settings).code());
    for (const char* p : {"sub", "sub/a.txt", "sub/deep/b.txt"})
        EXPECT_EQ(0, status(*document, p).identities.flags & kCompared) << p;
    EXPECT_NE(0, status(*document, "same.txt").identities.flags & kCompared);
}

// Removing the written state of a folder, with and without its subtree.
TEST_F(FolderResolution, RemoveWrittenState)
{
    two_way_tree();
    DocumentPtr document = open();
    const std::vector<std::string> items = {"sub", "sub/a.txt", "sub/deep", "sub/deep/b.txt"};
    const auto write_all = [&] {
        for (const std::string& p : items)
        {
            status(*document, p).result_action = Rule(2, 0);
            // Any serial other than 0 will do; the reset must bring it back to 0 together with the
            // action.
            status(*document, p).serial = 7;
        }
    };
    write_all();
    ASSERT_EQ(0, document->remove_written_state(rows(*document, {"sub"}, false), &ui).code());
    EXPECT_EQ(Rule(), status(*document, "sub").result_action);
    EXPECT_EQ(0u, status(*document, "sub").serial);
    EXPECT_EQ(Rule(2, 0), status(*document, "sub/a.txt").result_action);
    // Marks everything again, because the folder itself was reset by the first call and the second
    // one has to clear all four items.
    write_all();
    // Each reset item tells its watchers (through the application's runnables).
    PropertyEvents events;
    const ObjectPtr deep = Document::get_tree_object(node(*document, "sub/deep/b.txt"));
    events.link.set_watched_object(deep.pointer());
    // A record without tree object keeps its state.
    ZPVDFolderItemTree::Position detached = document->item_tree().find_or_add_item_by_path(
        text8("sub/gone.txt"), false, false, false);
    ASSERT_FALSE(detached.IsEnd());
    detached->result_action = Rule(2, 0);
    ASSERT_EQ(0, document->remove_written_state(rows(*document, {"sub"}, true), &ui).code());
    EXPECT_EQ(0, ui.zones);
    for (const std::string& p : items)
    {
        EXPECT_EQ(Rule(), status(*document, p).result_action) << p;
        EXPECT_EQ(0u, status(*document, p).serial) << p;
    }
    EXPECT_EQ(Rule(2, 0), detached->result_action);
    // Change notices are queued and not sent at once, so the queue must be run before they are
    // counted. Exactly one is expected for the watched item.
    app->process_asynchronous_tasks();
    EXPECT_EQ(1, events.changes);
}

// The visit of every folder: switched off, the lazy items' queued comparisons are withdrawn.
TEST_F(FolderResolution, VisitAllWithdrawsLazyComparisonsWhenSwitchedOff)
{
    two_way_tree();
    DocumentPtr document = open();
    ZPVDFolderComparisonsScheduler& scheduler = document->background_scheduler();
    // The scheduler is stopped so that queued comparisons stay pending. A running one could finish
    // them before is_pending is asked.
    scheduler.set_running(&quiet, false);
    const ObjectPtr lazy = Document::get_tree_object(node(*document, "sub/a.txt"));
    const ObjectPtr eager = Document::get_tree_object(node(*document, "changed.txt"));
    status(*document, "sub/a.txt").lazy_content_comparison = true;
    status(*document, "changed.txt").lazy_content_comparison = false;
    const Document::RoleMap automatic = {5, 5, 5, 5};
    // Queues one lazy and one eager item. It is called again later because the first withdrawal
    // has taken the lazy one out.
    const auto queue = [&] {
        scheduler.schedule_comparison(lazy, false, automatic);
        scheduler.schedule_comparison(eager, false, automatic);
    };
    queue();
    // Switched on: nothing is withdrawn, and lazy items are compared too.
    document->set_visit_all(true);
    EXPECT_TRUE(scheduler.is_pending(lazy.pointer()));
    EXPECT_TRUE(scheduler.is_pending(eager.pointer()));
    EXPECT_TRUE(status(*document, "sub/a.txt").needs_content_comparison(*document));
    document->set_visit_all(false);
    EXPECT_FALSE(scheduler.is_pending(lazy.pointer()));
    EXPECT_TRUE(status(*document, "sub/a.txt").comparison_withdrawn);
    EXPECT_TRUE(scheduler.is_pending(eager.pointer()));
    EXPECT_FALSE(status(*document, "sub/a.txt").needs_content_comparison(*document));
    // The same value again does nothing.
    queue();
    // The visit is already off, so the freshly queued lazy item must stay pending. If the call
    // repeated the withdrawal, it would be gone.
    document->set_visit_all(false);
    EXPECT_TRUE(scheduler.is_pending(lazy.pointer()));
}

// Refreshing one item's visibility under a status filter computes its status first.
TEST_F(FolderResolution, RefreshItemVisibilityComputesTheStatusUnderAFilter)
{
    two_way_tree();
    // Sizes decide, so that the status is known without a content comparison.
    DocumentPtr document = open(gui_type_merge2, [](ZPVDFoldersDiffOptions& folders) {
        folders.comparison.use_size = folders.comparison.equal_size_mean_equal_files = true;
    });
    // The filter is changed in place in the options the loaded document already uses, so it takes
    // effect at the next refresh without a reload.
    SZPVindleFoldersFiltersOptions& filters =
        const_cast<ZPVDFoldersDiffOptions&>(document->folders_options_ro()).comparison.filters_options;
    const Document::ItemIterator same = node(*document, "same.txt");
    SFolderItemDiffStatus& item = status(*document, "same.txt");
    // Without a filter: only the visibility, the outcome stays forgotten.
    item.invalidate_differences_summary(*document);
    ASSERT_EQ(0, document->refresh_item_visibility(same, &quiet).code());
    EXPECT_EQ(0, item.identities.flags & kCompared);
    EXPECT_EQ(1, int(same->shown));
    // Identical items hidden: the status is computed, then the filter hides the item.
    filters.display_identical = false;
    ASSERT_EQ(0, document->refresh_item_visibility(same, &quiet).code());
    EXPECT_NE(0, item.identities.flags & kCompared);
    EXPECT_EQ(0, int(same->shown));
    // An empty iterator is accepted and counts as success, so callers need not check for an item
    // first.
    EXPECT_EQ(0, document->refresh_item_visibility(Document::ItemIterator(), &quiet).code());
}

// ---- What the coordinator and scripts reach ---------------------------------------------------

// A window's resolution command: the coordinator's selection, the command's rules set and
// the resolution; then the selection written, as a script's "resolve" and "merge" do.
TEST_F(FolderResolution, CoordinatorCommandThenWritingMirrorsTheLeft)
{
    two_way_tree();
    DocumentPtr document = open();
    FakeCoordinator coordinator;
    document->register_coordinator(&coordinator);
    // One row, the root with its subtree, stands for the whole tree. Because it is a single row,
    // the ask values of 2 below lead to no question.
    coordinator.rows = rows(*document, {""}, true);
    Set rules;
    bool hide = false, show = false, stored = false;
    ASSERT_TRUE(Document::rules_set_for_resolution_command(
        ZPVindleCommandIds::get("ID_EDIT_KEEP_SELECTED"), 0, nullptr, rules, hide, show));
    const CursorPtr items = Document::make_item_iterator(*document, Document::scope_selection);
    ASSERT_TRUE(items);
    ASSERT_EQ(0, document->resolve_items(*items, rules, hide, 2, hide ? 1 : 2, show, &ui, stored).code());
    EXPECT_TRUE(stored);
    EXPECT_TRUE(ui.questions.empty()); // one row, the root
    // The coordinator is a local registered by its address and is destroyed before the document,
    // so it has to be taken out while it still exists.
    document->unregister_coordinator(&coordinator);
    ASSERT_EQ(0, document->write_items(*everything(*document), false, &ui, nullptr, nullptr).code());
    // No output means that the result folder equals the left one, so right.txt must be absent and
    // sub/deep/b.txt present. diff exits with 1 when it finds differences; the closing `true`
    // hides that, and the text alone decides.
    EXPECT_EQ("", run("cd " + shell_quoted(dir.path) + " && diff -r L M 2>&1; true"));
}

// What the script methods run: "resolve" (questions forced yes, the history emptied unless
// kept), "recompare" (questions 36 and 37 preset yes: resolved and written items are reset
// without asking) and "reset_written_state".
TEST_F(FolderResolution, ScriptMethodsReachTheDocumentOperations)
{
    two_way_tree();
    DocumentPtr document = open();
    bool stored = false;
    ASSERT_EQ(0, document->resolve_items(*selected(*document, {"changed.txt", "left.txt"}, false),
                                         always(Rule(6, 0)), false, 1, 1, false, &ui, stored)
                     .code());
    ASSERT_TRUE(stored);
    document->get_command_processor()->ClearCommands();
    EXPECT_EQ(0u, history(*document));
    SFolderItemDiffStatus& changed = status(*document, "changed.txt");
    changed.result_action = Rule(2, 0);
    changed.serial = ++document->document_serial;

    SNQUserSettings answers;
    // Answers stored in the settings are used in place of asking. Both questions would otherwise
    // come up, since two rows are selected that are resolved, one of them also written.
    answers.set_answer(36, ZubTriState(1));
    answers.set_answer(37, ZubTriState(1));
    ui.questions.clear();
    ASSERT_EQ(0, document->compare_again(rows(*document, {"changed.txt", "left.txt"}, false), &ui,
                                         answers)
                     .code());
    EXPECT_TRUE(ui.questions.empty());
    // Comparing again clears more than the outcome: the item's own rules go too, so an earlier
    // resolution does not return with the new comparison.
    for (const char* p : {"changed.txt", "left.txt"})
    {
        EXPECT_EQ(Rule(), status(*document, p).resolution_action) << p;
        EXPECT_EQ(Rule(), status(*document, p).result_action) << p;
        EXPECT_TRUE(status(*document, p).rules.is_empty()) << p;
    }

    compare_all(*document);
    status(*document, "sub/a.txt").result_action = Rule(2, 0);
    // Passes no user interface at all; this operation has to work without one.
    ASSERT_EQ(0, document->remove_written_state(rows(*document, {"sub"}, true), nullptr).code());
    EXPECT_EQ(Rule(), status(*document, "sub/a.txt").result_action);
}

// Redo resolves the recorded items again and records their sub-items afresh: an item listed
// after the Undo is resolved by the Redo and given back by the next Undo.
TEST_F(FolderResolution, RedoRecordsSubItemsListedMeanwhile)
{
    two_way_tree();
    DocumentPtr document = open();
    bool stored = false;
    ASSERT_EQ(0, resolve(*document, *selected(*document, {"sub"}, true), always(Rule(6, 0)), stored,
                         false, 1, 1));
    ASSERT_TRUE(stored);
    ZPCommandProcessor& processor = *document->get_command_processor();
    ASSERT_TRUE(processor.Undo());

    // The file appears between Undo and Redo, so the first run of the command cannot have recorded
    // it. The refresh and the new comparison are needed before it has an item that the Redo can
    // reach.
    file("L/sub/new.txt", "new\n");
    ASSERT_EQ(0, document->refresh_sources(false, kRoleUndefined, &quiet).code());
    compare_all(*document);
    ASSERT_EQ(1u, history(*document)) << "a refresh keeps the history";
    const std::string before = state_of(status(*document, "sub/new.txt"));
    ASSERT_TRUE(processor.Redo());
    EXPECT_EQ(Rule(6, 0), status(*document, "sub/new.txt").resolution_action);
    EXPECT_EQ(Rule(6, 0), status(*document, "sub/a.txt").resolution_action);
    // This Undo must go by what the Redo recorded. With the records of the first run it would give
    // back sub/a.txt but leave new.txt resolved.
    ASSERT_TRUE(processor.Undo());
    EXPECT_EQ(before, state_of(status(*document, "sub/new.txt")));
}
