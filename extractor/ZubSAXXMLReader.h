// Zub::SAX::XMLReader: the extractor's lenient XML reader. It cuts the text of an input
// source into items with the XML text breaker and reports them as SAX events; it does no
// namespace, DTD or validity processing, never stops on malformed input and reports only
// attribute and reference problems (to `fatalError`).
//
// Units: positions are unsigned 64-bit code units of the source enumerator's encoding
// (bytes for UTF-8), counted from the start of the input; the reader works on the code
// points of whatever encoding the enumerator presents and reads no encoding declaration.
//
// Ownership: built by its user (usually as a local object); it holds its own references to
// the handlers and, during `parse`, to the source's enumerator. Threads: the caller's only.
#pragma once

#include "Zub/zublib/core/CZUBPair.h"
#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/diff/ZubTextBreakingAlgorithm.h"
#include "extractor/ZubSAX.h"

#include <cstdint>

namespace Zub::SAX
{

class TextView;

// The feature identifiers the reader knows (exact, case-sensitive).
extern const char* const kFeatureNamespacePrefixes; // always false
extern const char* const kFeatureNamespaces;        // always true
extern const char* const kFeatureNormalize;         // stored and reported only; initially on
extern const char* const kFeatureResolveEntities;   // references replaced; initially on
extern const char* const kFeatureOutputSource;      // zub_sourceText reported; initially off

class XMLReader : public Locator, public Attributes, public ZubRefCounted
{
public:
    // Open elements deeper than this are reported but not tracked: their end tags report
    // nothing, like any end tag that closes no tracked element.
    static constexpr std::uint32_t max_tracked_depth = 10000;

    XMLReader();
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    void setContentHandler(const ZubSmartPtr<ContentHandler>& handler) { m_content = handler; }
    void setErrorHandler(const ZubSmartPtr<ErrorHandler>& handler) { m_errors = handler; }

    // Throws SAXNotSupportedException (1091) for namespace-prefixes true or namespaces
    // false, SAXNotRecognizedException (1090) for an unknown identifier.
    void setFeature(const ZubDescStr& identifier, bool value);
    // Throws SAXNotRecognizedException (1090) for an unknown identifier.
    bool getFeature(const ZubDescStr& identifier) const;

    // Reads the whole input of `source` and reports it. Each call starts afresh (empty
    // element stack, no retained blocks, a new breaker). Exceptions of the handlers, the
    // enumerator and the breaker pass through unchanged. A source without an enumerator
    // reads as an empty text.
    void parse(const ZubSmartPtr<InputSource>& source);

    // The end of the item being reported (for CDATA sections: the start of its "]]>");
    // 0 before the first item.
    std::uint64_t getStreamPosition() override { return m_stream_position; }

    // Attribute access during `startElement`: the first call parses the tag's attributes.
    std::int32_t getLength() override;
    ZubDescStr getQName(std::int32_t index) override;
    ZubDescStr getValue(std::int32_t index) override;
    std::int32_t getIndex(const ZubDescStr& qualified_name) override;
    ZubDescStr getValue(const ZubDescStr& qualified_name) override;
    using Attributes::getIndex;
    using Attributes::getValue;

    // The string returned for absent attributes; a caller recognises it by its buffer
    // (`get_data`), which every returned copy shares.
    const ZubDescStr& get_null_value() const { return m_null_value; }
    // Blocks of the source kept for the items not yet complete (for tests of the memory
    // bound).
    std::uint32_t get_retained_block_count() const { return m_blocks.nb_elem(); }

private:
    // Feeds the breaker the block at `m_read_position`, or announces the end.
    void feed_breaker();
    // The text of [start, end) copied out of the retained blocks.
    ZubDescStr copy_item_text(std::uint64_t start, std::uint64_t end) const;
    void handle_text(std::uint64_t start, std::uint64_t end);
    void handle_cdata(std::uint64_t start, std::uint64_t end);
    void handle_markup(std::uint64_t start, std::uint64_t end);
    void handle_end_tag(const TextView& item);
    void handle_processing_instruction(const TextView& item);
    void handle_start_tag(const TextView& item);
    // Output source, then drops the blocks that end at or before `end`.
    void finish_item(std::uint64_t start, std::uint64_t end);
    void parse_attributes();
    void report_error(const ZubDescStr& message);

    ZubDescStr m_null_value;
    ZubSmartPtr<ContentHandler> m_content;
    ZubSmartPtr<ErrorHandler> m_errors;

    ZubSmartPtr<ZubTextEnumerator> m_enumerator; // during `parse`
    ZubSmartPtr<ZubTextBreaking::Algorithm> m_breaker;
    std::uint64_t m_read_position = 0;
    // Position of the first retained block, and the consecutive blocks from there.
    std::uint64_t m_blocks_start = 0;
    CombStorage<ZubDescStr> m_blocks;

    ZubDescStr m_item;
    // The text item as written when reference replacement changed `m_item`.
    ZubDescStr m_source_item;
    std::uint64_t m_stream_position = 0;
    // Open internal subsets and conditional sections; character data only at 0.
    std::int64_t m_skip_depth = 0;

    bool m_resolve_entities = true;
    bool m_normalize = true;
    bool m_output_source = false;

    bool m_attributes_parsed = false;
    CombStorage<CZUBPair<ZubDescStr, ZubDescStr>> m_attributes;
    CombStorage<ZubDescStr> m_elements;
    // Open elements beyond `max_tracked_depth`.
    std::uint64_t m_untracked_depth = 0;
};

} // namespace Zub::SAX
