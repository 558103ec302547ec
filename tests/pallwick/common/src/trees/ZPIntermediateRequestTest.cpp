// Requests composed of sub-requests: completion, freshness, counting, the chaining of
// sub-requests to the feeder, dependency changes, and the wait for completion.
#include "pallwick/common/src/trees/ZPIntermediateRequest.h"

#include "tests/pallwick/common/src/trees/TreesTestSupport.h"
#include "tests/support/ZubTestText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace trees_test;

namespace
{
// The text of an error's description, empty without one.
std::string description_of(const ZubDescriptiveError& error)
{
    if (!error.description())
        return "";
    return vindle_test::utf8_of(error.description()->message);
}

// Sub-requests described by a word: c complete, i incomplete, -: an empty entry, a number:
// complete with that failure.
struct SSubRequests
{
    ZPRequestPtr holder;
    std::vector<TestRequest*> requests; // null for an empty entry

    explicit SSubRequests(const std::vector<std::string>& words)
    {
        auto* composed = new ZPIntermediateRequest(nullptr, nullptr);
        holder.set(composed);
        for (const std::string& word : words)
        {
            TestRequest* sub = word == "-" ? nullptr : new TestRequest();
            if (sub && word == "c")
                sub->complete = true;
            if (sub && word != "c" && word != "i")
            {
                sub->complete = true;
                sub->failure = ZubDescriptiveError(std::stoi(word), vindle_test::utf8("failed " + word));
            }
            composed->add_sub_request(sub);
            requests.push_back(sub);
        }
    }
    ZPIntermediateRequest& request() { return static_cast<ZPIntermediateRequest&>(*holder); }
};
} // namespace

TEST(ZPIntermediateRequest, CompletionOfTheSubRequests)
{
    struct Row
    {
        std::vector<std::string> subs;
        bool complete;
        int code;
        std::vector<int> asked; // completion questions per sub-request
    };
    const Row rows[] = {
        {{}, true, 0, {}},
        {{"1115", "i"}, false, 1115, {1, 1}},
        {{"c", "1064", "1115"}, true, 1064, {1, 1, 1}},
        {{"1115", "i", "c"}, false, 1115, {1, 1, 0}},
        {{"-", "c"}, true, 0, {0, 1}},
        {{"c", "-", "i"}, false, 0, {1, 0, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::PrintToString(row.subs));
        SSubRequests subs(row.subs);
        ZubDescriptiveError error(1115, vindle_test::utf8("stale"));
        TestObject context;
        EXPECT_EQ(row.complete, subs.request().is_completion_reached(&error, &context));
        EXPECT_EQ(row.code, error.code());
        EXPECT_EQ(row.code ? "failed " + std::to_string(row.code) : "", description_of(error));
        for (std::size_t i = 0; i < subs.requests.size(); ++i)
        {
            if (!subs.requests[i])
                continue;
            EXPECT_EQ(row.asked[i], subs.requests[i]->completion_queries) << i;
            // Sub-requests are asked without the caller's context.
            for (ZPObject* asked_with : subs.requests[i]->contexts)
                EXPECT_EQ(nullptr, asked_with);
        }
        // The base reaches nothing and answers 0.
        EXPECT_EQ(0, subs.request().reach_completion_state(nullptr, nullptr).code());
        for (TestRequest* sub : subs.requests)
        {
            if (sub)
            {
                EXPECT_EQ(0, sub->reach_calls);
            }
        }
    }
}

// The date is stored and handed on, with user interface and context, to every non-empty
// entry in list order, also when one of them appends a sub-request during its call.
TEST(ZPIntermediateRequest, FreshnessReachesEveryOriginalEntryInOrder)
{
    SSubRequests subs({"i", "-", "i", "i"});
    ZPIntermediateRequest& request = subs.request();
    EXPECT_TRUE(request.freshness_date.is_infinite_past());

    std::vector<int> order;
    TestRequest* appended = nullptr;
    for (int i : {0, 2, 3})
    {
        subs.requests[i]->on_freshness = [&, i]
        {
            order.push_back(i);
            if (i == 0)
            {
                appended = new TestRequest();
                request.add_sub_request(appended);
            }
        };
    }
    NQNoUserInterface user_interface;
    TestObject context;
    const ZubDate date(46000.5);
    request.set_freshness_date(date, &user_interface, &context);

    EXPECT_EQ(46000.5, request.freshness_date.to_double());
    EXPECT_EQ((std::vector<int>{0, 2, 3}), order);
    for (int i : {0, 2, 3})
    {
        ASSERT_EQ(1u, subs.requests[i]->freshness.size()) << i;
        EXPECT_EQ(46000.5, subs.requests[i]->freshness[0].date);
        EXPECT_EQ(&user_interface, subs.requests[i]->freshness[0].user_interface);
        EXPECT_EQ(&context, subs.requests[i]->freshness[0].context);
    }
    ASSERT_NE(nullptr, appended);
    EXPECT_TRUE(appended->freshness.empty());
    EXPECT_EQ(5, request.sub_requests.Count());
    // The snapshot's references are gone again.
    EXPECT_EQ(1, subs.requests[0]->get_ref_count(0));
}

TEST(ZPIntermediateRequest, CountingAndTheReleaseOfSubRequests)
{
    auto* request = new ZPIntermediateRequest(nullptr, nullptr);
    bool sub_destroyed = false;
    auto* sub = new TestRequest(nullptr, nullptr, &sub_destroyed);
    request->add_sub_request(sub);
    Recorder watching_sub;
    ZubWatcher<ZPRequest> sub_watcher(&watching_sub, sub);

    EXPECT_EQ(0, request->get_ref_count(0));
    request->add_ref(7);
    EXPECT_EQ(1, request->get_ref_count(3));
    request->add_ref(0);
    EXPECT_EQ(2, request->get_ref_count(0));
    EXPECT_FALSE(request->release(5));
    EXPECT_EQ(1, request->get_ref_count(0));
    EXPECT_FALSE(sub_destroyed);
    EXPECT_TRUE(request->release(0));
    EXPECT_TRUE(sub_destroyed);
    EXPECT_EQ(std::vector<std::string>{"destroyed"}, watching_sub.calls());
    EXPECT_FALSE(sub_watcher.is_chained());
}

// A dying request lets go of its feeder, its object and its objects before its watchers hear
// of its destruction.
TEST(ZPIntermediateRequest, DestructionReleasesBeforeTellingTheWatchers)
{
    TestFeeder feeder;
    TestObject parent("parent");
    bool held_gone = false;
    auto* request = new ZPIntermediateRequest(&feeder, &parent);
    request->objects.AddTail(ZPObjectPtr(new TestObject("held", &held_gone)));
    EXPECT_EQ(&parent, request->object_link.get_watched_object());

    Recorder watcher_of_request;
    bool held_gone_when_told = false;
    watcher_of_request.on_heard = [&](const SHeard&) { held_gone_when_told = held_gone; };
    ZubWatcher<ZPRequest> link(&watcher_of_request, request);
    Recorder watcher_of_feeder;
    ZubWatcher<ZPFeeder> feeder_watch(&watcher_of_feeder, &feeder);
    {
        ZPRequestPtr holder(request);
    }
    EXPECT_EQ(std::vector<std::string>{"destroyed"}, watcher_of_request.calls());
    EXPECT_TRUE(held_gone_when_told);
    EXPECT_FALSE(link.is_chained());
    // The feeder's and the parent's links are gone; the feeder's other watchers heard nothing.
    EXPECT_TRUE(watcher_of_feeder.heard.empty());
    EXPECT_EQ(&feeder_watch, feeder.watched().get_newest_watcher());
    EXPECT_EQ(nullptr, feeder_watch.get_older());
    EXPECT_EQ(nullptr, parent.watched().get_newest_watcher());
}

// The feeder hears every sub-request, with the intermediate request (or the given user
// data) in the watcher; once the feeder is gone a new sub-request has no receiver.
TEST(ZPIntermediateRequest, SubRequestsReportToTheFeeder)
{
    auto* feeder = new TestFeeder();
    ZPRequestPtr holder(new ZPIntermediateRequest(feeder, nullptr));
    auto& request = static_cast<ZPIntermediateRequest&>(*holder);
    EXPECT_EQ(feeder, request.feeder_link.get_watched_object());

    auto* first = new TestRequest();
    ZPRequestPtr& entry = request.add_sub_request(first);
    EXPECT_EQ(first, entry.pointer());
    EXPECT_EQ(tag_of(&request), entry.get_user_data());
    EXPECT_EQ(static_cast<IZubWatcher*>(static_cast<IZPRequestEvents*>(feeder)),
              entry.get_receiver());
    ZPObjectPtr object(new TestObject("o"));
    first->notify_watchers(ZPRequestEvent(1001, object));
    ASSERT_EQ(1u, feeder->heard.size());
    EXPECT_EQ("added", feeder->heard[0].call);
    EXPECT_EQ(tag_of(&request), feeder->heard[0].user_data);
    EXPECT_EQ(static_cast<ZubWatchable*>(first), feeder->heard[0].watched);
    EXPECT_EQ(object.pointer(), feeder->heard[0].object);

    auto* second = new TestRequest();
    EXPECT_EQ(5, request.add_sub_request(second, 5).get_user_data());
    second->notify_watchers(ZPRequestEvent(1002, object));
    ASSERT_EQ(2u, feeder->heard.size());
    EXPECT_EQ("removed", feeder->heard[1].call);
    EXPECT_EQ(5, feeder->heard[1].user_data);

    // An empty entry is an entry.
    EXPECT_FALSE(request.add_sub_request(nullptr));
    EXPECT_EQ(3, request.sub_requests.Count());

    delete feeder;
    EXPECT_EQ(nullptr, request.feeder_link.get_watched_object());
    auto* third = new TestRequest();
    ZPRequestPtr& late = request.add_sub_request(third);
    EXPECT_EQ(nullptr, late.get_receiver());
    EXPECT_TRUE(late.link().is_chained());
    third->notify_watchers(ZPRequestEvent(1001, object));
}

// A property change of an object the request watches: class 2 is ignored, any other class
// gives the feeder exactly one dependency change, and the request's own watchers hear
// nothing; with the feeder gone, nothing happens.
TEST(ZPIntermediateRequest, PropertyChangesOfWatchedObjectsReachTheFeeder)
{
    auto* feeder = new TestFeeder();
    ZPRequestPtr holder(new ZPIntermediateRequest(feeder, nullptr));
    ZPRequest& request = *holder;
    auto* object = new TestObject("context");
    request.objects.AddTail(ZPObjectPtr(object, &request, 0));
    Recorder request_watcher;
    ZubWatcher<ZPRequest> own(&request_watcher, &request);

    object->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    EXPECT_TRUE(feeder->heard.empty());

    for (int property_class : {8, 1})
    {
        feeder->heard.clear();
        object->notify_watchers(ZPObjectPropertyChangedEvent(static_cast<EFOPropertyClass>(property_class)));
        ASSERT_EQ(1u, feeder->heard.size()) << property_class;
        EXPECT_EQ("dependency", feeder->heard[0].call);
        EXPECT_EQ(object, feeder->heard[0].object);
        EXPECT_EQ(static_cast<ZubWatchable*>(&request), feeder->heard[0].watched);
        EXPECT_EQ(0, feeder->heard[0].user_data);
    }
    EXPECT_TRUE(request_watcher.heard.empty());
    // The temporary reference on the object is gone again.
    EXPECT_EQ(1, object->get_ref_count(0));

    delete feeder;
    object->notify_watchers(ZPObjectPropertyChangedEvent(fopc_existence_changed));
    EXPECT_TRUE(request_watcher.heard.empty());
}

// One table: reaching first, polling, a refusing breaker, no user interface.
TEST(ZPIntermediateRequest, WaitForCompletion)
{
    struct Row
    {
        const char* name;
        bool reach_first;
        int reach_code;
        int complete_after; // 0: never
        bool refuse;
        bool with_user_interface;
        int result;
        int waits;
        int polls;
    };
    const Row rows[] = {
        {"reach fails", true, 1064, 1, false, true, 1064, 0, 0},
        {"reach warns", true, 5, 1, false, true, 0, 1, 1},
        {"three polls", false, 0, 3, false, true, 0, 1, 3},
        {"refused", true, 0, 0, true, true, 1004, 1, 0},
        {"no interface, complete", false, 0, 1, false, false, 0, 0, 0},
        {"no interface, not complete", false, 0, 0, false, false, 1003, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ZPRequestPtr holder(new TestRequest());
        auto& request = static_cast<TestRequest&>(*holder);
        request.reach_code = row.reach_code;
        request.complete_after = row.complete_after;
        CountingBreaker breaker;
        breaker.refuse = row.refuse;
        TestObject context;
        ZubDescriptiveError error;
        (void)ZubError(1115, "a stale detail");
        const ZubError result = wait_for_request_completion(
            &request, &error, row.with_user_interface ? &breaker : nullptr, &context,
            row.reach_first);
        EXPECT_EQ(row.result, result.code());
        EXPECT_EQ(row.reach_first ? 1 : 0, request.reach_calls);
        EXPECT_EQ(row.waits, breaker.waits);
        EXPECT_EQ(row.polls, breaker.polls);
        if (breaker.waits)
        {
            EXPECT_EQ(-1, breaker.time_out);
        }
        for (ZPObject* asked_with : request.contexts)
            EXPECT_EQ(&context, asked_with);
        if (row.result == 1004)
        {
            EXPECT_TRUE(ZubError::get_thread_description().message.is_empty());
        }
    }
    EXPECT_EQ(0, wait_for_request_completion(nullptr, nullptr, nullptr, nullptr, true).code());
}
