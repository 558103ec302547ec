// MSOfficeDocExtractor: the extractor of Word binary documents ("doc"). It loads the
// document with the Word parser and writes its main text as UTF-8 with a byte-order mark:
// paragraph, cell, line, page and column breaks as line feeds (LF, not CR LF), field codes
// dropped and field results kept, characters of the Symbol and Wingdings fonts as Unicode.
#pragma once

#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "extractor/Extractor.h"
#include "extractor/ZubMSWordContentHandler.h"

#include <cstdint>
#include <string>
#include <vector>

class MSOfficeDocExtractor : public Extractor
{
    wxDECLARE_DYNAMIC_CLASS(MSOfficeDocExtractor);

public:
    class WordContentHandler;

    MSOfficeDocExtractor() = default;

    // "doc", any case.
    bool accepts(const CZUBFileName& name) override;
    // Loads `input` first (its failures never touch the destination), prints "this is a
    // complex file" for a fast-saved document, then writes the text ("text" format); every
    // other format leaves an empty destination and gives 0. 1049 for an existing
    // destination without `force`; a failure of the walk keeps the text written so far.
    ZubError extract(const CZUBFileName& input, const CZUBFileName& destination, bool force,
                     EExtractorFormat format) override;

    // The Unicode character of symbol character `c` (0x20..0xFF) of a font of kind `kind`
    // (42 Symbol, 65567 Wingdings); 0 for none. Characters below 0x20 or above 0xFF, and
    // other kinds, come back unchanged.
    static std::uint32_t map_symbol(EEncoding kind, std::uint32_t c);
};

// Turns the parser's runs into text through `writer` (borrowed; UTF-8 writer of the
// shared text output). One handler serves one parse.
class MSOfficeDocExtractor::WordContentHandler : public Zub::MSWord::ContentHandler
{
public:
    explicit WordContentHandler(ZubTextStreamIter& writer) : m_writer(writer) {}

    // Throws ZubError: a conversion failure (1000 and above) or the writer's.
    void characters(const ZubDescStr& text) override;
    void characters_properties(const Zub::MSWord::CHP& chp) override { m_chp = chp; }
    void font(std::uint32_t index, const Zub::MSWord::FFN& ffn) override;

private:
    EEncoding kind_of(std::uint32_t font) const;
    // `text` as UTF-8 bytes, symbol-font characters of UTF-16 text mapped.
    std::string to_utf8(const ZubDescStr& text, EEncoding kind) const;
    void write_symbol(std::string& out) const;
    // Field begin, separator and end update the field-code flag: true for those bytes.
    bool field_mark(char byte);

    ZubTextStreamIter& m_writer;
    std::vector<EEncoding> m_font_kinds;
    Zub::MSWord::CHP m_chp;
    bool m_in_field_code = false;
};
