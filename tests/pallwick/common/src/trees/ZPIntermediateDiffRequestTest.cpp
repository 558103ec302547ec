// Comparison nodes and comparison requests: sides, side-object events, local order, and the
// completion evaluation with its records, contexts, staleness, cancellation and re-entry.
#include "pallwick/common/src/trees/ZPIntermediateDiffRequest.h"

#include "tests/pallwick/common/src/trees/DiffTreeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace diff_test;

namespace
{
using Calls = std::vector<std::string>;

// A user interface that refuses to go on when `refuse_yield` is set.
class YieldingBreaker : public CountingBreaker
{
public:
    bool vrb_yield() override
    {
        ++yields;
        // A false answer makes the evaluation end with 1004, as the refused yield below shows.
        return !refuse_yield;
    }
    bool refuse_yield = false;
    int yields = 0;
};

// Copies the states in side order, so one comparison covers all four sides. In these tests a fresh
// or invalidated record shows 2, an evaluated one 1, and one found stale 0.
std::vector<int> states_of(const ZPIntermediateDiffRequest* request)
{
    std::vector<int> states;
    for (const auto& record : request->side_states)
        states.push_back(record.state);
    return states;
}

TEST(ZPDiffTreeObject, CountsSidesAndRefusesALocalOrder)
{
    ZPTreeObjectPtr node(new ZPDiffTreeObject(nullptr, nullptr));
    auto* diff = dynamic_cast<ZPDiffTreeObject*>(node.pointer());
    EXPECT_EQ(diff->count_sides(), 0);
    // A node without sides is not "only" on a side: the answer needs exactly that one side to be
    // set, as the checks with one and two sides show.
    EXPECT_FALSE(diff->is_only_on_side(1));
    diff->set_side_object(1, ZPTreeObjectPtr(new SideObject("x")));
    EXPECT_TRUE(diff->is_only_on_side(1));
    diff->set_side_object(3, ZPTreeObjectPtr(new SideObject("x")));
    EXPECT_EQ(diff->count_sides(), 2);
    EXPECT_FALSE(diff->is_only_on_side(1));
    EXPECT_FALSE(diff->is_structure_node());
    EXPECT_TRUE(diff->IsKindOf(wxClassInfo::FindClass("ZPDiffTreeObject")));

    ZPTreeObjectPtr plain(new SideObject("p"));
    // Cleared first so that the message checked below can only come from this call.
    ZubError::clear_thread_description();
    try
    {
        diff->local_order(plain.pointer());
        ADD_FAILURE();
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1003);
        EXPECT_EQ(pending_message(), "ZPDiffTreeObject::local_order called with heterogeneous other object");
    }
    // A null object is refused with the same error type as an object of another class.
    EXPECT_THROW(diff->local_order(nullptr), ZubError);
    // Two comparison nodes are a different case: the call throws a plain int, not a ZubError, so
    // it needs its own catch clause.
    ZPTreeObjectPtr other(new ZPDiffTreeObject(nullptr, nullptr));
    try
    {
        diff->local_order(other.pointer());
        ADD_FAILURE();
    }
    catch (int value)
    {
        EXPECT_EQ(value, 1);
    }
}

TEST(ZPDiffTreeObject, SideChangesInvalidateTheRecordedRequests)
{
    SComparison cmp(false, false, true);
    SideObject* la = cmp.child(cmp.left_root, "a");
    cmp.child(la, "inner");
    ASSERT_EQ(cmp.list(), 0);
    ZPTreeObjectPtr a(cmp.node("a"));
    auto* node = dynamic_cast<ZPDiffTreeObject*>(a.pointer());

    ZPTreeFeeder::SFContext context;
    context.rule = &cmp.rule;
    CZUBList<ZPTreeObjectPtr> children;
    ZPRequestPtr inner;
    ASSERT_EQ(cmp.feeder.tf_get_children(context, a, children, inner), 0);
    auto* r = dynamic_cast<ZPIntermediateDiffRequest*>(inner.pointer());
    // Fresh records start at 2, the value an invalidation also leaves. Setting 1 by hand makes the
    // change visible.
    r->side_states[0].state = 1;
    r->side_states[1].state = 1;
    EXPECT_EQ(cmp.feeder.pending_refreshes.Count(), 0);

    // The same object again still invalidates.
    node->set_side_object(0, node->sides[0]);
    EXPECT_TRUE(cmp.feeder.is_side_refresh_pending(r, 0));
    EXPECT_EQ(r->side_states[0].state, 2);
    // Only the record of the side that was set falls back; its neighbour keeps 1.
    EXPECT_EQ(r->side_states[1].state, 1);

    Recorder watcher;
    ZPObjectPtr watching(node, &watcher, 7);
    // Neither of these two classes is passed on: the watcher's list further down holds a single
    // call, the one caused by the existence change.
    la->changed(fopc_object_changed);
    la->changed(fopc_filter_changed);
    EXPECT_FALSE(cmp.feeder.is_side_refresh_pending(r, 1));
    auto* ra = new SideObject("a");
    node->set_side_object(1, ZPTreeObjectPtr(ra));
    // Setting side 1 has already marked it for refresh. Without emptying the list, the check for
    // side 1 below would pass even if the existence change did nothing.
    cmp.feeder.pending_refreshes.Empty();
    ra->changed(fopc_existence_changed);
    ASSERT_EQ(watcher.calls(), Calls{"property"});
    // The side object reported an existence change, but the node's own watchers hear it as class
    // 2, the value of fopc_object_changed.
    EXPECT_EQ(watcher.heard[0].property_class, 2);
    EXPECT_TRUE(cmp.feeder.is_side_refresh_pending(r, 1));
    // The earlier mark of side 0 went with the emptied list, and a change on side 1 does not bring
    // it back.
    EXPECT_FALSE(cmp.feeder.is_side_refresh_pending(r, 0));
}

TEST(ZPIntermediateDiffRequest, CompletionEvaluation)
{
    // No rule: complete at once.
    {
        ZPDiffTreeFeeder feeder;
        ZPRequestPtr request = feeder.create_root_request();
        EXPECT_TRUE(request->is_completion_reached(nullptr, nullptr));
    }
    // Before the first listing: not complete, no work.
    {
        SComparison cmp;
        // Built by hand and never listed, so it has a rule but no side entries yet.
        auto* lone = new ZPIntermediateDiffRequest(
            &cmp.feeder, dynamic_cast<ZPDiffTreeObject*>(cmp.root.pointer()), nullptr,
            &cmp.feeder.find_rule(1));
        ZPRequestPtr hold(lone);
        YieldingBreaker breaker;
        EXPECT_FALSE(lone->is_completion_reached(nullptr, nullptr));
        EXPECT_EQ(lone->reach_completion_state(&breaker, nullptr), 0);
        EXPECT_EQ(cmp.left.listings, 0);
        EXPECT_EQ(states_of(lone), (std::vector<int>{2, 2, 2, 2}));
    }
    // A context naming side 2 touches side 2 alone.
    {
        SComparison cmp;
        cmp.child(cmp.left_root, "a");
        ASSERT_EQ(cmp.list(), 0);
        ZPIntermediateDiffRequest* r = cmp.diff_request();
        ZPObjectPtr side2(new ZPDiffRequestContext(2));
        YieldingBreaker breaker;
        EXPECT_EQ(r->reach_completion_state(&breaker, side2.pointer()), 0);
        // Record 2 alone moves from 2 to 1. The left request is not asked to reach completion, and
        // the listing count stays at the one from list().
        EXPECT_EQ(states_of(r), (std::vector<int>{2, 2, 1, 2}));
        EXPECT_EQ(cmp.left.last->reach_calls, 0);
        EXPECT_EQ(cmp.left.listings, 1);
    }
    // Sides 0 and 3 complete, 1 failed with 1115, 2 complete: done with 1115, one 1005.
    {
        SComparison cmp;
        cmp.child(cmp.left_root, "a");
        ASSERT_EQ(cmp.list(), 0);
        ZPIntermediateDiffRequest* r = cmp.diff_request();
        cmp.left.last->complete = true;
        cmp.right.last->complete = true;
        cmp.right.last->failure = ZubDescriptiveError(ZubError(1115));
        YieldingBreaker breaker;
        // The call itself answers 0 although side 1 failed. The failure comes out through
        // is_completion_reached, which reports 1115 along with true.
        EXPECT_EQ(r->reach_completion_state(&breaker, nullptr), 0);
        EXPECT_EQ(cmp.events(), Calls{"completed"});
        ZubDescriptiveError error;
        EXPECT_TRUE(r->is_completion_reached(&error, nullptr));
        EXPECT_EQ(error.code(), 1115);
        EXPECT_EQ(states_of(r), (std::vector<int>{1, 1, 1, 1}));
        EXPECT_EQ(r->reach_completion_state(&breaker, nullptr), 0);
        // Still one entry after the second call: a completion already reported is not reported
        // again.
        EXPECT_EQ(cmp.events(), Calls{"completed"});
    }
    // A side whose object went but that still holds a request is stale and refreshed.
    {
        SComparison cmp(false, false, true);
        cmp.child(cmp.left_root, "a");
        cmp.child(cmp.right_root, "b");
        ASSERT_EQ(cmp.list(), 0);
        ZPIntermediateDiffRequest* r = cmp.diff_request();
        cmp.right.last->complete = true;
        // Emptied directly instead of through set_side_object, so nothing invalidates the record
        // and the evaluation has to notice the missing object itself.
        dynamic_cast<ZPDiffTreeObject*>(cmp.root.pointer())->sides[0].empty();
        EXPECT_FALSE(r->is_completion_reached(nullptr, nullptr));
        // Asking only marks the side as stale. The refresh is left to reach_completion_state,
        // which then empties the entry.
        EXPECT_EQ(r->side_states[0].state, 0);
        YieldingBreaker breaker;
        EXPECT_EQ(r->reach_completion_state(&breaker, nullptr), 0);
        EXPECT_FALSE(*r->side_entry(0));
        EXPECT_EQ(describe(r), "b:1");
        // The order matters: watchers hear that "a" was removed before they hear that the request
        // is complete.
        EXPECT_EQ(cmp.events(), (Calls{"removed", "completed"}));
        EXPECT_TRUE(r->is_completion_reached(nullptr, nullptr));
    }
    // Re-entered from inside the evaluation: not done, nothing changed.
    {
        SComparison cmp;
        cmp.child(cmp.left_root, "a");
        ASSERT_EQ(cmp.list(), 0);
        ZPIntermediateDiffRequest* r = cmp.diff_request();
        cmp.left.last->complete = true;
        int inner_answers = 0;
        std::vector<int> states_inside;
        // Runs while the left request is being asked to reach completion, which is in the middle
        // of the outer evaluation of `r`.
        cmp.left.last->on_reach = [&] {
            ZubDescriptiveError error(ZubError(1222));
            // Adds 10 for a yes and 1 for a no, so a total of 1 proves both a single inner call
            // and a negative answer.
            inner_answers += r->is_completion_reached(&error, nullptr) ? 10 : 1;
            states_inside = states_of(r);
        };
        YieldingBreaker breaker;
        EXPECT_EQ(r->reach_completion_state(&breaker, nullptr), 0);
        EXPECT_EQ(inner_answers, 1);
        EXPECT_EQ(states_inside, (std::vector<int>{2, 2, 2, 2}));
    }
    // A refused yield: 1004, the description cleared, the records kept for the next call.
    {
        SComparison cmp(false, false, true);
        cmp.child(cmp.left_root, "a");
        ASSERT_EQ(cmp.list(), 0);
        ZPIntermediateDiffRequest* r = cmp.diff_request();
        cmp.left.last->complete = true;
        cmp.right.last->complete = true;
        // Marks side 1 for a new listing, which gives the evaluation work to do and a point at
        // which it yields.
        cmp.feeder.invalidate_request_side(r, 1, nullptr);
        YieldingBreaker breaker;
        breaker.refuse_yield = true;
        (void)ZubError(1115, "a stale detail");
        EXPECT_EQ(r->reach_completion_state(&breaker, nullptr).code(), 1004);
        EXPECT_TRUE(pending_message().empty());
        // Side 0 was evaluated before the refusal and keeps its 1. Side 1 was still waiting for
        // its refresh, and sides 2 and 3 were not reached, so they stay at 2.
        EXPECT_EQ(states_of(r), (std::vector<int>{1, 2, 2, 2}));
        EXPECT_TRUE(cmp.feeder.is_side_refresh_pending(r, 1));
        breaker.refuse_yield = false;
        const int right_before = cmp.right.listings;
        EXPECT_EQ(r->reach_completion_state(&breaker, nullptr), 0);
        // The retry lists the right side exactly once more and then drops the pending mark.
        EXPECT_EQ(cmp.right.listings, right_before + 1);
        EXPECT_FALSE(cmp.feeder.is_side_refresh_pending(r, 1));
    }
    // The parent node is gone: done, nothing touched.
    {
        SComparison cmp;
        auto* node = new ZPDiffTreeObject(&cmp.feeder, nullptr);
        ZPTreeObjectPtr hold_node(node);
        auto* lone = new ZPIntermediateDiffRequest(&cmp.feeder, node, nullptr,
                                                   &cmp.feeder.find_rule(1));
        ZPRequestPtr hold(lone);
        // Four empty entries make the request look listed. Without entries it would be in the
        // state before the first listing, which counts as not complete.
        for (int side = 0; side < kDiffSideCount; ++side)
            lone->add_sub_request(nullptr);
        // Drops the test's reference to the node; the request does not keep its parent node alive.
        hold_node.empty();
        YieldingBreaker breaker;
        EXPECT_TRUE(lone->is_completion_reached(nullptr, nullptr));
        EXPECT_EQ(lone->reach_completion_state(&breaker, nullptr), 0);
        EXPECT_EQ(states_of(lone), (std::vector<int>{2, 2, 2, 2}));
    }
}

TEST(ZPIntermediateDiffRequest, SideCompletionReportsTheRequestsCompletion)
{
    SComparison cmp;
    cmp.child(cmp.left_root, "a");
    ASSERT_EQ(cmp.list(), 0);
    cmp.right.last->finish();
    // One finished side is not enough: the left request is still running, so nothing is reported
    // until it finishes too.
    EXPECT_TRUE(cmp.events().empty());
    cmp.left.last->finish();
    EXPECT_EQ(cmp.events(), Calls{"completed"});
    EXPECT_TRUE(cmp.diff_request()->is_completion_reached(nullptr, nullptr));
}

TEST(ZPIntermediateDiffRequest, AssociationsReleaseTheirNodes)
{
    SComparison cmp;
    cmp.child(cmp.left_root, "a");
    ASSERT_EQ(cmp.list(), 0);
    // This reference keeps the node alive after the list and the request are gone, so its back
    // pointer can still be read.
    ZPTreeObjectPtr a(cmp.node("a"));
    auto* node = dynamic_cast<ZPDiffTreeObject*>(a.pointer());
    EXPECT_EQ(node->parent_request, cmp.diff_request());
    cmp.children.Empty();
    cmp.request.empty();
    // The node outlives its request, so parent_request has to be reset or it would point to a
    // destroyed object.
    EXPECT_EQ(node->parent_request, nullptr);
}
} // namespace
