// The local-path URL of configuration records.
#include "pallwick/common/src/vfs/IZPFileSystemDCUrl.h"

#include "pallwick/common/src/config/ZPXmlValues.h"
#include "pallwick/common/src/vfs/IZPDCFileSystem.h"

wxIMPLEMENT_DYNAMIC_CLASS(IZPFileSystemDCUrl, IZPDCVFSUrl);

namespace
{
ZubDescStr path_attribute()
{
    return ZubDescStr("path", ZUB_STR_END, ZubEnc::utf8);
}
} // namespace

CZUBFileName IZPFileSystemDCUrl::get_browser_path() const
{
    return ZubDescStr("file://", ZUB_STR_END, ZubEnc::utf8) + m_path;
}

ZubSmartPtr<IZPDCFileSystem> IZPFileSystemDCUrl::get_file_system() const
{
    return ZubSmartPtr<IZPDCFileSystem>();
}

bool IZPFileSystemDCUrl::compare_values(const IZPDCVFSUrl& other) const
{
    const auto* local = dynamic_cast<const IZPFileSystemDCUrl*>(&other);
    return local && m_path.compare(local->m_path, 0, false) == 0;
}

bool IZPFileSystemDCUrl::contains(const IZPDCVFSUrl& other, bool or_equal) const
{
    const auto* local = dynamic_cast<const IZPFileSystemDCUrl*>(&other);
    if (!local)
        return false;
    const CZUBFileName mine(m_path);
    const std::uint64_t common = mine.CommonPart(local->m_path, 0);
    if (common != m_path.get_length())
        return false;
    return or_equal || local->m_path.get_length() > common;
}

unsigned IZPFileSystemDCUrl::hash() const
{
    return m_path.hash();
}

ZPUrlPtr IZPFileSystemDCUrl::clone() const
{
    return ZPUrlPtr(new IZPFileSystemDCUrl(*this));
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
