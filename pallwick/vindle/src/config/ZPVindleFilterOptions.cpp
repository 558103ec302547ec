// Filter options as the configuration sees them.
#include "pallwick/vindle/src/config/ZPVindleFilterOptions.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

// Compares, copies and stores filter settings: a name, an active flag and, for XML filters, a
// kind. Both classes convert the other object with of_class before using its fields. The XML class
// deals with its kind itself and hands the rest to the base class through qualified calls, which
// do not dispatch back to the override. Saving and loading run as chains of one step per
// attribute, each step giving a result code.
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleFilterOptions, IZPConfigurationObject);
wxIMPLEMENT_DYNAMIC_CLASS(ZPVindleXmlFilterOptions, ZPVindleFilterOptions);

using ZPXmlItem::chain;
using ZPXmlItem::required;
using ZPXmlItem::utf8;

bool ZPVindleFilterOptions::operator==(const IZPConfigurationObject& object) const
{
    const ZPVindleFilterOptions& other = of_class<ZPVindleFilterOptions>(object);
    return m_active == other.m_active && m_name.compare(other.m_name) == 0;
}

IZPConfigurationObject& ZPVindleFilterOptions::operator=(const IZPConfigurationObject& object)
{
    const ZPVindleFilterOptions& other = of_class<ZPVindleFilterOptions>(object);
    m_name = other.m_name;
    m_active = other.m_active;
    return IZPConfigurationObject::operator=(object);
}

// The full comparison goes through the virtual operator==, so an XML filter also compares its kind
// there. Part 1 looks at the name alone: two XML filters named alike match even when one has kind
// 0 and the other kind 1.
bool ZPVindleFilterOptions::is_subpart_equal(const IZPConfigurationObject& object, int part) const
{
    if (part != 1)
        return *this == object;
    return m_name.compare(of_class<ZPVindleFilterOptions>(object).m_name) == 0;
}

int ZPVindleFilterOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name, Element parent,
                                       int mode) const
{
    return ZPXmlItem::save_record(
        s, parent, name,
        [&](Element e)
        {
            return chain([&] { return s.WriteString(e, utf8("name"), m_name, mode); },
                         [&] { return s.WriteBool(e, utf8("active"), m_active, mode); });
        });
}

int ZPVindleFilterOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name, Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // Values are read straight into the members, name first, so a failure at "active" can
            // leave the new name with the old flag.
            return chain([&] { return required(s.ReadString(e, utf8("name"), m_name)); },
                         [&] { return required(s.ReadBool(e, utf8("active"), m_active)); });
        });
}

bool ZPVindleXmlFilterOptions::operator==(const IZPConfigurationObject& object) const
{
    const ZPVindleXmlFilterOptions& other = of_class<ZPVindleXmlFilterOptions>(object);
    return m_kind == other.m_kind && ZPVindleFilterOptions::operator==(object);
}

IZPConfigurationObject& ZPVindleXmlFilterOptions::operator=(const IZPConfigurationObject& object)
{
    m_kind = of_class<ZPVindleXmlFilterOptions>(object).m_kind;
    return ZPVindleFilterOptions::operator=(object);
}

int ZPVindleXmlFilterOptions::save_to_xml(XmlSerializer& s, const ZubDescStr& name,
                                          Element parent, int mode) const
{
    Element e = nullptr;
    const int code = s.CreateElement(parent, name, e);
    return chain([&] { return code; },
                 [&] { return s.WriteInt(e, utf8("kind"), m_kind, mode); },
                 [&] { return ZPVindleFilterOptions::save_to_xml(s, ZubDescStr(), e, mode); });
}

int ZPVindleXmlFilterOptions::load_from_xml(XmlSerializer& s, const ZubDescStr& name,
                                            Element parent)
{
    return ZPXmlItem::load_record(
        s, parent, name,
        [&](Element e)
        {
            // The kind comes first, as in save_to_xml; the base class then reads its own two
            // values with e as the parent.
            return chain([&] { return required(s.ReadInt(e, utf8("kind"), m_kind)); },
                         [&] { return ZPVindleFilterOptions::load_from_xml(s, ZubDescStr(), e); });
        });
}
