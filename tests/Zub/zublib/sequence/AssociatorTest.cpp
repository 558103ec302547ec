// The associator: lazy computation and who hears of invalidations, roles and best
// orders, what the provider is asked, copy-on-write of its state, folded files, and
// the alignment of GNU diff's unchanged groups against diff -y.
#include "Zub/zublib/sequence/Associator.h"

#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/sequence/TAssociationListT.h"
#include "tests/support/DiffUnchangedGroups.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"
#include "tests/support/Utf8Text.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using Zub::Differentiation::SCouple;
using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using List = TAssociationListT<ULL>;
using Files = std::vector<unsigned>;

// Hands out the same couples whichever file it is asked to start from, and records each start, so
// a test can count the requests and see the file each one named.
struct Orderer : Associator::CouplesOrderer
{
    std::vector<SCouple> couples;
    std::vector<int> starts;

    void get_couples_order(int start_file, const int*, int, FixedStorage<SCouple>& out) override
    {
        starts.push_back(start_file);
        out.allocate(uint32_t(couples.size()));
        for (uint32_t k = 0; k < couples.size(); ++k)
            out[k] = couples[k];
    }
};

// Per couple a fixed list; per file its length and the stretch it says is covered.
struct Provider : Associator::AssociationsProvider
{
    std::vector<std::vector<Range2>> lists;
    std::vector<ULL> lengths;      // by file number
    std::vector<ULL> starts, ends; // by role
    int calls = 0;
    // Starts at a value that none of the tests uses as a file number, so a provider that was never
    // called cannot pass for one guided by file 0.
    unsigned guiding = ~0u;
    Files files;
    std::vector<SCouple> couples;
    std::vector<ULL> positions;
    int parameter = -1;
    bool accepted = false;

    // Records what the associator asked, then answers from the fixed lists, entry k for couple k
    // and entry r of starts and ends for role r. The at() lookups throw when a test has filled in
    // too few entries.
    void ap_compute_associations(unsigned guiding_file, const unsigned* f, uint32_t nb_files,
                                 const SCouple* c, uint32_t nb_couples,
                                 const Associator::Positions& guiding_positions,
                                 Associator::AssociationsRangeLimiter& limiter, int p,
                                 FixedStorage<Associator::ListPtr>& out,
                                 FixedStorage<Associator::ListPtr>&,
                                 Zub::SRangeDyn<ULL>& associated) override
    {
        ++calls;
        guiding = guiding_file;
        files.assign(f, f + nb_files);
        couples.assign(c, c + nb_couples);
        positions.assign(guiding_positions.data(), guiding_positions.data() + guiding_positions.nb_elem());
        parameter = p;
        // Both flags start false, so accepted becomes true just when the limiter itself sets them.
        // The range tried begins at 1000, far from the guiding position (5, 5).
        bool start_in = false, end_in = false;
        limiter.set_guiding_position(0, Zub::SPoint2<ULL>(5, 5));
        limiter.arl_is_in_range(Range2(1000, 1000, 2000, 2000), start_in, end_in);
        accepted = start_in && end_in;
        // A failed ASSERT returns from this method at once, leaving the lists in out unset; the
        // test then carries on in the associator with a failure already recorded.
        ASSERT_TRUE(associated.allocate(nb_files));
        for (uint32_t r = 0; r < nb_files; ++r)
            ASSERT_TRUE(associated.set_range(r, Zub::SRange1<ULL>(starts.at(r), ends.at(r))));
        out.allocate(nb_couples);
        for (uint32_t k = 0; k < nb_couples; ++k)
        {
            // The local pointer goes away at the end of each pass; the reference stored in out[k]
            // is what keeps the list alive for the associator.
            ZubSmartPtr<List> list(new List());
            for (const Range2& a : lists.at(k))
                list->push(a);
            out[k] = Associator::ListPtr(list.pointer());
        }
    }
    // Indexed by file number, not by role, so lengths needs an entry up to the highest file number
    // used.
    ULL ap_get_file_length(unsigned file) override { return lengths.at(file); }
};

// Several listeners share one log, so its contents show who was told, how often and in which
// order.
struct Listener : Associator::AssociatorEvents
{
    std::vector<int>* log;
    int id;
    Listener(std::vector<int>* l, int i) : log(l), id(i) {}
    void ae_invalidated(Associator&) override { log->push_back(id); }
};

// Files 4 and 9, one couple, lines 0-9 of both associated.
struct TwoFiles
{
    // Orderer and provider are declared ahead of the associator that is given their addresses, so
    // they are destroyed after it.
    Orderer orderer;
    Provider provider;
    Associator associator;
    std::vector<int> log;
    Listener first{&log, 1}, second{&log, 2};

    TwoFiles()
    {
        orderer.couples = {SCouple(4, 9)};
        provider.lists = {{Range2(0, 0, 10, 10)}};
        // Ten entries make file number 9 a valid index; each file is 20 lines long.
        provider.lengths.assign(10, 20);
        // Entry 0 is for file 4 and entry 1 for file 9, following their order in set_files.
        // Together with ends, this declares all 20 lines of both files covered, although just the
        // first ten are associated.
        provider.starts = {0, 0};
        provider.ends = {20, 20};
        const unsigned files[] = {4, 9};
        associator.set_files(files, 2, &orderer);
        associator.set_associations_provider(&provider);
        associator.add_events_sink(&first);
        associator.add_events_sink(&second);
    }
};

TEST(Associator, ComputesLazilyAndTellsListenersOfClearedMappings)
{
    TwoFiles t;
    EXPECT_EQ(t.associator.visual_length(), 20u);
    EXPECT_EQ(t.provider.calls, 1);
    EXPECT_TRUE(t.log.empty()); // nothing was computed before
    t.associator.visual_length();
    EXPECT_EQ(t.provider.calls, 1);

    t.associator.invalidate();
    t.associator.invalidate(); // already invalid: silent
    EXPECT_EQ(t.log, (std::vector<int>{1, 2}));

    // Every setter but set_files invalidates a computed mapping.
    const Zub::Text::LinesProperties* none[] = {nullptr, nullptr};
    const std::vector<std::function<void()>> setters = {
        [&] { t.associator.set_range_flag(true); },
        [&] { t.associator.set_associations_provider(&t.provider); },
        [&] { t.associator.set_lines_properties(none); },
    };
    // Each pass needs a fresh computation, because a setter called on a mapping that is already
    // invalid would leave the log empty. The log is cleared first so that it holds this setter's
    // notifications alone.
    for (const auto& set : setters)
    {
        t.log.clear();
        t.associator.ensure_computed();
        set();
        EXPECT_EQ(t.log, (std::vector<int>{1, 2}));
    }
    t.log.clear();
    t.associator.ensure_computed();
    const unsigned files[] = {4, 9};
    t.associator.set_files(files, 2, &t.orderer);
    EXPECT_TRUE(t.log.empty());
    // One computation at the start, one in each of the three passes above, and one before
    // set_files make five; set_files itself asks for nothing.
    EXPECT_EQ(t.provider.calls, 5);
}

TEST(Associator, OneFileWithoutCoupleIsOneMapping)
{
    Orderer orderer;
    Provider provider;
    // File number 3 is the index, hence the three unused entries before 37. Starts and ends go by
    // role and need one entry each.
    provider.lengths = {0, 0, 0, 37};
    provider.starts = {0};
    provider.ends = {37};
    Associator associator;
    const unsigned files[] = {3};
    associator.set_files(files, 1, &orderer);
    associator.set_associations_provider(&provider);
    const CompensatedItemsArray& m = associator.get_state().mapping();
    ASSERT_EQ(m.side_count(), 1u);
    ASSERT_EQ(m.mapping_count(0), 1u);
    EXPECT_EQ(m.mappings(0)[0].compensated, 0u);
    EXPECT_EQ(m.mappings(0)[0].dense, 0u);
    EXPECT_EQ(m.compensated_range(), Zub::SRange1<ULL>(0, 37));
    EXPECT_EQ(associator.visual_length(), 37u);
}

TEST(Associator, NewDifferencesInvalidateOnlyAroundTheAssociatedStretches)
{
    struct Case
    {
        const char* name;
        Range2 range; // side 0 in file 4, side 1 in file 9
        bool invalidates;
    };
    // Associated: [5, 15) of file 4, [20, 30) of file 9.
    const std::vector<Case> cases = {
        {"outside both", Range2(0, 0, 5, 20), false},
        {"after both", Range2(15, 30, 40, 40), false},
        {"meets the first file's", Range2(14, 0, 16, 1), true},
        {"meets the second file's", Range2(0, 29, 1, 31), true},
        {"contains the first file's", Range2(0, 0, 40, 0), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TwoFiles t;
        t.provider.starts = {5, 20};
        t.provider.ends = {15, 30};
        t.provider.lists = {{Range2(5, 20, 15, 30)}};
        // With no mapping to clear, this call must stay silent even for a range that would
        // invalidate; the count below covers both calls.
        t.associator.sde_new_differences(SCouple(4, 9), c.range); // nothing computed yet
        t.associator.ensure_computed();
        t.associator.sde_new_differences(SCouple(4, 9), c.range);
        // Two listeners are registered, so one invalidation leaves two entries.
        EXPECT_EQ(t.log.size(), c.invalidates ? 2u : 0u);
    }
    // An empty associated range inside the differences.
    TwoFiles t;
    t.provider.starts = {7, 0};
    t.provider.ends = {7, 0};
    t.provider.lists = {{}};
    t.associator.ensure_computed();
    // Side 1, [50, 60), is far from the associated [0, 0), so the invalidation must come from side
    // 0, where both ranges are empty at 7. A plain overlap test, 7 < 7, would miss it.
    t.associator.sde_new_differences(SCouple(4, 9), Range2(7, 50, 7, 60));
    EXPECT_EQ(t.log.size(), 2u);
}

// Passes when the call throws a ZubError with code 1003 and the thread's error description names
// the given file. The whole text is compared, so any change to the wording of the message shows up
// here.
void expect_unexpected_file(const std::function<void()>& call, unsigned file)
{
    try
    {
        call();
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1003);
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().message), "get_file_role: unexpected file nuber " + std::to_string(file) +
                                       ", not used by Associator");
    }
}

TEST(Associator, RolesAndBestOrders)
{
    Orderer orderer;
    Associator associator;
    try
    {
        // No files have been set yet, so there is nothing to order and the request must throw.
        associator.get_files_best_order(0);
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(e.code(), 1003);
        EXPECT_EQ(utf8_text(ZubError::get_thread_description().message), "files best order is empty");
    }
    // The numbers are neither sorted nor equal to their positions, so mixing up roles and file
    // numbers would show in the round trip below.
    const unsigned files[] = {4, 9, 2};
    associator.set_files(files, 3, &orderer);
    EXPECT_EQ(associator.ftrm_get_roles_count(), 3);
    for (int role = 0; role < 3; ++role)
        EXPECT_EQ(associator.ftrm_get_file_role(unsigned(associator.ftrm_get_file_for_role(role))), role);
    expect_unexpected_file([&] { associator.ftrm_get_file_role(7); }, 7);

    // The associator works with the orderer's address, so couples changed after set_files still
    // count. From file 9, the couple (9, 2) brings in 2, (2, 4) brings in 4, and (9, 4) adds
    // nothing new: 9, 2, 4.
    orderer.couples = {SCouple(9, 2), SCouple(2, 4), SCouple(9, 4)};
    const FixedStorage<unsigned>& order = associator.get_files_best_order(9);
    EXPECT_EQ(std::vector<unsigned>(order.data(), order.data() + order.nb_elem()),
              (std::vector<unsigned>{9, 2, 4}));
    associator.get_files_best_order(9);
    EXPECT_EQ(orderer.starts, (std::vector<int>{9})); // recomputed only for a new file
    associator.get_files_best_order(4);
    EXPECT_EQ(orderer.starts, (std::vector<int>{9, 4}));

    // A couple naming a file not in the list.
    Provider provider;
    provider.lists = {{}};
    provider.starts = {0, 0, 0};
    provider.ends = {1, 1, 1};
    // File 7 is not among 4, 9 and 2. The error must surface both when the mapping is computed and
    // when differences are reported for such a couple.
    orderer.couples = {SCouple(4, 7)};
    associator.set_associations_provider(&provider);
    expect_unexpected_file([&] { associator.ensure_computed(); }, 7);
    expect_unexpected_file([&] { associator.sde_new_differences(SCouple(7, 4), Range2()); }, 7);
}

TEST(Associator, AsksTheProviderFromTheGuidingFile)
{
    TwoFiles t;
    t.associator.ensure_computed();
    EXPECT_EQ(t.provider.guiding, 4u);
    EXPECT_EQ(t.provider.files, (Files{4, 9}));
    EXPECT_EQ(t.provider.couples, (std::vector<SCouple>{SCouple(4, 9)}));
    // One guiding position per file, both at the beginning.
    EXPECT_EQ(t.provider.positions, (std::vector<ULL>{0, 0}));
    EXPECT_EQ(t.provider.parameter, 0);
    EXPECT_TRUE(t.provider.accepted);
    EXPECT_EQ(t.orderer.starts, (std::vector<int>{4}));
    const Zub::SRangeDyn<ULL>& range = t.associator.get_state().associated_range();
    ASSERT_EQ(range.nb_elem(), 2u);
    EXPECT_EQ(range.range(1), Zub::SRange1<ULL>(0, 20));
}

TEST(Associator, ASharedStateIsCopiedBeforeAChange)
{
    TwoFiles t;
    // Taking a second reference makes the state shared, which is what forces the associator to
    // copy it at the next change.
    ZubSmartPtr<Associator::State> kept(&t.associator.get_state());
    ASSERT_EQ(kept->get_ref_count(), 2);
    t.associator.set_range_flag(true); // the associator changes its own copy
    EXPECT_TRUE(kept->is_computed());
    EXPECT_EQ(kept->mapping().compensated_range(), Zub::SRange1<ULL>(0, 20));
    // The associator has let go of the old state, leaving this test as its one holder.
    EXPECT_EQ(kept->get_ref_count(), 1);
    EXPECT_NE(&t.associator.get_state(), kept.pointer());
    EXPECT_EQ(t.log, (std::vector<int>{1, 2})); // the copy was computed: its listeners hear
}

TEST(Associator, FoldedFileIsAlignedInDisplayedLines)
{
    TwoFiles t;
    t.provider.lists = {{Range2(0, 0, 20, 20)}};
    // File 4 shows its lines 5 to 14 as one displayed line.
    ZubSmartPtr<List> folded(new List());
    folded->push(Range2(0, 0, 5, 5));
    folded->push(Range2(15, 6, 20, 11));
    folded->set_applicability_range(Range2(0, 0, 20, 11));
    Zub::Text::LinesProperties shown{folded.pointer()};
    // One entry per role; the null entry leaves file 9 without a fold.
    const Zub::Text::LinesProperties* properties[] = {&shown, nullptr};
    t.associator.set_lines_properties(properties);
    // Displayed 0-5 against 0-5, the fold against line 5, 6-10 against 15-19: file 9's
    // lines 6 to 14 face room.
    EXPECT_EQ(t.associator.visual_length(), 20u);
    for (const auto& [row, shown, line] : std::vector<std::tuple<ULL, ULL, ULL>>{
             {0, 0, 0}, {5, 5, 5}, {15, 6, 15}, {19, 10, 19}})
    {
        const Associator::Positions at =
            t.associator.file_positions_at_visual(Zub::SRangeMulti<ULL, 1>(row, row));
        ASSERT_EQ(at.nb_elem(), 2u);
        EXPECT_EQ(at[0], shown) << "row " << row;
        EXPECT_EQ(at[1], line) << "row " << row;
    }
}

TEST(Associator, AlignsDiffUnchangedGroupsAsDiffSideBySide)
{
    vindle_test::TempDir dir;
    // The fixed seed repeats the same files from run to run with the same standard library.
    std::mt19937 random(155);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int pair = 0; pair < 6; ++pair)
    {
        SCOPED_TRACE(testing::Message() << "pair " << pair);
        std::string ta, tb;
        ULL la = 0, lb = 0;
        for (int i = 0; i < 40 + 60 * pair; ++i)
        {
            const std::string line = "line " + std::to_string(i) + "\n";
            ta += line;
            ++la;
            // About one line in ten is dropped from the second file, one in ten is replaced, and
            // the rest are copied. A dropped line also skips the insertion below.
            const int roll = percent(random);
            if (roll < 10)
                continue;
            tb += roll < 20 ? "new " + std::to_string(i) + "\n" : line;
            ++lb;
            if (percent(random) < 5)
            {
                tb += "added\n";
                ++lb;
            }
        }
        const std::string pa = dir.file("a"), pb = dir.file("b");
        vindle_test::write_file(pa, ta);
        vindle_test::write_file(pb, tb);
        const std::string files = vindle_test::shell_quoted(pa) + " " + vindle_test::shell_quoted(pb);
        int status = -1;
        const std::vector<Range2> groups = vindle_test::diff_unchanged_groups(files, &status);
        // The exit code sits above the low eight bits of the status. diff returns 0 for equal
        // files and 1 for differing ones; anything higher means trouble.
        ASSERT_LE(status >> 8, 1);

        Orderer orderer;
        orderer.couples = {SCouple(0, 1)};
        Provider provider;
        provider.lists = {groups};
        // Files are numbered 0 and 1 here, so file number and role coincide in all the provider's
        // vectors.
        provider.lengths = {la, lb};
        provider.starts = {0, 0};
        provider.ends = {la, lb};
        Associator associator;
        const unsigned ids[] = {0, 1};
        associator.set_files(ids, 2, &orderer);
        associator.set_associations_provider(&provider);

        // Expanding tabs with -t keeps a character's index in the row equal to its column, which
        // reading the marker at a fixed index relies on.
        const std::string rows = vindle_test::run_command("diff -y -t --width=200 " + files, &status);
        ASSERT_LE(status >> 8, 1);
        std::istringstream in(rows);
        std::string row;
        ULL index = 0, left = 0, right = 0;
        for (; std::getline(in, row); ++index)
        {
            const char marker = row.size() > 99 ? row[99] : ' ';
            // A blank marks equal lines and '|' differing ones, so both files have a line in the
            // row. Rows marked '<' or '>' have a line on one side alone and are not compared.
            if (marker == ' ' || marker == '|')
            {
                const Associator::Positions at =
                    associator.file_positions_at_visual(Zub::SRangeMulti<ULL, 1>(index, index));
                ASSERT_EQ(at.nb_elem(), 2u);
                ASSERT_EQ(at[0], left) << "row " << index;
                ASSERT_EQ(at[1], right) << "row " << index;
            }
            // Each comparison adds 0 or 1. A '<' row advances left alone, a '>' row right alone,
            // and other rows advance both, so left and right are the line numbers expected at the
            // next row.
            left += marker != '>';
            right += marker != '<';
        }
        // After the loop, index is the number of rows diff printed, so this also covers one-sided
        // rows at the end.
        EXPECT_EQ(associator.visual_length(), index);
    }
}

} // namespace
