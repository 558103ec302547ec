// Test child of the process-list tests. Options (all others are only recorded):
//   --task-marker=FILE    writes "start <us>", one "arg <text>" line per argument (argv[0]
//                         first) and, when it gets that far, "end <us>" (monotonic clock)
//   --task-sleep=MS       sleeps before ending
//   --task-stderr=TEXT    writes TEXT and a line feed to standard error
//   --task-stdout=N       writes N bytes to standard output
//   --task-grandchild=FILE starts a child (in this process group) that sleeps 60 s and
//                         writes that child's pid to FILE
//   --task-exit=N         exits with N (default 0)
#include "Zub/zublib/core/ZubLeakCheckHooks.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
long long now_us()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* value_of(const char* arg, const char* option)
{
    const std::size_t n = std::strlen(option);
    return std::strncmp(arg, option, n) == 0 ? arg + n : nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    std::string marker;
    long sleep_ms = 0;
    int exit_code = 0;
    for (int i = 1; i < argc; ++i)
        if (const char* v = value_of(argv[i], "--task-marker="))
            marker = v;
    std::ofstream out;
    if (!marker.empty())
    {
        out.open(marker, std::ios::app);
        out << "start " << now_us() << "\n";
        for (int i = 0; i < argc; ++i)
            out << "arg " << argv[i] << "\n";
        out.flush();
    }
    for (int i = 1; i < argc; ++i)
    {
        if (const char* v = value_of(argv[i], "--task-sleep="))
            sleep_ms = std::atol(v);
        else if (const char* v = value_of(argv[i], "--task-exit="))
            exit_code = std::atoi(v);
        else if (const char* v = value_of(argv[i], "--task-stderr="))
            std::fprintf(stderr, "%s\n", v);
        else if (const char* v = value_of(argv[i], "--task-stdout="))
            for (long n = std::atol(v); n > 0; --n)
                std::fputc('x', stdout);
        else if (const char* v = value_of(argv[i], "--task-grandchild="))
        {
            const pid_t pid = ::fork();
            if (pid == 0)
            {
                ::sleep(60);
                ::_exit(0);
            }
            std::ofstream(v) << pid << "\n";
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
    if (out.is_open())
        out << "end " << now_us() << "\n";
    return exit_code;
}
