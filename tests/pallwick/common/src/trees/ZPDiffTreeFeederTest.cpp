// The comparison tree feeder: association of the sides' children by key, the side
// requests' events, contexts, errors, invalidation and deferred refreshes.
#include "pallwick/common/src/trees/ZPDiffTreeFeeder.h"

#include "tests/pallwick/common/src/trees/DiffTreeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace diff_test;

namespace
{
using Calls = std::vector<std::string>;

// The number of live requests recorded for `object`.
std::size_t live_requests_of(const ZPDiffTreeFeeder& feeder, ZPObject* object)
{
    auto it = feeder.object_requests.Find(SWatchedKey<ZPObject>(object));
    if (it == feeder.object_requests.End())
        return 0;
    std::size_t count = 0;
    for (auto request = it->Begin(); request != it->End(); ++request)
        count += request->get_watched_object() ? 1 : 0;
    return count;
}

TEST(ZPDiffTreeFeeder, AssociatesSidesByKeyAndFollowsTheirRequests)
{
    SComparison cmp;
    SideObject* la = cmp.child(cmp.left_root, "a");
    SideObject* lb = cmp.child(cmp.left_root, "b");
    SideObject* rb = cmp.child(cmp.right_root, "b");
    cmp.child(cmp.right_root, "c");
    ASSERT_EQ(cmp.list(), 0);
    EXPECT_EQ(describe(cmp.children), "a:0 b:01 c:1");
    ZPIntermediateDiffRequest* r = cmp.diff_request();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->sub_requests.Count(), 4);
    EXPECT_EQ(r->side_entry(0)->pointer(), cmp.left.last);
    EXPECT_EQ(r->side_entry(1)->pointer(), cmp.right.last);
    EXPECT_FALSE(*r->side_entry(2));
    EXPECT_FALSE(*r->side_entry(3));
    ZPDiffTreeObject* a = cmp.node("a");
    ZPDiffTreeObject* b = cmp.node("b");
    EXPECT_EQ(b->sides[0].pointer(), lb);
    EXPECT_EQ(b->sides[1].pointer(), rb);
    EXPECT_EQ(b->parent_request, r);
    EXPECT_TRUE(cmp.events().empty());

    auto* ra = new SideObject("a");
    ZPTreeObjectPtr hold_ra(ra);
    cmp.right.last->add(ra);
    EXPECT_EQ(a->sides[1].pointer(), ra);
    EXPECT_EQ(a->sides[0].pointer(), la);
    EXPECT_TRUE(cmp.events().empty());

    cmp.left.last->remove(lb);
    EXPECT_EQ(describe(r), "a:01 b:1 c:1");
    EXPECT_TRUE(cmp.events().empty());

    ZPTreeObjectPtr hold_b(b);
    cmp.right.last->remove(rb);
    EXPECT_EQ(describe(r), "a:01 c:1");
    ASSERT_EQ(cmp.events(), Calls{"removed"});
    EXPECT_EQ(cmp.heard.heard[0].object, b);
    EXPECT_EQ(b->parent_request, nullptr);

    auto* ld = new SideObject("d");
    ZPTreeObjectPtr hold_ld(ld);
    cmp.left.last->add(ld);
    EXPECT_EQ(describe(r), "a:01 c:1 d:0");
    ASSERT_EQ(cmp.events(), (Calls{"removed", "added"}));
}

TEST(ZPDiffTreeFeeder, FoldedKeysMakeOneAssociationWithSeveralNodes)
{
    SComparison cmp(true);
    cmp.child(cmp.left_root, "A");
    cmp.child(cmp.left_root, "a");
    ASSERT_EQ(cmp.list(), 0);
    ZPIntermediateDiffRequest* r = cmp.diff_request();
    EXPECT_EQ(r->associations.nb_elem(), 1u);
    EXPECT_EQ(describe(r), "A:0 a:0");
    auto* ra = new SideObject("a");
    ZPTreeObjectPtr hold(ra);
    cmp.right.last->add(ra);
    EXPECT_EQ(describe(r), "A:01 a:0");
    EXPECT_TRUE(cmp.events().empty());
}

TEST(ZPDiffTreeFeeder, KeepEmptyObjectsDecidesWhetherALastSideRemovesTheNode)
{
    for (const bool keep : {true, false})
    {
        SCOPED_TRACE(keep);
        SComparison cmp(false, keep);
        SideObject* la = cmp.child(cmp.left_root, "a");
        ASSERT_EQ(cmp.list(), 0);
        ZPTreeObjectPtr a(cmp.node("a"));
        cmp.left.last->remove(la);
        auto* node = dynamic_cast<ZPDiffTreeObject*>(a.pointer());
        if (keep)
        {
            EXPECT_EQ(node->count_sides(), 0);
            EXPECT_EQ(node->parent_request, cmp.diff_request());
            EXPECT_EQ(describe(cmp.diff_request()), "-:");
            EXPECT_TRUE(cmp.events().empty());
        }
        else
        {
            EXPECT_EQ(describe(cmp.diff_request()), "");
            EXPECT_EQ(cmp.events(), Calls{"removed"});
        }
    }
}

TEST(ZPDiffTreeFeeder, FolderAgainstFileListsTheFolderSideOnly)
{
    SComparison cmp;
    SideObject* folder = cmp.child(cmp.left_root, "x", true);
    cmp.child(cmp.right_root, "x", false);
    cmp.child(folder, "inner");
    ASSERT_EQ(cmp.list(), 0);
    EXPECT_EQ(describe(cmp.children), "x:01");
    ZPTreeObjectPtr x(cmp.node("x"));
    ZPTreeFeeder::SFContext context;
    context.rule = &cmp.rule;
    EXPECT_TRUE(cmp.feeder.tf_may_have_children(context, x));

    const int right_before = cmp.right.listings;
    CZUBList<ZPTreeObjectPtr> children;
    ZPRequestPtr request;
    ASSERT_EQ(cmp.feeder.tf_get_children(context, x, children, request), 0);
    EXPECT_EQ(describe(children), "inner:0");
    EXPECT_EQ(cmp.right.listings, right_before + 1);
    auto* r = dynamic_cast<ZPIntermediateDiffRequest*>(request.pointer());
    ASSERT_EQ(r->sub_requests.Count(), 4);
    EXPECT_TRUE(*r->side_entry(0));
    EXPECT_FALSE(*r->side_entry(1));
}

TEST(ZPDiffTreeFeeder, RenewalsAssociateTheWholeSideAgain)
{
    SComparison cmp;
    SideObject* la = cmp.child(cmp.left_root, "a");
    SideObject* lb = cmp.child(cmp.left_root, "b");
    cmp.child(cmp.right_root, "b");
    ASSERT_EQ(cmp.list(), 0);
    ZPIntermediateDiffRequest* r = cmp.diff_request();
    ZPDiffTreeObject* a = cmp.node("a");
    cmp.left.last->renew({lb, la});
    EXPECT_EQ(describe(r), "a:0 b:01");
    EXPECT_EQ(cmp.node("a"), a);
    EXPECT_TRUE(cmp.events().empty());

    // Another object of the same key is another item: the node goes, a new one comes.
    auto* la2 = new SideObject("a");
    ZPTreeObjectPtr hold(la2);
    ZPTreeObjectPtr old_a(a);
    cmp.left.last->renew({la2, lb});
    EXPECT_EQ(cmp.events(), (Calls{"removed", "added"}));
    EXPECT_EQ(cmp.heard.heard[0].object, a);
    EXPECT_EQ(describe(r), "a:0 b:01");
    EXPECT_NE(cmp.heard.heard[1].object, a);

    cmp.left.last->renew({});
    EXPECT_EQ(describe(r), "b:1");
    EXPECT_EQ(cmp.events(), (Calls{"removed", "added", "removed"}));
}

TEST(ZPDiffTreeFeeder, InconsistenciesFailWithTheirMessages)
{
    struct SCase
    {
        const char* name;
        std::function<void(SComparison&)> run;
        const char* message;
    };
    const std::vector<SCase> cases = {
        {"children of a plain object",
         [](SComparison& cmp) {
             ZPTreeFeeder::SFContext context;
             context.rule = &cmp.rule;
             CZUBList<ZPTreeObjectPtr> children;
             ZPRequestPtr request;
             cmp.feeder.tf_get_children(context, ZPTreeObjectPtr(new SideObject("p")), children,
                                        request);
         },
         "calling ZPDiffTreeFeeder::tf_get_children on non-difference object"},
        {"may have children of a plain object",
         [](SComparison& cmp) {
             ZPTreeFeeder::SFContext context;
             context.rule = &cmp.rule;
             cmp.feeder.tf_may_have_children(context, ZPTreeObjectPtr(new SideObject("p")));
         },
         "calling ZPDiffTreeFeeder::tf_may_have_children on non-difference object"},
        {"unknown rule",
         [](SComparison& cmp) {
             STreeFeedingRule other(7, &cmp.feeder, false);
             ZPTreeFeeder::SFContext context;
             context.rule = &other;
             CZUBList<ZPTreeObjectPtr> children;
             ZPRequestPtr request;
             cmp.feeder.tf_get_children(context, cmp.root, children, request);
         },
         "invalid rule_id in ZPDiffTreeFeeder::find_rule"},
        {"key function refuses",
         [](SComparison& cmp) {
             cmp.child(cmp.left_root, "!");
             cmp.list();
         },
         "in get_assoc_id"},
        {"event of a foreign watcher",
         [](SComparison& cmp) {
             cmp.list();
             ZubWatcher<ZPRequest> stranger(nullptr, cmp.left.last);
             stranger.set_tag(tag_of(cmp.diff_request()));
             cmp.feeder.rq_completion_reached(&stranger);
         },
         "in get_source_request_role: sub request not found"},
        {"refresh before the first listing",
         [](SComparison& cmp) {
             auto* lone = new ZPIntermediateDiffRequest(&cmp.feeder,
                                                        dynamic_cast<ZPDiffTreeObject*>(cmp.root.pointer()),
                                                        nullptr, &cmp.feeder.find_rule(1));
             ZPRequestPtr hold(lone);
             cmp.feeder.refresh_side(lone, 0, nullptr);
         },
         "in get_source_request_by_role: sub request not found"},
        {"removal of an object no node holds",
         [](SComparison& cmp) {
             cmp.child(cmp.left_root, "a");
             cmp.list();
             ZPObjectPtr other(new SideObject("a"));
             // Delivery swallows a receiver's failure: call the receiver itself.
             cmp.feeder.rq_object_increment(&cmp.diff_request()->side_entry(0)->link(), other,
                                            false);
         },
         "object not found in ZPDiffTreeFeeder::object_increment(false)"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SComparison cmp;
        ZubError::clear_thread_description();
        try
        {
            c.run(cmp);
            ADD_FAILURE() << "no error";
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(error.code(), 1003);
            EXPECT_EQ(pending_message(), c.message);
        }
    }
}

TEST(ZPDiffTreeFeeder, ARoleContextListsAndDatesOneSide)
{
    SComparison cmp;
    cmp.child(cmp.left_root, "a");
    cmp.child(cmp.right_root, "b");
    ZPObjectPtr right_only(new ZPDiffRequestContext(1));
    ASSERT_EQ(cmp.list(right_only.pointer()), 0);
    EXPECT_EQ(describe(cmp.children), "b:1");
    ZPIntermediateDiffRequest* r = cmp.diff_request();
    ASSERT_EQ(r->sub_requests.Count(), 4);
    for (int side : {0, 2, 3})
        EXPECT_FALSE(*r->side_entry(side)) << side;
    SideRequest* right = cmp.right.last;
    ASSERT_EQ(r->side_entry(1)->pointer(), right);

    const ZubDate date = ZubDate::from_time_t(86400 * 400, true);
    r->set_freshness_date(date, nullptr, right_only.pointer());
    for (int side : {0, 2, 3})
        EXPECT_TRUE(r->side_dates[side].is_null()) << side;
    EXPECT_EQ(r->side_dates[1].to_double(), date.to_double());
    ASSERT_EQ(right->freshness.size(), 1u);
    EXPECT_EQ(right->freshness[0].date, date.to_double());
    EXPECT_EQ(right->freshness[0].context, nullptr);
}

TEST(ZPDiffTreeFeeder, SideFailureLeavesACompleteRequestWithThatFailure)
{
    SComparison cmp;
    cmp.child(cmp.left_root, "a");
    cmp.right.fail_code = 1115;
    EXPECT_EQ(cmp.list().code(), 1115);
    ZPIntermediateDiffRequest* r = cmp.diff_request();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->sub_requests.Count(), 4);
    ZubDescriptiveError error;
    EXPECT_TRUE(r->is_completion_reached(&error, nullptr));
    EXPECT_EQ(error.code(), 1115);
    EXPECT_EQ(describe(r), "");
}

TEST(ZPDiffTreeFeeder, DeferredRefreshesRunFromTheQueue)
{
    SComparison cmp(false, false, true);
    cmp.child(cmp.left_root, "a");
    cmp.child(cmp.right_root, "b");
    ASSERT_EQ(cmp.list(), 0);
    ZPIntermediateDiffRequest* r = cmp.diff_request();
    cmp.feeder.invalidate_request_side(r, 0, nullptr);
    cmp.feeder.invalidate_request_side(r, 2, nullptr);
    ASSERT_EQ(cmp.feeder.pending_refreshes.Count(), 1);
    EXPECT_EQ(*cmp.feeder.pending_refreshes.Begin(), 0b101u);
    EXPECT_TRUE(cmp.feeder.is_side_refresh_pending(r, 0));
    EXPECT_FALSE(cmp.feeder.is_side_refresh_pending(r, 1));

    auto* left_request = cmp.left.last;
    left_request->complete = true;
    cmp.right.last->complete = true;
    CountingBreaker breaker;
    const int left_before = cmp.left.listings;
    bool more = true;
    ASSERT_EQ(cmp.feeder.process_pending_refreshes(true, more, &breaker), 0);
    EXPECT_FALSE(more);
    EXPECT_EQ(cmp.feeder.pending_refreshes.Count(), 0);
    EXPECT_EQ(cmp.left.listings, left_before + 1);
    // The new left listing is incomplete: no completion yet, and the side stays to evaluate.
    EXPECT_FALSE(r->is_completion_reached(nullptr, nullptr));

    // One side queued: its context names that side.
    cmp.left.last->complete = true;
    cmp.feeder.invalidate_request_side(r, 1, nullptr);
    EXPECT_EQ(*cmp.feeder.pending_refreshes.Begin(), 0b10u);
    const int right_before = cmp.right.listings;
    ASSERT_EQ(cmp.feeder.process_pending_refreshes(false, more, &breaker), 0);
    EXPECT_FALSE(more);
    EXPECT_EQ(cmp.right.listings, right_before + 1);
    EXPECT_EQ(cmp.left.listings, left_before + 1);
    EXPECT_EQ(r->side_states[0].state, 0);
}

TEST(ZPDiffTreeFeeder, DeadRequestsLeaveTheBooks)
{
    SComparison cmp(false, false, true);
    cmp.child(cmp.left_root, "a");
    ASSERT_EQ(cmp.list(), 0);
    cmp.feeder.invalidate_request_side(cmp.diff_request(), 0, nullptr);
    ZPIntermediateDiffRequest* r = cmp.diff_request();
    EXPECT_EQ(live_requests_of(cmp.feeder, cmp.root.pointer()), 1u);
    cmp.request.empty();
    (void)r;
    EXPECT_EQ(live_requests_of(cmp.feeder, cmp.root.pointer()), 0u);
    EXPECT_EQ(cmp.feeder.pending_refreshes.Count(), 1);
    bool more = true;
    CountingBreaker breaker;
    ASSERT_EQ(cmp.feeder.process_pending_refreshes(true, more, &breaker), 0);
    EXPECT_FALSE(more);
    EXPECT_EQ(cmp.feeder.pending_refreshes.Count(), 0);

    // A node's destruction removes its entry.
    EXPECT_EQ(cmp.feeder.object_requests.Count(), 1);
    cmp.root.empty();
    EXPECT_EQ(cmp.feeder.object_requests.Count(), 0);
}

TEST(ZPDiffTreeFeeder, DictionariesAreSizedForLargeTrees)
{
    ZPDiffTreeFeeder feeder;
    EXPECT_EQ(feeder.object_requests.bucket_count(), 1428);
    EXPECT_EQ(feeder.pending_refreshes.bucket_count(), 1428);
    EXPECT_EQ(feeder.rules.bucket_count(), 11);
}

TEST(ZPDiffTreeFeeder, UpdateSideRuleInvalidatesOnlyOnAChange)
{
    SComparison cmp(false, false, true);
    cmp.child(cmp.left_root, "a");
    ASSERT_EQ(cmp.list(), 0);
    ZPIntermediateDiffRequest* r = cmp.diff_request();
    r->side_states[3].state = 1;
    // Unlisted on both sides.
    cmp.feeder.update_side_rule(1, 3, STreeFeedingRule(-1, &cmp.right, false), nullptr);
    cmp.feeder.update_side_rule(1, 3, STreeFeedingRule(5, nullptr, false), nullptr);
    EXPECT_EQ(cmp.feeder.pending_refreshes.Count(), 0);
    // The same rule.
    cmp.feeder.update_side_rule(1, 1, STreeFeedingRule(2, &cmp.right, false), nullptr);
    EXPECT_EQ(cmp.feeder.pending_refreshes.Count(), 0);
    // A different one.
    cmp.feeder.update_side_rule(1, 3, STreeFeedingRule(2, &cmp.right, false), nullptr);
    ASSERT_EQ(cmp.feeder.pending_refreshes.Count(), 1);
    EXPECT_EQ(*cmp.feeder.pending_refreshes.Begin(), 0b1000u);
    EXPECT_EQ(r->side_states[3].state, 2);
    EXPECT_EQ(cmp.feeder.find_rule(1).side_rules[3].feeder, &cmp.right);
}
TEST(ZPDiffTreeFeeder, ParentForRuleAndPollingAskEverySideFeeder)
{
    SComparison cmp;
    ZPTreeFeeder::SFContext context;
    context.rule = &cmp.rule;
    // A comparison node asks the sides it has, with their side objects.
    EXPECT_TRUE(cmp.feeder.tf_is_parent_for_rule(context, cmp.root));
    EXPECT_EQ(cmp.left.asked_parents, std::vector<ZPTreeObject*>{cmp.left_root});
    EXPECT_EQ(cmp.right.asked_parents, std::vector<ZPTreeObject*>{cmp.right_root});
    // Any other object is handed to every side feeder itself; one refusal decides.
    ZPTreeObjectPtr plain(new SideObject("p"));
    cmp.right.parent_answer = false;
    EXPECT_FALSE(cmp.feeder.tf_is_parent_for_rule(context, plain));
    EXPECT_EQ(cmp.left.asked_parents.back(), plain.pointer());

    EXPECT_FALSE(cmp.feeder.tf_poll_for_request_completions());
    cmp.left.poll_answer = true;
    EXPECT_TRUE(cmp.feeder.tf_poll_for_request_completions());
    EXPECT_EQ(cmp.left.polls, 2);
    EXPECT_EQ(cmp.right.polls, 2);
}
} // namespace
