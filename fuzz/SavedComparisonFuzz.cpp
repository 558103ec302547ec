// Saved comparisons (status and template files) over arbitrary input: the frame checks
// (root, class, version), the start options into a creation record, the text document's
// list of conflict states (a list that loads saves and loads back equal), and the image
// document's content (options, then the embedded pictures restored into temporary files
// that go with the document).
//
// Input: the whole input is the file's text (UTF-8).
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentOpening.h"
#include "pallwick/vindle/src/imagedocument/ZPVindleImageDocument.h"
#include "pallwick/vindle/src/textdocument/ZPVindleTextConflictState.h"

namespace
{
using vindle_fuzz::check;
using ZPXmlItem::utf8;

void round_trip_states(const ZPTextConflictStates& states)
{
    XmlSerializer xml;
    XmlSerializer::Element root = nullptr;
    check(xml.AddElement(nullptr, utf8("r"), root) == 0, "root element");
    check(fnSaveConflictStates(xml, root, utf8("conflicts"), states, 0, utf8("item")) == 0,
          "loaded states save");
    XmlSerializer reread;
    if (reread.Parse(xml.GetXML()) >= 1000)
        check(false, "saved states parse");
    XmlSerializer::Element again = nullptr;
    check(reread.FindElement(nullptr, utf8("r"), again) == 0, "saved root found");
    ZPTextConflictStates back;
    check(fnLoadConflictStates(reread, again, utf8("conflicts"), back, utf8("item")) == 0,
          "saved states load");
    check(back.Count() == states.Count(), "same number of states");
    for (auto a = back.Begin(), b = states.Begin(); a != back.End(); ++a, ++b)
        check(*a == *b, "same states");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlSerializer xml;
    (void)xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8));
    std::int32_t format = 0;
    XmlSerializer::Element root = nullptr;
    ZubDescStr class_name;
    if (fnReadSavedComparisonFrame(xml, format, root, class_name) >= 1000)
        return 0;
    check(format == 1 || format == 2, "frame format");
    SZPVindleDocumentCreation record;
    SSourcesCachePointersProxy caches(&record.caches);
    (void)record.options.load_from_xml(xml, utf8("start-options"), root, &caches);
    ZPTextConflictStates states;
    if (fnLoadConflictStates(xml, root, utf8("conflicts"), states, utf8("item")) < 1000)
        round_trip_states(states);
    ZubSmartPtr<ZPVindleImageDocument> image(new ZPVindleImageDocument());
    (void)image->load_from_xml_inner(nullptr, format, xml, root, record, nullptr);
    ZubError::clear_thread_description();
    return 0;
}
