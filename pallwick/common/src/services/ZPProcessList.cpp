#include "pallwick/common/src/services/ZPProcessList.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/services/ZPProcess.h"
#include "pallwick/common/src/services/wxLogCatcher.h"

#include <atomic>
#include <string>
#include <vector>
#include <wx/log.h>

namespace
{
const char* const launch_failure_message =
    "Error while launching the following command: $0. Please see below for details.\n$1";

std::string joined(const std::vector<std::string>& args, const char* separator)
{
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i)
        text += (i ? separator : "") + args[i];
    return text;
}

void replace_all(std::string& text, const std::string& search, const std::string& replacement)
{
    if (search.empty() || search == replacement)
        return;
    for (std::size_t at = text.find(search); at != std::string::npos;
         at = text.find(search, at + replacement.size()))
        text.replace(at, search.size(), replacement);
}

// The output with the task's secrets masked: where the task has a log form, every copy of
// the command line, of its arguments joined by blanks and of the launcher's "execvp(...)"
// form of them becomes the same form of the log form.
ZubDescStr masked_output(const ZPProcessParams& task, const std::vector<std::string>& argv,
                         const ZubDescStr& output)
{
    if (task.log_form.is_empty() || output.is_empty())
        return output;
    std::string masked = ZPLaunch::utf8_bytes(output);
    const std::string shown = ZPLaunch::utf8_bytes(task.log_form);
    replace_all(masked, ZPLaunch::utf8_bytes(task.command_line), shown);
    const std::vector<std::string> shown_args = ZPLaunch::split_command_line(shown);
    if (shown_args.size() == argv.size())
    {
        replace_all(masked, joined(argv, ", "), joined(shown_args, ", "));
        replace_all(masked, joined(argv, " "), joined(shown_args, " "));
    }
    return ZPLaunch::utf8_text(masked);
}

// The argument vector of a task (UTF-8): its texts as they stand, else its command line split
// once.
std::vector<std::string> argument_vector(const ZPProcessParams& task)
{
    if (task.texts.is_empty())
        return ZPLaunch::split_command_line(ZPLaunch::utf8_bytes(task.command_line));
    std::vector<std::string> argv;
    for (auto it = task.texts.Begin(); it != task.texts.End(); ++it)
        argv.push_back(ZPLaunch::utf8_bytes(*it));
    return argv;
}

wxString wx_text(const ZubDescStr& text)
{
    return wxString::FromUTF8(ZPLaunch::utf8_bytes(text));
}
} // namespace

// ---- ZPFixedProcessList ------------------------------------------------------------------

ZPFixedProcessList::ZPFixedProcessList(std::uint32_t count)
{
    if (!items.allocate(count))
        throw ZubError(1024, "ZPFixedProcessList");
}

ZPProcessParams ZPFixedProcessList::get_next_task()
{
    if (next_index < items.nb_elem())
        return items[next_index++].params;
    return ZPProcessParams();
}

void ZPFixedProcessList::set_error(const ZubDescriptiveError& error, std::int32_t exit_status,
                                   const ZubDescStr& output)
{
    if (next_index == 0)
        throw ZubError(1003, "in ZPFixedProcessList::set_error");
    ZPProcessParamsWithReturn& item = items[next_index - 1];
    item.error = error;
    item.returned_exit_status = exit_status;
    item.output = output;
}

// ---- ZPServerState -----------------------------------------------------------------------

ZPServerState::~ZPServerState()
{
    fnDetachProcess(&process);
}

bool ZPServerState::is_finished() const
{
    return std::atomic_ref<bool>(const_cast<bool&>(finished)).load(std::memory_order_acquire);
}

void ZPServerState::stop_running_task()
{
    if (!process || child_id < 0)
        return;
    ZPLaunch::stop_group(child_id);
    if (list)
        list->set_error(ZubDescriptiveError(1004, nullptr), -1, ZubDescStr());
}

void ZPServerState::make_idle()
{
    list = nullptr;
    fnDetachProcess(&process);
}

void ZPServerState::run_next_task()
{
    current_task = list->get_next_task();
    if (current_task.command_line.is_empty())
    {
        stop_running_task();
        make_idle();
        return;
    }
    fnDetachProcess(&process);

    new ZPPipedProcess(&finished, &exit_status, &output, &process);
    const std::vector<std::string> argv = argument_vector(current_task);
    if (wxLog::IsEnabled() && wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT))
        wxLogGeneric(wxLOG_Debug, "About to execute: %s", wx_text(current_task.shown_command()));
    std::atomic_ref<bool>(finished).store(false, std::memory_order_release);
    output = ZubDescStr();

    int child = 0;
    wxString start_error;
    {
        wxLogCatcher catcher;
        if (argv.empty())
            wxLogError("The command to run is empty.");
        else
            child = process->launch(argv, nullptr);
        start_error = catcher.GetBuffer();
    }
    if (child != 0)
    {
        child_id = child;
        return;
    }
    delete process;
    process = nullptr;
    std::atomic_ref<bool>(finished).store(true, std::memory_order_release);
    child_id = -1;
    exit_status = -1;
    start_error.Trim();
    output = ZubDescStr(start_error, ZubEnc::utf8);
}

bool ZPServerState::task_failed() const
{
    return child_id == -1 ||
           (current_task.check_exit_status && exit_status != current_task.expected_exit_status);
}

void ZPServerState::propagate_error()
{
    const ZubDescStr shown_output =
        masked_output(current_task, argument_vector(current_task), output);
    if (!task_failed())
    {
        list->set_error(ZubDescriptiveError(0, nullptr), exit_status, shown_output);
        return;
    }
    const ZubDescStr message = zub_translate(launch_failure_message)
                                   .parameterize(2, current_task.shown_command(), shown_output);
    list->set_error(ZubDescriptiveError(1001, message), exit_status, shown_output);
}

// ---- The runner --------------------------------------------------------------------------

bool fnIsAnyServerFinished(void* slots)
{
    ZPServerStates& states = *static_cast<ZPServerStates*>(slots);
    for (std::uint32_t i = 0; i < states.nb_elem(); ++i)
    {
        ZPServerState& slot = states[i];
        fnPollProcess(&slot.process);
        if (slot.list && slot.is_finished())
            return true;
    }
    return false;
}

namespace
{
// Stops what still runs, tells its lists, and leaves every slot idle; last slot first.
void clean_up(ZPServerStates& slots)
{
    for (std::uint32_t i = slots.nb_elem(); i-- > 0;)
    {
        slots[i].stop_running_task();
        slots[i].make_idle();
    }
}

ZubError end_run(ZPServerStates& slots, int code)
{
    clean_up(slots);
    ZubError::clear_thread_description();
    return ZubError(code);
}

// The run proper, on slots made idle.
ZubError run_lists(ZPServerStates& slots, IZPProcessList* const* lists, int count,
                   bool stop_at_first_failure, ZubRunnableBreaker* breaker)
{
    int completed = 0;
    int next_list = 0;
    for (;;)
    {
        if (completed == count)
            return end_run(slots, 0);

        // Hand out work: at least one pass, more while a slot is idle and lists remain.
        bool any_idle = false;
        do
        {
            any_idle = false;
            for (std::uint32_t i = 0; i < slots.nb_elem(); ++i)
            {
                ZPServerState& slot = slots[i];
                if (!slot.list && next_list < count)
                {
                    slot.list = lists[next_list++];
                    slot.child_id = -2;
                    std::atomic_ref<bool>(slot.finished).store(true, std::memory_order_release);
                }
                // Only a slot whose last task was reported (child -2) starts the next one;
                // a start failure (-1) or an ended child waits for its report.
                if (slot.list && slot.is_finished() && slot.child_id == -2)
                {
                    slot.run_next_task();
                    if (!slot.list)
                        ++completed;
                }
                if (!slot.list)
                    any_idle = true;
            }
        } while (any_idle && next_list < count);
        if (completed == count)
            return end_run(slots, 0);
        if (!breaker)
            return end_run(slots, 1033);

        if (!breaker->vrb_wait_until(&fnIsAnyServerFinished, &slots, -1))
            return end_run(slots, 1004);

        for (std::uint32_t i = 0; i < slots.nb_elem(); ++i)
        {
            ZPServerState& slot = slots[i];
            if (!slot.list || !slot.is_finished())
                continue;
            slot.propagate_error();
            if (!slot.task_failed())
            {
                // Reported: the next pass starts the list's next task.
                slot.child_id = -2;
                continue;
            }
            if (stop_at_first_failure)
                return end_run(slots, 1001);
            ++completed;
            slot.stop_running_task();
            slot.make_idle();
        }
    }
}
} // namespace

ZubError fnRunProcessLists(IZPProcessList* const* lists, int count, bool stop_at_first_failure,
                           unsigned slot_count, ZubRunnableBreaker* breaker)
{
    if (count <= 0)
        return ZubError(0);
    // With no slot nothing could ever finish: refuse rather than wait for ever.
    if (slot_count == 0)
    {
        ZubError::clear_thread_description();
        return ZubError(1003);
    }
    ZPServerStates slots;
    if (!slots.allocate(slot_count))
        throw ZubError(1024, "fnRunProcessLists");
    try
    {
        return run_lists(slots, lists, count, stop_at_first_failure, breaker);
    }
    catch (...)
    {
        // A list that throws ends the run; no child it started is left running.
        for (std::uint32_t i = 0; i < slots.nb_elem(); ++i)
        {
            if (slots[i].process && slots[i].child_id > 0)
                ZPLaunch::stop_group(slots[i].child_id);
            slots[i].make_idle();
        }
        throw;
    }
}
