// ZubRunnableProviderTask: the bound on runnables in flight, exhausted and empty providers,
// cancelling, finishing when idle, and the strong and weak counts.
#include "Zub/zublib/core/ZubRunnableProviderTask.h"

#include "Zub/zublib/core/ZubThreadPool.h"
#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vindle_test::TestRunnable;
using RunnablePtr = ZubSmartPtr<ZubRunnable>;
using TaskPtr = ZubSmartPtr<ZubRunnableProviderTask>;

bool eventually(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + 5s;
    while (!done())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Counts the handed-out runnables that have not finished, and the most seen at once.
struct InFlight
{
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    std::atomic<int> done{0};

    void out()
    {
        const int value = ++now;
        int seen = most.load();
        while (value > seen && !most.compare_exchange_weak(seen, value))
        {
        }
    }
};

// Hands out `count` runnables; then reports exhausted when `exhausts`, else keeps the
// signaler and signals it when `push` adds more. Counts the queries.
class TestProvider : public ZubRunnableProvider
{
public:
    TestProvider(InFlight* in_flight, int count, bool exhausts)
        : m_in_flight(in_flight), m_exhausts(exhausts)
    {
        for (int i = 0; i < count; ++i)
            m_items.push_back(make_item());
    }

    void add_ref(int) override { ++m_refs; }
    bool release(int) override
    {
        if (--m_refs != 0)
            return false;
        delete this;
        return true;
    }
    int32_t get_ref_count(int) const override { return m_refs.load(); }

    bool query_runnable(RunnablePtr& runnable, bool& exhausted,
                        const ZubSmartPtr<Signaler>& signaler) override
    {
        ++queries;
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_items.empty())
        {
            runnable = m_items.front();
            m_items.pop_front();
            if (m_in_flight)
                m_in_flight->out();
            return true;
        }
        exhausted = m_exhausts;
        if (!m_exhausts)
            m_kept = signaler;
        return false;
    }
    void cancel_query_runnable(Signaler*) override
    {
        ++query_cancels;
        std::lock_guard<std::mutex> guard(m_mutex);
        m_kept.empty();
    }

    // Adds one runnable and signals the kept signaler.
    void push()
    {
        ZubSmartPtr<Signaler> kept;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_items.push_back(make_item());
            kept = std::move(m_kept);
        }
        if (kept)
            kept->signal(nullptr);
    }
    bool keeps_signaler()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return static_cast<bool>(m_kept);
    }

    std::atomic<int> queries{0};
    std::atomic<int> query_cancels{0};

private:
    // One step of about a millisecond; counts itself out of flight before it finishes.
    RunnablePtr make_item()
    {
        InFlight* in_flight = m_in_flight;
        return RunnablePtr(new TestRunnable(
            [in_flight](TestRunnable& self, bool, bool&)
            {
                std::this_thread::sleep_for(1ms);
                if (in_flight)
                {
                    --in_flight->now;
                    ++in_flight->done;
                }
                self.set_task_finished();
            }));
    }

    InFlight* m_in_flight;
    bool m_exhausts;
    std::atomic<int32_t> m_refs{0};
    std::mutex m_mutex;
    std::deque<RunnablePtr> m_items;
    ZubSmartPtr<Signaler> m_kept;
};

using ProviderPtr = ZubSmartPtr<TestProvider>;

// Keeps the runnables it is given without running them.
class KeepingHandler : public ZubRunnableHandler
{
public:
    void add_runnable(const RunnablePtr& runnable) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_runnables.push_back(runnable);
    }
    std::vector<RunnablePtr> runnables()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_runnables;
    }
    std::size_t count() { return runnables().size(); }

private:
    std::mutex m_mutex;
    std::vector<RunnablePtr> m_runnables;
};

// Runs `task` to its return on a thread of its own.
class TaskRunner
{
public:
    explicit TaskRunner(const TaskPtr& task, ZubRunnableBreaker* breaker = nullptr)
        : m_task(task), m_thread(
                            [this, breaker]
                            {
                                bool again = false;
                                m_task->run(true, again, breaker);
                                returned = true;
                            })
    {
    }
    ~TaskRunner() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<bool> returned{false};

private:
    TaskPtr m_task;
    std::thread m_thread;
};

TEST(ZubRunnableProviderTaskTest, OneInFlightWithTwoProvidersInAPool)
{
    ZubSmartPtr<ZubThreadPool> pool(new ZubThreadPool(0, 4));
    InFlight in_flight;
    TaskPtr task(new ZubRunnableProviderTask(pool.pointer(), 1, false));
    EXPECT_TRUE(task->is_threadable());
    ProviderPtr first(new TestProvider(&in_flight, 15, true));
    ProviderPtr second(new TestProvider(&in_flight, 15, true));
    task->add_provider(first);
    task->add_provider(second);
    pool->add_runnable(task);

    ASSERT_TRUE(eventually([&] { return in_flight.done.load() == 30; }));
    EXPECT_EQ(in_flight.most.load(), 1);
    // Both reported exhausted once empty and left the list.
    EXPECT_TRUE(eventually([&] { return task->provider_count() == 0; }));

    task->finish();
    EXPECT_TRUE(eventually([&] { return task->is_task_finished(); }));
    bool again = false;
    pool->run(false, again, nullptr);
}

TEST(ZubRunnableProviderTaskTest, HandsOutNoMoreThanNUntilOneFinishes)
{
    KeepingHandler handler;
    TaskPtr task(new ZubRunnableProviderTask(&handler, 2, false));
    ProviderPtr provider(new TestProvider(nullptr, 5, true));
    task->add_provider(provider);
    TaskRunner runner(task);

    ASSERT_TRUE(eventually([&] { return handler.count() == 2; }));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(handler.count(), 2u);

    handler.runnables()[0]->set_task_finished();
    ASSERT_TRUE(eventually([&] { return handler.count() == 3; }));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(handler.count(), 3u);

    task->cancel();
    runner.join();
    EXPECT_FALSE(task->is_task_finished());
}

TEST(ZubRunnableProviderTaskTest, ExhaustedProvidersLeaveAndEmptyOnesAreAskedAgain)
{
    KeepingHandler handler;
    TaskPtr task(new ZubRunnableProviderTask(&handler, 4, false));
    ProviderPtr exhausted(new TestProvider(nullptr, 0, true));
    ProviderPtr waiting(new TestProvider(nullptr, 0, false));
    task->add_provider(exhausted);
    task->add_provider(waiting);
    TaskRunner runner(task);

    // Asked again every 100 ms while it has nothing; the exhausted one only once.
    ASSERT_TRUE(eventually([&] { return waiting->queries.load() >= 3; }));
    EXPECT_EQ(exhausted->queries.load(), 1);
    EXPECT_EQ(task->provider_count(), 1);
    EXPECT_TRUE(waiting->keeps_signaler());

    // A post of the wake semaphore brings the new runnable out.
    waiting->push();
    ASSERT_TRUE(eventually([&] { return handler.count() == 1; }));
    EXPECT_EQ(exhausted->queries.load(), 1);

    // remove_provider cancels the kept query.
    EXPECT_TRUE(task->remove_provider(waiting));
    EXPECT_FALSE(task->remove_provider(waiting));
    EXPECT_GE(waiting->query_cancels.load(), 1);
    task->cancel();
}

TEST(ZubRunnableProviderTaskTest, CancelOrARefusingBreakerEndsAWaitingRunWithinASlice)
{
    for (const bool by_breaker : {false, true})
    {
        SCOPED_TRACE(by_breaker ? "breaker" : "cancel");
        KeepingHandler handler;
        TaskPtr task(new ZubRunnableProviderTask(&handler, 1, false));
        ProviderPtr waiting(new TestProvider(nullptr, 0, false));
        task->add_provider(waiting);
        ZubRunnableNoBreaker breaker(true);
        TaskRunner runner(task, &breaker);
        ASSERT_TRUE(eventually([&] { return waiting->queries.load() >= 1; }));

        const auto start = Clock::now();
        if (by_breaker)
            breaker.set_go_on(false);
        else
            task->cancel();
        ASSERT_TRUE(eventually([&] { return runner.returned.load(); }));
        EXPECT_LT(Clock::now() - start, 1s);
        runner.join();
        EXPECT_FALSE(task->is_task_finished());
        EXPECT_EQ(task->is_cancelled(), !by_breaker);
        // Unfinished: the providers stay.
        EXPECT_EQ(task->provider_count(), 1);
    }
}

TEST(ZubRunnableProviderTaskTest, FinishWhenIdleEndsOnceNoSlotFreesFor100Ms)
{
    KeepingHandler handler;
    TaskPtr task(new ZubRunnableProviderTask(&handler, 1, true));
    ProviderPtr provider(new TestProvider(nullptr, 3, false));
    task->add_provider(provider);
    TaskRunner runner(task);

    // The one handed-out runnable never finishes here, so no slot becomes free.
    ASSERT_TRUE(eventually([&] { return runner.returned.load(); }));
    runner.join();
    EXPECT_TRUE(task->is_task_finished());
    EXPECT_EQ(handler.count(), 1u);
    EXPECT_EQ(task->provider_count(), 0);
    EXPECT_EQ(provider->query_cancels.load(), 1);
}

// Records its destruction.
class DyingTask : public ZubRunnableProviderTask
{
public:
    DyingTask(ZubRunnableHandler* handler, std::atomic<bool>* destroyed)
        : ZubRunnableProviderTask(handler, 1, false), m_destroyed(destroyed)
    {
    }
    ~DyingTask() override { m_destroyed->store(true); }

private:
    std::atomic<bool>* m_destroyed;
};

TEST(ZubRunnableProviderTaskTest, LosingTheLastStrongHolderCancelsAndTheWeakOneKeepsItAlive)
{
    KeepingHandler handler;
    std::atomic<bool> destroyed{false};
    auto* task = new DyingTask(&handler, &destroyed);
    ZubSmartPtr<ZubRunnableProviderTask, 0> strong(task);
    ZubSmartPtr<ZubRunnableProviderTask, 1> weak(task);
    EXPECT_EQ(task->get_ref_count(0), 1);
    // The weak holder plus the strong holders' one weak reference.
    EXPECT_EQ(task->get_ref_count(1), 2);
    ZubSmartPtr<ZubRunnableProviderTask, 0> second(task);
    EXPECT_EQ(task->get_ref_count(1), 2);

    second.empty();
    EXPECT_FALSE(task->is_cancelled());
    strong.empty();
    EXPECT_TRUE(task->is_cancelled());
    EXPECT_FALSE(destroyed.load());
    EXPECT_EQ(task->get_ref_count(0), 0);
    EXPECT_EQ(task->get_ref_count(1), 1);

    weak.empty();
    EXPECT_TRUE(destroyed.load());
}

TEST(ZubRunnableProviderTaskTest, SetupRefusesFewerThanOneInFlight)
{
    KeepingHandler handler;
    for (const int32_t n : {0, -1})
    {
        TaskPtr task(new ZubRunnableProviderTask());
        try
        {
            task->setup(&handler, n, false);
            ADD_FAILURE() << "no error for " << n;
        }
        catch (const ZubError& error)
        {
            EXPECT_EQ(error.code(), 1023);
        }
    }
    TaskPtr unset(new ZubRunnableProviderTask());
    bool again = true;
    EXPECT_THROW(unset->run(true, again, nullptr), ZubError);
}

} // namespace
