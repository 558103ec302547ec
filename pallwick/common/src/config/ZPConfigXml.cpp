// XML form of the keyed configuration: one "item" per saved member, with the key, the GUID
// when it has one, and the class-tagged object under the value element.
#include "pallwick/common/src/config/ZPConfig.h"

#include <algorithm>
#include <vector>

namespace
{
const ZubGuid none_guid;

ZubDescStr utf8(const char* text)
{
    return ZubDescStr(text, ZUB_STR_END, ZubEnc::utf8);
}

// Writes one "item": the key, the GUID unless it is none, the object under value_element.
int save_item(XmlSerializer& s, XmlSerializer::Element element, const ZubDescStr& key_attribute,
              const ZubDescStr& value_element, const ZubDescStr& key, const ZubGuid* guid,
              const ZPConfigurationObjectPtr& object, int mode)
{
    XmlSerializer::Element item = nullptr;
    int code = s.AddElement(element, utf8("item"), item);
    if (code >= 1000)
        return code;
    code = s.WriteString(item, key_attribute, key, mode);
    if (code >= 1000)
        return code;
    if (guid && *guid != none_guid)
    {
        code = s.WriteGuid(item, utf8("guid"), *guid, mode);
        if (code >= 1000)
            return code;
    }
    return object.save_to_xml(s, value_element, item, mode);
}

// The key in wide text, or the failure of its conversion (file content may not convert).
int wide_key(const ZubDescStr& text, ZPConfig::Key& key)
{
    try
    {
        key = ZPConfig::Key(text);
    }
    catch (const ZubError& error)
    {
        return error.code();
    }
    return 0;
}
} // namespace

int ZPConfig::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                          int mode) const
{
    return save_to_xml(serializer, name, parent, mode, ZubDescStr());
}

int ZPConfig::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent,
                          int mode, const ZubDescStr& only_key) const
{
    Element element = nullptr;
    int code = serializer.CreateElement(parent, name, element);
    if (code >= 1000)
        return code;
    if (!only_key.is_empty())
    {
        const ZPConfigurationObjectPtr object(get_member(only_key, true).pointer());
        return save_item(serializer, element, m_key_attribute, m_value_element, only_key, nullptr,
                         object, mode);
    }
    std::vector<const Key*> keys;
    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
        if (!it->temporary)
            keys.push_back(&it.GetKey());
    if (mode == 1)
    {
        const ZubDescStr::Comparator order;
        std::sort(keys.begin(), keys.end(),
                  [&](const Key* a, const Key* b) { return order(*a, *b) < 0; });
    }
    for (const Key* key : keys)
    {
        const SMember& member = *find(*key);
        code = save_item(serializer, element, m_key_attribute, m_value_element, *key,
                         &member.guid, member.object, mode);
        if (code >= 1000)
            return code;
    }
    return 0;
}

int ZPConfig::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name, Element parent)
{
    const STouchOnExit touched{*this};
    if (m_numbered)
    {
        // The members go, and with them their GUID index entries, which would otherwise
        // lead to whatever member the file puts under the same number.
        m_members.Empty();
        m_guid_index.Empty();
        m_next_number = 0;
    }
    else
    {
        for (auto it = m_members.Begin(); it != m_members.End(); ++it)
            it->object.empty();
    }
    Element element = nullptr;
    if (serializer.GetElement(parent, name, element) != 0)
    {
        ZubError::clear_thread_description();
        return 0;
    }
    const ZubDescStr item_name = utf8("item");
    const ZubDescStr class_attribute = utf8("class");
    const ZubDescStr guid_attribute = utf8("guid");

    // Normalisation of the parsed document, in place.
    std::uint32_t keyless = 0;
    XmlSerializer::Cursor cursor{};
    Element item = nullptr;
    while (serializer.FindElement(element, item_name, item, &cursor) == 0)
    {
        ZubDescStr key;
        bool has_key = serializer.ReadString(item, m_key_attribute, key) == 0;
        if (!has_key && m_numbered)
        {
            key = ZubDescStr::from_integer(keyless++, 10);
            serializer.SetAttribute(item, m_key_attribute, key);
            has_key = true;
        }
        Element value = nullptr;
        ZubDescStr class_name;
        Key wide;
        if (has_key && !m_value_element.is_empty() &&
            serializer.GetElement(item, m_value_element, value) == 0 &&
            serializer.ReadString(value, class_attribute, class_name) != 0)
        {
            const SMember* member = wide_key(key, wide) < 1000 ? find(wide) : nullptr;
            const wxClassInfo* info = member ? member->member_class : nullptr;
            if (!info && m_constrained)
                info = m_default_class;
            serializer.SetAttribute(value, class_attribute,
                                    info ? ZubDescStr(wxString(info->GetClassName()))
                                         : ZubDescStr());
        }
        ZubDescStr guid_text;
        if (m_guid_indexed && (serializer.ReadString(item, guid_attribute, guid_text) != 0 ||
                               guid_text.get_length() != ZubGuid::digit_count))
        {
            ZubGuid guid;
            guid.generate();
            serializer.WriteGuid(item, guid_attribute, guid, 0);
        }
    }
    ZubError::clear_thread_description();

    // The members, read into place.
    cursor = XmlSerializer::Cursor{};
    while (serializer.FindElement(element, item_name, item, &cursor) == 0)
    {
        ZubDescStr key;
        int code = serializer.ReadString(item, m_key_attribute, key);
        if (code >= 1000)
            return code;
        Key wide;
        code = wide_key(key, wide);
        if (code >= 1000)
            return code;
        SMember& member = find_always(wide);
        code = member.object.load_from_xml(serializer, m_value_element, item);
        if (code >= 1000)
            return code;
        code = serializer.ReadGuid(item, guid_attribute, member.guid, &none_guid);
        if (code >= 1000)
            return code;
    }
    ZubError::clear_thread_description();

    for (auto it = m_members.Begin(); it != m_members.End(); ++it)
    {
        if (m_numbered)
            note_number(it.GetKey());
        if (m_guid_indexed && it->guid != none_guid)
            *m_guid_index.FindAlways(it->guid) = it.GetKey();
    }
    return 0;
}
