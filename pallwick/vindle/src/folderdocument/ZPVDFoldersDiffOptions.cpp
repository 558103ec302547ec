// Folder comparison options: the configuration-object operations, their XML and the checked
// accessors.
#include "pallwick/vindle/src/folderdocument/ZPVDFoldersDiffOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/SZPVindleFolderOptionsXml.h"

#include <wx/debug.h>
#include <wx/log.h>

// Compares, copies, saves and loads the three parts of the folder options, and gives checked
// access to the options object kept in an options set. The copying and comparing operations first
// turn the general configuration object into this class through of_class, then work part by part.
// The XML operations nest one record per part and pass on the result of the chain. The accessors
// all go through folders_member, which repairs the set when the stored member is missing or of
// another class.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVDFoldersDiffOptions, IZPConfigurationObject);

namespace
{
using ZPXmlItem::utf8;
using Element = XmlSerializer::Element;

// The comparison part: its element holds "time_shifts" and then the criteria written into
// the same element.
int save_comparison(XmlSerializer& s, Element parent, const SZPVindleFolderComparisonOptions& o,
                    int mode)
{
    return ZPXmlItem::save_record(s, parent, utf8("comparison"),
                                  [&](Element e)
                                  {
                                      return ZPXmlItem::chain(
                                          [&] { return SaveTimeShiftsToXML(s, e, o.time_shifts); },
                                          [&] {
                                              return SaveFoldersDiffOptionsToXML(s, e, ZubDescStr(),
                                                                                 o, mode);
                                          });
                                  });
}

int load_comparison(XmlSerializer& s, Element parent, SZPVindleFolderComparisonOptions& o)
{
    // Mirrors save_comparison: the time shifts and the criteria are read from the one element, in
    // the order they were written.
    return ZPXmlItem::load_record(
        s, parent, utf8("comparison"),
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&] { return LoadTimeShiftsFromXML(s, e, o.time_shifts); },
                [&] { return LoadFoldersDiffOptionsFromXML(s, e, ZubDescStr(), o); });
        });
}

// The folder options under "folders", replacing a member of another class (or a missing
// object, when the set knows no class for the key) by new default options.
ZPVDFoldersDiffOptions* folders_member(const ZPConfig& members)
{
    // A missing object and one of another class both come out of fnToFoldersDiffOptions as null,
    // so the raw pointer is kept to tell them apart: the warning is for the second case.
    IZPConfigurationObject* object = members.get_member(fnFoldersOptionsKey(), true).pointer();
    if (ZPVDFoldersDiffOptions* options = fnToFoldersDiffOptions(object))
        return options;
    // The class name has to be read here, while the old object is still the stored member.
    if (object)
        wxLogWarning("The folder comparison options of an options set held an object of class "
                     "%s; they were replaced by the default folder options.",
                     object->GetClassInfo()->GetClassName());
    auto* replacement = new ZPVDFoldersDiffOptions;
    // The set's configuration takes the reference; its keeper may only read it.
    const_cast<ZPConfig&>(members).set_member(fnFoldersOptionsKey(), replacement);
    return replacement;
}
} // namespace

bool ZPVDFoldersDiffOptions::operator==(const IZPConfigurationObject& object) const
{
    const ZPVDFoldersDiffOptions& other = of_class<ZPVDFoldersDiffOptions>(object);
    // All three parts have to match, whereas is_subpart_equal looks at the comparison criteria
    // alone.
    return display == other.display && comparison.equals(other.comparison) &&
           reports == other.reports;
}

IZPConfigurationObject& ZPVDFoldersDiffOptions::operator=(const IZPConfigurationObject& object)
{
    const ZPVDFoldersDiffOptions& other = of_class<ZPVDFoldersDiffOptions>(object);
    // `other` has this very class, so overload resolution picks the copy assignment from the
    // header. Passing `object` instead would call this same function again without end.
    if (&other != this)
        *this = other;
    // The base class part is assigned too, even on self-assignment, where the copy above is
    // skipped.
    return IZPConfigurationObject::operator=(object);
}

void ZPVDFoldersDiffOptions::doc_to_doc_transfer(const IZPConfigurationObject& object)
{
    const ZPVDFoldersDiffOptions& other = of_class<ZPVDFoldersDiffOptions>(object);
    if (&other != this)
        *this = other;
}

bool ZPVDFoldersDiffOptions::is_subpart_equal(const IZPConfigurationObject& object,
                                              int part) const
{
    const ZPVDFoldersDiffOptions& other = of_class<ZPVDFoldersDiffOptions>(object);
    // The class is checked before the part number, so an object of another class throws whatever
    // the part. With two identical objects, part 1 gives true and part 2 still gives false.
    return part == 1 && comparison.criteria_equal(other.comparison);
}

int ZPVDFoldersDiffOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                        int mode) const
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&] { return SaveFoldersDisplayOptionsToXML(s, e, utf8("display"), display, mode); },
                [&] { return save_comparison(s, e, comparison, mode); },
                [&] { return SaveFoldersReportsOptionsToXML(s, e, utf8("reports"), reports, mode); });
        });
}

int ZPVDFoldersDiffOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    // The parts are filled in place, not in a temporary object. If "comparison" fails, `display`
    // already holds the loaded values while `reports` keeps its old ones, so a caller that needs
    // all or nothing must load into a separate object.
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&] { return LoadFoldersDisplayOptionsFromXML(s, e, utf8("display"), display); },
                [&] { return load_comparison(s, e, comparison); },
                [&] { return LoadFoldersReportsOptionsFromXML(s, e, utf8("reports"), reports); });
        });
}

// ---- Accessors ------------------------------------------------------------------------------

const ZubDescStr& fnFoldersOptionsKey()
{
    // In the options sets' key encoding: every look-up of the member (the folder document
    // reads its options for each item it sorts, filters or compares) goes without converting.
    static const ZubDescStr key = ZPConfig::Key(utf8("folders"));
    // The key is built once, on the first call, and the reference stays valid until the program
    // ends.
    return key;
}

ZPVDFoldersDiffOptions* fnGetFoldersDiffOptions(SZPVindleAllDocumentsOptions& set)
{
    return folders_member(set.document_types);
}

const ZPVDFoldersDiffOptions* fnGetFoldersDiffOptionsRo(const SZPVindleAllDocumentsOptions& set)
{
    // Reading through a const set can still change it: a missing or wrong member is replaced here
    // by new default options.
    return folders_member(set.document_types);
}

ZPVDFoldersDiffOptions* fnToFoldersDiffOptions(IZPConfigurationObject* object)
{
    // Null is answered before the assertion, because a missing object is an ordinary case for
    // folders_member.
    if (!object)
        return nullptr;
    const bool of_class = object->IsKindOf(wxCLASSINFO(ZPVDFoldersDiffOptions));
    wxASSERT_MSG(of_class, "folder options of another class");
    // The class test is repeated here because the assertion may be compiled out; it is also what
    // makes the static_cast valid. IsKindOf accepts derived classes as well.
    return of_class ? static_cast<ZPVDFoldersDiffOptions*>(object) : nullptr;
}

const ZPVDFoldersDiffOptions* fnToFoldersDiffOptions(const IZPConfigurationObject* object)
{
    // The const_cast serves to share the one check; the result becomes const again on return.
    return fnToFoldersDiffOptions(const_cast<IZPConfigurationObject*>(object));
}
