// Dictionaries in XML: one element holding one "item" child per entry, the key as an
// attribute of the item, a text value as another attribute, an object value written by its
// own save_to_xml under the value name. Report mode (1) sorts the entries by key.
#pragma once

#include "Zub/zublib/core/CZUBDictionary.h"
#include "Zub/zublib/core/ZubDescStrE.h"
#include "pallwick/common/src/config/ZPXmlList.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace ZPXmlItem
{
// Code of a repeated key when loading with replace.
constexpr int duplicated_key_code = 1003;

inline ZubDescStr dictionary_item_name()
{
    return ZubDescStr("item", ZUB_STR_END, ZubEnc::utf8);
}

// Writes the value under value_name on the item element.
template <class V>
int save_entry_value(XmlSerializer& s, Element item, const ZubDescStr& value_name, const V& value,
                     int mode)
{
    if constexpr (std::is_same_v<V, ZubDescStr>)
        return s.WriteString(item, value_name, value, mode);
    else
        return value.save_to_xml(s, value_name, item, mode);
}

template <class V>
int load_entry_value(XmlSerializer& s, Element item, const ZubDescStr& value_name, V& value)
{
    if constexpr (std::is_same_v<V, ZubDescStr>)
        return s.ReadString(item, value_name, value);
    else
        return value.load_from_xml(s, value_name, item);
}

// The key text in the key type's encoding (ZubDescStrE converts; ZubDescStr is kept).
template <class K>
int make_key(const ZubDescStr& text, K& key)
{
    if constexpr (std::is_same_v<K, ZubDescStr>)
    {
        key = text;
        // The serializer's texts are UTF-8, but an attribute without a value reads untagged,
        // and an untagged empty key would not meet the same key read elsewhere.
        if (key.get_encoding() == ZubEnc::unknown)
            key.set_encoding(ZubEnc::utf8);
    }
    else
    {
        try
        {
            key = K(text);
        }
        catch (const ZubError& error)
        {
            return error.code();
        }
    }
    return 0;
}
} // namespace ZPXmlItem

// Writes the dictionary as the element `name` under parent: per entry an "item" child with
// the key in the attribute key_name and the value under value_name. In mode 1 the entries
// come in ascending key order under cmp (cmp (a, b) < 0: a before b); in the other modes in
// the table's own order. The filter, when given, chooses the entries written (user is handed
// to it). An empty dictionary writes nothing; one whose entries the filter all refuses writes
// an empty element. Elements written before a failure stay.
template <class K, class V, class H, class E, class A, class Cmp>
int SaveDictionaryToXML(
    XmlSerializer& serializer, XmlSerializer::Element parent, const ZubDescStr& name,
    const CZUBDictionary<K, V, H, E, A>& dictionary, int mode, const Cmp& cmp,
    const ZubDescStr& value_name, const ZubDescStr& key_name,
    bool (*filter)(const CZUBDictionary<K, V, H, E, A>&, const K&, void*) = nullptr,
    void* user = nullptr)
{
    if (dictionary.IsEmpty())
        return 0;
    XmlSerializer::Element element = nullptr;
    int code = serializer.CreateElement(parent, name, element);
    if (code >= 1000)
        return code;
    const ZubDescStr item_name = ZPXmlItem::dictionary_item_name();
    auto write_entry = [&](const K& key, const V& value)
    {
        XmlSerializer::Element item = nullptr;
        int result = serializer.AddElement(element, item_name, item);
        if (result >= 1000)
            return result;
        result = serializer.WriteString(item, key_name, key, mode);
        if (result >= 1000)
            return result;
        return ZPXmlItem::save_entry_value(serializer, item, value_name, value, mode);
    };
    if (mode == 1)
    {
        std::vector<const K*> keys;
        keys.reserve(static_cast<std::size_t>(dictionary.Count()));
        for (auto it = dictionary.Begin(); it != dictionary.End(); ++it)
            if (!filter || filter(dictionary, it.GetKey(), user))
                keys.push_back(&it.GetKey());
        std::sort(keys.begin(), keys.end(),
                  [&](const K* a, const K* b) { return cmp(*a, *b) < 0; });
        for (const K* key : keys)
        {
            code = write_entry(*key, *dictionary.Find(*key));
            if (code >= 1000)
                return code;
        }
        return 0;
    }
    for (auto it = dictionary.Begin(); it != dictionary.End(); ++it)
    {
        if (filter && !filter(dictionary, it.GetKey(), user))
            continue;
        code = write_entry(it.GetKey(), *it);
        if (code >= 1000)
            return code;
    }
    return 0;
}

// Reads the "item" children of the element `name` under parent. With replace the dictionary
// is emptied first and a repeated key ends the load with 1003 "duplicated key while loading
// dictionary from xml" (entries added before stay); without it each entry is found or created
// (with the default value) and read in place, so a later item overwrites an earlier one. An
// absent element gives 0; an item without its key attribute, or without a text value, 1116.
template <class K, class V, class H, class E, class A>
int LoadDictionaryFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                          const ZubDescStr& name, CZUBDictionary<K, V, H, E, A>& dictionary,
                          const ZubDescStr& value_name, const ZubDescStr& key_name, bool replace)
{
    if (replace)
        dictionary.Empty();
    XmlSerializer::Element element = nullptr;
    int code = serializer.GetElement(parent, name, element);
    if (code == ZPXmlItem::absent_code)
        return 0;
    if (code >= 1000)
        return code;
    return ZPXmlItem::for_each_child(
        serializer, element, ZPXmlItem::dictionary_item_name(),
        [&](XmlSerializer::Element item)
        {
            ZubDescStr key_text;
            int result = serializer.ReadString(item, key_name, key_text);
            if (result >= 1000)
                return result;
            K key;
            result = ZPXmlItem::make_key(key_text, key);
            if (result >= 1000)
                return result;
            if (!replace)
                return ZPXmlItem::load_entry_value(serializer, item, value_name,
                                                   *dictionary.FindAlways(key));
            V value{};
            result = ZPXmlItem::load_entry_value(serializer, item, value_name, value);
            if (result >= 1000)
                return result;
            if (!dictionary.Add(key, value))
                return ZubError(ZPXmlItem::duplicated_key_code,
                                "duplicated key while loading dictionary from xml")
                    .code();
            return 0;
        });
}
