// Lists in XML: one element holding one child per item, in list order, the item element
// named by the caller; and the item forms the list and dictionary templates share.
//
// Item kinds: an object (members `save_to_xml` (serializer, name, parent, mode) const and
// `load_from_xml` (serializer, name, parent)) writes itself into the item element; a text is
// the item element's character content; an int or enumeration its signed decimal content;
// any other value type has a ZPXmlValueForm binding its save and load operations, written
// onto the item element itself. Results are ZubError codes: 0, or the first failure.
#pragma once

#include "Zub/zublib/core/CZUBList.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/xml/XmlSerializer.h"

#include <cstdint>
#include <type_traits>

// The value form of a value type T: specialised with
//   static int save (XmlSerializer&, Element parent, const ZubDescStr& name, const T&, int mode)
//   static int load (XmlSerializer&, Element parent, const ZubDescStr& name, T&)
// An empty name means the parent element itself.
template <class T>
struct ZPXmlValueForm;

namespace ZPXmlItem
{
using Element = XmlSerializer::Element;

// Codes of the templates.
constexpr int absent_code = 1116;
constexpr int unrecognized_code = 1090;

template <class T>
concept object_item =
    requires(const T& item, T& target, XmlSerializer& s, const ZubDescStr& name, Element e) {
        item.save_to_xml(s, name, e, 0);
        target.load_from_xml(s, name, e);
    };

template <class T>
concept integer_item = std::is_enum_v<T> || std::is_same_v<T, std::int32_t>;

// Calls visit (child) for each child of `element` named `name`, in document order, until
// visit returns a failure (returned) or no child is left (0).
template <class Visit>
int for_each_child(XmlSerializer& s, Element element, const ZubDescStr& name, Visit&& visit)
{
    XmlSerializer::Cursor cursor{};
    for (;;)
    {
        Element child = nullptr;
        if (s.FindElement(element, name, child, &cursor) != 0)
        {
            ZubError::clear_thread_description();
            return 0;
        }
        const int code = visit(child);
        if (code >= 1000)
            return code;
    }
}

// Writes `item` into the element e (its content or itself).
template <class T>
int save(XmlSerializer& s, Element e, const T& item, int mode)
{
    const ZubDescStr none;
    if constexpr (object_item<T>)
        return item.save_to_xml(s, none, e, mode);
    else if constexpr (std::is_same_v<T, ZubDescStr>)
        return s.WriteString(e, none, item, mode);
    else if constexpr (integer_item<T>)
        return s.WriteInt(e, none, static_cast<std::int32_t>(item), mode);
    else
        return ZPXmlValueForm<T>::save(s, e, none, item, mode);
}

// Reads `item` from the element e. A text item is never absent (an empty element reads as
// ""); an int item whose content is not a number (the empty text included) gives 1090.
template <class T>
int load(XmlSerializer& s, Element e, T& item)
{
    const ZubDescStr none;
    if constexpr (object_item<T>)
        return item.load_from_xml(s, none, e);
    else if constexpr (std::is_same_v<T, ZubDescStr>)
        return s.ReadString(e, none, item);
    else if constexpr (integer_item<T>)
    {
        std::int32_t value = 0;
        const int code = s.ReadInt(e, none, value);
        if (code >= 1000)
            return code;
        item = static_cast<T>(value);
        return code;
    }
    else
        return ZPXmlValueForm<T>::load(s, e, none, item);
}
} // namespace ZPXmlItem

// Writes the list as the element `name` under parent (an empty name: parent itself) with one
// child `item_name` per item, and closes that element. An empty list writes nothing. Elements
// written before a failure stay.
template <class T>
int SaveToXMLObject(XmlSerializer& serializer, XmlSerializer::Element parent,
                    const ZubDescStr& name, const CZUBList<T>& list, int mode,
                    const ZubDescStr& item_name)
{
    if (list.is_empty())
        return 0;
    XmlSerializer::Element element = nullptr;
    int code = serializer.CreateElement(parent, name, element);
    if (code >= 1000)
        return code;
    for (auto it = list.Begin(); it != list.End(); ++it)
    {
        XmlSerializer::Element item = nullptr;
        code = serializer.AddElement(element, item_name, item);
        if (code >= 1000)
            return code;
        code = ZPXmlItem::save(serializer, item, *it, mode);
        if (code >= 1000)
            return code;
    }
    serializer.CloseCreatedElement(parent, element);
    return 0;
}

// Replaces the list's items by those read from the children `item_name` of the element
// `name` under parent, in document order (children of other names are skipped). An absent
// element leaves the list empty with result 0. An item reader's 1116 fails the load with
// 1090 (pending description cleared); other failures pass. Items read before a failure, and
// the failing one as far as it was read, stay in the list.
template <class T>
int LoadFromXMLObject(XmlSerializer& serializer, XmlSerializer::Element parent,
                      const ZubDescStr& name, CZUBList<T>& list, const ZubDescStr& item_name)
{
    list.Empty();
    XmlSerializer::Element element = nullptr;
    int code = serializer.GetElement(parent, name, element);
    if (code == ZPXmlItem::absent_code)
        return 0;
    if (code >= 1000)
        return code;
    return ZPXmlItem::for_each_child(serializer, element, item_name,
                                     [&](XmlSerializer::Element child)
                                     {
                                         T& item = list.NewEmptyTail()->value;
                                         const int result = ZPXmlItem::load(serializer, child, item);
                                         if (result != ZPXmlItem::absent_code)
                                             return result;
                                         ZubError::clear_thread_description();
                                         return ZPXmlItem::unrecognized_code;
                                     });
}
