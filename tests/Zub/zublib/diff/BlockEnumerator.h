// A text enumerator for the diff tests that serves a string in blocks of a fixed number of
// code units (only get_block_containing_position is its own).
#pragma once

#include "Zub/zublib/text/ZubTextEnumerator.h"

#include <algorithm>
#include <cstdint>

namespace vindle_test
{
class BlockEnumerator : public ZubTextEnumerator
{
public:
    // `aligning`: what is_aligning answers (true only when no block cuts a character).
    BlockEnumerator(const ZubDescStr& text, std::uint32_t factor, bool aligning = false)
        : m_text(text), m_factor(factor), m_aligning(aligning)
    {
    }
    bool is_aligning() const override { return m_aligning; }
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override
    {
        const std::uint64_t start = position - position % m_factor;
        block.assign_mid(m_text, std::min(start, m_text.get_length()), m_factor);
        block.set_encoding(m_text.get_encoding());
        offset = static_cast<std::uint32_t>(position - start);
    }
    std::uint64_t get_length() override { return m_text.get_length(); }
    EEncoding get_encoding() override { return m_text.get_encoding(); }

private:
    ZubDescStr m_text;
    std::uint32_t m_factor;
    bool m_aligning;
};
} // namespace vindle_test
