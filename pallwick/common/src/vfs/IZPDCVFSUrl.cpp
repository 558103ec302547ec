// The URL base and the local-path URL.
#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

#include "pallwick/common/src/config/ZPXmlValues.h"

wxIMPLEMENT_ABSTRACT_CLASS(IZPDCVFSUrl, IZPSerializableObject);
wxIMPLEMENT_DYNAMIC_CLASS(IZPFileSystemDCUrl, IZPDCVFSUrl);

namespace
{
ZubDescStr path_attribute()
{
    return ZubDescStr("path", ZUB_STR_END, ZubEnc::utf8);
}
} // namespace

ZubDescStr IZPFileSystemDCUrl::get_url_text() const
{
    return ZubDescStr("file://", ZUB_STR_END, ZubEnc::utf8) + m_path;
}

int IZPFileSystemDCUrl::compare_values(const IZPDCVFSUrl& other) const
{
    return get_url_text().compare(other.get_url_text(), 0, false);
}

int IZPFileSystemDCUrl::save_to_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                    Element parent, int mode) const
{
    Element e = nullptr;
    const int code = serializer.CreateElement(parent, name, e);
    if (code >= 1000)
        return code;
    return serializer.WriteString(e, path_attribute(), m_path, mode);
}

int IZPFileSystemDCUrl::load_from_xml(XmlSerializer& serializer, const ZubDescStr& name,
                                      Element parent)
{
    Element e = nullptr;
    const int code = serializer.GetElement(parent, name, e);
    if (code >= 1000)
        return code;
    return ZPXmlItem::required(serializer.ReadString(e, path_attribute(), m_path));
}
