// XML forms of sizes, error codes, error descriptions and descriptive errors.
#include "pallwick/common/src/config/ZPXmlValues.h"

#include <cstdint>

namespace
{
using Element = XmlSerializer::Element;

using ZPXmlItem::utf8;

int read_int(XmlSerializer& s, Element e, const char* name, std::int32_t& out)
{
    return ZPXmlItem::required(s.ReadInt(e, utf8(name), out));
}

int read_text(XmlSerializer& s, Element e, const char* name, ZubDescStr& out)
{
    return ZPXmlItem::required(s.ReadString(e, utf8(name), out));
}

// Writes the three attributes of a description on e.
int write_description(XmlSerializer& s, Element e, const ZubError::Description& description,
                      int mode)
{
    int code = s.WriteString(e, utf8("description"), description.message, mode);
    if (code >= 1000)
        return code;
    code = s.WriteInt(e, utf8("role"), static_cast<std::int32_t>(description.sub_code), mode);
    if (code >= 1000)
        return code;
    return s.WriteString(e, utf8("hint"), description.item, mode);
}

int read_description(XmlSerializer& s, Element e, ZubError::Description& description)
{
    int code = read_text(s, e, "description", description.message);
    if (code >= 1000)
        return code;
    std::int32_t role = 0;
    code = read_int(s, e, "role", role);
    if (code >= 1000)
        return code;
    description.sub_code = static_cast<std::uint32_t>(role);
    return read_text(s, e, "hint", description.item);
}
} // namespace

ZubDescStr ZPXmlItem::utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

int ZPXmlItem::optional(int code)
{
    if (code != absent_code)
        return code;
    ZubError::clear_thread_description();
    return 0;
}

int ZPXmlItem::required(int code)
{
    if (code != absent_code)
        return code;
    ZubError::clear_thread_description();
    return unrecognized_code;
}

int SaveSizeToXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                  const wxSize& size, int mode)
{
    return ZPXmlItem::save_record(serializer, parent, name,
                      [&](Element e)
                      {
                          const int code = serializer.WriteInt(e, utf8("x"), size.x, mode);
                          return code >= 1000 ? code
                                              : serializer.WriteInt(e, utf8("y"), size.y, mode);
                      });
}

int LoadSizeFromXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                    wxSize& size)
{
    return ZPXmlItem::load_record(serializer, parent, name,
                      [&](Element e)
                      {
                          const int code = read_int(serializer, e, "x", size.x);
                          return code >= 1000 ? code : read_int(serializer, e, "y", size.y);
                      });
}

int SaveErrorCodeToXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                       const ZubError& error, int mode)
{
    return ZPXmlItem::save_record(serializer, parent, name, [&](Element e)
                      { return serializer.WriteInt(e, utf8("code"), error.code(), mode); });
}

int LoadErrorCodeFromXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                         ZubError& error)
{
    return ZPXmlItem::load_record(serializer, parent, name,
                      [&](Element e)
                      {
                          std::int32_t value = 0;
                          const int code = read_int(serializer, e, "code", value);
                          if (code < 1000)
                              error = ZubError(value);
                          return code;
                      });
}

int SaveErrorDescriptionToXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                              const ZubError::Description& description, int mode)
{
    return ZPXmlItem::save_record(serializer, parent, name, [&](Element e)
                      { return write_description(serializer, e, description, mode); });
}

int LoadErrorDescriptionFromXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                                ZubError::Description& description)
{
    return ZPXmlItem::load_record(serializer, parent, name,
                      [&](Element e) { return read_description(serializer, e, description); });
}

int SaveDescriptiveErrorToXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                              const ZubDescriptiveError& error, int mode)
{
    return ZPXmlItem::save_record(serializer, parent, name,
                      [&](Element e)
                      {
                          const int code = serializer.WriteInt(e, utf8("code"), error.code(), mode);
                          if (code >= 1000 || error.code() < 1000)
                              return code;
                          const ZubError::Description empty;
                          const ZubError::Description* description =
                              error.description().pointer();
                          return write_description(serializer, e,
                                                   description ? *description : empty, mode);
                      });
}

int LoadDescriptiveErrorFromXML(XmlSerializer& serializer, Element parent, const ZubDescStr& name,
                                ZubDescriptiveError& error)
{
    return ZPXmlItem::load_record(
        serializer, parent, name,
        [&](Element e)
        {
            // An absent "code" stays 1116: the caller judges it.
            std::int32_t value = 0;
            const int code = serializer.ReadInt(e, utf8("code"), value);
            if (code >= 1000)
                return code;
            if (value < 1000)
            {
                error = ZubDescriptiveError(value, nullptr);
                return 0;
            }
            // The stored description is shared and never written once captured: read into a
            // new one.
            ZubDescriptiveError::DescriptionPtr description(new ZubError::Description);
            error = ZubDescriptiveError(value, description);
            return read_description(serializer, e, *description);
        });
}
