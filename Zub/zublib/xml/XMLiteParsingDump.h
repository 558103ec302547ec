// XMLite parse observers: ParsingDump, told about tags, attributes and faults, and
// PositioningDump, which records the byte ranges of tags and attributes and turns a fault
// position into line and column.
//
// Units: positions are byte offsets from the parse's text start; ranges are {start,
// length} in bytes; lines and columns count from 1 (columns in code units of the indexed
// text, which is bytes for UTF-8).
//
// Threads: one parse at a time; an observer is owned by the caller of the parse.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/text/ZubTextArray.h"
#include "Zub/zublib/xml/XMLite.h"

namespace XMLite
{
class ParsingDump
{
public:
    virtual ~ParsingDump() = default;

    // A start tag was read; `range` runs from its "<" to after its ">" (an empty-element
    // tag: up to, not including, the final ">").
    virtual void tag_opened(XNode* node, const ZubDescStr& name, const XRange& range,
                            bool empty_element);
    // The end tag of `node` was read; `range` runs from its "<" to the byte after the
    // name's terminator.
    virtual void tag_close(XNode* node, const XRange& range);
    // An attribute was read; `range` runs from the name's first byte to after the value.
    virtual void attribute_parsed(XNode* node, const ZubDescStr& name, const ZubDescStr& value,
                                  const XRange& range);
    // The first fault of a parse: ZubError 1117 whose description is "$1 at $0", $0 being
    // format_position (position) and $1 the fault's message with `element` for its "$0".
    virtual ZubError non_well_formed(std::uint32_t position, const ZubDescStr& element, PCODE code);
    // Not called by the parser.
    virtual void parse_stack_frame(std::uint32_t value, const ZubDescStr& name);
    // "position:$0", the position in decimal.
    virtual ZubDescStr format_position(std::uint32_t position);
};

class PositioningDump : public ParsingDump
{
public:
    static constexpr std::uint32_t UNSET = 0xFFFFFFFFu;

    // Start tag and end tag ranges of a node; lengths UNSET until recorded.
    struct TagRanges
    {
        std::uint32_t start_tag_start = 0;
        std::uint32_t start_tag_length = UNSET;
        std::uint32_t end_tag_start = 0;
        std::uint32_t end_tag_length = UNSET;
    };
    // Key of an attribute's range.
    struct AttributeWNode
    {
        const XNode* node = nullptr;
        ZubDescStr name;
    };
    struct AttributeHash
    {
        std::uint32_t operator()(const AttributeWNode& key) const noexcept
        {
            return CZUBDictionaryHash<const XNode*>()(key.node) ^ key.name.hash();
        }
    };
    struct AttributeEqual
    {
        bool operator()(const AttributeWNode& a, const AttributeWNode& b) const
        {
            return a.node == b.node && same_bytes(a.name, b.name);
        }
    };

    // `text_index` (borrowed, may be null) holds the parsed text broken into lines.
    PositioningDump(bool track_tags, bool track_attributes, bool keep_closed,
                    const ZubTextArray* text_index = nullptr);

    void tag_opened(XNode* node, const ZubDescStr& name, const XRange& range,
                    bool empty_element) override;
    void tag_close(XNode* node, const XRange& range) override;
    void attribute_parsed(XNode* node, const ZubDescStr& name, const ZubDescStr& value,
                          const XRange& range) override;
    // Without a text index as the base; with one "$0,line:$1,column:$2".
    ZubDescStr format_position(std::uint32_t position) override;

    // The start of the node's start tag, UNSET when not recorded.
    std::uint32_t tag_start(const XNode* node) const;
    // Ranges; the length is UNSET when not recorded.
    XRange start_tag_range(const XNode* node) const;
    XRange end_tag_range(const XNode* node) const;
    XRange attribute_range(const XNode* node, const ZubDescStr& name) const;
    // Entries held (for checking what stays recorded).
    int tag_count() const { return m_tags.Count(); }
    int attribute_count() const { return m_attributes.Count(); }

private:
    bool m_track_tags;
    bool m_track_attributes;
    bool m_keep_closed;
    const ZubTextArray* m_text_index;
    ZubTextArray::UsageCtxt m_hint;
    CZUBDictionary<const XNode*, TagRanges> m_tags;
    CZUBDictionary<AttributeWNode, XRange, AttributeHash, AttributeEqual> m_attributes;
};
} // namespace XMLite
