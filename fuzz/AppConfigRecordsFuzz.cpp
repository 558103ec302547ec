// The loaders of the application configuration's own records over arbitrary text: the
// environment commands "n", the favourite languages "g", the application options "a", the
// open/merge dialog's memory "d", a list of find entries "f", a recently-used record "m" and,
// from the element "configuration", the import of older recently-used elements. Whatever
// loads must save, load back and save the same text again; the import must end with complete
// lists of at most 16 entries.
#include "fuzz/FuzzSupport.h"
#include "pallwick/vindle/src/config/SZPVindleAppOptions.h"
#include "pallwick/vindle/src/config/SZPVindleConfigMRUs.h"

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// XML 1.0 carries no control character but tab, line feed and carriage return, which the
// printer writes raw: such a text does not read back the same.
bool representable(const ZubDescStr& xml)
{
    const auto* bytes = static_cast<const unsigned char*>(xml.get_data());
    for (std::uint64_t i = 0; i < xml.get_byte_length(); ++i)
        if (bytes[i] < 0x20 && bytes[i] != '\t' && bytes[i] != '\n' && bytes[i] != '\r')
            return false;
    return true;
}

template <class Record>
using Save = int (*)(XmlSerializer&, XmlSerializer::Element, const ZubDescStr&, const Record&, int);
template <class Record>
using Load = int (*)(XmlSerializer&, XmlSerializer::Element, const ZubDescStr&, Record&);

template <class Record>
void round_trip(XmlSerializer& xml, const char* name, Save<Record> save, Load<Record> load)
{
    Record record;
    if (load(xml, nullptr, utf8(name), record) >= 1000)
        return;
    XmlSerializer report;
    vindle_fuzz::check(save(report, nullptr, utf8(name), record, 1) == 0, "a record reports");
    XmlSerializer saved;
    vindle_fuzz::check(save(saved, nullptr, utf8(name), record, 0) == 0, "a loaded record saves");
    // An empty list writes nothing.
    if (saved.GetXML().is_empty() || !representable(saved.GetXML()))
        return;
    XmlSerializer reread;
    vindle_fuzz::check(reread.Parse(saved.GetXML()) == 0, "a saved record parses");
    Record back;
    vindle_fuzz::check(load(reread, nullptr, utf8(name), back) == 0, "a saved record loads");
    XmlSerializer again;
    vindle_fuzz::check(save(again, nullptr, utf8(name), back, 0) == 0, "a reloaded record saves");
    vindle_fuzz::check(again.GetXML().compare(saved.GetXML()) == 0, "a record keeps its values");
}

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
    round_trip<SZPEnvironmentOptions>(xml, "n", SaveEnvironmentOptionsToXML,
                                      LoadEnvironmentOptionsFromXML);
    round_trip<SZPVindleLanguagesOptions>(xml, "g", SaveLanguagesOptionsToXML,
                                          LoadLanguagesOptionsFromXML);
    round_trip<SZPVindleAppOptions>(xml, "a", SaveAppOptionsToXML, LoadAppOptionsFromXML);
    round_trip<SZPOpenMergeDialogLU>(xml, "d", SaveOpenMergeDialogLUToXML,
                                     LoadOpenMergeDialogLUFromXML);
    round_trip<CZUBList<SFindMRUEntry>>(xml, "f", save_find_list, load_find_list);
    round_trip<SZPVindleMRU>(xml, "m", SaveMRUUrlListsToXML, LoadMRUUrlListsFromXML);
    import_legacy(xml);
    return 0;
}
