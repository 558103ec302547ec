// Report options, isolation flags, filter pair and shared documents options.
#include "pallwick/vindle/src/config/SZPVindleSharedDocumentsOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

wxIMPLEMENT_DYNAMIC_CLASS(SZPVindleSharedDocumentsOptions, IZPConfigurationObject);

namespace
{
using Element = XmlSerializer::Element;
using ZPXmlItem::chain;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

void numbered_with_guids(ZPConfig& configuration)
{
    configuration.set_numbered(true);
    configuration.set_guid_indexed(true);
    configuration.set_key_attribute(utf8("key"));
}
} // namespace

// ---- Filters -------------------------------------------------------------------------

SZPVindleFilters::SZPVindleFilters()
{
    numbered_with_guids(loading);
    numbered_with_guids(saving);
}

SZPVindleFilters& SZPVindleFilters::operator=(const SZPVindleFilters& other)
{
    if (&other != this)
    {
        loading = other.loading;
        saving = other.saving;
    }
    return *this;
}

SZPVindleFilters& SZPVindleFilters::operator=(SZPVindleFilters&& other)
{
    if (&other != this)
    {
        *this = static_cast<const SZPVindleFilters&>(other);
        other.clear();
    }
    return *this;
}

void SZPVindleFilters::clear()
{
    loading.clear();
    saving.clear();
}

bool SZPVindleFilters::operator==(const SZPVindleFilters& other) const
{
    return loading.equals(other.loading) && saving.equals(other.saving);
}

bool SZPVindleFilters::is_subpart_equal(const SZPVindleFilters& other, int part) const
{
    return loading.is_subpart_equal(other.loading, part) &&
           saving.is_subpart_equal(other.saving, part);
}

// ---- Shared documents options --------------------------------------------------------

SZPVindleSharedDocumentsOptions::SZPVindleSharedDocumentsOptions()
{
    numbered_with_guids(file_types_options);
}

void SZPVindleSharedDocumentsOptions::copy_from(const SZPVindleSharedDocumentsOptions& other)
{
    if (&other == this)
        return;
    filters = other.filters;
    file_types_options = other.file_types_options;
}

bool SZPVindleSharedDocumentsOptions::equals(const SZPVindleSharedDocumentsOptions& other) const
{
    return filters == other.filters && file_types_options.equals(other.file_types_options);
}

void SZPVindleSharedDocumentsOptions::clear()
{
    filters.clear();
    file_types_options.clear();
}

void SZPVindleSharedDocumentsOptions::move_from(SZPVindleSharedDocumentsOptions& other)
{
    if (&other == this)
        return;
    filters = std::move(other.filters);
    file_types_options = other.file_types_options;
    other.file_types_options.clear();
}

bool SZPVindleSharedDocumentsOptions::operator==(const IZPConfigurationObject& object) const
{
    return equals(of_class<SZPVindleSharedDocumentsOptions>(object));
}

IZPConfigurationObject& SZPVindleSharedDocumentsOptions::operator=(
    const IZPConfigurationObject& object)
{
    copy_from(of_class<SZPVindleSharedDocumentsOptions>(object));
    return IZPConfigurationObject::operator=(object);
}

bool SZPVindleSharedDocumentsOptions::is_subpart_equal(const IZPConfigurationObject& object,
                                                       int part) const
{
    const SZPVindleSharedDocumentsOptions& other = of_class<SZPVindleSharedDocumentsOptions>(object);
    if (part != 1)
        return equals(other);
    return filters.is_subpart_equal(other.filters, 1) &&
           file_types_options.is_subpart_equal(other.file_types_options, 1);
}

int SZPVindleSharedDocumentsOptions::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                                 Element parent, int mode) const
{
    return SaveSharedDocumentsOptionsToXML(serializer, parent, name, *this, mode);
}

int SZPVindleSharedDocumentsOptions::load_from_xml(XmlSerializer& serializer,
                                                   const ZubDescStr& name, Element parent)
{
    return LoadSharedDocumentsOptionsFromXML(serializer, parent, name, *this);
}

// ---- XML -----------------------------------------------------------------------------

int SaveReportsOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                            const SZPVindleReportsOptions& r, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return s.WriteBool(e, utf8("legend"), r.legend, mode); },
                         [&] { return s.WriteInt(e, utf8("css"), r.css, mode); },
                         [&] { return s.WriteString(e, utf8("css_path"), r.css_path, mode); },
                         [&]
                         {
                             return s.WriteBool(e, utf8("generate_subdocuments_in_subfolder"),
                                                r.generate_subdocuments_in_subfolder, mode);
                         });
        });
}

int LoadReportsOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                              SZPVindleReportsOptions& r)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return required(s.ReadBool(e, utf8("legend"), r.legend)); },
                         [&]
                         {
                             std::int32_t css = 0;
                             const int code = required(s.ReadInt(e, utf8("css"), css));
                             if (code < 1000)
                                 r.css = css;
                             return code;
                         },
                         [&] { return required(s.ReadString(e, utf8("css_path"), r.css_path)); },
                         [&]
                         {
                             return required(s.ReadBool(e, utf8("generate_subdocuments_in_subfolder"),
                                                        r.generate_subdocuments_in_subfolder));
                         });
        });
}

int SaveIsolationToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                       const SZPVindleSharedDocumentsOptions::SIsolation& i, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return s.WriteBool(e, utf8("file_types_options"), i.file_types_options, mode); },
                [&] { return s.WriteBool(e, utf8("filters"), i.filters, mode); });
        });
}

int LoadIsolationFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                         SZPVindleSharedDocumentsOptions::SIsolation& i)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                { return required(s.ReadBool(e, utf8("file_types_options"), i.file_types_options)); },
                [&] { return required(s.ReadBool(e, utf8("filters"), i.filters)); });
        });
}

int SaveFiltersToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                     const SZPVindleFilters& f, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return f.loading.save_to_xml(s, utf8("loading"), e, mode); },
                         [&] { return f.saving.save_to_xml(s, utf8("saving"), e, mode); });
        });
}

int LoadFiltersFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                       SZPVindleFilters& f)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return f.loading.load_from_xml(s, utf8("loading"), e); },
                         [&] { return f.saving.load_from_xml(s, utf8("saving"), e); });
        });
}

int SaveSharedDocumentsOptionsToXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                    const SZPVindleSharedDocumentsOptions& o, int mode)
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&]
                { return o.file_types_options.save_to_xml(s, utf8("file_types_options"), e, mode); },
                [&] { return SaveFiltersToXML(s, e, utf8("filters"), o.filters, mode); });
        });
}

int LoadSharedDocumentsOptionsFromXML(XmlSerializer& s, Element parent, const ZubDescStr& name,
                                      SZPVindleSharedDocumentsOptions& o)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            return chain(
                [&] { return o.file_types_options.load_from_xml(s, utf8("file_types_options"), e); },
                [&] { return required(LoadFiltersFromXML(s, e, utf8("filters"), o.filters)); });
        });
}
