// Source descriptions (the members the configuration uses).
#include "pallwick/vindle/src/document/SSourceDescription.h"

wxIMPLEMENT_DYNAMIC_CLASS(SSourceDescription, IZPConfigurationObject);

namespace
{
constexpr int not_implemented_code = 1002;
}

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

bool SSourceDescription::operator==(const IZPConfigurationObject& object) const
{
    const SSourceDescription& other = of_class<SSourceDescription>(object);
    const bool same_url = (!url && !other.url) ||
                          (url && other.url && url->compare_values(*other.url));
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

int SSourceDescription::save_to_xml(XmlSerializer&, const ZubDescStr&, Element, int) const
{
    return not_implemented_code;
}

int SSourceDescription::load_from_xml(XmlSerializer&, const ZubDescStr&, Element)
{
    return not_implemented_code;
}
