// MSOfficeXmlExtractor: the text of Office Open XML word-processing packages (".docx"),
// from their member word/document.xml: every piece of character data, with line ends at
// paragraphs and breaks, tabs, a rule of hyphens before bordered paragraphs and a bullet
// before list paragraphs; OpenDocument headings and ordered lists are known too.
#pragma once

#include "extractor/PackageTextHandler.h"
#include "extractor/PackageXmlExtractor.h"

class MSOfficeXmlExtractor : public PackageXmlExtractor
{
    wxDECLARE_DYNAMIC_CLASS(MSOfficeXmlExtractor);

public:
    // Reacts to the elements by qualified name as written ("w:" and "text:" prefixes).
    class MSContentHandler : public PackageTextHandler
    {
    public:
        using PackageTextHandler::PackageTextHandler;
        void startElement(const ZubDescStr& uri, const ZubDescStr& local_name,
                          const ZubDescStr& qualified_name,
                          Zub::SAX::Attributes& attributes) override;
        void endElement(const ZubDescStr& uri, const ZubDescStr& local_name,
                        const ZubDescStr& qualified_name) override;
    };

    MSOfficeXmlExtractor() = default;

    // "docx".
    bool accepts(const CZUBFileName& name) override;
    // PackageXmlExtractor::extract_member of "word\document.xml", wxWidgets logging
    // suspended.
    ZubError extract(const CZUBFileName& input, const CZUBFileName& destination, bool force,
                     EExtractorFormat format) override;

protected:
    Zub::SAX::ContentHandler* make_handler(ZubTextStreamIter& writer) override
    {
        return new MSContentHandler(writer);
    }

private:
    int m_accepted = 1; // 0 when the last name was accepted
};
