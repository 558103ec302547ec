// Runnables, signalers, weak pointers, the semaphore end signaler and the ready wait list.
#include "Zub/zublib/core/ZubRunnable.h"

#include "Zub/zublib/core/ZubRunnableHandler.h"
#include "Zub/zublib/core/ZubRunnableWaitList.h"
#include "Zub/zublib/core/ZubSemaphoreRunnableEndSignalerT.h"
#include "Zub/zublib/core/ZubWeakPtr.h"
#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using vindle_test::RecordingSignaler;
using vindle_test::TestRunnable;

using RunnablePtr = ZubSmartPtr<ZubRunnable>;
using SignalerPtr = ZubSmartPtr<RecordingSignaler>;
using Weak = ZubRunnable::WeakSignaler;

// Waits up to two seconds for `done`; true when it came.
bool wait_for_flag(const std::atomic<bool>& done)
{
    // Sleeps in 1 ms steps instead of blocking, so a helper thread stuck on a lock ends in a
    // failed expectation and not in a hanging test. The 2000 rounds make two seconds at the least,
    // as a sleep may overrun.
    for (int i = 0; i < 2000 && !done.load(); ++i)
        std::this_thread::sleep_for(1ms);
    // Reads the flag once more, so that one set during the last sleep still counts.
    return done.load();
}

// ---------------------------------------------------------------------------
// Flags and signalers

TEST(ZubRunnableTest, FreshRunnableIsReadyUnstartedUnfinishedWithBaseAnswers)
{
    ZubSmartPtr<TestRunnable> runnable(new TestRunnable());
    EXPECT_TRUE(runnable->is_ready());
    EXPECT_FALSE(runnable->is_started());
    EXPECT_FALSE(runnable->is_task_finished());
    EXPECT_FALSE(runnable->is_threadable());
    EXPECT_EQ(runnable->get_execution_class(), 0);
    EXPECT_EQ(runnable->get_completion_state().code(), 0);
    EXPECT_FALSE(runnable->get_progress_object());
    EXPECT_EQ(runnable->get_thread_affinity(), wxThreadIdType(0));
    runnable->set_thread_affinity(wxThread::GetCurrentId());
    EXPECT_EQ(runnable->get_thread_affinity(), wxThread::GetCurrentId());
}

TEST(ZubRunnableTest, ReadySignalerOnReadyRunnableFiresAtOnceAndIsNotKept)
{
    ZubSmartPtr<TestRunnable> runnable(new TestRunnable());
    SignalerPtr signaler(new RecordingSignaler());
    runnable->add_ready_signaler(Weak(signaler.pointer()));
    // Comparing the whole vector checks two things at once: exactly one call was made, and it
    // carried this runnable as its subject.
    ASSERT_EQ(signaler->subjects(), std::vector<ZubRunnable*>{runnable.pointer()});

    // Going down and up again makes a new ready event. A signaler stored by the runnable would be
    // called here and bring the count to 2.
    runnable->set_ready(false);
    runnable->set_ready(true);
    EXPECT_EQ(signaler->count(), 1u);
}

TEST(ZubRunnableTest, EachReadinessFiresTheSignalersRegisteredSinceThePreviousOne)
{
    ZubSmartPtr<TestRunnable> runnable(new TestRunnable());
    SignalerPtr first(new RecordingSignaler());
    SignalerPtr second(new RecordingSignaler());

    runnable->set_ready(false);
    EXPECT_FALSE(runnable->is_ready());
    // The runnable is not ready, so the signaler has to be stored; the zero count shows that
    // registering alone does not call it.
    runnable->add_ready_signaler(Weak(first.pointer()));
    EXPECT_EQ(first->count(), 0u);
    runnable->set_ready(true);
    runnable->set_ready(true); // already ready: no second firing
    EXPECT_EQ(first->count(), 1u);

    // The second cycle separates the two signalers: `first` was used up by the earlier event and
    // stays at 1, while `second` goes from 0 to 1.
    runnable->set_ready(false);
    runnable->add_ready_signaler(Weak(second.pointer()));
    runnable->set_ready(true);
    EXPECT_EQ(first->count(), 1u);
    EXPECT_EQ(second->count(), 1u);
}

TEST(ZubRunnableTest, EndSignalersFireOnceAndLateOnesFireAtOnceWithTheSubject)
{
    ZubSmartPtr<TestRunnable> runnable(new TestRunnable());
    SignalerPtr early(new RecordingSignaler());
    SignalerPtr late(new RecordingSignaler());
    // A fresh runnable is ready but not finished, so readiness alone must not fire an end
    // signaler.
    runnable->add_end_signaler(Weak(early.pointer()));
    EXPECT_EQ(early->count(), 0u);

    // Readiness is lowered first because a fresh runnable has it already; the check below then
    // passes only if `set_task_finished` raises it.
    runnable->set_ready(false);
    runnable->set_task_finished();
    EXPECT_TRUE(runnable->is_task_finished());
    EXPECT_TRUE(runnable->is_ready()) << "finishing ends in the ready state";
    EXPECT_EQ(early->subjects(), std::vector<ZubRunnable*>{runnable.pointer()});

    // The second call fires nothing and only re-asserts readiness.
    runnable->set_ready(false);
    runnable->set_task_finished();
    EXPECT_EQ(early->count(), 1u);
    EXPECT_TRUE(runnable->is_ready());

    // The task is over by now, so the call has to come from inside `add_end_signaler`.
    runnable->add_end_signaler(Weak(late.pointer()));
    EXPECT_EQ(late->subjects(), std::vector<ZubRunnable*>{runnable.pointer()});
    runnable->set_task_finished();
    EXPECT_EQ(late->count(), 1u) << "a late end signaler is not kept";
}

TEST(ZubRunnableTest, DestroyingAnUnfinishedRunnableFiresItsEndSignalers)
{
    SignalerPtr signaler(new RecordingSignaler());
    std::atomic<bool> destroyed{false};
    // Outlives the runnable and serves for comparison only; it must not be dereferenced after the
    // block.
    ZubRunnable* address = nullptr;
    {
        ZubSmartPtr<TestRunnable> runnable(new TestRunnable({}, &destroyed));
        address = runnable.pointer();
        // The runnable is never finished, so only its destruction can fire this signaler. Its
        // subject is then an object being destroyed, which is why a receiver may keep the address
        // but not rely on the object; `RecordingSignaler` just stores the pointer.
        runnable->add_end_signaler(Weak(signaler.pointer()));
    }
    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(signaler->subjects(), std::vector<ZubRunnable*>{address});
}

TEST(ZubRunnableTest, ASignalerDroppedBeforeTheEventIsSkipped)
{
    ZubSmartPtr<TestRunnable> runnable(new TestRunnable());
    std::atomic<bool> destroyed{false};
    SignalerPtr kept(new RecordingSignaler());
    {
        SignalerPtr dropped(new RecordingSignaler({}, &destroyed));
        // The one that will die is registered ahead of `kept`, so the test also shows that a dead
        // entry does not stop the live one from being called.
        runnable->add_end_signaler(Weak(dropped.pointer()));
        runnable->add_end_signaler(Weak(kept.pointer()));
    }
    // Proves that registration took no strong reference. Were `dropped` still alive here, the rest
    // of the test would say nothing about dead signalers.
    ASSERT_TRUE(destroyed.load());
    runnable->set_task_finished();
    EXPECT_EQ(kept->count(), 1u);
}

TEST(ZubRunnableTest, ExceptionFromASignalerReachesTheCallerWithTheLockReleased)
{
    ZubSmartPtr<TestRunnable> runnable(new TestRunnable());
    // The recorder releases its own mutex before it runs the hook, so the exception leaves only
    // the runnable's lock in question.
    SignalerPtr thrower(
        new RecordingSignaler([](ZubRunnable*) { throw std::runtime_error("receiver"); }));
    runnable->add_end_signaler(Weak(thrower.pointer()));
    EXPECT_THROW(runnable->set_task_finished(), std::runtime_error);
    EXPECT_TRUE(runnable->is_task_finished());

    // Another thread can take the lock.
    std::atomic<bool> done{false};
    // A second thread is needed: if the lock can be taken again by its owner, a call from this
    // thread would succeed even with the lock still held.
    std::thread other(
        [&]
        {
            runnable->set_ready(true);
            done = true;
        });
    EXPECT_TRUE(wait_for_flag(done));
    // With the lock still held this join would not return, but the expectation above has already
    // reported the failure by then.
    other.join();
}

// Inside `signal` the runnable's lock is free: another thread registers a signaler on the
// same runnable and the signaler drops a reference to it.
TEST(ZubRunnableTest, SignalersRunWithoutTheOwnersLock)
{
    RunnablePtr runnable(new TestRunnable());
    // A second strong reference that the hook can drop while the runnable is signaling, without
    // destroying it.
    RunnablePtr extra_reference = runnable;
    SignalerPtr late(new RecordingSignaler());
    std::atomic<bool> registered{false};
    SignalerPtr signaler(new RecordingSignaler(
        [&](ZubRunnable* subject)
        {
            std::thread other(
                [&, subject]
                {
                    subject->add_end_signaler(Weak(late.pointer()));
                    registered = true;
                });
            // Detached, because joining here would deadlock if this thread held the lock the other
            // one needs. The timed wait below turns that case into a failure.
            other.detach();
            EXPECT_TRUE(wait_for_flag(registered)) << "the runnable's lock is held";
            // Registering on the calling thread works too.
            SignalerPtr nested(new RecordingSignaler());
            // The count is 1 before the hook returns, so the runnable already counts as finished
            // while its end signalers run, and a new registration fires at once.
            subject->add_end_signaler(Weak(nested.pointer()));
            EXPECT_EQ(nested->count(), 1u);
            extra_reference.empty();
        }));
    runnable->add_end_signaler(Weak(signaler.pointer()));
    runnable->set_task_finished();
    EXPECT_EQ(signaler->count(), 1u);
    EXPECT_EQ(late->count(), 1u);
    // Two references minus the one dropped in the hook leave `runnable` as the sole holder;
    // signaling must not leak one of its own.
    EXPECT_EQ(runnable->get_ref_count(0), 1);
}

// ---------------------------------------------------------------------------
// Weak pointers

TEST(ZubWeakPtrTest, PromotesWhileAliveAndNeverAfterTheLastRelease)
{
    ZubWeakPtr<RecordingSignaler> empty;
    EXPECT_FALSE(empty.promote());
    EXPECT_FALSE(empty.is_alive());

    std::atomic<bool> destroyed{false};
    // The plain pointer adds no reference and keeps the address for comparisons after the object
    // is gone.
    auto* raw = new RecordingSignaler({}, &destroyed);
    SignalerPtr strong(raw);
    ZubWeakPtr<RecordingSignaler> weak(strong);
    ZubWeakPtr<ZubRunnable::Signaler> base_weak(weak);
    // Holding the record by its own smart pointer lets the test read the counter after the target
    // is destroyed. The counter follows the strong references: 1 here, 0 after the last release.
    ZubSmartPtr<ZubWeakCount> record(weak.record());
    EXPECT_EQ(record->counter.load(), 1);
    {
        ZubSmartPtr<ZubRunnable::Signaler> promoted = base_weak.promote();
        ASSERT_TRUE(promoted);
        EXPECT_EQ(promoted.pointer(), raw);
        // `strong` and `promoted` each hold one reference. The end of the block gives the second
        // back, so a promotion must be released like any other strong pointer.
        EXPECT_EQ(raw->get_ref_count(), 2);
    }
    EXPECT_EQ(raw->get_ref_count(), 1);

    strong.empty();
    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(record->counter.load(), 0) << "the record outlives the target";
    EXPECT_FALSE(weak.is_alive());
    EXPECT_FALSE(weak.promote());
    EXPECT_FALSE(base_weak.promote());
    // `target` still returns the old address after the object's death, so it is fit for comparing
    // but not for access; access has to go through `promote`.
    EXPECT_EQ(weak.target(), raw) << "the address stays as an identity";
}

// Promotions racing with the last release either succeed on a live target or fail; none
// revives a destroyed one. Bounded: 4 threads, 2000 targets.
TEST(ZubWeakPtrTest, ConcurrentPromotionAndRelease)
{
    constexpr int rounds = 2000;
    constexpr int threads = 4;
    std::atomic<int> promotions{0};
    // `round` counts targets, not passes: each pass makes 100 of them, so 2000 / 100 = 20 passes.
    for (int round = 0; round < rounds; round += 100)
    {
        std::vector<SignalerPtr> targets;
        std::vector<ZubWeakPtr<RecordingSignaler>> weaks;
        for (int i = 0; i < 100; ++i)
        {
            targets.emplace_back(new RecordingSignaler());
            // Both vectors are filled before the threads start. The promoters only read `weaks`,
            // and `targets` is used by the main thread alone, so the reference counts are the only
            // thing raced on.
            weaks.emplace_back(targets.back());
        }
        std::vector<std::thread> promoters;
        for (int t = 0; t < threads; ++t)
        {
            promoters.emplace_back(
                [&]
                {
                    for (const auto& weak : weaks)
                    {
                        // The promoted pointer lives as long as the `if` body, so the target
                        // cannot vanish during `signal`, and this thread may turn out to be the
                        // one that releases it last.
                        if (SignalerPtr alive = weak.promote())
                        {
                            // The recorder stores the subject without dereferencing it, so null
                            // will do. The call writes to the target's mutex and vector, which
                            // makes use of a destroyed object likelier to show.
                            alive->signal(nullptr);
                            ++promotions;
                        }
                    }
                });
        }
        // Releases while the promoters walk the same targets; joining them first would remove the
        // race.
        for (auto& target : targets)
            target.empty();
        for (auto& promoter : promoters)
            promoter.join();
        // After the joins no strong pointer is left, so every promotion has to fail, whichever
        // thread released last.
        for (const auto& weak : weaks)
            EXPECT_FALSE(weak.promote());
    }
    // Only the upper bound, 2000 * 4 = 8000, is certain. How many promotions succeed depends on
    // timing, and none at all is allowed.
    EXPECT_LE(promotions.load(), rounds * threads);
}

// ---------------------------------------------------------------------------
// Semaphore end signaler

TEST(ZubSemaphoreRunnableEndSignalerTest, AThreadWaitsForRunnablesFinishedElsewhere)
{
    using EndSignaler = ZubSemaphoreRunnableEndSignalerT<ZubRunnable*>;
    constexpr int count = 8;
    ZubSmartPtr<EndSignaler> signaler(new EndSignaler(0, count));
    std::vector<RunnablePtr> runnables;
    for (int i = 0; i < count; ++i)
    {
        runnables.emplace_back(new TestRunnable());
        runnables.back()->add_end_signaler(Weak(signaler.pointer()));
    }
    // A zero time-out tries without waiting, and 1032 is the answer when there is nothing to take.
    EXPECT_EQ(signaler->semaphore().lock(0), 1032) << "nothing posted yet";

    std::vector<std::thread> finishers;
    // `i` is captured by value because the loop changes it while the threads run; `runnables` is
    // captured by reference and no longer changes size.
    for (int i = 0; i < count; ++i)
        finishers.emplace_back([&, i]
                               { runnables[static_cast<std::size_t>(i)]->set_task_finished(); });
    // Takes the eight posts in whatever order they come. The 2000 ms limit makes a lost post a
    // failure instead of an endless wait.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(signaler->semaphore().lock(2000), 0);
    for (auto& finisher : finishers)
        finisher.join();
    // Runs after the joins, so no post can still be on its way: a ninth success would mean that
    // some runnable posted twice.
    EXPECT_EQ(signaler->semaphore().lock(0), 1032) << "one post per runnable";
}

// 8 threads: half register end signalers, half finish the runnables; every registration
// fires exactly once, whether it came before or after the end. Bounded: 1000 runnables.
TEST(ZubRunnableTest, ConcurrentRegistrationAndFinishingFireEachSignalerOnce)
{
    constexpr int runnable_count = 1000;
    constexpr int pairs = 4;
    std::vector<RunnablePtr> runnables;
    for (int i = 0; i < runnable_count; ++i)
        runnables.emplace_back(new TestRunnable());
    std::vector<SignalerPtr> signalers;
    for (int i = 0; i < pairs; ++i)
        signalers.emplace_back(new RecordingSignaler());

    std::vector<std::thread> threads;
    for (int p = 0; p < pairs; ++p)
    {
        // Thread p registers signaler p on all 1000 runnables, which makes 4 * 1000 registrations
        // racing with the finishers.
        threads.emplace_back(
            [&, p]
            {
                for (auto& runnable : runnables)
                    runnable->add_end_signaler(
                        Weak(signalers[static_cast<std::size_t>(p)].pointer()));
            });
        threads.emplace_back(
            [&, p]
            {
                // The stride splits the runnables among the finishers: p = 1 takes 1, 5, 9 up to
                // 997, 250 in all. Each runnable is thus finished by exactly one thread.
                for (std::size_t i = static_cast<std::size_t>(p); i < runnables.size(); i += pairs)
                    runnables[i]->set_task_finished();
            });
    }
    for (auto& thread : threads)
        thread.join();
    // Fewer than 1000 would mean a registration lost between the finished check and the firing;
    // more would mean one that was both fired at once and stored.
    for (const auto& signaler : signalers)
        EXPECT_EQ(signaler->count(), static_cast<std::size_t>(runnable_count));
}

// ---------------------------------------------------------------------------
// Wait list

class RecordingHandler : public ZubRunnableHandler
{
public:
    void add_runnable(const ZubSmartPtr<ZubRunnable>& runnable) override
    {
        // Keeps a strong reference, which counts in `get_ref_count`. There is no lock, as the wait
        // list tests run on a single thread.
        received.push_back(runnable);
    }
    std::vector<RunnablePtr> received;
};

TEST(ZubRunnableWaitListTest, HandsRunnablesOnWhenTheyBecomeReady)
{
    // Declared before the wait list, which is given its plain address, so that it is destroyed
    // after the list.
    RecordingHandler handler;
    ZubSmartPtr<ZubRunnableWaitList> wait_list(new ZubRunnableWaitList(&handler));

    RunnablePtr ready(new TestRunnable());
    wait_list->wait_for(ready);
    ASSERT_EQ(handler.received.size(), 1u) << "a ready runnable arrives during wait_for";
    EXPECT_EQ(handler.received[0], ready);
    EXPECT_EQ(wait_list->count(), 0);

    RunnablePtr waiting(new TestRunnable());
    waiting->set_ready(false);
    wait_list->wait_for(waiting);
    EXPECT_EQ(handler.received.size(), 1u);
    EXPECT_EQ(wait_list->count(), 1);
    // One reference is `waiting` itself, the other belongs to the entry, so a waiting runnable
    // survives even if its creator lets go.
    EXPECT_EQ(waiting->get_ref_count(0), 2) << "the wait list holds it";

    // A runnable that is not waiting changes nothing.
    RunnablePtr stranger(new TestRunnable());
    wait_list->signal(stranger.pointer());
    EXPECT_EQ(handler.received.size(), 1u);
    EXPECT_EQ(wait_list->count(), 1);

    // The readiness change calls the wait list's `signal`, which passes the entry to the handler
    // and removes it, all before `set_ready` returns.
    waiting->set_ready(true);
    ASSERT_EQ(handler.received.size(), 2u);
    EXPECT_EQ(handler.received[1], waiting);
    EXPECT_EQ(wait_list->count(), 0);
}

TEST(ZubRunnableWaitListTest, WithoutHandlerTheEntryStays)
{
    ZubSmartPtr<ZubRunnableWaitList> wait_list(new ZubRunnableWaitList());
    RunnablePtr runnable(new TestRunnable());
    // The runnable is ready, so the list is signaled at once, but nobody can take it. Removing the
    // entry here would lose the runnable.
    wait_list->wait_for(runnable);
    EXPECT_EQ(wait_list->count(), 1);

    RecordingHandler handler;
    wait_list->set_handler(&handler);
    // The ready event has passed and will not repeat by itself, so the test signals by hand to get
    // the entry moved to the new handler.
    wait_list->signal(runnable.pointer());
    ASSERT_EQ(handler.received.size(), 1u);
    EXPECT_EQ(wait_list->count(), 0);
}

TEST(ZubRunnableWaitListTest, CancelAllCancelsEveryWaitingRunnableAndForgetsThem)
{
    RecordingHandler handler;
    ZubSmartPtr<ZubRunnableWaitList> wait_list(new ZubRunnableWaitList(&handler));
    std::vector<ZubSmartPtr<TestRunnable>> runnables;
    for (int i = 0; i < 3; ++i)
    {
        // A runnable whose cancel makes it ready, as cancelled work usually does.
        runnables.emplace_back(new TestRunnable());
        runnables.back()->set_ready(false);
        wait_list->wait_for(runnables.back());
    }
    // Waiting twice replaces the entry.
    wait_list->wait_for(runnables[0]);
    // Four calls to `wait_for` leave three entries, because the runnable identifies the entry.
    EXPECT_EQ(wait_list->count(), 3);

    wait_list->cancel_all();
    EXPECT_EQ(wait_list->count(), 0);
    for (auto& runnable : runnables)
    {
        EXPECT_EQ(runnable->cancels.load(), 1);
        EXPECT_EQ(runnable->get_ref_count(0), 1);
        // `TestRunnable::cancel` only counts, so readiness is raised here by hand. With the
        // entries gone, this late event must not reach the handler.
        runnable->set_ready(true);
    }
    EXPECT_TRUE(handler.received.empty()) << "cancelled runnables are not handed on";
}

TEST(ZubRunnableWaitListTest, ReleasingTheListDropsWaitingRunnablesWithoutRunningThem)
{
    RecordingHandler handler;
    std::atomic<bool> destroyed{false};
    auto* raw = new TestRunnable({}, &destroyed);
    RunnablePtr runnable(raw);
    raw->set_ready(false);
    {
        ZubSmartPtr<ZubRunnableWaitList> wait_list(new ZubRunnableWaitList(&handler));
        wait_list->wait_for(runnable);
    }
    // The list is gone and this is the last reference. Had the list leaked the one in its entry,
    // `destroyed` would stay false.
    runnable.empty();
    EXPECT_TRUE(destroyed.load());
    EXPECT_TRUE(handler.received.empty());
}

TEST(ZubRunnableWaitListTest, AWaitListRegisteredOnADroppedRunnableIsSafe)
{
    RecordingHandler handler;
    ZubSmartPtr<ZubRunnableWaitList> wait_list(new ZubRunnableWaitList(&handler));
    RunnablePtr runnable(new TestRunnable());
    runnable->set_ready(false);
    wait_list->wait_for(runnable);
    // Also drops the list's own reference; otherwise the entry would keep the runnable alive and
    // its destructor would not run below.
    wait_list->cancel_all();
    // The runnable's destructor readies it, which signals the wait list: nothing waits.
    runnable.empty();
    EXPECT_TRUE(handler.received.empty());
}

} // namespace
