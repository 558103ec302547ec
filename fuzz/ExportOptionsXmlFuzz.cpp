// The XML frame of export and import options and their location record over arbitrary
// input: whatever loads saves, and the saved form loads back to an equal object that saves
// the same text (a location of another access mode is written but keeps its description).
//
// Input: the whole input is the XML text; the element "o" is read as options of a class
// holding one location under "to".
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

namespace
{
using vindle_fuzz::check;
using ZPXmlItem::utf8;

// The smallest located class: the frame, then the location under "to".
class LocatedOptions : public ZPVindleDocumentExportOptions
{
public:
    SInOutLocation to;

    std::int32_t get_access_mode(std::int32_t) const override { return to.access_mode; }
    IZPConfigurationObject& operator=(const IZPConfigurationObject& other) override
    {
        const auto& same = of_class<LocatedOptions>(other);
        tree_subset_scope = same.tree_subset_scope;
        to = same.to;
        return *this;
    }
    bool is_equal(const ZPVindleDocumentExportOptions& other) const override
    {
        const auto* same = dynamic_cast<const LocatedOptions*>(&other);
        return same && unique_format == same->unique_format &&
               ZPVindleDocumentExportOptions::is_equal(other) && to == same->to;
    }
    int save_specific(XmlSerializer& s, const ZubDescStr&, Element e, int mode) const override
    {
        return to.save_to_xml(s, utf8("to"), e, mode);
    }
    int load_specific(XmlSerializer& s, const ZubDescStr&, Element e) override
    {
        return to.load_from_xml(s, utf8("to"), e);
    }
};

ZubDescStr saved_text(const LocatedOptions& options)
{
    XmlSerializer xml;
    check(options.save_to_xml(xml, utf8("o"), nullptr, 0) == 0, "loaded options save");
    return xml.GetXML();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    XmlSerializer xml;
    if (xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8)) != 0)
        return 0;
    ZubSmartPtr<LocatedOptions> options(new LocatedOptions());
    if (options->load_from_xml(xml, utf8("o"), nullptr) >= 1000)
        return 0;
    CZUBList<STargetDescription> targets;
    (void)options->to.get_target_descriptions(targets);
    const ZubDescStr saved = saved_text(*options);
    if (!vindle_fuzz::xml_representable(saved))
        return 0;
    XmlSerializer reread;
    check(reread.Parse(saved) == 0, "saved options parse");
    ZubSmartPtr<LocatedOptions> back(new LocatedOptions());
    // The loaded description is kept where the access mode skips it.
    back->to.location->assign(*options->to.location);
    check(back->load_from_xml(reread, utf8("o"), nullptr) == 0, "saved options load");
    check(*back == *options, "options keep their values");
    check(saved_text(*back).compare(saved) == 0, "options save the same text");
    return 0;
}
