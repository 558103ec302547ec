// The incremental visitor over fed in-memory trees: a null manager, a walk that needs no
// feeding, pauses on listings still running, the bound of nodes per run, feeding failures
// and stopping.
#include "pallwick/common/src/trees/ZPGuiTemplatedObjectManagementVisitor.h"

#include "tests/pallwick/common/src/trees/ManagedTreeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace managed_test;
using Visitor = Management::Visitor;

namespace
{
// Records the nodes a walk processes, once each in a row (the run and the walk's step both
// ask about the node they stand on).
bool record(const Iterator& node, void* data)
{
    // The walk hands back filter_data untyped. It has to be the vector that watch sets, because
    // the cast is unchecked.
    auto* seen = static_cast<std::vector<std::string>*>(data);
    const std::string name = name_of(node->object);
    // Only the last entry is compared, so a node met again after other nodes would be listed
    // twice. Clearing `seen` between runs also makes a resumed walk list its starting node again,
    // and the tests rely on that to see where it resumes.
    if (seen->empty() || seen->back() != name)
        seen->push_back(name);
    // Each node passes the filter, so recording does not cut the walk short.
    return true;
}

// The list lives in the fixture and so outlives the visitors, which are locals of the test bodies
// and keep a raw pointer to it.
class VisitedTree : public ManagedTree
{
public:
    // The visitor records into `seen`.
    void watch(Visitor& visitor)
    {
        visitor.get_walk().filter = &record;
        visitor.get_walk().filter_data = &seen;
    }
    std::vector<std::string> seen;
};
} // namespace

TEST(Visitor, WithoutManagerNeverWalks)
{
    Visitor visitor(nullptr, Iterator());
    EXPECT_TRUE(visitor.is_finished());
    // Both presets are needed: with one alone, a run that wrote that same value into `more` would
    // go unnoticed.
    for (bool preset : {true, false})
    {
        bool more = preset;
        EXPECT_EQ(1122, visitor.run(nullptr, more).code());
        EXPECT_EQ(preset, more);
    }
    EXPECT_EQ("visitor is stopped or waiting for a request", str(ZubError::get_message(1122)));
}

TEST_F(VisitedTree, WalksAFedTreeInOneRunAndReleasesItsHold)
{
    SideObject* a = child(top, "a");
    child(a, "a1", false);
    SideObject* gone = child(a, "a2", false);
    child(top, "b", false);
    configure();
    ZubDescriptiveError listing;
    // The subtree is listed before the visitor exists, so the walk finds nothing left to feed and
    // one run is enough.
    ASSERT_EQ(0, management.apply_to_subtree(management.root(), 1, &ui, listing, nullptr).code());
    {
        Visitor visitor(&management, Iterator());
        watch(visitor);
        EXPECT_EQ(1, management.get_hold_count());
        // A removal during the walk waits for the hold's release.
        static_cast<SideRequest*>(node("a")->request.pointer())->remove(gone);
        // The removal is only queued, so "a2" stays in the tree. That is why the walk below still
        // records it, while the children of "a" no longer show it once the hold is gone.
        EXPECT_EQ(1, management.get_pending_removals().Count());
        bool more = true;
        EXPECT_EQ(0, visitor.run(&ui, more).code());
        EXPECT_FALSE(more);
        EXPECT_TRUE(visitor.is_finished());
        // The visitor is still in scope here: the end of the walk gives the hold back, not the
        // destructor. The check after the block shows that destruction does not release it a
        // second time.
        EXPECT_EQ(0, management.get_hold_count());
        EXPECT_EQ(0, management.get_pending_removals().Count());
        EXPECT_EQ("a1", children_of("a"));
        EXPECT_EQ((std::vector<std::string>{"top", "a", "a1", "a2", "b"}), seen);
        EXPECT_EQ(1122, visitor.run(&ui, more).code());
    }
    EXPECT_EQ(0, management.get_hold_count());
}

TEST_F(VisitedTree, PausesOnListingsStillRunningAndResumesThere)
{
    SideObject* a = child(top, "a");
    child(a, "a1", false);
    child(top, "b", false);
    // Requests stay listing until the test finishes them.
    feeder.on_listed = nullptr;
    configure();
    // Taken now because feeder.last moves on to the request of "a" once the walk feeds that node.
    SideRequest* root_request = feeder.last;
    Visitor visitor(&management, Iterator());
    watch(visitor);
    bool more = false;
    ASSERT_EQ(0, visitor.run(&ui, more).code());
    EXPECT_TRUE(more);
    EXPECT_TRUE(visitor.is_waiting());
    EXPECT_EQ((std::vector<std::string>{"top"}), seen);
    // Reset so that the next check can tell an untouched `more` from one set to true again.
    more = false;
    EXPECT_EQ(1122, visitor.run(&ui, more).code());
    EXPECT_FALSE(more);

    root_request->finish();
    // Finishing the request is enough to end the wait; no run is needed in between.
    EXPECT_FALSE(visitor.is_waiting());
    seen.clear();
    // Resumes on the root, then stops at "a", whose fresh request still lists.
    ASSERT_EQ(0, visitor.run(&ui, more).code());
    EXPECT_TRUE(more);
    EXPECT_EQ((std::vector<std::string>{"top", "a"}), seen);
    EXPECT_EQ(1122, visitor.run(&ui, more).code());
    feeder.last->finish();
    seen.clear();
    ASSERT_EQ(0, visitor.run(&ui, more).code());
    EXPECT_FALSE(more);
    // The wait was on "a", so the run starts there again, goes down to "a1" and ends with "b".
    EXPECT_EQ((std::vector<std::string>{"a", "a1", "b"}), seen);
    EXPECT_EQ(0, management.get_hold_count());
}

// Unlike the test before, on_listed keeps its default here, and nothing has to be finished by hand
// between the two runs.
TEST_F(VisitedTree, PausesAfterAFreshlyFedNodeWhoseListingCompleted)
{
    SideObject* a = child(top, "a");
    child(a, "a1", false);
    configure();
    Visitor visitor(&management, Iterator());
    watch(visitor);
    bool more = false;
    ASSERT_EQ(0, visitor.run(&ui, more).code());
    EXPECT_TRUE(more);
    EXPECT_EQ((std::vector<std::string>{"top", "a"}), seen);
    // The fresh children are there for the views before the walk descends.
    EXPECT_EQ("a1", children_of("a"));
    ASSERT_EQ(0, visitor.run(&ui, more).code());
    EXPECT_FALSE(more);
    // `seen` was not cleared. The second run starts on "a", which is already the last entry, so
    // only "a1" is added.
    EXPECT_EQ((std::vector<std::string>{"top", "a", "a1"}), seen);
}

TEST_F(VisitedTree, ARunProcessesAtMost501NodesAndTheNextStartsWhereItStopped)
{
    for (int i = 0; i < 600; ++i)
    {
        char name[16];
        // Three padded digits make the order of names agree with the order of creation.
        std::snprintf(name, sizeof name, "f%03d", i);
        child(top, name, false);
    }
    configure();
    Visitor visitor(&management, Iterator());
    watch(visitor);
    bool more = false;
    ASSERT_EQ(0, visitor.run(&ui, more).code());
    EXPECT_TRUE(more);
    // The root counts as well: "top" and f000 to f499 make 501.
    ASSERT_EQ(501u, seen.size());
    EXPECT_EQ("top", seen.front());
    EXPECT_EQ("f499", seen.back());
    seen.clear();
    ASSERT_EQ(0, visitor.run(&ui, more).code());
    EXPECT_FALSE(more);
    // f499 is processed again as the starting point, followed by the 100 nodes f500 to f599, which
    // makes 101.
    ASSERT_EQ(101u, seen.size());
    EXPECT_EQ("f499", seen.front());
    EXPECT_EQ("f599", seen.back());
}

TEST_F(VisitedTree, AFeedingFailureIsReturnedAndTheWalkKeepsItsPositionAndHold)
{
    SideObject* a = child(top, "a");
    child(a, "a1", false);
    configure();
    Visitor visitor(&management, Iterator());
    watch(visitor);
    // The breaker refuses to go on after the next listing: feeding "a" fails with 1004.
    ui.yields_left = 0;
    bool more = false;
    EXPECT_EQ(1004, visitor.run(&ui, more).code());
    EXPECT_FALSE(visitor.is_finished());
    // The hold outlasts the failure, because the visitor still stands on a node and may be run
    // again.
    EXPECT_EQ(1, management.get_hold_count());
    EXPECT_EQ((std::vector<std::string>{"top", "a"}), seen);
    ui.yields_left = -1;
    seen.clear();
    ASSERT_EQ(0, visitor.run(&ui, more).code());
    EXPECT_FALSE(more);
    // The retry begins on "a" and goes straight down to "a1", without the pause that follows a
    // node fed in the same run.
    EXPECT_EQ((std::vector<std::string>{"a", "a1"}), seen);
    EXPECT_EQ(0, management.get_hold_count());
}

TEST_F(VisitedTree, StopReleasesTheHoldAndTheAwaitedRequest)
{
    child(top, "a", false);
    feeder.on_listed = nullptr;
    configure();
    // Kept so that the request can be finished after the visitor has let go of it.
    SideRequest* root_request = feeder.last;
    Visitor visitor(&management, Iterator());
    bool more = false;
    ASSERT_EQ(0, visitor.run(&ui, more).code());
    ASSERT_TRUE(visitor.is_waiting());
    visitor.stop();
    EXPECT_FALSE(visitor.is_waiting());
    EXPECT_TRUE(visitor.is_finished());
    EXPECT_EQ(0, management.get_hold_count());
    // A late completion must not revive a stopped visitor: the next run still answers 1122.
    root_request->finish();
    EXPECT_EQ(1122, visitor.run(&ui, more).code());
    // Stopping twice is allowed, and the hold is not given back a second time.
    visitor.stop();
    EXPECT_EQ(0, management.get_hold_count());
}
