// ZubSerializableSmartPtr<T>: a ZubSmartPtr that saves and loads the held
// object with an XML serializer, recording the object's class by name.
//
// The serializer is a template parameter so that this layer does not depend
// on the XML layer (XmlSerializer of Zub/zublib/xml, or a fake in tests). It
// offers, each returning an int code (0 success, 1116 absent, >= 1000 failure),
// with S::Element a copyable element handle:
//   CreateElement(Element parent, const ZubDescStr& name, Element& out)
//   WriteString(Element e, const ZubDescStr& attribute, const ZubDescStr& text,
//               int flags, const ZubDescStr* default_or_null)
//   GetElement(Element parent, const ZubDescStr& name, Element& out)
//   ReadString(Element e, const ZubDescStr& attribute, ZubDescStr& out,
//              const ZubDescStr* default_or_null)
// An empty name designates the parent element itself. T is a wxWidgets
// dynamic class (wxObject with class info registered by name) with the
// reference-count protocol and the virtual operations
//   int save_to_xml(S&, const ZubDescStr& name, S::Element parent, int flags) const
//   int load_from_xml(S&, const ZubDescStr& name, S::Element parent)
// which write or read its members in the element they are given.
#pragma once

#include "Zub/zublib/core/ZubDescStr.h"
#include "Zub/zublib/core/ZubError.h"
#include "Zub/zublib/core/ZubSmartPtr.h"

#include <wx/object.h>
#include <wx/string.h>

template <class T>
class ZubSerializableSmartPtr : public ZubSmartPtr<T>
{
public:
    // Codes of this class.
    static constexpr int absent_code = 1116;       // element or attribute absent
    static constexpr int unrecognized_code = 1090; // "The data format was not recognized"

    using ZubSmartPtr<T>::ZubSmartPtr;
    using ZubSmartPtr<T>::operator=;

    static ZubSerializableSmartPtr ptr(T* object) { return ZubSerializableSmartPtr(object); }

    // Writes the held object into a new child element `name` of parent: the
    // attribute "class" with its registered class name, then its members.
    // 0 and nothing written when null; else the first failing step's code.
    template <class S>
    int save_to_xml(S& serializer, const ZubDescStr& name, typename S::Element parent,
                    int flags) const
    {
        T* object = this->pointer();
        if (!object)
            return 0;
        typename S::Element element{};
        int code = serializer.CreateElement(parent, name, element);
        if (code >= 1000)
            return code;
        const wxClassInfo* info = object->GetClassInfo();
        code = serializer.WriteString(element, class_attribute(),
                                      ZubDescStr(wxString(info->GetClassName())), flags,
                                      static_cast<const ZubDescStr*>(nullptr));
        if (code >= 1000)
            return code;
        return object->save_to_xml(serializer, ZubDescStr(), element, flags);
    }

    // Reads the object saved in child element `name` of parent. An absent
    // element or "class" attribute makes the pointer null with result 0. A
    // class name that is unknown, abstract or not a T gives 1090 (the class name is the
    // pending description's item) with nothing created and the pointer unchanged: the class is
    // checked before any constructor runs, so file content cannot choose what is built. Else the
    // pointer holds a new object of that class (also when it held one of the same
    // class), which reads its members; its code is the result. Other serializer
    // failures, and a class name that cannot be converted to UTF-8, are passed on.
    template <class S>
    int load_from_xml(S& serializer, const ZubDescStr& name, typename S::Element parent)
    {
        typename S::Element element{};
        int code = serializer.GetElement(parent, name, element);
        if (code == absent_code)
        {
            this->empty();
            return 0;
        }
        if (code >= 1000)
            return code;
        ZubDescStr class_name;
        code = serializer.ReadString(element, class_attribute(), class_name,
                                     static_cast<const ZubDescStr*>(nullptr));
        if (code == absent_code)
        {
            this->empty();
            return 0;
        }
        if (code >= 1000)
            return code;
        code = class_name.convert_to(ZubEnc::utf8, false);
        if (code >= 1000)
            return code;
        const wxClassInfo* info = wxClassInfo::FindClass(class_name.to_wx());
        if (!info || !info->IsKindOf(CLASSINFO(T)) || !info->IsDynamic())
            return unrecognized(class_name);
        wxObject* created = info->CreateObject();
        if (!created)
            return unrecognized(class_name);
        T* object = static_cast<T*>(created);
        this->set(object);
        return object->load_from_xml(serializer, ZubDescStr(), element);
    }

private:
    static ZubDescStr class_attribute() { return ZubDescStr("class", 5, ZubEnc::utf8); }
    // 1090, with the refused class name as the item of the pending description.
    static int unrecognized(const ZubDescStr& class_name)
    {
        ZubError::SCodedDetail detail{unrecognized_code, 0, class_name};
        return ZubError(detail).code();
    }
};
