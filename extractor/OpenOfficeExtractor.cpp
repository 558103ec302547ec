// OpenOfficeExtractor: content.xml of an ".odt" or ".sxw" package as text.
#include "extractor/OpenOfficeExtractor.h"

#include "extractor/ExtractorRegistry.h"

wxIMPLEMENT_DYNAMIC_CLASS(OpenOfficeExtractor, PackageXmlExtractor);
NQ_REGISTER_EXTRACTOR(OpenOfficeExtractor, EExtractorRankOpenDocument);

bool OpenOfficeExtractor::accepts(const CZUBFileName& name)
{
    const bool accepted = has_extension(name, {"odt", "sxw"});
    m_accepted = accepted ? 0 : 1;
    return accepted;
}

ZubError OpenOfficeExtractor::extract(const CZUBFileName& input, const CZUBFileName& destination,
                                      bool force, EExtractorFormat format)
{
    return extract_member(input, destination, force, format, "content.xml");
}

// Elements not named here write nothing themselves, but their character data still arrives through
// the base class's `characters`.
void OpenOfficeExtractor::OOContentHandler::startElement(const ZubDescStr&, const ZubDescStr&,
                                                         const ZubDescStr& name,
                                                         Zub::SAX::Attributes& attributes)
{
    if (is(name, "text:h"))
        start_heading(attributes);
    else if (is(name, "text:list-item"))
    {
        // The depth counts the open ordered lists only: an item inside two of them gets two tabs
        // and "o ", an item outside them gets no tab. The test keeps a negative depth from turning
        // into a huge unsigned count.
        write_indentation(m_list_depth > 0 ? static_cast<std::uint64_t>(m_list_depth) : 0);
        write_ascii("o ");
    }
    else if (is(name, "text:ordered-list"))
        ++m_list_depth;
}

void OpenOfficeExtractor::OOContentHandler::endElement(const ZubDescStr&, const ZubDescStr&,
                                                       const ZubDescStr& name)
{
    if (is(name, "text:p"))
        write_line_end();
    else if (is(name, "text:h"))
    {
        // The first line end closes the heading's own line and the second leaves an empty line
        // below it. `start_heading` has already written one before the number.
        write_line_end();
        write_line_end();
    }
    else if (is(name, "text:tab-stop") || is(name, "text:tab"))
        write_tab();
    else if (is(name, "text:ordered-list"))
        --m_list_depth;
}
