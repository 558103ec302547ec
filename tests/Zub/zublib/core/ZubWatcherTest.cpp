// Watchers and watched objects: delivery order and re-entrancy, killing, copying, counting,
// moving, runnable watchers and deferred delivery through a runnable handler.
#include "Zub/zublib/core/ZubWatcher.h"

#include "Zub/zublib/core/IZubRunnableWatcher.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableList.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/core/ZubWatcherEvent.h"
#include "tests/Zub/zublib/core/ZubTestRunnableHandler.h"

#include <atomic>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A watchable object that keeps its watchers in a ZubWatched member.
class Subject final : public ZubWatchableForwarder<ZubWatchable>
{
public:
    using ZubWatchableForwarder<ZubWatchable>::m_watched;

    ~Subject() override { m_watched.kill_watchable(); }

    void notify(int32_t id) { notify_watchers(ZubWatcherEvent(id)); }
};

// Receiver that logs "name:id" and then runs its action, if any.
class Recorder final : public IZubWatcher
{
public:
    using Action = std::function<void(ZubWatcherBase*, const ZubWatcherEvent&)>;

    Recorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name))
    {
    }

    void vw_process_event(ZubWatcherBase* watcher, const ZubWatcherEvent& event) override
    {
        m_log.push_back(m_name + ":" + std::to_string(event.get_id()));
        if (action)
            action(watcher, event);
    }

    Action action;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Three watchers a, b, c chained in that order to one subject (c is the newest).
class WatcherChainTest : public ::testing::Test
{
protected:
    WatcherChainTest()
    {
        for (ZubWatcher<Subject>* watcher : {&wa, &wb, &wc})
            watcher->set_watched_object(&subject);
    }

    std::vector<std::string> log;
    Subject subject;
    Recorder a{log, "a"}, b{log, "b"}, c{log, "c"};
    ZubWatcher<Subject> wa{&a}, wb{&b}, wc{&c};
};

TEST_F(WatcherChainTest, DeliversNewestFirstAndSwallowsReceiverExceptions)
{
    EXPECT_EQ(wc.get_watched_object(), &subject);
    EXPECT_EQ(subject.m_watched.count_watchers(), 3);
    subject.notify(7);
    EXPECT_THAT(log, ElementsAre("c:7", "b:7", "a:7"));

    log.clear();
    c.action = [](ZubWatcherBase*, const ZubWatcherEvent&) { throw std::runtime_error("c"); };
    b.action = [](ZubWatcherBase*, const ZubWatcherEvent&) { throw ZubError(1001); };
    subject.notify(8);
    EXPECT_THAT(log, ElementsAre("c:8", "b:8", "a:8"));
    // The delivery left nothing behind: no position watcher, no cursor.
    EXPECT_EQ(subject.m_watched.get_newest_watcher(), &wc);
}

TEST_F(WatcherChainTest, ReceiverUnchainingItsOwnWatcherLetsTheOlderOnesGetTheEvent)
{
    c.action = [](ZubWatcherBase* self, const ZubWatcherEvent&) { self->detach(); };
    subject.notify(1);
    EXPECT_FALSE(wc.is_chained());
    subject.notify(2);
    EXPECT_THAT(log, ElementsAre("c:1", "b:1", "a:1", "b:2", "a:2"));
}

TEST_F(WatcherChainTest, ReceiverUnchainingTheNextWatcherMakesItSkipped)
{
    c.action = [this](ZubWatcherBase*, const ZubWatcherEvent&) { wb.detach(); };
    subject.notify(1);
    EXPECT_THAT(log, ElementsAre("c:1", "a:1"));
    EXPECT_FALSE(wb.is_chained());
    EXPECT_EQ(wb.get_newer(), nullptr);
    EXPECT_EQ(wb.get_older(), nullptr);
    EXPECT_EQ(subject.m_watched.count_watchers(), 2);
}

TEST_F(WatcherChainTest, WatcherChainedDuringDeliveryGetsOnlyTheNextEvent)
{
    Recorder d(log, "d");
    ZubWatcher<Subject> wd(&d);
    c.action = [&](ZubWatcherBase*, const ZubWatcherEvent&)
    {
        if (!wd.is_chained())
            wd.set_watched_object(&subject);
    };
    subject.notify(1);
    subject.notify(2);
    EXPECT_THAT(log, ElementsAre("c:1", "b:1", "a:1", "d:2", "c:2", "b:2", "a:2"));
}

TEST_F(WatcherChainTest, NestedDeliveriesKeepTheirOwnCursors)
{
    // c notifies again during event 1: the nested delivery reaches every watcher, passing
    // over the outer position watcher. b then unchains a during the nested event, which
    // must move both the inner cursor (at a) and leave the outer one (at b) in place.
    c.action = [this](ZubWatcherBase*, const ZubWatcherEvent& event)
    {
        if (event.get_id() == 1)
            subject.notify(2);
    };
    b.action = [this](ZubWatcherBase*, const ZubWatcherEvent& event)
    {
        if (event.get_id() == 2)
            wa.detach();
    };
    subject.notify(1);
    EXPECT_THAT(log, ElementsAre("c:1", "c:2", "b:2", "b:1"));

    // The nested delivery unchains the watcher that the outer one visits next.
    log.clear();
    wa.set_watched_object(&subject); // now the newest: a, c, b
    a.action = [this](ZubWatcherBase*, const ZubWatcherEvent& event)
    {
        if (event.get_id() == 3)
            subject.notify(4);
    };
    c.action = [this](ZubWatcherBase*, const ZubWatcherEvent& event)
    {
        if (event.get_id() == 4)
            wc.detach();
    };
    b.action = nullptr;
    subject.notify(3);
    EXPECT_THAT(log, ElementsAre("a:3", "a:4", "c:4", "b:4", "b:3"));
}

TEST_F(WatcherChainTest, KillDuringDeliveryStopsItAndTheObjectStaysUsable)
{
    c.action = [this](ZubWatcherBase*, const ZubWatcherEvent& event)
    {
        if (event.get_id() == 1)
            subject.kill_watchable();
    };
    subject.notify(1);
    EXPECT_THAT(log, ElementsAre("c:1", "c:0", "b:0", "a:0"));
    for (ZubWatcherBase* watcher : {&wa, &wb, &wc})
        EXPECT_FALSE(watcher->is_chained());
    EXPECT_EQ(subject.m_watched.get_newest_watcher(), nullptr);

    // Chained again after the kill, the watchers work as before; an unchaining during a
    // delivery must not meet a cursor of the stopped delivery.
    log.clear();
    c.action = [this](ZubWatcherBase*, const ZubWatcherEvent&) { wb.detach(); };
    wa.set_watched_object(&subject);
    wb.set_watched_object(&subject);
    wc.set_watched_object(&subject);
    subject.notify(2);
    EXPECT_THAT(log, ElementsAre("c:2", "a:2"));
}

TEST_F(WatcherChainTest, CountAndListCoverOnlyWatchersWithAReceiver)
{
    ZubWatcherBase marker; // marks a position: no receiver
    marker.set_watched_object(&subject);
    EXPECT_EQ(subject.m_watched.count_watchers(), 3);

    FixedStorage<ZubWatcherBase*> watchers(8);
    ZubWatcherBase** buffer = watchers.data();
    subject.m_watched.get_watchers(watchers);
    ASSERT_EQ(watchers.nb_elem(), 3u);
    EXPECT_EQ(watchers.data(), buffer); // large enough: kept
    EXPECT_EQ(watchers[0], &wc);
    EXPECT_EQ(watchers[1], &wb);
    EXPECT_EQ(watchers[2], &wa);

    FixedStorage<ZubWatcherBase*> small;
    subject.m_watched.get_watchers(small);
    EXPECT_EQ(small.nb_elem(), 3u);

    subject.notify(5);
    EXPECT_THAT(log, ElementsAre("c:5", "b:5", "a:5"));
}

TEST_F(WatcherChainTest, CopiedWatcherIsChainedToTheSameObjectToo)
{
    wc.set_tag(42);
    ZubWatcher<Subject> copy(wc);
    EXPECT_EQ(copy.get_watched_object(), &subject);
    EXPECT_EQ(copy.get_receiver(), &c);
    EXPECT_EQ(copy.get_tag(), 42);
    EXPECT_TRUE(wc.is_chained());
    EXPECT_EQ(subject.m_watched.count_watchers(), 4);
    subject.notify(1);
    EXPECT_THAT(log, ElementsAre("c:1", "c:1", "b:1", "a:1"));

    // Assignment moves the target to the source's object; unchained sources give unchained
    // copies.
    Subject other;
    ZubWatcher<Subject> assigned(&a, &other);
    assigned = wb;
    EXPECT_EQ(assigned.get_watched_object(), &subject);
    EXPECT_EQ(assigned.get_receiver(), &b);
    EXPECT_EQ(other.m_watched.count_watchers(), 0);
    ZubWatcher<Subject> loose(&a);
    ZubWatcher<Subject> loose_copy(loose);
    EXPECT_FALSE(loose_copy.is_chained());
    EXPECT_EQ(subject.m_watched.count_watchers(), 5);
}

// Ids other than 0 reach only vw_process_event's callers; the base turns 0 into vw_destroyed.
class DestroyedCounter final : public IZubWatcher
{
public:
    void vw_destroyed(ZubWatcherBase* watcher) override { destroyed.push_back(watcher); }
    std::vector<ZubWatcherBase*> destroyed;
};

TEST(ZubWatchedTest, DestroyedObjectTellsEveryWatcherAndIsNeverCalledAgain)
{
    DestroyedCounter receiver;
    ZubWatcher<Subject> w1(&receiver), w2(&receiver);
    {
        auto subject = std::make_unique<Subject>();
        w1.set_watched_object(subject.get());
        w2.set_watched_object(subject.get());
        subject->notify(9); // ignored by the base
        EXPECT_THAT(receiver.destroyed, IsEmpty());
    }
    EXPECT_THAT(receiver.destroyed, ElementsAre(&w2, &w1));
    EXPECT_FALSE(w1.is_chained());
    EXPECT_EQ(w1.get_watched_object(), nullptr);
    // Detaching and destroying the former watchers must not reach the dead object (the
    // address sanitizer watches this).
    w1.detach();
    w2.set_watched_object(nullptr);
}

TEST(ZubWatchedTest, ReceiverDestroyingTheObjectStopsTheOuterDelivery)
{
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    auto* subject = new Subject;
    ZubWatcher<Subject> wa(&a, subject), wb(&b, subject), wc(&c, subject);
    b.action = [&](ZubWatcherBase*, const ZubWatcherEvent& event)
    {
        if (event.get_id() == 7)
            delete subject;
    };
    subject->notify(7);
    // The destructor's id 0 went to every watcher (a nested delivery); a never got 7.
    EXPECT_THAT(log, ElementsAre("c:7", "b:7", "c:0", "b:0", "a:0"));
    for (ZubWatcherBase* watcher : {&wa, &wb, &wc})
        EXPECT_FALSE(watcher->is_chained());
}

TEST(ZubWatchedTest, ReceiverDestroyingTheObjectDuringItsKillIsSafe)
{
    // An explicit kill whose id 0 makes a receiver destroy the object: the destructor's
    // kill does the work and the first kill must not touch the object afterwards.
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b");
    auto* subject = new Subject;
    ZubWatcher<Subject> wa(&a, subject), wb(&b, subject);
    b.action = [&](ZubWatcherBase*, const ZubWatcherEvent&)
    {
        if (subject)
            delete std::exchange(subject, nullptr);
    };
    ZubWatchable* watchable = subject;
    watchable->kill_watchable();
    EXPECT_EQ(subject, nullptr);
    EXPECT_FALSE(wa.is_chained());
    EXPECT_FALSE(wb.is_chained());
    EXPECT_EQ(log.front(), "b:0");
}

TEST(ZubWatchedTest, RunnableWatcherTakesOnlyRunningConditionEvents)
{
    class Receiver final : public IZubRunnableWatcher
    {
    public:
        void vrw_running_conditions_changed(ZubWatcher<ZubRunnable>* watcher,
                                            const ZubRunnableEvent& event) override
        {
            calls.push_back(watcher);
            ids.push_back(event.get_id());
        }
        std::vector<ZubWatcher<ZubRunnable>*> calls;
        std::vector<int32_t> ids;
    };

    Receiver receiver;
    ZubWatcher<ZubRunnable> watcher(&receiver);
    {
        ZubSmartPtr<ZubRunnableList> list(new ZubRunnableList(false, true));
        watcher.set_watched_object(list.pointer());
        list->notify_watchers(ZubRunnableEvent());
        list->notify_watchers(ZubWatcherEvent(ZubWatcherEvent::EIdRunningConditionsChanged));
        list->notify_watchers(ZubWatcherEvent(7));
        list->notify_watchers(ZubWatcherEvent(0));
        EXPECT_EQ(watcher.get_watched_object(), list.pointer());
    }
    EXPECT_THAT(receiver.calls, ElementsAre(&watcher, &watcher));
    EXPECT_THAT(receiver.ids, ElementsAre(50, 50));
    EXPECT_FALSE(watcher.is_chained()); // the list's destruction unchained it
}

TEST(ZubWatchedTest, MoveWatchersReversesThemOntoTheTarget)
{
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    Subject source, target;
    ZubWatcher<Subject> wa(&a, &source), wb(&b, &source), wc(&c, &source);

    zub_move_watchers(source.m_watched, &target);
    EXPECT_EQ(source.m_watched.get_newest_watcher(), nullptr);
    EXPECT_EQ(wa.get_watched_object(), &target);
    target.notify(1);
    EXPECT_THAT(log, ElementsAre("a:1", "b:1", "c:1"));

    // Moving onto the object that owns the source only reverses the chain.
    log.clear();
    zub_move_watchers(target.m_watched, &target);
    target.notify(2);
    EXPECT_THAT(log, ElementsAre("c:2", "b:2", "a:2"));

    // A watcher chained without a watchable is unchained through the source itself; no
    // target leaves every watcher unchained.
    ZubWatcherBase stray(&a);
    target.m_watched.chain_watcher(&stray, nullptr);
    zub_move_watchers(target.m_watched, nullptr);
    EXPECT_EQ(target.m_watched.get_newest_watcher(), nullptr);
    for (ZubWatcherBase* watcher : std::initializer_list<ZubWatcherBase*>{&wa, &wb, &wc, &stray})
    {
        EXPECT_FALSE(watcher->is_chained());
        EXPECT_EQ(watcher->get_newer(), nullptr);
    }
}

TEST(ZubWatchedTest, TakeWatchersKillsOwnAndAdoptsTheOthers)
{
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    Subject old_object, new_object;
    ZubWatcher<Subject> wa(&a, &old_object), wb(&b, &old_object), wc(&c, &new_object);

    new_object.m_watched.take_watchers(old_object.m_watched, &new_object);
    EXPECT_THAT(log, ElementsAre("c:0"));
    EXPECT_FALSE(wc.is_chained());
    EXPECT_EQ(old_object.m_watched.get_newest_watcher(), nullptr);
    EXPECT_EQ(wa.get_watched_object(), &new_object);
    new_object.notify(3);
    EXPECT_THAT(log, ElementsAre("c:0", "b:3", "a:3"));
}

// ---- Deferred delivery ------------------------------------------------------------------

TEST(ZubWatchedAsyncTest, WithoutWatchersNoRunnableIsMade)
{
    ZubTestRunnableHandler handler;
    Subject subject;
    subject.notify_watchers_async(&handler, ZubWatcherEvent(4));
    EXPECT_EQ(handler.pending(), 0);
}

TEST(ZubWatchedAsyncTest, DeliversOnTheMainListToTheWatchersChainedWhenItRuns)
{
    std::vector<std::string> log;
    Recorder a(log, "a"), b(log, "b"), late(log, "late");
    ZubTestRunnableHandler handler;
    Subject subject;
    ZubWatcher<Subject> wa(&a, &subject), wb(&b, &subject), wlate(&late);

    subject.notify_watchers_async(&handler, ZubWatcherEvent(4));
    // The delivery runnable is not threadable: it waits on the main-thread list.
    EXPECT_EQ(handler.pending(), 1);
    EXPECT_THAT(log, IsEmpty());
    // The delivery's position watcher has no receiver.
    EXPECT_EQ(subject.m_watched.count_watchers(), 2);

    wb.detach();
    wlate.set_watched_object(&subject);
    handler.process_asynchronous_tasks();
    EXPECT_THAT(log, ElementsAre("late:4", "a:4"));
    EXPECT_EQ(handler.pending(), 0);
    // The runnable is gone and its position watcher with it.
    EXPECT_EQ(subject.m_watched.get_newest_watcher(), &wlate);
}

TEST(ZubWatchedAsyncTest, DeliveryKeepsTheEventClass)
{
    class Receiver final : public IZubRunnableWatcher
    {
    public:
        void vrw_running_conditions_changed(ZubWatcher<ZubRunnable>*,
                                            const ZubRunnableEvent& event) override
        {
            ids.push_back(event.get_id());
        }
        std::vector<int32_t> ids;
    };
    Receiver receiver;
    ZubTestRunnableHandler handler;
    ZubSmartPtr<ZubRunnableList> watched(new ZubRunnableList(false, true));
    ZubWatcher<ZubRunnable> watcher(&receiver);
    watcher.set_watched_object(watched.pointer());

    ZubRunnableEvent event;
    std::unique_ptr<ZubWatcherEvent> clone(event.clone());
    EXPECT_NE(dynamic_cast<ZubRunnableEvent*>(clone.get()), nullptr);

    watched->notify_watchers_async(&handler, event);
    handler.process_asynchronous_tasks();
    EXPECT_THAT(receiver.ids, ElementsAre(50));
}

TEST(ZubWatchedAsyncTest, ObjectDyingBeforeTheRunnableGetsNothingDelivered)
{
    std::vector<std::string> log;
    Recorder a(log, "a");
    ZubWatcher<Subject> wa(&a);
    for (const bool run_it : {true, false})
    {
        SCOPED_TRACE(run_it ? "run after the death" : "dropped unrun");
        log.clear();
        auto handler = std::make_unique<ZubTestRunnableHandler>();
        auto subject = std::make_unique<Subject>();
        wa.set_watched_object(subject.get());
        subject->notify_watchers_async(handler.get(), ZubWatcherEvent(4));
        subject.reset();
        EXPECT_THAT(log, ElementsAre("a:0"));
        // Running it finds no object; dropping it must not unchain from the dead object
        // (the address sanitizer watches both).
        if (run_it)
            handler->process_asynchronous_tasks();
        handler.reset();
        EXPECT_THAT(log, ElementsAre("a:0"));
    }
}

TEST(ZubWatchedAsyncTest, WorkerThreadsReportThroughTheMainList)
{
    // Workers post while the main thread chains and unchains another watcher of the same
    // object; every posted event reaches the stable watcher on the main thread.
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    const std::thread::id main_id = std::this_thread::get_id();
    std::atomic<int> received{0};
    std::atomic<int> off_main{0};

    class Counter final : public IZubWatcher
    {
    public:
        Counter(std::atomic<int>& received, std::atomic<int>& off_main, std::thread::id main_id)
            : m_received(received), m_off_main(off_main), m_main_id(main_id)
        {
        }
        void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
        {
            if (event.get_id() != 6)
                return;
            ++m_received;
            if (std::this_thread::get_id() != m_main_id)
                ++m_off_main;
        }

    private:
        std::atomic<int>& m_received;
        std::atomic<int>& m_off_main;
        std::thread::id m_main_id;
    };

    Counter counter(received, off_main, main_id);
    ZubTestRunnableHandler handler;
    Subject subject;
    ZubWatcher<Subject> stable(&counter, &subject);
    ZubWatcher<Subject> churn;

    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
    {
        workers.emplace_back(
            [&]
            {
                for (int i = 0; i < kRounds; ++i)
                    subject.notify_watchers_async(&handler, ZubWatcherEvent(6));
                ++done;
            });
    }
    while (done.load() < kThreads)
    {
        churn.set_watched_object(&subject);
        churn.detach();
        handler.process_asynchronous_tasks();
    }
    for (std::thread& worker : workers)
        worker.join();
    handler.process_asynchronous_tasks();

    EXPECT_EQ(received.load(), kThreads * kRounds);
    EXPECT_EQ(off_main.load(), 0);
    EXPECT_EQ(subject.m_watched.get_newest_watcher(), &stable);
}

// The handler itself: threadable runnables leave the main list alone.
TEST(ZubTestRunnableHandlerTest, ThreadableRunnablesRunOnTheirOwnThread)
{
    class Job final : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
    {
    public:
        explicit Job(bool threadable) : m_threadable(threadable) {}
        void run(bool threaded, bool& again, ZubRunnableBreaker*) override
        {
            ran_on = std::this_thread::get_id();
            was_threaded = threaded;
            again = ++steps < 3;
            if (!again)
                set_task_finished();
        }
        bool is_threadable() const override { return m_threadable; }

        std::thread::id ran_on;
        bool was_threaded = false;
        int steps = 0;

    private:
        bool m_threadable;
    };

    ZubTestRunnableHandler handler;
    ZubSmartPtr<Job> threadable(new Job(true)), main_only(new Job(false));
    handler.add_runnable(ZubSmartPtr<ZubRunnable>(threadable.pointer()));
    handler.add_runnable(ZubSmartPtr<ZubRunnable>(main_only.pointer()));
    EXPECT_EQ(handler.pending(), 1);
    handler.join_threads();
    handler.process_asynchronous_tasks();

    EXPECT_EQ(threadable->steps, 3);
    EXPECT_TRUE(threadable->was_threaded);
    EXPECT_NE(threadable->ran_on, std::this_thread::get_id());
    EXPECT_EQ(main_only->steps, 3);
    EXPECT_FALSE(main_only->was_threaded);
    EXPECT_EQ(main_only->ran_on, std::this_thread::get_id());
    EXPECT_EQ(handler.pending(), 0);

    // A finished runnable is not queued again.
    handler.add_runnable(ZubSmartPtr<ZubRunnable>(main_only.pointer()));
    EXPECT_EQ(handler.pending(), 0);
}

} // namespace
