// PackageTextHandler: what the content handlers of the XML document packages (Office Open
// XML, OpenDocument) share: writing character data, tabs and line ends to the text writer,
// the heading numbering of "text:h" and the depth of "text:ordered-list".
#pragma once

#include "Zub/zublib/core/CombStorage.h"
#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "extractor/ZubSAX.h"

#include <cstdint>

class PackageTextHandler : public Zub::SAX::ContentHandler
{
public:
    // Levels and depths beyond this write this many tabs; heading levels beyond it are
    // numbered like levels that do not parse (a line end, no number).
    static constexpr std::uint32_t max_level = 100;

    // `writer` is borrowed for the handler's life.
    explicit PackageTextHandler(ZubTextStreamIter& writer);

    void setDocumentLocator(Zub::SAX::Locator& locator) override { m_locator = &locator; }
    // Writes the `count` units of `text` from `start`.
    void characters(const ZubDescStr& text, std::uint64_t start, std::uint64_t count) override;
    void ignorableWhitespace(const ZubDescStr&, std::uint64_t, std::uint64_t) override {}
    void processingInstruction(const ZubDescStr&, const ZubDescStr&) override {}
    void zub_sourceText(const ZubDescStr&) override {}

protected:
    // A line end through the writer's own line-ending write, so that a pending byte-order
    // mark still comes first.
    void write_line_end();
    void write_tab();
    void write_ascii(const char* text);
    // The first `count` tabs of the indentation (at most `max_level`).
    void write_indentation(std::uint64_t count);
    // Start of "text:h": a line end, then the heading's number and a space when its level
    // ("text:level", else "text:outline-level") is a decimal number up to `max_level`.
    void start_heading(Zub::SAX::Attributes& attributes);
    // The value of `name` as a decimal unsigned 32-bit number; false when absent (the null
    // value) or not such a number.
    static bool read_unsigned(Zub::SAX::Attributes& attributes, const char* name,
                              std::uint32_t& value);
    // True when `name` is the ASCII `expected` (exact).
    static bool is(const ZubDescStr& name, const char* expected);

    // Open "text:ordered-list" elements.
    std::int32_t m_list_depth = 0;

private:
    ZubDescStr m_indentation; // max_level tabs
    std::uint32_t m_fill_value = 1;
    CombStorage<unsigned int> m_heading_counters;
    Zub::SAX::Locator* m_locator = nullptr;
    ZubTextStreamIter& m_writer;
};
