#include "pallwick/common/src/services/ZPProcess.h"

#include "Zub/zublib/core/ZubCriticalSection.h"
#include "Zub/zublib/core/ZubLocker.h"

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <unistd.h>
#include <wx/convauto.h>
#include <wx/log.h>
#include <wx/string.h>

namespace
{
struct SProcessState
{
    ZubCriticalSection life_lock;
    ZubCriticalSection poll_flag_lock;
    // Polls running (a count rather than a flag, so that a nested poll does not end the
    // outer one's protection); guarded by poll_flag_lock.
    int polls_in_progress = 0;
    // The objects waiting for their child's end, by pid; and the detached objects whose end
    // was only recorded (a poll was running) for the next dispatch to delete. Guarded by
    // `mutex`, taken after the locks above and never around a call into an object.
    std::mutex mutex;
    std::map<int, ZPProcess*> by_pid;
    std::vector<ZPProcess*> orphans;
};

// Never destroyed: children may end while static objects go away at exit.
SProcessState& state()
{
    static SProcessState* instance = new SProcessState;
    return *instance;
}

constexpr int infinite = -1;

void forget_pid(ZPProcess* process, int pid)
{
    SProcessState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.by_pid.find(pid);
    if (it != s.by_pid.end() && it->second == process)
        s.by_pid.erase(it);
}

ZPProcess* take_by_pid(int pid)
{
    SProcessState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.by_pid.find(pid);
    if (it == s.by_pid.end())
        return nullptr;
    ZPProcess* process = it->second;
    s.by_pid.erase(it);
    return process;
}

// Reads what `fd` has now, without blocking, handing each piece to `write`; closes the
// descriptor at end of file or on a read error.
template <class Write>
void drain_fd(int& fd, Write&& write)
{
    char buffer[65536];
    while (fd >= 0)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
        {
            write(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        ZPLaunch::close_fd(fd);
    }
}

void delete_quietly(ZPProcess* process)
{
    wxLogNull no_log;
    delete process;
}
// Deletes an object whose end was recorded (it may wait in the orphans); the process-life
// lock is held.
void delete_recorded(ZPProcess* process)
{
    {
        SProcessState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        std::erase(s.orphans, process);
    }
    delete_quietly(process);
}
} // namespace

// ---- ZPProcess ---------------------------------------------------------------------------

ZPProcess::ZPProcess(bool* terminated_target, std::int32_t* exit_code_target,
                     ZPProcess** owner_slot)
    : m_terminated_target(terminated_target), m_exit_code_target(exit_code_target),
      m_owner_slot(owner_slot)
{
    if (m_owner_slot)
        *m_owner_slot = this;
}

ZPProcess::~ZPProcess()
{
    if (m_child.pid > 0)
        forget_pid(this, m_child.pid);
    ZPLaunch::close_fd(m_child.input);
    ZPLaunch::close_fd(m_child.output);
    ZPLaunch::close_fd(m_child.error);
    if (m_owner_slot && *m_owner_slot == this)
        *m_owner_slot = nullptr;
}

int ZPProcess::launch(const std::vector<std::string>& argv, const std::vector<std::string>* envp,
                      const std::vector<std::string>* shown_argv)
{
    SProcessState& s = state();
    // Held across the start, so that a dispatch that claims the child's end at once finds
    // this object.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!ZPLaunch::start(argv, envp, m_child, shown_argv))
        return 0;
    s.by_pid[m_child.pid] = this;
    return m_child.pid;
}

void ZPProcess::poll() {}

void ZPProcess::detach()
{
    if (m_owner_slot && *m_owner_slot == this)
        *m_owner_slot = nullptr;
    m_owner_slot = nullptr;
    m_terminated_target = nullptr;
    m_exit_code_target = nullptr;
}

void ZPProcess::set_terminated(bool terminated)
{
    std::atomic_ref<bool>(m_terminated).store(terminated, std::memory_order_release);
    if (m_terminated_target)
        std::atomic_ref<bool>(*m_terminated_target).store(terminated, std::memory_order_release);
}

void ZPProcess::store_exit_code(int exit_code)
{
    if (m_exit_code_target)
        std::atomic_ref<std::int32_t>(*m_exit_code_target)
            .store(exit_code, std::memory_order_release);
}

void ZPProcess::OnTerminate(int pid, int exit_code)
{
    (void)pid;
    SProcessState& s = state();
    {
        ZubLocker flag_lock(&s.poll_flag_lock);
        flag_lock.lock(infinite, 0);
        if (s.polls_in_progress > 0)
        {
            // The running poll, or the owner's next one, deletes the object; a detached
            // object has no owner to poll it, so the next dispatch does.
            set_terminated(true);
            store_exit_code(exit_code);
            if (!m_owner_slot)
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                s.orphans.push_back(this);
            }
            return;
        }
    }
    ZubLocker life_lock(&s.life_lock);
    life_lock.lock(infinite, 0);
    set_terminated(true);
    store_exit_code(exit_code);
    if (m_owner_slot)
    {
        if (*m_owner_slot)
            (*m_owner_slot)->poll();
        *m_owner_slot = nullptr;
        m_owner_slot = nullptr;
    }
    delete_quietly(this);
}

void ZPProcess::drain(int& fd, std::string* sink)
{
    drain_fd(fd,
             [sink](const char* bytes, std::size_t n)
             {
                 if (sink)
                     sink->append(bytes, n);
             });
}

void ZPProcess::drain(int& fd, ZubByteStreamIter* sink)
{
    drain_fd(fd,
             [sink](const char* bytes, std::size_t n)
             {
                 if (sink)
                     sink->write(bytes, static_cast<std::uint64_t>(n));
             });
}

// ---- ZPPipedProcess ----------------------------------------------------------------------

ZPPipedProcess::ZPPipedProcess(bool* terminated_target, std::int32_t* exit_code_target,
                               ZubDescStr* output_target, ZPProcess** owner_slot)
    : ZPProcess(terminated_target, exit_code_target, owner_slot), m_output_target(output_target)
{
}

void ZPPipedProcess::poll()
{
    drain(m_child.output, static_cast<std::string*>(nullptr));
    read_error_line();
}

bool ZPPipedProcess::read_error_line()
{
    const std::size_t before = m_error_bytes.size();
    drain(m_child.error, &m_error_bytes);
    return m_error_bytes.size() != before;
}

void ZPPipedProcess::detach()
{
    m_output_target = nullptr;
    ZPProcess::detach();
}

void ZPPipedProcess::OnTerminate(int pid, int exit_code)
{
    {
        // Under the lock: a poll on another thread may be draining the same pipes.
        ZubLocker life_lock(&state().life_lock);
        life_lock.lock(infinite, 0);
        drain(m_child.output, static_cast<std::string*>(nullptr));
        while (read_error_line())
        {
        }
        split_lines(m_error_bytes, m_error_lines);
        if (m_output_target)
            *m_output_target =
                ZubDescStr::join(m_error_lines, ZPLaunch::utf8_text("\r\n"), ZubEnc::utf8);
    }
    ZPProcess::OnTerminate(pid, exit_code);
}

void ZPPipedProcess::split_lines(const std::string& bytes, CZUBList<ZubDescStr>& lines)
{
    lines.Empty();
    if (bytes.empty())
        return;
    wxConvAuto conversion;
    const wxString text(bytes.data(), conversion, bytes.size());
    wxString line;
    bool pending = false;
    for (auto it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar ch = *it;
        if (ch == '\n' || ch == '\r')
        {
            if (ch == '\r')
            {
                auto next = it;
                if (++next != text.end() && *next == '\n')
                    it = next;
            }
            lines.AddTail(ZubDescStr(line, ZubEnc::utf8));
            line.clear();
            pending = false;
            continue;
        }
        line += ch;
        pending = true;
    }
    if (pending)
        lines.AddTail(ZubDescStr(line, ZubEnc::utf8));
}

// ---- ZPRedirectedProcess -----------------------------------------------------------------

ZPRedirectedProcess::ZPRedirectedProcess(bool* terminated_target, std::int32_t* exit_code_target,
                                         ZubByteStreamConstIter* input_source,
                                         ZubByteStreamIter* output_sink,
                                         ZubByteStreamIter* error_sink, ZPProcess** owner_slot)
    : ZPProcess(terminated_target, exit_code_target, owner_slot), m_input_source(input_source),
      m_output_sink(output_sink), m_error_sink(error_sink)
{
}

void ZPRedirectedProcess::poll()
{
    drain(m_child.output, m_output_sink);
    drain(m_child.error, m_error_sink);
    if (!m_input_source)
        ZPLaunch::close_fd(m_child.input);
    else if (m_child.input >= 0 && !is_terminated())
        feed_input();
}

// Writes what the input pipe takes now, draining the output pipes after every write so
// that a child busy writing before it reads never stalls the exchange.
void ZPRedirectedProcess::feed_input()
{
    for (;;)
    {
        std::uint64_t available = 0;
        const std::uint8_t* chunk = m_input_source->get_chunk(available, 1 << 20, false);
        if (!chunk || available == 0)
        {
            // End of the input: the child sees end of file.
            ZPLaunch::close_fd(m_child.input);
            m_input_source = nullptr;
            return;
        }
        const ssize_t n = ::write(m_child.input, chunk, static_cast<std::size_t>(available));
        if (n > 0)
        {
            m_input_source->set_position(m_input_source->get_position() +
                                         static_cast<std::uint64_t>(n));
            drain(m_child.output, m_output_sink);
            drain(m_child.error, m_error_sink);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // EPIPE: the child closed its input; forget the rest.
        ZPLaunch::close_fd(m_child.input);
        m_input_source = nullptr;
        return;
    }
}

void ZPRedirectedProcess::detach()
{
    poll();
    m_input_source = nullptr;
    m_output_sink = nullptr;
    m_error_sink = nullptr;
    ZPProcess::detach();
}

// ---- Process-wide operations -------------------------------------------------------------

void fnPollProcess(ZPProcess** owner_slot)
{
    SProcessState& s = state();
    ZubLocker life_lock(&s.life_lock);
    life_lock.lock(infinite, 0);
    ZPProcess* process = owner_slot ? *owner_slot : nullptr;
    if (!process)
        return;
    {
        ZubLocker flag_lock(&s.poll_flag_lock);
        flag_lock.lock(infinite, 0);
        ++s.polls_in_progress;
    }
    process->poll();
    int exit_code = 0;
    const int pid = process->get_pid();
    if (!process->is_terminated() && pid > 0 && ZPLaunch::claim_end(pid, exit_code))
    {
        forget_pid(process, pid);
        // Only records the end: a poll is in progress.
        process->OnTerminate(pid, exit_code);
    }
    ZubLocker flag_lock(&s.poll_flag_lock);
    flag_lock.lock(infinite, 0);
    --s.polls_in_progress;
    if (process->is_terminated())
    {
        process->detach();
        delete_recorded(process);
    }
    flag_lock.release();
    life_lock.release();
}

void fnDetachProcess(ZPProcess** owner_slot)
{
    SProcessState& s = state();
    ZubLocker life_lock(&s.life_lock);
    life_lock.lock(infinite, 0);
    ZPProcess* process = owner_slot ? *owner_slot : nullptr;
    if (!process)
        return;
    process->detach();
    // An end recorded during a poll waits for the owner's next poll, which will not come.
    if (process->is_terminated())
        delete_recorded(process);
}

bool fnChildrenReapedByToolkit()
{
    return true;
}

bool fnWaitForChild(int pid, std::int32_t* exit_code, bool* terminated, bool blocking)
{
    (void)pid;
    (void)exit_code;
    (void)terminated;
    (void)blocking;
    return true;
}

void fnDispatchProcessTerminations()
{
    for (const auto& [pid, exit_code] : ZPLaunch::claim_ended_children())
        if (ZPProcess* process = take_by_pid(pid))
            process->OnTerminate(pid, exit_code);

    SProcessState& s = state();
    ZubLocker life_lock(&s.life_lock);
    life_lock.lock(infinite, 0);
    std::vector<ZPProcess*> orphans;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        orphans.swap(s.orphans);
    }
    for (ZPProcess* process : orphans)
        delete_quietly(process);

    std::vector<ZPProcess*> detached;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const auto& [pid, process] : s.by_pid)
            if (process->is_detached())
                detached.push_back(process);
    }
    // Objects leave the table only under the process-life lock, which is held here.
    for (ZPProcess* process : detached)
        process->poll();
}
