// The filter feeder over an in-test inner feeder: filtering a listing, following the inner
// request's additions, removals, renewals and completion, and filter-context changes.
#include "pallwick/common/src/trees/ZPFilterTreeFeeder.h"

#include "tests/pallwick/common/src/trees/TreesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace trees_test;

namespace
{
// Copies by byte length, so the text needs no terminator. The converted string is a named local
// because its buffer must live until the copy is done.
std::string str8(const ZubDescStr& text)
{
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    return std::string(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
}

// A filter context: hides children named "hidden" unless `show_hidden`.
class FilterContext : public ZPAtomicCounted<ZPObject>
{
public:
    // Setting this tells nobody. A test must also notify the context's watchers with
    // fopc_filter_changed before a listing that is already shown is filtered again.
    bool show_hidden = false;
};

// Each child must be a TestObject, as its name is read without a check. A null context or one of
// another type counts as not showing hidden children.
bool filter(const ZPTreeObjectPtr& child, const ZPObjectPtr& context)
{
    auto* object = dynamic_cast<TestObject*>(child.pointer());
    auto* filter_context = dynamic_cast<FilterContext*>(context.pointer());
    return object->name != "hidden" || (filter_context && filter_context->show_hidden);
}

// Gives `children` and, with `with_request`, a request of its own; records the freshness
// date and receiver of each call.
class InnerFeeder : public TestFeederBase
{
public:
    ZubError tf_get_children(const SFContext& context, const ZPTreeObjectPtr&,
                             CZUBList<ZPTreeObjectPtr>& out, ZPRequestPtr& request) override
    {
        note(context);
        for (auto& child : children)
            out.AddTail(ZPTreeObjectPtr(child.pointer()));
        if (with_request)
        {
            // Each listing makes a new request and keeps it here, so events sent through
            // `inner_request` reach the latest listing. Without `with_request` the caller's
            // pointer is left as it was.
            inner_request = new TestRequest(this);
            request.set(inner_request.pointer());
        }
        return result;
    }
    bool tf_may_have_children(const SFContext& context, const ZPTreeObjectPtr&) override
    {
        note(context);
        return true;
    }
    bool tf_is_parent_for_rule(const SFContext& context, const ZPTreeObjectPtr&) override
    {
        note(context);
        return true;
    }
    void note(const SFContext& context)
    {
        // -1.0 stands for a call without a date and -100 for one without a rule, which keeps a
        // missing date apart from a date whose value is NaN.
        dates.push_back(context.freshness_date ? context.freshness_date->to_double() : -1.0);
        rule_ids.push_back(context.rule ? context.rule->rule_id : -100);
        receivers.push_back(context.receiver);
    }

    std::vector<ZubSmartPtr<TestObject>> children;
    bool with_request = true;
    // Returned as the error code of tf_get_children, so a test can check what the filter feeder
    // does with it.
    int result = 0;
    ZubSmartPtr<TestRequest> inner_request;
    std::vector<double> dates;
    std::vector<int> rule_ids;
    std::vector<IZPRequestEvents*> receivers;
};

class FilterFeeder : public ::testing::Test
{
public:
    void SetUp() override
    {
        for (const char* name : {"first", "hidden", "third"})
            inner.children.emplace_back(new TestObject(name));
        SFilterTreeFeedingRule rule;
        // The outer rule with id 5 is what callers name, and the filter feeder turns it into inner
        // rule 7. The context given here is the one passed to `filter`.
        rule.outer_rule.rule_id = 5;
        rule.outer_rule.context.set(context.pointer());
        rule.filter = &filter;
        rule.inner_rule = STreeFeedingRule(7, &inner, false);
        feeder.set_rule(rule);
        // A separate rule object that shares only the id with the one registered above, so the
        // feeder has to find its rule by id.
        outer_rule.rule_id = 5;
        call.rule = &outer_rule;
        // Two recorders are kept apart: `caller` is the receiver named in the call, while
        // `recorder` hears the events of the filtered request.
        call.receiver = &caller;
        call.freshness_date = &date;
        // The receiver belongs to the request pointer and is set before any request is in it, so
        // `recorder` also hears the requests that later listings put there.
        request.set_receiver(&recorder);
    }

    // Lists the parent; the names the caller's list holds.
    std::vector<std::string> list()
    {
        CZUBList<ZPTreeObjectPtr> out;
        EXPECT_EQ(0, feeder.tf_get_children(call, parent, out, request).code());
        std::vector<std::string> names;
        for (auto it = out.Begin(); it != out.End(); ++it)
            names.push_back(dynamic_cast<TestObject*>(it->pointer())->name);
        return names;
    }
    ZPIntermediateFilterRequest& filtered()
    {
        // Valid only after a listing that produced a filtered request. The result of the cast is
        // dereferenced unchecked.
        return *dynamic_cast<ZPIntermediateFilterRequest*>(request.pointer());
    }
    void inner_says(std::int32_t code, ZPObject* object)
    {
        // Sends the event from the inner request, so it takes the same path as a change found by
        // the inner feeder itself. At least one listing must have made that request.
        inner.inner_request->notify_watchers(ZPRequestEvent(code, ZPObjectPtr(object)));
    }
    // The recorder's calls with the names of their objects.
    std::vector<std::string> heard() const
    {
        // An event with an object reads like "added fourth" and one without like "completed".
        // Names are read now and not when the event came, so a renamed object appears under its
        // new name.
        std::vector<std::string> out;
        for (const SHeard& h : recorder.heard)
            out.push_back(h.call + (h.object ? " " + dynamic_cast<TestObject*>(h.object)->name : ""));
        return out;
    }

    ZubSmartPtr<FilterContext> context{new FilterContext()};
    InnerFeeder inner;
    ZPFilterTreeFeeder feeder;
    Recorder caller;
    Recorder recorder;
    STreeFeedingRule outer_rule;
    ZubDate date{45000.5};
    ZPTreeFeeder::SFContext call;
    ZPTreeObjectPtr parent{new TestObject("parent")};
    ZPRequestPtr request;
    // Children that a test adds after the listing, held so that they outlive the event that
    // announces them.
    std::vector<ZubSmartPtr<TestObject>> extra;
};
} // namespace

TEST_F(FilterFeeder, WithoutInnerRequestChildrenPassUnfiltered)
{
    inner.with_request = false;
    inner.result = 1005;
    CZUBList<ZPTreeObjectPtr> out;
    // The inner feeder's code comes back unchanged, and with no request to follow, all three
    // children are handed over, "hidden" among them.
    EXPECT_EQ(1005, feeder.tf_get_children(call, parent, out, request).code());
    EXPECT_EQ(3, out.Count());
    EXPECT_FALSE(request);
    ASSERT_EQ(1u, inner.rule_ids.size());
    EXPECT_EQ(7, inner.rule_ids[0]);
    EXPECT_EQ(&feeder, inner.receivers[0]) << "the inner feeder tells the filter feeder";
}

TEST_F(FilterFeeder, FiltersTheListingSilently)
{
    EXPECT_EQ((std::vector<std::string>{"first", "third"}), list());
    ASSERT_TRUE(request);
    ZPIntermediateFilterRequest& r = filtered();
    // The request keeps rejected children too: three entries stand behind the two names listed,
    // and the mark in the user data tells accepted from rejected.
    ASSERT_EQ(3, r.results.Count());
    std::vector<bool> marks;
    for (auto it = r.results.Begin(); it != r.results.End(); ++it)
        marks.push_back(it->get_user_data() == r.mark_of(true));
    EXPECT_EQ((std::vector<bool>{true, false, true}), marks);
    // The first listing is handed over through the output list alone. Announcing it as additions
    // too would show each child twice.
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(1, r.objects.Count()) << "the filter context is watched";
    EXPECT_EQ(1, r.sub_requests.Count());
    EXPECT_EQ(45000.5, r.freshness_date.to_double());
}

TEST_F(FilterFeeder, FollowsTheInnerRequest)
{
    // `entries` counts what the request holds after the event, rejected children included, so it
    // can change while nothing is heard. Each case starts from three entries, two of them shown.
    struct SCase
    {
        const char* what;
        std::function<void(FilterFeeder&)> act;
        std::vector<std::string> heard;
        int entries;
    };
    const std::vector<SCase> cases = {
        {"removal of a shown child",
         [](FilterFeeder& t) { t.inner_says(zpre_object_removed, t.inner.children[0].pointer()); },
         {"removed first"}, 2},
        {"removal of a hidden child",
         [](FilterFeeder& t) { t.inner_says(zpre_object_removed, t.inner.children[1].pointer()); },
         {}, 2},
        {"hidden child removed, then the filter changes",
         [](FilterFeeder& t) {
             // The removal must drop the entry itself and not merely leave it unshown, or the
             // filter change that follows would announce a child that no longer exists.
             t.inner_says(zpre_object_removed, t.inner.children[1].pointer());
             t.context->show_hidden = true;
             t.context->notify_watchers(ZPObjectPropertyChangedEvent(fopc_filter_changed));
         },
         {}, 2},
        {"addition of an accepted and of a rejected child",
         [](FilterFeeder& t) {
             // Both additions are kept, 3 + 2 = 5 entries, but only the accepted one is announced.
             t.extra.emplace_back(new TestObject("fourth"));
             t.extra.emplace_back(new TestObject("hidden"));
             t.inner_says(zpre_object_added, t.extra[0].pointer());
             t.inner_says(zpre_object_added, t.extra[1].pointer());
         },
         {"added fourth"}, 5},
        {"filter context shows the hidden child",
         [](FilterFeeder& t) {
             // The flag is set before the notification, so that the filter sees the new value when
             // the children are judged again. The entry count stays at three, as only a mark
             // changes.
             t.context->show_hidden = true;
             t.context->notify_watchers(ZPObjectPropertyChangedEvent(fopc_filter_changed));
         },
         {"added hidden"}, 3},
        {"a shown child's properties make it rejected",
         [](FilterFeeder& t) {
             // The object heard as removed is the former "first", which carries its new name by
             // the time the calls are read. It stays as a rejected entry.
             t.inner.children[0]->name = "hidden";
             t.inner.children[0]->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
         },
         {"removed hidden"}, 3},
        {"completion",
         [](FilterFeeder& t) {
             t.inner.inner_request->notify_watchers(ZPRequestEvent(zpre_completion_reached));
         },
         {"completed"}, 3},
        {"renewal: one gone, one new, one hidden new",
         [](FilterFeeder& t) {
             // Of the three old children only "first" is missing from the new list, and "fifth"
             // and a second "hidden" join, giving four entries. The removal is expected before the
             // addition, and neither hidden child is announced.
             t.extra.emplace_back(new TestObject("fifth"));
             t.extra.emplace_back(new TestObject("hidden"));
             CZUBList<ZPObjectPtr> renewed;
             renewed.AddTail(ZPObjectPtr(t.inner.children[2].pointer()));
             renewed.AddTail(ZPObjectPtr(t.extra[0].pointer()));
             renewed.AddTail(ZPObjectPtr(t.inner.children[1].pointer()));
             renewed.AddTail(ZPObjectPtr(t.extra[1].pointer()));
             t.inner.inner_request->notify_watchers(ZPRequestEvent(zpre_renewed, renewed));
         },
         {"removed first", "added fifth"}, 4},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cases share the fixture, so each one starts from fresh children, no request and an empty
        // record. The flag has to be reset before the listing, which would otherwise show three
        // names.
        context->show_hidden = false;
        inner.children.clear();
        for (const char* name : {"first", "hidden", "third"})
            inner.children.emplace_back(new TestObject(name));
        request.empty();
        recorder.heard.clear();
        extra.clear();
        // This listing also creates the inner request through which the case then sends its
        // events.
        ASSERT_EQ(2u, list().size());
        c.act(*this);
        EXPECT_EQ(c.heard, heard());
        EXPECT_EQ(c.entries, filtered().results.Count());
    }
}

TEST_F(FilterFeeder, RenewalAfterAnEmptyFirstListingShowsTheAccepted)
{
    // The shape of a folder listed on a pool: nothing at first, all in the renewal.
    auto children = inner.children;
    // The local copy holds its own references, so the three objects survive the clearing and can
    // come back in the renewal.
    inner.children.clear();
    EXPECT_TRUE(list().empty());
    CZUBList<ZPObjectPtr> renewed;
    for (auto& child : children)
        renewed.AddTail(ZPObjectPtr(child.pointer()));
    // Compared with an empty listing, each child in the renewal is new: the accepted ones are
    // announced in their order and "hidden" is kept without a word.
    inner.inner_request->notify_watchers(ZPRequestEvent(zpre_renewed, renewed));
    inner.inner_request->notify_watchers(ZPRequestEvent(zpre_completion_reached));
    EXPECT_EQ((std::vector<std::string>{"added first", "added third", "completed"}), heard());
    // The hidden entry is there to be shown by a later filter change.
    context->show_hidden = true;
    context->notify_watchers(ZPObjectPropertyChangedEvent(fopc_filter_changed));
    EXPECT_EQ("added hidden", heard().back());
}

TEST_F(FilterFeeder, UnknownRuleIdAndTheDatesGivenToTheInnerFeeder)
{
    STreeFeedingRule unknown;
    unknown.rule_id = 6;
    // A copy of the valid call that differs only in its rule, so the rule id alone causes the
    // error.
    ZPTreeFeeder::SFContext bad = call;
    bad.rule = &unknown;
    CZUBList<ZPTreeObjectPtr> out;
    try
    {
        // An unknown rule is reported by a thrown ZubError and not by the returned code, so
        // getting past this call is a failure.
        feeder.tf_get_children(bad, parent, out, request);
        ADD_FAILURE() << "no error";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(1003, e.code());
        EXPECT_EQ("invalid rule_id in ZPFilterTreeFeeder::find_rule",
                  str8(ZubError::get_thread_description().message));
    }
    // No date recorded means that the rule was looked up before the inner feeder was called.
    EXPECT_TRUE(inner.dates.empty());

    // The inner feeder records one date per call, so the order of these three calls decides which
    // index below belongs to which method.
    EXPECT_TRUE(feeder.tf_is_parent_for_rule(call, parent));
    EXPECT_TRUE(feeder.tf_may_have_children(call, parent));
    list();
    ASSERT_EQ(3u, inner.dates.size());
    EXPECT_EQ(45000.5, inner.dates[0]);
    // Only the parent check passes the caller's date on. The other two calls give a date whose
    // value is NaN, which equals nothing, not even itself, and so needs isnan.
    EXPECT_TRUE(std::isnan(inner.dates[1]));
    EXPECT_TRUE(std::isnan(inner.dates[2]));
}
