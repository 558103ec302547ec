// XML forms of small values: sizes, error codes, error descriptions and descriptive errors.
// Each is an element `name` under parent (an empty name: the parent itself) carrying
// attributes; a save closes that element. Results are ZubError codes.
//
// Loading: an absent element is returned as 1116 for the caller to judge; an absent
// attribute gives 1090, a number attribute that is not a number 1090; fields read before a
// failure keep their new values.
#pragma once

#include "Zub/zublib/core/ZubDescriptiveError.h"
#include "Zub/zublib/core/ZubError.h"
#include "pallwick/common/src/config/ZPXmlList.h"

#include <wx/gdicmn.h>

// "x" (width) and "y" (height), signed decimal.
int SaveSizeToXML(XmlSerializer& serializer, XmlSerializer::Element parent, const ZubDescStr& name,
                  const wxSize& size, int mode);
int LoadSizeFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                    const ZubDescStr& name, wxSize& size);

// "code", signed decimal.
int SaveErrorCodeToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                       const ZubDescStr& name, const ZubError& error, int mode);
int LoadErrorCodeFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& name, ZubError& error);

// "description" (message), "role" (sub-code, signed decimal), "hint" (item).
int SaveErrorDescriptionToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                              const ZubDescStr& name, const ZubError::Description& description,
                              int mode);
int LoadErrorDescriptionFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                const ZubDescStr& name, ZubError::Description& description);

// "code"; for a failure (1000 or more) also the description's three attributes (an empty
// description when the error has none). Loading: an absent "code" is 1116 (a list load
// reports it as 1090); a failure reads a new description from the same element.
int SaveDescriptiveErrorToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                              const ZubDescStr& name, const ZubDescriptiveError& error, int mode);
int LoadDescriptiveErrorFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                                const ZubDescStr& name, ZubDescriptiveError& error);

template <>
struct ZPXmlValueForm<wxSize>
{
    static constexpr auto save = &SaveSizeToXML;
    static constexpr auto load = &LoadSizeFromXML;
};
template <>
struct ZPXmlValueForm<ZubError>
{
    static constexpr auto save = &SaveErrorCodeToXML;
    static constexpr auto load = &LoadErrorCodeFromXML;
};
template <>
struct ZPXmlValueForm<ZubError::Description>
{
    static constexpr auto save = &SaveErrorDescriptionToXML;
    static constexpr auto load = &LoadErrorDescriptionFromXML;
};
template <>
struct ZPXmlValueForm<ZubDescriptiveError>
{
    static constexpr auto save = &SaveDescriptiveErrorToXML;
    static constexpr auto load = &LoadDescriptiveErrorFromXML;
};

namespace ZPXmlItem
{
// A UTF-8 text from a literal (element and attribute names).
ZubDescStr utf8(const char* text);

// A present attribute read without default: its absence (1116) becomes 1090 with the
// pending description cleared; other codes pass.
int required(int code);
// A member that keeps its value when absent: 1116 becomes 0 with the pending description
// cleared; other codes pass.
int optional(int code);

// Runs the steps (each returning a ZubError code) in order until one fails (1000 or more),
// whose code is returned; 0 when none fails.
template <class... Steps>
int chain(Steps&&... steps)
{
    int code = 0;
    (void)((code = steps(), code < 1000) && ...);
    return code >= 1000 ? code : 0;
}

// Creates the record's element `name` under parent (an empty name: parent itself), lets
// write (e) fill it and closes it; the first failure.
template <class Write>
int save_record(XmlSerializer& s, Element parent, const ZubDescStr& name, Write&& write)
{
    Element e = nullptr;
    int code = s.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    code = write(e);
    if (code >= 1000)
        return code;
    s.CloseCreatedElement(parent, e);
    return 0;
}

// Finds the record's element (its absence, 1116, is returned for the caller to judge) and
// lets read (e) read it; 0 or the first failure.
template <class Read>
int load_record(XmlSerializer& s, Element parent, const ZubDescStr& name, Read&& read)
{
    Element e = nullptr;
    int code = s.GetElement(parent, name, e);
    if (code >= 1000)
        return code;
    code = read(e);
    return code >= 1000 ? code : 0;
}
} // namespace ZPXmlItem
