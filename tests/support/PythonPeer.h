// python3 as a peer: runs a script over an input file and hands back its output lines.
#pragma once

#include "tests/support/TempFile.h"
#include "tests/support/TestProcess.h"

#include <sstream>
#include <string>
#include <vector>

namespace vindle_test
{
// Runs the python3 `script` over `input` (a UTF-8 file it gets as argv[1]); returns its
// output lines, empty when python3 fails.
inline std::vector<std::string> run_python(const std::string& script, const std::string& input)
{
    TempFile code(script);
    TempFile data(input);
    int status = -1;
    const std::string out = run_command("python3 " + code.path + " " + data.path, &status);
    std::vector<std::string> lines;
    if (status != 0)
        return lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
} // namespace vindle_test
