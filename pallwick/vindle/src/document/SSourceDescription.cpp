// Source descriptions (the members the configuration uses).
#include "pallwick/vindle/src/document/SSourceDescription.h"

#include "Zub/zublib/xml/XmlSerializer.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

wxIMPLEMENT_DYNAMIC_CLASS(SSourceDescription, IZPConfigurationObject);

using ZPXmlItem::utf8;

SSourceDescription::SSourceDescription(const SSourceDescription& other)
    : ZPCounted<IZPConfigurationObject>(other)
{
    *this = other;
}

SSourceDescription& SSourceDescription::operator=(const SSourceDescription& other)
{
    operator=(static_cast<const IZPConfigurationObject&>(other));
    return *this;
}

bool SSourceDescription::same_loading(const SSourceDescription& other) const
{
    const bool same_url =
        (!url && !other.url) || (url && other.url && url->compare_values(*other.url));
    return same_url && *loading_encoding == *other.loading_encoding && file_type == other.file_type;
}

bool SSourceDescription::equals(const SSourceDescription& other) const
{
    return title.compare(other.title) == 0 && same_loading(other) && output == other.output;
}

bool SSourceDescription::operator==(const IZPConfigurationObject& object) const
{
    const SSourceDescription& other = of_class<SSourceDescription>(object);
    const bool same_url =
        (!url && !other.url) || (url && other.url && url->compare_values(*other.url));
    return same_url && file_type == other.file_type && title.compare(other.title) == 0 &&
           output == other.output && *loading_encoding == *other.loading_encoding &&
           *saving_encoding == *other.saving_encoding;
}

IZPConfigurationObject& SSourceDescription::operator=(const IZPConfigurationObject& object)
{
    const SSourceDescription& other = of_class<SSourceDescription>(object);
    if (&other == this)
        return *this;
    url = other.url;
    file_type = other.file_type;
    title = other.title;
    output = other.output;
    loading_encoding->copy_from(*other.loading_encoding);
    saving_encoding->copy_from(*other.saving_encoding);
    return IZPConfigurationObject::operator=(object);
}

// The members under the keys of the document framework's form: "title", "file_type_id" and
// "output" as attributes, "url" (class-tagged) and the two encodings as child elements.
int SSourceDescription::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                    Element parent, int mode) const
{
    return ZPXmlItem::save_record(
        serializer, parent, name,
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&] { return serializer.WriteString(e, utf8("title"), title, mode); },
                [&] { return serializer.WriteGuid(e, utf8("file_type_id"), file_type, mode); },
                [&] { return serializer.WriteBool(e, utf8("output"), output, mode); },
                [&] { return url.save_to_xml(serializer, utf8("url"), e, mode); },
                [&]
                {
                    return SaveEncodingPropertiesToXML(
                        serializer, e, utf8("loading-encoding-props"), *loading_encoding, mode);
                },
                [&]
                {
                    return SaveEncodingPropertiesToXML(serializer, e, utf8("saving-encoding-props"),
                                                       *saving_encoding, mode);
                });
        });
}

// Every member is optional: an absent one keeps its value.
int SSourceDescription::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                      Element parent)
{
    using ZPXmlItem::optional;
    return ZPXmlItem::load_record(
        serializer, parent, name,
        [&](Element e)
        {
            return ZPXmlItem::chain(
                [&] { return optional(serializer.ReadString(e, utf8("title"), title)); },
                [&] { return optional(serializer.ReadGuid(e, utf8("file_type_id"), file_type)); },
                [&] { return optional(serializer.ReadBool(e, utf8("output"), output)); },
                [&] { return url.load_from_xml(serializer, utf8("url"), e); },
                [&]
                {
                    return optional(LoadEncodingPropertiesFromXML(
                        serializer, e, utf8("loading-encoding-props"), *loading_encoding));
                },
                [&]
                {
                    return optional(LoadEncodingPropertiesFromXML(
                        serializer, e, utf8("saving-encoding-props"), *saving_encoding));
                });
        });
}
