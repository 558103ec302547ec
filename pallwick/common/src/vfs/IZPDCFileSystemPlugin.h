// IZPDCFileSystemPlugin: the registry of file-system plug-ins that turns texts into URLs.
// Until the plug-ins land this holds only URL parsing, for local files.
#pragma once

#include "pallwick/common/src/vfs/IZPDCVFSUrl.h"

class IZPDCFileSystemPlugin
{
public:
    // The URL of a path or URL text: an absolute local path ("/a/b") or a "file://" text
    // ("file:///a/b") gives a local-path URL; an empty text gives a null URL; any other text
    // throws ZubError 1002 "no file system plugin defined to handle url $0" ($0 the text).
    // Any thread.
    static ZPUrlPtr make_url(const ZubDescStr& text);
};
