// The text options family's XML loaders over arbitrary text: whatever loads saves in the
// report and storage modes, and the storage form loads back to an equal record.
//
// Input: the whole input is the XML text; the records are the elements "c" (comparison),
// "s" (side filters), "d" (display), "r" (text reports), "e" (edition) and "t" (text file
// type) of the document, the list of decoration kinds "k" (items "i").
#include "fuzz/FuzzSupport.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/ZPVDTextOptions.h"

namespace
{
using ZPXmlItem::utf8;
using vindle_fuzz::xml_representable;

template <class Record>
void round_trip(XmlSerializer& xml, const char* name,
                int (*save)(XmlSerializer&, XmlSerializer::Element, const ZubDescStr&,
                            const Record&, int),
                int (*load)(XmlSerializer&, XmlSerializer::Element, const ZubDescStr&, Record&))
{
    Record record;
    if (load(xml, nullptr, utf8(name), record) >= 1000)
        return;
    XmlSerializer report;
    vindle_fuzz::check(save(report, nullptr, utf8(name), record, 1) == 0, "a record reports");
    XmlSerializer saved;
    vindle_fuzz::check(save(saved, nullptr, utf8(name), record, 0) == 0, "a loaded record saves");
    if (!xml_representable(saved.GetXML()))
        return;
    XmlSerializer reread;
    vindle_fuzz::check(reread.Parse(saved.GetXML()) == 0, "a saved record parses");
    Record back;
    vindle_fuzz::check(load(reread, nullptr, utf8(name), back) == 0, "a saved record loads");
    vindle_fuzz::check(back == record, "a record keeps its values");
}

void round_trip_kinds(XmlSerializer& xml)
{
    CZUBList<ETextDiffDecorationKind> kinds;
    if (LoadFromXMLObject(xml, nullptr, utf8("k"), kinds, utf8("i")) >= 1000)
        return;
    XmlSerializer saved;
    vindle_fuzz::check(SaveToXMLObject(saved, nullptr, utf8("k"), kinds, 0, utf8("i")) == 0,
                       "a loaded list saves");
    XmlSerializer reread;
    (void)reread.Parse(saved.GetXML());
    CZUBList<ETextDiffDecorationKind> back;
    vindle_fuzz::check(LoadFromXMLObject(reread, nullptr, utf8("k"), back, utf8("i")) == 0,
                       "a saved list loads");
    vindle_fuzz::check(back.Count() == kinds.Count(), "a list keeps its items");
    for (auto a = kinds.Begin(), b = back.Begin(); a != kinds.End() && b != back.End(); ++a, ++b)
        vindle_fuzz::check(*a == *b, "a list item keeps its value");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    XmlSerializer xml;
    if (xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8)) != 0)
        return 0;
    round_trip<SZPVindleTextComparisonOptions>(xml, "c", SaveTextComparisonOptionsToXML,
                                               LoadTextComparisonOptionsFromXML);
    round_trip<STextDiffSideOptions>(xml, "s", SaveTextDiffSideOptionsToXML,
                                     LoadTextDiffSideOptionsFromXML);
    round_trip<SZPVindleTextDocumentDisplayOptions>(xml, "d", SaveTextDocumentDisplayOptionsToXML,
                                                    LoadTextDocumentDisplayOptionsFromXML);
    round_trip<SZPVindleTextFilesReportsOptions>(xml, "r", SaveTextFilesReportsOptionsToXML,
                                                 LoadTextFilesReportsOptionsFromXML);
    round_trip<SZPVindleEditionOptions>(xml, "e", SaveEditionOptionsToXML,
                                        LoadEditionOptionsFromXML);
    round_trip<ZPVDTextFileTypeOptions>(xml, "t", SaveTextFileTypeOptionsToXML,
                                        LoadTextFileTypeOptionsFromXML);
    round_trip_kinds(xml);
    return 0;
}
