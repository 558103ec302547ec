// The item job runner of the folder document: job slots by parallel connections, waiting
// items, results that stop or do not stop a run, the walk alone, the progress wrapper, the
// check of resolved and written items, and deleting items on real folders.
#include "tests/pallwick/vindle/src/folderdocument/FolderItemWalksTestSupport.h"

#include "pallwick/common/src/usersettings/SNQUserSettings.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemJobs.h"

#include <atomic>
#include <filesystem>
#include <thread>

using namespace folders_test;

namespace
{
using D = ZPVindleFoldersDocument;
using Limiter = D::SVisitLimiter;

// Work that reports itself finished once it has been asked `polls` times.
class PolledRunnable : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
{
public:
    // With `polls` at 3, the first two queries answer false and the third answers true. A value of
    // 1 << 30 stands for work that no test here waits out.
    explicit PolledRunnable(int polls) : m_polls(polls) {}
    void run(bool, bool& again, ZubRunnableBreaker*) override { again = false; }
    // The query itself advances the count, so the work makes progress just by being asked.
    // `fetch_add` returns the old value, hence the + 1 before comparing.
    bool is_task_finished() const override { return m_asked.fetch_add(1) + 1 >= m_polls; }

private:
    int m_polls;
    // Mutable because the counting happens inside a const query.
    mutable std::atomic<int> m_asked{0};
};

// Counts its live instances in an integer owned by the creator, so a test can tell whether the
// runner released what the job handed over. That integer must outlive the continuation.
class TestContinuation : public ZubContinuation
{
public:
    explicit TestContinuation(int* alive) : m_alive(alive) { ++*m_alive; }
    ~TestContinuation() override { --*m_alive; }

private:
    int* m_alive;
};

// What a job saw.
struct SRunLog
{
    // Must be set before the run, because `logging_job` dereferences it without a check.
    D* document = nullptr;
    std::vector<std::string> calls;
    // Raised when an item is left waiting and lowered when its end call comes. An item abandoned
    // by a failing run therefore stays counted here.
    int in_progress = 0;
    int max_in_progress = 0;
    // Number of continuations still alive. It must be back at 0 once the run has returned, whether
    // the items ended or were abandoned.
    int continuations = 0;
    // Polls before a waiting item's work is over; 0: the job finishes at once.
    int polls = 0;
    std::string fail_at;
    // Returned for the item at `fail_at`. A code of 0 makes that item succeed like the others.
    int fail_code = 1001;
    std::string warn_at;
    // Starts true and turns false for good after one call made while the document does not report
    // a running job.
    bool flag_always_set = true;
    // Hold count seen by the latest call; -1 means that the job was never called.
    int holds = -1;
    bool main_thread = true;
    // Taken when the log is constructed, so the log has to be created on the thread that the job
    // calls are compared with.
    std::thread::id main = std::this_thread::get_id();
};

// Job in two phases, told apart by `continuation`. An empty one means that the item starts, and
// the job may fill it with work to wait for. A filled one means that the work is over and the item
// has to be ended. When `polls` is 0 nothing is stored, so the item gets no second call.
ZubError logging_job(ZubSmartPtr<ZubContinuation>& continuation, D::ItemCursor&,
                     const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool&, SNQUserSettings&,
                     NQUserInterface*, void* user)
{
    auto& log = *static_cast<SRunLog*>(user);
    log.flag_always_set = log.flag_always_set && log.document->is_item_job_running();
    log.holds = log.document->object_management().get_hold_count();
    log.main_thread = log.main_thread && std::this_thread::get_id() == log.main;
    // The runner's item pointer is tested before use, and a null one is logged under a name of its
    // own.
    const std::string path = item ? str8(item->get_path()) : "<none>";
    if (!continuation)
    {
        log.calls.push_back("start " + path);
        // Fails before a continuation is created, so the failing item is logged as started but
        // does not enter `in_progress`.
        if (path == log.fail_at)
            return ZubError(log.fail_code);
        if (log.polls > 0)
        {
            continuation = ZubSmartPtr<ZubContinuation>(new TestContinuation(&log.continuations));
            // Step 1 marks the item as unfinished. The runnable added to the wait list below is
            // what delays the next call for this item.
            continuation->set_step(1);
            continuation->get_wait_for().AddTail(ZubSmartPtr<ZubRunnable>(new PolledRunnable(log.polls)));
            // The increment comes first, so the maximum includes the item that has just been left
            // waiting.
            log.max_in_progress = std::max(log.max_in_progress, ++log.in_progress);
        }
    }
    else
    {
        log.calls.push_back("end " + path);
        // Step -1 tells the runner that the item is done, as opposed to having yet another wait
        // ahead.
        continuation->set_step(-1);
        --log.in_progress;
    }
    // Reached by both phases, so an item that waits returns 1015 twice, once on starting and once
    // on ending.
    return path == log.warn_at ? ZubError(1015) : ZubError();
}

// Copies a file on a thread of its own, finished when the copy is.
class ThreadCopy : public ZubWatchableForwarder<ZubCountedRunnable<ZubRunnable>>
{
public:
    // The copy begins during construction. `copy_file` without options needs a target that does
    // not exist yet, and its folder must already be there.
    ThreadCopy(const std::string& from, const std::string& to)
        : m_thread([this, from, to] {
              std::filesystem::copy_file(from, to);
              m_done = true;
          })
    {
    }
    // The thread writes `m_done` through `this`, so the object may not go away before the thread
    // has ended. Destroying it early blocks until the copy is over.
    ~ThreadCopy() override { m_thread.join(); }
    void run(bool, bool& again, ZubRunnableBreaker*) override { again = false; }
    bool is_task_finished() const override { return m_done; }

private:
    // Declared before `m_thread` on purpose: members are initialised in declaration order, and the
    // thread may set this flag as soon as it starts.
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

// Copies each item's left file into `folder`: the first call starts the copy and leaves a
// continuation waiting for it, the next one ends the item.
struct SCopyJob
{
    D* document = nullptr;
    std::string folder;
    std::vector<std::string> calls;
};

// Follows the same two phases as `logging_job`, but waits for real work on another thread. The end
// call needs no result from the copy; the test compares the files afterwards.
ZubError copying_job(ZubSmartPtr<ZubContinuation>& continuation, D::ItemCursor&,
                     const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool&, SNQUserSettings&,
                     NQUserInterface*, void* user)
{
    auto& job = *static_cast<SCopyJob*>(user);
    const std::string name = str8(item->get_path());
    if (continuation)
    {
        job.calls.push_back("end " + name);
        continuation->set_step(-1);
        return ZubError();
    }
    job.calls.push_back("start " + name);
    // Static because the continuation keeps a pointer to the counter and lives on after this call
    // returns.
    static int alive = 0;
    continuation = ZubSmartPtr<ZubContinuation>(new TestContinuation(&alive));
    continuation->set_step(1);
    // The item's path is appended to the target folder as it stands, so an item inside a subfolder
    // would need that subfolder to exist there.
    continuation->get_wait_for().AddTail(ZubSmartPtr<ZubRunnable>(
        new ThreadCopy(str8(job.document->get_item_url(0, *item)->get_path()),
                       job.folder + "/" + name)));
    return ZubError();
}

// Adds to the walk fixture a cursor over named items, which the tests pass to the runner as its
// work list.
class ItemJobs : public ItemWalks
{
public:
    // A selection of the files named.
    CursorPtr files(Document& document, const std::vector<std::string>& paths)
    {
        // The entries carry flag 0 instead of `flag_subtree`, and the visit limit is
        // `visit_recursive_limit_none`. The deletion test builds its own selection because it
        // needs whole folders.
        ZubSmartPtr<D::VisualSelection> selection(new D::VisualSelection(document));
        for (const std::string& path : paths)
            selection->entries.push_back({node(document, path), 0});
        return CursorPtr(new D::SelectionIterator(document, true, selection, true,
                                                  {&D::visit_recursive_limit_none, nullptr},
                                                  nullptr, kRoleUndefined));
    }
};

TEST_F(ItemJobs, LocalSourcesWorkOneItemAtATime)
{
    DocumentPtr document = load_tree();
    EXPECT_EQ(1u, document->item_job_slots_count());
    SRunLog log;
    log.document = document.pointer();
    log.polls = 3;
    CursorPtr items = files(*document, {"f1", "f2", "d1/f11"});
    ItemIterator position;
    // Baseline taken before the run. The job must see one hold more, and the count must be back at
    // this value afterwards.
    const int holds = document->object_management().get_hold_count();
    ASSERT_EQ(0, document->run_items_job(&logging_job, *items, position, &walk_ui, nullptr, &log).code());
    EXPECT_EQ((std::vector<std::string>{"start f1", "end f1", "start f2", "end f2", "start d1/f11",
                                        "end d1/f11"}),
              log.calls);
    EXPECT_EQ(0, log.continuations);
    EXPECT_TRUE(log.flag_always_set);
    EXPECT_FALSE(document->is_item_job_running());
    EXPECT_EQ(holds + 1, log.holds) << "the presentation is held during the run";
    EXPECT_EQ(holds, document->object_management().get_hold_count());
    // The caller's iterator did not move.
    EXPECT_TRUE(items->get_current_item().IsEnd());
}

TEST_F(ItemJobs, LocalSourcesWaitForARealAsynchronousCopyBeforeTheNextItem)
{
    // The seed is fixed, so the contents are the same on each run. The right files hold just the
    // first 10 bytes of the left ones, which makes the pairs differ. `out` is created here because
    // the copy does not create it.
    python("os.makedirs('L'); os.makedirs('R'); os.makedirs('out')\n"
           "import random\n"
           "r = random.Random(5)\n"
           "for name in ['a.bin', 'b.bin', 'c.bin']:\n"
           "    data = bytes(r.getrandbits(8) for _ in range(1 << 20))\n"
           "    open('L/' + name, 'wb').write(data)\n"
           "    open('R/' + name, 'wb').write(data[:10])\n");
    DocumentPtr document = load_pair();
    SCopyJob job;
    job.document = document.pointer();
    job.folder = root + "/out";
    CursorPtr items = files(*document, {"a.bin", "b.bin", "c.bin"});
    ItemIterator position;
    ASSERT_EQ(0, document->run_items_job(&copying_job, *items, position, &walk_ui, nullptr, &job).code());
    // One slot: an item starts only once the previous copy is over.
    EXPECT_EQ((std::vector<std::string>{"start a.bin", "end a.bin", "start b.bin", "end b.bin",
                                        "start c.bin", "end c.bin"}),
              job.calls);
    // `cmp` prints nothing for equal files, so empty output means that the copy is complete and
    // identical.
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        EXPECT_EQ("", run("cmp " + shell_quoted(root + "/L/" + name) + " " +
                          shell_quoted(root + "/out/" + name)))
            << name;
}

// One run of the table: what the job is told to do, then the result code, the number of start
// calls and the highest number of items waiting at once.
struct SRunCase
{
    const char* label;
    std::string fail_at;
    std::string warn_at;
    int polls;
    int expected_code;
    std::size_t started;
    int max_in_progress;
};

TEST_F(ItemJobs, ParallelConnectionsGiveSlotsAndTheFirstFailureEndsTheRun)
{
    ZubSmartPtr<MemoryFileSystem> memory(new MemoryFileSystem());
    memory->parallel_connections = 3;
    memory->list_kinds = true;
    std::vector<std::string> names;
    for (const char* side : {"/L", "/R"})
    {
        memory->add_folder(side);
        for (int i = 0; i < 8; ++i)
            memory->add_file(std::string(side) + "/f" + std::to_string(i), "x");
    }
    for (int i = 0; i < 8; ++i)
        names.push_back("f" + std::to_string(i));
    SDocumentSpec spec;
    spec.urls[0] = memory->url("/L");
    spec.urls[1] = memory->url("/R");
    DocumentPtr document = load(spec);
    // Three parallel connections give four slots, against the single slot of local sources.
    EXPECT_EQ(4u, document->item_job_slots_count());

    // In the failure row f0, f1 and f2 take three slots and wait. f3 starts in the fourth and
    // fails at once, which gives 4 started, 3 in progress and no end call.
    const SRunCase cases[] = {
        {"all items, four at once", "", "", 20, 0, 8, 4},
        {"1015 does not stop the run", "", "f2", 20, 0, 8, 4},
        // Three items wait for work that never ends when the fourth fails.
        {"a failure ends the run, waiting items abandoned", "f3", "", 1 << 30, 1001, 4, 3},
        {"items finished at once", "", "", 0, 0, 8, 0},
    };
    for (const SRunCase& row : cases)
    {
        // A fresh log for each row, since its counters and sticky flags would otherwise carry
        // over.
        SRunLog log;
        log.document = document.pointer();
        log.polls = row.polls;
        log.fail_at = row.fail_at;
        log.warn_at = row.warn_at;
        CursorPtr items = files(*document, names);
        ItemIterator position;
        EXPECT_EQ(row.expected_code,
                  document->run_items_job(&logging_job, *items, position, &walk_ui, nullptr, &log).code())
            << row.label;
        std::size_t started = 0, ended = 0;
        // `rfind` with position 0 is a prefix test. The conditional yields the counter itself, so
        // the addition goes to one of the two.
        for (const std::string& call : log.calls)
            (call.rfind("start", 0) == 0 ? started : ended) += 1;
        EXPECT_EQ(row.started, started) << row.label;
        // End calls are expected just for successful runs with waiting items. Abandoned items get
        // none, and items finished at once never had a continuation to end.
        EXPECT_EQ(row.expected_code == 0 && row.polls > 0 ? row.started : 0, ended) << row.label;
        EXPECT_EQ(row.max_in_progress, log.max_in_progress) << row.label;
        EXPECT_EQ(0, log.continuations) << row.label << ": every continuation released";
        EXPECT_TRUE(log.main_thread) << row.label;
        EXPECT_FALSE(document->is_item_job_running()) << row.label;
    }
}

TEST_F(ItemJobs, EmptyWalksAndWalksWithoutJob)
{
    DocumentPtr document = load_tree();
    SRunLog log;
    log.document = document.pointer();
    CursorPtr nothing = files(*document, {});
    ItemIterator position;
    EXPECT_EQ(0, document->run_items_job(&logging_job, *nothing, position, &walk_ui, nullptr, &log).code());
    EXPECT_TRUE(log.calls.empty());

    // No job: the walk stops at the first item its job-end test accepts.
    const auto at_d11 = [](const ItemIterator& p, void*) { return ItemWalks::path_of(p) == "d1/d11"; };
    // This one cursor serves the three runs below; between them just its job-end test is replaced.
    CursorPtr walk = whole(*document, true, document->get_default_visit_limiter());
    walk->set_job_end(at_d11, nullptr);
    ASSERT_EQ(0, document->run_items_job(nullptr, *walk, position, &walk_ui, nullptr, nullptr).code());
    EXPECT_EQ("d1/d11", path_of(position));
    walk->set_job_end(&D::job_always_end, nullptr);
    ASSERT_EQ(0, document->run_items_job(nullptr, *walk, position, &walk_ui, nullptr, nullptr).code());
    EXPECT_EQ("", path_of(position));

    // A refusing interface stops the run.
    walk_ui.refuse_after = 0;
    // Clears the job-end test, so this run depends on the job and on the interface, which now
    // refuses from the start.
    walk->set_job_end(nullptr, nullptr);
    EXPECT_EQ(1004, document->run_items_job(&logging_job, *walk, position, &walk_ui, nullptr, &log).code());
    EXPECT_FALSE(document->is_item_job_running());
}

TEST_F(ItemJobs, ProgressZoneIsLeftAndFailuresOtherThanStopAreShownOnce)
{
    DocumentPtr document = load_tree();
    std::vector<std::string> shown;
    // The hook belongs to the class and captures locals by reference, so it has to be cleared
    // before this test returns. Writing into the interface's own event list lets the test check
    // when the error is shown relative to the progress events.
    ZPVDDocument::desktop_hooks().report_error = [&](const ZubDescriptiveError& error) {
        shown.push_back(std::to_string(error.code()));
        walk_ui.events.push_back("shown");
    };
    // Success, an ordinary failure and a stop. All three codes come back to the caller, but just
    // 1001 is also shown.
    for (int code : {0, 1001, 1004})
    {
        walk_ui.events.clear();
        shown.clear();
        SRunLog log;
        log.document = document.pointer();
        log.fail_at = "f1";
        log.fail_code = code;
        CursorPtr items = files(*document, {"f1", "f2"});
        ItemIterator position;
        EXPECT_EQ(code, document->run_items_job_with_progress(&logging_job, u8s("Working..."), *items,
                                                              position, &walk_ui, nullptr, &log)
                            .code());
        // The zone is left before an error is shown, and progress is switched off around the
        // display. The exact comparison also catches a second display.
        std::vector<std::string> expected{"enter 0", "title Working...", "leave"};
        if (code == 1001)
            expected.insert(expected.end(), {"no-progress on", "shown", "no-progress off"});
        EXPECT_EQ(expected, walk_ui.events) << code;
        EXPECT_EQ(code == 1001 ? 1u : 0u, shown.size()) << code;
    }
    ZPVDDocument::desktop_hooks().report_error = nullptr;
}

TEST_F(ItemJobs, ResolvedAndWrittenItemsAskOnlyWhenSeveralAreConcerned)
{
    DocumentPtr document = load_tree();
    // Both start as true, so the empty selection proves that the outputs are really written and
    // not left as they were.
    bool resolved = true, written = true;
    EXPECT_EQ(0, document->check_items_resolved_and_written(&walk_ui, *files(*document, {}), true,
                                                            true, resolved, written).code());
    EXPECT_FALSE(resolved);
    EXPECT_FALSE(written);

    // A single item gives true for both without a question, although nothing was resolved or
    // written before.
    EXPECT_EQ(0, document->check_items_resolved_and_written(&walk_ui, *files(*document, {"f1"}), true,
                                                            true, resolved, written).code());
    EXPECT_TRUE(resolved);
    EXPECT_TRUE(written);

    // Two items without any earlier resolution give false for both, again without asking.
    EXPECT_EQ(0, document->check_items_resolved_and_written(&walk_ui, *files(*document, {"f1", "f2"}),
                                                            true, true, resolved, written).code());
    EXPECT_FALSE(resolved);
    EXPECT_FALSE(written);
    EXPECT_TRUE(walk_ui.questions.empty());

    // One item resolved by its own action: question 36, its answer given back.
    SFolderItemDiffStatus& f1 = record(*document, "f1");
    // Giving the record its own action moves it to resolution state 1, which is what makes the
    // next check ask. The assertion below guards that premise.
    f1.resolution_action = SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_copy, 0);
    ASSERT_EQ(1, f1.get_resolution_state(*document));
    // Answer 1 gives `resolved` true and answer 0 gives false. `written` stays false in both
    // cases, as the question concerns resolved items.
    for (ZubTriState answer : {ZubTriState(1), ZubTriState(0)})
    {
        walk_ui.questions.clear();
        walk_ui.answer_given = answer;
        EXPECT_EQ(0, document->check_items_resolved_and_written(&walk_ui, *files(*document, {"f1", "f2"}),
                                                                true, true, resolved, written).code());
        ASSERT_EQ(1u, walk_ui.questions.size());
        EXPECT_EQ(0u, walk_ui.questions[0].rfind("Some items were already resolved.", 0));
        EXPECT_EQ(answer == 1, resolved);
        EXPECT_FALSE(written);
    }
    // A failure of the question itself is passed on as the result of the check.
    walk_ui.question_code = 1004;
    EXPECT_EQ(1004, document->check_items_resolved_and_written(&walk_ui, *files(*document, {"f1", "f2"}),
                                                               true, true, resolved, written).code());
}

TEST_F(ItemJobs, DeletingASelectionRemovesEachFolderWhole)
{
    DocumentPtr document = load_tree();
    ASSERT_NO_FATAL_FAILURE(list_all(*document));
    const auto select = [&](const std::vector<std::string>& paths) {
        ZubSmartPtr<D::VisualSelection> selection(new D::VisualSelection(*document));
        // `flag_subtree` makes the entry stand for the folder with its contents, unlike the flag 0
        // used by `files`.
        for (const std::string& path : paths)
            selection->entries.push_back({node(*document, path), D::VisualSelection::flag_subtree});
        return CursorPtr(new D::SelectionIterator(*document, true, selection, true,
                                                  document->get_default_visit_limiter(), nullptr,
                                                  kRoleUndefined));
    };
    namespace fs = std::filesystem;
    SNQUserSettings answers;
    answers.set_answer(19, 1);

    // Simulated: nothing goes.
    answers.set_answer(45, 1);
    // The answer to 45 decides here: with 1 the call succeeds and the files stay, with 0 the same
    // selection is really deleted.
    CursorPtr simulated = select({"d1", "d3"});
    EXPECT_EQ(0, document->delete_items(*simulated, 1, &walk_ui, &answers, false).code());
    EXPECT_TRUE(fs::exists(root + "/R/d1/d11/f112"));
    EXPECT_TRUE(fs::exists(root + "/R/d3/f31"));

    answers.set_answer(45, 0);
    CursorPtr items = select({"d1", "d3"});
    EXPECT_EQ(0, document->delete_items(*items, 1, &walk_ui, &answers, true).code());
    // The cursor was built with the default limiter, so the deletion has replaced the limit on the
    // caller's own cursor. Code that reuses the cursor afterwards walks with the new limit.
    EXPECT_EQ(&D::visit_recursive_limit_none, items->get_visit_limit().function);
    EXPECT_FALSE(fs::exists(root + "/R/d1"));
    EXPECT_FALSE(fs::exists(root + "/R/d3"));
    // d2 was not selected, so its file on the same side must survive.
    EXPECT_TRUE(fs::exists(root + "/R/d2/f21"));
    EXPECT_TRUE(fs::exists(root + "/L/d1/d11/f112")) << "the other role is untouched";
    EXPECT_TRUE(fs::exists(root + "/L/d3"));

    // An item without object in the role deletes nothing.
    CursorPtr left_only = select({"f2"});
    // f2 exists on the left, while role 1 is the right side. The call still reports success, and
    // the left file must not be taken in its place.
    EXPECT_EQ(0, document->delete_items(*left_only, 1, &walk_ui, &answers, false).code());
    EXPECT_TRUE(fs::exists(root + "/L/f2"));
}
} // namespace
