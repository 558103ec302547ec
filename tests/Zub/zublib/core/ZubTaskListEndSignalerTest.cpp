// Task-list end signalers and runnable dependencies: counts, the single delivery, finished
// tasks, and ends racing with the owner's set-up.
#include "Zub/zublib/core/ZubTaskListEndSignaler.h"

#include "Zub/zublib/core/ZubWatched.h"
#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

using vindle_test::RecordingSignaler;
using vindle_test::TestRunnable;

// A runnable that weak pointers can follow; counts how often it became ready.
class DependentRunnable : public ZubWatchableForwarder<ZubWeakCountedRunnable<>>
{
public:
    ~DependentRunnable() override { m_watched.kill_watchable(); }
    void run(bool, bool& again, ZubRunnableBreaker*) override { again = false; }
};

ZubWeakPtr<ZubRunnable> weak_of(DependentRunnable* runnable)
{
    return ZubWeakPtr<ZubRunnable>(ZubWeakPtr<DependentRunnable>(runnable));
}

TEST(ZubRunnableDependenciesTest, ReadyAtOnceWithoutTasksAndOnceAfterTheLastEnd)
{
    ZubSmartPtr<DependentRunnable> alone(new DependentRunnable());
    ZubSmartPtr<ZubRunnableDependencies> none(new ZubRunnableDependencies(weak_of(alone.pointer())));
    EXPECT_TRUE(alone->is_ready());
    EXPECT_TRUE(none->is_signalled());

    ZubSmartPtr<DependentRunnable> dependent(new DependentRunnable());
    ZubSmartPtr<RecordingSignaler> readiness(new RecordingSignaler());
    ZubSmartPtr<ZubRunnable> a(new TestRunnable()), b(new TestRunnable());
    ZubSmartPtr<ZubRunnableDependencies> deps(new ZubRunnableDependencies());
    deps->add_task(a, false);
    deps->add_task(b, true);
    deps->set_runnable(weak_of(dependent.pointer()));
    dependent->add_ready_signaler(ZubRunnable::WeakSignaler(readiness.pointer()));
    EXPECT_FALSE(dependent->is_ready());
    EXPECT_EQ(deps->get_added_count(), 2);
    EXPECT_EQ(deps->get_ended_count(), 0);

    a->set_task_finished();
    EXPECT_FALSE(dependent->is_ready());
    EXPECT_EQ(deps->get_ended_count(), 1);
    b->set_task_finished();
    EXPECT_TRUE(dependent->is_ready());
    EXPECT_EQ(readiness->count(), 1u);
    // A second end of a task (its destructor finishes it again) delivers nothing more.
    a.empty();
    EXPECT_EQ(readiness->count(), 1u);
    EXPECT_EQ(deps->get_ended_count(), 2);
}

TEST(ZubTaskListEndSignalerTest, SignalsItsTargetOnceWhenTheCountsMeet)
{
    ZubSmartPtr<RecordingSignaler> target(new RecordingSignaler());
    ZubSmartPtr<ZubTaskListEndSignaler> list(new ZubTaskListEndSignaler());
    ZubSmartPtr<ZubRunnable> running(new TestRunnable()), done(new TestRunnable());
    done->set_task_finished();

    list->add_task(running, false);
    // Already ended when added: counted at once, without completing the list early.
    list->add_task(done, false);
    EXPECT_EQ(list->get_added_count(), 2);
    EXPECT_EQ(list->get_ended_count(), 1);
    list->set_target(ZubRunnable::WeakSignaler(target.pointer()));
    EXPECT_EQ(target->count(), 0u);
    running->set_task_finished();
    ASSERT_EQ(target->count(), 1u);
    EXPECT_EQ(target->subjects()[0], nullptr);

    // Complete before the target is set: delivered by the setting.
    ZubSmartPtr<RecordingSignaler> late(new RecordingSignaler());
    ZubSmartPtr<ZubTaskListEndSignaler> finished(new ZubTaskListEndSignaler());
    finished->add_task(done, true);
    finished->set_target(ZubRunnable::WeakSignaler(late.pointer()));
    EXPECT_EQ(late->count(), 1u);

    // A dead target is skipped.
    ZubSmartPtr<ZubTaskListEndSignaler> orphan(new ZubTaskListEndSignaler());
    {
        ZubSmartPtr<RecordingSignaler> gone(new RecordingSignaler());
        orphan->set_target(ZubRunnable::WeakSignaler(gone.pointer()));
        EXPECT_EQ(gone->count(), 1u);
    }
    EXPECT_TRUE(orphan->is_signalled());
}

// Ends on worker threads while the owner lists tasks and sets the target: one delivery,
// never before the last end.
TEST(ZubTaskListEndSignalerTest, EndsRacingTheSetUpDeliverExactlyOnce)
{
    for (int round = 0; round < 50; ++round)
    {
        ZubSmartPtr<RecordingSignaler> target(new RecordingSignaler());
        ZubSmartPtr<ZubTaskListEndSignaler> list(new ZubTaskListEndSignaler());
        std::vector<ZubSmartPtr<ZubRunnable>> tasks;
        for (int i = 0; i < 8; ++i)
            tasks.emplace_back(new TestRunnable());
        for (auto& task : tasks)
            list->add_task(task, true);
        std::vector<std::thread> workers;
        for (int i = 0; i < 8; ++i)
            workers.emplace_back([&tasks, i] { tasks[i]->set_task_finished(); });
        list->set_target(ZubRunnable::WeakSignaler(target.pointer()));
        for (auto& worker : workers)
            worker.join();
        EXPECT_EQ(target->count(), 1u);
        EXPECT_EQ(list->get_ended_count(), 8);
    }
}

} // namespace
