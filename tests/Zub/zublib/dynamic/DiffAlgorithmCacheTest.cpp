// The controller's algorithm cache, comparison tables and invalidation sets, over a test
// algorithms controller that names the positional or the rolling-hash matcher.
#include "Zub/zublib/dynamic/AlgorithmsController.h"

#include "Zub/zublib/sequence/DRHDiff.h"
#include "Zub/zublib/sequence/PositionalMatchDiffAlgorithm.h"
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace dynobj_test;
using Zub::Differentiation::DynamicText::AlgorithmsController;
using Zub::Differentiation::DynamicText::AlgorithmsInvalidationSet;
using Zub::Differentiation::DynamicText::STextAssociation;
namespace seq = Zub::Differentiation::Seq;

// Code 1: positional matcher; code 2: rolling hash; code 5: no algorithm; code 6: no match
// space. Records every question.
class TestAlgorithms : public AlgorithmsController
{
public:
    void get_detailing_sub_algorithms(uint32_t code, CombStorageS<unsigned>& codes) const override
    {
        // Clearing first makes the result replace whatever the caller's array held; a code with no
        // entry in `sub` ends with an empty list.
        codes.remove(0, codes.nb_elem());
        auto it = sub.find(code);
        if (it != sub.end())
            for (unsigned c : it->second)
                codes.push(c);
    }
    ZubSmartPtr<seq::DiffAlgorithm>
    get_differentiation_algorithm(uint32_t code,
                                  ZubSmartPtr<seq::IndirectMatchSpace>& match_space) const override
    {
        // Recorded before any choice is made, so a question that ends in an unusable answer is
        // counted too. The method is const, hence the mutable list.
        asked.push_back(code);
        // For code 6 `match_space` stays as the caller passed it, while the last return still
        // supplies an algorithm. Code 5 is the reverse case: a match space but no algorithm.
        // Together they cover both halves of the controller's check.
        if (code != 6)
            match_space.set(new seq::IndirectMatchSpace());
        if (code == 2)
            return ZubSmartPtr<seq::DiffAlgorithm>(new seq::DRHDiff());
        if (code == 5)
            return {};
        return ZubSmartPtr<seq::DiffAlgorithm>(new seq::PositionalMatchDiffAlgorithm());
    }
    bool is_filtering_tree_invalidated(const STextAssociation& association, int file,
                                       const AlgorithmsInvalidationSet&) override
    {
        filtering_asked.emplace_back(association.identifier, file);
        // The presence of the key decides; the mapped bool is not read, so an entry set to false
        // would count as invalidated too.
        return filtering_true.count({association.identifier, file}) != 0;
    }

    std::map<uint32_t, std::vector<unsigned>> sub;
    mutable std::vector<uint32_t> asked;
    std::vector<std::pair<unsigned long long, int>> filtering_asked;
    std::map<std::pair<unsigned long long, int>, bool> filtering_true;
};

class CacheController : public TestController
{
public:
    using TestController::TestController;
    using DiffController::add_error;
    using DiffController::algorithms_cache;
    using DiffController::errors;
    using DiffController::apply_invalidation_set;
    using DiffController::create_association;
    using DiffController::fill_algorithms;
    using DiffController::find_algorithm;
    using DiffController::get_algorithm;
    using DiffController::set_algorithms_controller;
    using DiffController::set_up_excerpts;
};

// Runs `f` and turns a thrown ZubError into its code, or 0 when nothing is thrown; `description`
// is then left untouched. Other exception types pass through to the test.
int error_code_of(const std::function<void()>& f, std::string* description = nullptr)
{
    try
    {
        f();
    }
    catch (const ZubError& error)
    {
        if (description)
        {
            // The text comes from the calling thread's error description, not from the caught
            // object, so it has to be read on the thread that ran `f`. The length is taken in
            // bytes to match the char pointer.
            const ZubDescStr message = ZubError::get_thread_description().message;
            *description = std::string(reinterpret_cast<const char*>(message.get_data()),
                                       message.get_byte_length());
        }
        return error.code();
    }
    return 0;
}

TEST(DiffAlgorithmCacheTest, LooksUpEachCodeOnceAndRetriesEmptyAnswers)
{
    CacheController controller(2);
    TestAlgorithms algorithms;
    controller.set_algorithms_controller(&algorithms);
    const auto& positional = controller.get_algorithm(1);
    EXPECT_EQ(positional.code, 1u);
    EXPECT_TRUE(positional.match_space);
    EXPECT_FALSE(positional.input_encapsulation);
    // The same address on a second call shows the entry comes from the cache and did not move. The
    // `asked` list below confirms it: code 1 appears once although it was fetched twice.
    EXPECT_EQ(&controller.get_algorithm(1), &positional);
    EXPECT_TRUE(dynamic_cast<seq::DRHDiff*>(controller.get_algorithm(2).algorithm.pointer()));
    EXPECT_EQ(algorithms.asked, (std::vector<uint32_t>{1, 2}));

    const std::string expected =
        "neither algorithm nor match space can be empty in return of get_differentiation_algorithm";
    // Each unusable code is tried twice: once for the text of the error, once more to see whether
    // the failure was remembered.
    for (uint32_t code : {5u, 6u})
    {
        std::string description;
        EXPECT_EQ(error_code_of([&] { controller.get_algorithm(code); }, &description), 1003);
        EXPECT_EQ(description, expected);
        EXPECT_EQ(error_code_of([&] { controller.get_algorithm(code); }), 1003);
    }
    // 5 and 6 are listed twice each, so a failed answer leaves nothing in the cache and the next
    // call asks again, whereas 1 and 2 were asked once.
    EXPECT_EQ(algorithms.asked, (std::vector<uint32_t>{1, 2, 5, 5, 6, 6}));
}

TEST(DiffAlgorithmCacheTest, TablesListTheMainCodeThenItsSubAlgorithms)
{
    CacheController controller(2);
    TestAlgorithms algorithms;
    algorithms.sub[1] = {2, 3};
    controller.set_algorithms_controller(&algorithms);
    DiffController::AlgorithmsTable table;
    // With true the table takes code 1 and then its sub-codes 2 and 3 in the order given; the
    // later call with false keeps code 1 alone.
    controller.fill_algorithms(1, true, table);
    ASSERT_EQ(table.nb_elem(), 3u);
    EXPECT_EQ(table[0].code, 1u);
    EXPECT_EQ(table[1].code, 2u);
    EXPECT_EQ(table[2].code, 3u);
    // A table entry refers to the same algorithm object as the cache and not to a second instance.
    EXPECT_EQ(table[1].algorithm.pointer(), controller.get_algorithm(2).algorithm.pointer());
    // Address of the first element, kept to compare after the refill below.
    const auto* storage = &table[0];

    // Smaller: the storage is kept and the count shrinks.
    controller.fill_algorithms(1, false, table);
    EXPECT_EQ(table.nb_elem(), 1u);
    EXPECT_EQ(&table[0], storage);
    EXPECT_EQ(&CacheController::find_algorithm(table, 1), &table[0]);

    std::string description;
    // A code absent from the table is an error and is not looked up through the controller: the
    // table must have been filled with it beforehand.
    EXPECT_EQ(error_code_of([&] { CacheController::find_algorithm(table, 42); }, &description),
              1003);
    EXPECT_EQ(description, "using un-cached algorithms code 42");
}

TEST(DiffAlgorithmCacheTest, InvalidationSetsDropCodesAndTheResultsThatDependOnThem)
{
    CacheController controller(2);
    const int pair = controller.add_pair_record(0, 1, false);
    // Association k (identifier k) covers [100 k, 100 k + 50) in both files; its code word is
    // k (secondary code 0).
    for (unsigned long long k = 1; k <= 3; ++k)
    {
        Association* a = controller.create_association(k);
        // The code word is what ties an association to an algorithm code here, so dropping code 2
        // has to reach association 2.
        a->encapsulation_code = uint16_t(k);
        a->secondary_code = 0;
        for (int f = 0; f < 2; ++f)
            add_side(controller, *a, f, 100 * k, 100 * k + 50);
        controller.set_up_excerpts(*a, pair, -1);
    }
    TestAlgorithms algorithms;
    // Only the side of association 3 in file 1 will answer yes.
    algorithms.filtering_true[{3, 1}] = true;
    controller.set_algorithms_controller(&algorithms);
    // Both records are emptied after the controller is set, so that the checks below see just what
    // apply_invalidation_set adds.
    controller.reactivated.clear();
    algorithms.filtering_asked.clear();
    // Codes 1 and 2 are put in the cache so that the set has one entry to drop and one to leave.
    controller.get_algorithm(1);
    controller.get_algorithm(2);

    AlgorithmsInvalidationSet set;
    set.codes[2] = true;
    controller.apply_invalidation_set(set);
    EXPECT_EQ(controller.algorithms_cache.Count(), 1);
    EXPECT_NE(controller.algorithms_cache.Find(1), controller.algorithms_cache.End());
    // Association 2 by its code word; 3 by its side in file 1 (file 0 asked first); 1 asked
    // for both files.
    std::vector<unsigned long long> starts;
    for (const auto& r : controller.reactivated)
        starts.push_back(r.second.start[0]);
    // Starts identify the associations, since association k begins at 100 k: 200 is association 2
    // and 300 is association 3. Association 1 was asked about and answered no on both sides.
    EXPECT_EQ(starts, (std::vector<unsigned long long>{200, 300}));
    using Asked = std::vector<std::pair<unsigned long long, int>>;
    // Association 2 is missing because its code word already settles the matter; a side is asked
    // about only when the codes do not.
    EXPECT_EQ(algorithms.filtering_asked, (Asked{{1, 0}, {1, 1}, {3, 0}, {3, 1}}));

    controller.reactivated.clear();
    AlgorithmsInvalidationSet all;
    all.all = true;
    algorithms.filtering_asked.clear();
    controller.apply_invalidation_set(all);
    EXPECT_EQ(controller.algorithms_cache.Count(), 0);
    EXPECT_EQ(controller.reactivated.size(), 3u);
    // With `all` set the cache is emptied and the three results are reactivated without a question
    // to the algorithms controller.
    EXPECT_TRUE(algorithms.filtering_asked.empty());
}

// Tasks on several threads report at once; every report is kept whole.
TEST(DiffAlgorithmCacheTest, ErrorsFromSeveralThreadsAreAllListed)
{
    CacheController controller(0);
    std::vector<std::thread> threads;
    // Each thread reports under its own code, 1003 + t, so the count for each code shows whose
    // reports were lost, if any were.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&controller, t] {
            for (int i = 0; i < 100; ++i)
                controller.add_error(1003 + t, ZubDescStr("failed"));
        });
    for (auto& thread : threads)
        thread.join();
    std::map<int, int> counts;
    for (auto i = controller.errors.Begin(); i != controller.errors.End(); ++i)
    {
        ++counts[i->code];
        // "failed" has six characters; another length would mean a description damaged by
        // concurrent insertion.
        EXPECT_EQ(i->description.get_length(), 6u);
    }
    EXPECT_EQ(counts, (std::map<int, int>{{1003, 100}, {1004, 100}, {1005, 100}, {1006, 100}}));
}

} // namespace
