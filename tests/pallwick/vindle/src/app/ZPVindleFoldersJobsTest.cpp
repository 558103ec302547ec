// Multi-pass folder jobs on real folders and the application's comparison pool: the passes
// and what they report, the schedulers they make and restore, errors, the suspension of the
// background comparisons, the job context, the built-in comparison kinds, compare_items and
// the fully-solved test; `cmp` checks the fixture pairs.
#include "tests/pallwick/vindle/src/app/ZPVindleAppDocumentsTestSupport.h"

#include "pallwick/common/src/services/NQNoUserInterface.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentEvents.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderComparisonsScheduler.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFolderItemIterators.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"
#include "pallwick/vindle/src/folderdocument/ZPVindleFoldersDocument.h"
#include "tests/support/TestProcess.h"

#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace vindle_test;

namespace
{
using Document = ZPVindleFoldersDocument;
using DocumentPtr = ZubSmartPtr<ZPVindleFoldersDocument>;
using Context = Document::SMultiPassJobCtxt;

// Keeps what a job reports: its work texts, progress set-ups and positions, zone kinds.
class RecordingInterface : public NQNoUserInterface
{
public:
    void report_current_work(const ZubDescStr& text) override { works.push_back(utf8_text(text)); }
    void setup_progress(int, std::int64_t total) override { totals.push_back(total); }
    void report_progress(int, std::int64_t value) override { positions.push_back(value); }
    void enter_progress_zone(int kind) override
    {
        // The kind is noted before the base class handles the zone, so zones lists the kinds in
        // the order the job entered them and zones[0] is the outermost zone, which several tests
        // check.
        zones.push_back(kind);
        NQNoUserInterface::enter_progress_zone(kind);
    }
    // A negative refuse_after agrees to every yield without counting, because the first operand
    // already decides. Otherwise the first refuse_after calls are granted and the rest refused:
    // with 2, calls one and two return true and call three false; with 0 the very first call
    // refuses.
    bool yield() override { return refuse_after < 0 || yields++ < refuse_after; }
    std::vector<std::string> works;
    std::vector<std::int64_t> totals, positions;
    std::vector<int> zones;
    int refuse_after = -1;
    int yields = 0;
};

// A job function over std::function, with what it saw.
struct SJob
{
    std::function<ZubError(Document::SMultiPassJobCtxt&, const ZubSmartPtr<ZPFolderDiffTreeObject>&)> body;
    // Must point to the context the job is run with before the job starts, since run() reads the
    // estimating flag through it for each item.
    Document::SMultiPassJobCtxt* context = nullptr;
    int estimating_calls = 0;
    int working_calls = 0;

    // Static, so that it can be passed as a plain function pointer; the SJob itself travels
    // through the user argument and is cast back here. A test therefore has to pass its SJob as
    // the user data of the same call.
    static ZubError run(ZubSmartPtr<ZubContinuation>&, Document::ItemCursor&,
                        const ZubSmartPtr<ZPFolderDiffTreeObject>& item, bool&, SNQUserSettings&,
                        NQUserInterface*, void* user)
    {
        auto& job = *static_cast<SJob*>(user);
        // A call without an item succeeds without being counted, so the two counters hold visits
        // to real items and can be compared between the passes.
        if (!item)
            return ZubError();
        (job.context->estimating ? job.estimating_calls : job.working_calls)++;
        // Without a body every item succeeds, which is enough for tests that just count visits.
        // The body runs after the counter is raised, so a body that fails on the first item still
        // leaves a count of 1.
        return job.body ? job.body(*job.context, item) : ZubError();
    }
};

// Each test builds folders L and R on disk, opens them as a two-sided document and runs jobs on
// it. The helpers take names relative to the test folder, except item() and summarised(), which
// take paths inside the compared trees.
class FolderJobs : public AppDocumentsFixture
{
protected:
    // Three files and a folder per side: "same" identical, "diff" differing, "d/only" left only.
    void tree()
    {
        file("L/same", "same\n");
        file("R/same", "same\n");
        file("L/diff", "left\n");
        file("R/diff", "right\n");
        file("L/d/only", "only\n");
        // The empty file makes "d" exist on the right as well, so the folder is paired and the
        // left-only state belongs to "d/only" itself rather than to its whole folder.
        file("R/d/.keep", "");
    }
    // Sets up and loads a document with L as role 0 and R as role 1, so the trees must be on disk
    // before the call. The checks are EXPECT_ because the fatal ASSERT_ macros cannot be used in a
    // function that returns a value.
    DocumentPtr open(std::int32_t gui = gui_type_diff2,
                     const std::function<void(SZPVindleAllDocumentsOptions&)>& adjust = {})
    {
        wxObject* made = wxCreateDynamicObject("ZPVindleFoldersDocument");
        // wxCreateDynamicObject finds the class by its name at run time and returns a generic
        // wxObject, hence the dynamic_cast, which gives null when the object is of another type.
        DocumentPtr document(dynamic_cast<Document*>(made));
        EXPECT_TRUE(document);
        ZPVindleDocument::SOptions options(gui);
        options.get_source_w(0).url = url(path("L"));
        options.get_source_w(1).url = url(path("R"));
        SZPVindleAllDocumentsOptions set;
        ZPVDFoldersDiffOptions* folders = fnGetFoldersDiffOptions(set);
        folder_criteria_content_only(folders->comparison);
        folders->comparison.compare_contents_if_unsure = true;
        // The adjustment runs after the defaults above and before the setup, so a test can
        // override any of them and the document still sees the final values.
        if (adjust)
            adjust(set);
        EXPECT_EQ(0, document->setup_document(app.get(), options, nullptr, &set,
                                              SMergeDocumentActivity(), false, &quiet)
                         .code());
        EXPECT_EQ(0, document->load(&quiet).code());
        return document;
    }
    static ZubSmartPtr<Document::ItemCursor> everything(Document& document)
    {
        return Document::make_item_iterator(document, Document::scope_document);
    }
    // A job over the whole document: `job`'s function, or the built-in job with `user`.
    static int run_job(Document& document, Context& context, SJob* job, NQUserInterface* ui,
                       void* user = nullptr)
    {
        // The iterator returned by everything() is a temporary that lives until the end of this
        // full expression, so it outlasts the whole job. With a null job the function pointer is
        // null too and the caller's user data takes the place of the SJob.
        return document
            .run_multi_pass_job(job ? &SJob::run : nullptr, *everything(document), context,
                                job ? job : user, ui, nullptr)
            .code();
    }
    ZubSmartPtr<ZPFolderDiffTreeObject> item(Document& document, const std::string& relative)
    {
        return folder_item_at(document, relative, &quiet);
    }
    bool summarised(Document& document, const std::string& relative)
    {
        // All three conditions are needed: a path that is not found, an item without a status and
        // a status whose summary is still open each give false instead of a null dereference.
        const ZubSmartPtr<ZPFolderDiffTreeObject> object = item(document, relative);
        return object && object->get_item_status() &&
               object->get_item_status()->is_summary_computed(document);
    }
    int cmp(const std::string& a, const std::string& b)
    {
        // The exit status of cmp is 0 for identical files, 1 for differing ones and more than 1 on
        // trouble such as a missing file, so callers compare it with 0 to get the independent
        // verdict.
        return run_status("cmp -s " + shell_quoted(path(a)) + " " + shell_quoted(path(b)));
    }
    static int run_status(const std::string& command)
    {
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code. A command that did not exit by
        // itself gives -1, which cannot be mistaken for a real exit code, as those lie between 0
        // and 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Every item stays as the document's state after a job.
    static void expect_restored(Document& document)
    {
        // Compares addresses: the document must point back to its own background scheduler, not to
        // the one the job made. The last check wants that scheduler running, so tests that suspend
        // it beforehand cannot use this helper and check the suspension directly.
        EXPECT_EQ(&document.background_scheduler(), document.current_scheduler);
        EXPECT_FALSE(document.item_job_running);
        EXPECT_FALSE(document.background_scheduler().is_suspended());
    }

    NQNoUserInterface quiet;
};
} // namespace

// One job with listing, estimate and work. The body checks the document's state during the passes,
// the recording interface collects what was reported, and the checks after the run compare the two
// passes with each other.
TEST_F(FolderJobs, PassesRunInOrderWithTheirSchedulersAndProgress)
{
    tree();
    DocumentPtr document = open();
    Context context;
    // The working pass has to be asked for, while listing and estimate are on by default; other
    // tests switch those two off explicitly.
    context.work = true;
    context.work_title = text8("Working...");
    // A statistic enters the progress measure only when it is wanted, so without this line the
    // counts made by the body would give no estimate.
    context.statistics.wanted[Document::jstat_content_comparisons] = 1;
    SJob job;
    job.context = &context;
    job.body = [&](Context& c, const ZubSmartPtr<ZPFolderDiffTreeObject>&) {
        // The job's scheduler is current in both passes, under the item-job flag, while the
        // background comparisons wait.
        EXPECT_NE(nullptr, c.job_scheduler);
        EXPECT_EQ(c.job_scheduler, document->current_scheduler);
        EXPECT_TRUE(document->item_job_running);
        EXPECT_TRUE(document->background_scheduler().is_suspended());
        // Each visit adds one comparison of size 10 in the estimating pass and again in the
        // working pass, which is what the checks on the total and on the final count build on.
        c.count(Document::jstat_content_comparisons, 10);
        return ZubError();
    };
    // The listing pass ends by processing the pending work it queued: the watchers hear
    // of the new statistics.
    struct SStatistics : IZubWatcher
    {
        int count = 0;
        void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
        {
            // The comparison gives 0 or 1, so other events of the document pass through without
            // changing the count.
            count += event.get_id() == event_stats_changed;
        }
    } statistics;
    // Declared after the watcher it points to, so it is destroyed first and the link is gone
    // before the counter.
    ZubWatcherBase link(&statistics);
    link.set_watched_object(document.pointer());
    RecordingInterface ui;
    ASSERT_EQ(0, document->run_multi_pass_job(&SJob::run, *everything(*document), context, &job, &ui,
                                              nullptr)
                     .code());
    EXPECT_GE(statistics.count, 1);
    EXPECT_EQ((std::vector<std::string>{"Listing and filtering...", "Estimating work...", "Working..."}),
              ui.works);
    // The listing pass listed every folder first: both passes meet the same items.
    EXPECT_GT(job.estimating_calls, 0);
    // If listing were still going on during the estimate, the working pass could meet items the
    // estimate had not seen, and the progress total would be too small.
    EXPECT_EQ(job.estimating_calls, job.working_calls);
    const std::int64_t items = job.estimating_calls;
    ASSERT_EQ(1u, ui.totals.size());
    // Every counted comparison weighs 2^20 on top of its size, so an item gives 1048576 + 10 =
    // 1048586 units; five items would give a total of 5242930.
    EXPECT_EQ(items * ((1 << 20) + 10), ui.totals[0]) << "the estimate's measure";
    ASSERT_FALSE(ui.positions.empty());
    EXPECT_EQ(0, ui.positions[0]);
    // The body counted every item in both passes. A count of items rather than twice that number
    // shows that the figures were cleared between them, while the wanted flag checked below
    // survived.
    EXPECT_EQ(items, context.statistics.counts[Document::jstat_content_comparisons])
        << "the working pass counts again from zero";
    EXPECT_EQ(1, context.statistics.wanted[Document::jstat_content_comparisons]);
    // The job's scheduler exists only while the job runs; a pointer left in the context would
    // outlive the scheduler it names.
    EXPECT_EQ(nullptr, context.job_scheduler);
    EXPECT_EQ(3, ui.zones[0]) << "a context starts estimating";
    expect_restored(*document);
    // Listing mode 2 compared what the display shows.
    EXPECT_TRUE(summarised(*document, "same"));
    EXPECT_TRUE(summarised(*document, "diff"));
}

TEST_F(FolderJobs, EdgeContexts)
{
    tree();
    DocumentPtr document = open();
    {
        // Nothing to do: only the job scheduler is made and dropped.
        Context context;
        // With the listing off here, the estimate off on the next line and the work off by
        // default, no pass is left to run.
        context.listing_mode = 0;
        context.estimate = false;
        SJob job;
        job.context = &context;
        RecordingInterface ui;
        EXPECT_EQ(0, run_job(*document, context, &job, &ui));
        // The sum covers both counters, so a visit in either pass would be noticed.
        EXPECT_EQ(0, job.estimating_calls + job.working_calls);
        EXPECT_TRUE(ui.works.empty());
        expect_restored(*document);
    }
    {
        // The statistics set-up: every visited item listed, filtered and compared, no progress.
        Context context;
        // The listing mode keeps its default and work stays off, so the listing pass is the one
        // that runs. Neither a job function nor user data is passed, which leaves the work to the
        // built-in job.
        context.estimate = false;
        context.activities.AddTail(
            SMergeDocumentActivity(SMergeDocumentActivity::kind_merge, merge_format_none, true));
        RecordingInterface ui;
        EXPECT_EQ(0, run_job(*document, context, nullptr, &ui, nullptr));
        // The progress range comes from the estimate. As that pass is switched off, setup_progress
        // must not be called at all.
        EXPECT_TRUE(ui.totals.empty());
        EXPECT_TRUE(summarised(*document, "same"));
        EXPECT_TRUE(summarised(*document, "diff"));
        expect_restored(*document);
    }
    {
        // Without measure the working pass runs without progress range.
        Context context;
        context.listing_mode = 0;
        context.work = true;
        // The estimate is still on here, but without a function to turn its figures into a total
        // there is no range to set up, and the working pass must run all the same.
        context.progress_measure = nullptr;
        SJob job;
        job.context = &context;
        RecordingInterface ui;
        EXPECT_EQ(0, run_job(*document, context, &job, &ui));
        EXPECT_GT(job.working_calls, 0);
        EXPECT_TRUE(ui.totals.empty());
    }
}

TEST_F(FolderJobs, FirstErrorEndsTheJobAndRestoresTheDocument)
{
    tree();
    DocumentPtr document = open();
    // Each case names the code to return and the pass that returns it. All cases share one
    // document, so a later case also shows that the earlier failure left the document usable.
    struct Case
    {
        const char* name;
        int code;
        bool in_estimate;
    } cases[] = {{"estimating fails", 1023, true}, {"working fails", 1040, false}, {"cancelled", 1004, true}};
    for (const Case& c : cases)
    {
        Context context;
        context.work = true;
        // Without the listing pass the body is reached from the estimating and working passes
        // alone, and the counters below show exactly where the job stopped.
        context.listing_mode = 0;
        SJob job;
        job.context = &context;
        job.body = [&](Context& ctx, const ZubSmartPtr<ZPFolderDiffTreeObject>&) {
            // Fails on the first item of the chosen pass and succeeds in the other. For "working
            // fails", estimating is true during the first pass and differs from in_estimate, so
            // every item succeeds; the working pass then returns 1040 at its first item.
            return ctx.estimating == c.in_estimate ? ZubError(c.code) : ZubError();
        };
        RecordingInterface ui;
        EXPECT_EQ(c.code, document->run_multi_pass_job_reporting_errors(
                                      &SJob::run, *everything(*document), context, &job, &ui, nullptr)
                              .code())
            << c.name;
        // One call in the failing pass means that the items after the failing one were not
        // visited.
        EXPECT_EQ(1, c.in_estimate ? job.estimating_calls : job.working_calls) << c.name;
        if (c.in_estimate)
        {
            EXPECT_EQ(0, job.working_calls) << c.name << ": the working pass does not run";
        }
        EXPECT_EQ(nullptr, context.job_scheduler) << c.name;
        expect_restored(*document);
    }
    // A user interface that refuses to yield cancels the built-in job.
    RecordingInterface refusing;
    // Zero refuses the first yield, so the built-in job is stopped at its first chance and must
    // report the same code 1004 as the cancelled case above.
    refusing.refuse_after = 0;
    EXPECT_EQ(1004, document->compare_items(*everything(*document), false, &refusing).code());
    expect_restored(*document);
}

// Runs one job from inside another's item function, then a job on a scheduler that was suspended
// beforehand. In both situations a job may only undo a suspension it caused itself.
TEST_F(FolderJobs, BackgroundSchedulerIsSuspendedByTheOutermostJobOnly)
{
    tree();
    DocumentPtr document = open();
    Context outer, inner;
    // The bodies run in the estimating pass, which is on by default. Each job has a context of its
    // own because the context holds the job's scheduler and its pass flag.
    outer.listing_mode = inner.listing_mode = 0;
    SJob inner_job;
    inner_job.context = &inner;
    inner_job.body = [&](Context&, const ZubSmartPtr<ZPFolderDiffTreeObject>&) {
        EXPECT_TRUE(document->background_scheduler().is_suspended());
        return ZubError();
    };
    SJob outer_job;
    outer_job.context = &outer;
    bool nested = false;
    outer_job.body = [&](Context&, const ZubSmartPtr<ZPFolderDiffTreeObject>&) {
        // The flag limits the nesting to the first outer item; without it the inner job would run
        // over the whole document again for each item of the outer one.
        if (!nested)
        {
            nested = true;
            EXPECT_EQ(0, run_job(*document, inner, &inner_job, &quiet));
            EXPECT_TRUE(document->background_scheduler().is_suspended()) << "the outer job holds it";
            // The inner job has ended by now, yet the flag must still be set because the outer job
            // is in the middle of an item.
            EXPECT_TRUE(document->item_job_running);
        }
        return ZubError();
    };
    ASSERT_EQ(0, run_job(*document, outer, &outer_job, &quiet));
    // Shows that the body really ran; otherwise the checks inside it would have passed by not
    // being reached.
    EXPECT_TRUE(nested);
    EXPECT_GT(inner_job.estimating_calls, 0);
    expect_restored(*document);

    // Suspended by the option before the job: suspended after it.
    document->background_scheduler().set_running(&quiet, false);
    Context context;
    context.listing_mode = 0;
    SJob job;
    job.context = &context;
    ASSERT_EQ(0, run_job(*document, context, &job, &quiet));
    // expect_restored() does not fit here, as it wants a running scheduler. The job found it
    // suspended and has to leave it so.
    EXPECT_TRUE(document->background_scheduler().is_suspended());
}

// Checks the context without running a job: the measure first, then copying and resetting, the
// tables of labels and questions, and finally the writing list on real items.
TEST_F(FolderJobs, ContextMeasureResetCopyAndWritingList)
{
    Context context;
    context.statistics.wanted[2] = context.statistics.wanted[12] = 1;
    context.count(2, 100);
    context.count(12, 5);
    context.count(12, 7);
    context.count(3, 1000); // not wanted
    // The wanted slots 2 and 12 have sizes 100 + 5 + 7 = 112 and three counts of 2^20 each,
    // together 3145840. Slot 3 adds neither its size nor its count.
    EXPECT_EQ(112u + 3u * (1u << 20), Context::default_progress_measure(context, nullptr));

    Context copy;
    // The copy starts with its own listing mode and a figure in slot 5, so the checks can tell
    // what copy_from() overwrites, what it clears and what it leaves alone.
    copy.listing_mode = 0;
    copy.count(5, 9);
    context.first_role = 0;
    context.second_role = 3;
    context.estimating = true;
    copy.copy_from(context);
    EXPECT_EQ(1, copy.statistics.wanted[12]);
    EXPECT_EQ(0, copy.statistics.counts[12]) << "figures are not copied";
    // Slot 5 held a count before the copy, so zero here means that the target's old figures are
    // cleared and not just left without the source's.
    EXPECT_EQ(0, copy.statistics.counts[5]);
    EXPECT_EQ(0, copy.first_role);
    EXPECT_EQ(3, copy.second_role);
    EXPECT_TRUE(copy.estimating);
    EXPECT_EQ(0, copy.listing_mode) << "nothing else is copied";

    context.reset();
    EXPECT_EQ(0, context.statistics.wanted[12]);
    EXPECT_EQ(0u, context.statistics.sums[12]);
    EXPECT_EQ(kRoleUndefined, context.first_role);
    EXPECT_EQ(kRoleUndefined, context.second_role);
    EXPECT_FALSE(context.estimating);

    EXPECT_EQ("Folder creations", utf8_text(Document::get_statistic_label(0)));
    EXPECT_EQ("Content comparisons", utf8_text(Document::get_statistic_label(12)));
    EXPECT_EQ("Report generations", utf8_text(Document::get_statistic_label(19)));
    // 19 is the last index with a label; the index just past it gives an empty text instead of
    // failing.
    EXPECT_TRUE(Document::get_statistic_label(20).is_empty());
    EXPECT_EQ(32, Document::get_statistic_question(12));
    EXPECT_EQ(-1, Document::get_statistic_question(8));

    // Each item the writing list holds is written to until the context goes, once.
    tree();
    DocumentPtr document = open();
    // Declared before the context, so these references keep the items in existence while the
    // writing objects, which are made from plain pointers, are destroyed.
    std::vector<ZubSmartPtr<ZPFolderDiffTreeObject>> held;
    {
        Context writing;
        for (const char* name : {"same", "diff", "d"})
        {
            held.push_back(item(*document, name));
            ASSERT_TRUE(held.back()) << name;
            writing.writing.push_back(std::make_unique<ZPFolderDiffTreeObject::Writing>(held.back().pointer()));
            // The mark counts up as soon as the writing object is made; the end of the scope,
            // where the context and its list go, has to bring it back to 0.
            EXPECT_EQ(1, held.back()->writings_in_progress) << name;
        }
    }
    for (const auto& object : held)
        EXPECT_EQ(0, object->writings_in_progress);
}

TEST_F(FolderJobs, CompareItemsLeavesEveryItemWithASummary)
{
    tree();
    file("L/d/same2", std::string(300000, 'a'));
    file("R/d/same2", std::string(300000, 'a'));
    for (const bool full : {false, true})
    {
        // Opened anew for each value of full, so that summaries computed by the first run cannot
        // satisfy the checks of the second.
        DocumentPtr document = open();
        // Nothing runs in the background: the job alone compares.
        document->background_scheduler().set_running(&quiet, false);
        RecordingInterface ui;
        ASSERT_EQ(0, document->compare_items(*everything(*document), full, &ui).code()) << full;
        // The jobs started directly report 3 as their first zone, so a 0 here comes from
        // compare_items() itself. The -1 makes the check fail cleanly when no zone was entered,
        // instead of reading an empty vector.
        EXPECT_EQ(0, ui.zones.empty() ? -1 : ui.zones[0]) << "compare_items' own zone";
        for (const char* name : {"same", "diff", "d/same2"})
        {
            EXPECT_TRUE(summarised(*document, name)) << name << " full " << full;
        }
        const SFolderItemDiffStatus& same = *item(*document, "d/same2")->get_item_status();
        // The document's verdict for roles 0 and 1 counts as equal only when the content is known
        // and equal, and it has to agree with what cmp says about the same files.
        EXPECT_EQ(cmp("L/d/same2", "R/d/same2") == 0,
                  same.identities.content_block.known[0][1] && same.identities.content_block.equal[0][1]);
        const SFolderItemDiffStatus& diff = *item(*document, "diff")->get_item_status();
        EXPECT_EQ(cmp("L/diff", "R/diff") == 0,
                  diff.identities.content_block.known[0][1] && diff.identities.content_block.equal[0][1]);
        EXPECT_TRUE(document->background_scheduler().is_suspended());
    }
}

TEST_F(FolderJobs, FullySolved)
{
    struct Case
    {
        const char* name;
        bool differ;
        bool mimic_left;
        std::int32_t gui;
        bool solved;
    } cases[] = {
        {"identical trees", false, false, gui_type_diff2, true},
        {"one differing file", true, false, gui_type_diff2, false},
        {"resolved by its own rule, no output", true, true, gui_type_diff2, true},
    };
    for (const Case& c : cases)
    {
        // Both trees are removed so that each case starts from exactly the files written below.
        // The last case leaves "f" differing between L and R, and the merge block after the loop
        // relies on that.
        std::filesystem::remove_all(path("L"));
        std::filesystem::remove_all(path("R"));
        file("L/d/x", "x\n");
        file("R/d/x", "x\n");
        file("L/f", "f\n");
        file("R/f", c.differ ? "g\n" : "f\n");
        DocumentPtr document = open(c.gui);
        if (c.mimic_left)
        {
            const ZubSmartPtr<ZPFolderDiffTreeObject> f = item(*document, "f");
            ASSERT_TRUE(f);
            SFolderItemDiffStatus& status = *f->get_item_status();
            SZPVindleRulesSet::SRule& rule = status.rules.stored_rule(SZPVindleRulesSet::situation_always);
            // stored_rule() returns a reference into the item's own rules, so the assignment
            // changes the item itself: it now takes over role 0, and the difference counts as
            // resolved.
            rule = SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_mimic, 0);
        }
        EXPECT_EQ(c.solved, document->is_in_fully_solved_state(nullptr, &quiet)) << c.name;
    }
    {
        // Resolved, but written nowhere yet: the result folder still lacks the file.
        std::filesystem::remove_all(path("T"));
        std::filesystem::create_directories(path("T"));
        DocumentPtr document = open(gui_type_merge2, [](SZPVindleAllDocumentsOptions&) {});
        ZPVindleDocument::SOutputOptions output;
        // The result source begins as a copy of the document's own and then gets the folder T and
        // the output flag, so its other settings stay as the document had them.
        output.result.assign(document->get_document_options().get_source(kRoleResult));
        output.result.url = url(path("T"));
        output.result.output = true;
        output.output[kRoleResult] = true;
        ASSERT_EQ(0, document->set_result_output(output, true, &quiet).code());
        const ZubSmartPtr<ZPFolderDiffTreeObject> f = item(*document, "f");
        ASSERT_TRUE(f);
        // The same rule that solved the third case above. Here it is not enough, because the
        // result folder T is empty and "f" would still have to be written there.
        f->get_item_status()->rules.stored_rule(SZPVindleRulesSet::situation_always) =
            SZPVindleRulesSet::SRule(SZPVindleRulesSet::action_mimic, 0);
        EXPECT_FALSE(document->is_in_fully_solved_state(nullptr, &quiet)) << "a write remains";
        const SFolderItemDiffStatus& status = *f->get_item_status();
        EXPECT_TRUE(status.is_summary_computed(*document)) << "compared despite the missing result";
        EXPECT_GT(1000, status.error_code) << utf8_text(ZubDescriptiveError(status.error_code, status.error_description).get_full_text());
    }
    // A left base that is no folder fails the completeness check.
    std::filesystem::remove_all(path("L"));
    // L is now a plain file. open() still expects setup and loading to succeed, so the problem has
    // to show up in the solved test and not before.
    file("L", "not a folder\n");
    DocumentPtr broken = open();
    EXPECT_FALSE(broken->is_in_fully_solved_state(nullptr, &quiet));
}

TEST_F(FolderJobs, BuiltinKindsCountContentComparisons)
{
    tree();
    // The figures are kept by kind, since each round's document and context are gone when the
    // kinds are compared after the loop.
    std::map<int, std::int32_t> counts;
    std::map<int, std::uint64_t> sums;
    for (const int kind : {2, 3})
    {
        DocumentPtr document = open();
        // The figures must come from the job alone; a comparison finished in the background
        // beforehand could leave the job with less to count.
        document->background_scheduler().set_running(&quiet, false);
        Context context;
        context.listing_mode = 0;
        context.work = true;
        context.statistics.wanted[Document::jstat_content_comparisons] = 1;
        context.activities.AddTail(
            SMergeDocumentActivity(SMergeDocumentActivity::kind_merge, merge_format_none, true));
        // Passed as user data with no job function, which selects the built-in job. It points to
        // the context above, so the job's figures end up where they are read after the run.
        Document::SBuiltinJobCtxt builtin{document.pointer(), kind, false, &context};
        ASSERT_EQ(0, run_job(*document, context, nullptr, &quiet, &builtin))
            << kind;
        counts[kind] = context.statistics.counts[Document::jstat_content_comparisons];
        sums[kind] = context.statistics.sums[Document::jstat_content_comparisons];
        EXPECT_TRUE(summarised(*document, "diff")) << kind;
    }
    // Kind 2 counts, in the working pass, the pairs that metadata could not settle: "same"
    // (5 + 5 bytes) and "diff" (5 + 6); kind 3 counts every item it waited for.
    EXPECT_EQ(2, counts[2]);
    EXPECT_EQ(21u, sums[2]);
    EXPECT_GT(counts[3], counts[2]);
}

// Several posts made before a delivery reach the watcher as one event, and a post after the
// delivery is announced again.
TEST_F(FolderJobs, ChangesPostedBeforeTheirDeliveryArriveOnceAndLaterOnesAgain)
{
    tree();
    DocumentPtr document = open();
    struct SChanges : IZubWatcher
    {
        int count = 0;
        void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
        {
            count += event.get_id() == ZPObjectPropertyChangedEvent(fopc_object_changed).get_id();
        }
    } changes;
    // Background comparisons could post changes for the item as well and disturb the exact counts
    // below.
    document->background_scheduler().set_running(&quiet, false);
    ZubSmartPtr<ZPFolderDiffTreeObject> object = item(*document, "same");
    ASSERT_TRUE(object);
    ZubWatcherBase link(&changes);
    link.set_watched_object(object.pointer());
    // Delivers what opening and looking up the item had posted, so that the counter starts from
    // zero with nothing pending.
    app->process_asynchronous_tasks();
    changes.count = 0;
    for (int i = 0; i < 3; ++i)
        object->notify_async();
    app->process_asynchronous_tasks();
    EXPECT_EQ(1, changes.count);
    // The earlier delivery must have cleared the pending state; otherwise this post would be taken
    // for a repeat and the count would stay at 1.
    object->notify_async();
    app->process_asynchronous_tasks();
    EXPECT_EQ(2, changes.count);
    // A watcher that leaves before the delivery hears nothing of it.
    object->notify_async();
    link.set_watched_object(nullptr);
    app->process_asynchronous_tasks();
    EXPECT_EQ(2, changes.count);
}

TEST_F(FolderJobs, WritingListPostsOneChangePerItemWhenTheContextGoes)
{
    tree();
    DocumentPtr document = open();
    struct SChanges : IZubWatcher
    {
        int count = 0;
        void vw_process_event(ZubWatcherBase*, const ZubWatcherEvent& event) override
        {
            count += event.get_id() == ZPObjectPropertyChangedEvent(fopc_object_changed).get_id();
        }
    };
    // Held by pointer because the links keep the addresses of these counters; stored by value,
    // they would move whenever the vector grows.
    std::vector<std::unique_ptr<SChanges>> changes;
    std::vector<std::unique_ptr<ZubWatcherBase>> links;
    std::vector<ZubSmartPtr<ZPFolderDiffTreeObject>> held;
    document->background_scheduler().set_running(&quiet, false);
    for (const char* name : {"same", "diff", "d"})
    {
        held.push_back(item(*document, name));
        ASSERT_TRUE(held.back()) << name;
        changes.push_back(std::make_unique<SChanges>());
        links.push_back(std::make_unique<ZubWatcherBase>(changes.back().get()));
        links.back()->set_watched_object(held.back().pointer());
    }
    // What the look-ups posted is delivered first.
    app->process_asynchronous_tasks();
    for (const auto& counted : changes)
        counted->count = 0;
    {
        // The scope ends the context before the next delivery, so the change posted when the
        // writing objects go is already waiting when the tasks are processed.
        Context writing;
        for (const auto& object : held)
        {
            writing.writing.push_back(std::make_unique<ZPFolderDiffTreeObject::Writing>(object.pointer()));
            EXPECT_EQ(1, object->writings_in_progress);
        }
    }
    app->process_asynchronous_tasks();
    for (std::size_t i = 0; i < held.size(); ++i)
    {
        EXPECT_EQ(0, held[i]->writings_in_progress);
        // Exactly one event per item since the counters were cleared, although each writing has
        // both begun and ended.
        EXPECT_EQ(1, changes[i]->count) << i;
    }
}
