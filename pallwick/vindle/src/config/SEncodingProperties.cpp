// Encoding properties: comparison, the saving rule, the writer's settings and the XML form.
#include "pallwick/vindle/src/config/SEncodingProperties.h"

#include "Zub/zublib/text/ZubTextStreamIter.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

// Carries five text-format settings from the loaded and requested values to a writer and to XML.
// resolve_saving_properties merges up to three sets into a new one, and fill_output_options hands
// a set to a writer. Copying and assignment share copy_from, so a new member has to be added
// there, in operator== and, if it is to be stored, in both XML functions. The XML functions stop
// at the first code of 1000 or above, which means failure.
wxIMPLEMENT_DYNAMIC_CLASS(SEncodingProperties, IZPConfigurationObject);

namespace
{
ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}
} // namespace

SEncodingProperties& SEncodingProperties::copy_from(const SEncodingProperties& other)
{
    encoding = other.encoding;
    use_signature = other.use_signature;
    allow_approximations = other.allow_approximations;
    line_delimiter = other.line_delimiter;
    keep_coherent_signatures = other.keep_coherent_signatures;
    return *this;
}

bool SEncodingProperties::operator==(const IZPConfigurationObject& object) const
{
    const SEncodingProperties& other = of_class<SEncodingProperties>(object);
    return encoding == other.encoding && use_signature == other.use_signature &&
           allow_approximations == other.allow_approximations &&
           line_delimiter == other.line_delimiter &&
           keep_coherent_signatures == other.keep_coherent_signatures;
}

IZPConfigurationObject& SEncodingProperties::operator=(const IZPConfigurationObject& object)
{
    // Own members first, then the base part; the SEncodingProperties overload in the header copies
    // the members alone and leaves the base as it is.
    copy_from(of_class<SEncodingProperties>(object));
    return IZPConfigurationObject::operator=(object);
}

void SEncodingProperties::fill_output_options(ZubTextStreamIter& writer,
                                              bool want_signature) const
{
    writer.set_signature_pending(use_signature && want_signature);
    writer.set_strict(!allow_approximations);
    // The order matters: the delimiter kind has to be set after the encoding, because set_encoding
    // drops the delimiter text the writer had.
    writer.set_encoding(encoding); // also forgets the delimiter text
    if (line_delimiter == unspecified_line_delimiter)
        return;
    writer.set_line_delimiter_kind(line_delimiter);
    writer.set_maintain_line_delimiters(true);
}

SEncodingProperties SEncodingProperties::resolve_saving_properties(
    const SEncodingProperties& loading, const SEncodingProperties& requested,
    const SEncodingProperties* coherent, std::int32_t* origin)
{
    // Starts from the defaults, and the second branch sets only four members, so its result has
    // keep_coherent_signatures true even when requested has it false.
    SEncodingProperties result;
    std::int32_t from = origin_loading;
    if (coherent && requested.keep_coherent_signatures)
    {
        // The candidate also supplies allow_approximations here; neither loading nor requested
        // contributes a value. Resetting the delimiter keeps the candidate's own one from being
        // forced on the writer.
        result.copy_from(*coherent);
        result.line_delimiter = unspecified_line_delimiter;
        from = origin_sources;
    }
    else
    {
        // Encoding and signature travel as a pair from one set. With loading at 65568 and
        // signature true, and requested at 65535 and signature false, chosen is loading: the
        // result has 65568 and true, and the requested false has no effect.
        const SEncodingProperties& chosen =
            requested.encoding != automatic_encoding ? requested : loading;
        from = requested.encoding != automatic_encoding ? origin_requested : origin_loading;
        result.encoding = chosen.encoding;
        result.use_signature = chosen.use_signature;
        result.line_delimiter = requested.line_delimiter;
        result.allow_approximations = loading.allow_approximations || requested.allow_approximations;
    }
    if (origin)
        *origin = from;
    return result;
}

int SEncodingProperties::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                     Element parent, int mode) const
{
    return SaveEncodingPropertiesToXML(serializer, parent, name, *this, mode);
}

int SEncodingProperties::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                       Element parent)
{
    return LoadEncodingPropertiesFromXML(serializer, parent, name, *this);
}

int SaveEncodingPropertiesToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                const ZubDescStr& name, const SEncodingProperties& properties,
                                int mode)
{
    XmlSerializer::Element e = nullptr;
    int code = serializer.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    code = serializer.WriteEncoding(e, utf8("encoding"), properties.encoding, mode);
    if (code >= 1000)
        return code;
    code = serializer.WriteInt(e, utf8("line_delimiter"), properties.line_delimiter, mode);
    if (code >= 1000)
        return code;
    code = serializer.WriteBool(e, utf8("use_signature"), properties.use_signature, mode);
    if (code >= 1000)
        return code;
    code = serializer.WriteBool(e, utf8("allow_approximations"), properties.allow_approximations,
                                mode);
    if (code >= 1000)
        return code;
    serializer.CloseCreatedElement(parent, e);
    return 0;
}

int LoadEncodingPropertiesFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                  const ZubDescStr& name, SEncodingProperties& properties)
{
    XmlSerializer::Element e = nullptr;
    // This code is passed on without required, so a caller can tell an absent element from an
    // absent attribute.
    int code = serializer.GetElement(parent, name, e);
    if (code >= 1000)
        return code;
    // Read into a local first, so a missing or unreadable value leaves properties.encoding as it
    // was; the cast follows only after success.
    std::int32_t encoding = 0;
    code = ZPXmlItem::required(serializer.ReadInt(e, utf8("encoding"), encoding));
    if (code >= 1000)
        return code;
    properties.encoding = static_cast<EEncoding>(encoding);
    code = ZPXmlItem::required(
        serializer.ReadInt(e, utf8("line_delimiter"), properties.line_delimiter));
    if (code >= 1000)
        return code;
    code = ZPXmlItem::required(
        serializer.ReadBool(e, utf8("use_signature"), properties.use_signature));
    if (code >= 1000)
        return code;
    code = ZPXmlItem::required(
        serializer.ReadBool(e, utf8("allow_approximations"), properties.allow_approximations));
    // Codes below 1000 count as success and come out as 0.
    return code >= 1000 ? code : 0;
}
