// Helpers of the process tests: UTF-8 texts, holders built from argument vectors, waiting
// for a holder while dispatching terminations as the main thread's runnable list does, and
// looking at processes through /proc.
#pragma once

#include "pallwick/common/src/services/ZPLaunch.h"
#include "pallwick/common/src/services/ZPProcessHolder.h"
#include "tests/support/TestProcess.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <thread>

namespace vindle_test
{
inline ZubDescStr u8(const std::string& text)
{
    return ZPLaunch::utf8_text(text);
}

inline std::string str(const ZubDescStr& text)
{
    return ZPLaunch::utf8_bytes(text);
}

inline const char* argv_child()
{
    return VINDLE_ARGV_CHILD;
}

// Puts the arguments into the holder's ready vector and `command` (their blank-joined text).
inline void set_arguments(ZPProcessHolder& holder, std::initializer_list<std::string> argv)
{
    std::string command;
    holder.arguments.Empty();
    for (const std::string& arg : argv)
    {
        holder.arguments.AddTail(u8(arg));
        command += (command.empty() ? "" : " ") + arg;
    }
    holder.command = u8(command);
}

// Polls the holder every millisecond, dispatching terminations in between, until it has
// finished; false after `seconds`.
inline bool wait_for(ZPProcessHolder& holder, double seconds = 20)
{
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline)
    {
        fnDispatchProcessTerminations();
        if (holder.poll_for_termination())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Dispatches until `done` answers true; false after `seconds`.
template <class Done>
bool dispatch_until(Done&& done, double seconds = 20)
{
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline)
    {
        fnDispatchProcessTerminations();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The state letter of /proc/<pid>/stat ('Z' zombie), or 0 when the process is gone.
inline char process_state(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Field `index` (1-based, after the command) of /proc/<pid>/stat: 5 is the process group.
inline long stat_field(int pid, int index)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    std::size_t pos = line.rfind(')') + 2;
    for (int i = 3; i < index; ++i)
        pos = line.find(' ', pos) + 1;
    return std::stol(line.substr(pos));
}

inline std::string stream_text(ZubByteStream& stream)
{
    std::uint64_t length = 0;
    stream.get_length(length);
    std::string bytes(length, '\0');
    if (length)
        stream.read(0, bytes.data(), length);
    return bytes;
}
} // namespace vindle_test
