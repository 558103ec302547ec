// ZubTextBreaking::NoBreakAlgorithm: the whole-text breaker: the whole text is one item.
#pragma once

#include "Zub/zublib/diff/ZubTextBreakingAlgorithm.h"

#include <cstdint>

namespace ZubTextBreaking
{

// Counts the chunks' lengths and, after `add_end`, delivers [reset position, end of text)
// with type 0; an empty text has no item. Keeps no text (a chunk is only measured).
//
// Positions, ownership and threads as Algorithm.
class NoBreakAlgorithm : public Algorithm
{
public:
    NoBreakAlgorithm() = default;

    ZubSmartPtr<Algorithm> clone() const override;
    // The text end grows by the chunk's length in units.
    void continue_with_chunk(const ZubDescStr& chunk) override;
    // Item start and text end at `position`, end flag cleared.
    void reset(std::uint64_t position) override;
    void add_end() override;
    // 1039 until `add_end`; then the whole text once (0), then 1.
    int get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type) override;
    // False: the one item has type 0.
    bool is_item_type_significant() const override { return false; }
    // 0: no character changes the state.
    std::int64_t get_state_transition_text_max_length() const override { return 0; }

private:
    NoBreakAlgorithm(const NoBreakAlgorithm& other) = default;

    std::uint64_t m_item_start = 0;
    std::uint64_t m_text_end = 0;
    bool m_end_added = false;
};

} // namespace ZubTextBreaking
