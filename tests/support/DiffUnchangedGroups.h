// GNU diff's unchanged groups of two files as associations: 0-based half-open line
// ranges, side 0 the first file. For tests that take diff's own alignment as the peer.
#pragma once

#include "Zub/zublib/sequence/SRange2.h"
#include "tests/support/TestProcess.h"

#include <sstream>
#include <string>
#include <vector>

namespace vindle_test
{

// `files` is the two paths, shell-quoted; `status` receives diff's wait status.
inline std::vector<Zub::SRange2<unsigned long long>> diff_unchanged_groups(const std::string& files,
                                                                          int* status)
{
    const std::string groups = run_command(
        "diff --unchanged-group-format='%df %dl %dF %dL\n' --old-group-format='' "
        "--new-group-format='' --changed-group-format='' " + files,
        status);
    std::vector<Zub::SRange2<unsigned long long>> out;
    std::istringstream in(groups);
    for (unsigned long long f0, l0, f1, l1; in >> f0 >> l0 >> f1 >> l1;)
        out.emplace_back(f0 - 1, f1 - 1, l0, l1);
    return out;
}

} // namespace vindle_test
