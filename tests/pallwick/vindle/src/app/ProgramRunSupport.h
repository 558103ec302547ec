// Runs of the built program for the command-line tests: `vindle args` in a folder with a
// fresh home, no display and the guard that aborts at GTK's start functions preloaded; its
// exit status and both outputs.
#pragma once

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace vindle_test
{
struct SProgramRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// `wrapper` goes around the program (strace).
inline SProgramRun run_vindle(const std::string& dir, const std::string& args,
                              const std::string& wrapper = "")
{
    const std::string out = dir + "/stdout", err = dir + "/stderr";
    std::filesystem::create_directories(dir + "/home");
    SProgramRun run;
    run_command("cd " + shell_quoted(dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + dir +
                    "/home XDG_CONFIG_HOME=" + dir + "/home/config G_DEBUG=fatal-criticals "
                    "LD_PRELOAD=" VINDLE_NO_GTK_INIT_PATH " " + wrapper + " " VINDLE_PATH " " +
                    args + " >" + out + " 2>" + err + " </dev/null",
                &run.status);
    run.status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    run.out = read_file(out);
    run.err = read_file(err);
    return run;
}
} // namespace vindle_test
