// The comparison task base: cancelling from another thread stops work that yields through
// the task's silent interface; the count deletes the task on its last release.
#include "pallwick/vindle/src/document/ZPVindleComparisonTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class YieldingTask : public ZPVindleComparisonTask
{
public:
    std::atomic<long> steps{0};
    bool* deleted = nullptr;
    ~YieldingTask() override
    {
        if (deleted)
            *deleted = true;
    }
    void run(bool, bool& again, ZubRunnableBreaker*) override
    {
        again = false;
        while (get_user_interface()->yield())
            steps.fetch_add(1);
        set_task_finished();
    }
};

TEST(ZPVindleComparisonTask, CancelStopsTheWorkAtItsNextYield)
{
    bool deleted = false;
    {
        ZubSmartPtr<YieldingTask> task(new YieldingTask);
        task->deleted = &deleted;
        EXPECT_TRUE(task->is_threadable());
        std::thread worker([&task] {
            bool again = true;
            task->run(true, again, nullptr);
        });
        while (task->steps.load() == 0)
            std::this_thread::yield();
        task->cancel();
        worker.join();
        EXPECT_TRUE(task->is_task_finished());
        // Nothing sets the flag back: a later run stops at once.
        const long before = task->steps.load();
        bool again = true;
        task->run(false, again, nullptr);
        EXPECT_EQ(before, task->steps.load());
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);
}
} // namespace
