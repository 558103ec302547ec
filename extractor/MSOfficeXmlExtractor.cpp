// MSOfficeXmlExtractor: word/document.xml of a ".docx" package as text.
#include "extractor/MSOfficeXmlExtractor.h"

#include "extractor/ExtractorRegistry.h"

#include <wx/log.h>

wxIMPLEMENT_DYNAMIC_CLASS(MSOfficeXmlExtractor, PackageXmlExtractor);
NQ_REGISTER_EXTRACTOR(MSOfficeXmlExtractor, EExtractorRankOfficeXml);

bool MSOfficeXmlExtractor::accepts(const CZUBFileName& name)
{
    const bool accepted = has_extension(name, {"docx"});
    // Zero means accepted and 1 refused. It is set on every call, so it reflects the last name
    // asked about.
    m_accepted = accepted ? 0 : 1;
    return accepted;
}

ZubError MSOfficeXmlExtractor::extract(const CZUBFileName& input,
                                       const CZUBFileName& destination, bool force,
                                       EExtractorFormat format)
{
    wxLogNull no_log;
    // Only the main document part is read; headers, footers and notes are separate parts of the
    // package and do not appear in the text.
    return extract_member(input, destination, force, format, "word\\document.xml");
}

// Handles what has to be written before an element's text, such as indentation and bullets; line
// ends are left to endElement.
void MSOfficeXmlExtractor::MSContentHandler::startElement(const ZubDescStr&, const ZubDescStr&,
                                                          const ZubDescStr& name,
                                                          Zub::SAX::Attributes& attributes)
{
    if (is(name, "text:h"))
        start_heading(attributes);
    else if (is(name, "w:ilvl"))
    {
        std::uint32_t level = 0;
        // Without a readable level the item gets neither indentation nor bullet.
        if (!read_unsigned(attributes, "w:val", level))
            return;
        write_indentation(level);
        // The bullet repeats every four levels: level 0 gives "o ", level 1 "* ", and level 5
        // again "* " because 5 % 4 is 1.
        const char bullet[] = {"o*-+"[level % 4], ' ', '\0'};
        write_ascii(bullet);
    }
    else if (is(name, "text:ordered-list"))
        ++m_list_depth;
}

void MSOfficeXmlExtractor::MSContentHandler::endElement(const ZubDescStr&, const ZubDescStr&,
                                                        const ZubDescStr& name)
{
    // Written at the end tag, so that the paragraph's text is already out.
    if (is(name, "w:p") || is(name, "w:br"))
        write_line_end();
    else if (is(name, "text:h"))
    {
        // The second line end leaves a blank line below the heading.
        write_line_end();
        write_line_end();
    }
    else if (is(name, "w:pBdr"))
    {
        // Paragraph properties precede the runs in a paragraph, so this rule lands above the
        // bordered paragraph's text.
        write_ascii("----------------------------------------");
        write_line_end();
    }
    else if (is(name, "w:tab"))
        write_tab();
    else if (is(name, "text:ordered-list"))
        --m_list_depth;
}
