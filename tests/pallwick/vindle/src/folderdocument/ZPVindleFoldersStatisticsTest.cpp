// Folder statistics over loaded documents on real folders: each item's contribution, the
// incremental totals against a full recount (here and by a python3 model over a JSON dump),
// the pending-work queue, the listing and display filters, visibility, children completion
// and the summary text (words through a msgfmt-compiled catalogue with three plural forms).
#include "tests/pallwick/vindle/src/folderdocument/FoldersDocumentTestSupport.h"

#include "Zub/zublib/core/ZubError.h"
#include "pallwick/vindle/src/config/SZPVindleDisplayOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentEvents.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "tests/support/TestData.h"
#include "tests/support/TestLocale.h"

#include <fstream>
#include <functional>
#include <random>
#include <vector>

using namespace folders_test;

namespace
{
using Stats = std::map<std::uint32_t, std::uint64_t>;
using Position = ZPVDFolderItemTree::Position;

// Every member of a set that holds a value.
Stats values_of(const ZubDataSet& set)
{
    // Keeps explicit zeros: a member that was set to 0 appears in the map, and one that was never
    // set does not. The contribution rows rely on this, as {100001, 0} there is a different result
    // from no entry for 100001.
    Stats out;
    // A set nobody has written to may have no profile yet, so there are no members to go through
    // and the result is an empty map.
    if (!set.get_profile())
        return out;
    const ZubDataSetProfile& profile = *set.get_profile();
    for (std::uint32_t i = 0; i < profile.get_member_count(); ++i)
    {
        const ZubDataSetProfile::SDataDescription& d = profile.get_member(i);
        std::uint64_t value = 0;
        if (d.is_real() && set.get_value(d.id, value))
            out[d.id] = value;
    }
    return out;
}

// Members that hold a value other than 0.
Stats nonzero(const Stats& stats)
{
    // Totals may carry a 0 for a count that rose and fell again, where a fresh recount has no such
    // entry. Dropping the zeros on both sides lets the two be compared by their real counts.
    Stats out;
    for (const auto& [id, value] : stats)
        if (value != 0)
            out[id] = value;
    return out;
}

std::uint64_t value(const ZubDataSet& set, std::uint32_t id)
{
    std::uint64_t out = 0;
    set.get_value(id, out);
    return out;
}

// The identities a content comparison gives: presence and kinds as listed, every pair of
// present roles decided, equal for the pairs named in `equal` ("LR", "LA", "RA").
SFolderItemComparisonState compared(const SFolderItemDiffStatus& item, const std::string& equal)
{
    // The state is built by hand rather than by reading files, so a test can give any outcome to
    // any item whatever its contents on disk. Roles are numbered 0 for L, 1 for R and 2 for A;
    // role 3 gets presence and kind, but no pair joining it to another role.
    SFolderItemComparisonState state;
    state.flags = SFolderItemComparisonState::flag_presence | SFolderItemComparisonState::flag_kinds |
                  SFolderItemComparisonState::flag_content;
    for (int role = 0; role < 4; ++role)
    {
        state.present[role] = item.identities.present[role];
        state.kinds[role] = item.identities.kinds[role];
    }
    // The diagonal follows presence, so an absent role is known and not equal even to itself.
    SSidesEqualityMatrix& block = state.content_block;
    for (int role = 0; role < 4; ++role)
        block.set_pair(role, role, true, state.present[role]);
    // The names are searched as substrings, so "LR" makes one pair equal, "" makes none and
    // "LRLARA" makes all three equal: LR is found at 0, LA at 2 and RA at 4.
    const struct
    {
        int a, b;
        const char* name;
    } pairs[] = {{0, 1, "LR"}, {0, 2, "LA"}, {1, 2, "RA"}};
    // Each pair is marked as known even when a role is absent; it is then decided as different
    // whatever `equal` says. For a file on the left only, "LR" and "" therefore give the same
    // block.
    for (const auto& pair : pairs)
        block.set_pair(pair.a, pair.b, true,
                       state.present[pair.a] && state.present[pair.b] &&
                           equal.find(pair.name) != std::string::npos);
    block.complete = true;
    return state;
}

// Gives two independent ways to the same totals: summary asks the document for what it keeps up to
// date, and recount adds everything up again from the records. A test changes records, then
// expects both to agree.
class FolderStatistics : public FoldersDocument
{
public:
    // The position in `roles` is the role number and the letter is the folder's name on disk, so
    // "LR" opens two sources and "LRAT" puts T in role 3. The whole tree is listed before
    // returning, so tests can look items up by path at once.
    DocumentPtr open(std::int32_t gui, const std::string& roles = "LRA")
    {
        SDocumentSpec spec;
        spec.gui = gui;
        for (std::size_t role = 0; role < roles.size(); ++role)
            spec.urls[role] = local(std::string(1, roles[role]));
        DocumentPtr document = load(spec);
        list_all(*document);
        return document;
    }
    // New folder options for the document, applied as the window applies them.
    void apply_options(Document& document, const std::function<void(ZPVDFoldersDiffOptions&)>& change)
    {
        // The options are built anew on each call, so changes do not add up between calls.
        // Applying an empty change therefore puts the defaults back, which is how tests undo an
        // earlier filter.
        SZPVindleAllDocumentsOptions set;
        set_folder_options(set, SDocumentSpec());
        change(*fnGetFoldersDiffOptions(set));
        document.set_diff_options_from_application(&set, true, true, &ui);
    }
    void apply_filters(Document& document,
                       const std::function<void(SZPVindleFoldersFiltersOptions&)>& change)
    {
        apply_options(document, [&](ZPVDFoldersDiffOptions& options) {
            change(options.comparison.filters_options);
        });
    }
    static SFolderItemDiffStatus& status(ZPFolderDiffTreeObject* object)
    {
        EXPECT_NE(nullptr, object);
        // The reference is to the live record, so tests can write its fields directly. A plain
        // field write queues nothing by itself; where the totals must follow, the test calls
        // update_differences_summary or relies on an entry that is still waiting.
        return *object->get_item_status();
    }
    SFolderItemDiffStatus& item(Document& document, const std::string& path)
    {
        return status(object_at(document, path));
    }
    // The item's own contribution as the document counts it now.
    static Stats contribution(Document& document, const SFolderItemDiffStatus& item, int times = 1)
    {
        // All repetitions go into the same set, which tells a mark from a count: with times = 2 a
        // marked member stays at 1 and a counted one reaches 2.
        ZubDataSet set;
        for (int i = 0; i < times; ++i)
            Document::accumulate_item_statistics(item.is_folder(), item.identities,
                                                 item.get_prescribed_action(document, false),
                                                 item.error_code, item.is_listing_settled(document),
                                                 document.is_three_way(), set);
        return values_of(set);
    }
    static Stats summary(Document& document)
    {
        ZubDataSet set;
        // Asking for the summary also works off the pending queue, so a test that wants to look at
        // the queue must do so before calling this.
        EXPECT_EQ(0, document.get_comparison_summary(set, nullptr).code());
        return values_of(set);
    }
    // The totals of the root recounted from every record's current state.
    static Stats recount(Document& document)
    {
        ZubDataSet totals(Document::get_all_types_statistics_profile());
        std::function<void(const Position&, ZubDataSet&)> walk = [&](const Position& node,
                                                                     ZubDataSet& into) {
            // Starts at the children of the node, so the root gives no contribution of its own.
            for (Position child = document.item_tree().tree().FirstSonIterator(node); !child.IsEnd();
                 ++child)
            {
                // Skipping an item also skips everything below it, since the walk goes down only
                // from here. A hidden folder thus takes its whole subtree out of the totals.
                if (!child->displayed || !child->is_linked())
                    continue;
                // Every item needs a set of its own because files mark instead of counting. Three
                // identical files written straight into the parent's set would leave 20003 at 1;
                // marked in separate sets and then added, they give 3.
                ZubDataSet own(Document::get_all_types_statistics_profile());
                // The contents come first, then the item's own contribution on top, so `own` ends
                // up as the full share that this subtree brings to its parent.
                walk(child, own);
                Document::accumulate_item_statistics(
                    child->is_folder(), child->identities, child->get_prescribed_action(document, false),
                    child->error_code, child->is_listing_settled(document), document.is_three_way(), own);
                into.add(own, true);
            }
        };
        walk(document.item_tree().root(), totals);
        return nonzero(values_of(totals));
    }
};
} // namespace

TEST_F(FolderStatistics, ContributionsMarkForFilesAndCountForFolders)
{
    // Each file holds its own path, so L/same and R/same really differ on disk. That does not
    // matter here, as the verdicts come from compared and not from reading the files.
    python("for r in 'LRA': os.makedirs(r + '/d')\n"
           "for f in ['L/diff', 'R/diff', 'L/same', 'R/same', 'L/left_only', 'L/err', 'R/err',\n"
           "          'L/raw', 'R/raw', 'L/right_changed', 'R/right_changed', 'A/right_changed',\n"
           "          'L/both_changed', 'R/both_changed', 'A/both_changed']:\n"
           "    open(f, 'w').write(f)\n");
    DocumentPtr two = open(gui_type_diff2, "LR");
    // Opened over the same folders as `two`, but with records of its own, so left_only can be
    // resolved in one document and left open in the other.
    DocumentPtr merge = open(gui_type_merge2, "LR");
    DocumentPtr three = open(gui_type_diff3);
    // Compared, and resolved by the user unless the default rules are to decide.
    auto set = [&](Document& document, const std::string& path, const std::string& equal,
                   bool resolved = true) {
        // The identities go in first and the action after them. With an action set, the item is no
        // longer left to the default rules; the two left_only rows show the effect, as only the
        // unresolved one carries 100002.
        SFolderItemDiffStatus& record = item(document, path);
        record.set_identities(document, compared(record, equal), nullptr);
        if (resolved)
            record.resolution_action = SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_copy, 0);
        return &record;
    };
    SFolderItemDiffStatus& err = item(*two, "err");
    err.set_error_state(ZubDescriptiveError(1001, nullptr), SFolderItemDiffStatus::error_detailed, 5);
    // The record keeps 1113, not the 1001 it was given, so code that reads error_code must not
    // expect the original number.
    ASSERT_EQ(1113, err.error_code);

    // The expected maps are complete, zeros included, so an extra member fails the row as much as
    // a wrong count. A failed file gives 100006 alone, without the 100007 of a file not compared.
    // The two three-way rows differ only in their first id, 3 when L equals A and 1 when no pair
    // is equal.
    const struct
    {
        const char* label;
        Document* document;
        SFolderItemDiffStatus* item;
        Stats expected;
    } rows[] = {
        {"different", two.pointer(), set(*two, "diff", ""), {{20001, 1}, {100001, 1}}},
        {"identical", two.pointer(), set(*two, "same", "LR"), {{20003, 1}, {100003, 1}}},
        {"left only", two.pointer(), set(*two, "left_only", ""),
         {{20005, 1}, {100001, 0}, {100004, 1}, {100005, 1}}},
        {"left only, unresolved", merge.pointer(), set(*merge, "left_only", "", false),
         {{20005, 1}, {100001, 0}, {100002, 1}, {100004, 1}, {100005, 1}}},
        {"comparison failure", two.pointer(), &err, {{100006, 1}}},
        {"not compared", two.pointer(), &item(*two, "raw"), {{100007, 1}}},
        // Ancestor-left unchanged, ancestor-right and left-right changed: one changed item.
        {"three-way, right changed", three.pointer(), set(*three, "right_changed", "LA"),
         {{3, 1}, {10001, 1}, {20001, 1}, {100001, 1}}},
        {"three-way, both changed", three.pointer(), set(*three, "both_changed", ""),
         {{1, 1}, {10001, 1}, {20001, 1}, {100001, 1}}},
        // A folder counts; couples compare files only.
        {"folder", two.pointer(), set(*two, "d", "LR"), {{100003, 1}, {100015, 1}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, contribution(*row.document, *row.item)) << row.label;

    // The folder's listing is pending until its request completes.
    SFolderItemDiffStatus& folder = item(*two, "d");
    // list_all left this flag true. Clearing it by hand adds 100012 and changes nothing else, so
    // an unfinished listing does not take away the folder's other counts.
    folder.children_complete = false;
    EXPECT_EQ((Stats{{100003, 1}, {100012, 1}, {100015, 1}}), contribution(*two, folder));
    EXPECT_EQ((Stats{{100003, 2}, {100012, 2}, {100015, 2}}), contribution(*two, folder, 2))
        << "a folder counts twice";
    EXPECT_EQ((Stats{{20001, 1}, {100001, 1}}), contribution(*two, item(*two, "diff"), 2))
        << "a file marks once";
}

TEST_F(FolderStatistics, TotalsFollowEveryChangeIncrementally)
{
    python("for r in 'LR': os.makedirs(r + '/d')\n"
           "for f in ['d/one', 'd/two', 'd/three']:\n"
           "    for r in 'LR': open(r + '/' + f, 'w').write(f)\n");
    DocumentPtr document = open(gui_type_diff2, "LR");
    SFolderItemDiffStatus& folder = item(*document, "d");
    // The folder needs an identity of its own. Without it the folder would not count under 100003
    // in the totals below.
    folder.set_identities(*document, compared(folder, "LR"), nullptr);
    for (const char* path : {"d/one", "d/two", "d/three"})
    {
        SFolderItemDiffStatus& file = item(*document, path);
        // Only d/one is made different. No action is set, so the default rules decide, and this is
        // where 100002 comes from.
        file.set_identities(*document, compared(file, std::string(path) == "d/one" ? "" : "LR"), nullptr);
    }
    document->process_pending_work();
    // Traced by hand: d/one gives 20001, 100001 and 100002; d/two and d/three give 20003 twice;
    // 100003 is 3 because the identical folder d joins those two files; 100015 is 1 for d.
    const Stats totals = nonzero(summary(*document));
    // The folder's own sides are folders: couples count its files only. Diff2's default rules
    // leave the different file to a merge.
    EXPECT_EQ((Stats{{20001, 1}, {20003, 2}, {100001, 1}, {100002, 1}, {100003, 3}, {100015, 1}}),
              totals);
    EXPECT_EQ(0u, totals.count(100012)) << "listed";
    EXPECT_EQ(recount(*document), totals);
    // The root's only child: its counted statistics are the whole total; without contents
    // a folder gives its own contribution alone.
    ZubDataSet counted;
    // With the third argument true, the folder's contents are added to its own contribution. As d
    // is all there is under the root, the result must equal the root's totals.
    Document::add_item_statistics(folder, *document, true, counted);
    EXPECT_EQ(totals, nonzero(values_of(counted)));
    ZubDataSet own;
    Document::add_item_statistics(folder, *document, false, own);
    EXPECT_EQ((Stats{{100003, 1}, {100015, 1}}), nonzero(values_of(own)));

    // One change enters the item and its ancestors only.
    SFolderItemDiffStatus& one = item(*document, "d/one");
    // No call to add_pending_work is needed here: set_identities queues the item itself and each
    // folder above it.
    one.set_identities(*document, compared(one, "LR"), nullptr);
    std::set<std::string> queued;
    // The root's path is the empty string. d/two and d/three must not show up, since only the item
    // and the chain above it need new sums.
    for (const Document::SPendingWork& entry : document->pending_work())
        queued.insert(str8(entry.path));
    EXPECT_EQ((std::set<std::string>{"", "d", "d/one"}), queued);
    // From the totals before, d/one moves over to the identical side: 20003 goes from 2 to 3 and
    // 100003 from 3 to 4, which is three files and d. 100001 and 100002 fall to 0 and nonzero
    // drops them.
    const Stats identical{{20003, 3}, {100003, 4}, {100015, 1}};
    EXPECT_EQ(identical, nonzero(summary(*document))) << "the summary processes the pending work first";
    EXPECT_TRUE(document->pending_work().empty());
    EXPECT_EQ(0, document->item_tree().root()->pending_work_count);

    // Hidden (an identical folder listed completely), the folder's total leaves the root;
    // shown again, it comes back.
    apply_filters(*document, [](SZPVindleFoldersFiltersOptions& filters) {
        // This hides d only because all three files are identical by now. With d/one still
        // different the folder would have stayed in view.
        filters.hide_empty_identical_folders = true;
    });
    EXPECT_FALSE(folder.displayed);
    // Nothing is left, not even the files' counts: they reach the root only through d, and a
    // hidden folder passes nothing on.
    EXPECT_EQ(Stats{}, nonzero(summary(*document)));
    EXPECT_EQ(recount(*document), nonzero(summary(*document)));
    apply_filters(*document, [](SZPVindleFoldersFiltersOptions&) {});
    EXPECT_TRUE(folder.displayed);
    EXPECT_EQ(identical, nonzero(summary(*document)));
    EXPECT_EQ(recount(*document), identical);

    // Out of date, the root answers with its working copy.
    SFolderItemDiffStatus& root = *document->item_tree().root();
    // The stored totals stay as they were, with one folder. The 7 can come only from
    // pending_content_statistics, so it shows which of the two sets answered.
    root.summary_out_of_date = true;
    root.pending_content_statistics.set_profile(Document::get_all_types_statistics_profile());
    root.pending_content_statistics.set_value(fstat_folders, 7);
    ZubDataSet copy;
    ASSERT_EQ(0, document->get_comparison_summary(copy, nullptr).code());
    EXPECT_EQ(7u, value(copy, fstat_folders));
}

TEST_F(FolderStatistics, RandomChangesAgreeWithAPythonRecount)
{
    // The fixed seed gives the same tree on every run. A role misses a file in about one case out
    // of five, so items present on one, two or three sides all occur.
    python("import random\n"
           "random.seed(7)\n"
           "for r in 'LRA': os.makedirs(r)\n"
           "for i in range(4):\n"
           "    for j in range(3):\n"
           "        d = 'f%d/g%d' % (i, j)\n"
           "        for r in 'LRA': os.makedirs(r + '/' + d, exist_ok=True)\n"
           "        for k in range(5):\n"
           "            for r in 'LRA':\n"
           "                if random.random() < 0.8: open(r + '/' + d + '/x%d' % k, 'w').write(r)\n");
    DocumentPtr document = open(gui_type_diff3);
    std::vector<SFolderItemDiffStatus*> items;
    // The first DepthMove leaves the root, so the root is not collected, and `limit` keeps the
    // walk below it. At most 4 + 12 folders and 60 files are found; the check for more than 60
    // leaves room for files that no role received.
    Position p = document->item_tree().root();
    const Position limit = p;
    while (p.DepthMove(true, &limit))
        items.push_back(&*p);
    ASSERT_GT(items.size(), 60u);
    // Seeded as well, so a failing round can be repeated. The pointers in `items` are used in all
    // the rounds, so nothing inside the loop may refresh the document or drop records.
    std::mt19937 random(42);
    const char* blocks[] = {"", "LR", "LA", "RA", "LRLARA"};
    const std::string dump = root + "/items.json";
    std::set<std::size_t> shown_counts;
    for (int round = 0; round < 6; ++round)
    {
        for (int change = 0; change < 40; ++change)
        {
            SFolderItemDiffStatus& target = *items[random() % items.size()];
            // Half of the changes are new comparison results, a quarter are failures and a quarter
            // are user decisions. One item may be hit several times in a round, so states pile up
            // in any order.
            switch (random() % 4)
            {
            case 0:
            case 1:
                target.set_identities(*document, compared(target, blocks[random() % 5]), nullptr);
                break;
            case 2:
                target.set_error_state(ZubDescriptiveError(1001, nullptr),
                                       SFolderItemDiffStatus::error_detailed, 5);
                // Called so that the record's new state reaches the queue; set_identities above
                // needs no such call.
                target.update_differences_summary(*document, nullptr);
                break;
            default:
                target.resolution_action =
                    SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_copy, int(random() % 2));
                // resolution_action is a plain field and assigning it tells the document nothing.
                // Without this call the stored totals would keep the old outcome and differ from
                // the recount.
                target.update_differences_summary(*document, nullptr);
                break;
            }
        }
        // Hides and shows: identical or different files, empty identical folders.
        apply_filters(*document, [&](SZPVindleFoldersFiltersOptions& filters) {
            // The periods 3 and 2 give each of the six rounds its own mix of the three settings.
            // Round 0 shows everything, round 1 hides identical files and empty folders, and round
            // 2 hides different files.
            filters.display_identical = round % 3 != 1;
            filters.display_different = round % 3 != 2;
            filters.hide_empty_identical_folders = round % 2 == 1;
        });
        const Stats totals = nonzero(summary(*document));
        EXPECT_EQ(recount(*document), totals) << "round " << round;
        // Collects how many items were in view in each round. Without the check on this set after
        // the loop, filters that do nothing would still let all the totals agree.
        shown_counts.insert(std::size_t(std::count_if(items.begin(), items.end(),
                                                      [](auto* each) { return each->displayed; })));

        std::ofstream out(dump);
        out << "[";
        const char* separator = "";
        // Hidden items are written too, with their flag, so leaving them out is up to the model.
        // The flags come out as 0 and 1, because a stream prints bool that way, and the paths need
        // no escaping since the names made above hold only letters, digits and slashes.
        for (SFolderItemDiffStatus* each : items)
        {
            // There may be no block in force, for instance for an item never compared. Then
            // "block" is 0 and the three equalities are written as 0 without touching the pointer.
            const SSidesEqualityMatrix* block = each->identities.block_in_force();
            out << separator << "{\"path\":\"" << str8(each->path) << "\",\"folder\":"
                << each->is_folder() << ",\"displayed\":" << each->displayed << ",\"present\":["
                << each->identities.present[0] << "," << each->identities.present[1] << ","
                << each->identities.present[2] << "],\"block\":" << (block != nullptr)
                << ",\"kinds\":[" << each->identities.kinds[0] << "," << each->identities.kinds[1]
                << "," << each->identities.kinds[2] << "],\"equal\":[";
            // The order LR, LA, RA is part of the dump's format: the values carry no names, so the
            // model has to read them in the same order. A pair that is not known counts as not
            // equal.
            const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            for (int i = 0; i < 3; ++i)
                out << (i ? "," : "")
                    << (block && block->known[pairs[i][0]][pairs[i][1]] &&
                        block->equal[pairs[i][0]][pairs[i][1]]);
            out << "],\"unresolved\":" << each->get_prescribed_action(*document, false).is_unresolved()
                << ",\"error\":" << each->error_code
                << ",\"settled\":" << each->is_listing_settled(*document) << "}";
            separator = ",";
        }
        out << "]";
        // Closed before python starts, so that the whole text has reached the file.
        out.close();
        // One line of id and count per member, in rising order of id because Stats is an ordered
        // map, with no newline after the last. The model's output is compared as text, so it must
        // use the same order and leave out zeros.
        std::string expected;
        for (const auto& [id, count] : totals)
            expected += (expected.empty() ? "" : "\n") + std::to_string(id) + " " + std::to_string(count);
        EXPECT_EQ(expected, run("python3 " + shell_quoted(data_path("folderdocument/folder_statistics_model.py")) +
                                " " + shell_quoted(dump) + " 1"))
            << "round " << round;
    }
    EXPECT_GT(shown_counts.size(), 2u) << "the filters hid and showed items";
}

TEST_F(FolderStatistics, PendingWorkQueueOrderCountsAndEvents)
{
    python("for r in 'LR': os.makedirs(r + '/a/b/c/d')\n"
           "for f in ['a/one', 'a/two', 'a/b/c/d/deep']:\n"
           "    for r in 'LR': open(r + '/' + f, 'w').write(f)\n");
    DocumentPtr document = open(gui_type_diff2, "LR");
    // Works off what loading left in the queue, so the entries and events seen from here on come
    // from this test alone.
    document->process_pending_work();
    EventCounter events;
    events.link.set_watched_object(document.pointer());
    document->process_pending_work();
    EXPECT_EQ(0, events.count(event_stats_changed)) << "nothing to do";

    SFolderItemDiffStatus& one = item(*document, "a/one");
    SFolderItemDiffStatus& two = item(*document, "a/two");
    SFolderItemDiffStatus& folder = item(*document, "a");
    EXPECT_TRUE(document->add_pending_work(one, true, false));
    // The return value tells whether a new piece of work was taken on. The item is already in the
    // queue, so the answer is false and no second entry appears.
    EXPECT_FALSE(document->add_pending_work(one, false, true)) << "already waiting";
    EXPECT_TRUE(document->add_pending_work(two, true, false));
    // The folder asked a refresh when its count left 0, and not again for the second child.
    std::vector<std::string> order;
    for (const Document::SPendingWork& entry : document->pending_work())
        order.push_back(str8(entry.path) + (entry.recompute_summary ? " S" : "") +
                        (entry.refresh_display ? " D" : ""));
    // The folders asked to refresh stand before the child that caused it: adding a/one put "a" and
    // the root in first. a/two carries both flags although its own call passed false for the
    // display.
    EXPECT_EQ((std::vector<std::string>{"a D", " D", "a/one S D", "a/two S D"}), order);
    // The count is that of the entries and children waiting at or below the folder.
    EXPECT_EQ(2, folder.pending_work_count);
    // True even though "a" already has an entry, because that one asked only for a refresh. The
    // count goes from 2 to 3: the refresh alone was not counted, the summary work is.
    EXPECT_TRUE(document->add_pending_work(folder, true, false));
    EXPECT_EQ(3, folder.pending_work_count);
    const Document::SPendingWork& last = document->pending_work().back();
    EXPECT_EQ("a", str8(last.path));
    EXPECT_TRUE(last.recompute_summary && last.refresh_display) << "at the end, with both flags";
    // The four are the root, a/one, a/two and a. The folder's earlier entry was replaced by the
    // one at the end and not kept beside it.
    EXPECT_EQ(4u, document->pending_work().size()) << "one entry per path";

    // A change four levels deep reaches the root in one call, which sends 2009 once.
    SFolderItemDiffStatus& deep = item(*document, "a/b/c/d/deep");
    deep.set_identities(*document, compared(deep, ""), nullptr);
    document->process_pending_work();
    EXPECT_TRUE(document->pending_work().empty());
    // The counter has run since before the entries above, so this 1 covers the whole queue, with
    // a/one, a/two and deep handled in a single pass.
    EXPECT_EQ(1, events.count(event_stats_changed));
    // Reads the stored totals instead of asking for a summary, which would process the queue by
    // itself and hide a pass that stopped short of the root. The value is 1 because a/one and
    // a/two were never compared.
    EXPECT_EQ(1u, value(document->item_tree().root()->content_statistics, fstat_changed));
    for (const char* path : {"a", "a/b", "a/b/c", "a/b/c/d"})
        EXPECT_EQ(0, item(*document, path).pending_work_count) << path;

    // A watcher asking for the summary while the queue is processed finds it being done.
    class Asking : public IZubWatcher
    {
    public:
        void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
        {
            if (event.get_id() != 1000)
                return;
            // The answer is thrown away. What counts is that the call returns while the queue is
            // being worked through, without starting on the queue again.
            ZubDataSet set;
            document->get_comparison_summary(set, nullptr);
            ++asked;
        }
        Document* document = nullptr;
        int asked = 0;
        ZubWatcherBase link{this};
    } asking;
    asking.document = document.pointer();
    // Watches the folder "a" and not the document, as it lies on the path from deep to the root
    // and is dealt with during the pass.
    asking.link.set_watched_object(object_at(*document, "a"));
    deep.set_identities(*document, compared(deep, "LR"), nullptr);
    document->process_pending_work();
    // Makes sure the nested call did take place; if the watcher had never been reached, the checks
    // after this would prove nothing.
    EXPECT_GT(asking.asked, 0);
    EXPECT_TRUE(document->pending_work().empty());
    EXPECT_EQ(0u, value(document->item_tree().root()->content_statistics, fstat_changed));
    // More processing follows below, and the watcher must not ask for summaries during it.
    asking.link.detach();

    // An entry whose record died is dropped.
    SFolderItemDiffStatus& gone = item(*document, "a/two");
    // Queued on purpose before the files vanish. After the refresh `gone` may refer to a dead
    // record, so the code below looks the item up by its path and does not touch the reference
    // again.
    document->add_pending_work(gone, true, true);
    run("rm " + shell_quoted(root + "/L/a/two") + " " + shell_quoted(root + "/R/a/two"));
    ASSERT_EQ(0, document->refresh_objects(nullptr, kRoleUndefined, &ui).code());
    // Runs the document's background work until there is none left. The bound turns work that
    // never ends into a failed test instead of a hang.
    for (int steps = 0; steps < 1000000 && document->run_step(&ui); ++steps)
    {
    }
    list_all(*document);
    ASSERT_EQ(nullptr, object_at(*document, "a/two"));
    document->process_pending_work();
    EXPECT_TRUE(document->pending_work().empty());
    EXPECT_EQ(recount(*document), nonzero(summary(*document)));
    events.link.detach();
}

TEST_F(FolderStatistics, ListingFiltersOverTheMetadataAsItStands)
{
    // "old" is dated 12 hours before the cut-off in every source role.
    const std::int64_t cutoff = 1700000000;
    // The other files get the current time, which is later than the cut-off, so "old" is the only
    // one the date rows can filter out. T stays empty and has no part in the dates.
    python("for r in 'LRAT': os.makedirs(r)\n"
           "for f in ['L/x.o', 'R/x.o', 'L/both', 'R/both', 'A/both', 'L/.hid', 'R/.hid',\n"
           "          'L/l_only', 'R/r_only', 'L/old', 'R/old', 'A/old']:\n"
           "    open(f, 'w').write(f)\n"
           "for r in 'LRA': os.utime(r + '/old', (" + std::to_string(cutoff - 43200) + ", " +
           std::to_string(cutoff - 43200) + "))\n");
    DocumentPtr document = open(gui_type_merge3, "LRAT");
    using Filters = SZPVindleFoldersFiltersOptions;
    // Every row starts from the default options, so the rows do not depend on each other or on
    // their order. The pairs on l_only and r_only check that a filter looks at its own role:
    // l_only is missing on the right, not on the left.
    const struct
    {
        const char* label;
        std::function<void(ZPVDFoldersDiffOptions&)> options;
        const char* path;
        bool filtered;
    } rows[] = {
        {"masks", [](auto& o) { o.comparison.filters_options.names_exclude = u8s("*.o"); }, "x.o", true},
        {"no filter", [](auto&) {}, "both", false},
        {"hidden everywhere", [](auto& o) { o.comparison.filters_options.ignore_hidden = true; }, ".hid", true},
        {"not hidden", [](auto& o) { o.comparison.filters_options.ignore_hidden = true; }, "both", false},
        {"hidden, not filtered", [](auto&) {}, ".hid", false},
        {"missing in the right", [](auto& o) { o.comparison.filters_options.ignore_missing[1] = true; }, "l_only", true},
        {"missing in the left", [](auto& o) { o.comparison.filters_options.ignore_missing[0] = true; }, "l_only", false},
        {"present in the right", [](auto& o) { o.comparison.filters_options.ignore_present[1] = true; }, "r_only", true},
        {"present in the ancestor", [](auto& o) { o.comparison.filters_options.ignore_present[2] = true; }, "r_only", false},
        {"before the cut-off", [=](auto& o) {
             // The three flags go together: the date filter is on, takes its limit from a calendar
             // date, and drops files before it. In this row "old" lies before the limit in L, R
             // and A alike.
             Filters& f = o.comparison.filters_options;
             f.use_date_filter = f.date_filter_use_calendar = f.date_filter_exclude_files_before = true;
             f.day_cutoff = ZubDate::from_time_t(cutoff, true);
         }, "old", true},
        {"the right moved a day on", [=](auto& o) {
             Filters& f = o.comparison.filters_options;
             f.use_date_filter = f.date_filter_use_calendar = f.date_filter_exclude_files_before = true;
             f.day_cutoff = ZubDate::from_time_t(cutoff, true);
             // The right side now counts as cut-off - 43200 + 86400, which is 12 hours after the
             // cut-off, while L and A are still before it. One role on the later side is enough to
             // keep the item.
             o.comparison.time_shifts[1] = 86400;
         }, "old", false},
    };
    for (const auto& row : rows)
    {
        apply_options(*document, row.options);
        // Time shifts alone do not refresh the views: bring every verdict up to date.
        document->update_descendants_display(document->item_tree().root(), true);
        ZPFolderDiffTreeObject* object = object_at(*document, row.path);
        ASSERT_NE(nullptr, object) << row.label;
        // Checks the answer worked out now and then the stored flag. The display filters are at
        // their defaults in all rows, so the listing filter alone decides `displayed` here.
        EXPECT_EQ(row.filtered, document->is_filtered_out(*object)) << row.label;
        EXPECT_EQ(!row.filtered, object->get_item_status()->displayed) << row.label;
    }

    // The root is never filtered out, by masks or any other filter; an item absent from
    // every role always is.
    ZPFolderDiffTreeObject* top = fnAsFolderDiffTreeObject(document->root_object().pointer());
    // The mask matches any name, so only a special rule for the root can keep it in.
    apply_filters(*document, [](Filters& f) { f.names_exclude = u8s("*"); });
    EXPECT_FALSE(document->is_filtered_out(*top));
    apply_filters(*document, [](Filters& f) {
        f.ignore_present[0] = f.ignore_present[1] = true;
        f.ignore_hidden = true;
    });
    EXPECT_FALSE(document->is_filtered_out(*top));
    // All filters are off again, so the verdict on "both" below can come only from its absence.
    apply_filters(*document, [](Filters&) {});
    ZPFolderDiffTreeObject* both = object_at(*document, "both");
    SFolderItemDiffStatus& record = status(both);
    for (bool& present : record.identities.present)
        present = false;
    EXPECT_TRUE(document->is_filtered_out(*both));
}

TEST_F(FolderStatistics, DisplayFilterByOutcomeAndOptions)
{
    python("for r in 'LRA': os.makedirs(r + '/d')\n"
           "for f in ['same', 'diff', 'raw', 'conflict', 'sides_equal', 'd/in']:\n"
           "    for r in 'LRA': open(r + '/' + f, 'w').write(f)\n");
    DocumentPtr two = open(gui_type_diff2, "LR");
    DocumentPtr three = open(gui_type_diff3);
    // Gives an item its outcome and returns its tree object, which is what the display questions
    // take. Leaving `resolved` false keeps the decision with the default rules.
    auto compare = [&](Document& document, const char* path, const char* equal, bool resolved) {
        SFolderItemDiffStatus& record = item(document, path);
        record.set_identities(document, compared(record, equal), nullptr);
        if (resolved)
            record.resolution_action = SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_copy, 0);
        return object_at(document, path);
    };
    ZPFolderDiffTreeObject* same = compare(*two, "same", "LR", true);
    ZPFolderDiffTreeObject* diff = compare(*two, "diff", "", true);
    // Has the same identities as "diff"; only the missing action sets them apart. Diff2's rules
    // leave a difference open, and an open difference is shown as a conflict.
    ZPFolderDiffTreeObject* conflict = compare(*two, "conflict", "", false);
    ZPFolderDiffTreeObject* raw = object_at(*two, "raw");
    // Left and right agree while the ancestor differs, which needs a document with three sources.
    ZPFolderDiffTreeObject* sides_equal = compare(*three, "sides_equal", "LR", true);
    using Filters = SZPVindleFoldersFiltersOptions;
    // The inner lambda copies the three values because it outlives this call: it is kept in the
    // rows and runs later.
    auto only = [](bool identical, bool different, bool conflicts) {
        return [=](Filters& f) {
            f.display_identical = identical;
            f.display_different = different;
            f.display_conflicts = conflicts;
        };
    };
    // A file not compared goes with the different ones, as it may still turn out to differ. An
    // open conflict follows display_conflicts alone, so showing different files does not bring it
    // into view.
    const struct
    {
        const char* label;
        Document* document;
        std::function<void(Filters&)> filters;
        ZPFolderDiffTreeObject* object;
        bool displayed;
    } rows[] = {
        {"all on, identical", two.pointer(), only(true, true, true), same, true},
        {"all on, conflict", two.pointer(), only(true, true, true), conflict, true},
        {"all off, different", two.pointer(), only(false, false, false), diff, false},
        {"all off, identical", two.pointer(), only(false, false, false), same, false},
        {"identical only, identical", two.pointer(), only(true, false, false), same, true},
        {"identical only, different", two.pointer(), only(true, false, false), diff, false},
        {"identical only, not compared", two.pointer(), only(true, false, false), raw, false},
        {"different only, not compared", two.pointer(), only(false, true, false), raw, true},
        {"different only, conflict", two.pointer(), only(false, true, false), conflict, false},
        {"conflicts only, conflict", two.pointer(), only(false, false, true), conflict, true},
        {"three-way, left and right identical", three.pointer(),
         [](Filters& f) { f.hide_identical_source_target = true; }, sides_equal, false},
        {"three-way, without the hiding key", three.pointer(), only(true, true, true), sides_equal, true},
    };
    for (const auto& row : rows)
    {
        apply_filters(*row.document, row.filters);
        EXPECT_EQ(row.displayed, row.document->is_item_displayed(*row.object, nullptr)) << row.label;
        EXPECT_EQ(row.displayed, row.object->get_item_status()->displayed) << row.label;
    }

    // A comparison of single files shows everything.
    apply_filters(*two, only(false, false, false));
    ZPSourcesCache& caches = *two->get_sources_cache();
    for (int role = 0; role < 2; ++role)
    {
        // Writes the cached answers by hand: both sources are said to have been looked at and to
        // be no folders, though on disk they are.
        caches[role].folder_answered = true;
        caches[role].is_folder = false;
    }
    EXPECT_TRUE(two->is_item_displayed(*diff, nullptr));
    // Takes the answers back. The checks below need the filters to work again, and they do not
    // while the sources count as single files.
    for (int role = 0; role < 2; ++role)
        caches[role].folder_answered = false;

    // An identical folder listed completely hides when empty of differences; its verdict is
    // final only once nothing is pending.
    ZPFolderDiffTreeObject* folder = compare(*two, "d", "LR", true);
    compare(*two, "d/in", "LR", true);
    apply_filters(*two, [](Filters& f) { f.hide_empty_identical_folders = true; });
    // The folder's verdict rests on the counts of its contents. Until the queue is empty those
    // counts are not settled and the verdict is not final.
    two->process_pending_work();
    bool final_verdict = false;
    EXPECT_FALSE(two->is_item_displayed(*folder, &final_verdict));
    EXPECT_TRUE(final_verdict);
    SFolderItemDiffStatus& record = status(folder);
    // The contents are as identical as before, but an unfinished listing could still bring a
    // difference, so the folder stays in view and the verdict is marked as open to change.
    record.children_complete = false;
    EXPECT_TRUE(two->is_item_displayed(*folder, &final_verdict)) << "listing pending";
    EXPECT_FALSE(final_verdict);
    record.children_complete = true;
    compare(*two, "d/in", "", true);
    two->process_pending_work();
    EXPECT_TRUE(two->is_item_displayed(*folder, nullptr)) << "a difference inside";
}

TEST_F(FolderStatistics, VisibilityStoresTheVerdictAndShowHiddenItemsShowsAll)
{
    python("for r in 'LR': os.makedirs(r)\n"
           "for f in ['L/same', 'R/same', 'L/left']:\n"
           "    open(f, 'w').write(f)\n");
    DocumentPtr document = open(gui_type_diff2, "LR");
    SFolderItemDiffStatus& same = item(*document, "same");
    same.set_identities(*document, compared(same, "LR"), nullptr);
    // Set while the record still waits in the queue after set_identities, so the pass below sees
    // both the identities and the action without a further update call.
    same.resolution_action = SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_copy, 0);
    document->process_pending_work();
    EXPECT_EQ(1u, value(document->item_tree().root()->content_statistics, fstat_unchanged));
    Document::ItemIterator node;
    ASSERT_EQ(0, document->find_item_by_path(u8s("same"), &ui, kRoleUndefined, node).code());
    ZPTreePresenter::SPContext context;

    // Hidden by the display filter: the verdict is stored, its count leaves the root.
    apply_filters(*document, [](SZPVindleFoldersFiltersOptions& f) { f.display_identical = false; });
    EXPECT_FALSE(Document::static_compute_visibility(context, node, document.pointer()));
    // The stored flag must change along with the answer, since the totals leave out items by this
    // flag.
    EXPECT_FALSE(same.displayed);
    EXPECT_EQ(0u, summary(*document)[fstat_unchanged]);
    // Shown whatever the filter.
    apply_filters(*document, [](SZPVindleFoldersFiltersOptions& f) {
        // Both keys are on: the filter rejects the item and show_hidden_items overrides that for
        // the view only. The item is visible but stays out of the counts, so showing hidden items
        // does not change the totals.
        f.display_identical = false;
        f.show_hidden_items = true;
    });
    EXPECT_TRUE(Document::static_compute_visibility(context, node, document.pointer()));
    EXPECT_FALSE(same.displayed) << "the verdict stays the filter's";
    EXPECT_EQ(0u, same.displayed_when_counted ? 1u : 0u);

    // An item on no side is invisible.
    ASSERT_EQ(0, document->find_item_by_path(u8s("left"), &ui, kRoleUndefined, node).code());
    ASSERT_FALSE(node.IsEnd());
    ZPFolderDiffTreeObject* left = fnAsFolderDiffTreeObject(node->object.pointer());
    ASSERT_NE(nullptr, left);
    // Takes away the only side this file has. show_hidden_items is still on from the step above,
    // so even that setting does not show an item without sides.
    left->set_side_object(0, ZPTreeObjectPtr());
    EXPECT_FALSE(Document::static_compute_visibility(context, node, document.pointer()));
}

TEST_F(FolderStatistics, ChildrenCompletionSettlesListingsAndFailuresStayPending)
{
    ZubSmartPtr<MemoryFileSystem> memory(new MemoryFileSystem());
    // The file system lives in memory, so the test can make a listing fail at a chosen moment.
    memory->list_kinds = true;
    for (const char* folder : {"/L", "/R", "/L/ok", "/R/ok", "/L/bad", "/R/bad"})
        memory->add_folder(folder);
    memory->add_file("/L/ok/f", "f");
    memory->add_file("/R/ok/f", "g");
    memory->add_file("/L/bad/f", "f");
    SDocumentSpec spec;
    spec.urls[0] = memory->url("/L");
    spec.urls[1] = memory->url("/R");
    // Uses load and not open, because open would list the whole tree, and the test needs folders
    // that have not been listed yet.
    DocumentPtr document = load(spec);
    ZPGuiTemplatedObjectManagement& management = document->object_management();
    ZubDescriptiveError error;
    // Feeds the root alone. Its listing completes and brings in "ok" and "bad", which themselves
    // still wait for theirs.
    ASSERT_EQ(0, management.feed_node(management.root(), 2, &ui, error, nullptr).code());
    ZPFolderDiffTreeObject* ok = object_at(*document, "ok");
    ZPFolderDiffTreeObject* bad = object_at(*document, "bad");
    ASSERT_TRUE(ok && bad);
    EXPECT_TRUE(document->item_tree().root()->children_complete);
    EXPECT_FALSE(status(ok).children_complete) << "not listed yet";

    Document::ItemIterator node;
    ASSERT_EQ(0, document->find_item_by_path(u8s("ok"), &ui, kRoleUndefined, node).code());
    ASSERT_EQ(0, management.feed_node(node, 2, &ui, error, nullptr).code());
    EXPECT_TRUE(status(ok).children_complete);
    EXPECT_TRUE(status(object_at(*document, "ok/f")).displayed) << "the children's verdicts";

    // Switched on after "ok" has been listed, so only the listing of "bad" runs into it.
    memory->listing_failure = 1023;
    ASSERT_EQ(0, document->find_item_by_path(u8s("bad"), &ui, kRoleUndefined, node).code());
    // The result is not checked since this call is meant to fail; the checks below look at what
    // the failure leaves in the record.
    management.feed_node(node, 2, &ui, error, nullptr);
    EXPECT_FALSE(status(bad).children_complete);
    EXPECT_TRUE(document->has_failed_listing(*bad));
    EXPECT_TRUE(document->is_item_displayed(*bad, nullptr)) << "errors stay in sight";
    document->process_pending_work();
    // Of the two folders, "ok" has been listed and "bad" has not, so one is still to be listed
    // while both count as folders.
    EXPECT_EQ(1u, summary(*document)[fstat_folders_to_list]) << "the failed listing";
    EXPECT_EQ(2u, summary(*document)[fstat_folders]);

    // Ignored, it no longer waits for a listing.
    SFolderItemDiffStatus& failed = status(bad);
    failed.ignored_by_user = true;
    // ignored_by_user is a plain field, so the record has to be queued by this call before the
    // next summary can take the folder out of the waiting ones.
    failed.update_differences_summary(*document, nullptr);
    EXPECT_EQ(0u, summary(*document)[fstat_folders_to_list]);
}

namespace
{
// A scheduler with comparisons waiting.
class PendingComparisons : public IZPVDFolderDocumentServices
{
public:
    std::int64_t pending_comparisons_count() const override { return count; }
    std::int64_t count = 0;
};

DocumentPtr summary_document(std::int32_t gui)
{
    // The document is created by its class name through the wxWidgets registry. The cast gives
    // null if the name is unknown or stands for another class.
    DocumentPtr document(dynamic_cast<Document*>(wxCreateDynamicObject("ZPVindleFoldersDocument")));
    NQNoUserInterface ui;
    // Set up without any source, so it has a mode but no items. The text is then made only from
    // the values the test passes in.
    EXPECT_EQ(0, document->setup_document(nullptr, ZPVindleDocument::SOptions(gui), nullptr, nullptr,
                                          SMergeDocumentActivity(), false, &ui)
                     .code());
    return document;
}

std::string colour(const ZubColour& value)
{
    return str8(ZubColour::to_string(value));
}

std::string summary_text(std::int32_t gui, const Stats& values, std::int64_t pending = 0)
{
    DocumentPtr document = summary_document(gui);
    PendingComparisons scheduler;
    scheduler.count = pending;
    // The document is given the address of a local object. It has to be taken back before this
    // function returns, hence the null set at the end.
    document->set_services(&scheduler);
    ZubDataSet set;
    if (!values.empty())
        set.set_profile(ZPVindleFoldersDocumentType::instance().get_statistics_profile());
    // With no values the set keeps no profile at all, which is the case the first row of the text
    // test covers.
    for (const auto& [id, count] : values)
        set.set_value(id, count);
    const std::string text =
        str8(Document::format_summary(*document, set, SZPVindleDisplayOptions()));
    document->set_services(nullptr);
    return text;
}
} // namespace

TEST(FolderSummaryText, EntriesFollowTheModeAndTheScheduler)
{
    const SZPVindleDisplayOptions display;
    // The change, insertion and deletion colours pass through fnGetSummaryMarkupColour, whereas
    // those for identical items and conflicts are used as they stand in the options. The expected
    // text has to follow the same split.
    const std::string changes = colour(fnGetSummaryMarkupColour(display, display.changed_text_bgcolor));
    const std::string insertions = colour(fnGetSummaryMarkupColour(display, display.inserted_text_bgcolor));
    const std::string deletions = colour(fnGetSummaryMarkupColour(display, display.deleted_text_bgcolor));
    const std::string identical = colour(display.unchanged_text_bgcolor);
    const std::string conflicts = colour(display.conflict_marker.bgcolor);
    // Each entry begins with " - " and ends in a space, so two spaces stand between neighbours, as
    // in "0 changes  - <S". Only 1 takes the singular; 0 is written as "0 changes".
    auto entries = [&](int c, int i, int d, int u) {
        return " - <S B='" + changes + "' P='#000'/> " + std::to_string(c) + (c == 1 ? " change " : " changes ") +
               " - <S B='" + insertions + "' P='#000'/> " + std::to_string(i) +
               (i == 1 ? " insertion " : " insertions ") + " - <S B='" + deletions + "' P='#000'/> " +
               std::to_string(d) + (d == 1 ? " deletion " : " deletions ") + " - <S B='" + identical +
               "' P='#000'/> " + std::to_string(u) + " identical ";
    };
    // The merge modes always end with the conflicts, even when there are 0, while diff2 leaves
    // them out although the row passes 4. The modes none, show and edit stop after the folders,
    // and none says nothing of the 3 comparisons that wait.
    const struct
    {
        const char* label;
        std::int32_t gui;
        Stats values;
        std::int64_t pending;
        std::string expected;
    } rows[] = {
        {"no values, merge2", gui_type_merge2, {}, 0,
         "0 folders (0 to be listed)" + entries(0, 0, 0, 0) + " - <b><s f='" + conflicts +
             "'>0 conflicts</s></b>"},
        {"read-only diff2, one folder", gui_type_diff2,
         {{fstat_folders, 1}, {fstat_folders_to_list, 1}, {fstat_changed, 2}, {fstat_inserted, 1},
          {fstat_deleted, 3}, {fstat_unchanged, 5}, {fstat_conflicting, 4}},
         0, "1 folder (1 to be listed)" + entries(2, 1, 3, 5)},
        {"merge3 with pending comparisons", gui_type_merge3,
         {{fstat_folders, 2}, {fstat_conflicting, 1}}, 3,
         "2 folders (0 to be listed) - 3 pending comparisons " + entries(0, 0, 0, 0) +
             " - <b><s f='" + conflicts + "'>1 conflict</s></b>"},
        {"none", gui_type_none, {{fstat_folders, 3}}, 3, "3 folders (0 to be listed)"},
        {"show", gui_type_show, {{fstat_folders, 3}}, 0, "3 folders (0 to be listed)"},
        {"edit", gui_type_edit, {{fstat_folders, 3}}, 0, "3 folders (0 to be listed)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, summary_text(row.gui, row.values, row.pending)) << row.label;
}

namespace
{
class FolderSummaryCatalogue : public vindle_test::CatalogueLocaleTest
{
protected:
    // Fills the static members that SetUp reads, so the catalogue is compiled once for a suite and
    // not for each test. It has to run before the first SetUp.
    static void use_catalogue(const std::string& language)
    {
        s_language = language;
        s_catalogue = vindle_test::build_test_catalogue(
            "folder-summary", language,
            data_path("translations/nordtafel-pallwick-vindle-" + language + ".po"),
            "nordtafel-pallwick-vindle");
    }
    static void SetUpTestSuite() { use_catalogue("pl"); }
    // The application's catalogue in place of the foundation's.
    void SetUp() override
    {
        ASSERT_FALSE(s_catalogue.prefix.empty()) << "msgfmt failed: " << s_catalogue.output;
        // Creating a wxLocale makes it the current one, so a locale left over from an earlier test
        // would mix with this one.
        ASSERT_EQ(wxGetLocale(), nullptr);
        m_locale = std::make_unique<wxLocale>();
        // Flags of 0 keep wxWidgets from loading its own standard catalogue, so translations come
        // only from the one added below.
        ASSERT_TRUE(m_locale->Init(wxLANGUAGE_DEFAULT, 0));
        // Has to stand between the other two calls: Init sets the language from the system, and
        // AddCatalog loads the file for whatever language is set at that moment.
        wxTranslations::Get()->SetLanguage(s_language);
        ASSERT_TRUE(m_locale->AddCatalog("nordtafel-pallwick-vindle"));
    }
};
} // namespace

// msgfmt compiles the catalogue; its plural rule picks the word for 0, 1, 2 and 5.
TEST_F(FolderSummaryCatalogue, WordsFollowTheCataloguePluralRule)
{
    // The Polish rule has three forms: one for 1, one for numbers such as 2, and one that both 0
    // and 5 take. The four rows therefore reach every form, and 0 shows that it does not share the
    // form of 1.
    const struct
    {
        std::uint64_t n;
        const char* folders;
        const char* changes;
    } rows[] = {{0, "folderów", "zmian"}, {1, "folder", "zmiana"}, {2, "foldery", "zmiany"},
                {5, "folderów", "zmian"}};
    for (const auto& row : rows)
    {
        const std::string text = summary_text(gui_type_diff2, {{fstat_folders, row.n}, {fstat_changed, row.n}});
        const std::string count = std::to_string(row.n);
        // Position 0 means that the text starts with the folder count, with no untranslated words
        // before it.
        EXPECT_EQ(0u, text.find(count + " " + row.folders + " (0 do wylistowania)")) << text;
        // The "/> " is the end of the colour mark before an entry. With it the search cannot match
        // the folder count, which uses the same number but has no mark.
        EXPECT_NE(std::string::npos, text.find("/> " + count + " " + row.changes + " ")) << text;
    }
}

namespace
{
class FaultySummaryCatalogue : public FolderSummaryCatalogue
{
protected:
    // Replaces the base's function of the same name, so this suite builds the Czech catalogue and
    // the inherited SetUp then loads that one.
    static void SetUpTestSuite() { use_catalogue("cs"); }
};
} // namespace

// A translated format asking for other arguments is never given to printf.
TEST_F(FaultySummaryCatalogue, AFormatWithOtherConversionsFallsBackToTheOriginal)
{
    // Proves that the faulty translation was loaded and found. Without this check, a missing
    // catalogue would give the same English text and the test would pass for the wrong reason.
    ASSERT_EQ("%s %s %s %s %n",
              str8(zub_translate("%ld %s (%ld to be listed)", "nordtafel-pallwick-vindle")));
    // The original format takes a number, a word and a number, while the translation asks for four
    // strings and a %n. Given those arguments, printf would read numbers as pointers, so the
    // summary has to use the original. The mode none keeps the text to this one format.
    EXPECT_EQ("2 folders (1 to be listed)",
              summary_text(gui_type_none, {{fstat_folders, 2}, {fstat_folders_to_list, 1}}));
}
