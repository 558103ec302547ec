// The process-list runner: slots and lists, outcomes reported to the lists, failures with
// and without stopping, cancelling, the log line and masked secrets.
#include "pallwick/common/src/services/ZPProcessList.h"
#include "tests/pallwick/common/src/services/ProcessListTestSupport.h"
#include "tests/support/TempFile.h"

#include <algorithm>

using namespace vindle_test;

namespace
{
// Runs lists of child tasks through fnRunProcessLists, whose arguments give the lists, their
// number, whether the first failure stops everything, the number of slots and the breaker that can
// cancel. RecordingList keeps each outcome reported to it, so a test compares two views: the code
// the call returns and the reports the lists received. Marker files written by the children show
// which tasks began, when, and whether they came to their normal end. A failing task goes to its
// own list's report, and becomes the call's result only when stopping is switched on.
std::string launch_message(const std::string& command, const std::string& details)
{
    return "Error while launching the following command: " + command +
           ". Please see below for details.\n" + details;
}

// The file lies in the test's own folder, so the test reads it back under the same name, and its
// path also identifies the child among the running processes.
std::string marker_option(const TempDir& dir, const std::string& name)
{
    return "--task-marker=" + dir.file(name);
}
} // namespace

TEST(ZPProcessList, EmptyRunsAndRefusals)
{
    EXPECT_EQ(0, fnRunProcessLists(nullptr, 0, false, 2, nullptr).code());

    // An exhausted list completes without a report, even without a breaker.
    ZPProcessParams empty;
    // Only the texts are filled in and no command line, and such a task marks the end of a list.
    // The second task is therefore not started and its status stays -1.
    empty.texts.AddTail(u8("true"));
    RecordingList list({empty, child_task({})});
    IZPProcessList* lists[] = {&list};
    EXPECT_EQ(0, fnRunProcessLists(lists, 1, true, 2, nullptr).code());
    EXPECT_TRUE(list.reports.empty());
    EXPECT_EQ(-1, list.items[0].returned_exit_status);

    // Lists without a slot could never finish.
    RecordingList waiting({child_task({})});
    IZPProcessList* more[] = {&waiting};
    DispatchingBreaker breaker;
    EXPECT_EQ(1003, fnRunProcessLists(more, 1, false, 0, &breaker).code());
    // The refusal comes before the list is asked for a task, so its position has not moved.
    EXPECT_EQ(0u, waiting.next_index);

    ZPFixedProcessList fresh(1);
    try
    {
        // The list has not handed out a task yet, so there is none that an outcome could belong
        // to.
        fresh.set_error(ZubDescriptiveError(0, nullptr), 0, ZubDescStr());
        ADD_FAILURE() << "no throw";
    }
    catch (const ZubError& e)
    {
        EXPECT_EQ(1003, e.code());
        EXPECT_EQ("in ZPFixedProcessList::set_error",
                  str(ZubError::get_thread_description().message));
    }
}

TEST(ZPProcessList, ThreeListsOnTwoSlots)
{
    TempDir dir;
    const char* names[3] = {"a", "b", "c"};
    // This vector owns the lists, and the one below holds plain pointers to them for the call, so
    // it must stay alive until the reports have been read.
    std::vector<std::unique_ptr<RecordingList>> owned;
    std::vector<IZPProcessList*> lists;
    for (const char* name : names)
    {
        const std::string n = name;
        // The initializer list's type is written out because make_unique cannot deduce it from
        // braces.
        owned.push_back(std::make_unique<RecordingList>(std::initializer_list<ZPProcessParams>{
            child_task({marker_option(dir, n + "1"), "--task-sleep=150",
                        "--task-stderr=" + n + " one", "--task-stderr=" + n + " two"}),
            child_task({marker_option(dir, n + "2"), "--task-sleep=150"})}));
        lists.push_back(owned.back().get());
    }
    DispatchingBreaker breaker;
    ASSERT_EQ(0, fnRunProcessLists(lists.data(), 3, false, 2, &breaker).code());

    SMarker m[3][2];
    for (int l = 0; l < 3; ++l)
        for (int t = 0; t < 2; ++t)
        {
            m[l][t] = read_marker(dir.file(std::string(names[l]) + std::to_string(t + 1)));
            // An end above 0 is needed before the times are compared; a task that was stopped
            // leaves -1 there.
            ASSERT_TRUE(m[l][t].exists && m[l][t].end > 0) << l << t;
        }
    for (int l = 0; l < 3; ++l)
    {
        // One after another inside a list.
        EXPECT_GE(m[l][1].start, m[l][0].end);
        const auto& reports = owned[l]->reports;
        ASSERT_EQ(2u, reports.size());
        // Successful tasks: code 0, the status and the standard-error lines joined by CR LF.
        EXPECT_EQ(0, reports[0].code);
        EXPECT_EQ(0, reports[0].exit_status);
        EXPECT_EQ(std::string(names[l]) + " one\r\n" + names[l] + " two", reports[0].output);
        EXPECT_EQ("", reports[1].output);
    }
    // The first two lists ran side by side; the third began once one of them was done.
    EXPECT_LT(m[1][0].start, m[0][0].end);
    // Either of the first two lists may finish first, so the earlier end counts. If they end at
    // 310 and 300, the third may begin from 300 on.
    EXPECT_GE(m[2][0].start, std::min(m[0][1].end, m[1][1].end));
}

TEST(ZPProcessList, FailureAbandonsOnlyItsList)
{
    TempDir dir;
    ZPProcessParams failing = child_task({"--task-stderr=broken", "--task-exit=3"});
    failing.check_exit_status = true;
    RecordingList bad({failing, child_task({marker_option(dir, "never")})});
    RecordingList good({child_task({"--task-sleep=100"}), child_task({marker_option(dir, "g2")})});
    IZPProcessList* lists[] = {&bad, &good};
    DispatchingBreaker breaker;
    // The call succeeds although one list failed, because stopping at the first failure is off.
    // The failure is seen only in that list's report.
    EXPECT_EQ(0, fnRunProcessLists(lists, 2, false, 2, &breaker).code());

    ASSERT_EQ(1u, bad.reports.size());
    EXPECT_EQ(1001, bad.reports[0].code);
    EXPECT_EQ(launch_message(str(failing.command_line), "broken"), bad.reports[0].message);
    EXPECT_EQ(3, bad.reports[0].exit_status);
    EXPECT_EQ("broken", bad.reports[0].output);
    EXPECT_FALSE(read_marker(dir.file("never")).exists);
    // The exit status is also stored with the task itself, besides being passed in the report.
    EXPECT_EQ(3, bad.items[0].returned_exit_status);

    ASSERT_EQ(2u, good.reports.size());
    EXPECT_TRUE(read_marker(dir.file("g2")).end > 0);

    // The same status with the check off, or the expected one, is a success.
    ZPProcessParams expected = failing;
    expected.expected_exit_status = 3;
    ZPProcessParams unchecked = failing;
    unchecked.check_exit_status = false;
    RecordingList fine({expected, unchecked});
    IZPProcessList* one[] = {&fine};
    // Stopping at the first failure is on here, so the second task would not have run had the
    // first one counted as failed.
    EXPECT_EQ(0, fnRunProcessLists(one, 1, true, 1, &breaker).code());
    ASSERT_EQ(2u, fine.reports.size());
    for (const SReport& r : fine.reports)
    {
        EXPECT_EQ(0, r.code);
        EXPECT_EQ(3, r.exit_status);
    }
}

TEST(ZPProcessList, StartFailureCarriesTheLaunchersText)
{
    RecordingList list({child_task({}), child_task({})});
    IZPProcessList* lists[] = {&list};
    DispatchingBreaker breaker;
    // With the fork failing there is no child, so the status is -1 and the report's output holds
    // the launcher's own text.
    ZPLaunch::set_failure_injection(ZPLaunch::fail_fork);
    const ZubError code = fnRunProcessLists(lists, 1, false, 1, &breaker);
    ZPLaunch::set_failure_injection(ZPLaunch::fail_none);
    EXPECT_EQ(0, code.code());
    ASSERT_EQ(1u, list.reports.size());
    EXPECT_EQ(1001, list.reports[0].code);
    EXPECT_EQ(-1, list.reports[0].exit_status);
    EXPECT_EQ(0u, list.reports[0].output.find("Failed to fork for the child process: "));
    EXPECT_EQ(launch_message(str(list.items[0].params.command_line), list.reports[0].output),
              list.reports[0].message);
    // Only one task was taken from the list: a failed start abandons the rest just as a failed
    // exit status does.
    EXPECT_EQ(1u, list.next_index);
}

TEST(ZPProcessList, StopAtFirstFailureStopsTheOthers)
{
    TempDir dir;
    // The 300 milliseconds before the failure let the other list's task start, write its marker
    // and launch its own child.
    ZPProcessParams failing = child_task({"--task-sleep=300", "--task-exit=1"});
    failing.check_exit_status = true;
    RecordingList bad({failing});
    RecordingList slow({child_task({marker_option(dir, "slow"),
                                    "--task-grandchild=" + dir.file("grandchild"),
                                    "--task-sleep=30000"}),
                        child_task({marker_option(dir, "never")})});
    IZPProcessList* lists[] = {&bad, &slow};
    DispatchingBreaker breaker;
    // Cleared beforehand, so that the check after the call shows that the runner leaves no
    // description behind, even though it returns 1001.
    ZubError::clear_thread_description();
    EXPECT_EQ(1001, fnRunProcessLists(lists, 2, true, 2, &breaker).code());
    EXPECT_TRUE(ZubError::get_thread_description().message.is_empty());

    ASSERT_EQ(1u, slow.reports.size());
    // A task stopped because of another one's failure is reported just like a cancelled one: 1004,
    // no status and no output.
    EXPECT_EQ(1004, slow.reports[0].code);
    EXPECT_EQ(-1, slow.reports[0].exit_status);
    EXPECT_EQ("", slow.reports[0].output);
    EXPECT_FALSE(read_marker(dir.file("never")).exists);

    // The whole group was stopped: the task and its own child.
    const SMarker marker = read_marker(dir.file("slow"));
    ASSERT_TRUE(marker.exists);
    EXPECT_EQ(-1, marker.end);
    const int grandchild = read_pid(dir.file("grandchild"));
    // Without a real process number the check below would prove nothing.
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(process_gone(grandchild));
}

TEST(ZPProcessList, CancelStopsEveryRunningTask)
{
    TempDir dir;
    RecordingList first({child_task({marker_option(dir, "1"), "--task-sleep=30000"})});
    RecordingList second({child_task({marker_option(dir, "2"), "--task-sleep=30000"})});
    IZPProcessList* lists[] = {&first, &second};
    DispatchingBreaker breaker;
    // Waits until both tasks have begun, so the cancel finds both slots in use and has two
    // children to stop.
    breaker.stop = [&]
    { return read_marker(dir.file("1")).exists && read_marker(dir.file("2")).exists; };
    EXPECT_EQ(1004, fnRunProcessLists(lists, 2, false, 2, &breaker).code());
    for (RecordingList* list : {&first, &second})
    {
        ASSERT_EQ(1u, list->reports.size());
        EXPECT_EQ(1004, list->reports[0].code);
        EXPECT_EQ(-1, list->reports[0].exit_status);
        EXPECT_EQ("", list->reports[0].output);
        EXPECT_EQ(-1, list->items[0].returned_exit_status);
    }
    EXPECT_EQ(-1, read_marker(dir.file("1")).end);
    EXPECT_EQ(-1, read_marker(dir.file("2")).end);
}

TEST(ZPProcessList, AThrowingListLeavesNothingRunning)
{
    // Hands out one task normally and throws when asked for the next. By then next_index is 1 and
    // the other list's long task has its slot, so the exception arrives while a child is running.
    class ThrowingList : public ZPFixedProcessList
    {
    public:
        ThrowingList() : ZPFixedProcessList(1) { items[0].params = child_task({}); }
        ZPProcessParams get_next_task() override
        {
            if (next_index == 1)
                throw ZubError(1023, "bad list");
            return ZPFixedProcessList::get_next_task();
        }
    };
    TempDir dir;
    ThrowingList throwing;
    RecordingList slow({child_task({marker_option(dir, "slow"), "--task-sleep=30000"})});
    IZPProcessList* lists[] = {&slow, &throwing};
    DispatchingBreaker breaker;
    // The exception must come out of the call unchanged in type, after the running child has been
    // dealt with.
    EXPECT_THROW(fnRunProcessLists(lists, 2, false, 2, &breaker), ZubError);
    // Polls, since the stopped child may need a moment to disappear.
    EXPECT_TRUE(dispatch_until([&] { return processes_with_argument(dir.file("slow")) == 0; }));
}

TEST(ZPProcessList, ChattyChildInALaterSlotNeverStalls)
{
    // Four megabytes on standard output, far more than a pipe holds, while slot 0 keeps
    // finishing short tasks.
    RecordingList quick({child_task({}), child_task({}), child_task({"--task-sleep=200"})});
    // 4194304 bytes are 64 times the 64 KiB that a Linux pipe holds by default. The child blocks
    // in its write unless its pipe is emptied while the other slot is being served.
    RecordingList chatty({child_task({"--task-stdout=4194304"})});
    IZPProcessList* lists[] = {&quick, &chatty};
    DispatchingBreaker breaker;
    EXPECT_EQ(0, fnRunProcessLists(lists, 2, false, 2, &breaker).code());
    ASSERT_EQ(1u, chatty.reports.size());
    EXPECT_EQ(0, chatty.reports[0].code);
    EXPECT_EQ(3u, quick.reports.size());
}

TEST(ZPProcessList, LogLineAndMaskedSecrets)
{
    const std::string child = argv_child();
    ZPProcessParams task;
    // The real command line carries the password, and the log form is what may appear in the log
    // and in messages.
    task.command_line = u8(child + " --password=s3cret");
    task.log_form = u8(child + " --password=******");
    task.check_exit_status = true;
    // The child does not exit with 1, so this task fails and its failure message gets built.
    task.expected_exit_status = 1;
    ZPProcessParams missing;
    missing.command_line = u8("no-such-program-79 --password=s3cret");
    missing.log_form = u8("no-such-program-79 --password=******");
    missing.check_exit_status = true;

    // The pointer is kept because the records are read below, while the target is still in place.
    RecordingLog* log = new RecordingLog;
    ScopedActiveTarget target(log);
    const wxLogLevel level = wxLog::GetLogLevel();
    // The line about the execution is logged at debug level, so the level is raised for the run
    // and put back afterwards.
    wxLog::SetLogLevel(wxLOG_Debug);
    RecordingList list({task, missing});
    IZPProcessList* lists[] = {&list};
    DispatchingBreaker breaker;
    EXPECT_EQ(0, fnRunProcessLists(lists, 1, false, 1, &breaker).code());
    wxLog::SetLogLevel(level);

    // The first task's failure abandons the list, so the missing program is not tried in this run
    // and needs the second list below.
    ASSERT_EQ(1u, list.reports.size());
    EXPECT_EQ(1001, list.reports[0].code);
    // Here the display form fills the details part as well, without a line end.
    EXPECT_EQ(launch_message(child + " --password=******", child + " --password=******"),
              list.reports[0].message);
    bool about = false;
    for (const auto& record : log->records)
    {
        // Every record is searched, not just the one about the execution, because a secret in any
        // of them would be a leak.
        EXPECT_EQ(std::string::npos, record.message.find("s3cret")) << record.message;
        if (record.message == "About to execute: " + child + " --password=******")
            about = record.level == wxLOG_Debug;
    }
    EXPECT_TRUE(about);

    // A program that does not exist: the launcher's "execvp(" line names the arguments.
    RecordingList second({missing});
    IZPProcessList* again[] = {&second};
    EXPECT_EQ(0, fnRunProcessLists(again, 1, false, 1, &breaker).code());
    ASSERT_EQ(1u, second.reports.size());
    EXPECT_EQ(1001, second.reports[0].code);
    EXPECT_EQ(-1, second.reports[0].exit_status);
    // The arguments in this line come from the log form as well. Had the launcher used the real
    // command line, the password would stand here.
    EXPECT_EQ(0u, second.reports[0].output.find("execvp(no-such-program-79, --password=******)"))
        << second.reports[0].output;
    EXPECT_EQ(std::string::npos, second.reports[0].message.find("s3cret"));
}
