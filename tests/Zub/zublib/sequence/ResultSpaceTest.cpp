// The result space: initialisation and its work accounting, completion signalled once,
// requests, additions with their outs and events, refusals, and collections (nested
// details, late details under a fresh parent, requests kept across a compaction).
#include "Zub/zublib/sequence/ResultSpace.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/Zub/zublib/sequence/ResultSpaceTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using namespace Zub::Differentiation::Seq;
using namespace vindle_test;
using ull = unsigned long long;
using Range = Zub::SRange2<ull>;

const Range whole(0, 0, 100, 100);

ZubSmartPtr<ResultSpace> space_over(const std::vector<SChange>& changes, const Range& range = whole)
{
    ZubSmartPtr<ResultSpace> space(new ResultSpace());
    ChangeList list(changes);
    space->initialize(0, list.changes.size(), list.view, range);
    return space;
}

ZubSmartPtr<Recorder> recorder(bool probe_lock = true)
{
    return ZubSmartPtr<Recorder>(new Recorder(probe_lock));
}

std::vector<SChange> collected_changes(const ResultSpace::SAssociationChanges& entry)
{
    std::vector<SChange> out;
    for (uint32_t i = 0; i < entry.changes.nb_elem(); ++i)
        out.push_back(entry.changes[i]);
    return out;
}

std::vector<std::pair<Range, std::vector<Range>>> collect(ResultSpace& space)
{
    CZUBList<ResultSpace::SAssociationChanges> list;
    space.collect_association_changes(list);
    std::vector<std::pair<Range, std::vector<Range>>> out;
    for (auto* node = list.Begin().node(); node; node = node->next)
    {
        std::vector<Range> ranges;
        for (const SChange& c : collected_changes(node->value))
            ranges.push_back(c);
        out.emplace_back(node->value.range, ranges);
    }
    return out;
}

int add(ResultSpace& space, const SComparisonRange& z, const std::vector<SChange>& changes,
        int32_t* first = nullptr, int32_t* last = nullptr)
{
    ZubConstIArrayDesc<SChange> array(changes.data(), uint32_t(changes.size()));
    return space.add_changes(z, array, first, last);
}

TEST(ResultSpaceTest, InitializeStoresChangesNeedingDetailsAndAccountsWork)
{
    auto space = space_over({change(0, 0, 10, 10, true, 2, 4), change(50, 50, 60, 54, false, 0)});
    // (2 - 0 - 1) x 14 for the second change, 2 x (80 + 86) for the gaps, over level 2.
    EXPECT_EQ(space->get_progression(), 173u);
    EXPECT_FALSE(space->is_complete());

    Task task(20);
    SComparisonRange z;
    int32_t algorithm = -1;
    ASSERT_TRUE(space->next_detailing_request(z, algorithm, &task));
    EXPECT_EQ(z.change, Range(0, 0, 10, 10));
    EXPECT_EQ(z.change_index, 0);
    EXPECT_EQ(algorithm, 4);
    EXPECT_FALSE(space->is_complete()); // the task runs
    EXPECT_EQ(space->get_progression(), (346u + 20u) / 2);
    SComparisonRange none;
    EXPECT_FALSE(space->next_detailing_request(none, algorithm, &task));

    // A top level of 0 counts as 1: level-0 changes account nothing, and gaps neither.
    auto flat = space_over({change(0, 0, 10, 10, true, 0)});
    Task running(9);
    ASSERT_TRUE(flat->next_detailing_request(z, algorithm, &running));
    EXPECT_EQ(flat->get_progression(), 9u);
}

TEST(ResultSpaceTest, CompletionIsSignalledOnceByTheFirstTestThatFindsIt)
{
    const char* triggers[] = {"next_detailing_request", "end_of_requests", "detailing_task_done"};
    for (const std::string trigger : triggers)
    {
        SCOPED_TRACE(trigger);
        const bool with_task = trigger == "detailing_task_done";
        auto space = space_over({change(0, 0, 5, 5, with_task)});
        auto early = recorder();
        space->add_completion_signaler(ZubWeakPtr<ResultSpace::EventSignaler>(early.pointer()));
        Task task;
        SComparisonRange z;
        int32_t algorithm = 0;
        if (with_task)
            ASSERT_TRUE(space->next_detailing_request(z, algorithm, &task));
        else
            EXPECT_TRUE(space->is_complete()); // nothing needs details; no event yet
        EXPECT_TRUE(early->snapshot().empty());

        for (int i = 0; i < 2; ++i)
        {
            if (trigger == "end_of_requests")
                space->end_of_requests();
            else if (trigger == "detailing_task_done" && i == 0)
                space->detailing_task_done(&task, false);
            else
                EXPECT_FALSE(space->next_detailing_request(z, algorithm, &task));
        }
        EXPECT_EQ(early->kinds, std::vector<int>{ResultSpace::SResultSpaceEvent::complete});
        EXPECT_EQ(early->spaces, std::vector<ResultSpace*>{space.pointer()});
        EXPECT_EQ(early->called_with_lock_held.load(), 0);

        auto late = recorder();
        space->add_completion_signaler(ZubWeakPtr<ResultSpace::EventSignaler>(late.pointer()));
        EXPECT_EQ(late->kinds, std::vector<int>{ResultSpace::SResultSpaceEvent::complete});
        EXPECT_EQ(early->kinds.size(), 1u);
    }
}

TEST(ResultSpaceTest, AdditionsFileDetailsAndSignalWaitingChanges)
{
    auto space = space_over({change(0, 0, 40, 40, true, 1, 6)});
    auto details = recorder();
    space->add_detail_signaler(ZubWeakPtr<ResultSpace::EventSignaler>(details.pointer()));
    Task task;
    SComparisonRange z;
    int32_t algorithm = 0;
    ASSERT_TRUE(space->next_detailing_request(z, algorithm, &task));

    // One waiting detail: an event of kind 1, sent with the lock free.
    SChange asked = change(1, 1, 5, 5, true, 0, 3);
    asked.set_details_asked(true); // incoming flags are cleared
    asked.set_has_details(true);
    EXPECT_EQ(add(*space, z, {asked, change(10, 10, 12, 11)}), 3);
    EXPECT_EQ(details->kinds, std::vector<int>{ResultSpace::SResultSpaceEvent::details_wanted});
    EXPECT_EQ(details->called_with_lock_held.load(), 0);

    SComparisonRange next;
    Task second;
    ASSERT_TRUE(space->next_detailing_request(next, algorithm, &second));
    EXPECT_EQ(next.change, Range(1, 1, 5, 5));
    EXPECT_EQ(next.change_index, 1);
    EXPECT_EQ(algorithm, 3);

    // A waiting detail kept by an out record is no request and sends no event.
    int32_t first = 99;
    int32_t last = 99;
    EXPECT_EQ(add(*space, next, {change(2, 2, 3, 3, true, 0, 8)}, nullptr, &last), 4);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(details->kinds.size(), 1u);
    SComparisonRange kept;
    EXPECT_FALSE(space->next_detailing_request(kept, algorithm, &second));

    // Both outs given: a single change goes to the first.
    SComparisonRange provisional;
    provisional.change = Range(2, 2, 3, 3);
    provisional.change_index = 3;
    EXPECT_EQ(add(*space, provisional, {change(2, 2, 3, 3, true)}, &first, &last), 5);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(details->kinds.size(), 1u);

    // A range naming no stored change is refused with nothing stored.
    for (int32_t bad : {-1, 5, 1000})
    {
        SComparisonRange stray = z;
        stray.change_index = bad;
        first = last = 7;
        try
        {
            add(*space, stray, {change(0, 0, 1, 1)}, &first, &last);
            ADD_FAILURE() << "no error for index " << bad;
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(error.code(), 1003);
            EXPECT_EQ(vindle_test::utf8_of(ZubError::get_thread_description().message),
                      "in ResultSpace::add_changes, comparison range names no stored change");
        }
        EXPECT_EQ(first, -1);
        EXPECT_EQ(last, -1);
    }

    // Results no longer wanted: 0, both outs -1, nothing stored.
    space->set_will_result_be_used(false);
    first = last = 7;
    EXPECT_EQ(add(*space, z, {change(0, 0, 1, 1, true)}, &first, &last), 0);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    space->set_will_result_be_used(true);
    EXPECT_EQ(add(*space, provisional, {}), 5);
    EXPECT_EQ(details->kinds.size(), 1u);
}

TEST(ResultSpaceTest, CollectionHandsOutTheFinestChanges)
{
    auto space = space_over({change(0, 0, 40, 40, true, 1), change(60, 60, 90, 80, true, 1)});
    Task task;
    SComparisonRange z0;
    SComparisonRange z1;
    int32_t algorithm = 0;
    ASSERT_TRUE(space->next_detailing_request(z0, algorithm, &task));
    ASSERT_TRUE(space->next_detailing_request(z1, algorithm, &task));

    // z0's details: one detailed again, one closed.
    add(*space, z0, {change(2, 2, 8, 8, true), change(20, 20, 25, 22)});
    SComparisonRange d;
    ASSERT_TRUE(space->next_detailing_request(d, algorithm, &task));
    EXPECT_EQ(d.change_index, 2);
    add(*space, d, {change(2, 2, 3, 2), change(5, 4, 6, 8)});
    EXPECT_EQ(
        collect(*space),
        (std::vector<std::pair<Range, std::vector<Range>>>{
            {Range(0, 0, 40, 40), {Range(2, 2, 3, 2), Range(5, 4, 6, 8), Range(20, 20, 25, 22)}}}));
    EXPECT_TRUE(collect(*space).empty()); // nothing new

    // z1 was collected away without details (its task still runs): they arrive late and
    // come out under a fresh parent over its range.
    EXPECT_EQ(add(*space, z1, {change(61, 61, 70, 62)}), 8); // 6 collected + parent + detail
    EXPECT_EQ(collect(*space), (std::vector<std::pair<Range, std::vector<Range>>>{
                                   {Range(60, 60, 90, 80), {Range(61, 61, 70, 62)}}}));

    // A change already handed out as a leaf gets its details later as a replacement.
    auto nested = space_over({change(0, 0, 40, 40, true, 1)});
    ASSERT_TRUE(nested->next_detailing_request(z0, algorithm, &task));
    add(*nested, z0, {change(2, 2, 8, 8, true), change(20, 20, 25, 22)});
    ASSERT_TRUE(nested->next_detailing_request(d, algorithm, &task));
    const auto first = collect(*nested);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].second, (std::vector<Range>{Range(2, 2, 8, 8), Range(20, 20, 25, 22)}));
    add(*nested, d, {change(3, 3, 4, 5)});
    EXPECT_EQ(collect(*nested), (std::vector<std::pair<Range, std::vector<Range>>>{
                                    {Range(2, 2, 8, 8), {Range(3, 3, 4, 5)}}}));
}

TEST(ResultSpaceTest, CollectionKeepsWaitingRequests)
{
    auto space = space_over({change(0, 0, 10, 10, true, 1), change(20, 20, 30, 30, true, 1, 5),
                             change(40, 40, 50, 45, true, 1, 7)});
    Task task;
    SComparisonRange z;
    int32_t algorithm = 0;
    ASSERT_TRUE(space->next_detailing_request(z, algorithm, &task));
    add(*space, z, {change(1, 1, 2, 2)});
    EXPECT_EQ(collect(*space).size(), 1u);

    // The two waiting changes were renumbered from the front of the store, after the
    // four changes collected away; they come out with their stored ranges.
    SComparisonRange next;
    ASSERT_TRUE(space->next_detailing_request(next, algorithm, &task));
    EXPECT_EQ(next.change, Range(20, 20, 30, 30));
    EXPECT_EQ(next.change_index, 4);
    EXPECT_EQ(algorithm, 5);
    add(*space, next, {change(21, 21, 22, 21)});
    SComparisonRange last;
    ASSERT_TRUE(space->next_detailing_request(last, algorithm, &task));
    EXPECT_EQ(last.change, Range(40, 40, 50, 45));
    EXPECT_EQ(algorithm, 7);
    add(*space, last, {});
    EXPECT_EQ(collect(*space),
              (std::vector<std::pair<Range, std::vector<Range>>>{
                  {Range(20, 20, 30, 30), {Range(21, 21, 22, 21)}}, {Range(40, 40, 50, 45), {}}}));
    space->detailing_task_done(&task, true);
    space->detailing_task_done(&task, false);
    space->detailing_task_done(&task, false);
    EXPECT_TRUE(space->is_complete());
    EXPECT_TRUE(space->has_failed());
}

} // namespace
