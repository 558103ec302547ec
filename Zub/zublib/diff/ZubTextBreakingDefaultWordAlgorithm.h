// ZubTextBreaking::DefaultWordAlgorithm: the word breaker: runs of letters and runs of
// digits are items, every other character is an item of its own, typed by its word class.
#pragma once

#include "Zub/zublib/diff/ZubTextBreakingBuiltInAlgorithm.h"

#include <cstdint>

namespace ZubTextBreaking
{

// Word classes, which are also the item types, from the character's Unicode general
// category (ZubUnicode::get_general_category, Cn for characters without a row):
//   0 none (Cc, Cf, Cs, Co, Cn: controls, ideographs and caseless letters outside the
//     property table, invalid sequences), 1 letter (L*), 2 space (Zs; TAB is one here),
//   3 mark or punctuation (M*, P*), 4 number (N*), 5 line separator (Zl; LF and CR are
//   ones here), 6 paragraph separator (Zp), 7 symbol (S*).
// A run of letters or a run of numbers is one item; a character of any other class is an
// item of its own, class 0 included, so items are contiguous and cover the whole text.
//
// Positions, ownership and threads as Algorithm.
class DefaultWordAlgorithm : public BuiltInAlgorithm
{
public:
    enum EWordClass : std::uint8_t
    {
        class_none = 0,
        class_letter = 1,
        class_space = 2,
        class_punctuation = 3,
        class_number = 4,
        class_line_separator = 5,
        class_paragraph_separator = 6,
        class_symbol = 7
    };

    // An empty breaker in the state of `reset` (0).
    DefaultWordAlgorithm() = default;

    ZubSmartPtr<Algorithm> clone() const override;
    // BuiltInAlgorithm::reset, then no pending run.
    void reset(std::uint64_t position) override;
    // The next word item [start, end), its type the word class; 0, 1 or 1039 (see
    // Algorithm). Never fails.
    int get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type) override;
    // 1: a run ends at the first character of another class.
    std::int64_t get_state_transition_text_max_length() const override { return 1; }

    // The word class of a code point (ZUB_INVALID_CP and other values without a row: 0).
    static EWordClass word_class(std::uint32_t code_point);

private:
    DefaultWordAlgorithm(const DefaultWordAlgorithm& other) = default;

    // `m_current_class` while no run is pending (class 0 is a real class here).
    static constexpr std::uint32_t no_run = 0xFF;
    // The class of the pending run, or `no_run`.
    std::uint32_t m_current_class = no_run;
};

} // namespace ZubTextBreaking
