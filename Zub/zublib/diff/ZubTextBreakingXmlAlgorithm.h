// ZubTextBreaking::XmlAlgorithm: the XML breaker: cuts an XML text into character data,
// CDATA sections, markup items and comments, without checking that the text is well formed.
#pragma once

#include "Zub/zublib/diff/ZubTextBreakingBuiltInAlgorithm.h"

#include <cstdint>

namespace ZubTextBreaking
{

// Items are contiguous and cover the whole text; their types:
//   0 character data between markup (white space between two tags is an item of its own),
//     and whatever is pending at the end of the text, whatever its state;
//   1 a CDATA section, "<![CDATA[" to "]]>" included, as one item;
//   2 markup: tags, declarations, processing instructions, a DOCTYPE declaration (one item
//     when it has no internal subset; else its head up to "[" included), the bracket head
//     of a conditional section, and the closers "]>" and "]]>" of an internal subset or a
//     conditional section;
//   3 a comment, "<!--" up to the first ">" after two dashes.
// Quoted values inside tags and DOCTYPE declarations may hold ">". The breaker jumps
// between the characters that can change its state ("<", "]", ">", quotes, "-").
//
// `depth` counts the open internal subsets and conditional sections; while it is not 0 a
// "]" in character data may start a closer.
//
// Positions, ownership and threads as Algorithm.
class XmlAlgorithm : public BuiltInAlgorithm
{
public:
    // Item types.
    enum EItemType : std::uint8_t
    {
        item_text = 0,
        item_cdata = 1,
        item_markup = 2,
        item_comment = 3
    };

    // Values of `state`.
    enum EState : std::uint32_t
    {
        Text = 0,
        CdataBody = 1,
        Tag = 2,
        CommentBody = 3,
        Doctype = 14,
        SingleQuoted = 15,
        DoubleQuoted = 16,
        Open = 19,
        Bang = 20,
        BangBracket = 21,
        Cdata1 = 22,
        Cdata2 = 23,
        Cdata3 = 24,
        Cdata4 = 25,
        Cdata5 = 26,
        CdataClose1 = 27,
        CdataClose2 = 28,
        CommentDash1 = 29,
        CommentDash2 = 30,
        BangDash = 31,
        Doctype1 = 32,
        Doctype2 = 33,
        Doctype3 = 34,
        Doctype4 = 35,
        Doctype5 = 36,
        Doctype6 = 37,
        Conditional = 38,
        Close1 = 39,
        Close2 = 40
    };

    // An empty breaker at position 0, in state Text, depth 0. Only breaking level 0 exists:
    // a breaker made with another level answers every `get_next_item` with 1002.
    explicit XmlAlgorithm(std::uint32_t level = 0) : m_level(level) {}

    ZubSmartPtr<Algorithm> clone() const override;
    // BuiltInAlgorithm::reset, then state Text and depth 0; the level is kept.
    void reset(std::uint64_t position) override;
    // The next item [start, end) and its type; 0, 1 or 1039 (see Algorithm), or 1002
    // "XmlAlgorithm::get_next_item, breaking level not yet implemented" (state unchanged) for a
    // level other than 0.
    int get_next_item(std::uint64_t& start, std::uint64_t& end, std::uint8_t& type) override;
    // 10: "<!DOCTYPE" and a character, the longest run one state change depends on.
    std::int64_t get_state_transition_text_max_length() const override { return 10; }

    std::uint32_t get_state() const { return m_state; }
    std::uint32_t get_depth() const { return m_depth; }
    std::uint32_t get_level() const { return m_level; }

private:
    XmlAlgorithm(const XmlAlgorithm& other) = default;

    // Delivers [item start, cursor) with `item_type`, starts the next item at the cursor and
    // returns to Text.
    int deliver(std::uint8_t item_type, std::uint64_t& start, std::uint64_t& end,
                std::uint8_t& type);

    std::uint32_t m_state = Text;
    // The state a quoted value returns to (Tag or Doctype).
    std::uint32_t m_saved_state = Text;
    std::uint32_t m_depth = 0;
    std::uint32_t m_level = 0;
};

} // namespace ZubTextBreaking
