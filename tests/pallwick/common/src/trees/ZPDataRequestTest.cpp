// Keyed synchronisation of data requests, with python3 as a model of the merge.
#include "pallwick/common/src/trees/ZPDataRequest.h"

#include "tests/pallwick/common/src/trees/TestDataRequest.h"
#include "tests/pallwick/common/src/trees/TreesTestSupport.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace trees_test;


TEST(ZPDataRequest, SynchronizeKeepsTheItemsOfBothSides)
{
    struct Row
    {
        std::vector<std::string> target;
        std::vector<std::string> source;
        std::vector<std::string> log;
        const char* content;
    };
    const Row rows[] = {
        {{"a1", "b1"}, {"b2", "c2"}, {"remove a1", "update b1 from b2", "add c2"}, "b:b1 c:c2"},
        // The later of two equal keys of the source wins.
        {{"b1"}, {"b2", "c2", "b3"}, {"update b1 from b3", "add c2"}, "b:b1 c:c2"},
        {{"a1", "b1", "a2"}, {}, {"remove a1", "remove b1", "remove a2"}, ""},
        // A key held twice here keeps its first item.
        {{"a1", "a2"}, {"a3"}, {"update a1 from a3", "remove a2"}, "a:a1"},
        {{}, {"d1"}, {"add d1"}, "d:d1"},
        {{}, {}, {}, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::PrintToString(row.target) + " <- " +
                     ::testing::PrintToString(row.source));
        ZPRequestPtr target_holder(new TestDataRequest());
        ZPRequestPtr source_holder(new TestDataRequest());
        auto& target = static_cast<TestDataRequest&>(*target_holder);
        auto& source = static_cast<TestDataRequest&>(*source_holder);
        fill(target, row.target);
        fill(source, row.source);
        target.synchronize_from(source);
        EXPECT_EQ(row.log, target.log);
        EXPECT_EQ(row.content, target.content());
    }
}

// An item present on both sides is neither removed nor added: what watches its object stays.
TEST(ZPDataRequest, SynchronizeKeepsTheWatchersOfKeptItems)
{
    ZPRequestPtr target_holder(new TestDataRequest());
    ZPRequestPtr source_holder(new TestDataRequest());
    auto& target = static_cast<TestDataRequest&>(*target_holder);
    auto& source = static_cast<TestDataRequest&>(*source_holder);
    fill(target, {"a1", "b1"});
    fill(source, {"b2", "c2"});
    Recorder recorder;
    ZPObjectPtr watching_b(target.items.Last()->object.pointer(), &recorder, 3);

    target.synchronize_from(source);
    ASSERT_TRUE(watching_b.link().is_chained());
    EXPECT_EQ(target.items.Begin()->object.pointer(), watching_b.pointer());
    watching_b->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    ASSERT_EQ(1u, recorder.heard.size());
    EXPECT_EQ(3, recorder.heard[0].user_data);

    // Synchronising from itself changes nothing but updating each item from itself.
    target.log.clear();
    target.synchronize_from(target);
    EXPECT_EQ((std::vector<std::string>{"update b1 from b1", "update c2 from c2"}), target.log);
}

// Random keyed lists, duplicates and empty lists included, against a python3 model that
// keeps the items of both sides and adds the new ones in the order of a dictionary of 11
// buckets (sizing 80 and 4): bucket hash mod 11 ascending, the newest key first within one.
TEST(ZPDataRequest, SynchronizeAgreesWithAPythonModel)
{
    std::mt19937 random(20261219);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const std::string keys = "abcdefghijklmnopqrstuvwxyz";

    struct Case
    {
        std::vector<std::string> target;
        std::vector<std::string> source;
    };
    std::vector<Case> cases;
    std::string input;
    int serial = 0;
    for (int i = 0; i < 300; ++i)
    {
        Case c;
        const int key_count = 1 + pick(26);
        for (auto* side : {&c.target, &c.source})
        {
            const int length = pick(4) == 0 ? 0 : pick(12);
            for (int k = 0; k < length; ++k)
                side->push_back(std::string(1, keys[pick(key_count)]) + std::to_string(++serial));
        }
        for (auto* side : {&c.target, &c.source})
        {
            for (const std::string& name : *side)
                input += name + " ";
            input += "\n";
        }
        cases.push_back(c);
    }
    for (char key : keys)
        input += std::string(1, key) + "=" +
                 std::to_string(vindle_test::utf8(std::string(1, key)).hash()) + " ";
    input += "\n";

    const std::string script = R"(
import sys
lines = open(sys.argv[1], encoding='utf-8').read().split('\n')
hashes = dict((p.split('=')[0], int(p.split('=')[1])) for p in lines[-2].split())
for i in range(0, len(lines) - 2, 2):
    target, source = lines[i].split(), lines[i + 1].split()
    incoming, first = {}, {}
    for n, name in enumerate(source):
        first.setdefault(name[0], n)
        incoming[name[0]] = name
    content, log = [], []
    for name in target:
        if name[0] in incoming:
            log.append('update %s from %s' % (name, incoming.pop(name[0])))
            content.append(name)
        else:
            log.append('remove ' + name)
    for key in sorted(incoming, key=lambda k: (hashes[k] % 11, -first[k])):
        log.append('add ' + incoming[key])
        content.append(incoming[key])
    print(' '.join('%s:%s' % (n[0], n) for n in content) + '|' + ','.join(log))
)";
    const std::vector<std::string> expected = vindle_test::run_python(script, input);
    ASSERT_EQ(cases.size(), expected.size()) << "python3 did not answer";
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        ZPRequestPtr target_holder(new TestDataRequest());
        ZPRequestPtr source_holder(new TestDataRequest());
        auto& target = static_cast<TestDataRequest&>(*target_holder);
        auto& source = static_cast<TestDataRequest&>(*source_holder);
        fill(target, cases[i].target);
        fill(source, cases[i].source);
        target.synchronize_from(source);
        std::string log;
        for (const std::string& entry : target.log)
            log += (log.empty() ? "" : ",") + entry;
        EXPECT_EQ(expected[i], target.content() + "|" + log) << "case " << i;
    }
}
