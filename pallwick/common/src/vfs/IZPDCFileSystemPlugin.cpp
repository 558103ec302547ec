// URL parsing for local files.
#include "pallwick/common/src/vfs/IZPDCFileSystemPlugin.h"

#include "Zub/zublib/core/ZubError.h"

#include <string>

ZPUrlPtr IZPDCFileSystemPlugin::make_url(const ZubDescStr& text)
{
    if (text.is_empty())
        return ZPUrlPtr();
    const ZubDescStr utf8 = text.converted(ZubEnc::utf8, false);
    const std::string bytes(reinterpret_cast<const char*>(utf8.get_data()), utf8.get_byte_length());
    static const std::string scheme = "file://";
    std::string path;
    if (bytes.compare(0, scheme.size(), scheme) == 0)
        path = bytes.substr(scheme.size());
    else
        path = bytes;
    if (path.empty() || path.front() != '/')
        throw ZubError(1002, ZubDescStr("no file system plugin defined to handle url $0",
                                        ZUB_STR_END, ZubEnc::utf8)
                                 .parameterize({utf8}));
    return ZPUrlPtr(new IZPFileSystemDCUrl(ZubDescStr(path.data(), path.size(), ZubEnc::utf8)));
}
