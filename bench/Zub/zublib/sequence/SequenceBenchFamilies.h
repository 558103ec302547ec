// The seeded byte pairs the sequence matchers are measured on, built once per process from
// the line families of tests/support/LCSInputs.h: 1,000,000 lines with 1 % scattered edits,
// the same with same-length replacements only, every line changed, half the lines edited,
// lines from 8 distinct texts, and one 620 KB line with scattered byte edits.
#pragma once

#include "tests/support/PositionalComparison.h"

#include <random>
#include <string>
#include <vector>

namespace vindle_bench
{

struct SFamily
{
    const char* name;
    std::string a, b;
};

inline const std::vector<SFamily>& sequence_families()
{
    static const std::vector<SFamily> all = []
    {
        using namespace vindle_test;
        std::vector<SFamily> made;
        const auto add = [&made](const char* name, const SGeneratedPair& pair)
        { made.push_back({name, joined(pair.a), joined(pair.b)}); };
        add("one-percent", edited_family(1, 1000000, 0.01));
        add("same-length", same_length_family(3, 1000000, 0.01));
        add("every-line", every_line_changed(2, 100000));
        add("half", edited_family(5, 100000, 0.5));
        add("eight-texts", handful_family(4, 100000, 8, 10000));
        SFamily line{"long-line", long_line_family(6, 100000, 500, 0).first, {}};
        line.a.resize(620 * 1024, 'x');
        line.b = line.a;
        std::mt19937_64 rng(6);
        for (size_t i = 0; i < line.b.size() / 1000; ++i)
            line.b[rng() % line.b.size()] ^= 0x20;
        made.push_back(line);
        return made;
    }();
    return all;
}

} // namespace vindle_bench
