// The recently-used URL entry, its XML form and the helpers that read a list.
#include "pallwick/common/src/remote/SNQUrlMruEntry.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

int SNQUrlMruEntry::Comparator::compare_urls(const ZPUrlPtr& a, const ZPUrlPtr& b)
{
    if (!a || !b)
        return (a || b) ? 1 : 0;
    const std::uint32_t local = IZPDCFileSystem::cap_local;
    const bool both_local = (a->get_capabilities() & local) && (b->get_capabilities() & local);
    return a->get_editable_path().compare(b->get_editable_path(), both_local ? 3 : 0);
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

ZPUrlPtr fnGetMostRecentUrlFolder(const CZUBList<SNQUrlMruEntry>& list)
{
    if (list.is_empty() || !list.Begin()->url)
        return ZPUrlPtr();
    ZPUrlPtr parent;
    if (IZPDCVFSUrl::get_parent_url(*list.Begin()->url, parent) != 0)
        return ZPUrlPtr();
    return parent;
}

void fnGetUrlMruLines(const CZUBList<SNQUrlMruEntry>& list, CZUBList<SControlWithItemLine>& lines)
{
    for (auto it = list.Begin(); it != list.End(); ++it)
    {
        if (!it->url)
            continue;
        lines.AddTail({it->url->get_editable_path().to_wx(),
                       const_cast<SNQUrlMruEntry*>(&*it)});
    }
}

int fnCompareUrlMruLinesByDate(const SControlWithItemLine& first,
                               const SControlWithItemLine& second, void* data)
{
    (void)data;
    const auto* a = static_cast<const SNQUrlMruEntry*>(first.client_data);
    const auto* b = static_cast<const SNQUrlMruEntry*>(second.client_data);
    return -ZubDate::compare(a->date, b->date);
}
