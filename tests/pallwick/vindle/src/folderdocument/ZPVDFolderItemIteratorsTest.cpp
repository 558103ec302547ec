// The folder item iterators over real folders: whole-tree walks against a python3 model and
// find, the visit limiters, selections, marks, breadth first, listing failures, the factory,
// the search for the next marked item and the several-items test.
#include "tests/pallwick/vindle/src/folderdocument/FolderItemWalksTestSupport.h"

#include "tests/pallwick/vindle/src/document/ZPVindleDocumentTestSupport.h"

#include <unistd.h>


using namespace folders_test;

namespace
{
using Limiter = ZPVindleFoldersDocument::SVisitLimiter;

// The limiters pair a test function with a second member left null here. The table in
// LimitersDecideWhereTheWalkGoesDown shows what the two tests answer: this one refuses even a
// folder, while the one below accepts even a file.
const Limiter none{&ZPVindleFoldersDocument::visit_recursive_limit_none, nullptr};
const Limiter all{&ZPVindleFoldersDocument::visit_recursive_limit_all, nullptr};

// A coordinator whose current view selects `rows`.
class SelectingCoordinator : public doc_test::RecordingCoordinator
{
public:
    // Appends to the caller's list without emptying it first, so rows already in the list stay
    // ahead of these. The factory test fills the rows before it registers the coordinator.
    void get_current_selection(CZUBList<SObjectListSelectionItem>& out) override
    {
        for (const SObjectListSelectionItem& row : rows)
            out.AddTail(row);
    }
    std::vector<SObjectListSelectionItem> rows;
};

TEST_F(ItemWalks, WholeTreeFollowsThePreOrderAndItsMirrorAndRestartsAfterItsEnd)
{
    DocumentPtr document = load_tree();
    const Limiter limiter = document->get_default_visit_limiter();

    CursorPtr forward = whole(*document, true, limiter);
    // The model gives the expected order independently of the iterator, with the root as an empty
    // path in first place.
    const std::vector<std::string> pre = walk(*forward, &walk_ui);
    EXPECT_EQ(model("pre"), pre);
    // A lower bound, not an exact count: the interface must get its turn at least once per
    // returned item, but a step may yield more often.
    EXPECT_GE(walk_ui.yields, int(pre.size()));
    // A call after the end starts again from the root.
    EXPECT_EQ(pre, walk(*forward, &walk_ui));

    CursorPtr backward = whole(*document, false, limiter);
    EXPECT_EQ(model("mirror"), walk(*backward, &walk_ui));

    // The set of paths is what find lists on both sides.
    std::set<std::string> found{""};
    for (const char* side : {"L", "R"})
        for (const std::string& line :
             lines_of(run("cd " + shell_quoted(root + "/" + side) + " && find . -mindepth 1 -printf '%P\\n'")))
            found.insert(line);
    // Compared as sets, this checks which paths exist against the real folders. Order and repeats
    // are covered by the comparison with the model above.
    EXPECT_EQ(found, std::set<std::string>(pre.begin(), pre.end()));

    // With an end position the end item is the last one returned.
    CursorPtr bounded = whole(*document, true, limiter, node(*document, "d1/f11"));
    const std::vector<std::string> head = walk(*bounded, &walk_ui);
    // Needed before head.back(), which is undefined on an empty vector.
    ASSERT_FALSE(head.empty());
    EXPECT_EQ("d1/f11", head.back());
    // The bounded walk must be an exact prefix of the full one: the end position cuts the walk
    // short but changes nothing before it.
    EXPECT_EQ(std::vector<std::string>(pre.begin(), pre.begin() + std::ptrdiff_t(head.size())), head);

    // Without include start the root is not returned.
    CursorPtr no_start = whole(*document, true, limiter, ItemIterator(), false);
    EXPECT_EQ(std::vector<std::string>(pre.begin() + 1, pre.end()), walk(*no_start, &walk_ui));

    // A refusing interface stops the walk at the next step.
    walk_ui.yields = 0;
    // The earlier walks have already run the counter up, so it is zeroed before the limit is set.
    // Two steps then succeed, returning the root and d1, and the third fails with code 1004, which
    // the walk helper records as a last entry "!1004". This comes last because the refusing
    // interface would spoil any later walk.
    walk_ui.refuse_after = 2;
    CursorPtr stopped = whole(*document, true, limiter);
    EXPECT_EQ((std::vector<std::string>{"", "d1", "!1004"}), walk(*stopped, &walk_ui));
}

// One row of the table below: a limiter's test is called directly on the node at the path, without
// any walk, and the label identifies the row when the answer differs from the expected one.
struct SLimiterCase
{
    const char* label;
    ZPVindleFoldersDocument::PositionTest test;
    const char* path;
    bool expected;
};

TEST_F(ItemWalks, LimitersDecideWhereTheWalkGoesDown)
{
    using D = ZPVindleFoldersDocument;
    SDocumentSpec spec;
    DocumentPtr document = load_tree(spec);
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    // The delete action separates two limiters on the same folder: the merge limit refuses d3
    // while the default limit still enters it.
    record(*document, "d3").result_action = SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_delete, 0);
    // This is what makes d2/d21 the hidden folder of the table, so the default limit must refuse
    // it although it is a folder.
    record(*document, "d2/d21").ignored_by_user = true;
    const SLimiterCase cases[] = {
        {"none never goes down", &D::visit_recursive_limit_none, "d1", false},
        {"all always goes down", &D::visit_recursive_limit_all, "f1", true},
        {"default enters a folder", &D::static_default_visit_limit, "d1", true},
        {"default does not enter a file", &D::static_default_visit_limit, "f1", false},
        {"default does not enter a hidden folder", &D::static_default_visit_limit, "d2/d21", false},
        {"merge enters a folder", &D::static_merge_visit_limit, "d1", true},
        {"merge does not enter a deleted folder", &D::static_merge_visit_limit, "d3", false},
        {"default enters the deleted folder", &D::static_default_visit_limit, "d3", true},
        {"automatic enters a folder on both sides", &D::static_automatic_visit_limit, "d1", true},
        {"automatic refuses an orphan folder", &D::static_automatic_visit_limit, "d1/d12", false},
        {"automatic refuses the other orphan", &D::static_automatic_visit_limit, "d2", false},
        {"a job ends at any item", &D::job_always_end, "f2", true},
    };
    for (const SLimiterCase& row : cases)
        EXPECT_EQ(row.expected, row.test(node(*document, row.path), document.pointer())) << row.label;

    // A node whose removal is pending is not entered.
    const ItemIterator d1 = node(*document, "d1");
    // The table has just shown that the default limit enters d1, so the flag alone accounts for
    // the refusal. It is set by hand, without a real removal behind it, and is therefore put back
    // at once.
    d1->pending_removal = true;
    EXPECT_FALSE(D::static_default_visit_limit(d1, document.pointer()));
    d1->pending_removal = false;

    // With enter_orphaned_folders the automatic limit enters orphans.
    spec.enter_orphaned_folders = true;
    // The same path, d1/d12, was refused in the table above, so the changed answer comes from the
    // option.
    DocumentPtr entering = load_pair(spec);
    EXPECT_TRUE(D::static_automatic_visit_limit(node(*entering, "d1/d12"), entering.pointer()));
}

TEST_F(ItemWalks, SelectionWalksTheSelectedItemsAndFlaggedSubtreesWhileHoldingUpdates)
{
    DocumentPtr document = load_tree();
    ZPGuiTemplatedObjectManagement& management = document->object_management();
    // The hold count is compared with this starting value rather than with zero, so the test does
    // not depend on holds the document may already have.
    const int holds = management.get_hold_count();
    {
        // The inner block bounds the life of the selection and of the iterators that were given
        // it. The hold has to be gone once the block is left, which the last line of the test
        // checks.
        ZubSmartPtr<ZPVindleFoldersDocument::VisualSelection> selection(
            new ZPVindleFoldersDocument::VisualSelection(*document));
        EXPECT_EQ(holds + 1, management.get_hold_count());
        CZUBList<SObjectListSelectionItem> rows;
        rows.AddTail({ZPGuiTemplatedObjectManagement::id_of(node(*document, "f2")), false});
        // The second value of a row asks for the subtree of the item. It is set for d1/d11 alone,
        // so d2, also a folder, has to come back without its contents in the deep walk below.
        rows.AddTail({ZPGuiTemplatedObjectManagement::id_of(node(*document, "d1/d11")), true});
        rows.AddTail({ZPGuiTemplatedObjectManagement::id_of(node(*document, "d2")), false});
        selection->add_items(rows);

        for (bool forward : {true, false})
        {
            // Recursion is switched on here, but the limiter refuses every descent, so the flagged
            // d1/d11 comes back alone. The order is that of the rows, not of the tree: f2 stands
            // before d1/d11, and the backward walk reverses the rows.
            ZPVindleFoldersDocument::SelectionIterator flat(*document, forward, selection, true,
                                                            none, nullptr, kRoleUndefined);
            const std::vector<std::string> expected =
                forward ? std::vector<std::string>{"f2", "d1/d11", "d2"}
                        : std::vector<std::string>{"d2", "d1/d11", "f2"};
            EXPECT_EQ(expected, walk(flat, &walk_ui));
        }
        // Now the limiter admits folders, and f111 and f112 follow directly after d1/d11, before
        // the next selected row.
        ZPVindleFoldersDocument::SelectionIterator deep(*document, true, selection, true,
                                                        document->get_default_visit_limiter(),
                                                        nullptr, kRoleUndefined);
        EXPECT_EQ((std::vector<std::string>{"f2", "d1/d11", "d1/d11/f111", "d1/d11/f112", "d2"}),
                  walk(deep, &walk_ui));
        // The opposite pairing of the flat walk: the limiter would admit anything, but recursion
        // is off, and that is enough to keep the walk on the selected rows. Descent needs both.
        ZPVindleFoldersDocument::SelectionIterator shallow(*document, true, selection, false, all,
                                                           nullptr, kRoleUndefined);
        EXPECT_EQ((std::vector<std::string>{"f2", "d1/d11", "d2"}), walk(shallow, &walk_ui));
        EXPECT_THROW(shallow.set_scope(ItemIterator(), true, ItemIterator()), ZubError);
        // A second call, because the check above proves the exception type but gives no access to
        // its code and text. If nothing were thrown here the block would pass silently, so the
        // check above is still needed.
        try
        {
            shallow.set_scope(ItemIterator(), true, ItemIterator());
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(1091, error.code());
            EXPECT_EQ("setting scope on this kind of iterator is not supported",
                      str8(ZubDescriptiveError(error).get_full_text()));
        }
        // Still one hold with two iterators alive: the selection takes it, and iterators over it
        // add none.
        EXPECT_EQ(holds + 1, management.get_hold_count());
    }
    EXPECT_EQ(holds, management.get_hold_count());
}

TEST_F(ItemWalks, ASelectedNodeRemovedMeanwhileStaysUntilTheSelectionGoes)
{
    DocumentPtr document = load_tree();
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    ZPGuiTemplatedObjectManagement& management = document->object_management();
    ZubSmartPtr<ZPVindleFoldersDocument::VisualSelection> selection(
        new ZPVindleFoldersDocument::VisualSelection(*document));
    // The entry is put in directly as a tree position, bypassing add_items and its ids. From here
    // on the selection refers to the node that is about to lose its file.
    selection->entries.push_back({node(*document, "f2"), 0});
    // The only side of f2 goes: its listing is renewed and the item leaves the tree.
    run("rm " + shell_quoted(root + "/L/f2"));
    ASSERT_EQ(0, document->refresh_objects(nullptr, kRoleUndefined, &ui).code());
    // The refresh is completed in steps, so the document is driven by hand until the removal shows
    // up. The bound turns a removal that never comes into a failed assertion below instead of an
    // endless loop.
    for (int step = 0; step < 10000 && management.get_pending_removals().is_empty(); ++step)
    {
        document->run_step(&ui);
        ui.yield();
    }
    // A waiting removal proves that the node was due to go but was held back, which is the state
    // the next walk needs.
    ASSERT_FALSE(management.get_pending_removals().is_empty());
    {
        // The block ends the iterator before the selection is dropped. An iterator still sharing
        // the selection could keep it, and with it the hold, alive past the assignment below.
        ZPVindleFoldersDocument::SelectionIterator items(*document, true, selection, true, none,
                                                         nullptr, kRoleUndefined);
        EXPECT_EQ((std::vector<std::string>{"f2"}), walk(items, &walk_ui));
    }
    // Assigning an empty pointer gives up the test's reference. With the selection gone its hold
    // ends, the waiting removals are carried out, and f2 can no longer be found by path.
    selection = ZubSmartPtr<ZPVindleFoldersDocument::VisualSelection>();
    EXPECT_TRUE(management.get_pending_removals().is_empty());
    ItemIterator gone;
    document->find_item_by_path(u8s("f2"), &ui, kRoleUndefined, gone);
    EXPECT_TRUE(gone.IsEnd());
}

TEST_F(ItemWalks, MarkerWalksMarkedItemsFillingUnexpandedFolders)
{
    DocumentPtr document = load_tree();
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    ZPVDFolderItemTree& items = document->item_tree();
    // Marks belong to the record in the item tree, not to the view's node, so the node found by
    // path is first turned into its record.
    const auto mark = [&](const std::string& path) {
        items.set_item_marked(*fnAsFolderDiffTreeObject(node(*document, path)->object.pointer()), true);
    };
    mark("d1/d11");
    mark("f2");
    using Marker = ZPVindleFoldersDocument::MarkerIterator;
    // With recursion off and an empty limiter the walk returns just the two marked items. They
    // come in tree order, whatever the order of marking.
    Marker flat(*document, true, false, ItemIterator(), ItemIterator(), Limiter(), nullptr, nullptr,
                kRoleUndefined);
    EXPECT_EQ((std::vector<std::string>{"d1/d11", "f2"}), walk(flat, &walk_ui));
    // f111 and f112 were not marked by the test. They appear because recursion is on and the
    // default limiter lets the walk enter the marked d1/d11.
    Marker deep(*document, true, true, ItemIterator(), ItemIterator(),
                document->get_default_visit_limiter(), nullptr, nullptr, kRoleUndefined);
    EXPECT_EQ((std::vector<std::string>{"d1/d11", "d1/d11/f111", "d1/d11/f112", "f2"}),
              walk(deep, &walk_ui));
    Marker backward(*document, false, false, ItemIterator(), ItemIterator(), Limiter(), nullptr,
                    nullptr, kRoleUndefined);
    EXPECT_EQ((std::vector<std::string>{"f2", "d1/d11"}), walk(backward, &walk_ui));

    // A marked item that the display filter rejects (a one-sided file while only identical
    // items are shown) is passed over.
    SZPVindleFoldersFiltersOptions& filters =
        const_cast<ZPVDFoldersDiffOptions&>(document->folders_options_ro()).comparison.filters_options;
    // The cast writes through the read-only accessor into the options the document is using, so
    // every later walk in this test sees the change. That is why this part stands at the end.
    filters.display_different = false;
    filters.display_conflicts = false;
    // Confirms that the filter really rejects f2. Otherwise its absence from the walk would prove
    // nothing about the iterator.
    ASSERT_FALSE(document->is_item_displayed(
        *fnAsFolderDiffTreeObject(node(*document, "f2")->object.pointer()), nullptr));
    // The iterator from the start of the test is used again: after its end it starts over, and it
    // applies the filter as it stands now, not as it was when the iterator was built.
    EXPECT_EQ((std::vector<std::string>{"d1/d11"}), walk(flat, &walk_ui));
}

TEST_F(ItemWalks, MarkedItemInANeverExpandedFolderIsFound)
{
    DocumentPtr document = load_tree();
    // A record read from a saved state: the views never listed its folders.
    ZPVDFolderItemTree::Position saved =
        document->item_tree().find_or_add_item_by_path(u8s("d2/d21/f211"), true, false, false);
    ASSERT_FALSE(saved.IsEnd());
    // The mark is written straight to the record, with no view node involved. To return it, the
    // walk has to get through d2 and d2/d21 by itself.
    saved->marked = true;
    ZPVindleFoldersDocument::MarkerIterator marks(*document, true, false, ItemIterator(),
                                                  ItemIterator(), Limiter(), nullptr, nullptr,
                                                  kRoleUndefined);
    EXPECT_EQ((std::vector<std::string>{"d2/d21/f211"}), walk(marks, &walk_ui));
}

TEST_F(ItemWalks, FindNextMarkedItemCases)
{
    DocumentPtr document = load_tree();
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    ZPVDFolderItemTree& items = document->item_tree();
    const auto mark = [&](const std::string& path, bool on) {
        items.set_item_marked(*fnAsFolderDiffTreeObject(node(*document, path)->object.pointer()), on);
    };
    const std::vector<std::string> pre = model("pre");
    ItemIterator found;

    // Forward from a marked item: the start is never a candidate.
    mark("d1", true);
    mark("f1", true);
    // Both d1 and f1 are marked and the search starts on d1, so a search that tested its own start
    // would answer d1 instead of f1.
    ASSERT_EQ(0, document->find_next_marked_item(&walk_ui, node(*document, "d1"), ItemIterator(),
                                                 true, found).code());
    EXPECT_EQ("f1", path_of(found));

    // Backward from the root the last descendant is the first candidate.
    mark(pre.back(), true);
    ASSERT_EQ(0, document->find_next_marked_item(&walk_ui, ItemIterator(), ItemIterator(), false,
                                                 found).code());
    EXPECT_EQ(pre.back(), path_of(found));
    // Cleared so that the next backward searches meet f1 first and then d1, the two marks that
    // remain.
    mark(pre.back(), false);

    // Backward order is the reverse pre-order.
    ASSERT_EQ(0, document->find_next_marked_item(&walk_ui, ItemIterator(), ItemIterator(), false,
                                                 found).code());
    EXPECT_EQ("f1", path_of(found));
    // The same variable is both the start and the result, as in a caller that steps from mark to
    // mark.
    ASSERT_EQ(0, document->find_next_marked_item(&walk_ui, found, ItemIterator(), false, found).code());
    EXPECT_EQ("d1", path_of(found));

    // Reaching the end gives the end; running out gives no position.
    const ItemIterator end = node(*document, "d1/d11");
    ASSERT_EQ(0, document->find_next_marked_item(&walk_ui, ItemIterator(), end, true, found).code());
    EXPECT_EQ("d1", path_of(found));
    ASSERT_EQ(0, document->find_next_marked_item(&walk_ui, found, end, true, found).code());
    EXPECT_TRUE(found == end);
    // Nothing is marked after f1 and no end is given. Running out is not an error: the code stays
    // 0 and the result is an end position, which the caller has to test for.
    ASSERT_EQ(0, document->find_next_marked_item(&walk_ui, node(*document, "f1"), ItemIterator(),
                                                 true, found).code());
    EXPECT_TRUE(found.IsEnd());
}

TEST_F(ItemWalks, BackwardSearchFindsANeverExpandedMarkedFolder)
{
    DocumentPtr document = load_tree();
    ZPGuiTemplatedObjectManagement& management = document->object_management();
    ZubDescriptiveError listing_error;
    // Lists the root alone, so d2 exists as a node while its own children are still unknown. The
    // assertion on children_fed below guards this starting point.
    ASSERT_EQ(0, management.feed_node(management.root(), 2, &ui, listing_error, nullptr).code());
    const ItemIterator d2 = node(*document, "d2");
    ASSERT_FALSE(d2->children_fed);
    document->item_tree().set_item_marked(*fnAsFolderDiffTreeObject(d2->object.pointer()), true);
    ItemIterator found;
    ASSERT_EQ(0, document->find_next_marked_item(&walk_ui, ItemIterator(), ItemIterator(), false,
                                                 found).code());
    EXPECT_EQ("d2", path_of(found));
    // In reverse pre-order the contents of d2 would come before d2 itself, yet the search must
    // reach the folder without listing it.
    EXPECT_FALSE(d2->children_fed);
}

TEST_F(ItemWalks, BreadthFirstGoesLevelByLevelAndClonesWalkOnTheirOwn)
{
    DocumentPtr document = load_tree();
    CursorPtr prototype = whole(*document, true, document->get_default_visit_limiter());
    ZPVindleFoldersDocument::BreadthFirstIterator breadth(prototype);
    const std::vector<std::string> expected = model("breadth");
    std::vector<std::string> head;
    // Five items are taken by hand so that the clone is made in the middle of a walk and has a
    // position to carry over.
    for (int n = 0; n < 5; ++n)
    {
        ItemIterator position;
        ASSERT_EQ(0, breadth.next_item(&walk_ui, position).code());
        head.push_back(path_of(position));
    }
    CursorPtr twin = breadth.clone();
    // The original runs to its end before the clone moves. If the two shared their position, the
    // clone would not return the same remaining items.
    std::vector<std::string> rest = walk(breadth, &walk_ui);
    EXPECT_EQ(rest, walk(*twin, &walk_ui));
    head.insert(head.end(), rest.begin(), rest.end());
    EXPECT_EQ(expected, head);
    EXPECT_THROW(breadth.set_scope(ItemIterator(), true, ItemIterator()), ZubError);
}

TEST_F(ItemWalks, FailedListingIsLoggedOnceReturnedAndNotEntered)
{
    // Left lists through a file system whose listings fail once switched on; right is sound.
    ZubSmartPtr<MemoryFileSystem> left(new MemoryFileSystem()), right(new MemoryFileSystem());
    for (MemoryFileSystem* memory : {left.pointer(), right.pointer()})
    {
        memory->list_kinds = true;
        memory->add_folder("/m");
        memory->add_folder("/m/a");
        memory->add_folder("/m/a/inner");
        memory->add_file("/m/a/file", "x");
        memory->add_file("/m/b", "b");
    }
    SDocumentSpec spec;
    spec.urls[0] = left->url("/m");
    spec.urls[1] = right->url("/m");
    DocumentPtr document = load(spec);
    CursorPtr items = whole(*document, true, document->get_default_visit_limiter());
    std::vector<std::string> paths;
    // The bound keeps a walk that never ends from hanging the test. The loop is written out,
    // rather than left to the walk helper, because the failure has to be switched on between two
    // particular steps.
    for (int n = 0; n < 100; ++n)
    {
        ItemIterator position;
        // Checked on every step, including the one that meets the failed listing: the error goes
        // to the log and not into the return code, so the walk can continue.
        ASSERT_EQ(0, items->next_item(&walk_ui, position).code());
        if (position.IsEnd())
            break;
        paths.push_back(path_of(position));
        // The root has been listed by now, so b is already known, while the contents of a are
        // still to be read. The failure therefore hits a alone: it has been returned, its contents
        // are skipped, and b follows.
        if (paths.back() == "a")
            left->listing_failure = 1036;
    }
    EXPECT_EQ((std::vector<std::string>{"", "a", "b"}), paths);
    // An assertion, because the lines below index the first entry.
    ASSERT_EQ(1u, walk_ui.entries.size());
    // A search from the back limited to position 0 can match only at the very beginning, so this
    // tests the prefix. The next check makes sure that the file system's own message is passed on
    // with it.
    EXPECT_EQ(0u, walk_ui.entries[0].rfind("1 Listing error: ", 0)) << walk_ui.entries[0];
    EXPECT_NE(std::string::npos, walk_ui.entries[0].find("memory listing failed"));
}

TEST_F(ItemWalks, UnreadableFolderIsLoggedAndPassedOver)
{
    // A process with root rights reads the folder whatever its mode, so no listing would fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "mode 000 does not stop a privileged user";
    DocumentPtr document = load_tree();
    run("chmod 000 " + shell_quoted(root + "/L/d1/d12"));
    CursorPtr items = whole(*document, true, document->get_default_visit_limiter());
    const std::vector<std::string> paths = walk(*items, &walk_ui);
    // The mode is restored right after the walk and before any check, so that the folder can be
    // read and removed again even when a check fails.
    run("chmod 755 " + shell_quoted(root + "/L/d1/d12"));
    std::vector<std::string> expected = model("pre");
    // Just the file inside is taken out of the model's list. The unreadable folder d1/d12 is
    // itself still returned, since its parent could be listed.
    std::erase(expected, std::string("d1/d12/f121"));
    EXPECT_EQ(expected, paths);
    ASSERT_EQ(1u, walk_ui.entries.size());
    EXPECT_EQ(0u, walk_ui.entries[0].rfind("1 Listing error: ", 0)) << walk_ui.entries[0];
}

TEST_F(ItemWalks, FactoryBuildsTheIteratorOfEachScope)
{
    DocumentPtr document = load_tree();
    using D = ZPVindleFoldersDocument;
    CursorPtr whole_document = D::make_item_iterator(*document, D::scope_document);
    ASSERT_TRUE(whole_document);
    // The cast gives null when the object is of another type, so this checks which iterator the
    // factory chose, not merely that it built one.
    EXPECT_NE(nullptr, dynamic_cast<D::DocIterator*>(whole_document.pointer()));
    EXPECT_EQ(model("pre"), walk(*whole_document, &walk_ui));
    CursorPtr marks = D::make_item_iterator(*document, D::scope_marked);
    EXPECT_NE(nullptr, dynamic_cast<D::MarkerIterator*>(marks.pointer()));
    // No coordinator is registered yet, so there is nobody to supply a selection and the factory
    // returns an empty pointer. The next line shows the same answer for a scope value outside the
    // three used here.
    EXPECT_FALSE(D::make_item_iterator(*document, D::scope_selection));
    EXPECT_FALSE(D::make_item_iterator(*document, 3));

    SelectingCoordinator coordinator;
    coordinator.rows.push_back({ZPGuiTemplatedObjectManagement::id_of(node(*document, "d3")), true});
    document->register_coordinator(&coordinator);
    CursorPtr selected = D::make_item_iterator(*document, D::scope_selection);
    ASSERT_NE(nullptr, dynamic_cast<D::SelectionIterator*>(selected.pointer()));
    EXPECT_EQ((std::vector<std::string>{"d3", "d3/f31"}), walk(*selected, &walk_ui));
    // The iterator is released first, then the coordinator is unregistered. The coordinator is
    // declared after the document and so destroyed before it, and must not stay registered with a
    // document that outlives it.
    selected = CursorPtr();
    document->unregister_coordinator(&coordinator);
}

TEST_F(ItemWalks, SeveralItemsMeansASecondItemCame)
{
    DocumentPtr document = load_tree();
    ZubSmartPtr<ZPVindleFoldersDocument::VisualSelection> selection(
        new ZPVindleFoldersDocument::VisualSelection(*document));
    const char* paths[] = {"f1", "f2", "d1"};
    for (std::size_t count = 1; count <= 3; ++count)
    {
        // The selection grows by one entry per round and a new iterator is built over it, so the
        // expected answers are no for one item and yes for two and three.
        selection->entries.push_back({node(*document, paths[count - 1]), 0});
        ZPVindleFoldersDocument::SelectionIterator items(*document, true, selection, true, all,
                                                         nullptr, kRoleUndefined);
        // Starts as true so that the first round, which expects false, fails if the function
        // leaves the result unwritten.
        bool several = true;
        EXPECT_EQ(0, ZPVindleFoldersDocument::has_several_items(items, &walk_ui, several).code());
        EXPECT_EQ(count > 1, several) << count;
        // The caller's walk is not moved.
        EXPECT_TRUE(items.get_current_item().IsEnd());
    }
    ZPVindleFoldersDocument::SelectionIterator items(*document, true, selection, true, all, nullptr,
                                                     kRoleUndefined);
    walk_ui.yields = 0;
    // A single yield is granted, too few to learn whether a second item exists. The refusal must
    // come back as code 1004 and not be taken for an answer, so the flag is not checked here.
    walk_ui.refuse_after = 1;
    bool several = true;
    EXPECT_EQ(1004, ZPVindleFoldersDocument::has_several_items(items, &walk_ui, several).code());
}
} // namespace
