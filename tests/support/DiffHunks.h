// The line hunks GNU diff's normal output or git's -U0 output reports, for tests that check
// a comparison against those peers. Header-only.
#pragma once

#include "Zub/zublib/sequence/SRange2.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vindle_test
{

// Line hunks (0-based, half-open, per side) of GNU diff's normal output or git's -U0.
inline std::vector<Zub::SRange2<unsigned long long>> line_hunks(const std::string& output, bool git)
{
    using ull = unsigned long long;
    using Range = Zub::SRange2<ull>;
    std::vector<Range> hunks;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        ull s0 = 0, n0 = 1, s1 = 0, n1 = 1;
        if (git)
        {
            if (line.rfind("@@ -", 0) != 0)
                continue;
            const char* at = line.c_str() + 4;
            char* next = nullptr;
            s0 = std::strtoull(at, &next, 10);
            if (*next == ',')
                n0 = std::strtoull(next + 1, &next, 10);
            s1 = std::strtoull(next + 2, &next, 10);
            if (*next == ',')
                n1 = std::strtoull(next + 1, &next, 10);
            // An empty side names the line before the hunk.
            hunks.emplace_back(n0 ? s0 - 1 : s0, n1 ? s1 - 1 : s1, (n0 ? s0 - 1 : s0) + n0,
                               (n1 ? s1 - 1 : s1) + n1);
            continue;
        }
        if (line.empty() || line[0] < '0' || line[0] > '9')
            continue;
        const std::vector<Range> one = [&]
        {
            ull r[2][2];
            char kind = 0;
            const char* at = line.c_str();
            char* next = nullptr;
            for (int side = 0; side < 2; ++side)
            {
                r[side][0] = r[side][1] = std::strtoull(at, &next, 10);
                if (*next == ',')
                    r[side][1] = std::strtoull(next + 1, &next, 10);
                if (side == 0)
                    kind = *next++;
                at = next;
            }
            return std::vector<Range>{Range(kind == 'a' ? r[0][0] : r[0][0] - 1,
                                            kind == 'd' ? r[1][0] : r[1][0] - 1,
                                            kind == 'a' ? r[0][0] : r[0][1],
                                            kind == 'd' ? r[1][0] : r[1][1])};
        }();
        hunks.push_back(one[0]);
    }
    return hunks;
}

// The offsets at which the lines of `text` start, 0 first.
inline std::vector<unsigned long long> line_starts(const std::string& text)
{
    std::vector<unsigned long long> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    return starts;
}

// Whether a change overlaps line `line` of side `side` (its bytes, from the side's line
// starts).
inline bool line_meets_a_change(const std::vector<Zub::SRange2<unsigned long long>>& changes,
                                const std::vector<unsigned long long>& starts, int side,
                                unsigned long long line)
{
    const unsigned long long from = starts[line], to = starts[line + 1];
    for (const auto& c : changes)
        if (c.start[side] < to && c.end[side] > from)
            return true;
    return false;
}

} // namespace vindle_test
