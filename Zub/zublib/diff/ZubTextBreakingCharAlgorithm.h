// ZubTextBreaking::CharAlgorithm: the character breaker: one item per character, type 0.
#pragma once

#include "Zub/zublib/diff/ZubTextBreakingBuiltInAlgorithm.h"

#include <cstdint>

namespace ZubTextBreaking
{

// One item per character of the chunk's encoding: a UTF-16 surrogate pair or a UTF-8
// sequence is one item as many units long; an invalid unit is an item of its own.
//
// Positions, ownership and threads as Algorithm.
class CharAlgorithm : public BuiltInAlgorithm
{
public:
    CharAlgorithm() = default;

    ZubSmartPtr<Algorithm> clone() const override;
    // The next character [start, end), type 0; 0, 1 or 1039 (see Algorithm). Never fails.
    int get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type) override;
    // 0: every character is an item whatever surrounds it.
    std::int64_t get_state_transition_text_max_length() const override { return 0; }

private:
    CharAlgorithm(const CharAlgorithm& other) = default;
};

} // namespace ZubTextBreaking
