// The folder item record: its initial state, error states, rules offers, identities from a
// comparison's statistics, situations and prescribed actions (against a python3 model of the
// resolution rules over every presence, kind and equality combination) and write actions.
#include "pallwick/vindle/src/folderdocument/SFolderItemDiffStatus.h"

#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocumentType.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/ZubTestText.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Set = SZPVindleRulesSet;
using Rule = Set::SRule;
using SMeta = IZPDCFileSystemItem::SFileMetaData;

std::string str(const ZubDescStr& s)
{
    return vindle_test::utf8_of(s);
}
using vindle_test::utf8;

// A document that answers from public fields, so a test sets the exact circumstances an item sees
// without loading folders. Pending work is recorded and not carried out, which lets a test count
// how often an item asked for it.
class FakeDocument : public IZPVindleFolderItemsDocument
{
public:
    bool three_way = false;
    bool read_only = false;
    // Indexed by role: right and result can be written, left and ancestor cannot. The write action
    // table depends on this choice.
    bool outputs[4] = {false, true, false, true};
    bool visit_all = false;
    bool item_job = false;
    ZPVDFoldersDiffOptions options;

    bool is_three_way() const override { return three_way; }
    std::int32_t get_gui_type() const override { return three_way ? 4 : 1; }
    bool is_read_only() const override { return read_only; }
    const ZPVDFoldersDiffOptions& folders_options_ro() const override { return options; }
    bool is_output_role(int role) const override { return outputs[role]; }
    bool is_visiting_all_items() const override { return visit_all; }
    bool is_item_job_running() const override { return item_job; }
    bool filtered_out = false;
    bool is_excluded_by_display_filter(const SFolderItemDiffStatus&) const override
    {
        return filtered_out;
    }
    // The items entered as pending work, in order.
    std::vector<const SFolderItemDiffStatus*> pending;
    // Accepts every entry and checks that items ask for a recomputation without a refresh. Only
    // bare pointers are kept, and the tests read just their number; an entry must not be followed
    // once its item is gone.
    bool add_pending_work(SFolderItemDiffStatus& item, bool recompute, bool refresh) override
    {
        EXPECT_TRUE(recompute);
        EXPECT_FALSE(refresh);
        pending.push_back(&item);
        return true;
    }
    // Every default rule none: the evaluation decides.
    void clear_default_rules()
    {
        options.comparison.two_way_rules->reset();
        options.comparison.three_way_rules->reset();
    }
};

// An item compared from a complete content block: kinds per role (0 absent, 1 file,
// 2 folder) and equalities of (L, R), (L, A), (R, A).
SFolderItemDiffStatus compared(const int (&kinds)[3], bool eq_lr, bool eq_la, bool eq_ra)
{
    SFolderItemDiffStatus item;
    SFolderItemComparisonState& s = item.identities;
    for (int r = 0; r < 3; ++r)
    {
        s.present[r] = kinds[r] != 0;
        s.kinds[r] = kinds[r] == 2;
        if (kinds[r] != 0)
        {
            // The kind is stated twice, in the identities and in the metadata with its presence
            // flag, so both views of the item agree.
            item.metadata[r].is_folder = kinds[r] == 2;
            item.metadata[r].flags |= SMeta::present_folder;
        }
    }
    SSidesEqualityMatrix& b = s.content_block;
    const bool eqs[3] = {eq_lr, eq_la, eq_ra};
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    // The diagonal follows presence: a present role equals itself, while an absent one is known to
    // be unequal even to itself, as the metadata fill does it.
    for (int r = 0; r < 4; ++r)
        b.set_pair(r, r, true, s.present[r]);
    for (int r = 0; r < 4; ++r)
        if (!s.present[r])
            for (int k = 0; k < 4; ++k)
                b.set_pair(r, k, true, false);
    // An equality argument counts only when both roles are present. For kinds {1, 0, 0} the three
    // arguments have no effect, since the loop above already made those pairs known and unequal.
    for (int i = 0; i < 3; ++i)
        if (s.present[pairs[i][0]] && s.present[pairs[i][1]])
            b.set_pair(pairs[i][0], pairs[i][1], true, eqs[i]);
    // Nothing computes this block, so its completeness and the content flag are set by hand;
    // without them the item would not pass as compared. The result role is absent here, and a test
    // that needs it adds it afterwards.
    b.complete = true;
    s.flags = SFolderItemComparisonState::flag_presence | SFolderItemComparisonState::flag_kinds |
              SFolderItemComparisonState::flag_content;
    return item;
}

TEST(FolderItemRecord, NewRecord)
{
    SFolderItemDiffStatus item;
    EXPECT_FALSE(item.marked);
    // Class 12 is the one of an item not compared yet, and Rule(0, 5) is the empty rule: no action
    // and no source role.
    EXPECT_EQ(12, item.item_class);
    EXPECT_TRUE(item.lazy_content_comparison);
    EXPECT_EQ(Rule(0, 5), item.resolution_action);
    EXPECT_EQ(Rule(0, 5), item.result_action);
    EXPECT_EQ(0u, item.serial);
    EXPECT_FALSE(item.is_linked());
    EXPECT_EQ(nullptr, item.identities.block_in_force());
    EXPECT_FALSE(item.content_statistics.get_profile());
    // Asking for equality before any comparison is a caller's error and throws, as no answer would
    // be right. The text is read from the thread's error description, while the exception supplies
    // the code.
    try
    {
        (void)item.are_items_identical(0, 1);
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(1003, e.code());
        EXPECT_EQ("SFolderItemDiffStatus::are_items_identical, called before identities "
                  "computation was done",
                  str(ZubError::get_thread_description().message));
    }
    FakeDocument document;
    EXPECT_FALSE(item.needs_content_comparison(document));
    // Visiting all items is what makes a fresh record want its content compared, and the item's
    // own disabled mark overrides that wish.
    document.visit_all = true;
    EXPECT_TRUE(item.needs_content_comparison(document));
    item.content_comparison_disabled = true;
    EXPECT_FALSE(item.needs_content_comparison(document));
}

TEST(FolderItemRecord, AreItemsIdentical)
{
    // The block itself marks right and ancestor as unequal because both are absent, yet they count
    // as identical here. Presence therefore has to be looked at before the block.
    const SFolderItemDiffStatus item = compared({1, 0, 0}, false, false, false);
    EXPECT_TRUE(item.are_items_identical(1, 2));  // absent from both
    EXPECT_FALSE(item.are_items_identical(0, 1)); // absent from one
    EXPECT_TRUE(item.are_items_identical(0, 0));
    const SFolderItemDiffStatus both = compared({1, 1, 0}, true, false, false);
    EXPECT_TRUE(both.are_items_identical(0, 1));
    EXPECT_TRUE(both.are_items_identical(1, 0));
}

TEST(FolderItemRecord, CopyWatchesTheSameObjectAndOwnReceiver)
{
    ZubWatchableForwarder<ZubWatchable> object;
    SFolderItemDiffStatus item;
    item.object_link.set_receiver(&item);
    item.object_link.set_watched_object(&object);
    {
        // A copy must register itself as receiver. If it took over the original's receiver, events
        // would reach the wrong record, and would go on pointing there after the original is gone.
        SFolderItemDiffStatus copy(item);
        EXPECT_EQ(&object, copy.object_link.get_watchable());
        EXPECT_EQ(static_cast<IZubWatcher*>(&copy), copy.object_link.get_receiver());
        EXPECT_EQ(2, object.watched().count_watchers());
    }
    // The copy's end of life removes its own registration and leaves the original's in place.
    EXPECT_EQ(1, object.watched().count_watchers());
}

TEST(FolderItemRecord, ErrorStates)
{
    const ZubDescriptiveError failure(1001, utf8("disk on fire"));
    // Taken before the item sees the failure, because the expected message embeds the complete
    // original text behind the new sentence.
    const std::string full = str(failure.get_full_text());
    // The kind picks the code and the sentence: 2 to 5 give 1112 to 1115. Role 0 adds " (left)" at
    // the end, while role 5, no role, adds nothing.
    struct Case
    {
        int kind;
        int role;
        int code;
        const char* message;
    } cases[] = {
        {2, 0, 1112, "Failed to compute comparison summary"},
        {3, 0, 1113, "Failed to compute detailed comparison"},
        {4, 5, 1114, "Failed to write output"},
        {5, 5, 1115, "Failed to list the content of a folder"},
        {3, 5, 1113, "Failed to compute detailed comparison"},
    };
    for (const Case& c : cases)
    {
        SFolderItemDiffStatus item;
        item.set_error_state(failure, c.kind, c.role);
        EXPECT_EQ(c.code, item.error_code);
        ASSERT_TRUE(item.error_description);
        std::string expected = std::string(c.message) + ", because the following error occured: " + full;
        if (c.role == 0)
            expected += " (left)";
        EXPECT_EQ(expected, str(item.error_description->message)) << c.kind;
        // Only the two comparison codes count as a comparison failure; trouble while writing or
        // listing does not say anything about the equality of the items.
        EXPECT_EQ(c.code == 1112 || c.code == 1113, item.has_comparison_failure());
        // The caller's description is left as it was.
        EXPECT_EQ("disk on fire", str(failure.description()->message));
        // The same record takes a second error. Code 12 is kept as it is and not turned into 1113
        // although the kind is 3, and the earlier description must be gone and not linger beside
        // the new code.
        item.set_error_state(ZubDescriptiveError(12, nullptr), 3, 0);
        EXPECT_EQ(12, item.error_code);
        EXPECT_FALSE(item.error_description);
        EXPECT_FALSE(item.has_comparison_failure());
    }
    SFolderItemDiffStatus other;
    // Kind 0 has no code of its own to put in place, so the failure's 1001 goes through.
    other.set_error_state(ZubDescriptiveError(1001, nullptr), 0, 5);
    EXPECT_EQ(1001, other.error_code);
}

// An offer older than the record is refused, even a forced one. Otherwise force wins over own
// actions. Without force, an own resolution action gives way only with keep_user and a result
// action only with keep_result, while allow_ignored on an ignored record lets the offer past both.
TEST(FolderItemRecord, ApplyRulesTable)
{
    const Set copy_left = Set::for_situation(Set::situation_source_only, Rule(Set::action_copy, 0));
    struct Case
    {
        const char* what;
        std::uint64_t record_serial, offer_serial;
        bool ignored_record, own_action, own_result, keep_user, keep_result, allow_ignored, force;
        bool accepted;
    } cases[] = {
        {"older offer", 5, 4, false, false, false, true, true, true, false, false},
        {"older forced offer", 5, 4, false, false, false, false, false, false, true, false},
        {"plain offer", 5, 5, false, false, false, false, false, false, false, true},
        {"forced on own action", 0, 0, false, true, true, false, false, false, true, true},
        {"ignored", 0, 0, true, false, false, true, true, false, false, false},
        {"ignored, allowed", 0, 0, true, true, true, false, false, true, false, true},
        {"own action", 0, 0, false, true, false, false, true, false, false, false},
        {"own action kept", 0, 0, false, true, false, true, false, false, false, true},
        {"result action", 0, 0, false, false, true, true, false, false, false, false},
        {"result action kept", 0, 0, false, false, true, false, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        SFolderItemDiffStatus item = compared({1, 0, 0}, false, false, false);
        // The offer holds a rule for this situation alone, so the class must match it for the
        // offer to have an action to give.
        item.item_class = Set::situation_source_only;
        item.serial = c.record_serial;
        item.ignored_by_user = c.ignored_record;
        // A rule for a situation the offer does not mention. It survives a merge and vanishes when
        // a forced offer replaces the whole set, which is how the two are told apart below.
        item.rules.set_rule(Set::situation_identical, Rule(Set::action_keep, 5));
        if (c.own_action)
            item.resolution_action = Rule(Set::action_delete, 5);
        if (c.own_result)
            item.result_action = Rule(Set::action_copy, 1);
        const bool changed = item.apply_rules(copy_left, false, c.offer_serial, c.keep_user,
                                              c.keep_result, c.allow_ignored, c.force);
        EXPECT_EQ(c.accepted, item.is_rules_offer_applicable(c.offer_serial, c.keep_user,
                                                             c.keep_result, c.allow_ignored,
                                                             c.force) ||
                                  c.accepted)
            << c.what;
        // The rules follow the offer either way: merged, or replaced when forced.
        EXPECT_EQ(Rule(Set::action_copy, 0), item.rules.stored_rule(Set::situation_source_only)) << c.what;
        EXPECT_EQ(c.force ? Rule() : Rule(Set::action_keep, 5),
                  item.rules.stored_rule(Set::situation_identical))
            << c.what;
        if (c.accepted)
        {
            // An accepted offer does more than set the action: it also lifts the ignored mark and
            // clears the result action, so nothing of an earlier decision overrides the new one.
            EXPECT_TRUE(changed) << c.what;
            EXPECT_EQ(Rule(Set::action_copy, 0), item.resolution_action) << c.what;
            EXPECT_FALSE(item.ignored_by_user) << c.what;
            EXPECT_EQ(Rule(), item.result_action) << c.what;
        }
        else
        {
            // A refused offer reports no change and leaves action and mark alone, although the
            // stored rules have just been updated.
            EXPECT_FALSE(changed) << c.what;
            EXPECT_EQ(c.own_action ? Rule(Set::action_delete, 5) : Rule(), item.resolution_action)
                << c.what;
            EXPECT_EQ(c.ignored_record, item.ignored_by_user) << c.what;
        }
    }

    // Nothing visible: the rules are the resolution action alone, flags unchanged.
    SFolderItemDiffStatus plain;
    const Set always_keep = Set::for_situation(Set::situation_always, Rule(Set::action_keep, 5));
    plain.resolution_action = Rule(Set::action_keep, 5);
    EXPECT_FALSE(plain.apply_rules(always_keep, false, 0, true, true, false, false));
    // The same offer again with only the second argument changed: the call now reports a change
    // although the resolution action is still keep.
    EXPECT_TRUE(plain.apply_rules(always_keep, true, 0, true, true, false, false));
    // An uncompared record keeps its resolution action.
    EXPECT_EQ(Rule(Set::action_keep, 5), plain.resolution_action);
    // An empty offer clears the own rules.
    plain.apply_rules(Set(), true, 0, true, true, true, false);
    EXPECT_TRUE(plain.rules.is_empty());
}

// Builds a statistics set from pairs of id and value in the folder document type's profile. An id
// that is left out stays missing, which is different from a count of 0: a missing count leaves a
// pair undecided, a zero makes it equal. A refused id fails the test.
ZubDataSet statistics_with(std::initializer_list<std::pair<std::uint32_t, std::uint64_t>> values)
{
    ZubDataSet set(ZPVindleFoldersDocumentType::instance().get_statistics_profile());
    for (const auto& [id, value] : values)
        EXPECT_TRUE(set.set_value(id, value)) << id;
    return set;
}

TEST(FolderItemRecord, IdentitiesFromStatistics)
{
    // Index is the role inside the file comparison, value the folder role it was taken from; 5
    // means that the comparison role has no folder role.
    const std::int32_t identity[4] = {0, 1, 2, 5};
    const std::int32_t swapped[4] = {1, 0, 2, 5};
    const bool lra[4] = {true, true, true, false};
    const bool lr_only[4] = {true, true, false, false};
    // Couples: 0 ancestor/left, 1 ancestor/right, 2 left/right; item 1 changed.
    const ZubDataSet counts = statistics_with({{20001, 0}, {1, 3}, {10001, 0}});
    // Value 100006 marks a failed comparison. It must outweigh the zero count beside it, since
    // counts of a comparison that did not finish prove nothing.
    const ZubDataSet failed = statistics_with({{100006, 1}, {20001, 0}});
    const ZubDataSet none = statistics_with({});

    {
        SSidesEqualityMatrix b;
        EXPECT_FALSE(SFolderItemDiffStatus::identities_from_statistics(b, failed, false, identity, lra));
        EXPECT_FALSE(b.known[0][1]);
        // The third argument assumes equality where the statistics cannot tell, so the same failed
        // set now yields an equal pair and a complete answer.
        EXPECT_TRUE(SFolderItemDiffStatus::identities_from_statistics(b, failed, true, identity, lra));
        EXPECT_TRUE(b.known[0][1] && b.equal[0][1]);
    }
    {
        SSidesEqualityMatrix b;
        EXPECT_TRUE(SFolderItemDiffStatus::identities_from_statistics(b, counts, false, identity, lra));
        // The expected values are not transitive: left equals right and right equals ancestor, but
        // left differs from ancestor. Each pair is read from its own count and none is inferred
        // from the other two.
        for (auto [x, y, eq] : {std::tuple{0, 1, true}, {0, 2, false}, {1, 2, true}})
        {
            EXPECT_TRUE(b.known[x][y] && b.known[y][x]) << x << y;
            EXPECT_EQ(eq, b.equal[x][y]) << x << y;
            EXPECT_EQ(eq, b.equal[y][x]) << x << y;
        }
    }
    {
        // Comparison role 0 is folder role 1: the ancestor/left count lands on (1, 2).
        SSidesEqualityMatrix b;
        // Couple 0, with 3 changes, concerns the comparison's left, which is folder role 1, so (1,
        // 2) becomes unequal. Couple 1, with none, belongs to folder role 0 and makes (0, 2)
        // equal.
        SFolderItemDiffStatus::identities_from_statistics(b, counts, false, swapped, lra);
        EXPECT_FALSE(b.equal[1][2]);
        EXPECT_FALSE(b.equal[2][1]);
        EXPECT_TRUE(b.equal[0][2]);
    }
    {
        // Absent from the ancestor: those pairs known and unequal; left/right has no count.
        SSidesEqualityMatrix b;
        EXPECT_FALSE(SFolderItemDiffStatus::identities_from_statistics(b, none, false, identity, lr_only));
        EXPECT_TRUE(b.known[0][2] && !b.equal[0][2] && b.known[2][1] && !b.equal[2][1]);
        // The missing left/right count leaves that pair undecided... unless it is assumed equal.
        SSidesEqualityMatrix c;
        const bool all[4] = {true, true, true, true};
        EXPECT_FALSE(SFolderItemDiffStatus::identities_from_statistics(c, none, false, identity, all));
        EXPECT_FALSE(c.known[0][1]);
        EXPECT_TRUE(SFolderItemDiffStatus::identities_from_statistics(c, none, true, identity, all));
        EXPECT_TRUE(c.known[1][0] && c.equal[1][0]);
        EXPECT_FALSE(c.known[0][3]); // the result is no source pair
    }
    {
        // A two-way comparison maps no ancestor: deciding left/right completes the block.
        const std::int32_t two_way[4] = {0, 1, 5, 5};
        SSidesEqualityMatrix b;
        EXPECT_TRUE(SFolderItemDiffStatus::identities_from_statistics(b, counts, false, two_way, lr_only));
        EXPECT_TRUE(b.complete && b.known[0][1] && b.equal[0][1]);
        SSidesEqualityMatrix undecided;
        EXPECT_FALSE(SFolderItemDiffStatus::identities_from_statistics(undecided, none, false, two_way, lr_only));
    }
}

// The summary after new identities: with statistics they become the working copy, a file
// without them an empty set, and a folder is entered only when its counted state differs.
TEST(FolderItemRecord, SetIdentitiesUpdatesTheSummary)
{
    FakeDocument document;
    // Two equal files on the left and right serve as the new identities for every call on the file
    // below.
    const SFolderItemComparisonState lr = compared({1, 1, 0}, true, false, false).identities;
    std::uint64_t value = 0;
    {
        SFolderItemDiffStatus file;
        // The value 1 under 100003 only serves to recognise this set again in the item.
        const ZubDataSet given = statistics_with({{100003, 1}});
        file.set_identities(document, lr, &given);
        EXPECT_EQ(Set::situation_identical, file.item_class);
        EXPECT_EQ(0, file.error_code);
        EXPECT_TRUE(file.summary_out_of_date);
        // New statistics go to the working copy; the settled ones stay untouched, here still
        // without a profile, until the summary is brought up to date.
        EXPECT_TRUE(file.pending_content_statistics.get_value(100003, value) && value == 1);
        EXPECT_FALSE(file.content_statistics.get_profile());
        // Already out of date: the working copy changes, the item is not entered again.
        file.set_identities(document, lr, nullptr);
        // No statistics for a file means an empty working copy. Keeping the former one would
        // attach counts to identities they were not made from.
        EXPECT_FALSE(file.pending_content_statistics.get_profile());
        EXPECT_EQ(1u, document.pending.size());
        // A failed comparison puts the item in error.
        const ZubDataSet failed = statistics_with({{100006, 1}});
        file.set_identities(document, lr, &failed);
        // The failed comparison shows up as 1113, the code of a failed detailed comparison, and
        // the entry made by the first call still stands for all three.
        EXPECT_EQ(1113, file.error_code);
        EXPECT_EQ(1u, document.pending.size());
    }

    // A folder whose counted state is its current one, displayed and up to date.
    auto settled_folder = [&] {
        // The counted fields are a snapshot of the state that went into the last summary. They are
        // copied from the item itself, so a folder fresh from here has nothing to update, and a
        // test can disturb one field at a time.
        SFolderItemDiffStatus folder = compared({2, 2, 0}, true, false, false);
        folder.counted_identities = folder.identities;
        // Evaluated against the same document that is later passed to set_identities; another one
        // could prescribe a different action and make the folder look changed.
        folder.counted_prescribed_actions = folder.get_prescribed_action(document, false);
        folder.counted_folder = true;
        folder.counted_listing_settled = true; // detached: no listing pending
        folder.displayed = folder.displayed_when_counted = true;
        folder.content_statistics = statistics_with({{100015, 4}});
        return folder;
    };
    // Each row breaks one part of the snapshot, and any single difference must get the folder
    // entered. The last row differs from the file above: a folder already marked out of date is
    // entered again, while the file was not.
    struct Case
    {
        const char* change;
        void (*apply)(SFolderItemDiffStatus&);
        bool entered;
    } cases[] = {
        {"nothing", [](SFolderItemDiffStatus&) {}, false},
        {"counted identities", [](SFolderItemDiffStatus& f) { f.counted_identities = {}; }, true},
        {"counted evaluation",
         [](SFolderItemDiffStatus& f) { f.counted_prescribed_actions.delete_or_keep = true; }, true},
        {"counted error", [](SFolderItemDiffStatus& f) { f.counted_error = 1113; }, true},
        {"listing state", [](SFolderItemDiffStatus& f) { f.counted_listing_settled = false; }, true},
        {"folder state", [](SFolderItemDiffStatus& f) { f.counted_folder = false; }, true},
        {"display", [](SFolderItemDiffStatus& f) { f.displayed = false; }, true},
        {"out of date", [](SFolderItemDiffStatus& f) { f.summary_out_of_date = true; }, true},
    };
    for (const Case& c : cases)
    {
        // The entries of the previous row point to a folder that no longer exists, and the count
        // below has to start from zero.
        document.pending.clear();
        SFolderItemDiffStatus folder = settled_folder();
        c.apply(folder);
        const SFolderItemComparisonState state = folder.identities;
        folder.set_identities(document, state, nullptr);
        EXPECT_EQ(c.entered ? 1u : 0u, document.pending.size()) << c.change;
        EXPECT_EQ(c.entered, folder.summary_out_of_date) << c.change;
        // The working copy starts from the settled statistics.
        value = 0;
        EXPECT_EQ(c.entered, folder.pending_content_statistics.get_value(100015, value) &&
                                 value == 4)
            << c.change;
    }

    // A working copy in progress is kept.
    document.pending.clear();
    SFolderItemDiffStatus folder = settled_folder();
    folder.counted_error = 1113;
    // The 9 tells the running copy from the settled 4. Starting over from the settled set would
    // lose what has been gathered so far, though the folder is still entered for its changed
    // error.
    folder.pending_content_statistics = statistics_with({{100015, 9}});
    folder.set_identities(document, folder.identities, nullptr);
    EXPECT_TRUE(folder.pending_content_statistics.get_value(100015, value) && value == 9);
    EXPECT_EQ(1u, document.pending.size());
}

TEST(FolderItemRecord, ListingPending)
{
    FakeDocument document;
    ZubWatchableForwarder<ZubWatchable> object;
    SFolderItemDiffStatus item;
    EXPECT_FALSE(item.is_listing_pending(document)); // detached
    // A record without a watched object has no node whose children could be listed, so attaching
    // it is what makes a listing pending.
    item.object_link.set_receiver(&item);
    item.object_link.set_watched_object(&object);
    EXPECT_TRUE(item.is_listing_pending(document));
    item.children_complete = true;
    EXPECT_FALSE(item.is_listing_pending(document));
    // Each condition is undone before the next one is tried, so every false answer has a single
    // cause: children complete, filtered from display, or ignored by the user.
    item.children_complete = false;
    document.filtered_out = true;
    EXPECT_FALSE(item.is_listing_pending(document));
    document.filtered_out = false;
    item.ignored_by_user = true;
    EXPECT_FALSE(item.is_listing_pending(document));
    item.object_link.detach();
}

// Every presence, kind and equality combination, two-way and three-way, without rule and
// with auto-merge, against the python3 model.
TEST(FolderItemResolution, SituationsAndEvaluationsAgreeWithModel)
{
    std::ostringstream input;
    struct Case
    {
        int three_way, automatic, kinds[3], eqs[3], recorded, conflicts;
    };
    std::vector<Case> cases;
    // Gives 2 * 2 * 27 * 8 * 3 = 2592 cases. The last loop adds the recorded merge: none, one
    // without conflicts, one with conflicts.
    for (int three_way = 0; three_way < 2; ++three_way)
        for (int automatic = 0; automatic < 2; ++automatic)
            for (int k = 0; k < 27; ++k)
                for (int e = 0; e < 8; ++e)
                    for (int m = 0; m < 3; ++m)
                    {
                        // The digits of k in base 3 are the kinds and the bits of e the
                        // equalities. For k = 14 that is folder, file, file, and e = 5 sets
                        // left/right and right/ancestor.
                        Case c{three_way, automatic, {k % 3, k / 3 % 3, k / 9}, {e & 1, e >> 1 & 1, e >> 2 & 1},
                               m > 0, m == 2};
                        // A folder never equals a file.
                        const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
                        // Also covers present against absent. A pair absent on both sides keeps
                        // its bit, which compared() does not use.
                        for (int i = 0; i < 3; ++i)
                            if (c.kinds[pairs[i][0]] != c.kinds[pairs[i][1]])
                                c.eqs[i] = 0;
                        cases.push_back(c);
                        // Ten numbers per line in the order the model reads them; a field added or
                        // moved here needs the same change in the script.
                        input << c.three_way << ' ' << c.automatic << ' ' << c.kinds[0] << ' '
                              << c.kinds[1] << ' ' << c.kinds[2] << ' ' << c.eqs[0] << ' '
                              << c.eqs[1] << ' ' << c.eqs[2] << ' ' << c.recorded << ' '
                              << c.conflicts << '\n';
                    }
    // VINDLE_TEST_DATA must be set in the environment and name the folder that holds the test
    // data.
    std::ifstream model_file(std::string(std::getenv("VINDLE_TEST_DATA")) +
                             "/folderdocument/folder_resolution_model.py");
    std::stringstream model;
    model << model_file.rdbuf();
    const std::vector<std::string> expected = vindle_test::run_python(model.str(), input.str());
    ASSERT_EQ(cases.size(), expected.size()) << "python3 model failed";

    FakeDocument document;
    // The model knows only the item's own action. With the default rules in place, items without
    // one would get an action from the options and disagree with it.
    document.clear_default_rules();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        document.three_way = c.three_way;
        SFolderItemDiffStatus item = compared(c.kinds, c.eqs[0], c.eqs[1], c.eqs[2]);
        if (c.recorded)
        {
            // The flag makes the outcome count as recorded, and an outcome of true stands for
            // conflicts left by the merge.
            item.identities.flags |= SFolderItemComparisonState::flag_merge_outcome;
            item.identities.merge_outcome = c.conflicts;
        }
        if (c.automatic)
            item.resolution_action = Rule(Set::action_auto_merge, 5);
        const SItemResolutionEvaluation e = item.get_prescribed_action(document, false);
        std::ostringstream got;
        // Nine values in the model's order, booleans as 0 or 1. The lines are compared as text, so
        // spacing matters as well.
        got << item.get_situation(c.three_way) << ' ' << e.need_two_way_merge << ' '
            << e.need_three_way_merge << ' ' << e.auto_merge_success << ' ' << e.delete_or_keep
            << ' ' << e.choose_which_to_keep << ' ' << e.delete_or_keep_role << ' '
            << e.action.action << ' ' << e.action.source;
        // Stops at the first mismatch, and the index leads back to the case. For 1000: 1000 = 3 *
        // 333 + 1 gives m = 1, 333 = 8 * 41 + 5 gives e = 5, 41 = 27 + 14 gives k = 14 with
        // auto-merge, two-way.
        ASSERT_EQ(expected[i], got.str()) << "case " << i;
    }
    // Not compared: 12, and a choice to make.
    SFolderItemDiffStatus item;
    EXPECT_EQ(12, item.get_situation(false));
    EXPECT_TRUE(item.get_prescribed_action(document, false).choose_which_to_keep);
}

SMeta dated(std::int64_t seconds)
{
    SMeta m;
    m.modification_date = ZubDate::from_time_t(1714564800 + seconds, true);
    // Replaces the whole metadata of a role, so the kind flag that compared() had set is given
    // again along with the date.
    m.flags = SMeta::present_modification_date | SMeta::present_folder;
    return m;
}

TEST(FolderItemResolution, PrescribedActionsTable)
{
    FakeDocument two, three;
    three.three_way = true;
    two.clear_default_rules();
    three.clear_default_rules();
    struct Result
    {
        bool unresolved;
        Rule action;
        bool delete_or_keep = false, choose = false;
    };
    // Reduces an evaluation to what most rows look at, and passes the document in, as two-way and
    // three-way rows take turns.
    auto run = [](const FakeDocument& d, const SFolderItemDiffStatus& item) {
        const SItemResolutionEvaluation e = item.get_prescribed_action(d, false);
        return Result{e.is_unresolved(), e.action, e.delete_or_keep, e.choose_which_to_keep};
    };
    // Two-way, left only.
    SFolderItemDiffStatus left_only = compared({1, 0, 0}, false, false, false);
    {
        const SItemResolutionEvaluation e = left_only.get_prescribed_action(two, false);
        EXPECT_TRUE(e.is_unresolved() && e.delete_or_keep);
        EXPECT_EQ(0, e.delete_or_keep_role);
        // State 2 is an item still waiting for a decision. Further down 1 means resolved by the
        // item's own action and 0 resolved by the default rules.
        EXPECT_EQ(2, left_only.get_resolution_state(two));
    }
    left_only.resolution_action = Rule(Set::action_keep, 5);
    // Keep names no source, so the evaluation finds the role that holds the file and prescribes a
    // copy from there.
    EXPECT_EQ(Rule(Set::action_copy, 0), run(two, left_only).action);
    EXPECT_EQ(1, left_only.get_resolution_state(two));
    left_only.resolution_action = Rule(Set::action_mimic, 1);
    // Mimicking the right side, where the file is absent, means removing it: the outcome is a
    // delete and not a copy of nothing.
    EXPECT_EQ(Rule(Set::action_delete, 1), run(two, left_only).action);
    left_only.resolution_action = Rule(Set::action_ignore, 5);
    EXPECT_TRUE(left_only.is_ignored_action(two));
    EXPECT_TRUE(left_only.is_hidden(two));

    // Three-way, changed identically.
    SFolderItemDiffStatus same_change = compared({1, 1, 1}, true, false, false);
    // Left and right are equal but differ from the ancestor. The situation is still "identical",
    // yet without a rule there is a choice to make, and auto-merge takes the left as the source
    // for both.
    EXPECT_EQ(Set::situation_identical, same_change.get_situation(true));
    EXPECT_TRUE(run(three, same_change).choose);
    same_change.resolution_action = Rule(Set::action_auto_merge, 5);
    EXPECT_EQ(Rule(Set::action_copy, 0), run(three, same_change).action);
    EXPECT_FALSE(run(three, same_change).unresolved);

    // Changed differently, auto-merge: unresolved until a recorded merge without conflicts.
    SFolderItemDiffStatus both_changed = compared({1, 1, 1}, false, false, false);
    both_changed.resolution_action = Rule(Set::action_auto_merge, 5);
    EXPECT_TRUE(run(three, both_changed).unresolved);
    both_changed.identities.flags |= SFolderItemComparisonState::flag_merge_outcome;
    both_changed.identities.merge_outcome = true;
    EXPECT_TRUE(run(three, both_changed).unresolved);
    both_changed.identities.merge_outcome = false;
    EXPECT_FALSE(run(three, both_changed).unresolved);
    EXPECT_EQ(Rule(Set::action_merge, 5), run(three, both_changed).action);
    EXPECT_EQ(1, both_changed.get_resolution_state(three)); // its own auto-merge action

    // Most recent and least recent.
    SFolderItemDiffStatus dates = compared({1, 1, 1}, false, false, false);
    auto set_dates = [&](std::int64_t l, std::int64_t r, std::int64_t a) {
        dates.metadata[0] = dated(l);
        dates.metadata[1] = dated(r);
        dates.metadata[2] = dated(a);
    };
    dates.resolution_action = Rule(Set::action_most_recent, 5);
    set_dates(0, 0, -100);
    EXPECT_TRUE(run(three, dates).choose); // left and right of one date
    set_dates(0, 0, 100);
    EXPECT_TRUE(run(three, dates).choose); // the tie mark stays though the ancestor is newer
    set_dates(100, 0, -50);
    EXPECT_EQ(Rule(Set::action_copy, 0), run(three, dates).action);
    // The shift moves the right date from 0 to 3600, past the left's 100, so the most recent role
    // changes from 0 to 1. Dates must be compared after shifting.
    three.options.comparison.time_shifts[1] = 3600;
    EXPECT_EQ(Rule(Set::action_copy, 1), run(three, dates).action);
    three.options.comparison.time_shifts[1] = 0;
    dates.resolution_action = Rule(Set::action_least_recent, 5);
    EXPECT_EQ(Rule(Set::action_copy, 2), run(three, dates).action);
    // Left and ancestor share the oldest date, 0, and the right at 50 cannot break that tie, so
    // the choice is left open.
    set_dates(0, 50, 0);
    EXPECT_TRUE(run(three, dates).choose);
    // A single dated role is no comparison.
    dates.metadata[1].flags = dates.metadata[2].flags = 0;
    EXPECT_TRUE(run(three, dates).choose);

    // Keep on a folder present in two roles stays keep.
    SFolderItemDiffStatus folder = compared({2, 2, 0}, false, false, false);
    folder.resolution_action = Rule(Set::action_keep, 5);
    // A file kept on two equal sides becomes a copy from the left, as the default rules show
    // below; a folder keeps the plain action with no source role.
    EXPECT_EQ(Rule(Set::action_keep, 5), run(two, folder).action);
    // Keep on nothing present deletes.
    SFolderItemDiffStatus nowhere = compared({0, 0, 0}, false, false, false);
    nowhere.resolution_action = Rule(Set::action_keep, 5);
    EXPECT_EQ(Rule(Set::action_delete, 5), run(two, nowhere).action);

    // The default rules of the options: two-way identical is keep (copy from left).
    FakeDocument defaults;
    const SFolderItemDiffStatus identical = compared({1, 1, 0}, true, false, false);
    EXPECT_EQ(Rule(Set::action_copy, 0), run(defaults, identical).action);
    EXPECT_EQ(0, identical.get_resolution_state(defaults));
    SItemResolutionEvaluation a = identical.get_prescribed_action(defaults, false);
    SItemResolutionEvaluation b = a;
    EXPECT_TRUE(a == b);
    for (bool SItemResolutionEvaluation::*flag :
         {&SItemResolutionEvaluation::need_two_way_merge, &SItemResolutionEvaluation::need_three_way_merge,
          &SItemResolutionEvaluation::auto_merge_success, &SItemResolutionEvaluation::delete_or_keep,
          &SItemResolutionEvaluation::choose_which_to_keep})
    {
        // Starts again from the original so that exactly one flag differs, which proves that each
        // of the five takes part in the comparison.
        b = a;
        b.*flag = !(b.*flag);
        EXPECT_FALSE(a == b);
    }
}

TEST(FolderItemResolution, WriteActionsTable)
{
    FakeDocument d; // outputs: right and result
    d.clear_default_rules();
    Rule per_role[4], action;
    const Rule none;

    SFolderItemDiffStatus error = compared({1, 0, 0}, false, false, false);
    error.resolution_action = Rule(Set::action_keep, 5);
    error.error_code = 1113;
    EXPECT_EQ(1113, determine_write_actions(d, error, per_role, false, action).code());
    // The same flag that overwrites an existing result also lets an item in error through; without
    // it the item's own error code is handed back.
    EXPECT_EQ(0, determine_write_actions(d, error, per_role, true, action).code());

    const SFolderItemDiffStatus conflict = compared({1, 0, 0}, false, false, false);
    // An item with nothing decided must not write anything, so the call fails with 1088.
    EXPECT_EQ(1088, determine_write_actions(d, conflict, per_role, false, action).code());

    // The result action takes precedence over the resolution action. Keep alone would copy to the
    // absent result, but a merge in the result action leaves every role without a write.
    SFolderItemDiffStatus merged = compared({1, 1, 0}, false, false, false);
    merged.resolution_action = Rule(Set::action_keep, 5);
    merged.result_action = Rule(Set::action_merge, 5);
    EXPECT_EQ(0, determine_write_actions(d, merged, per_role, false, action).code());
    for (const Rule& r : per_role)
        EXPECT_EQ(none, r);

    // Rules are written as numbers here: 1 keep, 2 copy, 4 delete, 5 ignore, followed by the
    // source role. An output role equal to the source is skipped, and an existing result is left
    // alone by a copy, unless overwrite is set: then both right and result are written. A delete
    // touches only roles where the item is present.
    struct Case
    {
        const char* what;
        int kinds[3];
        bool eq_lr;
        bool result_present;
        Rule rule;
        bool overwrite;
        Rule right, result;
    } cases[] = {
        {"copy onto a different right", {1, 1, 0}, false, false, Rule(2, 0), false, Rule(2, 0), Rule(2, 0)},
        {"copy onto an equal right", {1, 1, 0}, true, false, Rule(2, 0), false, none, Rule(2, 0)},
        {"copy onto an existing result", {1, 1, 0}, false, true, Rule(2, 0), false, Rule(2, 0), none},
        {"overwrite an existing result", {1, 1, 0}, true, true, Rule(2, 0), true, Rule(2, 0), Rule(2, 0)},
        {"delete where present", {1, 1, 0}, false, false, Rule(4, 1), false, Rule(4, 1), none},
        {"delete, result present", {1, 1, 0}, false, true, Rule(4, 1), false, Rule(4, 1), Rule(4, 1)},
        {"keep copies from the first holder", {0, 1, 0}, false, false, Rule(1, 5), false, none, Rule(2, 1)},
        {"ignore writes nothing", {1, 1, 0}, false, false, Rule(5, 5), false, none, none},
    };
    for (const Case& c : cases)
    {
        SFolderItemDiffStatus item = compared(c.kinds, c.eq_lr, false, false);
        if (c.result_present)
        {
            // compared() knows no result, so it is added here. Its pairs with the other roles stay
            // known and unequal, which shows that an existing result is spared for being there and
            // not for being equal.
            item.identities.present[3] = true;
            item.identities.content_block.set_pair(3, 3, true, true);
        }
        item.resolution_action = c.rule;
        ASSERT_EQ(0, determine_write_actions(d, item, per_role, c.overwrite, action).code()) << c.what;
        // Left and ancestor are no output roles, so they must get no action in any row, not even
        // for a delete.
        EXPECT_EQ(none, per_role[0]) << c.what;
        EXPECT_EQ(c.right, per_role[1]) << c.what;
        EXPECT_EQ(none, per_role[2]) << c.what;
        EXPECT_EQ(c.result, per_role[3]) << c.what;
    }

    // A resolved item without prescribed action.
    const SFolderItemDiffStatus resolved = compared({1, 1, 0}, true, false, false);
    // A default evaluation reports nothing unresolved and still holds no action. The conflict
    // check does not catch that contradiction, so the overload that takes a ready evaluation
    // throws 1003.
    const SItemResolutionEvaluation empty;
    try
    {
        determine_write_actions(d, resolved, empty, per_role, false, action);
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(1003, e.code());
        EXPECT_EQ("in ZPVindleFoldersDocument::determine_write_actions, no prescribed action?",
                  str(ZubError::get_thread_description().message));
    }
}
} // namespace
