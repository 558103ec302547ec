// Tree objects and their pointers: the links of ZPTreeObjectPtr, the contract defaults of
// tree objects and feeders.
#include "pallwick/common/src/trees/ZPTreeObject.h"

#include "Zub/zublib/core/ZubDate.h"
#include "Zub/zublib/core/ZubGuid.h"
#include "pallwick/common/src/trees/ZPTreeFeeder.h"
#include "tests/pallwick/common/src/trees/TreesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace trees_test;

TEST(ZPTreeObjectPtr, LinksFollowTheObject)
{
    const ZPTreeObjectPtr none;
    EXPECT_EQ(nullptr, none.pointer());
    EXPECT_FALSE(none.link().is_chained());
    EXPECT_EQ(nullptr, none.get_receiver());
    EXPECT_EQ(0, none.get_user_data());

    bool first_gone = false;
    bool second_gone = false;
    auto* first = new TestObject("first", &first_gone);
    auto* second = new TestObject("second", &second_gone);
    ZPTreeObjectPtr keep_first(first);
    ZPTreeObjectPtr keep_second(second);
    Recorder receiver;
    Recorder other_receiver;
    ZPTreeObjectPtr watched(first, &receiver, 11);
    EXPECT_EQ(2, first->get_ref_count(0));
    EXPECT_EQ(first, watched.link().get_watched_object());

    // A bare pointer has a link without receiver or user data.
    EXPECT_TRUE(keep_first.link().is_chained());
    EXPECT_EQ(nullptr, keep_first.get_receiver());
    EXPECT_EQ(0, keep_first.get_user_data());

    // Assigning another pointer: the old object is left, the new one watched with the other
    // pointer's receiver and user data.
    ZPTreeObjectPtr source(second, &other_receiver, 12);
    watched = source;
    EXPECT_EQ(second, watched.pointer());
    EXPECT_EQ(&other_receiver, watched.get_receiver());
    EXPECT_EQ(12, watched.get_user_data());
    EXPECT_EQ(1, first->get_ref_count(0));
    first->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    EXPECT_TRUE(receiver.heard.empty());
    second->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    // Two links with the other receiver: the source's and the assigned copy's.
    ASSERT_EQ(2u, other_receiver.heard.size());
    EXPECT_EQ(12, other_receiver.heard[0].user_data);

    // A copy chains a link of its own; a self-assignment keeps everything.
    {
        ZPTreeObjectPtr copy(watched);
        EXPECT_NE(&copy.link(), &watched.link());
        EXPECT_TRUE(copy.link().is_chained());
        EXPECT_EQ(12, copy.get_user_data());
        EXPECT_EQ(4, second->get_ref_count(0));
        ZPTreeObjectPtr& same = copy;
        copy = same;
        EXPECT_EQ(second, copy.pointer());
        EXPECT_TRUE(copy.link().is_chained());
    }
    EXPECT_EQ(3, second->get_ref_count(0));

    // As a ZPObjectPtr (the form of rules and request events).
    ZPObjectPtr as_object(watched);
    EXPECT_EQ(static_cast<ZPObject*>(second), as_object.pointer());
    EXPECT_EQ(12, as_object.get_user_data());

    // Destruction unchains before the release.
    other_receiver.heard.clear();
    {
        ZPTreeObjectPtr last(second, &receiver, 13);
    }
    second->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    EXPECT_TRUE(receiver.heard.empty());

    keep_first.empty();
    EXPECT_TRUE(first_gone);
    EXPECT_FALSE(keep_first.link().is_chained());
    as_object.empty();
    keep_second.empty();
    source.empty();
    EXPECT_FALSE(second_gone);
    watched.set(nullptr);
    EXPECT_TRUE(second_gone);
    EXPECT_EQ(&other_receiver, watched.get_receiver());
}

// Setting or assigning the object a pointer already holds leaves its link where it is among
// the object's watchers (a link chained anew would hear only later events).
TEST(ZPTreeObjectPtr, TheSameObjectAgainKeepsTheLinksPlace)
{
    std::vector<std::string> order;
    Recorder first;
    Recorder second;
    first.on_heard = [&](const SHeard& h) { order.push_back("first:" + std::to_string(h.user_data)); };
    second.on_heard = [&](const SHeard&) { order.push_back("second"); };
    auto* object = new TestObject("o");
    ZPTreeObjectPtr older(object, &first, 1);
    ZPTreeObjectPtr newer(object, &second, 2);
    older.set(object);
    {
        ZPTreeObjectPtr other(object, &first, 5);
        older = other;
    }
    object->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    EXPECT_EQ((std::vector<std::string>{"second", "first:5"}), order);
    EXPECT_EQ(2, object->get_ref_count(0));
}

// A pointer whose object dies is impossible while it holds it; a plain watcher link reads
// null once its object is gone and the receiver hears the destruction once.
TEST(ZPTreeObjectPtr, TheLastReleaseTellsTheWatchers)
{
    Recorder receiver;
    ZubWatcher<ZPTreeObject> plain(&receiver);
    {
        ZPTreeObjectPtr holder(new TestObject("o"));
        plain.set_watched_object(holder.pointer());
    }
    EXPECT_EQ(std::vector<std::string>{"destroyed"}, receiver.calls());
    EXPECT_EQ(nullptr, plain.get_watched_object());
}

TEST(ZPTreeObject, ContractDefaults)
{
    const TestObject object("o");
    const ZPGuiObjectManagement::SUsageContext usage;
    ZubDescStr text;
    double number = 3.5;
    ZubGuid guid;
    ZubDate date(45000.0);
    for (auto information : {ZPTreeObject::ei_title, ZPTreeObject::ei_name, ZPTreeObject::ei_size,
                             ZPTreeObject::ei_modification_date})
    {
        EXPECT_FALSE(object.get_information(usage, information, text));
        EXPECT_FALSE(object.get_information(usage, information, number));
        EXPECT_FALSE(object.get_information(usage, information, guid));
        EXPECT_FALSE(object.get_information(usage, information, date));
    }
    EXPECT_TRUE(text.is_empty());
    EXPECT_EQ(3.5, number);
    EXPECT_EQ(45000.0, date.to_double());
    EXPECT_EQ(0, usage.role);
    EXPECT_EQ(nullptr, usage.listener);

    TestFeeder feeder;
    const ZPTreeFeeder::SFContext context;
    EXPECT_EQ(nullptr, context.receiver);
    EXPECT_EQ(nullptr, context.rule);
    EXPECT_EQ(nullptr, context.freshness_date);
    EXPECT_EQ(nullptr, context.user_interface);
    EXPECT_EQ(nullptr, context.caller_data);
    ZPTreeObjectPtr parent(new TestObject("p"));
    EXPECT_TRUE(feeder.tf_may_have_children(context, parent));
    EXPECT_EQ(0, feeder.tf_prepare_to_get_children(context, parent).code());
    EXPECT_FALSE(feeder.tf_poll_for_request_completions());
}

// A feeder's destruction is told to the links on it, which then read null.
TEST(ZPTreeFeeder, DestructionIsTold)
{
    Recorder receiver;
    ZubWatcher<ZPFeeder> link(&receiver);
    {
        TestFeeder feeder;
        link.set_watched_object(&feeder);
        EXPECT_EQ(&feeder, link.get_watched_object());
    }
    EXPECT_EQ(std::vector<std::string>{"destroyed"}, receiver.calls());
    EXPECT_EQ(nullptr, link.get_watched_object());
}
