// ZubTextEnumeratorExcerpt: the range [S, S + L) of another enumerator as a text of its
// own (positions 0..L). Blocks are the wrapped enumerator's blocks cut to the range. Holds
// a reference on the wrapped enumerator.
#pragma once

#include "Zub/zublib/text/ZubTextEnumerator.h"

class ZubTextEnumeratorExcerpt : public ZubTextEnumerator
{
public:
    // The range of `enumerator` (may be null) starting at unit `start`, `length` units
    // long. A length of all ones means up to the end: the wrapped length minus the start
    // (0 when the start lies beyond it; all ones when the wrapped length is unknown), or 0
    // minus the start without a wrapped enumerator. With `aligning` the excerpt answers
    // the wrapped one's is_aligning, else false.
    ZubTextEnumeratorExcerpt(ZubSmartPtr<ZubTextEnumerator> enumerator, std::uint64_t start,
                             std::uint64_t length, bool aligning = false);

    bool is_aligning() const override;
    // The wrapped data at S + position, never past the range's end.
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;
    // `get_block_containing_position_in_range`; an empty block and offset 0 at or after L.
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override;
    // Not supported: ZubError 1002 (bare code).
    std::uint64_t get_position_in_previous_block(std::uint64_t position) override;
    std::uint64_t get_position_in_next_block(std::uint64_t position) override;
    // max (wrapped block start of S + position, S) - S; L for the end position, all ones
    // for all ones.
    std::uint64_t get_block_start_position(std::uint64_t position) override;
    std::uint64_t get_length() override { return m_length; }
    // The wrapped one's; 0xFFFF without a wrapped enumerator.
    EEncoding get_encoding() override;

    const ZubSmartPtr<ZubTextEnumerator>& get_wrapped() const { return m_enumerator; }
    std::uint64_t get_range_start() const { return m_start; }

private:
    bool m_aligning;
    ZubSmartPtr<ZubTextEnumerator> m_enumerator;
    std::uint64_t m_start;
    std::uint64_t m_length;
};
