/*
 * Runs a shell command through popen, collecting its output in blocks until end of file; pclose
 * then waits for it and yields its wait status.
 */
#include "tests/support/TestProcess.h"

#include <cstdio>

namespace vindle_test
{
std::string run_command(const std::string& command, int* status)
{
    std::string out;
    int result = -1;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        result = pclose(pipe);
    }
    if (status)
        *status = result;
    return out;
}
} // namespace vindle_test
