// The configuration XML loaders over arbitrary text: lists of texts, recently-used URL
// entries (class-tagged URLs), descriptive errors and sizes, and a text dictionary. Whatever
// loads must save and load back to the same values.
//
// Input: the whole input is the XML text; the lists are the elements "t", "u", "e" and "s"
// of the document (items "item"), the dictionary the element "d" (key "k", value "v"), and
// keyed configurations (numbered and GUID-indexed, or named) the element "c", a folder merge
// rules set "r", encoding properties "p", display options "o", a syntax-colouring style "y",
// the small application records "k", "w", "l" and "h", binary comparison options "b",
// binary file-type options "f", a user file type "v", shared documents options "g", a
// site "x" and an options set "a" (older layouts rewritten in place first). The whole input is also read as a syntax-colouring file, whose queries must
// answer, and as a configuration-object file of a user file type.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzXmlRecord.h"
#include "pallwick/common/src/config/ZPConfig.h"
#include "pallwick/common/src/config/ZPXmlDictionary.h"
#include "pallwick/common/src/config/ZPXmlList.h"
#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/remote/SNQUrlMruEntry.h"
#include "pallwick/vindle/src/config/SEncodingProperties.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleDisplayOptions.h"
#include "pallwick/vindle/src/config/SZPVindleRulesSet.h"
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleSite.h"
#include "pallwick/vindle/src/config/ZPConfigurationObjectFile.h"
#include "pallwick/vindle/src/config/ZPSyntaxColouringOptions.h"
#include "pallwick/vindle/src/config/ZPVDBinaryOptions.h"
#include "pallwick/vindle/src/config/ZPVindleAppRecords.h"

#include <cstring>
#include <string>

namespace
{
using vindle_fuzz::round_trip_saved_text;
using vindle_fuzz::xml_representable;
using ZPXmlItem::utf8;

bool same(const ZubDescStr& a, const ZubDescStr& b)
{
    return a.compare(b) == 0;
}
bool same(const wxSize& a, const wxSize& b)
{
    return a == b;
}
bool same(const ZubDescriptiveError& a, const ZubDescriptiveError& b)
{
    return a == b;
}
bool same(const SNQUrlMruEntry& a, const SNQUrlMruEntry& b)
{
    const double x = a.date.to_double();
    const double y = b.date.to_double();
    if (std::memcmp(&x, &y, sizeof x) != 0 && !(a.date.is_null() && b.date.is_null()))
        return false;
    if (!a.url || !b.url)
        return !a.url && !b.url;
    return same(a.url->get_browser_path(), b.url->get_browser_path());
}

bool same(const SEncodingProperties& a, const SEncodingProperties& b)
{
    return a == b;
}
// With "always" set only that rule is saved: the rules in effect must agree.
bool same(const SZPVindleRulesSet& a, const SZPVindleRulesSet& b)
{
    for (int situation = 0; situation < SZPVindleRulesSet::rule_count; ++situation)
        if (!(a.get_rule(situation) == b.get_rule(situation)))
            return false;
    return true;
}

// Loads the list `name`; when that succeeds, saves it to a new document and reloads it.
template <class T>
void round_trip_list(XmlSerializer& xml, const char* name)
{
    CZUBList<T> list;
    if (LoadFromXMLObject(xml, nullptr, utf8(name), list, utf8("item")) >= 1000)
        return;
    XmlSerializer saved;
    vindle_fuzz::check(SaveToXMLObject(saved, nullptr, utf8(name), list, 0, utf8("item")) == 0,
                       "a loaded list saves");
    if (!xml_representable(saved.GetXML()))
        return;
    XmlSerializer reread;
    vindle_fuzz::check(reread.Parse(saved.GetXML()) == 0 || list.is_empty(),
                       "a saved list parses");
    CZUBList<T> back;
    vindle_fuzz::check(LoadFromXMLObject(reread, nullptr, utf8(name), back, utf8("item")) == 0,
                       "a saved list loads");
    vindle_fuzz::check(back.Count() == list.Count(), "a list keeps its items");
    for (auto a = list.Begin(), b = back.Begin(); a != list.End() && b != back.End(); ++a, ++b)
        vindle_fuzz::check(same(*a, *b), "a list item keeps its value");
}

void round_trip_dictionary(XmlSerializer& xml)
{
    using Dictionary = CZUBDictionary<ZubDescStr, ZubDescStr>;
    Dictionary d;
    if (LoadDictionaryFromXML(xml, nullptr, utf8("d"), d, utf8("v"), utf8("k"), true) >= 1000)
        return;
    XmlSerializer saved;
    vindle_fuzz::check(SaveDictionaryToXML(saved, nullptr, utf8("d"), d, 1,
                                           ZubDescStr::Comparator{}, utf8("v"), utf8("k")) == 0,
                       "a loaded dictionary saves");
    if (!xml_representable(saved.GetXML()))
        return;
    XmlSerializer reread;
    (void)reread.Parse(saved.GetXML());
    Dictionary back;
    vindle_fuzz::check(LoadDictionaryFromXML(reread, nullptr, utf8("d"), back, utf8("v"),
                                             utf8("k"), true) == 0,
                       "a saved dictionary loads");
    vindle_fuzz::check(back.Count() == d.Count(), "a dictionary keeps its entries");
    for (auto it = d.Begin(); it != d.End(); ++it)
    {
        auto other = back.Find(it.GetKey());
        vindle_fuzz::check(other != back.End() && same(*other, *it),
                           "a dictionary entry keeps its value");
    }
}
// Loads the configuration "c" (normalising the parsed items); when that succeeds, saves it
// in report mode, and the reloaded copy must compare equal.
void round_trip_configuration(XmlSerializer& xml, bool numbered, bool guid_indexed)
{
    ZPConfig config(numbered, guid_indexed);
    if (config.load_from_xml(xml, utf8("c"), nullptr) >= 1000)
        return;
    XmlSerializer saved;
    vindle_fuzz::check(config.save_to_xml(saved, utf8("c"), nullptr, 1) == 0,
                       "a loaded configuration saves");
    if (!xml_representable(saved.GetXML()))
        return;
    XmlSerializer reread;
    vindle_fuzz::check(reread.Parse(saved.GetXML()) == 0, "a saved configuration parses");
    ZPConfig back(numbered, guid_indexed);
    vindle_fuzz::check(back.load_from_xml(reread, utf8("c"), nullptr) == 0,
                       "a saved configuration loads");
    vindle_fuzz::check(back.equals(config), "a configuration keeps its members");
}
// Loads a record from the element `name`; when that succeeds, it saves and reloads equal.
template <class Record>
void round_trip_record(XmlSerializer& xml, const char* name)
{
    Record record;
    if (record.load_from_xml(xml, utf8(name), nullptr) >= 1000)
        return;
    XmlSerializer saved;
    vindle_fuzz::check(record.save_to_xml(saved, utf8(name), nullptr, 0) == 0,
                       "a loaded record saves");
    Record back;
    const int code = back.load_from_xml(saved, utf8(name), nullptr);
    vindle_fuzz::check(code == 0 || code == 1116, "a saved record loads");
    if (code == 0)
        vindle_fuzz::check(same(back, record), "a record keeps its values");
}


// The same for a configuration object, compared with its own equality.
template <class Object>
void round_trip_object(XmlSerializer& xml, const char* name)
{
    Object object;
    if (object.load_from_xml(xml, utf8(name), nullptr) >= 1000)
        return;
    XmlSerializer report;
    vindle_fuzz::check(object.save_to_xml(report, utf8(name), nullptr, 1) == 0, "an object reports");
    XmlSerializer saved;
    vindle_fuzz::check(object.save_to_xml(saved, utf8(name), nullptr, 0) == 0, "an object saves");
    if (!xml_representable(saved.GetXML()))
        return;
    XmlSerializer reread;
    vindle_fuzz::check(reread.Parse(saved.GetXML()) == 0, "a saved object parses");
    Object back;
    vindle_fuzz::check(back.load_from_xml(reread, utf8(name), nullptr) == 0, "a saved object loads");
    // Compared as values: the order of a configuration's members may change.
    vindle_fuzz::check(back == static_cast<const IZPConfigurationObject&>(object),
                       "an object keeps its values");
}

// The input as a syntax-colouring file; every query answers without fault.
void query_syntax_colouring(const uint8_t* data, size_t size)
{
    ZPSyntaxColouringOptions options;
    if (options.load_text(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8))
            .code() >= 1000)
        return;
    CZUBList<ZubDescStr> languages;
    options.get_languages_list(languages);
    CZUBList<ZubDescStr> found;
    for (auto it = languages.Begin(); it != languages.End(); ++it)
    {
        const SZPSyntaxColouringStyleList* styles = nullptr;
        options.get_styles_list(*it, styles);
        vindle_fuzz::check(styles != nullptr, "a listed language has styles");
        options.get_languages_per_filename(*it, found);
        if (styles)
            for (auto style = styles->Begin(); style != styles->End(); ++style)
                (void)options.set_style(*style);
    }
    SZPSyntaxColouringStyleList named;
    options.get_named_styles_list(named, ZubDescStr());
    options.get_languages_per_filename(utf8("a.cpp"), found);
}

// The input as a configuration-object file holding a user file type.
void load_file_type(const uint8_t* data, size_t size)
{
    ZPConfigurationObjectPtr object;
    if (!load_configuration_object_text(
            ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8),
            wxCLASSINFO(SZPVindleFileTypesOptions), object))
        return;
    vindle_fuzz::check(dynamic_cast<SZPVindleFileTypesOptions*>(object.pointer()) != nullptr,
                       "an imported file type is one");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vindle_fuzz::InputScope scope;
    XmlSerializer xml;
    if (xml.Parse(ZubDescStr(reinterpret_cast<const char*>(data), size, ZubEnc::utf8)) != 0)
        return 0;
    round_trip_list<ZubDescStr>(xml, "t");
    round_trip_list<SNQUrlMruEntry>(xml, "u");
    round_trip_list<ZubDescriptiveError>(xml, "e");
    round_trip_list<wxSize>(xml, "s");
    round_trip_dictionary(xml);
    round_trip_configuration(xml, true, true);
    round_trip_configuration(xml, false, false);
    round_trip_record<SZPVindleRulesSet>(xml, "r");
    round_trip_record<SEncodingProperties>(xml, "p");
    round_trip_saved_text<SZPVindleDisplayOptions>(xml, "o", SaveDisplayOptionsToXML,
                                                   LoadDisplayOptionsFromXML);
    round_trip_saved_text<SZPSyntaxColouringStyle>(xml, "y", SaveSyntaxColouringStyleToXML,
                                                   LoadSyntaxColouringStyleFromXML);
    round_trip_saved_text<SNQKeyboardShortcut>(xml, "k", SaveKeyboardShortcutToXML,
                                               LoadKeyboardShortcutFromXML);
    round_trip_saved_text<SNQSoftwareUpdateChecking>(xml, "w", SaveSoftwareUpdateCheckingToXML,
                                                     LoadSoftwareUpdateCheckingFromXML);
    round_trip_saved_text<SZPVindleAppLayoutMRU>(xml, "l", SaveAppLayoutWindowToXML,
                                                 LoadAppLayoutWindowFromXML);
    round_trip_saved_text<SZPVindleOptionsHandling>(xml, "h", SaveOptionsHandlingToXML,
                                                    LoadOptionsHandlingFromXML);
    round_trip_object<ZPVDBinaryDiffOptions>(xml, "b");
    round_trip_object<ZPVDBinaryFileTypeOptions>(xml, "f");
    round_trip_object<SZPVindleFileTypesOptions>(xml, "v");
    round_trip_object<SZPVindleSharedDocumentsOptions>(xml, "g");
    round_trip_object<SZPVindleSite>(xml, "x");
    round_trip_object<SZPVindleAllDocumentsOptions>(xml, "a");
    query_syntax_colouring(data, size);
    load_file_type(data, size);
    return 0;
}
