// The generated three-way family of the merge tests and benchmarks: an ancestor of distinct
// lines, a left and a right text that each edit scattered sites, some right sites being
// left sites edited differently or identically. Header-only, beside LCSInputs.h.
#pragma once

#include "tests/support/LCSInputs.h"

#include <cstdint>
#include <random>
#include <vector>

namespace vindle_test
{
struct SThreeWayFamily
{
    Lines ancestor;
    Lines left;
    Lines right;
    // Both sides' edits applied (an identical edit once): the merge when nothing
    // conflicts, as in the clean variant without differently edited sites.
    Lines merged;
};

// `n` ancestor lines; left and right each edit `sites` distinct lines (site s: s % 3 == 0
// replaced, 1 deleted, 2 followed by an inserted line). `different` right sites are left
// sites edited differently (a deletion becomes a replacement, other edits take other
// lines), `identical` more are left sites edited the same way, the others are free. With
// `clean`, no free right site lies within two lines of a left site. Every line is distinct
// except those of the identical edits.
inline SThreeWayFamily three_way_family(uint64_t seed, size_t n, size_t sites, size_t different,
                                        size_t identical, bool clean = false)
{
    std::mt19937_64 rng(seed);
    uint64_t serial = 0;
    SThreeWayFamily family;
    family.ancestor = distinct_lines(rng, n, serial);
    // 0 untouched, 1 edited by the left, 2 by the right; 3 near a left site (clean only).
    std::vector<uint8_t> owner(n, 0);
    std::vector<size_t> left_sites;
    while (left_sites.size() < sites && left_sites.size() < n / 4)
    {
        const size_t s = size_t(rng() % n);
        if (owner[s] != 0)
            continue;
        owner[s] = 1;
        left_sites.push_back(s);
    }
    if (clean)
        for (size_t s : left_sites)
            for (size_t d = s >= 2 ? s - 2 : 0; d <= s + 2 && d < n; ++d)
                if (owner[d] == 0)
                    owner[d] = 3;
    // Per ancestor line: what each side does (0 keep, 1 replace, 2 delete, 3 insert after)
    // and the new line it uses.
    std::vector<uint8_t> left_edit(n, 0), right_edit(n, 0);
    std::vector<std::string> left_new(n), right_new(n);
    auto kind_of = [](size_t s) { return uint8_t(1 + s % 3); };
    for (size_t s : left_sites)
    {
        left_edit[s] = kind_of(s);
        if (left_edit[s] != 2)
            left_new[s] = random_line(rng, serial++);
    }
    size_t shared = 0;
    for (size_t k = 0; k < left_sites.size() && shared < different + identical; ++k, ++shared)
    {
        const size_t s = left_sites[k];
        if (shared < different)
        {
            right_edit[s] = left_edit[s] == 2 ? 1 : left_edit[s];
            right_new[s] = random_line(rng, serial++);
        }
        else
        {
            right_edit[s] = left_edit[s];
            right_new[s] = left_new[s];
        }
    }
    size_t placed = shared;
    while (placed < sites && placed < n / 4)
    {
        const size_t s = size_t(rng() % n);
        if (owner[s] != 0)
            continue;
        owner[s] = 2;
        right_edit[s] = kind_of(s);
        if (right_edit[s] != 2)
            right_new[s] = random_line(rng, serial++);
        ++placed;
    }
    auto build = [&](const std::vector<uint8_t>& edit, const std::vector<std::string>& fresh,
                     Lines& out) {
        out.reserve(n + n / 100);
        for (size_t i = 0; i < n; ++i)
        {
            switch (edit[i])
            {
            case 1:
                out.push_back(fresh[i]);
                break;
            case 2:
                break;
            case 3:
                out.push_back(family.ancestor[i]);
                out.push_back(fresh[i]);
                break;
            default:
                out.push_back(family.ancestor[i]);
            }
        }
    };
    build(left_edit, left_new, family.left);
    build(right_edit, right_new, family.right);
    std::vector<uint8_t> both_edit(left_edit);
    std::vector<std::string> both_new(left_new);
    for (size_t i = 0; i < n; ++i)
        if (both_edit[i] == 0 && right_edit[i] != 0)
        {
            both_edit[i] = right_edit[i];
            both_new[i] = right_new[i];
        }
    build(both_edit, both_new, family.merged);
    return family;
}
} // namespace vindle_test
