// RichTextFormatExtractor: the text of RTF documents (".rtf"): the RTF parser's decoded text
// written as UTF-8, "line" and "cell" as line ends, groups marked "*" skipped unless their
// first word is "cs".
#pragma once

#include "extractor/Extractor.h"
#include "extractor/ZubRTFParser.h"

class RichTextFormatExtractor : public Extractor
{
    wxDECLARE_DYNAMIC_CLASS(RichTextFormatExtractor);

public:
    // Writes the parser's texts through `writer` (borrowed), each converted from its tag.
    class RTFContentHandler : public Zub::RTF::SAR::ContentHandler
    {
    public:
        explicit RTFContentHandler(ZubTextStreamIter& writer) : m_writer(&writer) {}
        void setDocumentLocator(Zub::SAX::Locator&) override {}
        void startGroup() override {}
        void endGroup() override {}
        // "cs" groups are read even when marked "*"; a group is never turned off here.
        void firstControlWord(const ZubDescStr& name, bool no_parameter, std::int32_t parameter,
                              bool& read_group) override;
        // "cell" and "line": the writer's line end (after the byte-order mark when first).
        void controlWord(const ZubDescStr& name, bool no_parameter, std::int32_t parameter) override;
        void characters(const ZubDescStr& text) override;
        void binary(const ZubDescStr&) override {}

    private:
        ZubTextStreamIter* m_writer;
    };

    RichTextFormatExtractor() = default;

    // "rtf".
    bool accepts(const CZUBFileName& name) override;
    // The input's open code; the destination's (1049 when it exists without `force`); a
    // conversion failure of the writer. Formats other than "text" leave an empty file.
    ZubError extract(const CZUBFileName& input, const CZUBFileName& destination, bool force,
                     EExtractorFormat format) override;
};
