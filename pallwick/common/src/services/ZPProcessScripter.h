// ZPProcessScripter: the script object "System.Process", a child process that a script
// launched and can wait for: a waitable script object and a redirected process holder at
// once. Its WaiterTask is the object's task. fnInstallProcessScripting installs
// "System.Process.launch", "System.Synchronization.Waitable.wait",
// "System.Synchronization.sleep" and the two script classes into an environment.
//
// Lifetime: two counts. The script heap holds a user reference (counter 0) from the heap's
// "added" to its "released"; the WaiterTask holds counter 1. When the collector releases the
// object, its child is stopped and it drops its task; it is deleted once nobody holds the
// task any more. While it lives, its marking keeps its `options` and `redirections` objects
// alive, so that publication never writes into a collected object.
//
// Threads: an object belongs to the environment (and thread) that launched it. Publication
// of "output", "error" and "exit_code" into the script's objects happens once, at the first
// poll on that thread that sees the child's end; a poll from another thread only notices the
// end. The counts are atomic.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubWatched.h"
#include "Zub/zublib/script/ZubScriptErrors.h"
#include "pallwick/common/src/services/NQWaitableObjectScripter.h"
#include "pallwick/common/src/services/ZPProcessHolder.h"

#include <wx/thread.h>

class IZPDCFileStream;
struct SZubJavaScriptEnvironment;

class ZPProcessScripter : public NQWaitableObjectScripter, public ZPRedirectedProcessHolder
{
    wxDECLARE_ABSTRACT_CLASS(ZPProcessScripter);

public:
    class WaiterTask;

    enum EMember : std::int32_t
    {
        member_termination_state = 1
    };
    // The three redirectable streams, in set-up and publication order.
    enum EStream : int
    {
        stream_input = 0,
        stream_output = 1,
        stream_error = 2
    };
    // Open modes of the files of URL redirections: read (shared, existing) for the input,
    // write (shared read, created anew) for the outputs.
    static constexpr int input_open_mode = 0x621;
    static constexpr int output_open_mode = 0x20a;

    // The member table: "termination_state" (not enumerable, not writable).
    static const SZubSOITable& member_table();

    // A holder with the defaults and its WaiterTask as task, belonging to `environment`
    // (which must outlive it) and the calling thread.
    explicit ZPProcessScripter(SZubJavaScriptEnvironment& environment);
    ~ZPProcessScripter() override;

    // ---- Set-up by "launch" ----------------------------------------------------------
    void set_options(ZubScriptableObject* options) { m_options = options; }
    void set_redirections(ZubScriptableObject* redirections) { m_redirections = redirections; }
    ZubScriptableObject* get_redirections() const { return m_redirections; }
    // Sets up one redirection from the member of `redirections` named after the stream: not
    // redirected when the member is absent, undefined or unreadable; a string (the input
    // written now as text in its encoding properties), or a URL whose file is opened now.
    // Failures (2017, raised): a value of another kind, encoding properties of another kind,
    // an input that cannot be encoded, a file that cannot be opened.
    RuntimeError set_up_redirection(ZubInterpretStack& stack, EStream which);

    // Stops the child as the launcher does (a poll first); the object stays.
    void stop_child();

    // ---- Waitable --------------------------------------------------------------------
    // The failure of the publication that this object's last poll made, raised once.
    RuntimeError raise_poll_failure(ZubInterpretStack& stack) override;

    // ---- Script object ---------------------------------------------------------------
    ZubDescStr get_class() const override;
    // Added: a user reference; released: that reference goes (the child is stopped).
    void heap_action(EHeapAction action, ZubInterpretHeap& heap) override;
    RuntimeError fill_local_members_map(ZubInterpretStack& stack, CombStorage<SZubSOI>& list,
                                        bool all) override;
    RuntimeError get_local_state(const SZubSOI& id, ZubInterpretStack& stack,
                                 ZubVariant& value) override;
    bool has_local_property(const SZubSOI& id, ZubInterpretStack& stack, bool& enumerable,
                            bool& writable) override;
    // The prototype, `options`, `redirections` and the values the object keeps.
    void gc_mark_used(ZubInterpretHeap& heap) const override;

    // ---- Holder ----------------------------------------------------------------------
    // The collector's release: poll, stop the child, drop the task.
    void cancel() override;
    // True once the child has ended (or its launch failed). On the owning thread, the first
    // true answer publishes the results, unless the object has left the heap.
    bool poll_for_termination() override;
    using ZPRedirectedProcessHolder::termination_state;

    bool is_published() const { return m_published; }

private:
    // Writes the results into the script's objects, through the owning environment's stack.
    void publish();
    // Keeps the pending exception of `status` (the first one) for the next script poll.
    void keep_failure(ZubInterpretStack& stack, RuntimeError status);

    SZubJavaScriptEnvironment& m_environment;
    const wxThreadIdType m_owner_thread;
    ZubScriptableObject* m_options = nullptr;
    ZubScriptableObject* m_redirections = nullptr;
    ZubSmartPtr<IZPDCFileStream> m_files[3];
    bool m_published = false;
    // The exception of a failed publication, until a script poll raises it.
    ZubVariant m_failure;
    // "termination_state" once the child has ended: undefined or the error object.
    ZubVariant m_termination_value;
};

// The task of a process object: its state is the object's. `cancel` stops the child.
class ZPProcessScripter::WaiterTask
    : public ZubCountedRunnable<ZubWatchableForwarder<ZubRunnable>>
{
public:
    explicit WaiterTask(ZPProcessScripter* process) : m_process(process) {}
    ~WaiterTask() override { kill_watchable(); }

    void run(bool threaded, bool& again, ZubRunnableBreaker* breaker) override;
    bool is_threadable() const override { return false; }
    bool is_started() const override;
    bool is_task_finished() const override;
    ZubError get_completion_state() const override;
    void cancel() override;

private:
    ZubSmartPtr<ZPProcessScripter, 1> m_process;
};

// Installs the process scripting into `environment` under its global "System": 0 and
// nothing installed when "System" is not an object; the read's failure; else the module
// registration's status.
RuntimeError fnInstallProcessScripting(SZubJavaScriptEnvironment& environment);
