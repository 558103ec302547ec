// Comparison tasks over the application and real text files: one document for activities of
// one type, a failing load as outcome, the end announced on the main thread (also from the
// application's thread pool) and scripts of the running thread sent to the task's interface.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "Zub/zublib/core/IZubRunnableWatcher.h"
#include "Zub/zublib/core/ZubThreadData.h"
#include "Zub/zublib/core/ZubWatcher.h"
#include "Zub/zublib/script/ZubInterpreter.h"
#include "pallwick/vindle/src/document/ZPVindleFolderComparisonTask.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace vindle_test;

namespace
{
using Options = ZPVindleDocument::SOptions;
using Activity = SMergeDocumentActivity;

// The two constants differ in kind and in format. ActivitiesOfOneTypeShareTheirDocument still
// expects one document for both, while a kind_view activity with the format of `merging` finds
// none.
const Activity merging(Activity::kind_merge, merge_format_none, true);
const Activity exporting(Activity::kind_export, merge_format_xml, true);

// Records its log lines.
class LoggingUi : public ScriptedUi
{
public:
    // The ";" closes each message, so the string shows both number and order: "inside;" means
    // exactly one message arrived.
    void log_with_date(int, const wxString& message, const wxString&, const wxDateTime&) override
    {
        logged += message.utf8_string() + ";";
    }
    std::string logged;
};

// Records the end events and the thread they came on.
class EndWatcher : public IZubRunnableWatcher
{
public:
    // on_main is written before events is raised. A loop that sees a nonzero count therefore also
    // sees the thread result belonging to it.
    void vrw_running_conditions_changed(ZubWatcher<ZubRunnable>*, const ZubRunnableEvent&) override
    {
        on_main = on_main && wxThread::IsMain();
        ++events;
    }
    // Atomic because an end event might arrive on a pool thread while the test thread polls the
    // count.
    std::atomic<int> events{0};
    // Starts true and stays false after one event off the main thread. Without events it is still
    // true, so it means something only together with the event count.
    bool on_main = true;
};

class ComparisonTaskTest : public AppDocumentsFixture
{
protected:
    // Builds a two-sided task that is set up but not started. The caller either hands it to the
    // pool or calls run itself.
    ZubSmartPtr<ZPVindleFolderComparisonTask> make_task(const std::string& left,
                                                        const std::string& right,
                                                        const CZUBList<Activity>& list)
    {
        Options options(gui_type_diff2);
        options.get_source_w(0).url = url(left);
        options.get_source_w(1).url = url(right);
        ZubSmartPtr<ZPVindleFolderComparisonTask> task(new ZPVindleFolderComparisonTask());
        const std::uint32_t key[4] = {1, 2, 3, 4};
        task->setup(app.get(), options,
                    ZubSmartPtr<SZPVindleAllDocumentsOptions>(app->get_default_options_set(0)),
                    key, list, text8("item"));
        return task;
    }
    // Keeps the order of the items; an empty initializer gives an empty list, which
    // NoActivitiesStillAnnouncesTheEnd uses.
    static CZUBList<Activity> activities(std::initializer_list<Activity> items)
    {
        CZUBList<Activity> list;
        for (const Activity& activity : items)
            list.AddTail(activity);
        return list;
    }
    // Hands the task to the application (its pool) and delivers the main thread's runnables
    // until the end event came.
    void run_on_pool(const ZubSmartPtr<ZPVindleFolderComparisonTask>& task, EndWatcher& receiver)
    {
        // The watcher has to exist before the task is queued: a short task could otherwise end
        // unobserved, and the loop below would wait out its whole limit.
        ZubWatcher<ZubRunnable> watcher(&receiver, task.pointer());
        app->add_runnable(ZubSmartPtr<ZubRunnable>(task.pointer()));
        // Bounds the wait, so a lost end event shows as failed expectations instead of a hanging
        // test.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (receiver.events.load() == 0 && std::chrono::steady_clock::now() < limit)
        {
            // The end is announced on the main thread, which is the one looping here. Sleeping
            // without delivering the queued runnables would never let the event through.
            app->process_asynchronous_tasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(task->is_task_finished());
    }
};

TEST_F(ComparisonTaskTest, ActivitiesOfOneTypeShareTheirDocument)
{
    const auto task = make_task(file("a.txt", "one\ntwo\n"), file("b.txt", "one\n2\n"),
                                activities({merging, exporting}));
    EXPECT_EQ("item", utf8_text(task->label));
    // The key is copied in order: of {1, 2, 3, 4}, index 2 holds 3.
    EXPECT_EQ(3u, task->item_key[2]);
    EXPECT_FALSE(task->find_document(merging));
    EndWatcher receiver;
    run_on_pool(task, receiver);
    EXPECT_EQ(1, receiver.events.load());
    EXPECT_TRUE(receiver.on_main);
    EXPECT_EQ(0, task->get_outcome().code());
    EXPECT_EQ(0, task->get_completion_state().code());
    // The list has one entry per activity, not per document: two entries, both pointing to the
    // same object.
    ASSERT_EQ(2, task->documents.Count());
    const auto first = *task->documents.Begin();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.pointer(), (*++task->documents.Begin()).pointer());
    EXPECT_EQ(first.pointer(), task->find_document(exporting).pointer());
    EXPECT_TRUE(first->is_loaded());
    EXPECT_FALSE(task->find_document(Activity(Activity::kind_view, merge_format_none, true)));
    // The task's documents talk to the task, never to the application's interface.
    EXPECT_TRUE(ui.questions.empty());
}

// Tasks running side by side read their options on workers, and reading a set may add the
// members it lacks: every task holds its own copy of the set it was given.
TEST_F(ComparisonTaskTest, TasksWorkOnTheirOwnOptionsSet)
{
    const CZUBList<Activity> list = activities({merging});
    const auto first = make_task(file("a.txt", "a\n"), file("b.txt", "b\n"), list);
    const auto second = make_task(file("c.txt", "c\n"), file("d.txt", "d\n"), list);
    SZPVindleAllDocumentsOptions* given = app->get_default_options_set(0);
    const SZPVindleAllDocumentsOptions* one = first->get_options()->alldocs_options.pointer();
    const SZPVindleAllDocumentsOptions* two = second->get_options()->alldocs_options.pointer();
    ASSERT_TRUE(one && two);
    // Different addresses show separate copies, and the equality below shows that they start with
    // the same content. Both are checked before the tasks run, since a run may add members to its
    // copy.
    EXPECT_NE(given, one);
    EXPECT_NE(one, two);
    EXPECT_TRUE(*given == *one);
    EndWatcher first_end, second_end;
    // The second task is watched and queued before run_on_pool queues the first, so the two can
    // overlap. The loop inside run_on_pool may already deliver the second end, in which case the
    // loop below is skipped.
    ZubWatcher<ZubRunnable> watching(&second_end, second.pointer());
    app->add_runnable(ZubSmartPtr<ZubRunnable>(second.pointer()));
    run_on_pool(first, first_end);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (second_end.events.load() == 0 && std::chrono::steady_clock::now() < limit)
    {
        app->process_asynchronous_tasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(0, first->get_outcome().code());
    EXPECT_EQ(0, second->get_outcome().code());
}

TEST_F(ComparisonTaskTest, AMissingFirstFileEndsTheRunWithItsCode)
{
    const auto task = make_task(path("missing.txt"), file("b.txt", "b\n"),
                                activities({merging, exporting}));
    // Starts as true so that the false expected afterwards must have been written by run.
    bool again = true;
    task->run(false, again, nullptr);
    EXPECT_FALSE(again);
    EXPECT_TRUE(task->is_task_finished());
    const ZubDescriptiveError outcome = task->get_outcome();
    EXPECT_GE(outcome.code(), 1000);
    // The failing load ends the run at the first activity, so a second entry must not appear. Zero
    // and one are both accepted.
    EXPECT_LE(task->documents.Count(), 1);
    EXPECT_FALSE(task->find_document(exporting));
    // A generic waiter reads the failure (and its description), not a success.
    ZubError::clear_thread_description();
    // The load ran on this very thread and could have left its description there. With that
    // cleared, the matching text below has to come from what the task kept.
    EXPECT_EQ(outcome.code(), task->get_completion_state().code());
    EXPECT_EQ(outcome.get_full_text().to_wx(),
              ZubDescriptiveError(task->get_completion_state()).get_full_text().to_wx());
    // The task has already finished here, so the wait has to hand back the stored code.
    EXPECT_EQ(outcome.code(),
              IZPDCFileSystem::wait_for_runnable(ZubSmartPtr<ZubRunnable>(task.pointer()), &ui, 10));
}

TEST_F(ComparisonTaskTest, NoActivitiesStillAnnouncesTheEnd)
{
    const auto task = make_task(file("a.txt", "a\n"), file("b.txt", "b\n"), activities({}));
    EndWatcher receiver;
    run_on_pool(task, receiver);
    EXPECT_EQ(1, receiver.events.load());
    EXPECT_TRUE(receiver.on_main);
    EXPECT_EQ(0, task->get_completion_state().code());
    EXPECT_TRUE(task->documents.is_empty());
    // setup with the task's own list copies nothing.
    const std::uint32_t key[4] = {};
    // One entry goes in and one must remain: clearing the target before copying would leave 0, and
    // appending the list to itself would leave 2.
    task->activities.AddTail(merging);
    task->setup(app.get(), Options(gui_type_diff2), {}, key, task->activities, text8(""));
    EXPECT_EQ(1, task->activities.Count());
}

TEST_F(ComparisonTaskTest, ScriptsOfTheRunReportToTheTask)
{
    // The flags start as false, so if the worker leaves early at its ASSERT_TRUE, which returns
    // from the lambda alone, the expectations after the join fail.
    std::string logged, after, after_throw;
    bool provider_back = false, back_after_throw = false, back_after_run = false;
    const auto task = make_task(file("a.txt", "a\n"), file("b.txt", "b\n"), activities({merging}));
    std::thread worker(
        [&]
        {
            SZubJavaScriptEnvironment* env = app->get_scripting_environment();
            ASSERT_TRUE(env);
            // Provider and data are kept as a pair, because each later check compares both with
            // the state before any scope.
            const ZubScriptUserInterfaceProvider provider = env->ui_provider;
            void* const data = env->ui_data;
            LoggingUi recording;
            auto evaluate = [&](const char* source)
            {
                ZubVariant completion;
                (void)env->evaluate_text(nullptr, ZubDescStr(source, ZUB_STR_END, ZubEnc::utf8),
                                         env->scope_chain, env->global_object, &completion, true,
                                         nullptr);
            };
            {
                // The block ends the scope before the pair is compared, as its destructor does the
                // restoring.
                ZPVindleComparisonTask::ScriptInterfaceScope scope(app.get(), &recording);
                evaluate("log('inside')");
            }
            provider_back = env->ui_provider == provider && env->ui_data == data;
            try
            {
                ZPVindleComparisonTask::ScriptInterfaceScope scope(app.get(), &recording);
                // Leaves the scope by stack unwinding, so the restoring must also work without a
                // normal exit. The code itself is not checked.
                throw ZubError(1004);
            }
            catch (const ZubError&)
            {
            }
            back_after_throw = env->ui_provider == provider && env->ui_data == data;
            // With the former interface back, this message must not reach `recording`; otherwise
            // `logged` would read "inside;outside;".
            evaluate("log('outside')");
            logged = recording.logged;
            bool again = false;
            task->run(true, again, nullptr);
            back_after_run = env->ui_provider == provider && env->ui_data == data;
            // Comes after the last use of env on this thread.
            zub_release_thread_data();
        });
    // The results are plain variables written by the worker, so they may be read only after the
    // join.
    worker.join();
    EXPECT_EQ("inside;", logged);
    EXPECT_TRUE(provider_back);
    EXPECT_TRUE(back_after_throw);
    EXPECT_TRUE(back_after_run);
    EXPECT_EQ(0, task->get_outcome().code());
}
} // namespace
