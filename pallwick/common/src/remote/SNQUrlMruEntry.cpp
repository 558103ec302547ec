// The recently-used URL entry and its XML form.
#include "pallwick/common/src/remote/SNQUrlMruEntry.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

int SNQUrlMruEntry::Comparator::operator()(const SNQUrlMruEntry& a, const SNQUrlMruEntry& b) const
{
    if (!a.url || !b.url)
        return a.url ? 1 : (b.url ? -1 : 0);
    return a.url->compare_values(*b.url) ? 0 : 1;
}

int SaveUrlMruEntryToXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                         const ZubDescStr& name, const SNQUrlMruEntry& entry, int mode)
{
    XmlSerializer::Element e = nullptr;
    int code = serializer.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    code = entry.url.save_to_xml(serializer, ZubDescStr("url", ZUB_STR_END, ZubEnc::utf8), e, mode);
    if (code >= 1000)
        return code;
    code = serializer.WriteDateTime(e, ZubDescStr("date", ZUB_STR_END, ZubEnc::utf8), entry.date,
                                    mode);
    if (code >= 1000)
        return code;
    serializer.CloseCreatedElement(parent, e);
    return 0;
}

int LoadUrlMruEntryFromXML(XmlSerializer& serializer, XmlSerializer::Element parent,
                           const ZubDescStr& name, SNQUrlMruEntry& entry)
{
    XmlSerializer::Element e = nullptr;
    int code = serializer.GetElement(parent, name, e);
    if (code >= 1000)
        return code;
    code = entry.url.load_from_xml(serializer, ZubDescStr("url", ZUB_STR_END, ZubEnc::utf8), e);
    if (code >= 1000)
        return code;
    code = ZPXmlItem::required(
        serializer.ReadDateTime(e, ZubDescStr("date", ZUB_STR_END, ZubEnc::utf8), entry.date));
    return code >= 1000 ? code : 0;
}
