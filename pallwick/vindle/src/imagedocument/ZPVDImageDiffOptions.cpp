// Image comparison options: the configuration-object operations, their XML form and the
// checked accessors.
#include "pallwick/vindle/src/imagedocument/ZPVDImageDiffOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"
#include "pallwick/vindle/src/config/ZPImagesDiffOptionsXml.h"
#include "pallwick/vindle/src/document/ZPVindleDocument.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentExportOptions.h"
#include "pallwick/vindle/src/document/ZPVindleDocumentType.h"

#include <wx/debug.h>

// Copying, comparing, XML storage and lookup of the image comparison record are implemented here.
// One template, own_members, lists the record's own keys, and running it with Writer or Reader
// gives saving and loading the same keys in the same order; the engine options are then handled by
// their own functions. Copying goes through copy_fields, while both comparisons build on
// comparison_part_equals. The free functions at the end find the record in an options set or a
// document and check its class. Integer results of 1000 and above are treated as failures.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVDImageDiffOptions, IZPConfigurationObject);

// The position of each name is its EDisplayDifferenceImage value, so "only-if-diff" at index 1
// stands for display_difference_if_different. Reordering the names would change the meaning of
// scripts without any compile error.
const char* const image_display_difference_names[3] = {"always", "only-if-diff", "never"};

namespace
{
using ZPXmlItem::utf8;

// The record's own keys, written and read in this order; the engine options follow.
template <class IO, class R>
int own_members(IO& io, R& o)
{
    // Each step is a lambda so that chain can run them one by one and stop at a failure. R is
    // deduced as const when saving and as non-const when loading, which lets the same list pass
    // values to Writer and writable references to Reader.
    return ZPXmlItem::chain(
        [&] { return io.number("default_view", o.style); },
        [&] { return io.number("display_difference_image", o.display_difference_image); },
        [&] { return io.size("limit_inside", o.limit_inside); },
        [&] { return io.size("limit_miniatures_inside", o.limit_miniatures_inside); },
        [&] { return io.flag("respect_aspect_ratio", o.respect_aspect_ratio); },
        [&] { return io.flag("use_for_reports", o.use_for_reports); },
        [&] { return io.flag("use_for_unattended_merge", o.use_for_unattended_merge); },
        [&] { return io.flag("reports_summary", o.summary); },
        [&] { return io.flag("reports_details", o.details); },
        [&] { return io.flag("reports_show_miniatures", o.show_miniatures); },
        [&] { return io.flag("reports_show_images_aside_diff", o.show_images_aside_diff); });
}

// Takes values rather than references, so it can serve a const record. The mode given to
// save_to_xml is handed on unchanged with each value.
struct Writer
{
    XmlSerializer& s;
    XmlSerializer::Element e;
    int mode;
    int number(const char* name, std::int32_t value) { return s.WriteInt(e, utf8(name), value, mode); }
    int flag(const char* name, bool value) { return s.WriteBool(e, utf8(name), value, mode); }
    int size(const char* name, const wxSize& value)
    {
        return SaveSizeToXML(s, e, utf8(name), value, mode);
    }
};

// An absent key stays 1116: the options-set loader takes it as "keep the defaults".
struct Reader
{
    XmlSerializer& s;
    XmlSerializer::Element e;
    int number(const char* name, std::int32_t& value) { return s.ReadInt(e, utf8(name), value); }
    int flag(const char* name, bool& value) { return s.ReadBool(e, utf8(name), value); }
    int size(const char* name, wxSize& value) { return LoadSizeFromXML(s, e, utf8(name), value); }
};
} // namespace

// The single list of fields to copy, shared by the copy constructor, both assignments and
// doc_to_doc_transfer. A new field has to be added here, in operator== and in own_members, or it
// is lost on copying, ignored in comparisons or not stored.
void ZPVDImageDiffOptions::copy_fields(const ZPVDImageDiffOptions& other)
{
    diff_options = other.diff_options;
    respect_aspect_ratio = other.respect_aspect_ratio;
    use_for_unattended_merge = other.use_for_unattended_merge;
    use_for_reports = other.use_for_reports;
    style = other.style;
    limit_inside = other.limit_inside;
    limit_miniatures_inside = other.limit_miniatures_inside;
    display_difference_image = other.display_difference_image;
    summary = other.summary;
    details = other.details;
    show_miniatures = other.show_miniatures;
    show_images_aside_diff = other.show_images_aside_diff;
}

// Fields that concern only reports or usage are left out: two records differing only in
// use_for_reports are equal here but unequal under operator==.
bool ZPVDImageDiffOptions::comparison_part_equals(const ZPVDImageDiffOptions& other) const
{
    return diff_options == other.diff_options && style == other.style &&
           limit_inside == other.limit_inside &&
           limit_miniatures_inside == other.limit_miniatures_inside &&
           respect_aspect_ratio == other.respect_aspect_ratio;
}

bool ZPVDImageDiffOptions::operator==(const IZPConfigurationObject& object) const
{
    const ZPVDImageDiffOptions& other = of_class<ZPVDImageDiffOptions>(object);
    return comparison_part_equals(other) &&
           use_for_unattended_merge == other.use_for_unattended_merge &&
           use_for_reports == other.use_for_reports &&
           display_difference_image == other.display_difference_image &&
           summary == other.summary && details == other.details &&
           show_miniatures == other.show_miniatures &&
           show_images_aside_diff == other.show_images_aside_diff;
}

IZPConfigurationObject& ZPVDImageDiffOptions::operator=(const IZPConfigurationObject& object)
{
    const ZPVDImageDiffOptions& other = of_class<ZPVDImageDiffOptions>(object);
    // Self-assignment skips only the field copy; the base class assignment below still runs.
    if (&other != this)
        copy_fields(other);
    return IZPConfigurationObject::operator=(object);
}

// Copies the same fields as operator= but does not call the base class assignment, so the state
// kept by IZPConfigurationObject is not assigned here.
void ZPVDImageDiffOptions::doc_to_doc_transfer(const IZPConfigurationObject& object)
{
    const ZPVDImageDiffOptions& other = of_class<ZPVDImageDiffOptions>(object);
    if (&other != this)
        copy_fields(other);
}

bool ZPVDImageDiffOptions::is_subpart_equal(const IZPConfigurationObject& object, int part) const
{
    const auto* other = dynamic_cast<const ZPVDImageDiffOptions*>(&object);
    // The tests run from left to right, so other is dereferenced only once the cast is known to
    // have succeeded.
    if (part != 1 || !other || use_for_unattended_merge != other->use_for_unattended_merge)
        return false;
    // Both switches are equal at this point. With both off, limits of 640x480 and 800x600 still
    // count as equal, because the comparison settings have no effect on this part; with both on,
    // the same difference gives false.
    return !use_for_unattended_merge || comparison_part_equals(*other);
}

int ZPVDImageDiffOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                      int mode) const
{
    return ZPXmlItem::save_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      Writer io{s, e, mode};
                                      const int code = own_members(io, *this);
                                      // A failure among the record's own keys ends the save before
                                      // the engine options are written.
                                      if (code >= 1000)
                                          return code;
                                      return SaveImagesDiffOptionsToXML(s, e, ZubDescStr(),
                                                                        diff_options, mode);
                                  });
}

int ZPVDImageDiffOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    return ZPXmlItem::load_record(s, parent, name,
                                  [&](Element e)
                                  {
                                      Reader io{s, e};
                                      // Values are read straight into this object and nothing is
                                      // rolled back on failure. A caller that needs all or nothing
                                      // should load into a temporary record and copy it
                                      // afterwards.
                                      const int code = own_members(io, *this);
                                      if (code >= 1000)
                                          return code;
                                      // An engine key that is absent is reported as malformed
                                      // rather than as 1116. By now the record's own keys have
                                      // been found, so the loader must not take the record for a
                                      // missing one and keep the defaults.
                                      return ZPXmlItem::required(LoadImagesDiffOptionsFromXML(
                                          s, e, ZubDescStr(), diff_options));
                                  });
}

// ---- Accessors ------------------------------------------------------------------------------

const ZubDescStr& fnImageOptionsKey()
{
    // Built on the first call, so it can be used while other static objects are being initialised,
    // and the returned reference stays valid afterwards.
    static const ZubDescStr key = utf8("images");
    return key;
}

namespace
{
// Null passes through silently as "no options". An object of another class asserts where wxWidgets
// assertions are enabled and gives null in either case, so callers have only null to test for.
ZPVDImageDiffOptions* checked(IZPConfigurationObject* object)
{
    if (!object)
        return nullptr;
    auto* typed = dynamic_cast<ZPVDImageDiffOptions*>(object);
    wxASSERT_MSG(typed, "wxStaticCast() used incorrectly");
    return typed;
}
} // namespace

ZPVDImageDiffOptions* fnGetImageDiffOptionsOfSet(const SZPVindleAllDocumentsOptions& set)
{
    // The set is const, yet the record returned is writable: changing it changes the options held
    // by the set.
    return checked(set.get_document_type_options(fnImageOptionsKey(), true));
}

ZPVDImageDiffOptions* fnGetImageDiffOptions(const ZPVindleDocument& document)
{
    const SZPVindleAllDocumentsOptions* set = document.get_document_alldocs_options_ro();
    if (!set)
        return nullptr;
    const ZPVindleDocumentType* type = document.get_document_type();
    // The lookup uses the type's own name, so a document whose type is not called "images" gets
    // the record stored under that other name.
    return checked(set->get_document_type_options(type ? type->get_name() : fnImageOptionsKey(),
                                                  true));
}
