// XMLite parse observers: the base observer's fault text and the position recorder.
#include "Zub/zublib/xml/XMLiteParsingDump.h"

namespace XMLite
{
namespace
{
ZubDescStr utf8_literal(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

ZubDescStr decimal(std::uint64_t value)
{
    return ZubDescStr::from_integer(value, 10);
}
} // namespace

void ParsingDump::tag_opened(XNode*, const ZubDescStr&, const XRange&, bool) {}

void ParsingDump::tag_close(XNode*, const XRange&) {}

void ParsingDump::attribute_parsed(XNode*, const ZubDescStr&, const ZubDescStr&, const XRange&) {}

// Calls format_position through the virtual table, so a derived observer changes how the position
// reads by overriding that method alone. With this class, a fault at offset 12 gives the message
// followed by " at position:12".
ZubError ParsingDump::non_well_formed(std::uint32_t position, const ZubDescStr& element, PCODE code)
{
    const ZubDescStr message = fault_message(code).parameterize(element);
    return ZubError(1117, utf8_literal("$1 at $0"), format_position(position), message);
}

void ParsingDump::parse_stack_frame(std::uint32_t, const ZubDescStr&) {}

ZubDescStr ParsingDump::format_position(std::uint32_t position)
{
    return utf8_literal("position:$0").parameterize(decimal(position));
}

PositioningDump::PositioningDump(bool track_tags, bool track_attributes, bool keep_closed,
                                 const ZubTextArray* text_index)
    : m_track_tags(track_tags), m_track_attributes(track_attributes), m_keep_closed(keep_closed),
      m_text_index(text_index), m_tags(TagRanges(), keep_closed ? 50000 : 50),
      m_attributes(XRange{0, UNSET}, keep_closed ? 200000 : 200)
{
}

void PositioningDump::tag_opened(XNode* node, const ZubDescStr&, const XRange& range, bool)
{
    if (!m_track_tags)
        return;
    TagRanges& entry = m_tags[node];
    // Starts from a blank record, so an end tag range left under the same node address does not
    // survive; end_tag_length stays UNSET until tag_close fills it.
    entry = TagRanges();
    entry.start_tag_start = range.start;
    entry.start_tag_length = range.length;
}

void PositioningDump::tag_close(XNode* node, const XRange& range)
{
    if (m_track_tags)
    {
        if (m_keep_closed)
        {
            TagRanges& entry = m_tags[node];
            entry.end_tag_start = range.start;
            entry.end_tag_length = range.length;
        }
        else
            m_tags.Remove(node);
    }
    // The keys are rebuilt from the node's own attribute list, so the node and its attribute names
    // must still be as they were when recorded. The parser keeps to this by reporting the end tag
    // before it deletes a nameless node.
    if (m_track_attributes && !m_keep_closed)
        for (auto it = node->attributes.Begin(); it != node->attributes.End(); ++it)
            m_attributes.Remove(AttributeWNode{node, (*it)->name});
}

void PositioningDump::attribute_parsed(XNode* node, const ZubDescStr& name, const ZubDescStr&,
                                       const XRange& range)
{
    // Two attributes of one node with the same name share a key, so the range of the later one
    // replaces the earlier.
    if (m_track_attributes)
        m_attributes[AttributeWNode{node, name}] = range;
}

ZubDescStr PositioningDump::format_position(std::uint32_t position)
{
    const ZubDescStr base = ParsingDump::format_position(position);
    if (!m_text_index)
        return base;
    std::uint32_t line = 0;
    std::uint64_t offset = 0;
    m_text_index->find_token_at_position(m_hint, position, line, &offset);
    // The index counts lines and offsets from 0, hence the two additions: position 4 in the first
    // line gives "position:4,line:1,column:5". The line is widened to 64 bits before the addition
    // so that it cannot wrap.
    return utf8_literal("$0,line:$1,column:$2")
        .parameterize(3, base, decimal(std::uint64_t(line) + 1), decimal(offset + 1));
}

std::uint32_t PositioningDump::tag_start(const XNode* node) const
{
    auto it = m_tags.Find(node);
    return it == m_tags.End() ? UNSET : it->start_tag_start;
}

XRange PositioningDump::start_tag_range(const XNode* node) const
{
    auto it = m_tags.Find(node);
    if (it == m_tags.End())
        return XRange{0, UNSET};
    return XRange{it->start_tag_start, it->start_tag_length};
}

XRange PositioningDump::end_tag_range(const XNode* node) const
{
    auto it = m_tags.Find(node);
    if (it == m_tags.End())
        return XRange{0, UNSET};
    // An entry can exist without an end tag, while the element is open or after an empty-element
    // tag; the length is then still UNSET.
    return XRange{it->end_tag_start, it->end_tag_length};
}

XRange PositioningDump::attribute_range(const XNode* node, const ZubDescStr& name) const
{
    // The parser reports names in UTF-8 and keys are compared by their bytes, so the name asked
    // for is converted first; in another encoding it could miss its entry.
    auto it = m_attributes.Find(AttributeWNode{node, to_utf8(name)});
    return it == m_attributes.End() ? XRange{0, UNSET} : *it;
}
} // namespace XMLite
