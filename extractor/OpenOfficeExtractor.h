// OpenOfficeExtractor: the text of OpenDocument and OpenOffice 1.x text packages (".odt",
// ".sxw"), from their member content.xml: every piece of character data, with line ends at
// paragraphs and headings, tabs, numbered headings and bulleted list items.
#pragma once

#include "extractor/PackageTextHandler.h"
#include "extractor/PackageXmlExtractor.h"

class OpenOfficeExtractor : public PackageXmlExtractor
{
    wxDECLARE_DYNAMIC_CLASS(OpenOfficeExtractor);

public:
    // Reacts to the "text:" elements by qualified name as written.
    class OOContentHandler : public PackageTextHandler
    {
    public:
        using PackageTextHandler::PackageTextHandler;
        void startElement(const ZubDescStr& uri, const ZubDescStr& local_name,
                          const ZubDescStr& qualified_name,
                          Zub::SAX::Attributes& attributes) override;
        void endElement(const ZubDescStr& uri, const ZubDescStr& local_name,
                        const ZubDescStr& qualified_name) override;
    };

    OpenOfficeExtractor() = default;

    // "odt" and "sxw".
    bool accepts(const CZUBFileName& name) override;
    // PackageXmlExtractor::extract_member of "content.xml"; wxWidgets logging goes on.
    ZubError extract(const CZUBFileName& input, const CZUBFileName& destination, bool force,
                     EExtractorFormat format) override;

protected:
    Zub::SAX::ContentHandler* make_handler(ZubTextStreamIter& writer) override
    {
        return new OOContentHandler(writer);
    }

private:
    int m_accepted = 1; // 0 when the last name was accepted
};
