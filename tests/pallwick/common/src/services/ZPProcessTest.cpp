// Process objects: standard error collected as lines, the redirected streams moving without
// deadlock, and lifetimes across threads, detaching and stopping.
#include "tests/pallwick/common/src/services/ProcessTestSupport.h"
#include "tests/support/TempFile.h"

#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <random>

using namespace vindle_test;

namespace
{
// A piped process run to its end with polls every millisecond; the owner's text.
std::string run_piped(const std::string& script, bool with_target = true)
{
    // Start values that no finished run should leave behind: 99 is not the expected exit code, and
    // "untouched" survives only if nothing writes to the text.
    bool terminated = false;
    std::int32_t exit_code = 99;
    ZPProcess* slot = nullptr;
    ZubDescStr text = u8("untouched");
    // The constructor stores the new object in `slot`, and the poll that sees the end sets `slot`
    // back to null. The loop below therefore watches `slot` and never touches `process` again.
    auto* process =
        new ZPPipedProcess(&terminated, &exit_code, with_target ? &text : nullptr, &slot);
    EXPECT_EQ(process, slot);
    EXPECT_NE(0, process->launch({"sh", "-c", script}, nullptr));
    EXPECT_TRUE(dispatch_until(
        [&]
        {
            fnPollProcess(&slot);
            return slot == nullptr;
        }));
    EXPECT_TRUE(terminated);
    EXPECT_EQ(0, exit_code);
    return str(text);
}

// Pids of the processes in group `pgid`.
std::vector<int> group_members(int pgid)
{
    // Names such as "self" turn into 0 with atoi and are skipped. Field 5 of /proc/<pid>/stat is
    // the process group. Zombies are left out because a killed process keeps its entry until it is
    // reaped, so an empty result means that nothing in the group still runs.
    std::vector<int> pids;
    DIR* dir = ::opendir("/proc");
    while (dirent* entry = dir ? ::readdir(dir) : nullptr)
    {
        const int pid = std::atoi(entry->d_name);
        if (pid > 0 && stat_field(pid, 5) == pgid && process_state(pid) != 'Z')
            pids.push_back(pid);
    }
    if (dir)
        ::closedir(dir);
    return pids;
}

// An object that says when it is deleted.
class SpyProcess : public ZPProcess
{
public:
    // Keeps a reference to the flag, so the flag must outlive the object. It is atomic because the
    // deletion may happen on a thread other than the test's.
    SpyProcess(std::atomic<bool>& deleted, ZPProcess** slot)
        : ZPProcess(nullptr, nullptr, slot), m_deleted(deleted)
    {
    }
    ~SpyProcess() override { m_deleted = true; }

private:
    std::atomic<bool>& m_deleted;
};
} // namespace

TEST(ZPPipedProcess, ErrorLinesJoinedWithCrLf)
{
    // The line feed after l3 ends that line but adds no CR LF to the joined text.
    EXPECT_EQ("l1\r\nl2\r\nl3", run_piped("printf 'l1\\nl2\\nl3\\n' >&2"));
    // CR LF counts as one break and a lone CR as another, so the input splits into "a", "", "b"
    // and "c". The last line counts without a terminator, and "out" on standard output stays out
    // of the text.
    EXPECT_EQ("a\r\n\r\nb\r\nc", run_piped("printf 'a\\r\\n\\rb\\rc' >&2; echo out"));
    // A child that writes no errors still replaces "untouched" with an empty text.
    EXPECT_EQ("", run_piped("true"));
    EXPECT_EQ("untouched", run_piped("printf 'l1\\nl2\\n' >&2", false));
}

TEST(ZPPipedProcess, BigStreamsDoNotBlockTheChild)
{
    // Each stream carries far more than the 64 KiB a Linux pipe holds by default: 1 MiB of output,
    // then about 900 KB of numbers. The child reaches seq only after its output has been drained,
    // so reading the streams one after the other in the wrong order would hang.
    const std::string text = run_piped("head -c 1048576 /dev/zero; seq 1 150000 >&2");
    std::string expected;
    for (int i = 1; i <= 150000; ++i)
        expected += (i == 1 ? "" : "\r\n") + std::to_string(i);
    EXPECT_EQ(expected, text);
}

TEST(ZPRedirectedProcessHolder, TenMebibytesThroughCat)
{
    ZPRedirectedProcessHolder holder;
    set_arguments(holder, {"cat"});
    holder.redirect_input = true;
    holder.capture_output = true;
    std::string bytes(10 << 20, '\0');
    // The fixed seed gives the same bytes in each run. Random bytes include NULs and line ends, so
    // any text handling on the way would show up as a difference.
    std::mt19937 random(76);
    for (char& c : bytes)
        c = static_cast<char>(random());
    holder.input_stream.write(0, bytes.data(), bytes.size());
    ASSERT_EQ(0, holder.start().code());
    ASSERT_TRUE(wait_for(holder, 60));
    EXPECT_EQ(0, holder.termination_state().code());

    // cmp exits with 0 only for identical files, which covers length and content, and a mismatch
    // prints one status instead of megabytes. The status starts at -1 so that a command that never
    // ran cannot pass.
    TempFile sent(bytes), received(stream_text(holder.output_stream));
    int status = -1;
    run_command("cmp " + shell_quoted(sent.path) + " " + shell_quoted(received.path), &status);
    EXPECT_EQ(0, status);
}

TEST(ZPRedirectedProcessHolder, EmptyOrNoInputClosesStandardInput)
{
    // cat ends only at end of file on its standard input, so the wait succeeds only if that is
    // reached both with an empty redirected stream and with no redirection.
    for (bool redirect : {true, false})
    {
        ZPRedirectedProcessHolder holder;
        set_arguments(holder, {"cat"});
        holder.redirect_input = redirect;
        holder.capture_output = true;
        ASSERT_EQ(0, holder.start().code());
        holder.poll_for_termination();
        ASSERT_TRUE(wait_for(holder));
        EXPECT_EQ(0, holder.get_exit_code());
        EXPECT_EQ("", stream_text(holder.output_stream));
    }
}

TEST(ZPRedirectedProcessHolder, ChildWritingBeforeReading)
{
    ZPRedirectedProcessHolder holder;
    // The child fills its output before it reads anything, while 1 MiB of input is waiting. A
    // parent that wrote all the input before reading would block against a child that is itself
    // blocked on output.
    set_arguments(holder,
                  {"sh", "-c", "head -c 1048576 /dev/zero; cat; head -c 1048576 /dev/zero >&2"});
    holder.redirect_input = true;
    holder.capture_output = true;
    const std::string input(1 << 20, 'i');
    holder.input_stream.write(0, input.data(), input.size());
    ASSERT_EQ(0, holder.start().code());
    ASSERT_TRUE(wait_for(holder, 60));
    const std::string output = stream_text(holder.output_stream);
    EXPECT_EQ(std::string(1 << 20, '\0') + input, output);
    EXPECT_EQ(std::uint64_t(1) << 20, stream_text(holder.error_stream).size());
}

TEST(ZPProcessThreads, WorkerPollsWhileMainDispatches)
{
    // Repeated because the interleaving of the polling worker and the dispatching main thread
    // differs from round to round.
    for (int round = 0; round < 20; ++round)
    {
        ZPRedirectedProcessHolder holder;
        set_arguments(holder, {"sh", "-c", "printf abc; printf err >&2"});
        holder.capture_output = true;
        ASSERT_EQ(0, holder.start().code());
        std::atomic<bool> done{false};
        std::thread worker(
            [&]
            {
                while (!holder.poll_for_termination())
                    std::this_thread::yield();
                done = true;
            });
        dispatch_until([&] { return done.load(); });
        worker.join();
        EXPECT_TRUE(done);
        // Runs after the join, so no other thread uses the holder while its process pointer is
        // cleared.
        fnPollProcess(&holder.process);
        EXPECT_EQ(nullptr, holder.process);
        EXPECT_EQ("abc", stream_text(holder.output_stream));
        EXPECT_EQ("err", stream_text(holder.error_stream));
    }
}

TEST(ZPProcessThreads, OwnerDetachesAndDiesWhileTheChildRuns)
{
    auto* holder = new ZPRedirectedProcessHolder;
    // The sleep keeps the child alive past the detach and the delete. The 200000 bytes exceed a
    // default pipe buffer, so the child would hang if its pipe stayed open with nobody reading.
    set_arguments(*holder, {"sh", "-c", "sleep 0.3; head -c 200000 /dev/zero; echo e >&2"});
    holder->capture_output = true;
    ASSERT_EQ(0, holder->start().code());
    // Copied now because the holder is gone when the pid is checked.
    const int pid = holder->pid;
    fnDetachProcess(&holder->process);
    EXPECT_EQ(nullptr, holder->process);
    delete holder;
    EXPECT_NE(0, process_state(pid));
    EXPECT_TRUE(dispatch_until([&] { return process_state(pid) == 0; }));
}

TEST(ZPProcessThreads, DetachedChildIsReapedAtTheNextDispatch)
{
    std::atomic<bool> deleted{false};
    ZPProcess* slot = nullptr;
    auto* process = new SpyProcess(deleted, &slot);
    const int pid = process->launch({"true"}, nullptr);
    ASSERT_GT(pid, 0);
    fnDetachProcess(&slot);
    EXPECT_EQ(nullptr, slot);
    // Waits up to about two seconds without dispatching, so the exited child stays a zombie and
    // the object stays alive. The single dispatch below must then do both the reaping and the
    // deletion.
    for (int i = 0; i < 2000 && process_state(pid) != 'Z'; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ('Z', process_state(pid));
    EXPECT_FALSE(deleted);
    fnDispatchProcessTerminations();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(0, process_state(pid));
}

TEST(ZPProcessStop, GroupGetsSigtermAndTheGrandchildStops)
{
    ZPProcessHolder holder;
    set_arguments(holder, {"sh", "-c", "sleep 60 & wait"});
    ASSERT_EQ(0, holder.start().code());
    // Two members are the shell and its background sleep. Killing earlier could miss the
    // grandchild this test is about.
    ASSERT_TRUE(dispatch_until([&] { return group_members(holder.pid).size() == 2; }));
    EXPECT_EQ(holder.pid, stat_field(holder.pid, 6)); // its own session
    const auto before = std::chrono::steady_clock::now();
    holder.kill_process();
    // kill_process must return without waiting for the child to end; wait_for does the waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    ASSERT_TRUE(wait_for(holder));
    // A child ended by a signal reports the negated signal number, here SIGTERM as -15.
    EXPECT_EQ(-15, holder.get_exit_code());
    EXPECT_TRUE(dispatch_until([&] { return group_members(holder.pid).empty(); }));
}

TEST(ZPProcessStop, SigkillFollowsAnIgnoredSigterm)
{
    ZPProcessHolder holder;
    // An ignored signal stays ignored across exec, so the sleep ignores SIGTERM as well as the
    // shell.
    set_arguments(holder, {"sh", "-c", "trap '' TERM; sleep 60"});
    ASSERT_EQ(0, holder.start().code());
    // The shell starts the sleep after the trap, so a second member also proves that the trap is
    // in place.
    ASSERT_TRUE(dispatch_until([&] { return group_members(holder.pid).size() == 2; }));
    const auto before = std::chrono::steady_clock::now();
    holder.kill_process();
    ASSERT_TRUE(wait_for(holder));
    // The lower bound shows that SIGKILL came after a grace period and not together with SIGTERM.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    EXPECT_EQ(-9, holder.get_exit_code());
    EXPECT_TRUE(dispatch_until([&] { return group_members(holder.pid).empty(); }));
}

TEST(ZPProcessStop, DestroyingAHolderStopsItsChild)
{
    // The first script ends at SIGTERM and the second has to be killed, so the stop must carry on
    // after the holder itself is deleted.
    for (const char* script : {"sleep 60 & wait", "trap '' TERM; sleep 60"})
    {
        auto* holder = new ZPRedirectedProcessHolder;
        set_arguments(*holder, {"sh", "-c", script});
        ASSERT_EQ(0, holder->start().code());
        const int pid = holder->pid;
        ASSERT_TRUE(dispatch_until([&] { return group_members(pid).size() == 2; }));
        delete holder;
        EXPECT_TRUE(dispatch_until([&] { return group_members(pid).empty(); })) << script;
    }
}

TEST(ZPProcessStop, StartingAgainStopsThePreviousChild)
{
    ZPProcessHolder holder;
    set_arguments(holder, {"sleep", "60"});
    ASSERT_EQ(0, holder.start().code());
    const int first = holder.pid;
    set_arguments(holder, {"sh", "-c", "exit 4"});
    // Starts over a child that is still running, without a stop or a wait. The exit code 4 must
    // come from the new child, and the old one must be reaped as well as stopped, since a zombie
    // would still have a state.
    ASSERT_EQ(0, holder.start().code());
    EXPECT_NE(first, holder.pid);
    ASSERT_TRUE(wait_for(holder));
    EXPECT_EQ(4, holder.get_exit_code());
    EXPECT_TRUE(dispatch_until([&] { return process_state(first) == 0; }));
}
