// ZubTextBreaking::LineAlgorithm: the line breaker: one item per line, the line end
// included (LF, CR LF, or a CR not followed by LF), every item of type 0.
#pragma once

#include "Zub/zublib/diff/ZubTextBreakingBuiltInAlgorithm.h"

#include <cstdint>

namespace ZubTextBreaking
{

// Items are contiguous and cover the whole text. When the text is empty or ends with a
// line end, a last empty item [end, end) follows (unless the breaker was made without
// it): it is a real item, the empty last line. A CR LF split across two chunks stays one
// line end; the breaker only looks at CR, LF and the character after a CR, jumping over
// the rest.
//
// Positions, ownership and threads as Algorithm.
class LineAlgorithm : public BuiltInAlgorithm
{
public:
    // A breaker in the state of `reset` (0), with or without the final empty item (every
    // user of the system asks for it). With `lf_only` a line ends at LF alone and a CR is
    // a character of its line, as patch programs read lines.
    explicit LineAlgorithm(bool want_final_empty_line = true, bool lf_only = false);

    ZubSmartPtr<Algorithm> clone() const override;
    // BuiltInAlgorithm::reset, then no pending CR, "ended with a line end" set (so that
    // an empty text gives its empty item) and the final empty item not yet given. The
    // final-empty-item option is kept.
    void reset(std::uint64_t position) override;
    // The next line [start, end), type 0; 0, 1 or 1039 (see Algorithm). Never fails.
    int get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type) override;
    // False: every item has type 0.
    bool is_item_type_significant() const override { return false; }
    // 2: a CR and the character after it.
    std::int64_t get_state_transition_text_max_length() const override { return 2; }

    // Whether the empty last item is delivered.
    bool wants_final_empty_line() const { return m_want_final_empty_line; }
    // Whether lines end at LF alone.
    bool is_lf_only() const { return m_lf_only; }

private:
    LineAlgorithm(const LineAlgorithm& other) = default;

    // 1 when the character before the cursor is a CR whose line is still pending.
    std::uint32_t m_after_cr = 0;
    bool m_want_final_empty_line = true;
    bool m_lf_only = false;
    bool m_final_empty_line_given = false;
    // The last line delivered ended with a line end (true after `reset`).
    bool m_ended_with_line_end = true;
};

} // namespace ZubTextBreaking
