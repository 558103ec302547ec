// The result space under load: eight workers take requests, add details (some needing
// details again) and end their tasks while the main thread collects, tests completeness
// and reads progress. Applied in order to the initial changes, the replacements collected
// give exactly the changes that got no details of their own, no change comes out twice,
// and no signaler runs with the space's lock held. Also run under ThreadSanitizer and
// helgrind (tests/CMakeLists.txt).
#include "Zub/zublib/sequence/ResultSpace.h"
#include "tests/Zub/zublib/sequence/ResultSpaceTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace
{

using namespace Zub::Differentiation::Seq;
using namespace vindle_test;
using ull = unsigned long long;
using Key = std::tuple<ull, ull, ull, ull>;

Key key_of(const SChange& c)
{
    return Key(c.start[0], c.start[1], c.end[0], c.end[1]);
}

// Details strictly inside `range`: two or three pieces, the first and third of a long
// range needing details again.
std::vector<SChange> details_of(const Zub::SRange2<ull>& range, std::mt19937& random)
{
    std::vector<SChange> out;
    const ull length = range.end[0] - range.start[0];
    if (length < 4)
        return out;
    const ull third = length / 3;
    const ull s0 = range.start[0];
    const ull s1 = range.start[1];
    out.push_back(change(s0 + 1, s1 + 1, s0 + third, s1 + third, length >= 12));
    out.push_back(change(s0 + third + 1, s1 + third + 1, s0 + 2 * third, s1 + 2 * third - 1));
    if (random() % 2)
        out.push_back(change(s0 + 2 * third + 1, s1 + 2 * third, s0 + length - 1,
                             s1 + 2 * third + 1, length >= 30));
    return out;
}

TEST(ResultSpaceConcurrencyTest, WorkersAndCollectorsShareTheSpace)
{
    std::vector<SChange> initial;
    for (ull i = 0; i < 40; ++i)
        initial.push_back(change(i * 1000, i * 1000, i * 1000 + 900, i * 1000 + 900, true, 1));
    ChangeList list(initial);
    ZubSmartPtr<ResultSpace> space(new ResultSpace());
    space->initialize(0, initial.size(), list.view, Zub::SRange2<ull>(0, 0, 40000, 40000));
    ZubSmartPtr<Recorder> details(new Recorder());
    ZubSmartPtr<Recorder> completion(new Recorder());
    space->add_detail_signaler(ZubWeakPtr<ResultSpace::EventSignaler>(details.pointer()));
    space->add_completion_signaler(ZubWeakPtr<ResultSpace::EventSignaler>(completion.pointer()));

    constexpr int workers = 8;
    std::vector<std::vector<Key>> added(workers);
    std::vector<std::vector<Key>> detailed(workers);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
    {
        threads.emplace_back(
            [&, w]
            {
                std::mt19937 random(149 + w);
                for (int idle = 0; idle < 20000;)
                {
                    Task task(random() % 50);
                    SComparisonRange z;
                    int32_t algorithm = 0;
                    if (!space->next_detailing_request(z, algorithm, &task))
                    {
                        if (space->is_complete())
                            break;
                        ++idle;
                        std::this_thread::yield();
                        continue;
                    }
                    const std::vector<SChange> found = details_of(z.change, random);
                    ZubConstIArrayDesc<SChange> array(found.data(), uint32_t(found.size()));
                    space->add_changes(z, array, nullptr, nullptr);
                    detailed[w].push_back(key_of(SChange(z.change)));
                    for (const SChange& c : found)
                        added[w].push_back(key_of(c));
                    space->detailing_task_done(&task, false);
                }
            });
    }

    // The controller's view: each replacement takes out the change of its range.
    std::set<Key> current;
    for (const SChange& c : initial)
        current.insert(key_of(c));
    std::vector<Key> collected;
    int unknown_ranges = 0;
    auto collect = [&]
    {
        CZUBList<ResultSpace::SAssociationChanges> out;
        space->collect_association_changes(out);
        for (auto* node = out.Begin().node(); node; node = node->next)
        {
            if (current.erase(key_of(SChange(node->value.range))) != 1)
                ++unknown_ranges;
            for (uint32_t i = 0; i < node->value.changes.nb_elem(); ++i)
            {
                collected.push_back(key_of(node->value.changes[i]));
                current.insert(collected.back());
            }
        }
    };
    uint64_t last_progress = 0;
    while (completion->snapshot().empty())
    {
        collect();
        space->is_complete();
        last_progress = std::max(last_progress, space->get_progression());
        std::this_thread::yield();
    }
    for (std::thread& t : threads)
        t.join();
    collect();

    std::set<Key> leaves;
    size_t count = 0;
    for (const auto& mine : added)
    {
        leaves.insert(mine.begin(), mine.end());
        count += mine.size();
    }
    for (const auto& mine : detailed)
        for (const Key& parent : mine)
            leaves.erase(parent);
    EXPECT_GT(count, 1000u);
    EXPECT_EQ(current, leaves);
    EXPECT_EQ(unknown_ranges, 0);
    std::sort(collected.begin(), collected.end());
    EXPECT_EQ(std::adjacent_find(collected.begin(), collected.end()), collected.end());
    EXPECT_TRUE(space->is_complete());
    EXPECT_EQ(completion->kinds, std::vector<int>{ResultSpace::SResultSpaceEvent::complete});
    EXPECT_FALSE(details->snapshot().empty());
    EXPECT_EQ(details->called_with_lock_held.load(), 0);
    EXPECT_EQ(completion->called_with_lock_held.load(), 0);
    EXPECT_GT(last_progress, 0u);
}

} // namespace
