// The best non-crossing chain out of overlapping and crossing associations: the
// small cases of chaining, touching and crossing (also beyond 2^32), its cost in tree
// operations, a python3 dynamic-programming peer on random lists, and the excerpts
// that build_best_selection makes.
#include "Zub/zublib/sequence/BestSelection.h"

#include "Zub/zublib/sequence/AssociationListExcerptT.h"
#include "Zub/zublib/sequence/TAssociationListT.h"
#include "tests/support/TempFile.h"
#include "tests/support/TestData.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <vector>

namespace
{

using ULL = unsigned long long;
using Range2 = Zub::SRange2<ULL>;
using List = Zub::Differentiation::Seq::TAssociationListT<ULL>;
using Excerpt = Zub::AssociationListExcerptT<ULL>;
using Indices = std::vector<unsigned long>;
using Zub::Differentiation::Seq::compute_best_selection;

ZubSmartPtr<List> list_of(const std::vector<Range2>& associations)
{
    ZubSmartPtr<List> list(new List());
    for (const Range2& a : associations)
        EXPECT_GE(list->push(a), 0);
    return list;
}

Indices best(const Zub::IAssociationListConstT<ULL>& list,
             Zub::Differentiation::Seq::SBestSelectionCounts* counts = nullptr)
{
    FixedStorageS<unsigned long> out;
    compute_best_selection(list, out, counts);
    return Indices(out.data(), out.data() + out.nb_elem());
}

Range2 shifted(const Range2& a, ULL by)
{
    return Range2(a.start[0] + by, a.start[1] + by, a.end[0] + by, a.end[1] + by);
}

TEST(BestSelection, SmallCasesAlsoBeyondFourGiB)
{
    struct Case
    {
        const char* name;
        std::vector<Range2> associations;
        Indices chosen;
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"single", {Range2(3, 7, 9, 12)}, {0}},
        {"apart", {Range2(0, 0, 5, 5), Range2(10, 10, 20, 20)}, {0, 1}},
        {"touching on one diagonal", {Range2(0, 0, 5, 5), Range2(5, 5, 10, 10)}, {0, 1}},
        {"crossing, second covers more", {Range2(0, 10, 5, 15), Range2(10, 0, 20, 10)}, {1}},
        {"crossing, equal: later side-1 start", {Range2(0, 10, 5, 15), Range2(10, 0, 15, 5)}, {0}},
        {"listed backwards", {Range2(10, 10, 20, 20), Range2(0, 0, 5, 5)}, {1, 0}},
    };
    for (const ULL by : {0ull, 5000000000ull})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " shifted by " << by);
            std::vector<Range2> moved;
            for (const Range2& a : c.associations)
                moved.push_back(shifted(a, by));
            EXPECT_EQ(best(*list_of(moved)), c.chosen);
        }
    // With only the low 32 bits the second association would sort first and one of the
    // two would be lost.
    const ULL high = 1ull << 32;
    EXPECT_EQ(best(*list_of({Range2(10, 10, 20, 20), Range2(high + 5, high + 5, high + 15, high + 15)})),
              (Indices{0, 1}));
}

std::vector<Range2> random_associations(std::mt19937_64& random, unsigned n, ULL span, ULL longest)
{
    std::uniform_int_distribution<ULL> start(0, span), length(1, longest);
    std::vector<Range2> out;
    for (unsigned i = 0; i < n; ++i)
    {
        const ULL s0 = start(random), s1 = start(random), l = length(random);
        out.emplace_back(s0, s1, s0 + l, s1 + l);
    }
    return out;
}

void expect_ordered_chain(const std::vector<Range2>& associations, const Indices& chosen)
{
    for (size_t k = 1; k < chosen.size(); ++k)
    {
        const Range2& a = associations[chosen[k - 1]];
        const Range2& b = associations[chosen[k]];
        ASSERT_LE(a.start[0], b.start[0]) << "link " << k;
        ASSERT_LE(a.start[1], b.start[1]) << "link " << k;
    }
}

TEST(BestSelection, TreeOperationsPerAssociationStayBounded)
{
    std::mt19937_64 random(155);
    const unsigned n = 200000;
    const std::vector<Range2> associations = random_associations(random, n, 4000000, 400);
    Zub::Differentiation::Seq::SBestSelectionCounts counts;
    const Indices chosen = best(*list_of(associations), &counts);
    ASSERT_FALSE(chosen.empty());
    expect_ordered_chain(associations, chosen);
    // Two diagonal sweeps (an insertion with its predecessor, a search with its
    // removal) and the staircase (a search on entering; a search, at most one
    // insertion and the removals it pays for on leaving).
    EXPECT_LE(counts.tree_operations, 12ull * n);
}

// The chain's coverage as the model counts it: each link adds the part of the next
// association past the previous one's end on each side.
ULL coverage(const std::vector<Range2>& associations, const Indices& chosen)
{
    ULL covered = 0;
    ULL reached0 = 0, reached1 = 0;
    for (size_t k = 0; k < chosen.size(); ++k)
    {
        const Range2& a = associations[chosen[k]];
        const ULL from0 = k ? std::max(a.start[0], reached0) : a.start[0];
        const ULL from1 = k ? std::max(a.start[1], reached1) : a.start[1];
        covered += (a.end[0] > from0 ? a.end[0] - from0 : 0) + (a.end[1] > from1 ? a.end[1] - from1 : 0);
        reached0 = std::max(reached0, a.end[0]);
        reached1 = std::max(reached1, a.end[1]);
    }
    return covered;
}

TEST(BestSelection, AgainstDynamicProgrammingPeer)
{
    std::mt19937_64 random(7);
    std::vector<std::vector<Range2>> lists;
    std::ostringstream input;
    for (unsigned k = 0; k < 60; ++k)
    {
        const unsigned n = 1 + unsigned(random() % 300);
        lists.push_back(random_associations(random, n, 50 + random() % 2000, 1 + random() % 60));
        for (const Range2& a : lists.back())
            input << a.start[0] << ' ' << a.start[1] << ' ' << a.end[0] << ' ' << a.end[1] << ' ';
        input << '\n';
    }
    vindle_test::TempFile cases(input.str());
    int status = -1;
    const std::string answers = vindle_test::run_command(
        "python3 " + vindle_test::shell_quoted(vindle_test::data_path("BestSelection/chain_model.py")) +
            " < " + vindle_test::shell_quoted(cases.path),
        &status);
    ASSERT_EQ(status, 0);
    std::istringstream in(answers);
    unsigned below = 0;
    ULL total_model = 0, total_chosen = 0;
    for (const auto& associations : lists)
    {
        ULL model = 0;
        ASSERT_TRUE(in >> model);
        const Indices chosen = best(*list_of(associations));
        expect_ordered_chain(associations, chosen);
        const ULL got = coverage(associations, chosen);
        below += got < model;
        total_model += model;
        total_chosen += got;
    }
    // Not a promise of the optimum: a chain below the model's is a finding to look at.
    RecordProperty("lists_below_model", int(below));
    std::printf("best selection: %u of %zu lists below the model, coverage %llu of %llu\n", below,
                lists.size(), total_chosen, total_model);
    EXPECT_GE(total_chosen * 100, total_model * 90);
}

TEST(BestSelection, BuildBestSelectionMakesOrNarrowsAnExcerpt)
{
    // 0 and 1 cross; 2 crosses the point (12, 12); 3 follows 1.
    ZubSmartPtr<List> list = list_of(
        {Range2(0, 10, 5, 15), Range2(10, 0, 20, 10), Range2(5, 20, 8, 21), Range2(25, 25, 30, 30)});
    list->set_applicability_range(Range2(0, 0, 40, 40));

    ZubSmartPtr<Excerpt> fresh;
    list->build_best_selection(fresh, nullptr, false);
    ASSERT_TRUE(fresh.pointer());
    EXPECT_EQ(fresh->list(), list.pointer());
    EXPECT_EQ(fresh->get_applicability_range(), Range2(0, 0, 40, 40));
    Indices items;
    for (uint32_t k = 0; k < fresh->selection().nb_elem(); ++k)
        items.push_back(fresh->selection()[k]);
    EXPECT_EQ(items, (Indices{1, 3}));

    // Crossing the point removes 2 first, into an excerpt that is then narrowed.
    ZubSmartPtr<Excerpt> narrowed;
    const Zub::SPoint2<ULL> point(12, 12);
    list->build_best_selection(narrowed, &point, false);
    ASSERT_TRUE(narrowed.pointer());
    EXPECT_EQ(narrowed->get_applicability_range(), Range2());
    items.clear();
    for (uint32_t k = 0; k < narrowed->selection().nb_elem(); ++k)
        items.push_back(narrowed->selection()[k]);
    EXPECT_EQ(items, (Indices{1, 3}));

    // In chain order, which stays ordered on both sides for a list that is not.
    ZubSmartPtr<List> backwards = list_of({Range2(10, 10, 20, 20), Range2(0, 0, 5, 5)});
    ZubSmartPtr<Excerpt> out;
    backwards->build_best_selection(out, nullptr, false);
    ASSERT_EQ(out->nb_elem(), 2u);
    EXPECT_EQ(out->selection()[0], 1u);
    EXPECT_EQ(out->selection()[1], 0u);
}

} // namespace
