// Zub::Text::FoldedPositions: adding and merging folds with the order and content of
// the notifications, the fold flag word, edits through the editor (before, after,
// inside and at the edges of folds), unfolding by position and all at once, clearing,
// placeholder lengths, locating positions, re-entrant listeners, and a seeded run
// against a naive model over a plain string.
#include "Zub/zublib/text/FoldedPositions.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/SChange.h"
#include "tests/Zub/zublib/text/FoldedTextTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using fold_test::digits;
using fold_test::FoldedFixture;
using fold_test::folds_of;
using fold_test::Model;
using fold_test::read_all;
using fold_test::replay;
using fold_test::ULL;
using fold_test::operator<<;
using Fold = Model::Fold;
using Zub::Differentiation::Seq::SChange;
using Entries = std::vector<std::string>;

// Follows one fold through the ways it can be seen: the store's two lengths, the text read through
// the enumerator, the notifications and the stored SChange. The later tests rely on these same
// views.
TEST(FoldedPositions, AddFoldReadsPlaceholderAndNotifiesInOrder)
{
    FoldedFixture f(digits(100));
    f.folds.add_fold({10, 20}, 3, 5);

    // Folding {10, 20} takes 10 units out of the folded text and puts a 3-unit placeholder in: 100
    // - 10 + 3 = 93. The full length does not change, since folding never touches the text itself.
    EXPECT_EQ(f.folds.get_folded_length(), 93u);
    EXPECT_EQ(f.folds.get_full_length(), 100u);
    EXPECT_EQ(f.folded->get_length(), 93u);
    EXPECT_EQ(read_all(*f.folded), digits(10) + "###" + digits(100).substr(20));
    // The fold listener is told first, in full positions with the placeholder length. The change
    // listener follows with a replacement in folded positions: at 10, 10 old units give way to 3
    // new ones.
    EXPECT_EQ(f.log.entries, (Entries{"contract 10 20 3", "evolved 7 10 10 3"}));

    // Flag word: kind 5 in bits 9 to 24, nothing else (the change list's bits 28 and 31
    // are 0 on a new change).
    SChange fold = f.folds.get_fold(0);
    EXPECT_EQ(fold.flags, 5u << 9);
    EXPECT_EQ(f.folds.get_fold_kind(0), 5u);
    // A fold is stored as a change between two sides, in the order full start, folded start, full
    // end, folded end, flags. Side 0 spans 10 to 20 and side 1 spans 10 to 13.
    EXPECT_EQ(fold, SChange(10, 10, 20, 13, 5u << 9));

    // The widest kind stays inside its bits.
    f.folds.add_fold({50, 60}, 0, 0xFFFF);
    EXPECT_EQ(f.folds.get_fold(1).flags, 0xFFFFu << 9);
    EXPECT_EQ(f.folds.get_fold(1).flags & (SChange::sub_associations_bit | SChange::free_bit), 0u);
}

// A new fold that overlaps existing ones does not nest inside them or cut them. It is widened to
// their outer edges, replaces them, and gives the whole range its own placeholder length and kind.
TEST(FoldedPositions, FoldOverTwoFoldsMergesThemAtTheWidenedFoldedStart)
{
    FoldedFixture f(digits(100));
    f.folds.add_fold({2, 5}, 1, 0);
    f.folds.add_fold({10, 20}, 3, 0);
    f.folds.add_fold({30, 40}, 2, 0);
    // 100 units less 3, 10 and 10, plus placeholders of 1, 3 and 2, leave 83. In folded positions
    // the three folds sit at 2 to 3, 8 to 11 and 21 to 23.
    ASSERT_EQ(f.folds.get_folded_length(), 83u);
    std::string before = read_all(*f.folded);
    f.log = {};

    f.folds.add_fold({15, 35}, 4, 1);

    EXPECT_EQ(folds_of(f.folds), (std::vector<Fold>{{2, 5, 1}, {10, 40, 4}}));
    // Folded start of the widened range: 10 - 3 + 1.
    EXPECT_EQ(f.folds.get_fold(1), SChange(10, 8, 40, 12, 1u << 9));
    EXPECT_EQ(f.folds.get_folded_length(), 72u);
    // The contract carries the widened range 10 to 40, not the 15 to 35 that was asked for. The
    // replacement covers folded 8 to 23, which is the old 3-unit placeholder, the 10 units between
    // the folds and the old 2-unit placeholder. Those 15 units become 4, so the length goes from
    // 83 to 72.
    EXPECT_EQ(f.log.entries, (Entries{"contract 10 40 4", "evolved 7 8 15 4"}));
    // Applying the logged replacements to the old folded text must give the text read now, so a
    // listener can keep up from the notifications alone.
    EXPECT_EQ(replay(before, f.log.replacements, read_all(*f.folded)), read_all(*f.folded));

    // Table: which ranges merge with the folds {2,5} and {10,40}.
    struct Case
    {
        ULL r0, r1;
        std::vector<Fold> expected;
    };
    const Case cases[] = {
        {40, 45, {{2, 5, 1}, {10, 40, 4}, {40, 45, 9}}}, // adjacent at the end: apart
        {6, 10, {{2, 5, 1}, {6, 10, 9}, {10, 40, 4}}},   // adjacent at the start: apart
        {4, 11, {{2, 40, 9}}},                           // overlaps both
        {20, 20, {{2, 5, 1}, {10, 40, 9}}},              // empty, inside: refolds
        {10, 10, {{2, 5, 1}, {10, 40, 4}}},              // empty, at a start: nothing
        {0, 100, {{0, 100, 9}}},                         // everything
    };
    for (const Case& c : cases)
    {
        FoldedFixture g(digits(100));
        g.folds.add_fold({2, 5}, 1, 0);
        g.folds.add_fold({10, 40}, 4, 0);
        // The model is given its two folds ready-made, so only the fold under test goes through
        // its merging code.
        Model model{digits(100), {{2, 5, 1}, {10, 40, 4}}};
        model.add_fold(c.r0, c.r1, 9);
        g.folds.add_fold({c.r0, c.r1}, 9, 0);
        EXPECT_EQ(folds_of(g.folds), c.expected) << c.r0 << ".." << c.r1;
        // The model is held to the written-out table as well, so that a mistake shared by store
        // and model cannot pass as agreement. The seeded run at the end leans on the model being
        // right.
        EXPECT_EQ(model.folds, c.expected) << c.r0 << ".." << c.r1;
        EXPECT_EQ(read_all(*g.folded), model.folded()) << c.r0 << ".." << c.r1;
    }

    // The range ends one unit past the 100-unit text. The refusal must come before anything is
    // changed, so the folds made above are still there afterwards.
    auto bad = vindle_test::thrown_by([&] { f.folds.add_fold({90, 101}, 1, 0); });
    EXPECT_EQ(bad.code, 1003);
    EXPECT_EQ(folds_of(f.folds), (std::vector<Fold>{{2, 5, 1}, {10, 40, 4}}));
}

// Folds {10,20} (3 units) and {40,50} (2 units) over 100 digits, then one edit of the
// editor; the store must agree with the model and tell what the table says.
TEST(FoldedPositions, EditsThroughTheEditorMoveKeepOrUnfoldFolds)
{
    struct Case
    {
        const char* name;
        ULL start, removed;
        std::string inserted;
        std::vector<Fold> folds;
        Entries expands;
    };
    // An edit that only touches a fold's edge leaves it folded: an insert at 10 pushes the first
    // fold to 13, while one at 20 leaves it in place. An edit that reaches inside unfolds it, even
    // for its last unit. Folds behind the edit move by inserted minus removed units, so replacing
    // 3 units with "ab" at 12 takes the second from 40 to 39. Removing 20 to 40 brings the two
    // folds together at 20 without merging them.
    const Case cases[] = {
        {"insert before all", 0, 0, "abcde", {{15, 25, 3}, {45, 55, 2}}, {}},
        {"insert after last", 60, 0, "abc", {{10, 20, 3}, {40, 50, 2}}, {}},
        {"insert at the end", 100, 0, "abc", {{10, 20, 3}, {40, 50, 2}}, {}},
        {"insert inside", 15, 0, "x", {{41, 51, 2}}, {"expand 10 muted"}},
        {"insert at a start", 10, 0, "xyz", {{13, 23, 3}, {43, 53, 2}}, {}},
        {"insert at an end", 20, 0, "xyz", {{10, 20, 3}, {43, 53, 2}}, {}},
        {"remove over both", 18, 24, "", {}, {"expand 10 muted", "expand 40 muted"}},
        {"replace inside", 12, 3, "ab", {{39, 49, 2}}, {"expand 10 muted"}},
        {"remove between", 20, 20, "", {{10, 20, 3}, {20, 30, 2}}, {}},
        {"remove up to a start", 5, 5, "", {{5, 15, 3}, {35, 45, 2}}, {}},
        {"remove a fold's last unit", 19, 1, "", {{39, 49, 2}}, {"expand 10 muted"}},
        {"remove the whole text", 0, 100, "", {}, {"expand 10 muted", "expand 40 muted"}},
    };
    for (const Case& c : cases)
    {
        FoldedFixture f(digits(100));
        f.folds.add_fold({10, 20}, 3, 0);
        f.folds.add_fold({40, 50}, 2, 0);
        Model model{digits(100), {{10, 20, 3}, {40, 50, 2}}};
        std::string before = read_all(*f.folded);
        // Drops the two contracts and their replacements, so that the log holds only what the
        // splice causes.
        f.log = {};

        f.editor->splice({c.start, c.removed}, vindle_test::utf8(c.inserted));
        model.edit(c.start, c.removed, c.inserted);

        std::string after = read_all(*f.folded);
        EXPECT_EQ(folds_of(f.folds), c.folds) << c.name;
        EXPECT_EQ(model.folds, c.folds) << c.name;
        EXPECT_EQ(after, model.folded()) << c.name;
        EXPECT_EQ(f.folds.get_full_length(), model.text.size()) << c.name;
        // The expected expand entries all read "muted", so this checks that the flag is down again
        // once the edit is over, also for the edits that unfold nothing.
        EXPECT_FALSE(f.folds.is_fold_listener_muted()) << c.name;
        Entries expands;
        for (const auto& e : f.log.entries)
            if (e.rfind("expand", 0) == 0)
                expands.push_back(e);
        EXPECT_EQ(expands, c.expands) << c.name;
        // Expansions come first, then exactly one replacement that turns the old folded
        // text into the new one.
        ASSERT_EQ(f.log.replacements.size(), 1u) << c.name;
        // With exactly one replacement in the log, finding it as the last entry proves that the
        // expansions were told before it.
        EXPECT_EQ(f.log.entries.back().rfind("evolved", 0), 0u) << c.name;
        EXPECT_EQ(replay(before, f.log.replacements, after), after) << c.name;
    }
}

// Muting silences only the fold listener. The change listener must still hear of every
// replacement, or whoever mirrors the folded text would lose track of it.
TEST(FoldedPositions, MutedStoreKeepsTheFoldListenerQuiet)
{
    FoldedFixture f(digits(100));
    // The setter returns the previous state, false here and true when it is switched back below,
    // so a caller can restore what it found.
    EXPECT_FALSE(f.folds.set_fold_listener_muted(true));
    f.folds.add_fold({10, 20}, 3, 0);
    f.editor->insert(15, vindle_test::utf8("x"));
    EXPECT_TRUE(f.folds.set_fold_listener_muted(false));
    // Neither the contract nor the expand is logged. The insert unfolds the fold, so the 3-unit
    // placeholder gives way to 11 units: the 10 hidden ones and the "x".
    EXPECT_EQ(f.log.entries, (Entries{"evolved 7 10 10 3", "evolved 7 10 3 11"}));
}

TEST(FoldedPositions, SetFullLengthUnfoldsWhatReachesPastTheNewEnd)
{
    FoldedFixture f(digits(100));
    // With no editor watched, the store learns of a new length only through set_full_length.
    f.folds.set_text_editor(nullptr);
    f.folds.add_fold({10, 20}, 3, 0);
    f.folds.add_fold({40, 50}, 2, 0);
    f.log = {};

    // Full position 50 is folded 35, since the two folds hide 7 and 8 units net. The 50 units
    // behind it go, which gives the entry "evolved 7 35 50 0".
    f.folds.set_full_length(50); // the fold ends exactly there: kept
    EXPECT_EQ(folds_of(f.folds), (std::vector<Fold>{{10, 20, 3}, {40, 50, 2}}));
    EXPECT_EQ(f.folds.get_folded_length(), 35u);
    // The fold {40, 50} now reaches past the end and is unfolded. Its 2 placeholder units at
    // folded 33 are replaced by the 5 units from 40 to 45 that remain, so the length is 33 + 5 =
    // 38.
    f.folds.set_full_length(45);
    EXPECT_EQ(folds_of(f.folds), (std::vector<Fold>{{10, 20, 3}}));
    EXPECT_EQ(f.folds.get_full_length(), 45u);
    EXPECT_EQ(f.folds.get_folded_length(), 38u);
    // Growing adds plain units at the end: 15 of them at folded 38, giving 53. The fold lost by
    // shrinking does not come back.
    f.folds.set_full_length(60);
    EXPECT_EQ(f.folds.get_folded_length(), 53u);
    EXPECT_EQ(f.log.entries, (Entries{"evolved 7 35 50 0", "expand 40 muted", "evolved 7 33 2 5",
                                      "evolved 7 38 0 15"}));
}

TEST(FoldedPositions, ExpandAtUnfoldsOneFoldWithoutMovingAnything)
{
    FoldedFixture f(digits(100));
    f.folds.add_fold({10, 20}, 3, 0);
    f.folds.add_fold({40, 50}, 2, 0);
    f.folds.add_fold({90, 100}, 1, 0);
    f.log = {};

    // The argument is a full position, and any position inside the fold will do. Here 15 finds the
    // fold that starts at 10.
    f.folds.expand_at(15);
    EXPECT_EQ(folds_of(f.folds), (std::vector<Fold>{{40, 50, 2}, {90, 100, 1}}));
    // With the fold before it gone, nothing shifts this one any more, so its folded start equals
    // its full start of 40.
    EXPECT_EQ(f.folds.get_fold(0), SChange(40, 40, 50, 42));
    EXPECT_EQ(f.folds.get_full_length(), 100u);
    EXPECT_EQ(f.log.entries, (Entries{"expand 10 muted", "evolved 7 10 3 10"}));
    EXPECT_EQ(read_all(*f.folded), digits(40) + "##" + digits(100).substr(50, 40) + "#");

    // At a fold's start, and at the text's end (the fold that ends there).
    f.log = {};
    f.folds.expand_at(40);
    // Position 100 is behind the last unit and a fold's end normally lies outside it, so this is
    // the one place where an end position still finds its fold, here {90, 100}.
    f.folds.expand_at(100);
    EXPECT_EQ(f.folds.nb_folds(), 0u);
    EXPECT_EQ(f.log.entries, (Entries{"expand 40 muted", "evolved 7 40 2 10", "expand 90 muted",
                                      "evolved 7 90 1 10"}));
    EXPECT_EQ(read_all(*f.folded), digits(100));

    // On an empty text nothing happens.
    FoldedFixture empty("");
    empty.log = {};
    empty.folds.expand_at(0);
    EXPECT_TRUE(empty.log.entries.empty());
}

TEST(FoldedPositions, ExpandAllClearFoldsAndPlaceholderLengths)
{
    FoldedFixture f(digits(100));
    f.folds.add_fold({10, 20}, 3, 0);
    f.folds.add_fold({40, 50}, 2, 0);
    f.folds.add_fold({60, 61}, 1, 0);
    std::string before = read_all(*f.folded);
    f.log = {};

    // One replacement per changed fold, sent after every fold is updated.
    std::vector<std::vector<Fold>> seen;
    // Reads the folds from within each notification. Both calls must already see all three lengths
    // at 1, which shows that no listener meets a half-updated store.
    f.change_listener.on_evolved = [&](const auto&) { seen.push_back(folds_of(f.folds)); };
    f.folds.set_placeholder_lengths(1);
    const std::vector<Fold> all_one{{10, 20, 1}, {40, 50, 1}, {60, 61, 1}};
    EXPECT_EQ(folds_of(f.folds), all_one);
    // The third fold already has length 1 and is not told. The second stood at folded 33 but is
    // told at 31, because the first replacement has shortened the text by 2. Replacements are
    // therefore meant to be applied one after another.
    EXPECT_EQ(f.log.entries, (Entries{"evolved 7 10 3 1", "evolved 7 31 2 1"}));
    EXPECT_EQ(seen, (std::vector<std::vector<Fold>>{all_one, all_one}));
    EXPECT_EQ(f.folds.get_folded_length(), 100u - 10 - 10 - 1 + 3);
    EXPECT_EQ(replay(before, f.log.replacements, read_all(*f.folded)), read_all(*f.folded));
    // Taken off so that the unfolding below does not add to the list.
    f.change_listener.on_evolved = nullptr;

    f.log = {};
    f.folds.expand_all();
    EXPECT_EQ(f.folds.nb_folds(), 0u);
    EXPECT_EQ(f.folds.get_folded_length(), 100u);
    // The folds are opened from front to back, so each one's folded start has caught up with its
    // full start by the time it is told: 10, 40 and 60.
    EXPECT_EQ(f.log.entries, (Entries{"expand 10 muted", "evolved 7 10 1 10", "expand 40 muted",
                                      "evolved 7 40 1 10", "expand 60 muted", "evolved 7 60 1 1"}));

    f.folds.add_fold({10, 20}, 3, 0);
    f.log = {};
    // Unlike expand_all this resets the store: both lengths drop to 0 along with the folds, and
    // neither listener hears of it.
    f.folds.clear_folds();
    EXPECT_EQ(f.folds.nb_folds(), 0u);
    EXPECT_EQ(f.folds.get_full_length(), 0u);
    EXPECT_EQ(f.folds.get_folded_length(), 0u);
    EXPECT_TRUE(f.log.entries.empty());
}

TEST(FoldedPositions, LocateAndPlaceholderTexts)
{
    FoldedFixture f(digits(100));
    f.folds.add_fold({10, 20}, 3, 2);
    f.folds.add_fold({40, 50}, 0, 0); // empty placeholder at folded 33
    struct Case
    {
        unsigned side;
        ULL position;
        bool inside;
        unsigned long index;
    };
    // Side 0 takes full positions and side 1 folded ones. A start counts as inside and an end does
    // not. Outside a fold, the index is the number of folds that lie before the position, so it is
    // also the index of the next fold. The empty placeholder at folded 33 covers no unit, so 33 is
    // already behind it: not inside, index 2.
    const Case cases[] = {
        {0, 0, false, 0},  {0, 9, false, 0},  {0, 10, true, 0},  {0, 19, true, 0},
        {0, 20, false, 1}, {0, 40, true, 1},  {0, 50, false, 2}, {0, 100, false, 2},
        {1, 9, false, 0},  {1, 10, true, 0},  {1, 12, true, 0},  {1, 13, false, 1},
        {1, 33, false, 2}, {1, 34, false, 2},
    };
    for (const Case& c : cases)
    {
        auto at = f.folds.locate(c.side, c.position);
        EXPECT_EQ(at.inside, c.inside) << c.side << ":" << c.position;
        EXPECT_EQ(at.index, c.index) << c.side << ":" << c.position;
    }

    // Full 15 and folded 11 both fall in the first fold, so either side leads to the same
    // placeholder text.
    EXPECT_EQ(vindle_test::bytes_of(f.folds.get_folded_block_text_at(0, 15, ZubEnc::utf8)), "###");
    EXPECT_EQ(vindle_test::bytes_of(f.folds.get_folded_block_text_at(1, 11, ZubEnc::utf8)), "###");
    // Full position 25 lies between the two folds, where there is no placeholder to ask for.
    auto outside =
        vindle_test::thrown_by([&] { f.folds.get_folded_block_text_at(0, 25, ZubEnc::utf8); });
    EXPECT_EQ(outside.code, 1003);
    EXPECT_EQ(outside.message, "bad position in get_folded_block_text_at");

    // Without a provider a placeholder reads as empty text in the requested encoding.
    f.folds.set_placeholder_provider(nullptr);
    ZubDescStr none = f.folds.get_folded_block_text_at(0, 15, ZubEnc::utf16_le);
    EXPECT_TRUE(none.is_empty());
    EXPECT_EQ(none.get_encoding(), ZubEnc::utf16_le);
}

TEST(FoldedPositions, ListenersMayFoldAndUnfoldFromTheirCallbacks)
{
    FoldedFixture f(digits(100));
    f.folds.add_fold({10, 20}, 3, 0);
    f.folds.add_fold({40, 50}, 2, 0);
    f.folds.add_fold({70, 80}, 1, 0);
    Model model{digits(100), {{10, 20, 3}, {40, 50, 2}, {70, 80, 1}}};

    // Unfolding one fold unfolds the last one too, and folds a new stretch.
    f.fold_listener.on_expand = [&](ULL position)
    {
        // Limits the nested calls to the fold that the edit itself opens, so the unfolding of 75
        // could not start them again.
        if (position == 10)
        {
            f.folds.expand_at(75);
            f.folds.add_fold({90, 95}, 2, 0);
        }
    };
    f.editor->insert(15, vindle_test::utf8("ab"));
    // The model repeats the nested calls before the insert, as they run in positions of the old
    // text. Writing the unit at 70 over itself opens that fold without changing the text. The
    // insert then moves the new fold from {90, 95} to {92, 97}.
    model.edit(70, 1, model.text.substr(70, 1));
    model.add_fold(90, 95, 2);
    model.edit(15, 0, "ab");

    EXPECT_EQ(folds_of(f.folds), model.folds);
    EXPECT_EQ(read_all(*f.folded), model.folded());
    EXPECT_FALSE(f.folds.is_fold_listener_muted());
    // The nested calls did not reach the listener again.
    EXPECT_EQ(std::count_if(f.log.entries.begin(), f.log.entries.end(),
                            [](const std::string& e) { return e.rfind("expand", 0) == 0; }),
              1);

    // A listener that folds again from ch_contract does not recurse.
    int contracts = 0;
    f.fold_listener.on_expand = nullptr;
    f.fold_listener.on_contract = [&]
    {
        ++contracts;
        f.folds.add_fold({0, 2}, 1, 0);
    };
    f.folds.add_fold({30, 35}, 1, 0);
    EXPECT_EQ(contracts, 1);
    // The nested call was kept from the listener but not ignored: its fold {0, 2} is now the first
    // in the store.
    EXPECT_EQ(f.folds.get_fold(0).start[0], 0u);
}

// The store refers to its editor without keeping it alive, so it has to notice when the editor
// goes away.
TEST(FoldedPositions, FollowsOnlyTheWatchedEditorWhileItLives)
{
    // Held by pointer so that the fixture, and the store in it, can be destroyed inside the test
    // after its editor.
    auto f = std::make_unique<FoldedFixture>(digits(100));
    f->folds.add_fold({10, 20}, 3, 0);
    EXPECT_EQ(f->folds.get_text_editor(), f->editor.pointer());

    // Another editor's edits do not reach the store.
    ZubSmartPtr<Zub::GapBufferTextEditor> other(new Zub::GapBufferTextEditor(ZubEnc::utf8));
    other->set_text(vindle_test::utf8(digits(100)));
    other->insert(0, vindle_test::utf8("abc"));
    EXPECT_EQ(folds_of(f->folds), (std::vector<Fold>{{10, 20, 3}}));

    // The editor dies first: the watch ends, the folds stay, the store dies cleanly.
    f->folded = nullptr;
    f->editor = nullptr;
    EXPECT_EQ(f->folds.get_text_editor(), nullptr);
    EXPECT_EQ(folds_of(f->folds), (std::vector<Fold>{{10, 20, 3}}));
    f.reset();
}

// Random edits, folds, unfolds and placeholder changes against the naive model: same
// folds, same folded text, and the replacements told turn each folded text into the next.
TEST(FoldedPositions, SeededRunAgreesWithNaiveModel)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        // Each seed starts with a new generator, fixture and model, so a failing run can be
        // repeated from its seed alone.
        std::mt19937 rng(seed);
        FoldedFixture f(digits(200));
        Model model{digits(200), {}};
        for (int step = 0; step < 150; ++step)
        {
            std::string before = read_all(*f.folded);
            // Emptied at each step, so that the replay below covers this step's replacements only.
            f.log = {};
            const ULL length = model.text.size();
            // Draws from 0 to n with both ends included, so that edits, folds and unfolds also
            // land exactly at the end of the text.
            auto any = [&](ULL n) { return n == 0 ? 0 : ULL(rng() % (n + 1)); };
            int op = rng() % 10;
            std::string what;
            if (op < 4)
            {
                // At most 6 units are removed, clipped to what is left behind s, because the model
                // and the store must both be given a range within the text.
                ULL s = any(length), n = std::min<ULL>(any(6), length - s);
                std::string ins = std::string(rng() % 4, char('a' + rng() % 26));
                what = "splice " + std::to_string(s) + " " + std::to_string(n) + " +" +
                       std::to_string(ins.size());
                f.editor->splice({s, n}, vindle_test::utf8(ins));
                model.edit(s, n, ins);
            }
            else if (op < 8)
            {
                // The range spans up to 20 units and is clipped to the text. It may be empty,
                // which refolds the fold around it or does nothing, as in the merge table.
                ULL a = any(length), b = std::min<ULL>(length, a + any(20));
                ULL p = rng() % 5;
                what = "fold " + std::to_string(a) + " " + std::to_string(b);
                f.folds.add_fold({a, b}, p, 0);
                model.add_fold(a, b, p);
            }
            else if (op < 9)
            {
                ULL q = any(length);
                what = "expand_at " + std::to_string(q);
                f.folds.expand_at(q);
                model.expand_at(q);
            }
            else
            {
                ULL p = rng() % 4;
                what = "placeholders " + std::to_string(p);
                f.folds.set_placeholder_lengths(p);
                for (auto& fold : model.folds)
                    fold.length = p;
            }
            std::string after = read_all(*f.folded);
            // Stops at the first difference, since every later step would build on states that no
            // longer match. The message names the seed, the step and the operation.
            ASSERT_EQ(folds_of(f.folds), model.folds)
                << "seed " << seed << " step " << step << " " << what;
            ASSERT_EQ(after, model.folded()) << "seed " << seed << " step " << step << " " << what;
            ASSERT_EQ(f.folds.get_full_length(), model.text.size());
            ASSERT_EQ(replay(before, f.log.replacements, after), after)
                << "seed " << seed << " step " << step << " " << what;
        }
    }
}

} // namespace
