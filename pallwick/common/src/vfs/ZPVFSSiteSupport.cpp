// What the site file systems' plug-ins and URLs share.
#include "pallwick/common/src/vfs/ZPVFSSiteSupport.h"

#include "Zub/zublib/core/ZubTranslate.h"
#include "pallwick/common/src/config/ZPXmlValues.h"

using ZPXmlItem::utf8;

void zp_drop_final_url_separator(std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return;
    const std::size_t authority = text.find("://");
    const std::size_t root = authority == std::string::npos ? colon + 1 : text.find('/', authority + 3);
    if (root != std::string::npos && text.size() > root + 1 && text.back() == '/')
        text.pop_back();
}

IZPDCFileSystemPlugin::SMenuItemInfo zp_site_open_url_entry(
    const IZPDCFileSystemPlugin::SOpenUrlConstraints& constraints, const char* label, const char* icon)
{
    const char* format = !constraints.files    ? "Select directory ($0)..."
                         : constraints.folders ? "Select file or directory ($0)..."
                                               : "Select file ($0)...";
    IZPDCFileSystemPlugin::SMenuItemInfo item;
    item.text = zub_translate(format).parameterize(zub_translate(label)).to_wx();
    item.icon_name = wxString::FromUTF8(icon);
    item.kind = 0;
    return item;
}

int zp_save_site_url_element(const IZPDCVFSUrl& url, XmlSerializer& serializer,
                             IZPDCVFSUrl::Element parent, const ZubDescStr& name, int mode,
                             const ZubDescStr& path, IZPDCVFSUrl::Element& element)
{
    int code = url.create_element_with_flags(serializer, parent, name, mode, element);
    if (code >= 1000)
        return code;
    if (mode == 1 && (code = serializer.SetAttribute(element, utf8("url"), url.get_editable_path())) >= 1000)
        return code;
    return serializer.SetAttribute(element, utf8("path"), path);
}

int zp_load_site_url_element(IZPDCVFSUrl& url, XmlSerializer& serializer, IZPDCVFSUrl::Element parent,
                             const ZubDescStr& name, ZubDescStr& path, IZPDCVFSUrl::Element& element)
{
    int code = serializer.GetElement(parent, name, element);
    if (code >= 1000)
        return code;
    if ((code = url.load_flags_from_xml(serializer, element, utf8("flags"))) >= 1000)
        return code;
    return serializer.GetAttribute(element, utf8("path"), path);
}
