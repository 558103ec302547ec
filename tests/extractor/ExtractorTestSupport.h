// What the extractor tests share: a scratch folder, whole files, and runs of the built
// program with its standard error and exit status.
#pragma once

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace extractor_test
{
using vindle_test::read_file;
using vindle_test::write_file;

// A new folder under the process's temporary folder, removed with the object.
struct ScratchFolder
{
    std::filesystem::path path;
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "extractor-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// One run of a program: what it wrote on each stream and its exit status as a shell sees
// it (128 + n after signal n).
struct SRun
{
    std::string out;
    std::string err;
    int status = -1;
};

// Runs `command` (a shell command line) in `folder` with the environment prefix `env`.
inline SRun run_program(const std::string& command, const std::string& folder,
                        const std::string& env = "LC_ALL=C.UTF-8")
{
    const std::string err_file = folder + "/.stderr";
    int status = -1;
    SRun run;
    run.out = vindle_test::run_command("cd " + vindle_test::shell_quoted(folder) + " && env " +
                                           env + " " + command + " 2>" +
                                           vindle_test::shell_quoted(err_file),
                                       &status);
    run.err = read_file(err_file);
    std::filesystem::remove(err_file);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
} // namespace extractor_test
