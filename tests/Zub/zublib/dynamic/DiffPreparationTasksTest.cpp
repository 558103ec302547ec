// The controller's preparation tasks and their provider, the per-file preparation
// information, and the association reparse points handlers.
#include "Zub/zublib/dynamic/DiffPreparationTasks.h"

#include "tests/Zub/zublib/core/ZubRunnableTestSupport.h"
#include "tests/Zub/zublib/dynamic/DiffControllerFixture.h"
#include "tests/Zub/zublib/sequence/SeqInputTestSupport.h"
#include "tests/support/PositionalComparison.h"
#include "Zub/zublib/core/ZubSemaphoreRunnableEndSignalerT.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace
{

using namespace dynobj_test;
using vindle_test::LowerInput;
using vindle_test::RecordingSignaler;
using vindle_test::TestRunnable;
using Provider = DiffController::PreparationTasksProvider;
using Task = DiffController::SPreparationTask;
using Information = DiffController::SFileTextPreparationInformation;
using Handler = DiffController::AssociationReparsePointsHandler;
using Range1 = Zub::SRange1<unsigned long long>;
using Zub::IOnDemandStreamRestartStates;

// The using declarations give the tests public access to inherited members, so they can call the
// distance and handler lookups directly, without running a comparison.
class PreparingController : public TestController
{
public:
    using TestController::TestController;
    using DiffController::get_min_sync_distance;
    using DiffController::get_reparse_points_handler;

    void set_text_length(int file, std::size_t length)
    {
        // Each character is one byte, so the text's length in bytes is exactly `length`, the
        // figure the minimum distance is worked out from.
        files[uint32_t(file)].text = vindle_test::byte_text(std::string(length, 'a'));
    }
};

// An input whose preparation records its range and, when asked, waits to be released.
class RecordingInput final : public Zub::AlgorithmSpecificInfoRefCount<Zub::Differentiation::Seq::TextSeqInput>
{
public:
    // The tests only run prepare(), so the other overrides return empty pointers or fixed values,
    // or ignore what they are given.
    ZubSmartPtr<ZubTextEnumerator> get_enumerator() override { return {}; }
    uint32_t get_item_size() override { return 1; }
    ZubSmartPtr<Zub::Differentiation::Seq::ICoordinateSpace> get_coordinate_space() override
    {
        return {};
    }
    void set_source(const ZubSmartPtr<ZubTextEnumerator>&,
                    const ZubSmartPtr<Zub::Differentiation::Seq::ICoordinateSpace>&) override
    {
    }
    void set_source_input(const ZubSmartPtr<Zub::Differentiation::Seq::TextSeqInput>&) override {}
    int get_kind() override { return 2; }
    ZubSmartPtr<Zub::Differentiation::Seq::TextSeqInput> create_similar() override { return {}; }
    ZubError prepare(const Range1& range, ZubRunnableBreaker*) override
    {
        // The range is stored before `entered` is set, and `hold` is looked at only afterwards. A
        // test that has seen `entered` therefore knows the preparation has begun and stays inside
        // the loop until it clears `hold`. The breaker parameter is left unnamed, so a cancelled
        // task cannot end this loop.
        prepared_range = range;
        entered = true;
        while (hold)
            std::this_thread::yield();
        // The exception leaves after the range is recorded, so a failing preparation can still be
        // checked for the range it was given.
        if (throw_code)
            throw ZubError(throw_code, "trying to reuse more from impoverished text than what was prepared");
        return ZubError(0);
    }
    // No test prepares [99, 99), so finding another range here shows that prepare() was really
    // called with it.
    Range1 prepared_range{99, 99};
    // Both flags are atomic because the test thread and the worker running prepare() use them at
    // the same time. `throw_code` is plain and has to be set before the task runs.
    std::atomic<bool> entered{false};
    std::atomic<bool> hold{false};
    int throw_code = 0;
};

TEST(ReparsePointsTest, MinimumDistanceFollowsTheTextLength)
{
    struct Case
    {
        long long length; // -1: no text
        unsigned long long distance;
    };
    // The distance is a tenth of the length, but at least 16384: 100000 gives 10000 and is raised
    // to 16384, 1000000 gives 100000, and 163850 gives 16385, just above the floor. Without a text
    // the floor applies.
    const Case cases[] = {{100000, 16384}, {1000000, 100000}, {-1, 16384}, {163850, 16385}};
    for (const Case& c : cases)
    {
        PreparingController controller(1);
        if (c.length >= 0)
            controller.set_text_length(0, std::size_t(c.length));
        EXPECT_EQ(controller.get_min_sync_distance(0), c.distance) << c.length;
    }
}

TEST(ReparsePointsTest, HandlerAnswersAndIsSharedPerAssociationAndFile)
{
    PreparingController controller(2);
    controller.set_text_length(1, 1000000);
    ZubSmartPtr<Provider> provider(new Provider(&controller));
    provider->set_files_count(2);
    Information& file1 = provider->files[1];

    // The file and the last two arguments select the handler: the same values give the same object
    // again, while 10 in place of 9 gives another one.
    ZubSmartPtr<IOnDemandStreamRestartStates> first =
        controller.get_reparse_points_handler(1, file1, 0x12345678u, 9u);
    ZubSmartPtr<IOnDemandStreamRestartStates> again =
        controller.get_reparse_points_handler(1, file1, 0x12345678u, 9u);
    ZubSmartPtr<IOnDemandStreamRestartStates> other =
        controller.get_reparse_points_handler(1, file1, 0x12345678u, 10u);
    EXPECT_EQ(first.pointer(), again.pointer());
    EXPECT_NE(first.pointer(), other.pointer());

    // This plain pointer holds no reference. It stays usable below after the strong pointers are
    // emptied because the cell's weak reference keeps the object's memory.
    auto* handler = static_cast<Handler*>(first.pointer());
    EXPECT_EQ(handler->min_distance, 100000u);
    EXPECT_EQ(first->min_next_sync_point_position(0, 5), 100005u);
    // The addition wraps around at 64 bits: 2^64 - 2 plus 100000 is 99998. The different first
    // argument, 7 instead of 0, does not change the distance added.
    EXPECT_EQ(first->min_next_sync_point_position(7, ~0ull - 1), 100000u - 2);
    Zub::StreamRestartableAlgorithm::SRestartState state;
    // A nonzero word here and 77 in `at` below make it visible that the query overwrites both,
    // rather than leaving them as they were.
    state.word1 = 3;
    first->found_sync_point(1, 500, state);
    // The point reported at 500 is not stored: the cell's list of reparse points stays empty, and
    // the query that follows answers position 0 with a cleared state.
    EXPECT_TRUE(handler->get_parsing()->reparse_points.Begin().is_end());
    uint64_t at = 77;
    first->query_sync_point(1, 500, at, state, nullptr);
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(state.word1, 0u);
    EXPECT_FALSE(state.info);

    // Strong holders together hold one weak reference, the cell another.
    EXPECT_EQ(handler->get_ref_count(0), 2);
    EXPECT_EQ(handler->get_ref_count(1), 2);
    again.empty();
    first.empty();
    EXPECT_EQ(handler->get_ref_count(0), 0);
    EXPECT_EQ(handler->get_ref_count(1), 1);
    // Only the cell's weak reference is left: the same handler comes back.
    ZubSmartPtr<IOnDemandStreamRestartStates> revived =
        controller.get_reparse_points_handler(1, file1, 0x12345678u, 9u);
    EXPECT_EQ(revived.pointer(), handler);
    EXPECT_EQ(handler->get_ref_count(1), 2);

    // Resetting the file drops its cells and with them the cell's weak reference, so the count
    // goes from 2 to 1, the one held on behalf of `revived`.
    provider->reset_file(1);
    EXPECT_EQ(file1.associations->Count(), 0);
    EXPECT_EQ(handler->get_ref_count(1), 1);
    ZubSmartPtr<IOnDemandStreamRestartStates> fresh =
        controller.get_reparse_points_handler(1, file1, 0x12345678u, 9u);
    // `revived` is still held here, so its address cannot have been reused, and different pointers
    // do prove different handlers.
    EXPECT_NE(fresh.pointer(), revived.pointer());
    // The handler held past its cell answers without it.
    EXPECT_EQ(handler->get_parsing(), nullptr);
    at = 5;
    revived->query_sync_point(1, 0, at, state, nullptr);
    EXPECT_EQ(at, 0u);
}

TEST(PreparationTasksProviderTest, GrowingKeepsEachFilesCellsInPlace)
{
    PreparingController controller(3);
    ZubSmartPtr<Provider> provider(new Provider(&controller));
    provider->set_files_count(2);
    ZubSmartPtr<IOnDemandStreamRestartStates> handler =
        controller.get_reparse_points_handler(1, provider->files[1], 0, 4);
    // The cell's address is kept so that it can be compared after the array of files has grown,
    // and again after a growth that fails.
    auto* cell = static_cast<Handler*>(handler.pointer())->get_parsing();

    provider->set_files_count(5);
    ASSERT_EQ(provider->get_files_count(), 5u);
    ASSERT_TRUE(provider->files[1].associations);
    EXPECT_EQ(&provider->files[1].associations->at_hashed(4, 4), cell);
    EXPECT_EQ(controller.get_reparse_points_handler(1, provider->files[1], 0, 4).pointer(),
              handler.pointer());
    // Associations appear with the first handler requested for a file, so file 0, there before the
    // growth, and the added files 2 to 4 have none.
    for (uint32_t i : {0u, 2u, 3u, 4u})
        EXPECT_FALSE(provider->files[i].associations) << i;

    try
    {
        // A count that cannot be met throws and leaves the provider as it was: still five files,
        // with the cell at the same address. FAIL() returns from the test, so the checks after the
        // catch run only if the error was thrown.
        provider->set_files_count(0xFFFFFFFFu);
        FAIL() << "no error";
    }
    catch (const ZubError& error)
    {
        EXPECT_EQ(error.code(), 1024);
    }
    EXPECT_EQ(provider->get_files_count(), 5u);
    EXPECT_EQ(&provider->files[1].associations->at_hashed(4, 4), cell);
}

TEST(PreparationTasksProviderTest, TasksWaitForTheirDependenciesThenQueueAndKeepTheirOutcome)
{
    PreparingController controller(1);
    ZubSmartPtr<Provider> provider(new Provider(&controller));
    ZubSmartPtr<RecordingSignaler> wake(new RecordingSignaler());
    ZubSmartPtr<ZubRunnable> offered;
    bool exhausted = true;
    // An empty provider has nothing to offer but does not report itself exhausted, since tasks may
    // still be added. `exhausted` starts as true so that the false must come from the call.
    // `wake`, passed here, is what gets signalled once a task becomes ready.
    EXPECT_FALSE(provider->query_runnable(offered, exhausted, wake));
    EXPECT_FALSE(exhausted);

    // A side without range: [0, 0).
    ZubSmartPtr<RecordingInput> input(new RecordingInput());
    input->throw_code = 1003;
    ZubSmartPtr<Task> task(new Task(ZubSmartPtr<Zub::Differentiation::Seq::TextSeqInput>(input.pointer()),
                                    Range1(0, 0)));
    ZubSmartPtr<ZubRunnable> dependency(new TestRunnable());
    task->dependencies.set(new ZubRunnableDependencies());
    task->dependencies->add_task(dependency, true);
    // The task owns its dependencies, so they refer back to it weakly; a strong reference would
    // form a cycle that keeps both alive. This is set before add_task(), so the dependencies
    // already know their task when the provider takes it.
    task->dependencies->set_runnable(ZubWeakPtr<ZubRunnable>(ZubWeakPtr<Task>(task.pointer())));
    provider->add_task(task);
    EXPECT_EQ(provider->waiting->count(), 1);
    EXPECT_EQ(provider->ready->get_count(), 0);
    EXPECT_EQ(wake->count(), 0u);

    // Finishing the only dependency moves the task out of `waiting` and signals `wake` once, after
    // which the query can hand it out.
    dependency->set_task_finished();
    EXPECT_EQ(provider->waiting->count(), 0);
    EXPECT_EQ(wake->count(), 1u);
    ASSERT_TRUE(provider->query_runnable(offered, exhausted, wake));
    EXPECT_EQ(offered.pointer(), static_cast<ZubRunnable*>(task.pointer()));
    EXPECT_TRUE(offered->is_threadable());

    bool again = true;
    // The task runs on this thread. The input's exception does not leave run(): the task still
    // finishes, asks for no further run and keeps the code.
    offered->run(true, again, nullptr);
    EXPECT_FALSE(again);
    EXPECT_TRUE(task->is_task_finished());
    EXPECT_EQ(input->prepared_range.start, 0u);
    EXPECT_EQ(input->prepared_range.end, 0u);
    // The failure is kept, with its description, for the comparison that reads the input.
    EXPECT_EQ(task->get_completion_state().code(), 1003);
    EXPECT_NE(task->get_outcome_description().message.get_length(), 0u);

    // A task without dependency is ready at once.
    ZubSmartPtr<Task> direct(new Task(ZubSmartPtr<Zub::Differentiation::Seq::TextSeqInput>(input.pointer()),
                                      Range1(3, 9)));
    provider->add_task(direct);
    // The count is 1, not 2, because the query above already took the first task out of the ready
    // queue.
    EXPECT_EQ(provider->ready->get_count(), 1);
}

TEST(PreparationTasksProviderTest, CancelDoesNotStopARunningPreparation)
{
    PreparingController controller(1);
    ZubSmartPtr<RecordingInput> input(new RecordingInput());
    input->hold = true;
    ZubSmartPtr<Task> task(new Task(ZubSmartPtr<Zub::Differentiation::Seq::TextSeqInput>(input.pointer()),
                                    Range1(2, 40)));
    ZubSmartPtr<ZubSemaphoreRunnableEndSignalerT<ZubRunnable*>> ended(
        new ZubSemaphoreRunnableEndSignalerT<ZubRunnable*>(0, 0));
    // The signaler is attached before the worker starts, so the end of the task cannot be missed.
    task->add_end_signaler(ZubRunnable::WeakSignaler(ended.pointer()));
    std::thread worker([&] {
        bool again = false;
        task->run(true, again, nullptr);
    });
    // Cancelling before prepare() has been entered would test a task that had not started, so the
    // test waits for `entered` first.
    while (!input->entered)
        std::this_thread::yield();
    // cancel() only turns the breaker off. The preparation is still held in its loop, so the task
    // is not finished until `hold` is cleared.
    task->cancel();
    EXPECT_FALSE(task->breaker.get_go_on());
    EXPECT_FALSE(task->is_task_finished());
    input->hold = false;
    EXPECT_EQ(ended->semaphore().lock(-1), 0);
    worker.join();
    // Despite the cancellation the outcome is 0, because the preparation ran to its end over the
    // whole range [2, 40).
    EXPECT_EQ(task->get_completion_state().code(), 0);
    EXPECT_EQ(input->prepared_range.end, 40u);
}

} // namespace
