// Helpers of the three-way merge tests: change lists from vectors, blocks as tuples, the
// change lists of a generated family, and merged segment lists rendered as lines.
#pragma once

#include "Zub/zublib/diff/ZubLCSDiff.h"
#include "tests/support/LCSInputs.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace vindle_test
{
using Change = ZubLCSDiff::SChange;
using Segment = ZubLCSDiff::SOutput;

inline Change ch(int32_t inserted, int32_t deleted, int32_t line0, int32_t line1,
                 uint32_t flags = 0)
{
    return Change{inserted, deleted, line0, line1, flags};
}

inline void fill(CombStorage<Change>& list, const ChangeList& changes)
{
    list.set_nb_elem(0);
    for (const auto& c : changes)
        list.push(c);
}

// first A, end A, first B, end B, then start and end on ancestor, left, right.
using BlockRow = std::array<int32_t, 10>;

inline BlockRow row(const ZubLCSDiff::SConflict& b)
{
    return {b.first_change[0], b.end_change[0], b.first_change[1], b.end_change[1],
            b.start[0],        b.end[0],        b.start[1],        b.end[1],
            b.start[2],        b.end[2]};
}

inline std::vector<BlockRow> rows(const CombStorage<ZubLCSDiff::SConflict>& blocks)
{
    std::vector<BlockRow> out;
    for (uint32_t i = 0; i < blocks.nb_elem(); ++i)
        out.push_back(row(blocks[i]));
    return out;
}

// The three inputs of a merge and the two change lists (forward unless `reverse`).
struct SMergeInputs
{
    SMergeInputs(const Lines& ancestor, const Lines& left, const Lines& right,
                 bool reverse = false)
        : texts{ancestor, left, right}
    {
        for (int s = 0; s < 3; ++s)
            inputs[s] = ZubSmartPtr<StringVectorInput>(new StringVectorInput(texts[s]));
        ZubLCSDiff::SComputeOptions options;
        options.forward_order = !reverse;
        ZubLCSDiff engine;
        code = engine.compute_difference(*inputs[0], *inputs[1], list_a, nullptr, &options);
        if (code == 0)
            code = engine.compute_difference(*inputs[0], *inputs[2], list_b, nullptr, &options);
    }
    const CombStorage<Change>* lists[2] = {&list_a, &list_b};
    ZubLCSDiff::Input* raw_inputs[3] = {nullptr, nullptr, nullptr};
    ZubLCSDiff::Input* const* input_array()
    {
        for (int s = 0; s < 3; ++s)
            raw_inputs[s] = inputs[s].pointer();
        return raw_inputs;
    }

    Lines texts[3];
    ZubSmartPtr<StringVectorInput> inputs[3];
    CombStorage<Change> list_a;
    CombStorage<Change> list_b;
    int code = 0;
};

// The segments as lines: side lines from `texts`, marker m as `markers[m]`.
inline Lines render(const CombStorage<Segment>& output, const Lines texts[3],
                    const std::vector<std::string>& markers)
{
    Lines out;
    for (uint32_t i = 0; i < output.nb_elem(); ++i)
    {
        const Segment& s = output[i];
        if (s.side == 3)
        {
            out.push_back(markers[size_t(s.start)]);
            continue;
        }
        for (int32_t k = 0; k < s.count; ++k)
            out.push_back(texts[s.side][size_t(s.start + k)]);
    }
    return out;
}
// The conflicts of a merged text: its lines that start with "<<<<<<<".
inline size_t count_conflicts(const std::string& merged)
{
    size_t count = 0;
    std::istringstream in(merged);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("<<<<<<<", 0) == 0)
            ++count;
    return count;
}

} // namespace vindle_test
