// Request and object events: dispatch by code, the order of watchers, clones.
#include "pallwick/common/src/trees/IZPRequestEvents.h"
#include "pallwick/common/src/trees/ZPRequestEvent.h"

#include "tests/pallwick/common/src/trees/TreesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace trees_test;

namespace
{
// A list of pointers to the given objects, links without receiver.
CZUBList<ZPObjectPtr> list_of(const std::vector<ZPObject*>& objects)
{
    CZUBList<ZPObjectPtr> list;
    for (ZPObject* object : objects)
        list.AddTail(ZPObjectPtr(object));
    return list;
}

// Hears only an object's own events.
class ObjectRecorder : public IZPObjectEvents
{
public:
    std::vector<std::string> calls;
    void vw_destroyed(ZubWatcherBase*) override { calls.push_back("destroyed"); }
    using IZPObjectEvents::object_property_changed;
    void object_property_changed(ZubWatcherBase*, EFOPropertyClass) override
    {
        calls.push_back("property");
    }
};
} // namespace

// One table: what each code reaches through IZPRequestEvents, and through the object events
// alone.
TEST(ZPRequestEvents, DispatchByCode)
{
    ZPObjectPtr object(new TestObject("o"));
    ZPObjectPtr other(new TestObject("p"));
    const CZUBList<ZPObjectPtr> content = list_of({other.pointer(), object.pointer()});

    struct Row
    {
        std::shared_ptr<ZubWatcherEvent> event;
        const char* call;      // through IZPRequestEvents; null: nothing
        const char* as_object; // through IZPObjectEvents alone; null: nothing
    };
    const Row rows[] = {
        {std::make_shared<ZubWatcherEvent>(0), "destroyed", "destroyed"},
        {std::make_shared<ZPObjectPropertyChangedEvent>(static_cast<EFOPropertyClass>(8)),
         "property", "property"},
        {std::make_shared<ZPRequestEvent>(1001, object), "added", nullptr},
        {std::make_shared<ZPRequestEvent>(1002, object), "removed", nullptr},
        {std::make_shared<ZPRequestEvent>(1003, content), "renewed", nullptr},
        {std::make_shared<ZPRequestEvent>(1004, object), "dependency", nullptr},
        {std::make_shared<ZPRequestEvent>(1005), "completed", nullptr},
        {std::make_shared<ZPRequestEvent>(1006, object), nullptr, nullptr},
        {std::make_shared<ZPRequestEvent>(7, object), nullptr, nullptr},
        // A request code whose event carries no object fields reaches nothing.
        {std::make_shared<ZubWatcherEvent>(1001), nullptr, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.event->get_id());
        Recorder recorder;
        ZubWatcherBase watcher(&recorder);
        watcher.set_tag(42);
        recorder.vw_process_event(&watcher, *row.event);
        if (!row.call)
        {
            EXPECT_TRUE(recorder.heard.empty());
        }
        else
        {
            ASSERT_EQ(std::vector<std::string>{row.call}, recorder.calls());
            const SHeard& h = recorder.heard[0];
            EXPECT_EQ(42, h.user_data);
            if (h.call == "property")
            {
                EXPECT_EQ(8, h.property_class);
            }
            if (h.call == "added" || h.call == "removed" || h.call == "dependency")
            {
                EXPECT_EQ(object.pointer(), h.object);
            }
            if (h.call == "renewed")
            {
                EXPECT_EQ((std::vector<ZPObject*>{other.pointer(), object.pointer()}), h.objects);
            }
        }

        ObjectRecorder object_only;
        ZubWatcherBase object_watcher(&object_only);
        object_only.vw_process_event(&object_watcher, *row.event);
        if (row.as_object)
            EXPECT_EQ(std::vector<std::string>{row.as_object}, object_only.calls);
        else
            EXPECT_TRUE(object_only.calls.empty());
    }

    // A 1000 event of another class carries no class: the event form hears it, the class
    // form does not.
    Recorder recorder;
    ZubWatcherBase watcher(&recorder);
    recorder.vw_process_event(&watcher, ZubWatcherEvent(1000));
    EXPECT_TRUE(recorder.heard.empty());
}

// The watcher chained last hears an event first; a receiver that destroys the request ends
// the walk (the older watcher then hears only the destruction).
TEST(ZPRequestEvents, NewestWatcherFirstAndDestructionDuringTheWalk)
{
    std::vector<std::string> order;
    Recorder first;
    Recorder second;
    first.on_heard = [&](const SHeard& h) { order.push_back("first:" + h.call); };
    second.on_heard = [&](const SHeard& h) { order.push_back("second:" + h.call); };
    {
        ZPRequestPtr holder(new TestRequest());
        ZubWatcher<ZPRequest> older(&first, holder.pointer());
        ZubWatcher<ZPRequest> newer(&second, holder.pointer());
        holder->notify_watchers(ZPRequestEvent(1005));
        EXPECT_EQ((std::vector<std::string>{"second:completed", "first:completed"}), order);
    }

    order.clear();
    bool destroyed = false;
    ZPRequestPtr holder(new TestRequest(nullptr, nullptr, &destroyed));
    ZubWatcher<ZPRequest> older(&first, holder.pointer());
    ZubWatcher<ZPRequest> newer(&second, holder.pointer());
    second.on_heard = [&](const SHeard& h)
    {
        order.push_back("second:" + h.call);
        if (h.call == "added")
            holder.empty();
    };
    ZPObjectPtr object(new TestObject("o"));
    ZPRequest* request = holder.pointer();
    request->notify_watchers(ZPRequestEvent(1001, object));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ((std::vector<std::string>{"second:added", "second:destroyed", "first:destroyed"}),
              order);
    EXPECT_FALSE(older.is_chained());
    EXPECT_FALSE(newer.is_chained());
}

// A clone of an event with three objects is independent of the original: its list and its
// object outlive it, and its object pointer has a link of its own with the same receiver and
// user data.
TEST(ZPRequestEvents, CloneIsDeepAndOutlivesTheOriginal)
{
    bool gone[3] = {false, false, false};
    std::vector<ZPObject*> objects;
    for (bool& flag : gone)
        objects.push_back(new TestObject("o", &flag));
    Recorder receiver;

    std::unique_ptr<ZubWatcherEvent> copy;
    {
        ZPRequestEvent original(1003, list_of(objects));
        original.object = ZPObjectPtr(objects[0], &receiver, 9);
        copy.reset(original.clone());
    }
    EXPECT_FALSE(gone[0] || gone[1] || gone[2]);
    auto* event = dynamic_cast<ZPRequestEvent*>(copy.get());
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(1003, event->get_id());
    std::vector<ZPObject*> listed;
    for (auto it = event->objects.Begin(); it != event->objects.End(); ++it)
        listed.push_back(it->pointer());
    EXPECT_EQ(objects, listed);

    ASSERT_EQ(objects[0], event->object.pointer());
    EXPECT_TRUE(event->object.link().is_chained());
    EXPECT_EQ(&receiver, event->object.get_receiver());
    EXPECT_EQ(9, event->object.get_user_data());
    // The original's link is gone; the clone's still reports to the receiver.
    objects[0]->notify_watchers(ZPObjectPropertyChangedEvent(fopc_object_changed));
    ASSERT_EQ(1u, receiver.heard.size());
    EXPECT_EQ(9, receiver.heard[0].user_data);
    EXPECT_EQ(2, receiver.heard[0].property_class);

    copy.reset();
    EXPECT_TRUE(gone[0] && gone[1] && gone[2]);
}

// Code 1000 with its class; the clone keeps the class.
TEST(ZPRequestEvents, PropertyChangedEventCarriesItsClass)
{
    ZPObjectPropertyChangedEvent event(static_cast<EFOPropertyClass>(8));
    EXPECT_EQ(1000, event.get_id());
    std::unique_ptr<ZubWatcherEvent> copy(event.clone());
    auto* changed = dynamic_cast<ZPObjectPropertyChangedEvent*>(copy.get());
    ASSERT_NE(nullptr, changed);
    EXPECT_EQ(1000, changed->get_id());
    EXPECT_EQ(8, changed->get_property_class());
}
