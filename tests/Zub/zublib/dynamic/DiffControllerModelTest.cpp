// The diff controller's receivers, the flags and order of a new-differences
// batch (against a python3 model on random batches), lookup by identifier and
// the couples order.
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"

#include "Zub/zublib/core/ZubError.h"
#include "tests/support/ErrorCodeOf.h"
#include "tests/support/PythonPeer.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace dynobj_test;

namespace
{
using Event = DiffController::SNewDifferencesEvent;

// One receiver call as it was seen. The tests put these in one log, so its order is the order of
// the calls across receivers.
struct Delivery
{
    int receiver;
    const Association* association;
    unsigned pair;
    unsigned flags;
};

// Several recorders can share one log, told apart by their id. The log is held by reference and
// must outlive them.
class Recorder : public DiffController::DiffEvents
{
public:
    Recorder(int id, std::vector<Delivery>& log) : m_id(id), m_log(log) {}
    void de_new_differences(const Event& e) override
    {
        // The fields are copied during the call, so the log shows the flags as the receiver saw
        // them: they must be set before delivery, not just by the time dispatch returns.
        m_log.push_back({m_id, e.association, e.files_pair, e.flags});
    }

private:
    int m_id;
    std::vector<Delivery>& m_log;
};

// Appends one event and leaves its flags to dispatch_new_differences, which the tests then read
// back from the batch.
void push(CombStorage<Event>& batch, Association* a, unsigned pair)
{
    Event* e = batch.new_top();
    e->association = a;
    e->files_pair = pair;
}

// Flags of each event of each batch (one batch a line: association,pair ...).
const char* const kBatchFlagsModel = R"(
import sys
for line in open(sys.argv[1]):
    events = [tuple(map(int, e.split(','))) for e in line.split()]
    flags = [0] * len(events)
    seen_a, seen_e = set(), set()
    for i in range(len(events) - 1, -1, -1):
        a, p = events[i]
        if a not in seen_a:
            seen_a.add(a); flags[i] |= 1
        if (a, p) not in seen_e:
            seen_e.add((a, p)); flags[i] |= 2
    if events:
        flags[-1] |= 4
    print(' '.join(map(str, flags)))
)";
} // namespace

// Bit 1 marks the last event of an association in the batch, bit 2 the last of an association and
// pair, bit 4 the last of the batch. Here a1 returns later with another pair, so the first event
// gets 2; a2 occurs once, giving 1 + 2 = 3; the final event gets 1 + 2 + 4 = 7.
TEST(DiffControllerModel, DispatchFlagsAndOrder)
{
    TestController controller(3);
    controller.add_pair_record(0, 1, false);
    controller.add_pair_record(1, 2, false);
    Association* a1 = controller.create_association(1);
    Association* a2 = controller.create_association(2);
    std::vector<Delivery> log;
    Recorder r1(1, log), r2(2, log), r3(3, log);
    controller.add_diff_events(SCouple(0, 1), &r1);
    controller.add_diff_events(SCouple(0, 1), &r2);
    controller.add_diff_events(SCouple(1, 2), &r3);

    CombStorage<Event> batch;
    push(batch, a1, 0);
    push(batch, a2, 0);
    push(batch, a1, 1);
    controller.dispatch_new_differences(batch);
    EXPECT_EQ(2u, batch[0].flags);
    EXPECT_EQ(3u, batch[1].flags);
    EXPECT_EQ(7u, batch[2].flags);
    // Events go out in batch order, and within one event the receivers of its pair are called in
    // the order they were added. Pair 0 reaches r1 and r2, pair 1 reaches r3.
    const std::vector<std::pair<int, unsigned>> expected = {{1, 2}, {2, 2}, {1, 3}, {2, 3}, {3, 7}};
    ASSERT_EQ(expected.size(), log.size());
    for (size_t i = 0; i < log.size(); ++i)
    {
        EXPECT_EQ(expected[i].first, log[i].receiver) << i;
        EXPECT_EQ(expected[i].second, log[i].flags) << i;
    }
}

TEST(DiffControllerModel, DispatchFlagsMatchModel)
{
    TestController controller(4);
    // Gives pairs 0, 1 and 2, the range the random pair numbers below are drawn from. No receiver
    // is added, as flags are set in the batch regardless.
    for (int f = 1; f < 4; ++f)
        controller.add_pair_record(0, f, false);
    std::vector<Association*> associations;
    for (unsigned long long id = 1; id <= 5; ++id)
        associations.push_back(controller.create_association(id));
    // A fixed seed, with plain remainders instead of library distributions, repeats the same
    // batches, so a mismatch can be reproduced.
    std::mt19937 random(156);
    std::ostringstream input;
    std::vector<std::string> mine;
    for (int b = 0; b < 200; ++b)
    {
        CombStorage<Event> batch;
        // Up to 12 events over 5 × 3 combinations make repeats frequent, which is what the flags
        // depend on. At least one event keeps each input line non-empty.
        const int n = 1 + int(random() % 12);
        for (int i = 0; i < n; ++i)
        {
            // An index from 0 to 4, not the identifier. The model just compares these numbers for
            // equality, so either would do.
            const int a = int(random() % associations.size());
            const unsigned p = unsigned(random() % 3);
            push(batch, associations[size_t(a)], p);
            input << (i ? " " : "") << a << "," << p;
        }
        input << "\n";
        controller.dispatch_new_differences(batch);
        std::string flags;
        for (uint32_t i = 0; i < batch.nb_elem(); ++i)
            flags += (i ? " " : "") + std::to_string(batch[i].flags);
        mine.push_back(flags);
    }
    EXPECT_EQ(mine, vindle_test::run_python(kBatchFlagsModel, input.str()));
}

TEST(DiffControllerModel, ReceiversAndLookup)
{
    TestController controller(3);
    controller.add_pair_record(0, 1, false);
    controller.add_pair_record(1, 2, false);
    // A couple that is known but has the index -1 instead of a pair; adding a receiver to it must
    // fail below.
    controller.couples[SCouple(2, 0)] = -1;
    std::vector<Delivery> log;
    Recorder r(1, log), other(2, log);
    controller.add_diff_events(SCouple(0, 1), &r);
    // Adding the same receiver to a couple again leaves a single entry.
    controller.add_diff_events(SCouple(0, 1), &r);
    controller.add_diff_events(SCouple(1, 2), &r);
    EXPECT_EQ(1, controller.files_pairs[0].receivers.Count());

    // The order of the files matters: (0, 1) has a pair, yet (1, 0) is refused.
    EXPECT_EQ(1003, vindle_test::error_code_of([&] { controller.add_diff_events(SCouple(1, 0), &r); }));
    EXPECT_EQ(1003, vindle_test::error_code_of([&] { controller.add_diff_events(SCouple(2, 0), &r); }));
    EXPECT_EQ(1003, vindle_test::error_code_of([&] { controller.add_diff_events(SCouple(0, 1), nullptr); }));

    // Removing a receiver that was not added, or naming a couple without a pair, changes nothing
    // and raises no error.
    controller.remove_diff_events(SCouple(0, 1), &other);
    controller.remove_diff_events(SCouple(5, 6), &r);
    EXPECT_EQ(1, controller.files_pairs[0].receivers.Count());
    controller.remove_diff_events_everywhere(&r);
    EXPECT_EQ(0, controller.files_pairs[0].receivers.Count());
    EXPECT_EQ(0, controller.files_pairs[1].receivers.Count());

    Association* a = controller.create_association(42);
    EXPECT_EQ(a, controller.find_identified_item(42));
    EXPECT_EQ(nullptr, controller.find_identified_item(43));
    // An identifier already in use is refused.
    EXPECT_EQ(1003, vindle_test::error_code_of([&] { controller.create_association(42); }));
}

TEST(DiffControllerModel, CouplesOrder)
{
    TestController controller(4);
    controller.add_pair_record(0, 1, false);
    controller.add_pair_record(1, 2, false);
    controller.add_pair_record(0, 2, true);
    controller.compared_pairs_only = true;
    // Copies the couples into standard pairs, which can be compared with a literal list.
    const auto order = [&](int start, std::vector<int> files) {
        FixedStorage<SCouple> couples;
        controller.get_couples_order(start, files.data(), int(files.size()), couples);
        std::vector<std::pair<int, int>> out;
        for (uint32_t i = 0; i < couples.nb_elem(); ++i)
            out.emplace_back(couples[i].first, couples[i].second);
        return out;
    };
    using Couples = std::vector<std::pair<int, int>>;
    EXPECT_EQ((Couples{{0, 1}, {1, 2}}), order(0, {0, 1, 2}));
    // Starting from file 2 reverses the sequence of couples, but each couple keeps its own file
    // order: (1, 2), not (2, 1).
    EXPECT_EQ((Couples{{1, 2}, {0, 1}}), order(2, {0, 1, 2}));
    // Only the dependent pair links 0 and 2; 3 is linked by nothing.
    EXPECT_EQ(Couples{}, order(0, {0, 2}));
    // With an unlinked start file the result is empty, even though 0, 1 and 2 are linked among
    // themselves.
    EXPECT_EQ(Couples{}, order(3, {0, 1, 2, 3}));
    controller.compared_pairs_only = false;
    // Without the restriction, the dependent pair counts as a link too.
    EXPECT_EQ((Couples{{0, 2}}), order(0, {0, 2}));
}
