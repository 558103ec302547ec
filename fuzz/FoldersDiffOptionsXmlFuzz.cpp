// The folder comparison options object's XML loader over arbitrary text: whatever loads
// saves in the report and storage modes, and its storage text loads back to equal options.
//
// Input: the whole input is the XML text; the options are its root element "folders".
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ZPXmlItem::utf8;
    vindle_fuzz::InputScope scope;
    XmlSerializer xml;
    if (xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8)) != 0)
        return 0;
    ZPVDFoldersDiffOptions options;
    if (options.load_from_xml(xml, utf8("folders"), nullptr) >= 1000)
        return 0;
    XmlSerializer report;
    vindle_fuzz::check(options.save_to_xml(report, utf8("folders"), nullptr, 1) == 0,
                       "loaded options report");
    XmlSerializer saved;
    vindle_fuzz::check(options.save_to_xml(saved, utf8("folders"), nullptr, 0) == 0,
                       "loaded options save");
    if (!vindle_fuzz::xml_representable(saved.GetXML()))
        return 0;
    XmlSerializer reread;
    vindle_fuzz::check(reread.Parse(saved.GetXML()) == 0, "saved options parse");
    ZPVDFoldersDiffOptions back;
    vindle_fuzz::check(back.load_from_xml(reread, utf8("folders"), nullptr) == 0,
                       "saved options load");
    vindle_fuzz::check(back == options, "options keep their values");
    return 0;
}
