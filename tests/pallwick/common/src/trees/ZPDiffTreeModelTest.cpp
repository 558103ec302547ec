// The association of side children against a python3 model: seeded random side listings
// (repeated and case-folded keys) and random additions, removals and renewals per side;
// after every step the children and the counts of 1001 and 1002 must agree.
#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"

#include "tests/pallwick/common/src/trees/DiffTreeTestSupport.h"
#include "tests/support/PythonPeer.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace diff_test;

namespace
{
std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The request's children as the model prints them.
std::string state_of(const SComparison& cmp)
{
    // The text has the form "a:01 b:1 | 3 1": key, then the digits of the sides that hold a child,
    // then the running counts of additions and removals.
    std::string text;
    for (auto it = cmp.diff_request()->associations.Begin(); !it.is_end(); ++it)
    {
        // One association can hold several objects under the same key, so a repeated key gives one
        // entry per object, in the order the association keeps them.
        for (auto object = it->objects.Begin(); object != it->objects.End(); ++object)
        {
            auto* node = dynamic_cast<ZPDiffTreeObject*>(object->pointer());
            text += vindle_test::utf8_of(it->key) + ":";
            for (int side = 0; side < kDiffSideCount; ++side)
            {
                if (node->sides[side])
                    text += static_cast<char>('0' + side);
            }
            text += ' ';
        }
    }
    int added = 0;
    int removed = 0;
    // The record of calls is not cleared between steps, so both counts are totals since the first
    // listing, and a spurious call shows up in the state of every later step as well.
    for (const SHeard& heard : cmp.heard.heard)
    {
        added += heard.call == "added";
        removed += heard.call == "removed";
    }
    return text + "| " + std::to_string(added) + " " + std::to_string(removed);
}

// Runs one seeded sequence of changes on the comparison and writes the same sequence as text into
// `trace`. The state after the first listing and after each step goes into `mine`, and at the end
// one python3 run over the trace must print the same lines.
void run_model_check(unsigned seed, bool keep_empty, int steps)
{
    std::mt19937 random(seed);
    // Eight names with three pairs that differ only in case, so repeated and folded keys come up
    // often even on short lists.
    const std::vector<std::string> names = {"a", "A", "b", "B", "c", "d", "D", "e"};
    SComparison cmp(true, keep_empty);
    SideObject* roots[2] = {cmp.left_root, cmp.right_root};
    // Holds a reference to each object made until the function ends, so the raw pointers in
    // `present` and `next` stay valid after a side has dropped the object.
    std::vector<ZPTreeObjectPtr> kept;
    int next_id = 0;
    std::ostringstream trace;
    trace << "keep " << (keep_empty ? 1 : 0) << "\n";
    // Makes an object with a random name, appends its id and name to the line, as in " o3 B", and
    // advances `next_id`. Callers that need the id must read `next_id` before the call.
    auto make = [&](std::ostringstream& line) {
        auto* object = new SideObject(names[random() % names.size()]);
        kept.emplace_back(object);
        line << " o" << next_id++ << " " << object->name;
        return object;
    };
    // `present` and `ids` run in parallel: position i in both means the same child, so each
    // insertion, erasure and swap has to be done on both.
    std::vector<SideObject*> present[2];
    std::vector<std::string> ids[2];
    std::vector<std::string> mine;
    for (int side = 0; side < 2; ++side)
    {
        std::ostringstream line;
        line << "init " << side;
        const int count = static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i)
        {
            const int id = next_id;
            SideObject* object = make(line);
            roots[side]->children.emplace_back(object);
            present[side].push_back(object);
            ids[side].push_back("o" + std::to_string(id));
        }
        trace << line.str() << "\n";
    }
    // The initial children must be in place by now, and the side requests used for the later steps
    // are read only after this listing.
    ASSERT_EQ(cmp.list(), 0);
    mine.push_back(state_of(cmp));
    SideRequest* requests[2] = {cmp.left.last, cmp.right.last};
    for (int step = 0; step < steps; ++step)
    {
        const int side = static_cast<int>(random() % 2);
        // 0 to 3 adds, 4 to 7 removes, 8 and 9 renew. An empty side always gets an addition, so
        // the modulo by its size below never divides by zero.
        const unsigned op = random() % 10;
        std::ostringstream line;
        if (op < 4 || present[side].empty())
        {
            line << "add " << side;
            const int id = next_id;
            SideObject* object = make(line);
            present[side].push_back(object);
            ids[side].push_back("o" + std::to_string(id));
            trace << line.str() << "\n";
            requests[side]->add(object);
        }
        else if (op < 8)
        {
            const std::size_t at = random() % present[side].size();
            SideObject* object = present[side][at];
            line << "remove " << side << " " << ids[side][at];
            trace << line.str() << "\n";
            present[side].erase(present[side].begin() + static_cast<long>(at));
            ids[side].erase(ids[side].begin() + static_cast<long>(at));
            requests[side]->remove(object);
        }
        else
        {
            // Some objects kept (in a shuffled order), some new.
            line << "renew " << side;
            std::vector<SideObject*> next;
            std::vector<std::string> next_ids;
            for (std::size_t i = 0; i < present[side].size(); ++i)
            {
                // Each present child stays with a chance of two in three.
                if (random() % 3 != 0)
                {
                    next.push_back(present[side][i]);
                    next_ids.push_back(ids[side][i]);
                }
            }
            // Shuffles from the end: with three children, i is 3 and then 2, and j is drawn below
            // i. Names and ids get the same swaps so that they stay paired.
            for (std::size_t i = next.size(); i > 1; --i)
            {
                const std::size_t j = random() % i;
                std::swap(next[i - 1], next[j]);
                std::swap(next_ids[i - 1], next_ids[j]);
            }
            std::ostringstream kept_part;
            // Written after the shuffle, because the model must read the children in the order the
            // request receives them.
            for (std::size_t i = 0; i < next.size(); ++i)
                kept_part << " " << next_ids[i] << " " << next[i]->name;
            line << kept_part.str();
            // None to two new children follow the kept ones, so a renewal may also hand over an
            // empty list.
            const int fresh = static_cast<int>(random() % 3);
            for (int i = 0; i < fresh; ++i)
            {
                const int id = next_id;
                next.push_back(make(line));
                next_ids.push_back("o" + std::to_string(id));
            }
            trace << line.str() << "\n";
            present[side] = next;
            ids[side] = next_ids;
            requests[side]->renew(std::vector<ZPTreeObject*>(next.begin(), next.end()));
        }
        mine.push_back(state_of(cmp));
    }
    const std::vector<std::string> model = vindle_test::run_python(
        read_file(vindle_test::data_path("difftree/association_model.py")), trace.str());
    // There is one line for the first listing plus one per step. The sizes must match before the
    // loop below uses one index for both.
    ASSERT_EQ(model.size(), mine.size()) << "python3 failed";
    // Stops at the first differing step, where the trouble starts. Index 0 is the first listing
    // and index i is the state after step i.
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(mine[i], model[i]) << "step " << i << " of seed " << seed;
}

TEST(ZPDiffTreeModel, AssociationFollowsThePythonModel)
{
    // A failed assertion leaves only run_model_check, so the remaining seeds still run.
    for (unsigned seed : {1u, 2u, 3u})
        run_model_check(seed, false, 1500);
    run_model_check(4u, true, 1500);
}
} // namespace
