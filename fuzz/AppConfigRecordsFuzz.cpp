// The loaders of the application configuration's own records over arbitrary text: the
// environment commands "n", the favourite languages "g", the application options "a", the
// open/merge dialog's memory "d", a list of find entries "f", a recently-used record "m" and,
// from the element "configuration", the import of older recently-used elements. Whatever
// loads must save, load back and save the same text again; the import must end with complete
// lists of at most 16 entries.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzXmlRecord.h"
#include "pallwick/vindle/src/config/SZPVindleAppOptions.h"
#include "pallwick/vindle/src/config/SZPVindleConfigMRUs.h"

namespace
{
using vindle_fuzz::round_trip_saved_text;
using ZPXmlItem::utf8;
// An empty list writes nothing.
constexpr bool may_write_nothing = true;

int save_find_list(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                   const CZUBList<SFindMRUEntry>& list, int mode)
{
    return SaveToXMLObject(s, parent, name, list, mode, utf8("item"));
}

int load_find_list(XmlSerializer& s, XmlSerializer::Element parent, const ZubDescStr& name,
                   CZUBList<SFindMRUEntry>& list)
{
    return LoadFromXMLObject(s, parent, name, list, utf8("item"));
}

void import_legacy(XmlSerializer& xml)
{
    XmlSerializer::Element root = nullptr;
    if (xml.GetElement(nullptr, utf8("configuration"), root) != 0)
        return;
    SZPVindleConfigMRUs mrus;
    if (mrus.import_legacy_mrus(xml, root) >= 1000)
        return;
    for (auto it = mrus.mrus.Begin(); it != mrus.mrus.End(); ++it)
        for (const ZPUrlMru* list : {&it->url0, &it->url1, &it->url2, &it->url3, &it->url_single})
        {
            vindle_fuzz::check(list->Count() <= 16, "an imported list keeps at most 16 entries");
            for (auto entry = list->Begin(); entry != list->End(); ++entry)
                vindle_fuzz::check(entry->url && !entry->date.is_null(),
                                   "an imported entry has a URL and a date");
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    XmlSerializer xml;
    if (xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8)) != 0)
        return 0;
    round_trip_saved_text<SZPEnvironmentOptions>(xml, "n", SaveEnvironmentOptionsToXML,
                                                 LoadEnvironmentOptionsFromXML, may_write_nothing);
    round_trip_saved_text<SZPVindleLanguagesOptions>(
        xml, "g", SaveLanguagesOptionsToXML, LoadLanguagesOptionsFromXML, may_write_nothing);
    round_trip_saved_text<SZPVindleAppOptions>(xml, "a", SaveAppOptionsToXML, LoadAppOptionsFromXML,
                                               may_write_nothing);
    round_trip_saved_text<SZPOpenMergeDialogLU>(xml, "d", SaveOpenMergeDialogLUToXML,
                                                LoadOpenMergeDialogLUFromXML, may_write_nothing);
    round_trip_saved_text<CZUBList<SFindMRUEntry>>(xml, "f", save_find_list, load_find_list,
                                                   may_write_nothing);
    round_trip_saved_text<SZPVindleMRU>(xml, "m", SaveMRUUrlListsToXML, LoadMRUUrlListsFromXML,
                                        may_write_nothing);
    import_legacy(xml);
    return 0;
}
