// ZubDescStrTextEnumerator: a text enumerator over a string in memory. The whole
// text is one block; aligning; the encoding is the text's.
#pragma once

#include "Zub/zublib/text/ZubTextEnumerator.h"

class ZubDescStrTextEnumerator : public ZubTextEnumerator
{
public:
    // Marks an enumerator made on the stack (or as a member): it is given one reference at
    // once, so that smart pointers taken on it never delete it.
    struct OnStack
    {
    };
    static constexpr OnStack on_stack{};

    // Shares the text. Made with new and held by smart pointers: count 0.
    explicit ZubDescStrTextEnumerator(const ZubDescStr& text) : m_text(text) {}
    // Shares the text and takes one reference at once (see OnStack).
    ZubDescStrTextEnumerator(const ZubDescStr& text, OnStack) : m_text(text) { add_ref(); }

    bool is_aligning() const override { return true; }
    // Below the length: the whole text with offset = position. At or after it: an empty
    // block (the text's encoding) and offset 0.
    void get_block_containing_position(std::uint64_t position, ZubDescStr& block,
                                       std::uint32_t& offset) override;
    // Copies the units directly.
    void get_data_at_position(std::uint64_t position, void* buffer, std::uint32_t count,
                              std::uint32_t& read) override;
    // 0 for the end position (also of an empty text), all ones otherwise.
    std::uint64_t get_position_in_previous_block(std::uint64_t position) override;
    // 0 below the length, all ones otherwise (the end position included).
    std::uint64_t get_block_start_position(std::uint64_t position) override;
    std::uint64_t get_length() override { return m_text.get_length(); }
    EEncoding get_encoding() override { return m_text.get_encoding(); }

    const ZubDescStr& get_string() const { return m_text; }

private:
    ZubDescStr m_text;
};
