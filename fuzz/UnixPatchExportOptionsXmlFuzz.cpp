// The patch export options read from arbitrary XML: whatever loads saves, and the saved form
// loads back to an equal object that saves the same text.
//
// Input: the whole input is the XML text; the element "unixpatch_export" is read.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentUnixPatchExportOptions.h"

namespace
{
using vindle_fuzz::check;
using Options = ZPVindleDocumentUnixPatchExportOptions;

ZubDescStr saved_text(const Options& options)
{
    XmlSerializer xml;
    check(options.save_to_xml(xml, ZPXmlItem::utf8("unixpatch_export"), nullptr, 0) == 0,
          "loaded options save");
    return xml.GetXML();
}

bool same_fields(const Options& a, const Options& b)
{
    return a == b && a.unique_format == b.unique_format &&
           a.tree_subset_scope == b.tree_subset_scope && a.single_file == b.single_file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    XmlSerializer xml;
    if (xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8)) != 0)
        return 0;
    ZubSmartPtr<Options> options(new Options());
    if (options->load_from_xml(xml, ZPXmlItem::utf8("unixpatch_export"), nullptr) >= 1000)
        return 0;
    std::int32_t source = 0, target = 0;
    options->get_source_and_target_roles(source, target);
    CZUBList<STargetDescription> targets;
    (void)options->get_target_descriptions(true, 3, targets);
    const ZubDescStr saved = saved_text(*options);
    if (!vindle_fuzz::xml_representable(saved))
        return 0;
    XmlSerializer reread;
    check(reread.Parse(saved) == 0, "saved options parse");
    ZubSmartPtr<Options> back(new Options());
    // The loaded description is kept where the access mode skips it.
    back->location.location->assign(*options->location.location);
    check(back->load_from_xml(reread, ZPXmlItem::utf8("unixpatch_export"), nullptr) == 0,
          "saved options load");
    check(same_fields(*back, *options), "options keep their values");
    check(saved_text(*back).compare(saved) == 0, "options save the same text");
    return 0;
}
