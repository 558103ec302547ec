// The options element of saved comparisons (GUI type, source descriptions, the per-role MIME
// type and last metadata) and activity texts over arbitrary input: whatever loads saves in
// the report and storage modes, and the storage form loads back and saves the same text; an
// activity that parses prints to a text that parses to the same activity.
//
// Input: the whole input is the XML text, whose element "o" is read as the options; the
// same bytes are parsed as an activity text.
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/SMergeDocumentActivity.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"

namespace
{
using vindle_fuzz::check;
using ZPXmlItem::utf8;

ZubDescStr saved_text(const ZPVindleDocument::SOptions& options, ZPSourcesCache& caches, int mode)
{
    const SSourcesCachePointersProxy proxy(&caches);
    XmlSerializer xml;
    check(options.save_to_xml(xml, utf8("o"), nullptr, mode, &proxy) == 0, "loaded options save");
    return xml.GetXML();
}

void round_trip_options(XmlSerializer& xml)
{
    ZPVindleDocument::SOptions options;
    ZPSourcesCache caches;
    if (!caches.allocate(4))
        return;
    const SSourcesCachePointersProxy proxy(&caches);
    if (options.load_from_xml(xml, utf8("o"), nullptr, &proxy) >= 1000)
        return;
    (void)saved_text(options, caches, 1);
    const ZubDescStr saved = saved_text(options, caches, 0);
    if (!vindle_fuzz::xml_representable(saved))
        return;
    XmlSerializer reread;
    check(reread.Parse(saved) == 0, "saved options parse");
    ZPVindleDocument::SOptions back;
    ZPSourcesCache back_caches;
    if (!back_caches.allocate(4))
        return;
    const SSourcesCachePointersProxy back_proxy(&back_caches);
    check(back.load_from_xml(reread, utf8("o"), nullptr, &back_proxy) == 0, "saved options load");
    check(saved_text(back, back_caches, 0).compare(saved) == 0, "options keep their values");
    check(back.same_sources(options), "options keep their sources");
}

void round_trip_activity(const ZubDescStr& text)
{
    SMergeDocumentActivity activity;
    if (!fnParseActivity(text, activity))
        return;
    SMergeDocumentActivity back(0, 0, !activity.as_sub_doc);
    check(fnParseActivity(fnActivityToString(activity), back), "a printed activity parses");
    // A printed text without ";as-sub-doc:yes" keeps the flag it had.
    back.as_sub_doc = back.as_sub_doc && activity.as_sub_doc;
    check(back == activity, "an activity keeps its values");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    const ZubDescStr text(reinterpret_cast<const char*>(data), size, ZubEnc::utf8);
    round_trip_activity(text);
    XmlSerializer xml;
    if (xml.Parse(text) != 0)
        return 0;
    round_trip_options(xml);
    return 0;
}
