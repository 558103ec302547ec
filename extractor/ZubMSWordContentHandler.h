// Zub::MSWord: what the Word binary document parser reports (ZubMSWordParser.h): character
// properties (CHP), paragraph properties (PAP), font table entries (FFN), subdocument
// numbers, and the ContentHandler interface that receives them in document order.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"

#include <array>
#include <cstdint>

namespace Zub::MSWord
{

// Character properties: only those that change the extracted text.
struct CHP
{
    static constexpr std::uint16_t FLAG_SPECIAL = 0x0001;  // fSpec (also set by a symbol)
    static constexpr std::uint16_t FLAG_CHS_DIFF = 0x0010; // fChsDiff

    std::uint16_t flags = 0;
    std::uint16_t font_ascii = 0;  // rgftc[0], an index of the font table
    std::uint16_t font_other = 0;  // rgftc[2]
    std::uint16_t symbol_font = 0; // font of the symbol character
    std::uint16_t symbol_char = 0; // the symbol character (UTF-16 code unit, often 0xF0xx)
    std::uint16_t istd = 10;       // character style
    std::uint16_t chs = 0;         // code page of 8-bit text, 0 when none

    bool is_special() const { return (flags & FLAG_SPECIAL) != 0; }
};

// Paragraph properties.
struct PAP
{
    std::uint16_t istd = 4095;       // paragraph style (4095: the null style)
    std::uint16_t istd_table = 4095; // table style
};

// One font table entry: the five bytes after the entry's length (flags, weight (2),
// character set, alternate-name index) and the name.
struct FFN
{
    std::array<std::uint8_t, 5> header{};
    ZubDescStr name;
};

// Subdocuments in CP order; only the main document has text that the parser reports.
enum ESubDocumentId : std::uint32_t
{
    ESubDocumentMain = 0,
    ESubDocumentFootnotes = 1,
    ESubDocumentHeaders = 2,
    ESubDocumentMacros = 3,
    ESubDocumentAnnotations = 4,
    ESubDocumentEndnotes = 5,
    ESubDocumentTextboxes = 6,
    ESubDocumentAll = 8, // asks `parse` for every subdocument
};

// Receives a parse (borrowed by the parser for the call). Every operation does nothing by
// default. Order: `font` for every entry in index order, then per subdocument
// `subdocument`, then for each run `paragraph_properties`, `characters_properties`,
// `characters`. A ZubError thrown by an operation ends the parse with that code.
class ContentHandler
{
public:
    virtual ~ContentHandler() = default;
    // The text of one run: UTF-16LE (65563) or 8-bit tagged with its code page.
    virtual void characters(const ZubDescStr& text) { (void)text; }
    virtual void characters_properties(const CHP& chp) { (void)chp; }
    virtual void paragraph_properties(const PAP& pap) { (void)pap; }
    // Never called by the parser.
    virtual void section_properties(const CHP& sep) { (void)sep; }
    virtual void subdocument(ESubDocumentId id) { (void)id; }
    // Entry `index` (0-based) of the font table.
    virtual void font(std::uint32_t index, const FFN& ffn)
    {
        (void)index;
        (void)ffn;
    }
};

} // namespace Zub::MSWord
