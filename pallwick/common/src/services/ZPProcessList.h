// ZPProcessList: the runner of external programs in fixed lists. Several task lists run at
// once on a fixed number of slots; a slot serves one list at a time and runs its tasks one
// after the other, each as a child started from an argument vector (never through a shell)
// as the leader of its own process group. What a child writes to standard error becomes its
// output; its standard output is read and dropped. Each task's outcome goes back to its list.
//
// Threads: everything runs on the calling thread (in practice the main thread); waiting goes
// through the caller's breaker. Nothing here is shared between threads. The process objects
// are reached only through the process module's operations (fnPollProcess, fnDetachProcess).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/FixedStorage.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubRunnableBreaker.h"

#include <cstdint>

class ZPProcess;

// One task. Copies copy every field, the argument list element by element.
struct ZPProcessParams
{
    // Label given by the producer (a converter's name); not read by the runner.
    ZubDescStr name;
    // The complete command line; empty means that there is no task (the list is exhausted).
    // When `texts` is empty it is split once into arguments (ZPLaunch rules); otherwise it is
    // only the text shown and logged.
    ZubDescStr command_line;
    // When not empty, the text that logs and failure messages show instead of the command
    // line (a form with secrets masked).
    ZubDescStr log_form;
    // Carried with the task, not read by the runner; producers leave it false.
    bool flag = false;
    // The argument vector (program first), run as it stands when not empty. Producers put
    // outside values into single elements here rather than into a line to be split.
    CZUBList<ZubDescStr> texts;
    // When true, an exit status other than `expected_exit_status` makes the task a failure.
    bool check_exit_status = false;
    std::int32_t expected_exit_status = 0;

    // The log form when it is set, else the command line.
    const ZubDescStr& shown_command() const
    {
        return log_form.is_empty() ? command_line : log_form;
    }
};

// A supplier of tasks. The runner never owns a list.
class IZPProcessList
{
public:
    virtual ~IZPProcessList() = default;

    // The next task of the list; an empty command line means that the list is exhausted.
    virtual ZPProcessParams get_next_task() = 0;
    // The outcome of the task most recently handed out: code 0 success, 1001 failure (with
    // its message as details), 1004 stopped; `exit_status` -1 when the program did not start
    // or was stopped; `output` the program's standard-error lines joined by CR LF, or the
    // launcher's start error.
    virtual void set_error(const ZubDescriptiveError& error, std::int32_t exit_status,
                           const ZubDescStr& output) = 0;

    // Set by an implementation when constructed; not read by the runner.
    ZubDescStr text;
};

// A list over a fixed array of tasks given in advance; each item keeps its reported outcome.
class ZPFixedProcessList : public IZPProcessList
{
public:
    struct ZPProcessParamsWithReturn
    {
        ZPProcessParams params;
        // -1 until reported.
        std::int32_t returned_exit_status = -1;
        // Code 0 without details until reported.
        ZubDescriptiveError error;
        // Empty until reported.
        ZubDescStr output;
    };

    // `count` default tasks, filled by the caller through `items` before the run. An
    // allocation failure throws ZubError 1024.
    explicit ZPFixedProcessList(std::uint32_t count);

    // A copy of item [next index]'s parameters, advancing the index; then empty tasks.
    ZPProcessParams get_next_task() override;
    // Stores the outcome into the item most recently handed out; before any task was handed
    // out throws ZubError 1003 "in ZPFixedProcessList::set_error".
    void set_error(const ZubDescriptiveError& error, std::int32_t exit_status,
                   const ZubDescStr& output) override;

    FixedStorage<ZPProcessParamsWithReturn> items;
    // Index of the next task to hand out, from 0.
    std::uint32_t next_index = 0;
};

// One parallel slot of the runner. Idle: no list. Running: serves a list, not finished, a
// child started. Finished: serves a list, finished (the task ended, its start failed, or no
// task was started yet). The process object writes `finished`, `exit_status`, `output` and
// `process` until it ends or is detached, so a slot never moves while it has one.
struct ZPServerState
{
    ZPServerState() = default;
    ZPServerState(const ZPServerState&) = delete;
    ZPServerState& operator=(const ZPServerState&) = delete;
    // Detaches a process object still held (its child is not signalled here).
    ~ZPServerState();

    // Takes the list's next task and starts it; an exhausted list makes the slot idle (a
    // child still running is stopped and the list told 1004). A start failure leaves the
    // slot finished with child identifier -1, exit status -1 and the launcher's error text
    // as output.
    void run_next_task();
    // Reports the finished task's outcome to the list (exactly once per finished task).
    void propagate_error();
    // Whether the finished task failed: its start failed, or the check is on and the exit
    // status differs from the expected one.
    bool task_failed() const;
    // When a real child is held: its process group gets SIGTERM (SIGKILL 2 s later when it is
    // still alive; the launcher enforces it) and the list, when there is one, is told 1004,
    // -1 and an empty text. Returns at once.
    void stop_running_task();
    // list := null, the process object detached.
    void make_idle();
    bool is_finished() const;

    // Copy of the task being run.
    ZPProcessParams current_task;
    // The list served; null when the slot is idle.
    IZPProcessList* list = nullptr;
    // The running process object; it stores itself here and clears it when it ends.
    ZPProcess* process = nullptr;
    // -2 no child, -1 the start failed, else the child's process identifier.
    std::int32_t child_id = -2;
    bool finished = true;
    std::int32_t exit_status = 0;
    // The current task's standard-error text, or the start error text.
    ZubDescStr output;
};

// The slots of one run, as `fnIsAnyServerFinished` receives them.
using ZPServerStates = FixedStorage<ZPServerState>;

// Runs the `count` lists of `lists` on `slot_count` slots. Returns 0 when every list was
// served to its end (lists abandoned after a failure included: they learn it through
// `set_error`), 1001 when a failure stopped the run (`stop_at_first_failure`), 1004 when the
// breaker refused to go on, 1033 without a breaker (the children started are stopped), 1003
// for lists without a slot; these with no pending details. An empty set of lists gives 0 and
// starts nothing. Every child still running when the run ends is stopped and its list told
// 1004. The lists must outlive the call; the runner owns only its slots.
ZubError fnRunProcessLists(IZPProcessList* const* lists, int count, bool stop_at_first_failure,
                           unsigned slot_count, ZubRunnableBreaker* breaker);

// The wait predicate: polls each slot of the `ZPServerStates` that `slots` points to, in
// order, and answers true at the first that serves a list and is finished (later slots are
// not polled in that pass).
bool fnIsAnyServerFinished(void* slots);
