// ZPProcess, ZPPipedProcess, ZPRedirectedProcess: the objects that receive a child's end,
// move data through its standard streams and get destroyed safely; fnPollProcess,
// fnDetachProcess and the other process-wide operations; fnDispatchProcessTerminations, which
// delivers the ends of children on the main thread.
//
// Ownership: the owner (a holder, a process-list entry) keeps a pointer to the live object
// in its owner slot and gives it the addresses of its terminated flag and exit code. The
// object writes through them and clears the slot when it goes away. Objects are created with
// new and delete themselves: in their termination (dispatch), or in the fnPollProcess that
// finds them terminated.
//
// Threads: fnPollProcess, fnDetachProcess and `poll` may run on any thread; terminations are
// delivered on the thread that calls fnDispatchProcessTerminations (the main thread: the
// application's runnable list and the waits' asynchronous tasks call it). Two process-wide
// recursive locks: the process-life lock (polling, detaching, deleting) before the poll-flag
// lock (the poll-in-progress flag).
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubByteStream.h"
#include "Zub/zublib/core/ZubDescStr.h"
#include "pallwick/common/src/services/ZPLaunch.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ZPProcess
{
public:
    // Any argument may be null; stores `this` into the owner slot when one is given.
    ZPProcess(bool* terminated_target, std::int32_t* exit_code_target, ZPProcess** owner_slot);
    ZPProcess(const ZPProcess&) = delete;
    ZPProcess& operator=(const ZPProcess&) = delete;
    // Closes the pipes and forgets the child (its end is no longer delivered).
    virtual ~ZPProcess();

    // Moves pending data through the pipes; nothing here.
    virtual void poll();
    // Cuts every link to the owner (the owner slot is cleared, the targets forgotten); the
    // object lives on until its child ends.
    virtual void detach();
    // The termination: `exit_code` in the form of ZPLaunch::exit_code_of_status. Delivered
    // once, by the dispatch or by the poll that notices the end.
    virtual void OnTerminate(int pid, int exit_code);

    // Sets the own flag and, when present, the owner's.
    void set_terminated(bool terminated);
    bool is_terminated() const
    {
        return std::atomic_ref<bool>(const_cast<bool&>(m_terminated))
            .load(std::memory_order_acquire);
    }
    int get_pid() const { return m_child.pid; }
    // No owner any more (detach ran).
    bool is_detached() const { return m_owner_slot == nullptr; }

    // Starts `argv` with the environment `envp` (null: the program's own) for this object,
    // which then receives the child's end. The child's pid, or 0 when the launch layer
    // failed (logged; nothing started, the caller deletes the object). `shown_argv` (optional)
    // is what the child's "execvp(...) failed" line shows. Any thread.
    int launch(const std::vector<std::string>& argv, const std::vector<std::string>* envp,
               const std::vector<std::string>* shown_argv = nullptr);

protected:
    // Stores through the owner's exit-code address, when there is one.
    void store_exit_code(int exit_code);
    // Reads what is available on `fd` without blocking into `sink` (null: dropped); closes
    // the descriptor at end of file or on a read error.
    static void drain(int& fd, std::string* sink);
    static void drain(int& fd, ZubByteStreamIter* sink);

    bool* m_terminated_target;
    bool m_terminated = false;
    std::int32_t* m_exit_code_target;
    ZPProcess** m_owner_slot;
    ZPLaunch::SChild m_child;
};

// Drops the child's standard output and collects its standard error; when the child ends,
// the owner's text receives the lines, decoded as wxConvAuto does, split at LF, CR LF or CR
// and joined with CR LF (no delimiter after the last).
class ZPPipedProcess : public ZPProcess
{
public:
    ZPPipedProcess(bool* terminated_target, std::int32_t* exit_code_target,
                   ZubDescStr* output_target, ZPProcess** owner_slot);

    // Drains both streams (standard error into the buffer), so the child never blocks.
    void poll() override;
    void detach() override;
    void OnTerminate(int pid, int exit_code) override;
    // Moves the standard-error bytes available now into the buffer; true when some came.
    // Lines are cut only at the end, so a partial line never blocks a reader.
    virtual bool read_error_line();

    const CZUBList<ZubDescStr>& get_error_lines() const { return m_error_lines; }

    // The lines of `bytes`, decoded as wxConvAuto does and split at LF, CR LF or CR.
    static void split_lines(const std::string& bytes, CZUBList<ZubDescStr>& lines);

private:
    std::string m_error_bytes;
    CZUBList<ZubDescStr> m_error_lines;
    ZubDescStr* m_output_target;
};

// Copies standard output and standard error into byte streams (dropping a stream without
// destination) and feeds standard input from one, never blocking: each poll writes only
// what the input pipe takes.
class ZPRedirectedProcess : public ZPProcess
{
public:
    // The positions are the owner's and advance as bytes move; null input closes the
    // child's standard input at the first poll.
    ZPRedirectedProcess(bool* terminated_target, std::int32_t* exit_code_target,
                        ZubByteStreamConstIter* input_source, ZubByteStreamIter* output_sink,
                        ZubByteStreamIter* error_sink, ZPProcess** owner_slot);

    void poll() override;
    void detach() override;

private:
    void feed_input();

    ZubByteStreamConstIter* m_input_source;
    ZubByteStreamIter* m_output_sink;
    ZubByteStreamIter* m_error_sink;
};

// Polls the object the owner slot points to, and deletes it when its child has ended (its
// termination then runs here, under the poll-in-progress rule). Any thread.
void fnPollProcess(ZPProcess** owner_slot);
// Under the process-life lock, detaches the object the slot points to, if any.
void fnDetachProcess(ZPProcess** owner_slot);
// True: the launch layer reaps the children, and their ends reach the objects.
bool fnChildrenReapedByToolkit();
// Returns true at once and changes nothing (the children are reaped by the layer).
bool fnWaitForChild(int pid, std::int32_t* exit_code, bool* terminated, bool blocking);
// Delivers the ends of the children that ended since the last call (and of those that no
// poll claimed), deletes detached objects left terminated, polls the detached objects (their
// children must not stall on full pipes that nobody reads) and enforces the kill deadlines
// of stopped children. Main thread.
void fnDispatchProcessTerminations();
