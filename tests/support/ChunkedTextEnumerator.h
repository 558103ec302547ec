// A text enumerator over a string that serves blocks of a fixed number of code units,
// cutting characters where they fall (not aligning), to drive chunked readers in tests and
// fuzz targets.
#pragma once

#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <algorithm>
#include <cstdint>

namespace vindle_test
{
class ChunkedTextEnumerator : public ZubTextEnumerator
{
public:
    // Blocks of `block_units` code units (at least 1); the text is shared.
    ChunkedTextEnumerator(const ZubDescStr& text, std::uint64_t block_units)
        : m_text(text), m_block(std::max<std::uint64_t>(block_units, 1)),
          m_length(text.is_empty() ? 0 : text.get_length())
    {
    }

    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        block = ZubDescStr(m_text.get_encoding());
        offset = 0;
        if (position >= m_length)
            return;
        const std::uint64_t start = position / m_block * m_block;
        block.assign_range(m_text, start, std::min(start + m_block, m_length));
        block.set_encoding(m_text.get_encoding());
        offset = std::uint32_t(position - start);
    }
    std::uint64_t get_length() override { return m_length; }
    EEncoding get_encoding() override { return m_text.get_encoding(); }

private:
    ZubDescStr m_text;
    std::uint64_t m_block;
    std::uint64_t m_length;
};
} // namespace vindle_test
