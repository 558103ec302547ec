// Helpers of the process-list tests: the task child and its marker files, a list that
// records every outcome reported to it, and a breaker that dispatches terminations as the
// user interfaces' yield does.
#pragma once

#include "pallwick/common/src/services/ZPProcessList.h"
#include "tests/pallwick/common/src/services/NQUserInterfaceFakes.h"
#include "tests/pallwick/common/src/services/ProcessTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace vindle_test
{
inline const char* task_child()
{
    return VINDLE_TASK_CHILD;
}

// What the task child wrote to its marker: its arguments and its start and end times (us).
struct SMarker
{
    bool exists = false;
    long long start = -1;
    long long end = -1;
    std::vector<std::string> args;
};

inline SMarker read_marker(const std::string& path)
{
    SMarker m;
    std::ifstream in(path);
    m.exists = in.good();
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("start ", 0) == 0)
            m.start = std::stoll(line.substr(6));
        else if (line.rfind("end ", 0) == 0)
            m.end = std::stoll(line.substr(4));
        else if (line.rfind("arg ", 0) == 0)
            m.args.push_back(line.substr(4));
    }
    return m;
}

// A task running the task child with `options`, given as an argument vector; the command
// line is the blank-joined text.
inline ZPProcessParams child_task(std::initializer_list<std::string> options)
{
    ZPProcessParams task;
    std::string line = task_child();
    task.texts.AddTail(u8(task_child()));
    for (const std::string& option : options)
    {
        task.texts.AddTail(u8(option));
        line += " " + option;
    }
    task.command_line = u8(line);
    return task;
}

struct SReport
{
    int code;
    std::string message;
    int exit_status;
    std::string output;
};

class RecordingList : public ZPFixedProcessList
{
public:
    explicit RecordingList(std::initializer_list<ZPProcessParams> tasks)
        : ZPFixedProcessList(static_cast<std::uint32_t>(tasks.size()))
    {
        std::uint32_t i = 0;
        for (const ZPProcessParams& task : tasks)
            items[i++].params = task;
    }
    void set_error(const ZubDescriptiveError& error, std::int32_t exit_status,
                   const ZubDescStr& output) override
    {
        reports.push_back({error.code(),
                           error.description() ? str(error.description()->message) : "",
                           exit_status, str(output)});
        ZPFixedProcessList::set_error(error, exit_status, output);
    }
    std::vector<SReport> reports;
};

// Yields after dispatching terminations; refuses once `stop` says so, or after 30 s.
class DispatchingBreaker : public ZubRunnableBreaker
{
public:
    bool vrb_yield() override
    {
        fnDispatchProcessTerminations();
        ++yields;
        if (stop && stop())
            return false;
        return std::chrono::steady_clock::now() < m_deadline;
    }
    std::function<bool()> stop;
    int yields = 0;

private:
    std::chrono::steady_clock::time_point m_deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(30);
};

// A user interface whose yield dispatches terminations and refuses once `stop` says so.
class DispatchingUserInterface : public FakeUserInterface
{
public:
    bool yield() override
    {
        fnDispatchProcessTerminations();
        return !(stop && stop());
    }
    std::function<bool()> stop;
};

// Whether the process has gone (reaped) or is a zombie nobody waits for, dispatching
// meanwhile (the launcher enforces its kill deadlines there).
inline bool process_gone(int pid, double seconds = 10)
{
    return dispatch_until(
        [&]
        {
            const char state = process_state(pid);
            return state == 0 || state == 'Z';
        },
        seconds);
}

inline int read_pid(const std::string& path)
{
    int pid = -1;
    std::ifstream(path) >> pid;
    return pid;
}
// The live processes (zombies excepted) whose arguments include one containing `text`.
inline int processes_with_argument(const std::string& text)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path().string() + "/cmdline", std::ios::binary);
        const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (args.find(text) != std::string::npos)
            ++count;
    }
    return count;
}

} // namespace vindle_test
