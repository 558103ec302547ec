// Report and status export options read from outside XML (option sets and saved
// comparisons): whatever loads saves, and its storage form loads back to equal options.
//
// Input: the whole input is the XML text; the objects are the elements "x" (XML report
// options), "h" (HTML report options) and "s" (status options) of the document.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentReportExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentStatusExportOptions.h"

namespace
{
using ZPXmlItem::utf8;
using vindle_fuzz::check;

template <class Options>
void round_trip(XmlSerializer& xml, const char* name)
{
    ZubSmartPtr<Options> options(new Options);
    if (options->load_from_xml(xml, utf8(name), nullptr) >= 1000)
        return;
    XmlSerializer saved;
    check(options->save_to_xml(saved, utf8(name), nullptr, 0) == 0, "loaded options save");
    if (!vindle_fuzz::xml_representable(saved.GetXML()))
        return;
    XmlSerializer reread;
    check(reread.Parse(saved.GetXML()) == 0, "saved options parse");
    ZubSmartPtr<Options> back(new Options);
    check(back->load_from_xml(reread, utf8(name), nullptr) == 0, "saved options load");
    check(back->is_equal(*options), "options keep their values");
    (void)options->get_file_extension(options->unique_format);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    const ZubDescStr text(reinterpret_cast<const char*>(data), size, ZubEnc::utf8);
    XmlSerializer xml;
    if (xml.Parse(text) == 0)
    {
        round_trip<ZPVindleDocumentXmlExportOptions>(xml, "x");
        round_trip<ZPVindleDocumentHtmlExportOptions>(xml, "h");
        round_trip<ZPVindleDocumentStatusExportOptions>(xml, "s");
    }
    ZubError::clear_thread_description();
    return 0;
}
