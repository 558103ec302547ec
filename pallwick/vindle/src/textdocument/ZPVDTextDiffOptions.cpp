// Text comparison options: the configuration-object operations, their XML, the checked
// accessors and the colour and display helpers.
#include "pallwick/vindle/src/textdocument/ZPVDTextDiffOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/vindle/src/config/SZPVindleAllDocumentsOptions.h"

#include <algorithm>
#include <iterator>

#include <wx/debug.h>

// Carries out copying, comparing, transferring, saving and loading of the text comparison options
// by applying each operation to the three records the object holds. Operations that take another
// configuration object convert it to this class before touching a field, so an object of the wrong
// class changes nothing. The accessors look up the entry under "texts" in an options set and, in
// contrast, answer a wrong class with an assertion and null. Two small helpers on display flags
// and colours close the code.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVDTextDiffOptions, IZPConfigurationObject);

namespace
{
using ZPXmlItem::utf8;

// The position of a row is the enumeration value it names, so inserting or reordering rows changes
// what scripts read and store. The table sizes below follow the arrays by themselves.
const ZubStaticStrS decoration_kind_rows[] = {
    zub_static_str("none"), zub_static_str("background"), zub_static_str("underline"),
    zub_static_str("strikethrough")};
const ZubStaticStrS escapement_rows[] = {zub_static_str("none"), zub_static_str("xml")};

const ZubDescStr& texts_key()
{
    // Built at the first call, so the key does not depend on the order in which static objects of
    // different files are initialised.
    static const ZubDescStr key = utf8("texts");
    return key;
}

// The checked conversion of the accessors: another class asserts and gives null.
template <class T, class O>
T* checked(O* object)
{
    // Null passes through quietly; the assertion is kept for an object of another class. Where
    // assertions are disabled, that case also just gives null.
    if (!object)
        return nullptr;
    T* typed = dynamic_cast<T*>(object);
    wxASSERT_MSG(typed, "wxStaticCast() used incorrectly");
    return typed;
}
} // namespace

const SZubEnumNameTable text_decoration_kind_names = {
    decoration_kind_rows, std::uint32_t(std::size(decoration_kind_rows))};
const SZubEnumNameTable text_escapement_names = {escapement_rows,
                                                 std::uint32_t(std::size(escapement_rows))};

bool ZPVDTextDiffOptions::operator==(const IZPConfigurationObject& object) const
{
    const ZPVDTextDiffOptions& other = of_class<ZPVDTextDiffOptions>(object);
    return display == other.display && comparison == other.comparison &&
           reports == other.reports;
}

IZPConfigurationObject& ZPVDTextDiffOptions::operator=(const IZPConfigurationObject& object)
{
    const ZPVDTextDiffOptions& other = of_class<ZPVDTextDiffOptions>(object);
    // The static type of other selects the overload that copies the three records; passing object
    // instead would call this operator again without end.
    if (&other != this)
        *this = other;
    return IZPConfigurationObject::operator=(object);
}

void ZPVDTextDiffOptions::doc_to_doc_transfer(const IZPConfigurationObject& object)
{
    const ZPVDTextDiffOptions& other = of_class<ZPVDTextDiffOptions>(object);
    if (&other == this)
        return;
    // Saved first because assigning the display record overwrites it. A receiver with "cpp" that
    // takes options with "xml" ends with "cpp" and the other's remaining display fields.
    const ZubDescStr language = display.language;
    comparison = other.comparison;
    display = other.display;
    display.language = language;
    reports = other.reports;
}

bool ZPVDTextDiffOptions::is_subpart_equal(const IZPConfigurationObject& object, int part) const
{
    const ZPVDTextDiffOptions& other = of_class<ZPVDTextDiffOptions>(object);
    return part == 1 && comparison == other.comparison;
}

int ZPVDTextDiffOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                     int mode) const
{
    // The order of the steps is the order of the child elements, and mode is passed unchanged to
    // each part.
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&]
                { return SaveTextDocumentDisplayOptionsToXML(s, e, utf8("display"), display, mode); },
                [&]
                {
                    return SaveTextComparisonOptionsToXML(s, e, utf8("comparison"), comparison,
                                                          mode);
                },
                [&]
                { return SaveTextFilesReportsOptionsToXML(s, e, utf8("reports"), reports, mode); });
        });
}

int ZPVDTextDiffOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    using ZPXmlItem::optional;
    // The optional wrapper lets the chain go on past an absent child. The parts are read straight
    // into the members, without a temporary copy to roll back to.
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&]
                { return optional(LoadTextDocumentDisplayOptionsFromXML(s, e, utf8("display"), display)); },
                [&]
                {
                    return optional(
                        LoadTextComparisonOptionsFromXML(s, e, utf8("comparison"), comparison));
                },
                [&]
                { return optional(LoadTextFilesReportsOptionsFromXML(s, e, utf8("reports"), reports)); });
        });
}

// ---- Accessors ------------------------------------------------------------------------------

ZPVDTextDiffOptions* fnGetTextDiffOptions(SZPVindleAllDocumentsOptions& set)
{
    return checked<ZPVDTextDiffOptions>(set.get_document_type_options(texts_key(), true));
}

const ZPVDTextDiffOptions* fnGetTextDiffOptionsRo(const SZPVindleAllDocumentsOptions& set)
{
    // This route also passes true, so reading through a const set can create the entry; only the
    // view of the result is const.
    return checked<const ZPVDTextDiffOptions>(
        static_cast<const IZPConfigurationObject*>(set.get_document_type_options(texts_key(), true)));
}

ZPVDTextDiffOptions* fnToTextDiffOptions(IZPConfigurationObject* object)
{
    return checked<ZPVDTextDiffOptions>(object);
}

const ZPVDTextDiffOptions* fnToTextDiffOptions(const IZPConfigurationObject* object)
{
    return checked<const ZPVDTextDiffOptions>(object);
}

ZPVDTextFileTypeOptions* fnGetTextFileTypeOptions(SZPVindleAllDocumentsOptions& set)
{
    return checked<ZPVDTextFileTypeOptions>(
        set.default_file_types_options->get_member(texts_key(), true).pointer());
}

// ---- Helpers --------------------------------------------------------------------------------

bool fnAllFourFlagsClear(const SZPVindleTextDocumentDisplayOptions& display)
{
    // Only the text colouring flags count: a decoration whose kind is underline, with its flag
    // off, still leaves the result true.
    return !display.inserted_text_decorations.do_colour_text &&
           !display.deleted_text_decorations.do_colour_text &&
           !display.changed_text_decorations.do_colour_text &&
           !display.ignored_change_text_decorations.do_colour_text;
}

ZubColour fnIntensifyColour(const ZubColour& colour)
{
    // Mixing from opaque white by weight 1016 extrapolates past the colour.
    const ZubColour white{255, 255, 255, 255};
    // A channel of 230 gives (233680 - 194055) / 255 = 155, and 255 stays 255. From 190 down the
    // sum is negative and the channel becomes 0.
    ZubColour result = ZubColour::blend(white, colour, 1016);
    result.alpha = 255;
    return result;
}
