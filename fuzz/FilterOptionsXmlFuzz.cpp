// Filter options read from outside XML (option sets, ".crvcv" converter files): whatever
// loads saves, its storage form loads back to an equal object, and a loaded converter's
// pattern is matched against a few paths without failing.
//
// Input: the whole input is the XML text; the objects are the elements "u" (a converter)
// and "x" (an XML reformatting filter) of the document, and the whole document read as a
// converter definition file.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"
#include "pallwick/vindle/src/config/ZPConfigurationObjectFile.h"
#include "pallwick/vindle/src/document/SSourceDescription.h"
#include "pallwick/vindle/src/document/ZPVindleUserFilterOptions.h"
#include "pallwick/vindle/src/document/ZPVindleXmlFilterOptions.h"

namespace
{
using ZPXmlItem::utf8;
using vindle_fuzz::check;

template <class Options>
ZubSmartPtr<Options> round_trip(XmlSerializer& xml, const char* name)
{
    ZubSmartPtr<Options> options(new Options);
    if (options->load_from_xml(xml, utf8(name), nullptr) >= 1000)
        return {};
    XmlSerializer saved;
    check(options->save_to_xml(saved, utf8(name), nullptr, 0) == 0, "loaded options save");
    if (!vindle_fuzz::xml_representable(saved.GetXML()))
        return options;
    XmlSerializer reread;
    check(reread.Parse(saved.GetXML()) == 0, "saved options parse");
    ZubSmartPtr<Options> back(new Options);
    check(back->load_from_xml(reread, utf8(name), nullptr) == 0, "saved options load");
    check(*back == *options, "options keep their values");
    return options;
}

void match_paths(ZPVindleUserFilterOptions& converter)
{
    converter.application = utf8("x");
    SFiltersSideEffectsByRole effects;
    for (const char* path : {"/d/report.doc", "/d/report.doc.mine", "/d/README", "/d/a b/c.t~1"})
    {
        SSourceDescription source;
        source.url = ZPUrlPtr(new IZPFileSystemDCUrl(utf8(path)));
        (void)converter.should_apply(nullptr, source, nullptr, ZubMime::SHints(), {},
                                     E3WayUndefined, effects);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    const ZubDescStr text(reinterpret_cast<const char*>(data), size, ZubEnc::utf8);
    XmlSerializer xml;
    if (xml.Parse(text) == 0)
    {
        if (ZubSmartPtr<ZPVindleUserFilterOptions> converter =
                round_trip<ZPVindleUserFilterOptions>(xml, "u"))
            match_paths(*converter);
        if (ZubSmartPtr<ZPVindleXmlFilterOptions> filter = round_trip<ZPVindleXmlFilterOptions>(xml, "x"))
            try
            {
                (void)filter->get_name();
            }
            catch (const ZubError& error)
            {
                check(error.code() == 1003, "only a bad filter type has no name");
            }
    }
    ZPConfigurationObjectPtr object;
    if (load_configuration_object_text(text, wxCLASSINFO(ZPVindleUserFilterOptions), object))
        check(dynamic_cast<ZPVindleUserFilterOptions*>(object.pointer()) != nullptr,
              "a definition file gives a converter");
    ZubError::clear_thread_description();
    return 0;
}
